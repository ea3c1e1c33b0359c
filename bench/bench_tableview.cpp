// Scrolling a 20,000-row list of picture tiles by one screen, beside the
// same tiles of one screen painted bare in a plain view, both in this run.
// BM_ScrollOneScreen moves one screen in kFrames painted frames, as a drag
// or a fling shows it: rows leave and enter a few at a time, the data
// source places its kept tile views into fresh cells, every frame is
// painted. BM_JumpOneScreen moves one screen in a single frame (all rows
// new at once). Each takes turns with the bare paint in one loop, and
// "vs_bare" is the time per painted frame over the bare paint's time per
// frame (the median of the rounds' ratios).
#include "TableView.h"
#include "TableViewCell.h"
#include "Turns.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <memory>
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

// The main loop's turn: the frame is painted, the cells that left go.
void nextFrame() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The baseline: one screen of the same tiles in a plain view, painted again
// at each frame.
struct BareScreen {
    QWidget screen;
    std::vector<std::unique_ptr<QLabel>> tiles = makeTiles(kKeptRows * kTilesPerRow);
    BareScreen() {
        screen.resize(kScreen);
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
    }
    ~BareScreen() {
        for (auto& t : tiles) t->setParent(nullptr);
    }
    int frame() {
        screen.update();
        nextFrame();
        return 0;
    }
};

// The subject: the list, moved on by one screen in `frames` painted frames.
struct ScrollingList {
    Tiles source;
    QWidget screen;
    TableView table{&screen};
    int y = 0, last = 0;
    ScrollingList() {
        screen.resize(kScreen);
        table.setGeometry(QRect(QPoint(), kScreen));
        table.setDataSource(&source);
        screen.show();
        QCoreApplication::processEvents();
        last = table.contentHeight() - kScreen.height();
    }
    ~ScrollingList() { table.setDataSource(nullptr); }
    int oneScreen(int frames) {
        if (y + kScreen.height() > last) y = 0;
        for (int f = 1; f <= frames; ++f) {
            table.setContentOffset(QPoint(0, y + kScreen.height() * f / frames));
            nextFrame();
        }
        y += kScreen.height();
        return frames;
    }
};

// The list and the bare paint take turns (bench/Turns.h): batches of screens
// moved and of bare frames; "vs_bare" compares their times per frame.
void scrollBench(benchmark::State& st, int frames) {
    BareScreen bare;
    ScrollingList list;
    constexpr int kCalls = 20;
    Turns::Rounds r;
    for (auto _ : st) {
        r = Turns::inTurns(int(st.range(0)), kCalls, [&] { return list.oneScreen(frames); },
                           [&] { return bare.frame(); });
        for (size_t i = 0; i < r.subject.size(); ++i) {
            r.subject[i] /= frames;
            r.ratio[i] /= frames;
        }
        st.SetIterationTime(Turns::median(r.subject) * kCalls * frames);
    }
    Turns::report(st, r);
    st.counters["cells_on_screen"] = double(list.table.indexPathsForVisibleRows().size());
}

void BM_ScrollOneScreen(benchmark::State& st) { scrollBench(st, kFrames); }
void BM_JumpOneScreen(benchmark::State& st) { scrollBench(st, 1); }

} // namespace

// Rounds (the argument) of each; "us" and "bare_us" are per painted frame.
BENCHMARK(BM_ScrollOneScreen)->Arg(15)->ArgName("rounds")->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JumpOneScreen)->Arg(15)->ArgName("rounds")->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
