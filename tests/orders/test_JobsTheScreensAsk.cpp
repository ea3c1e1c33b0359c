// What the screens ask of the job classes instead of doing it themselves:
// the reads around a clear and a refused send, choosing and opening a table,
// and the bill every job names. Another tablet changes the tables between
// this tablet's read and its request, as in a restaurant.
#include "DeskStates.h"
#include "NSATreeClass.h"
#include "OfflineOrderFile.h"
#include "OrderListTwoTablets.h"
#include "OrderSender.h"
#include "Orders.h"
#include "SendRoad.h"
#include "TableChange.h"
#include "TableClear.h"
#include "TableJoin.h"
#include "TableOpening.h"
#include "WireClient.h"

using namespace cmdtest;
using namespace orderlist;

class JobsTheScreensAsk : public OrderListTwoTablets {
protected:
    JobsTheScreensAsk() : OrderListTwoTablets(QStringLiteral("another-tablet")) {}

    // The other tablet's request of that type on the current table's bill.
    WireRequest otherOnTheBill(int type) const {
        WireRequest r = WireRequest::typed(type, other->uid());
        r.set("waiterid", QStringLiteral("1002"));
        r.set("deskid", desk->m_strDeskID);
        r.set("deskstate", DeskState::kOpen);
        r.set("consumeid", desk->m_strLinesBill);
        return r;
    }
    // A table map with one room holding table `id`, noted as `state`.
    static std::shared_ptr<NSATreeClass> mapOf(const QString& id, const QString& state, int* entry) {
        auto map = std::make_shared<NSATreeClass>();
        const int room = map->AddChild(0, QString(""), QStringLiteral("大厅"), QString(""));
        *entry = map->AddChild(room, id, id, state);
        return map;
    }
};

// Every job names the bill it read on the table (m_strLinesBill), whatever
// the table's protocol field holds: on a reserved table that field names the
// reservation, which no job may take for a bill.
TEST_F(JobsTheScreensAsk, EveryJobNamesTheBillReadNeverTheProtocolsBillField) {
    enum Job { Clear, Change, Join };
    for (Job job : {Clear, Change, Join}) {
        SCOPED_TRACE(job == Clear ? "clear" : job == Change ? "change" : "join");
        freshTable();
        const QString table = desk->m_strDeskID, bill = desk->m_strLinesBill;
        ASSERT_FALSE(bill.isEmpty());
        desk->m_strConsumeID = QStringLiteral("Y0003");
        switch (job) {
        case Clear:
            EXPECT_EQ(TableClear::run(), TableClear::Outcome::Done);
            EXPECT_EQ(statusOf(bill), QStringLiteral("cleared"));
            break;
        case Change: {
            NSDeskClass target;
            target.m_strDeskID = target.m_strDeskName = freeTable();
            EXPECT_EQ(TableChange::run(target), TableChange::Outcome::Done);
            EXPECT_EQ(billAt(target.m_strDeskID), bill);
            break;
        }
        case Join: {
            const QString there = freeTable();
            const QString theirs = otherOpens(there);
            NSDeskClass joined;
            joined.m_strDeskID = joined.m_strDeskName = there;
            ASSERT_TRUE(NSServer().XDeskDetail(joined));
            EXPECT_EQ(TableJoin::run(joined, std::nullopt), TableJoin::Outcome::Done);
            EXPECT_EQ(billAt(there), bill);
            EXPECT_EQ(billAt(table), bill);
            break;
        }
        }
        dismissAlerts();
    }
}

// A clear done leaves a fresh offline table current with nothing of the
// party; a refused one reads the table again: the party another tablet moved
// away takes its unsent lines to the table it went to, none is dropped.
TEST_F(JobsTheScreensAsk, AClearLeavesAFreshOfflineTableOrReadsTheTableAgainWhenRefused) {
    const QString from = desk->m_strDeskID, bill = desk->m_strLinesBill, to = freeTable();
    orderUnsent({line("101", 1), line("102", 1)});
    WireRequest change = otherOnTheBill(800012);
    change.set("tardeskid", to);
    ASSERT_EQ(otherSays(change), QString(""));

    OrderSender::Reread read = OrderSender::Reread::Failed;
    EXPECT_EQ(TableClear::run(&read), TableClear::Outcome::Refused);
    EXPECT_EQ(read, OrderSender::Reread::Done) << "read again";
    const DeskPtr now = NSServer::getNowDesk();
    EXPECT_EQ(now->m_strDeskID, from) << "the table stays current";
    EXPECT_EQ(now->m_strLinesBill, QString("")) << "it holds no bill now";
    EXPECT_TRUE(pendingOf(*now).isEmpty());
    EXPECT_EQ(savedAt(to), (QStringList{QStringLiteral("101"), QStringLiteral("102")})) << "they went with the party";
    EXPECT_EQ(billAt(to), bill);
    dismissAlerts();
    NSServer::delSaveDish(to);

    freshTable();
    const DeskPtr cleared = desk;
    orderUnsent({line("101", 1)});
    EXPECT_EQ(TableClear::run(&read), TableClear::Outcome::Done);
    EXPECT_NE(NSServer::getNowDesk(), cleared);
    EXPECT_TRUE(NSServer::getNowDesk()->m_strDeskID.isEmpty()) << "an offline table";
    EXPECT_TRUE(NSServer::getNowDesk()->m_DishList.isEmpty());
    EXPECT_TRUE(savedAt(cleared->m_strDeskID).isEmpty()) << "the party's unsent line went with it";
    dismissAlerts();
}

// A send refused because another tablet cleared the bill reads the table as
// the server holds it: the cleared party's line does not stay for the next.
TEST_F(JobsTheScreensAsk, ARefusedSendReadsTheTableAgain) {
    WireRequest clear = otherOnTheBill(800013);
    ASSERT_EQ(otherSays(clear), QString(""));
    orderUnsent({line("101", 1)});
    NSUserClass& user = *NSServer::getNowUser();
    QList<DishPtr> numbered;
    OrderSender::mark(desk, -1, user, &numbered);
    OrderSender::Reread read = OrderSender::Reread::Failed;
    QString refusal;
    ASSERT_EQ(OrderSender::transmit(desk, user, numbered, &refusal, &read), OrderSender::Outcome::Refused);
    EXPECT_FALSE(refusal.isEmpty());
    EXPECT_EQ(read, OrderSender::Reread::Done);
    EXPECT_EQ(desk->m_strLinesBill, QString("")) << "the table read free";
    EXPECT_TRUE(pendingOf(*desk).isEmpty()) << "the cleared party's line left with it";
    dismissAlerts();
}

// A table chosen from the map is read first: the map's entry takes the state
// the read found. Opening it makes it open only when the server opened it.
TEST_F(JobsTheScreensAsk, AChosenTableIsReadAndOpensOnlyWhenTheServerOpensIt) {
    const DeskPtr before = NSServer::getNowDesk();
    const QString there = freeTable();
    int p = -1;
    const auto map = mapOf(there, DeskState::kFree, &p);
    const QString theirs = otherOpens(there);

    const DeskPtr chosen = TableOpening::choose(*map, p, false, true);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(NSServer::getNowDesk(), chosen);
    EXPECT_NE(chosen, before);
    EXPECT_EQ(chosen->m_strDeskState, DeskState::kOpen);
    EXPECT_EQ(chosen->m_strLinesBill, theirs);
    EXPECT_EQ(map->m_state.value(p), DeskState::kOpen) << "the map follows the read";

    // Read free, then opened by the other tablet before this one opens it.
    serverdb::exec(server->dbPath(), "UPDATE desk SET bill_id = NULL WHERE bill_id IN "
                                     "(SELECT id FROM bill WHERE opened_by = 'another-tablet')");
    const DeskPtr free = TableOpening::choose(*map, p, false, true);
    ASSERT_TRUE(free);
    ASSERT_EQ(free->m_strDeskState, DeskState::kFree);
    EXPECT_EQ(map->m_state.value(p), DeskState::kFree);
    otherOpens(there);
    EXPECT_FALSE(TableOpening::open(*free, 2));
    EXPECT_NE(free->m_strDeskState, DeskState::kOpen);
    dismissAlerts();
}
