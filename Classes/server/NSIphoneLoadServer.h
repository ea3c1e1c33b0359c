#pragma once
// The phone listener: a small TCP server on its own thread ("listenServer")
// that hands a phone the unsent lines the tablet holds for a server table.
// One request per connection, one connection at a time: the request names a
// table id between "<deskid>" and "</deskid>", the reply is that table's
// order file ("<id>.ATD" in the data folder) as it is stored, or an error
// document; the connection is closed after each reply.
//
// The orders of the tablet are for the restaurant's own phones only: a peer
// outside the terminal's IPv4 networks (and not on loopback) is closed
// without a reply, and a peer that stays silent is dropped after
// kIoTimeoutMs so it cannot hold the phones queued behind it.
//
// It listens on every interface. When another program holds the port on one
// of the machine's addresses (a restaurant server on the same machine, as in
// the demo, on 127.0.0.1), it listens on each of the machine's other IPv4
// addresses instead: phones reach the tablet over the network, never over
// its loopback. Addresses that appear later are not listened on.

#include <QByteArray>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class NSIphoneLoadServer {
public:
    static constexpr int kPort = 7992;
    static constexpr int kMaxRequest = 32768;
    static constexpr int kIoTimeoutMs = 5000;
    static constexpr const char* kThreadName = "listenServer";
    // Texts towards the phone and the tablet.
    static constexpr const char* kSyncError = "与ipad同步错误";
    static constexpr const char* kNotFoundError = "与ipad同步错误:离线桌台信息不存在";
    static constexpr const char* kSentToast = "已将桌台信息发送给手机端";

    // One IPv4 network in host byte order.
    struct Ipv4Net {
        uint32_t address = 0;
        uint32_t mask = 0;
    };
    // What the listener answers to one request.
    struct Reply {
        QByteArray bytes;    // written as they are; empty: nothing is written
        bool isFile = false; // a table order file (the toast follows a full write)
    };

    NSIphoneLoadServer();
    // dealloc: stops the listener and waits for its thread.
    ~NSIphoneLoadServer();
    NSIphoneLoadServer(const NSIphoneLoadServer&) = delete;
    NSIphoneLoadServer& operator=(const NSIphoneLoadServer&) = delete;

    // Starts the listener thread on the product's port; returns at once.
    void beginServer();
    // The same on another port (0: any free port, see listeningPort).
    void beginServer(int port);
    // The thread's body: listen on the port given to beginServer.
    void listenServer();
    // Sets up the socket and serves until stopped: 0 when stopped, -1 when
    // the socket cannot be created, bound or made to listen.
    int listen(int port);
    // Writes the error document with `text` in one write; the outcome is
    // not looked at and the connection stays open.
    void sendError(const QString& text, int fd);

    // Waits up to waitMs until the socket listens (or setting it up failed):
    // the bound port, or -1.
    int listeningPort(int waitMs = 5000);
    bool isRunning() const { return m_thread.joinable(); }
    std::thread& th_server() { return m_thread; }

    // Settings of the code's own API (tests): the address to bind (empty:
    // every interface), the time limit of a read or write, the check of a
    // peer's address (host byte order) that replaces the interface query,
    // and the addresses listened on when the port is taken on one of the
    // machine's addresses (host byte order; by default the addresses of the
    // interfaces that are up, loopback left out).
    void setBindAddress(const QString& dotted) { m_bindAddress = dotted; }
    void setFallbackAddresses(std::function<std::vector<uint32_t>()> lister) { m_fallback = std::move(lister); }
    void setIoTimeoutMs(int ms) { m_ioTimeoutMs = ms; }
    void setPeerCheck(std::function<bool(uint32_t)> check) { m_peerCheck = std::move(check); }

    // The reply to one request, read from the data folder.
    static Reply replyForRequest(const QByteArray& request, const QString& dataPath, const QString& terminalId);
    // The error document with the terminal identifier and the text put in as they are.
    static QByteArray errorDocument(const QString& terminalId, const QString& text);
    // YES for loopback and for an address inside one of the networks.
    static bool isPeerAllowed(uint32_t peer, const std::vector<Ipv4Net>& networks);
    // The IPv4 networks of the interfaces that are up.
    static std::vector<Ipv4Net> ownNetworks();
    // The addresses of these networks that phones can reach: loopback left
    // out, each once.
    static std::vector<uint32_t> reachableAddresses(const std::vector<Ipv4Net>& networks);

private:
    enum class Wait { Ready, Timeout, Stopped, Failed };
    Wait waitFor(int fd, short events, int64_t deadlineMs);
    // The same over several descriptors; `ready` is the index of one that is.
    Wait waitForAny(const std::vector<int>& fds, short events, int64_t deadlineMs, size_t* ready);
    // Opens the listening sockets into `sockfds`; NO, with the failure
    // printed, when none listens.
    bool openSockets(int port);
    void closeSockets();
    void serveConnection(int fd, uint32_t peer);
    bool writeAll(int fd, const QByteArray& bytes);
    void publishPort(int port);
    bool stopping() const { return m_stop.load(); }

    std::thread m_thread;
    int m_port = kPort;
    QString m_bindAddress;
    int m_ioTimeoutMs = kIoTimeoutMs;
    std::function<bool(uint32_t)> m_peerCheck;
    std::function<std::vector<uint32_t>()> m_fallback;

    // The listening sockets: one on every interface, or one per address
    // (listener thread only).
    std::vector<int> sockfds;
    int m_wakeFd = -1;   // an eventfd that wakes every wait when stopping
    std::atomic<bool> m_stop{false};

    std::mutex m_portMutex;
    std::condition_variable m_portReady;
    int m_boundPort = 0; // 0 until known, -1 when setting up failed
};
