// The picking rules every screen shares, and where the screens' rules differ.

#include "DishPicking.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"

#include <gtest/gtest.h>

namespace {

using Rules = DishPicking::Rules;

// Clear() runs first so that the id and name assigned after it stay. The id is built into the
// name, so "101" becomes 菜101 and a failing comparison can be traced to its dish.
CaipPtr namedDish(const char* id) {
    auto c = std::make_shared<NSCaipClass>();
    c->Clear();
    c->m_strID = QString::fromUtf8(id);
    c->m_strName = QStringLiteral("菜") + c->m_strID;
    return c;
}

// The two flags give three kinds of line: a set's head carries both m_bisSet and m_bisExp, a set's
// component carries m_bisExp alone, and a line ordered by itself carries neither.
DishPtr lineOf(const CaipPtr& caip, float quantity, bool head = false, bool member = false) {
    DishPtr d = DishPicking::newLine(caip);
    d->m_fQuantity = quantity;
    d->m_bisSet = head;
    d->m_bisExp = head || member;
    return d;
}

// The rules are held by reference, so an entry must name an object that outlives the table. The
// expectations below branch on the flags in rules; name only labels a failure.
struct RuleSet {
    const char* name;
    const Rules& rules;
};
const RuleSet kScreens[] = {{"menu", DishPicking::kMenuScreen},
                            {"search", DishPicking::kDishSearch},
                            {"button", DishPicking::kDishButton},
                            {"tile", DishPicking::kDishTile}};

} // namespace

// A set's own rice comes first; the rice ordered beside it is what the plus
// and the minus change.
TEST(DishPicking, PlusAndMinusPassOverGroupMembers) {
    const CaipPtr rice = namedDish("101"), set = namedDish("801");
    for (const RuleSet& s : kScreens) {
        SCOPED_TRACE(s.name);
        NSDeskClass desk;
        QList<DishPtr> deleted;
        // inSet and own are the same dish, with the component first in the list, so a search by
        // dish id alone would stop at the wrong line.
        const DishPtr head = lineOf(set, 1, true), inSet = lineOf(rice, 1, false, true), own = lineOf(rice, 1);
        desk.m_DishList = {head, inSet, own};
        desk.RenumberParentPos();
        // Rules with wholeLine skip this part, since their minus takes the line off at once. For
        // the others own goes from 1 to 2 and back to 1, so both kinds reach the next remove()
        // with one portion.
        if (!s.rules.wholeLine) {
            EXPECT_EQ(DishPicking::add(desk, deleted, rice, nullptr, s.rules).line, own);
            EXPECT_FLOAT_EQ(own->m_fQuantity, 2.0f);
            EXPECT_EQ(DishPicking::remove(desk, deleted, *rice, s.rules), DishPicking::Removed::Lowered);
        }
        EXPECT_EQ(DishPicking::remove(desk, deleted, *rice, s.rules), DishPicking::Removed::TakenOff);
        EXPECT_EQ(deleted, QList<DishPtr>{own});
        // With own gone, the set's component is the only line left of this dish. The minus must
        // report that and leave both the list and the quantity alone.
        EXPECT_EQ(DishPicking::remove(desk, deleted, *rice, s.rules), DishPicking::Removed::GroupMember);
        EXPECT_EQ(desk.m_DishList, (QList<DishPtr>{head, inSet}));
        EXPECT_FLOAT_EQ(inSet->m_fQuantity, 1.0f);
    }
}

TEST(DishPicking, WhereTheScreensDiffer) {
    const CaipPtr rice = namedDish("101"), set = namedDish("801"), method = namedDish("201");
    set->m_bisSet = 1;
    method->m_iMustzuof = 1;
    for (const RuleSet& s : kScreens) {
        SCOPED_TRACE(s.name);
        NSDeskClass desk;
        QList<DishPtr> deleted;

        // Three portions: one minus leaves two, or takes the tile's line off.
        desk.m_DishList = {lineOf(rice, 3)};
        EXPECT_EQ(DishPicking::remove(desk, deleted, *rice, s.rules),
                  s.rules.wholeLine ? DishPicking::Removed::TakenOff : DishPicking::Removed::Lowered);

        // A set taken off comes back with its own components only, after the
        // lines now on the table.
        desk.m_DishList = {lineOf(rice, 1)};
        const DishPtr head = lineOf(set, 1, true), member = lineOf(rice, 1, false, true);
        // The shared link 4 is what ties the component to its head on the deleted list. It is an
        // old position: the table now holds a single line.
        head->m_parentpos = member->m_parentpos = 4;
        // This is a second set of the same dish without the link 4, so it must stay behind when
        // the first one is taken back.
        const DishPtr other = lineOf(set, 1, true);
        deleted = {head, member, other};
        const DishPicking::AddResult back = DishPicking::add(desk, deleted, set, nullptr, s.rules);
        if (s.rules.takeBack) {
            EXPECT_EQ(back.what, DishPicking::Added::TakenBack);
            EXPECT_EQ(desk.m_DishList.mid(1), (QList<DishPtr>{head, member}));
            // The rice line holds index 0, so the head lands at index 1, and both links must move
            // from the old 4 to 1.
            EXPECT_EQ(head->m_parentpos, 1);
            EXPECT_EQ(member->m_parentpos, 1);
            EXPECT_EQ(deleted, QList<DishPtr>{other});
        } else {
            EXPECT_EQ(back.what, DishPicking::Added::OpensSet);
            EXPECT_EQ(deleted.size(), 3);
        }

        // A dish that must have a cooking method: the dialog, or on a tile a plain portion.
        const DishPicking::AddResult asked = DishPicking::add(desk, deleted, method, nullptr, s.rules);
        EXPECT_EQ(asked.what, s.rules.askChoices ? DishPicking::Added::NeedsChoice : DishPicking::Added::Appended);
        // The result carries a line in both cases, but it may be on the table only when no choice
        // is still open.
        EXPECT_EQ(desk.m_DishList.contains(asked.line), !s.rules.askChoices);
    }
}

TEST(DishPicking, ACustomDishLineThatLeavesIsDropped) {
    const CaipPtr custom = namedDish("9001");
    custom->m_bCustom = 1;
    for (const RuleSet& s : kScreens) {
        SCOPED_TRACE(s.name);
        NSDeskClass desk;
        QList<DishPtr> deleted;
        desk.m_DishList = {lineOf(custom, 1)};
        EXPECT_EQ(DishPicking::remove(desk, deleted, *custom, s.rules), DishPicking::Removed::TakenOff);
        EXPECT_TRUE(desk.m_DishList.isEmpty());
        // Unlike an ordinary dish, which moves to the deleted list, a custom dish must end up on
        // neither list, so there is nothing to take back later.
        EXPECT_TRUE(deleted.isEmpty());
    }
}
