// How many answers the server keeps for each tablet's numbered requests.
#include "RequestOutcomes.h"
#include "Store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <thread>

namespace {

// A tablet's kept answers: its newest ones all, at most a block beyond them,
// and another tablet's untouched; trimmed whether its numbers count on by
// one or jump.
TEST(RequestOutcomeGrowth, ATabletKeepsItsNewestAndAtMostABlockMore) {
    QTemporaryDir dir;
    StorePool pool(dir.path() + QStringLiteral("/r.db"), false, 1);
    QString error;
    ASSERT_TRUE(pool.init(false, &error)) << error.toStdString();
    StorePool::Lease db = pool.acquire();
    const auto keep = [&](const char* terminal, qint64 number) {
        RequestOutcomes::Identity id;
        id.terminal = QString::fromLatin1(terminal);
        id.number = number;
        id.command = QStringLiteral("adddish");
        id.fingerprint = "f";
        RequestOutcomes::store(*db, id, "<ok/>", false, QStringLiteral("2026-12-17 01:00:00"));
    };
    const auto kept = [&](const char* terminal) {
        Stmt s = db->prepare("SELECT count(*), min(number), max(number) FROM request_outcome WHERE terminal = ?");
        s.args(QString::fromLatin1(terminal));
        s.step();
        return std::array<qint64, 3>{s.integer(0), s.integer(1), s.integer(2)};
    };
    constexpr qint64 keepN = RequestOutcomes::kKeepPerTablet, block = RequestOutcomes::kTrimBlock;
    db->exec("BEGIN");
    keep("other", 1);
    struct Road {
        const char* terminal;
        qint64 step;
    } roads[] = {{"by-one", 1}, {"by-three", 3}, {"by-a-block", block}, {"by-more", 2 * block + 1}};
    for (const Road& road : roads) {
        qint64 stored = 0;
        for (qint64 n = road.step; stored < keepN + 3 * block; n += road.step, ++stored) {
            keep(road.terminal, n);
            const auto [count, oldest, newest] = kept(road.terminal);
            ASSERT_EQ(newest, n) << road.terminal;
            // Every one of the newest answers is there, and nothing older than
            // a block's worth beyond them.
            ASSERT_GE(count, std::min(stored + 1, keepN)) << road.terminal << " at " << n;
            ASSERT_LE(count, keepN + block - 1) << road.terminal << " at " << n;
            ASSERT_EQ(count, (newest - oldest) / road.step + 1) << road.terminal << " at " << n;
        }
    }
    EXPECT_EQ(kept("other")[0], 1);
    db->exec("COMMIT");
}

} // namespace

// Kept answers go once they are older than their days, whatever else the
// store keeps, and on a thread that keeps storing from one day into the
// next (a kept connection's) as on a new one.
TEST(RequestOutcomeGrowth, AnswersAgeOutAfterTheirDays) {
    QTemporaryDir dir;
    StorePool pool(dir.path() + QStringLiteral("/r.db"), false, 1);
    QString error;
    ASSERT_TRUE(pool.init(false, &error)) << error.toStdString();
    StorePool::Lease db = pool.acquire();
    const auto keep = [&](const char* terminal, qint64 number, const char* at) {
        RequestOutcomes::Identity id;
        id.terminal = QString::fromLatin1(terminal);
        id.number = number;
        id.command = QStringLiteral("adddish");
        id.fingerprint = "f";
        RequestOutcomes::store(*db, id, "<ok/>", false, QString::fromLatin1(at));
    };
    const auto numbers = [&] {
        Stmt s = db->prepare("SELECT group_concat(terminal || number, ' ') FROM request_outcome ORDER BY terminal, number");
        return s.step() ? s.text(0) : QString();
    };
    static_assert(RequestOutcomes::kKeepDays == 2);
    keep("a", 1, "2026-12-01 10:00:00");
    keep("b", 1, "2026-12-02 09:00:00");
    keep("a", 2, "2026-12-03 09:59:59");
    EXPECT_EQ(numbers(), QStringLiteral("a1 a2 b1")) << "none older than two days yet";
    keep("a", 3, "2026-12-03 10:00:01");
    EXPECT_EQ(numbers(), QStringLiteral("a2 a3 b1"));
    keep("a", 4, "2026-12-04 09:00:01");
    EXPECT_EQ(numbers(), QStringLiteral("a2 a3 a4"));
    // Another thread, days later.
    std::thread([&] { keep("c", 1, "2026-12-09 00:00:00"); }).join();
    EXPECT_EQ(numbers(), QStringLiteral("c1"));
}
