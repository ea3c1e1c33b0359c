#include "NSTcpNet.h"

#include "NSTcpPacket.h"
#include "ServerLink.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <climits>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

int pollOnce(int fd, short events, Clock::time_point deadline, short* revents) {
    for (;;) {
        const qint64 left = std::chrono::duration_cast<Ms>(deadline - Clock::now()).count();
        if (left <= 0) return 0;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, int(std::min<qint64>(left, INT_MAX)));
        if (r < 0 && errno == EINTR) continue;
        if (revents) *revents = p.revents;
        return r;
    }
}

// Receives into `got` until done(offset of the new bytes) holds. Gives up
// after the reply time-out of silence, after kMaxDataReads reads, when the
// peer closes (nothing more can come) or when the socket fails.
template <typename Room, typename Done>
bool receiveUntil(int fd, qint64 silence, QByteArray& got, Room room, Done done) {
    if (silence <= 0) return false;
    Clock::time_point deadline = Clock::now() + Ms(silence);
    int reads = 0;
    // Bytes already there are taken without a poll first, which would cost a
    // system call per read for nothing; the read itself never blocks.
    bool waitFirst = false;
    for (;;) {
        if (reads >= NSTcpNet::kMaxDataReads) return false;
        if (waitFirst && pollOnce(fd, POLLIN, deadline, nullptr) <= 0) return false;
        const qsizetype old = got.size();
        got.resize(old + room());
        const ssize_t n = ::recv(fd, got.data() + old, size_t(got.size() - old), MSG_DONTWAIT);
        const int why = errno;
        got.resize(old + std::max<qsizetype>(n, 0));
        if (n > 0) {
            ++reads;
            deadline = Clock::now() + Ms(silence);
            if (done(old)) return true;
            waitFirst = false;
        } else if (n == 0) {
            return false;
        } else if (why == EINTR) {
            waitFirst = false;
        } else if (why == EAGAIN || why == EWOULDBLOCK) {
            waitFirst = true;
        } else {
            return false;
        }
    }
}

// A refusal that comes instead of a shorter-than-expected file: on a
// connection the server keeps open nothing more would come until the reply
// time-out. No file begins like a reply of the protocol.
bool isWholeReply(const QByteArray& bytes) {
    if (!bytes.startsWith("<?xml")) return false;
    const qsizetype declEnd = bytes.indexOf("?>");
    if (declEnd < 0 || !bytes.mid(declEnd + 2, 32).trimmed().startsWith("<quorvin")) return false;
    return bytes.trimmed().endsWith(NSTcpNet::kEndTag);
}

} // namespace

NSTcpNet::~NSTcpNet() { allclose(); }

bool NSTcpNet::hasUpIPv4Interface(const QStringList& names) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
        if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
        found = names.isEmpty() || names.contains(QString::fromLocal8Bit(i->ifa_name));
    }
    ::freeifaddrs(list);
    return found;
}

QString NSTcpNet::getIpAddressForHost(const QString& host) {
    if (host.isEmpty()) return {};
    const QByteArray name = host.toUtf8();
    in_addr a{};
    char text[INET_ADDRSTRLEN] = {};
    // A dotted address needs no resolver.
    if (::inet_pton(AF_INET, name.constData(), &a) == 1)
        return ::inet_ntop(AF_INET, &a, text, sizeof text) ? QString::fromLatin1(text) : QString();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(name.constData(), nullptr, &hints, &res) != 0 || !res) return {};
    QString out;
    for (addrinfo* r = res; r && out.isNull(); r = r->ai_next)
        if (r->ai_family == AF_INET &&
            ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(r->ai_addr)->sin_addr, text, sizeof text))
            out = QString::fromLatin1(text);
    ::freeaddrinfo(res);
    return out;
}

bool NSTcpNet::openWithIp(const QString& ip, int port) {
    QString address = ip;
    if (address.isEmpty()) address = m_link->settings().demoHost;
    if (address.isEmpty() || port < 0 || port > 65535) {
        closeForBreak();
        return false;
    }
    const bool reuse = isSocketLink();
    showBusy();
    if (reuse) return true;
    if (!connectTo(address, port)) {
        closeForBreak();
        return false;
    }
    return true;
}

bool NSTcpNet::connectTo(const QString& address, int port) {
    const QString resolved = getIpAddressForHost(address);
    if (resolved.isNull()) return false;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(uint16_t(port));
    if (::inet_pton(AF_INET, resolved.toLatin1().constData(), &peer.sin_addr) != 1) return false;

    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    m_fd = fd;
    // Requests are written whole; nothing is gained by holding back their tail.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) return true;
    if (errno != EINPROGRESS && errno != EINTR) return false;
    short revents = 0;
    const int connectMs = m_connectTimeoutMs > 0 ? m_connectTimeoutMs : kConnectTimeoutMs;
    if (pollOnce(fd, POLLOUT, Clock::now() + Ms(connectMs), &revents) <= 0) return false;
    int err = -1;
    socklen_t len = sizeof err;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
}

bool NSTcpNet::isSocketLink() {
    if (m_fd < 0) return false;
    // POLLERR stands for a pending socket error; a connection the server has
    // closed since is of no use for a request either, nor one that still
    // holds bytes of an earlier reply (a file longer than its listed size):
    // they would be read as the start of the next reply.
    bool healthy = true;
    pollfd p{m_fd, short(POLLIN | POLLRDHUP), 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP | POLLRDHUP | POLLNVAL | POLLIN))) healthy = false;
    if (!healthy) closeForBreak();
    return healthy;
}

qint64 NSTcpNet::writeNSString(const QString& text) {
    QStringEncoder encode(m_link->settings().enc);
    return writeData(encode(text));
}

qint64 NSTcpNet::writeData(const QByteArray& bytes) {
    if (m_fd < 0 || !writeBytes(bytes)) {
        closeForBreak();
        return -1;
    }
    return bytes.size();
}

bool NSTcpNet::writeBytes(const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::send(m_fd, p, size_t(left), MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            left -= n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        // The server is not taking bytes: wait as long as a reply may be silent.
        short revents = 0;
        if (pollOnce(m_fd, POLLOUT, Clock::now() + Ms(replySilenceMs()), &revents) <= 0) return false;
        if (revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
    }
    return true;
}

QString NSTcpNet::readNSString() {
    // The bytes live only until they are decoded: one buffer serves every read.
    QByteArray& got = m_replyBuffer;
    got.resize(0);
    QString text;
    bool tagSeen = false;
    const QByteArray tag(kEndTag);
    const QStringConverter::Encoding enc = m_link->settings().enc;
    const bool complete = m_fd >= 0 && receiveUntil(
        m_fd, replySilenceMs(), got, [] { return kReadChunk; },
        [&](qsizetype fresh) {
            // Only the new bytes (and a tag that straddles the seam) are searched.
            if (!tagSeen) tagSeen = got.indexOf(tag, std::max<qsizetype>(0, fresh - tag.size() + 1)) >= 0;
            if (!tagSeen) return false;
            QStringDecoder decode(enc, QStringDecoder::Flag::Stateless);
            text = decode(got);
            // Bytes that are not text yet may still be completed by the next read.
            return !decode.hasError();
        });
    if (got.capacity() > 4 * kReadChunk) got = QByteArray();
    if (!complete) {
        closeForBreak();
        return {};
    }
    return text;
}

std::optional<QByteArray> NSTcpNet::readPic(qint64 expected, QByteArray into) {
    if (expected <= 0) return QByteArray();
    // Shortening keeps the memory.
    QByteArray got = std::move(into);
    got.resize(0);
    const bool complete = m_fd >= 0 && receiveUntil(
        m_fd, replySilenceMs(), got, [&] { return qsizetype(std::min<qint64>(kReadChunk, expected - got.size())); },
        [&](qsizetype) { return got.size() >= expected || isWholeReply(got); });
    if (!complete) {
        closeForBreak();
        return std::nullopt;
    }
    return got;
}

void NSTcpNet::close() {
    releaseBusy();
    if (!m_link->settings().longSocket && !m_keepsOpen) dropSocket();
}

void NSTcpNet::closeForBreak() {
    releaseBusy();
    dropSocket();
}

void NSTcpNet::allclose() {
    if (m_fd < 0) return;
    if (isSocketLink()) {
        // Said on this very connection: the shared object may already be another one.
        const QByteArray bye = NSTcpPacket::serialise(
            NSTcpPacket::createDocument(m_link->settings(), NSTcpPacket::kDisconnect).get());
        if (writeData(bye) >= 0) close();
    }
    dropSocket();
}

qint64 NSTcpNet::replySilenceMs() const {
    if (m_replyTimeoutMs > 0) return m_replyTimeoutMs;
    // The reply time-out of the settings: seconds of silence before a read gives up.
    return qint64(std::max(0, m_link->settings().replySeconds)) * 1000;
}

void NSTcpNet::setSockfd(int fd) {
    if (fd != m_fd) dropSocket();
    m_fd = fd < 0 ? -1 : fd;
}

void NSTcpNet::dropSocket() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void NSTcpNet::showBusy() {
    if (m_busyShown || !m_showsBusy) return;
    m_busyShown = true;
    m_link->showBusy();
}

void NSTcpNet::releaseBusy() {
    if (!m_busyShown) return;
    m_busyShown = false;
    m_link->releaseBusy();
}
