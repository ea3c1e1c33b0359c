/*
 * Checks the paging arithmetic on its own: a turn may carry the page out of range, and the
 * clampPage call after it pulls the page back and answers whether the turn was good.
 */
#include "TilePaging.h"

#include <gtest/gtest.h>

TEST(TilePaging, PagesRoundUpAndTheLastPageIsPartlyEmpty) {
    struct Case {
        int dishes, tiles, pages;
    } cases[] = {{9, 4, 3}, {8, 4, 2}, {1, 4, 1}, {0, 4, 0}, {5, 1, 5}, {3, 0, 0}};
    for (const Case& c : cases) {
        TilePaging p;
        p.reset(c.dishes, c.tiles);
        EXPECT_EQ(p.pageCount(), c.pages) << c.dishes << "/" << c.tiles;
        EXPECT_EQ(p.page(), 0);
    }
    TilePaging p;
    p.reset(9, 4);
    p.next();
    p.next();
    // Two turns from page 0 reach page 2, whose first tile is dish 2 * 4 + 0 = 8, the last of
    // nine.
    ASSERT_TRUE(p.clampPage());
    EXPECT_EQ(p.dishIndex(0), 8);
    for (int t = 1; t < 4; ++t) EXPECT_EQ(p.dishIndex(t), -1) << t;
}

TEST(TilePaging, TurningPastEitherEndClampsAndAnswersNo) {
    TilePaging p;
    p.reset(8, 4);
    p.last();
    EXPECT_FALSE(p.clampPage());
    EXPECT_EQ(p.page(), 0);
    p.over();
    EXPECT_TRUE(p.clampPage());
    EXPECT_EQ(p.page(), 1);
    p.next();
    EXPECT_FALSE(p.clampPage());
    EXPECT_EQ(p.page(), 1);

    p.reset(0, 4);
    EXPECT_FALSE(p.clampPage());
    EXPECT_EQ(p.page(), -1) << "a category without dishes has no page";
    EXPECT_EQ(p.dishIndex(0), -1);
}
