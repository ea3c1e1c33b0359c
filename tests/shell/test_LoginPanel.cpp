// The login panel under the screen that asked for it: the local
// administrator without any network, server logins against a scripted
// restaurant server on 127.0.0.1, the keyboard and the one answer.
#include "AlertView.h"
#include "CredentialStore.h"
#include "LanguageText.h"
#include "LoginKinds.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSEncDec.h"
#include "NSLoginDlg.h"
#include "NSUserClass.h"
#include "ScriptedPeer.h"
#include "ShellTest.h"
#include "UILoginOwner.h"
#include "UILoginViewController.h"
#include "XMLDocument.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

using Panel = UILoginViewController;

// What the asker hears, as "kind:YES".
QString answer(int kind, bool success) { return QStringLiteral("%1:%2").arg(kind).arg(success ? "YES" : "NO"); }

// Both the screen the panel pushes aside and the listener for its result, so one object shows the
// sliding and the answers.
class Asker : public StandInScreen, public NSLoginDlg {
public:
    void loginBack(int loginType, bool success) override {
        answers << answer(loginType, success);
    }
    QStringList answers;
};

// What the root does for the panel.
class Root : public UILoginOwner {
public:
    // After a successful login the panel calls this and is closed through onCancel, the same way a
    // cancelled one closes. The result must therefore be settled before the call, or a success
    // would be reported as NO.
    void loginBack() override {
        ++closes;
        if (panel) panel->onCancel();
    }
    // A null argument is the panel signing off; counting it shows that this happens once for each
    // panel. The QPointer keeps loginBack() from calling a panel that is already deleted.
    void setLoginViewController(UILoginViewController* p) override {
        if (!p) ++dropped;
        panel = p;
    }
    QPointer<UILoginViewController> panel;
    int closes = 0;
    int dropped = 0;
};

// The waiter id is protected with the same key that readLogin uses to undo it, while the code
// stays plain. The dish count of 120 differs from the 100 the fixture starts with, so a test can
// see whether the reply was taken over.
QByteArray loginReply(const QString& waiterId, int code) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin UID=\"null\" cmd=\"ack\"><data><waiterid>") +
           NSEncDec::protect(waiterId.toUtf8(), QStringLiteral("0")) + "</waiterid><code>" +
           QByteArray::number(code) +
           "</code><dishcount>120</dishcount><ScaleMid>1.5</ScaleMid><ScaleLarge>2.5</ScaleLarge>"
           "<opt SendClose=\"0\" LongSocket=\"0\"/></data></quorvin>";
}

// The data of a login request, deciphered.
struct Sent {
    QString waiterId, password;
};
// The nodes belong to the document, so both values are copied into strings before it goes out of
// scope.
Sent readLogin(const QByteArray& request) {
    const Xml::Doc doc = XMLDocument(request);
    const xmlNode* data = Xml::child(Xml::root(doc), "data");
    return {QString::fromUtf8(NSEncDec::unprotect(Xml::childText(data, "waiterid").toUtf8(), QStringLiteral("0"))),
            QString::fromUtf8(NSEncDec::unprotect(Xml::childText(data, "password").toUtf8(), QStringLiteral("0")))};
}

// A restaurant server that answers each login with `code` for the user it
// names, or for another user when `otherUser` is set.
ScriptedPeer::Script answering(int code, bool otherUser = false) {
    // Captured by value, because the script runs after this function has returned. It serves one
    // connection until an empty read ends it, and sends back the id from the request itself; a
    // fixed foreign id stands in when the reply is meant not to match the login.
    return [code, otherUser](PeerConnection& c) {
        for (QByteArray r = c.readRequest(); !r.isEmpty(); r = c.readRequest())
            c.send(loginReply(otherUser ? QStringLiteral("9999") : readLogin(r).waiterId, code));
    };
}

class LoginTest : public ShellTest {
protected:
    // Prepares three known users, one of them already logged in, and a network that looks
    // available but has no server behind it. A test that needs a server points the port at its own
    // peer.
    void SetUp() override {
        ShellTest::SetUp();
        auto db = std::make_shared<NSCaipDBClass>();
        const struct {
            const char *id, *name, *desc;
        } users[] = {{"1001", "王芳", "领班"}, {"1002", "李强", "服务员"}, {"1003", "赵敏", "服务员"}};
        for (const auto& u : users) {
            // AddItem returns the index of the new row, which is needed to set the description in
            // its separate array.
            const int i = db->m_users->AddItem(QString::fromUtf8(u.id), QString::fromUtf8(u.name), QString());
            db->m_users->m_str1[i] = QString::fromUtf8(u.desc);
        }
        NSServer::setCaipDB(db);
        // The user before any login. Refusals must leave id 1002 in place, and an accepted login
        // has to replace both the id and the count of 100.
        auto me = NSServer::getNowUser();
        me->m_strUserID = QStringLiteral("1002");
        me->m_iDishCount = 100;
        // A fixed answer makes the tests independent of the network state of the machine they run
        // on.
        NSServer::setWifiCheck([] { return true; });
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        // Nothing listens on this port, so a login without a peer fails as unreachable; the
        // screenshot test relies on that.
        NSServer::setPort(ScriptedPeer::closedPort());
        asker = new Asker;
        asker->setParent(root.get());
        asker->setGeometry(0, 0, s_width, s_height);
        asker->show();
    }
    void TearDown() override {
        // Open alerts are found through a list kept by AlertView, so one left over would be
        // counted by the next test.
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        ShellTest::TearDown();
    }

    // Configures the panel before presenting it, then lets the opening events run. The panel
    // deletes itself when it closes, so callers that look at it afterwards keep the result in a
    // QPointer.
    Panel* open(int type = LoginKind::kChooseDesk) {
        auto* p = new Panel;
        p->setLastViewController(asker);
        p->setLoginType(type);
        p->setRootController(&owner);
        owner.panel = p;
        p->presentIn(root.get());
        settle();
        return p;
    }
    // Sets the text without giving a field the focus, so no keyboard appears and a later cancel
    // can close the panel directly.
    void enter(Panel* p, const QString& name, const QString& password) {
        p->userId()->setText(name);
        p->userPassword()->setText(password);
    }
    static void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }
    // Waits until the panel has closed and is gone.
    bool closed(const QPointer<Panel>& p) {
        // The panel is finished when its QPointer turns null, which comes later than isClosing().
        // The wait is bounded by the default of waitFor.
        return waitFor([&] { return !p; });
    }
    // The alerts of the panel: "title|message".
    static QStringList alerts() {
        QStringList out;
        for (AlertView* a : AlertView::openAlerts()) out << a->title() + QLatin1Char('|') + a->message();
        return out;
    }
    // Fields in an inactive window get no focus, and the keyboard tests depend on focus.
    void focusWindow() {
        root->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
    }

    Asker* asker = nullptr; // owned by the root view
    Root owner;
};

} // namespace

TEST_F(LoginTest, SlidesTheAskerUpAndBack) {
    for (bool landscape : {true, false}) {
        SCOPED_TRACE(landscape);
        stand(landscape);
        // stand() sizes the root view alone; the asker has to be fitted by hand before the panel
        // measures it.
        asker->setGeometry(0, 0, s_width, s_height);
        QPointer<Panel> p = open(LoginKind::kSettings);
        // The panel takes the bottom 250 of the root view and the asker moves up by the same 250,
        // keeping its size. In landscape the panel starts at 748 - 250 = 498, in portrait at 754.
        EXPECT_EQ(p->geometry(), QRect(0, s_height - 250, s_width, 250));
        EXPECT_EQ(asker->geometry(), QRect(0, -250, s_width, s_height));
        ASSERT_TRUE(p->shield());
        EXPECT_EQ(p->shield()->geometry(), root->rect()) << "touches beside the panel reach nothing beneath";
        // Qt stacks siblings in the order of children(), later ones on top. While the panel is
        // open the order from below is asker, shield, panel.
        EXPECT_GT(root->children().indexOf(p->shield()), root->children().indexOf(asker));
        EXPECT_GT(root->children().indexOf(p.data()), root->children().indexOf(p->shield()));
        EXPECT_FALSE(NSServer::getCanR()) << "no rotation while the panel exists";

        click(p->m_btnCancel());
        // Closing raises the asker above the panel, so that it covers the panel while sliding
        // back.
        EXPECT_GT(root->children().indexOf(asker), root->children().indexOf(p.data()))
            << "the asker slides back over the panel";
        ASSERT_TRUE(closed(p));
        EXPECT_FALSE(root->findChild<QWidget*>(QStringLiteral("loginShield"))) << "gone with the panel";
        EXPECT_EQ(asker->geometry(), QRect(0, 0, s_width, s_height));
        // The counter runs on over both passes: one sign-off after landscape, two after portrait.
        EXPECT_EQ(owner.dropped, landscape ? 1 : 2);
        EXPECT_TRUE(NSServer::getCanR());
    }
    EXPECT_EQ(asker->answers, (QStringList{answer(LoginKind::kSettings, false), answer(LoginKind::kSettings, false)}));
}

TEST_F(LoginTest, AdministratorCodeLogsInWithoutTheNetwork) {
    // The server would accept any login, so zero connections below proves that the code was
    // checked locally and not merely that nobody was reachable.
    ScriptedPeer peer(answering(0));
    NSServer::setPort(peer.port());
    QPointer<Panel> p = open(LoginKind::kSettings);
    // The name has to stay empty: with a name typed, the same code is sent to the server as a
    // normal password.
    enter(p, QString(), QStringLiteral("3749"));
    click(p->m_btnOK());
    ASSERT_TRUE(closed(p));
    EXPECT_EQ(asker->answers, QStringList{answer(LoginKind::kSettings, true)});
    EXPECT_EQ(owner.closes, 1) << "the root closes the panel";
    EXPECT_EQ(peer.connections(), 0);
    EXPECT_TRUE(host.alerts().isEmpty() && host.toasts().isEmpty());
    auto me = NSServer::getNowUser();
    EXPECT_EQ(me->m_strUserDesc, QStringLiteral("*系统管理员"));
    EXPECT_EQ(me->m_strUserName, QStringLiteral("3749"));
    EXPECT_EQ(me->m_strUserID, QStringLiteral("1002")) << "id and line counter stay";
    EXPECT_EQ(me->m_iDishCount, 100);
    EXPECT_TRUE(NSServer::isAdminUser(*me));
}

TEST_F(LoginTest, AdministratorCodeIsASetting) {
    EXPECT_EQ(NSServer::getAdminCode(), QStringLiteral("3749"));
    // Exactly four ASCII digits are accepted: the list has an empty, a short and a long value, one
    // with a letter, and one in full-width digits, which a plain QChar::isDigit test would let
    // through.
    for (const char* bad : {"", "123", "12345", "12a4", "１２３４"}) EXPECT_FALSE(NSServer::setAdminCode(QString::fromUtf8(bad))) << bad;
    ASSERT_TRUE(NSServer::setAdminCode(QStringLiteral("5120")));
    EXPECT_EQ(NSServer::getCredentialStore()->readSecret(QStringLiteral("AdminCode")), QStringLiteral("5120"));
    // Forces the settings out to disk, so the next line searches a file written after the change.
    NSServer::writeINI();
    EXPECT_FALSE(testutil::readFile(dataPath() + QStringLiteral("/Orvex.ini")).contains("5120"));

    // A peer that refuses makes the two codes distinguishable: the replaced one goes out and is
    // turned down, the new one succeeds without a second connection.
    ScriptedPeer peer(answering(2));
    NSServer::setPort(peer.port());
    QPointer<Panel> p = open();
    enter(p, QString(), QStringLiteral("3749")); // the old code is now just a password
    click(p->m_btnOK());
    EXPECT_EQ(peer.connections(), 1);
    EXPECT_TRUE(p && !p->isClosing());
    // The refusal has put up an alert; it is answered before the next attempt.
    for (AlertView* a : AlertView::openAlerts()) a->pressButton(0);
    enter(p, QString(), QStringLiteral("5120"));
    click(p->m_btnOK());
    ASSERT_TRUE(closed(p));
    EXPECT_EQ(peer.connections(), 1);
    EXPECT_EQ(asker->answers, QStringList{answer(LoginKind::kChooseDesk, true)});
    EXPECT_EQ(NSServer::getNowUser()->m_strUserName, QStringLiteral("5120"));

    // A damaged entry in the store falls back to the default.
    NSServer::getCredentialStore()->writeSecret(QStringLiteral("AdminCode"), QStringLiteral("x"));
    EXPECT_EQ(NSServer::getAdminCode(), QStringLiteral("3749"));
}

TEST_F(LoginTest, OtherEntriesGoToTheServer) {
    struct Case {
        const char* name;
        const char* password;
        const char* sentId; // the id the lookup gives
    } const cases[] = {
        {"", "1234", ""},             // empty name, other password
        {"王芳", "3749", "1001"},     // a typed name with the administrator code
        {"陌生人", "1", "陌生人"},    // a name not in the users table
    };
    // The server refuses with code 1 throughout, which keeps the panel open for inspection. A name
    // from the users table is sent as its id; one that is not found goes out as typed, and an
    // empty one stays empty.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer(answering(1));
        NSServer::setPort(peer.port());
        QPointer<Panel> p = open();
        enter(p, QString::fromUtf8(c.name), QString::fromUtf8(c.password));
        click(p->m_btnOK());
        // The request is read right after the click without waiting, so pressing OK must complete
        // the exchange before it returns. The assertion also protects the access to the first
        // element.
        ASSERT_EQ(peer.requests().size(), 1);
        const Sent sent = readLogin(peer.requests()[0]);
        EXPECT_EQ(sent.waiterId, QString::fromUtf8(c.sentId));
        EXPECT_EQ(sent.password, QString::fromUtf8(c.password));
        EXPECT_TRUE(p && !p->isClosing()) << "a refusal leaves the panel open";
        click(p->m_btnCancel());
        ASSERT_TRUE(closed(p));
    }
    // Cancelling after a refusal answers too, so three panels give three answers.
    EXPECT_EQ(asker->answers.size(), 3);
    EXPECT_EQ(NSServer::getNowUser()->m_strUserName, QString()) << "nobody logged in";
}

TEST_F(LoginTest, ServerAnswersAndTheirMessages) {
    struct Case {
        int code;
        bool otherUser;
        bool serverUp;
        const char* key; // nullptr: accepted
        // The word and the number are independent: codes 3 and 4 map to login4 and login3,
        // crosswise. A reply for another user and an unreachable server are shown as -1, as
        // neither is a refusal code sent by the server.
        int shownCode;
    } const cases[] = {
        {1, false, true, "login1", 1},  {2, false, true, "login2", 2},   {3, false, true, "login4", 3},
        {4, false, true, "login3", 4},  {0, true, true, "login4", -1},   {0, false, false, "login5", -1},
        {0, false, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SCOPED_TRACE(c.key ? c.key : "accepted");
        asker->answers.clear();
        ScriptedPeer peer(answering(c.code, c.otherUser));
        // The peer runs in either case; for the unreachable one the port simply points elsewhere.
        NSServer::setPort(c.serverUp ? peer.port() : ScriptedPeer::closedPort());
        QPointer<Panel> p = open(LoginKind::kSend);
        enter(p, QStringLiteral("王芳"), QStringLiteral("8888"));
        click(p->m_btnOK());
        if (!c.key) {
            ASSERT_TRUE(closed(p));
            EXPECT_EQ(asker->answers, QStringList{answer(LoginKind::kSend, true)});
            auto me = NSServer::getNowUser();
            // The reply carries just the id and the counter. Name and description come from the
            // entry in the local users table.
            EXPECT_EQ(me->m_strUserID, QStringLiteral("1001"));
            EXPECT_EQ(me->m_strUserName, QStringLiteral("王芳"));
            EXPECT_EQ(me->m_strUserDesc, QStringLiteral("领班"));
            EXPECT_EQ(me->m_iDishCount, 120) << "the server's counter";
            EXPECT_TRUE(alerts().isEmpty());
            continue;
        }
        const QString word = langText(c.key);
        ASSERT_FALSE(word.isEmpty());
        EXPECT_EQ(alerts(), QStringList{langText("tishi") + QStringLiteral("|%1 (ID:%2)").arg(word).arg(c.shownCode)});
        ASSERT_EQ(AlertView::openAlerts().size(), 1);
        EXPECT_EQ(AlertView::openAlerts().first()->buttonTitleAtIndex(0), langText("onok"));
        EXPECT_TRUE(p && !p->isClosing() && !p->isLoginOK());
        EXPECT_TRUE(asker->answers.isEmpty()) << "no answer while the panel is open";
        // A refused login leaves the previous user in place, even when the code was 0 but for
        // someone else.
        EXPECT_EQ(NSServer::getNowUser()->m_strUserID, QStringLiteral("1002"));
        AlertView::openAlerts().first()->pressButton(0);
        click(p->m_btnCancel());
        ASSERT_TRUE(closed(p));
        // After any number of refusals the asker hears one NO, and not before the panel is closed.
        EXPECT_EQ(asker->answers, QStringList{answer(LoginKind::kSend, false)});
    }
}

// A login the server holds back after failed tries: its reason (how long to
// wait) reaches the user before the panel's own refusal, and the panel stays
// open for the next try.
TEST_F(LoginTest, ALoginHeldBackShowsTheServersReason) {
    const QString reason = QStringLiteral("工号 1001 在本机登录失败次数过多，请 4 秒后再试");
    // The script refers to `reason`, which is declared before the peer and so outlives it. This
    // reply has neither a waiter id nor a code, just an error and its description.
    ScriptedPeer peer([&](PeerConnection& c) {
        for (QByteArray r = c.readRequest(); !r.isEmpty(); r = c.readRequest())
            c.send("<?xml version=\"1.0\" "
                   "encoding=\"UTF-8\"?>\n<quorvin><data><result>error</result><describe>" +
                   reason.toUtf8() + "</describe></data></quorvin>\n");
    });
    NSServer::setPort(peer.port());
    QPointer<Panel> p = open(LoginKind::kSend);
    enter(p, QStringLiteral("王芳"), QStringLiteral("8888"));
    click(p->m_btnOK());
    EXPECT_EQ(peer.requests().size(), 1) << "held back, not tried again";
    // Two messages arrive by two ways: the server's reason through the host, and the panel's own
    // refusal as an AlertView. With no code in the reply, the panel shows -1.
    EXPECT_EQ(host.alerts(), QStringList{QStringLiteral("提示|%1|确定").arg(reason)});
    EXPECT_EQ(alerts(),
              QStringList{langText("tishi") + QStringLiteral("|%1 (ID:-1)").arg(langText("login4"))});
    EXPECT_TRUE(p && !p->isClosing()) << "open for another try";
    for (AlertView* a : AlertView::openAlerts())
        a->pressButton(0);
    click(p->m_btnCancel());
    ASSERT_TRUE(closed(p));
}

// A server that takes the request and never answers: after the reply
// time-out the panel says the server did not answer and stays open.
TEST_F(LoginTest, ALoginWithoutAnswerSaysSo) {
    // Shortens the reply time-out before the panel connects. The script holds the connection open
    // for up to 10000 ms after reading the request, so the time-out ends the attempt and not a
    // closed connection.
    NSServer::setOutTime(1);
    ScriptedPeer peer([](PeerConnection& c) {
        c.readRequest();
        c.waitForClose(10000);
    });
    NSServer::setPort(peer.port());
    QPointer<Panel> p = open(LoginKind::kSend);
    enter(p, QStringLiteral("王芳"), QStringLiteral("8888"));
    click(p->m_btnOK());
    EXPECT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(alerts(), QStringList{langText("tishi") + QStringLiteral("|%1 (ID:-1)").arg(langText("login5"))});
    // If both words were the same, the check above could not tell a missing answer from a refused
    // login.
    EXPECT_NE(langText("login5"), langText("login4"));
    EXPECT_TRUE(p && !p->isClosing()) << "open for another try";
    EXPECT_TRUE(asker->answers.isEmpty());
    for (AlertView* a : AlertView::openAlerts()) a->pressButton(0);
    click(p->m_btnCancel());
    ASSERT_TRUE(closed(p));
}

// Taps beside the open panel, on the asker's uncovered part and around the
// strip, reach nothing beneath; a tap into a field moves nothing.
TEST_F(LoginTest, TapsBesideThePanelReachNothingBeneath) {
    for (bool landscape : {true, false}) {
        SCOPED_TRACE(landscape);
        stand(landscape);
        asker->setGeometry(0, 0, s_width, s_height);
        auto* target = new QPushButton(asker);
        int pressed = 0;
        QObject::connect(target, &QPushButton::clicked, [&] { ++pressed; });
        // In the asker's coordinates this starts at 250; with the asker moved up by 250 it begins
        // at the top edge of the root view and ends where the panel starts. A tap that got through
        // would therefore hit the button.
        target->setGeometry(0, 250, s_width, s_height - 250); // all of the asker that shows
        target->show();
        QPointer<Panel> p = open();
        const QRect placed = p->geometry();
        // Clicks go to the window, so Qt finds the receiving widget by position. Sent to the
        // button directly, they would bypass the shield.
        QWindow* window = root->windowHandle();
        ASSERT_TRUE(window);
        // The middle of the free part, a point 3 above the panel at the left edge, and the top
        // right corner.
        for (const QPoint at : {QPoint(s_width / 2, 100), QPoint(3, placed.top() - 3), QPoint(s_width - 3, 3)}) {
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            settle();
        }
        EXPECT_EQ(pressed, 0);
        QTest::mouseClick(window, Qt::LeftButton, {}, p->userPassword()->mapTo(root.get(), QPoint(10, 10)));
        settle();
        EXPECT_EQ(p->geometry(), placed);
        EXPECT_EQ(asker->geometry(), QRect(0, -250, s_width, s_height));
        EXPECT_TRUE(p && !p->isClosing());
        click(p->m_btnCancel());
        ASSERT_TRUE(closed(p));
        // The asker is used again in the next pass, and this button refers to a counter that ends
        // with the present one.
        delete target;
    }
}

TEST_F(LoginTest, CancelWhileTypingClosesAfterTheKeyboardIsGone) {
    focusWindow();
    ScriptedPeer peer(answering(0));
    NSServer::setPort(peer.port());
    QPointer<Panel> p = open();
    // Focus in a field counts as the keyboard being up. Panel and asker must not move for it: 748
    // - 250 = 498 stays the top edge.
    p->userId()->setFocus();
    settle();
    EXPECT_TRUE(p->hasKeyBoard());
    EXPECT_EQ(p->geometry(), QRect(0, 498, 1024, 250)) << "it stays where the finger found it";
    EXPECT_EQ(asker->geometry(), QRect(0, -250, 1024, 748));

    QTest::keyClick(p->userId(), Qt::Key_Return); // on to the password
    settle();
    EXPECT_TRUE(p->userPassword()->hasFocus());
    EXPECT_TRUE(p->hasKeyBoard());
    EXPECT_EQ(p->geometry(), QRect(0, 498, 1024, 250));
    QTest::keyClick(p->userPassword(), Qt::Key_Return); // hides the keyboard, presses nothing
    settle();
    EXPECT_FALSE(p->hasKeyBoard());
    EXPECT_EQ(p->geometry(), QRect(0, 498, 1024, 250));
    EXPECT_EQ(asker->geometry(), QRect(0, -250, 1024, 748));
    // The peer would have accepted, so no connection means that Return in the password field did
    // not press OK.
    EXPECT_EQ(peer.connections(), 0);

    p->userPassword()->setFocus();
    settle();
    ASSERT_TRUE(p->hasKeyBoard());
    // With a field in focus, cancel just notes the wish and lets the keyboard go first. The next
    // checks come before any events are processed, as the actual closing and the answer follow
    // later.
    click(p->m_btnCancel());
    EXPECT_TRUE(p->isCancel());
    EXPECT_FALSE(p->isClosing()) << "the keyboard goes first";
    EXPECT_TRUE(asker->answers.isEmpty());
    ASSERT_TRUE(closed(p));
    EXPECT_EQ(asker->answers, QStringList{answer(LoginKind::kChooseDesk, false)});
    EXPECT_EQ(asker->geometry(), QRect(0, 0, 1024, 748));
}

TEST_F(LoginTest, PresetUserOfTheTablet) {
    ScriptedPeer peer(answering(0));
    NSServer::setPort(peer.port());
    QPointer<Panel> p = open(LoginKind::kSetDesk);
    // Without a preset user this returns false and does nothing; the panel stays open for typing.
    EXPECT_FALSE(p->loginBySetUser());
    settle();
    EXPECT_TRUE(p && !p->isClosing());
    EXPECT_EQ(peer.connections(), 0);

    NSServer::setSetUserName(QStringLiteral("赵敏"));
    NSServer::setSetUserPassword(QStringLiteral("s3cret"));
    // The preset name goes through the same lookup as a typed one, so the server receives the id
    // 1003 and the asker gets a normal success.
    EXPECT_TRUE(p->loginBySetUser());
    ASSERT_TRUE(closed(p));
    ASSERT_EQ(peer.requests().size(), 1);
    const Sent sent = readLogin(peer.requests()[0]);
    EXPECT_EQ(sent.waiterId, QStringLiteral("1003"));
    EXPECT_EQ(sent.password, QStringLiteral("s3cret"));
    EXPECT_EQ(asker->answers, QStringList{answer(LoginKind::kSetDesk, true)});
}

TEST_F(LoginTest, UserListFillsTheName) {
    QPointer<Panel> p = open();
    QListWidget* list = p->tb_name();
    ASSERT_EQ(list->count(), 3) << "no row for the table's root";
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("王芳"));
    EXPECT_EQ(list->item(0)->sizeHint().height(), 30);
    EXPECT_EQ(list->item(0)->foreground().color(), QColor(100, 100, 100));
    EXPECT_EQ(list->item(0)->textAlignment(), int(Qt::AlignCenter));
    // The list receives its clicks on the viewport, and visualItemRect is given in viewport
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    EXPECT_EQ(p->userId()->text(), QStringLiteral("李强"));
    // The row acts like a button: it fills in the name and does not stay marked.
    EXPECT_TRUE(list->selectedItems().isEmpty());
}

TEST_F(LoginTest, AppearanceAndMaskedPassword) {
    QPointer<Panel> p = open();
    EXPECT_EQ(p->m_btnOK()->text(), langText("onok"));
    EXPECT_EQ(p->m_btnCancel()->text(), langText("cancel"));
    EXPECT_EQ(p->lb_userid()->text(), langText("userid"));
    EXPECT_EQ(p->lb_password()->text(), langText("password"));
    EXPECT_TRUE(p->m_btnOK()->styleSheet().contains(QStringLiteral("2-7.png")));
    EXPECT_TRUE(p->m_btnCancel()->styleSheet().contains(QStringLiteral("2-8.png")));
    // One pixel, taken as a sample of the panel's background colour.
    EXPECT_EQ(p->grab().toImage().pixelColor(20, 200), QColor(229, 204, 160));

    EXPECT_EQ(p->userPassword()->echoMode(), QLineEdit::Password);
    enter(p, QStringLiteral("王芳"), QStringLiteral("8888"));
    // displayText is what the field paints. Comparing it with the entry is not enough, since a
    // partly masked text would differ as well; the next line rules out a single readable
    // character.
    EXPECT_NE(p->userPassword()->displayText(), QStringLiteral("8888"));
    EXPECT_FALSE(p->userPassword()->displayText().contains(QLatin1Char('8')));
}

TEST_F(LoginTest, ExactlyOneAnswerPerPanel) {
    QPointer<Panel> p = open(LoginKind::kPrint);
    enter(p, QString(), QStringLiteral("3749"));
    click(p->m_btnOK());
    // The panel still exists while it closes, so these calls reach it. The first result stands:
    // neither the second OK, the cancel nor the call from the root may add an answer or turn YES
    // into NO.
    click(p->m_btnOK());     // pressed again while it closes
    click(p->m_btnCancel());
    owner.loginBack();       // and the root closes it too
    ASSERT_TRUE(closed(p));
    // Gives a late second answer the chance to arrive before the list is compared.
    settle();
    EXPECT_EQ(asker->answers, QStringList{answer(LoginKind::kPrint, true)});
    EXPECT_EQ(owner.dropped, 1);

    // An asker that is gone before the panel ends hears nothing, and
    // nothing breaks.
    p = open(LoginKind::kPrint);
    // Deleting the asker also takes it out of the root view, so root will not delete it again. The
    // panel has to notice the loss by itself, and must still give rotation back when it closes.
    delete asker;
    asker = nullptr;
    click(p->m_btnCancel());
    ASSERT_TRUE(closed(p));
    EXPECT_TRUE(NSServer::getCanR());
}

TEST_F(LoginTest, Screenshots) {
    for (bool landscape : {true, false}) {
        stand(landscape);
        asker->setGeometry(0, 0, s_width, s_height);
        QPointer<Panel> p = open();
        enter(p, QStringLiteral("王芳"), QStringLiteral("8888"));
        settle();
        testutil::expectPlaced(asker, root.get(), QRect(0, -250, s_width, s_height)); // moved up to uncover it
        shot(QStringLiteral("login"), p, QRect(0, s_height - 250, s_width, 250));
        // The port from SetUp has no listener, so this fails without a peer and leaves one alert
        // over the open panel.
        click(p->m_btnOK()); // nobody listens: refused with the network's code
        settle();
        testutil::expectPlaced(p, root.get(), QRect(0, s_height - 250, s_width, 250));
        ASSERT_EQ(AlertView::openAlerts().size(), 1);
        AlertView* refusal = AlertView::openAlerts().first();
        // The alert covers the whole root view and its inner panel is what stands centred; passing
        // the panel's own size checks the position alone.
        testutil::expectCentred(refusal->panel(), root.get(), refusal->panel()->size());
        shot(QStringLiteral("login-refused"), refusal, QRect(0, 0, s_width, s_height));
        // Answers the alert so that it does not remain for the second orientation, where exactly
        // one is expected again.
        for (AlertView* a : AlertView::openAlerts()) a->pressButton(0);
        click(p->m_btnCancel());
        ASSERT_TRUE(closed(p));
    }
}
