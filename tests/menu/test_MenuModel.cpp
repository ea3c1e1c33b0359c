// The menu screen's plain classes: paging, tile marks, the category list's
// shape and the special lists, without a window.

#include "CplbListShape.h"
#include "DishMarks.h"
#include "MenuPages.h"
#include "NSATreeClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "SpecialDishList.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The default state is kStateNew, which counts as unsent. Tests pass 1 where they need a line that
// unsentQuantity() leaves out.
DishPtr line(const QString& id, float qty, int state = NSDishClass::kStateNew) {
    auto d = std::make_shared<NSDishClass>();
    d->setM_strCaipID(id);
    d->m_fQuantity = qty;
    d->m_iState = state;
    return d;
}

CaipPtr dishWithId(const QString& id) {
    auto c = std::make_shared<NSCaipClass>();
    c->m_strID = id;
    return c;
}

// Sub-nodes take the parent's id and name with their index appended, so node("10", "热菜", 3) holds
// "100", "101" and "102". The inner call passes no count, which ends the recursion one level down.
CplbTreePtr node(const QString& id, const QString& name, int subs = 0) {
    auto r = std::make_shared<NSCplbClass>();
    r->m_strUid = id;
    r->m_strCtname = name;
    auto n = std::make_shared<NSCplbTreeClass>(r);
    for (int i = 0; i < subs; ++i) n->subCplbTrees << node(id + QString::number(i), name + QString::number(i));
    return n;
}

} // namespace

TEST(MenuPages, RowsOfEveryModeAndOrientation) {
    struct Case {
        int mode;
        bool landscape;
        int dishes;
        QList<int> perRow; // dishes in each row
    };
    // Row counts are padded to whole pages. In mode 1 landscape a row takes three dishes and a
    // page two rows, so seven dishes need three rows and get a fourth, empty one; portrait has two
    // dishes a row and three rows a page, so four rows become six. No dishes still give one empty
    // row.
    const Case cases[] = {
        {1, true, 7, {3, 3, 1, 0}},
        {1, false, 7, {2, 2, 2, 1, 0, 0}},
        {1, true, 6, {3, 3}},
        {1, false, 6, {2, 2, 2}},
        {1, true, 0, {0}},
        {2, true, 0, {0}},
        {3, false, 0, {0}},
        {2, true, 3, {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {3, false, 2, {1, 1, 0, 0}},
        {3, true, 4, {1, 1, 1, 1, 0, 0}},
        {1, false, 13, {2, 2, 2, 2, 2, 2, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        const MenuPages pages(c.mode, c.landscape);
        ASSERT_EQ(pages.rowCount(c.dishes), c.perRow.size()) << c.mode << c.landscape << c.dishes;
        for (int r = 0; r < c.perRow.size(); ++r)
            EXPECT_EQ(pages.itemsOfRow(r, c.dishes).size(), c.perRow[r]) << c.mode << c.landscape << " row " << r;
    }
    // Items are zero-based positions in the dish list: row 2 starts at 2 * 3 = 6, the last of
    // seven. The other way round, item 5 lies in row 5 / 3 = 1 or 5 / 2 = 2.
    EXPECT_EQ(MenuPages(1, true).itemsOfRow(2, 7), QList<int>{6});
    EXPECT_EQ(MenuPages(1, true).rowOfItem(5), 1);
    EXPECT_EQ(MenuPages(1, false).rowOfItem(5), 2);
}

TEST(MenuPages, PageTargets) {
    struct Case {
        int mode;
        bool landscape;
        int rows, top;
        std::optional<int> next, last;
    };
    // The next target is the top plus one page, held back so the last page stays full: 20 rows at
    // 11 a page go from 0 to 20 - 11 = 9. The last target stops at 0, so 9 goes back to 0. nullopt
    // means there is nothing to turn.
    const Case cases[] = {
        {1, true, 4, 0, 2, std::nullopt},  {1, true, 2, 0, std::nullopt, std::nullopt},
        {2, true, 20, 0, 9, std::nullopt}, {2, true, 20, 9, std::nullopt, 0},
        {3, true, 12, 6, 9, 3},            {3, false, 12, 8, std::nullopt, 4},
        {1, false, 9, 0, 3, std::nullopt}, {1, false, 9, 3, 6, 0}, {1, false, 9, 6, std::nullopt, 3},
        // A row just past the page still turns it (four rows of three a page).
        {3, true, 4, 0, 1, std::nullopt},  {3, true, 4, 1, std::nullopt, 0},
        {7, true, 3, 1, 2, 0},
    };
    for (const Case& c : cases) {
        const MenuPages pages(c.mode, c.landscape);
        EXPECT_EQ(pages.nextTarget(c.top, c.rows), c.next) << c.mode << c.landscape << c.rows << " top " << c.top;
        EXPECT_EQ(pages.lastTarget(c.top), c.last) << c.mode << c.landscape << c.rows << " top " << c.top;
    }
}

// Turning page after page from the top shows every dish once: no page
// repeats a dish of the page before, in any mode, orientation or count.
TEST(MenuPages, EveryDishShowsOnExactlyOnePage) {
    for (int mode : {1, 2, 3})
        for (bool landscape : {true, false})
            for (int dishes = 1; dishes <= 40; ++dishes) {
                const MenuPages pages(mode, landscape);
                const int rows = pages.rowCount(dishes);
                QList<int> seen;
                std::optional<int> top = 0;
                // The turn limit keeps the test from hanging if nextTarget() kept returning the
                // same row.
                for (int turns = 0; top && turns <= rows; ++turns) {
                    for (int r = *top; r < std::min(*top + pages.pageStep(), rows); ++r)
                        seen << pages.itemsOfRow(r, dishes);
                    top = pages.nextTarget(*top, rows);
                }
                QList<int> all;
                for (int i = 0; i < dishes; ++i)
                    all << i;
                // Comparing ordered lists catches a gap, a repeat and a wrong order at once. Seven
                // dishes in mode 1 landscape give tops 0 and 2, showing items 0 to 5 and then 6.
                // This relies on the padded rows, since a held-back last page would show some rows
                // twice.
                EXPECT_EQ(seen, all) << "mode " << mode << (landscape ? " landscape, " : " portrait, ")
                                     << dishes << " dishes";
            }
}

TEST(DishMarks, UnsentQuantity) {
    const QList<DishPtr> lines{line("1", 1), line("2", 4), line("1", 2), line("1", 5, 1)};
    // The two unsent lines of dish 1 add up to 1 + 2 = 3. When a dish has sent lines alone, the
    // answer is nullopt and not zero.
    EXPECT_EQ(DishMarks::unsentQuantity(lines, "1"), 3.0f);
    EXPECT_EQ(DishMarks::unsentQuantity({line("1", 5, 1)}, "1"), std::nullopt);
    EXPECT_EQ(DishMarks::quantityText(*DishMarks::unsentQuantity({line("1", 0.5f)}, "1")), "0.5");
    EXPECT_EQ(DishMarks::quantityText(3), "3");
}

TEST(DishMarks, TheBadgeFollowsLinesUnderATypedTotal) {
    NSDeskClass desk;
    auto set = line("801", 1);
    set->m_bisSet = set->m_bisExp = true;
    QList<DishPtr> lines{line("A", 2), line("B", 1), set};
    for (int i = 0; i < 4; ++i) {
        auto c = line(QStringLiteral("c%1").arg(i), 1);
        c->m_bisExp = true;
        lines << c;
    }
    lines << line("V", 1, NSDishClass::kStateVoid);
    desk.m_DishList = lines;
    desk.GetAllDishPrice();
    // Eight lines count as six: A, B and the four components. The set's own line and the voided
    // one are left out, and A's quantity of 2 still counts once.
    EXPECT_EQ(desk.m_iCaipCount, 6);

    desk.m_strAllDishPrice = Money::fromCents(5000);
    desk.m_DishList << line("D", 1);
    desk.GetAllDishPrice();
    EXPECT_EQ(desk.m_iCaipCount, 7) << "a typed total does not freeze the count";
}

TEST(CplbListShape, ShapesAndChoices) {
    const QList<CplbTreePtr> flat{node("1", "凉菜"), node("2", "热菜")};
    const CplbListShape one(flat, true, nullptr);
    EXPECT_FALSE(one.hasHeaders());
    EXPECT_EQ(one.sectionCount(), 1);
    EXPECT_EQ(one.rowCount(0, false), 2);
    EXPECT_EQ(one.nodeAt(0, 1), flat[1]);
    // In a one-level list the row is the category, so section 5 has no effect and sup becomes the
    // row, 1.
    auto c = one.choose(5, 1);
    EXPECT_EQ(c.node, flat[1]);
    EXPECT_EQ(c.sup, 1);
    EXPECT_EQ(c.sub, 0);

    const QList<CplbTreePtr> two{node("10", "热菜", 3), node("20", "凉菜"), node("30", "主食", 2)};
    const CplbListShape acc(two, false, nullptr);
    EXPECT_TRUE(acc.hasHeaders());
    EXPECT_EQ(acc.sectionCount(), 3);
    EXPECT_EQ(acc.rowCount(0, false), 0);
    EXPECT_EQ(acc.rowCount(0, true), 3);
    EXPECT_EQ(acc.rowCount(1, true), 1) << "a category without sub-categories shows itself";
    EXPECT_EQ(acc.nodeAt(1, 0), two[1]);
    c = acc.choose(1, 0);
    EXPECT_EQ(c.node, two[1]);
    c = acc.choose(2, 1);
    EXPECT_EQ(c.node, two[2]->subCplbTrees[1]);
    EXPECT_EQ(c.sup, 2);
    EXPECT_EQ(c.sub, 1);

    const CplbTreePtr tree = node("40", "酒水", 4);
    // A chosen tree takes the place of the whole list: its four sub-categories become the rows of
    // one section without a header, and sup is 0 whatever section is passed.
    const CplbListShape chosen(two, false, tree);
    EXPECT_EQ(chosen.sectionCount(), 1);
    EXPECT_FALSE(chosen.hasHeaders());
    EXPECT_EQ(chosen.rowCount(0, false), 4);
    c = chosen.choose(3, 2);
    EXPECT_EQ(c.node, tree->subCplbTrees[2]);
    EXPECT_EQ(c.sup, 0);
    EXPECT_EQ(CplbListShape(flat, true, tree).sectionCount(), 0) << "a chosen tree over a one-level menu";

    // A tag is section * 1000000 + row, so both parts can be read back as long as the row stays
    // below 1000000.
    EXPECT_EQ(CplbListShape::tagFor(3, 7), 3000007);
    EXPECT_EQ(CplbListShape::sectionOfTag(3000007), 3);
    EXPECT_EQ(CplbListShape::rowOfTag(3000007), 7);
}

TEST(SpecialDishList, RowsInFileOrder) {
    const QList<CaipPtr> menu{dishWithId("1001"), dishWithId("1002"), dishWithId("1003")};
    // Code 9999 matches no dish and is skipped, and 1003 is on the menu but sits in an element
    // other than row. The two left keep the document's order, not the menu's.
    const QByteArray doc = "<?xml version=\"1.0\"?><reply><data><row code=\"1002\"/><row code=\"9999\"/>"
                           "<row code=\"1001\"/><other code=\"1003\"/></data></reply>";
    CplbTreePtr list = SpecialDishList::build(QStringLiteral("特色菜"), doc, menu);
    ASSERT_EQ(list->caips.size(), 2);
    EXPECT_EQ(list->caips[0]->m_strID, "1002");
    EXPECT_EQ(list->caips[1]->m_strID, "1001");
    EXPECT_TRUE(list->categoryId().isNull());
    EXPECT_TRUE(SpecialDishList::isList(list.get(), QStringLiteral("特色菜")));
    EXPECT_FALSE(SpecialDishList::isList(list.get(), QStringLiteral("新菜")));
    // Unusable input still gives a list object, just without dishes, so callers can use the result
    // without a null check.
    for (const QByteArray& bad : {QByteArray(), QByteArray("not xml"), QByteArray("<reply/>"),
                                  QByteArray("<reply><data/></reply>")})
        EXPECT_TRUE(SpecialDishList::build(QStringLiteral("新菜"), bad, menu)->caips.isEmpty());
}
