#include "Sessions.h"

#include "Store.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <sys/random.h>

namespace {

// Sessions of one waiter on one tablet kept at most: enough for logins whose
// replies were lost, never a pile.
constexpr int kPerWaiter = 4;
// How long an expired session is kept for its chain: a tablet that logs in
// again naming it, after days switched off, still tells its own lines from
// a second device's. Nothing else reads an expired session.
constexpr qint64 kChainKeptSeconds = 30 * 24 * 3600;

} // namespace

QByteArray SessionRefusal::reply() const {
    ReplyDoc doc;
    doc.add("result", QStringLiteral("error"));
    doc.add("describe", message());
    doc.add("relogin", m_waiter);
    // Not escaped: this reply is meant to be recognised as an error.
    return Xml::dump(doc.data()->doc);
}

namespace Sessions {

QString newToken() {
    unsigned char bytes[32];
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("no random source for a session token");
        }
        got += size_t(n);
    }
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
}

QString hashOf(const QString& token) {
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

Opened open(Db& db, const QString& terminal, const QString& staffId, const QString& address, const QString& since,
            qint64 now, bool house, int idleSeconds, qint64 nextLine, const QString& previousToken) {
    Opened o;
    o.token = newToken();
    o.hash = hashOf(o.token);
    // Read before the expired ones go: a tablet whose session expired logs in
    // again naming it. Only a session's holder knows its token, so the lines
    // its chain stored are this tablet's; one another session stored since
    // the chain's first login is another device's, whatever this login hands
    // out. A chain whose last session is gone starts anew.
    QString chain = o.hash;
    qint64 boundary = nextLine;
    if (!previousToken.isEmpty()) {
        Stmt p = db.prepare("SELECT IFNULL(chain, token_hash), IFNULL(boundary, next_line) FROM session "
                            "WHERE token_hash = ? AND terminal = ? AND staff_id = ?");
        p.args(hashOf(previousToken), terminal, staffId);
        if (p.step()) {
            chain = p.text(0);
            boundary = std::min(boundary, p.integer(1));
        }
    }
    // An expired session goes once its chain is kept no longer, a few at each
    // login, so identifiers that never log in again leave none behind for
    // good. Taken at another waiter's login or tablet's, it would break the
    // chain of a tablet that names it later.
    Stmt others = db.prepare("DELETE FROM session WHERE token_hash IN (SELECT token_hash FROM session "
                             "WHERE last_used < ? ORDER BY last_used LIMIT 8)");
    others.bind(1, now - idleSeconds - kChainKeptSeconds).run();
    Stmt older = db.prepare("DELETE FROM session WHERE token_hash IN (SELECT token_hash FROM session "
                            "WHERE terminal = ? AND staff_id = ? ORDER BY last_used DESC LIMIT -1 OFFSET ?)");
    older.args(terminal, staffId, kPerWaiter - 1).run();
    Stmt s = db.prepare("INSERT INTO session (token_hash, terminal, staff_id, address, since, last_used, house, "
                        "next_line, chain, boundary) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    s.args(o.hash, terminal, staffId, address, since, now, house ? 1 : 0, nextLine, chain, boundary).run();
    return o;
}

Found check(Db& db, const QString& terminal, const QString& staffId, const QString& token, qint64 now,
            int idleSeconds) {
    Found f;
    if (token.isEmpty()) return f;
    // A kept connection's thread sees the same token request after request:
    // its hash is worked out once.
    thread_local QString lastToken, lastHash;
    if (token != lastToken) {
        lastHash = hashOf(token);
        lastToken = token;
    }
    const QString hash = lastHash;
    Stmt s = db.prepare("SELECT s.terminal, s.staff_id, s.last_used, IFNULL(u.active, 0), "
                        "IFNULL(s.boundary, s.next_line), IFNULL(s.chain, s.token_hash) FROM session s "
                        "LEFT JOIN staff u ON u.id = s.staff_id WHERE s.token_hash = ?");
    s.bind(1, hash);
    if (!s.step()) {
        f.state = State::Unknown;
    } else if (s.text(0) != terminal || s.text(1) != staffId) {
        f.state = State::NotYours;
    } else if (s.integer(2) < now - idleSeconds || s.integer(3) == 0) {
        f.state = State::Expired;
    } else {
        f.state = State::Live;
        f.hash = hash;
        f.lastUsed = s.integer(2);
        f.nextLine = s.integer(4);
        f.chain = s.text(5);
    }
    return f;
}

void touch(Db& db, const QString& hash, qint64 now) {
    Stmt s = db.prepare("UPDATE session SET last_used = ?1 WHERE token_hash = ?2 AND last_used < ?1");
    s.args(now, hash).run();
}

QString end(Db& db, const QString& terminal, const QString& staffId, const QString& token) {
    if (token.isEmpty()) return QString();
    const QString hash = hashOf(token);
    Stmt s = db.prepare("DELETE FROM session WHERE token_hash = ? AND terminal = ? AND staff_id = ?");
    s.args(hash, terminal, staffId).run();
    return db.changes() > 0 ? hash : QString();
}

} // namespace Sessions
