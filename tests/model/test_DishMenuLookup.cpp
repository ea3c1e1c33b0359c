// Order lines read tastes, cooking methods and units from the current menu
// database of the application state.

#include "NSDishClass.h"
#include "NSServer.h"

#include <gtest/gtest.h>

#if __has_include("NSCaipDBClass.h")
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"

namespace {

class DishMenuLookupTest : public ::testing::Test {
protected:
    // The lookup is reached through static NSServer calls, so a database set by one test would
    // still be there for the next. Resetting before and after keeps the tests independent of their
    // order.
    void SetUp() override { NSServer::resetState(); }
    void TearDown() override { NSServer::resetState(); }
};

NSKouwClass kouw(const char* id, const char* text, bool method) {
    NSKouwClass k;
    k.m_strKouwid = QString::fromUtf8(id);
    k.m_strKouw = QString::fromUtf8(text);
    k.m_bZuof = method;
    return k;
}

} // namespace

TEST_F(DishMenuLookupTest, LinesAskTheCurrentMenuDatabase) {
    auto db = std::make_shared<NSCaipDBClass>();
    db->m_KwzfArray = {kouw("T1", "微辣", false), kouw("01", "清蒸", true)};
    db->m_Units->AddItem("4001", "大", "40");
    db->m_Units->AddItem("4002", "瓶", "12");
    NSServer::setCaipDB(db);

    auto item = std::make_shared<NSCaipClass>();
    item->Clear();
    item->m_strID = "4001";
    item->m_strPrice = "28";
    item->m_strDanw = "例";
    NSDishClass d;
    // The dish's own unit and price come first, followed by the rows of the unit table with the
    // same id: 例 at 28, then 大 at 40. The row for 4002 must not appear.
    d.CopyCaip(item, *NSServer::getMenuLookup());
    EXPECT_EQ(d.m_muNameArray, QStringList({"例", "大"}));
    EXPECT_EQ(d.m_muPriceArray, QStringList({"28", "40"}));

    // Each comma-separated entry is looked up by its text. The two known ones become 01 and T1; 少盐
    // is not in the table and stays as text, which is also why GetKouwDefine returns it alone.
    d.AddKouwIDFromString("清蒸,微辣,少盐", *NSServer::getMenuLookup());
    EXPECT_EQ(d.GetKouwIDString(), "01,T1,少盐");
    EXPECT_EQ(d.CreateKouwString(*NSServer::getMenuLookup()), "清蒸,微辣,少盐");
    EXPECT_EQ(d.GetKouwDefine(*NSServer::getMenuLookup()), "少盐");
    d.m_strZuofID = "01";
    // The count belongs to the method named by m_strZuofID, so only the entry with id 01 gets the
    // "×2".
    d.m_strZuofShul = "2";
    EXPECT_EQ(d.GetKouwShulString(*NSServer::getMenuLookup()), "清蒸×2,微辣,少盐");
}
#endif

TEST(DishMenuLookup, WithoutAMenuDatabaseEveryEntryStandsForItself) {
    NSServer::resetState();
    NSDishClass d;
    // getMenuLookup can be used with no database set. No text is found, so the entries are kept as
    // typed and GetKouwDefine reports both.
    d.AddKouwIDFromString("清蒸,少盐", *NSServer::getMenuLookup());
    EXPECT_EQ(d.GetKouwIDString(), "清蒸,少盐");
    EXPECT_EQ(d.CreateKouwString(*NSServer::getMenuLookup()), "清蒸,少盐");
    EXPECT_EQ(d.GetKouwDefine(*NSServer::getMenuLookup()), "清蒸,少盐");
}
