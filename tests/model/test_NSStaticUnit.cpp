/*
 * Checks that getCaipICGRect scales a picture to fit a frame and centres it: 200×100 in 100×100
 * becomes 100×50, 25 down.
 */
#include "NSStaticUnit.h"

#include <gtest/gtest.h>

TEST(NSStaticUnit, FitsPicturesKeepingProportions) {
    EXPECT_EQ(NSStaticUnit::getCaipICGRect({200, 100}, {0, 0, 100, 100}), QRectF(0, 25, 100, 50));
    EXPECT_EQ(NSStaticUnit::getCaipICGRect({100, 200}, {0, 0, 100, 100}), QRectF(25, 0, 50, 100));
    // Without a width there is no proportion to keep, so the whole frame is returned.
    EXPECT_EQ(NSStaticUnit::getCaipICGRect({0, 100}, {1, 2, 3, 4}), QRectF(1, 2, 3, 4));
    EXPECT_EQ(NSStaticUnit::getCaipICGRect({50, 50}, {10, 10, 100, 200}), QRectF(10, 60, 100, 100));
}
