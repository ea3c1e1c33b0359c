// The terminal's picture download as a process of its own, for the tests that
// stop it with SIGKILL: sync_pictures DOCUMENTS-FOLDER PORT [HOLD-AT]. Exit
// status 0 when every picture is stored, 1 when the download stopped, 2 on
// bad usage. With HOLD-AT the download is held for good as it announces its
// HOLD-AT-th file: "held" goes to the standard output, and a test stopping
// the process then is sure to stop it in the middle.
#include "NSServer.h"
#include "ScreenHost.h"

#include <QDir>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

class HoldingHost : public ScreenHost {
public:
    explicit HoldingHost(int holdAt) : m_holdAt(holdAt) {}
    void showAyncStyle(const QString&) override {
        // The first notice is the list's, each later one a file's.
        if (++m_notices != m_holdAt + 1) return;
        std::fputs("held\n", stdout);
        std::fflush(stdout);
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
    void showWaitLogo() override {}
    void releaseWaitLogo() override {}
    void showAlert(const QString&, const QString&, const QString&) override {}
    bool playSoundFile(const QString&) override { return false; }
    void setIdleTimerDisabled(bool) override {}

private:
    const int m_holdAt;
    std::atomic<int> m_notices{0};
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: sync_pictures DOCUMENTS-FOLDER PORT [HOLD-AT]\n");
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
    std::unique_ptr<HoldingHost> host;
    if (argc == 4) {
        host = std::make_unique<HoldingHost>(QString::fromLatin1(argv[3]).toInt());
        NSServer::setRootController(host.get());
    }
    return NSServer().ayncPic() ? 0 : 1;
}
