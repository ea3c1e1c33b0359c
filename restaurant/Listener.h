#pragma once
// The sockets: TCP for the requests, one thread per connection, and UDP on
// the same port for the tablets' screen notices. Every wait is bounded, so a
// silent, slow or oversized peer costs one thread for a limited time only.
// Threads are kept for the next connection a while, since most tablets
// connect anew for every request and starting a thread costs more than
// serving a request.
//
// One client cannot shut the others out: connections are limited in all and
// per peer address. At the limit of an address, its connection idle longest
// (a kept one between requests, or one that has sent nothing yet) is closed
// to make room. At the limit of all, the tablets of the house (addresses a
// waiter has logged in from) keep their connections: a stranger's connection
// makes room, the one idle longest, else the one whose request has been
// arriving longest. A connection whose request is being answered is never
// closed; when every one is, a tablet of the house still comes in, beyond
// the limit by at most a quarter of it. A connection refused all the same
// gets an error reply before the close (read to its end on a thread of its
// own, so the close is no reset).

#include "ServerConfig.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

class Dispatcher;
class StorePool;

class Listener {
public:
    Listener(const ServerConfig& config, Dispatcher& dispatcher, StorePool& pool);
    ~Listener();

    // Binds TCP and UDP on the configured address and port and starts serving.
    bool start(QString* error);
    // The bound port (the configured one, or the one chosen for port 0).
    int port() const { return m_port; }
    // Stops accepting, wakes every connection and waits for them to end.
    void stop();

private:
    using Clock = std::chrono::steady_clock;
    struct Worker;
    enum class Stage {
        Waiting,   // for a request, nothing of it read
        Receiving, // a request has begun to arrive
        Answering, // a whole request is being carried out and answered
    };
    // A connection being served.
    struct Conn {
        int fd = -1;
        QString address, peer; // the peer's address, and with its port
        Stage stage = Stage::Waiting;
        bool evicted = false;  // shut to make room: no longer counted
        Clock::time_point since; // of its stage
    };
    using Conns = std::list<Conn>;
    struct Refused {
        int fd;
        Clock::time_point until;
    };

    // Waits until the socket has input; false once the listener stops (or the
    // wait itself fails).
    bool waitReadable(int fd);
    void acceptLoop();
    // Under m_mutex: counts the new connection in, closing another when a
    // limit is reached; "" or why it is refused.
    QString admit(const QString& address);
    // Whether the address is a tablet of the house: its connections keep
    // their room, and it may come in beyond the limit of all.
    bool isHouse(const QString& address) const;
    // Connections a tablet of the house may have beyond the limit of all.
    int houseReserve() const;
    // Under m_mutex: closes a connection to make room: the one of that
    // address idle longest, or (no address given) a stranger's, idle longest
    // or else receiving longest. False when there is none.
    bool makeRoom(const QString* address);
    void evict(Conns::iterator conn);
    // Under m_mutex: the connection ends; its count goes unless evicted.
    void forget(Conns::iterator conn);
    // The connection's stage as its thread sees it; false once it was evicted.
    bool setStage(Conns::iterator conn, Stage stage);
    void work(Conns::iterator conn);
    void serve(Conns::iterator conn);
    void refuse(int fd, const QString& message);
    void refusedLoop();
    void udpLoop();
    void storeNotice(const QByteArray& datagram, const QString& peer);
    // Sends everything within the request time-out; `beforeWaiting` runs
    // whenever the client has not taken what was sent so far.
    bool sendAll(int fd, const QByteArray& bytes, const std::function<void()>& beforeWaiting = {});

    const ServerConfig& m_config;
    Dispatcher& m_dispatcher;
    StorePool& m_pool;
    int m_tcp = -1;
    int m_udp = -1;
    int m_wake[2] = {-1, -1};
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;
    std::thread m_udpThread;
    std::thread m_refusedThread;
    std::mutex m_mutex;
    std::condition_variable m_allDone;
    std::vector<Worker*> m_idleWorkers; // threads waiting for a connection
    int m_threads = 0;                  // connection threads alive
    int m_active = 0;                   // connections counted in (not closed, not evicted)
    Conns m_conns;                      // connections being served
    QHash<QString, int> m_perAddress;   // counted connections by peer address
    std::mutex m_refusedMutex;
    std::vector<Refused> m_refused; // refused connections, read to their end
    int m_refusedWake[2] = {-1, -1};
};
