#pragma once
// Reads and changes a server's database from the test, beside the running server.

#include "Store.h"

#include <QString>
#include <QStringList>

// The first column of the first row ("" when there is none).
inline QString dbValue(const QString& path, const QString& sql) {
    QString error;
    std::unique_ptr<Db> db = Db::open(path, false, &error);
    if (!db) return QStringLiteral("(%1)").arg(error);
    const QByteArray q = sql.toUtf8();
    Stmt s = db->prepare(q.constData());
    return s.step() ? s.text(0) : QString("");
}

// Every row, columns joined with "|".
inline QStringList dbRows(const QString& path, const QString& sql, int columns) {
    QString error;
    std::unique_ptr<Db> db = Db::open(path, false, &error);
    QStringList out;
    if (!db) return out;
    const QByteArray q = sql.toUtf8();
    Stmt s = db->prepare(q.constData());
    while (s.step()) {
        QStringList r;
        for (int i = 0; i < columns; ++i) r << s.text(i);
        out << r.join(u'|');
    }
    return out;
}

inline void dbExec(const QString& path, const QString& sql) {
    QString error;
    std::unique_ptr<Db> db = Db::open(path, false, &error);
    if (db) db->exec(sql.toUtf8().constData());
}
