// The restaurant server under 1, 10 and 100 tablets: requests per second and
// the 99th-percentile latency of an order ("adddish") followed by re-reading
// the table ("updatemenu"), beside a bare TCP echo of the same bytes measured
// in the same run. Both on loopback, with a connection per request (the
// tablets' short mode) and with kept connections (long mode).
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

// Requests per second of the echo runs, for the ratio of the server runs.
std::map<std::pair<int, bool>, double>& echoRates() {
    static std::map<std::pair<int, bool>, double> m;
    return m;
}

struct Result {
    double seconds = 0;
    std::vector<double> pairMs;
};

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// Each tablet runs its setup (k = -1), then `pairsEach` pairs; the pair
// function answers the milliseconds of its timed part.
template <typename Pair>
void runClients(int clients, int pairsEach, Pair pair, Result& out) {
    std::mutex m;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            std::vector<double> mine;
            pair(c, -1);
            ++ready;
            while (!go) std::this_thread::yield();
            for (int k = 0; k < pairsEach; ++k) mine.push_back(pair(c, k));
            std::lock_guard<std::mutex> g(m);
            out.pairMs.insert(out.pairMs.end(), mine.begin(), mine.end());
        });
    }
    while (ready < clients) std::this_thread::yield();
    const auto start = Clock::now();
    go = true;
    for (std::thread& t : threads) t.join();
    out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
}

void report(benchmark::State& st, const Result& r, int clients, bool longMode, bool echo) {
    std::vector<double> ms = r.pairMs;
    std::sort(ms.begin(), ms.end());
    const double p99 = ms.empty() ? 0 : ms[std::min(ms.size() - 1, size_t(double(ms.size()) * 0.99))];
    const double rps = 2.0 * double(ms.size()) / r.seconds;
    st.SetIterationTime(r.seconds);
    st.counters["req_per_s"] = rps;
    st.counters["p99_pair_ms"] = p99;
    if (echo) {
        echoRates()[{clients, longMode}] = rps;
    } else if (echoRates().count({clients, longMode})) {
        st.counters["vs_echo"] = rps / echoRates()[{clients, longMode}];
    }
}

QString deskOf(int client) { return QStringLiteral("B%1").arg(client, 3, 10, QLatin1Char('0')); }

void BM_Echo(benchmark::State& st) {
    const int clients = int(st.range(0));
    const bool longMode = st.range(1) != 0;
    EchoServer echo;
    // The very bytes the server benchmark sends.
    const QByteArray order = addDishRequest("bench", "B000", "1", "1001", {OrderLine("1", "601")}, 2, longMode).bytes();
    const QByteArray reread = updateMenuRequest("bench", "B000", "1", "1001", longMode).bytes();
    for (auto _ : st) {
        Result r;
        std::vector<std::unique_ptr<WireClient>> conns;
        for (int c = 0; c < clients; ++c) conns.push_back(std::make_unique<WireClient>(echo.port()));
        runClients(clients, kTotalPairs / clients, [&](int c, int k) {
            if (k < 0) return 0.0;
            const auto t0 = Clock::now();
            conns[size_t(c)]->exchange(order, longMode);
            conns[size_t(c)]->exchange(reread, longMode);
            return msSince(t0);
        }, r);
        report(st, r, clients, longMode, true);
    }
}

void BM_OrderAndReread(benchmark::State& st) {
    const int clients = int(st.range(0));
    const bool longMode = st.range(1) != 0;
    Restaurant& rest = restaurant();
    static int run = 0;
    const int thisRun = ++run;
    // The tablets log in once (a login costs a deliberately slow password hash).
    static std::vector<std::unique_ptr<WireClient>> tablets;
    while (int(tablets.size()) < clients) {
        tablets.push_back(std::make_unique<WireClient>(rest.server->port(), QStringLiteral("bench-%1").arg(tablets.size())));
        if (tablets.back()->login(QStringLiteral("1001"), QStringLiteral("1234")) != 0) st.SkipWithError("login failed");
    }
    for (auto _ : st) {
        {
            // Each run starts with its tables free.
            StorePool::Lease db = rest.server->store().acquire();
            db->exec("UPDATE desk SET bill_id = NULL WHERE room_id = '9'");
        }
        Result r;
        std::vector<WireClient*> conns;
        std::vector<QString> bills(static_cast<size_t>(clients));
        std::atomic<int> failures{0};
        for (int c = 0; c < clients; ++c) conns.push_back(tablets[size_t(c)].get());
        auto reopen = [&](int c) {
            WireClient& w = *conns[size_t(c)];
            if (!bills[size_t(c)].isEmpty()) {
                WireRequest clear = WireRequest::typed(800013, w.uid());
                clear.set("waiterid", QStringLiteral("1001"));
                clear.set("deskid", deskOf(c));
                clear.set("consumeid", bills[size_t(c)]);
                w.exchange(clear);
            }
            const QByteArray opened = w.exchange(openDeskRequest(w.uid(), deskOf(c), 2, QStringLiteral("1001")));
            bills[size_t(c)] = Xml::childText(replyData(XMLDocument(opened)), "consumeid");
        };
        runClients(clients, kTotalPairs / clients, [&](int c, int k) {
            WireClient& w = *conns[size_t(c)];
            if (k < 0) {
                reopen(c);
                return 0.0;
            }
            // With the login's session, added before the clock starts.
            const QByteArray order = w.withSession(
                addDishRequest(w.uid(), deskOf(c), bills[size_t(c)], QStringLiteral("1001"),
                               {OrderLine(QString::number(thisRun * 100000 + k), "601")}, 2, longMode)
                    .bytes());
            const QByteArray reread = w.withSession(
                updateMenuRequest(w.uid(), deskOf(c), bills[size_t(c)], QStringLiteral("1001"), longMode).bytes());
            const auto t0 = Clock::now();
            const QByteArray a = w.exchange(order, longMode);
            const QByteArray b = w.exchange(reread, longMode);
            const double ms = msSince(t0);
            if (a.isEmpty() || b.isEmpty() || WireClient::isError(a) || WireClient::isError(b)) ++failures;
            if ((k + 1) % kLinesPerBill == 0) {
                w.closeConnection();
                reopen(c);
            }
            return ms;
        }, r);
        if (failures) st.SkipWithError("some requests failed");
        report(st, r, clients, longMode, false);
    }
}

} // namespace

#define RUNS ->Args({1, 0})->Args({10, 0})->Args({100, 0})->Args({1, 1})->Args({10, 1})->Args({100, 1}) \
    ->ArgNames({"clients", "long"})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Echo) RUNS;
BENCHMARK(BM_OrderAndReread) RUNS;
BENCHMARK_MAIN();
