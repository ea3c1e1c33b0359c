#pragma once
// Reads a running restaurant server's database from the test (read-only,
// beside the server), or changes it where a test needs a menu of its own.

#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace serverdb {

// Every row of the query, columns joined with "|".
inline QStringList rows(const QString& path, const char* sql, const QStringList& args = {}) {
    QStringList out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {QStringLiteral("(cannot open)")};
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
        QList<QByteArray> bound;
        for (const QString& a : args) bound << a.toUtf8();
        for (int i = 0; i < bound.size(); ++i)
            sqlite3_bind_text(st, i + 1, bound[i].constData(), int(bound[i].size()), SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList r;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            out << r.join(u'|');
        }
    } else {
        out << QStringLiteral("(%1)").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// The first row ("" when there is none).
inline QString value(const QString& path, const char* sql, const QStringList& args = {}) {
    const QStringList r = rows(path, sql, args);
    return r.isEmpty() ? QString("") : r.first();
}

// Runs a statement that changes the database (busy: waits for the server).
inline bool exec(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 5000);
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace serverdb
