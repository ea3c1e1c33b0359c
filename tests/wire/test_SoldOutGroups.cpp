// The sold-out group rule over lines as the tablet and the restaurant server
// give them: which lines join, which stay out, and how the waiter is told.
#include "SoldOutGroups.h"

#include <gtest/gtest.h>

namespace {

// kept and left hold indexes into lines, in ascending order, and in each case below every line is
// in exactly one of them. soldOut holds the texts shown to the waiter, which can be fewer than the
// groups left out.
struct Case {
    const char* what;
    QList<SoldOutGroups::Line> lines;
    QList<int> kept, left;
    QStringList soldOut;
};

// Head -1 marks a line that belongs to no other and may open a group.
SoldOutGroups::Line dish(const char* name, bool soldOut = false) { return {QString::fromUtf8(name), -1, soldOut}; }
SoldOutGroups::Line member(const char* name, int head, bool soldOut = false) {
    return {QString::fromUtf8(name), head, soldOut};
}

} // namespace

TEST(SoldOutGroups, AGroupHoldingASoldOutDishStaysOutWholeAndIsNamedOnce) {
    const Case cases[] = {
        {"no lines", {}, {}, {}, {}},
        {"nothing sold out", {dish("红烧肉"), dish("商务套餐"), member("米饭", 1)}, {0, 1, 2}, {}, {}},
        {"a lone dish sold out", {dish("红烧肉", true), dish("酸辣汤")}, {1}, {0}, {"红烧肉"}},
        {"a set's dish sold out: the set stays out with it",
         {dish("红烧肉"), dish("商务套餐"), member("米饭", 1, true), member("宫保鸡丁", 1), dish("酸辣汤")},
         {0, 4},
         {1, 2, 3},
         {"商务套餐（米饭）"}},
        {"the set itself sold out: named alone",
         {dish("商务套餐", true), member("米饭", 0)}, {}, {0, 1}, {"商务套餐"}},
        {"a dish's add-on sold out", {dish("面条"), member("卤蛋", 0, true)}, {}, {0, 1}, {"面条（卤蛋）"}},
        {"the first sold-out dish names the group",
         {dish("双人餐"), member("米饭", 0), member("可乐", 0, true), member("宫保鸡丁", 0, true)},
         {},
         {0, 1, 2, 3},
         {"双人餐（可乐）"}},
        {"two groups told the same way are named once",
         {dish("商务套餐"), member("米饭", 0, true), dish("商务套餐"), member("米饭", 2, true)},
         {},
         {0, 1, 2, 3},
         {"商务套餐（米饭）"}},
        {"a line whose head is not the line before its group stands alone",
         {dish("商务套餐"), member("米饭", 0, true), dish("酸辣汤"), member("可乐", 0)},
         {2, 3},
         {0, 1},
         {"商务套餐（米饭）"}},
        {"a sold-out line alone does not take the group before it",
         {dish("商务套餐"), member("米饭", 0), member("宫保鸡丁", -1, true)},
         {0, 1},
         {2},
         {"宫保鸡丁"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One sold-out line takes its whole group out. The group is told by its head's name, with
        // the first sold-out member in full-width brackets unless the head itself is sold out.
        const SoldOutGroups::Outcome out = SoldOutGroups::take(c.lines);
        EXPECT_EQ(out.kept, c.kept);
        EXPECT_EQ(out.left, c.left);
        EXPECT_EQ(out.soldOut, c.soldOut);
    }
}
