/*
 * Sits between a client and a server on loopback and passes XML-like messages one at a time,
 * request then reply. The accept thread gives each client its own thread, which reads a whole
 * request, lets the callback see it, forwards it and reads the reply. The current mode decides
 * where that path is cut or slowed. Ending the exchange early closes both sockets, so the client
 * sees its connection end. The stop flag is polled in the waiting loops, which lets the destructor
 * join the threads.
 */
#include "LoopbackRelay.h"

#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr QByteArrayView kEnd = "</quorvin>";

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until the buffer holds a whole message; false when the peer ends first.
bool readMessage(int fd, QByteArray& buffer, const std::atomic<bool>& stop) {
    // Checked before any read, so a message left over from an earlier chunk is returned without
    // waiting on the socket.
    while (!buffer.contains(kEnd)) {
        pollfd p{fd, POLLIN, 0};
        // The 100 ms limit lets an idle connection notice the stop flag.
        const int r = ::poll(&p, 1, 100);
        if (stop) return false;
        if (r <= 0) continue;
        char chunk[65536];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, n);
    }
    return true;
}

bool sendAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        // send may take only part of the bytes, hence the loop; MSG_NOSIGNAL turns a closed peer
        // into an error instead of a SIGPIPE that would end the process.
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// The first whole message of the buffer, taken out of it.
QByteArray takeMessage(QByteArray& buffer) {
    // Needs a buffer that readMessage accepted, so the end tag is present. With
    // "ab</quorvin>\ncd", end is 12, cut becomes 13 and "cd" stays for the next call.
    const qsizetype end = buffer.indexOf(kEnd) + kEnd.size();
    // A trailing line break belongs to the message.
    qsizetype cut = end;
    while (cut < buffer.size() && (buffer[cut] == '\n' || buffer[cut] == '\r')) ++cut;
    QByteArray m = buffer.left(cut);
    buffer.remove(0, cut);
    return m;
}

} // namespace

LoopbackRelay::LoopbackRelay(int serverPort) : m_serverPort(serverPort) {
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays 0, so the system picks a free one, which getsockname then reads back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(m_listen, 16);
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_accept = std::thread([this] { acceptLoop(); });
}

LoopbackRelay::~LoopbackRelay() {
    m_stop = true;
    // Joined first because the accept thread appends to m_threads, which must not change during
    // the loop below.
    m_accept.join();
    for (std::thread& t : m_threads) t.join();
    ::close(m_listen);
}

void LoopbackRelay::release() {
    m_released = true;
}

void LoopbackRelay::acceptLoop() {
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0) continue;
        m_threads.emplace_back([this, client] { serve(client); });
    }
}

void LoopbackRelay::serve(int client) {
    int server = -1;
    QByteArray fromClient, fromServer;
    while (!m_stop) {
        if (!readMessage(client, fromClient, m_stop)) break;
        const QByteArray request = takeMessage(fromClient);
        ++m_requests;
        {
            // The callback runs under m_lock, so it must not call setOnRequest or setOnReply;
            // setMode takes no lock.
            std::lock_guard<std::mutex> g(m_lock);
            if (m_onRequest) m_onRequest(request);
        }
        // Read after the callback, so a mode set there applies to this request, and copied once so
        // later changes don't.
        const Mode mode = m_mode;
        if (mode == Mode::DropRequest) {
            ++m_dropped;
            break;
        }
        if (server < 0) server = connectTo(m_serverPort);
        if (server < 0 || !sendAll(server, request)) break;
        if (!readMessage(server, fromServer, m_stop)) break;
        const QByteArray reply = takeMessage(fromServer);
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (m_onReply) m_onReply(request);
        }
        if (mode == Mode::DropReply) {
            ++m_dropped;
            break;
        }
        if (mode == Mode::Close) {
            ++m_dropped;
            // A reply of 101 bytes is cut to its first 50.
            sendAll(client, reply.left(reply.size() / 2));
            break;
        }
        if (mode == Mode::Hold) {
            ++m_held;
            while (!m_released && !m_stop)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            --m_held;
        }
        if (mode == Mode::Delay) {
            // Sleeps in 20 ms steps to notice a stop; a delay of 50 takes three steps, about 60
            // ms.
            for (int waited = 0; waited < m_delayMs && !m_stop; waited += 20)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ++m_dropped;
        }
        if (!sendAll(client, reply)) break;
    }
    if (server >= 0) ::close(server);
    ::close(client);
}
