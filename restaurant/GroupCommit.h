#pragma once
// The server's one writer connection and group commit. Changes that arrive
// together run one after another on this connection, each inside a savepoint
// of one open transaction, and one commit makes the whole group durable. A
// thread of its own commits as soon as nobody is waiting to add a change,
// gives the connection back at once and only then flushes: the next group's
// changes run while the disk takes this one. The commit itself writes the
// log without waiting for the disk (the writer connection runs with
// synchronous=NORMAL); the flush that follows (an fdatasync of the log) is
// what makes the group durable, and a change's reply must wait for
// awaitDurable() of its group.
//
// Other connections may read a group once it is committed, before its flush:
// a reply that tells of anything read waits for awaitSeenDurable().
//
// The connection is the one thing every change waits for, so a change may
// be decided before its turn, on a read snapshot of what is committed, and
// only written in its turn. The turn then asks unmovedSince() whether any
// change since the snapshot touched what the decision read, and when one
// did, the change is decided again in the turn, on the store as it is.
// What was touched is kept here, in memory, by key (a bill, a tablet's
// numbers): a change names the keys it touched (touched()), and one that
// names none touched everything, so a change that forgets its keys costs
// speed, never correctness. A commit by any other connection or program
// (a hand edit with sqlite3) is seen at the next group's start, by SQLite's
// data_version, and counts as touching everything.

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <unordered_map>

class Db;

class GroupCommit {
public:
    // Makes every commit so far durable; false when that is not certain.
    using Flush = std::function<bool()>;
    // A null flush: the commits are as durable as the connection makes them.
    GroupCommit(std::unique_ptr<Db> writer, Flush flush);
    // Commits and flushes what was gathered, then stops the thread.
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

    // Waits until the group is committed and flushed; false when its commit
    // or flush failed (*diskFull then tells whether for want of room on the
    // disk). A failed flush may leave the group's changes in the store: a
    // repeat of the request finds them there.
    bool awaitDurable(quint64 group, bool* diskFull = nullptr);
    // Waits until every group committed so far (whatever another connection
    // may have read) is flushed or failed.
    void awaitSeenDurable();

    // What changes touch, for the decisions made on snapshots.
    using Key = quint64;
    static Key billKey(qint64 bill);
    // A tablet's request numbers and the line numbers of its lines.
    static Key tabletKey(const QString& terminal);
    // Every group up to the answer is committed: a snapshot that begins
    // after this call sees them all.
    quint64 committed() const { return m_committedUpTo.load(std::memory_order_acquire); }
    // In a change's turn: whether no change after the groups `seen` (of
    // committed(), read before the snapshot began) touched any of the keys,
    // nor anything else changed the store. False is always safe.
    bool unmovedSince(quint64 seen, std::span<const Key> keys) const;
    // In a change's turn, once it is kept in the group: it touched these
    // keys and nothing else a decision reads; without keys, everything.
    void touched(quint64 group, std::span<const Key> keys);
    void touchedAll(quint64 group);

    // Changes queued for the connection, and the last group committed and
    // flushed, or failed: what a test needs to gather a group on purpose.
    int waitingChanges();
    quint64 lastDecidedGroup();
    // Waits until at least n changes are queued for the connection; false
    // when that has not come within the ceiling (which only bounds a hang).
    bool awaitWaitingChanges(int n, std::chrono::milliseconds ceiling);

    // How the connection was held since the start, for the benchmarks: the
    // changes' turns (from getting the connection to giving it back), their
    // waits for it, and the commits.
    struct Occupancy {
        quint64 turns = 0;
        double turnSeconds = 0, waitSeconds = 0;
        quint64 commits = 0;
        double commitSeconds = 0;
        // Changes decided on a snapshot: written as decided, or decided
        // again in their turn.
        quint64 written = 0, decidedAgain = 0;
    };
    Occupancy occupancy();
    // In a change's turn: its decision made on a snapshot was written, or not.
    void countDecision(bool written) { (written ? m_written : m_decidedAgain).fetch_add(1, std::memory_order_relaxed); }

    // The flush of a store in WAL mode: an fdatasync of its log file.
    static Flush walFlush(const QString& dbPath);

    // Where a thread is about to sleep, the mutex let go: a change waiting
    // for its turn at the connection, or for its group's decision.
    enum class Sleep { ForTurn, ForDecision };
    // Called at each such point, just before the sleep: lets a test hold a
    // thread there while what should wake it happens. Set before any change.
    void setBeforeSleep(std::function<void(Sleep)> hook) { m_beforeSleep = std::move(hook); }
    // Called as each change begins to ask for the connection: lets a test
    // hold a change between its snapshot and its turn. May be set while
    // changes run.
    void setBeforeTurn(std::function<void()> hook);

private:
    void run();
    void fail(quint64 group, bool diskFull);
    bool decided(quint64 group) const { return m_decided >= group || m_failed.count(group); }
    // Waits until decided(group), without the mutex held.
    void awaitDecided(quint64 group);
    // Publishes the decisions so far for the group's waiters, to be woken
    // next (notify_all on its word): called with the mutex held.
    void wakeDecided(quint64 group);
    // At a group's start: a commit of another connection since the last
    // group touched everything.
    void noteOtherWriters(quint64 group);

    std::unique_ptr<Db> m_db;
    const Flush m_flush;
    std::mutex m_mutex;
    // Changes waiting for the connection sleep on this word (atomic wait),
    // which moves on (under the mutex) whenever the connection is let go
    // while some wait; each such move wakes one. Not a condition variable:
    // its own lock, taken by every signal, is where leaving changes and
    // waking ones would queue.
    std::atomic<quint32> m_turnMoves{0};
    std::condition_variable m_commit;  // the committing thread
    std::condition_variable m_queued;  // a change began to wait for the connection
    // Changes waiting for their flush wait on a word of the group's parity
    // (only the group being flushed and the one being gathered have any, so
    // a flush wakes only its own), which each decision moves on. Woken, they
    // read the decision without the mutex, unless some group ever failed: a
    // whole group wakes at once, and on a condition variable each would
    // queue for the mutex that the next group's changes pass through.
    // Unlike a turn, a flush is long: they sleep without spinning first.
    std::atomic<quint32> m_done[2] = {0, 0};
    std::atomic<quint64> m_decidedUpTo{0}; // m_decided, for reading without the mutex
    std::atomic<bool> m_anyFailed{false};  // some group failed since the start
    std::atomic<quint64> m_seen{0};        // the last group whose commit began: readers may have seen it
    bool m_busy = false;               // a change or the commit holds the connection
    int m_waiting = 0;                 // changes queued for the connection
    bool m_txnOpen = false;            // BEGIN done for the open group
    quint64 m_group = 1;               // the group being gathered
    int m_members = 0;                 // changes of the open group so far
    quint64 m_decided = 0;             // the last group committed and flushed, or whose commit failed
    std::map<quint64, bool> m_failed;  // recent groups that failed: for want of room?
    bool m_stop = false;
    std::chrono::steady_clock::time_point m_heldSince; // of the turn under way
    Occupancy m_occupancy;
    std::function<void(Sleep)> m_beforeSleep;
    std::function<void()> m_beforeTurn; // under the mutex
    // Groups up to this one are committed (or failed, or given up).
    std::atomic<quint64> m_committedUpTo{0};
    std::atomic<quint64> m_written{0}, m_decidedAgain{0};
    // Read and written only by the change that holds the connection: the
    // last group that touched each key, the last that touched everything,
    // and the groups up to which forgotten keys were touched.
    std::unordered_map<Key, quint64> m_touched;
    quint64 m_touchedAll = 0;
    quint64 m_forgotten = 0;
    qint64 m_dataVersion = -1; // SQLite's count of other connections' commits, as last read
    std::thread m_thread;
};
