#pragma once
// The life of an order line on its way to the restaurant server, in one
// place: its stages, what moves a line from one to the next, and which lines
// the table's order file and its waiters file keep. The order sender, the
// waiters file, the order file and the root's table choice ask here; they
// hold no rule of their own. docs/send-road.md draws the road.
//
//   New --number--> Unconfirmed --putOnRoad--> OnTheRoad --re-read--> Sent
//                        ^   |                    |
//                        |   +--forget (table)--> New (or a guessed repeat)
//                        +------noConfirmation----+
//   OnTheRoad --giveBack (refused, or never left)--> New
//   ordered (TableOrder) --newLine--> New
//
// The restaurant server's side of the same rule (a line is stored once per
// waiter, tablet and uid; a repeat must equal what it stored) lives in
// restaurant/Repeats.h.

#include "ModelTypes.h"

#include <QList>
#include <QString>

class DishMenuLookup;
class NSUserClass;

class SendRoad {
public:
    enum class Stage {
        New,         // pending, no number yet: the waiter may change it
        Unconfirmed, // pending with a number (or a guessed repeat): it may be on the server as it went
        OnTheRoad,   // marked for the request in flight (102)
        Sent,        // a row the server holds, as the last re-read showed it
    };
    static Stage stage(const NSDishClass& line);

    // The uid of a line nobody numbered yet.
    static constexpr const char* kNoUid = "-1";
    // The uid of a pending line that repeats a line the server already holds
    // (the table choice guesses it; the server looks for an equal line).
    static constexpr const char* kRepeatGuess = "-2";

    // Pending: new or on the road (101 or 102), whatever its number.
    static bool isPending(const NSDishClass& line);
    static bool isOnTheRoad(const NSDishClass& line);
    // Sent at least once without a confirmation coming back, or about to
    // be: pending, with a uid. The server may hold it as it went and takes it
    // again under that uid as a repeat, so an edit would ride on the repeat
    // and be dropped.
    static bool isUnconfirmed(const NSDishClass& line);
    // A line the waiter may still change: new and never numbered. Every
    // control that edits a line asks this first.
    static bool isEditable(const NSDishClass& line);
    // An unconfirmed line whose numbering waiter is known: it keeps its uid
    // and goes again under that waiter.
    static bool keepsItsNumber(const NSDishClass& line);
    // A number the waiter's line counter gave: "-1", "-2" and "" (a server
    // row) are not.
    static bool isLineNumber(const QString& uid);

    // Who numbered the line: its m_strUserID, or `nowUser` while nobody did.
    static QString waiterOf(const NSDishClass& line, const QString& nowUser);

    // What the table's order file keeps of its lines: the pending ones not on
    // the road (a line on the road is saved before it is marked, and put
    // back before the next save).
    static bool keptInOrderFile(const NSDishClass& line);
    // What the waiters file beside it keeps: a kept line numbered by the
    // counter and by a known waiter.
    static bool keptInWaitersFile(const NSDishClass& line);

    // -> New: a line ordered now (from a menu, the detail, a paste, an
    // import): pending, without a number, numbered by nobody yet.
    static void newLine(NSDishClass& line);
    // New -> Unconfirmed: the line takes the user's next number and the user
    // as its numbering waiter. A line numbered before keeps its number; when
    // nobody knows who numbered it, the user is the best guess.
    static void number(NSDishClass& line, NSUserClass& user);
    // Raises the user's counter past `highest` and the number of every
    // unconfirmed line of `desk`, its waiter known or not: the server counts
    // only the lines it stored, so its count may hand such numbers out again,
    // and a new line under an old number would pass for a repeat and be lost.
    static void skipPast(const NSDeskClass& desk, qint64 highest, NSUserClass& user);
    // Unconfirmed -> OnTheRoad, and back off it: a request takes only the
    // lines on the road, and the order file keeps only those off it.
    static void putOnRoad(NSDishClass& line);
    static void takeOffRoad(NSDishClass& line);
    // OnTheRoad -> Unconfirmed (or New for a line without a number), for
    // every line of `lines` on the road: no confirmation came back; each
    // keeps its uid.
    static void noConfirmation(const QList<DishPtr>& lines);
    // A return line starts on the road without a number; it is numbered
    // when it goes out (OrderSender::sendReturns), by the waiter returning it.
    static void newReturn(NSDishClass& line);
    // -> New: the server cannot hold the line (its request never left or was
    // refused whole), so its number goes back.
    static void giveBack(NSDishClass& line);
    // A numbered line whose number the server holds for another line of its
    // waiter (another device under this tablet's identifier): the server
    // never stored this line under it, so it takes `uid`, a number past the
    // waiter's on the server, and keeps its waiter.
    static void numberAnew(NSDishClass& line, const QString& uid);

    // Unconfirmed -> Sent without a repeat: a read of the table shows the
    // row the server stored from this tablet under the line's waiter and uid
    // (the line's send went through, its reply was lost), so the line is that
    // row, shown and counted once. Takes such lines out of `lines` (order
    // lines off the road), one for each row of `rows`, alike in dish, tastes,
    // unit and remark (another device under this tablet's identifier may hold
    // the same waiter and uid for a line of its own): a line whose waiter
    // nobody knows any more (its waiters file was lost) is the row of its uid
    // and dish that equals it in every field a row shows, or else the one
    // such row alike in what no later write changes. A line taken out
    // takes its row's state (it is sent), so whoever still holds it knows.
    // Answers whether any went. The next save drops them from the files.
    // Taste texts are compared in `menu`'s words.
    static bool dropStored(QList<DishPtr>& lines, const QList<DishPtr>& rows, const DishMenuLookup& menu);
    // A return waiting for its confirmation whose line the table's rows no
    // longer show with the quantity it returns can never go (the line left
    // the table with its bill, or was returned meanwhile): the server would
    // refuse it at every send, and the order lines of that send with it. It
    // leaves `lines`; had it gone before, the rows show it booked. So does a
    // return whose waiter is no longer known when its row names its uid among
    // this tablet's returns.
    static bool dropStrandedReturns(QList<DishPtr>& lines, const QList<DishPtr>& rows);
    // That last case alone: a pending return whose waiter is no longer known
    // and whose row names its uid among this tablet's returns went already.
    static bool returnWent(const NSDishClass& line, const QList<DishPtr>& rows);
    // Both of the above, after every read of the table: answers whether a
    // line went.
    static bool settleByRows(QList<DishPtr>& lines, const QList<DishPtr>& rows, const DishMenuLookup& menu);

    // A table was chosen and made current. A line whose send was never
    // confirmed and whose waiter is known keeps its uid. Any other numbered
    // pending line is forgotten (new again) unless `sendAwaiting`: then, when
    // `guessRepeats`, it becomes a guessed repeat if the table holds a sent
    // line of the same dish and cooking methods, equal in every field the
    // table reply shows (OrderRow, LineMatch), that no other guess took; it
    // keeps its uid otherwise. Taste texts are compared in `menu`'s words.
    // Answers whether a line changed: the caller writes the order file, or
    // the next read of it would bring the old number back.
    static bool onTableChosen(NSDeskClass& desk, bool sendAwaiting, bool guessRepeats, const DishMenuLookup& menu);
};
