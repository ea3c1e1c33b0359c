/*
 * Turns one page into another on a host widget and checks how each turn ends. Without a RealTime
 * object run() swaps the pages at once and returns null; with one alive it returns a running
 * PageTurn that lies over the host. In both modes the callback comes later from the event loop
 * with the turn's name and whether it ran to its end, and TurnEnds collects those calls in order.
 * A later turn on the same host, or the host's destruction, ends the running one with false.
 */
#include "Animator.h"
#include "PageTurn.h"
#include "PlatformTestUtil.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The callback writes through a bare this, so a TurnEnds has to outlive every turn it was given
// to, including the wait in which a late callback arrives.
struct TurnEnds {
    QList<QPair<QString, bool>> calls;
    Animator::Done callback() {
        return [this](const QString& name, bool finished) { calls.append({name, finished}); };
    }
};

// The label takes the host's size as it is now and does not follow later changes, so the host must
// be resized first. The host owns the label.
QLabel* page(QWidget* host, const QString& text, const QColor& colour) {
    auto* l = new QLabel(text, host);
    l->setObjectName(text);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("background: %1; color: white; font-size: 64px; font-weight: bold;")
                         .arg(colour.name()));
    l->setGeometry(host->rect());
    return l;
}

struct TurnHost {
    QWidget window;
    QLabel* one;
    QLabel* two;
    explicit TurnHost(QSize size = {1024, 748}) {
        window.resize(size);
        one = page(&window, QStringLiteral("第一页"), QColor(0xb0, 0x3a, 0x2e));
        two = page(&window, QStringLiteral("第二页"), QColor(0x2e, 0x6b, 0x8a));
        // Hidden explicitly before the window is shown; otherwise window.show() would bring up
        // both pages.
        two->hide();
        window.show();
    }
};

using platformtest::RealTime;

} // namespace

TEST(PageTurn, InstantTurnChangesAtOnceAndCallsBackOnceFromTheMainLoop) {
    TurnHost host;
    TurnEnds ends;
    // Null here means that nothing is left to run, not that the turn failed: the callback is still
    // due.
    EXPECT_EQ(PageTurn::run(&host.window, host.one, host.two, PageTurn::CurlUp, QStringLiteral("page"), nullptr,
                            ends.callback()),
              nullptr);
    EXPECT_TRUE(host.two->isVisible());
    EXPECT_FALSE(host.one->isVisible());
    EXPECT_TRUE(ends.calls.isEmpty()) << "never from inside run()";
    QTest::qWait(20);
    EXPECT_EQ(ends.calls, (QList<QPair<QString, bool>>{{QStringLiteral("page"), true}}));
}

TEST(PageTurn, RunsForItsDurationAndEndsOnceWithItsName) {
    RealTime realTime;
    TurnHost host;
    TurnEnds ends;
    QElapsedTimer clock;
    clock.start();
    // This form of run() takes a closure that changes the pages, in place of the two pages
    // themselves. It must have been carried out by the time run() returns, as the visibility check
    // below shows.
    PageTurn* turn = PageTurn::run(&host.window, PageTurn::CurlDown, QStringLiteral("showForm"),
                                   [&] {
                                       host.two->show();
                                       host.one->hide();
                                   },
                                   nullptr, ends.callback());
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(PageTurn::running(&host.window), turn);
    EXPECT_TRUE(turn->testAttribute(Qt::WA_TransparentForMouseEvents)) << "touches are the caller's choice";
    EXPECT_TRUE(host.two->isVisible()) << "the new page is in place beneath the turn";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ends.calls.isEmpty(); }, 60000));
    // The clock starts before run(), so it spans the whole turn. Ending up to 50 ms early is
    // tolerated; on the late side only the 60 s wait sets a limit, so a slow machine does not fail
    // here.
    EXPECT_GE(clock.elapsed(), PageTurn::kDurationMs - 50);
    QTest::qWait(50);
    EXPECT_EQ(ends.calls, (QList<QPair<QString, bool>>{{QStringLiteral("showForm"), true}}));
    EXPECT_EQ(PageTurn::running(&host.window), nullptr);
    EXPECT_EQ(PageTurn::runningCount(), 0);
}

TEST(PageTurn, ALaterTurnOrTheHostGoingAwayCutsItShort) {
    RealTime realTime;
    // Declared outside the block because the callback for "b" arrives after the host has been
    // destroyed.
    TurnEnds ends;
    {
        TurnHost host;
        PageTurn::run(&host.window, host.one, host.two, PageTurn::CurlUp, QStringLiteral("a"), nullptr,
                      ends.callback());
        PageTurn::run(&host.window, host.two, host.one, PageTurn::CurlDown, QStringLiteral("b"), nullptr,
                      ends.callback());
        EXPECT_EQ(PageTurn::runningCount(), 1);
    } // host destroyed while "b" runs
    QTest::qWait(50);
    EXPECT_EQ(ends.calls, (QList<QPair<QString, bool>>{{QStringLiteral("a"), false}, {QStringLiteral("b"), false}}));

    // A callback whose context has gone is dropped.
    TurnHost host;
    TurnEnds dropped;
    auto* context = new QObject;
    PageTurn* turn = PageTurn::run(&host.window, host.one, host.two, PageTurn::FlipFromRight, QStringLiteral("c"),
                                   context, dropped.callback());
    ASSERT_NE(turn, nullptr);
    // finish() only queues the callback. Deleting the context before the event loop runs must
    // therefore cancel the call.
    turn->finish();
    delete context;
    QTest::qWait(20);
    EXPECT_TRUE(dropped.calls.isEmpty());
}

TEST(PageTurn, ScreenshotsMidway) {
    RealTime realTime;
    const struct {
        PageTurn::Kind kind;
        const char* name;
    } kinds[] = {
        {PageTurn::CurlUp, "curl-up"}, {PageTurn::CurlDown, "curl-down"}, {PageTurn::FlipFromRight, "flip"}};
    for (const QSize size : {QSize(1024, 748), QSize(768, 1004)}) {
        for (const auto& k : kinds) {
            TurnHost host(size);
            TurnEnds ends;
            PageTurn* turn = PageTurn::run(&host.window, host.one, host.two, k.kind, QStringLiteral("page"), nullptr,
                                           ends.callback());
            ASSERT_NE(turn, nullptr);
            // Paused first, so that the running clock cannot move the turn on between setting the
            // progress and taking the picture.
            turn->pause();
            turn->setProgress(k.kind == PageTurn::FlipFromRight ? 0.3 : 0.5);
            // The first picture, for instance, is platform-pageturn-curl-up-landscape.png; with
            // two sizes and three kinds no name comes twice.
            const QString path =
                (testutil::screenshotDir() + QStringLiteral("/platform-pageturn-%1-%2.png"))
                    .arg(QLatin1String(k.name), size.width() > size.height() ? QStringLiteral("landscape")
                                                                             : QStringLiteral("portrait"));
            EXPECT_TRUE(host.window.grab().save(path));
            turn->finish();
            QTest::qWait(10);
            EXPECT_EQ(ends.calls.size(), 1);
        }
    }
}
