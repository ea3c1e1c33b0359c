/*
 * Checks how an order line tells its role from its flags and how a desk connects group members to
 * their head. A line alone knows whether it is a head or a member; which group it belongs to
 * depends on m_parentpos, an index into the desk's list. headOf and membersOf can therefore be
 * asked only after RenumberParentPos has set the links.
 */
#include "NSDeskClass.h"
#include "OrderLines.h"

#include <gtest/gtest.h>

using namespace orderlines;

TEST(LineGroups, WhatEachKindOfLineIs) {
    struct Case {
        const char* name;
        Kind kind;
        bool head, member, takesAddOns;
    };
    // A head needs both the set and the expanded flag, a member only the expanded one. A set that
    // is not yet expanded is neither, and takes add-ons like a plain dish. Only an expanded set
    // line and its components refuse them.
    const Case cases[] = {
        {"plain", Kind::Plain, false, false, true},
        {"set line", Kind::SetHead, true, false, false},
        {"set component", Kind::Component, false, true, false},
        {"dish with add-ons", Kind::AddOnHead, true, false, true},
        {"add-on line", Kind::AddOn, false, true, true},
        {"set not yet expanded", Kind::SetNoLines, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DishPtr d = line("10", 1, c.kind);
        EXPECT_EQ(d->isGroupHead(), c.head);
        EXPECT_EQ(d->isGroupMember(), c.member);
        EXPECT_EQ(d->takesAddOns(), c.takesAddOns);
    }
}

TEST(LineGroups, UnsentOfADishIsTheNewStateAndTheIdOnly) {
    DishPtr d = line("10", 1);
    d->setM_strCaipID(QStringLiteral("101"));
    EXPECT_TRUE(d->isUnsentOf(QStringLiteral("101")));
    EXPECT_FALSE(d->isUnsentOf(QStringLiteral("102")));
    d->m_struid = QStringLiteral("7"); // sent, no confirmation: still new
    EXPECT_TRUE(d->isUnsentOf(QStringLiteral("101")));
    d->m_iState = NSDishClass::kStateSending;
    EXPECT_FALSE(d->isUnsentOf(QStringLiteral("101")));
}

// Plain, a set of two components, a dish with one add-on, a stray member
// whose link points off the list.
TEST(LineGroups, HeadsAndMembersAreFoundByTheirLinks) {
    NSDeskClass desk;
    const DishPtr plain = line("1", 1), set = line("1", 1, Kind::SetHead), a = line("1", 1, Kind::Component),
                  b = line("1", 1, Kind::Component), dish = line("1", 1, Kind::AddOnHead),
                  addOn = line("1", 1, Kind::AddOn), stray = line("1", 1, Kind::Component);
    desk.m_DishList = {plain, set, a, b, dish, addOn};
    // Fills in the links the builders left open: a and b get 1, the position of set, and addOn
    // gets 4, the position of dish.
    desk.RenumberParentPos();
    // The list has positions 0 to 5, so 9 lies outside it, and headOf has to answer null instead
    // of reading past the end.
    stray->m_parentpos = 9;

    EXPECT_EQ(desk.headOf(*a), set);
    EXPECT_EQ(desk.headOf(*b), set);
    EXPECT_EQ(desk.headOf(*addOn), dish);
    EXPECT_EQ(desk.headOf(*set), set) << "a head leads itself";
    // After renumbering a plain line points at itself, as a head does, yet it leads no group and
    // gets null.
    EXPECT_EQ(desk.headOf(*plain), nullptr);
    EXPECT_EQ(desk.headOf(*stray), nullptr);

    EXPECT_EQ(desk.membersOf(*set), (QList<DishPtr>{a, b}));
    EXPECT_EQ(desk.membersOf(*dish), QList<DishPtr>{addOn});
    EXPECT_TRUE(desk.membersOf(*plain).isEmpty());
    EXPECT_TRUE(a->isMemberOf(*set));
    EXPECT_FALSE(addOn->isMemberOf(*set));
    EXPECT_FALSE(set->isMemberOf(*set)) << "the head is no member of its own group";
}
