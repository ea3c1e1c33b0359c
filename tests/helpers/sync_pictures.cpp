// The terminal's picture download as a process of its own, for the tests that
// stop it with SIGKILL: sync_pictures DOCUMENTS-FOLDER PORT. Exit status 0
// when every picture is stored, 1 when the download stopped, 2 on bad usage.
#include "NSServer.h"

#include <QDir>
#include <QString>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sync_pictures DOCUMENTS-FOLDER PORT\n");
        return 2;
    }
    const QString doc = QString::fromLocal8Bit(argv[1]);
    NSServer::resetState();
    NSServer::setMacAdr(QStringLiteral("null"));
    NSServer::setDocPath(doc);
    NSServer::setTemPath(QDir::tempPath());
    NSServer::setDataPath(doc + QStringLiteral("/data"));
    NSServer::setCaippicPath(doc + QStringLiteral("/caippic"));
    NSServer::setSkinsPath(doc + QStringLiteral("/skins"));
    NSServer::setMediaPath(doc + QStringLiteral("/media"));
    NSServer::setIP(QStringLiteral("127.0.0.1"));
    NSServer::setPort(QString::fromLatin1(argv[2]).toInt());
    NSServer::setOutTime(30);
    NSServer::setWifiCheck([] { return true; });
    NSServer::createDir();
    return NSServer().ayncPic() ? 0 : 1;
}
