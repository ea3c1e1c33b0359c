#pragma once
// The server's side of a line's road: a request may arrive twice (its reply
// was lost and the tablet sent it again), so a line is stored once per
// (waiter, tablet, line uid) and a return booked once per (waiter, tablet,
// number, line). A repeat must be what was stored, in every field the line
// carries (LineMatch): one that differs is refused, naming the line, since
// an edit would otherwise be dropped without a word. The tablet's side
// (which lines keep their uid, under which waiter) is SendRoad in the
// terminal's model; docs/send-road.md tells both.

#include "Bills.h"
#include "LineMatch.h"
#include "Store.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

namespace Repeats {

// Stored quantities and amounts count as equal within this.
constexpr double kEpsilon = 1e-6;

// Who sent a line and under which number: the key of a repeat.
struct Key {
    QString waiterId, terminal, uid;
};

// The rows of one order request ("adddish") and the stored lines they stand
// for. Each stored line stands for one row at most: the line a numbered row
// repeats, or the line a row stored, is never taken by a guessed repeat
// (uid "-2") of the same request, nor by a second row.
class Order {
public:
    Order(Db& db, qint64 billId, QString waiterId, QString terminal);

    // Every numbered row of the request, before any row is handled: the lines
    // they repeat are theirs from the start, whatever the rows' order. Throws
    // a Refusal when two rows carry one number for one dish.
    void name(int row, const QString& uid, const QString& dishId);

    // The id of the line row `row` repeats, 0 for a new line. A numbered row
    // repeats the line stored under its key, preferring one of the same dish,
    // and must equal it (throws a Refusal that names the line and what
    // differs). A row of the guessed uid "-2" repeats the first line of the
    // bill this tablet sent under a number or a guess that equals it and no
    // other row stands for; the waiter is not compared, since the tablet
    // guesses exactly when it no longer knows who numbered the line.
    qint64 repeated(int row, const QString& uid, const LineMatch::Line& line, const QString& dishName);

    // A row stored as a new line.
    void stored(qint64 lineId) { m_taken.insert(lineId); }

private:
    Db& m_db;
    qint64 m_billId;
    QString m_waiterId, m_terminal;
    QHash<int, qint64> m_ofRow; // numbered row -> the line stored under its key
    QSet<QString> m_numbers;    // uid and dish of each numbered row
    QSet<qint64> m_taken;
};

// A line as the request orders it, for the comparison with a stored one.
LineMatch::Line ordered(const Bills::NewLine& line);
// A stored line as an order row would carry it, for the comparison with a
// repeat; the fields changed since (a gift, a weighing) are unknown.
LineMatch::Line storedLine(Db& db, qint64 lineId);

// Whether the return of `qty` of line `lineId` under `key` is booked already.
// Throws a Refusal when it was booked with another quantity (`dishName` names
// the line).
bool returnedBefore(Db& db, const Key& key, qint64 lineId, double qty, const std::function<QString()>& dishName);

// The next line number a waiter's login hands out: past every number the
// waiter's stored lines and returns carry. The tablet raises it further past
// its own unconfirmed lines, which the server may never have stored.
qint64 nextLineNumber(Db& db, const QString& staffId);

} // namespace Repeats
