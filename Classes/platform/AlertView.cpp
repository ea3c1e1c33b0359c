/*
 * Builds a dimmed overlay with a centred panel, shows it over a host widget and reports one
 * answer. The constructor makes the labels, the field area and the buttons; show() then attaches
 * the alert to its host, computes the frames, lets the delegate change them and makes the result
 * visible. A touch or key leads to pressButton(), which tells the delegate, emits the signal and
 * closes. Two flags steer this life: m_shown is set once by show() and never cleared, and m_closed
 * blocks further answers. Delegates and slots may destroy the alert, so the code checks a guarded
 * pointer after calling them.
 */
#include "AlertView.h"

#include "AlertViewDelegate.h"
#include "FitButton.h"
#include "FitLabel.h"
#include "PlatformFont.h"
#include "ViewProps.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The alerts that were shown and not yet closed, in the order of showing. Guarded pointers turn
// null if an alert is destroyed together with its host.
QList<QPointer<AlertView>>& registry() {
    static QList<QPointer<AlertView>> r;
    return r;
}

// Guarded, so that a destroyed default host reads as null and defaultHost() falls back to its
// other choices.
QPointer<QWidget>& defaultHostRef() {
    static QPointer<QWidget> h;
    return h;
}

// A text line of the panel; an empty one takes no room.
QLabel* centredText(const QString& text, const QFont& font, const QString& style, QWidget* parent) {
    auto* label = new FitLabel(text, parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(style);
    label->setVisible(!text.isEmpty());
    return label;
}

constexpr int kPanelWidth = 300;
constexpr int kButtonHeight = 46;
constexpr int kMinButtonHeight = 34;
constexpr int kScreenMargin = 20;

const char* const kButtonStyle =
    "QPushButton { border: none; border-top: 1px solid #d3d3d8; background: transparent; color: #0b62d6; }"
    "QPushButton:pressed { background: #e3e3e8; }";

} // namespace

// The alert starts without a parent, even when a host is given; show() makes it the host's child.
// Until then nothing but the caller, or a call of dismiss(), will delete it.
AlertView::AlertView(const QString& title, const QString& message, AlertViewDelegate* delegate,
                     const QString& cancelButtonTitle, const QStringList& otherButtonTitles, QWidget* host)
    : QWidget(nullptr), m_title(title), m_message(message), m_cancelTitle(cancelButtonTitle),
      m_otherTitles(otherButtonTitles), m_delegate(delegate), m_host(host) {
    // A delegate that is a QObject may go away while the alert is open.
    if (auto* obj = dynamic_cast<QObject*>(delegate)) {
        // The guard alone can't tell a delegate that was never a QObject from one that has been
        // destroyed, so the flag records which case a null guard means. A delegate that is no
        // QObject is called unchecked and must outlive the alert.
        m_delegateGuard = obj;
        m_delegateIsObject = true;
    }
    // Touches on the dimmed area stop here: the screen beneath waits.
    setAttribute(Qt::WA_NoMousePropagation);
    // Needed for setFocus() in show(), which brings key presses to keyPressEvent(). The buttons
    // refuse focus for the same reason: a touch on one doesn't take the keys away.
    setFocusPolicy(Qt::StrongFocus);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("alertPanel"));
    // Its own look whatever style sheet the screen beneath uses.
    panel->setStyleSheet(QStringLiteral("#alertPanel { background: #f7f7f9; border-radius: 12px; }"
                                        "QLabel, #alertFields { background: transparent; }"));
    m_panel = panel;

    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 18, 0, 0);
    outer->setSpacing(0);

    auto* textBox = new QVBoxLayout();
    textBox->setContentsMargins(16, 0, 16, 14);
    textBox->setSpacing(6);
    m_titleLabel = centredText(title, PlatformFont::boldSystem(18), QStringLiteral("color: #111;"), panel);
    m_messageLabel = centredText(message, PlatformFont::system(15), QStringLiteral("color: #222;"), panel);
    textBox->addWidget(m_titleLabel);
    textBox->addWidget(m_messageLabel);
    outer->addLayout(textBox);

    m_fieldArea = new QWidget(panel);
    m_fieldArea->setObjectName(QStringLiteral("alertFields"));
    auto* fields = new QVBoxLayout(m_fieldArea);
    fields->setContentsMargins(16, 0, 16, 12);
    fields->setSpacing(8);
    outer->addWidget(m_fieldArea);

    // Two buttons side by side (cancel on the left); otherwise one per row,
    // the further buttons in order and the cancel button last. The buttons
    // are direct children of the panel, so an owner may move them.
    const int total = (m_cancelTitle.isEmpty() ? 0 : 1) + int(m_otherTitles.size());
    // Only the number of buttons picks the direction. Two further buttons without a cancel button
    // also stand side by side, as indexes 1 and 2, although the code below adds them in its
    // general branch.
    m_buttonBox = total == 2 ? static_cast<QBoxLayout*>(new QHBoxLayout())
                             : static_cast<QBoxLayout*>(new QVBoxLayout());
    m_buttonBox->setContentsMargins(0, 0, 0, 0);
    m_buttonBox->setSpacing(0);
    auto addButton = [&](int index, const QString& text, bool bold) {
        auto* b = new FitButton(text, panel);
        b->setObjectName(QStringLiteral("alertButton%1").arg(index));
        b->setFont(bold ? PlatformFont::boldSystem(17) : PlatformFont::system(17));
        b->setFixedHeight(kButtonHeight);
        b->setStyleSheet(QString::fromLatin1(kButtonStyle));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, index] { pressButton(index); });
        // The list keeps the order on screen, not the order of indexes: three further buttons and
        // a cancel button are stored as 1, 2, 3, 0. Look a button up by its stored index, not by
        // its position.
        m_buttons.append({index, b});
        return b;
    };
    if (total == 2 && !m_cancelTitle.isEmpty()) {
        QPushButton* cancel = addButton(0, m_cancelTitle, true);
        m_buttonBox->addWidget(cancel);
        QPushButton* other = addButton(1, m_otherTitles.value(0), false);
        other->setStyleSheet(QString::fromLatin1(kButtonStyle) +
                             QStringLiteral("QPushButton { border-left: 1px solid #d3d3d8; }"));
        m_buttonBox->addWidget(other);
    } else {
        for (int i = 0; i < m_otherTitles.size(); ++i)
            m_buttonBox->addWidget(addButton(i + 1, m_otherTitles[i], false));
        if (!m_cancelTitle.isEmpty()) m_buttonBox->addWidget(addButton(0, m_cancelTitle, true));
    }
    outer->addLayout(m_buttonBox);
}

AlertView::~AlertView() {
    if (m_host) m_host->removeEventFilter(this);
    registry().removeAll(QPointer<AlertView>(this));
    registry().removeAll(QPointer<AlertView>());
}

void AlertView::setTag(int tag) { ViewProps::setTag(this, tag); }
int AlertView::tag() const { return ViewProps::tag(this); }

// Follows the same rule as the constructor, that an empty text is hidden and takes no room. A
// shown alert is laid out again because the wrapped text may need another height.
void AlertView::setMessage(const QString& message) {
    m_message = message;
    m_messageLabel->setText(message);
    m_messageLabel->setVisible(!message.isEmpty());
    if (m_shown) layoutPanel();
}

QString AlertView::buttonTitleAtIndex(int index) const {
    if (index == 0) return m_cancelTitle;
    // value() gives an empty string outside the list: with two further titles, index 3 asks for
    // position 2 and gets "".
    return m_otherTitles.value(index - 1);
}

QList<int> AlertView::buttonIndexes() const {
    QList<int> out;
    for (const auto& b : m_buttons) out << b.first;
    return out;
}

QPushButton* AlertView::buttonAtIndex(int index) const {
    for (const auto& b : m_buttons)
        if (b.first == index) return b.second;
    return nullptr;
}

void AlertView::setDefaultHost(QWidget* host) { defaultHostRef() = host; }

QWidget* AlertView::defaultHost() {
    // The order of preference is the host that was set, the active window, then the first visible
    // top-level widget. The last search skips alerts that are windows of their own, so they don't
    // become hosts there.
    if (defaultHostRef()) return defaultHostRef();
    if (QWidget* w = QApplication::activeWindow()) return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<AlertView*>(w)) return w;
    return nullptr;
}

QList<AlertView*> AlertView::openAlerts() {
    QList<AlertView*> out;
    // m_closed is set before the delegate hears the answer, so an alert is already missing from
    // this list while its own answer is being handled.
    for (const auto& a : registry())
        if (a && a->m_shown && !a->m_closed) out << a.data();
    return out;
}

// Works once per alert; a second call, or a call after dismiss(), does nothing. The host's size
// must be taken over before layoutPanel(), which centres the panel and limits its height by the
// alert's own size.
void AlertView::show() {
    if (m_shown || m_closed) return;
    if (!m_host) m_host = defaultHost();
    if (m_host) {
        setParent(m_host);
        m_host->installEventFilter(this);
        setGeometry(m_host->rect());
    } else {
        // No window to lie over: the alert is a small window of its own.
        setWindowFlags(Qt::Dialog);
        resize(kPanelWidth + 40, 260);
    }
    // Set before the delegate is called, so that setMessage() lays the panel out again and
    // pressButton() is accepted from within willPresentAlertView().
    m_shown = true;
    registry().append(this);
    // The owner sees the frames the alert would have; what it moves or
    // resizes stays where it put it.
    layoutPanel();
    const QRect panelBefore = m_panel->geometry();
    QList<QRect> buttonsBefore;
    for (const auto& b : m_buttons) buttonsBefore << b.second->geometry();
    // Free to take any size the owner gives.
    m_panel->setMinimumSize(0, 0);
    m_panel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    for (const auto& b : m_buttons) {
        b.second->setMinimumHeight(0);
        b.second->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    QPointer<AlertView> self(this);
    if (m_delegate && (!m_delegateIsObject || m_delegateGuard)) m_delegate->willPresentAlertView(this);
    // The delegate may have deleted, dismissed or answered the alert during the call; it must not
    // appear after that.
    if (!self || m_closed) return;
    bool moved = m_panel->geometry() != panelBefore;
    for (int i = 0; i < m_buttons.size(); ++i) moved = moved || m_buttons[i].second->geometry() != buttonsBefore[i];
    if (moved) {
        // The panel's layout would put everything back at its next turn.
        m_panel->layout()->setEnabled(false);
        m_ownerFrames = true;
        // Taken before the panel is pushed inside, so the owner's wanted place is remembered: a
        // panel held back by a small screen returns to it when the screen grows.
        m_panelOffset = m_panel->geometry().center() - rect().center();
        keepPanelInside();
    } else {
        layoutPanel(); // takes in the fields the owner added
    }
    QWidget::show();
    raise();
    setFocus();
}

// Runs on show, on a new message and when the host is resized. Without owner frames it starts
// again from full button heights each time, so buttons lowered for a short screen grow back on a
// taller one.
void AlertView::layoutPanel() {
    if (m_ownerFrames) {
        m_panel->move(m_panelOffset + rect().center() - QPoint(m_panel->width() / 2, m_panel->height() / 2));
        keepPanelInside();
        return;
    }
    // Fields the owner just added count before their own layout has run.
    m_fieldArea->layout()->invalidate();
    m_fieldArea->updateGeometry();
    m_panel->layout()->invalidate();
    // Many buttons get lower so that the whole panel fits the screen.
    for (const auto& b : m_buttons) b.second->setFixedHeight(kButtonHeight);
    m_panel->setFixedWidth(kPanelWidth);
    // Wrapped texts make the height depend on the width, so it is asked for the fixed panel width;
    // the size hint serves when the layout reports no such height. It is measured again after the
    // buttons are lowered.
    auto panelHeight = [this] {
        m_panel->layout()->activate();
        const int h = m_panel->heightForWidth(kPanelWidth);
        return h > 0 ? h : m_panel->sizeHint().height();
    };
    int h = panelHeight();
    const int room = height() - 2 * kScreenMargin;
    const int rows = m_buttonBox->direction() == QBoxLayout::TopToBottom ? int(m_buttons.size()) : 1;
    if (h > room && rows > 1 && room > 0) {
        // The excess is shared among the rows, rounded up. With a height of 600 the room is 560; a
        // panel of 650 with 10 rows is 90 too high, so each button loses 99 / 10 = 9 and gets 37,
        // which saves exactly 90.
        const int lower = std::max(kMinButtonHeight, kButtonHeight - (h - room + rows - 1) / rows);
        for (const auto& b : m_buttons) b.second->setFixedHeight(lower);
        h = panelHeight();
    }
    const QSize s(kPanelWidth, h);
    m_panel->setGeometry(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s));
    m_panel->layout()->activate();
}

// An owner's frame may reach past the screen: move it back where it can.
void AlertView::keepPanelInside() {
    // The right and bottom edges come first and the left and top edges last, so the latter win
    // when the panel is larger than the screen: 700 high on a height of 600, it first moves to top
    // -100 and then to 0.
    QRect r = m_panel->geometry();
    if (r.bottom() > height() - 1) r.moveBottom(height() - 1);
    if (r.right() > width() - 1) r.moveRight(width() - 1);
    if (r.top() < 0) r.moveTop(0);
    if (r.left() < 0) r.moveLeft(0);
    m_panel->setGeometry(r);
}

// The delegate hears the answer before the signal's receivers do, and the alert still exists for
// both unless one of them deletes it. An index without a button is ignored and leaves the alert
// open.
void AlertView::pressButton(int index) {
    if (m_closed || !m_shown || !buttonAtIndex(index)) return;
    m_closed = true; // one answer per alert, however many touches arrive
    QPointer<AlertView> self(this);
    if (m_delegate && (!m_delegateIsObject || m_delegateGuard)) m_delegate->alertView(this, index);
    if (!self) return;
    Q_EMIT clicked(index);
    if (!self) return;
    close(true);
}

// An alert that was never shown is deleted too, and can't be shown later. Called from the
// delegate's answer handler, this hides the alert at once; the signal still follows, because the
// deletion is deferred, and closing a second time changes nothing.
void AlertView::dismiss() {
    if (m_closed && !m_shown) return;
    m_closed = true;
    close(false);
}

void AlertView::close(bool) {
    registry().removeAll(QPointer<AlertView>(this));
    hide();
    if (m_host) m_host->removeEventFilter(this);
    // Deferred because the call may come from the clicked signal of a button inside this alert,
    // which must not be deleted while it is still emitting.
    deleteLater();
}

bool AlertView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host && event->type() == QEvent::Resize) {
        setGeometry(m_host->rect());
        layoutPanel();
    }
    // The host still has to handle its own resize, so the event is never swallowed.
    return false;
}

// Escape answers only when there is a cancel button, and Return or Enter only when a single button
// leaves no doubt which answer is meant.
void AlertView::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && cancelButtonIndex() == 0) {
        pressButton(0);
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_buttons.size() == 1) {
        pressButton(m_buttons.first().first);
        return;
    }
    QWidget::keyPressEvent(e);
}

void AlertView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 90));
}
