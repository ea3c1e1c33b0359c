/*
 * Collects a user name and password, logs in through NSServer and closes the panel with an
 * animation. presentIn shows the panel, which loads it once; OK runs onOk and, on success,
 * closeByRoot. Closing goes in steps joined by animation names: onCancel first gives up the
 * keyboard if it is up, startClosing slides the asker's view back, and animationFinish hides the
 * panel and schedules its deletion. The destructor reports the result, so m_isLoginOK has to be
 * set before closing begins. eventFilter follows the field focus and keeps m_willShow and
 * m_hasKeyBoard current.
 */
#include "UILoginViewController.h"

#include "AlertView.h"
#include "AnimationNames.h"
#include "Animator.h"
#include "LoginRefusal.h"
#include "FitButton.h"
#include "FitLabel.h"
#include "NSCaipDBClass.h"
#include "LanguageText.h"
#include "NSLoginDlg.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "PlatformFont.h"
#include "ResourceImage.h"
#include "ScreenSize.h"
#include "UILoginOwner.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

constexpr int kAnimMs = 300;
const QColor kPanelColor(229, 204, 160);
const QColor kUserColor(100, 100, 100);

// Field and caption places, from the left edge of the panel.
constexpr int kLeft = 40;
constexpr int kCaptionW = 100;
// 40 + 100 + 12 = 152, so the fields start 12 beyond the captions.
constexpr int kFieldX = kLeft + kCaptionW + 12;
constexpr int kFieldW = 300;
constexpr int kRowH = 44;
constexpr int kUserRowH = 30;

// Stretches the image over the button when it exists; otherwise a rounded block of the fallback
// colour keeps the white caption readable.
QString loginButtonStyle(const QString& image, const QColor& fallback) {
    const QString back = ResourceImage::exists(image)
                             ? QStringLiteral("border-image: url(%1) 0 0 0 0 stretch stretch;")
                                   .arg(NSServer::resourcePath(image))
                             : QStringLiteral("background: %1; border-radius: 9px;").arg(fallback.name());
    return QStringLiteral("QPushButton { %1 color: white; border: none; padding: 0; }"
                          "QPushButton:pressed { padding-top: 2px; }")
        .arg(back);
}

// Takes every touch that lands beside the panel: while a waiter logs in,
// nothing beneath may run.
class Shield : public QWidget {
public:
    explicit Shield(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("loginShield"));
        setAttribute(Qt::WA_NoMousePropagation);
        setGeometry(parent->rect());
        // The shield is a child and gets no resize event of its own when the root view changes
        // size, so it watches the parent's.
        parent->installEventFilter(this);
    }

protected:
    // Covers the root view whatever its size.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == parentWidget() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        // False lets the root view still handle the event itself.
        return false;
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    void wheelEvent(QWheelEvent* e) override { e->accept(); }
};

} // namespace

UILoginViewController::UILoginViewController(QWidget* parent) : QWidget(parent) {
    NSServer::setCanR(false);
    // Falls back to a width of 1024 while s_width holds no usable value.
    resize(s_width > 0 ? s_width : 1024, kHeight);

    m_lbUserid = new FitLabel(this);
    m_lbPassword = new FitLabel(this);
    for (QLabel* l : {m_lbUserid, m_lbPassword}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setFont(PlatformFont::boldSystem(19));
        l->setStyleSheet(QStringLiteral("color: #4a2c1a; background: transparent;"));
    }

    m_userId = new QLineEdit(this);
    m_userPassword = new QLineEdit(this);
    for (QLineEdit* f : {m_userId, m_userPassword}) {
        f->setFont(PlatformFont::system(19));
        f->setTextMargins(8, 0, 8, 0);
        f->setStyleSheet(QStringLiteral("QLineEdit { color: #2a1a10; background: white;"
                                        " border: 1px solid #a8825a; border-radius: 8px; }"
                                        "QLineEdit:focus { border: 2px solid #c0502e; }"));
    }
    m_userId->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    // What is typed as a password is never shown, nor offered to a
    // dictionary or the clipboard.
    m_userPassword->setEchoMode(QLineEdit::Password);
    m_userPassword->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoAutoUppercase |
                                        Qt::ImhNoPredictiveText);

    m_btnOKButton = new FitButton(this);
    m_btnCancelButton = new FitButton(this);
    for (QPushButton* b : {m_btnOKButton, m_btnCancelButton}) {
        b->setFont(PlatformFont::boldSystem(20));
        // Without focus of their own, the buttons leave it in the field when pressed.
        // m_hasKeyBoard is therefore still set when Cancel is clicked in mid-edit, and onCancel
        // takes the keyboard down first.
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::PointingHandCursor);
    }

    m_tbName = new QListWidget(this);
    m_tbName->setSelectionMode(QAbstractItemView::NoSelection);
    m_tbName->setFocusPolicy(Qt::NoFocus);
    m_tbName->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tbName->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tbName->setUniformItemSizes(true);

    connect(m_userId, &QLineEdit::returnPressed, this, [this] { m_userPassword->setFocus(Qt::TabFocusReason); });
    connect(m_userPassword, &QLineEdit::returnPressed, this, [this] { hideKeyboard(); });
    connect(m_btnOKButton, &QPushButton::clicked, this, [this] { onOk(); });
    connect(m_btnCancelButton, &QPushButton::clicked, this, [this] { onCancel(); });
    connect(m_tbName, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { userTouched(item); });
    // A hidden widget gets its resize event when it is shown, so the children are placed here for
    // the time before that.
    layoutViews();
}

// The asker is answered from here, so it hears of the end however the panel is destroyed. An asker
// that is a QObject is skipped once it is gone; one that is not cannot be tracked and must outlive
// the panel.
UILoginViewController::~UILoginViewController() {
    if (!m_answered) {
        m_answered = true;
        const bool askerAlive = !m_askerIsObject || m_askerGuard;
        if (m_lastViewController && askerAlive) m_lastViewController->loginBack(m_loginType, m_isLoginOK);
    }
    // The shield belongs to the root view, so deleting the panel would not remove it.
    delete m_shield.data();
    NSServer::setCanR(true);
}

// Cross-casts find out whether the asker is also a QObject or a widget. Call it before the panel
// is shown, because viewDidLoad slides m_lastView up at that moment.
void UILoginViewController::setLastViewController(NSLoginDlg* asker) {
    m_lastViewController = asker;
    auto* object = dynamic_cast<QObject*>(asker);
    // Kept apart from the guard, since a null guard alone could mean either an asker that was
    // never a QObject or one that has been destroyed.
    m_askerIsObject = object != nullptr;
    m_askerGuard = object;
    m_lastView = dynamic_cast<QWidget*>(asker);
}

NSLoginDlg* UILoginViewController::lastViewController() const {
    return !m_askerIsObject || m_askerGuard ? m_lastViewController : nullptr;
}

// The stacking order comes from the order of the raise calls: the asker's view, the shield over
// it, the panel on top. With a null root view no shield is made.
void UILoginViewController::presentIn(QWidget* rootView) {
    setParent(rootView);
    // On a screen 768 high the panel's top is at 768 - 250 = 518.
    setGeometry(0, s_height - kHeight, s_width, kHeight);
    if (m_lastView) m_lastView->raise();
    if (rootView) {
        // A second call replaces the earlier shield instead of stacking another one.
        delete m_shield.data();
        m_shield = new Shield(rootView);
        m_shield->raise();
        m_shield->show();
    }
    // Above the shield, so the panel alone takes touches; the asker's view
    // slides away from it.
    raise();
    // setParent hides a widget, so it has to be shown again; showEvent then loads the panel and
    // starts the slide.
    show();
}

void UILoginViewController::showEvent(QShowEvent* e) {
    loadView();
    QWidget::showEvent(e);
}

// Reached from showEvent and from onOk, whichever comes first; the flag keeps the filters and the
// opening animation from being set up twice.
void UILoginViewController::loadView() {
    if (m_loaded) return;
    m_loaded = true;
    viewDidLoad();
}

void UILoginViewController::viewDidLoad() {
    m_userId->installEventFilter(this);
    m_userPassword->installEventFilter(this);
    // Moving the view's top to -250 puts the bottom edge of a full-height view at s_height - 250,
    // exactly where the panel begins. animationFinish has no branch for this name, so nothing
    // follows its end.
    if (m_lastView)
        Animator::animate(AnimationName::kBegin, kAnimMs,
                          {Animator::frame(m_lastView, QRect(0, -kHeight, s_width, s_height))}, this,
                          [this](const QString& name, bool finished) { animationFinish(name, finished); });
    showInterface();
}

void UILoginViewController::showInterface() {
    const QString okImage = ResourceImage::interfaceName(7);
    const QString cancelImage = ResourceImage::interfaceName(8);
    m_btnOKButton->setStyleSheet(loginButtonStyle(okImage, QColor(0x7a, 0x4e, 0x34)));
    m_btnCancelButton->setStyleSheet(loginButtonStyle(cancelImage, QColor(0xb8, 0x3a, 0x2e)));

    const bool warm = NSServer::getInterfaceType() == 2;
    const QString listBack = warm ? kPanelColor.name() : QStringLiteral("transparent");
    m_tbName->setStyleSheet(
        QStringLiteral("QListWidget { background: %1; border: 1px solid rgba(122, 78, 52, 110);"
                       " border-radius: 8px; padding: 4px 0; }"
                       "QListWidget::item { color: rgb(100, 100, 100); background: transparent; border: none;"
                       " border-bottom: 1px solid rgba(122, 78, 52, 45); margin: 0 12px; }"
                       "QListWidget::item:hover { background: rgba(255, 255, 255, 70); }")
            .arg(listBack));

    m_btnOKButton->setText(langText("onok"));
    m_btnCancelButton->setText(langText("cancel"));
    m_lbUserid->setText(langText("userid"));
    m_lbPassword->setText(langText("password"));
    fillUsers();
}

// Rebuilds the list from the user table; with no database or no table it stays empty and a name
// can still be typed.
void UILoginViewController::fillUsers() {
    m_tbName->clear();
    auto db = NSServer::getCaipDB();
    if (!db || !db->m_users) return;
    const NSATreeClass& users = *db->m_users;
    const QFont font = PlatformFont::system(18);
    // Item 0 is the table's root, not a user.
    for (int i = 1; i < users.m_length; ++i) {
        auto* item = new QListWidgetItem(users.m_name[i], m_tbName);
        item->setTextAlignment(Qt::AlignCenter);
        item->setForeground(kUserColor);
        item->setFont(font);
        item->setSizeHint(QSize(0, kUserRowH));
    }
}

// Fills in the name alone; the password field keeps what it holds.
void UILoginViewController::userTouched(QListWidgetItem* item) {
    if (item && !m_closing) m_userId->setText(item->text());
}

void UILoginViewController::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    layoutViews();
}

void UILoginViewController::layoutViews() {
    const int top = 34;
    m_lbUserid->setGeometry(kLeft, top, kCaptionW, kRowH);
    m_userId->setGeometry(kFieldX, top, kFieldW, kRowH);
    m_lbPassword->setGeometry(kLeft, top + 60, kCaptionW, kRowH);
    m_userPassword->setGeometry(kFieldX, top + 60, kFieldW, kRowH);
    m_btnOKButton->setGeometry(kFieldX, top + 128, 140, 54);
    m_btnCancelButton->setGeometry(kFieldX + kFieldW - 140, top + 128, 140, 54);
    // The list takes the width left over: 152 + 300 + 40 = 492, so a panel 1024 wide gives it 1024
    // - 492 - 28 = 504. On a narrow panel it keeps at least 120.
    const int listX = kFieldX + kFieldW + 40;
    m_tbName->setGeometry(listX, 18, qMax(120, width() - listX - 28), kHeight - 36);
}

void UILoginViewController::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool warm = NSServer::getInterfaceType() == 2;
    p.fillRect(rect(), warm ? kPanelColor : palette().window().color());
    // An edge along the top, where the screen above slides back.
    QLinearGradient shade(0, 0, 0, 10);
    shade.setColorAt(0, QColor(90, 50, 25, 90));
    shade.setColorAt(1, QColor(90, 50, 25, 0));
    p.fillRect(QRect(0, 0, width(), 10), shade);
    p.fillRect(QRect(0, 0, width(), 2), QColor(0xc0, 0x8a, 0x3e));
}

// Turns Qt focus changes into the begin and end calls for the two fields. The event is passed on
// to the base class, so the fields still react to it themselves.
bool UILoginViewController::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field && (field == m_userId || field == m_userPassword) &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Another window or a pop-up menu taking the focus hides no keyboard.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (event->type() == QEvent::FocusIn) {
                if (m_willShow != field) textFieldShouldBeginEditing(field);
                textFieldDidBeginEditing(field);
            } else {
                // Moving from one field to the other keeps the keyboard up:
                // the next field is asked first, as the tablet does.
                QLineEdit* other = field == m_userId ? m_userPassword : m_userId;
                // Qt has already switched focusWidget when it sends FocusOut. Going from name to
                // password, m_willShow becomes the password field here, so the end call for the
                // name field returns early and the keyboard counts as still up.
                if (QApplication::focusWidget() == other) textFieldShouldBeginEditing(other);
                textFieldDidEndEditing(field);
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UILoginViewController::textFieldShouldBeginEditing(QLineEdit* field) { m_willShow = field; }

// Nothing moves: a panel that jumped up under the finger would let the next
// tap land on what it uncovered.
void UILoginViewController::textFieldDidBeginEditing(QLineEdit*) { m_hasKeyBoard = true; }

// Ends the keyboard state when the field that lost focus is the one last asked for. Both views are
// animated to their open places; the end of that animation is also what lets a waiting Cancel go
// on.
void UILoginViewController::textFieldDidEndEditing(QLineEdit* field) {
    if (field != m_willShow) return;
    m_hasKeyBoard = false;
    QList<Animator::Change> changes;
    if (m_lastView) changes << Animator::frame(m_lastView, QRect(0, -kHeight, s_width, s_height));
    changes << Animator::frame(this, QRect(0, s_height - kHeight, s_width, kHeight));
    Animator::animate(AnimationName::kResignFirstResponder, kAnimMs, changes, this,
                      [this](const QString& name, bool finished) { animationFinish(name, finished); });
    m_willShow = nullptr;
}

// Clearing the focused field sends FocusOut through eventFilter, which does the rest; on a field
// without focus the call has no effect.
void UILoginViewController::hideKeyboard() {
    m_userId->clearFocus();
    m_userPassword->clearFocus();
}

bool UILoginViewController::shouldAutorotateToInterfaceOrientation(int) {
    // Placed directly, without an animation, using the current screen size.
    if (m_lastView) m_lastView->setGeometry(0, -kHeight, s_width, s_height);
    setGeometry(0, s_height - kHeight, s_width, kHeight);
    hideKeyboard();
    return true;
}

bool UILoginViewController::loginBySetUser() {
    const QString name = NSServer::getSetUserName();
    if (name.isEmpty()) return false;
    m_userId->setText(name);
    m_userPassword->setText(NSServer::getSetUserPassword());
    onOk();
    // True says that a login was tried, not that it succeeded; isLoginOK tells that. The panel may
    // be gone after onOk, so no member is touched here.
    return true;
}

// Handles the local administrator first, without an exchange, then a login at the server. Success
// on either path sets m_isLoginOK before closing; a refusal leaves the fields as they are.
void UILoginViewController::onOk() {
    if (m_closing) return;
    // loginBySetUser can get here before the panel has been shown.
    loadView();
    const QString name = m_userId->text();
    const QString password = m_userPassword->text();

    if (name.isEmpty() && password == NSServer::getAdminCode()) {
        // Changes the current user object in place, whereas the server path below installs a new
        // one.
        auto user = NSServer::getNowUser();
        user->m_strUserDesc = NSServer::adminUserDesc();
        user->m_strUserName = NSServer::getAdminCode();
        m_isLoginOK = true;
        closeByRoot();
        return;
    }

    auto user = std::make_shared<NSUserClass>();
    auto db = NSServer::getCaipDB();
    // Without a user table the typed name itself serves as the ID.
    user->m_strUserID = db && db->m_users ? db->GetUserIDFromUserName(name) : name;
    user->m_strUserName = name;
    user->m_strPassword = password;
    // The new object replaces the current user after a successful login, so the dish count is
    // carried over.
    user->m_iDishCount = NSServer::getNowUser()->m_iDishCount;
    if (db && db->m_users) {
        const int index = db->m_users->FindID(user->m_strUserID);
        // The index is checked against m_str1 as well, so a user without an entry there simply
        // gets no description.
        if (index >= 0 && index < db->m_users->m_str1.size()) user->m_strUserDesc = db->m_users->m_str1[index];
    }

    // The exchange keeps the main loop running: the panel may be closed
    // by then.
    const QPointer<UILoginViewController> self(this);
    bool answered = false;
    const int code = NSServer().login(*user, &answered);
    // Must come before any member is used: the event loop inside login may have deleted the panel.
    if (!self) return;
    if (code == 0) {
        m_isLoginOK = true;
        // Done after code 0 alone, so a refused login leaves the current user in place.
        NSServer::setNowUser(user);
        closeByRoot();
        return;
    }
    showRefusal(code, answered);
}

void UILoginViewController::showRefusal(int code, bool answered) {
    auto* alert =
        new AlertView(langText("tishi"), LoginRefusal::message(code, answered), nullptr, langText("onok"), {}, window());
    alert->show();
}

// Goes through the root when one is set; without a root the panel runs its own Cancel path.
void UILoginViewController::closeByRoot() {
    if (m_rootController)
        m_rootController->loginBack();
    else
        onCancel();
}

// Closes in one or two steps. With the keyboard up it sets m_isCancel and returns, and
// animationFinish calls startClosing once the keyboard animation ends. A further press in between
// is ignored.
void UILoginViewController::onCancel() {
    if (m_closing || m_isCancel) return;
    if (m_hasKeyBoard) {
        // Set before the focus is cleared, because the animation that clearing starts looks at
        // this flag when it ends.
        m_isCancel = true;
        hideKeyboard();
        // A field that had no focus to give up still lets the keyboard go.
        if (m_hasKeyBoard) {
            // A focus loss to another window is skipped by eventFilter, so the flag can be set
            // with no focus left to clear. m_willShow is assigned first because
            // textFieldDidEndEditing returns at once for a different field.
            m_willShow = m_userPassword->hasFocus() ? m_userPassword : m_userId;
            textFieldDidEndEditing(m_willShow);
        }
        return;
    }
    startClosing();
}

void UILoginViewController::startClosing() {
    // From here on OK, Cancel and taps in the user list are ignored.
    m_closing = true;
    // The asker's view slides back over the panel.
    if (m_lastView) stackUnder(m_lastView);
    QList<Animator::Change> changes;
    if (m_lastView) changes << Animator::frame(m_lastView, QRect(0, 0, s_width, s_height));
    // Runs even with an empty change list, when the asker has no view, because the clean-up hangs
    // on the end of this animation.
    Animator::animate(AnimationName::kLoginBack, kAnimMs, changes, this,
                      [this](const QString& name, bool finished) { animationFinish(name, finished); });
}

// Continues whichever sequence the finished animation belongs to, whether or not it ran to its
// end.
void UILoginViewController::animationFinish(const QString& name, bool) {
    if (name == AnimationName::kResignFirstResponder) {
        // Simply leaving a field plays the same animation with m_isCancel unset, and then the
        // panel stays open.
        if (m_isCancel) {
            m_isCancel = false;
            startClosing();
        }
    } else if (name == AnimationName::kLoginBack) {
        hide();
        if (m_shield) m_shield->hide();
        // The root is told while the panel still exists; the destructor, and with it the answer to
        // the asker, runs later from the event loop.
        if (m_rootController) m_rootController->setLoginViewController(nullptr);
        deleteLater();
    }
}
