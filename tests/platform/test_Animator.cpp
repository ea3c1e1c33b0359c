/*
 * Checks when animated values change and how often, and with which result, the end callback runs.
 * Animations here are instant unless a test holds a RealTime, which must live until its waiting is
 * over. In both modes the target values can be read as soon as animate() returns, while the
 * callback comes later from the event loop, so each test has to run that loop before it looks at a
 * recorded end.
 */
#include "Animator.h"
#include "PlatformTestUtil.h"
#include "ViewProps.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The recorder keeps a pointer to this object, so an Ends must outlive the animations it was given
// to and must not be moved.
struct Ends {
    QStringList names;
    QList<bool> finished;
    Animator::Done recorder() {
        return [this](const QString& n, bool f) {
            names << n;
            finished << f;
        };
    }
};

using platformtest::RealTime;
using platformtest::waitFor;

} // namespace

TEST(Animator, InstantAnimationSetsValuesAtOnceAndCallsBackOnceFromTheMainLoop) {
    QWidget view;
    view.setGeometry(0, 0, 10, 10);
    Ends ends;
    Animator::animate(QStringLiteral("showM"), 300,
                      {Animator::alpha(&view, 0.0), Animator::frame(&view, QRect(5, 6, 70, 80))}, nullptr,
                      ends.recorder());
    EXPECT_EQ(ViewProps::alpha(&view), 0.0);
    EXPECT_EQ(view.geometry(), QRect(5, 6, 70, 80));
    EXPECT_TRUE(ends.names.isEmpty()) << "the end callback must not run inside animate()";
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ends.names, QStringList{QStringLiteral("showM")});
    EXPECT_EQ(ends.finished, QList<bool>{true});
}

TEST(Animator, AnimationWithoutViewsStillEnds) {
    Ends ends;
    // The null view leaves nothing to animate, but callers that continue in the callback still
    // need it to run.
    Animator::animate(QStringLiteral("empty"), 300, {Animator::alpha(nullptr, 1.0)}, nullptr, ends.recorder());
    QCoreApplication::processEvents();
    EXPECT_EQ(ends.names, QStringList{QStringLiteral("empty")});
}

TEST(Animator, CallbackDroppedWhenItsContextIsGone) {
    QWidget view;
    Ends ends;
    auto* context = new QObject;
    Animator::animate(QStringLiteral("x"), 0, {Animator::alpha(&view, 0.5)}, context, ends.recorder());
    // The callback is still queued at this point even with a duration of 0, so deleting the
    // context before the loop runs cancels it.
    delete context;
    QCoreApplication::processEvents();
    EXPECT_TRUE(ends.names.isEmpty());
}

TEST(Animator, ModelValueIsTheTargetWhileTheScreenStillMoves) {
    RealTime real;
    QWidget screen;
    screen.resize(200, 200);
    QWidget& view = *new QWidget(&screen);
    view.setGeometry(0, 0, 10, 10);
    screen.show();
    Ends ends;
    Animator::animate(QStringLiteral("move"), 200,
                      {Animator::frame(&view, QRect(100, 0, 10, 10)), Animator::alpha(&view, 0.0)}, nullptr,
                      ends.recorder());
    // Read before any event is processed: frameOf() answers with the target, not with the position
    // on screen.
    EXPECT_EQ(Animator::frameOf(&view), QRect(100, 0, 10, 10));
    EXPECT_EQ(ViewProps::alpha(&view), 0.0);
    EXPECT_TRUE(Animator::isAnimating(&view));
    // Alpha 0 takes no touches from the start, as the readers see it.
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    // The 60000 ms are only a ceiling for slow machines; the wait ends as soon as the callback has
    // run.
    ASSERT_TRUE(waitFor([&] { return !ends.names.isEmpty(); }, 60000));
    EXPECT_EQ(ends.finished, QList<bool>{true});
    EXPECT_EQ(view.geometry(), QRect(100, 0, 10, 10));
    EXPECT_FALSE(Animator::isAnimating(&view));
}

TEST(Animator, LaterAnimationOfTheSamePropertyEndsTheFirstUnfinished) {
    RealTime real;
    QWidget view;
    view.show();
    Ends ends;
    Animator::animate(QStringLiteral("in"), 400, {Animator::alpha(&view, 1.0)}, nullptr, ends.recorder());
    Animator::animate(QStringLiteral("out"), 50, {Animator::alpha(&view, 0.0)}, nullptr, ends.recorder());
    ASSERT_TRUE(waitFor([&] { return ends.names.size() == 2; }, 60000));
    EXPECT_EQ(ends.names, (QStringList{QStringLiteral("in"), QStringLiteral("out")}));
    // Starting "out" cuts "in" short, so "in" is reported first and as unfinished, although its
    // 400 ms are far from over.
    EXPECT_EQ(ends.finished, (QList<bool>{false, true}));
    QTest::qWait(50);
    EXPECT_EQ(ends.names.size(), 2) << "each end callback runs exactly once";
}

TEST(Animator, DestroyedViewEndsItsAnimationUnfinished) {
    RealTime real;
    auto* view = new QWidget;
    view->show();
    Ends ends;
    Animator::animate(QStringLiteral("gone"), 500, {Animator::frame(view, QRect(0, 0, 50, 50))}, nullptr,
                      ends.recorder());
    // Deleted in mid-animation: the end must still be reported, as false, and nothing may stay in
    // the running count.
    delete view;
    ASSERT_TRUE(waitFor([&] { return !ends.names.isEmpty(); }, 60000));
    EXPECT_EQ(ends.finished, QList<bool>{false});
    EXPECT_EQ(Animator::runningCount(), 0);
}
