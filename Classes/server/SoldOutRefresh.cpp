#include "SoldOutRefresh.h"

#include "NSDeskClass.h"
#include "NSServer.h"
#include "NSTcpNet.h"
#include "NSTcpPacket.h"
#include "ReplyParser.h"
#include "ScreenHost.h"

#include <QCoreApplication>
#include <QStringEncoder>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Short enough that the end of the process never waits long for a network
// that does not answer; the list is asked for again at the next occasion.
constexpr int kConnectTimeoutMs = 2000;
constexpr int kReplyTimeoutMs = 8000;

struct Worker {
    std::thread thread;
    std::atomic<bool> running{false};
    // A reply of an earlier generation (before a stop) is dropped.
    std::atomic<unsigned> generation{0};
    ~Worker() {
        if (thread.joinable()) thread.join();
    }
};

Worker& worker() {
    static Worker w;
    return w;
}

// The reply folded into the current menu database, and the screens told.
bool takeOver(const QString& reply) {
    QStringEncoder encode(NSServer::getEnc());
    NSDeskClass none;
    if (!ReplyParser::updateMenu(encode(reply), none)) return false;
    if (ScreenHost* host = NSServer::getRootController()) host->soldOutChanged();
    return true;
}

void finished(unsigned generation, bool ok, const QString& reply) {
    Worker& w = worker();
    if (generation != w.generation) return;
    if (w.thread.joinable()) w.thread.join();
    w.running = false;
    if (ok) takeOver(reply);
}

} // namespace

void SoldOutRefresh::request() {
    Worker& w = worker();
    // The reply comes back through the main loop.
    if (!QCoreApplication::instance() || w.running) return;
    if (w.thread.joinable()) w.thread.join();
    auto packet = std::make_unique<NSTcpPacket>(NSTcpPacket::kUpdateMenu);
    NSDeskClass none;
    if (!packet->setUpdateMenu(none)) return;
    packet->serialiseRequest();
    packet->setQuiet(true);
    packet->pinAddresses();
    w.running = true;
    const unsigned generation = w.generation;
    w.thread = std::thread([packet = std::move(packet), generation]() mutable {
        NSTcpNet tcp;
        tcp.setShowsBusy(false);
        tcp.setTimeouts(kConnectTimeoutMs, kReplyTimeoutMs);
        const bool ok = packet->exchangeOn(tcp, true);
        tcp.closeForBreak();
        const QString reply = packet->receiveMessage();
        packet.reset();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [generation, ok, reply] { finished(generation, ok, reply); },
            Qt::QueuedConnection);
    });
}

bool SoldOutRefresh::now() {
    NSDeskClass none;
    if (!NSServer().XRefreshDishList(none)) return false;
    if (ScreenHost* host = NSServer::getRootController()) host->soldOutChanged();
    return true;
}

bool SoldOutRefresh::isRunning() { return worker().running; }

void SoldOutRefresh::stop() {
    Worker& w = worker();
    ++w.generation;
    if (w.thread.joinable()) w.thread.join();
    w.running = false;
}
