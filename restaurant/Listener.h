#pragma once
// The sockets: TCP for the requests, one thread per connection, and UDP on
// the same port for the tablets' screen notices. Every wait is bounded, so a
// silent, slow or oversized peer costs one thread for a limited time only.
// Threads are kept for the next connection a while, since most tablets
// connect anew for every request and starting a thread costs more than
// serving a request.

#include "ServerConfig.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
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
    struct Worker;
    // Waits until the socket has input; false once the listener stops (or the
    // wait itself fails).
    bool waitReadable(int fd);
    void acceptLoop();
    void work(int fd, QString peer);
    void serve(int fd, const QString& peer);
    void udpLoop();
    void storeNotice(const QByteArray& datagram, const QString& peer);
    bool sendAll(int fd, const QByteArray& bytes);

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
    std::mutex m_mutex;
    std::condition_variable m_allDone;
    std::vector<Worker*> m_idleWorkers; // threads waiting for a connection
    int m_threads = 0;                  // connection threads alive
    int m_active = 0;                   // connections accepted and not yet closed
};
