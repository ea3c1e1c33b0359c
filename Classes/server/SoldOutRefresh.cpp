#include "SoldOutRefresh.h"

#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSServer.h"
#include "NSTcpNet.h"
#include "NSTcpPacket.h"
#include "ReplyParser.h"
#include "ScreenHost.h"
#include "SoldOutList.h"

#include <QCoreApplication>
#include <QStringEncoder>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// A list that does not come soon is asked for again at the next occasion.
constexpr int kConnectTimeoutMs = 2000;
constexpr int kMaxReplyTimeoutMs = 8000;
constexpr int kRetakeMs = 50;

// The worker touches nothing but its own request and connection, and hands
// its reply over under the lock, only while its generation is current: a
// stop (the end of the process, a reset) lets it finish on its own, unheard.
struct Worker {
    std::mutex lock;
    std::thread thread;
    std::atomic<bool> running{false};
    unsigned generation = 0; // changed on the main thread, under the lock
    ~Worker() {
        if (thread.joinable()) thread.detach();
    }
};

Worker& worker() {
    static Worker w;
    return w;
}

// The reply folded into the current menu database, and the screens told;
// a list asked for since (a table re-read's) stays, and nothing is redrawn.
bool takeOver(const QString& reply, quint64 asked) {
    QStringEncoder encode(NSServer::getEnc());
    NSDeskClass none;
    const auto db = NSServer::getCaipDB();
    const quint64 held = db ? db->m_SellOutAsked : 0;
    if (!ReplyParser::updateMenu(encode(reply), none, db.get(), asked)) return false;
    if (!db || db->m_SellOutAsked == held) return false;
    if (ScreenHost* host = NSServer::getRootController()) host->soldOutChanged();
    return true;
}

void finished(unsigned generation, quint64 asked, bool ok, const QString& reply) {
    Worker& w = worker();
    if (generation != w.generation) return;
    // An exchange keeps the main loop running under the screen that started
    // it (a row's button of a list, say): the marks are redrawn once it has
    // returned, not from under it.
    if (NSTcpPacket::isExchangeRunning()) {
        QTimer::singleShot(kRetakeMs, QCoreApplication::instance(),
                           [generation, asked, ok, reply] { finished(generation, asked, ok, reply); });
        return;
    }
    if (w.thread.joinable()) w.thread.join();
    w.running = false;
    if (ok) takeOver(reply, asked);
}

} // namespace

void SoldOutRefresh::request() {
    Worker& w = worker();
    // The reply comes back through the main loop.
    if (!QCoreApplication::instance() || w.running) return;
    if (w.thread.joinable()) w.thread.join();
    auto packet = std::make_unique<NSTcpPacket>(NSServer::link(), NSTcpPacket::kUpdateMenu);
    NSDeskClass none;
    if (!packet->setUpdateMenu(none)) return;
    packet->serialiseRequest();
    packet->setQuiet(true);
    packet->pinAddresses();
    // No longer than the settings allow a reply, nor long at all.
    const int replyMs = std::clamp(NSServer::getOutTime() * 1000, 1000, kMaxReplyTimeoutMs);
    w.running = true;
    const unsigned generation = w.generation;
    const quint64 asked = SoldOutList::ask();
    w.thread = std::thread([packet = std::move(packet), generation, asked, replyMs]() mutable {
        NSTcpNet tcp(NSServer::link());
        tcp.setShowsBusy(false);
        tcp.setTimeouts(kConnectTimeoutMs, replyMs);
        const bool ok = packet->exchangeOn(tcp, true);
        tcp.closeForBreak();
        const QString reply = packet->receiveMessage();
        packet.reset();
        Worker& w = worker();
        std::lock_guard<std::mutex> held(w.lock);
        if (generation != w.generation) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [generation, asked, ok, reply] { finished(generation, asked, ok, reply); }, Qt::QueuedConnection);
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
    {
        std::lock_guard<std::mutex> held(w.lock);
        ++w.generation;
    }
    // It may wait for its time-outs: it ends on its own, and says nothing.
    if (w.thread.joinable()) w.thread.detach();
    w.running = false;
}
