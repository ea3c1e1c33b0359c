#include "RequestOutcomes.h"

#include "ChangingRequests.h"
#include "XMLDocument.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QStringList>

#include <string>

namespace RequestOutcomes {
namespace {

// The children of <data> that make an import the request it is: the
// reservation, the table and the bill the tablet read there. The rest a
// tablet fills in from what may change between its tries and the server does
// not act on (the reservation's tables and dishes as read, the waiter, the
// reservation's version, which decides only a request not taken before).
bool identifiesImport(const QString& child) {
    static const QStringList names = {QStringLiteral("consumeid"), QStringLiteral("deskid"), QStringLiteral("param1"),
                                      QStringLiteral("param2"), QStringLiteral("param3")};
    return names.contains(child);
}

bool isImport(const QString& command) {
    return command == QLatin1String("yudopen") || command == QLatin1String("yudopen2");
}

// The request's content: the command and every child of <data> but the
// identity and the session (a tablet that logged in again between the two
// tries sends another session); of an import, only what identifies it, or
// (`whole`) every child, as outcomes kept before imports were told apart.
QByteArray fingerprintOf(const Request& req, bool whole) {
    const bool import = !whole && isImport(req.command);
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(req.command.toUtf8());
    // Each child as libxml2 writes it, as outcomes were always kept.
    std::string buf;
    for (const Xml::ReadNode* n = req.data ? req.data->first : nullptr; n; n = n->next) {
        if (n->kind != Xml::ReadNode::Kind::Element) continue;
        const QString name = Xml::name(n);
        if (name == QLatin1String("request") || name == QLatin1String("session")) continue;
        if (import && !identifiesImport(name)) continue;
        buf.clear();
        Xml::dump(n, buf);
        h.addData(QByteArrayView("\n", 1));
        h.addData(QByteArrayView(buf.data(), qsizetype(buf.size())));
    }
    return h.result().toHex();
}

qint64 numberOf(const QString& text) {
    // Plain digits only, within what a 64-bit number holds.
    bool ok = !text.isEmpty() && text.size() <= 18;
    for (const QChar c : text) ok = ok && c >= u'0' && c <= u'9';
    const qint64 n = ok ? text.toLongLong(&ok) : 0;
    if (!ok || n <= 0) throw Refusal(QStringLiteral("请求编号 %1 无效").arg(text.left(40)));
    return n;
}

} // namespace

std::optional<Identity> of(const Request& req) {
    if (!Xml::child(req.data, "request")) return std::nullopt;
    Identity id;
    id.terminal = req.uid;
    id.number = numberOf(req.param("request").trimmed());
    id.command = req.command;
    id.fingerprint = fingerprintOf(req, false);
    if (isImport(req.command)) id.wholeFingerprint = fingerprintOf(req, true);
    return id;
}

bool kept(const QString& command) { return ChangingRequests::carriesIdentity(command); }

std::optional<Stored> find(Db& db, const QString& terminal, qint64 number) {
    Stmt s = db.prepare("SELECT command, reply, refused FROM request_outcome WHERE terminal = ? AND number = ?");
    s.args(terminal, number);
    if (!s.step()) return std::nullopt;
    return Stored{s.text(0), s.blob(1), s.integer(2) != 0};
}

bool keptFrom(Db& db, const QString& terminal, qint64 number) {
    Stmt s = db.prepare("SELECT min(number) FROM request_outcome WHERE terminal = ?");
    s.args(terminal);
    return s.step() && !s.isNull(0) && s.integer(0) <= number;
}

std::optional<QByteArray> repeat(Db& db, const Identity& id) {
    Stmt s = db.prepare("SELECT command, fingerprint, reply FROM request_outcome WHERE terminal = ? AND number = ?");
    s.args(id.terminal, id.number);
    if (!s.step()) return std::nullopt;
    const QByteArray stored = s.text(1).toLatin1();
    if (s.text(0) != id.command ||
        (stored != id.fingerprint && (id.wholeFingerprint.isEmpty() || stored != id.wholeFingerprint)))
        throw Refusal(QStringLiteral("本机的请求编号 %1 已用于另一个请求（%2），本次请求未执行，请重试")
                          .arg(id.number)
                          .arg(s.text(0)));
    return s.blob(2);
}

void store(Db& db, const Identity& id, const QByteArray& reply, bool refused, const QString& timestamp) {
    Stmt last = db.prepare("SELECT max(number) FROM request_outcome WHERE terminal = ?");
    last.args(id.terminal);
    const bool any = last.step() && !last.isNull(0);
    const qint64 newest = any ? last.integer(0) : 0;
    Stmt put = db.prepare("INSERT INTO request_outcome (terminal, number, command, fingerprint, reply, refused, "
                          "stored_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
    put.args(id.terminal, id.number, id.command, QString::fromLatin1(id.fingerprint));
    put.bindBlob(5, reply).bind(6, refused ? 1 : 0).bind(7, timestamp).run();
    // Bounded: the old go, and each tablet keeps its newest.
    // Reading a time by its format costs more than the rest of the store:
    // done once per second a thread stores in.
    thread_local QString lastTimestamp, lastBefore;
    if (timestamp != lastTimestamp) {
        lastBefore = QDateTime::fromString(timestamp, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                         .addDays(-kKeepDays)
                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        lastTimestamp = timestamp;
    }
    const QString& before = lastBefore;
    Stmt old = db.prepare("DELETE FROM request_outcome WHERE stored_at < ?");
    old.args(before).run();
    // Finding a tablet's oldest to keep walks past all it keeps, and this
    // runs in the one writer's turn of every change: done once its numbers
    // move into another block, not at each.
    if (any && newest / kTrimBlock == id.number / kTrimBlock) return;
    Stmt many = db.prepare("DELETE FROM request_outcome WHERE terminal = ?1 AND number < (SELECT number FROM "
                           "request_outcome WHERE terminal = ?1 ORDER BY number DESC LIMIT 1 OFFSET ?2)");
    many.args(id.terminal, kKeepPerTablet - 1).run();
}

} // namespace RequestOutcomes
