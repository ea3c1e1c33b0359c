#include "GroupCommit.h"

#include "Log.h"
#include "Store.h"

#include <sqlite3.h>

namespace {
// A bound on a group, so a steady stream of changes still gets flushed.
constexpr int kMaxGroup = 256;
// Failed groups remembered for the changes still to ask about them.
constexpr size_t kFailedKept = 1024;
} // namespace

GroupCommit::GroupCommit(std::unique_ptr<Db> writer) : m_db(std::move(writer)) {
    m_thread = std::thread([this] { run(); });
}

GroupCommit::~GroupCommit() {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_stop = true;
    }
    m_commit.notify_all();
    m_thread.join();
}

quint64 GroupCommit::enter() {
    std::unique_lock<std::mutex> lk(m_mutex);
    ++m_waiting;
    // A full group goes to the disk before anything more joins it.
    m_turn.wait(lk, [this] { return !m_busy && m_members < kMaxGroup; });
    --m_waiting;
    m_busy = true;
    if (!m_txnOpen) {
        lk.unlock();
        try {
            m_db->exec("BEGIN IMMEDIATE");
        } catch (...) {
            leave();
            throw;
        }
        lk.lock();
        m_txnOpen = true;
    }
    return m_group;
}

void GroupCommit::leave() {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_busy = false;
        ++m_members;
    }
    m_turn.notify_one();
    m_commit.notify_one();
}

void GroupCommit::abandonGroup(bool diskFull) {
    std::lock_guard<std::mutex> g(m_mutex);
    Log::line(QStringLiteral("store: a change ended the open transaction; its group of %1 is not stored").arg(m_members + 1));
    m_failed.emplace(m_group, diskFull);
    if (m_failed.size() > kFailedKept) m_failed.erase(m_failed.begin());
    m_decided = m_group++;
    m_txnOpen = false;
    m_members = 0;
    m_done.notify_all();
}

bool GroupCommit::awaitDurable(quint64 group, bool* diskFull) {
    std::unique_lock<std::mutex> lk(m_mutex);
    m_done.wait(lk, [&] { return m_decided >= group; });
    const auto failed = m_failed.find(group);
    if (diskFull) *diskFull = failed != m_failed.end() && failed->second;
    return failed == m_failed.end();
}

int GroupCommit::waitingChanges() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_waiting;
}

quint64 GroupCommit::lastDecidedGroup() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_decided;
}

void GroupCommit::run() {
    std::unique_lock<std::mutex> lk(m_mutex);
    for (;;) {
        // Every change queued for the connection joins first: the commit
        // waits for the queue to drain, or for the group to be full.
        m_commit.wait(lk, [this] {
            if (m_busy) return false;
            return m_stop || (m_members > 0 && (m_waiting == 0 || m_members >= kMaxGroup));
        });
        if (m_members == 0) {
            if (m_stop) break;
            continue;
        }
        m_busy = true;
        const quint64 group = m_group;
        const bool open = m_txnOpen;
        lk.unlock();
        bool ok = true, full = false;
        if (open) {
            try {
                m_db->exec("COMMIT");
            } catch (const DbError& e) {
                ok = false;
                full = e.diskFull();
                Log::line(QStringLiteral("store: commit failed: %1").arg(QString::fromStdString(e.what())));
                if (!sqlite3_get_autocommit(m_db->handle())) {
                    try {
                        m_db->exec("ROLLBACK");
                    } catch (const DbError&) {
                    }
                }
            }
        }
        lk.lock();
        if (!ok) {
            m_failed.emplace(group, full);
            if (m_failed.size() > kFailedKept) m_failed.erase(m_failed.begin());
        }
        m_decided = group;
        ++m_group;
        m_txnOpen = false;
        m_members = 0;
        m_busy = false;
        m_done.notify_all();
        m_turn.notify_all();
    }
}
