// The rule of an order line over a small menu of the test's own: what the
// server's and the tablet's own tests cannot reach through the demo
// restaurant (names holding a comma, a dish offered in two groups).
#include "MenuLine.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

class SmallMenu final : public MenuView {
public:
    QHash<QString, Dish> dishes;
    QHash<QString, Entry> entries;
    QHash<QString, QList<Group>> sets;

    std::optional<Dish> dish(const QString& id) const override {
        if (!dishes.contains(id)) return std::nullopt;
        return dishes.value(id);
    }
    std::optional<Dish> dishNamed(const QString& name) const override {
        for (const Dish& d : dishes)
            if (d.name == name) return d;
        return std::nullopt;
    }
    QList<Unit> extraUnits(const QString&) const override { return {}; }
    float portionFactor(bool large) const override { return large ? 3.0f : 2.0f; }
    std::optional<Entry> entry(const QString& id) const override {
        if (!entries.contains(id)) return std::nullopt;
        return entries.value(id);
    }
    QList<Group> groups(const QString& setId) const override { return sets.value(setId); }
};

MenuView::Dish plain(const char* id, const char* name, const char* price) {
    MenuView::Dish d;
    d.id = QString::fromUtf8(id);
    d.name = QString::fromUtf8(name);
    d.unit = QStringLiteral("份");
    d.price = QString::fromUtf8(price);
    return d;
}

MenuLine::Line component(const char* dish, double qty) {
    MenuLine::Line l;
    l.dishId = QString::fromUtf8(dish);
    l.kind = MenuLine::Kind::Component;
    l.qty = qty;
    return l;
}

} // namespace

// The taste text is read entry by entry, a name holding a comma too; an
// entry the menu names by its id (a tablet that lacks its name) reads as
// itself; counts are read for the dish's methods only.
TEST(MenuLine, TheTasteTextIsReadEntryByEntry) {
    SmallMenu menu;
    MenuView::Dish fish = plain("1", "鱼", "0");
    fish.methodIds = QStringLiteral("Z1,Z2");
    fish.methodPrices = QStringLiteral("5;1,3;0");
    menu.dishes.insert(fish.id, fish);
    menu.entries.insert(QStringLiteral("Z1"), {QStringLiteral("清蒸,整条"), true});
    menu.entries.insert(QStringLiteral("Z2"), {QStringLiteral("红烧"), true});
    menu.entries.insert(QStringLiteral("T1"), {QStringLiteral("微辣"), false});
    const auto counts = [&](const char* ids, const char* text) {
        return MenuLine::countsInText(menu, fish, QString::fromUtf8(ids).split(u',', Qt::SkipEmptyParts),
                                      QString::fromUtf8(text));
    };
    const auto c = counts("Z1,T1,Z2,少盐", "清蒸,整条×1,微辣,红烧×2.5,少盐");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->value(QStringLiteral("Z1")), QStringLiteral("1"));
    EXPECT_EQ(c->value(QStringLiteral("Z2")), QStringLiteral("2.5"));
    EXPECT_TRUE(counts("Z2,T1", "Z2×2,T1")) << "entries named by their ids";
    EXPECT_EQ(counts("Z1", "清蒸,整条")->value(QStringLiteral("Z1")), QString(""));
    EXPECT_FALSE(counts("T1", "微辣×2")) << "a taste has no count";
    EXPECT_FALSE(counts("T9", "特辣")) << "an unknown id is its own words";
    EXPECT_FALSE(counts("Z1,T1", "清蒸,整条"));
    EXPECT_FALSE(counts("", "微辣"));
    EXPECT_TRUE(counts("", ""));

    // What the counts cost: counted one once, asked for as typed, at least once.
    MenuLine::Line l;
    l.dishId = fish.id;
    l.tastes = {QStringLiteral("Z1"), QStringLiteral("Z2")};
    l.counts = *counts("Z1,Z2", "清蒸,整条,红烧×2");
    EXPECT_EQ(MenuLine::methodsSurcharge(menu, fish, l.kind, l.tastes, l.counts).text(), QStringLiteral("11"));
    l.surcharge = Money::fromCents(1100);
    EXPECT_FALSE(MenuLine::check(menu, l));
    l.surcharge = Money::fromCents(1099);
    ASSERT_TRUE(MenuLine::check(menu, l));
    EXPECT_EQ(MenuLine::check(menu, l)->field, MenuLine::Field::Surcharge);
}

// A set priced as a whole holds what its groups allow for its quantity: a
// dish two groups offer may take a place in either, and lines of one dish
// count together.
TEST(MenuLine, ASetHoldsWhatItsGroupsAllowWhereverADishFits) {
    SmallMenu menu;
    MenuView::Dish set = plain("S", "套餐", "50");
    set.set = true;
    menu.dishes.insert(set.id, set);
    for (const char* id : {"A", "B", "C"}) menu.dishes.insert(QString::fromLatin1(id), plain(id, id, "10"));
    // Choose one of A and B; choose two of B and C.
    menu.sets.insert(set.id, {{QStringLiteral("A,;B,;"), QStringLiteral("1")}, {QStringLiteral("B,;C,;"), QStringLiteral("2")}});
    const MenuLine::Head two{set.id, MenuLine::Kind::Set, QStringLiteral("50"), 2};
    struct Case {
        const char* what;
        QList<MenuLine::Line> members;
        int beyond; // the member named, -1 none
    } const cases[] = {
        {"every place taken", {component("A", 2), component("B", 2), component("C", 2)}, -1},
        {"B in both groups", {component("B", 6)}, -1},
        {"B on two lines", {component("B", 3), component("C", 1), component("B", 2)}, -1},
        {"one more B than both groups hold", {component("B", 7)}, 0},
        {"A beyond its group", {component("A", 3)}, 0},
        {"A fills the first group, so B cannot", {component("A", 2), component("B", 3), component("C", 2)}, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const auto fault = MenuLine::checkSet(menu, two, k.members);
        EXPECT_EQ(fault ? fault->member : -1, k.beyond) << (fault ? qPrintable(fault->fault.why) : "");
    }
    // Priced 0, a set's dishes cost their own prices: any number of them.
    const MenuLine::Head free{set.id, MenuLine::Kind::Set, QStringLiteral("0"), 1};
    EXPECT_FALSE(MenuLine::checkSet(menu, free, {component("A", 9)}));
}
