/*
 * Tests a table that asks a data source for sections, rows, heights and cells and shows them in a
 * scrolling viewport. Source serves plain rows and records the requests, selections and commits it
 * receives; TableFixture puts it behind a table in a window. The tests fill the source, show the
 * window, drive the table by calls or synthetic mouse input, and compare geometry, offsets and the
 * recorded calls. Gallery is a second source, with pictures and header views, used for
 * screenshots. Tests that watch a fade turn the Animator's instant mode off and set it on again
 * afterwards.
 */
#include "Animator.h"
#include "PlatformFont.h"
#include "PlatformTestUtil.h"
#include "TableView.h"
#include "TableViewCell.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// Rows of given heights per section; records what the table asks.
struct Source : TableViewDataSource {
    // The outer index is the section and the inner one the row; the vector sizes double as the
    // section and row counts given to the table.
    std::vector<std::vector<int>> heights;
    std::vector<int> headerHeights; // empty: automatic
    std::vector<QString> titles;
    bool placeTiles = false;
    std::map<IndexPath, std::unique_ptr<QLabel>> tiles; // views the source keeps
    std::vector<IndexPath> asked, selected, committed;
    std::set<IndexPath> deletable;
    std::function<void(TableView&)> onCommit;

    int numberOfSections(TableView&) override { return int(heights.size()); }
    int numberOfRows(TableView&, int s) override { return int(heights[size_t(s)].size()); }
    int heightForRow(TableView&, const IndexPath& p) override { return heights[size_t(p.section)][size_t(p.row)]; }
    int heightForHeader(TableView& t, int s) override {
        // Sections past the end of the list take the base class's height, so a test need list only
        // the leading sections.
        return size_t(s) < headerHeights.size() ? headerHeights[size_t(s)] : TableViewDataSource::heightForHeader(t, s);
    }
    QString titleForHeader(TableView&, int s) override {
        return size_t(s) < titles.size() ? titles[size_t(s)] : QString();
    }
    std::unique_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& p) override {
        // Kept in the order of asking and with repeats, so a test can tell which rows were
        // requested and whether one was requested twice.
        asked.push_back(p);
        auto cell = std::make_unique<TableViewCell>();
        cell->textLabel()->setText(QStringLiteral("row %1.%2").arg(p.section).arg(p.row));
        if (placeTiles) {
            // The label is made at the first request for a row and reused later, so a new cell for
            // that row gets the same object. The map keeps ownership; the cell is handed a bare
            // pointer.
            auto& tile = tiles[p];
            if (!tile) tile = std::make_unique<QLabel>(QStringLiteral("tile %1").arg(p.row));
            cell->placeView(tile.get());
        }
        return cell;
    }
    void didSelectRow(TableView&, const IndexPath& p) override { selected.push_back(p); }
    EditingStyle editingStyleForRow(TableView&, const IndexPath& p) override {
        return deletable.count(p) ? EditingStyle::Delete : EditingStyle::None;
    }
    void commitEditing(TableView& t, EditingStyle style, const IndexPath& p) override {
        if (style == EditingStyle::Delete) committed.push_back(p);
        // Runs inside the table's own call, so a test can change the rows and reload the table
        // while the commit is still under way.
        if (onCommit) onCommit(t);
    }
};

// A window with one table of the same size. Fill the source before show(), which hands it to the
// table; after a later change to the source, tell the table with a reload.
struct TableFixture {
    QWidget top;
    TableView* table;
    Source source;
    explicit TableFixture(QSize size = {300, 400}) {
        top.resize(size);
        table = new TableView(&top);
        table->setObjectName(QStringLiteral("table"));
        table->setGeometry(QRect(QPoint(), size));
        // Without a scroll bar the rows keep the full width, and the expected rectangles are 300
        // wide.
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    void show() {
        table->setDataSource(&source);
        top.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&top));
    }
    // The viewport point of a content point.
    QPoint onScreen(QPoint content) const { return content - table->contentOffset(); }
    void settle() {
        // Lets the event loop run, then delivers pending deleteLater() deletions, so widgets
        // released that way are really gone before a test counts children or looks at a QPointer.
        QTest::qWait(1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST(TableView, MixedHeightsGiveRowsRectanglesAndScrollPositions) {
    TableFixture f;
    // Section 0: a 30-point header view height, section 1 a title header.
    f.source.heights = {{35, 280, 100}, {44, 120, 60, 200, 90}};
    f.source.headerHeights = {30};
    f.source.titles = {QString(), QStringLiteral("Second")};
    f.show();
    TableView& t = *f.table;
    // Section 0: header 0..29, rows at 30, 65, 345; section 1: header 445..466, rows from 467.
    EXPECT_EQ(t.rectForRow({0, 0}), QRect(0, 30, 300, 35));
    EXPECT_EQ(t.rectForRow({0, 2}), QRect(0, 345, 300, 100));
    EXPECT_EQ(t.rectForHeader(1), QRect(0, 445, 300, 22));
    EXPECT_EQ(t.rectForRow({1, 0}), QRect(0, 467, 300, 44));
    EXPECT_EQ(t.rectForRow({1, 3}), QRect(0, 691, 300, 200));
    EXPECT_EQ(t.contentHeight(), 981);
    // Section 1 has rows 0 to 4; a row past the end gives a null rectangle.
    EXPECT_TRUE(t.rectForRow({1, 5}).isNull());

    struct At {
        QPoint p;
        IndexPath expected;
    };
    // Pairs around the edges: a row owns its first pixel and not the one after its last, so y 64
    // is row 0.0 and y 65 is row 0.1. Headers, the space below 980 and points left or right of the
    // 300 width give an invalid path.
    const At points[] = {
        {{10, 0}, {}},        {{10, 29}, {}},        {{10, 30}, {0, 0}},    {{10, 64}, {0, 0}},
        {{10, 65}, {0, 1}},   {{299, 344}, {0, 1}},  {{10, 444}, {0, 2}},   {{10, 450}, {}},
        {{10, 467}, {1, 0}},  {{10, 700}, {1, 3}},   {{10, 980}, {1, 4}},   {{10, 981}, {}},
        {{-1, 100}, {}},      {{300, 100}, {}},
    };
    for (const At& a : points)
        EXPECT_EQ(t.indexPathForRow(a.p), a.expected) << a.p.x() << "," << a.p.y();

    using P = TableView::ScrollPosition;
    struct Scroll {
        IndexPath row;
        P position;
        int offset;
    };
    // Order matters: the None cases start from the offset the case before left. Top of 1.3 would
    // be 691, but the limit is 981 - 400 = 581. Its Bottom is 691 + 200 - 400 = 491. Middle of 0.1
    // puts the row's centre, 65 + 140 = 205, at 200, giving 5. Row 1.1 ends at 631, so None moves
    // to 631 - 400 = 231.
    const Scroll scrolls[] = {
        {{0, 2}, P::Top, 345},    {{1, 3}, P::Top, 581},  // the last screenful: clamped
        {{1, 3}, P::Bottom, 491}, {{0, 1}, P::Middle, 5}, {{0, 0}, P::Top, 30},
        {{1, 1}, P::None, 231},  // below the screen: its bottom at the bottom
        {{0, 1}, P::None, 65},   // above: its top at the top
        {{0, 1}, P::None, 65},   // already on screen: stays
    };
    for (const Scroll& s : scrolls) {
        t.scrollToRow(s.row, s.position);
        EXPECT_EQ(t.contentOffset().y(), s.offset) << s.row.section << "." << s.row.row;
        // The cell on screen sits where its rectangle says.
        if (TableViewCell* cell = t.cellForRow(s.row)) {
            // Cells are placed in viewport coordinates: row 1.3 begins at 691, so at offset 491
            // its cell is at y 200.
            EXPECT_EQ(cell->y(), t.rectForRow(s.row).y() - s.offset);
        }
    }
    t.setContentOffset({0, 5000});
    EXPECT_EQ(t.contentOffset().y(), 981 - 400);
    t.setContentOffset({0, -10});
    EXPECT_EQ(t.contentOffset().y(), 0);
}

TEST(TableView, TwentyThousandRowsAskOnlyForAScreenful) {
    TableFixture f;
    f.source.heights = {std::vector<int>(20000, 50)};
    f.show();
    EXPECT_EQ(f.source.asked.size(), 8u); // 400 / 50
    f.source.asked.clear();
    f.table->scrollToRow({0, 10000}, TableView::ScrollPosition::Top);
    ASSERT_EQ(f.source.asked.size(), 8u);
    // Row 10000 begins at 10000 * 50 = 500000, and the 400 below it hold rows 10000 to 10007. None
    // of the rows jumped over may be asked for.
    EXPECT_EQ(f.source.asked.front(), (IndexPath{0, 10000}));
    EXPECT_EQ(f.source.asked.back(), (IndexPath{0, 10007}));
    f.settle();
    // Counted after settling, so the eight cells of the first screen must have been deleted and
    // not merely hidden.
    EXPECT_EQ(f.table->viewport()->findChildren<TableViewCell*>().size(), 8);
    // Half a row on: one more row shows, nothing else is asked again.
    f.source.asked.clear();
    f.table->setContentOffset(f.table->contentOffset() + QPoint(0, 25));
    // The screen now covers 500025 to 500425. Row 10000 still shows its lower half and row 10008
    // begins at 500400, so nine rows are visible and just one is new.
    EXPECT_EQ(f.source.asked, (std::vector<IndexPath>{{0, 10008}}));
}

TEST(TableView, PlacedViewsOutliveTheirCellsAndShowAgain) {
    TableFixture f;
    f.source.heights = {std::vector<int>(40, 100)};
    f.source.placeTiles = true;
    f.show();
    // A QPointer turns null when its object is destroyed, so the later checks of it prove that the
    // label survived.
    QPointer<QLabel> tile = f.source.tiles.at({0, 1}).get();
    TableViewCell* cell = f.table->cellForRow({0, 1});
    ASSERT_TRUE(cell);
    EXPECT_EQ(tile->parentWidget(), cell->contentView());

    f.table->reloadData();
    f.settle();
    ASSERT_TRUE(tile);
    EXPECT_EQ(f.source.tiles.at({0, 1}).get(), tile.data());
    TableViewCell* again = f.table->cellForRow({0, 1});
    ASSERT_TRUE(again);
    EXPECT_EQ(tile->parentWidget(), again->contentView()); // the same object, shown again
    EXPECT_TRUE(tile->isVisible());

    // Scrolled away: out of any cell, hidden, alive; back: shown again.
    f.table->scrollToRow({0, 30}, TableView::ScrollPosition::Top);
    f.settle();
    ASSERT_TRUE(tile);
    // Inside a cell the label's parent is the content view, so the parent's parent is examined
    // here. The label still has a parent at this point; it is just not a cell's.
    EXPECT_FALSE(qobject_cast<TableViewCell*>(tile->parentWidget()->parentWidget()));
    EXPECT_FALSE(tile->isVisible());
    f.table->setContentOffset({0, 0});
    EXPECT_EQ(tile->parentWidget(), f.table->cellForRow({0, 1})->contentView());

    // A view given a home goes back there when its cell goes.
    QWidget home;
    // Declared after home and so destroyed before it; otherwise home, as its parent, would try to
    // delete a label that lives on the stack.
    QLabel homed(QStringLiteral("homed"));
    f.table->cellForRow({0, 2})->placeView(&homed, &home);
    f.table->reloadData();
    EXPECT_EQ(homed.parentWidget(), &home);
    // home is never shown, so isVisible() would be false in either case; isHidden() reports the
    // label's own state.
    EXPECT_TRUE(homed.isHidden());

    // The table going away leaves the source's views alive.
    delete f.table;
    f.table = nullptr;
    ASSERT_TRUE(tile);
    // Qt deletes a widget's children along with it, so the label must have been taken out of the
    // table before the table was destroyed.
    EXPECT_EQ(tile->parentWidget(), nullptr);
}

TEST(TableView, TapSelectsAndDeselectFades) {
    TableFixture f;
    f.source.heights = {{60, 60, 60}};
    f.show();
    // Rows are 60 high, so y 90 falls in row 1, which covers 60 to 119.
    platformtest::click(f.table->viewport(), {50, 90});
    EXPECT_EQ(f.source.selected, (std::vector<IndexPath>{{0, 1}}));
    EXPECT_EQ(f.table->indexPathForSelectedRow(), (IndexPath{0, 1}));
    TableViewCell* cell = f.table->cellForRow({0, 1});
    // The row is selected even though its style shows nothing; the style decides the look and not
    // the state.
    EXPECT_EQ(cell->selectionStyle(), TableViewCell::SelectionStyle::None); // no highlight unless asked
    cell->setSelectionStyle(TableViewCell::SelectionStyle::Blue);
    EXPECT_TRUE(cell->isSelected());

    // With instant mode on there would be no half-faded state to observe.
    Animator::setInstant(false);
    f.table->deselectRow({0, 1}, true);
    // The selected state drops at once while the highlight runs on behind it, so the two are
    // checked separately.
    EXPECT_FALSE(cell->isSelected());
    EXPECT_GT(cell->highlight(), 0.5); // still fading
    EXPECT_TRUE(platformtest::waitFor([&] { return cell->highlight() == 0.0; }, 60000));
    // The setting belongs to no single table and would carry over into later tests.
    Animator::setInstant(true);
    EXPECT_FALSE(f.table->indexPathForSelectedRow().isValid());
}

TEST(TableView, DraggingScrollsWithoutSelecting) {
    TableFixture f;
    f.source.heights = {std::vector<int>(100, 50)};
    f.show();
    platformtest::drag(f.table->viewport(), {150, 350}, {150, 100}, 12, 10);
    // Asks for more than 100 although the drag covers 250, so the test does not depend on the
    // exact distance, and waits because the offset may still be changing when the drag returns.
    EXPECT_TRUE(platformtest::waitFor([&] { return f.table->contentOffset().y() > 100; }, 60000))
        << f.table->contentOffset().y();
    EXPECT_TRUE(f.source.selected.empty());
}

TEST(TableView, SwipeOffersDeleteOnlyWhereTheStyleSaysAndCommitsOnce) {
    TableFixture f;
    f.source.heights = {{60, 60, 60, 60}};
    f.source.deletable = {{0, 0}, {0, 2}};
    // The source drops the row and reloads from its commit, as lists do.
    f.source.onCommit = [&f](TableView& t) {
        // The rows are equally high, so dropping the last one leaves the same picture as dropping
        // the first. Four rows become three.
        f.source.heights[0].pop_back();
        t.reloadData();
    };
    f.show();
    auto deleteButton = [&](IndexPath p) -> QPushButton* {
        // The cell is looked up anew each time, since a reload replaces cells. A row without a
        // cell, a cell without the button and a hidden button all count as no button.
        TableViewCell* cell = f.table->cellForRow(p);
        auto* b = cell ? cell->findChild<QPushButton*>(QStringLiteral("deleteButton")) : nullptr;
        return b && b->isVisible() ? b : nullptr;
    };
    // Row 1 may not be deleted: a swipe offers nothing.
    platformtest::drag(f.table->viewport(), {250, 90}, {150, 92});
    // The drag at y 90 was in row 1, which is missing from the deletable set.
    EXPECT_FALSE(f.table->editingRow().isValid());
    EXPECT_FALSE(deleteButton({0, 1}));
    // Row 2 may: its delete button shows, a tap elsewhere puts it away.
    platformtest::drag(f.table->viewport(), {250, 150}, {150, 152});
    EXPECT_EQ(f.table->editingRow(), (IndexPath{0, 2}));
    ASSERT_TRUE(deleteButton({0, 2}));
    // y 30 lies in row 0, a row that could be selected; the tap must be used up by closing the
    // button of row 2.
    platformtest::click(f.table->viewport(), {50, 30});
    EXPECT_FALSE(deleteButton({0, 2}));
    EXPECT_TRUE(f.source.selected.empty()) << "the tap only put the button away";
    // A swipe the other way offers it again; pressing it commits once.
    platformtest::drag(f.table->viewport(), {100, 30}, {200, 28});
    QPushButton* button = deleteButton({0, 0});
    ASSERT_TRUE(button);
    EXPECT_EQ(button->objectName(), QStringLiteral("deleteButton"));
    const QPoint at = button->rect().center();
    // The click leads to commitEditing, whose callback reloads the table, so the cell and this
    // button may be replaced during the click. The pointer is not used after this line.
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
    EXPECT_EQ(f.source.committed, (std::vector<IndexPath>{{0, 0}}));
    f.settle();
    EXPECT_EQ(f.table->numberOfRows(0), 3);
    EXPECT_FALSE(f.table->editingRow().isValid());
    // Row 0 is still in the deletable set after the reload, so the missing button shows that the
    // editing state itself was cleared.
    EXPECT_FALSE(deleteButton({0, 0}));
    EXPECT_EQ(f.source.committed.size(), 1u);
}

TEST(TableView, ReloadingOneSectionAsksOnlyItsRowsAgainAndFades) {
    TableFixture f;
    f.source.heights = {{50, 50}, {50, 50, 50}};
    f.source.titles = {QStringLiteral("One"), QStringLiteral("Two")};
    f.show();
    // Kept to compare addresses: the cell of the section left alone must be the same object after
    // the reload.
    TableViewCell* keep = f.table->cellForRow({0, 1});
    f.source.asked.clear();
    // The table does not hear of the new row until reloadSection() asks for the section again.
    f.source.heights[1].push_back(50);
    Animator::setInstant(false);
    f.table->reloadSection(1, TableView::RowAnimation::Fade);
    EXPECT_EQ(f.table->cellForRow({0, 1}), keep);
    // Two 22-point headers and six rows of 50 come to 344, which fits in 400. The whole of section
    // 1 is therefore on screen and each of its rows is asked for once, the new one included.
    EXPECT_EQ(f.source.asked, (std::vector<IndexPath>{{1, 0}, {1, 1}, {1, 2}, {1, 3}}));
    EXPECT_EQ(f.table->numberOfRows(1), 4);
    // The old rows' picture fades away over the new ones, then goes.
    auto fading = [&] {
        // Looking at direct children leaves out the labels inside cells, and the pixmap test
        // leaves out labels that carry just text.
        for (QLabel* l : f.table->viewport()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (!l->pixmap().isNull()) return true;
        return false;
    };
    EXPECT_TRUE(fading());
    EXPECT_TRUE(platformtest::waitFor([&] { return !fading(); }, 60000));
    Animator::setInstant(true);
}

namespace {

// Sections of picture tiles under header views, as a list screen shows them.
struct Gallery : TableViewDataSource {
    // The source owns the pictures and lends them to cells, so they must outlive the table's use
    // of them.
    std::vector<std::unique_ptr<QLabel>> pictures;
    Gallery() {
        for (int i = 0; i < 12; ++i) {
            QPixmap pm(92, 92);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            QLinearGradient g(0, 0, 92, 92);
            // Hues are 30 degrees apart, so the twelve pictures go once round the colour circle.
            // The modulo matters in the next line: picture 11 gives 330 + 40, which wraps to 10.
            g.setColorAt(0, QColor::fromHsv(i * 30 % 360, 120, 240));
            g.setColorAt(1, QColor::fromHsv((i * 30 + 40) % 360, 200, 170));
            p.setBrush(g);
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(QRectF(2, 2, 88, 88), 12, 12);
            p.setPen(Qt::white);
            p.setFont(PlatformFont::boldSystem(29)); // the program's face, as on its screens
            p.drawText(QRectF(0, 0, 92, 92), Qt::AlignCenter, QString::number(i + 1));
            // Painting has to end before the pixmap is handed to the label, because the painter
            // would otherwise still be active on it.
            p.end();
            auto label = std::make_unique<QLabel>();
            label->setPixmap(pm);
            pictures.push_back(std::move(label));
        }
    }
    int numberOfSections(TableView&) override { return 3; }
    // Tiles stand 100 apart with 20 kept for the margins: a viewport 1024 wide takes 10 and one
    // 768 wide takes 7. The minimum of 1 keeps a very narrow viewport from causing a division by
    // zero in numberOfRows().
    static int perRow(TableView& t) { return qMax(1, (t.viewport()->width() - 20) / 100); }
    int numberOfRows(TableView& t, int s) override {
        // Rounds up so that a part-filled last row counts: 12 pictures at 10 per row give (12 + 9)
        // / 10 = 2 rows.
        return s == 1 ? 6 : s == 0 ? (int(pictures.size()) + perRow(t) - 1) / perRow(t) : 3;
    }
    EditingStyle editingStyleForRow(TableView&, const IndexPath& p) override {
        return p.section == 1 ? EditingStyle::Delete : EditingStyle::None;
    }
    // A picture row is the 92 of the tile plus 9 above and 9 below. The other rows alternate
    // between 44 and 70 to give mixed heights.
    int heightForRow(TableView&, const IndexPath& p) override { return p.section == 0 ? 110 : (p.row % 2 ? 70 : 44); }
    int heightForHeader(TableView&, int s) override { return s == 2 ? kAutomaticHeight : 36; }
    QString titleForHeader(TableView&, int s) override { return s == 2 ? QStringLiteral("Plain title") : QString(); }
    std::unique_ptr<QWidget> viewForHeader(TableView&, int s) override {
        // Section 2 has no view of its own and supplies a title and the automatic height instead,
        // so the screenshot shows both kinds of header.
        if (s == 2) return nullptr;
        auto h = std::make_unique<QLabel>(QStringLiteral("   Section %1").arg(s + 1));
        h->setStyleSheet(QStringLiteral("QLabel { background: #2d4f6c; color: white; font-size: 17px;"
                                        " font-weight: bold; }"));
        return h;
    }
    std::unique_ptr<TableViewCell> cellForRow(TableView& t, const IndexPath& p) override {
        auto cell = std::make_unique<TableViewCell>();
        if (p.section == 0) {
            const int n = perRow(t);
            // The second condition ends the last row early: at 10 per row, row 1 holds just
            // pictures 10 and 11.
            for (int i = 0; i < n && p.row * n + i < int(pictures.size()); ++i) {
                QLabel* pic = pictures[size_t(p.row * n + i)].get();
                cell->placeView(pic);
                // Set after placing, since a child's geometry is relative to its parent and the
                // parent is now inside the cell.
                pic->setGeometry(10 + i * 100, 9, 92, 92);
            }
        } else {
            cell->textLabel()->setText(QStringLiteral("Row %1 of section %2").arg(p.row + 1).arg(p.section + 1));
        }
        return cell;
    }
};

} // namespace

TEST(TableView, ScreenshotOfSections) {
    // The wide size and the tall one give different numbers of pictures per row, and the
    // screenshot's name follows from which side is longer.
    for (const QSize size : {QSize(1024, 748), QSize(768, 1004)}) {
        Gallery gallery;
        QWidget top;
        top.resize(size);
        top.setObjectName(QStringLiteral("screen"));
        top.setStyleSheet(QStringLiteral("#screen { background: #eef1f5; }"));
        TableView table(&top);
        table.setGeometry(QRect(QPoint(), size));
        table.setDataSource(&gallery);
        top.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
        table.reloadData(); // the pictures per row follow the width
        table.selectRow({1, 2});
        // The row must have a cell on screen before its style can be set; this stops the test
        // instead of following a null pointer.
        ASSERT_TRUE(table.cellForRow({1, 2}));
        table.cellForRow({1, 2})->setSelectionStyle(TableViewCell::SelectionStyle::Gray);
        // Section 1 is the one whose editing style is Delete, and row 3 is next to the selected
        // row, so one picture shows both states.
        table.beginSwipeDelete({1, 3});
        platformtest::shot(&top, QStringLiteral("tableview-sections-%1")
                                     .arg(size.width() > size.height() ? QStringLiteral("landscape")
                                                                       : QStringLiteral("portrait")));
        // Takes the gallery away from the table while both still exist. The table is then
        // destroyed first and the gallery last, by order of declaration.
        table.setDataSource(nullptr);
    }
}

TEST(TableView, InsetsAddRoomAtBothEndsAndPlaceRowsBetweenThem) {
    TableFixture f;
    f.source.heights = {std::vector<int>(10, 50)}; // 500 of rows in 400
    f.show();
    // QMargins takes left, top, right, bottom: 150 above the rows and 200 below. Offsets may then
    // run from -150 to 500 + 200 - 400 = 300.
    f.table->setContentInsets(QMargins(0, 150, 0, 200));
    f.table->setContentOffset(QPoint(0, -1000));
    EXPECT_EQ(f.table->contentOffset().y(), -150);
    ASSERT_TRUE(f.table->cellForRow(IndexPath{0, 0}));
    EXPECT_EQ(f.table->cellForRow(IndexPath{0, 0})->y(), 150) << "the first row below the top inset";
    f.table->setContentOffset(QPoint(0, 5000));
    EXPECT_EQ(f.table->contentOffset().y(), 500 + 200 - 400);

    // The bottom position ends a row where the bottom inset begins.
    f.table->scrollToRow(IndexPath{0, 4}, TableView::ScrollPosition::Bottom);
    // The bottom inset begins at 400 - 200 = 200 on screen, and row 4 ends at 250 in the content.
    EXPECT_EQ(f.table->contentOffset().y(), 250 - 200);
    f.table->scrollToRow(IndexPath{0, 4}, TableView::ScrollPosition::Top);
    // Row 4 begins at 200 and goes to 150 on screen. The offset is 50 again because the insets
    // leave a band of 400 - 150 - 200 = 50, exactly one row high.
    EXPECT_EQ(f.table->contentOffset().y(), 200 - 150);
    f.table->shiftContentOffset(-30);
    EXPECT_EQ(f.table->contentOffset().y(), 20);
    // Insets do not shift content coordinates: 20 of offset plus 160 on screen is 180, inside row
    // 3, which covers 150 to 199.
    EXPECT_EQ(f.table->indexPathForRow(QPoint(10, 20 + 160)), (IndexPath{0, 3}));

    // Moves from code are no drags.
    int drags = 0;
    QObject::connect(f.table, &TableView::dragBegan, [&] { ++drags; });
    f.table->setContentOffset(QPoint(0, 100), true);
    EXPECT_EQ(drags, 0);
}
