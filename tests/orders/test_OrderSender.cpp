// The road of a send without a window: counting and marking, and every line
// stored exactly once against the real restaurant-server, through a relay
// that loses requests or replies.
#include "CommandTestData.h"
#include "LoopbackRelay.h"
#include "OfflineOrderFile.h"
#include "LineReturns.h"
#include "OrderSender.h"
#include "SendRoad.h"
#include "TableJobs.h"
#include "ServerDb.h"
#include "ServerSteps.h"
#include "ServerSuite.h"
#include "TestSupport.h"
#include "AccessRules.h"
#include "CredentialStore.h"
#include "WaiterSessions.h"

#include <QFile>
#include <QFileInfo>

using namespace cmdtest;
using Outcome = OrderSender::Outcome;

namespace {

// A set (801) with its components, then the given plain lines.
QList<DishPtr> setWithComponents() {
    DishPtr set = line("801", 1);
    set->m_bisSet = true;
    set->m_bisExp = true;
    QList<DishPtr> out{set};
    for (const char* id : {"101", "301", "701"}) {
        DishPtr c = line(id, 1);
        c->m_bisExp = true;
        c->m_strPrice = QStringLiteral("0"); // in the set's price
        out << c;
    }
    return out;
}

void append(const DeskPtr& d, const QList<DishPtr>& lines) {
    d->m_DishList << lines;
    d->RenumberParentPos();
}

QStringList states(const NSDeskClass& d) {
    QStringList out;
    for (const DishPtr& l : d.m_DishList) out << QStringLiteral("%1:%2").arg(l->m_strCaipID()).arg(l->m_iState);
    return out;
}

} // namespace

// ---- Counting and marking (no server) ----

class OrderMarking : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        installMenu();
        logIn("1001");
        NSServer::getNowUser()->m_iDishCount = 40;
        desk = table("T01", "B1");
        NSServer::setNowDesk(desk);
    }
    DeskPtr desk;
};

TEST_F(OrderMarking, ATickedSetTakesItsComponentsAndAnOrphanTickIsCleared) {
    append(desk, setWithComponents());     // 0 set, 1..3 components
    append(desk, {line("902", 1), line("103", 1), line("601", 1)}); // 4, 5, 6
    append(desk, setWithComponents());     // 7 set, 8..10
    desk->m_DishList[0]->m_bisChoose = true;
    desk->m_DishList[9]->m_bisChoose = true; // a component of an unticked set
    desk->m_DishList[5]->m_bisChoose = true;

    const OrderSender::Counts c = OrderSender::count(*desk);
    EXPECT_EQ(c.pending, 11);
    EXPECT_EQ(c.ticked, 2);
    EXPECT_FALSE(desk->m_DishList[9]->m_bisChoose);

    EXPECT_EQ(OrderSender::mark(desk, -1, *NSServer::getNowUser()), 5);
    QStringList sent;
    for (const DishPtr& l : desk->m_DishList)
        if (l->m_iState == NSDishClass::kStateSending) sent << l->m_strCaipID() + u'#' + l->m_struid;
    EXPECT_EQ(sent, QStringList({"801#40", "101#41", "301#42", "701#43", "103#44"}));
    EXPECT_EQ(desk->m_DishList[4]->m_struid, QStringLiteral("-1")) << "unmarked lines keep no number";

    // The uids are on disk, and the marked lines were saved while still new.
    const QByteArray file = testutil::readFile(dataPath() + QStringLiteral("/T01.ATD"));
    for (const char* uid : {"40", "41", "42", "43", "44"})
        EXPECT_TRUE(file.contains(QByteArray("<m_struid>") + uid + "</m_struid>")) << uid;
}

TEST_F(OrderMarking, NoTickMarksEveryPendingLineAndOneRowOnlyWhenTicked) {
    append(desk, {line("902", 1), line("103", 1), line("101", 1, 1)});
    OrderSender::Counts c = OrderSender::count(*desk);
    EXPECT_EQ(c.pending, 2);
    EXPECT_EQ(c.ticked, 0);

    EXPECT_EQ(OrderSender::mark(desk, 1, *NSServer::getNowUser()), 0) << "row 1 is not ticked";
    desk->m_DishList[1]->m_bisChoose = true;
    EXPECT_EQ(OrderSender::mark(desk, 1, *NSServer::getNowUser()), 1);
    EXPECT_EQ(states(*desk), QStringList({"902:101", "103:102", "101:1"}));
    EXPECT_EQ(OrderSender::mark(desk, -1, *NSServer::getNowUser()), 1) << "the ticked line only";
    desk->m_DishList[1]->m_bisChoose = false;
    EXPECT_EQ(OrderSender::mark(desk, -1, *NSServer::getNowUser()), 2);
    EXPECT_EQ(desk->m_DishList[1]->m_struid, QStringLiteral("40")) << "a numbered line keeps its number";
    EXPECT_EQ(desk->m_DishList[0]->m_struid, QStringLiteral("41"));
}

// A line of a party that left its table waits in a follow job for the server
// to say where the party went; its number is still that line's on the server.
TEST_F(OrderMarking, ANewLineNeverTakesTheNumberOfALineWaitingInAFollowJob) {
    DishPtr waiting = line("101", 1);
    waiting->m_struid = QStringLiteral("57");
    waiting->m_strUserID = QStringLiteral("1001");
    NSDeskClass left;
    left.m_strDeskID = left.m_strDeskName = QStringLiteral("T02");
    ASSERT_TRUE(TableJobs::begin(TableJobs::follow(left, QStringLiteral("9"), {waiting})));
    ASSERT_EQ(TableJobs::highestUid(), 57);

    append(desk, {line("103", 1)});
    ASSERT_EQ(OrderSender::mark(desk, -1, *NSServer::getNowUser()), 1);
    EXPECT_GT(desk->m_DishList[0]->m_struid.toLongLong(), 57);
}

TEST_F(OrderMarking, PriceWarningLooksAtTheTickedLinesOrElseAtAllPending) {
    struct Case {
        const char* name;
        bool unpricedTicked, otherTicked, unpricedPresent, warn;
    } cases[] = {
        {"unpriced, nothing ticked", false, false, true, true},
        {"unpriced unticked, another ticked", false, true, true, false},
        {"unpriced among the ticked", true, true, true, true},
        {"all priced", false, false, false, false},
    };
    for (const Case& k : cases) {
        desk->m_DishList.clear();
        DishPtr fish = line("201", 1); // a market-price dish, price "0"
        DishPtr pork = line("101", 1);
        if (k.unpricedPresent) desk->m_DishList << fish;
        desk->m_DishList << pork;
        fish->m_bisChoose = k.unpricedTicked;
        pork->m_bisChoose = k.otherTicked;
        EXPECT_EQ(OrderSender::needsPriceWarning(*desk), k.warn) << k.name;
    }
}

// ---- Against the real server ----

class OrderSendEndToEnd : public ServerSuite<StateTest> {
protected:
    // Only an exchange the relay drops waits out the terminal's time-out:
    // short then, generous otherwise, so a loaded machine's slow answer is
    // never taken for a lost one.
    static constexpr int kAnsweredOutTime = 60;
    static constexpr int kDroppedOutTime = 5;
    void drop(LoopbackRelay::Mode mode) {
        NSServer::setOutTime(kDroppedOutTime);
        relay->setMode(mode);
    }
    void pass() {
        relay->setMode(LoopbackRelay::Mode::Pass);
        NSServer::setOutTime(kAnsweredOutTime);
    }
    void SetUp() override {
        StateTest::SetUp();
        ASSERT_TRUE(server && server->running());
        relay = std::make_unique<LoopbackRelay>(server->port());
        NSServer::setMacAdr(QStringLiteral("send-") +
                            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        NSServer::setWifiCheck([] { return true; });
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        NSServer::setPort(relay->port());
        NSServer::setOutTime(kAnsweredOutTime);
        installMenu();
        serversteps::logIn("1001");
        desk = serversteps::openTable(QString::fromLatin1(kTables[tableIndex++ % kTables.size()]), 2);
    }
    void TearDown() override {
        relay.reset();
        // The tables this test opened are free for the next ones: a run of
        // the whole suite takes more tests than it has tables.
        serverdb::exec(server->dbPath(), QStringLiteral("UPDATE desk SET bill_id = NULL WHERE bill_id IN "
                                                        "(SELECT id FROM bill WHERE opened_by = '%1')")
                                             .arg(NSServer::getMacAdr())
                                             .toUtf8()
                                             .constData());
        ServerSuite<StateTest>::TearDown();
    }

    Outcome send(int index = -1) {
        NSUserClass& user = *NSServer::getNowUser();
        OrderSender::count(*desk);
        OrderSender::mark(desk, index, user);
        return OrderSender::transmit(desk, user);
    }
    QString bill() const { return desk->m_strConsumeID; }
    // Stored lines of the table's bill: "dish qty entered_by".
    QStringList stored() const {
        return serverdb::rows(server->dbPath(),
                              "SELECT dish_id || ' ' || qty || ' ' || entered_by FROM line WHERE bill_id = ? ORDER BY id",
                              {bill()});
    }
    QByteArray orderFile() const { return testutil::readFile(dataPath() + u'/' + desk->m_strDeskID + ".ATD"); }
    QStringList fileUids() const {
        QStringList out;
        const QByteArray f = orderFile();
        qsizetype at = 0;
        while ((at = f.indexOf("<m_struid>", at)) >= 0) {
            at += 10;
            out << QString::fromUtf8(f.mid(at, f.indexOf('<', at) - at));
        }
        return out;
    }
    int count(int state) const {
        int n = 0;
        for (const DishPtr& l : desk->m_DishList) n += l->m_iState == state;
        return n;
    }

    // One table each test of a run of the whole suite (T04 is the second table of one).
    static inline const QList<const char*> kTables = {"A01", "A02", "A03", "A04", "A05", "A06", "A07", "A08",
                                                      "A09", "A10", "T01", "T02", "T03", "V02", "V03", "V04"};
    static inline int tableIndex = 0;
    std::unique_ptr<LoopbackRelay> relay;
    DeskPtr desk;
};

TEST_F(OrderSendEndToEnd, ASetAndLinesAreStoredOnceAndComeBackWaiting) {
    append(desk, setWithComponents());
    append(desk, {line("902", 1), line("601", 2)});
    ASSERT_EQ(send(), Outcome::Sent);
    EXPECT_EQ(stored(), QStringList({"801 1.0 1001", "101 1.0 1001", "301 1.0 1001", "701 1.0 1001",
                                     "902 1.0 1001", "601 2.0 1001"}));
    ASSERT_EQ(desk->m_DishList.size(), 6);
    for (const DishPtr& l : desk->m_DishList) {
        EXPECT_EQ(l->m_iState, 1) << qPrintable(l->m_strCaipID());
        EXPECT_EQ(l->m_strWaiterName, QString::fromUtf8("张敏"));
        EXPECT_FALSE(l->m_strTime.isEmpty());
    }
    EXPECT_TRUE(desk->m_DishList[1]->m_bisExp) << "the set's members come back as members";
    EXPECT_TRUE(fileUids().isEmpty()) << "nothing left unsent";
}

TEST_F(OrderSendEndToEnd, TickedLinesAndThePendingReturnAreBookedUntickedOnesStay) {
    append(desk, {line("902", 3), line("103", 1)});
    ASSERT_EQ(send(), Outcome::Sent);
    const DishPtr duck = desk->m_DishList[0];
    DishPtr ret = line("902", -1);
    ret->m_strXfmxID = duck->m_strXfmxID;
    ret->m_strRemark = QStringLiteral("01");
    append(desk, {line("601", 2), line("701", 1), ret});
    desk->m_DishList[2]->m_bisChoose = true; // 601 ticked, 701 not
    desk->m_DishList[4]->m_bisChoose = true; // the return
    ASSERT_EQ(send(), Outcome::Sent);

    EXPECT_EQ(stored(), QStringList({"902 2.0 1001", "103 1.0 1001", "601 2.0 1001"}));
    EXPECT_EQ(serverdb::value(server->dbPath(), "SELECT count(*) || ' ' || sum(qty) FROM line_return"
                                                " WHERE terminal = ?", {NSServer::getMacAdr()}),
              QStringLiteral("1 1.0"));
    EXPECT_EQ(states(*desk), QStringList({"902:1", "103:1", "601:1", "701:101"}));
    EXPECT_EQ(fileUids(), QStringList({"-1"})) << "the unticked line stays unsent, unnumbered";
}

TEST_F(OrderSendEndToEnd, ALostReplyLeavesTheLinesNumberedAndTheNextSendStoresNothingNew) {
    append(desk, setWithComponents());
    append(desk, {line("902", 1)});
    QStringList uidsSeenDuringExchange;
    relay->setOnRequest([&](const QByteArray& request) {
        if (request.contains("gds=")) uidsSeenDuringExchange = fileUids();
    });
    drop(LoopbackRelay::Mode::DropReply);
    ASSERT_EQ(send(), Outcome::OrderFailed);
    relay->setOnRequest({});

    EXPECT_EQ(uidsSeenDuringExchange.size(), 5) << "the order file held the uids while the request was on its way";
    EXPECT_FALSE(uidsSeenDuringExchange.contains(QStringLiteral("-1")));
    EXPECT_EQ(stored().size(), 5) << "the server stored the order";
    EXPECT_EQ(count(NSDishClass::kStateNew), 5);
    EXPECT_EQ(fileUids(), uidsSeenDuringExchange) << "back to new, saved with the same uids";

    pass();
    ASSERT_EQ(send(), Outcome::Sent);
    EXPECT_EQ(stored().size(), 5) << "the repeat stored nothing new";
    EXPECT_EQ(desk->m_DishList.size(), 5) << "each line shown once";
    EXPECT_EQ(count(1), 5);
}

// The server stored an order whose reply was lost: the lines wait on the
// tablet, unconfirmed. Any read of the table afterwards (a re-read, or the
// table fetched again with its saved lines) shows each line once, as the
// server's row, and counts it once; the next send stores only what is new.
TEST_F(OrderSendEndToEnd, AfterALostReplyAnyReadOfTheTableShowsAndCountsEachLineOnce) {
    enum class Read { ReRead, FetchedAgain };
    const struct Case {
        const char* name;
        Read read;
    } cases[] = {{"a re-read", Read::ReRead},
                 {"the table fetched again with its saved lines", Read::FetchedAgain}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        append(desk, setWithComponents());
        append(desk, {line("902", 1), line("103", 2)});
        QStringList shownOnce = states(*desk);
        shownOnce.replaceInStrings(QStringLiteral(":101"), QStringLiteral(":1"));
        const qint64 total = desk->GetAllDishPrice().cents();
        const qsizetype storedBefore = stored().size();
        drop(LoopbackRelay::Mode::DropReply);
        ASSERT_EQ(send(), Outcome::OrderFailed);
        pass();
        ASSERT_EQ(stored().size(), storedBefore + 6);

        if (k.read == Read::ReRead) {
            ASSERT_EQ(OrderSender::updateMenu(desk), OrderSender::Reread::Done);
        } else {
            DeskPtr again = table(qPrintable(desk->m_strDeskID));
            ASSERT_TRUE(NSServer().XDeskDetail(*again));
            NSServer::setNowDesk(again);
            desk = again;
        }
        EXPECT_EQ(states(*desk), shownOnce);
        EXPECT_EQ(desk->GetAllDishPrice().cents(), total);

        append(desk, {line("601", 1)});
        ASSERT_EQ(send(), Outcome::Sent);
        EXPECT_EQ(stored().size(), storedBefore + 7);
        EXPECT_EQ(desk->m_DishList.size(), stored().size()) << "each line shown once";
    }
}

TEST_F(OrderSendEndToEnd, ARequestLostBeforeTheServerIsSentOnceLater) {
    append(desk, {line("902", 1), line("103", 2)});
    drop(LoopbackRelay::Mode::DropRequest);
    ASSERT_EQ(send(), Outcome::OrderFailed);
    EXPECT_TRUE(stored().isEmpty());
    pass();
    ASSERT_EQ(send(), Outcome::Sent);
    EXPECT_EQ(stored(), QStringList({"902 1.0 1001", "103 2.0 1001"}));
}

TEST_F(OrderSendEndToEnd, WithTheServerStoppedTheLinesStaySavedAndOneSendAfterTheRestartStoresEachOnce) {
    append(desk, {line("902", 1), line("103", 2)});
    ASSERT_EQ(server->stop(), 0);
    EXPECT_EQ(send(), Outcome::OrderFailed);
    EXPECT_EQ(fileUids().size(), 2);
    EXPECT_FALSE(fileUids().contains(QStringLiteral("-1")));
    EXPECT_EQ(count(NSDishClass::kStateNew), 2);

    ASSERT_TRUE(server->start()) << qPrintable(server->log());
    relay->setServerPort(server->port());
    ASSERT_EQ(send(), Outcome::Sent);
    EXPECT_EQ(stored(), QStringList({"902 1.0 1001", "103 2.0 1001"}));
}

TEST_F(OrderSendEndToEnd, AnUnconfirmedLineGoesAgainUnderTheWaiterThatNumberedIt) {
    append(desk, {line("902", 1), line("103", 2)});
    drop(LoopbackRelay::Mode::DropReply);
    ASSERT_EQ(send(), Outcome::OrderFailed);
    pass();

    // Guest mode logs the next guest's waiter in for the send; a new line joins.
    serversteps::logIn("1002");
    append(desk, {line("601", 1)});
    ASSERT_EQ(send(), Outcome::Sent);
    EXPECT_EQ(stored(), QStringList({"902 1.0 1001", "103 2.0 1001", "601 1.0 1002"}));
    EXPECT_EQ(desk->m_DishList.size(), 3);
}

// The waiter's session ends (idle past the server's time) while the tablet
// holds lines, some of them stored already under a lost reply: the send is
// refused, nothing is lost, the next send asks for a login, and after it
// every line is stored once.
TEST_F(OrderSendEndToEnd, AWaiterWhoseSessionEndedLogsInAgainAndSendsWhatItHeldEachLineOnce) {
    NSServer::setIsWaiterUser(true); // waiter mode: a send asks for no login, unless the session ended
    append(desk, {line("902", 1), line("103", 2)});
    drop(LoopbackRelay::Mode::DropReply);
    ASSERT_EQ(send(), Outcome::OrderFailed);
    pass();
    ASSERT_EQ(stored().size(), 2) << "the server stored them; the tablet never heard";

    const QByteArray age = "UPDATE session SET last_used = last_used - 43201 WHERE terminal = '" +
                           NSServer::getMacAdr().toUtf8() + "'";
    ASSERT_TRUE(serverdb::exec(server->dbPath(), age.constData()));
    append(desk, {line("601", 1)});
    EXPECT_EQ(send(), Outcome::Refused);
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(desk->m_DishList.size(), 3) << "every line stays";
    EXPECT_TRUE(WaiterSessions::ended(QStringLiteral("1001")));
    EXPECT_TRUE(WaiterSessions::token(QStringLiteral("1001")).isEmpty()) << "the ended session is forgotten";
    EXPECT_EQ(AccessRules::forGuest(AccessRules::WaiterAct::Send), AccessRules::GuestAnswer::Login);

    serversteps::logIn("1001");
    EXPECT_FALSE(WaiterSessions::ended(QStringLiteral("1001")));
    EXPECT_EQ(AccessRules::forGuest(AccessRules::WaiterAct::Send), AccessRules::GuestAnswer::Allowed);
    ASSERT_EQ(send(), Outcome::Sent);
    EXPECT_EQ(stored(), QStringList({"902 1.0 1001", "103 2.0 1001", "601 1.0 1001"}));
    EXPECT_EQ(desk->m_DishList.size(), 3);
    EXPECT_EQ(count(1), 3);
    // The login named the ended session: the lines of both sessions are of
    // one chain, this tablet's.
    EXPECT_EQ(serverdb::value(server->dbPath(),
                              "SELECT count(DISTINCT l.session) || ' ' || count(*) FROM line l JOIN session s "
                              "ON s.chain = l.session AND s.chain <> s.token_hash WHERE l.terminal = ?",
                              {NSServer::getMacAdr()}),
              QStringLiteral("1 3"));
}

// Each line goes under the waiter who numbered it, so the sessions of
// several waiters live side by side; they come back from the credential
// store (the keyring) when the tablet starts again.
TEST_F(OrderSendEndToEnd, SessionsOfSeveralWaitersLiveSideBySideAndOutliveARestartInTheKeyring) {
    append(desk, {line("902", 1)});
    drop(LoopbackRelay::Mode::DropReply);
    ASSERT_EQ(send(), Outcome::OrderFailed);
    pass();
    serversteps::logIn("1002");
    const QString first = WaiterSessions::token(QStringLiteral("1001"));
    ASSERT_EQ(first.size(), 64);
    EXPECT_NE(WaiterSessions::token(QStringLiteral("1002")), first);

    // A new process: nothing in memory, the keyring keeps both.
    WaiterSessions::reset();
    EXPECT_EQ(NSServer::getCredentialStore()->readSecret(WaiterSessions::secretName(QStringLiteral("1001"))), first);
    append(desk, {line("601", 1)});
    ASSERT_EQ(send(), Outcome::Sent);
    EXPECT_EQ(stored(), QStringList({"902 1.0 1001", "601 1.0 1002"}));
}

TEST_F(OrderSendEndToEnd, AReturnWhoseReplyIsLostSurvivesAReReadAndIsBookedOnce) {
    append(desk, {line("902", 3)});
    ASSERT_EQ(send(), Outcome::Sent);
    DishPtr ret = line("902", -1);
    ret->m_strXfmxID = desk->m_DishList[0]->m_strXfmxID;
    ret->m_strRemark = QStringLiteral("01");
    append(desk, {line("103", 1), ret});

    int seen = 0;
    relay->setOnRequest([&](const QByteArray& request) {
        // Only the return's reply is lost.
        if (request.contains("<xiaofmx>") && seen++ == 0) relay->setMode(LoopbackRelay::Mode::DropReply);
    });
    NSServer::setOutTime(kDroppedOutTime);
    EXPECT_EQ(send(), Outcome::ReturnsFailed);
    relay->setOnRequest({});
    pass();
    const QString returned = serverdb::value(server->dbPath(), "SELECT count(*) FROM line_return WHERE terminal = ?",
                                             {NSServer::getMacAdr()});
    EXPECT_EQ(returned, QStringLiteral("1")) << "booked by the server";
    EXPECT_EQ(ret->m_iState, NSDishClass::kStateNew);
    EXPECT_NE(ret->m_struid, QStringLiteral("-1"));
    EXPECT_TRUE(fileUids().contains(ret->m_struid)) << "the return is saved with its number";

    ASSERT_EQ(OrderSender::updateMenu(desk), OrderSender::Reread::Done);
    ASSERT_TRUE(desk->m_DishList.contains(ret)) << "a re-read keeps the return";

    append(desk, {line("601", 1)});
    ASSERT_EQ(send(), Outcome::Sent);
    EXPECT_EQ(serverdb::value(server->dbPath(), "SELECT count(*) FROM line_return WHERE terminal = ?",
                              {NSServer::getMacAdr()}),
              QStringLiteral("1"))
        << "booked once";
    EXPECT_EQ(stored(), QStringList({"902 2.0 1001", "103 1.0 1001", "601 1.0 1001"}));
}

// A return whose reply was lost waits while the table's rows list it among
// this tablet's returns; then who numbered it is lost (its waiters file),
// and another waiter goes on: by the next return, or by a send. The rows
// say it went: it is not sent again under that waiter, which the server
// would take for a second return.
TEST_F(OrderSendEndToEnd, AReturnWhoseWaiterIsLostIsNotSentAgainUnderAnotherWhenTheRowsShowItBooked) {
    append(desk, {line("902", 3), line("103", 3)});
    ASSERT_EQ(send(), Outcome::Sent);
    auto returnLost = [&](int row) {
        DishPtr ret = line(qPrintable(desk->m_DishList[row]->m_strCaipID()), -1);
        ret->m_strXfmxID = desk->m_DishList[row]->m_strXfmxID;
        ret->m_strRemark = QStringLiteral("0%1").arg(row + 1);
        append(desk, {ret});
        relay->setOnRequest([&](const QByteArray& request) {
            if (request.contains("<xiaofmx>")) relay->setMode(LoopbackRelay::Mode::DropReply);
        });
        NSServer::setOutTime(kDroppedOutTime);
        EXPECT_EQ(send(), Outcome::ReturnsFailed);
        relay->setOnRequest({});
        pass();
        EXPECT_EQ(OrderSender::updateMenu(desk), OrderSender::Reread::Done);
        EXPECT_TRUE(desk->m_DishList.contains(ret)) << "its waiter known, it waits to be asked again";
        ret->m_strUserID.clear(); // as an order file read without its waiters file gives it
        return ret;
    };
    const DishPtr first = returnLost(0);
    serversteps::logIn("1002");
    EXPECT_TRUE(LineReturns::waitingAgain().isEmpty()) << "the next return finds none waiting";
    EXPECT_FALSE(desk->m_DishList.contains(first));

    serversteps::logIn("1001");
    const DishPtr second = returnLost(1);
    serversteps::logIn("1002");
    append(desk, {line("601", 1)});
    ASSERT_EQ(send(), Outcome::Sent);
    EXPECT_FALSE(desk->m_DishList.contains(second));
    EXPECT_EQ(serverdb::value(server->dbPath(), "SELECT count(*) FROM line_return WHERE terminal = ?",
                              {NSServer::getMacAdr()}),
              QStringLiteral("2"))
        << "each booked once";
    EXPECT_EQ(stored(), QStringList({"902 2.0 1001", "103 2.0 1001", "601 1.0 1002"}));
}

// A return that never reached the server waits on the table; its line then
// leaves the table (the table is cleared and opened again) or is returned
// whole from elsewhere. The return can never go: the next read of the table
// takes it off, and the next send goes through instead of failing on it for
// ever.
TEST_F(OrderSendEndToEnd, AReturnWhoseLineTheTableNoLongerOffersLeavesItAndHoldsNoSendBack) {
    enum class Then { ClearedAndOpenedAgain, ReturnedElsewhere };
    const struct Case {
        const char* name;
        Then then;
    } cases[] = {{"the table cleared and opened again", Then::ClearedAndOpenedAgain},
                 {"the line returned whole elsewhere", Then::ReturnedElsewhere}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (&k != cases)
            desk = serversteps::openTable(QString::fromLatin1(kTables[tableIndex++ % kTables.size()]), 2);
        append(desk, {line("902", 3)});
        ASSERT_EQ(send(), Outcome::Sent);
        const QString lineId = desk->m_DishList[0]->m_strXfmxID;
        DishPtr ret = line("902", -1);
        ret->m_strXfmxID = lineId;
        ret->m_strRemark = QStringLiteral("01");
        append(desk, {ret});
        drop(LoopbackRelay::Mode::DropRequest);
        EXPECT_EQ(send(), Outcome::ReturnsFailed);
        pass();
        ASSERT_TRUE(fileUids().contains(ret->m_struid)) << "the return waits, saved";

        if (k.then == Then::ClearedAndOpenedAgain) {
            ASSERT_TRUE(NSServer().clearDesk());
            NSServer::setNowDesk(table(""));
            desk = serversteps::openTable(desk->m_strDeskID, 2);
        } else {
            ASSERT_TRUE(serverdb::exec(server->dbPath(),
                                       qPrintable(QStringLiteral("UPDATE line SET qty = 0, state = 4 "
                                                                 "WHERE id = %1")
                                                      .arg(lineId))));
            ASSERT_EQ(OrderSender::updateMenu(desk), OrderSender::Reread::Done);
        }
        for (const DishPtr& l : desk->m_DishList)
            EXPECT_GE(l->m_fQuantity, 0.0f) << "no return waits";
        EXPECT_TRUE(fileUids().isEmpty());

        append(desk, {line("601", 1)});
        EXPECT_EQ(send(), Outcome::Sent);
        EXPECT_EQ(
            serverdb::value(server->dbPath(), "SELECT count(*) FROM line_return WHERE line_id = ?", {lineId}),
            QStringLiteral("0"));
    }
}

// The send went and the re-read came: the dish is only unknown here, and
// its line keeps the name it showed.
TEST_F(OrderSendEndToEnd, AReReadNamingADishNoMenuKnowsTakesTheServersLinesAndKeepsTheName) {
    append(desk, {line("902", 1)});
    ASSERT_EQ(send(), Outcome::Sent);
    // 104 is on no menu of the tablet.
    DishPtr fish = line("104", 1);
    fish->m_strCaipName = QStringLiteral("水煮鱼");
    append(desk, {fish});
    EXPECT_EQ(send(), Outcome::UnknownDish);
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(count(1), 2) << "both lines are the server's, confirmed";
    ASSERT_EQ(desk->m_DishList.size(), 2);
    EXPECT_EQ(desk->m_DishList[1]->m_strCaipName, QStringLiteral("水煮鱼"));
    EXPECT_EQ(desk->m_DishList[0]->m_strCaipName, QStringLiteral("鲜榨橙汁"));
}

// A first send fails in one of the ways a network can fail; the table is
// then fetched afresh (a switch away and back, or a restart: what the
// terminal knows comes from the order file and the file beside it), the
// next waiter may be another, and the second send stores every line once,
// entered by the waiter that numbered it.
TEST_F(OrderSendEndToEnd, AfterAFailedSendATableFetchedAfreshStoresEachLineOnceUnderItsFirstWaiter) {
    enum class Fault { ReplyLost, RequestLost, ServerStopped };
    struct Case {
        const char* name;
        Fault fault;
        const char* nextWaiter;
    } cases[] = {
        {"reply lost, switch away and back", Fault::ReplyLost, "1001"},
        {"reply lost, restart, another waiter", Fault::ReplyLost, "1002"},
        {"request lost, switch away and back", Fault::RequestLost, "1001"},
        {"request lost, restart, another waiter", Fault::RequestLost, "1002"},
        {"server stopped, another waiter", Fault::ServerStopped, "1002"},
    };
    float qty = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        serversteps::logIn("1001");
        ++qty; // lines of their own on the table's one bill
        append(desk, {line("902", qty), line("103", qty)});
        desk->m_DishList.last()->AddKouwID(QStringLiteral("01"));
        switch (k.fault) {
        case Fault::ReplyLost: drop(LoopbackRelay::Mode::DropReply); break;
        case Fault::RequestLost: drop(LoopbackRelay::Mode::DropRequest); break;
        case Fault::ServerStopped: ASSERT_EQ(server->stop(), 0); break;
        }
        ASSERT_EQ(send(), Outcome::OrderFailed);
        pass();
        if (k.fault == Fault::ServerStopped) {
            ASSERT_TRUE(server->start()) << qPrintable(server->log());
            relay->setServerPort(server->port());
        }
        const QStringList before = stored();

        // What the terminal knew in memory is gone.
        NSServer::setNowDesk(table(""));
        DeskPtr again = table(qPrintable(desk->m_strDeskID));
        ASSERT_TRUE(NSServer().XDeskDetail(*again));
        NSServer::setNowDesk(again);
        desk = again;
        serversteps::logIn(k.nextWaiter);
        // What the fetch shows stored is the server's row; the rest goes now.
        if (k.fault == Fault::ReplyLost)
            EXPECT_EQ(OrderSender::count(*desk).pending, 0);
        else
            ASSERT_EQ(send(), Outcome::Sent);

        QStringList expected = before;
        for (const char* dish : {"902", "103"}) {
            const QString row = QStringLiteral("%1 %2.0 1001").arg(QString::fromLatin1(dish)).arg(qty);
            if (!expected.contains(row)) expected << row;
        }
        EXPECT_EQ(stored(), expected);
        EXPECT_EQ(serverdb::value(server->dbPath(),
                                  "SELECT tastes FROM line WHERE bill_id = ? AND dish_id = '103' AND qty = ?",
                                  {bill(), QString::number(qty)}),
                  QStringLiteral("01"));
        EXPECT_EQ(desk->m_DishList.size(), stored().size()) << "each line shown once";
        EXPECT_FALSE(QFileInfo::exists(dataPath() + u'/' + desk->m_strDeskID + ".ATD.WAITERS"))
            << "nothing left unconfirmed";
    }
}

TEST_F(OrderSendEndToEnd, TheFirstLineSentAfterALoginTakesTheLoginsCountAndTheNextOneMore) {
    const QString uidNums = QStringLiteral("SELECT group_concat(uid_num, ' ') FROM (SELECT uid_num FROM line "
                                           "WHERE terminal = ? AND entered_by = ? ORDER BY id)");
    const int first = NSServer::getNowUser()->m_iDishCount;
    ASSERT_GE(first, 0) << "the login answered the count";
    append(desk, {line("902", 1), line("103", 1)});
    ASSERT_EQ(send(), Outcome::Sent);
    EXPECT_EQ(serverdb::value(server->dbPath(), qPrintable(uidNums), {NSServer::getMacAdr(), "1001"}),
              QStringLiteral("%1 %2").arg(first).arg(first + 1));

    // A new login goes on from what the server holds.
    serversteps::logIn("1001");
    EXPECT_EQ(NSServer::getNowUser()->m_iDishCount, first + 2);
    append(desk, {line("601", 1)});
    ASSERT_EQ(send(), Outcome::Sent);
    EXPECT_EQ(serverdb::value(server->dbPath(), qPrintable(uidNums), {NSServer::getMacAdr(), "1001"}),
              QStringLiteral("%1 %2 %3").arg(first).arg(first + 1).arg(first + 2));
}

TEST_F(OrderSendEndToEnd, ALineDeletedWhileUnconfirmedThatTheServerStoredComesBackWithTheNextReRead) {
    append(desk, {line("902", 1), line("103", 2)});
    drop(LoopbackRelay::Mode::DropReply);
    ASSERT_EQ(send(), Outcome::OrderFailed);
    pass();
    ASSERT_EQ(stored().size(), 2);

    ASSERT_TRUE(NSServer().deleteCaip(desk->m_DishList[0]));
    ASSERT_EQ(OrderSender::updateMenu(desk), OrderSender::Reread::Done);
    QStringList shown;
    for (const DishPtr& l : desk->m_DishList) shown << QStringLiteral("%1:%2").arg(l->m_strCaipID()).arg(l->m_iState);
    EXPECT_EQ(shown, QStringList({"902:1", "103:1"}))
        << "the stored line is on the table again, and the one left unconfirmed is its row";

    // Nothing waits any more: a send has nothing to store.
    EXPECT_EQ(send(), Outcome::OrderFailed);
    EXPECT_EQ(stored(), QStringList({"902 1.0 1001", "103 2.0 1001"}));
    EXPECT_EQ(desk->m_DishList.size(), 2);
}

// The server counts only the lines it stored: a login after a request that
// never arrived answers the same next number again. A new line must not take
// it, or it would pass for a repeat of the first and be lost.
TEST_F(OrderSendEndToEnd, ANewLoginDoesNotHandOutTheNumberOfALineTheServerNeverGot) {
    append(desk, {line("902", 1)});
    drop(LoopbackRelay::Mode::DropRequest);
    ASSERT_EQ(send(), Outcome::OrderFailed);
    pass();
    const QString unconfirmed = desk->m_DishList[0]->m_struid;
    const DeskPtr first = desk;

    // Another table after a restart: the unconfirmed line is only on disk.
    serversteps::logIn("1001");
    EXPECT_EQ(QString::number(NSServer::getNowUser()->m_iDishCount), unconfirmed) << "the server never got it";
    desk = serversteps::openTable(QStringLiteral("T04"), 2);
    append(desk, {line("902", 2)});
    ASSERT_EQ(send(), Outcome::Sent);
    EXPECT_EQ(stored(), QStringList({"902 2.0 1001"}));

    DeskPtr again = table(qPrintable(first->m_strDeskID));
    ASSERT_TRUE(NSServer().XDeskDetail(*again));
    NSServer::setNowDesk(again);
    desk = again;
    ASSERT_EQ(send(), Outcome::Sent);
    EXPECT_EQ(stored(), QStringList({"902 1.0 1001"})) << "stored, not taken for a repeat";
}

// The table's own line whose send never arrived, its waiter known from the
// file beside the order file or not: after a restart the login counts to its
// number again, and a new line of the same dish must not take it, or the
// server would take the two for one.
TEST_F(OrderSendEndToEnd, ANewNumberNeverTakesTheNumberOfAnUnconfirmedLineOfTheTableItself) {
    for (bool withWaitersFile : {true, false}) {
        SCOPED_TRACE(withWaitersFile ? "with the waiters file" : "without the waiters file");
        const qsizetype before = stored().size();
        append(desk, {line("902", 1)});
        drop(LoopbackRelay::Mode::DropRequest);
        ASSERT_EQ(send(), Outcome::OrderFailed);
        pass();
        const QString unconfirmed = desk->m_DishList.last()->m_struid;
        const QString side = dataPath() + u'/' + desk->m_strDeskID + ".ATD.WAITERS";
        ASSERT_TRUE(QFileInfo::exists(side));
        if (!withWaitersFile) {
            ASSERT_TRUE(QFile::remove(side));
        }

        // Started again: the login, then the table from the server and the files.
        serversteps::logIn("1001");
        ASSERT_EQ(QString::number(NSServer::getNowUser()->m_iDishCount), unconfirmed);
        DeskPtr again = table(qPrintable(desk->m_strDeskID));
        ASSERT_TRUE(NSServer().XDeskDetail(*again));
        NSServer::setNowDesk(again);
        desk = again;
        append(desk, {line("902", 1)});
        ASSERT_EQ(send(), Outcome::Sent);
        EXPECT_EQ(stored().size(), before + 2);
        EXPECT_EQ(serverdb::value(server->dbPath(), "SELECT COUNT(DISTINCT uid) FROM line WHERE bill_id = ?",
                                  {bill()})
                      .toInt(),
                  stored().size());
    }
}

// The file beside the order file tells unconfirmed lines apart by uid and
// dish only. Two waiters' lines of one dish under one number swap waiters
// when a stop leaves that file a step behind the order file (after the order
// file, before the file drops its older order), and each then goes as the
// other's repeat. A number another waiter's unconfirmed line holds on this
// terminal is never handed out again.
TEST_F(OrderSendEndToEnd, TwoWaitersUnconfirmedLinesNeverShareANumberSoAStopNeverSwapsTheirWaiters) {
    DishPtr first = line("902", 1), second = line("902", 2);
    first->m_strRemark = QStringLiteral("first");
    second->m_strRemark = QStringLiteral("second");
    append(desk, {first, second});
    serversteps::logIn("1002");
    second->m_bisChoose = true;
    drop(LoopbackRelay::Mode::DropReply);
    ASSERT_EQ(send(), Outcome::OrderFailed);
    pass();
    ASSERT_TRUE(SendRoad::keepsItsNumber(*second));

    // 1001's login counts to the same number; its line is numbered and saved,
    // and the terminal stops before the file beside the order file is final.
    serversteps::logIn("1001");
    NSServer::getNowUser()->m_iDishCount = second->m_struid.toInt();
    second->m_bisChoose = false;
    first->m_bisChoose = true;
    const QString orderPath = dataPath() + u'/' + desk->m_strDeskID + ".ATD";
    const QString sidePath = orderPath + ".WAITERS";
    QByteArray orderAtStop, sideAtStop;
    OfflineOrderFile::setBeforeSave([&](const QString&, const QByteArray&) {
        orderAtStop = testutil::readFile(orderPath);
        sideAtStop = testutil::readFile(sidePath);
    });
    OrderSender::count(*desk);
    OrderSender::mark(desk, -1, *NSServer::getNowUser());
    OfflineOrderFile::setBeforeSave({});
    if (first->m_struid == second->m_struid) ADD_FAILURE() << "both waiters' lines numbered " << qPrintable(first->m_struid);

    // Started again on what the stop left: each line goes under its own waiter.
    ASSERT_TRUE(testutil::writeFile(orderPath, orderAtStop));
    ASSERT_TRUE(testutil::writeFile(sidePath, sideAtStop));
    DeskPtr again = table(qPrintable(desk->m_strDeskID));
    ASSERT_TRUE(NSServer().XDeskDetail(*again));
    NSServer::setNowDesk(again);
    desk = again;
    // (The line the server stored is its row by now, entered by its waiter.)
    QStringList waiters;
    for (const DishPtr& l : desk->m_DishList)
        waiters << l->m_strRemark + u' ' + l->m_strUserID;
    EXPECT_EQ(waiters.join(u',').toStdString(), "second 1002,first 1001");
    ASSERT_EQ(send(), Outcome::Sent);
    EXPECT_EQ(serverdb::rows(server->dbPath(), "SELECT remark || ' ' || entered_by FROM line WHERE bill_id = ? ORDER BY id",
                             {bill()})
                  .join(u',')
                  .toStdString(),
              "second 1002,first 1001");
}
