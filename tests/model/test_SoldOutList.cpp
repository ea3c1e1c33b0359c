// The sold-out rule every screen and the send ask: a dish's first entry in
// the menu database's sold-out table decides.

#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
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
