// The menu database on a large generated menu (20,000 dishes, 500 categories,
// 2,000 tastes and methods) in protected data files: loading it, beside
// libxml2's bare parse of the same deciphered XML; and the quick-code search
// per keystroke, beside the same find over a prebuilt buffer of the same
// texts (the floor: no list of results, no buffer to keep current). Each
// benchmark reports "vs_bare", its time over the baseline's in the same run
// (the load and the bare parse take turns in one loop). The load also tells
// the memory it costs: "rss_peak_MB" the process's peak growth while the
// menu loads, "rss_after_MB" what it keeps grown by afterwards, and
// "heap_live_MB" what the loaded menu holds.
#include "GeneratedMenu.h"
#include "ProgramHeap.h"
#include "NSCaipDBClass.h"
#include "NSServer.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <string_view>
#include <libxml/parser.h>

#include <QFile>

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

Menu& menu() {
    static Menu m = [] {
        Menu m;
        benchmenu::Written w = benchmenu::write(m.dir.path());
        m.xml = std::move(w.xml);
        m.quickCodes = std::move(w.quickCodes);
        NSServer::setDataPath(m.dir.path());
        return m;
    }();
    return m;
}

using Clock = std::chrono::steady_clock;

void bareParse(const Menu& m) {
    for (const QByteArray& x : m.xml) {
        xmlDocPtr doc = xmlReadMemory(x.constData(), int(x.size()), nullptr, nullptr,
                                      XML_PARSE_NOCDATA | XML_PARSE_NOBLANKS | XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
}

void BM_BareParse(benchmark::State& st) {
    const Menu& m = menu();
    for (auto _ : st) bareParse(m);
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
        NSCaipDBClass db(NSServer::dataFolder());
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

void BM_LoadMenu(benchmark::State& st) {
    const Menu& m = menu();
    double load = 0, bare = 0;
    int turn = 0;
    for (auto _ : st) {
        // The load and the bare parse take turns, the one first that went
        // second before; the menu is freed outside the clock.
        auto loadOnce = [&] {
            auto db = std::make_unique<NSCaipDBClass>();
            const auto t0 = Clock::now();
            if (!db->loadDB() || db->m_CaipArray.size() != kDishes) st.SkipWithError("menu did not load");
            load += std::chrono::duration<double>(Clock::now() - t0).count();
            return db;
        };
        auto bareOnce = [&] {
            const auto t0 = Clock::now();
            bareParse(m);
            bare += std::chrono::duration<double>(Clock::now() - t0).count();
        };
        std::unique_ptr<NSCaipDBClass> db;
        if (turn++ % 2 == 0) {
            db = loadOnce();
            bareOnce();
        } else {
            bareOnce();
            db = loadOnce();
        }
        st.PauseTiming();
        db.reset();
        st.ResumeTiming();
    }
    st.counters["vs_bare"] = load / bare;
    memoryCounters(st);
}

// The letters typed one by one, each keystroke a search of its own.
QStringList keystrokes() {
    const QString word = menu().quickCodes[kDishes / 2].toLower();
    QStringList out;
    for (int i = 1; i <= word.size(); ++i) out << word.left(i);
    return out;
}

void BM_SearchKeystroke(benchmark::State& st) {
    menu();
    NSCaipDBClass db(NSServer::dataFolder());
    db.loadDB();
    const QStringList typed = keystrokes();
    qsizetype i = 0, hits = 0;
    const auto start = Clock::now();
    for (auto _ : st) {
        QList<CaipPtr> found;
        hits += db.GetCaipArrayBySQCode(typed[i++ % typed.size()], found);
    }
    const double search = std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(hits);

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
    const auto t0 = Clock::now();
    qsizetype bareHits = 0;
    for (qsizetype n = 0; n < st.iterations(); ++n) {
        const QString q = typed[n % typed.size()].toUpper();
        const std::u16string_view needle(reinterpret_cast<const char16_t*>(q.constData()), size_t(q.size()));
        qsizetype dish = 0;
        for (size_t at = text.find(needle); at != std::u16string_view::npos; at = text.find(needle, at)) {
            while (ends[dish] <= qsizetype(at)) ++dish;
            ++bareHits;
            at = size_t(ends[dish]);
        }
    }
    benchmark::DoNotOptimize(bareHits);
    const double bare = std::chrono::duration<double>(Clock::now() - t0).count();
    st.counters["bare_ms"] = bare * 1e3 / double(st.iterations());
    st.counters["vs_bare"] = search / bare;
}

} // namespace

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN_WITH_PROGRAM_HEAP()
