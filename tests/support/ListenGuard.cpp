// Tests listen on loopback, on ports they choose. A test that listened on
// the product's port 7992 would meet a terminal or server running on the
// same machine (./run), and one on every address would be reachable from
// the network. Every test program and helper links this file: it stands in
// for the C library's bind() and listen() and stops the program, saying
// why, before a socket takes a place no test may take.
//
// A datagram socket bound to port 0 is left alone: Qt binds one to every
// address before its first datagram, a sender's, not a listener's.

#include <dlfcn.h>
#include <execinfo.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>

namespace orvex_listen_guard {

constexpr int kProductPort = 7992;

struct Where {
    int port = -1; // -1: not an IP address
    bool everyAddress = false;
};

Where where(const sockaddr* a) {
    Where w;
    if (!a) return w;
    if (a->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(a);
        w.port = ntohs(in->sin_port);
        w.everyAddress = in->sin_addr.s_addr == htonl(INADDR_ANY);
    } else if (a->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a);
        w.port = ntohs(in6->sin6_port);
        w.everyAddress = IN6_IS_ADDR_UNSPECIFIED(&in6->sin6_addr);
    }
    return w;
}

[[noreturn]] void stop(const char* what) {
    std::fprintf(stderr,
                 "ListenGuard: a test %s: tests listen on 127.0.0.1, on a port they choose "
                 "(docs/building-and-testing.md)\n",
                 what);
    void* frames[64];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 64), 2);
    std::fflush(stderr);
    std::abort();
}

template <class Fn> Fn next(const char* name) { return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name)); }

} // namespace orvex_listen_guard

// Checked before the socket is bound or listens, so that not even a stopped
// test holds the place for a moment.
extern "C" int bind(int fd, const sockaddr* address, socklen_t length) {
    using Fn = int (*)(int, const sockaddr*, socklen_t);
    static const Fn real = orvex_listen_guard::next<Fn>("bind");
    const orvex_listen_guard::Where w = orvex_listen_guard::where(address);
    if (w.port == orvex_listen_guard::kProductPort) orvex_listen_guard::stop("binds the product's port 7992");
    int type = 0;
    socklen_t typeLength = sizeof type;
    // A stream socket may be bound to every address and never listen (a
    // test of the phone listener's fallback when the port is taken).
    if (w.everyAddress && w.port != 0 && ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) == 0 &&
        type == SOCK_DGRAM)
        orvex_listen_guard::stop("takes datagrams on every address");
    return real(fd, address, length);
}

extern "C" int listen(int fd, int backlog) {
    using Fn = int (*)(int, int);
    static const Fn real = orvex_listen_guard::next<Fn>("listen");
    sockaddr_storage a{};
    socklen_t length = sizeof a;
    // An unbound socket would listen on every address.
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0 &&
        orvex_listen_guard::where(reinterpret_cast<const sockaddr*>(&a)).everyAddress)
        orvex_listen_guard::stop("listens on every address");
    return real(fd, backlog);
}
