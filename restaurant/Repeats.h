#pragma once
// The server's side of a line's road: a request may arrive twice (its reply
// was lost and the tablet sent it again), so a line is stored once per
// (waiter, tablet, line uid) and a return booked once per (waiter, tablet,
// number, line). A repeat must be what was stored: one that differs is
// refused, naming the line, since an edit would otherwise be dropped without
// a word. The tablet's side (which lines keep their uid, under which waiter)
// is SendRoad in the terminal's model; docs/send-road.md tells both.

#include "Store.h"

#include <QString>

#include <functional>

namespace Repeats {

// Stored quantities and amounts count as equal within this.
constexpr double kEpsilon = 1e-6;

// Who sent a line and under which number: the key of a repeat.
struct Key {
    QString waiterId, terminal, uid;
};

// A line as a request orders it, for the comparison with a repeat.
struct Ordered {
    QString dishId, unit, tastes, tasteText;
    double qty = 0, addAmount = 0;
    int serveType = 0;
};

// The id of the line an order row repeats, 0 for a new line. A numbered row
// repeats the line stored under its key and must equal it (a line given away
// since carries the gift's serving type); a row of the guessed uid "-2"
// repeats the first line of the bill `billId()` with the same dish ordered in
// the same quantity. Throws a Refusal for a repeat that differs.
qint64 orderedBefore(Db& db, const Key& key, const Ordered& ordered, const QString& dishName,
                     const std::function<qint64()>& billId);

// Whether the return of `qty` of line `lineId` under `key` is booked already.
// Throws a Refusal when it was booked with another quantity (`dishName` names
// the line).
bool returnedBefore(Db& db, const Key& key, qint64 lineId, double qty, const std::function<QString()>& dishName);

// The next line number a waiter's login hands out: past every number the
// waiter's stored lines and returns carry. The tablet raises it further past
// its own unconfirmed lines, which the server may never have stored.
qint64 nextLineNumber(Db& db, const QString& staffId);

} // namespace Repeats
