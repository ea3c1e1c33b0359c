#include "RequestNumbers.h"

#include "ChangingRequests.h"
#include "NSServer.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <mutex>

namespace RequestNumbers {
namespace {

constexpr qint64 kBlock = 64;

std::mutex g_mutex;
QString g_folder;
qint64 g_next = 0, g_end = 0;
// The highest number this process gave: a start within the clock's
// millisecond of the last one, with its file lost or older, stays past it.
qint64 g_given = 0;

qint64 stored(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    bool ok = false;
    const qint64 n = f.read(32).trimmed().toLongLong(&ok);
    // Beyond any number ever given: damage, not a block's end.
    return ok && n > 0 && n <= ChangingRequests::kLargestNumber ? n : 0;
}

} // namespace

QString fileName() { return QStringLiteral("REQUEST.NUMBER"); }

qint64 next() {
    const std::lock_guard lock(g_mutex);
    const QString folder = NSServer::getDataPath();
    if (folder.isEmpty()) return 0;
    if (folder != g_folder) {
        g_folder = folder;
        g_next = g_end = 0;
    }
    if (g_next == 0 || g_next >= g_end) {
        const QString path = folder + u'/' + fileName();
        const qint64 start =
            std::max({stored(path), QDateTime::currentMSecsSinceEpoch() * 1000, g_given + 1});
        // The server refuses a number beyond the largest: the request goes
        // without one.
        if (start + kBlock > ChangingRequests::kLargestNumber) return 0;
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray::number(start + kBlock) + '\n') < 0 || !f.commit())
            return 0;
        g_next = start;
        g_end = start + kBlock;
    }
    g_given = std::max(g_given, g_next);
    return g_next++;
}

QString nextText() {
    const qint64 n = next();
    return n ? QString::number(n) : QString();
}

void restart() {
    const std::lock_guard lock(g_mutex);
    g_next = g_end = 0;
}

} // namespace RequestNumbers
