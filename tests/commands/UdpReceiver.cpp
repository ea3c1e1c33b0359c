/*
 * Binds a datagram socket to the loopback address and hands over one datagram per call. If the
 * setup fails the port stays 0.
 */
#include "UdpReceiver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

UdpReceiver::UdpReceiver() {
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
    socklen_t len = sizeof a;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) m_port = ntohs(a.sin_port);
}

UdpReceiver::~UdpReceiver() {
    if (m_fd >= 0) ::close(m_fd);
}

std::optional<QByteArray> UdpReceiver::receive(int timeoutMs) {
    if (m_fd < 0) return std::nullopt;
    pollfd p{m_fd, POLLIN, 0};
    // poll gives 0 on a timeout and -1 on an error, so both end as nothing, while an empty
    // datagram comes back as an empty array.
    if (::poll(&p, 1, timeoutMs) != 1) return std::nullopt;
    char buf[65536];
    const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
    if (n < 0) return std::nullopt;
    return QByteArray(buf, n);
}
