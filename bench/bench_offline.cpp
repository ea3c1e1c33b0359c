// Saving and loading the offline tables file (50 tables of 40 lines), each
// beside a bare baseline of the same run:
// - building the file's bytes beside a bare libxml2 serialisation of the
//   same document ("vs_bare": the build's time over the serialisation's);
// - loading the file (read and parse into tables) beside a bare read and
//   libxml2 parse of the same bytes ("vs_bare": the load's over the parse's);
// - saving the file (build, then written whole and flushed) beside a bare
//   durable write of the same bytes ("vs_bare": the save's over the write's).
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "OfflineOrderFile.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <map>
#include <string>

using OfflineOrderFile::Kind;

namespace {

QList<DeskPtr> offlineList() {
    QList<DeskPtr> desks;
    for (int t = 0; t < 50; ++t) {
        auto desk = std::make_shared<NSDeskClass>();
        desk->m_iClientNum = 4;
        desk->m_strWaiterID = QStringLiteral("w07");
        desk->m_strZTBZ = QStringLiteral("靠窗");
        for (int i = 0; i < 40; ++i) {
            auto d = std::make_shared<NSDishClass>();
            d->setM_strCaipID(QStringLiteral("%1").arg(1000 + i));
            d->m_strCaipName = QStringLiteral("清蒸鲈鱼%1").arg(i);
            d->m_fQuantity = 1.5f;
            d->m_iPrice = 0;
            d->m_strPrice = QStringLiteral("68.5");
            d->m_struid = QStringLiteral("-1");
            d->GetKouwIDFromstrID(QStringLiteral("01,T3"));
            d->m_strZuofShul = QStringLiteral("2,");
            d->m_strRemark = QStringLiteral("少辣 & 快");
            d->m_strUnits = QStringLiteral("份");
            d->m_bisSet = (i % 10 == 0);
            desk->m_DishList.append(d);
        }
        desks.append(desk);
    }
    return desks;
}

std::map<std::string, double>& timings() {
    static std::map<std::string, double> t;
    return t;
}

template <typename Body>
void timed(benchmark::State& st, const std::string& name, const std::string& bare, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : st) body();
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (st.iterations() > 0) timings()[name] = ns / double(st.iterations());
    if (!bare.empty() && timings().count(bare) && timings()[bare] > 0)
        st.counters["vs_bare"] = timings()[name] / timings()[bare];
}

struct Files {
    QTemporaryDir dir;
    QString path() const { return dir.path() + QStringLiteral("/OUTDESK.ATD"); }
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void BM_BareWrite(benchmark::State& st) {
    Files files;
    const QByteArray bytes = OfflineOrderFile::write(offlineList(), Kind::OfflineTables);
    timed(st, "write", "", [&] {
        QSaveFile out(files.path());
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        benchmark::DoNotOptimize(out.commit());
    });
    st.SetBytesProcessed(st.iterations() * bytes.size());
}

void BM_SaveOfflineTables(benchmark::State& st) {
    Files files;
    const QList<DeskPtr> desks = offlineList();
    qsizetype size = 0;
    timed(st, "save", "write", [&] {
        const QByteArray bytes = OfflineOrderFile::write(desks, Kind::OfflineTables);
        size = bytes.size();
        benchmark::DoNotOptimize(OfflineOrderFile::save(files.path(), bytes));
    });
    st.SetBytesProcessed(st.iterations() * size);
}

// The same document as a bare libxml2 tree, parsed once.
struct BareDoc {
    xmlDocPtr doc;
    explicit BareDoc(const QByteArray& bytes) : doc(xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, 0)) {}
    ~BareDoc() { xmlFreeDoc(doc); }
};

void BM_BareSerialise(benchmark::State& st) {
    const BareDoc bare(OfflineOrderFile::write(offlineList(), Kind::OfflineTables));
    int size = 0;
    timed(st, "serialise", "", [&] {
        xmlChar* mem = nullptr;
        xmlDocDumpFormatMemoryEnc(bare.doc, &mem, &size, "UTF-8", 0);
        benchmark::DoNotOptimize(mem);
        xmlFree(mem);
    });
    st.SetBytesProcessed(st.iterations() * size);
}

void BM_BuildOfflineTables(benchmark::State& st) {
    const QList<DeskPtr> desks = offlineList();
    qsizetype size = 0;
    timed(st, "build", "serialise", [&] {
        const QByteArray bytes = OfflineOrderFile::write(desks, Kind::OfflineTables);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    });
    st.SetBytesProcessed(st.iterations() * size);
}

void BM_BareParse(benchmark::State& st) {
    Files files;
    const QByteArray bytes = OfflineOrderFile::write(offlineList(), Kind::OfflineTables);
    OfflineOrderFile::save(files.path(), bytes);
    timed(st, "parse", "", [&] {
        const QByteArray read = readAll(files.path());
        xmlDocPtr doc = xmlReadMemory(read.constData(), int(read.size()), nullptr, nullptr, 0);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    });
    st.SetBytesProcessed(st.iterations() * bytes.size());
}

void BM_LoadOfflineTables(benchmark::State& st) {
    Files files;
    const QByteArray bytes = OfflineOrderFile::write(offlineList(), Kind::OfflineTables);
    OfflineOrderFile::save(files.path(), bytes);
    timed(st, "load", "parse",
          [&] { benchmark::DoNotOptimize(OfflineOrderFile::read(readAll(files.path()), Kind::OfflineTables)); });
    st.SetBytesProcessed(st.iterations() * bytes.size());
}

} // namespace

BENCHMARK(BM_BareWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOfflineTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSerialise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildOfflineTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadOfflineTables)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
