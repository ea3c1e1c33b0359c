#include "Listener.h"

#include "Dispatcher.h"
#include "GroupCommit.h"
#include "Log.h"
#include "Message.h"
#include "Store.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kEndTag = "</quorvin>";

int msUntil(Clock::time_point t) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return ms < 0 ? 0 : int(std::min<long long>(ms, 1 << 30));
}

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

bool resolve(const QString& host, in_addr* out) {
    if (inet_pton(AF_INET, host.toLatin1().constData(), out) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &res) != 0 || !res) return false;
    *out = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
    freeaddrinfo(res);
    return true;
}

QString addressName(const sockaddr_in& a) {
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a.sin_addr, buf, sizeof buf);
    return QLatin1String(buf);
}

QString peerName(const sockaddr_in& a) {
    return QStringLiteral("%1:%2").arg(addressName(a)).arg(ntohs(a.sin_port));
}

// A refused connection is read to its end (or this long) before it is
// closed, so the close follows the reply instead of resetting it; at most
// this many at once, beyond which they are closed at once.
constexpr auto kRefusedLinger = std::chrono::seconds(2);
constexpr size_t kMaxRefused = 256;

void trimLeadingSpace(QByteArray& b) {
    qsizetype i = 0;
    while (i < b.size() && (b[i] == ' ' || b[i] == '\n' || b[i] == '\r' || b[i] == '\t' || b[i] == '\0')) ++i;
    if (i) b.remove(0, i);
}

} // namespace

// A connection thread waiting for its next connection.
struct Listener::Worker {
    std::condition_variable wake;
    Conns::iterator conn;
    bool handed = false;
};

Listener::Listener(const ServerConfig& config, Dispatcher& dispatcher, StorePool& pool)
    : m_config(config), m_dispatcher(dispatcher), m_pool(pool) {}

Listener::~Listener() { stop(); }

bool Listener::start(QString* error) {
    in_addr addr{};
    if (!resolve(m_config.address, &addr)) {
        *error = QStringLiteral("cannot resolve %1").arg(m_config.address);
        return false;
    }
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0 || pipe2(m_refusedWake, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = addr;
    sa.sin_port = htons(quint16(m_config.port));

    m_tcp = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int one = 1;
    setsockopt(m_tcp, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (m_tcp < 0 || ::bind(m_tcp, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(m_tcp, 256) != 0) {
        *error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(m_config.address)
                     .arg(m_config.port)
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        closeFd(m_tcp);
        return false;
    }
    socklen_t len = sizeof sa;
    getsockname(m_tcp, reinterpret_cast<sockaddr*>(&sa), &len);
    m_port = ntohs(sa.sin_port);

    // The screen notices arrive on the same port number.
    m_udp = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_udp < 0 || ::bind(m_udp, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        *error = QStringLiteral("cannot receive UDP on port %1: %2")
                     .arg(m_port)
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        closeFd(m_tcp);
        closeFd(m_udp);
        return false;
    }
    m_acceptThread = std::thread([this] { acceptLoop(); });
    m_udpThread = std::thread([this] { udpLoop(); });
    m_refusedThread = std::thread([this] { refusedLoop(); });
    return true;
}

void Listener::stop() {
    if (m_stopping.exchange(true)) return;
    if (m_wake[1] >= 0) {
        const char c = 'x';
        (void)!::write(m_wake[1], &c, 1);
    }
    if (m_acceptThread.joinable()) m_acceptThread.join();
    if (m_udpThread.joinable()) m_udpThread.join();
    if (m_refusedThread.joinable()) m_refusedThread.join();
    {
        std::unique_lock<std::mutex> lk(m_mutex);
        for (Worker* w : m_idleWorkers) w->wake.notify_one();
        m_allDone.wait(lk, [this] { return m_threads == 0; });
    }
    closeFd(m_tcp);
    closeFd(m_udp);
    closeFd(m_wake[0]);
    closeFd(m_wake[1]);
    closeFd(m_refusedWake[0]);
    closeFd(m_refusedWake[1]);
}

bool Listener::waitReadable(int fd) {
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return false;
        if (fds[1].revents || m_stopping) return false;
        if (fds[0].revents & POLLIN) return true;
    }
}

void Listener::acceptLoop() {
    while (waitReadable(m_tcp)) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const int fd = ::accept4(m_tcp, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        const QString address = addressName(peer);
        std::unique_lock<std::mutex> lk(m_mutex);
        if (const QString why = admit(address); !why.isEmpty()) {
            lk.unlock();
            refuse(fd, why);
            continue;
        }
        const Conns::iterator conn =
            m_conns.insert(m_conns.end(), Conn{fd, address, peerName(peer), Stage::Waiting, false, Clock::now()});
        if (!m_idleWorkers.empty()) {
            Worker* w = m_idleWorkers.back();
            m_idleWorkers.pop_back();
            w->conn = conn;
            w->handed = true;
            w->wake.notify_one();
            continue;
        }
        try {
            std::thread([this, conn] { work(conn); }).detach();
            ++m_threads;
        } catch (const std::system_error&) {
            forget(conn);
            ::close(fd);
        }
    }
}

bool Listener::isHouse(const QString& address) const { return m_dispatcher.loggedIn().contains(address); }

int Listener::houseReserve() const { return std::max(1, m_config.maxConnections / 4); }

QString Listener::admit(const QString& address) {
    if (m_perAddress.value(address) >= m_config.maxConnectionsPerPeer && !makeRoom(&address))
        return QStringLiteral("本机与服务器的连接过多，请稍后重试");
    // When every connection is being answered, none can make room: a tablet
    // of the house comes in all the same, into room kept for it.
    if (m_active >= m_config.maxConnections && !makeRoom(nullptr) &&
        !(m_active < m_config.maxConnections + houseReserve() && isHouse(address)))
        return QStringLiteral("服务器连接已满，请稍后重试");
    ++m_active;
    ++m_perAddress[address];
    return QString();
}

bool Listener::makeRoom(const QString* address) {
    auto mayGo = [&](const Conn& c) {
        if (c.evicted || c.stage == Stage::Answering) return false;
        return address ? c.address == *address : !isHouse(c.address);
    };
    // Waiting ones whose request has begun to arrive all the same.
    std::vector<Conns::iterator> arriving;
    for (;;) {
        Conns::iterator idlest = m_conns.end();
        for (auto it = m_conns.begin(); it != m_conns.end(); ++it) {
            if (it->stage != Stage::Waiting || !mayGo(*it) ||
                std::find(arriving.begin(), arriving.end(), it) != arriving.end())
                continue;
            if (idlest == m_conns.end() || it->since < idlest->since) idlest = it;
        }
        if (idlest == m_conns.end()) break;
        int pending = 0;
        if (::ioctl(idlest->fd, FIONREAD, &pending) == 0 && pending > 0) {
            arriving.push_back(idlest);
            continue;
        }
        evict(idlest);
        return true;
    }
    // An address makes room among its own idle ones only; the server as a
    // whole also closes the stranger whose request has been arriving longest
    // (a tablet writes its request at once).
    if (address) return false;
    Conns::iterator slowest = m_conns.end();
    for (auto it = m_conns.begin(); it != m_conns.end(); ++it) {
        if (!mayGo(*it)) continue;
        if (slowest == m_conns.end() || it->since < slowest->since) slowest = it;
    }
    if (slowest == m_conns.end()) return false;
    evict(slowest);
    return true;
}

void Listener::evict(Conns::iterator conn) {
    ::shutdown(conn->fd, SHUT_RDWR);
    conn->evicted = true;
    --m_active;
    if (--m_perAddress[conn->address] <= 0) m_perAddress.remove(conn->address);
}

void Listener::forget(Conns::iterator conn) {
    if (!conn->evicted) {
        --m_active;
        if (--m_perAddress[conn->address] <= 0) m_perAddress.remove(conn->address);
    }
    m_conns.erase(conn);
}

bool Listener::setStage(Conns::iterator conn, Stage stage) {
    std::lock_guard<std::mutex> g(m_mutex);
    if (conn->evicted) return false;
    conn->stage = stage;
    conn->since = Clock::now();
    return true;
}

void Listener::work(Conns::iterator conn) {
    constexpr auto kKeepIdle = std::chrono::seconds(60);
    Worker self;
    for (;;) {
        serve(conn);
        std::unique_lock<std::mutex> lk(m_mutex);
        // Forgotten before the close: nothing may shut the descriptor's next owner.
        const int fd = conn->fd;
        forget(conn);
        ::close(fd);
        if (m_stopping) break;
        self.handed = false;
        m_idleWorkers.push_back(&self);
        self.wake.wait_for(lk, kKeepIdle, [&] { return self.handed || m_stopping; });
        if (!self.handed) {
            // Not handed a connection: leave the idle list and end.
            m_idleWorkers.erase(std::remove(m_idleWorkers.begin(), m_idleWorkers.end(), &self), m_idleWorkers.end());
            break;
        }
        conn = self.conn;
    }
    std::lock_guard<std::mutex> g(m_mutex);
    if (--m_threads == 0) m_allDone.notify_all();
}

void Listener::refuse(int fd, const QString& message) {
    const QByteArray reply = Reply::error(message);
    (void)!::send(fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
    {
        std::lock_guard<std::mutex> g(m_refusedMutex);
        if (m_refused.size() >= kMaxRefused || m_stopping) {
            ::close(fd);
            return;
        }
        m_refused.push_back(Refused{fd, Clock::now() + kRefusedLinger});
    }
    const char c = 'x';
    (void)!::write(m_refusedWake[1], &c, 1);
}

void Listener::refusedLoop() {
    std::vector<pollfd> fds;
    for (;;) {
        int wait = -1;
        {
            std::lock_guard<std::mutex> g(m_refusedMutex);
            fds.assign({{m_wake[0], POLLIN, 0}, {m_refusedWake[0], POLLIN, 0}});
            for (const Refused& r : m_refused) {
                fds.push_back({r.fd, POLLIN, 0});
                const int left = msUntil(r.until);
                wait = wait < 0 ? left : std::min(wait, left);
            }
        }
        if (::poll(fds.data(), nfds_t(fds.size()), wait) < 0 && errno != EINTR) break;
        if (fds[0].revents || m_stopping) break;
        char drain[64];
        while (::read(m_refusedWake[0], drain, sizeof drain) > 0) {
        }
        std::lock_guard<std::mutex> g(m_refusedMutex);
        const auto now = Clock::now();
        std::erase_if(m_refused, [&](const Refused& r) {
            bool done = r.until <= now;
            for (size_t i = 2; i < fds.size() && !done; ++i) {
                if (fds[i].fd != r.fd || !fds[i].revents) continue;
                char sink[4096];
                ssize_t n;
                while ((n = ::recv(r.fd, sink, sizeof sink, 0)) > 0) {
                }
                done = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
            }
            if (done) ::close(r.fd);
            return done;
        });
    }
    std::lock_guard<std::mutex> g(m_refusedMutex);
    for (const Refused& r : m_refused)
        ::close(r.fd);
    m_refused.clear();
}

bool Listener::sendAll(int fd, const QByteArray& bytes, const std::function<void()>& beforeWaiting) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_config.requestTimeoutMs);
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
        if (beforeWaiting) beforeWaiting();
        pollfd fds[2] = {{fd, POLLOUT, 0}, {m_wake[0], POLLIN, 0}};
        const int wait = msUntil(deadline);
        if (wait == 0 || ::poll(fds, 2, wait) <= 0 || fds[1].revents) return false;
    }
    return true;
}

void Listener::serve(Conns::iterator conn) {
    const int fd = conn->fd;
    const QString peer = conn->peer;
    QByteArray buf;
    char chunk[65536];
    auto idleDeadline =
        Clock::now() + std::chrono::milliseconds(std::min(m_config.firstByteTimeoutMs, m_config.idleTimeoutMs));
    bool inRequest = false; // a request has begun: it must be complete by requestDeadline
    Stage stage = Stage::Waiting; // as the connection's record says (room is made by closing some)
    Clock::time_point requestDeadline{};
    qsizetype scanned = 0; // bytes already searched for the end tag
    for (;;) {
        const qsizetype end = Xml::indexOf(buf, kEndTag, std::max<qsizetype>(0, scanned - qsizetype(kEndTag.size()) + 1));
        scanned = buf.size();
        if (end >= 0) {
            scanned = 0;
            const QByteArray request = buf.left(end + qsizetype(kEndTag.size()));
            buf.remove(0, end + qsizetype(kEndTag.size()));
            trimLeadingSpace(buf);
            if (request.size() > m_config.maxRequestBytes) {
                sendAll(fd, Reply::error(QStringLiteral("请求过大")));
                return;
            }
            // Closed to make room meanwhile: carried out, it could not be answered.
            if (!setStage(conn, Stage::Answering)) return;
            stage = Stage::Answering;
            const Dispatcher::Outcome out = m_dispatcher.handle(request, peer);
            if (out.send && !sendAll(fd, out.bytes)) return;
            // The rest of a file goes a piece at a time, as the client takes it.
            if (out.send && out.file) {
                for (qint64 at = out.bytes.size();;) {
                    const std::optional<QByteArray> piece = out.file->read(at);
                    if (!piece) return;
                    if (piece->isEmpty()) break;
                    if (!sendAll(fd, *piece, [&] { out.file->pause(); })) return;
                    at += piece->size();
                }
            }
            if (out.close || m_stopping) return;
            idleDeadline = Clock::now() + std::chrono::milliseconds(m_config.idleTimeoutMs);
            inRequest = !buf.isEmpty();
            if (inRequest) requestDeadline = Clock::now() + std::chrono::milliseconds(m_config.requestTimeoutMs);
            continue;
        }
        if (buf.size() > m_config.maxRequestBytes) {
            Log::line(QStringLiteral("%1: request over %2 bytes refused").arg(peer).arg(m_config.maxRequestBytes));
            sendAll(fd, Reply::error(QStringLiteral("请求过大")));
            return;
        }
        const int wait = msUntil(inRequest ? requestDeadline : idleDeadline);
        if (wait == 0) {
            if (inRequest) {
                Log::line(QStringLiteral("%1: request not completed in time").arg(peer));
                sendAll(fd, Reply::error(QStringLiteral("请求超时")));
            }
            return;
        }
        if (const Stage now = buf.isEmpty() ? Stage::Waiting : Stage::Receiving; stage != now) {
            if (!setStage(conn, now)) return;
            stage = now;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        const int rc = ::poll(fds, 2, wait);
        if (rc < 0 && errno != EINTR) return;
        if (fds[1].revents || m_stopping) return;
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        if (stage == Stage::Waiting) {
            if (!setStage(conn, Stage::Receiving)) return;
            stage = Stage::Receiving;
        }
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n == 0) return;
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            return;
        }
        const bool wasEmpty = buf.isEmpty();
        buf.append(chunk, n);
        if (wasEmpty) {
            trimLeadingSpace(buf);
            scanned = 0;
            inRequest = !buf.isEmpty();
            if (inRequest) requestDeadline = Clock::now() + std::chrono::milliseconds(m_config.requestTimeoutMs);
        }
    }
}

void Listener::udpLoop() {
    // A flood of notices must not turn into a flood of disk writes.
    constexpr int kPerSecond = 200;
    auto windowStart = Clock::now();
    int inWindow = 0;
    char buf[2048];
    while (waitReadable(m_udp)) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        const ssize_t n = ::recvfrom(m_udp, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&peer), &len);
        if (n <= 0) continue;
        if (Clock::now() - windowStart > std::chrono::seconds(1)) {
            windowStart = Clock::now();
            inWindow = 0;
        }
        if (++inWindow > kPerSecond) continue;
        storeNotice(QByteArray(buf, n), peerName(peer));
    }
}

void Listener::storeNotice(const QByteArray& datagram, const QString& peer) {
    auto decoder = QStringDecoder("GB18030");
    const QString text = decoder.decode(datagram);
    if (decoder.hasError()) return;
    // "<screen:table:detail>"
    static const QRegularExpression form(QStringLiteral("^<([A-Za-z]{1,32}):([^:<>]{1,64}):([^<>]{0,256})>$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch()) return;
    try {
        quint64 group = 0;
        {
            WriteTxn txn(m_pool);
            // Only the restaurant's own tables are kept: one row each, the last notice.
            Stmt s = txn.db().prepare("INSERT INTO screen_notice (desk_id, screen, detail, peer, at) "
                                      "SELECT id, ?2, ?3, ?4, ?5 FROM desk WHERE id = ?1 "
                                      "ON CONFLICT (desk_id) DO UPDATE SET screen = excluded.screen, "
                                      "detail = excluded.detail, peer = excluded.peer, at = excluded.at");
            s.args(m.captured(2), m.captured(1), m.captured(3), peer,
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
            s.run();
            // No decision reads a screen notice.
            txn.touches({});
            txn.commit();
            group = txn.group();
        }
        if (!m_pool.writer().awaitDurable(group)) throw DbError("its group of changes was not stored");
    } catch (const DbError& e) {
        Log::line(QStringLiteral("%1: screen notice not stored: %2").arg(peer, QString::fromStdString(e.what())));
    }
}
