// The screen notice beside a bare datagram of the same bytes to a local UDP
// socket (socket, sendto, close), taking turns in one loop. "vs_bare" is the
// notice's time over the bare send's (the median of the rounds' ratios):
// what a screen change pays for its notice.
#include "LoopbackPeer.h"
#include "NSServer.h"
#include "Turns.h"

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

// The notice and the bare send take turns in batches (bench/Turns.h).
void BM_SendTV(benchmark::State& st) {
    QStringEncoder gb18030("GB18030");
    const QByteArray bytes = gb18030.encode(QStringLiteral("<%1:%2:%3>").arg(kScreen, kDesk, kDetail));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(sink().port()));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    NSServer::resetState();
    NSServer::setIP(QStringLiteral("127.0.0.1"));
    NSServer::setPort(sink().port());
    const auto notice = [] {
        NSServer::sendTV(kScreen, kDesk, kDetail);
        return 0;
    };
    const auto bare = [&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const ssize_t sent = ::sendto(fd, bytes.constData(), size_t(bytes.size()), MSG_DONTWAIT | MSG_NOSIGNAL,
                                      reinterpret_cast<const sockaddr*>(&to), sizeof to);
        ::close(fd);
        return sent;
    };
    constexpr int kCalls = 200;
    Turns::Rounds r;
    for (auto _ : st) {
        r = Turns::inTurns(int(st.range(0)), kCalls, notice, bare);
        st.SetIterationTime(Turns::median(r.subject) * kCalls);
    }
    Turns::report(st, r);
}

} // namespace

// Rounds (the argument) of 200 of each.
BENCHMARK(BM_SendTV)->Arg(15)->ArgName("rounds")->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
