#include "Dispatcher.h"

#include "GroupCommit.h"
#include "Log.h"
#include "Message.h"
#include "RequestOutcomes.h"
#include "Store.h"
#include "handlers/Handlers.h"

#include <QHash>

namespace {

using Handler = Answer (*)(Context&);

const QHash<QString, Handler>& commands() {
    static const QHash<QString, Handler> table = {
        {QStringLiteral("login"), Handlers::login},
        {QStringLiteral("logout"), Handlers::logout},
        {QStringLiteral("query"), Handlers::query},
        {QStringLiteral("treedata"), Handlers::treeData},
        {QStringLiteral("getfile"), Handlers::getFile},
        {QStringLiteral("deskstate"), Handlers::deskState},
        {QStringLiteral("opendesk"), Handlers::openDesk},
        {QStringLiteral("setdeskpeoples"), Handlers::setDeskPeoples},
        {QStringLiteral("changedesk"), Handlers::changeDesk},
        {QStringLiteral("cleardesk"), Handlers::clearDesk},
        {QStringLiteral("deskunion"), Handlers::deskUnion},
        {QStringLiteral("deskdetail"), Handlers::deskDetail},
        {QStringLiteral("updatemenu"), Handlers::updateMenu},
        {QStringLiteral("adddish"), Handlers::addDish},
        {QStringLiteral("deldish"), Handlers::delDish},
        {QStringLiteral("modifyqty"), Handlers::modifyQty},
        {QStringLiteral("hasten"), Handlers::hasten},
        {QStringLiteral("rebatedish"), Handlers::rebateDish},
        {QStringLiteral("rebatexiaof"), Handlers::rebateXiaof},
        {QStringLiteral("print"), Handlers::print},
        {QStringLiteral("printalldish"), Handlers::printAllDish},
        {QStringLiteral("call"), Handlers::call},
        {QStringLiteral("yudquery"), Handlers::yudQuery},
        {QStringLiteral("yudinfo"), Handlers::yudInfo},
        {QStringLiteral("yudinfo2"), Handlers::yudInfo},
        {QStringLiteral("yudopen"), Handlers::yudOpen},
        {QStringLiteral("yudopen2"), Handlers::yudOpen2},
        {QStringLiteral("htmcx"), Handlers::reportQuery},
    };
    return table;
}

// The commands whose change is decided before the writer's turn.
using Planner = std::unique_ptr<Decision> (*)(Context&);
Planner plannerOf(const QString& command) {
    if (command == QLatin1String("adddish")) return Handlers::planAddDish;
    return nullptr;
}

// A request with an identity: answered from its stored outcome when it was
// seen before, else handled and its outcome kept with its change, all in the
// writer's turn (txn). Its number is the tablet's: nothing under it is read
// or kept before the session was checked as one of that tablet's.
Answer identifiedIn(RequestTxn& txn, Context& ctx, Handler handler, const RequestOutcomes::Identity& id) {
    ctx.requireLogin(RequestOutcomes::waiterOf(ctx.req));
    if (std::optional<QByteArray> before = RequestOutcomes::repeat(txn.db(), id)) {
        // Nothing written.
        txn.touches({});
        txn.commit();
        return {*before};
    }
    Answer a;
    try {
        a = handler(ctx);
    } catch (const Refusal& r) {
        // Decided against the store: a repeat must hear the same, whatever
        // the table holds by then.
        if (txn.decided()) {
            RequestOutcomes::store(txn.db(), id, r.reply(), true, ctx.timestamp());
            txn.commit();
        }
        throw;
    }
    RequestOutcomes::store(txn.db(), id, a.bytes, false, ctx.timestamp());
    txn.commit();
    return a;
}

// The same for a change a planner decides: first on a snapshot of what is
// committed, on a pooled connection, so the writer's turn only checks that
// nothing the decision read has moved since and writes it. A repeat found
// there is answered without a turn. When anything moved, or the snapshot
// refused (a refusal is kept with the change, so it is made in the turn),
// the change is decided again in the turn, as one without a planner is:
// once, so nothing waits on a race it keeps losing.
Answer planned(Context& ctx, Handler handler, Planner planner, const RequestOutcomes::Identity& id) {
    std::unique_ptr<Decision> decision;
    // Every group up to `seen` is in the snapshot, which begins at its first read.
    const quint64 seen = ctx.pool.writer().committed();
    {
        ReadTxn snapshot(ctx.db());
        try {
            ctx.requireLogin(RequestOutcomes::waiterOf(ctx.req));
            if (std::optional<QByteArray> before = RequestOutcomes::repeat(ctx.db(), id)) return {*before};
            decision = planner(ctx);
        } catch (const Refusal&) {
            decision.reset();
        }
    }
    RequestTxn txn(ctx);
    const bool holds = decision && txn.writer().unmovedSince(seen, decision->keys) && decision->holds(txn.db());
    if (decision) txn.writer().countDecision(holds);
    if (holds) {
        ctx.restartSession();
        Answer a = decision->write(ctx);
        RequestOutcomes::store(txn.db(), id, a.bytes, false, ctx.timestamp());
        txn.touches(decision->keys);
        txn.commit();
        return a;
    }
    ctx.forgetSession();
    return identifiedIn(txn, ctx, handler, id);
}

Answer identified(Context& ctx, Handler handler, const RequestOutcomes::Identity& id) {
    if (const Planner planner = plannerOf(ctx.req.command)) return planned(ctx, handler, planner, id);
    RequestTxn txn(ctx);
    return identifiedIn(txn, ctx, handler, id);
}

} // namespace

const Context::Moment& Context::currentMoment() {
    thread_local Moment m;
    const qint64 s = QDateTime::currentSecsSinceEpoch();
    if (s != m.seconds) {
        m.seconds = s;
        m.at = QDateTime::fromSecsSinceEpoch(s);
        m.timestamp = m.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    return m;
}

void Context::requireLogin(const QString& staffId) {
    if (!m_sessionHash.isEmpty() && staffId == m_sessionStaff) return; // checked for this request
    const Sessions::Found found =
        Sessions::check(db(), req.uid, staffId, req.param("session"), seconds, config.sessionIdleSeconds);
    switch (found.state) {
    case Sessions::State::Live:
        m_sessionHash = found.hash;
        m_sessionStaff = staffId;
        m_sessionLastUsed = found.lastUsed;
        m_sessionNextLine = found.nextLine;
        m_sessionChain = found.chain;
        loggedIn.touch(found.hash, seconds);
        return;
    case Sessions::State::Missing:
        // A tablet of this release numbers every change (unless it has no
        // data folder to keep the numbers in); one with neither a number nor
        // a session comes from a release before sessions, which logs in but
        // never sends its session.
        if (req.param("request").isEmpty())
            throw SessionRefusal(
                QStringLiteral("本点菜机的版本过旧：它登录后的更改不带登录凭据，服务器不予接受。"
                               "请将点菜机与服务器一同升级到同一版本（工号 %1）")
                    .arg(staffId),
                staffId);
        throw SessionRefusal(QStringLiteral("请先登录（工号 %1 未在本机登录）").arg(staffId), staffId);
    case Sessions::State::Unknown:
    case Sessions::State::NotYours:
        throw SessionRefusal(QStringLiteral("工号 %1 在本机的登录已失效，请重新登录").arg(staffId), staffId);
    case Sessions::State::Expired:
        throw SessionRefusal(QStringLiteral("工号 %1 的登录已过期，请重新登录").arg(staffId), staffId);
    }
}

Dispatcher::Outcome Dispatcher::handle(const QByteArray& bytes, const QString& peer) {
    Outcome out;
    Request req;
    req.peer = peer;
    QString message;
    if (!parseRequest(bytes, req, &message, m_config.document)) {
        Log::line(QStringLiteral("%1: refused request: %2").arg(peer, message));
        out.bytes = Reply::error(message);
        out.close = true;
        return out;
    }
    out.close = !req.keepOpen;
    if (req.command == QLatin1String("disconnect")) {
        out.send = false;
        out.close = true;
        return out;
    }
    const Handler handler = commands().value(req.command);
    if (!handler) {
        Log::line(QStringLiteral("%1 %2: unknown command %3").arg(peer, req.uid, req.command));
        out.bytes = Reply::error(QStringLiteral("服务器不支持此命令：%1").arg(req.command));
        return out;
    }
    if (m_config.verbose) Log::line(QStringLiteral("%1 %2: %3").arg(peer, req.uid, req.command));
    const QString dbFailed = QStringLiteral("服务器数据库忙或出错，请稍后重试");
    const QString diskFull = QStringLiteral("服务器磁盘已满，无法保存，请通知管理员");
    Context ctx(m_pool, m_config, req, m_logins, m_loggedIn);
    try {
        const std::optional<RequestOutcomes::Identity> id =
            RequestOutcomes::kept(req.command) ? RequestOutcomes::of(req) : std::nullopt;
        Answer a = id ? identified(ctx, handler, *id) : handler(ctx);
        out.bytes = std::move(a.bytes);
        out.file = std::move(a.file);
        out.send = !a.none;
    } catch (const Refusal& r) {
        Log::line(QStringLiteral("%1 %2: %3 refused: %4").arg(peer, req.uid, req.command, r.message()));
        out.bytes = r.reply();
    } catch (const DbError& e) {
        Log::line(QStringLiteral("%1 %2: %3 failed: %4").arg(peer, req.uid, req.command, QString::fromStdString(e.what())));
        out.bytes = Reply::error(e.diskFull() ? diskFull : dbFailed);
    } catch (const std::exception& e) {
        Log::line(QStringLiteral("%1 %2: %3 failed: %4").arg(peer, req.uid, req.command, QString::fromStdString(e.what())));
        out.bytes = Reply::error(QStringLiteral("服务器内部错误"));
    }
    // Whatever the reply tells (even a refusal or "done already") may rest on
    // a change of the same group: it goes out once that group is on disk.
    ctx.releaseDb();
    bool full = false;
    // A request that changed nothing may have read a group committed but
    // not yet flushed.
    if (!ctx.group()) m_pool.writer().awaitSeenDurable();
    if (ctx.group() && !m_pool.writer().awaitDurable(ctx.group(), &full)) {
        Log::line(
            QStringLiteral("%1 %2: %3 failed: its group of changes was not stored%4")
                .arg(peer, req.uid, req.command, full ? QStringLiteral(" (the disk is full)") : QString()));
        out.bytes = Reply::error(full ? diskFull : dbFailed);
        out.send = true;
    }
    return out;
}
