#pragma once
// What the server answered each changing request that carries an identity:
// the tablet (the envelope's identifier) and a number the tablet never uses
// twice, `<request>` in `<data>`. The answer is kept in the same transaction
// as the change it answers, so a request asked again (its reply was lost, or
// the tablet stopped before reading it) gets the first answer whatever has
// happened to the table since, and changes nothing: the way a payment API
// answers a repeated idempotency key. A refusal the handler decided against
// the store is kept too; one decided before it (a login, a malformed
// request) is not, since asked again after a login it may go through.
//
// A tablet's numbers are its own: nothing is looked up, kept or read under
// them before the request's session was checked as one of that tablet's
// (the dispatcher and the table read see to it). A request that needs no
// session (a waiter call) carries no identity.
//
// What a read of the outcome answered is final. A read that finds no answer
// keeps a mark under the number in the writer's turn (settle()): the request
// that arrives later under it, still waiting for the writer say, finds the
// mark and is refused, so "not carried out" stays true.
//
// An import is the same request whatever else a retry carries: the
// reservation, the table and the bill read identify it (Identity).
//
// Requests without an identity keep the repeat rules that read the table's
// state (Repeats, the handlers).
//
// Growth: outcomes older than kKeepDays days go, and a tablet keeps its
// kKeepPerTablet newest, and at most the rest of a block of kTrimBlock
// numbers beyond them; a tablet asks again within minutes (at most at its
// next start), never days later.

#include "ChangingRequests.h"
#include "Message.h"
#include "Store.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace RequestOutcomes {

constexpr int kKeepDays = 2;
constexpr int kKeepPerTablet = 1000;
constexpr qint64 kTrimBlock = 64;
constexpr qint64 kLargestNumber = ChangingRequests::kLargestNumber;

struct Identity {
    QString terminal;
    qint64 number = 0;
    QString command;
    // The request's content as read (names, values, order), identity and
    // session aside; of an import only what identifies it (the reservation,
    // the table, the bill read).
    QByteArray fingerprint;
};

// A request number as a tablet writes it: plain digits, 1 to
// kLargestNumber. Throws a Refusal for any other text.
qint64 number(const QString& text);
// The identity a request carries; none without `<request>`. Throws a Refusal
// for a number that is not one.
std::optional<Identity> of(const Request& req);
// Whether the command changes data and needs a session, so its outcome is
// kept.
bool kept(const QString& command);
// The waiter whose session the request must carry.
QString waiterOf(const Request& req);

// What a read naming a request hears of it.
struct Read {
    enum class State { Done, Refused, None, Unknown };
    State state = State::Unknown;
    QString command; // of a request carried out or refused
};
QLatin1StringView stateName(Read::State state);
// The request's fate under the tablet's number, inside a write transaction.
// Done or refused when an answer is kept. Else None, or Unknown when the
// number is older than the tablet's oldest kept answer (that one may have
// gone with age): either way a mark is kept under the number, so the request
// arriving after this read is refused and the answer stays true. A second
// read hears what the first did.
Read settle(Db& db, const QString& terminal, qint64 number, const QString& timestamp);
// The stored answer to a repeat; none for a request not seen before. Throws
// a Refusal when the number was used for another request, or a read of the
// outcome found it not carried out.
std::optional<QByteArray> repeat(Db& db, const Identity& id);
// Keeps the answer, inside the transaction of the change it answers.
void store(Db& db, const Identity& id, const QByteArray& reply, bool refused, const QString& timestamp);

} // namespace RequestOutcomes
