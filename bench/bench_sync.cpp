// A full master-data sync of the demo restaurant with 500 dish pictures from
// a restaurant-server on loopback, into an empty documents folder each time,
// beside a bare TCP transfer of the same bytes (one connection per stored
// file, one after another, nothing written) in the same run. All report bytes
// per second of stored data; "sync_vs_bare" is the sync's time over the bare
// transfer's. The sync writes every file whole (temporary file, rename)
// without a flush each and makes the files durable with flushes of the
// filesystem before the version map names them, so the third row adds those
// writes, one after another, to the bare transfer: "sync_vs_bare_saved" is
// the sync over the network and the disk's own cost. The last row is the
// disk alone: the same files written whole from memory and made durable the
// way the sync does (data files, one flush, then the pictures through its
// writer thread, named by a version map that a thread of its own flushes and
// writes while they arrive); "disk_alone_vs_bare" is its time over the bare
// transfer's, the share of the ratio no network can hide. Each row runs
// once untimed first, and no folder is removed before the end.
#include "DurableVersionMap.h"
#include "FileBatch.h"
#include "FileWriter.h"
#include "LoopbackPeer.h"
#include "NSServer.h"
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

QList<qint64>& syncSizes() {
    static QList<qint64> sizes;
    return sizes;
}
int& syncMapped() {
    static int n = 0;
    return n;
}
double& syncSeconds() {
    static double s = 0;
    return s;
}
double& bareSeconds() {
    static double s = 0;
    return s;
}

void BM_FullSync(benchmark::State& st) {
    if (!restaurant().ok) {
        st.SkipWithError("restaurant-server did not start");
        return;
    }
    // Every run's folder stays until the end: files removed just before make
    // the filesystem search longer for new ones, which a tablet's sync into
    // its documents folder never meets.
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    // One sync first, untimed, as for the bare transfer below: a restaurant
    // server that has run a while has the pictures in its caches.
    {
        const QString doc = folders.emplace_back(std::make_unique<QTemporaryDir>())->path();
        pointStateAt(doc);
        NSServer::createDir();
        NSServer::loadCaipXml();
        if (!NSServer().ayncCaip()) st.SkipWithError("sync failed");
        NSServer::resetState();
    }
    qint64 bytes = 0;
    double seconds = 0;
    for (auto _ : st) {
        st.PauseTiming();
        const QString doc = folders.emplace_back(std::make_unique<QTemporaryDir>())->path();
        pointStateAt(doc);
        NSServer::createDir();
        NSServer::loadCaipXml();
        settleDisk();
        st.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = NSServer().ayncCaip();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        st.PauseTiming();
        if (!ok) st.SkipWithError("sync failed");
        syncSizes() = storedSizes(doc, &syncMapped());
        bytes += sum(syncSizes());
        NSServer::resetState();
        st.ResumeTiming();
    }
    syncSeconds() = seconds / double(std::max<int64_t>(1, st.iterations()));
    st.SetBytesProcessed(bytes);
    st.counters["files"] = double(syncSizes().size());
    st.counters["MB"] = double(sum(syncSizes())) / 1e6;
}

// The bare transfer; with `saved`, each file is also written whole, and the
// files of the data step and of the picture step are made durable with one
// flush before (for the pictures) the version map names them.
void bareTransfer(benchmark::State& st, bool saved) {
    if (syncSizes().isEmpty()) {
        st.SkipWithError("no sync to compare with");
        return;
    }
    BarePeer peer(syncSizes());
    const QByteArray payload(qsizetype(*std::max_element(syncSizes().cbegin(), syncSizes().cend())), 'x');
    const qsizetype firstPicture = peer.count() - syncMapped();
    // The version map of the pictures, made before the clock runs: the floor
    // writes its bytes and leaves the map's own writer out of it.
    QByteArray mapBytes;
    if (saved) {
        PropertyList::Dict map;
        for (qsizetype i = firstPicture; i < peer.count(); ++i)
            map.insert(QStringLiteral("F%1.BMP").arg(i), QStringLiteral("1"));
        mapBytes = PropertyList::dictDocument(map);
    }
    for (qsizetype i = 0; i < peer.count(); ++i)
        if (!fetchBare(peer.port(), peer.size(i))) st.SkipWithError("bare transfer failed");
    qint64 bytes = 0;
    double seconds = 0;
    std::vector<std::unique_ptr<QTemporaryDir>> folders; // as for the sync
    for (auto _ : st) {
        FileBatch files(folders.emplace_back(std::make_unique<QTemporaryDir>())->path());
        if (saved) settleDisk();
        const auto t0 = std::chrono::steady_clock::now();
        for (qsizetype i = 0; i < peer.count(); ++i) {
            if (!fetchBare(peer.port(), peer.size(i))) st.SkipWithError("bare transfer failed");
            if (!saved) continue;
            const QString name = QStringLiteral("F%1.BMP").arg(i);
            if (!files.write(name, payload.left(qsizetype(peer.size(i))))) st.SkipWithError("write failed");
            if (i + 1 == firstPicture && !files.sync()) st.SkipWithError("flush failed");
        }
        if (saved && (!files.sync() || !files.write(QStringLiteral("caippic.dat"), mapBytes)))
            st.SkipWithError("write failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        bytes += sum(syncSizes());
    }
    st.SetBytesProcessed(bytes);
    const double bare = seconds / double(std::max<int64_t>(1, st.iterations()));
    if (!saved) bareSeconds() = bare;
    if (bare > 0) st.counters[saved ? "sync_vs_bare_saved" : "sync_vs_bare"] = syncSeconds() / bare;
}

// The sync's writes and flushes without its network: the data files, one
// flush, then the pictures through its writer under a version map.
bool storeAlone(const QString& doc, const QByteArray& payload) {
    const QList<qint64>& sizes = syncSizes();
    const qsizetype firstPicture = sizes.size() - syncMapped();
    FileBatch data(doc);
    for (qsizetype i = 0; i < firstPicture; ++i)
        if (!data.write(QStringLiteral("D%1.DAT").arg(i), payload.left(qsizetype(sizes[i])))) return false;
    if (!data.sync()) return false;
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
    return ok && map.checkpoint();
}

void BM_DiskAlone(benchmark::State& st) {
    if (syncSizes().isEmpty() || bareSeconds() <= 0) {
        st.SkipWithError("no sync and bare transfer to compare with");
        return;
    }
    const QByteArray payload(qsizetype(*std::max_element(syncSizes().cbegin(), syncSizes().cend())), 'x');
    std::vector<std::unique_ptr<QTemporaryDir>> folders; // as for the sync
    if (!storeAlone(folders.emplace_back(std::make_unique<QTemporaryDir>())->path(), payload))
        st.SkipWithError("write failed");
    qint64 bytes = 0;
    double seconds = 0;
    for (auto _ : st) {
        const QString doc = folders.emplace_back(std::make_unique<QTemporaryDir>())->path();
        settleDisk();
        const auto t0 = std::chrono::steady_clock::now();
        if (!storeAlone(doc, payload)) st.SkipWithError("write failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        bytes += sum(syncSizes());
    }
    st.SetBytesProcessed(bytes);
    st.counters["disk_alone_vs_bare"] = seconds / double(std::max<int64_t>(1, st.iterations())) / bareSeconds();
}

void BM_BareTransfer(benchmark::State& st) { bareTransfer(st, false); }
void BM_BareTransferSaved(benchmark::State& st) { bareTransfer(st, true); }

} // namespace

BENCHMARK(BM_FullSync)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareTransfer)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_BareTransferSaved)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DiskAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
