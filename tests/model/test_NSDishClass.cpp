/*
 * Pins down how an order line is filled from a menu item, priced, given tastes, copied and
 * emptied. CopyCaip takes the dish's values and unit lists from a menu item. The taste calls edit
 * m_KouwArray, a list of ids and free text, and turn it into display text through the menu lookup
 * handed to them. GetPrice works out the total from the price text, quantity and surcharges.
 * CopyDish and initWithDish hand a line on together with the origin of its dish id. FakeMenu
 * supplies the menu data, while NSServer::getMenuLookup() serves here as the lookup without a
 * database.
 */
#include "NSDishClass.h"
#include "OrderLines.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

using namespace orderlines;

namespace {

// Builds a menu item with just id, name, price and unit set, so a test adds only the fields it is
// about. The texts go through fromUtf8 because units such as 例 are not Latin-1.
CaipPtr menuItem(const char* id, const char* price, const char* unit) {
    auto c = std::make_shared<NSCaipClass>();
    c->Clear();
    c->m_strID = QString::fromUtf8(id);
    c->m_strName = QStringLiteral("dish ") + c->m_strID;
    c->m_strPrice = QString::fromUtf8(price);
    c->m_strDanw = QString::fromUtf8(unit);
    return c;
}

} // namespace

TEST(NSDishClass, NewLineHasTheDefaults) {
    const FakeMenu menu;
    NSDishClass d;
    EXPECT_TRUE(d.GetPrice().isZero());
    EXPECT_EQ(d.m_iState, 101);
    EXPECT_EQ(d.m_iPrice, -1);
    EXPECT_EQ(d.m_parentpos, -1);
    EXPECT_EQ(d.m_iMultizuof, 1);
    for (const QString& s : {d.GetKouwIDString(), d.GetKouwShulString(menu), d.GetKouwDefine(menu),
                             d.GetKouwShulString(*NSServer::getMenuLookup()), d.m_strCaipID(), d.m_struid, d.m_strZuofShul}) {
        // This comparison alone would pass for a null QString too, since Qt treats null and empty
        // as equal; the isNull check is what tells them apart.
        EXPECT_EQ(s, "");
        EXPECT_FALSE(s.isNull()); // texts of a line are never absent
    }
    EXPECT_TRUE(d.m_ExDishs.isEmpty());
}

// A line's price is exact to the cent: the unit price as its text says, the
// quantity at the hundredth it is written as (and sent), the surcharges as
// typed or summed, whatever their size.
TEST(NSDishClass, LinePrice) {
    // The expected total is price times quantity, plus price2, plus price3: 12.5 × 2 + 3 + 1 = 29.
    // A negative quantity turns only the product, so a return gives -12.5 + 3 + 1 = -8.5.
    struct Case {
        const char* name;
        QString price;
        float qty;
        const char *price2, *price3;
        int price2Type;
        const char* expected;
    } const cases[] = {
        {"plain", "12.5", 2, "3", "1", 0, "29"},
        {"return line", "12.5", -1, "3", "1", 0, "-8.5"},
        {"empty price: surcharges only", "", 2, "3", "1", 0, "4"},
        {"price text not a number", "abc", 2, "3", "1", 1, "4"},
        {"leading blanks, trailing unit", "  8.5元", 2, "0", "0", 0, "17"},
        {"market price typed on the keypad", "36.8", 1.5f, "0", "0", 0, "55.2"},
        {"portion price written by the form", TextUtil::fmtNum(TextUtil::floatValue("19.9") * 1.5f), 2, "0", "0",
         0, "59.7"},
        {"product then surcharge", "19.99", 3, "0.3", "0", 0, "60.27"},
        {"surcharge kind 2 leaves the method surcharge out", "10", 1, "5", "1", 2, "11"},
        {"seven digits and two places", "1234567.89", 1, "0", "0", 0, "1234567.89"},
        {"the largest price", "9999999.99", 1, "0", "0", 0, "9999999.99"},
        {"a quantity at the hundredth it is sent as", "26", 1.234f, "0", "0", 0, "31.98"},
        {"a product half a cent off rounds away from 0", "0.5", 0.01f, "0", "0", 0, "0.01"},
        {"an extra charge beyond a float's cents", "0", 1, "0", "200000.01", 0, "200000.01"},
        {"the largest extra charge", "0", 1, "0", "9999999.99", 0, "9999999.99"},
        {"the largest method surcharge and extra charge", "9999999.99", 1, "9999999.99", "9999999.99", 0,
         "29999999.97"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSDishClass d;
        d.m_strPrice = c.price;
        // The quantity is rounded to hundredths before it is multiplied: 1.234 counts as 1.23, and
        // 26 × 1.23 = 31.98. The product is then rounded to the cent, so 0.5 × 0.01 = 0.005
        // becomes 0.01.
        d.m_fQuantity = c.qty;
        d.m_fPrice2 = Money::fromText(QString::fromLatin1(c.price2));
        // Surcharges are held as Money because a float near 200000 moves in steps of 1/64 and
        // could not hold 200000.01.
        d.m_fPrice3 = Money::fromText(QString::fromLatin1(c.price3));
        // Kind 2 drops m_fPrice2 from the total but keeps m_fPrice3: 10 × 1 + 1 = 11, not 16.
        d.m_iPrice2Type = c.price2Type;
        EXPECT_EQ(d.GetPrice().text(), QString::fromLatin1(c.expected));
    }
}

TEST(NSDishClass, AddKouwIDAddsEachEntryOnce) {
    NSDishClass d;
    // Empty entries between commas are skipped and the second 01 is ignored, so four separators
    // leave two entries.
    EXPECT_TRUE(d.AddKouwID(",01,,02,01"));
    EXPECT_EQ(d.m_KouwArray, QStringList({"01", "02"}));
    d.AddKouwID(",01,,02,01");
    EXPECT_EQ(d.m_KouwArray, QStringList({"01", "02"}));
    d.AddKouwID("");
    EXPECT_EQ(d.GetKouwIDString(), "01,02");
    EXPECT_TRUE(d.FindKouwID("02"));
    // The search compares whole entries; "0" is only a part of "01" and "02" and so is not found.
    EXPECT_FALSE(d.FindKouwID("0"));
}

// Only equal entries go: removing "1" must leave "0102" alone.
TEST(NSDishClass, DelKouwIDRemovesEqualEntriesOnly) {
    struct Case {
        const char* del;
        QStringList left;
    } const cases[] = {
        {"0102", {"01", "02", "1", "辣"}},
        {"1", {"01", "02", "0102", "辣"}},
        {"01,1", {"02", "0102", "辣"}},
        {"辣,,02", {"01", "0102", "1"}},
        {"", {"01", "02", "0102", "1", "辣"}},
        {"0", {"01", "02", "0102", "1", "辣"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.del);
        NSDishClass d;
        d.m_KouwArray = {"01", "02", "0102", "1", "辣"};
        // The result is true even when nothing was removed, as for "" and "0", so it cannot be
        // used to tell whether the list changed.
        EXPECT_TRUE(d.DelKouwID(QString::fromUtf8(c.del)));
        EXPECT_EQ(d.m_KouwArray, c.left);
    }
}

TEST(NSDishClass, FreeTextEntriesRoundTripThroughDelKouwID) {
    // How the option forms replace a line's free text.
    const FakeMenu menu;
    NSDishClass d;
    // "1" looks like an id, but the menu does not know it, so it counts as free text just like 少盐.
    d.AddKouwID("01,少盐,T3,1");
    EXPECT_EQ(d.GetKouwDefine(menu), "少盐,1");
    // What GetKouwDefine returns is a comma list that DelKouwID takes as it is; the known ids 01
    // and T3 stay, in their order.
    d.DelKouwID(d.GetKouwDefine(menu));
    EXPECT_EQ(d.m_KouwArray, QStringList({"01", "T3"}));
}

TEST(NSDishClass, ListsFromTexts) {
    const FakeMenu menu;
    NSDishClass d;
    // This call keeps duplicates and drops just the empty entry after the last comma, unlike
    // GetKouwIDFromString below, which keeps one of each.
    d.GetKouwIDFromstrID("01,01,");
    EXPECT_EQ(d.m_KouwArray, QStringList({"01", "01"}));
    d.GetKouwIDFromString("02,02");
    EXPECT_EQ(d.m_KouwArray, QStringList({"02"}));
    // Despite its name this replaces the list: the 02 from before is gone. Names the menu knows
    // become ids (A to 01, B to T3), an unknown name stays as free text, and the repeated A is
    // kept.
    d.AddKouwIDFromString("A,,B,走葱,A", menu);
    EXPECT_EQ(d.m_KouwArray, QStringList({"01", "T3", "走葱", "01"}));
    EXPECT_EQ(d.GetKouwDefine(menu), "走葱");
}

TEST(NSDishClass, TasteTexts) {
    const FakeMenu menu;
    NSDishClass d;
    d.GetKouwIDFromstrID("01,T3,F");
    d.m_strZuofID = "01,02";
    d.m_strZuofShul = "2,";
    // The text follows the entries of m_KouwArray. Method 02 is listed in m_strZuofID but not
    // chosen there, so it does not appear; 01 takes the first count, 2.
    EXPECT_EQ(d.GetKouwShulString(menu), QString::fromUtf8("A×2,B,F"));
    EXPECT_EQ(d.CreateKouwString(menu), "A,B,F");
    // CreateKouwString also stores its result in m_strKouw, which GetKouwString then returns
    // without needing a menu.
    EXPECT_EQ(d.m_strKouw, "A,B,F");
    EXPECT_EQ(d.GetKouwString(), "A,B,F");
    EXPECT_EQ(d.GetKouwIDString(), "01,T3,F");
    EXPECT_EQ(d.GetKouwDefine(menu), "F");
    // Without a menu database every entry stands for itself.
    EXPECT_EQ(d.CreateKouwString(*NSServer::getMenuLookup()), "01,T3,F");
    // With no menu every entry counts as free text, so handing this result to DelKouwID would
    // empty the list.
    EXPECT_EQ(d.GetKouwDefine(*NSServer::getMenuLookup()), "01,T3,F");
}

TEST(NSDishClass, MethodCounts) {
    const FakeMenu menu;
    struct Case {
        const char* name;
        const char* ids;
        const char* counts;
        const char* expected;
    } const cases[] = {
        {"an empty count leaves no sign", "01,02", ",3", "A,C×3"},
        {"a short count list covers the first methods", "01,02", "2", "A×2,C"},
        {"a method listed twice gets each count", "01,02,01", "2,5,4", "A×2×4,C×5"},
        {"the counts run out", "01,01,02", "2", "A×2,C"},
        {"no counts at all", "01,02", "", "A,C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSDishClass d;
        // The chosen tastes are the same in each case. Counts pair by position with m_strZuofID,
        // not with this list: ids 01,02,01 with counts 2,5,4 give 01 both 2 and 4, hence A×2×4.
        d.GetKouwIDFromstrID("01,02");
        d.m_strZuofID = c.ids;
        d.m_strZuofShul = c.counts;
        EXPECT_EQ(d.GetKouwShulString(menu), QString::fromUtf8(c.expected));
    }
}

TEST(NSDishClass, CopyCaipFillsFromTheMenuItem) {
    const FakeMenu menu;
    auto c = menuItem("4001", "28", "例");
    c->m_iPrice = 0;
    c->m_iMustzuof = 8;
    c->m_iMultizuof = 0;
    // The flags get values with the lowest bit clear (2, 0x80, 4, 0x20), so the copy must test for
    // nonzero; keeping just the low bit would lose them.
    c->m_bisSet = 2;
    c->m_bAddOn = 0x80;
    c->m_bVarQty = 4;
    c->m_Digits = 0x20;
    c->m_strZuofID = "01,02";
    // c->m_strCost stays null in the item; the line's text is "" all the same.

    NSDishClass d;
    // These fields are set before the copy to show which ones CopyCaip resets and which it leaves
    // to the caller.
    d.m_fQuantity = 3;
    d.m_iState = 1;
    d.m_struid = "-1";
    d.m_strRemark = "r";
    d.m_strZuofShul = "2,";
    d.m_fPrice2 = d.m_fPrice3 = Money::fromCents(500);
    d.AddKouwID("T3");
    d.CopyCaip(c, menu);

    EXPECT_EQ(d.m_strCaipID(), "4001");
    EXPECT_EQ(d.m_strCaipName, "dish 4001");
    EXPECT_EQ(d.m_strPrice, "28");
    EXPECT_EQ(d.m_strUnits, QString::fromUtf8("例"));
    EXPECT_EQ(d.m_iMustzuof, 8);
    EXPECT_EQ(d.m_iMultizuof, 0);
    EXPECT_TRUE(d.m_bisSet);
    EXPECT_TRUE(d.m_bAddOn);
    EXPECT_FALSE(d.m_bFixedSet);
    EXPECT_EQ(d.m_iVarQty, 1);
    EXPECT_TRUE(d.m_Digits);
    EXPECT_EQ(d.m_strZuofID, "01,02");
    EXPECT_FALSE(d.m_strCost.isNull());
    // pCaip does not own the item: lock() finds it here because c still holds it. The line keeps
    // its own copies of the values for when the item is gone.
    EXPECT_EQ(d.pCaip.lock(), c);
    EXPECT_TRUE(d.m_KouwArray.isEmpty());
    // 3 × 28 = 84, so neither 5.00 surcharge set above is left in the total.
    EXPECT_EQ(d.GetPrice().text(), "84"); // surcharges back to 0
    // Quantity, state, uid, remark and method counts are the caller's.
    EXPECT_EQ(d.m_fQuantity, 3.0f);
    EXPECT_EQ(d.m_iState, 1);
    EXPECT_EQ(d.m_struid, "-1");
    EXPECT_EQ(d.m_strRemark, "r");
    EXPECT_EQ(d.m_strZuofShul, "2,");
    // The dish's own unit first, then its extra units, duplicates kept.
    EXPECT_EQ(d.m_muNameArray, QStringList({"例", "中", "大", "中"}));
    // Prices pair with names by index, which is why both 中 entries stay: one costs 30, the other
    // 31.
    EXPECT_EQ(d.m_muPriceArray, QStringList({"28", "30", "40", "31"}));

    // A null item is ignored and the line keeps its dish.
    d.CopyCaip(nullptr, menu);
    EXPECT_EQ(d.m_strCaipID(), "4001");
}

TEST(NSDishClass, CopyCaipUnitLists) {
    const FakeMenu menu;
    NSDishClass d;
    d.CopyCaip(menuItem("5000", "9", "份"), menu);
    EXPECT_EQ(d.m_muNameArray, QStringList({"份"}));
    EXPECT_EQ(d.m_muPriceArray, QStringList({"9"}));

    // A temporary dish may take every unit once, keeping its typed price.
    auto custom = menuItem("9999", "0", "中");
    custom->m_bCustom = 1;
    d.CopyCaip(custom, menu);
    EXPECT_EQ(d.m_muNameArray, QStringList({"中", "瓶", "大"}));
    // The added units get an empty price text rather than being left out, so that both lists keep
    // the same length.
    EXPECT_EQ(d.m_muPriceArray, QStringList({"0", "", ""}));

    // Without a menu database only the dish's own unit.
    d.CopyCaip(menuItem("4001", "28", "例"), *NSServer::getMenuLookup());
    // The three units of the temporary dish are gone: each copy rebuilds the lists instead of
    // adding to them.
    EXPECT_EQ(d.m_muNameArray, QStringList({"例"}));
}

TEST(NSDishClass, OriginOfTheDishId) {
    const FakeMenu menu;
    auto item = menuItem("4001", "28", "例");
    NSDishClass a, b, fromFile, other;
    a.CopyCaip(item, menu);
    b.CopyCaip(item, menu);
    EXPECT_TRUE(a.sameOrigin(b));

    // Equal text read back from a file or a reply is a dish of its own.
    fromFile.setM_strCaipID("4001");
    EXPECT_FALSE(fromFile.sameOrigin(a));
    // The origin belongs to the item object, so a second item with the same id, price and unit
    // does not match.
    other.CopyCaip(menuItem("4001", "28", "例"), menu);
    EXPECT_FALSE(other.sameOrigin(a));

    // Copies pass the origin on, through any number of copies.
    auto c1 = NSDishClass::initWithDish(a);
    auto c2 = NSDishClass::initWithDish(c1);
    NSDishClass c3;
    c3.CopyDish(c2);
    EXPECT_TRUE(c3.sameOrigin(a));
    EXPECT_TRUE(NSDishClass::initWithDish(fromFile)->sameOrigin(fromFile));

    // Any other assignment starts a new one, even with the same text.
    c3.setM_strCaipID(c3.m_strCaipID());
    EXPECT_FALSE(c3.sameOrigin(a));
}

TEST(NSDishClass, CopyDishIsDeep) {
    auto head = line("30", 1, Kind::SetHead);
    head->setM_strCaipID("S1");
    head->m_struid = "7";
    head->m_bisChoose = true;
    head->m_iPrice2Type = 2;
    head->m_KouwArray = {"01", "少盐"};
    head->m_muNameArray = {"份", "大"};
    head->m_muPriceArray = {"30"}; // shorter than the names: the copy pairs them with ""
    auto comp = line("0", 1, Kind::Component);
    comp->m_KouwArray = {"T3"};
    head->m_ExDishs = {comp};

    NSDishClass copy;
    copy.m_ExDishs = {line("1", 1), line("2", 1)}; // replaced, not added to
    copy.CopyDish(head);

    EXPECT_EQ(copy.m_strCaipID(), "S1");
    EXPECT_EQ(copy.m_struid, "7");
    EXPECT_EQ(copy.m_iPrice2Type, 2);
    EXPECT_TRUE(copy.m_bisSet && copy.m_bisExp);
    EXPECT_FALSE(copy.m_bisChoose); // the selection mark is never copied
    EXPECT_FALSE(NSDishClass::initWithDish(head)->m_bisChoose);
    EXPECT_EQ(copy.m_muPriceArray, QStringList({"30", ""}));
    ASSERT_EQ(copy.m_ExDishs.size(), 1);
    // The component is cloned, not shared; otherwise the edits to the copy below would show up in
    // the source's set.
    EXPECT_NE(copy.m_ExDishs[0], comp);
    EXPECT_EQ(copy.m_ExDishs[0]->m_KouwArray, QStringList({"T3"}));

    copy.AddKouwID("02");
    copy.m_muNameArray.append("中");
    copy.m_ExDishs[0]->AddKouwID("01");
    copy.m_ExDishs.append(line("3", 1));
    EXPECT_EQ(head->m_KouwArray, QStringList({"01", "少盐"}));
    EXPECT_EQ(head->m_muNameArray, QStringList({"份", "大"}));
    EXPECT_EQ(comp->m_KouwArray, QStringList({"T3"}));
    EXPECT_EQ(head->m_ExDishs.size(), 1);

    // None changes nothing; a line copied from its own component survives.
    copy.CopyDish(DishPtr());
    EXPECT_EQ(copy.m_strCaipID(), "S1");
    DishPtr onlyHere = line("4", 1);
    onlyHere->m_struid = "c";
    copy.m_ExDishs = {onlyHere};
    // The list inside copy is now the sole owner of the source line. CopyDish replaces that list,
    // so it must not let the source be destroyed before it has finished reading it.
    onlyHere.reset();
    copy.CopyDish(copy.m_ExDishs[0]);
    EXPECT_EQ(copy.m_struid, "c");
}

TEST(NSDishClass, IsEqualComparesIdAndUid) {
    NSDishClass a, b;
    a.setM_strCaipID("4001");
    b.setM_strCaipID("4001");
    // Two separate lines of one dish that both carry uid "-1" count as equal, so isEqual cannot
    // tell them apart.
    a.m_struid = b.m_struid = "-1";
    EXPECT_TRUE(a.isEqual(b));
    b.m_struid = "12";
    EXPECT_FALSE(a.isEqual(b));
}

TEST(NSDishClass, ReleaseLeavesNothingOfTheLastDish) {
    const FakeMenu menu;
    NSDishClass d;
    d.CopyCaip(menuItem("4001", "28", "例"), menu);
    d.m_strZuofShul = "2,";
    d.m_fQuantity = d.m_fQuantity2 = 2;
    d.m_iPrice2Type = 2;
    d.m_bisChoose = true;
    d.m_strUserName = "w";
    d.m_parentpos = 3;
    d.m_ExDishs = {line("1", 1)};
    // A fresh line also has an empty id, yet after Release the two do not share an origin: equal
    // empty texts are no match.
    const NSDishClass before;
    // CopyCaip leaves method counts and other caller fields alone, so a line reused without
    // Release would carry "2," over to its next dish.
    d.Release();
    EXPECT_EQ(d.m_strCaipID(), "");
    EXPECT_FALSE(d.sameOrigin(before));
    EXPECT_EQ(d.m_strZuofShul, "");
    EXPECT_EQ(d.m_fQuantity2, 0.0f);
    EXPECT_EQ(d.m_iPrice2Type, 0);
    EXPECT_FALSE(d.m_bAddOn || d.m_bisChoose || d.m_Digits);
    EXPECT_EQ(d.m_iVarQty, 0);
    EXPECT_EQ(d.m_strUserName, "");
    EXPECT_EQ(d.m_parentpos, -1);
    EXPECT_TRUE(d.m_ExDishs.isEmpty() && d.m_muNameArray.isEmpty() && d.m_muPriceArray.isEmpty());
    EXPECT_TRUE(d.pCaip.expired());
}
