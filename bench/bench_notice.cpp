// The screen notice beside a bare datagram of the same bytes to a local UDP
// socket (socket, sendto, close), in the same run. "vs_bare" is the notice's
// time over the bare send's: what a screen change pays for its notice.
#include "LoopbackPeer.h"
#include "NSServer.h"

#include <benchmark/benchmark.h>

#include <QStringEncoder>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

const QString kScreen = QStringLiteral("goform"), kDesk = QStringLiteral("A12"), kDetail = QStringLiteral("宴会厅");

// Reads and drops every datagram, so the socket's buffer never fills.
class Sink {
public:
    Sink() {
        m_fd = bindLoopback(SOCK_DGRAM, m_port);
        m_thread = std::thread([this] {
            char buf[2048];
            while (!m_stop) {
                pollfd p{m_fd, POLLIN, 0};
                if (::poll(&p, 1, 50) == 1) ::recv(m_fd, buf, sizeof buf, 0);
            }
        });
    }
    ~Sink() {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    int port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

Sink& sink() {
    static Sink s;
    return s;
}

double& bareNs() {
    static double ns = 0;
    return ns;
}

void BM_BareDatagram(benchmark::State& st) {
    QStringEncoder gb18030("GB18030");
    const QByteArray bytes = gb18030.encode(QStringLiteral("<%1:%2:%3>").arg(kScreen, kDesk, kDetail));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(sink().port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : st) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::sendto(fd, bytes.constData(), size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
        ::close(fd);
    }
    bareNs() = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
               double(st.iterations());
}

void BM_SendTV(benchmark::State& st) {
    NSServer::resetState();
    NSServer::setIP(QStringLiteral("127.0.0.1"));
    NSServer::setPort(sink().port());
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : st) NSServer::sendTV(kScreen, kDesk, kDetail);
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                      double(st.iterations());
    if (bareNs() > 0) st.counters["vs_bare"] = ns / bareNs();
}

} // namespace

BENCHMARK(BM_BareDatagram)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SendTV)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
