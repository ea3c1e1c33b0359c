#pragma once
// The server's one writer connection and group commit. Changes that arrive
// together run one after another on this connection, each inside a savepoint
// of one open transaction, and one commit (one flush of the WAL) makes the
// whole group durable. A thread of its own commits as soon as nobody is
// waiting to add a change, so the next group gathers while the disk flushes
// this one. A change's reply must wait for awaitDurable() of its group.

#include <QtGlobal>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class Db;

class GroupCommit {
public:
    explicit GroupCommit(std::unique_ptr<Db> writer);
    // Commits what was gathered, then stops the thread.
    ~GroupCommit();
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // Waits for the connection, alone on it until leave(); opens the group's
    // transaction when it is the first change. Answers the group joined.
    // Throws DbError when the transaction cannot begin.
    quint64 enter();
    // Gives the connection back; the change stays in the open group.
    void leave();
    // Between enter() and leave(): SQLite ended the whole transaction (a
    // full disk, an I/O error), so every change gathered so far is lost.
    void abandonGroup(bool diskFull = false);
    Db& db() { return *m_db; }

    // Waits until the group is committed; false when its commit failed and
    // none of its changes were kept (*diskFull then tells whether for want
    // of room on the disk).
    bool awaitDurable(quint64 group, bool* diskFull = nullptr);

    // Changes queued for the connection, and the last group committed or
    // failed: what a test needs to gather a group on purpose.
    int waitingChanges();
    quint64 lastDecidedGroup();

private:
    void run();

    std::unique_ptr<Db> m_db;
    std::mutex m_mutex;
    std::condition_variable m_turn;   // changes waiting for the connection
    std::condition_variable m_commit; // the committing thread
    std::condition_variable m_done;   // changes waiting for their flush
    bool m_busy = false;              // a change or the commit holds the connection
    int m_waiting = 0;                // changes queued for the connection
    bool m_txnOpen = false;           // BEGIN done for the open group
    quint64 m_group = 1;              // the group being gathered
    int m_members = 0;                // changes of the open group so far
    quint64 m_decided = 0;            // every group up to this one is committed or failed
    std::map<quint64, bool> m_failed; // recent groups whose commit failed: for want of room?
    bool m_stop = false;
    std::thread m_thread;
};
