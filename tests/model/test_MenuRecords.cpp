/*
 * Checks the small records that hold menu and user data: which fields clearing and copying touch,
 * and how a user's line counter moves. The counter is handed out as text and then advanced, is
 * pushed past ids already in use and stays within the range of an int.
 */
#include "NSCaipClass.h"
#include "NSCplbClass.h"
#include "NSUserClass.h"

#include <gtest/gtest.h>

TEST(NSCaipClass, ClearSetsLoaderDefaultsAndKeepsTheRest) {
    NSCaipClass c;
    c.m_strName2 = "second";
    c.m_bAddOn = 0x80;
    c.m_bisSet = 1;
    c.Clear();
    EXPECT_EQ(c.m_strID, "");
    // A null QString also compares equal to "", so only this check shows that Clear stores an
    // empty string and not a null one. m_strCode, which Clear leaves alone, is still null.
    EXPECT_FALSE(c.m_strID.isNull());
    EXPECT_EQ(c.m_iPrice, -1);
    EXPECT_EQ(c.m_iMultizuof, 1);
    EXPECT_EQ(c.m_bisSet, 0);
    EXPECT_EQ(c.m_strName2, "second");
    EXPECT_EQ(c.m_bAddOn, 0x80);
    EXPECT_TRUE(c.m_strCode.isNull());
}

TEST(NSCaipClass, CopyCaipTakesTheOrderingFieldsOnly) {
    NSCaipClass a, b;
    a.Clear();
    a.m_strID = "4001";
    a.m_strPrice = "28";
    a.m_iMustzuof = 8;
    a.m_bVarQty = 4;
    a.m_strName3 = "测试^1";
    b.m_strName3 = "mine";
    b.CopyCaip(a);
    EXPECT_EQ(b.m_strID, "4001");
    EXPECT_EQ(b.m_strPrice, "28");
    EXPECT_EQ(b.m_iMustzuof, 8);
    EXPECT_EQ(b.m_bVarQty, 4);
    EXPECT_EQ(b.m_strName3, "mine");
}

TEST(NSUserClass, LineCounter) {
    NSUserClass u;
    // At -1 the counter is returned as it is and not advanced, so asking twice gives the same
    // answer.
    EXPECT_EQ(u.GetDishCount(), "-1");
    EXPECT_EQ(u.GetDishCount(), "-1");
    u.m_iDishCount = 7;
    EXPECT_EQ(u.GetDishCount(), "7");
    EXPECT_EQ(u.GetDishCount(), "8");
    EXPECT_EQ(u.m_iDishCount, 9);
    u.m_iDishCount = 7;
    // An id that has reached the counter moves it to one past that id: 7 against 7 gives 8. The
    // lower id 3 leaves it at 8.
    u.CheckDishUid("7");
    EXPECT_EQ(u.m_iDishCount, 8);
    u.CheckDishUid("3");
    EXPECT_EQ(u.m_iDishCount, 8);
    u.m_strUserID = "1001";
    u.m_strLostDishList = "x";
    const NSUserClass v = NSUserClass::initWithUser(u);
    EXPECT_EQ(v.m_iDishCount, 8);
    EXPECT_EQ(v.m_strUserID, "1001");
    EXPECT_TRUE(v.m_strLostDishList.isNull());
}

TEST(NSCplbClass, ClearBlanksTheId) {
    NSCplbClass c;
    c.m_strUid = "10";
    c.Clear();
    EXPECT_EQ(c.m_strUid, "");
}

TEST(NSUserClass, LineCounterStopsAtTheTopOfItsRange) {
    NSUserClass u;
    u.m_iDishCount = 5;
    // The id does not fit an int, so the counter goes to the largest int. GetDishCount then
    // repeats that value, since advancing it would overflow.
    u.CheckDishUid("99999999999");
    EXPECT_EQ(u.m_iDishCount, 2147483647);
    EXPECT_EQ(u.GetDishCount(), "2147483647");
    EXPECT_EQ(u.GetDishCount(), "2147483647");
    EXPECT_EQ(u.m_iDishCount, 2147483647);
}
