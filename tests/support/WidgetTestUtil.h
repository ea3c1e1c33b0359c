#pragma once
// Helpers of the widget tests: waiting on the main loop and screenshots of
// a view as it looks now, saved by orientation among the screenshots
// (TestOutput.h).

#include "NSServer.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace testutil {

// Runs the main loop until `cond` holds or `ms` have passed; answers `cond`.
inline bool waitFor(const std::function<bool()>& cond, int ms) {
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms) QTest::qWait(5);
    return cond();
}

// Where `view` stands in `root`'s coordinates.
inline QRect frameIn(const QWidget* view, const QWidget* root) {
    return QRect(view->mapTo(root, QPoint(0, 0)), view->size());
}

// Checks, before a screenshot, that `view` is shown in `root` at `frame` for
// the orientation of the moment: a misplaced overlay fails instead of being
// saved as a picture that looks plausible.
inline void expectPlaced(const QWidget* view, const QWidget* root, const QRect& frame) {
    ASSERT_TRUE(view);
    ASSERT_TRUE(root->isAncestorOf(view)) << qPrintable(view->objectName()) << " is not in the root view";
    const char* orientation = NSServer::getIsHengB() ? "landscape" : "portrait";
    EXPECT_TRUE(view->isVisibleTo(root)) << qPrintable(view->objectName()) << " hidden in " << orientation;
    const QRect at = frameIn(view, root);
    EXPECT_EQ(at, frame) << qPrintable(view->objectName()) << " in " << orientation;
}

// The same for a view that is centred in `root`, `dy` points above the middle.
inline void expectCentred(const QWidget* view, const QWidget* root, QSize size, int dy = 0) {
    expectPlaced(view, root,
                 QRect(QPoint((root->width() - size.width()) / 2, (root->height() - size.height()) / 2 - dy), size));
}

// Saves `view` as <prefix>-<name>-<orientation>.png among the screenshots
// (TestOutput.h).
inline void shot(QWidget* view, const QString& prefix, const QString& name) {
    const QString dir = screenshotDir();
    const QString orientation = NSServer::getIsHengB() ? QStringLiteral("landscape") : QStringLiteral("portrait");
    EXPECT_TRUE(view->grab().save(dir + QStringLiteral("/%1-%2-%3.png").arg(prefix, name, orientation)));
}

} // namespace testutil
