// What strangers' requests cost the real restaurant server, beside plain
// requests of the same kind measured in the same run: processor time of a
// request in an encoding the server does not read (UTF-16, UTF-7) beside a
// plain one of the same size, the peak of memory of 48 of them at once
// beside 48 plain ones, and the memory the login throttle holds after tries
// under many tablet identifiers beside as many under one.
//
//     ./build/bench/bench_hostile
//     ORVEX_BENCH_IDENTIFIERS=1000000 ./build/bench/bench_hostile --benchmark_filter=Throttle
#include "CostlyDocuments.h"
#include "ServerProcess.h"
#include "WireClient.h"

#include <QFile>

#include <atomic>
#include <benchmark/benchmark.h>
#include <thread>
#include <vector>

namespace {

qint64 statusBytes(const ServerProcess& server, const char* field) {
    QFile status(QStringLiteral("/proc/%1/status").arg(server.pid()));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// A table-state request as large as `size`, a comment making up the rest:
// parsed whole, as cheap per byte as a request gets.
QByteArray plainOfSize(qsizetype size) {
    QByteArray r = WireRequest::typed(800004).bytes();
    const qsizetype fill = size - r.size() - 7;
    return r.replace("<data>", "<data><!--" + QByteArray(std::max<qsizetype>(fill, 0), 'x') + "-->");
}

// Sends each request from a loopback address of its own, all at once.
void sendAtOnce(const ServerProcess& server, const QByteArray& request, int count) {
    std::vector<std::thread> senders;
    for (int i = 0; i < count; ++i)
        senders.emplace_back([&, i] {
            WireClient c(server.port());
            c.setSourceAddress(QStringLiteral("127.0.1.%1").arg(i + 1));
            c.exchange(request);
        });
    for (std::thread& t : senders)
        t.join();
}

void BM_ForeignEncodingCpu(benchmark::State& state) {
    ServerProcess server;
    if (!server.start({"--no-demo"})) {
        state.SkipWithError("the server did not start");
        return;
    }
    const QByteArray utf16 = utf16Request(50000), utf7 = utf7Request(30000);
    const QByteArray plain16 = plainOfSize(utf16.size()), plain7 = plainOfSize(utf7.size());
    double foreign = 0, plain = 0;
    for (auto _ : state) {
        for (const auto& [hostile, same] : {std::pair(utf16, plain16), std::pair(utf7, plain7)}) {
            double before = server.cpuSeconds();
            WireClient(server.port()).exchange(hostile);
            foreign += server.cpuSeconds() - before;
            before = server.cpuSeconds();
            WireClient(server.port()).exchange(same);
            plain += server.cpuSeconds() - before;
        }
    }
    const double n = double(state.iterations()) * 2;
    state.counters["foreign_cpu_ms"] = foreign / n * 1000;
    state.counters["plain_cpu_ms"] = plain / n * 1000;
    state.counters["vs_plain"] = plain > 0 ? foreign / plain : 0;
    server.stop();
}
BENCHMARK(BM_ForeignEncodingCpu)->Iterations(20)->Unit(benchmark::kMillisecond);

// The growth of the server's peak of memory with 48 requests at once.
void BM_FortyEightAtOncePeakMemory(benchmark::State& state) {
    const QByteArray hostile = utf16Request(50000);
    const QByteArray plain = plainOfSize(hostile.size());
    qint64 grewForeign = 0, grewPlain = 0;
    for (auto _ : state) {
        for (const QByteArray* r : {&plain, &hostile}) {
            ServerProcess server;
            if (!server.start({"--no-demo"})) {
                state.SkipWithError("the server did not start");
                return;
            }
            const qint64 before = statusBytes(server, "VmHWM:");
            sendAtOnce(server, *r, 48);
            (r == &plain ? grewPlain : grewForeign) += statusBytes(server, "VmHWM:") - before;
            server.stop();
        }
    }
    const double n = double(state.iterations());
    state.counters["foreign_peak_MB"] = double(grewForeign) / n / (1 << 20);
    state.counters["plain_peak_MB"] = double(grewPlain) / n / (1 << 20);
    state.counters["vs_plain"] = grewPlain > 0 ? double(grewForeign) / double(grewPlain) : 0;
}
BENCHMARK(BM_FortyEightAtOncePeakMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

// Login tries for a user that does not exist, each under a new tablet
// identifier, beside as many under one identifier: the throttle's memory.
void BM_ThrottleMemoryAfterManyIdentifiers(benchmark::State& state) {
    const int tries = qEnvironmentVariableIsSet("ORVEX_BENCH_IDENTIFIERS")
                          ? qEnvironmentVariableIntValue("ORVEX_BENCH_IDENTIFIERS")
                          : 200000;
    constexpr int kThreads = 8;
    qint64 grewMany = 0, grewOne = 0;
    for (auto _ : state) {
        for (const bool many : {false, true}) {
            ServerProcess server;
            if (!server.start({"--no-demo", "--login-failures-tablet", "1000000000"})) {
                state.SkipWithError("the server did not start");
                return;
            }
            const qint64 before = statusBytes(server, "VmRSS:");
            std::vector<std::thread> clients;
            for (int t = 0; t < kThreads; ++t)
                clients.emplace_back([&, t] {
                    for (int i = t; i < tries; i += kThreads) {
                        WireClient c(server.port(), many ? QStringLiteral("t") + QString::number(i, 36)
                                                         : QStringLiteral("one-ipad"));
                        c.setSourceAddress(QStringLiteral("127.0.2.%1").arg(t + 1));
                        c.login(QStringLiteral("nobody"), QStringLiteral("x"));
                    }
                });
            for (std::thread& c : clients)
                c.join();
            (many ? grewMany : grewOne) += statusBytes(server, "VmRSS:") - before;
            server.stop();
        }
    }
    const double n = double(state.iterations());
    state.counters["identifiers"] = tries;
    state.counters["many_MB"] = double(grewMany) / n / (1 << 20);
    state.counters["one_MB"] = double(grewOne) / n / (1 << 20);
}
BENCHMARK(BM_ThrottleMemoryAfterManyIdentifiers)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
