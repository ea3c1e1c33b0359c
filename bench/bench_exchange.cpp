// The exchange of a 20-line order and its reply against a local peer, beside
// a bare TCP round trip of the same bytes, in short mode (a connection per
// exchange) and long mode (one connection), the two taking turns in one
// benchmark loop. "vs_bare" is the exchange's time over the bare round
// trip's; "vs_bare_wire" leaves out the serialisation of the request,
// measured in the same rounds.
#include "LoopbackPeer.h"
#include "NSServer.h"
#include "NSTcpNet.h"
#include "NSTcpPacket.h"
#include "Turns.h"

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

// The exchange's peer, and the bare round trip's: a kept connection to one
// must not keep the other waiting.
Peer& peer(int which = 0) {
    static Peer p[2];
    return p[which];
}

NSTcpPacket orderRequest() {
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kAddDish);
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

int connectBare() { return connectLoopback(peer(1).port()); }

// Round after round, a batch of exchanges, of bare round trips and of the
// request's serialisation alone, each round in another order; the ratios are
// the medians of the rounds' own. "vs_bare_wire" leaves out the libxml2
// serialisation of the request, which the bare round trip does not do: what
// the transport itself adds.
void exchangeInTurns(benchmark::State& st, bool longMode) {
    setUp(longMode);
    NSTcpPacket p = orderRequest();
    NSTcpPacket bareRequest = orderRequest();
    bareRequest.serialiseRequest();
    const QByteArray request = bareRequest.sendBytes();
    NSTcpPacket text = orderRequest();
    const int rounds = int(st.range(0));
    constexpr int kCalls = 200;
    int kept = longMode ? connectBare() : -1;
    bool ok = true;
    auto exchange = [&] {
        ok = p.sendPacketForNone(true) && ok;
        return 0;
    };
    auto bare = [&] {
        if (longMode) {
            ok = roundTripBare(kept, request) && ok;
            return 0;
        }
        const int fd = connectBare();
        ok = roundTripBare(fd, request) && ok;
        ::close(fd);
        return 0;
    };
    auto serialise = [&] {
        text.serialiseRequest();
        return text.sendBytes().size();
    };
    std::vector<double> ex, plain, ser, ratio, wire;
    for (auto _ : st) {
        for (int r = 0; r < rounds; ++r) {
            double t[3] = {};
            for (int k = 0; k < 3; ++k) {
                switch ((r + k) % 3) {
                case 0: t[0] = Turns::batch(kCalls, exchange); break;
                case 1: t[1] = Turns::batch(kCalls, bare); break;
                case 2: t[2] = Turns::batch(kCalls, serialise); break;
                }
            }
            ex.push_back(t[0]);
            plain.push_back(t[1]);
            ser.push_back(t[2]);
            ratio.push_back(t[0] / t[1]);
            wire.push_back((t[0] - t[2]) / t[1]);
            st.SetIterationTime((t[0] + t[1] + t[2]) * kCalls);
        }
    }
    ok = ok && !ex.empty();
    if (kept >= 0) ::close(kept);
    NSServer::resetState(); // in long mode, says "disconnect"
    if (!ok) st.SkipWithError("exchange failed");
    st.counters["vs_bare"] = Turns::median(ratio);
    st.counters["vs_bare_min"] = *std::min_element(ratio.begin(), ratio.end());
    st.counters["vs_bare_max"] = *std::max_element(ratio.begin(), ratio.end());
    st.counters["vs_bare_wire"] = Turns::median(wire);
    st.counters["us"] = Turns::median(ex) * 1e6;
    st.counters["bare_us"] = Turns::median(plain) * 1e6;
    st.counters["serialise_us"] = Turns::median(ser) * 1e6;
}

void BM_ExchangeShort(benchmark::State& st) { exchangeInTurns(st, false); }
void BM_ExchangeLong(benchmark::State& st) { exchangeInTurns(st, true); }

} // namespace

// Rounds (the argument): 15 by default. To repeat the figures:
// taskset -c 2,3 ./build/bench/bench_exchange
BENCHMARK(BM_ExchangeShort)->Arg(15)->ArgName("rounds")->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExchangeLong)->Arg(15)->ArgName("rounds")->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
