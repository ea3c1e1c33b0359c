#pragma once
// Helpers of the widget tests: waiting on the main loop and screenshots of
// a view as it looks now, saved by orientation into the build folder.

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

// Saves `view` as build/screenshots/<prefix>-<name>-<orientation>.png.
inline void shot(QWidget* view, const QString& prefix, const QString& name) {
    const QString dir = buildDir() + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    const QString orientation = NSServer::getIsHengB() ? QStringLiteral("landscape") : QStringLiteral("portrait");
    EXPECT_TRUE(view->grab().save(dir + QStringLiteral("/%1-%2-%3.png").arg(prefix, name, orientation)));
}

} // namespace testutil
