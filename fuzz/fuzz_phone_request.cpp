// A phone's request to the listener, over arbitrary bytes: the reply must be
// the error document, or an order file of the data folder and nothing else.
#include "NSIphoneLoadServer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    static const QString dataPath = [] {
        QDir(dir.path()).mkpath(QStringLiteral("data/a"));
        const auto put = [](const QString& path, const QByteArray& bytes) {
            QFile f(path);
            if (f.open(QIODevice::WriteOnly)) f.write(bytes);
        };
        put(dir.path() + QStringLiteral("/data/12.ATD"), "<quorvin><desk id=\"12\"/></quorvin>");
        put(dir.path() + QStringLiteral("/data/a/b.ATD"), "below");
        put(dir.path() + QStringLiteral("/x.ATD"), "outside");
        return dir.path() + QStringLiteral("/data");
    }();
    const QByteArray request(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto reply = NSIphoneLoadServer::replyForRequest(request, dataPath, QStringLiteral("null"));
    if (reply.isFile && reply.bytes != "<quorvin><desk id=\"12\"/></quorvin>") std::abort();
    if (!reply.isFile && !reply.bytes.isEmpty() && !reply.bytes.contains("<ackcommand>ipadload</ackcommand>"))
        std::abort();
    return 0;
}
