#pragma once
// A TCP connection to the restaurant server: the one exchanges share
// (ServerLink::connection), or one of a batch's own. Short mode opens a
// connection per exchange; long mode keeps it open between exchanges while
// it stays healthy. The link it is made over gives the reply time-out, the
// text encoding, the mode, the demo host and the busy indicator.
//
// Every operation blocks the calling thread (the exchange runs it on a worker
// thread while the screens keep painting). The socket is non-blocking and
// every wait is a poll() on it, so nothing sleeps longer than the data takes
// to arrive. One exchange uses the object at a time (NSTcpPacket's guard).

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class ServerLink;

class NSTcpNet {
public:
    static constexpr int kConnectTimeoutMs = 5000;
    // A reply that needs more reads than this is given up.
    static constexpr int kMaxDataReads = 10000;
    static constexpr qsizetype kReadChunk = 102400;
    static constexpr const char* kEndTag = "</quorvin>";

    explicit NSTcpNet(ServerLink& link) : m_link(&link) {}
    ~NSTcpNet(); // allclose
    NSTcpNet(const NSTcpNet&) = delete;
    NSTcpNet& operator=(const NSTcpNet&) = delete;

    // An interface that is up, not loopback, and has an IPv4 address; only
    // the named ones count when names is not empty.
    static bool hasUpIPv4Interface(const QStringList& names = {});
    // The first IPv4 address of a host name or dotted address; null when none.
    static QString getIpAddressForHost(const QString& host);

    // Connects (or keeps a healthy held connection, whatever its address).
    // An empty address goes to the link's demo host, when it has one.
    bool openWithIp(const QString& ip, int port);
    // A connection is held, has no pending error, holds no unread bytes and
    // the peer has not closed it.
    bool isSocketLink();
    // Writes the whole text in the application encoding; the number of bytes
    // written, or -1 (the connection is then broken off).
    qint64 writeNSString(const QString& text);
    // The same for bytes already in the application encoding.
    qint64 writeData(const QByteArray& bytes);
    // Reads until the reply holds "</quorvin>"; null when it does not come
    // within the reply time-out of silence, the peer closes first, or the
    // reply cannot be decoded (the connection is then broken off).
    QString readNSString();
    // Reads exactly `expected` bytes; nothing when they do not all come
    // within the reply time-out of silence (the connection is then broken off).
    // A whole reply of the protocol that comes instead, shorter (a refusal),
    // ends the read at once and is answered as it came. The bytes go into
    // the memory of `into` when it has some (its contents are not kept):
    // memory a download has filled before needs no new pages.
    std::optional<QByteArray> readPic(qint64 expected, QByteArray into = {});

    // Ends an exchange: the busy indicator goes; short mode also closes,
    // unless the connection was asked to stay open.
    void close();
    // Breaks the connection off after a failure, in both modes.
    void closeForBreak();
    // Ends the connection for good, telling the server with "disconnect"
    // when the connection is still usable.
    void allclose();

    // A connection of a batch whose caller shows the busy indicator once
    // for all of them leaves it alone (several would hide it in turn).
    void setShowsBusy(bool shows) { m_showsBusy = shows; }
    // Stays open between exchanges in short mode too: for a batch of
    // requests that say so themselves ("dnt" 0) and ends with allclose().
    void setKeepsOpen(bool keeps) { m_keepsOpen = keeps; }

    // Time-outs of this connection in milliseconds in place of the connect
    // time-out and the settings' reply time-out (0 keeps them): for work
    // beside the screens, which must end soon whatever the network does.
    void setTimeouts(int connectMs, int replyMs) {
        m_connectTimeoutMs = connectMs;
        m_replyTimeoutMs = replyMs;
    }

    // -1 when no connection is held.
    int sockfd() const { return m_fd; }
    // Takes over a connected descriptor; a different one held before is closed.
    void setSockfd(int fd);

private:
    bool connectTo(const QString& address, int port);
    bool writeBytes(const QByteArray& bytes);
    void dropSocket();
    void showBusy();
    void releaseBusy();
    qint64 replySilenceMs() const;

    ServerLink* m_link; // not owned: it outlives its connections
    int m_fd = -1;
    QByteArray m_replyBuffer;
    bool m_busyShown = false;
    bool m_showsBusy = true;
    bool m_keepsOpen = false;
    int m_connectTimeoutMs = 0;
    int m_replyTimeoutMs = 0;
};
