// Changes that arrive together share one commit: the test holds the writer
// connection, lets tablets queue behind it, then lets them go as one group.
#include "GroupCommit.h"
#include "Orders.h"
#include "RestaurantServer.h"
#include "WireClient.h"

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

// What a test waits for at most: a wake-up lost in the group commit fails
// the test instead of hanging it until ctest's limit.
constexpr auto kDeadline = std::chrono::minutes(2);

// Runs the body on a thread of its own and answers whether it ended within
// kDeadline. A body that did not is left behind with everything it holds
// (its own locals, nothing of the caller's), so nothing it still uses is
// destroyed under it.
bool endsInTime(std::function<void()> body) {
    struct Ended {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    auto ended = std::make_shared<Ended>();
    std::thread([ended, body = std::move(body)]() mutable {
        {
            const std::function<void()> run = std::move(body);
            run();
        }
        std::lock_guard<std::mutex> g(ended->m);
        ended->done = true;
        ended->cv.notify_all();
    }).detach();
    std::unique_lock<std::mutex> lk(ended->m);
    return ended->cv.wait_for(lk, kDeadline, [&] { return ended->done; });
}

// A gate a thread stops at until the test opens it; each side's wait is
// bounded by kDeadline.
class Gate {
public:
    // The waiting side: tells that it arrived, then waits to be let through.
    void stop() {
        std::unique_lock<std::mutex> lk(m_m);
        m_arrived = true;
        m_cv.notify_all();
        m_cv.wait_for(lk, kDeadline, [&] { return m_open; });
    }
    bool awaitArrival() {
        std::unique_lock<std::mutex> lk(m_m);
        return m_cv.wait_for(lk, kDeadline, [&] { return m_arrived; });
    }
    void open() {
        std::lock_guard<std::mutex> g(m_m);
        m_open = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_m;
    std::condition_variable m_cv;
    bool m_arrived = false, m_open = false;
};

// A store of one table t: a connection to read it and a writer connection
// whose flushes are left to the group commit.
void openTable(const QString& path, std::unique_ptr<Db>& reader, std::unique_ptr<Db>& writer) {
    QString error;
    reader = Db::open(path, true, &error);
    ASSERT_TRUE(reader) << qPrintable(error);
    reader->exec("CREATE TABLE t (v INTEGER)");
    writer = Db::open(path, true, &error, true);
    ASSERT_TRUE(writer) << qPrintable(error);
}

class GroupCommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ServerConfig config;
        config.address = QStringLiteral("127.0.0.1");
        config.port = 0;
        config.dbPath = dir.path() + QStringLiteral("/group.db");
        server = std::make_unique<RestaurantServer>(config);
        QString error;
        ASSERT_TRUE(server->start(&error)) << qPrintable(error);
    }

    QString value(const char* sql, qint64 arg) {
        StorePool::Lease db = server->store().acquire();
        Stmt s = db->prepare(sql);
        s.bind(1, arg);
        return s.step() ? s.text(0) : QString();
    }

    // A failed test may leave a connection thread asleep for good (a lost
    // wake-up): stopping the server would wait for it, so it is left running.
    void TearDown() override {
        if (HasFailure()) (void)server.release();
    }

    // Waits until n changes queue for the writer connection.
    bool queued(int n) { return server->store().writer().awaitWaitingChanges(n, kDeadline); }

    QTemporaryDir dir;
    std::unique_ptr<RestaurantServer> server;
};

TEST_F(GroupCommitTest, ARefusedRequestFailsAloneAndTheRestOfItsGroupIsStored) {
    const QString waiter = QStringLiteral("1001");
    WireClient first(server->port(), QStringLiteral("group-a"));
    ASSERT_EQ(first.login(waiter, QStringLiteral("1234")), 0);
    const QByteArray opened = first.exchange(openDeskRequest(first.uid(), QStringLiteral("A01"), 2, waiter));
    const QString bill = Xml::childText(replyData(XMLDocument(opened)), "consumeid");
    ASSERT_FALSE(bill.isEmpty()) << qPrintable(WireClient::describe(opened));
    ASSERT_FALSE(WireClient::isError(
        first.exchange(addDishRequest(first.uid(), QStringLiteral("A01"), bill, waiter, {OrderLine("1", "601")}))));
    const QString lineId = value("SELECT min(id) FROM line WHERE bill_id = ?", bill.toLongLong());
    ASSERT_FALSE(lineId.isEmpty());

    // Five orders and a return of five portions of the line that has one,
    // each with the login's session.
    std::vector<QByteArray> requests;
    for (int k = 0; k < 5; ++k)
        requests.push_back(first.withSession(addDishRequest(first.uid(), QStringLiteral("A01"), bill, waiter,
                                                            {OrderLine(QString::number(10 + k), "601")})
                                                 .bytes()));
    const int refused = 2;
    requests.insert(requests.begin() + refused,
                    first.withSession(delDishRequest(first.uid(), QStringLiteral("A01"), bill, waiter,
                                                     {{lineId, QStringLiteral("20"), QStringLiteral("601"),
                                                       QStringLiteral("-5"), QString()}})
                                          .bytes()));

    std::vector<QByteArray> replies(requests.size());
    std::vector<std::thread> tablets;
    quint64 group = 0;
    {
        WriteTxn hold(server->store());
        group = hold.group();
        for (size_t i = 0; i < requests.size(); ++i)
            tablets.emplace_back([&, i] { replies[i] = WireClient(server->port(), first.uid()).exchange(requests[i]); });
        EXPECT_TRUE(queued(int(requests.size())));
        // Reads never wait for the writer.
        const QByteArray table =
            WireClient(server->port(), first.uid()).exchange(updateMenuRequest(first.uid(), QStringLiteral("A01"), bill, waiter));
        EXPECT_FALSE(WireClient::isError(table));
        EXPECT_TRUE(table.contains("601"));
        for (const QByteArray& r : replies) EXPECT_TRUE(r.isEmpty());
        hold.commit();
    }
    for (std::thread& t : tablets) t.join();

    for (size_t i = 0; i < replies.size(); ++i) {
        ASSERT_FALSE(replies[i].isEmpty()) << i;
        if (int(i) == refused) {
            EXPECT_TRUE(WireClient::isError(replies[i]));
            EXPECT_TRUE(WireClient::describe(replies[i]).contains(QStringLiteral("超过剩余数量"))) << qPrintable(WireClient::describe(replies[i]));
        } else {
            EXPECT_FALSE(WireClient::isError(replies[i])) << i << qPrintable(WireClient::describe(replies[i]));
        }
    }
    // One commit for all of them, and every order but nothing of the return stored.
    EXPECT_EQ(server->store().writer().lastDecidedGroup(), group);
    EXPECT_EQ(value("SELECT count(*) FROM line WHERE bill_id = ?", bill.toLongLong()), "6");
    EXPECT_EQ(value("SELECT qty FROM line WHERE id = ?", lineId.toLongLong()).toDouble(), 1.0);
    EXPECT_EQ(value("SELECT count(*) FROM line_return WHERE line_id = ?", lineId.toLongLong()), "0");
}

// An order is decided on a snapshot before its turn at the writer: held
// between the two, another change meanwhile moves what it read, and in its
// turn it must be decided again on the store as it is then, never written
// as decided. A numbered order of one line each time (the tablet's own
// session), with what happens meanwhile and what the order must answer.
TEST_F(GroupCommitTest, AnOrderWhoseSnapshotMovedBeforeItsTurnIsDecidedAgain) {
    const QString waiter = QStringLiteral("1001");
    // A line number above any the demo restaurant's lines carry.
    const QString lineNumber = QStringLiteral("900001");
    struct Order {
        WireClient& tablet;
        QString desk, bill;
        QByteArray bytes; // numbered, with the tablet's session
    };
    struct Case {
        const char* name;
        // Runs while the order is held between its snapshot and its turn.
        std::function<void(const Order&)> meanwhile;
        // The order's reply and the lines it left under its line number.
        std::function<void(const Order&, const QByteArray& reply, const QString& lines)> check;
        bool moved = true;
        const char* dish = "601";
    };
    GroupCommit& writer = server->store().writer();
    std::vector<std::unique_ptr<WireClient>> clients;
    const auto tablet = [&](const QString& uid) -> WireClient& {
        clients.push_back(std::make_unique<WireClient>(server->port(), uid));
        EXPECT_EQ(clients.back()->login(waiter, QStringLiteral("1234")), 0) << qPrintable(uid);
        return *clients.back();
    };
    const auto open = [&](WireClient& c, const QString& desk) {
        const QByteArray opened = c.exchange(openDeskRequest(c.uid(), desk, 2, waiter));
        return Xml::childText(replyData(XMLDocument(opened)), "consumeid");
    };
    const auto order = [&](WireClient& c, const QString& desk, const QString& bill, const QString& uid,
                           const QString& number, const QString& dish = QStringLiteral("601"),
                           const QString& qty = QStringLiteral("1")) {
        WireRequest r = addDishRequest(c.uid(), desk, bill, waiter, {OrderLine(uid, dish, qty)});
        r.add("request", number);
        return c.withSession(r.bytes());
    };
    // Lines of the tablet under the order's line number, on any bill.
    const auto linesOf = [&](const QString& uid) {
        StorePool::Lease db = server->store().acquire();
        Stmt s = db->prepare("SELECT count(*) FROM line WHERE entered_by = ? AND terminal = ? AND uid_num = ?");
        s.args(waiter, uid, lineNumber.toLongLong());
        return s.step() ? s.text(0) : QString();
    };
    const auto refusal = [](const QByteArray& reply) {
        return WireClient::isError(reply) ? WireClient::describe(reply) : QString();
    };

    std::map<QString, QString> setup; // what a case's meanwhile needs, made before the order
    const Case cases[] = {
        {"the bill was cleared",
         [&](const Order& o) {
             WireRequest clear = WireRequest::typed(800013, o.tablet.uid());
             clear.set("waiterid", waiter);
             clear.set("deskid", o.desk);
             clear.set("consumeid", o.bill);
             EXPECT_EQ(refusal(o.tablet.exchange(clear)), QString());
         },
         [&](const Order& o, const QByteArray& reply, const QString& lines) {
             EXPECT_TRUE(refusal(reply).contains(QStringLiteral("已清台"))) << qPrintable(refusal(reply));
             EXPECT_EQ(lines, "0");
             // The refusal is the request's answer from now on.
             EXPECT_EQ(WireClient(server->port(), o.tablet.uid()).exchange(o.bytes), reply);
         }},
        {"another device under the tablet's identifier took the line number, on another table",
         [&](const Order&) {
             WireClient& other = *clients.at(std::stoul(setup.at("other").toStdString()));
             const QByteArray stored = other.exchange(
                 order(other, QStringLiteral("A08"), setup.at("otherBill"), lineNumber, QStringLiteral("7")));
             EXPECT_EQ(refusal(stored), QString());
         },
         [&](const Order&, const QByteArray& reply, const QString& lines) {
             EXPECT_TRUE(reply.contains("<taken uid=\"" + lineNumber.toLatin1() + "\"")) << reply.constData();
             EXPECT_EQ(lines, "1");
         }},
        {"the same request was carried out on another connection",
         [&](const Order& o) {
             setup["first"] = QString::fromUtf8(WireClient(server->port(), o.tablet.uid()).exchange(o.bytes));
             EXPECT_EQ(refusal(setup.at("first").toUtf8()), QString());
         },
         [&](const Order&, const QByteArray& reply, const QString& lines) {
             EXPECT_EQ(QString::fromUtf8(reply), setup.at("first"));
             EXPECT_EQ(lines, "1");
         }},
        {"a read of the request's fate found no answer",
         [&](const Order& o) {
             WireRequest read = updateMenuRequest(o.tablet.uid(), o.desk, o.bill, waiter);
             read.add("request", QStringLiteral("2"));
             const QByteArray heard = o.tablet.exchange(read);
             // The tablet has no answer kept yet that would make it "none".
             EXPECT_EQ(Xml::attr(Xml::child(replyData(XMLDocument(heard)), "outcome"), "state"), "unknown")
                 << heard.constData();
         },
         [&](const Order&, const QByteArray& reply, const QString& lines) {
             EXPECT_TRUE(refusal(reply).contains(QStringLiteral("未执行"))) << qPrintable(refusal(reply));
             EXPECT_EQ(lines, "0");
         }},
        {"another tablet ordered on the same bill",
         [&](const Order& o) {
             WireClient& other = *clients.at(std::stoul(setup.at("other").toStdString()));
             EXPECT_EQ(refusal(other.exchange(order(other, o.desk, o.bill, QStringLiteral("5"), QStringLiteral("8")))),
                       QString());
         },
         [&](const Order& o, const QByteArray& reply, const QString& lines) {
             EXPECT_EQ(refusal(reply), QString());
             EXPECT_EQ(lines, "1");
             // As if served one after the other: the other tablet's line, then this one's.
             EXPECT_EQ(value("SELECT group_concat(terminal, ' ') FROM (SELECT terminal FROM line WHERE bill_id = ? "
                             "ORDER BY id)",
                             o.bill.toLongLong()),
                       setup.at("otherUid") + " " + o.tablet.uid());
         }},
        {"another tablet took the last of the dish on the sold-out list, on another table",
         [&](const Order&) {
             WireClient& other = *clients.at(std::stoul(setup.at("other").toStdString()));
             EXPECT_EQ(refusal(other.exchange(order(other, QStringLiteral("A09"), setup.at("otherBill"),
                                                    QStringLiteral("5"), QStringLiteral("9"), QStringLiteral("102"),
                                                    QStringLiteral("5")))),
                       QString());
         },
         [&](const Order&, const QByteArray& reply, const QString& lines) {
             EXPECT_TRUE(refusal(reply).contains(QStringLiteral("已沽清"))) << qPrintable(refusal(reply));
             EXPECT_EQ(lines, "0");
             EXPECT_EQ(value("SELECT remaining FROM sellout WHERE dish_id = ?", 102), "0.0");
         },
         true, "102"},
        {"nothing", [](const Order&) {},
         [&](const Order& o, const QByteArray& reply, const QString& lines) {
             EXPECT_EQ(refusal(reply), QString());
             EXPECT_EQ(lines, "1");
             EXPECT_EQ(value("SELECT count(*) FROM line WHERE bill_id = ?", o.bill.toLongLong()), "1");
         },
         false},
    };

    int k = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++k;
        const QString uid = QStringLiteral("moved-%1").arg(k);
        const QString desk = QStringLiteral("A0%1").arg(k);
        WireClient& mine = tablet(uid);
        const QString bill = open(mine, desk);
        ASSERT_FALSE(bill.isEmpty());
        // Logins and openings touch everything: all made before the order.
        setup.clear();
        if (k == 2 || k == 5 || k == 6) {
            setup["otherUid"] = k == 2 ? uid : QStringLiteral("moved-other-%1").arg(k);
            tablet(setup.at("otherUid"));
            setup["other"] = QString::number(clients.size() - 1);
            if (k == 2) setup["otherBill"] = open(*clients.back(), QStringLiteral("A08"));
            if (k == 6) setup["otherBill"] = open(*clients.back(), QStringLiteral("A09"));
        }
        const Order o{mine, desk, bill,
                      order(mine, desk, bill, lineNumber, QStringLiteral("2"), QString::fromLatin1(c.dish))};

        Gate held;
        std::atomic<bool> armed{true};
        writer.setBeforeTurn([&] {
            if (armed.exchange(false)) held.stop();
        });
        const GroupCommit::Occupancy before = writer.occupancy();
        QByteArray reply;
        std::thread sent([&] { reply = WireClient(server->port(), uid).exchange(o.bytes); });
        ASSERT_TRUE(held.awaitArrival());
        c.meanwhile(o);
        const GroupCommit::Occupancy during = writer.occupancy();
        held.open();
        sent.join();
        writer.setBeforeTurn({});
        c.check(o, reply, linesOf(uid));
        // The order's own decision, made on the snapshot, was written or made again.
        const GroupCommit::Occupancy after = writer.occupancy();
        EXPECT_EQ(after.decidedAgain - during.decidedAgain, c.moved ? 1u : 0u);
        EXPECT_EQ(after.written - during.written, c.moved ? 0u : 1u);
        EXPECT_GE(during.written, before.written);
    }
}

// The flush that follows a group's commit is what its changes wait for: held
// at a gate here, it keeps them from being told durable, while the next
// group's changes already run on the writer connection; a failed flush fails
// its group alone.
TEST(GroupCommitFlush, TheNextGroupRunsWhileAGroupIsFlushedAndOnlyTheFlushMakesItDurable) {
    const auto body = [] {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/flush.db");
        std::unique_ptr<Db> setup, writer;
        ASSERT_NO_FATAL_FAILURE(openTable(path, setup, writer));

        std::mutex m;
        std::condition_variable cv;
        int flushesStarted = 0, flushesLet = 0;
        bool failNext = false;
        GroupCommit commits(std::move(writer), [&] {
            std::unique_lock<std::mutex> lk(m);
            const int mine = ++flushesStarted;
            cv.notify_all();
            cv.wait(lk, [&] { return flushesLet >= mine; });
            const bool ok = !failNext;
            failNext = false;
            return ok;
        });
        auto change = [&](int v) {
            const quint64 group = commits.enter();
            {
                // Done with before the commit takes the connection.
                Stmt s = commits.db().prepare("INSERT INTO t (v) VALUES (?)");
                s.bind(1, v).run();
            }
            commits.leave();
            return group;
        };
        auto awaitFlushStarted = [&](int n) {
            std::unique_lock<std::mutex> lk(m);
            cv.wait(lk, [&] { return flushesStarted >= n; });
        };
        auto letFlush = [&](bool fail = false) {
            std::lock_guard<std::mutex> g(m);
            failNext = fail;
            ++flushesLet;
            cv.notify_all();
        };

        const quint64 first = change(1);
        awaitFlushStarted(1);
        // Committed (another connection reads it) but not yet durable.
        {
            Stmt count = setup->prepare("SELECT count(*) FROM t");
            ASSERT_TRUE(count.step());
            EXPECT_EQ(count.integer(0), 1);
        }
        EXPECT_LT(commits.lastDecidedGroup(), first);
        auto firstDurable = std::async(std::launch::async, [&] { return commits.awaitDurable(first); });
        // The writer connection is free during the flush: a change of the next group runs.
        const quint64 second = change(2);
        EXPECT_GT(second, first);
        EXPECT_LT(commits.lastDecidedGroup(), first);

        letFlush();
        EXPECT_TRUE(firstDurable.get());
        EXPECT_EQ(commits.lastDecidedGroup(), first);

        // The second group's flush fails: its changes are told so, not the first's.
        awaitFlushStarted(2);
        letFlush(true);
        EXPECT_FALSE(commits.awaitDurable(second));
        EXPECT_TRUE(commits.awaitDurable(first));

        const quint64 third = change(3);
        awaitFlushStarted(3);
        letFlush();
        EXPECT_TRUE(commits.awaitDurable(third));
    };
    EXPECT_TRUE(endsInTime(body)) << "not done within the deadline";
}

// Changes queued behind a held connection join its group until the group is
// full (256 changes); the rest wait for that commit and form the next. Every
// one is woken in the end, whether let go by the change before it or by the
// commit.
TEST(GroupCommitFlush, AFullGroupCommitsAndTheChangesQueuedBehindItFormTheNext) {
    const auto body = [] {
        constexpr int kGroupBound = 256;
        constexpr int kChanges = kGroupBound + 60;
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/full.db");
        std::unique_ptr<Db> setup, writer;
        ASSERT_NO_FATAL_FAILURE(openTable(path, setup, writer));
        GroupCommit commits(std::move(writer), GroupCommit::walFlush(path));

        const quint64 first = commits.enter();
        std::vector<std::future<std::pair<quint64, bool>>> changes;
        for (int v = 0; v < kChanges; ++v)
            changes.push_back(std::async(std::launch::async, [&commits, v] {
                const quint64 group = commits.enter();
                {
                    // Done with before the connection goes to the next change.
                    Stmt s = commits.db().prepare("INSERT INTO t (v) VALUES (?)");
                    s.bind(1, v).run();
                }
                commits.leave();
                return std::make_pair(group, commits.awaitDurable(group));
            }));
        EXPECT_TRUE(commits.awaitWaitingChanges(kChanges, kDeadline));
        EXPECT_EQ(commits.waitingChanges(), kChanges);
        commits.leave();

        std::map<quint64, int> members;
        for (auto& c : changes) {
            const auto [group, durable] = c.get();
            EXPECT_TRUE(durable);
            ++members[group];
        }
        EXPECT_EQ(members[first] + 1, kGroupBound);
        for (const auto& [group, n] : members) EXPECT_GE(group, first);
        EXPECT_GT(members.size(), 1u);
        Stmt count = setup->prepare("SELECT count(*) FROM t");
        ASSERT_TRUE(count.step());
        EXPECT_EQ(count.integer(0), kChanges);
    };
    EXPECT_TRUE(endsInTime(body)) << "not done within the deadline";
}

// A thread on its way to sleep has let go of the mutex but not yet slept:
// what should wake it may come just then. Held there while the connection
// is given back, a change must still get it; held there while its group is
// decided, a waiter must still see the decision.
TEST(GroupCommitFlush, AWakeUpThatComesBeforeTheSleepIsNotLost) {
    const auto body = [] {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/pause.db");
        std::unique_ptr<Db> setup, writer;
        ASSERT_NO_FATAL_FAILURE(openTable(path, setup, writer));
        Gate flushGate, turnPause, decisionPause;
        std::atomic<bool> pauseTurn{true}, pauseDecision{true};
        GroupCommit commits(std::move(writer), [&] {
            flushGate.stop();
            return true;
        });
        commits.setBeforeSleep([&](GroupCommit::Sleep s) {
            if (s == GroupCommit::Sleep::ForTurn && pauseTurn.exchange(false)) turnPause.stop();
            if (s == GroupCommit::Sleep::ForDecision && pauseDecision.exchange(false)) decisionPause.stop();
        });
        auto insert = [&](int v) {
            Stmt s = commits.db().prepare("INSERT INTO t (v) VALUES (?)");
            s.bind(1, v).run();
        };

        // The connection is given back while the next change is held on its way to sleep.
        const quint64 group = commits.enter();
        auto next = std::async(std::launch::async, [&] {
            const quint64 joined = commits.enter();
            insert(2);
            commits.leave();
            return joined;
        });
        ASSERT_TRUE(turnPause.awaitArrival());
        insert(1);
        commits.leave();
        turnPause.open();
        EXPECT_EQ(next.get(), group);

        // The group is decided while a waiter for it is held on its way to sleep.
        auto durable = std::async(std::launch::async, [&] { return commits.awaitDurable(group); });
        ASSERT_TRUE(decisionPause.awaitArrival());
        ASSERT_TRUE(flushGate.awaitArrival());
        flushGate.open();
        // Decided now: asked from here, no sleep is needed.
        EXPECT_TRUE(commits.awaitDurable(group));
        decisionPause.open();
        EXPECT_TRUE(durable.get());

        Stmt count = setup->prepare("SELECT count(*) FROM t");
        ASSERT_TRUE(count.step());
        EXPECT_EQ(count.integer(0), 2);
    };
    EXPECT_TRUE(endsInTime(body)) << "a wake-up was lost: not done within the deadline";
}

// The flush of the real log: the store's commits reach the disk through it.
TEST(GroupCommitFlush, TheLogFlushFindsTheLogAndFailsWithoutOne) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/wal.db");
    QString error;
    std::unique_ptr<Db> db = Db::open(path, true, &error, true);
    ASSERT_TRUE(db) << qPrintable(error);
    db->exec("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1)");
    EXPECT_TRUE(GroupCommit::walFlush(path)());
    EXPECT_FALSE(GroupCommit::walFlush(dir.path() + QStringLiteral("/none.db"))());
}

} // namespace
