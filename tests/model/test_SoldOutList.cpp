// The sold-out rule every screen, every road that adds a line and the send
// ask: a dish's first entry in the menu database's sold-out table decides,
// a line is refused for any sold-out dish joining with it, and a list never
// gives way to an older one.

#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDishClass.h"
#include "SoldOutList.h"

#include <gtest/gtest.h>

TEST(SoldOutList, TheFirstEntryOfADishDecides) {
    NSATreeClass table;
    table.AddItem("701", "香辣蟹", "0");
    table.AddItem("801", "佛跳墙", "3");
    table.AddItem("801", "佛跳墙", "0");
    table.AddItem("901", "米饭", "");
    table.AddItem("601", "红烧肉", "0");
    table.AddItem("601", "红烧肉", "2");
    const SoldOutList list(&table);
    struct Case {
        const char* dish;
        bool soldOut;
        const char* left; // nullptr: no count
    } cases[] = {
        {"701", true, nullptr}, {"801", false, "3"}, {"601", true, nullptr},
        {"901", false, nullptr}, // listed without a count
        {"999", false, nullptr}, // not listed
        {"", false, nullptr},    // no dish (the table's root has no id)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dish);
        EXPECT_EQ(list.isSoldOut(QString::fromUtf8(c.dish)), c.soldOut);
        const QString left = list.left(QString::fromUtf8(c.dish));
        if (c.left) {
            EXPECT_EQ(left, QString::fromUtf8(c.left));
        } else {
            EXPECT_TRUE(left.isNull()) << qPrintable(left);
        }
    }
}

TEST(SoldOutList, WithoutATableNothingIsSoldOutAndTheDatabaseAsksTheSameRule) {
    EXPECT_FALSE(SoldOutList(nullptr).isSoldOut("701"));
    EXPECT_FALSE(SoldOutList::of(nullptr).isSoldOut("701"));
    NSCaipDBClass db;
    db.m_SellOut->AddItem("701", "香辣蟹", "0");
    db.m_SellOut->AddItem("701", "香辣蟹", "5");
    EXPECT_TRUE(SoldOutList::of(&db).isSoldOut("701"));
    EXPECT_TRUE(db.IsCaipSellOut("701"));
}

namespace {

DishPtr joiningLine(const char* id, const char* name) {
    auto d = std::make_shared<NSDishClass>();
    d->setM_strCaipID(QString::fromUtf8(id));
    d->m_strCaipName = QString::fromUtf8(name);
    return d;
}
// A head (set or add-on line) at index `at`, and a member of it.
DishPtr joiningHead(const char* id, const char* name, int at) {
    DishPtr d = joiningLine(id, name);
    d->m_bisSet = d->m_bisExp = true;
    d->m_parentpos = at;
    return d;
}
DishPtr joiningMember(const char* id, const char* name, int of) {
    DishPtr d = joiningLine(id, name);
    d->m_bisExp = true;
    d->m_parentpos = of;
    return d;
}
QString joinedNames(const QList<DishPtr>& lines) {
    QStringList out;
    for (const DishPtr& l : lines)
        out << l->m_strCaipName;
    return out.join(u',');
}

} // namespace

// A list counts from when it was asked for: one asked for earlier changes
// nothing, whenever it comes back; a database built anew keeps the list.
TEST(SoldOutList, AListNeverGivesWayToOneAskedForEarlier) {
    NSCaipDBClass db;
    const quint64 first = SoldOutList::ask(), second = SoldOutList::ask(), third = SoldOutList::ask();
    ASSERT_LT(first, second);
    ASSERT_LT(second, third);
    struct Arrival {
        quint64 asked;
        const char* state; // of 701
        bool taken;
        bool soldOutAfter;
    } const arrivals[] = {
        {second, "0", true, true}, // the list asked second comes first
        {first, "1", false, true}, // the first comes late: it is older
        {third, "2", true, false}, // a newer one
        {third, "0", true, true},  // the same request's list again
    };
    for (const Arrival& a : arrivals) {
        SCOPED_TRACE(a.asked);
        EXPECT_EQ(SoldOutList::take(db, {{"701", "香辣蟹", a.state}}, a.asked), a.taken);
        EXPECT_EQ(db.IsCaipSellOut("701"), a.soldOutAfter);
    }

    NSCaipDBClass rebuilt;
    SoldOutList::carry(db, rebuilt);
    EXPECT_TRUE(rebuilt.IsCaipSellOut("701"));
    EXPECT_FALSE(SoldOutList::take(rebuilt, {}, second)) << "the carried list keeps its age";
    EXPECT_TRUE(SoldOutList::take(rebuilt, {}, SoldOutList::ask()));
    EXPECT_FALSE(rebuilt.IsCaipSellOut("701"));
    EXPECT_TRUE(db.IsCaipSellOut("701")) << "the copy is the new database's own";
}

// What joins a table with a line: its set's dishes and its add-ons too.
TEST(SoldOutList, ALineIsRefusedForAnySoldOutDishThatJoinsWithIt) {
    NSATreeClass table;
    table.AddItem("101", "宫保鸡丁", "0");
    table.AddItem("202", "米饭", "3");
    const SoldOutList list(&table);
    struct Case {
        const char* what;
        const char* line;
        QList<const char*> components, addOns;
        const char* refused; // name, or nullptr
    } const cases[] = {
        {"a plain dish", "601", {}, {}, nullptr},
        {"a sold-out dish", "101", {}, {}, "101"},
        {"a set with a sold-out dish", "801", {"202", "101"}, {}, "101"},
        {"a set whose dishes are left", "801", {"202", "601"}, {}, nullptr},
        {"an add-on sold out", "601", {}, {"101"}, "101"},
        {"a sold-out set is named first", "101", {"202"}, {"101"}, "101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DishPtr line = joiningLine(c.line, c.line);
        QList<DishPtr> addOns;
        for (const char* id : c.components)
            line->m_ExDishs << joiningLine(id, id);
        for (const char* id : c.addOns)
            addOns << joiningLine(id, id);
        const NSDishClass* refused = list.refused(*line, addOns);
        if (c.refused) {
            ASSERT_TRUE(refused);
            EXPECT_EQ(refused->m_strCaipID(), QString::fromUtf8(c.refused));
            EXPECT_EQ(refused == line.get(), QByteArray(c.refused) == c.line);
        } else {
            EXPECT_FALSE(refused);
        }
    }
}

// Lines put back together (the deleted list, pasted lines) join group by
// group: a group holding a sold-out dish stays where it was.
TEST(SoldOutList, OrderableGroupsAreTakenOutAndSoldOutOnesStay) {
    NSATreeClass table;
    table.AddItem("101", "宫保鸡丁", "0");
    const SoldOutList list(&table);
    QList<DishPtr> lines = {joiningLine("601", "红烧肉"),    joiningHead("801", "家常套餐", 1),
                            joiningMember("202", "米饭", 1), joiningMember("101", "宫保鸡丁", 1),
                            joiningHead("802", "双人餐", 4), joiningMember("202", "米饭", 4),
                            joiningLine("101", "宫保鸡丁"),  joiningLine("902", "酸辣汤")};
    QStringList soldOut;
    const QList<DishPtr> orderable = list.takeOrderable(lines, &soldOut);
    EXPECT_EQ(joinedNames(orderable), QStringLiteral("红烧肉,双人餐,米饭,酸辣汤"));
    EXPECT_EQ(joinedNames(lines), QStringLiteral("家常套餐,米饭,宫保鸡丁,宫保鸡丁"));
    // Each group as the waiter knows it: the set that would have brought it.
    EXPECT_EQ(soldOut, QStringList({QStringLiteral("家常套餐（宫保鸡丁）"), QStringLiteral("宫保鸡丁")}));
}
