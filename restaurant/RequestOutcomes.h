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

#include "Message.h"
#include "Store.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace RequestOutcomes {

constexpr int kKeepDays = 2;
constexpr int kKeepPerTablet = 1000;
constexpr qint64 kTrimBlock = 64;

struct Identity {
    QString terminal;
    qint64 number = 0;
    QString command;
    QByteArray fingerprint; // the request's content, identity and session aside
    // An import's fingerprint is what identifies it (the reservation, the
    // table, the bill read); this one, of all its content, matches an outcome
    // kept before that.
    QByteArray wholeFingerprint;
};

// The identity a request carries; none without `<request>`. Throws a Refusal
// for a number that is not one.
std::optional<Identity> of(const Request& req);
// Whether the command changes data, so its outcome is kept.
bool kept(const QString& command);

struct Stored {
    QString command;
    QByteArray reply;
    bool refused = false;
};
// The outcome stored under the tablet and number, whatever its content.
std::optional<Stored> find(Db& db, const QString& terminal, qint64 number);
// Whether an outcome stored under the number would still be kept: the
// tablet's oldest kept number is not newer (numbers only grow). Below it the
// outcome may have gone with age, so "none kept" is not "never seen".
bool keptFrom(Db& db, const QString& terminal, qint64 number);
// The stored answer to a repeat; none for a request not seen before. Throws
// a Refusal when the number was used for another request.
std::optional<QByteArray> repeat(Db& db, const Identity& id);
// Keeps the answer, inside the transaction of the change it answers.
void store(Db& db, const Identity& id, const QByteArray& reply, bool refused, const QString& timestamp);

} // namespace RequestOutcomes
