// The menu database on a large generated menu (20,000 dishes, 500 categories,
// 2,000 tastes and methods) in protected data files: loading it, beside
// libxml2's bare parse of the same deciphered XML; and the quick-code search
// per keystroke, beside the same find over a prebuilt buffer of the same
// texts (the floor: no list of results, no buffer to keep current). Each
// benchmark reports "vs_bare", the median of its rounds' ratios of its time
// over the baseline's, the two taking turns in one loop (bench/Turns.h). The load also tells
// the memory it costs: "rss_peak_MB" the process's peak growth while the
// menu loads, "rss_after_MB" what it keeps grown by afterwards, and
// "heap_live_MB" what the loaded menu holds.
#include "GeneratedMenu.h"
#include "HeapPolicy.h"
#include "Turns.h"
#include "NSCaipDBClass.h"
#include "NSServer.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <string_view>
#include <libxml/parser.h>

#include <QFile>

#include <cstdio>
#include <cstring>
#include <memory>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

using benchmenu::kDishes;

struct Menu {
    QTemporaryDir dir;
    QList<QByteArray> xml; // deciphered texts of the three files
    QStringList quickCodes;
};

// The deciphered texts, kept beside the files for a turn in a process of its own.
QString plainPath(const QString& dir, qsizetype i) { return dir + QStringLiteral("/plain%1.xml").arg(i); }

Menu& menu() {
    static Menu m = [] {
        Menu m;
        benchmenu::Written w = benchmenu::write(m.dir.path());
        m.xml = std::move(w.xml);
        m.quickCodes = std::move(w.quickCodes);
        for (qsizetype i = 0; i < m.xml.size(); ++i) {
            QFile plain(plainPath(m.dir.path(), i));
            if (!plain.open(QIODevice::WriteOnly) || plain.write(m.xml[i]) != m.xml[i].size()) std::abort();
        }
        NSServer::setDataPath(m.dir.path());
        return m;
    }();
    return m;
}

using Clock = std::chrono::steady_clock;

void bareParse(const QList<QByteArray>& xml) {
    for (const QByteArray& x : xml) {
        xmlDocPtr doc = xmlReadMemory(x.constData(), int(x.size()), nullptr, nullptr,
                                      XML_PARSE_NOCDATA | XML_PARSE_NOBLANKS | XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
}

void BM_BareParse(benchmark::State& st) {
    const Menu& m = menu();
    for (auto _ : st) bareParse(m.xml);
}

// A line of /proc/self/status in megabytes ("VmHWM", "VmRSS"); 0 when unknown.
double statusMB(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key) && line.size() > qsizetype(std::strlen(key)) && line[qsizetype(std::strlen(key))] == ':')
            return line.mid(qsizetype(std::strlen(key)) + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// The memory a load costs: the process's peak size while the menu loads and
// its size after, over its size before (the peak is reset first), and the
// heap still in use by the loaded menu.
void memoryCounters(benchmark::State& st) {
#ifdef __GLIBC__
    malloc_trim(0);
    const double before = statusMB("VmRSS");
    const size_t liveBefore = mallinfo2().uordblks + mallinfo2().hblkhd;
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    const bool peakReset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
    clear.close();
    {
        NSCaipDBClass db;
        db.loadDB();
        const size_t live = mallinfo2().uordblks + mallinfo2().hblkhd;
        st.counters["heap_live_MB"] = double(live - liveBefore) / (1 << 20);
        st.counters["rss_after_MB"] = statusMB("VmRSS") - before;
        if (peakReset) st.counters["rss_peak_MB"] = statusMB("VmHWM") - before;
    }
#else
    (void)st;
#endif
}

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// One turn, in a process of its own (see main): the seconds of a menu load
// from the folder's files, or of the bare parse of their deciphered texts
// (read before the clock runs); negative when the menu did not load. Each is
// done once untimed first, and the heap keeps what it frees: the timed run
// works in memory the process has, as a side alone does from its second
// round on, not in new pages whose faults the heap's trimming decides.
double turn(const std::string& what, const QString& dir) {
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
    if (what == "load") {
        NSServer::setMacAdr(QStringLiteral("null"));
        NSServer::setDataPath(dir);
        std::make_unique<NSCaipDBClass>()->loadDB();
        // Never freed: the process ends with the turn.
        auto* db = new NSCaipDBClass;
        const auto t0 = Clock::now();
        const bool ok = db->loadDB() && db->m_CaipArray.size() == kDishes;
        return ok ? secondsSince(t0) : -1.0;
    }
    QList<QByteArray> xml;
    for (qsizetype i = 0;; ++i) {
        QFile plain(plainPath(dir, i));
        if (!plain.open(QIODevice::ReadOnly)) break;
        xml << plain.readAll();
    }
    bareParse(xml);
    const auto t0 = Clock::now();
    bareParse(xml);
    return xml.isEmpty() ? -1.0 : secondsSince(t0);
}

// The load and the bare parse take turns, the one first that went second
// the round before, each turn in a process of its own started for it
// (Turns::inProcess): in one process, the parse after a load meets the
// heap the freed menu left and spends a third of its time in malloc.
// "rss_*" and "heap_live_MB" are of one load in this process.
void BM_LoadMenu(benchmark::State& st) {
    const Menu& m = menu();
    const int rounds = int(st.range(0));
    const std::string dir = m.dir.path().toStdString();
    Turns::Rounds r;
    for (auto _ : st) {
        r = Turns::alternate(
            rounds, [&] { return Turns::inProcess({"--menu-turn=load", dir}); },
            [&] { return Turns::inProcess({"--menu-turn=parse", dir}); });
        double total = 0;
        for (size_t i = 0; i < r.subject.size(); ++i) total += r.subject[i] + r.bare[i];
        st.SetIterationTime(total);
    }
    if (int(r.ratio.size()) < rounds) {
        st.SkipWithError("menu did not load");
        return;
    }
    Turns::report(st, r);
    memoryCounters(st);
}

// The letters typed one by one, each keystroke a search of its own.
QStringList keystrokes() {
    const QString word = menu().quickCodes[kDishes / 2].toLower();
    QStringList out;
    for (int i = 1; i <= word.size(); ++i) out << word.left(i);
    return out;
}

// A keystroke's search beside the floor, taking turns in batches of one
// search per typed prefix.
void BM_SearchKeystroke(benchmark::State& st) {
    menu();
    NSCaipDBClass db;
    db.loadDB();
    const QStringList typed = keystrokes();

    // The floor: the same find over one prebuilt buffer of the same texts,
    // counting each dish once, with no result list.
    std::u16string all;
    QList<qsizetype> ends;
    for (const CaipPtr& c : db.m_CaipArray) {
        for (const QString* field : {&c->m_strCXDM, &c->m_strName, &c->m_strID}) {
            all.append(reinterpret_cast<const char16_t*>(field->constData()), size_t(field->size()));
            all.push_back(u'\0');
        }
        ends.append(qsizetype(all.size()));
    }
    const std::u16string_view text(all);
    qsizetype i = 0, n = 0;
    const auto search = [&] {
        QList<CaipPtr> found;
        db.GetCaipArrayBySQCode(typed[i++ % typed.size()], found);
        return found;
    };
    const auto bare = [&] {
        const QString q = typed[n++ % typed.size()].toUpper();
        const std::u16string_view needle(reinterpret_cast<const char16_t*>(q.constData()), size_t(q.size()));
        qsizetype dish = 0, hits = 0;
        for (size_t at = text.find(needle); at != std::u16string_view::npos; at = text.find(needle, at)) {
            while (ends[dish] <= qsizetype(at)) ++dish;
            ++hits;
            at = size_t(ends[dish]);
        }
        return hits;
    };
    const int calls = int(typed.size()) * 20;
    Turns::Rounds r;
    for (auto _ : st) {
        r = Turns::inTurns(int(st.range(0)), calls, search, bare);
        st.SetIterationTime(Turns::median(r.subject) * calls);
    }
    Turns::report(st, r);
}

} // namespace

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
// Rounds (the argument) of each.
BENCHMARK(BM_LoadMenu)->Arg(9)->ArgName("rounds")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Arg(15)->ArgName("rounds")->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
// With "--menu-turn=load|parse <folder>": one turn of BM_LoadMenu, its
// seconds printed.
int main(int argc, char** argv) {
    HeapPolicy::apply();
    if (argc == 3 && std::strncmp(argv[1], "--menu-turn=", 12) == 0) {
        const double seconds = turn(argv[1] + 12, QString::fromLocal8Bit(argv[2]));
        std::printf("%.9f\n", seconds);
        return seconds < 0 ? 1 : 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
