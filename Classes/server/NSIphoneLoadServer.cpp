/*
 * Answers phones over TCP from one background thread. beginServer starts that thread, which runs
 * listen: it opens the sockets, publishes the bound port for listeningPort, then accepts
 * connections one after another and hands each to serveConnection, which gets its answer from
 * replyForRequest. The thread's waits on descriptors go through waitForAny, which also polls the
 * eventfd m_wakeFd, so the destructor can end them by setting m_stop and writing to it. Only
 * m_boundPort is guarded by a mutex; the bind address, time limit and callbacks are read without
 * one, so they have to be set before beginServer.
 */
#include "NSIphoneLoadServer.h"

#include "NSServer.h"
#include "ScreenHost.h"
#include "TextUtil.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Steady clock, so a deadline does not move when the tablet's date or time is changed.
int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Leaves -1 in the caller's variable, so a second call does nothing instead of closing a number
// the system has given out again.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// After a failed accept the socket is made anew; a short pause keeps a
// lasting failure (out of descriptors) from spinning.
constexpr int kRestartPauseMs = 100;

} // namespace

NSIphoneLoadServer::NSIphoneLoadServer() { m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

NSIphoneLoadServer::~NSIphoneLoadServer() {
    // The flag goes first: a thread woken by the write below, or just about to poll, then finds
    // stopping() true.
    m_stop.store(true);
    if (m_wakeFd >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wakeFd, &one, sizeof one);
    }
    // Join before closing m_wakeFd, since the thread polls that descriptor until it returns.
    if (m_thread.joinable()) m_thread.join();
    closeFd(m_wakeFd);
}

void NSIphoneLoadServer::beginServer() { beginServer(kPort); }

void NSIphoneLoadServer::beginServer(int port) {
    // A thread stays joinable after its body has returned, so a later call does nothing even when
    // listen ended with -1.
    if (m_thread.joinable()) return;
    m_port = port;
    m_thread = std::thread([this] {
        ::pthread_setname_np(::pthread_self(), kThreadName);
        listenServer();
    });
}

void NSIphoneLoadServer::listenServer() { listen(m_port); }

// The value changes under the mutex, so a caller of listeningPort cannot miss the notification
// between testing m_boundPort and going to sleep.
void NSIphoneLoadServer::publishPort(int port) {
    {
        std::lock_guard<std::mutex> l(m_portMutex);
        m_boundPort = port;
    }
    m_portReady.notify_all();
}

// Returns at once when the port is known. A timeout (still 0) and a failed set-up (-1) both come
// back as -1.
int NSIphoneLoadServer::listeningPort(int waitMs) {
    std::unique_lock<std::mutex> l(m_portMutex);
    m_portReady.wait_for(l, std::chrono::milliseconds(waitMs), [this] { return m_boundPort != 0; });
    return m_boundPort > 0 ? m_boundPort : -1;
}

// With fd -1 this is a pause that a stop can cut short, because poll ignores negative descriptors;
// listen uses it so between restarts.
NSIphoneLoadServer::Wait NSIphoneLoadServer::waitFor(int fd, short events, int64_t deadlineMs) {
    return waitForAny({fd}, events, deadlineMs, nullptr);
}

// A negative deadline waits without limit. Ready means poll reported something on the descriptor,
// an error or hang-up included, so the accept, recv or send that follows is what finds out the
// failure.
NSIphoneLoadServer::Wait NSIphoneLoadServer::waitForAny(const std::vector<int>& fds, short events,
                                                        int64_t deadlineMs, size_t* ready) {
    std::vector<pollfd> p;
    for (int fd : fds) p.push_back({fd, events, 0});
    p.push_back({m_wakeFd, POLLIN, 0});
    // The wake descriptor sits last, so index i in `p` is index i in `fds`, and leaving it out
    // when there is no eventfd only shortens the count.
    const size_t count = m_wakeFd >= 0 ? p.size() : p.size() - 1;
    for (;;) {
        if (stopping()) return Wait::Stopped;
        int timeout = -1;
        if (deadlineMs >= 0) {
            // Worked out anew on each pass, so an interrupted poll does not lengthen the wait:
            // with 5000 ms allowed and a signal after 2000, the next poll gets 3000.
            const int64_t left = deadlineMs - nowMs();
            if (left <= 0) return Wait::Timeout;
            // poll takes an int; a longer wait is cut to INT_MAX and the loop goes round for the
            // rest.
            timeout = int(std::min<int64_t>(left, INT_MAX));
        }
        for (pollfd& one : p) one.revents = 0;
        const int r = ::poll(p.data(), nfds_t(count), timeout);
        if (r < 0) {
            if (errno == EINTR) continue;
            return Wait::Failed;
        }
        // Tested before the descriptors, so a stop wins over a phone that is ready at the same
        // moment.
        if (stopping() || (m_wakeFd >= 0 && p.back().revents)) return Wait::Stopped;
        // With r at 0 the loop is skipped and the next pass finds the deadline gone by.
        for (size_t i = 0; r > 0 && i < fds.size(); ++i) {
            if (!p[i].revents) continue;
            if (ready) *ready = i;
            return Wait::Ready;
        }
    }
}

namespace {

// Names the call that failed; openSockets tries single addresses only after a failed Bind.
enum class Step { Socket, Bind, Listen, Done };

// One listening socket on `address` (host byte order); `fd` is -1 unless the
// step reached is Done, and errno tells why the failed step failed.
Step openListening(uint32_t address, int port, int& fd) {
    // Non-blocking, so an accept after the peer has already gone returns an error instead of
    // holding the thread where a stop cannot reach it.
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return Step::Socket;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(uint16_t(port));
    addr.sin_addr.s_addr = htonl(address);
    Step failed = Step::Done;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) failed = Step::Bind;
    else if (::listen(fd, 1) != 0) failed = Step::Listen;
    if (failed != Step::Done) {
        // close may overwrite errno, which the caller reads to tell a port in use from other
        // failures.
        const int error = errno;
        closeFd(fd);
        errno = error;
    }
    return failed;
}

const char* stepMessage(Step step) {
    switch (step) {
    case Step::Socket: return "socket error";
    case Step::Bind: return "bind err";
    default: return "listen error";
    }
}

QString dotted(uint32_t address) {
    in_addr a{htonl(address)};
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return QString::fromLatin1(text);
}

} // namespace

// Tries the one wanted address first, and the machine's single addresses only when the port is
// taken. One listening socket is enough for success.
bool NSIphoneLoadServer::openSockets(int port) {
    closeSockets();
    uint32_t wanted = INADDR_ANY;
    if (!m_bindAddress.isEmpty()) {
        in_addr a{};
        if (::inet_pton(AF_INET, m_bindAddress.toLatin1().constData(), &a) != 1) {
            // inet_pton returns 0 for text that is no address without setting errno, so perror
            // needs a value put there.
            errno = EINVAL;
            std::perror("bind err");
            return false;
        }
        wanted = ntohl(a.s_addr);
    }
    int fd = -1;
    const Step step = openListening(wanted, port, fd);
    if (step == Step::Done) {
        sockfds.push_back(fd);
        return true;
    }
    // Kept because the attempts below change errno; the message printed at the end is about this
    // first failure.
    const int error = errno;
    // A chosen bind address is never swapped for others. Port 0 is left out because each address
    // would then get a different port.
    if (step == Step::Bind && error == EADDRINUSE && m_bindAddress.isEmpty() && port != 0) {
        // Another program holds the port on one of this machine's addresses.
        const std::vector<uint32_t> others = m_fallback ? m_fallback() : reachableAddresses(ownNetworks());
        QStringList names;
        for (uint32_t address : others) {
            // An address where the port is taken is passed over, so sockfds holds only sockets
            // that listen.
            if (openListening(address, port, fd) != Step::Done) continue;
            sockfds.push_back(fd);
            names << dotted(address);
        }
        if (!sockfds.empty()) {
            std::fprintf(stderr, "port %d is in use on one of this machine's addresses; listening on %s\n", port,
                         names.join(QStringLiteral(", ")).toLatin1().constData());
            return true;
        }
    }
    errno = error;
    std::perror(stepMessage(step));
    return false;
}

void NSIphoneLoadServer::closeSockets() {
    for (int& fd : sockfds) closeFd(fd);
    sockfds.clear();
}

int NSIphoneLoadServer::listen(int port) {
    for (;;) {
        // Applies to a restart as well: if the sockets cannot be made again, -1 replaces the port
        // published before and the thread ends.
        if (!openSockets(port)) {
            publishPort(-1);
            return -1;
        }
        // The first socket speaks for all: several are opened only for one given port. After port
        // 0 this reads the number the system picked.
        sockaddr_in bound{};
        socklen_t len = sizeof bound;
        ::getsockname(sockfds.front(), reinterpret_cast<sockaddr*>(&bound), &len);
        // A restart after a failed accept takes the same port again.
        port = ntohs(bound.sin_port);
        publishPort(port);

        for (;;) {
            std::fputs("begin to accept\n", stdout);
            std::fflush(stdout);
            size_t ready = 0;
            const Wait w = waitForAny(sockfds, POLLIN, -1, &ready);
            if (w == Wait::Stopped) {
                closeSockets();
                return 0;
            }
            sockaddr_in peer{};
            socklen_t peerLen = sizeof peer;
            // When the wait itself failed there is nothing to accept, and -1 leads to the restart
            // below. The connection is non-blocking too, so its time limit is kept by waitFor and
            // not lost in a blocking send.
            const int conn = w == Wait::Ready ? ::accept4(sockfds[ready], reinterpret_cast<sockaddr*>(&peer), &peerLen,
                                                          SOCK_CLOEXEC | SOCK_NONBLOCK)
                                              : -1;
            if (conn >= 0) {
                serveConnection(conn, ntohl(peer.sin_addr.s_addr));
                continue;
            }
            // A peer that went away between the wake-up and the accept is no failure.
            if (w == Wait::Ready && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ||
                                     errno == ECONNABORTED || errno == EPROTO))
                continue;
            std::perror("Server: accept failed.\n");
            break;
        }
        closeSockets();
        if (waitFor(-1, 0, nowMs() + kRestartPauseMs) == Wait::Stopped) return 0;
    }
}

// Owns `fd`: each way out closes it.
void NSIphoneLoadServer::serveConnection(int fd, uint32_t peer) {
    // The interfaces are queried for each connection, so a tablet that has changed networks judges
    // peers by the present ones.
    const bool allowed = m_peerCheck ? m_peerCheck(peer) : isPeerAllowed(peer, ownNetworks());
    if (!allowed) {
        in_addr a{htonl(peer)};
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &a, text, sizeof text);
        std::fprintf(stderr, "refused a peer outside the terminal's networks: %s\n", text);
        ::close(fd);
        return;
    }

    QByteArray request(kMaxRequest, '\0');
    const Wait w = waitFor(fd, POLLIN, nowMs() + m_ioTimeoutMs);
    if (w != Wait::Ready) {
        if (w == Wait::Timeout) std::fputs("recv timeout: a silent peer was dropped\n", stderr);
        ::close(fd);
        return;
    }
    ssize_t n;
    do {
        n = ::recv(fd, request.data(), size_t(request.size()), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        std::perror("recv err");
        ::close(fd);
        return;
    }
    // A peer that closed without sending gives n = 0; the empty request has no desk tag and is
    // answered with the sync error.
    request.truncate(qsizetype(n));

    const Reply reply = replyForRequest(request, NSServer::getDataPath(), NSServer::getMacAdr());
    if (!reply.bytes.isEmpty() && writeAll(fd, reply.bytes) && reply.isFile) {
        // Called on the listener thread, so the host's showAyncStyle has to accept calls from
        // there.
        if (ScreenHost* host = NSServer::getRootController())
            host->showAyncStyle(QString::fromUtf8(kSentToast));
    }
    ::close(fd);
}

// One deadline covers the whole reply, looked at when the send buffer is full. After a partial
// send the next starts where it ended: 6000 of 10000 bytes taken leaves 4000 from offset 6000.
bool NSIphoneLoadServer::writeAll(int fd, const QByteArray& bytes) {
    const int64_t deadline = nowMs() + m_ioTimeoutMs;
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A phone that already hung up must not end the process with SIGPIPE.
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (waitFor(fd, POLLOUT, deadline) != Wait::Ready) return false;
            continue;
        }
        return false;
    }
    return true;
}

void NSIphoneLoadServer::sendError(const QString& text, int fd) {
    writeAll(fd, errorDocument(NSServer::getMacAdr(), text));
}

QByteArray NSIphoneLoadServer::errorDocument(const QString& terminalId, const QString& text) {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><quorvin UID=\"") + terminalId.toUtf8() +
           QByteArrayLiteral("\" ack=\"0\" cmd=\"ack\"><data><error>errorflag</error><ackcommand>ipadload</ackcommand>"
                             "<successful>0</successful><code/><describe>") +
           text.toUtf8() + QByteArrayLiteral("</describe></data></quorvin>");
}

NSIphoneLoadServer::Reply NSIphoneLoadServer::replyForRequest(const QByteArray& request, const QString& dataPath,
                                                              const QString& terminalId) {
    const auto notFound = [&] { return Reply{errorDocument(terminalId, QString::fromUtf8(kNotFoundError)), false}; };
    // Stateless makes a character cut off at the end an error, instead of keeping it for a next
    // piece.
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decode(request);
    if (decode.hasError()) return notFound();

    static const QString open = QStringLiteral("<deskid>");
    static const QString close = QStringLiteral("</deskid>");
    const qsizetype from = text.indexOf(open);
    const qsizetype to = from < 0 ? -1 : text.indexOf(close, from + open.size());
    if (to < 0) return Reply{errorDocument(terminalId, QString::fromUtf8(kSyncError)), false};
    // For "<deskid>12</deskid>" from is 0, the tag is 8 long and to is 10, so the id is the 2
    // characters from position 8.
    const QString id = text.mid(from + open.size(), to - from - open.size());

    // The id only ever names a file of the data folder.
    if (dataPath.isEmpty() || !TextUtil::isSafeFileName(id)) return notFound();
    const QString path = dataPath + QStringLiteral("/") + id + QStringLiteral(".ATD");
    if (!QFileInfo(path).isFile()) return notFound();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return notFound();
    QByteArray bytes = file.readAll();
    // Decoded only to test it: the phone gets the stored bytes, and a file that is not UTF-8 gives
    // an empty reply, so the connection closes without a byte.
    QStringDecoder check(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    [[maybe_unused]] const QString decoded = check.decode(bytes);
    if (check.hasError()) return Reply{};
    return Reply{std::move(bytes), true};
}

// The top byte 127 is loopback. Otherwise the bits under the mask must agree: 0xFFFFFF00 compares
// the first three bytes. A zero mask would match every peer, so it is skipped.
bool NSIphoneLoadServer::isPeerAllowed(uint32_t peer, const std::vector<Ipv4Net>& networks) {
    if ((peer >> 24) == 127) return true;
    for (const Ipv4Net& n : networks)
        if (n.mask != 0 && (peer & n.mask) == (n.address & n.mask)) return true;
    return false;
}

std::vector<uint32_t> NSIphoneLoadServer::reachableAddresses(const std::vector<Ipv4Net>& networks) {
    std::vector<uint32_t> out;
    // Address 0 is left out because binding it means every interface, the very bind that failed
    // before the fallback.
    for (const Ipv4Net& n : networks)
        if ((n.address >> 24) != 127 && n.address != 0 && std::find(out.begin(), out.end(), n.address) == out.end())
            out.push_back(n.address);
    return out;
}

std::vector<NSIphoneLoadServer::Ipv4Net> NSIphoneLoadServer::ownNetworks() {
    std::vector<Ipv4Net> out;
    ifaddrs* list = nullptr;
    // Without the list no network is known: isPeerAllowed then lets in loopback only, and the
    // fallback has no address to try.
    if (::getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface may come without an address or mask, and the casts below hold for IPv4
        // entries only.
        if (!i->ifa_addr || !i->ifa_netmask || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP)) continue;
        out.push_back({ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr),
                       ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr)});
    }
    ::freeifaddrs(list);
    return out;
}
