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
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace Repeats {

// Stored quantities and amounts count as equal within this.
constexpr double kEpsilon = 1e-6;
// The largest line number a tablet makes: it counts in an int, and at the
// int's top it stays put, so the top itself would number every new line.
constexpr qint64 kLargestLineNumber = 2147483646;

// The number of a line or return as the tablet sent it: -1 for a uid that
// is no plain number (never taken for a repeat). Throws a Refusal for
// digits beyond kLargestLineNumber; `what` names the line.
qint64 lineNumber(const QString& uid, const std::function<QString()>& what);

// Line numbers of a request that belong to lines of another session of the
// waiter on this tablet (another device under its identifier): the request
// is refused, naming them and the waiter's next free number, and the tablet
// numbers those lines anew and sends them again.
class TakenNumbers : public Refusal {
public:
    struct Row {
        QString uid, dishId;
    };
    TakenNumbers(QList<Row> rows, qint64 nextNumber);
    QByteArray reply() const override;

private:
    QList<Row> m_rows;
    qint64 m_next;
};

// Who sent a line and under which number: the key of a repeat.
struct Key {
    QString waiterId, terminal, uid;
};

// The session a request came in, as its lines are stored: its chain (the
// sessions one tablet held for the waiter, each login naming the one
// before) and the line number below which a stored line may be this
// tablet's from before the chain's first login (Context).
struct Session {
    QString chain;
    qint64 nextLine = 0;
};

// The rows of one order request ("adddish") and the stored lines they stand
// for. Each stored line stands for one row at most: the line a numbered row
// repeats, or the line a row stored, is never taken by a guessed repeat
// (uid "-2") of the same request, nor by a second row.
//
// A numbered row repeats only a line of its own tablet that its session
// could have sent: one a session of its chain stored, or one stored under a
// number below the chain's bound (the tablet that logged in again without
// naming its session sends its lines again). A line another session stored
// under the same waiter, tablet identifier and number, at or past that
// bound, is another device's.
class Order {
public:
    Order(Db& db, qint64 billId, QString waiterId, QString terminal, Session session = {});

    // Every numbered row of the request, before any row is handled: the lines
    // they repeat are theirs from the start, whatever the rows' order. Throws
    // a Refusal when two rows carry one number for one dish, or a number
    // beyond what a tablet makes.
    void name(int row, const QString& uid, const QString& dishId);
    // After every row was named: throws TakenNumbers when a row's number is
    // another session's line.
    void refuseTaken() const;

    // The id of the line row `row` repeats, 0 for a new line. A numbered row
    // repeats the line stored under its key (its dish included) and must
    // equal it (throws a Refusal that names the line and what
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
    Session m_session;
    QList<TakenNumbers::Row> m_takenNumbers;
    QHash<int, qint64> m_ofRow; // numbered row -> the line stored under its key
    QSet<QString> m_numbers;    // uid and dish of each numbered row
    QSet<qint64> m_taken;
};

// A line as the request orders it, for the comparison with a stored one.
LineMatch::Line ordered(const Bills::NewLine& line);
// A stored line as an order row would carry it, for the comparison with a
// repeat; the fields changed since (a gift, a weighing) are unknown.
LineMatch::Line storedLine(Db& db, qint64 lineId);

// Whether the return of `qty` of line `lineId` under `key` is booked already
// by a session of this one's chain, or under a number below its bound (a
// tablet that logged in again sends its returns again). Throws a Refusal
// when it was booked with another quantity (`dishName` names the line), or
// its number is beyond what a tablet makes.
bool returnedBefore(Db& db, const Key& key, qint64 lineId, double qty, const std::function<QString()>& dishName,
                    const Session& session);
// Whether another session of the waiter on this tablet booked a return of
// the line under the key's number, at or past the session's bound: another
// device under the tablet's identifier, whose return this one is not. The
// request is refused (TakenNumbers) and the tablet numbers it anew.
bool returnTaken(Db& db, const Key& key, qint64 lineId, const Session& session);

// The next line number a waiter's login hands out: past every number the
// waiter's stored lines and returns carry (none beyond what a tablet makes
// counts). The tablet raises it further past its own unconfirmed lines,
// which the server may never have stored.
qint64 nextLineNumber(Db& db, const QString& staffId);

} // namespace Repeats
