/*
 * Builds the XML requests of the protocol, sends them over the link's connection and judges the
 * replies. A packet gets its document when it is made, callers fill in the data elements, and
 * sendPacketForNone() adds the request number and session, turns the document into bytes and runs
 * the exchange. The exchange picks an address, writes the bytes, reads the reply and records
 * whether the server refused. A process-wide flag lets one guarded exchange run at a time, and
 * settings such as encoding and addresses come from the link unless the addresses were pinned.
 */
#include "NSTcpPacket.h"

#include "ChangingRequests.h"
#include "NSEncDec.h"
#include "NSTcpNet.h"
#include "TextUtil.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringEncoder>

#include <atomic>
#include <initializer_list>

namespace {

// Shared by all packets and links: runExchange() claims it by swapping false for true, so of two
// callers arriving together just one wins.
std::atomic<bool> g_exchangeRunning{false};

void addEmpty(xmlNode* parent, std::initializer_list<const char*> names) {
    for (const char* n : names) Xml::addChild(parent, n);
}

// The parameters of a type, created empty in the order the server reads them.
void addSkeleton(xmlNode* data, int type, const QString& param1, const QString& param2) {
    // setElement() fills only elements that exist, so a name left out here cannot be set that way
    // later. A custom request is the one type whose parameters arrive with their values; a type
    // not listed keeps an empty data element.
    switch (type) {
    case NSTcpPacket::kQuery: {
        xmlNode* table = Xml::addChild(data, "table");
        Xml::setAttr(table, "field", QString());
        Xml::setAttr(table, "param1", QString());
        break;
    }
    case NSTcpPacket::kTreeData:
    case NSTcpPacket::kGetFile:
        addEmpty(data, {"waiterid", "deskid", "consumeid", "param1", "param2"});
        break;
    case NSTcpPacket::kDeskState:
        addEmpty(data, {"spaceid", "deskid"});
        break;
    case NSTcpPacket::kCustom:
        addEmpty(data, {"waiterid", "deskid", "consumeid"});
        Xml::addChild(data, "param1", param1);
        Xml::addChild(data, "param2", param2);
        break;
    case NSTcpPacket::kOpenDesk:
        Xml::addChild(data, "type", QStringLiteral("1"));
        // The waiter sits one level deeper here than in the other requests, which is why
        // attachSession() also looks inside "desk".
        addEmpty(Xml::addChild(data, "desk"), {"deskid", "rens", "waiterid"});
        break;
    case NSTcpPacket::kAddDish:
    case NSTcpPacket::kDelDish:
    case NSTcpPacket::kPrintAllDish:
        addEmpty(data, {"deskid", "rens", "waiterid", "consumeid", "detail"});
        break;
    case NSTcpPacket::kHasten:
        addEmpty(data, {"waiterid", "xiaofmxid", "deskid", "caipid", "type", "msg"});
        break;
    case NSTcpPacket::kUpdateMenu:
        addEmpty(data, {"deskid", "rens", "waiterid", "consumeid"});
        break;
    case NSTcpPacket::kDisconnect:
        addEmpty(data, {"param1", "param2"});
        break;
    case NSTcpPacket::kChangeDesk:
        addEmpty(data, {"waiterid", "deskid", "consumeid", "tardeskid", "tarconsumeid"});
        break;
    case NSTcpPacket::kClearDesk:
        addEmpty(data, {"waiterid", "deskid", "deskstate", "consumeid"});
        break;
    case NSTcpPacket::kWebSearch:
        addEmpty(data, {"file", "param1", "param2"});
        break;
    case NSTcpPacket::kLogin:
        addEmpty(data, {"waiterid", "password", "lostdish", "maxdishid"});
        Xml::addChild(data, "clientver", NSTcpPacket::clientVersion());
        break;
    default:
        break;
    }
}

QString terminalId(const ServerLink::Settings& settings) {
    return settings.terminalId.isEmpty() ? QStringLiteral("null") : settings.terminalId;
}

} // namespace

NSTcpPacket::NSTcpPacket(ServerLink& link) : m_link(&link) {
    link.connection();
    const ServerLink::Settings s = link.settings();
    // On Wi-Fi the second address is used first only when the primary is empty; off Wi-Fi it is
    // used first whenever it is set.
    m_isUseIP2 = link.onWifi() ? s.ip.isEmpty() : !s.ip2.isEmpty();
}

NSTcpPacket::NSTcpPacket(ServerLink& link, int type) : NSTcpPacket(link) {
    // A custom request needs a name, which this constructor does not take, so the packet stays
    // without a document and sendPacketForNone() returns false. An unknown type ends the same way.
    if (type == kCustom) return;
    m_doc = createDocument(link.settings(), type);
    if (m_doc) m_type = type;
    m_command = commandName(type);
}

NSTcpPacket::NSTcpPacket(ServerLink& link, const QString& name, const QString& param1, const QString& param2)
    : NSTcpPacket(link) {
    m_doc = createDocument(link.settings(), kCustom, name, param1, param2);
    m_type = kCustom;
    m_command = name;
}

QString NSTcpPacket::commandName(int type) {
    switch (type) {
    case kQuery: return QStringLiteral("query");
    case kTreeData: return QStringLiteral("treedata");
    case kGetFile: return QStringLiteral("getfile");
    case kDeskState: return QStringLiteral("deskstate");
    case kOpenDesk: return QStringLiteral("opendesk");
    case kAddDish: return QStringLiteral("adddish");
    case kHasten: return QStringLiteral("hasten");
    case kDelDish: return QStringLiteral("deldish");
    case kUpdateMenu: return QStringLiteral("updatemenu");
    case kDisconnect: return QStringLiteral("disconnect");
    case kChangeDesk: return QStringLiteral("changedesk");
    case kClearDesk: return QStringLiteral("cleardesk");
    case kPrintAllDish: return QStringLiteral("printalldish");
    case kWebSearch: return QStringLiteral("htmcx");
    case kLogin: return QStringLiteral("login");
    default: return QString();
    }
}

Xml::Doc NSTcpPacket::createDocument(const ServerLink::Settings& settings, int type, const QString& name,
                                     const QString& param1, const QString& param2) {
    const QString command = type == kCustom ? name : commandName(type);
    // An unknown type has a null name and gives no document; a custom name is taken as it is.
    if (type != kCustom && command.isNull()) return {};

    const QString id = terminalId(settings);
    QString cmd;
    if (type == kDisconnect) {
        // The disconnect command goes as plain text; the others are encoded in the application
        // encoding and passed through protect() with the same id that is sent as UID.
        cmd = command;
    } else {
        QStringEncoder encode(settings.enc);
        cmd = QString::fromLatin1(NSEncDec::protect(encode(command), id));
    }

    Xml::Doc doc = Xml::newDoc(kRoot);
    xmlNode* root = Xml::root(doc);
    Xml::setAttr(root, "UID", id);
    Xml::setAttr(root, "dev", QString::fromLatin1(kClientKind));
    Xml::setAttr(root, "cmd", cmd);
    Xml::setAttr(root, "seq", QStringLiteral("0"));
    // "0" goes with long mode, where the connection is kept between exchanges, and "1" with short
    // mode.
    Xml::setAttr(root, "dnt", settings.longSocket ? QStringLiteral("0") : QStringLiteral("1"));
    addSkeleton(Xml::addChild(root, "data"), type, param1, param2);
    return doc;
}

QByteArray NSTcpPacket::serialise(const xmlDoc* doc) { return Xml::dump(doc); }

QString NSTcpPacket::sendMessage() const {
    if (m_sendBytes.isNull()) return {};
    QStringDecoder decode(m_link->settings().enc);
    return decode(m_sendBytes);
}

// sendRequest() writes these bytes as they stand, but sendPacketForNone() serialises the document
// again first and so replaces them.
void NSTcpPacket::setSendMessage(const QString& v) { m_sendBytes = v.isNull() ? QByteArray() : bytesOf(v); }

QByteArray NSTcpPacket::bytesOf(const QString& text) const {
    QStringEncoder encode(m_link->settings().enc);
    return encode(text);
}

QString NSTcpPacket::clientVersion() {
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty()) version = QStringLiteral("1.0");
    return version + QStringLiteral("版") + QString::fromLatin1(kBuildStamp);
}

// Appends without looking for an element of the same name, so a second call with that name gives
// two; use setElement() to change one that exists.
bool NSTcpPacket::addElement(const QString& name, const QString& value) {
    xmlNode* d = data();
    if (!d) return false;
    Xml::addChild(d, name.toUtf8().constData(), value);
    return true;
}

bool NSTcpPacket::setElement(const char* name, const QString& value) {
    xmlNode* n = dataChild(name);
    if (!n) return false;
    Xml::setText(n, value);
    return true;
}

// Just the query's table is emptied. Other data elements stay for the next sending, including a
// request number or session added earlier.
void NSTcpPacket::reset() {
    if (m_type == kQuery) {
        xmlNode* table = dataChild("table");
        Xml::setText(table, QString());
        Xml::setAttr(table, "field", QString());
        Xml::setAttr(table, "param1", QString());
    }
    m_sendBytes = QByteArray();
    m_receiveMessage = QString();
}

xmlNode* NSTcpPacket::data() const { return Xml::child(Xml::root(m_doc.get()), "data"); }

xmlNode* NSTcpPacket::dataChild(const char* name) const { return Xml::child(data(), name); }

void NSTcpPacket::serialiseRequest() { m_sendBytes = serialise(m_doc.get()); }

// A call made while another exchange runs is turned away with false at once; it does not queue.
bool NSTcpPacket::runExchange(ServerLink& link, const std::function<bool()>& work) {
    bool idle = false;
    if (!g_exchangeRunning.compare_exchange_strong(idle, true)) return false;
    struct Done {
        // Clears the flag on every way out, an exception from the work included. It is built only
        // after the flag was won, so a caller turned away cannot clear the flag of the running
        // exchange.
        ~Done() { g_exchangeRunning = false; }
    } done;
    bool ok = false;
    link.runBlocking([&] { ok = work(); });
    return ok;
}

bool NSTcpPacket::isExchangeRunning() { return g_exchangeRunning; }

bool NSTcpPacket::setRequest(const QString& number) {
    if (number.isEmpty()) return true;
    // An existing number is replaced, so the request never gains a second one here.
    return dataChild("request") ? setElement("request", number) : addElement(QStringLiteral("request"), number);
}

bool NSTcpPacket::sendPacketForNone(bool wantReply) {
    if (!m_doc) return false;
    // Without a number to keep (no data folder to write), it goes without
    // one: the server's rules that read the table's state take its repeats.
    if (ChangingRequests::carriesIdentity(m_command) && !dataChild("request")) {
        const QString number = m_link->nextRequestNumber();
        if (!number.isEmpty()) addElement(QStringLiteral("request"), number);
    }
    // Session and number must be in the document before it is serialised, as the exchange sends
    // only the bytes made here.
    attachSession();
    serialiseRequest();
    const bool ok = runExchange(*m_link, [&] { return exchange(wantReply); });
    if (m_refused) {
        // A refusal can name a waiter in its "relogin" element; the link is told after the
        // exchange has ended and its flag is free again.
        const QString waiter = reloginOf(m_receiveMessage);
        if (!waiter.isEmpty()) m_link->sessionEnded(waiter);
    }
    return ok;
}

void NSTcpPacket::attachSession() {
    // A login carries no session, and one already attached is left alone, so repeated sending does
    // not add another.
    if (!m_doc || m_type == kLogin || dataChild("session")) return;
    QString waiter = Xml::childText(data(), "waiterid");
    if (waiter.isEmpty()) waiter = Xml::childText(dataChild("desk"), "waiterid");
    const QString token = m_link->session(waiter);
    if (!token.isEmpty()) addElement(QStringLiteral("session"), token);
}

QString NSTcpPacket::reloginOf(const QString& reply) const {
    if (!isErrorReply(reply)) return QString();
    const Xml::Doc doc = XMLDocument(bytesOf(reply));
    return Xml::childText(Xml::child(Xml::root(doc), "data"), "relogin");
}

// With m_isUseIP2 set only the second address is tried; otherwise the primary comes first and then
// the second. Success on the second sets the flag, so later connections of this packet skip the
// primary. The failure toast is left out for quiet packets.
bool NSTcpPacket::connectForExchange(NSTcpNet& tcp) {
    // A pinned packet uses its own copies and does not read the link's settings here.
    const ServerLink::Settings s = m_pinned ? ServerLink::Settings() : m_link->settings();
    const int port = m_pinned ? m_port : s.port;
    // Pinned addresses are whole: an empty one is no server.
    auto open = [&](const QString& address) {
        if (m_pinned && address.isEmpty()) return false;
        return tcp.openWithIp(address, port);
    };
    if (m_isUseIP2) {
        if (open(m_pinned ? m_ip2 : s.ip2)) return true;
        tcp.close();
        if (!m_quiet) m_link->toast(QString::fromUtf8(kNetworkFailed));
        return false;
    }
    if (open(m_pinned ? m_ip : s.ip)) return true;
    tcp.close();
    if (open(m_pinned ? m_ip2 : s.ip2)) {
        m_isUseIP2 = true;
        return true;
    }
    if (!m_quiet) m_link->toast(QString::fromUtf8(kNetworkFailed));
    tcp.close();
    return false;
}

void NSTcpPacket::pinAddresses() {
    const ServerLink::Settings s = m_link->settings();
    // From here on the packet works with this snapshot of port and addresses, so later changes in
    // the settings do not redirect it.
    m_pinned = true;
    m_port = s.port;
    m_ip = s.ip;
    m_ip2 = s.ip2;
    // The demo configuration's host, which the connection would take for
    // either address left empty (on Wi-Fi without a primary address the
    // secondary is the one asked).
    if (m_ip.isEmpty()) m_ip = s.demoHost;
    if (m_ip2.isEmpty()) m_ip2 = s.demoHost;
}

bool NSTcpPacket::sendRequest(NSTcpNet& tcp) {
    if (!connectForExchange(tcp)) return false;
    // A failed write has already broken the connection off, so the next attempt in exchangeOn()
    // starts with a new one.
    if (tcp.writeData(m_sendBytes) >= 0) return true;
    tcp.close();
    return false;
}

bool NSTcpPacket::exchange(bool wantReply) {
    // Held for the whole exchange: dropping the shared object meanwhile
    // does not pull the connection from under it.
    const std::shared_ptr<NSTcpNet> tcp = m_link->connection();
    return exchangeOn(*tcp, wantReply);
}

// Only a failure to connect or write is tried again. With both addresses failing, two attempts
// make up to four tries to connect.
bool NSTcpPacket::exchangeOn(NSTcpNet& tcp, bool wantReply) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!sendRequest(tcp)) continue;
        if (!wantReply) {
            tcp.close();
            return true;
        }
        const QString reply = tcp.readNSString();
        // The request has been written by now and the server may have acted on it, so a missing
        // reply ends the exchange instead of sending it twice.
        if (reply.isEmpty()) {
            tcp.close();
            return false;
        }
        m_receiveMessage = reply;
        // Both branches apply the same test, but messageIsError() also shows the alert. Quiet
        // packets and those that tell the refusal themselves take the silent one, and the text is
        // kept in m_refusal either way.
        m_refused = m_quiet || m_tellsRefusal ? isErrorReply(reply) : messageIsError(reply);
        m_refusal = m_refused ? describeOf(reply) : QString();
        const bool good = !m_refused && reply.contains(QLatin1String(NSTcpNet::kEndTag));
        tcp.close();
        return good;
    }
    return false;
}

// A case-sensitive search of the whole reply: the word counts wherever it stands, in a tag, an
// attribute or a text.
bool NSTcpPacket::isErrorReply(const QString& reply) {
    return !reply.isEmpty() && reply.contains(QLatin1String("error"));
}

QString NSTcpPacket::describeOf(const QString& reply) const {
    // The reply was decoded to text on reading, so it is put back into the application encoding
    // for the parser, which takes bytes.
    const Xml::Doc doc = XMLDocument(bytesOf(reply));
    return Xml::childText(Xml::child(Xml::root(doc), "data"), "describe");
}

// Has a side effect: each call on an error reply shows the alert again, so it should be called
// once per reply.
bool NSTcpPacket::messageIsError(const QString& reply) const {
    if (!isErrorReply(reply)) return false;
    const QString describe = describeOf(reply);
    m_link->alert(QString::fromUtf8(kErrorTitle), describe, QString::fromUtf8(kErrorButton));
    return true;
}
