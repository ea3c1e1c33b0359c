#include "GroupCommit.h"

#include "Log.h"
#include "Store.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#endif

namespace {
// A flush takes milliseconds: a change waiting for one goes straight to
// sleep. std::atomic::wait would first yield the processor a few times,
// and with a group of changes waiting, each yield is a context switch that
// only delays the threads with work to do.
void sleepOn(std::atomic<quint32>& word, quint32 seen) {
#if defined(__linux__)
    static_assert(sizeof(std::atomic<quint32>) == sizeof(quint32));
    syscall(SYS_futex, reinterpret_cast<quint32*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
#else
    word.wait(seen, std::memory_order_acquire);
#endif
}

void wakeAllOn(std::atomic<quint32>& word) {
#if defined(__linux__)
    syscall(SYS_futex, reinterpret_cast<quint32*>(&word), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
#else
    word.notify_all();
#endif
}

// A bound on a group, so a steady stream of changes still gets flushed.
constexpr int kMaxGroup = 256;
// Keys whose last touch is kept; beyond them the oldest are forgotten,
// which only sends the decisions of older snapshots to be made again.
constexpr size_t kTouchedKept = 4096;
// Failed groups remembered for the changes still to ask about them.
constexpr size_t kFailedKept = 1024;

// The log file of a store in WAL mode, kept open between flushes. SQLite
// keeps the file while any connection is open; should it be made anew, it
// is opened again, and its folder flushed once so its name is durable too.
class WalFile {
public:
    explicit WalFile(const QString& dbPath)
        : m_path(QFile::encodeName(dbPath + QStringLiteral("-wal"))),
          m_folder(QFile::encodeName(QFileInfo(dbPath).absolutePath())) {}
    WalFile(const WalFile&) = delete;
    WalFile& operator=(const WalFile&) = delete;
    ~WalFile() {
        if (m_fd >= 0) ::close(m_fd);
    }

    bool flush() {
        struct stat st {};
        if (::stat(m_path.constData(), &st) != 0) return fault("cannot find");
        if (m_fd < 0 || st.st_ino != m_ino || st.st_dev != m_dev) {
            if (m_fd >= 0) ::close(m_fd);
            m_fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
            if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return fault("cannot open");
            m_ino = st.st_ino;
            m_dev = st.st_dev;
            const int dir = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const bool named = dir >= 0 && ::fsync(dir) == 0;
            if (dir >= 0) ::close(dir);
            if (!named) return fault("cannot flush the folder of");
        }
        return ::fdatasync(m_fd) == 0 || fault("cannot flush");
    }

private:
    bool fault(const char* what) {
        Log::line(QStringLiteral("store: %1 the log %2: %3")
                      .arg(QLatin1String(what), QFile::decodeName(m_path), QString::fromLocal8Bit(std::strerror(errno))));
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        return false;
    }

    const QByteArray m_path, m_folder;
    int m_fd = -1;
    ino_t m_ino = 0;
    dev_t m_dev = 0;
};
} // namespace

GroupCommit::Flush GroupCommit::walFlush(const QString& dbPath) {
    auto wal = std::make_shared<WalFile>(dbPath);
    return [wal] { return wal->flush(); };
}

GroupCommit::GroupCommit(std::unique_ptr<Db> writer, Flush flush) : m_db(std::move(writer)), m_flush(std::move(flush)) {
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
    const auto asked = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lk(m_mutex);
    if (m_beforeTurn) {
        const std::function<void()> hook = m_beforeTurn;
        lk.unlock();
        hook();
        lk.lock();
    }
    ++m_waiting;
    // A full group goes to the disk before anything more joins it.
    if (m_busy || m_members >= kMaxGroup) m_queued.notify_all();
    while (m_busy || m_members >= kMaxGroup) {
        const quint32 seen = m_turnMoves.load(std::memory_order_relaxed);
        lk.unlock();
        if (m_beforeSleep) m_beforeSleep(Sleep::ForTurn);
        m_turnMoves.wait(seen, std::memory_order_relaxed);
        lk.lock();
    }
    --m_waiting;
    m_busy = true;
    m_heldSince = std::chrono::steady_clock::now();
    m_occupancy.waitSeconds += std::chrono::duration<double>(m_heldSince - asked).count();
    if (!m_txnOpen) {
        lk.unlock();
        try {
            m_db->exec("BEGIN IMMEDIATE");
            noteOtherWriters(m_group);
        } catch (...) {
            if (!sqlite3_get_autocommit(m_db->handle())) {
                try {
                    m_db->exec("ROLLBACK");
                } catch (const DbError&) {
                }
            }
            leave();
            throw;
        }
        lk.lock();
        m_txnOpen = true;
    }
    return m_group;
}

void GroupCommit::noteOtherWriters(quint64 group) {
    // Moves only when another connection committed: the store may hold
    // anything now.
    Stmt s = m_db->prepare("PRAGMA data_version");
    const qint64 version = s.step() ? s.integer(0) : -1;
    if (version == m_dataVersion && version >= 0) return;
    m_dataVersion = version;
    touchedAll(group);
}

void GroupCommit::setBeforeTurn(std::function<void()> hook) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_beforeTurn = std::move(hook);
}

namespace {
GroupCommit::Key keyOf(char kind, QByteArrayView text) {
    // FNV-1a: two keys that meet are taken for one, which only costs a
    // decision made again.
    quint64 h = 14695981039346656037ull;
    const auto mix = [&](unsigned char c) {
        h ^= c;
        h *= 1099511628211ull;
    };
    mix(static_cast<unsigned char>(kind));
    for (const char c : text) mix(static_cast<unsigned char>(c));
    return h;
}
} // namespace

GroupCommit::Key GroupCommit::billKey(qint64 bill) {
    return keyOf('b', QByteArrayView(reinterpret_cast<const char*>(&bill), sizeof bill));
}

GroupCommit::Key GroupCommit::tabletKey(const QString& terminal) {
    return keyOf('t', QByteArrayView(reinterpret_cast<const char*>(terminal.constData()), terminal.size() * 2));
}

bool GroupCommit::unmovedSince(quint64 seen, std::span<const Key> keys) const {
    if (m_touchedAll > seen || m_forgotten > seen) return false;
    for (const Key k : keys) {
        const auto it = m_touched.find(k);
        if (it != m_touched.end() && it->second > seen) return false;
    }
    return true;
}

void GroupCommit::touched(quint64 group, std::span<const Key> keys) {
    if (m_touched.size() + keys.size() > kTouchedKept) {
        // What every snapshot of now on sees needs no keeping.
        const quint64 seen = committed();
        std::erase_if(m_touched, [&](const auto& t) { return t.second <= seen; });
        m_forgotten = std::max(m_forgotten, seen);
        if (m_touched.size() + keys.size() > kTouchedKept) {
            m_touched.clear();
            m_forgotten = std::max(m_forgotten, group);
        }
    }
    for (const Key k : keys) {
        quint64& at = m_touched[k];
        at = std::max(at, group);
    }
}

void GroupCommit::touchedAll(quint64 group) { m_touchedAll = std::max(m_touchedAll, group); }

void GroupCommit::leave() {
    bool commitNow;
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_busy = false;
        ++m_members;
        ++m_occupancy.turns;
        m_occupancy.turnSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_heldSince).count();
        commitNow = m_waiting == 0 || m_members >= kMaxGroup;
        if (!commitNow) m_turnMoves.fetch_add(1, std::memory_order_relaxed);
    }
    // The connection goes to the next change in the queue; the committing
    // thread is woken only when the group is complete.
    if (commitNow)
        m_commit.notify_one();
    else
        m_turnMoves.notify_one();
}

void GroupCommit::fail(quint64 group, bool diskFull) {
    m_failed.emplace(group, diskFull);
    if (m_failed.size() > kFailedKept) m_failed.erase(m_failed.begin());
    m_anyFailed.store(true, std::memory_order_release);
}

void GroupCommit::wakeDecided(quint64 group) {
    m_decidedUpTo.store(m_decided, std::memory_order_release);
    m_done[group % 2].fetch_add(1, std::memory_order_release);
}

void GroupCommit::awaitDecided(quint64 group) {
    std::atomic<quint32>& word = m_done[group % 2];
    for (;;) {
        const quint32 seen = word.load(std::memory_order_acquire);
        // Groups are decided in order; one that failed may be decided
        // before those ahead of it, and that only the mutex tells.
        if (m_decidedUpTo.load(std::memory_order_acquire) >= group) return;
        if (m_anyFailed.load(std::memory_order_acquire)) {
            std::lock_guard<std::mutex> g(m_mutex);
            if (decided(group)) return;
        }
        if (m_beforeSleep) m_beforeSleep(Sleep::ForDecision);
        sleepOn(word, seen);
    }
}

void GroupCommit::abandonGroup(bool diskFull) {
    std::lock_guard<std::mutex> g(m_mutex);
    Log::line(QStringLiteral("store: a change ended the open transaction; its group of %1 is not stored").arg(m_members + 1));
    // An earlier group may still be flushing: this one is decided apart.
    fail(m_group, diskFull);
    wakeDecided(m_group);
    wakeAllOn(m_done[m_group % 2]);
    ++m_group;
    m_txnOpen = false;
    m_members = 0;
}

bool GroupCommit::awaitDurable(quint64 group, bool* diskFull) {
    awaitDecided(group);
    // Read after the decision: a failure is recorded before it is told.
    if (!m_anyFailed.load(std::memory_order_acquire)) {
        if (diskFull) *diskFull = false;
        return true;
    }
    std::lock_guard<std::mutex> g(m_mutex);
    const auto failed = m_failed.find(group);
    if (diskFull) *diskFull = failed != m_failed.end() && failed->second;
    return failed == m_failed.end();
}

void GroupCommit::awaitSeenDurable() { awaitDecided(m_seen.load()); }

int GroupCommit::waitingChanges() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_waiting;
}

bool GroupCommit::awaitWaitingChanges(int n, std::chrono::milliseconds ceiling) {
    std::unique_lock<std::mutex> lk(m_mutex);
    return m_queued.wait_for(lk, ceiling, [&] { return m_waiting >= n; });
}

GroupCommit::Occupancy GroupCommit::occupancy() {
    std::lock_guard<std::mutex> g(m_mutex);
    Occupancy o = m_occupancy;
    o.written = m_written.load(std::memory_order_relaxed);
    o.decidedAgain = m_decidedAgain.load(std::memory_order_relaxed);
    return o;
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
        // From here on readers may see the group.
        m_seen.store(group);
        lk.unlock();
        const auto committing = std::chrono::steady_clock::now();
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
        m_committedUpTo.store(group, std::memory_order_release);
        ++m_occupancy.commits;
        m_occupancy.commitSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - committing).count();
        ++m_group;
        m_txnOpen = false;
        m_members = 0;
        m_busy = false;
        // The next group gathers while this one is flushed: one change at a
        // time takes the connection, each leave() wakes the next.
        const bool waiting = m_waiting > 0;
        if (waiting) m_turnMoves.fetch_add(1, std::memory_order_relaxed);
        lk.unlock();
        if (waiting) m_turnMoves.notify_one();
        if (ok && open && m_flush) {
            ok = m_flush();
            if (!ok) Log::line(QStringLiteral("store: a group of changes was committed but its flush failed"));
        }
        lk.lock();
        if (!ok) fail(group, full);
        m_decided = group;
        wakeDecided(group);
        // Woken outside the mutex, which the next group's changes need.
        lk.unlock();
        wakeAllOn(m_done[group % 2]);
        lk.lock();
    }
}
