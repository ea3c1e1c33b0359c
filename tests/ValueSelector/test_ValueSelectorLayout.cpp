// The endless list's arithmetic: copies, folding, wrapping and the row a
// band comes to rest on.

#include "ValueSelectorLayout.h"

#include <gtest/gtest.h>

TEST(ValueSelectorLayout, CopiesAndRowsByHowTallTheValuesAre) {
    struct Case {
        int values, rowHeight, viewHeight;
        bool endless;
        int rows;
    };
    const Case cases[] = {
        {10, 112, 600, true, 20}, // one copy already 200 taller than the view: two copies
        {8, 112, 600, true, 16},  // 896
        {6, 112, 600, true, 18},  // 672: a third copy keeps the wrap clear of the ends
        {4, 112, 600, false, 4},  // 448: shown once
        {5, 120, 600, false, 5},  // exactly the view: shown once
        {0, 112, 600, false, 0},
        {3, 0, 600, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.values << " x " << c.rowHeight << " in " << c.viewHeight);
        const ValueSelectorLayout l(c.values, c.rowHeight, c.viewHeight);
        EXPECT_EQ(l.isEndless(), c.endless);
        EXPECT_EQ(l.rows(), c.rows);
    }
    const ValueSelectorLayout ten(10, 112, 600);
    EXPECT_EQ(ten.valueOfRow(13), 3);
    EXPECT_EQ(ten.valueOfRow(0), 0);
    EXPECT_EQ(ten.valueOfRow(20), -1);
    EXPECT_EQ(ValueSelectorLayout(0, 112, 600).valueOfRow(0), -1);
}

TEST(ValueSelectorLayout, AJumpIsOneCopyAndNeverLandsWhereItWouldJumpAgain) {
    const ValueSelectorLayout ten(10, 112, 600);
    EXPECT_EQ(ten.wrapShift(99), 1120);
    EXPECT_EQ(ten.wrapShift(-244), 1120);
    EXPECT_EQ(ten.wrapShift(100), 0);
    EXPECT_EQ(ten.wrapShift(2240 - 100 - 600), 0);
    EXPECT_EQ(ten.wrapShift(2240 - 100 - 600 + 1), -1120);
    EXPECT_EQ(ValueSelectorLayout(4, 112, 600).wrapShift(-244), 0);

    // Values barely taller than the view must not bounce between the ends.
    // Offsets run over what a band in the middle lets the list reach.
    for (const int values : {6, 7, 8, 10, 30}) {
        const ValueSelectorLayout l(values, 112, 600);
        const int length = l.rows() * l.rowHeight();
        for (int offset = -244; offset <= length + 244 - 600; offset += 7) {
            const int shift = l.wrapShift(offset);
            if (shift == 0) continue;
            EXPECT_EQ(std::abs(shift), l.copyLength());
            EXPECT_EQ(l.wrapShift(offset + shift), 0) << values << " values, offset " << offset;
        }
    }
}

TEST(ValueSelectorLayout, TheBandSettlesOnTheRowCoveringMostOfItTheLaterOnATie) {
    const ValueSelectorLayout l(10, 112, 600);
    // Rows 2 and 3 meet at 336.
    EXPECT_EQ(l.rowInBand(336 - 60, 112), 2); // 60 / 52
    EXPECT_EQ(l.rowInBand(336 - 56, 112), 3); // 56 / 56
    EXPECT_EQ(l.rowInBand(336 - 52, 112), 3); // 52 / 60
    EXPECT_EQ(l.rowInBand(224, 112), 2);      // exactly one row
    EXPECT_EQ(l.rowInBand(-300, 112), -1);    // above the list
    EXPECT_EQ(l.rowInBand(-56, 112), 0);
    EXPECT_EQ(ValueSelectorLayout(0, 112, 600).rowInBand(0, 112), -1);
    // The offset that ends row 3 at a band's lower edge of 356.
    EXPECT_EQ(l.offsetForRow(3, 356), 92);
}
