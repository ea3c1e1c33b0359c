#pragma once
// The waiter login panel: a strip 250 points high at the bottom of the
// screen with a user-name field, a masked password field, the restaurant's
// users, OK and Cancel. The asking screen's view slides up to uncover it
// and back down when it closes. It logs in against the server, or, with an
// empty user name and the administrator code, as the local administrator
// without the server. A refused login, or one the server did not answer,
// shows why and leaves it open for another try.
//
// It stays where it opened while a field is edited (there is no on-screen
// keyboard to make room for), and while it is open a transparent shield
// over the rest of the root view keeps every touch beside it from the
// screens beneath.
//
// The panel ends itself after its closing animation (deleteLater); its
// destructor answers the asker exactly once (loginBack) and allows
// rotation again.

#include <QPointer>
#include <QWidget>

class NSLoginDlg;
class UILoginOwner;
class QLabel;
#include <QLineEdit>
class QListWidget;
class QListWidgetItem;
class QPushButton;

class UILoginViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 250;


    // Forbids rotation while the panel exists.
    explicit UILoginViewController(QWidget* parent = nullptr);
    // Answers the asker (loginType, isLoginOK) and allows rotation again.
    ~UILoginViewController() override;

    // The asking screen; when it is a widget, that view is moved while the
    // panel is open.
    void setLastViewController(NSLoginDlg* asker);
    NSLoginDlg* lastViewController() const;
    void setRootController(UILoginOwner* root) { m_rootController = root; }
    UILoginOwner* rootController() const { return m_rootController; }
    void setLoginType(int type) { m_loginType = type; }
    int loginType() const { return m_loginType; }

    // What the root does to open the panel: the strip at the bottom of the
    // overlay area in `rootView`, the asker's view in front of it, then the
    // panel loads and slides the asker's view up.
    void presentIn(QWidget* rootView);
    // Lays the panel out and starts the opening animation (done on first
    // show; idempotent).
    void loadView();
    bool isViewLoaded() const { return m_loaded; }

    // Fills the fields with the tablet's preset user and presses OK; NO
    // when no preset user name is set.
    bool loginBySetUser();
    void onOk();
    void onCancel();
    // Both views back to their places, keyboard hidden; answers YES.
    bool shouldAutorotateToInterfaceOrientation(int orientation);

    bool isCancel() const { return m_isCancel; }
    bool hasKeyBoard() const { return m_hasKeyBoard; }
    bool isLoginOK() const { return m_isLoginOK; }
    // The closing animation has started: the panel takes no further input.
    bool isClosing() const { return m_closing; }

    QLineEdit* userId() const { return m_userId; }
    QLineEdit* userPassword() const { return m_userPassword; }
    QLineEdit* willShow() const { return m_willShow; }
    QListWidget* tb_name() const { return m_tbName; }
    QLabel* lb_userid() const { return m_lbUserid; }
    QLabel* lb_password() const { return m_lbPassword; }
    QPushButton* m_btnOK() const { return m_btnOKButton; }
    QPushButton* m_btnCancel() const { return m_btnCancelButton; }
    QWidget* lastView() const { return m_lastView; }
    // What takes the touches beside the panel while it is open.
    QWidget* shield() const { return m_shield; }

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void viewDidLoad();
    void showInterface();
    void layoutViews();
    void fillUsers();
    void userTouched(QListWidgetItem* item);
    void textFieldShouldBeginEditing(QLineEdit* field);
    void textFieldDidBeginEditing(QLineEdit* field);
    void textFieldDidEndEditing(QLineEdit* field);
    void hideKeyboard();
    void startClosing();
    void animationFinish(const QString& name, bool finished);
    void closeByRoot();
    void showRefusal(int code, bool answered);

    NSLoginDlg* m_lastViewController = nullptr; // not owned
    // Set when the asker is an object: it may be gone before the panel ends.
    QPointer<QObject> m_askerGuard;
    bool m_askerIsObject = false;
    QPointer<QWidget> m_lastView;
    QPointer<QWidget> m_shield; // a child of the root view, below the panel
    UILoginOwner* m_rootController = nullptr; // not owned
    int m_loginType = 0;

    QLineEdit* m_userId = nullptr;
    QLineEdit* m_userPassword = nullptr;
    QPointer<QLineEdit> m_willShow;
    bool m_isCancel = false;
    bool m_hasKeyBoard = false;
    bool m_isLoginOK = false;
    bool m_loaded = false;
    bool m_closing = false;
    bool m_answered = false;

    QPushButton* m_btnOKButton = nullptr;
    QPushButton* m_btnCancelButton = nullptr;
    QListWidget* m_tbName = nullptr;
    QLabel* m_lbUserid = nullptr;
    QLabel* m_lbPassword = nullptr;
};
