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
