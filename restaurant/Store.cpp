#include "Store.h"

#include "DemoData.h"
#include "GroupCommit.h"
#include "Log.h"
#include "Schema.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {
QByteArray utf8(const QString& s) { return s.toUtf8(); }

// After a failed write, whether the store's files can grow no further: less
// than this left on their disk (or of the process's file-size limit).
constexpr unsigned long long kRoomNeeded = 1 << 20;

bool cannotGrow(sqlite3* db) {
    const char* path = sqlite3_db_filename(db, "main");
    if (!path || !*path) return false;
    struct statvfs fs {};
    if (statvfs(path, &fs) == 0) {
        const unsigned long long blocks = geteuid() == 0 ? fs.f_bfree : fs.f_bavail;
        if (blocks * fs.f_frsize < kRoomNeeded) return true;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return false;
    const QByteArray main(path);
    for (const QByteArray& file : {main, main + "-wal"}) {
        struct stat st {};
        if (::stat(file.constData(), &st) == 0 &&
            (unsigned long long)st.st_size + kRoomNeeded > limit.rlim_cur)
            return true;
    }
    return false;
}
} // namespace

// ---------------------------------------------------------------- Stmt

Stmt::~Stmt() {
    if (m_s) {
        sqlite3_reset(m_s);
        sqlite3_clear_bindings(m_s);
    }
}

Stmt& Stmt::bind(int i, const QString& v) {
    const QByteArray b = utf8(v);
    sqlite3_bind_text(m_s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    return *this;
}

Stmt& Stmt::bind(int i, qint64 v) {
    sqlite3_bind_int64(m_s, i, v);
    return *this;
}

Stmt& Stmt::bind(int i, double v) {
    sqlite3_bind_double(m_s, i, v);
    return *this;
}

Stmt& Stmt::bindBlob(int i, const QByteArray& v) {
    sqlite3_bind_blob(m_s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
}

Stmt& Stmt::bindNull(int i) {
    sqlite3_bind_null(m_s, i);
    return *this;
}

bool Stmt::step() {
    const int rc = sqlite3_step(m_s);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DbError(
        QStringLiteral("%1 (%2)").arg(m_db->errorText(), QString::fromUtf8(sqlite3_sql(m_s))).toStdString(),
        m_db->lastErrorIsDiskFull());
}

void Stmt::run() {
    while (step()) {
    }
}

QString Stmt::text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_s, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_s, col)) : QString("");
}

std::string_view Stmt::rawText(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_s, col));
    return p ? std::string_view(p, size_t(sqlite3_column_bytes(m_s, col))) : std::string_view();
}

qint64 Stmt::integer(int col) const { return sqlite3_column_int64(m_s, col); }
double Stmt::real(int col) const { return sqlite3_column_double(m_s, col); }

QByteArray Stmt::blob(int col) const {
    const void* p = sqlite3_column_blob(m_s, col);
    return p ? QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(m_s, col)) : QByteArray();
}

bool Stmt::isNull(int col) const { return sqlite3_column_type(m_s, col) == SQLITE_NULL; }

int Stmt::timesPreparedAgain() const { return sqlite3_stmt_status(m_s, SQLITE_STMTSTATUS_REPREPARE, 0); }

// ---------------------------------------------------------------- Db

std::unique_ptr<Db> Db::open(const QString& path, bool durable, QString* error, bool flushedApart) {
    // SQLite's count of its memory takes a mutex of the whole process on
    // every allocation, which the connection threads then queue for; nothing
    // reads the count. Only possible before SQLite's first use (else refused).
    static const bool uncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)uncounted;
    sqlite3* h = nullptr;
    const int rc = sqlite3_open_v2(utf8(path).constData(), &h,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("cannot open database");
        sqlite3_close(h);
        return nullptr;
    }
    std::unique_ptr<Db> db(new Db(h));
    sqlite3_busy_timeout(h, 10000);
    try {
        db->exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;");
        // FULL: an order acknowledged to a tablet survives a power cut too.
        // The writer's commits are flushed apart, by GroupCommit, after it
        // has given the connection to the next group.
        db->exec(durable && !flushedApart ? "PRAGMA synchronous=FULL;" : "PRAGMA synchronous=NORMAL;");
    } catch (const DbError& e) {
        if (error) *error = QString::fromStdString(e.what());
        return nullptr;
    }
    return db;
}

Db::~Db() {
    for (auto& [sql, s] : m_cache) sqlite3_finalize(s);
    sqlite3_close(m_db);
}

Stmt Db::prepare(const char* sql) {
    if (const auto at = m_byAddress.find(sql); at != m_byAddress.end() && std::strcmp(sqlite3_sql(at->second), sql) == 0)
        return Stmt(*this, at->second);
    sqlite3_stmt* s = nullptr;
    if (const auto it = m_cache.find(sql); it != m_cache.end()) {
        s = it->second;
    } else {
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
            throw DbError(QStringLiteral("%1 (%2)").arg(errorText(), QString::fromUtf8(sql)).toStdString(),
                          lastErrorIsDiskFull());
        m_cache.emplace(sql, s);
    }
    // Texts made on the fly leave their addresses behind: dropped now and then.
    if (m_byAddress.size() > 4 * m_cache.size() + 64) m_byAddress.clear();
    m_byAddress[sql] = s;
    return Stmt(*this, s);
}

void Db::exec(const char* sql) {
    // One statement (a BEGIN, a SAVEPOINT...) runs from the cache: most
    // requests run several, and preparing each anew costs more than running it.
    if (!std::strchr(sql, ';')) {
        Stmt s = prepare(sql);
        s.run();
        return;
    }
    char* msg = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        const std::string text = msg ? msg : "sqlite error";
        sqlite3_free(msg);
        throw DbError(text, lastErrorIsDiskFull());
    }
}

qint64 Db::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }
int Db::changes() const { return sqlite3_changes(m_db); }
QString Db::errorText() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

bool Db::inTransaction() const { return !sqlite3_get_autocommit(m_db); }

bool Db::inReadTransaction() const {
    return !sqlite3_get_autocommit(m_db) && sqlite3_txn_state(m_db, "main") != SQLITE_TXN_WRITE;
}

bool Db::lastErrorIsDiskFull() const {
    const int code = sqlite3_extended_errcode(m_db) & 0xff;
    if (code == SQLITE_FULL) return true;
    if (code != SQLITE_IOERR) return false;
    // A write or flush that failed for want of room is often reported as an
    // I/O error (a flush after delayed allocation, a file-size limit).
    const int why = sqlite3_system_errno(m_db);
    return why == ENOSPC || why == EDQUOT || why == EFBIG || cannotGrow(m_db);
}

QString Db::setting(const char* key, const QString& fallback) const {
    Stmt s = const_cast<Db*>(this)->prepare("SELECT value FROM setting WHERE key=?");
    s.bind(1, key);
    return s.step() ? s.text(0) : fallback;
}

// ---------------------------------------------------------------- Blob

Blob::Blob(Db& db, const char* table, const char* column, qint64 rowid) : m_db(db) {
    if (sqlite3_blob_open(db.handle(), "main", table, column, rowid, 0, &m_blob) != SQLITE_OK) {
        sqlite3_blob_close(m_blob);
        m_blob = nullptr;
        throw DbError(db.errorText().toStdString(), db.lastErrorIsDiskFull());
    }
}

Blob::~Blob() {
    sqlite3_blob_close(m_blob);
}

qint64 Blob::size() const {
    return sqlite3_blob_bytes(m_blob);
}

QByteArray Blob::read(qint64 offset, int length) {
    QByteArray out(length, Qt::Uninitialized);
    if (offset < 0 || offset > INT_MAX ||
        sqlite3_blob_read(m_blob, out.data(), length, int(offset)) != SQLITE_OK)
        throw DbError(QStringLiteral("cannot read %1 bytes at %2: %3")
                          .arg(length)
                          .arg(offset)
                          .arg(m_db.errorText())
                          .toStdString());
    return out;
}

// ---------------------------------------------------------------- pool

StorePool::StorePool(QString path, bool durable, int size)
    : m_path(std::move(path)), m_durable(durable), m_size(size < 1 ? 1 : size) {}

StorePool::~StorePool() = default;

bool StorePool::init(bool seedDemo, QString* error) { return init(seedDemo, error, Schema::upgrades()); }

bool StorePool::init(bool seedDemo, QString* error, std::span<const char* const> upgrades) {
    std::unique_ptr<Db> db = open(Reads::Rows, error);
    if (!db) return false;
    const qint64 latest = 1 + qint64(upgrades.size());
    try {
        // One step per transaction, the version read inside it: a failed step
        // leaves the file at the version before, and a second server starting
        // on the same file meanwhile finds the work done.
        for (;;) {
            db->exec("BEGIN IMMEDIATE");
            try {
                const qint64 version = [&] {
                    Stmt v = db->prepare("PRAGMA user_version");
                    return v.step() ? v.integer(0) : 0;
                }();
                if (version >= latest) {
                    db->exec("COMMIT");
                    if (version == latest) break;
                    if (error) *error = QStringLiteral("database schema %1 is newer than this server").arg(version);
                    return false;
                }
                qint64 reached = version + 1;
                if (version == 0) {
                    // A new file: the schema, then the demo restaurant, in one
                    // transaction so a failed first start starts over next time.
                    db->exec(Schema::kCreate);
                    for (const char* sql : upgrades) db->exec(sql);
                    if (seedDemo) DemoData::seed(*db);
                    reached = latest;
                } else {
                    db->exec(upgrades[size_t(version - 1)]);
                    Log::line(QStringLiteral("upgraded %1 from schema %2 to %3").arg(m_path).arg(version).arg(reached));
                }
                db->exec(QByteArray("PRAGMA user_version=" + QByteArray::number(reached)).constData());
                db->exec("COMMIT");
            } catch (...) {
                db->exec("ROLLBACK");
                throw;
            }
        }
        // Files are asked for by name in any case: without this every request
        // for one reads the whole table.
        db->exec("CREATE INDEX IF NOT EXISTS file_by_upper_name ON file (kind, upper(name))");
        // A table read looks for the returns of its bill's lines: without
        // this it reads every return ever booked.
        db->exec("CREATE INDEX IF NOT EXISTS line_return_line ON line_return (line_id)");
        db->exec(Schema::kSelloutVersion);
    } catch (const DbError& e) {
        if (error) *error = QString::fromStdString(e.what());
        return false;
    }
    std::unique_ptr<Db> writer = Db::open(m_path, m_durable, error, m_durable);
    if (!writer) return false;
    m_writer = std::make_unique<GroupCommit>(std::move(writer),
                                             m_durable ? GroupCommit::walFlush(m_path) : GroupCommit::Flush());
    std::lock_guard<std::mutex> g(m_mutex);
    ++m_open;
    m_free[int(Reads::Rows)].push_back(std::move(db));
    return true;
}

std::unique_ptr<Db> StorePool::open(Reads reads, QString* error) const {
    std::unique_ptr<Db> db = Db::open(m_path, m_durable, error);
    if (db && reads == Reads::Files) {
        // A picture of 60 KB spans fifteen pages, and on a virtual machine
        // a system call costs more than copying its page.
        try {
            db->exec("PRAGMA mmap_size=1073741824;");
        } catch (const DbError&) {
            // Reads through system calls are as right, only slower.
        }
    }
    return db;
}

StorePool::Lease StorePool::acquire(Reads reads) {
    std::vector<std::unique_ptr<Db>>& mine = m_free[int(reads)];
    std::vector<std::unique_ptr<Db>>& others = m_free[1 - int(reads)];
    std::unique_lock<std::mutex> lk(m_mutex);
    for (;;) {
        if (!mine.empty()) {
            std::unique_ptr<Db> db = std::move(mine.back());
            mine.pop_back();
            return Lease(*this, std::move(db), reads);
        }
        std::unique_ptr<Db> makingWay;
        if (m_open >= m_size && !others.empty()) {
            makingWay = std::move(others.back());
            others.pop_back();
            --m_open;
        }
        if (m_open < m_size) {
            ++m_open;
            lk.unlock();
            makingWay.reset();
            QString error;
            std::unique_ptr<Db> db = open(reads, &error);
            if (!db) {
                lk.lock();
                --m_open;
                // Room for one more, of either kind.
                m_cv[0].notify_one();
                m_cv[1].notify_one();
                throw DbError(error.toStdString());
            }
            return Lease(*this, std::move(db), reads);
        }
        ++m_waiting[int(reads)];
        m_cv[int(reads)].wait(lk);
        --m_waiting[int(reads)];
    }
}

void StorePool::giveBack(std::unique_ptr<Db> db, Reads reads) {
    std::lock_guard<std::mutex> g(m_mutex);
    m_free[int(reads)].push_back(std::move(db));
    // A waiter of its own kind takes it; else one of the other kind closes
    // it to open its own.
    const int kind = m_waiting[int(reads)] > 0 ? int(reads) : 1 - int(reads);
    if (m_waiting[kind] > 0) m_cv[kind].notify_one();
}

StorePool::Lease::~Lease() {
    if (m_db) m_pool->giveBack(std::move(m_db), m_reads);
}

// ---------------------------------------------------------------- transactions

WriteTxn::WriteTxn(StorePool& pool) : m_writer(pool.writer()) {
    m_group = m_writer.enter();
    try {
        m_writer.db().exec("SAVEPOINT change");
    } catch (...) {
        m_writer.leave();
        throw;
    }
}

WriteTxn::~WriteTxn() {
    Db& db = m_writer.db();
    const bool full = !m_done && db.lastErrorIsDiskFull();
    if (m_done) {
        if (m_named)
            m_writer.touched(m_group, m_keys);
        else
            m_writer.touchedAll(m_group);
    } else {
        // The others of the group keep their changes.
        try {
            db.exec("ROLLBACK TO change; RELEASE change");
        } catch (const DbError&) {
            m_writer.touchedAll(m_group);
        }
    }
    // Some failures (a full disk, an I/O error) end the whole transaction.
    if (sqlite3_get_autocommit(db.handle())) m_writer.abandonGroup(full);
    m_writer.leave();
}

Db& WriteTxn::db() { return m_writer.db(); }

void WriteTxn::touches(std::span<const GroupCommit::Key> keys) {
    m_named = true;
    m_keys.insert(m_keys.end(), keys.begin(), keys.end());
}

void WriteTxn::commit() {
    m_writer.db().exec("RELEASE change");
    m_done = true;
}

ReadTxn::ReadTxn(Db& db) : m_db(db) { m_db.exec("BEGIN"); }

ReadTxn::~ReadTxn() {
    try {
        m_db.exec("COMMIT");
    } catch (const DbError&) {
    }
}
