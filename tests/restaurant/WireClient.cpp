/*
 * Builds XML requests and carries them to a server on the loopback address. WireRequest lays out
 * the envelope and its children, which the caller then fills. WireClient::exchange adds a session
 * token, sends, and reads up to the closing quorvin tag; login and query are built on it, while
 * sendRaw and fetch send bytes as given on a connection of their own. A successful login stores
 * the token that the same waiter's later requests pick up, so it has to come first. Failures come
 * back as -1, false or an empty value.
 */
#include "WireClient.h"

#include "NSEncDec.h"

#include <QStringList>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct TypeDef {
    int type;
    const char* name;
    QStringList children;
};

// Children are sent in the order listed, and WireRequest::set can fill only an element that
// exists, so a new field belongs here first. A type without an entry yields a request with no
// envelope.
const QList<TypeDef>& types() {
    static const QList<TypeDef> t = {
        {800001, "query", {"table"}},
        {800002, "treedata", {"waiterid", "deskid", "consumeid", "param1", "param2"}},
        {800003, "getfile", {"waiterid", "deskid", "consumeid", "param1", "param2"}},
        {800004, "deskstate", {"spaceid", "deskid"}},
        {800006, "opendesk", {"type", "desk"}},
        {800007, "adddish", {"deskid", "rens", "waiterid", "consumeid", "detail"}},
        {800008, "hasten", {"waiterid", "xiaofmxid", "deskid", "caipid", "type", "msg"}},
        {800009, "deldish", {"deskid", "rens", "waiterid", "consumeid", "detail"}},
        {800010, "updatemenu", {"deskid", "rens", "waiterid", "consumeid"}},
        {800011, "disconnect", {"param1", "param2"}},
        {800012, "changedesk", {"waiterid", "deskid", "consumeid", "tardeskid", "tarconsumeid"}},
        {800013, "cleardesk", {"waiterid", "deskid", "deskstate", "consumeid"}},
        {800014, "printalldish", {"deskid", "rens", "waiterid", "consumeid", "detail"}},
        {800015, "htmcx", {"file", "param1", "param2"}},
        {820001, "login", {"waiterid", "password", "lostdish", "maxdishid", "clientver"}},
    };
    return t;
}

// The command name is protected with the uid as key, except disconnect, which goes in plain text.
// The node handed back through data belongs to the returned document and is valid only as long as
// that lives.
Xml::Doc envelope(const QString& name, const QString& uid, bool longMode, xmlNode** data) {
    Xml::Doc doc = Xml::newDoc("quorvin");
    xmlNode* root = Xml::root(doc);
    const QString cmd = name == QLatin1String("disconnect") ? name : QString::fromLatin1(protectValue(name, uid));
    Xml::setAttr(root, "UID", uid);
    Xml::setAttr(root, "dev", QStringLiteral("tavqen"));
    Xml::setAttr(root, "cmd", cmd);
    Xml::setAttr(root, "seq", QStringLiteral("0"));
    Xml::setAttr(root, "dnt", longMode ? QStringLiteral("0") : QStringLiteral("1"));
    *data = Xml::addChild(root, "data");
    return doc;
}

using Clock = std::chrono::steady_clock;
// Clamped at 0 because poll takes a negative timeout as waiting forever: a deadline 30 ms past
// gives 0, not -30. With 0, poll still reports data that has already arrived.
int msLeft(Clock::time_point end) {
    return int(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count()));
}

} // namespace

// Protecting runs the cipher's Decrypt and unprotecting its Encrypt. The two must stay crossed
// this way and share a key, or loginNaming cannot match the echoed user id and query cannot read
// its reply.
QByteArray protectValue(const QString& value, const QString& key) {
    return NSEncDec::encodeBase64(NSEncDec().Decrypt(value.toUtf8(), key.toUtf8()));
}

QByteArray unprotectValue(const QByteArray& text, const QString& key) {
    return NSEncDec().Encrypt(NSEncDec::decodeBase64(text), key.toUtf8());
}

WireRequest WireRequest::typed(int type, const QString& uid, bool longMode) {
    WireRequest r;
    for (const TypeDef& t : types()) {
        if (t.type != type) continue;
        r.m_doc = envelope(QString::fromLatin1(t.name), uid, longMode, &r.m_data);
        for (const QString& c : t.children) {
            xmlNode* n = Xml::addChild(r.m_data, c.toLatin1().constData());
            if (c == QLatin1String("table")) {
                Xml::setAttr(n, "field", QString(""));
                Xml::setAttr(n, "param1", QString(""));
            } else if (c == QLatin1String("type") && type == 800006) {
                // Limited to opendesk because hasten has a type child too, which stays empty for
                // the caller to fill.
                Xml::setText(n, QStringLiteral("1"));
            } else if (c == QLatin1String("desk")) {
                // These must exist before openDeskRequest sets them, since el looks elements up
                // and creates none.
                Xml::addChild(n, "deskid");
                Xml::addChild(n, "rens");
                Xml::addChild(n, "waiterid");
            } else if (c == QLatin1String("clientver")) {
                Xml::setText(n, QStringLiteral("1.0版1310281026"));
            }
        }
    }
    return r;
}

WireRequest WireRequest::custom(const QString& name, const QString& p1, const QString& p2, const QString& uid,
                                bool longMode) {
    WireRequest r;
    r.m_doc = envelope(name, uid, longMode, &r.m_data);
    Xml::addChild(r.m_data, "waiterid");
    Xml::addChild(r.m_data, "deskid");
    Xml::addChild(r.m_data, "consumeid");
    Xml::addChild(r.m_data, "param1", p1);
    Xml::addChild(r.m_data, "param2", p2);
    return r;
}

xmlNode* WireRequest::el(const char* name, xmlNode* in) const { return Xml::child(in ? in : m_data, name); }

void WireRequest::set(const char* name, const QString& text, xmlNode* in) { Xml::setText(el(name, in), text); }

xmlNode* WireRequest::add(const char* name, const QString& text) { return Xml::addChild(m_data, name, text); }

void WireRequest::setCustom(const QString& waiterId, const QString& deskId, const QString& billId) {
    set("waiterid", waiterId);
    set("deskid", deskId);
    set("consumeid", billId);
}

// Answers a connected, non-blocking socket that the caller must close, or -1.
int WireClient::connectSocket(int timeoutMs) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Binding with port 0 fixes only the source address and leaves the port to the system.
    if (!m_source.isEmpty()) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        if (inet_pton(AF_INET, m_source.toLatin1().constData(), &from.sin_addr) != 1 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(quint16(m_port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // EINPROGRESS is the normal answer of a non-blocking socket; the poll below waits for the
    // outcome.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    pollfd p{fd, POLLOUT, 0};
    int err = -1;
    socklen_t len = sizeof err;
    // A refused connection wakes the poll as well, so only SO_ERROR tells whether the connection
    // was made.
    if (::poll(&p, 1, timeoutMs) != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void WireClient::closeConnection() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// Uses a new connection, apart from m_fd, and adds no session token. The descriptor comes back
// even when sending stopped halfway, so a valid one does not prove that all bytes went out. The
// caller must close it.
int WireClient::sendRaw(const QByteArray& bytes) {
    const int fd = connectSocket(5000);
    if (fd < 0) return -1;
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 5000) != 1) break;
        } else {
            break;
        }
    }
    return fd;
}

// The timeout covers the whole read, not each piece. A close, an error and a timeout look alike to
// the caller, who gets whatever had arrived; fd stays open.
QByteArray WireClient::readUntilClosed(int fd, int timeoutMs) {
    QByteArray out;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[65536];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, msLeft(end)) != 1) break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, n);
    }
    return out;
}

// A login goes out unchanged, because its waiterid holds the protected text and not the plain id
// that keys m_sessions.
QByteArray WireClient::withSession(const QByteArray& request) const {
    if (m_sessions.isEmpty() || request.contains("<session>")) return request;
    const Xml::Doc doc = XMLDocument(request);
    xmlNode* data = Xml::child(Xml::root(doc), "data");
    if (!data || Xml::child(data, "session")) return request;
    QString waiter = Xml::childText(data, "waiterid");
    if (waiter.isEmpty()) waiter = Xml::childText(Xml::child(data, "desk"), "waiterid");
    const QString token = m_sessions.value(waiter);
    const qsizetype at = request.indexOf("<data>");
    if (token.isEmpty() || at < 0) return request;
    QByteArray out = request;
    // The 6 is the length of the opening data tag, so session becomes its first child: a tag found
    // at 80 means inserting at 86. Splicing the text leaves the remaining bytes exactly as they
    // were built.
    out.insert(at + 6, "<session>" + token.toLatin1() + "</session>");
    return out;
}

// Reuses m_fd if an earlier call kept it open. If the server has closed it since, this call
// returns empty and drops it; nothing is resent, and the next call connects anew.
QByteArray WireClient::exchange(const QByteArray& plain, bool keepOpen, int timeoutMs) {
    const QByteArray request = withSession(plain);
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (m_fd < 0) m_fd = connectSocket(timeoutMs);
    if (m_fd < 0) return {};
    qsizetype sent = 0;
    while (sent < request.size()) {
        const ssize_t n = ::send(m_fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        pollfd p{m_fd, POLLOUT, 0};
        if ((n < 0 && errno != EAGAIN && errno != EINTR) || ::poll(&p, 1, msLeft(end)) != 1) {
            closeConnection();
            return {};
        }
    }
    QByteArray reply;
    char buf[65536];
    // The reply may arrive in pieces of any size. Searching all that has come so far finds a
    // closing tag even when it was cut in two.
    while (!reply.contains("</quorvin>")) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, msLeft(end)) != 1) break;
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        reply.append(buf, n);
    }
    const bool whole = reply.contains("</quorvin>");
    if (!keepOpen && whole && m_awaitClose) readUntilClosed(m_fd, msLeft(end));
    // An incomplete reply closes even a connection meant to stay open, or its late remainder would
    // be read as the start of the next reply.
    if (!keepOpen || !whole) closeConnection();
    return whole ? reply : QByteArray();
}

// count is the amount to wait for, not a limit: asking for 10 bytes can return a full read of
// 65536, and a close, error or timeout can return fewer.
QByteArray WireClient::fetch(const QByteArray& request, qsizetype count, int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const int fd = sendRaw(request);
    if (fd < 0) return {};
    QByteArray out;
    char buf[65536];
    while (out.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, msLeft(end)) != 1) break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, n);
    }
    ::close(fd);
    return out;
}

int WireClient::login(const QString& userId, const QString& password, const QString& companyKey,
                      int* dishCount, QString* refused) {
    return loginNaming(userId, password, companyKey, dishCount, refused, QString());
}

// With no token stored for the user, this is the same as an ordinary login with key 1.
int WireClient::loginFollowing(const QString& userId, const QString& password, int* dishCount) {
    return loginNaming(userId, password, QStringLiteral("1"), dishCount, nullptr, m_sessions.value(userId));
}

// Answers the server's code, or -1 when there is no reply, an error reply, or one that echoes
// another user id. dishCount is filled for nonzero codes too.
int WireClient::loginNaming(const QString& userId, const QString& password, const QString& companyKey,
                            int* dishCount, QString* refused, const QString& previous) {
    WireRequest r = WireRequest::typed(820001, m_uid);
    r.set("waiterid", QString::fromLatin1(protectValue(userId, companyKey)));
    r.set("password", QString::fromLatin1(protectValue(password, companyKey)));
    r.set("maxdishid", QStringLiteral("-1"));
    r.add("openuid", QStringLiteral("device-") + m_uid);
    if (!previous.isEmpty()) r.add("previoussession", previous);
    const QByteArray reply = exchange(r);
    if (refused) *refused = isError(reply) ? describe(reply) : QString();
    if (reply.isEmpty() || isError(reply)) return -1;
    Xml::Doc doc = XMLDocument(reply);
    xmlNode* data = Xml::child(Xml::root(doc), "data");
    if (QString::fromUtf8(unprotectValue(Xml::childText(data, "waiterid").toLatin1(), companyKey)) != userId) return -1;
    if (dishCount) *dishCount = Xml::childText(data, "dishcount").toInt();
    const int code = Xml::childText(data, "code").toInt();
    // Only code 0 replaces the stored token; after another code the user's earlier one stays in
    // use.
    if (code == 0) m_sessions.insert(userId, Xml::childText(data, "session"));
    return code;
}

Xml::Doc WireClient::query(const QString& table, const QStringList& fields, const QString& menuId, QByteArray* raw) {
    WireRequest r = WireRequest::typed(800001, m_uid);
    xmlNode* t = r.el("table");
    Xml::setText(t, table);
    Xml::setAttr(t, "field", fields.join(u','));
    if (!menuId.isEmpty()) Xml::setAttr(t, "param1", menuId);
    const QByteArray reply = exchange(r);
    if (raw) *raw = reply;
    if (reply.isEmpty() || isError(reply)) return {};
    // What precedes the closing tag is the protected table, in Base64 and keyed with the uid, so
    // the tag must be cut off before decoding.
    const QByteArray file = reply.left(reply.indexOf("</quorvin>"));
    return XMLDocument(unprotectValue(file, m_uid));
}

// Lists the record elements before the row elements, whatever their order in the document. The
// nodes belong to doc and must not outlive it.
QList<xmlNode*> WireClient::rows(const Xml::Doc& doc) const {
    xmlNode* data = Xml::child(Xml::root(doc), "data");
    QList<xmlNode*> out = Xml::children(data, "record");
    out += Xml::children(data, "row");
    return out;
}

QString WireClient::describe(const QByteArray& reply) {
    Xml::Doc doc = XMLDocument(reply);
    return Xml::childText(Xml::child(Xml::root(doc), "data"), "describe");
}

// True means that the system accepted the whole datagram, not that a server received it.
bool sendDatagram(int port, const QByteArray& bytes) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(quint16(port));
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::sendto(fd, bytes.constData(), size_t(bytes.size()), 0, reinterpret_cast<sockaddr*>(&sa),
                             sizeof sa) == bytes.size();
    ::close(fd);
    return ok;
}
