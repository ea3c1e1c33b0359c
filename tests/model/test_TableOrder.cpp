// The one writer of a table's lines: the picking rules every screen shares
// and where the screens' rules differ, groups moving as one.

#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSServer.h"
#include "TableOrder.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using Rules = TableOrder::Rules;

CaipPtr namedDish(const char* id) {
    auto c = std::make_shared<NSCaipClass>();
    c->Clear();
    c->m_strID = QString::fromUtf8(id);
    c->m_strName = QStringLiteral("菜") + c->m_strID;
    return c;
}

DishPtr lineOf(const CaipPtr& caip, float quantity, bool head = false, bool member = false) {
    DishPtr d = TableOrder::newLine(caip, *NSServer::getMenuLookup());
    d->m_fQuantity = quantity;
    d->m_bisSet = head;
    d->m_bisExp = head || member;
    return d;
}

struct RuleSet {
    const char* name;
    const Rules& rules;
};
const RuleSet kScreens[] = {{"menu", TableOrder::kMenuScreen},
                            {"search", TableOrder::kDishSearch},
                            {"button", TableOrder::kDishButton},
                            {"tile", TableOrder::kDishTile}};

} // namespace

// A set's own rice comes first; the rice ordered beside it is what the plus
// and the minus change.
TEST(TableOrderPicking, PlusAndMinusPassOverGroupMembers) {
    const CaipPtr rice = namedDish("101"), set = namedDish("801");
    for (const RuleSet& s : kScreens) {
        SCOPED_TRACE(s.name);
        NSDeskClass desk;
        QList<DishPtr> deleted;
        const DishPtr head = lineOf(set, 1, true), inSet = lineOf(rice, 1, false, true),
                      own = lineOf(rice, 1);
        desk.m_DishList = {head, inSet, own};
        desk.RenumberParentPos();
        if (!s.rules.wholeLine) {
            EXPECT_EQ(TableOrder(desk, deleted).pick(rice, nullptr, s.rules).line, own);
            EXPECT_FLOAT_EQ(own->m_fQuantity, 2.0f);
            EXPECT_EQ(TableOrder(desk, deleted).unpick(*rice, s.rules), TableOrder::Removed::Lowered);
        }
        EXPECT_EQ(TableOrder(desk, deleted).unpick(*rice, s.rules), TableOrder::Removed::TakenOff);
        EXPECT_EQ(deleted, QList<DishPtr>{own});
        EXPECT_EQ(TableOrder(desk, deleted).unpick(*rice, s.rules), TableOrder::Removed::GroupMember);
        EXPECT_EQ(desk.m_DishList, (QList<DishPtr>{head, inSet}));
        EXPECT_FLOAT_EQ(inSet->m_fQuantity, 1.0f);
    }
}

TEST(TableOrderPicking, WhereTheScreensDiffer) {
    const CaipPtr rice = namedDish("101"), set = namedDish("801"), method = namedDish("201");
    set->m_bisSet = 1;
    method->m_iMustzuof = 1;
    for (const RuleSet& s : kScreens) {
        SCOPED_TRACE(s.name);
        NSDeskClass desk;
        QList<DishPtr> deleted;

        // Three portions: one minus leaves two, or takes the tile's line off.
        desk.m_DishList = {lineOf(rice, 3)};
        EXPECT_EQ(TableOrder(desk, deleted).unpick(*rice, s.rules),
                  s.rules.wholeLine ? TableOrder::Removed::TakenOff : TableOrder::Removed::Lowered);

        // A set taken off comes back with its own components only, after the
        // lines now on the table.
        desk.m_DishList = {lineOf(rice, 1)};
        const DishPtr head = lineOf(set, 1, true), member = lineOf(rice, 1, false, true);
        head->m_parentpos = member->m_parentpos = 4;
        const DishPtr other = lineOf(set, 1, true);
        deleted = {head, member, other};
        const TableOrder::AddResult back = TableOrder(desk, deleted).pick(set, nullptr, s.rules);
        if (s.rules.takeBack) {
            EXPECT_EQ(back.what, TableOrder::Added::TakenBack);
            EXPECT_EQ(desk.m_DishList.mid(1), (QList<DishPtr>{head, member}));
            EXPECT_EQ(head->m_parentpos, 1);
            EXPECT_EQ(member->m_parentpos, 1);
            EXPECT_EQ(deleted, QList<DishPtr>{other});
        } else {
            EXPECT_EQ(back.what, TableOrder::Added::OpensSet);
            EXPECT_EQ(deleted.size(), 3);
        }

        // A dish that must have a cooking method: the dialog, or on a tile a plain portion.
        const TableOrder::AddResult asked = TableOrder(desk, deleted).pick(method, nullptr, s.rules);
        EXPECT_EQ(asked.what,
                  s.rules.askChoices ? TableOrder::Added::NeedsChoice : TableOrder::Added::Appended);
        EXPECT_EQ(desk.m_DishList.contains(asked.line), !s.rules.askChoices);
    }
}

TEST(TableOrderPicking, ACustomDishLineThatLeavesIsDropped) {
    const CaipPtr custom = namedDish("9001");
    custom->m_bCustom = 1;
    for (const RuleSet& s : kScreens) {
        SCOPED_TRACE(s.name);
        NSDeskClass desk;
        QList<DishPtr> deleted;
        desk.m_DishList = {lineOf(custom, 1)};
        EXPECT_EQ(TableOrder(desk, deleted).unpick(*custom, s.rules), TableOrder::Removed::TakenOff);
        EXPECT_TRUE(desk.m_DishList.isEmpty());
        EXPECT_TRUE(deleted.isEmpty());
    }
}

namespace {

// A set of two priced 58 with its dishes at 0, or a noodle soup with two
// eggs at their own price: lines of one table, unsent.
struct Group {
    const char* name;
    DishPtr head;
    QList<DishPtr> members;
};

Group setOfTwo() {
    const CaipPtr set = namedDish("804"), chicken = namedDish("103"), rice = namedDish("601");
    set->m_bisSet = 1;
    DishPtr head = lineOf(set, 2, true);
    head->m_strPrice = QStringLiteral("58");
    DishPtr a = lineOf(chicken, 2, false, true), b = lineOf(rice, 4, false, true);
    a->m_strPrice = b->m_strPrice = QStringLiteral("0");
    return {"set", head, {a, b}};
}

Group noodlesWithEggs() {
    const CaipPtr noodles = namedDish("501"), egg = namedDish("505");
    DishPtr head = lineOf(noodles, 2, true);
    head->m_bAddOn = true;
    DishPtr eggs = lineOf(egg, 4, false, true);
    eggs->m_bAddOn = true;
    return {"add-ons", head, {eggs}};
}

QStringList quantities(const QList<DishPtr>& lines) {
    QStringList out;
    for (const DishPtr& d : lines)
        out << d->m_strCaipID() + u'x' + QString::number(d->m_fQuantity);
    return out;
}

} // namespace

// Each member carries its share of the head: a portion more or less of the
// head, by whichever control, moves every member with it.
TEST(TableOrderGroups, APortionOfAHeadMovesItsMembersByTheirShare) {
    struct Change {
        const char* name;
        std::function<void(TableOrder&, const Group&)> apply;
        QStringList expected; // head, then members, for a set of two and for noodles with two eggs each
        QStringList expectedAddOns;
    };
    const auto unpick = [](const Rules& rules) {
        return [&rules](TableOrder& o, const Group& g) {
            const CaipPtr c = namedDish(g.head->m_strCaipID().toLatin1().constData());
            o.unpick(*c, rules);
        };
    };
    const Change changes[] = {
        {"the menu's minus",
         unpick(TableOrder::kMenuScreen),
         {"804x1", "103x1", "601x2"},
         {"501x1", "505x2"}},
        {"the search's minus",
         unpick(TableOrder::kDishSearch),
         {"804x1", "103x1", "601x2"},
         {"501x1", "505x2"}},
        {"a dish button's -1",
         unpick(TableOrder::kDishButton),
         {"804x1", "103x1", "601x2"},
         {"501x1", "505x2"}},
        {"the order list's minus",
         [](TableOrder& o, const Group& g) { o.removePortion(g.head); },
         {"804x1", "103x1", "601x2"},
         {"501x1", "505x2"}},
        {"the order list's plus",
         [](TableOrder& o, const Group& g) { o.addPortion(g.head); },
         {"804x3", "103x3", "601x6"},
         {"501x3", "505x6"}},
    };
    for (const Change& c : changes) {
        for (const Group& g : {setOfTwo(), noodlesWithEggs()}) {
            SCOPED_TRACE(std::string(c.name) + ", " + g.name);
            NSDeskClass desk;
            QList<DishPtr> deleted;
            desk.m_DishList = QList<DishPtr>{g.head} + g.members;
            desk.RenumberParentPos();
            TableOrder order(desk, deleted);
            c.apply(order, g);
            EXPECT_EQ(quantities(desk.m_DishList), g.head->m_bAddOn ? c.expectedAddOns : c.expected);
            EXPECT_TRUE(deleted.isEmpty());
        }
    }
    // A member alone takes no portion: it follows its head.
    for (const Group& g : {setOfTwo(), noodlesWithEggs()}) {
        NSDeskClass desk;
        QList<DishPtr> deleted;
        desk.m_DishList = QList<DishPtr>{g.head} + g.members;
        desk.RenumberParentPos();
        TableOrder order(desk, deleted);
        EXPECT_FALSE(order.addPortion(g.members[0]));
        EXPECT_FALSE(order.removePortion(g.members[0]));
        EXPECT_EQ(g.members[0]->m_fQuantity, g.head->m_bAddOn ? 4.0f : 2.0f) << g.name;
    }
}

// The last portion takes the whole group off; picked again, it comes back
// whole, its members still carrying their shares.
TEST(TableOrderGroups, TheLastPortionTakesTheGroupOffAndItComesBackWhole) {
    for (const Group& g : {setOfTwo(), noodlesWithEggs()}) {
        SCOPED_TRACE(g.name);
        NSDeskClass desk;
        QList<DishPtr> deleted;
        const DishPtr plain = lineOf(namedDish("901"), 1);
        desk.m_DishList = QList<DishPtr>{g.head} + g.members + QList<DishPtr>{plain};
        desk.RenumberParentPos();
        TableOrder order(desk, deleted);
        const CaipPtr dish = namedDish(g.head->m_strCaipID().toLatin1().constData());
        EXPECT_EQ(order.unpick(*dish, TableOrder::kMenuScreen), TableOrder::Removed::Lowered);
        EXPECT_EQ(order.unpick(*dish, TableOrder::kMenuScreen), TableOrder::Removed::TakenOff);
        EXPECT_EQ(desk.m_DishList, QList<DishPtr>{plain});
        EXPECT_EQ(plain->m_parentpos, 0);
        EXPECT_EQ(deleted, QList<DishPtr>{g.head} + g.members);

        EXPECT_EQ(order.bringBack(g.head->m_strCaipID()), g.head);
        EXPECT_EQ(desk.m_DishList, (QList<DishPtr>{plain, g.head} + g.members));
        for (const DishPtr& m : g.members)
            EXPECT_EQ(m->m_parentpos, 1);
        EXPECT_EQ(quantities(desk.m_DishList.mid(1)), g.head->m_bAddOn
                                                          ? QStringList({"501x1", "505x2"})
                                                          : QStringList({"804x1", "103x1", "601x2"}));
        EXPECT_TRUE(deleted.isEmpty());
    }
}

// A composed line joins the table with its members for its quantity: a set's
// dishes inside its price, add-on lines at their own.
TEST(TableOrderGroups, AComposedLineJoinsWithItsMembersPricedByTheirKind) {
    struct Case {
        const char* name;
        const char* headPrice;
        bool addOns;
        const char* memberPrice; // as the member joins
    };
    const Case cases[] = {
        {"a priced set", "58", false, "0"},
        {"a set priced by its dishes", "0", false, "38"},
        {"a dish with add-ons", "32", true, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSDeskClass desk;
        QList<DishPtr> deleted;
        desk.m_DishList = {lineOf(namedDish("901"), 1)};
        const DishPtr head = lineOf(namedDish("804"), 2);
        head->m_strPrice = QString::fromLatin1(c.headPrice);
        head->m_bisSet = !c.addOns;
        head->m_struid = QStringLiteral("7");
        const DishPtr member = lineOf(namedDish("103"), 1.5f);
        member->m_strPrice = QString::fromLatin1(c.addOns ? "4" : "38");
        TableOrder order(desk, deleted);
        if (c.addOns)
            order.add(head, nullptr, {}, {member});
        else
            order.add(head, nullptr, {member});
        ASSERT_EQ(desk.m_DishList, (QList<DishPtr>{desk.m_DishList[0], head, member}));
        EXPECT_TRUE(head->isGroupHead());
        EXPECT_EQ(head->m_bAddOn, c.addOns);
        EXPECT_TRUE(member->isMemberOf(*head));
        EXPECT_EQ(member->m_bAddOn, c.addOns);
        EXPECT_EQ(head->m_parentpos, 1);
        EXPECT_EQ(member->m_fQuantity, 3.0f) << "for two portions of the head";
        EXPECT_EQ(member->m_strPrice, QString::fromLatin1(c.memberPrice));
        for (const DishPtr& d : {head, member}) {
            EXPECT_TRUE(d->isEditable());
            EXPECT_EQ(d->m_struid, QStringLiteral("-1"));
        }
    }
}

// A dish of a set changed through the order list (another unit, another
// price) stays in its set at the set's price for it; an add-on line keeps
// its own price, a head takes its members along to its new quantity.
TEST(TableOrderGroups, ModifyKeepsAMemberInItsGroupAndAHeadWithItsMembers) {
    for (const Group& g : {setOfTwo(), noodlesWithEggs()}) {
        SCOPED_TRACE(g.name);
        NSDeskClass desk;
        QList<DishPtr> deleted;
        desk.m_DishList = QList<DishPtr>{g.head} + g.members;
        desk.RenumberParentPos();
        TableOrder order(desk, deleted);

        const DishPtr member = g.members[0];
        const DishPtr edited = order.copyForEditing(member, nullptr);
        edited->m_strUnits = QStringLiteral("大");
        edited->m_strPrice = QStringLiteral("114");
        edited->m_strRemark = QStringLiteral("少辣");
        ASSERT_TRUE(order.modify(member, *edited, {}, {}, nullptr));
        EXPECT_EQ(member->m_strUnits, QStringLiteral("大"));
        EXPECT_EQ(member->m_strRemark, QStringLiteral("少辣"));
        EXPECT_EQ(member->m_strPrice, g.head->m_bAddOn ? QStringLiteral("114") : QStringLiteral("0"));
        EXPECT_TRUE(member->isMemberOf(*g.head));
        EXPECT_EQ(desk.m_DishList, QList<DishPtr>{g.head} + g.members);

        // The head to three portions: its members as the table held them, for three.
        const DishPtr head = order.copyForEditing(g.head, nullptr);
        head->m_fQuantity = 3.0f;
        QList<DishPtr> members;
        for (const DishPtr& m : g.members)
            members << NSDishClass::initWithDish(*m);
        if (g.head->m_bAddOn) {
            // Add-on lines are made anew from the chosen methods, for one portion.
            for (const DishPtr& m : members)
                m->m_fQuantity = 2.0f;
            ASSERT_TRUE(order.modify(g.head, *head, {}, members, nullptr));
        } else {
            ASSERT_TRUE(order.modify(g.head, *head, members, {}, nullptr));
        }
        EXPECT_EQ(quantities(desk.m_DishList), g.head->m_bAddOn ? QStringList({"501x3", "505x6"})
                                                                : QStringList({"804x3", "601x6", "103x3"}))
            << "members re-inserted behind the head, the last first";
        for (const DishPtr& m : desk.m_DishList.mid(1))
            EXPECT_TRUE(m->isMemberOf(*g.head));
    }
}

// No plus makes a quantity the keypads would refuse, and the server with
// them: not on the line, nor on a member moving by its share.
TEST(TableOrderPicking, ThePlusStopsAtTheKeypadsLimit) {
    const CaipPtr rice = namedDish("101"), noodles = namedDish("501"), egg = namedDish("505");
    NSDeskClass desk;
    QList<DishPtr> deleted;
    const DishPtr full = lineOf(rice, 9999), head = lineOf(noodles, 4999, true),
                  eggs = lineOf(egg, 9998, false, true);
    desk.m_DishList = {full, head, eggs};
    desk.RenumberParentPos();
    TableOrder order(desk, deleted);
    EXPECT_FALSE(order.addPortion(full));
    EXPECT_FALSE(order.addPortion(head)) << "its add-on would reach 10000";
    EXPECT_FLOAT_EQ(full->m_fQuantity, 9999.0f);
    EXPECT_FLOAT_EQ(eggs->m_fQuantity, 9998.0f);
    // The menu's plus starts a line of its own beside the full one.
    const TableOrder::AddResult more = order.pick(rice, nullptr, TableOrder::kMenuScreen);
    EXPECT_EQ(more.what, TableOrder::Added::Appended);
    EXPECT_FLOAT_EQ(full->m_fQuantity, 9999.0f);
    full->m_fQuantity = 9998;
    EXPECT_TRUE(order.addPortion(full));
    EXPECT_FLOAT_EQ(full->m_fQuantity, 9999.0f);
}

// A member carries its share times its head's quantity: every road that makes
// one (a composed line with its dishes or add-ons, an edit of a head) is
// refused when a quantity would pass the keypads' limit, and leaves the table
// as it was; at the limit it goes through.
TEST(TableOrderPicking, NoRoadMakesAMemberQuantityTheKeypadsRefuse) {
    const CaipPtr set = namedDish("801"), rice = namedDish("601"), noodles = namedDish("501"), egg = namedDish("505");
    const auto twoRice = [&] { return QList<DishPtr>{lineOf(rice, 2)}; };
    const auto twoEggs = [&] { return QList<DishPtr>{lineOf(egg, 2)}; };
    struct Case {
        const char* name;
        std::function<bool(TableOrder&, float)> road;
        QStringList refused; // the table after the road at 5001
        QStringList atLimit; // the table after the road at 4999
    } const cases[] = {
        {"a set with its dishes", [&](TableOrder& o, float q) { return o.add(lineOf(set, q), nullptr, twoRice()); }, {},
         {"801x4999", "601x9998"}},
        {"a dish with its add-on lines",
         [&](TableOrder& o, float q) { return o.add(lineOf(noodles, q), nullptr, {}, twoEggs()); }, {},
         {"501x4999", "505x9998"}},
        {"a set of the table edited",
         [&](TableOrder& o, float q) {
             const DishPtr head = lineOf(set, 1);
             o.add(head, nullptr, twoRice());
             const DishPtr edited = o.copyForEditing(head, nullptr);
             edited->m_fQuantity = q;
             return o.modify(head, *edited, edited->m_ExDishs, {}, nullptr);
         },
         {"801x1", "601x2"},
         {"801x4999", "601x9998"}},
        {"a dish of the table given add-ons",
         [&](TableOrder& o, float q) {
             const DishPtr head = lineOf(noodles, 1);
             o.add(head, nullptr);
             const DishPtr edited = o.copyForEditing(head, nullptr);
             edited->m_fQuantity = q;
             return o.modify(head, *edited, {}, twoEggs(), nullptr);
         },
         {"501x1"},
         {"501x4999", "505x9998"}},
    };
    const auto quantities = [](const NSDeskClass& desk) {
        QStringList out;
        for (const DishPtr& d : desk.m_DishList)
            out << d->m_strCaipID() + u'x' + QString::number(double(d->m_fQuantity));
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSDeskClass desk;
        QList<DishPtr> deleted;
        TableOrder order(desk, deleted);
        EXPECT_FALSE(c.road(order, 5001)) << "10002 of the member";
        EXPECT_EQ(quantities(desk), c.refused) << "as it was";
        desk.m_DishList.clear();
        EXPECT_TRUE(c.road(order, 4999));
        EXPECT_EQ(quantities(desk), c.atLimit);
    }
}

// ---- copy and paste ----

namespace {

// A menu as a sync stores it, current for the lines: a plain dish, a portion
// dish, a dish with a unit of its own, a set and its dishes, a dish that
// takes add-ons and its add-on, a weighed dish, a market-price dish, a
// custom dish and a sold-out one.
std::shared_ptr<NSCaipDBClass> pasteMenu() {
    auto db = std::make_shared<NSCaipDBClass>();
    auto dish = [&](const char* id, const char* unit, const char* price) {
        CaipPtr c = namedDish(id);
        c->m_strDanw = QString::fromUtf8(unit);
        c->m_strPrice = QString::fromUtf8(price);
        db->m_CaipArray << c;
        return c;
    };
    dish("101", "份", "48");
    dish("304", "例", "30");
    dish("102", "只", "168");
    db->m_Units->AddItem(QStringLiteral("102"), QStringLiteral("半只"), QStringLiteral("88"));
    dish("804", "套", "58")->m_bisSet = 1;
    dish("103", "份", "38");
    dish("302", "份", "32");
    // 家常套餐 names its dishes.
    for (const char* component : {"103", "302"}) {
        const int row = db->m_Bom->AddChild(0, QString(""), QStringLiteral("1"), QString(""));
        db->m_Bom->m_str1[row] = QStringLiteral("804");
        db->m_Bom->m_str2[row] = QString::fromLatin1(component);
    }
    dish("501", "碗", "32")->m_bAddOn = 1;
    dish("505", "个", "4");
    dish("203", "斤", "88")->m_bVarQty = 1;
    dish("952", "瓶", "0")->m_iPrice = 1;
    dish("999", "份", "0")->m_bCustom = 1;
    dish("701", "份", "22");
    db->m_SellOut->AddItem(QStringLiteral("701"), QString(), QStringLiteral("0"));
    NSServer::setCaipDB(db);
    NSServer::setFMIDSTYLE(2.0f);
    NSServer::setFBIGSTYLE(3.0f);
    return db;
}

// A line of another table as the server gave it back: sent, numbered by the
// tablet that stored it, ticked, given or served.
DishPtr sentLine(const NSCaipDBClass& db, const char* id, float qty, const char* price, int type = 0) {
    DishPtr d = TableOrder::newLine(db.GetCaipFromID(QString::fromUtf8(id)), *NSServer::getMenuLookup());
    d->m_fQuantity = qty;
    d->m_strPrice = QString::fromUtf8(price);
    d->m_iState = 1;
    d->m_iType = type;
    d->m_struid = QString("");
    d->m_strStoredUid = QStringLiteral("7");
    d->m_strXfmxID = QStringLiteral("x") + QString::fromUtf8(id);
    d->m_strUserID = d->m_strWaiterID = QStringLiteral("1002");
    d->m_strTime = QStringLiteral("12:00");
    d->m_bisChoose = true;
    return d;
}

// "dish qty@price" of each line, with its serving type, a provisional
// quantity's "约", and its head's place in the list.
QStringList pasted(const NSDeskClass& desk) {
    QStringList out;
    for (const DishPtr& l : desk.m_DishList) {
        QString s = QStringLiteral("%1 %2@%3").arg(l->m_strCaipID()).arg(l->m_fQuantity).arg(l->m_strPrice);
        if (l->m_iType != 0) s += QStringLiteral(" t%1").arg(l->m_iType);
        if (l->m_iVarQty != 0) s += QStringLiteral(" 约");
        if (l->isGroupMember()) s += QStringLiteral(" ^%1").arg(l->m_parentpos);
        out << s;
    }
    return out;
}

} // namespace

// A paste takes whole groups and makes every line new: numbered when it is
// sent, by the waiter who sends it; not given, not weighed, at the menu's
// price for its dish now (a set's dish at its set's), the source untouched.
TEST(TableOrderPaste, WholeGroupsJoinAsNewLinesAtTheMenusPrice) {
    const auto db = pasteMenu();
    const DishPtr setHead = sentLine(*db, "804", 1, "58"), inSet = sentLine(*db, "103", 1, "0"),
                  noodles = sentLine(*db, "501", 2, "32"), egg = sentLine(*db, "505", 2, "4", 3),
                  lone = sentLine(*db, "302", 1, "0"), loneEgg = sentLine(*db, "505", 1, "4");
    setHead->m_bisExp = noodles->m_bisSet = noodles->m_bisExp = true;
    inSet->m_bisExp = lone->m_bisExp = egg->m_bisExp = loneEgg->m_bisExp = true;
    noodles->m_bAddOn = egg->m_bAddOn = loneEgg->m_bAddOn = true;
    setHead->m_parentpos = inSet->m_parentpos = 3;
    noodles->m_parentpos = egg->m_parentpos = 5;
    lone->m_parentpos = 9;
    loneEgg->m_parentpos = 11;
    const DishPtr given = sentLine(*db, "101", 2, "45", 7); // priced 45 before the menu's change
    const DishPtr weighed = sentLine(*db, "203", 2.35f, "88");
    weighed->m_iVarQty = 0;
    const DishPtr portion = sentLine(*db, "304", 1, "59", 4);
    portion->m_strUnits = QStringLiteral("中");
    const DishPtr half = sentLine(*db, "102", 1, "80", 1);
    half->m_strUnits = QStringLiteral("半只");
    const DishPtr market = sentLine(*db, "952", 1, "1888.5");
    const DishPtr custom = sentLine(*db, "999", 1, "35.5");
    custom->m_strUnits = QStringLiteral("盘");
    // Waiting for a confirmation on its own table, under another waiter's number.
    const DishPtr unconfirmed = TableOrder::newLine(db->GetCaipFromID(QStringLiteral("101")), *NSServer::getMenuLookup());
    unconfirmed->m_struid = QStringLiteral("12");
    unconfirmed->m_strUserID = QStringLiteral("1002");
    const QList<DishPtr> copies{given, weighed, setHead, inSet,  portion, noodles,    egg,
                                half,  lone,    market,  custom, loneEgg, unconfirmed};

    NSDeskClass desk;
    desk.m_DishList = {TableOrder::newLine(db->GetCaipFromID(QStringLiteral("101")), *NSServer::getMenuLookup())};
    QList<DishPtr> deleted;
    const TableOrder::LeftOut left =
        TableOrder(desk, deleted).paste(copies, QStringLiteral("1001"), QStringLiteral("张敏"), db.get(), NSServer::getPortionFactors());
    EXPECT_EQ(pasted(desk), (QStringList{"101 1@48", "101 2@48", "203 2.35@88 约", "804 1@58", "103 1@0 ^3",
                                         "304 1@60 t4", "501 2@32", "505 2@4 ^6", "102 1@88 t1",
                                         "952 1@1888.5", "999 1@35.5", "101 1@48"}));
    EXPECT_EQ(left.alone, (QStringList{"菜302", "菜505"})) << "a member without its head stays out";
    EXPECT_TRUE(left.soldOut.isEmpty());
    for (qsizetype i = 1; i < desk.m_DishList.size(); ++i) {
        const NSDishClass& l = *desk.m_DishList[i];
        SCOPED_TRACE(pasted(desk)[i].toStdString());
        EXPECT_FALSE(copies.contains(desk.m_DishList[i])) << "a line of its own";
        EXPECT_EQ(l.m_iState, NSDishClass::kStateNew);
        EXPECT_EQ(l.m_struid, QStringLiteral("-1"));
        EXPECT_EQ(l.m_strUserID, QString("")) << "numbered by the waiter who sends it";
        EXPECT_EQ(l.m_strXfmxID, QString(""));
        EXPECT_EQ(l.m_strStoredUid, QString(""));
        EXPECT_FALSE(l.m_bisChoose);
        EXPECT_TRUE(l.isEditable());
        if (i < 11) {
            EXPECT_EQ(l.m_strWaiterID, QStringLiteral("1001")) << "a sent line is ordered anew";
            EXPECT_EQ(l.m_strTime, QString(""));
        }
    }
    EXPECT_EQ(desk.m_DishList[10]->m_strUnits, QStringLiteral("盘"));
    // The source lines are as they were.
    EXPECT_EQ(given->m_iType, 7);
    EXPECT_EQ(given->m_strXfmxID, QStringLiteral("x101"));
    EXPECT_EQ(unconfirmed->m_struid, QStringLiteral("12"));
    EXPECT_EQ(weighed->m_iVarQty, 0);
    EXPECT_TRUE(given->m_bisChoose);
}

// A group holding a sold-out dish, or a quantity no keypad takes, stays out
// whole and is named.
TEST(TableOrderPaste, ASoldOutDishOrAQuantityBeyondTheLimitsKeepsItsGroupOut) {
    const auto db = pasteMenu();
    const DishPtr head = sentLine(*db, "804", 1, "58"), soup = sentLine(*db, "701", 1, "0"),
                  rice = sentLine(*db, "103", 1, "0"), wide = sentLine(*db, "101", 12345, "48"),
                  fine = sentLine(*db, "302", 1, "32");
    head->m_bisExp = soup->m_bisExp = rice->m_bisExp = true;
    head->m_parentpos = soup->m_parentpos = rice->m_parentpos = 0;
    NSDeskClass desk;
    QList<DishPtr> deleted;
    const TableOrder::LeftOut left =
        TableOrder(desk, deleted).paste({head, soup, rice, wide, fine}, QString(), QString(), db.get(), NSServer::getPortionFactors());
    EXPECT_EQ(pasted(desk), QStringList{"302 1@32"});
    EXPECT_EQ(left.soldOut, QStringList{"菜804（菜701）"}) << "the set, by its sold-out dish";
    EXPECT_EQ(left.beyondLimits, QStringList{"菜101"});
}

// A copy takes the ticked lines with a quantity, a ticked head with its
// members; without a tick, every line that orders something.
TEST(TableOrderPaste, ACopyTakesATickedHeadWithItsMembers) {
    const auto db = pasteMenu();
    const DishPtr plain = sentLine(*db, "101", 1, "48"), head = sentLine(*db, "804", 1, "58"),
                  a = sentLine(*db, "103", 1, "0"), b = sentLine(*db, "302", 0, "0"),
                  returned = sentLine(*db, "101", -1, "48"), loneHead = sentLine(*db, "501", 1, "32"),
                  egg = sentLine(*db, "505", 1, "4");
    head->m_bisExp = a->m_bisExp = b->m_bisExp = loneHead->m_bisSet = loneHead->m_bisExp = egg->m_bisExp =
        true;
    egg->m_bAddOn = loneHead->m_bAddOn = true;
    NSDeskClass desk;
    desk.m_DishList = {plain, head, a, b, returned, loneHead, egg};
    desk.RenumberParentPos();
    QList<DishPtr> deleted;
    desk.clearAllChoose();
    EXPECT_EQ(TableOrder(desk, deleted).copies(), (QList<DishPtr>{plain, head, a, loneHead, egg}));
    head->m_bisChoose = egg->m_bisChoose = true;
    EXPECT_EQ(TableOrder(desk, deleted).copies(), (QList<DishPtr>{head, a, egg}))
        << "the set with its dishes; the add-on ticked alone, which the paste leaves out";
}
