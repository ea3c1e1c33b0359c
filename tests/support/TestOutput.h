#pragma once
// Where tests leave what people look at after a run (screenshots, contact
// sheets, a fault run's trail): folders in the temporary folder ($TMPDIR,
// else /tmp), never the source or build tree. Screenshots go to
// $ORVEX_SCREENSHOTS when it is set (docs/building-and-testing.md).
// Header-only: the platform tests link no test support library.

#include <QDir>
#include <QString>
#include <QtGlobal>

namespace testutil {

// "<temporary folder>/orvex-<name>", made when missing.
inline QString keptOutputDir(const QString& name) {
    const QString dir = QDir::tempPath() + QStringLiteral("/orvex-") + name;
    QDir().mkpath(dir);
    return dir;
}

inline QString screenshotDir() {
    const QString chosen = qEnvironmentVariable("ORVEX_SCREENSHOTS");
    if (chosen.isEmpty()) return keptOutputDir(QStringLiteral("screenshots"));
    QDir().mkpath(chosen);
    return chosen;
}

} // namespace testutil
