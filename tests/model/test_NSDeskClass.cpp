/*
 * Checks the desk's list of order lines: totals and counts, pending orders and returns, sorting,
 * removal, copying and selection. Sets and dishes with add-ons lie in the list as a head followed
 * by its members, tied by m_parentpos, which is a list position. Each operation that moves or
 * removes lines must therefore keep groups together and rewrite the links. Lines are shared
 * pointers, so a test can change a line after listing it and the desk sees the change.
 */
#include "DeskStates.h"
#include "NSDeskClass.h"
#include "OrderLines.h"

#include <gtest/gtest.h>

using namespace orderlines;

namespace {

// Changes the given line and returns the same record, so it can wrap a call to line(). The cases
// below use type 7 for a dish given free.
DishPtr typed(DishPtr d, int type) {
    d->m_iType = type;
    return d;
}

// Every member points at the nearest head before it, every other line at itself.
void expectGroupsConsistent(const NSDeskClass& desk) {
    // Position of the head whose group is open, or -1 outside a group. A plain line closes the
    // group, so a member that follows one is an error even when a head stands further up. The
    // fatal assertion then leaves the function, since there is no head to compare with.
    int head = -1;
    for (qsizetype i = 0; i < desk.m_DishList.size(); ++i) {
        const NSDishClass& d = *desk.m_DishList[i];
        SCOPED_TRACE(testing::Message() << "line " << i);
        if (d.m_bisSet && d.m_bisExp) {
            head = int(i);
            EXPECT_EQ(d.m_parentpos, i);
        } else if (d.m_bisExp) {
            ASSERT_NE(head, -1) << "member without a head";
            EXPECT_EQ(d.m_parentpos, head);
        } else {
            head = -1;
            EXPECT_EQ(d.m_parentpos, i);
        }
    }
}

QList<int> parents(const NSDeskClass& desk) {
    QList<int> out;
    for (const DishPtr& d : desk.m_DishList) out.append(d->m_parentpos);
    return out;
}

} // namespace

// Totals are exact to the cent, as the server adds them.
TEST(NSDeskClass, TotalAndDishCount) {
    struct Case {
        const char* name;
        QList<DishPtr> lines;
        // Price times quantity, summed at the cent. For the portion lines: 36.8 × 1.5 is 55.2,
        // 19.99 × 3 is 59.97 and 29.85 × 2 is 59.7, together 174.87.
        const char* total;
        // A set is counted by its components and not by its head, a dish with add-ons by its head
        // and not by the add-ons. A set head without component lines counts itself. Lines in state
        // 4 are left out; free lines and return lines count.
        int count;
    };
    // A component's own price counts beside its set's: 58 and 168 give 226. Its surcharge
    // m_fPrice2 adds nothing when the set has a price, so 30 with two surcharges of 2 stays 30.
    // Each set decides this for its own components: a set at 0 with 10 and 12, then one at 30 with
    // a surcharge of 2, gives 52. A free head takes its members' prices out as well, while a free
    // add-on takes out only its own: 20 and 6 give 26.
    const Case cases[] = {
        {"empty table", {}, "0", 0},
        {"plain lines", {line("12.5", 2), line("8", 1)}, "33", 2},
        {"market price and portion lines",
         {line("36.8", 1.5f), line("19.99", 3), line("29.85", 2)},
         "174.87",
         3},
        {"ten lines at 0.1 add up to 1", QList<DishPtr>(10, nullptr), "1", 10},
        {"seven digits and the cents", {line("1234567", 1), line("0.89", 1)}, "1234567.89", 2},
        {"the largest price", {line("9999999.99", 1)}, "9999999.99", 1},
        {"set priced 0: the components count",
         {line("0", 1, Kind::SetHead), line("10", 1, Kind::Component), line("12", 1, Kind::Component)},
         "22",
         2},
        {"set with its own price: components add nothing",
         {line("30", 1, Kind::SetHead), withSurcharge(line("0", 1, Kind::Component), 2),
          withSurcharge(line("0", 1, Kind::Component), 2)},
         "30",
         2},
        {"dish with add-on lines: each add-on charged for its dish",
         {line("20", 1, Kind::AddOnHead), line("5", 1, Kind::AddOn), line("5", 1, Kind::AddOn)},
         "30",
         1},
        {"a dish given free gives its add-ons",
         {typed(line("20", 1, Kind::AddOnHead), 7), line("5", 2, Kind::AddOn), line("6", 1)},
         "6",
         2},
        {"an add-on given on its own",
         {line("20", 1, Kind::AddOnHead), typed(line("5", 1, Kind::AddOn), 7), line("6", 1, Kind::AddOn)},
         "26",
         1},
        {"a dish its set does not name costs its price beside the set's",
         {line("58", 1, Kind::SetHead), withSurcharge(line("0", 1, Kind::Component), 2),
          line("168", 1, Kind::Component)},
         "226",
         2},
        {"a set given free gives the dish it does not name",
         {typed(line("58", 1, Kind::SetHead), 7), line("0", 1, Kind::Component), line("168", 1, Kind::Component)},
         "0",
         2},
        {"dish priced 0 with add-on lines",
         {line("0", 1, Kind::AddOnHead), line("5", 1, Kind::AddOn), line("6", 1, Kind::AddOn)},
         "11",
         1},
        {"set without component lines", {line("40", 1, Kind::SetNoLines), line("2", 1)}, "42", 2},
        {"a set following a zero-priced set decides for its own components",
         {line("0", 1, Kind::SetHead), line("10", 1, Kind::Component), line("12", 1, Kind::Component),
          line("30", 1, Kind::SetHead), withSurcharge(line("0", 1, Kind::Component), 2)},
         "52",
         3},
        {"a set returned whole leaves the next set's dishes inside it",
         {line("88", 0, Kind::SetHead, 4), line("38", 0, Kind::Component, 4), line("30", 1, Kind::SetHead),
          withSurcharge(line("0", 1, Kind::Component), 2)},
         "30",
         1},
        {"a plain line ends a zero-priced set",
         {line("0", 1, Kind::SetHead), line("10", 1, Kind::Component), line("5", 1),
          line("30", 1, Kind::SetHead), withSurcharge(line("0", 1, Kind::Component), 7)},
         "45",
         3},
        {"void line: in the total, not in the count", {line("15", 1, Kind::Plain, 4), line("1", 1)}, "16", 1},
        {"type 7: in the count, not in the total", {typed(line("15", 1), 7), line("1", 1)}, "1", 2},
        {"return line", {line("12.5", 2, Kind::Plain, 1), line("12.5", -1)}, "12.5", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSDeskClass desk;
        desk.m_DishList = c.lines;
        // Only the case of ten lines holds null entries. Each gets a record of its own here; the
        // change is made in the desk's list, and the table of cases keeps its nulls.
        for (DishPtr& d : desk.m_DishList)
            if (!d) d = line("0.1", 1);
        // GetAllDishPrice also sets m_iCaipCount, so it has to be called before the count is read.
        EXPECT_EQ(desk.GetAllDishPrice().text(), QString::fromLatin1(c.total));
        EXPECT_EQ(desk.m_iCaipCount, c.count);
    }
}

TEST(NSDeskClass, TypedTotalWins) {
    NSDeskClass desk;
    desk.m_DishList = {line("10", 1), line("5", 1)};
    EXPECT_EQ(desk.GetAllDishPrice().text(), "15");
    // A typed total of 8800 cents replaces the sum, which would be 16 once the third line is
    // added.
    desk.m_strAllDishPrice = Money::fromCents(8800);
    desk.m_DishList.append(line("1", 1));
    EXPECT_EQ(desk.GetAllDishPrice().text(), "88");
    EXPECT_EQ(desk.m_iCaipCount, 3) << "the count follows the lines under a typed total";
    // Init empties the lines and frees the desk but keeps the typed total, so a caller that wants
    // the sum again has to clear m_strAllDishPrice itself.
    desk.Init();
    EXPECT_EQ(desk.m_strAllDishPrice.text(), "88");
    EXPECT_TRUE(desk.m_DishList.isEmpty());
    EXPECT_EQ(desk.m_strDeskState, DeskState::kFree);
}

TEST(NSDeskClass, SomethingToOrderOrReturn) {
    struct Case {
        int state;
        float qty;
        // In states 101 and 102 the sign decides: above 0 is something to order, below 0 something
        // to return, and 0 is neither. Lines in states 1, 3 and 4 give neither answer here, not
        // even the one with a negative quantity.
        bool add, del;
    } const cases[] = {
        {101, 1, true, false}, {102, 2, true, false}, {101, -1, false, true}, {102, -0.5f, false, true},
        {102, 0, false, false}, {1, 3, false, false}, {3, -1, false, false}, {4, 1, false, false},
    };
    NSDeskClass empty;
    EXPECT_FALSE(empty.HaveAddDish());
    EXPECT_FALSE(empty.HaveDelDish());
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.qty);
        NSDeskClass desk;
        // The first line, in state 3, asks for nothing, so the answer has to come from looking
        // further down the list.
        desk.m_DishList = {line("1", 1, Kind::Plain, 3), line("1", c.qty, Kind::Plain, c.state)};
        EXPECT_EQ(desk.HaveAddDish(), c.add);
        EXPECT_EQ(desk.HaveDelDish(), c.del);
    }
}

TEST(NSDeskClass, ReturnsAreSummedByOrigin) {
    NSDeskClass desk;
    auto sent = line("20", 2, Kind::Plain, 1);
    sent->setM_strCaipID("4001");
    auto fromReply = line("20", 5, Kind::Plain, 1);
    fromReply->setM_strCaipID("4001"); // the same dish sent separately
    desk.m_DishList = {sent, fromReply};

    // A line made by initWithDish keeps its tie to the line it came from. That tie, and not the
    // dish id, decides which returns belong together, so fromReply keeps its 5 although it is also
    // dish 4001.
    auto ret1 = NSDishClass::initWithDish(sent);
    ret1->m_fQuantity = -1;
    ret1->m_iState = 101;
    EXPECT_EQ(desk.GetDelDishQty(*ret1), 2.0f); // not listed yet: only the listed lines count
    desk.m_DishList.append(ret1);
    // 2 ordered and 1 returned leave 1. The answer is the same whether the original or the return
    // line is asked about.
    EXPECT_EQ(desk.GetDelDishQty(*sent), 1.0f);
    EXPECT_EQ(desk.GetDelDishQty(*ret1), 1.0f);
    EXPECT_TRUE(desk.HasDishRemain(*sent));

    // A copy of a return line still belongs to the first line, and it takes over the quantity -1:
    // 2 - 1 - 1 leaves 0.
    auto ret2 = NSDishClass::initWithDish(ret1);
    desk.m_DishList.append(ret2);
    EXPECT_EQ(desk.GetDelDishQty(*sent), 0.0f);
    EXPECT_FALSE(desk.HasDishRemain(*sent));
    EXPECT_EQ(desk.GetDelDishQty(*fromReply), 5.0f);

    // Left-overs of float sums: 0.3 - 0.1 - 0.1 - 0.1 is not above 0.001.
    NSDeskClass weighed;
    auto w = line("1", 0.3f, Kind::Plain, 1);
    weighed.m_DishList = {w};
    for (int i = 0; i < 3; ++i) {
        auto r = NSDishClass::initWithDish(w);
        r->m_fQuantity = -0.1f;
        weighed.m_DishList.append(r);
    }
    EXPECT_FALSE(weighed.HasDishRemain(*w));
}

TEST(NSDeskClass, OrderDishPutsSentLinesFirst) {
    NSDeskClass desk;
    auto a = line("1", 1, Kind::Plain, 101), b = line("1", 1, Kind::Plain, 1), c = line("1", 1, Kind::Plain, 101),
         d = line("1", 1, Kind::Plain, 3);
    desk.m_DishList = {a, b, c, d};
    // The sort is stable: b and d, in states 1 and 3, move ahead of the 101 lines, and within both
    // halves the earlier order stays.
    desk.OrderDish();
    EXPECT_EQ(desk.m_DishList, QList<DishPtr>({b, d, a, c}));
    EXPECT_EQ(parents(desk), QList<int>({0, 1, 2, 3}));
}

TEST(NSDeskClass, OrderDishRenumbersGroups) {
    NSDeskClass desk;
    auto head = line("30", 1, Kind::SetHead), member = line("0", 1, Kind::Component);
    desk.m_DishList = {head, member, line("1", 1, Kind::Plain, 1), line("1", 1, Kind::Plain, 3),
                       line("1", 1, Kind::Plain, 4)};
    // Both links say 0 while the group stands first. Three sent lines then move ahead of it, so
    // the head lands at 3 and the member's link has to become 3 too.
    head->m_parentpos = member->m_parentpos = 0;
    desk.OrderDish();
    EXPECT_EQ(desk.m_DishList[3], head);
    EXPECT_EQ(desk.m_DishList[4], member);
    EXPECT_EQ(parents(desk), QList<int>({0, 1, 2, 3, 3}));
}

TEST(NSDeskClass, OrderDishMovesAGroupWithItsHead) {
    NSDeskClass desk;
    auto head = line("30", 1, Kind::SetHead, 1), extra = line("0", 1, Kind::Component, 101),
         fresh = line("2", 1, Kind::Plain, 101), sent = line("3", 1, Kind::Plain, 3);
    desk.m_DishList = {head, extra, fresh, sent};
    // The head's state places the whole group. extra is still at 101, but it stays behind its head
    // in state 1 instead of joining fresh at the end, where it would be cut off from its set.
    desk.OrderDish();
    EXPECT_EQ(desk.m_DishList, QList<DishPtr>({head, extra, sent, fresh}));
    EXPECT_EQ(parents(desk), QList<int>({0, 0, 2, 3}));
}

TEST(NSDeskClass, GroupsStayWholeThroughSeveralReorderings) {
    NSDeskClass desk;
    desk.m_DishList = {line("1", 1),
                       line("0", 1, Kind::SetHead),     line("10", 1, Kind::Component), line("12", 1, Kind::Component),
                       line("2", 1),
                       line("20", 1, Kind::AddOnHead),  line("5", 1, Kind::AddOn),
                       line("30", 1, Kind::SetHead),    line("0", 1, Kind::Component)};
    // line() sets no links, so they have to be numbered once before the groups mean anything.
    desk.RenumberParentPos();
    expectGroupsConsistent(desk);
    const Money total = desk.GetAllDishPrice();

    // The send marks groups one after the other, the server confirms them.
    const int rounds[][9] = {
        {101, 1, 1, 1, 101, 101, 101, 101, 101},
        {1, 1, 1, 1, 101, 3, 3, 101, 101},
        {1, 1, 1, 1, 4, 3, 3, 1, 1},
    };
    for (const auto& round : rounds) {
        // States follow the lines, wherever the last round put them.
        QList<DishPtr> original = desk.m_DishList;
        for (int i = 0; i < 9; ++i) original[i]->m_iState = round[i];
        desk.OrderDish();
        expectGroupsConsistent(desk);
        // No 101 line may stand directly before a line in another state, which means that the 101
        // lines form one block at the end.
        for (qsizetype i = 1; i < desk.m_DishList.size(); ++i)
            EXPECT_FALSE(desk.m_DishList[i - 1]->m_iState == 101 && desk.m_DishList[i]->m_iState != 101);
    }
    EXPECT_EQ(desk.GetAllDishPrice(), total); // the order of the lines changes no price
}

TEST(NSDeskClass, RemovingLinesTakesGroupsAlongAndRenumbers) {
    NSDeskClass desk;
    auto p0 = line("1", 1), head = line("0", 1, Kind::SetHead), c1 = line("10", 1, Kind::Component),
         c2 = line("12", 1, Kind::Component), p1 = line("2", 1), dish = line("20", 1, Kind::AddOnHead),
         addon = line("5", 1, Kind::AddOn);
    desk.m_DishList = {p0, head, c1, c2, p1, dish, addon};
    desk.RenumberParentPos();

    // Removing a head takes its components along, and the removed lines are returned head first.
    // The dish moves from position 5 to 2, and its add-on's link follows.
    EXPECT_EQ(desk.RemoveDish(head), QList<DishPtr>({head, c1, c2}));
    EXPECT_EQ(desk.m_DishList, QList<DishPtr>({p0, p1, dish, addon}));
    EXPECT_EQ(parents(desk), QList<int>({0, 1, 2, 2}));

    // A member may leave on its own; its head stays.
    desk.m_DishList = {p0, head, c1, c2, p1, dish, addon};
    desk.RenumberParentPos();
    // Position 2 is c1. The other component keeps its link to the head at 1, and the later group
    // moves up from 5 to 4.
    EXPECT_EQ(desk.RemoveDishAt(2), QList<DishPtr>({c1}));
    EXPECT_EQ(parents(desk), QList<int>({0, 1, 1, 3, 4, 4}));

    // With the first line gone every position drops by one, so the set's head is now at 0 and c2
    // points there.
    EXPECT_EQ(desk.RemoveDishAt(0), QList<DishPtr>({p0}));
    EXPECT_EQ(parents(desk), QList<int>({0, 0, 2, 3, 3}));
    // A line that is not listed and positions past either end return an empty list and leave the
    // desk unchanged.
    EXPECT_TRUE(desk.RemoveDish(line("1", 1)).isEmpty());
    EXPECT_TRUE(desk.RemoveDishAt(9).isEmpty());
    EXPECT_TRUE(desk.RemoveDishAt(-1).isEmpty());
    expectGroupsConsistent(desk);
}

TEST(NSDeskClass, CopyTakesTheIdentityAndTheLineRecords) {
    NSDeskClass a;
    a.m_strDeskID = "A1";
    a.m_strDeskName = "一号";
    a.m_strConsumeID = "B9";
    a.m_strWaiterID = "w2";
    a.m_iClientNum = 4;
    a.m_bSale = true;
    a.m_strZTBZ = "remark";
    a.m_DishList = {line("10", 1, Kind::Plain, 1), line("5", 1, Kind::Plain, 101)};

    NSDeskClass copy;
    // Only the pointers to the lines are copied: a quantity changed through one desk shows in the
    // other, while adding or removing a line affects one list alone.
    copy.CopyDesk(a);
    EXPECT_EQ(copy.m_strDeskID, "A1");
    EXPECT_EQ(copy.m_strConsumeID, "B9");
    EXPECT_EQ(copy.m_iClientNum, 4);
    EXPECT_TRUE(copy.m_bSale);
    EXPECT_EQ(copy.m_strZTBZ, "");            // not part of the copy
    EXPECT_EQ(copy.m_DishList, a.m_DishList); // the same line records
}

TEST(NSDeskClass, Selection) {
    NSDeskClass desk;
    auto a = line("10", 2), head = line("30", 1, Kind::SetHead), comp = line("0", 1, Kind::Component);
    desk.m_DishList = {a, head, comp};
    a->m_bisChoose = comp->m_bisChoose = true;
    // The chosen lines are a, with quantity 2, and the component, with quantity 1. The answer is
    // 2, not the 3 their quantities add up to.
    EXPECT_EQ(desk.GetChooseQuantity(), 2);
    desk.clearAllChoose();
    EXPECT_EQ(desk.GetChooseQuantity(), 0);
    desk.SetUpdate(true);
    EXPECT_TRUE(desk.GetUpdate());
    desk.SetUpdate(false);
    EXPECT_EQ(desk.m_iDeskConfirm, 0);
}
