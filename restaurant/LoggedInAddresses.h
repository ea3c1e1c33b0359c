#pragma once
// The addresses waiters have logged in from: the tablets of the house. When
// the server is full, their connections keep their room and strangers' go
// first (Listener). Kept in the store with each login (staff_session), read
// back at start.

#include <QSet>
#include <QString>

#include <mutex>

class StorePool;

class LoggedInAddresses {
public:
    // Reads the addresses of the logins the store holds.
    void load(StorePool& pool);
    void add(const QString& address);
    bool contains(const QString& address) const;

private:
    mutable std::mutex m_mutex;
    QSet<QString> m_addresses;
};
