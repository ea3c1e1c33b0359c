#pragma once
// What every command handler gets, and the handlers of each area.
//
// A handler answers the reply bytes, or throws Refusal (an error reply with a
// message for the user) or DbError (logged; a generic error reply). Handlers
// that change data do so in one ChangeTxn and commit it; the dispatcher sends
// the reply only once the group holding the change is on disk.
//
// An order is decided before the writer's turn: its planner reads and checks
// everything on a snapshot and answers a Decision, which the turn writes
// when nothing it read has moved (the dispatcher sees to it); else the
// handler decides it again in the turn. Both roads run the same decision.

#include "FilePieces.h"
#include "Message.h"
#include "Repeats.h"
#include "Sessions.h"
#include "Store.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

struct ServerConfig;
class LoggedInAddresses;
class LoginThrottle;

class Context {
public:
    Context(StorePool& pool, const ServerConfig& config, const Request& req, LoginThrottle& logins,
            LoggedInAddresses& loggedIn)
        : Context(pool, config, req, logins, loggedIn, currentMoment()) {}

    // Inside a ChangeTxn the writer connection; else a pooled connection,
    // taken on first use for the rest of the request unless given back with
    // releaseDb().
    Db& db() {
        if (m_writing) return *m_writing;
        if (!m_lease) m_lease.emplace(pool.acquire());
        return **m_lease;
    }
    void releaseDb() { m_lease.reset(); }
    // The last group of changes this request took part in (0: none).
    quint64 group() const { return m_group; }
    // Inside a ChangeTxn or RequestTxn: what the change touches (WriteTxn::touches).
    void touches(std::span<const GroupCommit::Key> keys) {
        if (m_txn) m_txn->touches(keys);
    }

    StorePool& pool;
    const ServerConfig& config;
    const Request& req;
    LoginThrottle& logins; // the server's count of failed logins
    LoggedInAddresses& loggedIn;
    QDateTime now;       // local time, to the second
    const qint64 seconds; // now, since the epoch

    // now as "yyyy-MM-dd HH:mm:ss"
    const QString& timestamp() const { return m_timestamp; }
    // Refuses (SessionRefusal) unless the request carries a live session of
    // this staff member on this terminal (`session` in data). The change
    // then restarts the session's idle time.
    void requireLogin(const QString& staffId);
    // The chain of the session requireLogin() found ("" before), which the
    // lines and returns it stores carry (Sessions::Found); with the line
    // number below which a line under the waiter's numbers may be this
    // tablet's from before the chain's first login, what its repeats are
    // judged by (Repeats::Session).
    const QString& sessionChain() const { return m_sessionChain; }
    Repeats::Session session() const { return {m_sessionChain, m_sessionNextLine}; }
    // Inside a change: its session's idle time starts again. A session
    // restarted this second needs no write (the time only ever moves on),
    // and most changes come so.
    void restartSession() {
        if (!m_sessionHash.isEmpty() && m_sessionLastUsed < seconds) Sessions::touch(db(), m_sessionHash, seconds);
    }
    // The session found on a snapshot is checked again in the writer's turn.
    void forgetSession() {
        m_sessionHash.clear();
        m_sessionStaff.clear();
    }

private:
    // The local time of this second, worked out once a second on each thread:
    // each conversion of local time reads the zone's file again.
    struct Moment {
        qint64 seconds = -1;
        QDateTime at;
        QString timestamp;
    };
    static const Moment& currentMoment();
    Context(StorePool& pool, const ServerConfig& config, const Request& req, LoginThrottle& logins,
            LoggedInAddresses& loggedIn, const Moment& moment)
        : pool(pool), config(config), req(req), logins(logins), loggedIn(loggedIn), now(moment.at),
          seconds(moment.seconds), m_timestamp(moment.timestamp) {}

    friend class ChangeTxn;
    friend class RequestTxn;
    QString m_timestamp;
    QString m_sessionHash; // the live session a change of this request restarts
    QString m_sessionStaff; // its waiter
    qint64 m_sessionLastUsed = 0; // its last change as the check read it
    qint64 m_sessionNextLine = 0;
    QString m_sessionChain;
    std::optional<StorePool::Lease> m_lease;
    Db* m_writing = nullptr;
    WriteTxn* m_txn = nullptr; // the change m_writing belongs to
    quint64 m_group = 0;
    bool m_inRequestTxn = false;
    bool m_decided = false; // the handler opened its change: what it answers rests on the store
};

// A handler's change: a WriteTxn whose connection ctx.db() answers while it
// lasts. Reads after commit() still see the change, which is not yet
// committed for the other connections. Inside a RequestTxn it is a savepoint
// of that one, so a refusal takes back the handler's writes alone.
class ChangeTxn {
public:
    explicit ChangeTxn(Context& ctx) : m_ctx(ctx) {
        ctx.m_decided = true;
        if (ctx.m_inRequestTxn) {
            ctx.m_writing->exec("SAVEPOINT handler");
        } else {
            ctx.releaseDb();
            m_txn.emplace(ctx.pool);
            ctx.m_writing = &m_txn->db();
            ctx.m_txn = &*m_txn;
            ctx.m_group = m_txn->group();
        }
        // Within the change: a refused change does not restart the idle time.
        ctx.restartSession();
    }
    ~ChangeTxn() {
        if (!m_txn) {
            if (!m_done) try {
                    m_ctx.m_writing->exec("ROLLBACK TO handler; RELEASE handler");
                } catch (const DbError&) {
                }
            return;
        }
        m_ctx.m_writing = nullptr;
        m_ctx.m_txn = nullptr;
    }
    ChangeTxn(const ChangeTxn&) = delete;
    ChangeTxn& operator=(const ChangeTxn&) = delete;
    void commit() {
        if (m_txn) {
            m_txn->commit();
        } else {
            m_ctx.m_writing->exec("RELEASE handler");
            m_done = true;
        }
    }

private:
    Context& m_ctx;
    std::optional<WriteTxn> m_txn;
    bool m_done = false;
};

// A request that carries an identity runs whole in one change, with its
// outcome (RequestOutcomes): the lookup of an earlier answer, the handler
// and the answer kept, so a repeat arriving meanwhile waits and then finds it.
class RequestTxn {
public:
    explicit RequestTxn(Context& ctx) : m_ctx(ctx), m_txn((ctx.releaseDb(), ctx.pool)) {
        ctx.m_writing = &m_txn.db();
        ctx.m_txn = &m_txn;
        ctx.m_group = m_txn.group();
        ctx.m_inRequestTxn = true;
    }
    ~RequestTxn() {
        m_ctx.m_writing = nullptr;
        m_ctx.m_txn = nullptr;
        m_ctx.m_inRequestTxn = false;
    }
    RequestTxn(const RequestTxn&) = delete;
    RequestTxn& operator=(const RequestTxn&) = delete;
    Db& db() { return m_txn.db(); }
    GroupCommit& writer() { return m_txn.writer(); }
    void touches(std::span<const GroupCommit::Key> keys) { m_txn.touches(keys); }
    // Whether the handler opened its change (ChangeTxn) before it answered.
    bool decided() const { return m_ctx.m_decided; }
    void commit() { m_txn.commit(); }

private:
    Context& m_ctx;
    WriteTxn m_txn;
};

// What a handler hands back: reply bytes, or raw file bytes, or nothing.
struct Answer {
    QByteArray bytes;
    bool none = false; // send nothing (the "disconnect" command)
    // A file too large to hold whole for one client: `bytes` is its start,
    // and this reads the rest.
    std::shared_ptr<FilePieces> file = nullptr;
};

// A change decided on a snapshot before the writer's turn: what it will
// write, and what it read that other changes may move.
class Decision {
public:
    virtual ~Decision() = default;
    // The bills and tablets whose state the decision read; the change
    // touches these alone.
    std::vector<GroupCommit::Key> keys;
    // In the writer's turn, after unmovedSince(keys): whether what it read
    // beyond its keys (sold-out counts, which every order moves) still
    // allows it, read again there.
    virtual bool holds(Db& db) const = 0;
    // Writes the change on ctx.db(), in the writer's turn, with nothing
    // left to check; answers the reply.
    virtual Answer write(Context& ctx) const = 0;
};

namespace Handlers {

// Login, and logout (ends the session the request carries).
Answer login(Context& ctx);
Answer logout(Context& ctx);
// Master data, lists and files.
Answer query(Context& ctx);
Answer treeData(Context& ctx);
Answer getFile(Context& ctx);
// Tables.
Answer deskState(Context& ctx);
Answer openDesk(Context& ctx);
Answer setDeskPeoples(Context& ctx);
Answer changeDesk(Context& ctx);
Answer clearDesk(Context& ctx);
Answer deskUnion(Context& ctx);
Answer deskDetail(Context& ctx);
Answer updateMenu(Context& ctx);
// Order lines. The order's planner decides on whatever ctx.db() reads (a
// snapshot) and writes nothing; a refusal there is decided again in the turn.
std::unique_ptr<Decision> planAddDish(Context& ctx);
Answer addDish(Context& ctx);
Answer delDish(Context& ctx);
Answer modifyQty(Context& ctx);
Answer hasten(Context& ctx);
Answer rebateDish(Context& ctx);
// Bills, printing and calls.
Answer rebateXiaof(Context& ctx);
Answer print(Context& ctx);
Answer printAllDish(Context& ctx);
Answer call(Context& ctx);
// Reservations.
Answer yudQuery(Context& ctx);
Answer yudInfo(Context& ctx);
Answer yudOpen(Context& ctx);
Answer yudOpen2(Context& ctx);
// Reports.
Answer reportQuery(Context& ctx);

} // namespace Handlers
