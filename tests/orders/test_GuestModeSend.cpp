// Guest-mode sends through the whole terminal against the real
// restaurant-server: the waiter's login on the panel, for an offline table the
// root's table dialog and the move of its lines, and a send whose reply was
// lost taken up under another waiter; each line stored once.
#include "DeskStates.h"
#include "DialogTags.h"
#include "LanguageText.h"
#include "LoopbackRelay.h"
#include "NSCaipDBClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "NSTcpNet.h"
#include "NSTcpPacket.h"
#include "OrderListTags.h"
#include "OrderListTerminal.h"
#include "OrderSender.h"
#include "ServerDb.h"
#include "TableView.h"
#include "TableViewCell.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <atomic>
#include <sqlite3.h>

namespace {

DishPtr guestLine(const char* id, float qty) {
    auto l = std::make_shared<NSDishClass>();
    const CaipPtr c = NSServer::getCaipDB()->GetCaipFromID(QString::fromLatin1(id));
    if (c) l->CopyCaip(c, *NSServer::getMenuLookup());
    l->setM_strCaipID(QString::fromLatin1(id));
    l->m_fQuantity = qty;
    l->m_struid = QStringLiteral("-1");
    return l;
}

} // namespace

class GuestModeSend : public OrderListTerminal {
protected:
    void SetUp() override {
        OrderListTerminal::SetUp();
        NSServer::setWifiCheck([] { return true; });
        serverLogIn("1001");
    }
    // Writes a setting of the running server (read at each request).
    void serverSetting(const char* key, const char* value) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(server.dbPath().toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        const QByteArray sql =
            QByteArray("INSERT OR REPLACE INTO setting(key, value) VALUES('") + key + "', '" + value + "')";
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // "dish qty entered_by" of the lines stored on the table's bill.
    QStringList stored(const QString& deskId) const {
        return serverdb::rows(server.dbPath(),
                              "SELECT l.dish_id || ' ' || l.qty || ' ' || l.entered_by FROM line l "
                              "JOIN desk d ON d.bill_id = l.bill_id WHERE d.id = ? ORDER BY l.id",
                              {deskId});
    }
    QString rowText(int r, const char* name) {
        TableViewCell* c = list()->m_dishTable->cellForRow(IndexPath{0, r});
        auto* l = c ? c->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return l ? l->text() : QStringLiteral("(none)");
    }
};

// Guest mode: the send asks for a waiter, then for the table; the offline
// lines move onto it and go at once, without a confirmation. A free table
// is opened through the opening panel first; an opened one takes the lines
// as they are. With the server's "send_close" on, an empty offline table is
// current after the send. Declining the move sends nothing and keeps the
// offline table.
TEST_F(GuestModeSend, AGuestModeSendLogsInChoosesTheTableAndStoresEachLineOnce) {
    struct Case {
        const char* table;
        bool opened;
        bool sendClose;
        bool move; // the answer to the move offer
    } cases[] = {{"A03", false, false, true}, {"A06", true, true, true}, {"A07", true, false, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.table);
        const QString code = QString::fromLatin1(k.table);
        serverSetting("send_close", k.sendClose ? "1" : "0");
        if (k.opened) serverTable(code, 3);
        // An offline table with a set and plain lines, saved as the terminal keeps it.
        const DeskPtr offline = offlineTable();
        offline->m_iClientNum = 2;
        DishPtr set = guestLine("801", 1);
        set->m_bisSet = set->m_bisExp = true;
        DishPtr m1 = guestLine("101", 1), m2 = guestLine("301", 1);
        m1->m_bisExp = m2->m_bisExp = true;
        m1->m_strPrice = m2->m_strPrice = QStringLiteral("0"); // in the set's price
        offline->m_DishList = {set, m1, m2, guestLine("601", 2), guestLine("902", 1)};
        offline->RenumberParentPos();
        NSServer::saveOutDesk();
        NSServer::setIsWaiterUser(false);
        if (!list()) openList();
        list()->reloadData();

        list()->findChild<QPushButton*>(QStringLiteral("bt_send"))->click();
        settle();
        ASSERT_TRUE(root()->loginViewController());
        EXPECT_EQ(root()->loginViewController()->loginType(), OrderListTags::kLoginSend);
        EXPECT_FALSE(alertTagged(OrderListTags::kAlertSendConfirm)) << "guest mode asks for a login instead";
        loginAs(QStringLiteral("1001"), QStringLiteral("1234"));
        ASSERT_TRUE(waitFor([&] { return root()->selectViewController() != nullptr; }));
        EXPECT_EQ(root()->selectViewController()->m_tag(), SelectTag::kOpenDesk);
        EXPECT_TRUE(stored(code).isEmpty()) << "nothing sent before the table is chosen";

        choose(root()->selectViewController(), code);
        if (!k.opened) {
            ASSERT_TRUE(box()) << "a free table opens through the opening panel";
            press(box(), 2);
        }
        AlertView* move = alertTagged(AlertTag::kMoveOutDesk);
        ASSERT_TRUE(move);
        move->pressButton(k.move ? 1 : 0);
        settle();
        if (!k.move) {
            EXPECT_TRUE(stored(code).isEmpty());
            EXPECT_EQ(NSServer::getNowDesk()->m_strDeskID, code);
            EXPECT_TRUE(NSServer::getNowDesk()->m_DishList.isEmpty());
            EXPECT_TRUE(NSServer::getOutDesk()->contains(offline)) << "the lines stay offline";
            EXPECT_EQ(offline->m_DishList.size(), 5);
            for (const DishPtr& l : offline->m_DishList)
                EXPECT_EQ(l->m_iState, NSDishClass::kStateNew);
            EXPECT_TRUE(testutil::readFile(NSServer::outDeskPath()).contains("<m_strCaipID>902"));
            dismissAll();
            continue;
        }

        EXPECT_EQ(stored(code), QStringList({"801 1.0 1001", "101 1.0 1001", "301 1.0 1001", "601 2.0 1001",
                                             "902 1.0 1001"}));
        EXPECT_FALSE(alertTagged(OrderListTags::kAlertSendConfirm));
        EXPECT_FALSE(NSServer::getOutDesk()->contains(offline)) << "the offline table is gone";
        EXPECT_FALSE(testutil::readFile(NSServer::outDeskPath()).contains("<m_strCaipID>902"));
        const DeskPtr now = NSServer::getNowDesk();
        if (k.sendClose) {
            EXPECT_TRUE(now->m_strDeskID.isEmpty());
            EXPECT_TRUE(now->m_DishList.isEmpty());
            EXPECT_TRUE(NSServer::getOutDesk()->contains(now));
            EXPECT_EQ(list()->findChild<QLabel*>(QStringLiteral("lb_quality"))->text(), QStringLiteral("0"));
        } else {
            ASSERT_EQ(now->m_strDeskID, code);
            ASSERT_EQ(now->m_DishList.size(), 5) << "each line shown once";
            for (int r = 0; r < 5; ++r) {
                EXPECT_EQ(now->m_DishList[r]->m_iState, 1) << r;
                EXPECT_EQ(rowText(r, "state"), langText("dishwait")) << r;
            }
            EXPECT_FALSE(QFileInfo::exists(NSServer::deskFilePath(code) + QStringLiteral(".WAITERS")))
                << "nothing waits for a confirmation";
            // Nothing pending: a second send only reads the table again.
            NSServer::setIsWaiterUser(false);
            list()->sendAllDish();
            settle();
            EXPECT_FALSE(root()->loginViewController());
            EXPECT_EQ(stored(code).size(), 5);
            EXPECT_EQ(NSServer::getNowDesk()->m_DishList.size(), 5);
        }
        dismissAll();
    }
}

// The first guest's waiter (1001) sends and the reply is lost after the
// server stored the lines; the next guest's waiter (1002) sends them with a
// new line. The lost ones go again under 1001 and are recognised: each line
// once, entered by the waiter that numbered it.
TEST_F(GuestModeSend, AReplyLostUnderOneWaiterIsTakenUpUnderTheNextWithoutAnyLineTwice) {
    const QString code = QStringLiteral("A08");
    const DeskPtr desk = serverTable(code, 2);
    desk->m_DishList = {guestLine("902", 1), guestLine("103", 2)};
    NSServer::setIsWaiterUser(false);
    openList();

    LoopbackRelay relay(server.port());
    NSServer::setPort(relay.port());
    NSServer::link().connection()->close(); // the open connection goes to the server itself
    std::atomic<int> orders{0};
    relay.setOnRequest([&](const QByteArray& request) {
        // Only the first order's reply is lost; logins and re-reads pass.
        const bool order = request.contains("gds=");
        relay.setMode(order && orders++ == 0 ? LoopbackRelay::Mode::DropReply : LoopbackRelay::Mode::Pass);
    });

    list()->findChild<QPushButton*>(QStringLiteral("bt_send"))->click();
    settle();
    loginAs(QStringLiteral("1001"), QStringLiteral("1234"));
    ASSERT_TRUE(waitFor([&] { return orders.load() == 1; }));
    settle();
    ASSERT_EQ(stored(code), QStringList({"902 1.0 1001", "103 2.0 1001"})) << "the server stored them";
    const DeskPtr now = NSServer::getNowDesk();
    ASSERT_EQ(now->m_DishList.size(), 2);
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(now->m_DishList[r]->m_iState, NSDishClass::kStateNew) << r;
        EXPECT_EQ(rowText(r, "state"), langText("dishforsend")) << r;
    }
    EXPECT_TRUE(QFileInfo::exists(NSServer::deskFilePath(code) + QStringLiteral(".WAITERS")))
        << "the numbering waiter is kept beside the order file";
    dismissAll();

    now->m_DishList << guestLine("601", 1);
    list()->reloadData();
    list()->findChild<QPushButton*>(QStringLiteral("bt_send"))->click();
    settle();
    loginAs(QStringLiteral("1002"), QStringLiteral("1234"));
    settle();
    EXPECT_EQ(stored(code), QStringList({"902 1.0 1001", "103 2.0 1001", "601 1.0 1002"}));
    const DeskPtr after = NSServer::getNowDesk();
    ASSERT_EQ(after->m_DishList.size(), 3) << "each line shown once";
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(rowText(r, "state"), langText("dishwait")) << r;
    EXPECT_FALSE(QFileInfo::exists(NSServer::deskFilePath(code) + QStringLiteral(".WAITERS")));
}

// 1001 has stored lines at A09. After a restart, 1002's send of a line at
// A08 never reaches the server, under a number of 1002's own count that is
// also one of 1001's lines, and the file that says who numbered it is lost.
// 1001's next send at A08 carries it under 1001 with that number: it is a
// line of its own, stored once beside 1001's line of that number, and
// nothing is refused.
TEST_F(GuestModeSend, ALineWhoseNumberingWaiterIsLostIsStoredOnceUnderTheSenderWhoseNumberItIs) {
    NSServer::setIsWaiterUser(false);
    LoopbackRelay relay(server.port());
    NSServer::setPort(relay.port());
    NSServer::link().connection()->close(); // the open connection goes to the server itself
    auto sendAs = [&](const char* waiter) {
        list()->findChild<QPushButton*>(QStringLiteral("bt_send"))->click();
        settle();
        loginAs(QString::fromLatin1(waiter), QStringLiteral("1234"));
        settle();
        const QString said = lastAlert() ? lastAlert()->message() : QString();
        dismissAll();
        return said;
    };
    const QString lostAt = QStringLiteral("A08"), other = QStringLiteral("A09");
    serverTable(other, 2)->m_DishList = {guestLine("902", 1), guestLine("601", 1)};
    openList();
    sendAs("1001");
    const QStringList first{"902 1.0 1001", "601 1.0 1001"};
    ASSERT_EQ(stored(other), first);
    const QStringList numbers = serverdb::rows(server.dbPath(), "SELECT uid FROM line");

    NSServer::restoreNowDesk(nullptr);
    serverTable(lostAt, 2)->m_DishList = {guestLine("103", 2)};
    list()->reloadData();
    // Started anew: the next login's count is the server's for its waiter.
    NSServer::setNowUser(std::make_shared<NSUserClass>());
    relay.setOnRequest([&](const QByteArray& request) {
        relay.setMode(request.contains("gds=") ? LoopbackRelay::Mode::DropRequest : LoopbackRelay::Mode::Pass);
    });
    sendAs("1002");
    relay.setOnRequest(nullptr);
    relay.setMode(LoopbackRelay::Mode::Pass);
    const DishPtr lost = NSServer::getNowDesk()->m_DishList.value(0);
    ASSERT_TRUE(lost && lost->isUnconfirmed());
    ASSERT_TRUE(numbers.contains(lost->m_struid)) << "1002's count gave one of 1001's numbers";
    ASSERT_TRUE(QFile::remove(NSServer::deskFilePath(lostAt) + QStringLiteral(".WAITERS")));

    NSServer::restoreNowDesk(nullptr);
    serverTable(lostAt, 0);
    list()->reloadData();
    ASSERT_EQ(NSServer::getNowDesk()->m_DishList.size(), 1);
    EXPECT_EQ(sendAs("1001"), QString());
    EXPECT_EQ(stored(lostAt), QStringList{"103 2.0 1001"});
    EXPECT_EQ(stored(other), first);
    EXPECT_EQ(NSServer::getNowDesk()->m_DishList.size(), 1) << "the line shown once";
}

// One ticked line sent from its row on an offline table: the send waits for
// a server table, the offline lines move behind the lines it holds, and the
// line that goes is the one ticked, wherever the move put it.
TEST_F(GuestModeSend, AOneLineSendFromAnOfflineTableSendsThatLineWhereverTheMovePutsIt) {
    const QString code = QStringLiteral("A10");
    serverTable(code, 2)->m_DishList = {guestLine("902", 1)};
    openList();
    list()->reloadData();
    list()->findChild<QPushButton*>(QStringLiteral("bt_send"))->click();
    settle();
    ASSERT_TRUE(alertTagged(OrderListTags::kAlertSendConfirm));
    alertTagged(OrderListTags::kAlertSendConfirm)->pressButton(1);
    settle();
    ASSERT_EQ(stored(code), QStringList{"902 1.0 1001"});

    const DeskPtr offline = offlineTable();
    const DishPtr ticked = guestLine("103", 1);
    ticked->m_bisChoose = true;
    offline->m_DishList = {guestLine("601", 2), ticked};
    list()->reloadData();
    list()->sendOneDish(1);
    choose(root()->selectViewController(), code);
    ASSERT_TRUE(alertTagged(AlertTag::kMoveOutDesk));
    alertTagged(AlertTag::kMoveOutDesk)->pressButton(1);
    settle();

    EXPECT_EQ(stored(code), QStringList({"902 1.0 1001", "103 1.0 1001"}));
    EXPECT_FALSE(lastAlert()) << qPrintable(lastAlert() ? lastAlert()->message() : QString());
    const DeskPtr now = NSServer::getNowDesk();
    ASSERT_EQ(now->m_DishList.size(), 3);
    EXPECT_EQ(now->m_DishList[2]->m_strCaipID(), QStringLiteral("601"));
    EXPECT_EQ(now->m_DishList[2]->m_iState, NSDishClass::kStateNew) << "the unticked line stays unsent";
}

// The panel's local administrator may not send: "dishl27", nothing stored,
// and no label of the terminal shows its name (the administrator code). A
// waiter's login afterwards sends.
TEST_F(GuestModeSend, TheAdministratorOnThePanelSendsNothingAndNoLabelShowsItsCode) {
    const QString code = QStringLiteral("A09");
    const DeskPtr desk = serverTable(code, 2);
    desk->m_DishList = {guestLine("902", 1), guestLine("601", 1)};
    NSServer::setIsWaiterUser(false);
    openList();

    list()->findChild<QPushButton*>(QStringLiteral("bt_send"))->click();
    settle();
    loginAs(QString(""), NSServer::getAdminCode());
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), langText("dishl27"));
    EXPECT_TRUE(stored(code).isEmpty());
    for (const DishPtr& l : desk->m_DishList)
        EXPECT_EQ(l->m_iState, NSDishClass::kStateNew);
    for (const QLabel* l : root()->findChildren<QLabel*>())
        EXPECT_FALSE(l->text().contains(NSServer::getAdminCode())) << qPrintable(l->objectName());
    EXPECT_FALSE(NSServer::isAdminUser(*NSServer::getNowUser()));
    dismissAll();

    list()->findChild<QPushButton*>(QStringLiteral("bt_send"))->click();
    settle();
    loginAs(QStringLiteral("1001"), QStringLiteral("1234"));
    EXPECT_EQ(stored(code), QStringList({"902 1.0 1001", "601 1.0 1001"}));
}

// The login panel a send asks for stays where it opened while the waiter
// types, and a tap beside it reaches nothing beneath: the rows above it keep
// their ticks. The accepted login sends.
TEST_F(GuestModeSend, TheLoginPanelStaysPutAndATapBesideItReachesNothing) {
    const QString code = QStringLiteral("A05");
    const DeskPtr desk = serverTable(code, 2);
    QStringList expected;
    for (int i = 0; i < 12; ++i) {
        desk->m_DishList << guestLine("902", 1);
        expected << QStringLiteral("902 1.0 1001");
    }
    NSServer::setIsWaiterUser(false);
    openList();
    QWindow* window = root()->windowHandle();
    ASSERT_TRUE(window);
    auto click = [&](QWidget* w, QPoint at) {
        QTest::mouseClick(window, Qt::LeftButton, {}, w->mapTo(root(), at));
        settle();
    };

    list()->findChild<QPushButton*>(QStringLiteral("bt_send"))->click();
    settle();
    QPointer<UILoginViewController> panel = root()->loginViewController();
    ASSERT_TRUE(panel);
    const QRect placed = panel->geometry();
    EXPECT_EQ(placed, QRect(0, 748 - 250, 1024, 250));

    // A row's tick area that shows above the panel.
    QWidget* chooser = nullptr;
    int row = -1;
    for (int r = 0; r < 12 && !chooser; ++r) {
        TableViewCell* cell = list()->m_dishTable->cellForRow(IndexPath{0, r});
        QWidget* b = cell ? cell->findChild<QWidget*>(QStringLiteral("chooseButton")) : nullptr;
        const QPoint onScreen = b ? b->mapTo(root(), b->rect().center()) : QPoint(-1, -1);
        if (onScreen.y() > 10 && onScreen.y() < placed.top() - 10) {
            chooser = b;
            row = r;
        }
    }
    ASSERT_TRUE(chooser) << "some row shows above the panel";
    click(chooser, chooser->rect().center());
    EXPECT_FALSE(desk->m_DishList[row]->m_bisChoose) << "the tap did not reach the row";
    click(root(), QPoint(5, placed.top() - 5)); // just above the panel's edge
    click(root(), QPoint(1000, 20));
    EXPECT_TRUE(panel && !panel->isClosing()) << "and did not close the panel";
    for (const DishPtr& l : desk->m_DishList) EXPECT_FALSE(l->m_bisChoose);

    // Typing moves nothing: the OK button is where the finger saw it.
    click(panel->userId(), panel->userId()->rect().center());
    QTest::keyClicks(panel->userId(), QStringLiteral("1001"));
    click(panel->userPassword(), panel->userPassword()->rect().center());
    QTest::keyClicks(panel->userPassword(), QStringLiteral("1234"));
    settle();
    EXPECT_EQ(panel->geometry(), placed);
    click(panel->m_btnOK(), panel->m_btnOK()->rect().center());
    ASSERT_TRUE(waitFor([&] { return stored(code).size() == 12; }));
    EXPECT_EQ(stored(code), expected) << "the accepted login sent the order";
    EXPECT_TRUE(waitFor([&] { return !panel; }));
}

// A send resumes after a table dialog only when that send asked for the
// dialog. After a completed send a new line waits; the offline tables are
// opened and OK is pressed with nothing chosen: nothing goes out, no
// confirmation or login is skipped. So too after a send's own table dialog
// was cancelled.
TEST_F(GuestModeSend, ATableDialogThatNoSendAskedForResumesNoSend) {
    enum class Before { SentInWaiterMode, SentInGuestMode, SendsTableChoiceCancelled };
    const struct Case {
        const char* name;
        Before before;
    } cases[] = {
        {"after a send in waiter mode, from the other functions", Before::SentInWaiterMode},
        {"after a send in guest mode", Before::SentInGuestMode},
        {"after a send's own table choice was cancelled", Before::SendsTableChoiceCancelled},
    };
    LoopbackRelay relay(server.port());
    NSServer::setPort(relay.port());
    NSServer::link().connection()->close(); // the open connection goes to the server itself
    std::atomic<int> orders{0};
    relay.setOnRequest([&](const QByteArray& request) { orders += request.contains("gds="); });
    const QStringList codes{QStringLiteral("A02"), QStringLiteral("A04"), QStringLiteral("A05")};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString code = codes[int(&k - cases)];
        NSServer::setIsWaiterUser(k.before != Before::SentInGuestMode);
        serverTable(code, 2);
        if (!list()) openList();
        if (k.before == Before::SendsTableChoiceCancelled) {
            // An offline table's send asks for a server table; the waiter cancels.
            offlineTable()->m_DishList = {guestLine("601", 1)};
            list()->findChild<QPushButton*>(QStringLiteral("bt_send"))->click();
            settle();
            ASSERT_TRUE(root()->selectViewController());
            EXPECT_TRUE(root()->isSendAwaitingDesk());
            root()->SelectDlgCancel();
            settle();
            EXPECT_FALSE(root()->isSendAwaitingDesk());
            serverTable(code, 0);
        } else {
            NSServer::getNowDesk()->m_DishList = {guestLine("902", 1)};
            list()->reloadData();
            list()->findChild<QPushButton*>(QStringLiteral("bt_send"))->click();
            settle();
            if (k.before == Before::SentInGuestMode) {
                loginAs(QStringLiteral("1001"), QStringLiteral("1234"));
                NSServer::setIsWaiterUser(false);
            } else {
                ASSERT_TRUE(alertTagged(OrderListTags::kAlertSendConfirm));
                alertTagged(OrderListTags::kAlertSendConfirm)->pressButton(1);
                settle();
            }
            ASSERT_EQ(stored(code), QStringList{"902 1.0 1001"});
        }
        const int ordersBefore = orders;

        NSServer::getNowDesk()->m_DishList << guestLine("103", 2);
        list()->reloadData();
        if (k.before == Before::SentInWaiterMode) {
            list()->findChild<QPushButton*>(QStringLiteral("bt_otherFun"))->click();
            settle();
            ASSERT_TRUE(alertTagged(OrderListTags::kAlertOtherFunctions));
            alertTagged(OrderListTags::kAlertOtherFunctions)->pressButton(OrderListTags::kMenuOfflineTables);
        } else {
            root()->chooseOutDesk();
        }
        settle();
        UISelectViewController* offline = root()->selectViewController();
        ASSERT_TRUE(offline);
        EXPECT_EQ(offline->m_tag(), SelectTag::kOutDesk);
        ok(offline);

        EXPECT_EQ(orders, ordersBefore) << "no order went out";
        EXPECT_FALSE(root()->loginViewController());
        const QStringList expected = k.before == Before::SendsTableChoiceCancelled ? QStringList()
                                                                                   : QStringList{"902 1.0 1001"};
        EXPECT_EQ(stored(code), expected);
        EXPECT_EQ(NSServer::getNowDesk()->m_DishList.last()->m_iState, NSDishClass::kStateNew);
        EXPECT_EQ(root()->selectViewController(), offline) << "nothing chosen: the dialog stays";
        dismissAll();
    }
}
