// The exchange of a 20-line order and its reply against a local peer, beside
// a bare TCP round trip of the same bytes, in short mode (a connection per
// exchange) and long mode (one connection). "vs_bare" is the exchange's time
// over the bare round trip's of the same run; "vs_bare_wire" leaves out the
// serialisation of the request (BM_SerialiseOrder).
#include "LoopbackPeer.h"
#include "NSServer.h"
#include "NSTcpNet.h"
#include "NSTcpPacket.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray kEnd("</quorvin>");

QByteArray makeReply() {
    QByteArray rows;
    for (int i = 0; i < 20; ++i)
        rows += "<row xiaofmxid=\"" + QByteArray::number(9000 + i) + "\" gds=\"" + QByteArray::number(1000 + i) +
                "\" qty=\"1\" price=\"28\" danw=\"份\" state=\"1\">宫保鸡丁</row>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin><data><desk>A01</desk><rens>4</rens>"
           "<consumeid>C88</consumeid><detail>" +
           rows + "</detail></data></quorvin>";
}

// Answers every request with the same reply, one connection after another.
class Peer {
public:
    int port() const { return m_listener.port(); }

private:
    void serve(int fd) {
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        QByteArray got;
        char buf[65536];
        for (;;) {
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return;
            got.append(buf, n);
            if (got.endsWith("</quorvin>\n")) {
                got.clear();
                ::send(fd, m_reply.constData(), size_t(m_reply.size()), MSG_NOSIGNAL);
            }
        }
    }
    QByteArray m_reply = makeReply();
    // Last: its thread serves with the members above.
    LoopbackListener m_listener{[this](int fd) { serve(fd); }};
};

Peer& peer() {
    static Peer p;
    return p;
}

NSTcpPacket orderRequest() {
    NSTcpPacket p(NSTcpPacket::kAddDish);
    Xml::setText(p.dataChild("deskid"), "A01");
    Xml::setText(p.dataChild("rens"), "4");
    Xml::setText(p.dataChild("waiterid"), "8001");
    Xml::setText(p.dataChild("consumeid"), "C88");
    xmlNode* detail = p.dataChild("detail");
    for (int i = 0; i < 20; ++i) {
        xmlNode* row = Xml::addChild(detail, "row");
        Xml::setAttr(row, "uid", QString::number(100 + i));
        Xml::setAttr(row, "gds", QString::number(1000 + i));
        Xml::setAttr(row, "qty", "1");
        Xml::setAttr(row, "tasteid", "3,7");
        Xml::setAttr(row, "taste", QString::fromUtf8("微辣,少盐"));
        Xml::setAttr(row, "dishremark", "");
        Xml::setAttr(row, "chucfs", "0");
        Xml::setAttr(row, "price", "-1");
        Xml::setAttr(row, "danw", QString::fromUtf8("份"));
    }
    return p;
}

void setUp(bool longMode) {
    NSServer::resetState();
    NSServer::setMacAdr("null");
    NSServer::setIP("127.0.0.1");
    NSServer::setPort(peer().port());
    NSServer::setOutTime(30);
    NSServer::setIsLongSocket(longMode);
    NSServer::setWifiCheck([] { return true; });
}

int connectBare() { return connectLoopback(peer().port()); }

bool roundTripBare(int fd, const QByteArray& request) {
    if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size()) return false;
    QByteArray got;
    char buf[102400];
    while (!got.contains(kEnd)) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return false;
        got.append(buf, n);
    }
    return true;
}

// Time per iteration of each benchmark, for the ratios.
std::map<std::string, double>& timings() {
    static std::map<std::string, double> t;
    return t;
}

template <typename Body>
void timed(benchmark::State& st, const std::string& name, const std::string& bare, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : st)
        if (!body()) st.SkipWithError("exchange failed");
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (st.iterations() > 0) timings()[name] = ns / double(st.iterations());
    if (!bare.empty() && timings().count(bare) && timings()[bare] > 0) {
        st.counters["vs_bare"] = timings()[name] / timings()[bare];
        // Without the libxml2 serialisation of the request, which the bare
        // round trip does not do: what the transport itself adds.
        if (timings().count("serialise"))
            st.counters["vs_bare_wire"] = (timings()[name] - timings()["serialise"]) / timings()[bare];
    }
}

void BM_BareRoundTripShort(benchmark::State& st) {
    setUp(false);
    NSTcpPacket p = orderRequest();
    p.serialiseRequest();
    const QByteArray request = p.sendBytes();
    timed(st, "short", "", [&] {
        const int fd = connectBare();
        const bool ok = roundTripBare(fd, request);
        ::close(fd);
        return ok;
    });
}

void BM_ExchangeShort(benchmark::State& st) {
    setUp(false);
    NSTcpPacket p = orderRequest();
    timed(st, "exchange_short", "short", [&] { return p.sendPacketForNone(true); });
    NSServer::resetState();
}

void BM_BareRoundTripLong(benchmark::State& st) {
    setUp(true);
    NSTcpPacket p = orderRequest();
    p.serialiseRequest();
    const QByteArray request = p.sendBytes();
    const int fd = connectBare();
    timed(st, "long", "", [&] { return roundTripBare(fd, request); });
    ::close(fd);
}

void BM_ExchangeLong(benchmark::State& st) {
    setUp(true);
    NSTcpPacket p = orderRequest();
    timed(st, "exchange_long", "long", [&] { return p.sendPacketForNone(true); });
    NSServer::resetState(); // says "disconnect"
}

// The part of an exchange that is not the network: the request as text.
void BM_SerialiseOrder(benchmark::State& st) {
    setUp(false);
    NSTcpPacket p = orderRequest();
    timed(st, "serialise", "", [&] {
        p.serialiseRequest();
        benchmark::DoNotOptimize(p.sendBytes().size());
        return true;
    });
}

} // namespace

BENCHMARK(BM_SerialiseOrder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareRoundTripShort)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_ExchangeShort)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK(BM_BareRoundTripLong)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExchangeLong)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
