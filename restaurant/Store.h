#pragma once
// The server's SQLite store: connections with cached statements, a small pool
// of them shared by the connection threads, and the two kinds of transaction.
// Every change runs on the one writer connection (GroupCommit), so writers
// queue here instead of spinning on SQLite's busy handler, and changes that
// arrive together share one flush; readers run beside them on WAL snapshots
// of what is committed, and their replies wait only for a flush under way.
// A change may read and decide on such a snapshot too, and take the writer
// connection only to write: its WriteTxn names what it touched (touches()),
// so the group commit can tell a later change whether its snapshot moved.

#include "GroupCommit.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_blob;
struct sqlite3_stmt;

// A failure of the database itself (not of the request): logged, answered
// with a generic message (or, when the disk is full, with that), and the
// transaction is rolled back.
class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& what, bool diskFull = false)
        : std::runtime_error(what), m_diskFull(diskFull) {}
    // No room to write: the disk is full, or the quota or file-size limit reached.
    bool diskFull() const { return m_diskFull; }

private:
    bool m_diskFull;
};

class Db;

// A cached prepared statement, borrowed for one use; it is reset and its
// bindings cleared when the borrow ends.
class Stmt {
public:
    Stmt(Db& db, sqlite3_stmt* s) : m_db(&db), m_s(s) {}
    Stmt(Stmt&& o) noexcept : m_db(o.m_db), m_s(o.m_s) { o.m_s = nullptr; }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt();

    Stmt& bind(int i, const QString& v);
    Stmt& bind(int i, const char* v) { return bind(i, QString::fromUtf8(v)); }
    Stmt& bind(int i, qint64 v);
    Stmt& bind(int i, int v) { return bind(i, qint64(v)); }
    Stmt& bind(int i, double v);
    Stmt& bindBlob(int i, const QByteArray& v);
    Stmt& bindNull(int i);
    // Binds the arguments to the parameters 1, 2, ... in order.
    template <typename... A>
    Stmt& args(const A&... a) {
        int i = 1;
        (bind(i++, a), ...);
        return *this;
    }

    bool step();  // true while a row is ready
    void run();   // steps to the end, rows ignored

    QString text(int col) const;
    // The stored text as it lies in the row, valid until the next step.
    std::string_view rawText(int col) const;
    qint64 integer(int col) const;
    double real(int col) const;
    QByteArray blob(int col) const;
    bool isNull(int col) const;
    // How often SQLite prepared the statement again since it was first
    // prepared: once at the first run after each change of the schema.
    int timesPreparedAgain() const;

private:
    Db* m_db;
    sqlite3_stmt* m_s;
};

class Db {
public:
    // Opens (and creates) the database file with the server's connection
    // settings; null and *error when that fails. `flushedApart`: the
    // connection's commits do not wait for the disk; whoever commits makes
    // them durable with a flush of the log (GroupCommit::walFlush).
    static std::unique_ptr<Db> open(const QString& path, bool durable, QString* error, bool flushedApart = false);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    Stmt prepare(const char* sql);
    void exec(const char* sql); // one or more statements, no results
    qint64 lastInsertId() const;
    int changes() const;
    QString errorText() const;
    // Whether the connection's last failure was for want of room to write.
    bool lastErrorIsDiskFull() const;
    sqlite3* handle() const { return m_db; }

    // Values of the one-row "setting" table, with a fallback.
    QString setting(const char* key, const QString& fallback = QString()) const;

    // Inside a transaction that has written nothing: every read sees the
    // one committed state it started on.
    bool inReadTransaction() const;
    // Inside a transaction of any kind.
    bool inTransaction() const;
    // What a reader keeps on this connection from one request to the next,
    // under the address of a static of its own; a connection serves one
    // thread at a time, so it needs no lock.
    std::shared_ptr<void>& kept(const void* key) { return m_kept[key]; }

private:
    explicit Db(sqlite3* db) : m_db(db) {}
    sqlite3* m_db;
    std::unordered_map<std::string, sqlite3_stmt*> m_cache;
    // The same statements by the address of their text (nearly always a
    // literal): found without copying and hashing the whole text. The text
    // is compared all the same, as an address may hold another text later.
    std::unordered_map<const char*, sqlite3_stmt*> m_byAddress;
    std::unordered_map<const void*, std::shared_ptr<void>> m_kept;
};

// A BLOB open for reading parts of it without the rest, on a connection that
// must outlive it; consecutive parts cost no more than the bytes read.
class Blob {
public:
    Blob(Db& db, const char* table, const char* column, qint64 rowid); // throws DbError
    ~Blob();
    Blob(const Blob&) = delete;
    Blob& operator=(const Blob&) = delete;
    qint64 size() const;
    QByteArray read(qint64 offset, int length); // throws DbError

private:
    Db& m_db;
    sqlite3_blob* m_blob = nullptr;
};

class StorePool {
public:
    StorePool(QString path, bool durable, int size);
    ~StorePool();
    // Opens the first connection, creates the schema of a new file and fills
    // it with the demo restaurant when asked, then opens the writer
    // connection. False and *error on failure. A file of an older schema is
    // upgraded step by step; a newer one is refused.
    bool init(bool seedDemo, QString* error);
    // The same with the given upgrades (kCreate is schema 1; upgrade k leads
    // to schema k + 2) in place of the server's own.
    bool init(bool seedDemo, QString* error, std::span<const char* const> upgrades);

    // What a connection mostly reads. A file's pages come through a mapping
    // of the store (no system call per page); rows do not: every change moves
    // the file's end, and each mapped connection would map it again.
    enum class Reads { Rows, Files };

    class Lease {
    public:
        Lease(StorePool& pool, std::unique_ptr<Db> db, Reads reads = Reads::Rows)
            : m_pool(&pool), m_db(std::move(db)), m_reads(reads) {}
        Lease(Lease&&) = default;
        ~Lease();
        Db& operator*() const { return *m_db; }
        Db* operator->() const { return m_db.get(); }

    private:
        StorePool* m_pool;
        std::unique_ptr<Db> m_db;
        Reads m_reads;
    };
    // Waits for a free connection (opening one while fewer than the pool size
    // exist; at the size, a free one of the other kind makes way).
    Lease acquire(Reads reads = Reads::Rows);
    // The writer connection; only after init() succeeded.
    GroupCommit& writer() { return *m_writer; }
    const QString& path() const { return m_path; }

private:
    void giveBack(std::unique_ptr<Db> db, Reads reads);
    std::unique_ptr<Db> open(Reads reads, QString* error) const;

    QString m_path;
    bool m_durable;
    int m_size;
    int m_open = 0;
    // By Reads: free connections, and the acquire() calls waiting.
    std::vector<std::unique_ptr<Db>> m_free[2];
    int m_waiting[2] = {0, 0};
    std::mutex m_mutex;
    std::condition_variable m_cv[2];
    std::unique_ptr<GroupCommit> m_writer;
};

// One change: a savepoint on the writer connection inside the group being
// gathered, rolled back alone unless commit() was reached. The connection is
// this change's alone until the WriteTxn ends; what it changed is durable
// only once GroupCommit::awaitDurable() of its group says so, and no reply
// may tell of it before (nor of anything else seen on the connection, which
// may be another change of the same group).
class WriteTxn {
public:
    explicit WriteTxn(StorePool& pool);
    ~WriteTxn();
    WriteTxn(const WriteTxn&) = delete;
    WriteTxn& operator=(const WriteTxn&) = delete;

    Db& db();
    // Keeps the change in the group (it is not on disk yet).
    void commit();
    quint64 group() const { return m_group; }
    GroupCommit& writer() { return m_writer; }
    // What the change touches that a decision made on a snapshot may read
    // (GroupCommit): these keys and nothing else; called again, more. A
    // change kept without it touched everything.
    void touches(std::span<const GroupCommit::Key> keys);

private:
    GroupCommit& m_writer;
    quint64 m_group = 0;
    bool m_done = false;
    bool m_named = false;
    std::vector<GroupCommit::Key> m_keys;
};

// A read transaction: every query inside sees the same snapshot.
class ReadTxn {
public:
    explicit ReadTxn(Db& db);
    ~ReadTxn();

private:
    Db& m_db;
};
