// "login": a waiter's user id and password, both protected under the company number.
#include "Handlers.h"

#include "LoggedInAddresses.h"
#include "Log.h"
#include "LoginThrottle.h"
#include "NSEncDec.h"
#include "Password.h"
#include "Repeats.h"
#include "ServerConfig.h"
#include "StoreMenu.h"
#include "TabletSecret.h"

#include <QStringList>

namespace {

// Result codes the tablets tell apart.
enum Code { Accepted = 0, UnknownUser = 1, WrongPassword = 2, Disabled = 4 };

struct Staff {
    QString id, hash;
    bool active = false;
};

// The tablets protect the id under their company number: the restaurant's
// own, or "0" while a tablet has none yet (the demo login uses "0").
QStringList keyCandidates(Db& db) {
    QStringList keys{db.setting("compid", QStringLiteral("0")), QStringLiteral("0"), QStringLiteral("1")};
    keys.removeDuplicates();
    return keys;
}

// How a try's source stands for the waiter it names. `known`: the waiter
// has logged in from this tablet identifier at this address before, so its
// failures there count on that tablet alone. `housePool`: its password
// check runs in the house's pool, ahead of the others. This is the one
// place that admits a try to that pool: only the waiter's own tablet while
// it holds a live session opened with the waiter's password there, not
// every identifier that once logged in as somebody (a client that logs in
// under a new identifier each time would join the pool with each).
struct Standing {
    bool known = false;
    bool housePool = false;
};

Standing standingOf(Db& db, const QString& tablet, const QString& address, const QString& waiter, qint64 now,
                    int idleSeconds) {
    Standing out;
    if (waiter.isEmpty()) return out;
    Stmt s = db.prepare("SELECT 1 FROM staff_session WHERE terminal = ?1 AND address = ?2 AND staff_id = ?3");
    s.args(tablet, address, waiter);
    out.known = s.step();
    Stmt h = db.prepare("SELECT 1 FROM session WHERE terminal = ?1 AND address = ?2 AND staff_id = ?3 "
                        "AND house = 1 AND last_used >= ?4 LIMIT 1");
    h.args(tablet, address, waiter, now - idleSeconds);
    out.housePool = h.step();
    return out;
}

} // namespace

Answer Handlers::login(Context& ctx) {
    const QString protectedId = ctx.req.param("waiterid");
    bool ok = false;
    const QByteArray idBytes = NSEncDec::decodeBase64(protectedId.toLatin1(), &ok);
    const QByteArray passBytes = NSEncDec::decodeBase64(ctx.req.param("password").toLatin1());

    std::optional<Staff> staff;
    QByteArray key;
    if (ok) {
        for (const QString& k : keyCandidates(ctx.db())) {
            const QByteArray kb = k.toUtf8();
            if (!NSEncDec::isUsableKey(kb)) continue;
            const QString id = QString::fromUtf8(NSEncDec().Encrypt(idBytes, kb));
            Stmt s = ctx.db().prepare("SELECT id, IFNULL(password_hash, ''), active FROM staff WHERE id = ?");
            s.bind(1, id);
            if (s.step() && !id.isEmpty()) {
                staff = Staff{s.text(0), s.text(1), s.integer(2) != 0};
                key = kb;
                break;
            }
        }
    }

    // Tries held back by earlier failures are refused unchecked, saying why.
    // The tablet is its identifier at the address it sends from: another
    // machine sending the same identifier is another tablet.
    const QString waiter = staff ? staff->id : QString();
    const Standing standing = standingOf(ctx.db(), ctx.req.uid, ctx.req.address(), waiter,
                                         ctx.seconds, ctx.config.sessionIdleSeconds);
    QString why;
    // A try may wait there for the outcome of others: it holds no database
    // connection meanwhile, or a flood of tries would hold them all.
    ctx.releaseDb();
    std::optional<LoginThrottle::Try> attempt =
        ctx.logins.begin({ctx.req.uid, ctx.req.address()}, waiter, standing.known, standing.housePool, &why);
    if (!attempt) throw Refusal(why);

    int code = UnknownUser;
    // A session opened with a staff password makes its address a tablet of
    // the house while it lives; the demo user's empty password and a preset
    // tablet's secret, which anyone naming the tablet is handed, do not.
    bool house = false;
    if (staff) {
        const QString password = QString::fromUtf8(NSEncDec().Encrypt(passBytes, key));
        if (!staff->active) {
            code = Disabled;
        } else if (TabletSecret::accepts(ctx.db(), ctx.req.uid, staff->id, password)) {
            code = Accepted; // the preset user of this very tablet
        } else {
            // The hash is slow and takes memory on purpose: no database
            // connection is held meanwhile, and only a few run at once.
            ctx.releaseDb();
            code = attempt->check([&] { return Password::verify(password, staff->hash); }) ? Accepted
                                                                                           : WrongPassword;
            house = code == Accepted && !password.isEmpty();
        }
    }
    if (code == UnknownUser || code == WrongPassword) attempt->failed();
    qint64 dishCount = 0;
    Sessions::Opened session;
    if (code == Accepted) {
        ChangeTxn txn(ctx);
        Stmt s = ctx.db().prepare(
            "INSERT OR REPLACE INTO staff_session (terminal, staff_id, since, address) VALUES (?, ?, ?, ?)");
        s.args(ctx.req.uid, staff->id, ctx.timestamp(), ctx.req.address()).run();
        const qint64 now = ctx.seconds;
        dishCount = Repeats::nextLineNumber(ctx.db(), staff->id);
        session = Sessions::open(ctx.db(), ctx.req.uid, staff->id, ctx.req.address(), ctx.timestamp(), now, house,
                                 ctx.config.sessionIdleSeconds, dishCount, ctx.req.param("previoussession"));
        txn.commit();
        attempt->succeeded();
        if (house) ctx.loggedIn.add(session.hash, ctx.req.address(), now);
    }
    Log::line(QStringLiteral("%1 %2: login %3 %4")
                  .arg(ctx.req.peer, ctx.req.uid, staff ? staff->id : QStringLiteral("(unknown user)"),
                       code == Accepted ? QStringLiteral("accepted") : QStringLiteral("refused (%1)").arg(code)));

    ReplyDoc reply;
    // The id goes back exactly as it came, so it deciphers under the tablet's own key.
    reply.add("waiterid", protectedId);
    reply.add("code", QString::number(code));
    reply.add("dishcount", QString::number(dishCount));
    const StoreMenu::PortionFactors portions = StoreMenu::portionFactorTexts(ctx.db());
    reply.add("ScaleMid", portions.mid);
    reply.add("ScaleLarge", portions.large);
    xmlNode* opt = reply.add("opt");
    Xml::setAttr(opt, "SendClose", ctx.db().setting("send_close", QStringLiteral("0")));
    Xml::setAttr(opt, "LongSocket", ctx.db().setting("long_socket", QStringLiteral("0")));
    // Every change of this waiter from this tablet carries it back.
    if (code == Accepted) reply.add("session", session.token);
    return {reply.bytes()};
}

Answer Handlers::logout(Context& ctx) {
    ChangeTxn txn(ctx);
    const QString hash = Sessions::end(ctx.db(), ctx.req.uid, ctx.req.param("waiterid"), ctx.req.param("session"));
    txn.commit();
    if (!hash.isEmpty()) ctx.loggedIn.end(hash);
    Log::line(QStringLiteral("%1 %2: logout %3%4")
                  .arg(ctx.req.peer, ctx.req.uid, ctx.req.param("waiterid"),
                       hash.isEmpty() ? QStringLiteral(" (no such session)") : QString()));
    // A session already ended is ended: the same answer.
    return {ReplyDoc::ok()};
}
