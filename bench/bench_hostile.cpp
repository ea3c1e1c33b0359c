// What strangers' requests cost the real restaurant server, beside plain
// requests of the same kind measured in the same run: processor time of a
// request in an encoding the server does not read (UTF-16, UTF-7) beside a
// plain one of the same size; the peak of memory of 48 of them at once beside
// 48 plain ones, and of 48 requests in GBK beside the same 48 in UTF-8; and
// the memory the login throttle holds after tries under many tablet
// identifiers beside as many under one. Subject and baseline take turns
// (bench/Turns.h), each turn in a server started for it, so neither meets
// what the other left in the server's heap; the ratios are the medians of
// the rounds' own.
//
//     ./build/bench/bench_hostile
//     ORVEX_BENCH_IDENTIFIERS=1000000 ./build/bench/bench_hostile --benchmark_filter=Throttle
#include "CostlyDocuments.h"
#include "ServerProcess.h"
#include "Turns.h"
#include "WireClient.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <benchmark/benchmark.h>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#include <sys/socket.h>
#include <unistd.h>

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

// A request with `attributes` attributes, 64 on a row as the limits allow,
// the first of each row a dish's name: within every limit. Declared and
// written in GBK, or the same text in UTF-8.
QByteArray manyAttributes(int attributes, bool gbk) {
    QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\n<quorvin UID=\"null\" cmd=\"x\" dnt=\"1\"><data>")
                       .arg(gbk ? QStringLiteral("GBK") : QStringLiteral("UTF-8"));
    for (int i = 0; i < attributes; i += 64) {
        text += QStringLiteral("<row a0=\"红烧狮子头\"");
        for (int k = i + 1; k < std::min(i + 64, attributes); ++k) text += QStringLiteral(" a%1=\"\"").arg(k - i, 0, 36);
        text += QStringLiteral("/>");
    }
    text += QStringLiteral("</data></quorvin>\n");
    // The characters here are GBK's, written alike in GB18030.
    return gbk ? QStringEncoder("GB18030").encode(text) : text.toUtf8();
}

// A server of its own for one turn.
struct Server {
    ServerProcess process;
    bool ok = false;
    explicit Server(const QStringList& args = {"--no-demo"}) : ok(process.start(args)) {
        // Its first connection thread and parser are made before anything is measured.
        if (ok) ok = !WireClient(process.port()).exchange(WireRequest::typed(800004).bytes()).isEmpty();
    }
    ~Server() { process.stop(); }
};

// The processor time of all the server's threads so far, in seconds, to
// the nanosecond (its own count moves in steps of ten milliseconds).
double cpuSeconds(const ServerProcess& server) {
    const QString tasks = QStringLiteral("/proc/%1/task").arg(server.pid());
    qint64 ns = 0;
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + QLatin1Char('/') + task + QStringLiteral("/schedstat"));
        if (stat.open(QIODevice::ReadOnly)) ns += stat.readAll().split(' ').value(0).toLongLong();
    }
    return double(ns) / 1e9;
}

// The server's processor time for the request, in seconds.
double requestCpu(const QByteArray& request) {
    Server server;
    if (!server.ok) return -1;
    const double before = cpuSeconds(server.process);
    WireClient(server.process.port()).exchange(request);
    return cpuSeconds(server.process) - before;
}

void BM_ForeignEncodingCpu(benchmark::State& state) {
    const bool utf16 = state.range(0) == 16;
    const QByteArray hostile = utf16 ? utf16Request(50000) : utf7Request(30000);
    const QByteArray plain = plainOfSize(hostile.size());
    Turns::Rounds r;
    for (auto _ : state)
        r = Turns::alternate(int(state.range(1)), [&] { return requestCpu(hostile); }, [&] { return requestCpu(plain); });
    if (int(r.ratio.size()) < state.range(1)) {
        state.SkipWithError("the server did not start");
        return;
    }
    state.counters["foreign_cpu_ms"] = Turns::median(r.subject) * 1000;
    state.counters["plain_cpu_ms"] = Turns::median(r.bare) * 1000;
    Turns::report(state, r, "vs_plain");
    state.counters.erase("us");
    state.counters.erase("bare_us");
}
BENCHMARK(BM_ForeignEncodingCpu)
    ->Args({16, 15})->Args({7, 15})->ArgNames({"utf", "rounds"})->Iterations(1)->Unit(benchmark::kMillisecond);

// How much a server's peak of memory grows, in megabytes, while `count`
// clients, each from a loopback address of its own, send it the request at
// once: all of every request but its last byte first, then the last bytes
// together, so all of them are in the server at the same time.
double peakGrowthMB(const QByteArray& request, int count = 48) {
    Server server;
    if (!server.ok) return -1;
    const qint64 before = statusBytes(server.process, "VmHWM:");
    std::mutex m;
    std::condition_variable cv;
    int sent = 0;
    bool go = false;
    std::vector<std::thread> senders;
    for (int i = 0; i < count; ++i)
        senders.emplace_back([&, i] {
            WireClient c(server.process.port());
            c.setSourceAddress(QStringLiteral("127.0.1.%1").arg(i + 1));
            const int fd = c.sendRaw(request.left(request.size() - 1));
            std::unique_lock<std::mutex> lk(m);
            ++sent;
            cv.notify_all();
            cv.wait(lk, [&] { return go; });
            lk.unlock();
            if (fd < 0) return;
            (void)!::send(fd, request.constData() + request.size() - 1, 1, MSG_NOSIGNAL);
            WireClient::readUntilClosed(fd, 60000);
            ::close(fd);
        });
    {
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return sent == count; });
        go = true;
        cv.notify_all();
    }
    for (std::thread& t : senders) t.join();
    return double(statusBytes(server.process, "VmHWM:") - before) / (1 << 20);
}

void peakBeside(benchmark::State& state, const QByteArray& subject, const QByteArray& baseline, const char* subjectName,
                const char* baselineName, const char* ratioName) {
    Turns::Rounds r;
    for (auto _ : state)
        r = Turns::alternate(int(state.range(0)), [&] { return peakGrowthMB(subject); },
                             [&] { return peakGrowthMB(baseline); });
    if (int(r.ratio.size()) < state.range(0)) {
        state.SkipWithError("the server did not start");
        return;
    }
    state.counters[subjectName] = Turns::median(r.subject);
    state.counters[baselineName] = Turns::median(r.bare);
    Turns::report(state, r, ratioName);
    state.counters.erase("us");
    state.counters.erase("bare_us");
}

// 48 requests in UTF-16 at once beside 48 plain ones of the same size.
void BM_FortyEightAtOncePeakMemory(benchmark::State& state) {
    const QByteArray hostile = utf16Request(50000);
    peakBeside(state, hostile, plainOfSize(hostile.size()), "foreign_peak_MB", "plain_peak_MB", "vs_plain");
}
BENCHMARK(BM_FortyEightAtOncePeakMemory)->Arg(9)->ArgName("rounds")->Iterations(1)->Unit(benchmark::kMillisecond);

// 48 requests of 19,000 attributes in GBK at once beside the same in UTF-8.
void BM_GbkBesideUtf8PeakMemory(benchmark::State& state) {
    peakBeside(state, manyAttributes(19000, true), manyAttributes(19000, false), "gbk_peak_MB", "utf8_peak_MB",
               "gbk_vs_utf8");
}
BENCHMARK(BM_GbkBesideUtf8PeakMemory)->Arg(9)->ArgName("rounds")->Iterations(1)->Unit(benchmark::kMillisecond);

// The growth of a server's memory after login tries for a user that does not
// exist, each under a new tablet identifier or all under one.
double throttleGrowthMB(int tries, bool many) {
    constexpr int kThreads = 8;
    ServerProcess server;
    if (!server.start({"--no-demo", "--login-failures-tablet", "1000000000"})) return -1;
    const qint64 before = statusBytes(server, "VmRSS:");
    std::vector<std::thread> clients;
    for (int t = 0; t < kThreads; ++t)
        clients.emplace_back([&, t] {
            for (int i = t; i < tries; i += kThreads) {
                WireClient c(server.port(), many ? QStringLiteral("t") + QString::number(i, 36) : QStringLiteral("one-ipad"));
                c.setSourceAddress(QStringLiteral("127.0.2.%1").arg(t + 1));
                c.login(QStringLiteral("nobody"), QStringLiteral("x"));
            }
        });
    for (std::thread& c : clients)
        c.join();
    const double grew = double(statusBytes(server, "VmRSS:") - before) / (1 << 20);
    server.stop();
    return std::max(0.0, grew);
}

void BM_ThrottleMemoryAfterManyIdentifiers(benchmark::State& state) {
    const int tries = qEnvironmentVariableIsSet("ORVEX_BENCH_IDENTIFIERS")
                          ? qEnvironmentVariableIntValue("ORVEX_BENCH_IDENTIFIERS")
                          : 200000;
    Turns::Rounds r;
    for (auto _ : state)
        r = Turns::alternate(int(state.range(0)), [&] { return throttleGrowthMB(tries, true); },
                             [&] { return throttleGrowthMB(tries, false); });
    if (int(r.ratio.size()) < state.range(0)) {
        state.SkipWithError("the server did not start");
        return;
    }
    state.counters["identifiers"] = tries;
    state.counters["many_MB"] = Turns::median(r.subject);
    state.counters["one_MB"] = Turns::median(r.bare);
}
BENCHMARK(BM_ThrottleMemoryAfterManyIdentifiers)->Arg(1)->ArgName("rounds")->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
