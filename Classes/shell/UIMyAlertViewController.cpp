/*
 * Runs an alert box from its first show to its single answer. updateWithTitle() stores the texts
 * and the delegate, show() builds the buttons from them on the current root view, and a touch goes
 * through buttonDown() or unShow() to answer(), which calls the delegate and then closeBox().
 * m_open and m_answered gate this path, so a box can be neither shown twice nor answered twice.
 * The texts and the tag are read in show(), so they have to be set before it.
 */
#include "UIMyAlertViewController.h"

#include "AlertViewDelegate.h"
#include "FitButton.h"
#include "FitLabel.h"
#include "ImageView.h"
#include "NSServer.h"
#include "PlatformFont.h"
#include "QtScreenHost.h"
#include "ResourceImage.h"
#include "ViewProps.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

QList<QPointer<UIMyAlertViewController>>& registry() {
    static QList<QPointer<UIMyAlertViewController>> r;
    return r;
}

const char* const kButtonStyle = "QPushButton { border: none; background: transparent; color: #a8432a; }"
                                 "QPushButton:pressed { background: #e3e3e8; }";

} // namespace

UIMyAlertViewController::UIMyAlertViewController(QWidget* parent) : QWidget(parent) {
    // The view keeps its place and covers the full area of the orientation.
    resize(NSServer::getIsHengB() ? QSize(1024, 748) : QSize(768, 1004));
    // Touches on the dimmed area stop here: the screen beneath waits.
    setAttribute(Qt::WA_NoMousePropagation);
    QWidget::hide();

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("v_view1"));
    panel->setStyleSheet(QStringLiteral("#v_view1 { background: #f7f7f9; border-radius: 12px; }"));
    panel->setAttribute(Qt::WA_NoMousePropagation);
    m_view1 = panel;

    m_lbTitle = new FitLabel(panel);
    m_lbTitle->setFont(PlatformFont::boldSystem(19));
    m_lbTitle->setAlignment(Qt::AlignCenter);
    m_lbTitle->setWordWrap(true);
    m_lbTitle->setStyleSheet(QStringLiteral("color: #111; background: transparent;"));
    ViewProps::setUserInteractionEnabled(m_lbTitle, false);

    m_lbMessage = new FitLabel(panel);
    m_lbMessage->setFont(PlatformFont::system(16));
    m_lbMessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_lbMessage->setWordWrap(true);
    m_lbMessage->setStyleSheet(QStringLiteral("color: #222; background: transparent;"));
    ViewProps::setUserInteractionEnabled(m_lbMessage, false);
}

UIMyAlertViewController::~UIMyAlertViewController() {
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    registry().removeAll(QPointer<UIMyAlertViewController>(this));
    registry().removeAll(QPointer<UIMyAlertViewController>());
}

void UIMyAlertViewController::updateWithTitle(const QString& title, const QString& message,
                                              AlertViewDelegate* delegate, const QString& cancelButtonTitle,
                                              const QStringList& otherButtonTitles) {
    m_title = title;
    m_message = message;
    m_upobj = delegate;
    // A delegate that is also a QObject is watched, and its calls are skipped once it is gone. For
    // any other delegate the guard stays null and m_upobjIsObject false, so the raw pointer is
    // called and must stay valid until the box has answered.
    m_upobjGuard = dynamic_cast<QObject*>(delegate);
    m_upobjIsObject = m_upobjGuard != nullptr;
    m_cbTitle = cancelButtonTitle;
    m_obTitles = otherButtonTitles;
}

QWidget* UIMyAlertViewController::separator(int y) {
    auto* line = new ImageView(m_view1);
    const QPixmap img = ResourceImage::load(QStringLiteral("2-100.png"));
    if (!img.isNull()) {
        line->setImage(img);
    } else {
        QPixmap grey(1, 1);
        grey.fill(QColor(0xd3, 0xd3, 0xd8));
        line->setImage(grey);
    }
    line->setGeometry(0, y, kPanelWidth, 1);
    return line;
}

void UIMyAlertViewController::show() {
    if (m_open || m_answered) return;
    QWidget* root = QtScreenHost::currentRootView();
    if (root) {
        // A change of parent moves the box to the root's origin and leaves it hidden; the filter
        // then reports the root's resizes to eventFilter().
        setParent(root);
        root->installEventFilter(this);
    }
    m_open = true;
    registry().append(this);

    ViewProps::setTag(m_view1, m_tag);
    m_lbTitle->setText(m_title);
    m_lbMessage->setText(m_message);

    m_cancelButton = new FitButton(m_cbTitle, m_view1);
    m_cancelButton->setGeometry(0, 355, kPanelWidth, 45);
    m_cancelButton->setFont(PlatformFont::boldSystem(16));
    m_cancelButton->setStyleSheet(QString::fromLatin1(kButtonStyle));
    m_cancelButton->setFocusPolicy(Qt::NoFocus);
    connect(m_cancelButton, &QPushButton::clicked, this, &UIMyAlertViewController::unShow);
    separator(355);

    // The buttons stack upwards from the cancel button: the first title sits at y 310 with tag 1,
    // the second at 265 with tag 2. buttonDown() hands that tag on as the answer, 0 being left to
    // cancel.
    for (int i = 0; i < m_obTitles.size(); ++i) {
        auto* b = new FitButton(m_obTitles[i], m_view1);
        b->setGeometry(0, 310 - 45 * i, kPanelWidth, 45);
        b->setFont(PlatformFont::system(16));
        b->setStyleSheet(QString::fromLatin1(kButtonStyle));
        b->setFocusPolicy(Qt::NoFocus);
        ViewProps::setTag(b, i + 1);
        connect(b, &QPushButton::clicked, this, [this, b] { buttonDown(b); });
        m_otherButtons << b;
        separator(310 - 45 * i);
    }

    // Title on top; the message takes the room down to the topmost button.
    const int top = m_obTitles.isEmpty() ? 355 : 310 - 45 * int(m_obTitles.size() - 1);
    m_lbTitle->setGeometry(12, 14, kPanelWidth - 24, 32);
    // With three titles the topmost button is at 220, which leaves 220 - 54 - 8 = 158 pixels; with
    // seven it is at 40 and the height is held at 0 instead of -22.
    m_lbMessage->setGeometry(14, 54, kPanelWidth - 28, qMax(0, top - 54 - 8));
    m_lbTitle->lower();
    m_lbMessage->lower();
    placePanel();

    // The delegate may add fields to the finished panel here, before anything is visible, so they
    // appear together with it. It may also delete or answer the box, hence the check of both
    // before showing.
    QPointer<UIMyAlertViewController> self(this);
    if (m_upobj && (!m_upobjIsObject || m_upobjGuard)) m_upobj->willPresentAlertView(m_view1);
    if (!self || !m_open) return;
    QWidget::show();
    raise();
}

void UIMyAlertViewController::placePanel() {
    m_view1->setGeometry((width() - kPanelWidth) / 2, (height() - kPanelHeight) / 2, kPanelWidth, kPanelHeight);
}

void UIMyAlertViewController::buttonDown(QPushButton* button) {
    if (!button) return;
    answer(ViewProps::tag(button));
}

void UIMyAlertViewController::unShow() { answer(0); }

void UIMyAlertViewController::answer(int index) {
    if (!m_open || m_answered) return;
    // Set before the call, so a second touch that arrives while the delegate is still running is
    // ignored.
    m_answered = true;
    QPointer<UIMyAlertViewController> self(this);
    if (m_upobj && (!m_upobjIsObject || m_upobjGuard)) m_upobj->alertView(m_view1, index);
    if (self) closeBox();
}

void UIMyAlertViewController::closeBox() {
    m_open = false;
    registry().removeAll(QPointer<UIMyAlertViewController>(this));
    if (parentWidget()) parentWidget()->removeEventFilter(this);
    QWidget::hide();
    // The call can come from the clicked signal of a child button, so the box may be deleted only
    // after that signal has returned.
    deleteLater();
}

QList<UIMyAlertViewController*> UIMyAlertViewController::openBoxes() {
    QList<UIMyAlertViewController*> out;
    for (const auto& b : registry())
        if (b && b->m_open) out << b.data();
    return out;
}

bool UIMyAlertViewController::eventFilter(QObject* watched, QEvent* event) {
    // The box follows its root view across a turn of the screen.
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_open) {
        resize(NSServer::getIsHengB() ? QSize(1024, 748) : QSize(768, 1004));
        placePanel();
    }
    // The event is only observed; the root still handles its own resize.
    return false;
}

void UIMyAlertViewController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 90));
}
