// Scrolling a 20,000-row list of picture tiles by one screen, beside the
// same tiles of one screen painted bare in a plain view, both in this run.
// BM_ScrollOneScreen moves one screen in kFrames painted frames, as a drag
// or a fling shows it: rows leave and enter a few at a time, the data
// source places its kept tile views into fresh cells, every frame is
// painted. BM_JumpOneScreen moves one screen in a single frame (all rows
// new at once). "vs_bare" is the time per painted frame over the bare
// paint's time per frame.
#include "TableView.h"
#include "TableViewCell.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const QSize kScreen(1024, 748);
const int kRows = 20000;
const int kRowHeight = 100;
const int kTilesPerRow = 8;
const int kFrames = 10;
// Tile views are kept for this many rows and shown again for rows further
// on, as a list screen keeps its pictures' views.
const int kKeptRows = 64;

QPixmap tilePicture(int i) {
    QPixmap pm(112, 88);
    pm.fill(QColor::fromHsv(i * 37 % 360, 140, 220));
    QPainter p(&pm);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, QString::number(i));
    return pm;
}

std::vector<std::unique_ptr<QLabel>> makeTiles(int count) {
    std::vector<std::unique_ptr<QLabel>> tiles;
    for (int i = 0; i < count; ++i) {
        auto l = std::make_unique<QLabel>();
        l->setPixmap(tilePicture(i));
        tiles.push_back(std::move(l));
    }
    return tiles;
}

QRect tileRect(int i) { return QRect(8 + i * 126, 6, 112, 88); }

struct Tiles : TableViewDataSource {
    std::vector<std::unique_ptr<QLabel>> tiles = makeTiles(kKeptRows * kTilesPerRow);
    int numberOfRows(TableView&, int) override { return kRows; }
    int heightForRow(TableView&, const IndexPath&) override { return kRowHeight; }
    std::unique_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& p) override {
        auto cell = std::make_unique<TableViewCell>();
        const int base = (p.row % kKeptRows) * kTilesPerRow;
        for (int i = 0; i < kTilesPerRow; ++i) {
            QLabel* tile = tiles[size_t(base + i)].get();
            cell->placeView(tile);
            tile->setGeometry(tileRect(i));
        }
        return cell;
    }
};

std::map<std::string, double>& timings() {
    static std::map<std::string, double> t;
    return t;
}

// Times the loop; `frames` painted frames per iteration.
template <typename Body>
void timed(benchmark::State& st, const std::string& name, int frames, Body body) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : st) body();
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (st.iterations() == 0) return;
    const double perFrame = ns / double(st.iterations()) / frames;
    timings()[name] = perFrame;
    st.counters["frame_us"] = perFrame / 1e3;
    if (name != "bare" && timings().count("bare") && timings()["bare"] > 0)
        st.counters["vs_bare"] = perFrame / timings()["bare"];
}

// The main loop's turn: the frame is painted, the cells that left go.
void nextFrame() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_BareTilePaint(benchmark::State& st) {
    QWidget screen;
    screen.resize(kScreen);
    auto tiles = makeTiles(kKeptRows * kTilesPerRow);
    // The rows of a screen caught mid-scroll: half a row cut at the top.
    const int rowsOnScreen = kScreen.height() / kRowHeight + 2;
    for (int r = 0; r < rowsOnScreen; ++r)
        for (int i = 0; i < kTilesPerRow; ++i) {
            QLabel* tile = tiles[size_t(r * kTilesPerRow + i)].get();
            tile->setParent(&screen);
            tile->setGeometry(tileRect(i).translated(0, r * kRowHeight - kRowHeight / 2));
        }
    screen.show();
    QCoreApplication::processEvents();
    timed(st, "bare", 1, [&] {
        screen.update();
        nextFrame();
    });
    for (auto& t : tiles) t->setParent(nullptr);
}

void scrollBench(benchmark::State& st, const std::string& name, int frames) {
    Tiles source;
    QWidget screen;
    screen.resize(kScreen);
    TableView table(&screen);
    table.setGeometry(QRect(QPoint(), kScreen));
    table.setDataSource(&source);
    screen.show();
    QCoreApplication::processEvents();
    const int last = table.contentHeight() - kScreen.height();
    int y = 0;
    timed(st, name, frames, [&] {
        if (y + kScreen.height() > last) y = 0;
        for (int f = 1; f <= frames; ++f) {
            table.setContentOffset(QPoint(0, y + kScreen.height() * f / frames));
            nextFrame();
        }
        y += kScreen.height();
    });
    st.counters["cells_on_screen"] = double(table.indexPathsForVisibleRows().size());
    table.setDataSource(nullptr);
}

void BM_ScrollOneScreen(benchmark::State& st) { scrollBench(st, "scroll", kFrames); }
void BM_JumpOneScreen(benchmark::State& st) { scrollBench(st, "jump", 1); }

} // namespace

BENCHMARK(BM_BareTilePaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollOneScreen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JumpOneScreen)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
