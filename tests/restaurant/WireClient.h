#pragma once
// A small tablet for the server tests: builds the requests exactly as the
// tablets do (envelope, skeletons, protected command names and login values)
// and exchanges them over loopback TCP; also sends screen notices by UDP.

#include "XMLDocument.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <ostream>

class WireRequest {
public:
    // A numbered command with its skeleton (800001 ... 820001).
    static WireRequest typed(int type, const QString& uid = QStringLiteral("null"), bool longMode = false);
    // A named command: waiterid, deskid, consumeid, then param1 and param2.
    static WireRequest custom(const QString& name, const QString& p1, const QString& p2,
                              const QString& uid = QStringLiteral("null"), bool longMode = false);

    xmlNode* data() const { return m_data; }
    // The first element of that name inside data (or inside `in`).
    xmlNode* el(const char* name, xmlNode* in = nullptr) const;
    void set(const char* name, const QString& text, xmlNode* in = nullptr);
    // Appends an element to data, after everything there (addElement).
    xmlNode* add(const char* name, const QString& text = QString());
    void setCustom(const QString& waiterId, const QString& deskId, const QString& billId);
    QByteArray bytes() const { return Xml::dump(m_doc); }

private:
    Xml::Doc m_doc;
    xmlNode* m_data = nullptr;
};

// The protected form of a value under a key (Base64 of the enciphered bytes).
QByteArray protectValue(const QString& value, const QString& key);
// The plain bytes of a protected text (line breaks skipped).
QByteArray unprotectValue(const QByteArray& text, const QString& key);

class WireClient {
public:
    WireClient(int port, const QString& uid = QStringLiteral("null")) : m_port(port), m_uid(uid) {}
    ~WireClient() { closeConnection(); }
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    const QString& uid() const { return m_uid; }
    int port() const { return m_port; }
    // Connects from this loopback address (127.x.y.z) from now on: another
    // peer to the server.
    void setSourceAddress(const QString& address) { m_source = address; }
    // The connection kept after an exchange with keepOpen (-1: none).
    int keptSocket() const { return m_fd; }
    // From now on an exchange without keepOpen reads on until the server has
    // closed the connection: the server forgets a connection before it closes
    // it, so a test counting the server's connections finds this one gone.
    void setAwaitClose(bool await) { m_awaitClose = await; }

    // Sends the request and reads up to "</quorvin>"; keeps the connection for
    // the next request when keepOpen. Empty on any failure or time-out. A
    // request naming a waiter this client logged in carries the login's
    // session, as a tablet's does (unless it has a `session` of its own).
    QByteArray exchange(const QByteArray& request, bool keepOpen = false, int timeoutMs = 60000);
    QByteArray exchange(const WireRequest& r, bool keepOpen = false) {
        return exchange(r.bytes(), keepOpen, m_replyTimeoutMs);
    }
    // How long the exchanges of requests built here (logins, queries) wait
    // for their reply: longer for a request that queues behind many others.
    void setReplyTimeout(int ms) { m_replyTimeoutMs = ms; }
    // Sends the request and reads exactly `count` bytes (a file).
    QByteArray fetch(const QByteArray& request, qsizetype count, int timeoutMs = 60000);
    // Sends raw bytes without reading (for the misbehaving-peer tests); answers the socket.
    int sendRaw(const QByteArray& bytes);
    // Reads from a socket until the peer closes or the time runs out.
    static QByteArray readUntilClosed(int fd, int timeoutMs);
    void closeConnection();

    // The sessions this client's logins opened, by waiter.
    QString session(const QString& waiterId) const { return m_sessions.value(waiterId); }
    void setSession(const QString& waiterId, const QString& token) { m_sessions.insert(waiterId, token); }
    void forgetSessions() { m_sessions.clear(); }
    // The request as it goes out: with the session of the waiter it names.
    QByteArray withSession(const QByteArray& request) const;

    // The requests of a working tablet. A login answers -1 for an error reply,
    // whose message goes to *refused; an accepted one keeps its session.
    int login(const QString& userId, const QString& password, const QString& companyKey = QStringLiteral("1"),
              int* dishCount = nullptr, QString* refused = nullptr);
    // A login as a tablet makes it again: it names the session it held for
    // the waiter (`previoussession`).
    int loginFollowing(const QString& userId, const QString& password, int* dishCount = nullptr);
    // A master-data table as its deciphered document (null when refused).
    Xml::Doc query(const QString& table, const QStringList& fields, const QString& menuId = QString(),
                   QByteArray* raw = nullptr);
    QList<xmlNode*> rows(const Xml::Doc& doc) const;

    static bool isError(const QByteArray& reply) { return reply.contains("error"); }
    static QString describe(const QByteArray& reply);

private:
    int loginNaming(const QString& userId, const QString& password, const QString& companyKey, int* dishCount,
                    QString* refused, const QString& previous);
    int connectSocket(int timeoutMs);

    int m_port;
    QString m_uid;
    QString m_source;
    int m_fd = -1;
    QHash<QString, QString> m_sessions;
    bool m_awaitClose = false;
    int m_replyTimeoutMs = 60000;
};

// Readable test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// One UDP datagram to 127.0.0.1:port.
bool sendDatagram(int port, const QByteArray& bytes);
