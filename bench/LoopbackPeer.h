#pragma once
// Bare loopback peers for the benchmarks' baselines: no Qt event loop, no
// protocol.

#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A socket of the type (SOCK_STREAM, SOCK_DGRAM) bound to 127.0.0.1 at a
// port the system picks, which goes to `port`.
inline int bindLoopback(int type, int& port) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// A TCP connection to 127.0.0.1:port without send delay; -1 when it cannot
// be made.
inline int connectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    ::close(fd);
    return -1;
}

// A TCP listener serving one connection after another on its own thread
// until it is destroyed.
class LoopbackListener {
public:
    // `serve` gets each accepted socket and the listener closes it afterwards.
    explicit LoopbackListener(std::function<void(int fd)> serve)
        : m_serve(std::move(serve)), m_listen(bindLoopback(SOCK_STREAM, m_port)) {
        ::listen(m_listen, 64);
        m_thread = std::thread([this] { run(); });
    }
    ~LoopbackListener() {
        m_stop = true;
        m_thread.join();
        ::close(m_listen);
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    int port() const { return m_port; }

private:
    void run() {
        while (!m_stop) {
            // A short poll, so that the destructor is not kept waiting.
            pollfd p{m_listen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            m_serve(fd);
            ::close(fd);
        }
    }

    std::function<void(int fd)> m_serve;
    int m_port = 0;
    int m_listen = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
