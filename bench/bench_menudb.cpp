// The menu database on a large generated menu (20,000 dishes, 500 categories,
// 2,000 tastes and methods) in protected data files: loading it, beside
// libxml2's bare parse of the same deciphered XML; and the quick-code search
// per keystroke, beside the same find over a prebuilt buffer of the same
// texts (the floor: no list of results, no buffer to keep current). Each
// benchmark reports "vs_bare", its time over the baseline's in the same run.
#include "GeneratedMenu.h"
#include "NSCaipDBClass.h"
#include "NSServer.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <string_view>
#include <libxml/parser.h>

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

void BM_LoadMenu(benchmark::State& st) {
    const Menu& m = menu();
    double load = 0, bare = 0;
    for (auto _ : st) {
        const auto t0 = Clock::now();
        NSCaipDBClass db;
        if (!db.loadDB() || db.m_CaipArray.size() != kDishes) st.SkipWithError("menu did not load");
        const auto t1 = Clock::now();
        st.PauseTiming();
        const auto t2 = Clock::now();
        bareParse(m);
        bare += std::chrono::duration<double>(Clock::now() - t2).count();
        load += std::chrono::duration<double>(t1 - t0).count();
        st.ResumeTiming();
    }
    st.counters["vs_bare"] = load / bare;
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
    NSCaipDBClass db;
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
BENCHMARK_MAIN();
