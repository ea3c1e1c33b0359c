/*
 * Checks the settings table's rules without a screen: how many rows each section has for a given
 * access, which row stands at a position, which rows start an action, and how the stored menu list
 * becomes segments. The functions are called with plain values, so no terminal or server is
 * started.
 */
#include "SettingsRows.h"

#include <gtest/gtest.h>

namespace {

struct RowsCase {
    const char* who;
    SettingsRows::Access access;
    int connection, data, device;
};

TEST(SettingsRows, CountsFollowSkinRoleAndOrdering) {
    // The three flags are skin, administrator and ordering, in that order. The connection rows go
    // away just for a waiter with a skin, and the preset rows need an administrator with ordering
    // on.
    const RowsCase cases[] = {
        {"waiter with skin", {true, false, true}, 0, 3, 1},
        {"waiter without skin", {false, false, true}, 5, 4, 1},
        {"administrator with skin, ordering", {true, true, true}, 5, 4, 4},
        {"administrator without skin, ordering", {false, true, true}, 5, 4, 4},
        {"administrator, ordering off", {true, true, false}, 5, 4, 1},
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.who);
        EXPECT_EQ(SettingsRows::rowCount(0, c.access), c.connection);
        EXPECT_EQ(SettingsRows::rowCount(1, c.access), c.data);
        EXPECT_EQ(SettingsRows::rowCount(2, c.access), c.device);
        EXPECT_EQ(SettingsRows::rowCount(3, c.access), 0);
    }
}

TEST(SettingsRows, OnlyTheRowsThatStartSomethingAct) {
    using R = SettingsRows::Row;
    EXPECT_EQ(SettingsRows::rowAt({1, 3}), R::Wipe);
    EXPECT_EQ(SettingsRows::rowAt({2, 3}), R::ChooseDesk);
    // Positions past a section's last row, or in a section that does not exist, give None rather
    // than a neighbouring row.
    EXPECT_EQ(SettingsRows::rowAt({1, 4}), R::None);
    EXPECT_EQ(SettingsRows::rowAt({3, 0}), R::None);
    for (R r : {R::Sync, R::Update, R::Wipe, R::ClearOrders, R::ChooseDesk}) EXPECT_TRUE(SettingsRows::isAction(r));
    for (R r : {R::PrimaryAddress, R::ReplyTimeout, R::Rotation, R::Menu, R::PresetUser, R::PresetDesk})
        EXPECT_FALSE(SettingsRows::isAction(r));
}

struct MenuCase {
    const char* what;
    QStringList menus;
    QString current;
    QStringList titles;
    int selected;
};

TEST(SettingsRows, MenuSegments) {
    const QStringList two{QStringLiteral("1,全日菜单"), QStringLiteral("2,午市菜单")};
    // An entry is split at commas into id and title, so "3,A,B" yields "A" and drops the rest.
    // Without a match the first segment is selected, and an empty list gives -1.
    const MenuCase cases[] = {
        {"current is the second", two, QStringLiteral("2"), {QStringLiteral("全日菜单"), QStringLiteral("午市菜单")}, 1},
        {"current matches none", two, QStringLiteral("9"), {QStringLiteral("全日菜单"), QStringLiteral("午市菜单")}, 0},
        {"no current yet", two, QString(), {QStringLiteral("全日菜单"), QStringLiteral("午市菜单")}, 0},
        {"empty list", {}, QStringLiteral("1"), {}, -1},
        {"name with a comma", {QStringLiteral("3,A,B")}, QStringLiteral("3"), {QStringLiteral("A")}, 0},
        {"a later match wins", {QStringLiteral("1,x"), QStringLiteral("1,y")}, QStringLiteral("1"),
         {QStringLiteral("x"), QStringLiteral("y")}, 1},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto m = SettingsRows::menuSegments(c.menus, c.current);
        EXPECT_EQ(m.titles, c.titles);
        EXPECT_EQ(m.selected, c.selected);
    }
    EXPECT_EQ(SettingsRows::menuIdAt(two, 1), QStringLiteral("2"));
    // An index outside the list, such as the -1 of an empty one, yields a null string and must not
    // reach the list.
    EXPECT_TRUE(SettingsRows::menuIdAt(two, 2).isNull());
    EXPECT_TRUE(SettingsRows::menuIdAt(two, -1).isNull());
}

} // namespace
