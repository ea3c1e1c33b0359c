#include "RequestOutcomes.h"

#include "ChangingRequests.h"
#include "XMLDocument.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QStringList>
#include <QtEndian>

#include <cstdint>
#include <string>
#include <string_view>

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

// Unambiguous pieces: a kind, then a length before each text.
void feed(QCryptographicHash& h, char kind, std::string_view text) {
    const quint64 size = qToLittleEndian(quint64(text.size()));
    h.addData(QByteArrayView(&kind, 1));
    h.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
    h.addData(QByteArrayView(text.data(), qsizetype(text.size())));
}

// An element as read: its name, its attributes in order, then its children
// in order (texts next to each other are one text).
void feedElement(QCryptographicHash& h, const Xml::ReadNode* e) {
    feed(h, 'E', e->name);
    for (std::uint32_t i = 0; i < e->attrCount; ++i) {
        feed(h, 'A', e->attrs[i].name);
        feed(h, 'V', e->attrs[i].value);
    }
    std::string text;
    bool inText = false;
    for (const Xml::ReadNode* c = e->first; c; c = c->next) {
        if (c->kind == Xml::ReadNode::Kind::Text) {
            text.append(c->value);
            inText = true;
            continue;
        }
        if (c->kind != Xml::ReadNode::Kind::Element) continue;
        if (inText) feed(h, 'T', text);
        text.clear();
        inText = false;
        feedElement(h, c);
    }
    if (inText) feed(h, 'T', text);
    feed(h, 'e', {});
}

// The request's content: the command and every child of <data> but the
// identity and the session (a tablet that logged in again between the two
// tries sends another session); of an import, only what identifies it.
QByteArray fingerprintOf(const Request& req) {
    const bool import = isImport(req.command);
    QCryptographicHash h(QCryptographicHash::Sha256);
    const QByteArray command = req.command.toUtf8();
    feed(h, 'C', std::string_view(command.constData(), size_t(command.size())));
    for (const Xml::ReadNode* n = req.data ? req.data->first : nullptr; n; n = n->next) {
        if (n->kind != Xml::ReadNode::Kind::Element) continue;
        const QString name = Xml::name(n);
        if (name == QLatin1String("request") || name == QLatin1String("session")) continue;
        if (import && !identifiesImport(name)) continue;
        feedElement(h, n);
    }
    return h.result().toHex();
}

// The mark a read keeps under a number it found no answer for: no command,
// and the state it answered as the reply.
bool isMark(const QString& command) { return command.isEmpty(); }

} // namespace

qint64 number(const QString& text) {
    // Plain digits only: no sign, no spaces, no other form of a number.
    bool ok = !text.isEmpty() && text.size() <= 16;
    for (const QChar c : text) ok = ok && c >= u'0' && c <= u'9';
    const qint64 n = ok ? text.toLongLong(&ok) : 0;
    if (!ok || n <= 0 || n > kLargestNumber)
        throw Refusal(
            QStringLiteral("请求编号 %1 无效：应为 1 到 %2 之间的整数").arg(text.left(40)).arg(kLargestNumber));
    return n;
}

std::optional<Identity> of(const Request& req) {
    if (!Xml::child(req.data, "request")) return std::nullopt;
    Identity id;
    id.terminal = req.uid;
    id.number = number(req.param("request"));
    id.command = req.command;
    id.fingerprint = fingerprintOf(req);
    return id;
}

bool kept(const QString& command) { return ChangingRequests::carriesIdentity(command); }

QString waiterOf(const Request& req) {
    // An opening names its waiter with the table.
    if (req.command == QLatin1String("opendesk")) return Xml::childText(Xml::child(req.data, "desk"), "waiterid");
    return req.param("waiterid");
}

QLatin1StringView stateName(Read::State state) {
    switch (state) {
    case Read::State::Done: return QLatin1StringView("done");
    case Read::State::Refused: return QLatin1StringView("refused");
    case Read::State::None: return QLatin1StringView("none");
    case Read::State::Unknown: break;
    }
    return QLatin1StringView("unknown");
}

Read settle(Db& db, const QString& terminal, qint64 number, const QString& timestamp) {
    Stmt s = db.prepare("SELECT command, refused, reply FROM request_outcome WHERE terminal = ? AND number = ?");
    s.args(terminal, number);
    if (s.step()) {
        const QString command = s.text(0);
        if (!isMark(command)) return {s.integer(1) != 0 ? Read::State::Refused : Read::State::Done, command};
        const QLatin1StringView none = stateName(Read::State::None);
        return {s.blob(2) == QByteArrayView(none.data(), none.size()) ? Read::State::None : Read::State::Unknown, {}};
    }
    // "None" only where the kept answers reach back: below the oldest one
    // an answer may have gone with age. Marks are no answers.
    Stmt oldest = db.prepare("SELECT min(number) FROM request_outcome WHERE terminal = ? AND command <> ''");
    oldest.args(terminal);
    const bool reached = oldest.step() && !oldest.isNull(0) && oldest.integer(0) <= number;
    const Read read{reached ? Read::State::None : Read::State::Unknown, {}};
    Identity mark;
    mark.terminal = terminal;
    mark.number = number;
    const QLatin1StringView state = stateName(read.state);
    store(db, mark, QByteArray(state.data(), state.size()), true, timestamp);
    return read;
}

std::optional<QByteArray> repeat(Db& db, const Identity& id) {
    Stmt s = db.prepare("SELECT command, fingerprint, reply FROM request_outcome WHERE terminal = ? AND number = ?");
    s.args(id.terminal, id.number);
    if (!s.step()) return std::nullopt;
    const QString command = s.text(0);
    if (isMark(command))
        throw Refusal(QStringLiteral("本机的请求编号 %1 已答复为未执行，这次迟到的请求不再执行：请刷新后重试")
                          .arg(id.number));
    if (command != id.command || s.text(1).toLatin1() != id.fingerprint)
        throw Refusal(QStringLiteral("本机的请求编号 %1 已用于另一个请求（%2），本次请求未执行，请重试")
                          .arg(id.number)
                          .arg(command));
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
    // Bounded: the old go, and each tablet keeps its newest. Within one
    // second nothing more grows old, so the old go once per second the
    // connection stores in (which also spares reading a time by its format).
    static const char kPrunedAt = 0;
    std::shared_ptr<void>& kept = db.kept(&kPrunedAt);
    if (!kept) kept = std::make_shared<QString>();
    QString& prunedAt = *static_cast<QString*>(kept.get());
    if (timestamp != prunedAt) {
        const QString before = QDateTime::fromString(timestamp, QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                   .addDays(-kKeepDays)
                                   .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        Stmt old = db.prepare("DELETE FROM request_outcome WHERE stored_at < ?");
        old.args(before).run();
        prunedAt = timestamp;
    }
    // Finding a tablet's oldest to keep walks past all it keeps, and this
    // runs in the one writer's turn of every change: done once its numbers
    // move into another block, not at each.
    if (any && newest / kTrimBlock == id.number / kTrimBlock) return;
    Stmt many = db.prepare("DELETE FROM request_outcome WHERE terminal = ?1 AND number < (SELECT number FROM "
                           "request_outcome WHERE terminal = ?1 ORDER BY number DESC LIMIT 1 OFFSET ?2)");
    many.args(id.terminal, kKeepPerTablet - 1).run();
}

} // namespace RequestOutcomes
