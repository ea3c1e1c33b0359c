// The menu database on a large generated menu (20,000 dishes, 500 categories,
// 2,000 tastes and methods) in protected data files: loading it, beside
// libxml2's bare parse of the same deciphered XML; and the quick-code search
// per keystroke, beside a bare linear scan of the same strings. Each
// benchmark reports "vs_bare", its time over the baseline's in the same run.
#include "DataFile.h"
#include "NSCaipDBClass.h"
#include "NSServer.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <libxml/parser.h>
#include <random>

namespace {

constexpr int kDishes = 20000;
constexpr int kTopCategories = 100;
constexpr int kSubPerTop = 4; // 500 categories in all
constexpr int kTastes = 2000;

struct Menu {
    QTemporaryDir dir;
    QList<QByteArray> xml; // deciphered texts of the three files
    QStringList quickCodes;
};

QString letters(std::mt19937& rng, int n, char16_t first, int span) {
    QString s;
    for (int i = 0; i < n; ++i) s += QChar(char16_t(first + rng() % span));
    return s;
}

Menu& menu() {
    static Menu m = [] {
        Menu m;
        std::mt19937 rng(42);
        DataFile::Rows cats, dishes, tastes;
        QStringList catIds;
        for (int t = 0; t < kTopCategories; ++t) {
            const QString top = QStringLiteral("C%1").arg(t, 3, 10, QLatin1Char('0'));
            cats << QStringList{top, letters(rng, 3, u'\u4e00', 2000), top, QString::number(cats.size())};
            catIds << top;
            for (int s = 0; s < kSubPerTop; ++s) {
                const QString sub = top + QStringLiteral("S%1").arg(s);
                cats << QStringList{sub, letters(rng, 4, u'\u4e00', 2000), top, QString::number(cats.size())};
                catIds << sub;
            }
        }
        const QStringList units{"份", "例", "瓶", "斤", "只", "套"};
        for (int i = 0; i < kDishes; ++i) {
            const QString code = letters(rng, 3 + rng() % 6, u'A', 26);
            m.quickCodes << code;
            dishes << QStringList{QString::number(100000 + i), QStringLiteral("P%1").arg(i), code,
                                  letters(rng, 2 + rng() % 6, u'\u4e00', 3000), "", units[rng() % units.size()],
                                  QString::number(10 + rng() % 300), catIds[rng() % catIds.size()], "0", "1",
                                  "Z1,Z2,", QString::number(rng() % 512), "0,5,", "8", "60", code, ""};
        }
        for (int i = 0; i < kTastes; ++i) {
            const QString id = QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0'));
            const bool category = i % 20 == 0;
            const QString parent = QStringLiteral("K%1").arg(i - i % 20, 4, 10, QLatin1Char('0'));
            tastes << QStringList{id, letters(rng, 2, u'\u4e00', 3000), i % 7 == 3 ? "1" : "0", category ? id : parent};
        }
        NSServer::setDataPath(m.dir.path());
        NSServer::setMacAdr(QStringLiteral("null"));
        const struct {
            const char* file;
            const char* row;
            const DataFile::Rows& rows;
        } files[] = {{"stCategory.dat", "record", cats}, {"caip.dat", "row", dishes}, {"kouw.dat", "record", tastes}};
        for (const auto& f : files) {
            m.xml << DataFile::build(f.row, f.rows);
            if (!DataFile::write(m.dir.path() + "/" + f.file, f.row, f.rows)) std::abort();
        }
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
    NSCaipDBClass db;
    db.loadDB();
    const QStringList typed = keystrokes();
    qsizetype i = 0, hits = 0;
    for (auto _ : st) {
        QList<CaipPtr> found;
        hits += db.GetCaipArrayBySQCode(typed[i++ % typed.size()], found);
    }
    benchmark::DoNotOptimize(hits);

    // The same strings scanned bare: does any of the three hold the upper-cased text.
    QList<QString> strings;
    for (const CaipPtr& c : db.m_CaipArray) strings << c->m_strCXDM << c->m_strName << c->m_strID;
    const auto t0 = Clock::now();
    qsizetype bareHits = 0;
    for (qsizetype n = 0; n < st.iterations(); ++n) {
        const QString q = typed[n % typed.size()].toUpper();
        for (qsizetype s = 0; s < strings.size(); s += 3)
            if (strings[s].contains(q) || strings[s + 1].contains(q) || strings[s + 2].contains(q)) ++bareHits;
    }
    benchmark::DoNotOptimize(bareHits);
    const double bare = std::chrono::duration<double>(Clock::now() - t0).count();
    st.counters["bare_ms"] = bare * 1e3 / double(st.iterations());
}

} // namespace

BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
