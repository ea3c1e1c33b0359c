// A full master-data sync of the demo restaurant with 500 dish pictures from
// a restaurant-server on loopback, into an empty documents folder each time,
// beside a bare TCP transfer of the same bytes (one connection per stored
// file, one after another, nothing written). "sync_vs_bare" is the sync's
// time over the bare transfer's. The sync writes every file whole (without a
// name until complete; over an old file, through a temporary name and a
// rename) without a flush each and makes the files durable with
// flushes of the filesystem before the version map names them (the data
// files' while the pictures come, the pictures' every few megabytes while
// more arrive, the last one while the menu is rebuilt), so a third run adds
// those writes and flushes, one after another, to the bare
// transfer: "sync_vs_bare_saved" is the sync over the network and the disk's
// own cost. The fourth is the disk alone: the same files written whole from
// memory and made durable the way the sync does (data files, then the
// pictures through its writer thread while the data files' flush runs, named
// by a version map that a thread of its own flushes and writes while they
// arrive);
// "disk_alone_vs_bare" is its time over the bare transfer's, the share of
// the ratio no network can hide. The four take turns in every round of one
// benchmark loop, and each ratio is the median of the rounds' own. Each runs
// once untimed first, and no folder is removed before the end. To repeat the
// figures: taskset -c 2,3 ./build/bench/bench_sync
#include "DurableVersionMap.h"
#include "FileBatch.h"
#include "FileWriter.h"
#include "LoopbackPeer.h"
#include "NSServer.h"
#include "ProgramHeap.h"
#include "PropertyList.h"
#include "ServerProcess.h"
#include "Store.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>
#include <cstdio>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kPictures = 500;

// The server with its demo restaurant, its pictures copied up to kPictures.
struct Restaurant {
    ServerProcess server;
    bool ok = false;
    Restaurant() {
        if (!server.start()) return;
        QString error;
        std::unique_ptr<Db> db = Db::open(server.dbPath(), false, &error);
        if (!db) return;
        QList<QByteArray> demo;
        Stmt s = db->prepare("SELECT data FROM file WHERE kind = 'picture' AND upper(name) LIKE '%.BMP'");
        while (s.step()) demo << s.blob(0);
        int have = int(demo.size());
        if (demo.isEmpty()) return;
        for (int i = 0; have < kPictures; ++i, ++have) {
            Stmt add = db->prepare("INSERT INTO file (kind, name, version, data) VALUES ('picture', ?, 1, ?)");
            add.bind(1, QStringLiteral("X%1.BMP").arg(i, 4, 10, QLatin1Char('0')));
            add.bindBlob(2, demo[i % demo.size()]);
            add.run();
        }
        ok = true;
    }
};

Restaurant& restaurant() {
    static Restaurant r;
    return r;
}

void pointStateAt(const QString& doc) {
    NSServer::resetState();
    NSServer::setMacAdr(QStringLiteral("null"));
    NSServer::setDocPath(doc);
    NSServer::setDataPath(doc + QStringLiteral("/data"));
    NSServer::setCaippicPath(doc + QStringLiteral("/caippic"));
    NSServer::setSkinsPath(doc + QStringLiteral("/skins"));
    NSServer::setMediaPath(doc + QStringLiteral("/media"));
    NSServer::setJtNO(QStringLiteral("25")); // no default skin copied
    NSServer::setIP(QStringLiteral("127.0.0.1"));
    NSServer::setPort(restaurant().server.port());
    NSServer::setOutTime(30);
    NSServer::setWifiCheck([] { return true; });
}

// The sizes of every file a sync stored, in the documents folder, those
// that came with a version-map update (the pictures) last, and how many
// of them there are.
QList<qint64> storedSizes(const QString& doc, int* mapped = nullptr) {
    QList<qint64> out;
    QList<qint64> pictures;
    QDirIterator it(doc, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        const bool picture =
            f.path().endsWith(QLatin1String("/caippic")) && f.fileName() != QLatin1String("caippic.dat");
        (picture ? pictures : out) << f.size();
    }
    if (mapped) *mapped = int(pictures.size());
    return out << pictures;
}

qint64 sum(const QList<qint64>& sizes) {
    qint64 n = 0;
    for (qint64 s : sizes) n += s;
    return n;
}

// Sends each connection the next size's worth of bytes after a request of
// the size the sync's requests have, then closes it.
class BarePeer {
public:
    // The payload is ready before the listener's thread starts.
    explicit BarePeer(QList<qint64> sizes) : m_sizes(std::move(sizes)), m_payload(qsizetype(largest(m_sizes)), 'x') {}
    int port() const { return m_listener.port(); }
    qsizetype count() const { return m_sizes.size(); }
    qint64 size(qsizetype i) const { return m_sizes[i]; }

private:
    static qint64 largest(const QList<qint64>& sizes) {
        qint64 most = 0;
        for (qint64 s : sizes) most = std::max(most, s);
        return most;
    }
    void serve(int fd) {
        char request[512];
        if (::recv(fd, request, sizeof request, 0) <= 0) return;
        qint64 left = m_sizes[m_next];
        m_next = (m_next + 1) % m_sizes.size();
        const char* at = m_payload.constData();
        while (left > 0) {
            const ssize_t n = ::send(fd, at, size_t(left), MSG_NOSIGNAL);
            if (n <= 0) break;
            left -= n;
        }
    }
    QList<qint64> m_sizes;
    QByteArray m_payload;
    qsizetype m_next = 0; // the listener's thread only
    // Last: its thread serves with the members above.
    LoopbackListener m_listener{[this](int fd) { serve(fd); }};
};

bool fetchBare(int port, qint64 expected) {
    const int fd = connectLoopback(port);
    if (fd < 0) return false;
    static const QByteArray request(300, 'r');
    ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    static char buf[102400];
    qint64 got = 0;
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got += n;
    }
    ::close(fd);
    return got == expected;
}

// What the runs before left unflushed reaches the disk now, before the clock
// runs, rather than inside the next timed flush.
void settleDisk() {
    const int fd = ::open(QFile::encodeName(QDir::tempPath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::syncfs(fd);
    ::close(fd);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double secondsSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One full sync into a new documents folder; its time, or a negative one
// when it failed. The folder stays until the end (see below).
double timedSync(std::vector<std::unique_ptr<QTemporaryDir>>& folders, QList<qint64>* sizes = nullptr,
                 int* mapped = nullptr) {
    const QString doc = folders.emplace_back(std::make_unique<QTemporaryDir>())->path();
    pointStateAt(doc);
    NSServer::createDir();
    NSServer::loadCaipXml();
    settleDisk();
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = NSServer().ayncCaip();
    const double seconds = secondsSince(t0);
    if (ok && sizes) *sizes = storedSizes(doc, mapped);
    NSServer::resetState();
    return ok ? seconds : -1;
}

// The bare transfer of the files a sync stored; with `saved`, each file is
// also written whole, and the files of the data step and of the picture
// step are made durable (the same flushes as the sync's) before, for the
// pictures, a version map names them.
struct Bare {
    QList<qint64> sizes;
    qsizetype firstPicture;
    BarePeer peer;
    QByteArray payload;
    QByteArray mapBytes;
    Bare(const QList<qint64>& s, int mapped)
        : sizes(s), firstPicture(s.size() - mapped), peer(s),
          payload(qsizetype(*std::max_element(s.cbegin(), s.cend())), 'x') {
        // The version map of the pictures, made before the clock runs.
        PropertyList::Dict map;
        for (qsizetype i = firstPicture; i < peer.count(); ++i)
            map.insert(QStringLiteral("F%1.BMP").arg(i), QStringLiteral("1"));
        mapBytes = PropertyList::dictDocument(map);
    }
    double run(std::vector<std::unique_ptr<QTemporaryDir>>& folders, bool saved) {
        auto files = std::make_unique<FileBatch>(folders.emplace_back(std::make_unique<QTemporaryDir>())->path());
        settleDisk();
        bool ok = true;
        const auto t0 = std::chrono::steady_clock::now();
        for (qsizetype i = 0; i < peer.count(); ++i) {
            ok = fetchBare(peer.port(), peer.size(i)) && ok;
            if (!saved) continue;
            ok = files->write(QStringLiteral("F%1.BMP").arg(i), payload.left(qsizetype(peer.size(i)))) && ok;
            if (i + 1 == firstPicture) ok = files->sync() && ok;
        }
        if (saved) ok = files->sync() && files->write(QStringLiteral("caippic.dat"), mapBytes) && ok;
        const double seconds = secondsSince(t0);
        return ok ? seconds : -1;
    }
};

// The sync's writes and flushes without its network: the data files, then
// the pictures through its writer under a version map while the data files'
// flush runs.
bool storeAlone(const QString& doc, const QByteArray& payload, const QList<qint64>& sizes, int mapped) {
    const qsizetype firstPicture = sizes.size() - mapped;
    FileBatch data(doc);
    for (qsizetype i = 0; i < firstPicture; ++i)
        if (!data.write(QStringLiteral("D%1.DAT").arg(i), payload.left(qsizetype(sizes[i])))) return false;
    std::future<bool> dataDurable = std::async(std::launch::async, [&data] { return data.sync(); });
    const QString pictures = doc + QStringLiteral("/caippic");
    if (!QDir().mkpath(pictures)) return false;
    FileBatch files(pictures);
    DurableVersionMap map(files, pictures + QStringLiteral("/caippic.dat"), {});
    FileWriter writer(files, sizes.size(), 8 * 1024 * 1024);
    map.startFlushing();
    // Handed over from a thread of their own, as the fetching connections
    // do, so that each file is named as soon as it is written.
    std::thread fetched([&] {
        for (qsizetype i = firstPicture; i < sizes.size(); ++i)
            writer.add(i, QStringLiteral("F%1.BMP").arg(i), payload.left(qsizetype(sizes[i])));
    });
    bool ok = true;
    for (qsizetype i = firstPicture; ok && i < sizes.size(); ++i) {
        ok = writer.written(i);
        if (ok) map.name(QStringLiteral("F%1.BMP").arg(i), QStringLiteral("1"));
    }
    fetched.join();
    return map.checkpoint() && dataDurable.get() && ok;
}

// The four take turns within each round, each round starting with the next
// one, and every ratio is the median of the rounds' own ratios.
void BM_SyncBesideBare(benchmark::State& st) {
    if (!restaurant().ok) {
        st.SkipWithError("restaurant-server did not start");
        return;
    }
    const int rounds = int(st.range(0));
    // Every run's folder stays until the end: files removed just before make
    // the filesystem search longer for new ones, which a tablet's sync into
    // its documents folder never meets.
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    // One sync first, untimed: a restaurant server that has run a while has
    // the pictures in its caches; it also tells what the bare rows move.
    QList<qint64> sizes;
    int mapped = 0;
    if (timedSync(folders, &sizes, &mapped) < 0 || sizes.isEmpty()) {
        st.SkipWithError("sync failed");
        return;
    }
    Bare bare(sizes, mapped);
    if (bare.run(folders, false) < 0 || bare.run(folders, true) < 0 ||
        !storeAlone(folders.emplace_back(std::make_unique<QTemporaryDir>())->path(), bare.payload, sizes, mapped)) {
        st.SkipWithError("bare transfer failed");
        return;
    }
    std::vector<double> sync, plain, saved, alone, vsBare, vsSaved, aloneVsBare;
    for (auto _ : st) {
        for (int r = 0; r < rounds; ++r) {
            double t[4] = {};
            for (int k = 0; k < 4; ++k) {
                switch ((r + k) % 4) {
                case 0: t[0] = timedSync(folders); break;
                case 1: t[1] = bare.run(folders, false); break;
                case 2: t[2] = bare.run(folders, true); break;
                case 3: {
                    const QString doc = folders.emplace_back(std::make_unique<QTemporaryDir>())->path();
                    settleDisk();
                    const auto t0 = std::chrono::steady_clock::now();
                    t[3] = storeAlone(doc, bare.payload, sizes, mapped) ? secondsSince(t0) : -1;
                    break;
                }
                }
            }
            if (t[0] < 0 || t[1] < 0 || t[2] < 0 || t[3] < 0) {
                st.SkipWithError("a run failed");
                return;
            }
            sync.push_back(t[0]);
            plain.push_back(t[1]);
            saved.push_back(t[2]);
            alone.push_back(t[3]);
            vsBare.push_back(t[0] / t[1]);
            vsSaved.push_back(t[0] / t[2]);
            aloneVsBare.push_back(t[3] / t[1]);
            st.SetIterationTime(t[0] + t[1] + t[2] + t[3]);
        }
    }
    st.counters["files"] = double(sizes.size());
    st.counters["MB"] = double(sum(sizes)) / 1e6;
    st.counters["sync_ms"] = median(sync) * 1e3;
    st.counters["bare_ms"] = median(plain) * 1e3;
    st.counters["sync_vs_bare"] = median(vsBare);
    st.counters["sync_vs_bare_min"] = *std::min_element(vsBare.begin(), vsBare.end());
    st.counters["sync_vs_bare_max"] = *std::max_element(vsBare.begin(), vsBare.end());
    st.counters["sync_vs_bare_saved"] = median(vsSaved);
    st.counters["disk_alone_vs_bare"] = median(aloneVsBare);
}

} // namespace

// Rounds (the argument): 9 by default.
BENCHMARK(BM_SyncBesideBare)->Arg(9)->ArgName("rounds")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The sync runs in this process (the restaurant server in one of its own).
BENCHMARK_MAIN_WITH_PROGRAM_HEAP()
