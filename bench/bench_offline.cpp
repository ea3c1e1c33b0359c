// Saving and loading the offline tables file (50 tables of 40 lines), each
// beside a bare baseline, the two taking turns in one benchmark loop (see
// Turns.h); "vs_bare" is the median of the rounds' ratios:
// - building the file's bytes beside a bare libxml2 serialisation of the
//   same document;
// - loading the file (read and parse into tables) beside a bare read and
//   libxml2 parse of the same bytes;
// - saving the file (build, then written whole and flushed) beside a bare
//   durable write of the same bytes.
// What a call makes is freed after its batch's clock stops, and the freed
// memory stays with the process (see main). To repeat the figures:
// taskset -c 4,5 ./build/bench/bench_offline
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "OfflineOrderFile.h"
#include "Turns.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <malloc.h>
#include <memory>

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

struct Files {
    QTemporaryDir dir;
    QString path() const { return dir.path() + QStringLiteral("/OUTDESK.ATD"); }
};

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct XmlFree {
    void operator()(xmlChar* p) const { xmlFree(p); }
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// One call per turn: what it made is freed before the next turn, so neither
// side meets fresh memory the other does not. 41 rounds by default.
constexpr int kCalls = 1;

void run(benchmark::State& st, const Turns::Rounds& r) {
    double total = 0;
    for (size_t i = 0; i < r.subject.size(); ++i) total += (r.subject[i] + r.bare[i]) * kCalls;
    st.SetIterationTime(total);
    Turns::report(st, r);
}

// Building the file's bytes, beside libxml2 serialising the same document.
void BM_BuildOfflineTables(benchmark::State& st) {
    const QList<DeskPtr> desks = offlineList();
    const QByteArray bytes = OfflineOrderFile::write(desks, Kind::OfflineTables);
    const std::unique_ptr<xmlDoc, XmlFree> doc(xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr, 0));
    for (auto _ : st)
        run(st, Turns::inTurns(int(st.range(0)), kCalls,
                               [&] { return OfflineOrderFile::write(desks, Kind::OfflineTables); },
                               [&] {
                                   xmlChar* mem = nullptr;
                                   int size = 0;
                                   xmlDocDumpFormatMemoryEnc(doc.get(), &mem, &size, "UTF-8", 0);
                                   return std::unique_ptr<xmlChar, XmlFree>(mem);
                               }));
    st.SetBytesProcessed(bytes.size());
}

// Reading and parsing the file into tables, beside reading it and a bare
// libxml2 parse.
void BM_LoadOfflineTables(benchmark::State& st) {
    Files files;
    const QByteArray bytes = OfflineOrderFile::write(offlineList(), Kind::OfflineTables);
    OfflineOrderFile::save(files.path(), bytes);
    for (auto _ : st)
        run(st, Turns::inTurns(int(st.range(0)), kCalls,
                               [&] { return OfflineOrderFile::read(readAll(files.path()), Kind::OfflineTables); },
                               [&] {
                                   const QByteArray read = readAll(files.path());
                                   return std::unique_ptr<xmlDoc, XmlFree>(
                                       xmlReadMemory(read.constData(), int(read.size()), nullptr, nullptr, 0));
                               }));
    st.SetBytesProcessed(bytes.size());
}

// Building and durably saving the file, beside a bare durable write of the
// same bytes.
void BM_SaveOfflineTables(benchmark::State& st) {
    Files files, bareFiles;
    const QList<DeskPtr> desks = offlineList();
    const QByteArray bytes = OfflineOrderFile::write(desks, Kind::OfflineTables);
    for (auto _ : st)
        run(st, Turns::inTurns(int(st.range(0)), kCalls,
                               [&] { return int(OfflineOrderFile::save(files.path(), OfflineOrderFile::write(desks, Kind::OfflineTables))); },
                               [&] {
                                   QSaveFile out(bareFiles.path());
                                   out.open(QIODevice::WriteOnly);
                                   out.write(bytes);
                                   return int(out.commit());
                               }));
    st.SetBytesProcessed(bytes.size());
}

} // namespace

#define TURNS ->Arg(41)->ArgName("rounds")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond)
BENCHMARK(BM_BuildOfflineTables) TURNS;
BENCHMARK(BM_LoadOfflineTables) TURNS;
BENCHMARK(BM_SaveOfflineTables) TURNS;

// glibc hands the top of its heap back to the system once a free leaves
// more than a threshold there, a threshold it raises after each large block;
// a side that then runs meets fresh pages and pays their faults (a tree of
// the file is about 10 MB: several milliseconds), which depends on what the
// other side freed. Kept, every round of both sides runs on memory the
// rounds before used, as Turns means them to.
int main(int argc, char** argv) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
