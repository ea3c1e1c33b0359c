// This tablet and another work the same tables, against the real server: the
// unsent lines of a party go where it goes, and a write names the bill the
// waiter saw. The other tablet speaks the protocol itself.
#include "DeskStates.h"
#include "NSLangueManager.h"
#include "OrderListTwoTablets.h"
#include "OrderTestData.h"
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
    const struct Case {
        const char* name;
        LoopbackRelay::Mode lost;
    } cases[] = {
        {"the return never reached the server", LoopbackRelay::Mode::DropRequest},
        {"the server booked it and the reply was lost", LoopbackRelay::Mode::DropReply},
    };
    bool first = true;
    for (const Case& k : cases) {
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
        bool returned = false;
        decide = [&](const QByteArray& r) {
            if (!returned && r.contains("<qty>-")) {
                returned = true;
                return k.lost;
            }
            return returned ? LoopbackRelay::Mode::DropRequest : LoopbackRelay::Mode::Pass;
        };
        tap(rowOf("902"), "deleteButton");
        choose(QString::fromUtf8("客人取消"));
        enter("1");
        decide = {};
        relay->setMode(LoopbackRelay::Mode::Pass);
        dismissAlerts();
        ASSERT_GE(rowOfReturn(), 0) << "the return waits at the joined table";

        desk = serversteps::openTable(home, 0);
        screen->reloadData();
        ASSERT_EQ(rowOfReturn(), -1) << "nothing waits at the first table's own list";
        tap(rowOf("902"), "deleteButton");
        if (screen->selectViewController()) {
            choose(QString::fromUtf8("客人取消"));
            enter("1");
        }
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
