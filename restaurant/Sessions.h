#pragma once
// The sessions a login opens. A change needs one: the login answers a token
// nobody can guess, the tablet sends it with every change of that waiter,
// and the session ends at logout or after the idle time of the server's
// options. Only the token's SHA-256 is stored (table `session`), so the
// database alone logs nobody in, and a restart of the server ends none.

#include "Message.h"

#include <QByteArray>
#include <QString>

class Db;

// A change refused for want of a live session: the reply names the waiter
// (`relogin`), so the tablet forgets that session and logs the waiter in
// again before the next change; it keeps every line it holds.
class SessionRefusal : public Refusal {
public:
    SessionRefusal(const QString& message, const QString& waiter) : Refusal(message), m_waiter(waiter) {}
    const QString& waiter() const { return m_waiter; }
    QByteArray reply() const override;

private:
    QString m_waiter;
};

namespace Sessions {

// 256 bits of the kernel's random source as hex.
QString newToken();
QString hashOf(const QString& token);

struct Opened {
    QString token, hash;
};
// Opens a session of the waiter on the tablet, whose login hands out
// `nextLine` as the waiter's next line number. `previousToken` is the
// session the tablet held for the waiter before (live, ended or expired):
// when it is one of this waiter's on this tablet, the new one joins its
// chain. Of the waiter's sessions on the tablet only the newest few stay,
// and a few sessions expired a month go. Runs inside a write transaction.
Opened open(Db& db, const QString& terminal, const QString& staffId, const QString& address,
            const QString& since, qint64 now, bool house, int idleSeconds, qint64 nextLine,
            const QString& previousToken = QString());

enum class State {
    Live,
    Missing,  // the request carries no token
    Unknown,  // a token no session has (never issued, or ended at logout)
    NotYours, // the session of another tablet or waiter
    Expired,  // idle longer than the server allows, or the waiter was disabled since
};
struct Found {
    State state = State::Missing;
    QString hash;         // of a live session
    qint64 lastUsed = 0;  // its last change as read: it only ever moves on
    // The line number below which a stored line may be this tablet's from
    // before the login: the one its chain's first login handed out.
    qint64 nextLine = 0;
    // Its chain: the hash of the chain's first session, which the lines and
    // returns stored in any session of the chain carry.
    QString chain;
};
Found check(Db& db, const QString& terminal, const QString& staffId, const QString& token, qint64 now,
            int idleSeconds);
// A change in it: its idle time starts again. Inside the change's transaction.
void touch(Db& db, const QString& hash, qint64 now);
// Logout: ends the session when it is this tablet's and waiter's; its hash,
// or a null text when there was none.
QString end(Db& db, const QString& terminal, const QString& staffId, const QString& token);

} // namespace Sessions
