// The pool's order: jobs start in list order on a bounded number of workers,
// outcomes come back in list order, and nothing starts after a failure.
#include "FileFetchPool.h"
#include "NSServer.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>

namespace {

class FileFetchPoolTest : public StateTest {};

TEST_F(FileFetchPoolTest, JobsRunOnAFewWorkersAndComeBackInListOrder) {
    constexpr qsizetype kJobs = 60;
    std::atomic<int> running{0}, mostRunning{0};
    QList<qsizetype> begun; // under the pool's lock
    std::atomic<bool> onCaller{false}, keepsOpen{true};
    QThread* const caller = QThread::currentThread();
    {
        FileFetchPool pool(
            kJobs, 4, NSTcpPacket::kGetFile, [&](qsizetype k) { begun << k; },
            [&](qsizetype k, NSTcpPacket& request, NSTcpNet&) {
                const int now = ++running;
                for (int most = mostRunning; now > most && !mostRunning.compare_exchange_weak(most, now);) {
                }
                if (QThread::currentThread() == caller) onCaller = true;
                // The first job waits for a second one to start beside it, so
                // jobs run at once however the machine schedules the workers
                // (a pool of one would end the wait by the deadline).
                for (const QDeadlineTimer gate(60000); k == 0 && running < 2 && !gate.hasExpired();)
                    QThread::usleep(200);
                // Every request asks the server to keep its connection.
                if (Xml::attr(Xml::root(request.sendDocument()), "dnt") != "0") keepsOpen = false;
                // Later jobs finish first now and then.
                QThread::usleep(k % 3 == 0 ? 2000 : 100);
                --running;
                return 0;
            });
        for (qsizetype k = 0; k < kJobs; ++k) ASSERT_EQ(pool.outcome(k), 0) << k;
    }
    QList<qsizetype> all;
    for (qsizetype k = 0; k < kJobs; ++k) all << k;
    EXPECT_EQ(begun, all);
    EXPECT_LE(mostRunning.load(), 4);
    EXPECT_GT(mostRunning.load(), 1);
    EXPECT_FALSE(onCaller);
    EXPECT_TRUE(keepsOpen);
    // The pool's own busy indicator, once, and none of each connection's.
    EXPECT_EQ(host.waitLogoShown(), 1);
    EXPECT_EQ(host.waitLogoReleased(), 1);
}

TEST_F(FileFetchPoolTest, NothingStartsAfterAFailureAndTheJobsBeforeItAllEnd) {
    constexpr qsizetype kJobs = 40, kFailing = 7;
    std::atomic<int> started{0};
    FileFetchPool pool(kJobs, 4, NSTcpPacket::kGetFile, {}, [&](qsizetype k, NSTcpPacket&, NSTcpNet&) {
        ++started;
        // The jobs before the failing one are slow: their outcomes still count.
        if (k < kFailing) QThread::usleep(3000);
        return k == kFailing ? 2 : 0;
    });
    for (qsizetype k = 0; k < kFailing; ++k) EXPECT_EQ(pool.outcome(k), 0) << k;
    EXPECT_EQ(pool.outcome(kFailing), 2);
    // A job that never started answers at once.
    EXPECT_EQ(pool.outcome(kJobs - 1), FileFetchPool::kNotRun);
    pool.stop();
    // Those running beside the failing one may end; none starts later.
    EXPECT_LE(started.load(), kFailing + 4);
}

TEST_F(FileFetchPoolTest, StopLetsTheRunningJobsEndAndStartsNoOther) {
    std::atomic<int> started{0};
    std::atomic<bool> release{false};
    FileFetchPool pool(100, 3, NSTcpPacket::kGetFile, {}, [&](qsizetype, NSTcpPacket&, NSTcpNet&) {
        ++started;
        while (!release) QThread::usleep(200);
        return 0;
    });
    while (started < 3) QThread::usleep(200);
    release = true;
    pool.stop();
    const int atStop = started;
    // Whatever had not started by then never does.
    EXPECT_EQ(pool.outcome(99), atStop == 100 ? 0 : FileFetchPool::kNotRun);
    EXPECT_EQ(started.load(), atStop);
}

TEST_F(FileFetchPoolTest, AnEmptyListStartsNoWorkerAndShowsNothing) {
    FileFetchPool pool(0, 4, NSTcpPacket::kGetFile, {}, [](qsizetype, NSTcpPacket&, NSTcpNet&) { return 0; });
    pool.stop();
    EXPECT_EQ(host.waitLogoShown(), 0);
}

} // namespace
