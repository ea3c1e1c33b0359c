// The restaurant server under 1, 10 and 100 tablets: requests per second and
// the 99th-percentile latency of an order ("adddish") followed by re-reading
// the table ("updatemenu"), beside a bare TCP echo of the same bytes: the two
// take turns in one benchmark loop, and "vs_echo" (pairs per second over the
// echo's) and "p99_vs_echo" are the medians of the rounds' ratios. Both on
// loopback, with a connection per request (the tablets' short mode) and with
// kept connections (long mode). Pin it to two cores to repeat the figures:
// taskset -c 2,3 ./build/bench/bench_restaurant
#include "Orders.h"
#include "RestaurantServer.h"
#include "WireClient.h"

#include <QTemporaryDir>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTotalPairs = 1000;
constexpr int kLinesPerBill = 25; // the table is cleared and opened again after this many orders

// A plain echo server that hands connections to waiting threads the way the
// restaurant server does.
class EchoServer {
public:
    EchoServer() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        ::listen(m_fd, 256);
        socklen_t len = sizeof sa;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len);
        m_port = ntohs(sa.sin_port);
        m_acceptor = std::thread([this] {
            for (;;) {
                const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (c < 0) return;
                std::lock_guard<std::mutex> g(m_mutex);
                m_queue.push_back(c);
                if (m_idle > 0) {
                    --m_idle;
                    m_wake.notify_one();
                } else {
                    ++m_threads;
                    std::thread([this] { work(); }).detach();
                }
            }
        });
    }
    ~EchoServer() {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_acceptor.join();
        std::unique_lock<std::mutex> lk(m_mutex);
        m_stop = true;
        m_wake.notify_all();
        m_done.wait(lk, [this] { return m_threads == 0; });
    }
    int port() const { return m_port; }

private:
    void work() {
        std::unique_lock<std::mutex> lk(m_mutex);
        for (;;) {
            m_wake.wait(lk, [this] { return !m_queue.empty() || m_stop; });
            if (m_queue.empty()) break;
            const int c = m_queue.front();
            m_queue.pop_front();
            lk.unlock();
            char buf[65536];
            ssize_t n;
            while ((n = ::recv(c, buf, sizeof buf, 0)) > 0)
                if (::send(c, buf, size_t(n), MSG_NOSIGNAL) != n) break;
            ::close(c);
            lk.lock();
            ++m_idle;
        }
        if (--m_threads == 0) m_done.notify_all();
    }

    int m_fd;
    int m_port;
    std::thread m_acceptor;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::deque<int> m_queue;
    int m_idle = 0, m_threads = 0;
    bool m_stop = false;
};

struct Restaurant {
    QTemporaryDir dir;
    std::unique_ptr<RestaurantServer> server;
    Restaurant() {
        ServerConfig config;
        config.address = QStringLiteral("127.0.0.1");
        config.port = 0;
        config.dbPath = dir.path() + QStringLiteral("/bench.db");
        // Every tablet of the benchmark connects from 127.0.0.1.
        config.maxConnectionsPerPeer = config.maxConnections;
        server = std::make_unique<RestaurantServer>(config);
        QString error;
        if (!server->start(&error)) qFatal("cannot start the server: %s", qPrintable(error));
        StorePool::Lease db = server->store().acquire();
        db->exec("INSERT INTO room (id, name, sort) VALUES ('9', 'bench', 9)");
        for (int i = 0; i < 100; ++i) {
            Stmt s = db->prepare("INSERT INTO desk (id, name, room_id, sort) VALUES (?1, ?1, '9', ?2)");
            s.args(QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')), 100 + i).run();
        }
    }
};

Restaurant& restaurant() {
    static Restaurant r;
    return r;
}

// Processor time of the whole process (the tablets, and the server or the
// echo) so far: on a busy machine a steadier measure than the rate.
double processorSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Context switches and page faults of the whole process so far: what the
// server costs the kernel beside its processor time.
struct KernelCounts {
    double switches = 0, faults = 0;
    static KernelCounts now() {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return {double(u.ru_nvcsw + u.ru_nivcsw), double(u.ru_minflt + u.ru_majflt)};
    }
};

struct Result {
    double seconds = 0;
    double processor = 0; // seconds of processor time
    KernelCounts kernel;  // during the round
    std::vector<double> pairMs;
    double rate() const { return 2.0 * double(pairMs.size()) / seconds; }
    double p99() const {
        std::vector<double> ms = pairMs;
        std::sort(ms.begin(), ms.end());
        return ms.empty() ? 0 : ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    }
};

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Each tablet runs its setup (`between(c, 0)`), then `pairsEach` pairs in
// segments of `segment`, with `between(c, k)` before pair k of each later
// segment; the pair function answers the milliseconds of its timed part.
// The clock runs only while the tablets run pairs: each segment starts when
// every tablet is ready and ends when every one is done, and its `between`
// parts (the bill's clearing and reopening) are not in the time.
template <typename Pair, typename Between>
void runClients(int clients, int pairsEach, int segment, Pair pair, Between between, Result& out) {
    std::mutex m;
    std::condition_variable cv;
    int ready = 0, done = 0, started = 0; // tablets ready for and done with the segment; segments started
    std::vector<std::thread> threads;
    const int segments = (pairsEach + segment - 1) / segment;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            std::vector<double> mine;
            for (int s = 0; s < segments; ++s) {
                between(c, s * segment);
                std::unique_lock<std::mutex> lk(m);
                ++ready;
                cv.notify_all();
                cv.wait(lk, [&] { return started > s; });
                lk.unlock();
                for (int k = s * segment; k < std::min(pairsEach, (s + 1) * segment); ++k) mine.push_back(pair(c, k));
                lk.lock();
                ++done;
                cv.notify_all();
            }
            std::lock_guard<std::mutex> g(m);
            out.pairMs.insert(out.pairMs.end(), mine.begin(), mine.end());
        });
    }
    for (int s = 0; s < segments; ++s) {
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return ready == clients; });
        ready = 0;
        done = 0;
        const auto start = Clock::now();
        const double processorStart = processorSeconds();
        const KernelCounts kernelStart = KernelCounts::now();
        ++started;
        cv.notify_all();
        cv.wait(lk, [&] { return done == clients; });
        out.seconds += std::chrono::duration<double>(Clock::now() - start).count();
        out.processor += processorSeconds() - processorStart;
        const KernelCounts kernelEnd = KernelCounts::now();
        out.kernel.switches += kernelEnd.switches - kernelStart.switches;
        out.kernel.faults += kernelEnd.faults - kernelStart.faults;
    }
    for (std::thread& t : threads) t.join();
}

QString deskOf(int client) { return QStringLiteral("B%1").arg(client, 3, 10, QLatin1Char('0')); }

// One round of the bare echo: the very bytes the server round sends.
Result echoRound(const EchoServer& echo, int clients, bool longMode) {
    WireRequest numbered = addDishRequest("bench", "B000", "1", "1001", {OrderLine("1", "601")}, 2, longMode);
    numbered.add("request", QStringLiteral("100001"));
    const QByteArray order = numbered.bytes();
    const QByteArray reread = updateMenuRequest("bench", "B000", "1", "1001", longMode).bytes();
    Result r;
    std::vector<std::unique_ptr<WireClient>> conns;
    for (int c = 0; c < clients; ++c) conns.push_back(std::make_unique<WireClient>(echo.port()));
    runClients(
        clients, kTotalPairs / clients, kLinesPerBill,
        [&](int c, int) {
            const auto t0 = Clock::now();
            conns[size_t(c)]->exchange(order, longMode);
            conns[size_t(c)]->exchange(reread, longMode);
            return msSince(t0);
        },
        [&](int c, int k) {
            // A kept connection is made before the clock runs, as the server's is.
            if (k == 0 && longMode) conns[size_t(c)]->exchange(reread, true);
        },
        r);
    return r;
}

// One round of orders and re-reads; false when a request failed.
bool serverRound(int clients, bool longMode, Result& r) {
    Restaurant& rest = restaurant();
    static int run = 0;
    const int thisRun = ++run;
    // The tablets log in once (a login costs a deliberately slow password hash).
    static std::vector<std::unique_ptr<WireClient>> tablets;
    while (int(tablets.size()) < clients) {
        tablets.push_back(std::make_unique<WireClient>(rest.server->port(), QStringLiteral("bench-%1").arg(tablets.size())));
        if (tablets.back()->login(QStringLiteral("1001"), QStringLiteral("1234")) != 0) return false;
    }
    {
        // Each round starts with its tables free.
        StorePool::Lease db = rest.server->store().acquire();
        db->exec("UPDATE desk SET bill_id = NULL WHERE room_id = '9'");
    }
    std::vector<WireClient*> conns;
    std::vector<QString> bills(static_cast<size_t>(clients));
    std::atomic<int> failures{0};
    for (int c = 0; c < clients; ++c) conns.push_back(tablets[size_t(c)].get());
    // A kept connection stays open through the clearing and reopening, so
    // the timed pairs that follow make none.
    const auto keptIfLong = [&](const WireRequest& r) {
        if (longMode) Xml::setAttr(r.data()->parent, "dnt", QStringLiteral("0"));
        return r.bytes();
    };
    auto reopen = [&](int c) {
        WireClient& w = *conns[size_t(c)];
        if (!bills[size_t(c)].isEmpty()) {
            WireRequest clear = WireRequest::typed(800013, w.uid(), longMode);
            clear.set("waiterid", QStringLiteral("1001"));
            clear.set("deskid", deskOf(c));
            clear.set("consumeid", bills[size_t(c)]);
            w.exchange(clear.bytes(), longMode);
        }
        const QByteArray opened =
            w.exchange(keptIfLong(openDeskRequest(w.uid(), deskOf(c), 2, QStringLiteral("1001"))), longMode);
        bills[size_t(c)] = Xml::childText(replyData(XMLDocument(opened)), "consumeid");
    };
    // Each tablet's requests, with the login's session, made ready when its
    // bill is opened: the echo too sends bytes made beforehand.
    const int pairsEach = kTotalPairs / clients;
    std::vector<std::vector<std::pair<QByteArray, QByteArray>>> requests(static_cast<size_t>(clients));
    auto prepare = [&](int c, int from) {
        WireClient& w = *conns[size_t(c)];
        std::vector<std::pair<QByteArray, QByteArray>>& mine = requests[size_t(c)];
        mine.resize(size_t(pairsEach));
        for (int k = from; k < std::min(pairsEach, from + kLinesPerBill); ++k) {
            // Numbered as a tablet numbers its changes: the server keeps each
            // one's answer with the change.
            const QString number = QString::number(thisRun * 100000 + k);
            WireRequest order = addDishRequest(w.uid(), deskOf(c), bills[size_t(c)], QStringLiteral("1001"),
                                               {OrderLine(number, "601")}, 2, longMode);
            order.add("request", number);
            mine[size_t(k)].first = w.withSession(order.bytes());
            mine[size_t(k)].second = w.withSession(
                updateMenuRequest(w.uid(), deskOf(c), bills[size_t(c)], QStringLiteral("1001"), longMode).bytes());
        }
    };
    // A bill takes kLinesPerBill orders; the next segment of pairs starts on
    // a table cleared and opened again, outside the time.
    runClients(
        clients, pairsEach, kLinesPerBill,
        [&](int c, int k) {
            WireClient& w = *conns[size_t(c)];
            const auto& [order, reread] = requests[size_t(c)][size_t(k)];
            const auto t0 = Clock::now();
            const QByteArray a = w.exchange(order, longMode);
            const QByteArray b = w.exchange(reread, longMode);
            const double ms = msSince(t0);
            if (a.isEmpty() || b.isEmpty() || WireClient::isError(a) || WireClient::isError(b)) ++failures;
            return ms;
        },
        [&](int c, int k) {
            reopen(c);
            prepare(c, k);
        },
        r);
    for (WireClient* w : conns) w->closeConnection();
    return failures == 0;
}

// The server and the bare echo take turns, round after round, the one first
// that went second the round before; the ratios are the medians of each
// round's, so a change of the machine's load between rounds moves both.
void BM_OrderAndReread(benchmark::State& st) {
    const int clients = int(st.range(0));
    const bool longMode = st.range(1) != 0;
    const int rounds = int(st.range(2));
    EchoServer echo;
    // One untimed round of each first: threads, logins, caches.
    {
        Result warm;
        echoRound(echo, clients, longMode);
        if (!serverRound(clients, longMode, warm)) st.SkipWithError("some requests failed");
    }
    std::vector<double> rates, p99s, echoRates, echoP99s, vsEcho, p99VsEcho, cpu, echoCpu;
    std::vector<double> switches, echoSwitches, faults, echoFaults;
    for (auto _ : st) {
        for (int i = 0; i < rounds; ++i) {
            Result server, bare;
            const bool echoFirst = i % 2 == 0;
            if (echoFirst) bare = echoRound(echo, clients, longMode);
            if (!serverRound(clients, longMode, server)) st.SkipWithError("some requests failed");
            if (!echoFirst) bare = echoRound(echo, clients, longMode);
            rates.push_back(server.rate() / 2);
            p99s.push_back(server.p99());
            echoRates.push_back(bare.rate() / 2);
            echoP99s.push_back(bare.p99());
            vsEcho.push_back(server.rate() / bare.rate());
            p99VsEcho.push_back(server.p99() / bare.p99());
            cpu.push_back(server.processor / double(server.pairMs.size()) * 1e6);
            echoCpu.push_back(bare.processor / double(bare.pairMs.size()) * 1e6);
            switches.push_back(server.kernel.switches / double(server.pairMs.size()));
            echoSwitches.push_back(bare.kernel.switches / double(bare.pairMs.size()));
            faults.push_back(server.kernel.faults / double(server.pairMs.size()));
            echoFaults.push_back(bare.kernel.faults / double(bare.pairMs.size()));
            st.SetIterationTime(server.seconds + bare.seconds);
        }
    }
    st.counters["pairs_per_s"] = median(rates);
    st.counters["p99_pair_ms"] = median(p99s);
    st.counters["echo_pairs_per_s"] = median(echoRates);
    st.counters["echo_p99_ms"] = median(echoP99s);
    st.counters["vs_echo"] = median(vsEcho);
    st.counters["vs_echo_min"] = *std::min_element(vsEcho.begin(), vsEcho.end());
    st.counters["vs_echo_max"] = *std::max_element(vsEcho.begin(), vsEcho.end());
    st.counters["p99_vs_echo"] = median(p99VsEcho);
    // Processor time per pair, tablets' and server's (echo's) together.
    st.counters["cpu_us_per_pair"] = median(cpu);
    st.counters["echo_cpu_us_per_pair"] = median(echoCpu);
    // Context switches and page faults per pair, likewise.
    st.counters["switches_per_pair"] = median(switches);
    st.counters["echo_switches_per_pair"] = median(echoSwitches);
    st.counters["faults_per_pair"] = median(faults);
    st.counters["echo_faults_per_pair"] = median(echoFaults);
}

} // namespace

// Rounds of each (the third argument): five by default; more for steadier
// medians with --benchmark_filter on one row.
BENCHMARK(BM_OrderAndReread)
    ->Args({1, 0, 5})->Args({10, 0, 5})->Args({100, 0, 5})->Args({1, 1, 5})->Args({10, 1, 5})->Args({100, 1, 5})
    ->ArgNames({"clients", "long", "rounds"})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
