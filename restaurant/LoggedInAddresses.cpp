#include "LoggedInAddresses.h"

#include "Store.h"

void LoggedInAddresses::load(StorePool& pool) {
    QSet<QString> found;
    {
        StorePool::Lease db = pool.acquire();
        Stmt s = db->prepare("SELECT DISTINCT address FROM staff_session WHERE address <> ''");
        while (s.step()) found.insert(s.text(0));
    }
    std::lock_guard<std::mutex> g(m_mutex);
    m_addresses.unite(found);
}

void LoggedInAddresses::add(const QString& address) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_addresses.insert(address);
}

bool LoggedInAddresses::contains(const QString& address) const {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_addresses.contains(address);
}
