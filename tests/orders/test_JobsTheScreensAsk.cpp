// What the screens ask of the job classes instead of doing it themselves:
// the reads around a clear and a refused send, choosing and opening a table,
// and the bill every job names. Another tablet changes the tables between
// this tablet's read and its request, as in a restaurant.
#include "BillPreview.h"
#include "DeskStates.h"
#include "LineReturns.h"
#include "NSATreeClass.h"
#include "NSYuDingClass.h"
#include "OfflineOrderFile.h"
#include "OrderListTwoTablets.h"
#include "OrderSender.h"
#include "Orders.h"
#include "ReservationImport.h"
#include "SendRoad.h"
#include "TableChange.h"
#include "TableClear.h"
#include "TableJoin.h"
#include "TableOpening.h"
#include "TableOrder.h"
#include "WireClient.h"

#include <functional>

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

// A line whose send went unconfirmed and whose numbering waiter is no longer
// known (its waiters file was lost) loses its number when the table is chosen
// without sending what waits. Its order file says so at once: a later read
// that takes the lines from the file (an import, the table chosen again) must
// not bring the old number back, which the next send would use under whoever
// sends it.
TEST_F(JobsTheScreensAsk, ANumberTheTableChoiceForgetsIsForgottenInTheOrderFileToo) {
    DishPtr unconfirmed = line("101", 1);
    unconfirmed->m_struid = QStringLiteral("9001");
    orderUnsent({unconfirmed});
    ASSERT_TRUE(SendRoad::isUnconfirmed(*unconfirmed));
    int p = -1;
    const auto map = mapOf(desk->m_strDeskID, DeskState::kOpen, &p);
    const DeskPtr chosen = TableOpening::choose(*map, p, false, false);
    ASSERT_TRUE(chosen);
    const auto uids = [](const NSDeskClass& d) {
        QStringList out;
        for (const DishPtr& l : d.m_DishList)
            if (SendRoad::isPending(*l)) out << l->m_struid;
        return out;
    };
    EXPECT_EQ(uids(*chosen), QStringList{QStringLiteral("-1")});
    const DeskPtr again = TableOpening::choose(*map, p, true, false);
    ASSERT_TRUE(again);
    ASSERT_NE(again, chosen);
    EXPECT_EQ(uids(*again), QStringList{QStringLiteral("-1")}) << "the order file keeps the number forgotten";
    dismissAlerts();
}

// The waiter looks at another table of the bill and takes the choice back.
// That table's read found it cleared by another tablet, so the party's unsent
// line ordered there followed the party to the table the waiter came from,
// into its order file. The table taken back shows the line, and a save of it
// keeps it in the file.
TEST_F(JobsTheScreensAsk, ATableTakenBackHoldsTheLinesThatFollowedItsPartyThereMeanwhile) {
    const QString home = desk->m_strDeskID, bill = desk->m_strLinesBill;
    const QString there = freeTable();
    ASSERT_FALSE(there.isEmpty());
    WireRequest join = WireRequest::custom(QStringLiteral("deskunion"), there, bill, other->uid());
    join.setCustom(QStringLiteral("1002"), QString(""), QStringLiteral("2"));
    ASSERT_EQ(otherSays(join), QString(""));
    desk = serversteps::openTable(there, 0);
    ASSERT_EQ(desk->m_strLinesBill, bill);
    orderUnsent({line("101", 1)});
    desk = serversteps::openTable(home, 0);
    const DeskPtr previous = NSServer::getNowDesk();
    ASSERT_TRUE(pendingOf(*previous).isEmpty());

    WireRequest clear = WireRequest::typed(800013, other->uid());
    clear.set("waiterid", QStringLiteral("1002"));
    clear.set("deskid", there);
    clear.set("deskstate", DeskState::kOpen);
    clear.set("consumeid", bill);
    ASSERT_EQ(otherSays(clear), QString(""));
    int p = -1;
    const auto map = mapOf(there, DeskState::kOpen, &p);
    ASSERT_TRUE(TableOpening::choose(*map, p, false, true));
    dismissAlerts();
    NSServer::restoreNowDesk(previous);
    EXPECT_EQ(pendingOf(*previous), QStringList{QStringLiteral("101")}) << "the line that followed the party";
    NSServer::saveSelectDish();
    EXPECT_EQ(pendingOf(*NSServer::savedDesk(home)), QStringList{QStringLiteral("101")}) << "and its file keeps it";
    NSServer::restoreNowDesk(previous);
    EXPECT_EQ(pendingOf(*previous), QStringList{QStringLiteral("101")}) << "taken once";
}

namespace {

// The request carries no parameter holding `id` (a reservation's).
bool namesNoneOf(const cmdtest::Request& r, const QString& id) {
    for (const QString& p : r.params)
        if (p.section(u'=', 1) == id) return false;
    return true;
}

// A reservation `id` of `guests` for `guest` at the table.
bool book(const QString& db, const QString& id, const QString& guest, const QString& table, int guests) {
    return serverdb::exec(
        db, QStringLiteral("INSERT INTO reservation (id, guest, booked_at, dining_at, guests) VALUES "
                           "('%1', '%2', '2026-01-01 10:00:00', '2026-01-01 18:00:00', %4); "
                           "INSERT INTO reservation_desk (reservation_id, desk_id, guests) VALUES ('%1', '%3', %4)")
                .arg(id, guest, table)
                .arg(guests)
                .toUtf8()
                .constData());
}

} // namespace

// Every request that acts on the bill names the bill read (m_strLinesBill),
// whatever the table's protocol field holds (on a reserved table, a
// reservation's id): the return, the gift, the weighing, the hastening, the
// prints, the waiter call, the guest count and the discount's read. Each is
// done on the bill the waiter saw.
TEST_F(JobsTheScreensAsk, EveryRequestOnTheBillNamesTheBillReadNeverAReservation) {
    DishPtr shrimp = line("203", 1); // 基围虾, sold by weight
    shrimp->m_iVarQty = 1;
    order({line("101", 1), line("102", 1), shrimp, line("103", 1)});
    const QString bill = desk->m_strLinesBill, reservation = QStringLiteral("Y0003");
    ASSERT_FALSE(bill.isEmpty());
    const auto sentLine = [&](const char* dish) {
        const int r = rowOf(dish);
        return r < 0 ? DishPtr() : desk->m_DishList[r];
    };
    const QString waiter = NSServer::nowUserId();
    struct Case {
        const char* command;
        std::function<bool()> run;
        bool namesBill = true;
    };
    const Case cases[] = {
        {"deldish",
         [&] {
             const TableOrder order = NSServer::nowOrder();
             const TableOrder::Return r = order.returnOf(sentLine("101"), 1, QStringLiteral("R01"));
             return LineReturns::send(QList<DishPtr>{r.line} + r.addOns + order.besideReturns()).booked;
         }},
        {"rebatedish", [&] { return NSServer().XGiveDish(*sentLine("102"), *desk, QStringLiteral("R11"), waiter); }},
        {"modifyqty", [&] { return NSServer().XModifyDishQty(*sentLine("203"), *desk, QStringLiteral("2.5")); }},
        {"hasten",
         [&] {
             return NSServer().XHastenDish(*sentLine("103"), waiter, QStringLiteral("3"), QString::fromUtf8("催菜"));
         },
         false},
        {"print", [] { return NSServer().XPrint(); }},
        {"printalldish", [] { return NSServer().XPrint2(); }},
        {"call", [] { return NSServer().XCall(); }},
        {"setdeskpeoples", [] { return NSServer().setDeskPeoples(3); }},
        {"rebatexiaof", [] { return NSServer().billPreview(std::nullopt, QString("")).has_value(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The table's protocol field names a reservation, as a reserved table's does.
        desk->m_strConsumeID = reservation;
        clearRequests();
        EXPECT_TRUE(c.run()) << qPrintable((alertMessages() + host.alerts()).join(u'|'));
        const std::vector<cmdtest::Request> asked = sentCommand(c.command);
        ASSERT_FALSE(asked.empty());
        for (const cmdtest::Request& r : asked) {
            EXPECT_TRUE(namesNoneOf(r, reservation)) << qPrintable(r.params.join(u' '));
            if (c.namesBill) {
                EXPECT_EQ(r.param("consumeid"), bill);
            }
        }
        dismissAlerts();
        host.clear();
    }
    EXPECT_EQ(billAt(desk->m_strDeskID), bill) << "the party's bill, unchanged";
    EXPECT_EQ(linesOf(bill), (QStringList{"101 0", "102 1", "203 2.5", "103 1"}));
}

// A table read reserved holds no bill: its protocol field names the
// reservation. When another tablet seats a party there whose bill happens to
// bear the reservation's number, a request of this tablet naming that field
// would land on a bill the waiter never saw; naming the bill read (none) it
// is refused, and nothing is stored on the party's bill.
TEST_F(JobsTheScreensAsk, ATableReadReservedNamesNoBillWhenAnotherTabletSeatsAPartyThere) {
    const QString db = server->dbPath();
    enum Kind { Send, Guests, Print, GuestBill };
    for (Kind kind : {Send, Guests, Print, GuestBill}) {
        SCOPED_TRACE(int(kind));
        const QString there = freeTable();
        // The reservation bears the number the next bill will have.
        const QString booked = serverdb::value(db, "SELECT ifnull(max(id), 0) + 1 FROM bill");
        ASSERT_TRUE(book(db, booked, QStringLiteral("王先生"), there, 2));
        int p = -1;
        const auto map = mapOf(there, DeskState::kReserved, &p);
        desk = TableOpening::choose(*map, p, false, true);
        ASSERT_TRUE(desk);
        ASSERT_TRUE(DeskState::isReserved(desk->m_strDeskState));
        ASSERT_EQ(desk->m_strConsumeID, booked) << "the read names the reservation";
        ASSERT_EQ(otherOpens(there), booked) << "the other party's bill bears the reservation's number";

        clearRequests();
        const char* command = "";
        bool done = true;
        switch (kind) {
        case Send: {
            command = "adddish";
            orderUnsent({line("101", 1)});
            NSUserClass& user = *NSServer::getNowUser();
            QList<DishPtr> numbered;
            OrderSender::mark(desk, -1, user, &numbered);
            done = OrderSender::transmit(desk, user, numbered) == OrderSender::Outcome::Sent;
            break;
        }
        case Guests:
            command = "setdeskpeoples";
            done = NSServer().setDeskPeoples(9);
            break;
        case Print:
            command = "print";
            done = NSServer().XPrint();
            break;
        case GuestBill:
            command = "printalldish";
            done = NSServer().XPrint2();
            break;
        }
        EXPECT_FALSE(done) << "the waiter never saw that party";
        const std::vector<cmdtest::Request> asked = sentCommand(command);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front().param("consumeid"), QString("")) << "the table was read reserved";
        EXPECT_TRUE(linesOf(booked).isEmpty());
        EXPECT_EQ(serverdb::value(db, "SELECT guests FROM bill WHERE id = ?", {booked}), QStringLiteral("2"));
        EXPECT_EQ(serverdb::value(db, "SELECT count(*) FROM print_job WHERE bill_id = ?", {booked}), QStringLiteral("0"));
        dismissAlerts();
        NSServer::delSaveDish(there);
        serverdb::exec(db, QStringLiteral("DELETE FROM reservation_desk WHERE reservation_id = '%1'")
                               .arg(booked)
                               .toUtf8()
                               .constData());
    }
}

// The lines taken off a table read reserved stay that party's when the
// reservation opens the table: a reservation's id is no bill, and the bill
// opened is the party's first.
TEST_F(JobsTheScreensAsk, LinesTakenOffATableReadReservedStayWithThePartyItsReservationSeats) {
    const QString db = server->dbPath(), there = freeTable(), booked = QStringLiteral("Y9001");
    ASSERT_TRUE(book(db, booked, QStringLiteral("李女士"), there, 3));
    int p = -1;
    const auto map = mapOf(there, DeskState::kReserved, &p);
    desk = TableOpening::choose(*map, p, false, true);
    ASSERT_TRUE(desk);
    ASSERT_EQ(desk->m_strConsumeID, booked);
    orderUnsent({line("101", 1), line("102", 1)});
    const DishPtr taken = desk->m_DishList[rowOf("102")];
    ASSERT_EQ(NSServer::nowOrder().takeOff(taken), QList<DishPtr>{taken});
    ASSERT_EQ(*NSServer::getRubbishs(), QList<DishPtr>{taken});

    const std::shared_ptr<NSYuDingClass> reservation = TableOpening::reservationOf(*desk);
    ASSERT_TRUE(TableOpening::openReserved(*reservation));
    ASSERT_EQ(NSServer::getNowDesk(), desk);
    ASSERT_FALSE(desk->m_strLinesBill.isEmpty());
    EXPECT_EQ(*NSServer::getRubbishs(), QList<DishPtr>{taken}) << "the line taken off can come back";
    EXPECT_EQ(pendingOf(desk), QStringList{QStringLiteral("101")});
    dismissAlerts();
    NSServer::delSaveDish(there);
    serverdb::exec(db, "DELETE FROM reservation_desk WHERE reservation_id = 'Y9001'");
}

// The join reads the table it is asked to join: the bill it names is the one
// read there. A room of the map is no table.
TEST_F(JobsTheScreensAsk, TheJoinReadsTheTableItJoins) {
    const QString there = freeTable();
    int p = -1;
    const auto map = mapOf(there, DeskState::kFree, &p);
    const QString theirs = otherOpens(there);
    const DeskPtr other = TableJoin::readOther(*map, p);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->m_strDeskID, there);
    EXPECT_EQ(other->m_strResName, QString::fromUtf8("大厅"));
    EXPECT_EQ(other->m_strDeskState, DeskState::kOpen) << "the map said free";
    EXPECT_EQ(other->m_strLinesBill, theirs);
    EXPECT_NE(NSServer::getNowDesk(), other) << "the current table stays";
    EXPECT_FALSE(TableJoin::readOther(*map, p - 1)) << "a room";
    EXPECT_FALSE(TableJoin::readOther(*map, p + 1));

    EXPECT_EQ(TableJoin::run(*other, std::nullopt), TableJoin::Outcome::Done);
    EXPECT_EQ(billAt(there), desk->m_strLinesBill);
    dismissAlerts();
}

// An import goes into the table chosen, else into a copy of the current
// one: the reservation's id, which the reservation commands carry in the
// table's protocol field, never becomes the current table's.
TEST_F(JobsTheScreensAsk, AnImportTakesTheChosenTableOrACopyOfTheCurrentOne) {
    const QString bill = desk->m_strConsumeID;
    const DeskPtr chosen = ReservationImport::chosenTable(QStringLiteral("A07"), QStringLiteral("A07"), QString::fromUtf8("大厅"));
    EXPECT_TRUE(chosen->m_DishList.isEmpty());
    EXPECT_EQ(chosen->m_strWaiterID, NSServer::nowUserId());

    const DeskPtr into = ReservationImport::target(QStringLiteral("Y0003"), chosen);
    ASSERT_TRUE(into);
    EXPECT_EQ(into->m_strDeskID, QStringLiteral("A07"));
    EXPECT_EQ(into->m_strResName, QString::fromUtf8("大厅"));
    EXPECT_EQ(into->m_strConsumeID, QStringLiteral("Y0003"));

    const DeskPtr copy = ReservationImport::target(QStringLiteral("Y0003"), nullptr);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, desk);
    EXPECT_EQ(copy->m_strDeskID, desk->m_strDeskID);
    EXPECT_EQ(copy->m_strConsumeID, QStringLiteral("Y0003"));
    EXPECT_TRUE(copy->m_DishList.isEmpty());
    EXPECT_EQ(desk->m_strConsumeID, bill) << "the current table keeps its own";

    // Its record: the search's row when it is that reservation's, else one
    // made from the reservation.
    NSYuDingClass record;
    record.GuestName = QString::fromUtf8("刘先生");
    record.clientNum = 4;
    ReservationImports::Entry row;
    row.listed.m_strOrderid = QStringLiteral("Y0003");
    row.listed.m_strUserName = QString::fromUtf8("刘先生（搜索）");
    ReservationImports::Entry entry = ReservationImport::entryOf(*into, record, row);
    EXPECT_EQ(entry.listed.m_strUserName, row.listed.m_strUserName);
    EXPECT_EQ(entry.deskId, QStringLiteral("A07"));
    EXPECT_EQ(entry.roomName, QString::fromUtf8("大厅"));
    row.listed.m_strOrderid = QStringLiteral("Y0001");
    entry = ReservationImport::entryOf(*into, record, row);
    EXPECT_EQ(entry.listed.m_strOrderid, QStringLiteral("Y0003"));
    EXPECT_EQ(entry.listed.m_strUserName, record.GuestName);
    EXPECT_EQ(entry.listed.m_strEatNum, QStringLiteral("4"));

    NSServer::startOutDesk();
    EXPECT_FALSE(ReservationImport::target(QStringLiteral("Y0003"), nullptr)) << "an offline table is no target";
    EXPECT_TRUE(ReservationImport::target(QStringLiteral("Y0003"), chosen));
}
