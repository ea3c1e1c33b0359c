/*
 * Checks how NSCaipDBClass turns a data folder into categories, dishes, tastes and lookup tables,
 * and how the lookups and the kept menu id behave afterwards. A test first puts encrypted tables
 * into the data folder, either copied fixtures or rows written on the spot, then calls loadDB or
 * one of its partial loads, and then reads the public fields. The files have to be in place before
 * the load, and their key has to match the identifier the object was built with. The last test
 * works on DataFile alone and holds its streaming reader against its tree reader on raw XML.
 */
#include "DataFile.h"
#include "MenuFixtures.h"
#include "NSCaipDBClass.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Flattens the dishes to their ids, so that one comparison covers content, order, count and
// duplicates together and a failure prints both lists.
QStringList ids(const QList<CaipPtr>& dishes) {
    QStringList out;
    for (const CaipPtr& c : dishes) out << c->m_strID;
    return out;
}

// Covers the given level only: sub-categories are not visited, so a test asks for subCplbTrees
// separately.
QStringList nodeIds(const QList<CplbTreePtr>& nodes) {
    QStringList out;
    for (const CplbTreePtr& n : nodes) out << n->categoryId();
    return out;
}

// Every row's parent is an earlier row: walking up always ends at the root.
void expectSoundTree(const NSATreeClass& t, const char* what) {
    // The sizes are asserted before the loop because it indexes m_pid up to m_length. A failed
    // ASSERT leaves this helper only, and the calling test goes on.
    ASSERT_EQ(t.m_code.size(), t.m_length) << what;
    ASSERT_EQ(t.m_pid.size(), t.m_length) << what;
    // Starts at 1 because row 0 is the root, which has no parent to check. For the same reason an
    // empty table has m_length 1, and the tests read columns with mid(1).
    for (int i = 1; i < t.m_length; ++i) EXPECT_LT(t.m_pid[i], i) << what << " row " << i;
}

// GoogleTest builds a new fixture object for each test, so db starts unloaded and a test can place
// its files or preset fields before the first load.
class MenuDB : public StateTest {
protected:
    // QFile::copy does not overwrite, so a set has to be copied before a file of the same name is
    // written into the data folder.
    void copyFixture(const QString& set) {
        const QDir src(testutil::fixturePath("menudb/" + set));
        const QStringList names = src.entryList(QDir::Files);
        // A misspelt set name gives an empty list, not an error. Without this check the test would
        // go on with no data files and meet the demo menu.
        ASSERT_FALSE(names.isEmpty()) << set.toStdString();
        for (const QString& name : names)
            ASSERT_TRUE(QFile::copy(src.filePath(name), dataPath() + "/" + name)) << name.toStdString();
    }
    // Each inner list is one record with its columns from f1 on; a shorter list leaves the later
    // columns out. The rows are encrypted with the current terminal key, and a second write under
    // the same name replaces the first.
    void write(const QString& name, const char* rowName, const DataFile::Rows& rows) {
        ASSERT_TRUE(DataFile::write(dataPath() + "/" + name, rowName, rows, NSServer::terminalKey()));
    }
    // Starts from an empty list because GetCaipArrayBySQCode appends to the one it is given.
    QList<CaipPtr> search(const QString& text) const {
        QList<CaipPtr> out;
        db.GetCaipArrayBySQCode(text, out);
        return out;
    }
    // Over the test's data folder, keyed with the identifier StateTest gives ("null").
    NSCaipDBClass db{DataFolder{dataPath(), QByteArray("null")}};
};

// ---------------------------------------------------------------- demo menu

TEST_F(MenuDB, WithoutDataFilesTheDemoMenuLoadsAndTheBuildReportsFailure) {
    // Put in before the load so that the length of 2 checked below, the root and this entry, shows
    // that the demo path does not clear the list. A load from files does clear it.
    db.m_SellOut->AddItem("4001", "x", "0");
    EXPECT_FALSE(db.loadDB());
    // Without now.dat the id is null, which is a different state from an empty id read from an
    // empty file.
    EXPECT_TRUE(db.selectCaipuID.isNull());

    ASSERT_EQ(db.m_CaipArray.size(), 15);
    ASSERT_EQ(nodeIds(db.rootCplbTrees), QStringList({"000001", "000002"}));
    EXPECT_EQ(db.rootCplbTrees[0]->caips.size(), 11);
    EXPECT_EQ(db.rootCplbTrees[1]->caips.size(), 4);
    EXPECT_EQ(db.rootCplbTrees[0]->cplb->m_strCtname, "热菜");
    EXPECT_EQ(db.rootCplbTrees[1]->cplb->m_strCtorder, "002");
    EXPECT_TRUE(db.isOneLevel);
    // Tree lengths include the root row: 2 means one unit. m_KwzfArray has no such row, so its 3
    // are three real entries, while m_kouws with length 3 has two.
    EXPECT_EQ(db.m_AllUnits->m_length, 2);
    EXPECT_EQ(db.m_AllUnits->m_code[1], "份");
    EXPECT_EQ(db.m_kouws->m_length, 3);
    EXPECT_EQ(db.m_KwzfArray.size(), 3);
    EXPECT_FALSE(db.hasKouwC);
    // Nothing else is read, and the sold-out list is left as it was.
    EXPECT_EQ(db.m_users->m_length, 1);
    EXPECT_EQ(db.m_Tuidyy->m_length, 1);
    EXPECT_EQ(db.m_Bom->m_length, 1);
    EXPECT_EQ(db.m_Units->m_length, 1);
    EXPECT_EQ(db.m_SellOut->m_length, 2);

    for (const CaipPtr& c : db.m_CaipArray) EXPECT_TRUE(c->m_strName3.contains("测试^")) << c->m_strID.toStdString();
}

TEST_F(MenuDB, DemoDishesCarryTheirListedValues) {
    db.loadDB();
    const CaipPtr first = db.GetCaipFromID("4001");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->m_strName, "翡翠花菇扒鲍脯");
    EXPECT_EQ(first->m_strCXDM, "ZCHGBBF");
    EXPECT_EQ(first->m_strName2, "ZCHGBBF");
    EXPECT_EQ(first->m_strName3, "测试^1");
    EXPECT_EQ(first->m_strCode, "01001");
    EXPECT_EQ(first->m_strFenl, "");
    EXPECT_EQ(first->m_strDanw, "份");
    EXPECT_EQ(first->m_strPrice, "20");
    EXPECT_EQ(first->m_strCategory, "000001");
    EXPECT_EQ(first->m_iPrice, 0);
    EXPECT_EQ(first->m_iMultizuof, 1);
    EXPECT_EQ(first->m_strZuofID, "00001,");
    EXPECT_EQ(first->m_strZfjiag, "");
    EXPECT_EQ(first->m_strCost, "0");
    EXPECT_EQ(first->m_strMLL, "100");
    // A flag field keeps the value of its bit and is not reduced to 1, so code has to test for
    // non-zero.
    EXPECT_EQ(first->m_bRebate, 0x40);
    // The OR of the fields is 0 only when each one is 0, so a single comparison covers them all.
    EXPECT_EQ(first->m_iMustzuof | first->m_bisSet | first->m_bCustom | first->m_bVarQty | first->m_Digits |
                  first->m_bAddOn | first->m_bFixedSet,
              0);

    struct Row {
        const char* id;
        const char* name;
        const char* price;
        const char* category;
        const char* marker;
    };
    for (const Row& r : {Row{"4011", "鲫鱼", "70", "000001", "测试^11"}, Row{"9001", "虫草花炖土鸽汤", "20", "000002", "测试^2"},
                         Row{"9004", "佛跳墙", "35", "000002", "测试^5"}}) {
        const CaipPtr c = db.GetCaipFromID(r.id);
        ASSERT_TRUE(c) << r.id;
        EXPECT_EQ(c->m_strName, r.name);
        EXPECT_EQ(c->m_strPrice, r.price);
        EXPECT_EQ(c->m_strCategory, r.category);
        EXPECT_EQ(c->m_strName3, r.marker);
    }
    EXPECT_EQ(db.m_kouws->m_code[1], "001");
    EXPECT_EQ(db.m_kouws->m_name[2], "苏邦菜");
    // 00001 is in m_KwzfArray but has no row in m_kouws. Looking up its name and existence goes by
    // the array, so both succeed while FindID on the tree returns -1.
    EXPECT_EQ(db.GetKouwNameByID("00001"), "温热");
    EXPECT_TRUE(db.FindKouwid("00001"));
    EXPECT_EQ(db.m_kouws->FindID("00001"), -1);
}

TEST_F(MenuDB, QuickSearchOnTheDemoMenu) {
    db.loadDB();
    struct Case {
        const char* text;
        QStringList found;
    };
    // The search text is upper-cased and may match anywhere in a field: zch, GBB and gbbf hit the
    // start, middle and end of ZCHGBBF.
    const Case cases[] = {
        {"zch", {"4001"}},
        {"GBB", {"4001"}},
        {"gbbf", {"4001"}},
        {"DX", {"4007"}},
        {"FTQ", {"9004"}},
        {"4001", {"4001"}},      // only the id holds it
        {"东星斑", {"4007"}},    // the name
        {"X", {"4002", "4003", "4004", "4007", "4008", "4009", "4010"}},
        {"QQQ", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ids(search(c.text)), c.found) << c.text;
    // Empty text is contained in every field, so it lists the whole menu and not nothing.
    EXPECT_EQ(search("").size(), 15);

    // The return value is the size of the list after appending, not the number of new hits: one
    // dish is there already, a search without hits returns 1, and DX adds one dish and returns 2.
    QList<CaipPtr> list = search("FTQ");
    EXPECT_EQ(db.GetCaipArrayBySQCode("nothing", list), 1);
    EXPECT_EQ(db.GetCaipArrayBySQCode("DX", list), 2);
}

// ---------------------------------------------------------------- the full fixture

TEST_F(MenuDB, FullFixtureLoadsIntoTheRecords) {
    copyFixture("full");
    // Entered before the load so that the length of 1 at the end shows the list was emptied down
    // to its root row.
    db.m_SellOut->AddItem("1001", "x", "0");
    ASSERT_TRUE(db.loadDB());

    // Categories: two levels, file order.
    EXPECT_FALSE(db.isOneLevel);
    ASSERT_EQ(nodeIds(db.rootCplbTrees), QStringList({"10", "20", "30"}));
    EXPECT_EQ(nodeIds(db.rootCplbTrees[0]->subCplbTrees), QStringList({"11", "12"}));
    EXPECT_EQ(nodeIds(db.rootCplbTrees[2]->subCplbTrees), QStringList({"31"}));
    // The link to the parent is weak, so parent and child do not keep each other alive; it has to
    // be locked before use and gives null once the parent is gone.
    EXPECT_EQ(db.rootCplbTrees[0]->subCplbTrees[0]->superCplbTree.lock(), db.rootCplbTrees[0]);
    EXPECT_EQ(db.rootCplbTrees[0]->cplb->m_strCtname, "热菜");

    // Dishes in file order, each under its own category only.
    ASSERT_EQ(ids(db.m_CaipArray), QStringList({"1001", "1002", "1003", "1004", "1005", "1006", "3101"}));
    EXPECT_EQ(ids(db.rootCplbTrees[0]->caips), QStringList({"1001"}));
    EXPECT_EQ(ids(db.rootCplbTrees[0]->subCplbTrees[0]->caips), QStringList({"1002"}));
    EXPECT_EQ(ids(db.rootCplbTrees[0]->subCplbTrees[1]->caips), QStringList({"1003"}));
    EXPECT_EQ(ids(db.rootCplbTrees[1]->caips), QStringList({"1004"}));
    EXPECT_EQ(ids(db.rootCplbTrees[2]->subCplbTrees[0]->caips), QStringList({"3101"}));
    EXPECT_EQ(db.GetCaipFromID("1006")->m_strCategory, ""); // no f8: attached nowhere
    // An unknown category id gives a null pointer, which callers have to test.
    EXPECT_FALSE(NSCplbTreeClass::getCplbTreeFromCplbTrees("99", db.rootCplbTrees));

    // Every column of a full row, and every flag of 511 read as non-zero.
    const CaipPtr all = db.GetCaipFromID("1001");
    EXPECT_EQ(all->m_strCode, "C1");
    EXPECT_EQ(all->m_strCXDM, "QBFL");
    EXPECT_EQ(all->m_strName, "全部标志");
    EXPECT_EQ(all->m_strFenl, "大");
    EXPECT_EQ(all->m_strDanw, "份");
    EXPECT_EQ(all->m_strPrice, "88");
    EXPECT_EQ(all->m_iPrice, 0);
    EXPECT_EQ(all->m_iMultizuof, 1);
    EXPECT_EQ(all->m_strZuofID, "Z1,Z2");
    EXPECT_EQ(all->m_strZfjiag, "2,3");
    EXPECT_EQ(all->m_strCost, "40");
    EXPECT_EQ(all->m_strMLL, "55");
    EXPECT_EQ(all->m_strName2, "Every flag");
    EXPECT_EQ(all->m_strName3, "三名");
    // 511 has the nine lowest bits set, while there are eight flag fields; the bit left over is
    // 16, which sets no field.
    for (int flag : {all->m_bisSet, all->m_bCustom, all->m_bVarQty, all->m_iMustzuof, all->m_Digits, all->m_bRebate,
                     all->m_bAddOn, all->m_bFixedSet})
        EXPECT_NE(flag, 0);
    EXPECT_EQ(all->m_iMustzuof, 8);
    EXPECT_EQ(all->m_bCustom, 2);

    // 257: a fixed set meal; "1" in f9 is a market price.
    const CaipPtr set = db.GetCaipFromID("1002");
    EXPECT_EQ(set->m_iPrice, 1);
    EXPECT_EQ(set->m_iMultizuof, 0);
    EXPECT_NE(set->m_bisSet, 0);
    EXPECT_NE(set->m_bFixedSet, 0);
    // 257 is 256 + 1, and these two bits stand for m_bisSet and m_bFixedSet; the other six have to
    // stay 0.
    EXPECT_EQ(set->m_bCustom | set->m_bVarQty | set->m_iMustzuof | set->m_Digits | set->m_bRebate | set->m_bAddOn, 0);

    // Only the first eleven columns: every flag off, the later texts unset.
    const CaipPtr short_ = db.GetCaipFromID("1003");
    EXPECT_EQ(short_->m_bisSet | short_->m_bCustom | short_->m_bVarQty | short_->m_iMustzuof | short_->m_Digits |
                  short_->m_bRebate | short_->m_bAddOn | short_->m_bFixedSet,
              0);
    // In Qt a null QString also equals "", so this holds whether the column is null or empty.
    EXPECT_EQ(short_->m_strName2, "");
    EXPECT_EQ(short_->m_strMLL, "");

    // " 1" and "01" are not "1"; bit 4 sets nothing; "0x40" reads as 0.
    const CaipPtr soup = db.GetCaipFromID("1004");
    EXPECT_EQ(soup->m_iPrice, 0);
    EXPECT_EQ(soup->m_iMultizuof, 0);
    EXPECT_EQ(soup->m_bisSet | soup->m_bCustom | soup->m_bVarQty | soup->m_iMustzuof | soup->m_Digits |
                  soup->m_bRebate | soup->m_bAddOn | soup->m_bFixedSet,
              0);
    EXPECT_EQ(db.GetCaipFromID("1005")->m_iPrice, 0);
    // Two flags out of one number: each field picks out its own bit, 8 here and 4 in the next
    // line, without disturbing the other.
    EXPECT_EQ(db.GetCaipFromID("1005")->m_iMustzuof, 8);
    EXPECT_EQ(db.GetCaipFromID("1005")->m_bVarQty, 4);
    EXPECT_EQ(db.GetCaipFromID("1006")->m_bRebate, 0);

    // Distinct units in first-seen order.
    EXPECT_EQ(db.m_AllUnits->m_code.mid(1), QStringList({"份", "套", "例", "瓶"}));
    EXPECT_EQ(db.m_AllUnits->m_name.mid(1), QStringList({"份", "套", "例", "瓶"}));

    // Tastes: a category with two children, a method-only entry, an orphan and a plain taste at the top.
    const NSATreeClass& k = *db.m_kouws;
    EXPECT_TRUE(db.hasKouwC);
    EXPECT_EQ(k.m_code.mid(1), QStringList({"K1", "K11", "K12", "K9", "K5"}));
    // The values are row numbers, not ids: K11 and K12 stand in rows 2 and 3 and point to row 1,
    // which is K1.
    EXPECT_EQ(k.m_pid.mid(1), QList<int>({0, 1, 1, 0, 0}));
    // Seven entries against five tree rows: an index into m_KwzfArray is not a row number of
    // m_kouws.
    ASSERT_EQ(db.m_KwzfArray.size(), 7);
    EXPECT_TRUE(db.m_KwzfArray[3].m_bZuof);
    EXPECT_FALSE(db.m_KwzfArray[1].m_bZuof);
    EXPECT_EQ(db.m_KwzfArray[1].m_strCtparentid, "K1");
    EXPECT_TRUE(db.m_KwzfArray[6].m_strCtparentid.isEmpty());

    // Users, with the description beside each row.
    EXPECT_EQ(db.m_users->m_code.mid(1), QStringList({"1001", "1002", "1003"}));
    EXPECT_EQ(db.m_users->m_str1.mid(1), QStringList({"领班", "服务员", "收银"}));
    EXPECT_EQ(db.m_users->m_state.mid(1), QStringList({"1", "", "0"}));

    // Reasons: a record without a type gets "".
    EXPECT_EQ(db.m_Tuidyy->m_state.mid(1), QStringList({"01", "02", "03", ""}));

    // Set components, captions only where the record has one.
    const NSATreeClass& b = *db.m_Bom;
    // m_str1 holds the id of the set meal a row belongs to, so one set spans several rows and is
    // not found by a unique key.
    EXPECT_EQ(b.m_str1.mid(1), QStringList({"1002", "1002", "1001", "1001"}));
    EXPECT_EQ(b.m_str2[2], "1004,1;1005,1;");
    EXPECT_EQ(b.m_name[3], "2");
    EXPECT_EQ(b.m_code[2], "1");
    EXPECT_EQ(b.m_state[1], "0");
    // bomTitle takes the row number in m_Bom, counted from 1. A row without a caption and a number
    // past the end, such as 99, both give "".
    EXPECT_EQ(db.bomTitle(1), "主菜");
    EXPECT_EQ(db.bomTitle(2), "汤品");
    EXPECT_EQ(db.bomTitle(3), "");
    EXPECT_EQ(db.bomTitle(4), "");
    EXPECT_EQ(db.bomTitle(99), "");

    // Extra units: f2, f3, f4.
    EXPECT_EQ(db.m_Units->m_code.mid(1), QStringList({"1001", "1001", "1003"}));
    EXPECT_EQ(db.m_Units->m_name[2], "小份");
    EXPECT_EQ(db.m_Units->m_state.mid(1), QStringList({"48", "18", ""}));

    EXPECT_EQ(db.m_SellOut->m_length, 1);
    for (const auto& t : {db.m_kouws, db.m_users, db.m_Tuidyy, db.m_Bom, db.m_Units, db.m_AllUnits})
        expectSoundTree(*t, "table");
}

TEST_F(MenuDB, FilesOfAnotherTerminalGiveNoRows) {
    copyFixture("full");
    // The identifier has to change before dataFolder() is called, because the folder object
    // carries it. db was built with the old one, so a second object is needed to read with the new
    // key.
    NSServer::setMacAdr("00:1a:2b:3c:4d:5e");
    NSCaipDBClass other(NSServer::dataFolder());
    // The result of loadDB tells whether a category file was found, not whether it held any rows,
    // so a caller cannot take true to mean a filled menu.
    EXPECT_TRUE(other.loadDB()); // the category file is there, it only holds nothing readable
    EXPECT_TRUE(other.rootCplbTrees.isEmpty());
    EXPECT_TRUE(other.m_CaipArray.isEmpty());
    EXPECT_TRUE(other.m_KwzfArray.isEmpty());
    for (const auto& t : {other.m_kouws, other.m_users, other.m_Tuidyy, other.m_Bom, other.m_Units, other.m_AllUnits})
        EXPECT_EQ(t->m_length, 1);
}

TEST_F(MenuDB, DamagedFilesLoadWhatCanBeReadAndNothingElse) {
    copyFixture("damaged");
    ASSERT_TRUE(db.loadDB());
    // The sub-category before any top-level one is dropped; a parent that does
    // not exist puts the category under the top-level one placed last.
    ASSERT_EQ(nodeIds(db.rootCplbTrees), QStringList({"10", ""}));
    // 77 names a parent that is not there. When it was read, 10 was the last top-level category
    // placed; the one with the empty id came later.
    EXPECT_EQ(nodeIds(db.rootCplbTrees[0]->subCplbTrees), QStringList({"77"}));
    EXPECT_FALSE(db.isOneLevel);
    // Cut-off Base64 and random bytes give no rows.
    EXPECT_TRUE(db.m_CaipArray.isEmpty());
    EXPECT_TRUE(db.m_KwzfArray.isEmpty());
    // Missing columns read as "", extra ones are ignored.
    EXPECT_EQ(db.m_users->m_code.mid(1), QStringList({"1001", "", "1003"}));
    EXPECT_EQ(db.m_users->m_name[1], "");
    EXPECT_EQ(db.m_users->m_str1.mid(1), QStringList({"", "", "收银"}));
    EXPECT_EQ(db.m_Tuidyy->m_length, 3);
    EXPECT_EQ(db.m_Tuidyy->m_state[1], "01");
    EXPECT_EQ(db.m_Bom->m_str1.mid(1), QStringList({"1002", ""}));
    EXPECT_EQ(db.m_Units->m_state.mid(1), QStringList({"", "18"}));
}

TEST_F(MenuDB, DishInACategoryThatDoesNotExistStaysInTheList) {
    // The third column of a category names its parent; a category naming itself is top-level, as 1
    // does here.
    write("stCategory.dat", "record", {{"1", "A", "1", "1"}});
    // The eighth column of a dish is its category. 404 is not in the category file, so the dish
    // hangs under no node but has to remain in m_CaipArray.
    write("caip.dat", "row", {{"7", "", "Q", "Q", "", "份", "1", "404"}});
    ASSERT_TRUE(db.loadDB());
    EXPECT_EQ(db.m_CaipArray.size(), 1);
    EXPECT_TRUE(db.rootCplbTrees[0]->caips.isEmpty());
}

TEST_F(MenuDB, ARebuildOfTheCategoriesStartsAFreshTree) {
    write("stCategory.dat", "record", {{"A", "A", "A", "1"}, {"B", "B", "A", "2"}});
    // A null menu id means the default files, here stCategory.dat.
    ASSERT_TRUE(db.loadDBCplb(QString()));
    // Holding the shared pointer keeps the old node alive through the rebuild, so that the test
    // can see whether the second load still adds children to it.
    const CplbTreePtr oldTop = db.rootCplbTrees[0];
    // The new file starts with a sub-category of a category only the old tree had.
    write("stCategory.dat", "record", {{"C", "C", "A", "1"}, {"D", "D", "D", "2"}});
    ASSERT_TRUE(db.loadDBCplb(QString()));
    EXPECT_EQ(nodeIds(oldTop->subCplbTrees), QStringList({"B"}));
    EXPECT_EQ(nodeIds(db.rootCplbTrees), QStringList({"D"}));
    EXPECT_TRUE(db.rootCplbTrees[0]->subCplbTrees.isEmpty());
    // C was dropped for want of a top-level category before it, yet it still counts as a
    // sub-category, so the menu is not taken as one-level although only D is left.
    EXPECT_FALSE(db.isOneLevel);
}

// ---------------------------------------------------------------- menus and "now.dat"

TEST_F(MenuDB, MenuIdWithoutItsOwnCategoryFileUsesTheDefaultOne) {
    // now.dat is plain text, unlike the tables. loadDB reads it, so it has to be there before the
    // load.
    ASSERT_TRUE(NSServer().stringWriterToFile(dataPath() + "/now.dat", "3"));
    write("stCategory.dat", "record", {{"1", "默认", "1", "1"}});
    // Belongs to menu 4 and must not be picked: for menu 3 only stc3.dat would count, and without
    // it stCategory.dat is used.
    write("stc4.dat", "record", {{"4", "四号", "4", "1"}});
    write("caip.dat", "row", {{"11", "", "A", "A", "", "份", "1", "1"}});
    write("3.dat", "row", {{"31", "", "B", "B", "", "份", "1", "1"}});
    ASSERT_TRUE(db.loadDB());
    EXPECT_EQ(db.selectCaipuID, "3");
    EXPECT_EQ(nodeIds(db.rootCplbTrees), QStringList({"1"}));
    EXPECT_EQ(ids(db.m_CaipArray), QStringList({"31"})); // the menu's own dish file
    EXPECT_EQ(ids(db.rootCplbTrees[0]->caips), QStringList({"31"}));
}

TEST_F(MenuDB, WithoutAnyFileTheFirstListedMenuIsUsed) {
    write("stc5.dat", "record", {{"50", "晚市", "50", "1"}});
    write("5.dat", "row", {{"5001", "", "WS", "晚市菜", "", "份", "1", "50"}});
    // An entry is the menu id, a comma and the name. The list is consulted here because neither
    // stc3.dat nor stCategory.dat exists.
    db.m_AllCaip = QStringList{"5,Dinner", "6,Lunch"};
    db.selectCaipuID = "3";
    EXPECT_TRUE(db.loadDBCplb(db.selectCaipuID));
    EXPECT_EQ(db.selectCaipuID, "5");
    // loadDBCplb has changed selectCaipuID from 3 to 5, so the dishes have to be loaded with the
    // field as it is now. With the earlier id the categories and dishes would come from different
    // menus.
    EXPECT_TRUE(db.loadDBCaip(db.selectCaipuID));
    EXPECT_EQ(ids(db.rootCplbTrees[0]->caips), QStringList({"5001"}));
}

TEST_F(MenuDB, CategoryFileWithoutAnyDishFileLeavesTheMenuEmpty) {
    write("stCategory.dat", "record", {{"1", "A", "1", "1"}});
    // The category file alone decides the result; a missing dish file does not turn it into a
    // failure or bring in the demo dishes.
    ASSERT_TRUE(db.loadDB());
    EXPECT_TRUE(db.m_CaipArray.isEmpty());
    EXPECT_TRUE(db.rootCplbTrees[0]->caips.isEmpty());
    EXPECT_EQ(db.m_AllUnits->m_length, 1);
}

TEST_F(MenuDB, MenuIdsThatAreNoPlainFileNameNameNoFile) {
    // A dish file outside the data folder, where "../secret" would lead.
    ASSERT_TRUE(DataFile::write(docPath() + "/secret.dat", "row", {{"666", "", "S", "S", "", "份", "1", "1"}}, NSServer::terminalKey()));
    write("stCategory.dat", "record", {{"1", "A", "1", "1"}});
    for (const char* id : {"../secret", "/etc/x", "a\\b", "..", ""}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(NSServer().stringWriterToFile(dataPath() + "/now.dat", QString::fromUtf8(id)));
        // A new object for each id, so that nothing loaded for the previous one can influence the
        // result.
        NSCaipDBClass fresh(NSServer::dataFolder());
        ASSERT_TRUE(fresh.loadDB());
        // The id is kept exactly as read even though no file is opened for it; only the file
        // lookup turns it down.
        EXPECT_EQ(fresh.selectCaipuID, QString::fromUtf8(id));
        EXPECT_TRUE(fresh.m_CaipArray.isEmpty());
    }
    // The same from the menu list: the menu has no files, so the demo menu stands in.
    QFile::remove(dataPath() + "/stCategory.dat");
    db.m_AllCaip = QStringList{"../secret,Evil"};
    EXPECT_FALSE(db.loadDBCplb(QString()));
    EXPECT_EQ(db.selectCaipuID, "../secret");
    db.loadDBCaip(db.selectCaipuID);
    EXPECT_TRUE(db.m_CaipArray.isEmpty());
}

TEST_F(MenuDB, CurrentMenuIdIsKeptInNowDat) {
    const QString path = dataPath() + "/now.dat";
    EXPECT_TRUE(db.saveNowCaipuID()); // absent: nothing is written
    EXPECT_FALSE(QFile::exists(path));
    // Empty but not null, so it counts as an id and is written as a file of zero bytes.
    db.selectCaipuID = "";
    EXPECT_TRUE(db.saveNowCaipuID());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(testutil::readFile(path), QByteArray());
    NSCaipDBClass other(NSServer::dataFolder());
    other.loadNowCaipuID();
    // Comparing with "" would also pass for a null string, so the difference between an empty file
    // and no file needs isNull.
    EXPECT_FALSE(other.selectCaipuID.isNull());
    EXPECT_EQ(other.selectCaipuID, "");
    db.selectCaipuID = "午市";
    EXPECT_TRUE(db.saveNowCaipuID());
    EXPECT_EQ(testutil::readFile(path), QByteArray("午市"));
    other.loadNowCaipuID();
    EXPECT_EQ(other.selectCaipuID, "午市");
    // The id it already holds is not written again: the file stays the one it was.
    struct stat before {}, after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    EXPECT_TRUE(db.saveNowCaipuID());
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    // Replacing a file by renaming a new one over it gives the path another inode number, so an
    // equal number shows that no such replacement took place.
    EXPECT_EQ(after.st_ino, before.st_ino);
    other.selectCaipuID = "晚市";
    EXPECT_TRUE(other.saveNowCaipuID());
    EXPECT_EQ(testutil::readFile(path), QByteArray("晚市"));
    QFile::remove(path);
    other.loadNowCaipuID();
    // A missing file resets the id to null; the 晚市 held before must not survive.
    EXPECT_TRUE(other.selectCaipuID.isNull());
}

// ---------------------------------------------------------------- tastes, set components

TEST_F(MenuDB, TasteTreeCases) {
    // Needed although the test is about tastes: without a category file loadDB returns false and
    // loads only the demo menu.
    write("stCategory.dat", "record", {{"1", "A", "1", "1"}});
    // A first taste naming "" as its category (the running texts start as ""),
    // a category with a child and a grandchild-looking sibling, a method between.
    write("kouw.dat", "record",
          {{"T0", "无类", "0", ""}, {"C", "类", "0", "C"}, {"T1", "一", "0", "C"}, {"M", "法", "1", "C"},
           {"T2", "二", "0", "C"}, {"T3", "三", "0", "T2"}, {"T4", "四", "0", "C"}});
    ASSERT_TRUE(db.loadDB());
    const NSATreeClass& k = *db.m_kouws;
    expectSoundTree(k, "tastes");
    EXPECT_EQ(k.m_code.mid(1), QStringList({"T0", "C", "T1", "T2", "T3", "T4"}));
    // T0 goes to the root; T1 under C; T2 its sibling; T3 under T2 (the record before);
    // T4 names C, no longer the running parent, and is found by id.
    EXPECT_EQ(k.m_pid.mid(1), QList<int>({0, 0, 2, 2, 4, 2}));
    EXPECT_EQ(db.m_KwzfArray.size(), 7);
    EXPECT_EQ(db.GetKouwIDByName("法"), "M");
    EXPECT_EQ(db.GetKouwNameByID("M"), "法");
    // Text that matches no entry comes back unchanged in both directions, so a taste typed by hand
    // passes through. FindKouwid is the way to tell whether an entry exists.
    EXPECT_EQ(db.GetKouwNameByID("不要香菜"), "不要香菜");
    EXPECT_EQ(db.GetKouwIDByName("不要香菜"), "不要香菜");
    EXPECT_FALSE(db.FindKouwid("不要香菜"));
}

TEST_F(MenuDB, SetComponentCaptionsStayOnTheirOwnRows) {
    write("stCategory.dat", "record", {{"1", "A", "1", "1"}});
    // The sixth column is the caption. The middle record ends after five, so a caption carried
    // over from 甲 or moved up from 丙 would show in row 2.
    write("stBom.dat", "record",
          {{"9", "1", "1", "0", "0", "甲"}, {"9", "2", "1", "0", "0"}, {"9", "3;4;", "1", "1", "0", "丙"}});
    ASSERT_TRUE(db.loadDB());
    EXPECT_EQ(db.m_Bom->m_length, 4);
    EXPECT_EQ(db.bomTitle(1), "甲");
    EXPECT_EQ(db.bomTitle(2), "");
    EXPECT_EQ(db.bomTitle(3), "丙");
    expectSoundTree(*db.m_Bom, "bom");
}

// ---------------------------------------------------------------- lookups

TEST_F(MenuDB, SearchComparesStoredTextsAndKeepsFileOrder) {
    write("stCategory.dat", "record", {{"1", "A", "1", "1"}});
    write("caip.dat", "row",
          {{"1", "", "AB", "XABCX", "", "份", "1", "1"},     // search text longer than the quick code: name
           {"2", "", "ABC", "ABC", "", "份", "1", "1"},       // quick code and name: once
           {"3", "", "abc", "abc", "", "份", "1", "1"},       // lower case is never found by letters
           {"4", "", "STRASSE", "路", "", "份", "1", "1"},    // full case mapping of the search text
           {"ABC9", "", "", "", "", "份", "1", "1"}});        // the id
    ASSERT_TRUE(db.loadDB());
    // The text becomes ABC and is compared with the stored fields as they are: dish 1 matches by
    // name, 2 by code and name but is listed once, 3 is stored in lower case and is missed, and
    // the last matches by id.
    EXPECT_EQ(ids(search("abc")), QStringList({"1", "2", "ABC9"}));
    // Upper-casing turns ß into SS, so six characters become the seven of STRASSE; a conversion
    // character by character would miss the dish.
    EXPECT_EQ(ids(search("straße")), QStringList({"4"}));
    EXPECT_EQ(ids(search("")), QStringList({"1", "2", "3", "4", "ABC9"}));
}

TEST_F(MenuDB, SearchFollowsTheDishList) {
    write("stCategory.dat", "record", {{"1", "A", "1", "1"}});
    write("caip.dat", "row", {{"1", "", "AAA", "一", "", "份", "1", "1"}, {"2", "", "BBB", "二", "", "份", "1", "1"}});
    ASSERT_TRUE(db.loadDB());
    EXPECT_EQ(ids(search("a")), QStringList({"1"}));
    // The same number of dishes, newly loaded: the search sees the new texts.
    write("caip.dat", "row", {{"3", "", "CCC", "三", "", "份", "1", "1"}, {"4", "", "AAX", "四", "", "份", "1", "1"}});
    // Both files hold two dishes, so anything the search remembers from the first load cannot be
    // judged stale by the count alone.
    ASSERT_TRUE(db.loadDBCaip(QString()));
    EXPECT_EQ(ids(search("a")), QStringList({"4"}));
    // m_CaipArray is changed directly, without a load, and the next search still has to follow it.
    db.m_CaipArray.removeLast();
    EXPECT_TRUE(search("a").isEmpty());
    db.m_CaipArray.append(db.GetCaipFromID("3"));
    // The same record stands in the list twice and is reported for each position; the search
    // removes no duplicates.
    EXPECT_EQ(ids(search("c")), QStringList({"3", "3"}));
    // A separator character in the search text cannot join two fields.
    const QChar nul(u'\0');
    // Dish 3 has the code CCC, the name 三 and the id 3. If the fields were searched as one text
    // joined by this character, both search texts would match across a border.
    EXPECT_TRUE(search(QString("C") + nul + "三").isEmpty());
    EXPECT_TRUE(search(QString("三") + nul + "3").isEmpty());
}

TEST_F(MenuDB, LookupsByIdNameSoldOutAndUser) {
    copyFixture("full");
    ASSERT_TRUE(db.loadDB());
    // Compares pointers: the lookup hands out the record in the list itself, not a copy, so a
    // change through it is seen there too.
    EXPECT_EQ(db.GetCaipFromID("1003"), db.m_CaipArray[2]);
    EXPECT_FALSE(db.GetCaipFromID("9999"));
    EXPECT_EQ(db.GetCaipFromName("番茄蛋汤"), db.m_CaipArray[3]);
    // Lookup by name needs the whole name, unlike the search, which accepts a part.
    EXPECT_FALSE(db.GetCaipFromName("番茄"));

    // Added after loadDB, which empties the list. The third value decides: 3 is still on sale, 0
    // is sold out, and a dish without an entry counts as available.
    db.m_SellOut->AddItem("1001", "全部标志", "3");
    db.m_SellOut->AddItem("1002", "套餐甲", "0");
    EXPECT_FALSE(db.IsCaipSellOut("1001"));
    EXPECT_TRUE(db.IsCaipSellOut("1002"));
    EXPECT_FALSE(db.IsCaipSellOut("1003"));
    EXPECT_FALSE(db.IsCaipSellOut(""));

    EXPECT_EQ(db.GetUserIDFromUserName("李四"), "1002");
    EXPECT_EQ(db.GetUserIDFromUserName("赵六"), "赵六");
    EXPECT_EQ(db.GetUserNameFromUserID("1003"), "王五");
    EXPECT_EQ(db.GetUserNameFromUserID("9"), "9");
}

TEST_F(MenuDB, DishRecordsOutliveARebuild) {
    copyFixture("full");
    ASSERT_TRUE(db.loadDB());
    const CaipPtr kept = db.GetCaipFromID("1001");
    ASSERT_TRUE(db.loadDBCaip(QString()));
    // kept still owns the old record, so its address cannot be reused, and different pointers do
    // mean a newly built record.
    EXPECT_NE(db.GetCaipFromID("1001"), kept);
    EXPECT_EQ(kept->m_strName, "全部标志");
}

} // namespace

// The dish file is read as a stream of rows: each document gives the rows
// the whole tree gives, and one the tree refuses gives none.
TEST(DataFileRows, TheStreamGivesTheTreesRowsAndNothingForWhatTheTreeRefuses) {
    const struct {
        const char* name;
        QByteArray xml;
    } cases[] = {
        {"plain", "<quorvin><data><row f1=\"1\" f2=\"鱼\" f4=\"\"/><row f3=\"x &amp; y\" f17=\"last\" f18=\"extra\"/></data></quorvin>"},
        {"declaration and GBK", "<?xml version=\"1.0\" encoding=\"GBK\"?><quorvin><data><row f1=\"宫保\"/></data></quorvin>"},
        {"only the first data, only its own rows",
         "<quorvin><other><row f1=\"no\"/></other><data><row f1=\"a\"><row f1=\"nested\"/></row><record f1=\"no\"/>"
         "<row f2=\"&#20013;\"/></data><data><row f1=\"second\"/></data></quorvin>"},
        {"no data", "<quorvin><row f1=\"no\"/></quorvin>"},
        {"empty data", "<quorvin><data/></quorvin>"},
        {"cut off", "<quorvin><data><row f1=\"1\"/><row f1=\"2\"/><ro"},
        {"trailing text", "<quorvin><data><row f1=\"1\"/></data></quorvin><more/>"},
        {"a document type", "<!DOCTYPE q [<!ENTITY e \"x\">]><quorvin><data><row f1=\"&e;\"/></data></quorvin>"},
        {"not XML", "hello"},
        {"UTF-16", [] {
             // utf16() gives the code units in the byte order of the machine, and the leading byte
             // order mark tells the parser which one that is. QByteArray copies the bytes, so they
             // outlive text.
             const QString text = QStringLiteral("\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><quorvin><data><row f1=\"鱼\"/></data></quorvin>");
             return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DataFile tree = DataFile::fromXml(c.xml, "row");
        DataFile::Rows expected;
        // Both readers are asked for 17 columns, so in the first case f17 is kept and f18 is
        // dropped.
        for (int i = 0; i < tree.count(); ++i) expected << tree.columns(i, 17);
        const DataFile::Rows streamed = DataFile::rowsFromXml(c.xml, "row", 17);
        // Equality of QString does not tell null from empty, so a missing column and f4="" would
        // pass as equal here; the loop below compares isNull for that.
        EXPECT_EQ(streamed, expected);
        // EXPECT_EQ does not stop the test when the row counts differ, so the loop is bound by the
        // shorter list to keep the indexes in range.
        for (int r = 0; r < std::min(streamed.size(), expected.size()); ++r)
            for (int k = 0; k < 17; ++k)
                EXPECT_EQ(streamed[r][k].isNull(), expected[r][k].isNull()) << r << " f" << k + 1;
    }
    // The cases above only compare the two readers, and both returning nothing would satisfy them;
    // this fixes one result outright.
    EXPECT_EQ(DataFile::rowsFromXml("<quorvin><data><row f1=\"1\"/></data></quorvin>", "row", 17).size(), 1);
}
