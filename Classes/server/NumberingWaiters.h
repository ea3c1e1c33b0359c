#pragma once
// Which waiter numbered each unconfirmed line of a server table, kept beside
// the table's order file ("<id>.ATD" -> "<id>.ATD.WAITERS") because the order
// file's form is fixed. The server recognises a repeated line only under the
// waiter that numbered it, so after a restart or a switch away and back the
// line must go out under that waiter again.
//
// The file is written whole and always holds at least the entries of the
// order file beside it: new entries reach the disk before the order file that
// names their lines, and confirmed ones leave only after it. An entry whose
// line is gone is harmless: nothing matches it.

#include "ModelTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace NumberingWaiters {

struct Entry {
    QString uid, dishId, waiter;
    bool operator==(const Entry&) const = default;
};

// The side file of an order file.
QString pathFor(const QString& orderFilePath);

// The entries of the table's lines that wait for a confirmation
// (SendRoad::keptInWaitersFile).
QList<Entry> entriesOf(const NSDeskClass& desk);

QByteArray write(const QList<Entry>& entries);
// The entries of a document; none for bytes that are not one.
QList<Entry> read(const QByteArray& bytes);

// What the side file must hold around a save of the table's order file:
// `before` (written first: the entries on disk and the new ones) and `after`
// (written last: the new ones; empty, the file goes). Unset: no write then.
struct SideWrites {
    std::optional<QList<Entry>> before, after;
};
SideWrites sideWrites(const QString& orderFilePath, const NSDeskClass& desk);

// Saves the order file's bytes and the side file in the order above.
bool saveWithOrderFile(const QString& orderFilePath, const QByteArray& orderFile, const NSDeskClass& desk);

// Gives the lines of `desk` from index `from` on that have a number and no
// known waiter the waiter of an entry with the same uid and dish, each entry
// used once.
void apply(const QString& orderFilePath, NSDeskClass& desk, qsizetype from);
void apply(QList<Entry> entries, NSDeskClass& desk, qsizetype from);

// The highest uid any waiter gave a line that still waits for a
// confirmation on any table of the data folder; -1 for none. New numbers go
// past it. The server counts only the lines it stored, so a login's line
// count may hand these numbers out again, and a new line under an old number
// would pass for a repeat and be lost. And since an entry knows its line only
// by uid and dish, two waiters' lines of one dish under one number would
// swap waiters when a stop leaves this file a step behind the order file.
qint64 highestUid(const QString& dataFolder);

} // namespace NumberingWaiters
