// The value picker driven as a person would: dragged, released, tapped, and
// turned from code, with what it tells its delegate.

#include "ImageView.h"
#include "ScrollView.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "VynValueSelectorView.h"
#include "VynValueSelectorViewDataSource.h"
#include "VynValueSelectorViewDelegate.h"

#include "Animator.h"
#include "ViewProps.h"

#include <QLabel>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Values of 112 points in a picker of 80 x 600 with the band in the middle.
struct Client : VynValueSelectorViewDataSource, VynValueSelectorViewDelegate {
    int count = 10;
    // Reports pile up in the order they come, so a test can check how many there were as well as
    // which value came last.
    QList<int> told;
    int numberOfRowsInSelector(VynValueSelectorView&) override { return count; }
    // The index is a value, not a row: with ten values, row 13 gets the label "3". The object name
    // is what the tests look the label up by.
    std::unique_ptr<QWidget> viewForRowAtIndex(VynValueSelectorView&, int index) override {
        auto label = std::make_unique<QLabel>(QString::number(index));
        label->setObjectName(QStringLiteral("value"));
        label->setGeometry(0, 0, 80, 112);
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
    // One row tall and centred, 300 - 56 = 244 down to 356 in a view of 600, so a settled row
    // fills the band exactly.
    QRect rectForSelectionInSelector(VynValueSelectorView& s) override { return QRect(0, s.height() / 2 - 56, 80, 112); }
    int rowHeightInSelector(VynValueSelectorView&) override { return 112; }
    int rowWidthInSelector(VynValueSelectorView&) override { return 80; }
    void didSelectRowAtIndex(VynValueSelectorView&, int index) override { told << index; }
};

class ValueSelector : public testing::Test {
protected:
    // Instant animation is a static switch shared by the whole test program, hence the reset in
    // TearDown.
    void SetUp() override { Animator::setInstant(true); }
    void TearDown() override { Animator::setInstant(false); }

    // All pickers of a test share the one client, so a second make() changes the count the first
    // picker would read too. The count and the data source have to be in place before loadData().
    // Showing the view gives it the native window that drag() sends its events to.
    std::unique_ptr<VynValueSelectorView> make(int count, bool transparent = true) {
        client.count = count;
        auto v = std::make_unique<VynValueSelectorView>(QRect(0, 0, 80, 600));
        v->setDataSource(&client);
        v->setDelegate(&client);
        v->setShouldBeTransparent(transparent);
        v->loadData();
        v->show();
        QCoreApplication::processEvents();
        return v;
    }
    // The value whose row fills the band now; -1 when none does.
    static int inBand(VynValueSelectorView& v) {
        // The band's top edge in list coordinates: offset 1212 + 244 = 1456 = 13 * 112, so row 13
        // fills the band and ten values give 3. A remainder means the band straddles two rows.
        const int top = v.offset() + v.selectionRect().y();
        if (top % 112 != 0) return -1;
        return v.layout().valueOfRow(top / 112);
    }
    // A negative dy moves the pointer up and the list forward. Multiplying before dividing by 10
    // makes the last step land on dy exactly, so the release adds no movement of its own.
    static void drag(VynValueSelectorView& v, int dy) {
        QWindow* window = v.window()->windowHandle();
        const QPoint a(40, 300);
        QTest::mousePress(window, Qt::LeftButton, {}, a);
        for (int i = 1; i <= 10; ++i) {
            QTest::qWait(30);
            QTest::mouseMove(window, a + QPoint(0, dy * i / 10));
        }
        // Held still before the release: no glide.
        QTest::qWait(400);
        QTest::mouseRelease(window, Qt::LeftButton, {}, a + QPoint(0, dy));
        QCoreApplication::processEvents();
    }

    Client client;
};

} // namespace

TEST_F(ValueSelector, TheListTheBandAndItsInsets) {
    auto v = make(10);
    TableView* table = v->contentTableView();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->numberOfRows(0), 20);
    EXPECT_EQ(v->selectionRect(), QRect(0, 244, 80, 112));
    auto* band = v->findChild<ImageView*>(QStringLiteral("selectorRect"));
    ASSERT_TRUE(band);
    EXPECT_EQ(band->geometry(), QRect(0, 244, 80, 112));
    EXPECT_TRUE(band->hasImage());
    EXPECT_DOUBLE_EQ(ViewProps::alpha(band), 0.5);
    // 244 points lie above the band and 600 - 356 = 244 below it; these margins let the first and
    // last rows reach it.
    EXPECT_EQ(table->contentInsets(), QMargins(0, 244, 0, 244));

    // Row 13 shows value 3.
    v->scrollToUseRow(13);
    TableViewCell* cell = table->cellForRow(IndexPath{0, 13});
    ASSERT_TRUE(cell);
    auto* label = cell->findChild<QLabel*>(QStringLiteral("value"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), QStringLiteral("3"));
    EXPECT_EQ(inBand(*v), 3);

    // Four values are shown once; the first and the last reach the band.
    auto once = make(4);
    EXPECT_EQ(once->contentTableView()->numberOfRows(0), 4);
    once->scrollToUseRow(0);
    EXPECT_EQ(once->offset(), -244);
    EXPECT_EQ(inBand(*once), 0);
    once->scrollToUseRow(3);
    // Row 3 ends at 4 * 112 = 448, and 448 less the band's lower edge of 356 is 92.
    EXPECT_EQ(once->offset(), 92);
    EXPECT_EQ(inBand(*once), 3);
    once->setOffset(-1000);
    EXPECT_EQ(once->offset(), -244) << "it stops at its ends";
    once->scrollToUseRow(4);
    EXPECT_EQ(once->offset(), -244) << "a row it does not hold leaves it where it is";
}

TEST_F(ValueSelector, AnEndlessListJumpsOneCopyNearItsEndsAndSettles) {
    struct Case {
        int values, offset, settled;
    };
    // First case traced: 50 is under 100, so it jumps to 1170; the band then starts at 1414,
    // covering 42 points of row 12 and 70 of row 13, and row 13 settles at 1456 - 244 = 1212.
    const Case cases[] = {
        {10, 50, 1212},   // 50 + 1120, then the row covering most of the band
        {6, 50, 764},     // 722, once
        {6, 1400, 764},   // 728, once
        {10, 1800, 652},  // 680
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.values << " values at " << c.offset);
        auto v = make(c.values);
        int scrolls = 0;
        // The count lives in this pass only: so does the connection.
        QObject counting;
        // The context object is destroyed before the counter, while the picker outlives both, so
        // no late signal can write to a counter that is gone.
        QObject::connect(v->contentTableView(), &TableView::scrolled, &counting, [&] { ++scrolls; });
        v->setOffset(c.offset);
        EXPECT_EQ(v->offset(), c.settled);
        EXPECT_EQ(v->layout().wrapShift(v->offset()), 0);
        EXPECT_LE(scrolls, 3) << "the move, one jump and the settling";
        EXPECT_GE(inBand(*v), 0);
    }
}

TEST_F(ValueSelector, SettlingTellsTheValueUnlessTheListWasTurnedFromCode) {
    auto v = make(10);
    // Band 244..356 covered 60 / 52 by values 2 and 3 (rows 2 and 3 meet at 336).
    v->setOffset(336 - 60 - 244 + 1120);
    // Cleared after setOffset, so that nothing told by the move itself passes for the report of
    // the settling. The added 1120 is one copy: it shows the same values but keeps the offset,
    // 1152 here, clear of the jump below 100.
    client.told.clear();
    v->scrollToTheSelectedCell();
    EXPECT_EQ(client.told, QList<int>{2});
    EXPECT_EQ(inBand(*v), 2);
    v->setOffset(336 - 56 - 244 + 1120);
    client.told.clear();
    v->scrollToTheSelectedCell();
    EXPECT_EQ(client.told, QList<int>{3}) << "a tie goes to the later";

    client.told.clear();
    v->scrollToUseRow(15);
    // Turning from code switches canSc off. The next settling stays silent and switches it on
    // again, so just one report is held back.
    EXPECT_FALSE(v->canSc());
    v->scrollToTheSelectedCell();
    EXPECT_TRUE(client.told.isEmpty());
    EXPECT_TRUE(v->canSc());
    EXPECT_EQ(inBand(*v), 5);

    // A drag reports where it comes to rest.
    v->scrollToUseRow(15);
    // 150 points are more than one row, enough to leave value 5. The drag begins with canSc off,
    // yet its resting value must still be told.
    drag(*v, -150);
    (void)QTest::qWaitFor([&] { return !client.told.isEmpty(); }, 60000); // the next check says what came
    ASSERT_FALSE(client.told.isEmpty());
    EXPECT_EQ(client.told.last(), inBand(*v));
    EXPECT_NE(client.told.last(), 5);

    // With no values there is no row to settle on, so there is nothing to tell.
    auto empty = make(0);
    client.told.clear();
    empty->scrollToTheSelectedCell();
    EXPECT_TRUE(client.told.isEmpty());
    EXPECT_EQ(empty->contentTableView()->numberOfRows(0), 0);
}

TEST_F(ValueSelector, ATapTurnsTheValueIntoTheBandAndTellsItAtOnce) {
    auto v = make(10);
    v->scrollToUseRow(12); // value 2 in the band; canSc is NO
    TableView* table = v->contentTableView();
    // The row below the band: value 3.
    TableViewCell* cell = table->cellForRow(IndexPath{0, 13});
    ASSERT_TRUE(cell);
    client.told.clear();
    QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(40, 50));
    QCoreApplication::processEvents();
    // Told exactly once, although canSc was off when the tap came: only settling is silenced by
    // it.
    EXPECT_EQ(client.told, QList<int>{3});
    EXPECT_EQ(inBand(*v), 3);
}

TEST_F(ValueSelector, DragsAndFlicksPastTheJumpReportWhereTheyComeToRest) {
    for (const bool flick : {false, true}) {
        SCOPED_TRACE(flick ? "flick" : "drag");
        auto v = make(10);
        v->scrollToUseRow(15); // 1436: 104 points before the jump near the bottom
        client.told.clear();
        QWindow* window = v->window()->windowHandle();
        const QPoint a(40, 500);
        const int steps = flick ? 4 : 10;
        QTest::mousePress(window, Qt::LeftButton, {}, a);
        // Either way 300 points, from y 500 to 200: four quick steps of 75 for the flick, ten
        // slower ones of 30 for the drag.
        for (int i = 1; i <= steps; ++i) {
            QTest::qWait(flick ? 10 : 30);
            QTest::mouseMove(window, a + QPoint(0, -300 * i / steps));
        }
        // Holding still lets the drag end without a glide; the flick is released while moving.
        if (!flick) QTest::qWait(400);
        QTest::mouseRelease(window, Qt::LeftButton, {}, a + QPoint(0, -300));
        (void)QTest::qWaitFor([&] { return !client.told.isEmpty(); }, 60000); // the next check says what came
        ASSERT_EQ(client.told.size(), 1);
        // Time for a second report to turn up, should the jump and the settling each send one.
        QTest::qWait(50);
        EXPECT_EQ(client.told.size(), 1);
        EXPECT_EQ(client.told.last(), inBand(*v));
        EXPECT_EQ(v->layout().wrapShift(v->offset()), 0);
    }
}

TEST_F(ValueSelector, TheHorizontalFormIsTheSameListLeftToRight) {
    struct Across : Client {
        // Centred across 300 points, with 110 on either side, and as wide as a value, 80.
        QRect rectForSelectionInSelector(VynValueSelectorView&) override { return QRect(110, 0, 80, 80); }
    } across;
    across.count = 10;
    VynValueSelectorView v(QRect(0, 0, 300, 80));
    v.setDataSource(&across);
    v.setDelegate(&across);
    v.setHorizontalScrolling(true);
    v.setDebugEnabled(true);
    v.loadData();
    v.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(v.contentScrollView());
    EXPECT_FALSE(v.contentTableView());
    EXPECT_EQ(v.contentScrollView()->rowItems().size(), 20);
    EXPECT_FALSE(v.findChildren<QWidget*>(QStringLiteral("debugOutline")).isEmpty());

    v.scrollToUseRow(13);
    // Row 13 ends at 14 * 80 = 1120; less the band's right edge of 190 that leaves 930.
    EXPECT_EQ(v.offset(), 14 * 80 - 190);
    v.scrollToTheSelectedCell();
    EXPECT_TRUE(across.told.isEmpty()) << "turned from code";
    // The silent settling above has used up the turn from code, so this move reports. A copy is
    // 800 wide: 50 becomes 850, and 850 + 110 = 960 is the start of row 12.
    v.setOffset(50);
    EXPECT_GE(v.offset(), 100) << "jumped a copy forward";
    EXPECT_EQ((v.offset() + 110) % 80, 0) << "and settled on a value";
    EXPECT_EQ(across.told.size(), 1);

    // A tap on the value right of the band.
    across.told.clear();
    // From offset 850 this is row 12 + 1 = 13, value 3, which stands at 190 to 270 and so is
    // wholly in view.
    const int row = (v.offset() + 110) / 80 + 1;
    QWidget* item = v.contentScrollView()->rowItems().value(row);
    ASSERT_TRUE(item);
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(across.told, QList<int>{row % 10});
    // The tapped row itself must arrive, not its twin in the other copy.
    EXPECT_EQ((v.offset() + 110) / 80, row);
}
