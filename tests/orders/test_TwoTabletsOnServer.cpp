// This tablet and another work the same tables, against the real server: the
// unsent lines of a party go where it goes, and a write names the bill the
// waiter saw. The other tablet speaks the protocol itself.
#include "DeskStates.h"
#include "LanguageText.h"
#include "NSLangueManager.h"
#include "OrderListTwoTablets.h"
#include "OrderSender.h"
#include "OrderTestData.h"
#include "RequestNumbers.h"
#include "SendRoad.h"
#include "TableClear.h"
#include "TableJobs.h"
#include "ServerDb.h"
#include "WireClient.h"

using namespace cmdtest;
using namespace orderlist;

class TwoTabletsOnServer : public OrderListTwoTablets {
protected:
    TwoTabletsOnServer() : OrderListTwoTablets(QStringLiteral("the-passing-tablet")) {}

    // The other tablet joins the free table `there` into bill `bill`.
    void otherJoins(const QString& there, const QString& bill) {
        WireRequest join = WireRequest::custom(QStringLiteral("deskunion"), there, bill, other->uid());
        join.setCustom(QStringLiteral("1002"), QString(""), QStringLiteral("2"));
        const QByteArray reply = other->exchange(join);
        ASSERT_FALSE(WireClient::isError(reply)) << qPrintable(WireClient::describe(reply));
        ASSERT_EQ(billAt(there), bill);
    }
    // The other tablet clears the table's bill `bill`.
    void otherClears(const QString& table, const QString& bill) {
        WireRequest clear = WireRequest::typed(800013, other->uid());
        clear.set("waiterid", QStringLiteral("1002"));
        clear.set("deskid", table);
        clear.set("deskstate", QStringLiteral("6"));
        clear.set("consumeid", bill);
        ASSERT_EQ(otherSays(clear), QString(""));
    }
    // How a return goes unanswered: its request lost, or its reply after the
    // server booked it; the requests after it are lost too, the read with them.
    struct LostReturn {
        const char* name;
        LoopbackRelay::Mode lost;
    };
    static constexpr LostReturn kLostReturns[] = {
        {"the return never reached the server", LoopbackRelay::Mode::DropRequest},
        {"the server booked it and the reply was lost", LoopbackRelay::Mode::DropReply},
    };
    // The waiter returns one of the dish at the current table, unanswered as
    // `lost` says; then the network heals.
    void returnOneUnanswered(const char* dish, LoopbackRelay::Mode lost) {
        bool returned = false;
        decide = [&](const QByteArray& r) {
            if (!returned && r.contains("<qty>-")) {
                returned = true;
                return lost;
            }
            return returned ? LoopbackRelay::Mode::DropRequest : LoopbackRelay::Mode::Pass;
        };
        tap(rowOf(dish), "deleteButton");
        choose(QString::fromUtf8("客人取消"));
        enter("1");
        decide = {};
        relay->setMode(LoopbackRelay::Mode::Pass);
        dismissAlerts();
    }
    // The waiter returns one of the dish again (a waiting return goes first,
    // without asking for a reason).
    void returnOneAgain(const char* dish) {
        tap(rowOf(dish), "deleteButton");
        if (screen->selectViewController()) {
            choose(QString::fromUtf8("客人取消"));
            enter("1");
        }
    }
    // Every alert shown so far, the screen's and the core's.
    QString allAlerts() { return (alertMessages() + host.alerts()).join(u'|'); }
    // A free table this tablet reads and orders `dish` on while it is free:
    // a party another tablet moves there finds lines waiting for the next
    // guests, so its own lines wait in a follow job.
    QString tableWithLinesReadFree(const char* dish) {
        const QString id = freeTable();
        EXPECT_FALSE(id.isEmpty());
        const QString back = desk->m_strDeskID;
        desk = serversteps::openTable(id, 0);
        EXPECT_TRUE(desk->m_strLinesBill.isEmpty()) << "read free";
        orderUnsent({line(dish, 1)});
        desk = serversteps::openTable(back, 0);
        screen->reloadData();
        return id;
    }
};

// The waiter ordered on a table read free, for the guests about to sit
// there. Another tablet moves a party of this tablet's through that table and
// on: the lines ordered there stay for the guests this tablet seats there
// next, and the passing party's own lines go on with it.
TEST_F(TwoTabletsOnServer, LinesOrderedOnATableReadFreeStayThereWhenAPartyPassesThrough) {
    const QString home = desk->m_strDeskID, party = desk->m_strConsumeID;
    const QStringList free = freeTables();
    ASSERT_GE(free.size(), 2);
    const QString through = free[0], onward = free[1];
    orderUnsent({line("101", 1)});

    desk = serversteps::openTable(through, 0);
    ASSERT_TRUE(desk->m_strConsumeID.isEmpty()) << "read free";
    orderUnsent({line("103", 2), line("505", 1)});

    ASSERT_EQ(otherMoves(home, party, through), QString(""));
    // This tablet looks at its party's old table: the party has gone to the
    // table whose lines are for the next guests.
    desk = serversteps::openTable(home, 0);
    EXPECT_TRUE(pendingOf(desk).isEmpty());
    dismissAlerts();
    ASSERT_EQ(otherMoves(through, party, onward), QString(""));

    // The next look at a table finishes what waits (as the table dialog
    // does), then the waiter seats new guests at the table passed through.
    if (TableJobs::anyUnderWay()) TableJobs::settle();
    EXPECT_TRUE(anAlertSays(TextUtil::formatArgs(langText("partymoved"), nameOf(home), nameOf(onward),
                                                 QString::fromUtf8("红烧肉"))))
        << qPrintable((alertMessages() + host.alerts()).join(u'|'));
    dismissAlerts();
    EXPECT_FALSE(TableJobs::anyUnderWay());
    EXPECT_EQ(savedAt(onward), QStringList{QStringLiteral("101")}) << "the party's line went on with it";

    desk = serversteps::openTable(through, 2);
    screen->reloadData();
    const QString guests = desk->m_strConsumeID;
    ASSERT_FALSE(guests.isEmpty());
    EXPECT_EQ(pendingOf(desk), (QStringList{QStringLiteral("103"), QStringLiteral("505")}));
    sendAll();
    dismissAlerts();
    EXPECT_EQ(linesOf(guests), (QStringList{QStringLiteral("103 2"), QStringLiteral("505 1")}));
    EXPECT_TRUE(linesOf(party).isEmpty()) << "nothing ordered for other guests on the passing party's bill";

    desk = serversteps::openTable(onward, 0);
    screen->reloadData();
    EXPECT_EQ(pendingOf(desk), QStringList{QStringLiteral("101")});
    sendAll();
    EXPECT_EQ(linesOf(party), QStringList{QStringLiteral("101 1")});
}

// The waiter clears a table whose party another tablet has just joined into
// its own bill at another table. The clear reads the table first (a line's
// send was never confirmed); it still names the bill the waiter saw, so the
// server refuses it and says where the bill went: the table stays with the
// joined bill, and the party's unsent line is not dropped.
TEST_F(TwoTabletsOnServer, AClearOfAPartyJoinedMeanwhileIsRefusedAndDropsNothing) {
    const QString table = desk->m_strDeskID, seen = desk->m_strConsumeID;
    const QString there = freeTables().value(0);
    ASSERT_FALSE(there.isEmpty());
    DishPtr unconfirmed = line("101", 1);
    unconfirmed->m_struid = QStringLiteral("9001");
    unconfirmed->m_strUserID = QStringLiteral("1001");
    orderUnsent({unconfirmed, line("505", 2)});
    ASSERT_TRUE(unconfirmed->isUnconfirmed());

    const QString joined = otherOpens(there, 2);
    ASSERT_FALSE(joined.isEmpty());
    WireRequest join = WireRequest::custom(QStringLiteral("deskunion"), table, joined, other->uid());
    join.setCustom(QStringLiteral("1002"), seen, QString(""));
    const QByteArray reply = other->exchange(join);
    ASSERT_FALSE(WireClient::isError(reply)) << qPrintable(WireClient::describe(reply));
    ASSERT_EQ(billAt(table), joined);

    screen->clearDesk();
    EXPECT_TRUE(anAlertSays(QStringLiteral("未清台"))) << qPrintable((alertMessages() + host.alerts()).join(u'|'));
    EXPECT_FALSE(anAlertSays(QString::fromUtf8("卤蛋"))) << "no line dropped or moved";
    dismissAlerts();
    EXPECT_EQ(billAt(table), joined) << "the table stays with the bill it was joined into";
    EXPECT_EQ(serverdb::value(server->dbPath(), "SELECT status FROM bill WHERE id = ?", {joined}),
              QStringLiteral("open"));
    EXPECT_FALSE(TableJobs::anyUnderWay());
    EXPECT_EQ(NSServer::getNowDesk()->m_strDeskID, table);
    EXPECT_EQ(pendingOf(NSServer::getNowDesk()), (QStringList{QStringLiteral("101"), QStringLiteral("505")}));
}

// Lines ordered on a table read free join the party this tablet reads there
// next: here another tablet joined the table into its bill. The order file
// says so at once, so a clear of the table stopped after the server acted
// takes them as that party's (to the bill's other table), never leaving them
// for the next party seated there.
TEST_F(TwoTabletsOnServer, LinesTheBillReadTakesOnAreItsInTheOrderFileAtOnce) {
    for (const bool refresh : {false, true}) {
        SCOPED_TRACE(refresh ? "the list's re-read" : "the table's read");
        const QString table = desk->m_strDeskID;
        WireRequest clear = WireRequest::typed(800013, other->uid());
        clear.set("waiterid", QStringLiteral("1002"));
        clear.set("deskid", table);
        clear.set("deskstate", QStringLiteral("6"));
        clear.set("consumeid", desk->m_strConsumeID);
        ASSERT_FALSE(WireClient::isError(other->exchange(clear)));
        ASSERT_TRUE(NSServer().XDeskDetail(*desk));
        ASSERT_EQ(desk->m_strDeskState, DeskState::kFree);
        orderUnsent({line("101", 1), line("505", 2)});

        const QString there = freeTables().value(0);
        ASSERT_FALSE(there.isEmpty());
        const QString joined = otherOpens(there, 2);
        WireRequest join = WireRequest::custom(QStringLiteral("deskunion"), table, joined, other->uid());
        join.setCustom(QStringLiteral("1002"), QString(""), QStringLiteral("2"));
        const QByteArray reply = other->exchange(join);
        ASSERT_FALSE(WireClient::isError(reply)) << qPrintable(WireClient::describe(reply));
        ASSERT_TRUE(refresh ? NSServer().XRefreshDishList(*desk) : NSServer().XDeskDetail(*desk));
        ASSERT_EQ(desk->m_strLinesBill, joined);
        ASSERT_EQ(pendingOf(desk), (QStringList{QStringLiteral("101"), QStringLiteral("505")}));

        // The clear: under way, the server clears, and the tablet stops.
        TableJobs::Job job;
        job.kind = TableJobs::Job::Clear;
        job.deskId = job.deskName = table;
        job.bill = joined;
        ASSERT_TRUE(TableJobs::begin(job));
        ASSERT_TRUE(NSServer().clearDesk(nullptr, QString(), joined));
        NSServer::setNowDesk(std::make_shared<NSDeskClass>());
        ASSERT_TRUE(TableJobs::settle());
        EXPECT_FALSE(TableJobs::anyUnderWay());
        EXPECT_TRUE(savedAt(table).isEmpty()) << "nothing waits for the table's next party";
        EXPECT_EQ(savedAt(there), (QStringList{QStringLiteral("101"), QStringLiteral("505")}))
            << "they went with the bill";
        dismissAlerts();
        NSServer::delSaveDish(there);
        freshTable();
    }
}

// This tablet holds unsent lines of two parties: its own table's and, at a
// second table, the lines of the bill another tablet opened there. That
// tablet joins this tablet's table into its bill and clears the second
// table: the bill's lines follow it to the joined table, where this tablet's
// lines of the joined party are that bill's now too. Both stay there, under
// the bill, and none waits in the journal where a read of the table that
// settles no jobs (an import's, the list's re-read) would not show it.
TEST_F(TwoTabletsOnServer, LinesOfAJoinedPartyStayWhenTheBillTheyJoinedBringsItsLines) {
    const QString home = desk->m_strDeskID, joinedParty = desk->m_strConsumeID;
    orderUnsent({line("101", 1)});
    const QString there = freeTable();
    ASSERT_FALSE(there.isEmpty());
    const QString bill = otherOpens(there, 2);
    ASSERT_FALSE(bill.isEmpty());
    desk = serversteps::openTable(there, 0);
    ASSERT_EQ(desk->m_strLinesBill, bill);
    orderUnsent({line("505", 2)});

    WireRequest join = WireRequest::custom(QStringLiteral("deskunion"), home, bill, other->uid());
    join.setCustom(QStringLiteral("1002"), joinedParty, QString(""));
    QByteArray reply = other->exchange(join);
    ASSERT_FALSE(WireClient::isError(reply)) << qPrintable(WireClient::describe(reply));
    WireRequest clear = WireRequest::typed(800013, other->uid());
    clear.set("waiterid", QStringLiteral("1002"));
    clear.set("deskid", there);
    clear.set("deskstate", QStringLiteral("6"));
    clear.set("consumeid", bill);
    reply = other->exchange(clear);
    ASSERT_FALSE(WireClient::isError(reply)) << qPrintable(WireClient::describe(reply));
    ASSERT_EQ(billAt(home), bill);
    ASSERT_EQ(billAt(there), QString(""));

    // This tablet reads the second table: free, its bill's line goes home.
    desk = serversteps::openTable(there, 0);
    EXPECT_TRUE(pendingOf(desk).isEmpty());
    dismissAlerts();
    EXPECT_FALSE(TableJobs::anyUnderWay()) << "no line waits in the journal";
    // The bill's line came first; the joined party's were asked about after.
    EXPECT_EQ(savedAt(home), (QStringList{QStringLiteral("505"), QStringLiteral("101")}));

    desk = serversteps::openTable(home, 0);
    screen->reloadData();
    EXPECT_EQ(desk->m_strLinesBill, bill);
    EXPECT_EQ(pendingOf(desk), (QStringList{QStringLiteral("505"), QStringLiteral("101")}));
    sendAll();
    dismissAlerts();
    EXPECT_EQ(linesOf(bill), (QStringList{QStringLiteral("505 2"), QStringLiteral("101 1")}));
}

// A bill over two tables: a return made at the joined one waits there, its
// request or its reply lost and the read after it too. At the bill's first
// table the list shows no waiting return, and the waiter returns the line
// again: the waiting return goes first, under its number, and stops there
// with the notice, as it does on its own table; the line is returned once,
// and a send at the joined table afterwards books nothing more.
TEST_F(TwoTabletsOnServer, AReturnWaitingAtOneTableOfABillIsBookedOnceWhereverTheWaiterStands) {
    bool first = true;
    for (const LostReturn& k : kLostReturns) {
        SCOPED_TRACE(k.name);
        if (!first) freshTable();
        first = false;
        const QString home = desk->m_strDeskID, bill = desk->m_strConsumeID;
        order({line("902", 3)});
        const QString there = freeTable();
        ASSERT_FALSE(there.isEmpty());
        WireRequest join = WireRequest::custom(QStringLiteral("deskunion"), there, bill, other->uid());
        join.setCustom(QStringLiteral("1002"), QString(""), QStringLiteral("2"));
        const QByteArray reply = other->exchange(join);
        ASSERT_FALSE(WireClient::isError(reply)) << qPrintable(WireClient::describe(reply));
        ASSERT_EQ(billAt(there), bill);

        desk = serversteps::openTable(there, 0);
        screen->reloadData();
        ASSERT_GE(rowOf("902"), 0) << "the bill's lines show at the joined table";
        returnOneUnanswered("902", k.lost);
        ASSERT_GE(rowOfReturn(), 0) << "the return waits at the joined table";

        desk = serversteps::openTable(home, 0);
        screen->reloadData();
        ASSERT_EQ(rowOfReturn(), -1) << "nothing waits at the first table's own list";
        returnOneAgain("902");
        EXPECT_EQ(alertMessages(), QStringList{words("returnsagain")});
        dismissAlerts();
        EXPECT_EQ(returns(), QStringList({"902 1.0 R01"})) << "booked once";
        EXPECT_EQ(rowOfReturn(), -1);
        ASSERT_GE(rowOf("902"), 0);
        EXPECT_EQ(desk->m_DishList[rowOf("902")]->m_fQuantity, 2.0f) << "the list shows the booked return";
        EXPECT_TRUE(savedAt(there).isEmpty()) << "the return left the joined table's order file";

        desk = serversteps::openTable(there, 0);
        screen->reloadData();
        EXPECT_EQ(rowOfReturn(), -1);
        orderUnsent({line("505", 1)});
        sendAll();
        dismissAlerts();
        EXPECT_EQ(returns(), QStringList({"902 1.0 R01"})) << "the send at the joined table books no return";
        EXPECT_EQ(linesOf(bill), (QStringList{QStringLiteral("902 2"), QStringLiteral("505 1")}));
    }
}

// A second device under this tablet's identifier (a copied data folder),
// the same waiter logged in there, stored a line of the same dish under the
// number this tablet gives its next line. The server refuses this tablet's
// line for that number instead of taking it for a repeat; the tablet gives
// the line the next free number and sends it once, and the waiter sees it
// sent.
TEST_F(TwoTabletsOnServer, ALineWhoseNumberAnotherDeviceOfThisIdentifierTookGoesOnceUnderANewOne) {
    WireClient copy(server->port(), NSServer::getMacAdr());
    ASSERT_EQ(copy.login(QStringLiteral("1001"), QStringLiteral("1234")), 0);
    const QString bill = desk->m_strConsumeID;
    const QString taken = QString::number(NSServer::getNowUser()->m_iDishCount);
    ASSERT_FALSE(WireClient::isError(copy.exchange(
        addDishRequest(copy.uid(), desk->m_strDeskID, bill, QStringLiteral("1001"), {OrderLine(taken, "101")}))));
    orderUnsent({line("101", 1)});
    sendAll();
    EXPECT_TRUE(alertMessages().isEmpty()) << qPrintable(alertMessages().join(u'|'));
    EXPECT_TRUE(pendingOf(desk).isEmpty());
    EXPECT_EQ(linesOf(bill), (QStringList{QStringLiteral("101 1"), QStringLiteral("101 1")}))
        << "this tablet's line is stored too";
    const QStringList uids =
        serverdb::rows(server->dbPath(), "SELECT uid FROM line WHERE bill_id = ? ORDER BY id", {bill});
    ASSERT_EQ(uids.size(), 2);
    EXPECT_EQ(uids[0], taken);
    EXPECT_GT(uids[1].toLongLong(), taken.toLongLong());
    EXPECT_GT(NSServer::getNowUser()->m_iDishCount, uids[1].toInt()) << "the count goes on past it";
}

// The same for a return: the second device, the same waiter logged in there,
// returned one of a line under the number this tablet gives its next return.
// The server refuses this tablet's return of the same line under it instead
// of taking it for a repeat and booking nothing; the tablet numbers the
// return anew and it is booked once, without a word to the waiter.
TEST_F(TwoTabletsOnServer, AReturnWhoseNumberAnotherDeviceOfThisIdentifierTookIsBookedOnceUnderANewOne) {
    order({line("902", 3)});
    const QString bill = desk->m_strConsumeID;
    const QString lineId = serverdb::value(server->dbPath(), "SELECT id FROM line WHERE bill_id = ?", {bill});
    ASSERT_FALSE(lineId.isEmpty());
    WireClient copy(server->port(), NSServer::getMacAdr());
    ASSERT_EQ(copy.login(QStringLiteral("1001"), QStringLiteral("1234")), 0);
    const QString taken = QString::number(NSServer::getNowUser()->m_iDishCount);
    ASSERT_FALSE(WireClient::isError(copy.exchange(delDishRequest(
        copy.uid(), desk->m_strDeskID, bill, QStringLiteral("1001"),
        {ReturnLine{lineId, taken, QStringLiteral("902"), QStringLiteral("-1"), QStringLiteral("R01")}}))));
    // The waiter returns from the quantity the table holds now.
    desk = serversteps::openTable(desk->m_strDeskID, 0);
    screen->reloadData();
    ASSERT_GE(rowOf("902"), 0);
    ASSERT_EQ(desk->m_DishList[rowOf("902")]->m_fQuantity, 2.0f);
    ASSERT_EQ(QString::number(NSServer::getNowUser()->m_iDishCount), taken);

    tap(rowOf("902"), "deleteButton");
    choose(QString::fromUtf8("客人取消"));
    enter("1");
    EXPECT_TRUE(allAlerts().isEmpty()) << qPrintable(allAlerts());
    EXPECT_EQ(rowOfReturn(), -1) << "no return waits";
    EXPECT_EQ(returns(), (QStringList{QStringLiteral("902 1.0 R01"), QStringLiteral("902 1.0 R01")}))
        << "this tablet's return is booked too";
    const QStringList uids = serverdb::rows(
        server->dbPath(), "SELECT uid FROM line_return WHERE line_id = ? ORDER BY id", {lineId});
    ASSERT_EQ(uids.size(), 2);
    EXPECT_EQ(uids[0], taken);
    EXPECT_GT(uids[1].toLongLong(), taken.toLongLong());
    ASSERT_GE(rowOf("902"), 0);
    EXPECT_EQ(desk->m_DishList[rowOf("902")]->m_fQuantity, 1.0f) << "the list shows both returns";
    EXPECT_GT(NSServer::getNowUser()->m_iDishCount, uids[1].toInt()) << "the count goes on past it";
}

// A bill over two tables: this tablet clears the one it holds unsent lines
// at. The server frees that table and the bill goes on at the other, so the
// lines go there with it, and the waiter is told so, whether the clear's
// answer came, was lost, or the tablet stopped once the server had acted:
// the job goes by what the server holds, never by the answer alone.
TEST_F(TwoTabletsOnServer, AClearOfOneTableOfAJoinedBillSendsItsUnsentLinesToTheBillsOtherTable) {
    enum class Way { Answered, AnswerLost, StoppedAfterTheServerActed };
    const struct {
        const char* name;
        Way way;
    } cases[] = {
        {"the answer came", Way::Answered},
        {"the answer was lost, asked again too", Way::AnswerLost},
        {"the tablet stopped once the server cleared", Way::StoppedAfterTheServerActed},
    };
    bool first = true;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        if (!first) freshTable();
        first = false;
        const QString home = desk->m_strDeskID, bill = desk->m_strConsumeID;
        const QString there = freeTable();
        ASSERT_FALSE(there.isEmpty());
        otherJoins(there, bill);
        orderUnsent({line("103", 1)});

        switch (k.way) {
        case Way::Answered:
            EXPECT_EQ(TableClear::run(), TableClear::Outcome::Done);
            break;
        case Way::AnswerLost:
            decide = [](const QByteArray& r) {
                return r.contains("<deskstate>") ? LoopbackRelay::Mode::DropReply : LoopbackRelay::Mode::Pass;
            };
            EXPECT_EQ(TableClear::run(), TableClear::Outcome::Done);
            decide = nullptr;
            relay->setMode(LoopbackRelay::Mode::Pass);
            break;
        case Way::StoppedAfterTheServerActed: {
            TableJobs::Job job;
            job.kind = TableJobs::Job::Clear;
            job.deskId = job.deskName = home;
            job.bill = bill;
            job.request = RequestNumbers::nextText();
            ASSERT_TRUE(TableJobs::begin(job));
            ASSERT_TRUE(NSServer().clearDesk(nullptr, job.request, bill));
            NSServer::setNowDesk(std::make_shared<NSDeskClass>()); // the start
            ASSERT_TRUE(TableJobs::settle());
            break;
        }
        }
        EXPECT_EQ(billAt(home), QString(""));
        EXPECT_EQ(billAt(there), bill);
        EXPECT_EQ(statusOf(bill), QStringLiteral("open")) << "the bill goes on at its other table";
        EXPECT_FALSE(TableJobs::anyUnderWay());
        EXPECT_TRUE(savedAt(home).isEmpty()) << "nothing waits for the table's next party";
        EXPECT_EQ(savedAt(there), QStringList{QStringLiteral("103")}) << "the line went with its bill";
        EXPECT_TRUE(anAlertSays(TextUtil::formatArgs(words("partymoved"), nameOf(home), nameOf(there),
                                                     QString::fromUtf8("宫保鸡丁"))))
            << qPrintable(allAlerts());
        EXPECT_FALSE(anAlertSays(QString::fromUtf8("没有送出"))) << qPrintable(allAlerts());
        dismissAlerts();
        host.clear();

        // At the bill's other table the line goes out once, on the bill.
        desk = serversteps::openTable(there, 0);
        screen->reloadData();
        EXPECT_EQ(pendingOf(desk), QStringList{QStringLiteral("103")});
        sendAll();
        dismissAlerts();
        EXPECT_EQ(linesOf(bill), QStringList{QStringLiteral("103 1")});
    }
}

// A bill over two tables; a return of one of two at the first is lost, and
// the other tablet moves that table's party on to a table where this tablet
// ordered for the next guests, so the return waits in a follow job. At the
// bill's other table the list shows it waiting, and the waiter's next return
// sends it first and stops there: the line is returned once, also when the
// party's new table is sent later.
TEST_F(TwoTabletsOnServer, AReturnHeldInAFollowJobWaitsAtEveryTableOfItsBillAndIsBookedOnce) {
    const QString home = desk->m_strDeskID, bill = desk->m_strConsumeID;
    order({line("902", 2)});
    const QString there = freeTable();
    ASSERT_FALSE(there.isEmpty());
    otherJoins(there, bill);
    const QString aside = tableWithLinesReadFree("505");
    ASSERT_FALSE(aside.isEmpty());

    decide = [](const QByteArray& r) {
        return r.contains("<qty>-") ? LoopbackRelay::Mode::DropRequest : LoopbackRelay::Mode::Pass;
    };
    tap(rowOf("902"), "deleteButton");
    choose(QString::fromUtf8("客人取消"));
    enter("1");
    decide = {};
    relay->setMode(LoopbackRelay::Mode::Pass);
    dismissAlerts();
    ASSERT_GE(rowOfReturn(), 0) << "the return waits";
    ASSERT_TRUE(returns().isEmpty());

    ASSERT_EQ(otherMoves(home, bill, aside), QString(""));
    desk = serversteps::openTable(home, 0);
    screen->reloadData();
    ASSERT_EQ(rowOfReturn(), -1);
    ASSERT_TRUE(TableJobs::anyUnderWay()) << "the return waits in a follow job";
    dismissAlerts();

    desk = serversteps::openTable(there, 0);
    screen->reloadData();
    EXPECT_GE(rowOfReturn(), 0) << "the waiting return shows at the bill's other table";
    ASSERT_GE(rowOf("902"), 0);
    tap(rowOf("902"), "deleteButton");
    if (screen->selectViewController()) {
        choose(QString::fromUtf8("客人取消"));
        enter("1");
    }
    EXPECT_EQ(alertMessages(), QStringList{words("returnsagain")});
    dismissAlerts();
    EXPECT_EQ(returns(), QStringList({"902 1.0 R01"})) << "booked once";
    EXPECT_EQ(rowOfReturn(), -1);

    // The party's new table, chosen as the table dialog does: nothing more is booked.
    if (TableJobs::anyUnderWay()) TableJobs::settle();
    desk = serversteps::openTable(aside, 0);
    screen->reloadData();
    EXPECT_EQ(rowOfReturn(), -1);
    sendAll();
    dismissAlerts();
    EXPECT_EQ(returns(), QStringList({"902 1.0 R01"})) << "the held return is not booked again";
    EXPECT_EQ(linesOf(bill), (QStringList{QStringLiteral("902 1"), QStringLiteral("505 1")}));
}

// A party's unsent line waits in a follow job (its party went on to a table
// where this tablet ordered for the next guests). It is the table's line
// wherever its bill is read: shown at the bill's other table and on the
// first visit to the table the party went to, and sent from there.
TEST_F(TwoTabletsOnServer, ALineHeldInAFollowJobIsTheTablesLineWhereverItsBillIsRead) {
    const struct {
        const char* name;
        bool atTheBillsOtherTable;
    } cases[] = {{"at the bill's other table", true}, {"on the first visit to the party's new table", false}};
    bool first = true;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        if (!first) freshTable();
        first = false;
        const QString home = desk->m_strDeskID, bill = desk->m_strConsumeID;
        const QString there = freeTable();
        ASSERT_FALSE(there.isEmpty());
        otherJoins(there, bill);
        orderUnsent({line("101", 1)});
        const QString aside = tableWithLinesReadFree("505");
        ASSERT_FALSE(aside.isEmpty());
        ASSERT_EQ(otherMoves(home, bill, aside), QString(""));
        desk = serversteps::openTable(home, 0);
        ASSERT_TRUE(pendingOf(desk).isEmpty());
        ASSERT_TRUE(TableJobs::anyUnderWay()) << "the line waits in a follow job";
        dismissAlerts();
        host.clear();

        // Chosen as the table dialog chooses: the journal first, then the table.
        if (TableJobs::anyUnderWay()) TableJobs::settle();
        desk = serversteps::openTable(k.atTheBillsOtherTable ? there : aside, 0);
        screen->reloadData();
        EXPECT_GE(rowOf("101"), 0) << "the line shows";
        EXPECT_FALSE(TableJobs::anyUnderWay());
        EXPECT_TRUE(anAlertSays(TextUtil::formatArgs(words("partymoved"), nameOf(home), desk->m_strDeskName,
                                                     QString::fromUtf8("红烧肉"))))
            << qPrintable(allAlerts());
        dismissAlerts();
        sendAll();
        dismissAlerts();
        EXPECT_TRUE(pendingOf(desk).isEmpty()) << "the send took it along";
        EXPECT_EQ(linesOf(bill), k.atTheBillsOtherTable
                                     ? QStringList{QStringLiteral("101 1")}
                                     : (QStringList{QStringLiteral("505 1"), QStringLiteral("101 1")}));
    }
}

// A line whose send reached the server but whose answer was lost (or the
// tablet stopped right after): the other tablet clears its table and opens
// it again, or moves the party on. Whatever the waiter does next (sends, the
// list reads the table, the tablet starts again), the line is named as sent,
// on its party's bill, never as unsent or dropped; only the line ordered
// since, which the server never had, is.
TEST_F(TwoTabletsOnServer, ALineTheServerStoredIsNeverAnnouncedAsUnsent) {
    enum class Then { Sends, ReadsTheTable, StartsAgain };
    const struct {
        const char* name;
        bool moved; // the party moved on, instead of its table cleared and opened again
        Then then;
    } cases[] = {
        {"cleared and opened again; the waiter sends", false, Then::Sends},
        {"cleared and opened again; the list reads the table", false, Then::ReadsTheTable},
        {"cleared and opened again; the tablet starts again", false, Then::StartsAgain},
        {"the party moved on; the list reads the table", true, Then::ReadsTheTable},
    };
    bool first = true;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        if (!first) freshTable();
        first = false;
        const QString home = desk->m_strDeskID, bill = desk->m_strConsumeID;
        orderUnsent({line("101", 1)});
        bool lost = false;
        decide = [&](const QByteArray& r) {
            if (lost || !r.contains("<detail")) return LoopbackRelay::Mode::Pass;
            lost = true;
            return LoopbackRelay::Mode::DropReply;
        };
        sendAll();
        decide = nullptr;
        relay->setMode(LoopbackRelay::Mode::Pass);
        dismissAlerts();
        host.clear();
        ASSERT_EQ(linesOf(bill), QStringList{QStringLiteral("101 1")}) << "stored";
        ASSERT_EQ(pendingOf(desk), QStringList{QStringLiteral("101")}) << "unconfirmed";
        orderUnsent({line("505", 1)});

        QString to;
        if (k.moved) {
            to = freeTable();
            ASSERT_EQ(otherMoves(home, bill, to), QString(""));
        } else {
            otherClears(home, bill);
            ASSERT_FALSE(otherOpens(home).isEmpty());
        }
        switch (k.then) {
        case Then::Sends:
            sendAll();
            break;
        case Then::ReadsTheTable:
            OrderSender::updateMenu(desk);
            break;
        case Then::StartsAgain:
            desk = serversteps::openTable(home, 0);
            break;
        }
        screen->reloadData();
        const QString was = QString::fromUtf8("红烧肉"), unsent = QString::fromUtf8("卤蛋");
        if (k.moved) {
            EXPECT_TRUE(anAlertSays(TextUtil::formatArgs(words("partystored2"), nameOf(home), nameOf(to), was)))
                << qPrintable(allAlerts());
            EXPECT_TRUE(anAlertSays(TextUtil::formatArgs(words("partymoved"), nameOf(home), nameOf(to), unsent)))
                << qPrintable(allAlerts());
            EXPECT_EQ(savedAt(to), QStringList{QStringLiteral("505")}) << "only the unsent line follows";
        } else {
            EXPECT_TRUE(anAlertSays(TextUtil::formatArgs(words("partystored"), nameOf(home), was)))
                << qPrintable(allAlerts());
            EXPECT_TRUE(anAlertSays(TextUtil::formatArgs(words("partyleft"), nameOf(home), unsent)))
                << qPrintable(allAlerts());
        }
        if (k.then == Then::Sends) {
            EXPECT_TRUE(anAlertSays(TextUtil::formatArgs(words("sendno6"), was, QString(""))))
                << qPrintable(allAlerts());
        }
        const QString sendno5 = words("sendno5").section(QStringLiteral("%@"), 0, 0);
        const QString partyleft = words("partyleft").section(QStringLiteral("%@"), 1, 1);
        for (const QString& m : alertMessages() + host.alerts()) {
            EXPECT_FALSE(m.contains(sendno5)) << qPrintable(m);
            EXPECT_FALSE(m.contains(partyleft) && m.contains(was)) << qPrintable(m);
            EXPECT_FALSE(m.contains(words("partymoved").section(QStringLiteral("%@"), 2, 2)) && m.contains(was))
                << qPrintable(m);
        }
        dismissAlerts();
        host.clear();
        EXPECT_EQ(linesOf(bill), QStringList{QStringLiteral("101 1")}) << "stored once, on its party's bill";
        EXPECT_TRUE(pendingOf(NSServer::getNowDesk()).isEmpty());
        EXPECT_TRUE(savedAt(home).isEmpty());
        if (k.moved) NSServer::delSaveDish(to);
    }
}

// A return waits at a table whose party another tablet then joins into the
// bill of a second table: the order file it waits in still names the party's
// bill before the join. At the second table the list shows the line, and the
// waiter returns it again: the waiting return goes first, under its number,
// and the line is returned once.
TEST_F(TwoTabletsOnServer, AReturnWaitingForAPartyJoinedMeanwhileIsBookedOnceAtTheBillItJoined) {
    bool first = true;
    for (const LostReturn& k : kLostReturns) {
        SCOPED_TRACE(k.name);
        if (!first) freshTable();
        first = false;
        const QString home = desk->m_strDeskID, bill = desk->m_strConsumeID;
        const QString there = freeTable();
        ASSERT_FALSE(there.isEmpty());
        desk = serversteps::openTable(there, 2);
        screen->reloadData();
        const QString party = desk->m_strConsumeID;
        ASSERT_FALSE(party.isEmpty());
        order({line("902", 3)});
        ASSERT_GE(rowOf("902"), 0);
        returnOneUnanswered("902", k.lost);
        ASSERT_GE(rowOfReturn(), 0) << "the return waits at the party's table";

        WireRequest join = WireRequest::custom(QStringLiteral("deskunion"), there, bill, other->uid());
        join.setCustom(QStringLiteral("1002"), party, QString(""));
        const QByteArray reply = other->exchange(join);
        ASSERT_FALSE(WireClient::isError(reply)) << qPrintable(WireClient::describe(reply));
        ASSERT_EQ(billAt(there), bill);

        desk = serversteps::openTable(home, 0);
        screen->reloadData();
        ASSERT_EQ(rowOfReturn(), -1) << "nothing waits at the second table's own list";
        ASSERT_GE(rowOf("902"), 0) << "the joined party's line shows on the bill";
        returnOneAgain("902");
        EXPECT_EQ(alertMessages(), QStringList{words("returnsagain")});
        dismissAlerts();
        EXPECT_EQ(serverdb::rows(server->dbPath(),
                                 "SELECT l.dish_id || ' ' || r.qty || ' ' || r.reason FROM line_return r "
                                 "JOIN line l ON l.id = r.line_id WHERE l.bill_id IN (?, ?) ORDER BY r.id",
                                 {bill, party}),
                  QStringList({"902 1.0 R01"}))
            << "booked once";
        EXPECT_EQ(rowOfReturn(), -1);
        EXPECT_TRUE(pendingOf(NSServer::savedDesk(there)).isEmpty()) << "the return left the party's old order file";
    }
}
