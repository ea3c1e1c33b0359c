#pragma once
// The tablets of the house: the addresses of live sessions that a waiter
// opened with a staff password (Sessions). When the server is full, their
// connections keep their room and strangers' go first (Listener). An address
// stays of the house only while such a session lives: a logout or the idle
// time ends it. A demo user's login (no password) and a preset tablet's
// secret, which the menu list hands to whoever names that tablet, make no
// address of the house. Read back from the store at start.

#include <QHash>
#include <QSet>
#include <QString>

#include <mutex>

class StorePool;

class LoggedInAddresses {
public:
    // The live house sessions the store holds; `idleSeconds` ends a session.
    void load(StorePool& pool, int idleSeconds);
    void add(const QString& hash, const QString& address, qint64 lastUsed);
    void touch(const QString& hash, qint64 now);
    void end(const QString& hash);
    // An address with a live house session.
    bool contains(const QString& address) const;
    bool contains(const QString& address, qint64 now) const;

private:
    struct Entry {
        QString address;
        qint64 lastUsed = 0;
    };
    void prune(qint64 now);

    mutable std::mutex m_mutex;
    int m_idle = 12 * 3600;
    QHash<QString, Entry> m_sessions;               // by token hash
    QHash<QString, QSet<QString>> m_byAddress;      // address -> token hashes
    qsizetype m_pruneAt = 1024;
};
