// The store's upgrade path: files of an older schema open upgraded with their
// data, a newer schema is refused, and a failed upgrade loses nothing. Its
// errors, and files read in parts.
#include "Schema.h"
#include "Store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <future>
#include <vector>

namespace {

class StoreUpgrades : public ::testing::Test {
protected:
    QString path() const { return m_dir.path() + QStringLiteral("/r.db"); }
    static QString value(Db& db, const char* sql) {
        Stmt s = db.prepare(sql);
        return s.step() ? s.text(0) : QStringLiteral("(no row)");
    }
    // Opens the file as the server does, with the given upgrades.
    bool open(std::span<const char* const> upgrades, QString* error = nullptr) {
        StorePool pool(path(), false, 1);
        QString e;
        const bool ok = pool.init(false, &e, upgrades);
        if (error) *error = e;
        return ok;
    }
    // Reads one value of the file without upgrading it.
    QString peek(const char* sql) {
        QString error;
        std::unique_ptr<Db> db = Db::open(path(), false, &error);
        return db ? value(*db, sql) : error;
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(StoreUpgrades, AFileOfSchemaOneIsUpgradedWithItsData) {
    {
        QString error;
        std::unique_ptr<Db> db = Db::open(path(), false, &error);
        ASSERT_TRUE(db) << qPrintable(error);
        db->exec(Schema::kCreate);
        db->exec("INSERT INTO staff (id, name) VALUES ('1002', '李强');"
                 "INSERT INTO terminal (uid, staff_id, lock_desk) VALUES ('tab-1', '1002', 1);"
                 "PRAGMA user_version=1;");
    }
    ASSERT_TRUE(open(Schema::upgrades()));
    EXPECT_EQ(peek("PRAGMA user_version"), QString::number(Schema::kVersion));
    EXPECT_EQ(peek("SELECT uid || '|' || staff_id || '|' || lock_desk || '|' || IFNULL(secret_hash, 'none') "
                   "FROM terminal"),
              QStringLiteral("tab-1|1002|1|none"));
    // Opening again changes nothing.
    ASSERT_TRUE(open(Schema::upgrades()));
    EXPECT_EQ(peek("PRAGMA user_version"), QString::number(Schema::kVersion));
}

TEST_F(StoreUpgrades, ADatabaseOfTheCurrentSchemaOpensAfterTheNextUpgrade) {
    {
        StorePool pool(path(), false, 1);
        QString error;
        ASSERT_TRUE(pool.init(true, &error)) << qPrintable(error); // the demo restaurant
    }
    const QString staff = peek("SELECT group_concat(x, ',') FROM (SELECT id AS x FROM staff ORDER BY id)");
    ASSERT_FALSE(staff.isEmpty());

    std::vector<const char*> next(Schema::upgrades().begin(), Schema::upgrades().end());
    next.push_back("ALTER TABLE staff ADD COLUMN nickname TEXT NOT NULL DEFAULT '';");
    QString error;
    ASSERT_TRUE(open(next, &error)) << qPrintable(error);
    EXPECT_EQ(peek("PRAGMA user_version"), QString::number(Schema::kVersion + 1));
    EXPECT_EQ(peek("SELECT group_concat(x, ',') FROM (SELECT id || nickname AS x FROM staff ORDER BY id)"), staff);

    // This server's own schema is older than the file now: refused, untouched.
    EXPECT_FALSE(open(Schema::upgrades(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("newer"))) << qPrintable(error);
    EXPECT_EQ(peek("PRAGMA user_version"), QString::number(Schema::kVersion + 1));
}

TEST_F(StoreUpgrades, AFailedUpgradeLeavesTheFileAtTheVersionBefore) {
    ASSERT_TRUE(open(Schema::upgrades()));
    std::vector<const char*> broken(Schema::upgrades().begin(), Schema::upgrades().end());
    broken.push_back("CREATE TABLE kept_out (x); ALTER TABLE no_such_table ADD COLUMN x TEXT;");
    QString error;
    EXPECT_FALSE(open(broken, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(peek("PRAGMA user_version"), QString::number(Schema::kVersion));
    EXPECT_EQ(peek("SELECT count(*) FROM sqlite_master WHERE name = 'kept_out'"), QStringLiteral("0"));
    EXPECT_TRUE(open(Schema::upgrades()));
}

} // namespace

// A file's bytes read in parts through one connection are the bytes another
// connection stored, whatever the size (within a page, on and across page
// edges, across many pages), from the database file as from its log, and a
// file that other connection replaces afterwards reads as the new bytes.
TEST(StoreBlobs, PartsReadThroughAnotherConnectionAreTheStoredBytes) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/r.db");
    QString error;
    std::unique_ptr<Db> writer = Db::open(path, false, &error);
    ASSERT_TRUE(writer) << qPrintable(error);
    writer->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, data BLOB NOT NULL)");
    std::unique_ptr<Db> reader = Db::open(path, false, &error);
    ASSERT_TRUE(reader) << qPrintable(error);
    const auto stored = [&](qint64 id) {
        Stmt s = writer->prepare("SELECT data FROM t WHERE id = ?");
        s.bind(1, id);
        return s.step() ? s.blob(0) : QByteArray("(no row)");
    };
    // In parts of 3000 bytes, so that parts begin and end inside pages.
    const auto readBack = [&](qint64 id) {
        ReadTxn txn(*reader);
        Blob blob(*reader, "t", "data", id);
        QByteArray out;
        for (qint64 at = 0; at < blob.size(); at += 3000)
            out += blob.read(at, int(std::min<qint64>(3000, blob.size() - at)));
        return out;
    };
    for (const int size : {0, 1, 4095, 4096, 4097, 65537, 300001}) {
        SCOPED_TRACE(size);
        // randomblob() makes at least one byte.
        Stmt add = writer->prepare("INSERT INTO t (data) VALUES (substr(randomblob(? + 1), 2))");
        add.bind(1, qint64(size));
        add.run();
        const qint64 id = writer->lastInsertId();
        const QByteArray bytes = stored(id);
        ASSERT_EQ(bytes.size(), size);
        EXPECT_TRUE(readBack(id) == bytes) << "from the log";
        writer->exec("PRAGMA wal_checkpoint(TRUNCATE);");
        EXPECT_TRUE(readBack(id) == bytes) << "from the database file";
        Stmt replace = writer->prepare("UPDATE t SET data = substr(randomblob(length(data) + 1), 2) WHERE id = ?");
        replace.bind(1, id);
        replace.run();
        const QByteArray replaced = stored(id);
        EXPECT_TRUE(size < 8 || replaced != bytes);
        EXPECT_TRUE(readBack(id) == replaced) << "replaced, from the log";
        writer->exec("PRAGMA wal_checkpoint(TRUNCATE);");
        EXPECT_TRUE(readBack(id) == replaced) << "replaced, from the database file";
    }
}

// Files are read through a mapping of the store, rows are not; a pool at its
// size closes a free connection of the other kind to open the one asked for,
// whether the asker came before or after it was given back; and a mapped
// connection reads what another stored after the file grew.
TEST(StorePoolKinds, AFreeConnectionOfTheOtherKindMakesWayAtThePoolsSize) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/r.db");
    StorePool pool(path, false, 1);
    QString error;
    ASSERT_TRUE(pool.init(false, &error)) << qPrintable(error);
    const auto mapped = [](const StorePool::Lease& l) {
        Stmt s = l->prepare("PRAGMA mmap_size");
        return s.step() && s.integer(0) > 0;
    };
    std::future<bool> files;
    {
        const StorePool::Lease rows = pool.acquire();
        EXPECT_FALSE(mapped(rows));
        files = std::async(std::launch::async, [&] { return mapped(pool.acquire(StorePool::Reads::Files)); });
    }
    EXPECT_TRUE(files.get());
    EXPECT_FALSE(mapped(pool.acquire()));

    std::unique_ptr<Db> writer = Db::open(path, false, &error);
    ASSERT_TRUE(writer) << qPrintable(error);
    writer->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, data BLOB NOT NULL)");
    for (const int size : {5000, 3000000}) {
        SCOPED_TRACE(size);
        Stmt add = writer->prepare("INSERT INTO t (data) VALUES (randomblob(?))");
        add.bind(1, qint64(size));
        add.run();
        const qint64 id = writer->lastInsertId();
        writer->exec("PRAGMA wal_checkpoint(TRUNCATE);");
        Stmt s = writer->prepare("SELECT data FROM t WHERE id = ?");
        s.bind(1, id);
        ASSERT_TRUE(s.step());
        const StorePool::Lease lease = pool.acquire(StorePool::Reads::Files);
        ASSERT_TRUE(mapped(lease));
        ReadTxn txn(*lease);
        Blob blob(*lease, "t", "data", id);
        EXPECT_TRUE(blob.read(0, int(blob.size())) == s.blob(0));
    }
}

// SQLite's own "full" is a full disk; an error of the request's data is not.
TEST(StoreErrors, AFullDatabaseIsTakenForAFullDisk) {
    QTemporaryDir dir;
    QString error;
    std::unique_ptr<Db> db = Db::open(dir.path() + QStringLiteral("/r.db"), false, &error);
    ASSERT_TRUE(db) << qPrintable(error);
    db->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, data BLOB); PRAGMA max_page_count = 8;");
    bool full = false;
    try {
        for (int i = 0; i < 100; ++i)
            db->prepare("INSERT INTO t (data) VALUES (zeroblob(4096))").run();
    } catch (const DbError& e) {
        full = e.diskFull();
    }
    EXPECT_TRUE(full);
    try {
        db->exec("INSERT INTO t (id) VALUES (1); INSERT INTO t (id) VALUES (1);");
        ADD_FAILURE() << "a second row 1 was stored";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.diskFull()) << e.what();
    }
}

// Statements are found again by where their text lies; a text made anew
// where another one lay is its own statement.
TEST(StoreStatements, ATextAtTheAddressOfAnotherIsPreparedAsWritten) {
    QTemporaryDir dir;
    QString error;
    std::unique_ptr<Db> db = Db::open(dir.path() + QStringLiteral("/r.db"), false, &error);
    ASSERT_TRUE(db) << qPrintable(error);
    char sql[32];
    for (const char* text : {"SELECT 'first'", "SELECT 'second'", "SELECT 'first'", "SELECT 'third' AS x"}) {
        std::snprintf(sql, sizeof sql, "%s", text);
        Stmt s = db->prepare(sql);
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.text(0), QString::fromLatin1(text).section(u'\'', 1, 1)) << text;
    }
    // Several statements in one text: only the first is run.
    std::snprintf(sql, sizeof sql, "%s", "SELECT 'one'; SELECT 'two'");
    for (int i = 0; i < 2; ++i) {
        Stmt s = db->prepare(sql);
        ASSERT_TRUE(s.step());
        EXPECT_EQ(s.text(0), QStringLiteral("one"));
    }
}
