#pragma once
// The order list's send, without a window: counting and choosing the lines,
// the exchanges with the server and the re-read of the table. The order list
// screen asks the questions (login, confirmation, table) and shows the
// alerts. Each line's stage on the way (new, unconfirmed, on the road, sent)
// and every move between them belong to SendRoad; this class orders the
// moves around the exchanges so that every line is stored exactly once:
//
// - a line is numbered once, while still new, and the table's order file is
//   saved before the line goes on the road, so a crash during the exchange
//   leaves the uid on disk;
// - a line that did not come back confirmed goes back with its uid and is
//   sent again under the waiter that numbered it, in a request of its own
//   when another waiter is logged in now;
// - returns are numbered the same way and come off the road, saved, when
//   their request fails; they go again under their numbers with the next
//   send or return.

#include "ModelTypes.h"
#include "NSServer.h"

#include <QList>
#include <QString>
#include <QStringList>

class NSUserClass;

class OrderSender {
public:
    // A pending line priced at the market whose price was never typed.
    static bool isUnpriced(const NSDishClass& line);

    struct Counts {
        int pending = 0;
        int ticked = 0;
        // The dishes a send takes, counted as the list counts them (a set by
        // its dishes): of every pending line, and of the ticked ones with
        // their sets' dishes.
        int pendingDishes = 0;
        int tickedDishes = 0;
    };
    // Counts the pending and ticked pending lines; a ticked component whose
    // set line is not ticked loses its tick and is not counted.
    static Counts count(NSDeskClass& desk);
    // The market-price warning: an unpriced line among the ticked pending
    // lines, or with none ticked, among the pending ones.
    static bool needsPriceWarning(const NSDeskClass& desk);

    // The lines a send of `sendIndex` takes: below 0 the ticked ones with
    // their components, or every pending line when none is ticked; 0 or more
    // that row when pending and ticked.
    static QList<DishPtr> chosen(const NSDeskClass& desk, int sendIndex);
    // The names of the sold-out dishes (SoldOutList) among the lines a send
    // of `sendIndex` would order: the server would refuse the whole send.
    static QStringList soldOut(const NSDeskClass& desk, int sendIndex);
    // A send of `sendIndex` carries something: a portion to order or a
    // return waiting to go again; without either nothing is sent.
    static bool sendsSomething(const NSDeskClass& desk, int sendIndex);
    // Marks the lines a send of `sendIndex` takes (chosen). Each is numbered
    // by `user` (SendRoad::number); the table is saved while they are still
    // off the road, then they go on it.
    // Answers how many lines were marked; `numbered` receives the lines that
    // took their number now.
    static int mark(const DeskPtr& desk, int sendIndex, NSUserClass& user, QList<DishPtr>* numbered = nullptr);

    enum class Outcome {
        Sent,          // stored and re-read
        OrderFailed,   // the order request failed: the marked lines are new again, saved
        ReturnsFailed, // the return request failed: returns new again, saved
        RereadFailed,  // the re-read failed: lines in 102 new again, saved
        UnknownDish,   // stored and re-read, but a dish no menu of the tablet knows
        Refused,       // the server refused the first order request: nothing stored; as OrderFailed,
                       // and the table is read again (updateMenu)
    };
    enum class Reread { Done, Failed, UnknownDish };
    // The exchanges after the marking: the order request (one per numbering
    // waiter), the returns, the re-read. `user` numbers the returns. The
    // lines `numbered` by this send's marking take their number back
    // (SendRoad::giveBack) when their request never left or the server
    // refused it (it stores all rows of a request or none): no copy of them
    // can be on the server, so they are new lines again, not unconfirmed ones.
    // A refusal of the server is told by the caller: `refusal` receives the
    // server's reason (the exchange shows no alert of its own for it). A
    // refused send reads the table as the server holds it (a bill another
    // tablet moved or cleared takes the party's lines where it went);
    // `reread` receives how that read went.
    static Outcome transmit(const DeskPtr& desk, NSUserClass& user, const QList<DishPtr>& numbered = {},
                            QString* refusal = nullptr, Reread* reread = nullptr);

    // The table's returns (lines with a negative quantity, pending) go out:
    // new ones are numbered by `user` and remember it as their waiter, those
    // that went before without a confirmation keep their numbers and go again
    // under their own waiters, so the server books each once. They reach the
    // order file as pending returns before the request leaves, and go back to
    // new, numbered, when no acknowledgement comes. Answers whether the server
    // acknowledged them; `refused`, when given, whether it answered NO.
    static bool sendReturns(const DeskPtr& desk, NSUserClass& user, bool* refused = nullptr);
    // Takes off the table, and its file, the waiting returns its rows show
    // went under a waiter nobody knows any more (SendRoad::returnWent):
    // numbered under the sender, the server would book them a second time.
    static void dropReturnsThatWent(const DeskPtr& desk);

    // Reads the table's sent lines back and completes them from the menus
    // (NSCaipDBClass::GetCaipFromAnyMenu): UnknownDish when a dish is on
    // none, whose line then keeps the name it showed.
    static Reread updateMenu(const DeskPtr& desk);

private:
    // The order (or with `returns` the returns) of `waiter` was refused
    // because the server holds some of its lines' numbers for other lines
    // (another device under this tablet's identifier): those lines take new
    // numbers past the waiter's
    // on the server (the user's count for the user's own), saved before
    // they go again. Answers whether any line took one.
    static bool numberAnew(const DeskPtr& desk, const QString& waiter, NSUserClass& user,
                           const NSServer::TakenNumbers& taken, bool returns = false);
    // Raises the user's line counter past the numbers of every line that
    // still waits for a confirmation, any waiter's, on this table or any
    // other (SendRoad::skipPast says why).
    static void skipUnconfirmed(const NSDeskClass& desk, NSUserClass& user);
    // Runs `exchange` once per numbering waiter of the lines in 102 that
    // `belongs` selects, the others held back as new meanwhile.
    template <class Exchange, class Belongs>
    static bool perWaiter(const DeskPtr& desk, const QString& nowUser, Belongs belongs, Exchange exchange);
};
