/*
 * Sends a single UDP datagram to an IPv4 address or a host name without making the caller wait for
 * the network. A dotted address is tried at once on the calling thread, and only a full buffer
 * hands the socket to a detached thread; a name goes to such a thread from the start. Invalid
 * arguments and failures drop the datagram, and the caller is not told.
 */
#include "UdpSender.h"

#include "NSTcpNet.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

enum class Sent { Done, Retry };

// One non-blocking attempt; Retry only when the socket buffer is full.
Sent sendOnce(int fd, const sockaddr_in& to, const QByteArray& bytes) {
    for (;;) {
        const ssize_t n = ::sendto(fd, bytes.constData(), size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL,
                                   reinterpret_cast<const sockaddr*>(&to), sizeof to);
        if (n >= 0) return Sent::Done;
        if (errno == EINTR) continue;
        // Other errors count as Done too, since waiting for buffer room would not cure them.
        return (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) ? Sent::Retry : Sent::Done;
    }
}

void sendWithin(int fd, const sockaddr_in& to, const QByteArray& bytes, int timeoutMs) {
    // One deadline covers all waits: with 500 ms, a poll that returns after 200 leaves about 300
    // for the next. A timeout of 0 still gets one attempt.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (sendOnce(fd, to, bytes) == Sent::Retry) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        if (left <= 0) return;
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, int(left)) < 0 && errno != EINTR) return;
    }
}

int openSocket() { return ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

sockaddr_in addressOf(const in_addr& a, int port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(port));
    to.sin_addr = a;
    return to;
}

} // namespace

void UdpSender::sendDatagram(const QString& host, int port, const QByteArray& bytes, int timeoutMs) {
    if (host.isEmpty() || port <= 0 || port > 65535 || bytes.isEmpty()) return;
    in_addr a{};
    if (::inet_pton(AF_INET, host.toLatin1().constData(), &a) == 1) {
        const int fd = openSocket();
        if (fd < 0) return;
        const sockaddr_in to = addressOf(a, port);
        if (sendOnce(fd, to, bytes) == Sent::Done) {
            ::close(fd);
            return;
        }
        // A full buffer: the wait belongs to a worker, not to the caller.
        std::thread([fd, to, bytes, timeoutMs] {
            // The thread works on copies and now owns the socket, so the caller's return must not
            // close it.
            sendWithin(fd, to, bytes, timeoutMs);
            ::close(fd);
        }).detach();
        return;
    }
    // A name may take the resolver a while.
    std::thread([host, port, bytes, timeoutMs] {
        const QString ip = NSTcpNet::getIpAddressForHost(host);
        in_addr resolved{};
        if (ip.isEmpty() || ::inet_pton(AF_INET, ip.toLatin1().constData(), &resolved) != 1) return;
        const int fd = openSocket();
        if (fd < 0) return;
        // The time limit starts here, so the name lookup comes on top of it.
        sendWithin(fd, addressOf(resolved, port), bytes, timeoutMs);
        ::close(fd);
    }).detach();
}
