/*
 * Plays the server end of a TCP conversation: a background thread accepts loopback connections one
 * after another and hands each to the test's script, which reads requests and writes raw bytes
 * back. Received bytes collect in a per-connection buffer and are cut at the closing tag, and each
 * cut request is copied into a list that the test thread reads under a mutex. A stop flag and two
 * counters, all atomic, carry the rest between the threads. A script has to return before the next
 * connection is accepted.
 */
#include "ScriptedPeer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

int openListener(int* port, int receiveBuffer) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    // Set before listen, because accepted sockets inherit the size from the listening one.
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The zeroed address asks for port 0, so the kernel picks a free one and getsockname reads it
    // back.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return fd;
}
} // namespace

bool PeerConnection::waitReadable(int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_peer.stopping() && Clock::now() < end) {
        pollfd p{m_fd, POLLIN, 0};
        // Waits in 20 ms slices so that a stopping peer is noticed. A hang-up also counts as
        // readable; the recv that follows then reports it.
        if (::poll(&p, 1, 20) > 0) return true;
    }
    return false;
}

QByteArray PeerConnection::readRequest(int timeoutMs) {
    static const QByteArray end("</quorvin>\n");
    for (;;) {
        const qsizetype at = m_pending.indexOf(end);
        if (at >= 0) {
            const QByteArray request = m_pending.left(at + end.size());
            m_pending.remove(0, at + end.size());
            m_peer.record(request);
            return request;
        }
        // The time-out covers the wait for each chunk, not the whole request.
        if (!waitReadable(timeoutMs)) return {};
        char buf[65536];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0) return {};
        m_pending.append(buf, n);
    }
}

void PeerConnection::send(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        // A terminal that has gone ends the sending quietly; MSG_NOSIGNAL turns the SIGPIPE into
        // an error return.
        if (n <= 0) return;
        done += n;
    }
}

void PeerConnection::sendInPieces(const QByteArray& bytes, int size, int pauseUs) {
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    for (qsizetype i = 0; i < bytes.size(); i += size) {
        send(bytes.mid(i, size));
        ::usleep(useconds_t(pauseUs));
    }
}

bool PeerConnection::waitForClose(int timeoutMs) {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        if (!waitReadable(int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count())))
            return false;
        char buf[4096];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0) return true;
    }
    return false;
}

ScriptedPeer::ScriptedPeer(Script script, int receiveBuffer) : m_script(std::move(script)) {
    m_listen = openListener(&m_port, receiveBuffer);
    if (m_listen >= 0) m_thread = std::thread([this] { run(); });
}

ScriptedPeer::~ScriptedPeer() {
    m_stop = true;
    // Joins before closing the listener, which the thread still polls.
    if (m_thread.joinable()) m_thread.join();
    if (m_listen >= 0) ::close(m_listen);
}

void ScriptedPeer::run() {
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++m_accepted;
        PeerConnection c(*this, fd);
        m_script(c);
        ::close(fd);
        // Counted after the close, so waitFinished also guarantees that the terminal's end has
        // been closed.
        ++m_finished;
    }
}

void ScriptedPeer::record(const QByteArray& request) {
    QMutexLocker l(&m_mutex);
    m_requests << request;
}

QList<QByteArray> ScriptedPeer::requests() const {
    QMutexLocker l(&m_mutex);
    return m_requests;
}

bool ScriptedPeer::waitFinished(int n, int timeoutMs) const {
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_finished < n) {
        if (Clock::now() >= end) return false;
        ::usleep(1000);
    }
    return true;
}

int ScriptedPeer::closedPort() {
    int port = 0;
    const int fd = openListener(&port, 0);
    if (fd >= 0) ::close(fd);
    return port;
}
