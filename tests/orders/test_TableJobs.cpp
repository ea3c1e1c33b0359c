// Table jobs while another tablet works the same tables: every request names
// the bill this tablet read, the server refuses one the table no longer
// holds and says where it went, and the unsent lines of a party go where the
// party goes (to the table its bill moved to, or nowhere once it was
// cleared, with the waiter told which). The other tablet speaks the protocol
// itself, under an identifier of its own.
#include "CredentialStore.h"
#include "DeskStates.h"
#include "FilesTogether.h"
#include "NSYuDingClass.h"
#include "OfflineMove.h"
#include "OrderListTwoTablets.h"
#include "Orders.h"
#include "RequestNumbers.h"
#include "ReservationImport.h"
#include "SendRoad.h"
#include "TableChange.h"
#include "TableClear.h"
#include "TableJobs.h"
#include "TableJoin.h"
#include "WaiterSessions.h"
#include "WireClient.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QFileInfo>

using namespace cmdtest;
using namespace orderlist;

class TableJobsOnServer : public OrderListTwoTablets {
protected:
    TableJobsOnServer() : OrderListTwoTablets(QStringLiteral("the-other-tablet")) {}

    WireRequest otherCustom(const char* name, const QString& p1, const QString& p2, const QString& desk,
                            const QString& bill) {
        WireRequest r = WireRequest::custom(QString::fromLatin1(name), p1, p2, other->uid());
        r.setCustom(QStringLiteral("1002"), desk, bill);
        return r;
    }
    // A reservation for no table, of 活石斑鱼 and two 清炒时蔬.
    bool book(const QString& id) const {
        return serverdb::exec(
            server->dbPath(),
            QStringLiteral("INSERT INTO reservation (id, guest, phone, booked_at, dining_at, guests, amount, remark) "
                           "VALUES ('%1', '郑先生', '5', '2020-01-01 10:00:00', '2099-01-01 18:00:00', 2, '', ''); "
                           "INSERT INTO reservation_dish (reservation_id, seq, dish_id, qty, tastes, serve_type, "
                           "is_set, parent_seq) VALUES ('%1', 1, '201', 1, '', 0, 0, NULL), "
                           "('%1', 2, '301', 2, '', 0, 0, NULL)")
                .arg(id)
                .toUtf8()
                .constData());
    }
    // A line number of the other tablet's waiter not used before on this server.
    static QString nextUid() {
        static int n = 0;
        return QString::number(++n);
    }
};

TEST_F(TableJobsOnServer, AClearedPartysUnsentLinesNeverReachTheNextParty) {
    // This tablet's own clear: the next party starts from an empty list, and
    // the waiter is told what went unsent.
    const QString table = desk->m_strDeskID;
    orderUnsent({line("101", 1)});
    screen->clearDesk();
    EXPECT_TRUE(
        anAlertSays(TextUtil::formatArgs(words("partyleft"), nameOf(table), QString::fromUtf8("红烧肉"))))
        << qPrintable(alertMessages().join(u'|'));
    dismissAlerts();
    EXPECT_TRUE(savedAt(table).isEmpty());
    EXPECT_FALSE(TableJobs::anyUnderWay());
    desk = serversteps::openTable(table, 2);
    screen->reloadData();
    EXPECT_TRUE(desk->m_DishList.isEmpty()) << "the next party's list is empty";

    // Another tablet clears the table this tablet holds unsent lines for, and
    // the next party orders there: this tablet's send is refused, and its
    // lines go with the party that ordered them.
    const QString first = desk->m_strConsumeID;
    orderUnsent({line("103", 2)});
    WireRequest clear = WireRequest::typed(800013, other->uid());
    clear.set("waiterid", QStringLiteral("1002"));
    clear.set("deskid", table);
    clear.set("deskstate", QStringLiteral("6"));
    clear.set("consumeid", first);
    ASSERT_EQ(otherSays(clear), QString(""));
    const QString next = otherOpens(table, 4);
    ASSERT_EQ(otherSays(addDishRequest(other->uid(), table, next, QStringLiteral("1002"),
                                       {OrderLine(nextUid(), "501")})),
              QString(""));

    sendAll();
    EXPECT_TRUE(anAlertSays(QStringLiteral("已清台"))) << qPrintable(alertMessages().join(u'|'));
    EXPECT_TRUE(
        anAlertSays(TextUtil::formatArgs(words("partyleft"), nameOf(table), QString::fromUtf8("宫保鸡丁"))))
        << qPrintable(alertMessages().join(u'|'));
    dismissAlerts();
    EXPECT_TRUE(pendingOf(desk).isEmpty());
    EXPECT_TRUE(savedAt(table).isEmpty());
    EXPECT_EQ(linesOf(next), QStringList{QStringLiteral("501 1")}) << "nothing billed to the next party";
    EXPECT_TRUE(linesOf(first).isEmpty());
    // The list shows the next party's bill as the server holds it.
    EXPECT_EQ(desk->m_strConsumeID, next);
    EXPECT_EQ(desk->m_DishList.size(), 1);
}

TEST_F(TableJobsOnServer, ASendAfterAnotherTabletMovedThePartySaysWhereAndItsLinesFollowIt) {
    const QString from = desk->m_strDeskID, bill = desk->m_strConsumeID;
    const QString to = freeTable();
    ASSERT_FALSE(to.isEmpty());
    orderUnsent({line("101", 1), line("505", 2)});
    ASSERT_EQ(otherMoves(from, bill, to), QString(""));

    sendAll();
    EXPECT_TRUE(anAlertSays(QStringLiteral("现在在桌台 %1").arg(nameOf(to))))
        << qPrintable(alertMessages().join(u'|'));
    EXPECT_TRUE(anAlertSays(TextUtil::formatArgs(words("partymoved"), nameOf(from), nameOf(to),
                                                 QString::fromUtf8("红烧肉、卤蛋"))))
        << qPrintable(alertMessages().join(u'|'));
    dismissAlerts();
    EXPECT_TRUE(pendingOf(desk).isEmpty()) << "the table the party left holds nothing of it";
    EXPECT_TRUE(savedAt(from).isEmpty());
    EXPECT_EQ(savedAt(to), (QStringList{QStringLiteral("101"), QStringLiteral("505")}));
    EXPECT_TRUE(linesOf(bill).isEmpty());

    // At the party's new table the lines go out once, on its bill.
    desk = serversteps::openTable(to, 0);
    screen->reloadData();
    EXPECT_EQ(pendingOf(desk), (QStringList{QStringLiteral("101"), QStringLiteral("505")}));
    sendAll();
    EXPECT_EQ(linesOf(bill), (QStringList{QStringLiteral("101 1"), QStringLiteral("505 2")}));
    EXPECT_TRUE(pendingOf(desk).isEmpty());
}

TEST_F(TableJobsOnServer, AReservationImportedOnAnotherTabletIsNotImportedAgain) {
    // The other tablet takes the reservation in and sends its dishes.
    const QString reservation = QStringLiteral("Y0003"), table = QStringLiteral("A05");
    WireRequest import = otherCustom("yudopen2", reservation, table, table, reservation);
    import.add("param3", QString(""));
    const Xml::Doc answer = XMLDocument(other->exchange(import));
    const QString bill = Xml::childText(replyData(answer), "xiaofid");
    ASSERT_FALSE(bill.isEmpty());
    ASSERT_EQ(otherSays(addDishRequest(other->uid(), table, bill, QStringLiteral("1002"),
                                       {OrderLine(nextUid(), "201").taste(QStringLiteral("Z01"), QStringLiteral("清蒸")),
                                        [&] {
                                            OrderLine greens = OrderLine(nextUid(), "301").taste(
                                                QStringLiteral("Z08,T24"), QStringLiteral("蒜蓉炒,少油"));
                                            greens.addAmount = QStringLiteral("2");
                                            return greens;
                                        }()})),
              QString(""));

    // This tablet imports it into the same table.
    auto target = std::make_shared<NSDeskClass>();
    target->m_strDeskID = target->m_strDeskName = table;
    target->m_strConsumeID = reservation;
    auto record = std::make_shared<NSYuDingClass>();
    ASSERT_TRUE(NSServer().XYuDingInfo2(*target, *record));
    ASSERT_EQ(record->m_DishList.size(), 2);
    ReservationImports::Entry entry;
    entry.listed.m_strOrderid = reservation;
    entry.deskId = entry.deskName = table;
    EXPECT_EQ(ReservationImport::run(target, *record, entry), ReservationImport::Outcome::Refused);
    EXPECT_TRUE(anAlertSays(QStringLiteral("已由另一台点菜机导入")))
        << qPrintable(alertMessages().join(u'|'));
    dismissAlerts();
    EXPECT_TRUE(pendingOf(target).isEmpty());
    EXPECT_TRUE(savedAt(table).isEmpty());
    EXPECT_TRUE(ReservationImports::entries(dataPath()).isEmpty()) << "nothing left to import again";
    EXPECT_EQ(linesOf(bill), (QStringList{QStringLiteral("201 1"), QStringLiteral("301 1")}));
}

// A table change or a clear whose answer is lost, or whose request never
// arrived: the job reads the server at once and finishes what the server did,
// or forgets what it never did; nothing is left under way.
TEST_F(TableJobsOnServer, AJobWhoseAnswerIsLostFinishesWhatTheServerDid) {
    const QString from = desk->m_strDeskID, bill = desk->m_strConsumeID;
    orderUnsent({line("101", 1)});
    auto target = std::make_shared<NSDeskClass>();
    target->m_strDeskID = target->m_strDeskName = freeTable();

    const struct {
        const char* name;
        LoopbackRelay::Mode mode;
        bool done;
    } changes[] = {{"the request lost", LoopbackRelay::Mode::DropRequest, false},
                   {"the answer lost", LoopbackRelay::Mode::DropReply, true}};
    for (const auto& k : changes) {
        SCOPED_TRACE(k.name);
        decide = [&](const QByteArray& r) {
            return r.contains("<tardeskid") ? k.mode : LoopbackRelay::Mode::Pass;
        };
        const TableChange::Outcome o = TableChange::run(*target);
        decide = nullptr;
        dismissAlerts();
        EXPECT_EQ(o, k.done ? TableChange::Outcome::Done : TableChange::Outcome::Refused);
        EXPECT_FALSE(TableJobs::anyUnderWay());
        EXPECT_EQ(billAt(target->m_strDeskID), k.done ? bill : QString(""));
        EXPECT_EQ(desk->m_strDeskID, k.done ? target->m_strDeskID : from);
        EXPECT_EQ(savedAt(desk->m_strDeskID), QStringList{QStringLiteral("101")});
    }
    EXPECT_TRUE(savedAt(from).isEmpty());

    decide = [](const QByteArray& r) {
        return r.contains("<deskstate>") ? LoopbackRelay::Mode::DropReply : LoopbackRelay::Mode::Pass;
    };
    EXPECT_EQ(TableClear::run(), TableClear::Outcome::Done);
    decide = nullptr;
    EXPECT_FALSE(TableJobs::anyUnderWay());
    EXPECT_EQ(billAt(desk->m_strDeskID), QString(""));
    EXPECT_EQ(serverdb::value(server->dbPath(), "SELECT status FROM bill WHERE id = ?", {bill}),
              QStringLiteral("cleared"));
    EXPECT_TRUE(anAlertSays(
        TextUtil::formatArgs(words("partyleft"), nameOf(desk->m_strDeskID), QString::fromUtf8("红烧肉"))));
    EXPECT_TRUE(savedAt(desk->m_strDeskID).isEmpty());
}

// A table change whose first answer alone is lost is asked again under its
// number, and the server's answer ends it: no read of the table guesses
// what the server did.
TEST_F(TableJobsOnServer, AJobWhoseFirstAnswerAloneIsLostAsksAgainUnderItsNumberFirst) {
    const QString bill = desk->m_strConsumeID;
    orderUnsent({line("101", 1)});
    NSDeskClass target;
    target.m_strDeskID = target.m_strDeskName = freeTable();
    std::atomic<int> changes{0};
    decide = [&](const QByteArray& r) {
        return r.contains("<tardeskid") && changes++ == 0 ? LoopbackRelay::Mode::DropReply : LoopbackRelay::Mode::Pass;
    };
    clearRequests();
    EXPECT_EQ(TableChange::run(target), TableChange::Outcome::Done);
    decide = nullptr;
    const std::vector<cmdtest::Request> asked = sentCommand("changedesk");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[0].number.isEmpty());
    EXPECT_EQ(asked[1].number, asked[0].number) << "asked again under its number";
    for (const cmdtest::Request& read : sentCommand("deskdetail"))
        EXPECT_TRUE(read.number.isEmpty()) << "no read settled it";
    EXPECT_FALSE(TableJobs::anyUnderWay());
    EXPECT_EQ(billAt(target.m_strDeskID), bill);
    EXPECT_EQ(savedAt(target.m_strDeskID), QStringList{QStringLiteral("101")});
    NSServer::delSaveDish(target.m_strDeskID);
}

// A change whose request never reached the server, both tries, while the
// other tablet made that very move: the server says it never saw the
// request, and the job ends as not done; the table's state (the party at
// the target) does not decide it. A change the server refused, its answer
// lost both times, ends as refused the same way when the other tablet then
// makes the move before the job reads the table.
TEST_F(TableJobsOnServer, AJobEndsAsTheServerSaysItsRequestWentWhateverTheTableShowsSince) {
    const struct {
        const char* name;
        bool reached; // the request reached the server, which refused it
    } cases[] = {{"never seen", false}, {"refused", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString from = desk->m_strDeskID, bill = desk->m_strConsumeID;
        orderUnsent({line("101", 1)});
        NSDeskClass target;
        target.m_strDeskID = target.m_strDeskName = freeTable();
        // Refused: the target is taken when the change arrives.
        const QString theirs = c.reached ? otherOpens(target.m_strDeskID) : QString();
        ASSERT_EQ(c.reached, !theirs.isEmpty());
        std::atomic<int> changes{0};
        const auto theSameMove = [&] {
            if (c.reached) {
                WireRequest clear = WireRequest::typed(800013, other->uid());
                clear.set("waiterid", QStringLiteral("1002"));
                clear.set("deskid", target.m_strDeskID);
                clear.set("consumeid", theirs);
                EXPECT_EQ(otherSays(clear), QString(""));
            }
            EXPECT_EQ(otherMoves(from, bill, target.m_strDeskID), QString(""));
        };
        decide = [&](const QByteArray& r) {
            if (!r.contains("<tardeskid")) return LoopbackRelay::Mode::Pass;
            if (!c.reached && ++changes == 2) theSameMove();
            return c.reached ? LoopbackRelay::Mode::DropReply : LoopbackRelay::Mode::DropRequest;
        };
        relay->setOnReply([&](const QByteArray& r) {
            if (c.reached && r.contains("<tardeskid") && ++changes == 2) theSameMove();
        });
        EXPECT_EQ(TableChange::run(target), TableChange::Outcome::Refused);
        decide = nullptr;
        relay->setOnReply(nullptr);
        dismissAlerts();
        EXPECT_EQ(changes.load(), 2);
        EXPECT_FALSE(TableJobs::anyUnderWay());
        EXPECT_EQ(billAt(target.m_strDeskID), bill) << "the other tablet moved the party";
        EXPECT_EQ(desk->m_strDeskID, from) << "the job did not take the move for its own";
        NSServer::delSaveDish(from);
        NSServer::delSaveDish(target.m_strDeskID);
        freshTable();
    }
}

// Lines a read of the table kept for the bill it holds now (ordered on the
// table read free, or their bill joined into this one) are that bill's party
// for a clear stopped after the server acted: the next start sends them where
// the bill is, never to the table's next party.
TEST_F(TableJobsOnServer, AClearStoppedAfterTheServerActedTakesTheLinesTheTableKeptForItsBill) {
    enum class Opened { JoinedIntoAnother, JoinedSeenByAReread, ByTheOtherTablet, HereWithNoReadAfter };
    const struct {
        const char* name;
        Opened how; // the last two: ordered on the table read free
    } cases[] = {{"the party's bill joined into another's", Opened::JoinedIntoAnother},
                 {"the party's bill joined into another's, seen by a send's re-read", Opened::JoinedSeenByAReread},
                 {"ordered on the table read free, opened by the other tablet", Opened::ByTheOtherTablet},
                 {"ordered on the table read free, opened here", Opened::HereWithNoReadAfter}};
    for (const auto& c : cases) {
        const bool joined = c.how == Opened::JoinedIntoAnother || c.how == Opened::JoinedSeenByAReread;
        SCOPED_TRACE(c.name);
        const QString table = desk->m_strDeskID, there = freeTable();
        QString bill;
        if (joined) {
            orderUnsent({line("101", 1)});
            bill = otherOpens(there, 2);
            ASSERT_EQ(otherSays(otherCustom("deskunion", table, bill, desk->m_strConsumeID, QString(""))),
                      QString(""));
        } else {
            WireRequest clear = WireRequest::typed(800013, other->uid());
            clear.set("waiterid", QStringLiteral("1002"));
            clear.set("deskid", table);
            clear.set("deskstate", QStringLiteral("6"));
            clear.set("consumeid", desk->m_strConsumeID);
            ASSERT_EQ(otherSays(clear), QString(""));
            ASSERT_TRUE(NSServer().XDeskDetail(*desk));
            ASSERT_EQ(desk->m_strDeskState, DeskState::kFree);
            orderUnsent({line("101", 1)});
            if (c.how == Opened::ByTheOtherTablet) {
                bill = otherOpens(table, 2);
            } else {
                desk->m_iClientNum = 2;
                ASSERT_TRUE(NSServer().OpenDesk(*desk));
                bill = desk->m_strConsumeID;
            }
        }
        ASSERT_FALSE(bill.isEmpty());
        if (c.how == Opened::JoinedSeenByAReread) {
            ASSERT_EQ(OrderSender::updateMenu(desk), OrderSender::Reread::Done);
            ASSERT_EQ(desk->m_strLinesBill, bill);
        } else if (c.how != Opened::HereWithNoReadAfter) {
            // A start: the table read anew, as choosing it does.
            auto read = std::make_shared<NSDeskClass>();
            read->m_strDeskID = read->m_strDeskName = table;
            ASSERT_TRUE(NSServer().XDeskDetail(*read));
            NSServer::setNowDesk(read);
            ASSERT_EQ(read->m_strConsumeID, bill);
            ASSERT_EQ(pendingOf(read), QStringList{QStringLiteral("101")}) << "the bill's party kept them";
        }

        // The clear: under way, the server clears, and the tablet stops.
        TableJobs::Job job;
        job.kind = TableJobs::Job::Clear;
        job.deskId = job.deskName = table;
        job.bill = bill;
        ASSERT_TRUE(TableJobs::begin(job));
        ASSERT_TRUE(NSServer().clearDesk());
        NSServer::setNowDesk(std::make_shared<NSDeskClass>());
        ASSERT_TRUE(TableJobs::settle());
        EXPECT_FALSE(TableJobs::anyUnderWay());
        EXPECT_TRUE(savedAt(table).isEmpty()) << "nothing waits for the table's next party";
        if (joined) {
            EXPECT_EQ(savedAt(there), QStringList{QStringLiteral("101")}) << "they went with the bill";
        } else {
            EXPECT_TRUE(
                anAlertSays(TextUtil::formatArgs(words("partyleft"), table, QString::fromUtf8("红烧肉"))))
                << qPrintable(alertMessages().join(u'|'));
        }
        dismissAlerts();
        NSServer::delSaveDish(there);
        freshTable();
    }
}

// The other tablet joins this table's bill into its own while this tablet's
// clear or change of the old bill is under way, and the tablet stops before
// it hears of it. Settled at the start, the old bill's fate is the table
// itself: the party's unsent lines stay there, each once.
TEST_F(TableJobsOnServer, AJobWhoseBillWasJoinedIntoTheOneAtItsOwnTableLeavesItsLinesThereOnce) {
    for (const TableJobs::Job::Kind kind : {TableJobs::Job::Clear, TableJobs::Job::Change}) {
        SCOPED_TRACE(kind == TableJobs::Job::Clear ? "a clear" : "a change");
        const QString table = desk->m_strDeskID, old = desk->m_strConsumeID, there = freeTable();
        orderUnsent({line("101", 1), line("102", 1)});
        const QString bill = otherOpens(there, 2);
        ASSERT_FALSE(bill.isEmpty());
        ASSERT_EQ(otherSays(otherCustom("deskunion", table, bill, old, QString(""))), QString(""));
        ASSERT_EQ(billAt(table), bill);
        TableJobs::Job job;
        job.kind = kind;
        job.deskId = job.deskName = table;
        job.bill = old;
        if (kind == TableJobs::Job::Change) job.targetId = job.targetName = freeTable();
        ASSERT_TRUE(TableJobs::begin(job));
        NSServer::setNowDesk(std::make_shared<NSDeskClass>());
        ASSERT_TRUE(TableJobs::settle());
        EXPECT_FALSE(TableJobs::anyUnderWay());
        QStringList kept = savedAt(table) + savedAt(there);
        kept.sort();
        EXPECT_EQ(kept, (QStringList{QStringLiteral("101"), QStringLiteral("102")})) << "each line once";
        dismissAlerts();
        NSServer::delSaveDish(table);
        NSServer::delSaveDish(there);
        freshTable();
    }
}

// A line ordered on a table read free, after another tablet cleared it; the
// other tablet then seats a party there, and this tablet's clear is refused
// but the refusal is lost (or the tablet stops once the server answered).
// The server says the request was refused: the line stays, nothing is
// cleared, and no job waits for a party that never was.
TEST_F(TableJobsOnServer, ARefusedClearWhoseAnswerIsLostLeavesTheLinesOrderedOnTheTableReadFree) {
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped after the server answered" : "the refusal lost");
        const QString table = desk->m_strDeskID;
        WireRequest clear = WireRequest::typed(800013, other->uid());
        clear.set("waiterid", QStringLiteral("1002"));
        clear.set("deskid", table);
        clear.set("deskstate", QStringLiteral("6"));
        clear.set("consumeid", desk->m_strConsumeID);
        ASSERT_EQ(otherSays(clear), QString(""));
        ASSERT_TRUE(NSServer().XDeskDetail(*desk));
        ASSERT_EQ(desk->m_strDeskState, DeskState::kFree);
        orderUnsent({line("101", 1)});
        const QString seated = otherOpens(table, 2);
        ASSERT_FALSE(seated.isEmpty());

        if (stopped) {
            TableJobs::Job job;
            job.kind = TableJobs::Job::Clear;
            job.deskId = job.deskName = table;
            job.bill = desk->m_strConsumeID;
            job.request = RequestNumbers::nextText();
            ASSERT_TRUE(TableJobs::begin(job));
            bool refused = false;
            EXPECT_FALSE(NSServer().clearDesk(&refused, job.request));
            EXPECT_TRUE(refused);
            dismissAlerts();
            ASSERT_TRUE(TableJobs::settle());
        } else {
            decide = [](const QByteArray& r) {
                return r.contains("<deskstate>") ? LoopbackRelay::Mode::DropReply : LoopbackRelay::Mode::Pass;
            };
            EXPECT_EQ(TableClear::run(), TableClear::Outcome::Refused);
            decide = nullptr;
        }
        dismissAlerts();
        EXPECT_FALSE(TableJobs::anyUnderWay()) << "no follow job for an empty bill";
        EXPECT_EQ(savedAt(table), QStringList{QStringLiteral("101")}) << "the line is still the table's";
        EXPECT_EQ(billAt(table), seated) << "the other party's bill stays open";
        clear.set("consumeid", seated);
        ASSERT_EQ(otherSays(clear), QString(""));
        NSServer::delSaveDish(table);
        freshTable();
    }
}

// Another tablet moved the party this tablet holds unsent lines for; this
// tablet's change and clear of the table left are refused, the clear saying
// where the party is, the lines are not dropped as if the bill had ended, and
// neither request stays under way.
TEST_F(TableJobsOnServer, AClearAfterAnotherTabletMovedThePartyIsRefusedAndKeepsItsLines) {
    const QString from = desk->m_strDeskID, bill = desk->m_strConsumeID, to = freeTable();
    orderUnsent({line("101", 1), line("102", 1)});
    ASSERT_EQ(otherMoves(from, bill, to), QString(""));
    NSDeskClass elsewhere;
    elsewhere.m_strDeskID = elsewhere.m_strDeskName = freeTable();
    EXPECT_EQ(TableChange::run(elsewhere), TableChange::Outcome::Refused);
    EXPECT_FALSE(TableJobs::anyUnderWay()) << "a refused change ends its record";
    dismissAlerts();
    EXPECT_EQ(TableClear::run(), TableClear::Outcome::Refused);
    EXPECT_FALSE(TableJobs::anyUnderWay()) << "a refused clear ends its record";
    EXPECT_TRUE(anAlertSays(QStringLiteral("现在在桌台 %1").arg(nameOf(to)))) << qPrintable(alertMessages().join(u'|'));
    dismissAlerts();
    EXPECT_EQ(billAt(to), bill) << "the bill stays open where it went";
    QStringList kept = savedAt(from) + savedAt(to);
    kept.sort();
    EXPECT_EQ(kept, (QStringList{QStringLiteral("101"), QStringLiteral("102")})) << "no line dropped";
    NSServer::delSaveDish(to);
}

// A clear whose answers and the read after them were all lost stays under
// way. Pressed again, it is finished from what the server says of its
// request: the server cleared, so the waiter hears it done, where a new
// clear would be refused for the bill the first one closed.
TEST_F(TableJobsOnServer, AClearPressedAgainAfterItsAnswersWereLostIsDoneWhenTheServerCleared) {
    const QString table = desk->m_strDeskID;
    decide = [](const QByteArray&) { return LoopbackRelay::Mode::DropReply; };
    EXPECT_EQ(TableClear::run(), TableClear::Outcome::Unknown);
    decide = nullptr;
    relay->setMode(LoopbackRelay::Mode::Pass);
    dismissAlerts();
    ASSERT_TRUE(TableJobs::anyUnderWay());
    ASSERT_TRUE(billAt(table).isEmpty()) << "the server cleared";
    EXPECT_EQ(TableClear::run(), TableClear::Outcome::Done) << qPrintable(alertMessages().join(u'|'));
    EXPECT_FALSE(TableJobs::anyUnderWay());
    EXPECT_TRUE(NSServer::getNowDesk()->m_strDeskID.isEmpty()) << "the next party's table";
    dismissAlerts();
}

// A join whose answer was lost: asked again under its number, the server
// answers that it joined, and the tablet says so.
TEST_F(TableJobsOnServer, AJoinWhoseAnswerIsLostIsDoneWhenTheServerJoined) {
    const QString bill = desk->m_strConsumeID;
    NSDeskClass free;
    free.m_strDeskID = free.m_strDeskName = freeTable();
    free.m_strLinesBill = QString("");
    std::atomic<int> joins{0};
    decide = [&](const QByteArray& r) {
        return r.contains("<param1>" + free.m_strDeskID.toUtf8()) && joins++ == 0 ? LoopbackRelay::Mode::DropReply
                                                                                  : LoopbackRelay::Mode::Pass;
    };
    EXPECT_EQ(TableJoin::run(free, QStringLiteral("2")), TableJoin::Outcome::Done);
    decide = nullptr;
    dismissAlerts();
    EXPECT_EQ(joins.load(), 2);
    EXPECT_EQ(billAt(free.m_strDeskID), bill);
    EXPECT_EQ(serverdb::value(server->dbPath(), "SELECT guests FROM bill WHERE id = ?", {bill}),
              QStringLiteral("4"))
        << "its guests joined once";
}

// A change a stop left under way, while another tablet moved the bill to a
// third table: at the start it is not finished into its target (whose order
// file would take the party's lines); the lines follow the bill.
TEST_F(TableJobsOnServer, AChangeIsFinishedAtStartOnlyWhenItsBillIsOpenAtItsTarget) {
    const QString from = desk->m_strDeskID, bill = desk->m_strConsumeID, target = freeTable();
    const QString elsewhere = serverdb::value(server->dbPath(),
                                              "SELECT id FROM desk WHERE bill_id IS NULL AND id <> ? AND id NOT IN "
                                              "(SELECT desk_id FROM reservation_desk) ORDER BY sort DESC LIMIT 1",
                                              {target});
    ASSERT_FALSE(elsewhere.isEmpty());
    orderUnsent({line("101", 1)});
    TableJobs::Job job;
    job.kind = TableJobs::Job::Change;
    job.deskId = job.deskName = from;
    job.bill = bill;
    job.targetId = job.targetName = target;
    ASSERT_TRUE(TableJobs::begin(job));
    ASSERT_EQ(otherMoves(from, bill, elsewhere), QString(""));

    NSServer::setNowDesk(std::make_shared<NSDeskClass>()); // the start
    ASSERT_TRUE(TableJobs::settle());
    dismissAlerts();
    EXPECT_FALSE(TableJobs::anyUnderWay());
    EXPECT_TRUE(savedAt(target).isEmpty()) << "not the target's";
    EXPECT_TRUE(savedAt(from).isEmpty());
    EXPECT_EQ(savedAt(elsewhere), QStringList{QStringLiteral("101")}) << "with its party";
    NSServer::delSaveDish(elsewhere);
}

// An import stopped once its request left (the server opened the table and
// marked the reservation arrived): the next start asks it again under its
// number, waiter and the bill it read, the server answers what it did, and
// the dishes land on their table once, the waiter told; stopped before any
// of its files after the first, whatever the files then held. The other
// tablet no longer finds the reservation, and its import is refused.
TEST_F(TableJobsOnServer, AnImportStoppedAfterItsRequestLeftIsFinishedAtTheNextStart) {
    const QString reservation = QStringLiteral("Y6401"), table = freeTable();
    ASSERT_TRUE(book(reservation));
    const QString folder = NSServer::getDataPath();
    const QString orderPath = NSServer::deskFilePath(table), importsPath = ReservationImports::pathIn(folder);
    struct Stop {
        QString before;
        QByteArray orderFile, imports;
    };
    QList<Stop> stops;
    OfflineOrderFile::setBeforeSave([&](const QString& path, const QByteArray&) {
        if (path == orderPath || path == importsPath)
            stops << Stop{QFileInfo(path).fileName(), testutil::readFile(orderPath), testutil::readFile(importsPath)};
    });
    auto target = std::make_shared<NSDeskClass>();
    target->m_strDeskID = target->m_strDeskName = table;
    target->m_strConsumeID = reservation;
    auto record = std::make_shared<NSYuDingClass>();
    ASSERT_TRUE(NSServer().XYuDingInfo2(*target, *record));
    ReservationImports::Entry entry;
    entry.listed.m_strOrderid = reservation;
    entry.deskId = entry.deskName = table;
    const DeskPtr current = NSServer::getNowDesk();
    ASSERT_EQ(ReservationImport::run(target, *record, entry), ReservationImport::Outcome::Done);
    OfflineOrderFile::setBeforeSave({});
    NSServer::setNowDesk(current);
    const QString bill = billAt(table);
    ASSERT_FALSE(bill.isEmpty());
    ASSERT_GE(stops.size(), 4);
    ASSERT_EQ(stops.first().before, QStringLiteral("RESERVATION.IMPORTS")) << "kept before the request left";
    // The entry's removal is the last write.
    stops << Stop{QStringLiteral("the entry's removal"), testutil::readFile(orderPath), stops.last().imports};

    const auto restore = [](const QString& path, const QByteArray& bytes) {
        if (bytes.isEmpty())
            QFile::remove(path);
        else
            ASSERT_TRUE(testutil::writeFile(path, bytes));
    };
    const QStringList reserved{QStringLiteral("201"), QStringLiteral("301")};
    const QString told = TextUtil::formatArgs(words("yudresumed"), reservation, table);
    ASSERT_TRUE(ReservationImports::entries(folder).isEmpty());
    for (int i = 1; i < stops.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "stopped before write " << i << " (" << qPrintable(stops[i].before) << ")");
        restore(orderPath, stops[i].orderFile);
        restore(importsPath, stops[i].imports);
        dismissAlerts();
        host.clear();
        const DeskPtr atStart = std::make_shared<NSDeskClass>();
        NSServer::setNowDesk(atStart); // the start
        NSServer::loadOutDesk();
        const bool left = !ReservationImports::entries(folder).isEmpty();
        EXPECT_TRUE(ReservationImport::finishUnfinished());
        EXPECT_TRUE(ReservationImports::entries(folder).isEmpty());
        EXPECT_EQ(savedAt(table), reserved) << "once";
        EXPECT_EQ(anAlertSays(told), left) << qPrintable((alertMessages() + host.alerts()).join(u'|'));
        EXPECT_EQ(billAt(table), bill);
        EXPECT_EQ(NSServer::getNowDesk(), atStart) << "the table current at the start stays current";
        // A second start finds nothing to do.
        EXPECT_TRUE(ReservationImport::finishUnfinished());
        EXPECT_EQ(savedAt(table), reserved);
    }
    EXPECT_TRUE(linesOf(bill).isEmpty()) << "the dishes wait unsent on the table, as after any import";

    // The other tablet: its search no longer lists the reservation, and an
    // import from a list it read before is refused, saying who has it.
    WireRequest query = otherCustom("yudquery", QString(""), QString(""), QString(""), QString(""));
    EXPECT_FALSE(other->exchange(query).contains(reservation.toUtf8()));
    WireRequest import = otherCustom("yudopen2", reservation, table, table, reservation);
    import.add("param3", bill);
    EXPECT_TRUE(otherSays(import).contains(QStringLiteral("已由另一台点菜机导入")));
    EXPECT_EQ(savedAt(table), reserved);
    NSServer::delSaveDish(table);
}

// An import kept for a waiter whose login the tablet no longer holds waits
// at the start (the search offers it); asked again and refused for that
// login, it is kept as well: the server looked at nothing else, and the
// dishes are still to come. (A repeat the server took is answered under any
// waiter's login of the tablet, never without one.)
TEST_F(TableJobsOnServer, AnImportWithoutItsWaitersLoginIsKeptForLater) {
    const QString reservation = QStringLiteral("Y6402"), table = freeTable();
    ASSERT_TRUE(book(reservation));
    // The first try never reaches the server.
    decide = [](const QByteArray& request) {
        return request.contains("<caip") ? LoopbackRelay::Mode::DropRequest : LoopbackRelay::Mode::Pass;
    };
    auto target = std::make_shared<NSDeskClass>();
    target->m_strDeskID = target->m_strDeskName = table;
    target->m_strConsumeID = reservation;
    auto record = std::make_shared<NSYuDingClass>();
    ASSERT_TRUE(NSServer().XYuDingInfo2(*target, *record));
    ReservationImports::Entry entry;
    entry.listed.m_strOrderid = reservation;
    entry.deskId = entry.deskName = table;
    const DeskPtr current = NSServer::getNowDesk();
    ASSERT_EQ(ReservationImport::run(target, *record, entry), ReservationImport::Outcome::Failed);
    decide = [](const QByteArray&) { return LoopbackRelay::Mode::Pass; };
    dismissAlerts();
    ASSERT_EQ(ReservationImports::entries(dataPath()).size(), 1);

    // The server ended the waiter's session: the start leaves it.
    ASSERT_TRUE(serverdb::exec(server->dbPath(),
                               QStringLiteral("DELETE FROM session WHERE terminal = '%1'")
                                   .arg(NSServer::getMacAdr())
                                   .toUtf8()
                                   .constData()));
    WaiterSessions::end(QStringLiteral("1001"));
    EXPECT_FALSE(ReservationImport::finishUnfinished());
    EXPECT_EQ(ReservationImports::entries(dataPath()).size(), 1);
    EXPECT_TRUE(savedAt(table).isEmpty());
    // Asked from the search while the tablet still sends the old session.
    WaiterSessions::keep(QStringLiteral("1001"), QStringLiteral("gone"));
    EXPECT_EQ(ReservationImport::run(target, *record, entry), ReservationImport::Outcome::Failed);
    dismissAlerts();
    EXPECT_EQ(ReservationImports::entries(dataPath()).size(), 1) << "refused for the login: kept";
    EXPECT_TRUE(savedAt(table).isEmpty());

    // Logged in again, the next start finishes it.
    serversteps::logIn("1001", QString::fromUtf8("张敏"));
    NSServer::setNowDesk(current);
    EXPECT_TRUE(ReservationImport::finishUnfinished());
    EXPECT_EQ(savedAt(table), (QStringList{QStringLiteral("201"), QStringLiteral("301")}));
    EXPECT_TRUE(ReservationImports::entries(dataPath()).isEmpty());
    EXPECT_FALSE(billAt(table).isEmpty());
    NSServer::delSaveDish(table);
}

namespace {

// The files of the data folder a table change writes, by name.
QMap<QString, QByteArray> changeFiles(const QString& folder, const QStringList& tables) {
    QMap<QString, QByteArray> out;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files)) {
        const QString name = f.fileName();
        const bool ofTable = std::any_of(tables.begin(), tables.end(),
                                         [&](const QString& t) { return name.startsWith(t + QStringLiteral(".ATD")); });
        if (ofTable || name == TableJobs::fileName() || name == FilesTogether::noteName())
            out[name] = testutil::readFile(f.filePath());
    }
    return out;
}

// A line of the party on `bill` that followed it to `target` from a table of
// its joined bill, saved there.
bool keptAt(const QString& target, const QString& bill, const DishPtr& line) {
    NSDeskClass kept;
    kept.m_strDeskID = kept.m_strDeskName = target;
    kept.m_strLinesBill = bill;
    kept.m_DishList << line;
    kept.RenumberParentPos();
    return NSServer::saveTogether(NSServer::filesOf(kept));
}

// The table in use changed from `from` to `target`; with `stops`, the
// change's files as they stood before each save into the data folder.
TableChange::Outcome changeTo(const QString& from, const QString& target,
                              QList<QMap<QString, QByteArray>>* stops = nullptr) {
    const QString folder = NSServer::getDataPath();
    if (stops)
        OfflineOrderFile::setBeforeSave([=](const QString& path, const QByteArray&) {
            if (QFileInfo(path).absolutePath() == QFileInfo(folder).absoluteFilePath())
                *stops << changeFiles(folder, {from, target});
        });
    auto to = std::make_shared<NSDeskClass>();
    to->m_strDeskID = to->m_strDeskName = target;
    const TableChange::Outcome outcome = TableChange::run(*to);
    OfflineOrderFile::setBeforeSave({});
    return outcome;
}

// The data folder's files of the change between `tables` as they stood at
// `stop`; false when one could not be written.
bool putBack(const QString& folder, const QStringList& tables, const QMap<QString, QByteArray>& stop) {
    for (const QString& name : changeFiles(folder, tables).keys())
        QFile::remove(folder + u'/' + name);
    for (auto it = stop.cbegin(); it != stop.cend(); ++it)
        if (!testutil::writeFile(folder + u'/' + it.key(), it.value())) return false;
    return true;
}

void removeDamaged(const QString& folder) {
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        if (f.fileName().contains(QStringLiteral(".DAMAGED"))) {
            if (f.isDir()) QDir(f.filePath()).removeRecursively();
            else QFile::remove(f.filePath());
        }
}

} // namespace

// A table change stopped between its files whose note was then damaged: the
// note is kept aside and the waiter told, and the change settles by reading
// the server and the tables' files, never by swapping the lines again.
TEST_F(TableJobsOnServer, AChangeWhoseNoteCannotBeReadIsNeverSwappedAgain) {
    const QString from = desk->m_strDeskID, target = freeTable(), folder = NSServer::getDataPath();
    orderUnsent({line("101", 1)});
    QList<QMap<QString, QByteArray>> stops;
    ASSERT_EQ(changeTo(from, target, &stops), TableChange::Outcome::Done);
    dismissAlerts();
    ASSERT_EQ(savedAt(target), QStringList{QStringLiteral("101")});
    int damaged = 0;
    // The first stop is before the request left.
    for (int i = 1; i < stops.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "stopped before write " << i);
        ASSERT_TRUE(putBack(folder, {from, target}, stops[i]));
        const bool withNote = stops[i].contains(FilesTogether::noteName());
        if (withNote) {
            ++damaged;
            const QByteArray& note = stops[i][FilesTogether::noteName()];
            ASSERT_TRUE(testutil::writeFile(folder + u'/' + FilesTogether::noteName(), note.left(note.size() / 2)));
        }
        host.clear();
        NSServer::setNowDesk(std::make_shared<NSDeskClass>()); // the start
        NSServer::loadOutDesk();
        EXPECT_TRUE(TableJobs::settle());
        EXPECT_FALSE(TableJobs::anyUnderWay());
        EXPECT_EQ(savedAt(target), QStringList{QStringLiteral("101")}) << "once, at the party's table";
        EXPECT_TRUE(savedAt(from).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(folder + u'/' + FilesTogether::noteName()));
        EXPECT_EQ(QFileInfo::exists(folder + u'/' + FilesTogether::noteName() + QStringLiteral(".DAMAGED")), withNote)
            << "kept aside, not deleted";
        EXPECT_EQ(anAlertSays(TextUtil::formatArgs(words("filedamaged"), FilesTogether::noteName(),
                                                   FilesTogether::noteName() + QStringLiteral(".DAMAGED"))),
                  withNote);
        removeDamaged(folder);
    }
    EXPECT_GE(damaged, 1) << "a stop with the note written";
    NSServer::delSaveDish(target);
}

// The target of a table change already keeps unsent lines of the party (they
// followed it there while that table was one of its joined bill's). A change
// stopped before or while its files were written is finished at the start
// with the table left's lines at the target, each line once: they are never
// taken for copies of the target's.
TEST_F(TableJobsOnServer, AChangeFinishedAtTheStartAddsTheLeftTablesLinesToThoseTheTargetKeptForTheParty) {
    const QString from = desk->m_strDeskID, target = freeTable(), folder = NSServer::getDataPath();
    ASSERT_TRUE(keptAt(target, desk->m_strConsumeID, line("102", 1)));
    orderUnsent({line("101", 1)});
    QList<QMap<QString, QByteArray>> stops;
    ASSERT_EQ(changeTo(from, target, &stops), TableChange::Outcome::Done);
    dismissAlerts();
    // The first stop is before the request left.
    ASSERT_GE(stops.size(), 2);
    for (int i = 1; i < stops.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "stopped before write " << i);
        ASSERT_TRUE(putBack(folder, {from, target}, stops[i]));
        host.clear();
        NSServer::setNowDesk(std::make_shared<NSDeskClass>()); // the start
        NSServer::loadOutDesk();
        EXPECT_TRUE(TableJobs::settle());
        EXPECT_FALSE(TableJobs::anyUnderWay());
        // Lines the note's writes left at the table the party left follow it
        // at the next read of that table; none is dropped or kept twice.
        QStringList kept = savedAt(from) + savedAt(target);
        kept.sort();
        EXPECT_EQ(kept, (QStringList{QStringLiteral("101"), QStringLiteral("102")})) << "each line once";
        EXPECT_TRUE(savedAt(target).contains(QStringLiteral("101"))) << "the party's line at its table";
        dismissAlerts();
    }
    NSServer::delSaveDish(target);
}

// A change of the table in use brings along the party's lines the target
// kept (they followed the party there from a table of its joined bill): the
// waiter sees them at the party's new table, not at the table it left.
TEST_F(TableJobsOnServer, AChangeBringsAlongTheLinesTheTargetKeptForTheParty) {
    const QString from = desk->m_strDeskID, target = freeTable();
    ASSERT_TRUE(keptAt(target, desk->m_strConsumeID, line("102", 1)));
    orderUnsent({line("101", 1)});
    ASSERT_EQ(changeTo(from, target), TableChange::Outcome::Done);
    dismissAlerts();
    QStringList shown;
    for (const DishPtr& l : NSServer::getNowDesk()->m_DishList) shown << l->m_strCaipID();
    shown.sort();
    EXPECT_EQ(NSServer::getNowDesk()->m_strDeskID, target);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("101"), QStringLiteral("102")}));
    QStringList saved = savedAt(target);
    saved.sort();
    EXPECT_EQ(saved, shown) << "the party's table keeps both";
    EXPECT_TRUE(savedAt(from).isEmpty()) << "nothing of the party at the table it left";
    NSServer::delSaveDish(target);
}

// A change pressed again after every answer of the first was lost goes
// through as a repeat, and the first ends with it: settled later, once the
// next party sits at the table left, it would swap the tables again.
TEST_F(TableJobsOnServer, AChangePressedAgainIsNotMadeTwiceWhenTheFirstSettlesLater) {
    const QString from = desk->m_strDeskID, bill = desk->m_strConsumeID, target = freeTable();
    orderUnsent({line("101", 1)});
    decide = [](const QByteArray&) { return LoopbackRelay::Mode::DropReply; };
    EXPECT_EQ(changeTo(from, target), TableChange::Outcome::Unknown);
    decide = nullptr;
    relay->setMode(LoopbackRelay::Mode::Pass);
    dismissAlerts();
    ASSERT_EQ(billAt(target), bill) << "the server moved the bill";
    ASSERT_EQ(changeTo(from, target), TableChange::Outcome::Done);
    dismissAlerts();
    EXPECT_FALSE(TableJobs::anyUnderWay()) << "the first change ended with the second";
    EXPECT_EQ(savedAt(target), QStringList{QStringLiteral("101")});

    const QString next = otherOpens(from);
    ASSERT_FALSE(next.isEmpty());
    auto seated = std::make_shared<NSDeskClass>();
    seated->m_strDeskID = seated->m_strDeskName = from;
    ASSERT_TRUE(NSServer().XDeskDetail(*seated));
    NSServer::setNowDesk(seated);
    desk = seated;
    orderUnsent({line("102", 1)});

    EXPECT_TRUE(TableJobs::settle());
    dismissAlerts();
    EXPECT_EQ(NSServer::getNowDesk()->m_strDeskID, from);
    EXPECT_EQ(pendingOf(NSServer::getNowDesk()), QStringList{QStringLiteral("102")}) << "the next party's own";
    EXPECT_EQ(savedAt(from), QStringList{QStringLiteral("102")});
    EXPECT_EQ(NSServer::savedLinesBill(from), next);
    EXPECT_EQ(savedAt(target), QStringList{QStringLiteral("101")}) << "the first party's, at its bill's table";
    EXPECT_EQ(NSServer::savedLinesBill(target), bill);
    NSServer::delSaveDish(target);
    NSServer::delSaveDish(from);
}

// A journal that cannot be read is kept aside with a word, and the jobs
// after it are recorded as usual.
TEST_F(TableJobsOnServer, AJournalThatCannotBeReadIsKeptAsideAndToldOf) {
    const QString folder = NSServer::getDataPath(), journal = folder + u'/' + TableJobs::fileName();
    TableJobs::Job job;
    job.kind = TableJobs::Job::Clear;
    job.deskId = job.deskName = desk->m_strDeskID;
    job.bill = desk->m_strConsumeID;
    job.request = QStringLiteral("7");
    const QByteArray whole = TableJobs::write({job});
    const struct {
        const char* name;
        std::function<void()> damage;
    } cases[] = {
        {"cut short", [&] { ASSERT_TRUE(testutil::writeFile(journal, whole.left(whole.size() - 12))); }},
        {"garbage", [&] { ASSERT_TRUE(testutil::writeFile(journal, QByteArray("\x01\x02 not a journal", 17))); }},
        {"empty", [&] { ASSERT_TRUE(testutil::writeFile(journal, QByteArray())); }},
        {"a folder in its place", [&] { ASSERT_TRUE(QDir(folder).mkdir(TableJobs::fileName())); }},
    };
    const QString kept = TableJobs::fileName() + QStringLiteral(".DAMAGED");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.clear();
        c.damage();
        EXPECT_FALSE(TableJobs::anyUnderWay());
        EXPECT_FALSE(QFileInfo::exists(journal));
        EXPECT_TRUE(QFileInfo::exists(folder + u'/' + kept)) << "kept aside, not deleted";
        EXPECT_TRUE(anAlertSays(TextUtil::formatArgs(words("filedamaged"), TableJobs::fileName(), kept)));
        removeDamaged(folder);
    }
    // A clear after a folder took the journal's place records and does its job.
    ASSERT_TRUE(QDir(folder).mkdir(TableJobs::fileName()));
    EXPECT_EQ(TableClear::run(), TableClear::Outcome::Done);
    dismissAlerts();
    EXPECT_FALSE(TableJobs::anyUnderWay());
    EXPECT_EQ(billAt(desk->m_strDeskID), QString(""));
    removeDamaged(folder);
}

// An offline table's lines moved onto a server table whose file cannot be
// written: the move says so, and the lines stay on the offline table, in
// memory and in its file, never under both tables; once the file can be
// written they move once.
TEST_F(TableJobsOnServer, AnOfflineMoveThatCannotBeSavedFailsAndKeepsItsLinesOffline) {
    auto offline = std::make_shared<NSDeskClass>();
    offline->m_strDeskName = QStringLiteral("离线1");
    offline->m_DishList << line("101", 1);
    NSServer::getOutDesk()->append(offline);
    const QString tableFile = NSServer::deskFilePath(desk->m_strDeskID);
    QFile::remove(tableFile);
    ASSERT_TRUE(QDir().mkdir(tableFile)) << "a file that cannot be written";
    const auto offlineSaved = [] {
        QStringList out;
        for (const DeskPtr& d : OfflineOrderFile::read(testutil::readFile(NSServer::outDeskPath()),
                                                       OfflineOrderFile::Kind::OfflineTables))
            for (const DishPtr& l : d->m_DishList)
                out << l->m_strCaipID();
        return out;
    };

    EXPECT_FALSE(OfflineMove::run(offline, desk));
    EXPECT_TRUE(NSServer::getOutDesk()->contains(offline));
    EXPECT_EQ(pendingOf(offline), QStringList{QStringLiteral("101")});
    EXPECT_TRUE(pendingOf(desk).isEmpty());
    EXPECT_EQ(offlineSaved(), QStringList{QStringLiteral("101")});

    // A note left for the file that could not be written moves nothing later.
    ASSERT_TRUE(QDir().rmdir(tableFile));
    FilesTogether::finish(NSServer::getDataPath());
    EXPECT_TRUE(savedAt(desk->m_strDeskID).isEmpty());
    EXPECT_EQ(offlineSaved(), QStringList{QStringLiteral("101")});
    EXPECT_TRUE(OfflineMove::run(offline, desk));
    EXPECT_FALSE(NSServer::getOutDesk()->contains(offline));
    EXPECT_EQ(pendingOf(desk), QStringList{QStringLiteral("101")});
    EXPECT_EQ(savedAt(desk->m_strDeskID), QStringList{QStringLiteral("101")});
    EXPECT_TRUE(offlineSaved().isEmpty());
    desk->m_DishList.clear();
    NSServer::saveSelectDish();
}

// A job stopped after the server acted, while another tablet seated a new
// party at the table the job began at: the reading that settles it takes
// what became of the job's own bill, never the bill now at its table.
TEST_F(TableJobsOnServer, AJobSettledByReadingTakesItsOwnBillsFateNotTheNewPartysAtItsTable) {
    for (const TableJobs::Job::Kind kind : {TableJobs::Job::Clear, TableJobs::Job::Change}) {
        const bool change = kind == TableJobs::Job::Change;
        SCOPED_TRACE(change ? "a change" : "a clear");
        const QString table = desk->m_strDeskID, bill = desk->m_strConsumeID, target = freeTable();
        orderUnsent({line("101", 1)});
        TableJobs::Job job;
        job.kind = kind;
        job.deskId = job.deskName = table;
        job.bill = bill;
        if (change) job.targetId = job.targetName = target;
        job.request = RequestNumbers::nextText();
        ASSERT_TRUE(TableJobs::begin(job));
        NSDeskClass to;
        to.m_strDeskID = to.m_strDeskName = target;
        bool refused = false;
        ASSERT_TRUE(change ? NSServer().XDeskChange(to, &refused, job.request)
                           : NSServer().clearDesk(&refused, job.request));
        const QString seated = otherOpens(table, 3);
        ASSERT_FALSE(seated.isEmpty());

        NSServer::setNowDesk(std::make_shared<NSDeskClass>()); // the start
        ASSERT_TRUE(TableJobs::settle());
        EXPECT_FALSE(TableJobs::anyUnderWay());
        EXPECT_TRUE(savedAt(table).isEmpty()) << "nothing of the party waits for the new one";
        if (change) {
            EXPECT_EQ(savedAt(target), QStringList{QStringLiteral("101")}) << "the lines went with their party";
        } else {
            EXPECT_TRUE(
                anAlertSays(TextUtil::formatArgs(words("partyleft"), table, QString::fromUtf8("红烧肉"))))
                << qPrintable(alertMessages().join(u'|'));
        }
        dismissAlerts();
        NSServer::delSaveDish(table);
        NSServer::delSaveDish(target);
        freshTable();
    }
}

// A clear stopped after the server acted; another tablet seats a new party
// at the table and this tablet orders for it. Settled later, the clear takes
// only its own bill's lines: the file still names the new party, so its
// lines go with it should it move, and never to whoever sits down next.
TEST_F(TableJobsOnServer, AClearSettledLaterLeavesTheTableFileToThePartySeatedSince) {
    const QString table = desk->m_strDeskID, bill = desk->m_strConsumeID;
    TableJobs::Job job;
    job.kind = TableJobs::Job::Clear;
    job.deskId = job.deskName = table;
    job.bill = bill;
    job.request = RequestNumbers::nextText();
    ASSERT_TRUE(TableJobs::begin(job));
    bool refused = false;
    ASSERT_TRUE(NSServer().clearDesk(&refused, job.request));
    const QString seated = otherOpens(table, 3);
    ASSERT_FALSE(seated.isEmpty());
    const auto read = std::make_shared<NSDeskClass>();
    read->m_strDeskID = read->m_strDeskName = table;
    read->m_strLinesBill = read->m_strConsumeID = seated;
    read->m_DishList << line("102", 1);
    NSServer::saveSelectDish(read);
    ASSERT_EQ(NSServer::savedLinesBill(table), seated);

    NSServer::setNowDesk(std::make_shared<NSDeskClass>()); // the start
    ASSERT_TRUE(TableJobs::settle());
    EXPECT_FALSE(TableJobs::anyUnderWay());
    EXPECT_EQ(savedAt(table), QStringList{QStringLiteral("102")});
    EXPECT_EQ(NSServer::savedLinesBill(table), seated) << "the new party's lines";
    dismissAlerts();
    NSServer::delSaveDish(table);
    freshTable();
}

// A job that cannot be finished now (the file of the table its party is at
// cannot be written: the save's note keeps the lines for the next start)
// holds up none of the jobs after it.
TEST_F(TableJobsOnServer, SettlingGoesOnToEveryJobAfterOneThatCannotBeFinished) {
    const QString left = freeTable(), bill = desk->m_strConsumeID;
    DishPtr waiting = line("101", 1);
    SendRoad::newLine(*waiting);
    NSDeskClass from;
    from.m_strDeskID = from.m_strDeskName = left;
    const TableJobs::Job follow = TableJobs::follow(from, bill, {waiting});
    TableJobs::Job clear;
    clear.kind = TableJobs::Job::Clear;
    clear.deskId = clear.deskName = left;
    clear.bill = QString("");
    clear.request = RequestNumbers::nextText(); // never asked
    ASSERT_TRUE(TableJobs::begin(follow));
    ASSERT_TRUE(TableJobs::begin(clear));
    // A link into a folder that is not there: nothing to read (a folder or
    // garbage would be kept aside as damaged and written anew), and a save
    // cannot write through it.
    const QString tableFile = NSServer::deskFilePath(desk->m_strDeskID);
    QFile::remove(tableFile);
    ASSERT_TRUE(QFile::link(NSServer::getDataPath() + QStringLiteral("/missing/folder/x"), tableFile))
        << "a file that cannot be written";

    NSServer::setNowDesk(std::make_shared<NSDeskClass>()); // the start
    EXPECT_FALSE(TableJobs::settle());
    EXPECT_FALSE(TableJobs::jobs().contains(clear)) << "the job after it settled";

    ASSERT_TRUE(QFile::remove(tableFile));
    FilesTogether::finish(NSServer::getDataPath()); // the next start
    EXPECT_TRUE(TableJobs::settle());
    dismissAlerts();
    EXPECT_FALSE(TableJobs::anyUnderWay());
    EXPECT_EQ(savedAt(desk->m_strDeskID), QStringList{QStringLiteral("101")}) << "with its party, once";
    NSServer::delSaveDish(desk->m_strDeskID);
}

// After this tablet's clear the table's order file names no bill: a line
// ordered on the table, now free, belongs to the next party seated there
// (here by another tablet), not to the one that left.
TEST_F(TableJobsOnServer, AClearedTablesOrderFileNamesNoBillAfterwards) {
    const QString table = desk->m_strDeskID;
    orderUnsent({line("101", 1)});
    ASSERT_EQ(TableClear::run(), TableClear::Outcome::Done);
    dismissAlerts();
    EXPECT_EQ(NSServer::savedLinesBill(table), QString(""));

    // The clear left a fresh offline table current: the waiter chooses this one again.
    NSServer::setNowDesk(desk);
    orderUnsent({line("103", 1)});
    EXPECT_EQ(NSServer::savedLinesBill(table), QString(""));
    const QString seated = otherOpens(table, 2);
    ASSERT_FALSE(seated.isEmpty());
    ASSERT_TRUE(NSServer().XDeskDetail(*desk));
    EXPECT_FALSE(anAlertSays(QString::fromUtf8("宫保鸡丁"))) << qPrintable(alertMessages().join(u'|'));
    dismissAlerts();
    EXPECT_EQ(pendingOf(desk), QStringList{QStringLiteral("103")}) << "the new party's line";
    EXPECT_EQ(savedAt(table), QStringList{QStringLiteral("103")});
    desk->m_DishList.clear();
    NSServer::saveSelectDish();
}

// The offline tables file that cannot be written: the move writes nothing,
// so the lines are never under the server table and the offline one at once.
TEST_F(TableJobsOnServer, AnOfflineMoveWritesTheOfflineTablesWithTheTablesLinesOrNeither) {
    auto offline = std::make_shared<NSDeskClass>();
    offline->m_strDeskName = QStringLiteral("离线1");
    offline->m_DishList << line("101", 1);
    NSServer::getOutDesk()->append(offline);
    NSServer::saveOutDesk();
    const QString outFile = NSServer::outDeskPath();
    const QByteArray offlineBefore = testutil::readFile(outFile);
    ASSERT_TRUE(QFile::remove(outFile));
    ASSERT_TRUE(QDir().mkdir(outFile)) << "a file that cannot be written";

    EXPECT_FALSE(OfflineMove::run(offline, desk));
    EXPECT_TRUE(NSServer::getOutDesk()->contains(offline));
    EXPECT_EQ(pendingOf(offline), QStringList{QStringLiteral("101")});
    EXPECT_TRUE(pendingOf(desk).isEmpty());
    EXPECT_TRUE(savedAt(desk->m_strDeskID).isEmpty()) << "the lines stay where the offline file has them";

    ASSERT_TRUE(QDir().rmdir(outFile));
    ASSERT_TRUE(testutil::writeFile(outFile, offlineBefore));
    FilesTogether::finish(NSServer::getDataPath());
    EXPECT_TRUE(savedAt(desk->m_strDeskID).isEmpty());
    EXPECT_TRUE(OfflineMove::run(offline, desk));
    EXPECT_EQ(savedAt(desk->m_strDeskID), QStringList{QStringLiteral("101")});
    desk->m_DishList.clear();
    NSServer::saveSelectDish();
}

// A read of the table finds that another tablet moved the party: its unsent
// lines leave the table in the same save that gives them to the party's new
// table, so a stop right after the read finds them under one table only.
TEST_F(TableJobsOnServer, LinesThatFollowTheirPartyLeaveTheTableTheyLeft) {
    const QString from = desk->m_strDeskID, bill = desk->m_strConsumeID, to = freeTable();
    orderUnsent({line("101", 1), line("505", 2)});
    ASSERT_EQ(otherMoves(from, bill, to), QString(""));

    ASSERT_TRUE(NSServer().XDeskDetail(*desk));
    dismissAlerts();
    EXPECT_TRUE(pendingOf(desk).isEmpty());
    EXPECT_TRUE(savedAt(from).isEmpty()) << "not under the table left as well";
    EXPECT_EQ(savedAt(to), (QStringList{QStringLiteral("101"), QStringLiteral("505")}));
    NSServer::delSaveDish(to);
}

// A clear of a table this tablet read free (the party moved on) closes
// nothing and says so: it is not shown done, the lines ordered since stay
// with the table, and the party's bill stays open where it went.
TEST_F(TableJobsOnServer, AClearOfATableReadFreeIsRefusedOnTheTablet) {
    const QString table = desk->m_strDeskID, bill = desk->m_strLinesBill, to = freeTable();
    ASSERT_EQ(otherMoves(table, bill, to), QString(""));
    ASSERT_TRUE(NSServer().XDeskDetail(*desk));
    dismissAlerts();
    ASSERT_EQ(desk->m_strLinesBill, QString("")) << "read free";
    orderUnsent({line("103", 1)});

    EXPECT_EQ(TableClear::run(), TableClear::Outcome::Refused);
    EXPECT_TRUE(anAlertSays(TextUtil::formatArgs(words("clearfree"), desk->m_strDeskName)))
        << qPrintable(alertMessages().join(u'|'));
    dismissAlerts();
    EXPECT_EQ(NSServer::getNowDesk(), desk) << "no fresh offline table";
    EXPECT_EQ(billAt(to), bill);
    EXPECT_EQ(statusOf(bill), QStringLiteral("open"));
    EXPECT_EQ(savedAt(table), QStringList{QStringLiteral("103")});
    desk->m_DishList.clear();
    NSServer::saveSelectDish();
}

namespace {

// "dish quantity" of every line of a table's order file.
QStringList savedLinesAt(const QString& table) {
    QStringList out;
    for (const DeskPtr& d : OfflineOrderFile::read(testutil::readFile(NSServer::deskFilePath(table)),
                                                   OfflineOrderFile::Kind::TableOrder))
        for (const DishPtr& l : d->m_DishList)
            out << l->m_strCaipID() + u' ' + QString::number(double(l->m_fQuantity));
    return out;
}

} // namespace

// An import asked again after the back office edited the reservation (its
// dishes, guests and remark): the retry is the first try, sent as it was, so
// the server answers what it did. When it took the first try, the dishes of
// that try land on its bill once, whichever waiter is logged in when it is
// asked again (with none, the server answers nobody: it waits for a login);
// when the first try never reached it, the reservation the waiter confirmed
// is no longer the one booked: nothing is imported, the waiter is told, and
// importing it again brings what the server holds now.
TEST_F(TableJobsOnServer, AnImportAskedAgainAfterTheReservationWasEditedIsTheFirstTry) {
    enum class Retry { FromTheSearch, AtTheStart, ByAnotherWaiterAfterAStop, WithNoWaiterAfterAStop };
    const struct {
        const char* name;
        bool reached;
        Retry retry;
    } cases[] = {
        {"the answer lost, asked again from the search", true, Retry::FromTheSearch},
        {"the answer lost, finished at the next start", true, Retry::AtTheStart},
        {"the answer lost, a stop, another waiter asks from the search", true, Retry::ByAnotherWaiterAfterAStop},
        {"the answer lost, a stop, asked from the search with no waiter logged in, then after a login", true,
         Retry::WithNoWaiterAfterAStop},
        {"the request lost, asked again from the search", false, Retry::FromTheSearch},
        {"the request lost, finished at the next start", false, Retry::AtTheStart},
    };
    const QStringList booked{QStringLiteral("201 1"), QStringLiteral("301 2")};
    const QStringList edited{QStringLiteral("201 1"), QStringLiteral("301 3"), QStringLiteral("101 1")};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString reservation = QStringLiteral("Y65%1").arg(++n, 2, 10, QLatin1Char('0'));
        const QString table = freeTable();
        ASSERT_TRUE(book(reservation));
        const auto target = [&] {
            auto t = std::make_shared<NSDeskClass>();
            t->m_strDeskID = t->m_strDeskName = table;
            t->m_strConsumeID = reservation;
            return t;
        };
        // The search loads the reservation as the server holds it now.
        const auto loaded = [&](const DeskPtr& t) {
            auto r = std::make_shared<NSYuDingClass>();
            EXPECT_TRUE(NSServer().XYuDingInfo2(*t, *r));
            return r;
        };
        decide = [&](const QByteArray& request) {
            if (!request.contains("<caip")) return LoopbackRelay::Mode::Pass;
            return c.reached ? LoopbackRelay::Mode::DropReply : LoopbackRelay::Mode::DropRequest;
        };
        const DeskPtr current = NSServer::getNowDesk();
        ReservationImports::Entry entry;
        entry.listed.m_strOrderid = reservation;
        entry.deskId = entry.deskName = table;
        DeskPtr first = target();
        ASSERT_EQ(ReservationImport::run(first, *loaded(first), entry), ReservationImport::Outcome::Failed);
        decide = [](const QByteArray&) { return LoopbackRelay::Mode::Pass; };
        NSServer::setNowDesk(current);
        dismissAlerts();
        const QString bill = billAt(table);
        ASSERT_EQ(bill.isEmpty(), !c.reached);
        ASSERT_EQ(ReservationImports::entries(dataPath()).size(), 1);

        // The back office edits the booking: a dish more, another's quantity,
        // the guests and the remark.
        ASSERT_TRUE(serverdb::exec(
            server->dbPath(),
            QStringLiteral("UPDATE reservation_dish SET qty = 3 WHERE reservation_id = '%1' AND seq = 2; "
                           "INSERT INTO reservation_dish (reservation_id, seq, dish_id, qty, tastes, serve_type, "
                           "is_set, parent_seq) VALUES ('%1', 3, '101', 1, '', 0, 0, NULL); "
                           "UPDATE reservation SET guests = 6, remark = '改为六位' WHERE id = '%1'")
                .arg(reservation)
                .toUtf8()
                .constData()));

        bool finished = false;
        switch (c.retry) {
        case Retry::FromTheSearch: {
            const DeskPtr t = target();
            const ReservationImport::Outcome o =
                ReservationImport::run(t, *loaded(t), ReservationImports::entries(dataPath()).value(0));
            finished = o == ReservationImport::Outcome::Done;
            EXPECT_EQ(o, c.reached ? ReservationImport::Outcome::Done : ReservationImport::Outcome::Refused);
            break;
        }
        case Retry::AtTheStart:
            NSServer::setNowDesk(std::make_shared<NSDeskClass>());
            EXPECT_TRUE(ReservationImport::finishUnfinished());
            finished = savedAt(table).size() > 0;
            break;
        case Retry::ByAnotherWaiterAfterAStop:
        case Retry::WithNoWaiterAfterAStop: {
            // The stop took the waiter's login (no keyring); another waiter
            // logs in, or none, and it is asked for from the search.
            NSServer::getCredentialStore()->writeSecret(WaiterSessions::secretName(QStringLiteral("1001")), QString());
            WaiterSessions::reset();
            NSServer::setNowDesk(std::make_shared<NSDeskClass>());
            NSServer::setNowUser(std::make_shared<NSUserClass>());
            EXPECT_FALSE(ReservationImport::finishUnfinished()) << "it waits for the search";
            if (c.retry == Retry::WithNoWaiterAfterAStop) {
                const DeskPtr t = target();
                EXPECT_EQ(ReservationImport::run(t, *loaded(t), ReservationImports::entries(dataPath()).value(0)),
                          ReservationImport::Outcome::Failed)
                    << "no session of this tablet: the server tells nothing";
                ASSERT_EQ(ReservationImports::entries(dataPath()).size(), 1) << "kept for a login";
                dismissAlerts();
                NSServer::setNowDesk(std::make_shared<NSDeskClass>());
            }
            serversteps::logIn("1003", QString::fromUtf8("王芳"));
            const DeskPtr t = target();
            EXPECT_EQ(ReservationImport::run(t, *loaded(t), ReservationImports::entries(dataPath()).value(0)),
                      ReservationImport::Outcome::Done);
            finished = true;
            break;
        }
        }
        EXPECT_TRUE(ReservationImports::entries(dataPath()).isEmpty());
        if (c.reached) {
            EXPECT_TRUE(finished);
            EXPECT_EQ(savedLinesAt(table), booked) << "the dishes of the first try, once";
            EXPECT_EQ(billAt(table), bill) << "the bill the first try opened";
            EXPECT_EQ(serverdb::value(server->dbPath(), "SELECT count(*) FROM bill WHERE reservation_id = ?",
                                      {reservation}),
                      QStringLiteral("1"));
        } else {
            EXPECT_TRUE(anAlertSays(QStringLiteral("已修改"))) << qPrintable((alertMessages() + host.alerts()).join(u'|'));
            EXPECT_TRUE(savedAt(table).isEmpty()) << "none of the dishes the waiter confirmed";
            EXPECT_EQ(billAt(table), QString(""));
            EXPECT_EQ(serverdb::value(server->dbPath(), "SELECT status FROM reservation WHERE id = ?", {reservation}),
                      QStringLiteral("booked"));
            // Imported again from the search: what the server holds now.
            dismissAlerts();
            host.clear();
            const DeskPtr t = target();
            ReservationImports::Entry again;
            again.listed.m_strOrderid = reservation;
            again.deskId = again.deskName = table;
            EXPECT_EQ(ReservationImport::run(t, *loaded(t), again), ReservationImport::Outcome::Done);
            EXPECT_EQ(savedLinesAt(table), edited);
            EXPECT_FALSE(billAt(table).isEmpty());
        }
        dismissAlerts();
        host.clear();
        NSServer::delSaveDish(table);
        if (NSServer::getNowUser()->m_strUserID != QLatin1String("1001") || WaiterSessions::token("1001").isEmpty())
            serversteps::logIn("1001", QString::fromUtf8("张敏"));
        NSServer::setNowDesk(current);
    }
}
