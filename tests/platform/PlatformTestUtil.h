#pragma once
// Helpers of the platform widget tests: a finger (the left mouse button)
// dragged across a window, and screenshots into the build folder.

#include "Animator.h"
#include "TestOutput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace platformtest {

// Animations and turns run for their real durations while one lives; the
// rest of the tests keep them instant.
struct RealTime {
    RealTime() { Animator::setInstant(false); }
    ~RealTime() { Animator::setInstant(true); }
};

// Presses at `from` (in `view`), moves to `to` in `steps` moves, releases.
inline void drag(QWidget* view, QPoint from, QPoint to, int steps = 8, int msPerStep = 8) {
    QWindow* window = view->window()->windowHandle();
    const QPoint a = view->mapTo(view->window(), from);
    const QPoint b = view->mapTo(view->window(), to);
    QTest::mousePress(window, Qt::LeftButton, {}, a);
    for (int i = 1; i <= steps; ++i) {
        QTest::qWait(msPerStep);
        QTest::mouseMove(window, a + (b - a) * i / steps);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, b, msPerStep);
}

// Runs the main loop until `cond` holds or `ms` have passed; answers `cond`.
inline bool waitFor(const std::function<bool()>& cond, int ms) {
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms) QTest::qWait(5);
    return cond();
}

inline void click(QWidget* view, QPoint at) {
    QTest::mouseClick(view->window()->windowHandle(), Qt::LeftButton, {}, view->mapTo(view->window(), at));
}

// Saves `view` as platform-<name>.png among the screenshots (TestOutput.h).
inline void shot(QWidget* view, const QString& name) {
    EXPECT_TRUE(view->grab().save(testutil::screenshotDir() + QStringLiteral("/platform-%1.png").arg(name)));
}

} // namespace platformtest
