/*
 * Checks how work moves between the main thread and other threads. MainThread hands functions to
 * the main thread, queued when posted from elsewhere and direct when run() is called there, while
 * WorkerCall::run carries work out on another thread and holds its caller until it is done. The
 * tests decide when queued work may run by calling processEvents() or by waiting inside a call.
 * Polling loops give up after 60000 ms, so a broken wait ends in a failed check where the loop is
 * what blocks.
 */
#include "ActivityIndicator.h"
#include "MainThread.h"
#include "WorkerCall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace {

class PaintCounter : public QWidget {
public:
    // Atomic because the main thread counts up while the work on the other thread reads it.
    std::atomic<int> paints{0};

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace

TEST(MainThread, WorkFromAnotherThreadRunsOnTheMainThread) {
    QObject context;
    QThread* ranOn = nullptr;
    std::thread t([&] { MainThread::post(&context, [&] { ranOn = QThread::currentThread(); }); });
    // After the join the post has surely been made, but the main thread has not processed events
    // yet, so ranOn must still be null.
    t.join();
    EXPECT_EQ(ranOn, nullptr) << "queued, not run on the caller";
    QCoreApplication::processEvents();
    EXPECT_EQ(ranOn, QCoreApplication::instance()->thread());
}

TEST(MainThread, QueuedWorkDiesWithItsContext) {
    bool ran = false;
    auto* context = new QObject;
    std::thread t([&] { MainThread::post(context, [&] { ran = true; }); });
    t.join();
    // Deleted after the post and before any event is processed: the queued function must go with
    // its context and not run against a dead object.
    delete context;
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(MainThread, RunOnTheMainThreadIsImmediate) {
    QObject context;
    bool ran = false;
    MainThread::run(&context, [&] { ran = true; });
    // No events are processed in between, so a queued call would fail here.
    EXPECT_TRUE(ran);
}

TEST(WorkerCall, MainThreadKeepsPaintingWhileTheWorkRuns) {
    PaintCounter view;
    view.resize(100, 100);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ActivityIndicator wheel(&view);
    wheel.setGeometry(34, 34, 32, 32);
    wheel.show();
    wheel.startAnimating();
    QTimer repaint;
    // update() just asks for a repaint, so the count rises only if both timers and paint events
    // are handled during the call.
    QObject::connect(&repaint, &QTimer::timeout, &view, [&] { view.update(); });
    repaint.start(10);
    QCoreApplication::processEvents();

    const int paintsBefore = view.paints;
    const int stepsBefore = wheel.stepCount();
    QThread* workThread = nullptr;
    int paintsSeenByWork = 0;
    // The work waits until the screen has been repainted a few times and the
    // wheel has turned (or gives up): painting must go on while the caller is
    // blocked.
    WorkerCall::run([&] {
        workThread = QThread::currentThread();
        QElapsedTimer t;
        t.start();
        // Starting from 3 paints, for example, the loop goes on until there are 7 and the wheel
        // has made at least one step.
        while ((view.paints < paintsBefore + 4 || wheel.stepCount() <= stepsBefore) && t.elapsed() < 60000)
            sleepMs(10);
        sleepMs(300);
        // Sampled inside the work, so repaints that happen after the call returns cannot make the
        // check pass.
        paintsSeenByWork = view.paints;
    });
    EXPECT_NE(workThread, QCoreApplication::instance()->thread());
    EXPECT_GT(paintsSeenByWork, paintsBefore + 3) << "the screen was repainted during the call";
    EXPECT_GT(wheel.stepCount(), stepsBefore) << "the busy wheel kept turning";
}

TEST(WorkerCall, TouchesDuringTheCallAreSwallowed) {
    QPushButton button(QStringLiteral("send"));
    button.resize(100, 40);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    // A tap arrives while the call waits; the work ends once it has.
    std::atomic<bool> tapped{false};
    // Fires while the main thread is inside WorkerCall::run, so the click is made in the middle of
    // the wait. The flag is set after the click, which keeps the work from ending too early.
    QTimer::singleShot(50, &button, [&] {
        QTest::mouseClick(&button, Qt::LeftButton);
        tapped = true;
    });
    WorkerCall::run([&] {
        QElapsedTimer t;
        t.start();
        while (!tapped && t.elapsed() < 60000) sleepMs(10);
    });
    EXPECT_TRUE(tapped);
    // Gives a tap that was merely put off a chance to arrive; it must have been dropped.
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1) << "input works again after the call";
}

TEST(WorkerCall, ASecondCallDuringTheWaitRunsAfterTheFirst) {
    std::atomic<int> running{0};
    std::atomic<int> overlap{0};
    QStringList order;
    QMutex orderMutex;
    auto work = [&](const QString& name, int ms) {
        // name and ms are captured by value because the returned function outlives this call's
        // parameters.
        return [&, name, ms] {
            // With two works at once the second increment gives 2, which is recorded as an
            // overlap.
            if (++running > 1) ++overlap;
            {
                QMutexLocker l(&orderMutex);
                order << name + QStringLiteral(" start");
            }
            sleepMs(ms);
            {
                QMutexLocker l(&orderMutex);
                order << name + QStringLiteral(" end");
            }
            --running;
        };
    };
    bool nestedReturned = false;
    std::atomic<bool> timerFired{false};
    QTimer::singleShot(50, [&] {
        timerFired = true;
        // A call made from an event handler while the main thread already waits in the first call.
        // It must wait its turn and still return.
        WorkerCall::run(work(QStringLiteral("timer"), 50));
        nestedReturned = true;
    });
    // The first work lasts until the timer's call is waiting behind it.
    WorkerCall::run([&] {
        work(QStringLiteral("first"), 0)();
        QElapsedTimer t;
        t.start();
        while (!timerFired && t.elapsed() < 60000) sleepMs(10);
        // Leaves the timer's callback time to get from setting the flag into its own call, so that
        // a work started too early would show up before "first done".
        sleepMs(100);
        QMutexLocker l(&orderMutex);
        order << QStringLiteral("first done");
    });
    QElapsedTimer t;
    t.start();
    while (!nestedReturned && t.elapsed() < 60000) QTest::qWait(10);
    EXPECT_TRUE(nestedReturned);
    EXPECT_EQ(overlap, 0);
    EXPECT_TRUE(timerFired);
    EXPECT_EQ(order, (QStringList{QStringLiteral("first start"), QStringLiteral("first end"),
                                  QStringLiteral("first done"), QStringLiteral("timer start"),
                                  QStringLiteral("timer end")}));
}

TEST(WorkerCall, CallsFromTheWorkAndOtherThreadsDoNotDeadlock) {
    int inner = 0;
    // If the inner call queued behind the outer one, the work would wait for itself.
    WorkerCall::run([&] { WorkerCall::run([&] { ++inner; }); });
    std::thread other([&] { WorkerCall::run([&] { ++inner; }); });
    // The main thread handles no events while it joins, so a call from another thread must finish
    // without its help.
    other.join();
    EXPECT_EQ(inner, 2);
}

TEST(WorkerCall, ExceptionReachesTheCaller) {
    EXPECT_THROW(WorkerCall::run([] { throw std::runtime_error("lost"); }), std::runtime_error);
    // A failed call must also leave the count of waiting calls at zero, or later calls could be
    // held up by it.
    EXPECT_EQ(WorkerCall::waitingCount(), 0);
    bool ran = false;
    WorkerCall::run([&] { ran = true; });
    EXPECT_TRUE(ran) << "a failed call leaves the next one free to run";
}
