#pragma once
// A large generated menu for the benchmarks: 20,000 dishes in 500 categories
// (100 top-level, 4 below each) and 2,000 tastes and cooking methods, written
// as the protected category, dish and taste files of a data folder. The same
// seed gives the same menu in every run.

#include "DataFile.h"
#include "NSServer.h"

#include <QList>
#include <QStringList>
#include <cstdlib>
#include <random>

namespace benchmenu {

constexpr int kDishes = 20000;
constexpr int kTopCategories = 100;
constexpr int kSubPerTop = 4; // 500 categories in all
constexpr int kTastes = 2000;

struct Written {
    QList<QByteArray> xml; // deciphered texts of the three files
    QStringList quickCodes; // of every dish, in file order
};

inline QString letters(std::mt19937& rng, int n, char16_t first, int span) {
    QString s;
    for (int i = 0; i < n; ++i) s += QChar(char16_t(first + rng() % span));
    return s;
}

// Writes the three files into dataDir, keyed with the terminal identifier
// "null" (which it sets, as the files are read under it).
inline Written write(const QString& dataDir) {
    Written w;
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
        w.quickCodes << code;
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
    NSServer::setMacAdr(QStringLiteral("null"));
    const struct {
        const char* file;
        const char* row;
        const DataFile::Rows& rows;
    } files[] = {{"stCategory.dat", "record", cats}, {"caip.dat", "row", dishes}, {"kouw.dat", "record", tastes}};
    for (const auto& f : files) {
        w.xml << DataFile::build(f.row, f.rows);
        if (!DataFile::write(dataDir + "/" + f.file, f.row, f.rows, QByteArray("null"))) std::abort();
    }
    return w;
}

} // namespace benchmenu
