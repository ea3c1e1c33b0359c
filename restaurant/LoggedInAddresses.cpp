/*
 * Keeps the live house sessions in two maps that change together under one mutex: token hash to
 * address and last use, and address to its token hashes. load() fills them from the store, after
 * which add, touch and end follow single sessions. contains() goes from an address to its hashes
 * and tests their times, so an expired session stops counting even before prune() removes it.
 */
#include "LoggedInAddresses.h"

#include "Store.h"

#include <QDateTime>

void LoggedInAddresses::load(StorePool& pool, int idleSeconds) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Rows are gathered here first, so the statement and the lease are gone before the mutex is
    // taken.
    QList<std::pair<QString, Entry>> found;
    {
        StorePool::Lease db = pool.acquire();
        Stmt s = db->prepare("SELECT token_hash, address, last_used FROM session WHERE house = 1 AND last_used >= ?");
        s.bind(1, now - idleSeconds);
        while (s.step()) found.append({s.text(0), Entry{s.text(1), s.integer(2)}});
    }
    std::lock_guard<std::mutex> g(m_mutex);
    m_idle = idleSeconds;
    for (const auto& [hash, e] : found) {
        m_sessions.insert(hash, e);
        m_byAddress[e.address].insert(hash);
    }
}

void LoggedInAddresses::add(const QString& hash, const QString& address, qint64 lastUsed) {
    std::lock_guard<std::mutex> g(m_mutex);
    // Expired sessions go now and then, so the set stays as large as the live ones.
    if (m_sessions.size() >= m_pruneAt) {
        prune(lastUsed);
        // With 600 sessions left the next pruning comes at 1200, with 300 left at 1024, so a full
        // pass is spread over many adds.
        m_pruneAt = std::max<qsizetype>(1024, 2 * m_sessions.size());
    }
    m_sessions.insert(hash, Entry{address, lastUsed});
    m_byAddress[address].insert(hash);
}

void LoggedInAddresses::touch(const QString& hash, qint64 now) {
    std::lock_guard<std::mutex> g(m_mutex);
    const auto it = m_sessions.find(hash);
    // Time only moves forward: a late call with an older time does not shorten the session, and an
    // unknown hash is not added.
    if (it != m_sessions.end() && it->lastUsed < now) it->lastUsed = now;
}

void LoggedInAddresses::end(const QString& hash) {
    std::lock_guard<std::mutex> g(m_mutex);
    const auto it = m_sessions.find(hash);
    if (it == m_sessions.end()) return;
    const auto at = m_byAddress.find(it->address);
    if (at != m_byAddress.end()) {
        at->remove(hash);
        // The address goes with its last session, so no empty sets pile up.
        if (at->isEmpty()) m_byAddress.erase(at);
    }
    m_sessions.erase(it);
}

bool LoggedInAddresses::contains(const QString& address) const {
    return contains(address, QDateTime::currentSecsSinceEpoch());
}

bool LoggedInAddresses::contains(const QString& address, qint64 now) const {
    std::lock_guard<std::mutex> g(m_mutex);
    const auto at = m_byAddress.constFind(address);
    if (at == m_byAddress.constEnd()) return false;
    for (const QString& hash : *at)
        if (m_sessions.value(hash).lastUsed >= now - m_idle) return true;
    return false;
}

void LoggedInAddresses::prune(qint64 now) {
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (it->lastUsed >= now - m_idle) {
            ++it;
            continue;
        }
        const auto at = m_byAddress.find(it->address);
        if (at != m_byAddress.end()) {
            at->remove(it.key());
            if (at->isEmpty()) m_byAddress.erase(at);
        }
        it = m_sessions.erase(it);
    }
}
