// A server reply read off the socket and checked for an error, over arbitrary
// bytes (delivered whole, then the server closes).
#include "NSServer.h"
#include "NSTcpNet.h"
#include "NSTcpPacket.h"

#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NSServer::setOutTime(30);
    NSServer::setWifiCheck([] { return true; });
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) return 0;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::send(fds[1], data + done, size - done, MSG_NOSIGNAL);
        if (n <= 0) break;
        done += size_t(n);
    }
    ::close(fds[1]);
    NSTcpNet tcp(NSServer::link());
    tcp.setSockfd(fds[0]);
    const QString reply = tcp.readNSString();
    tcp.closeForBreak();
    if (!reply.isNull()) {
        // Only reached through a packet; the document is never sent.
        const NSTcpPacket packet(NSServer::link(), NSTcpPacket::kDeskState);
        (void)packet.messageIsError(reply);
    }
    return 0;
}
