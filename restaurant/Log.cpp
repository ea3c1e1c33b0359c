/*
 * Writes each line, stamped with local time, to standard error in one locked and flushed write, so
 * threads' lines don't mix.
 */
#include "Log.h"

#include <QDateTime>

#include <cstdio>
#include <mutex>

namespace Log {

void line(const QString& text) {
    static std::mutex m;
    const QByteArray out =
        (QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + text + u'\n').toUtf8();
    std::lock_guard<std::mutex> g(m);
    std::fwrite(out.constData(), 1, size_t(out.size()), stderr);
    std::fflush(stderr);
}

} // namespace Log
