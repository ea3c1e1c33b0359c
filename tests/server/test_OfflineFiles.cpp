/*
 * Checks how restaurant tables and their dish lines are written to XML bytes by OfflineOrderFile
 * and read back. The tests build tables with desk, line and richDesk, write them as one of two
 * kinds, then compare the bytes with fixtures or the tables read back with the originals. Two
 * readers are covered: read returns new tables, while readInto adds lines to a table that already
 * exists. The later tests compare both readers with what a libxml2 tree of the same bytes holds,
 * first over a list of chosen forms and then over truncated and altered copies of one document.
 * Dish data missing from a file comes from the menu held by NSServer, so a test that needs a menu
 * entry installs it before reading.
 */
#include "NSCaipDBClass.h"
#include "NSServer.h"
#include "OfflineFileTree.h"
#include "OfflineOrderFile.h"
#include "OfflineTestData.h"
#include "TestSupport.h"
#include "XMLDocument.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <optional>

using OfflineOrderFile::Kind;
using namespace offline;

namespace {

// Every stored field of two lines, side by side.
void expectSameStoredFields(const NSDishClass& a, const NSDishClass& b) {
    // Uses EXPECT throughout, so one differing field does not hide the others. m_iState and
    // m_strKouw are not compared here: a line read back has state 101 whatever it had before, and
    // the taste text is derived from the ids, so callers check those two themselves.
    EXPECT_EQ(a.m_strCaipID(), b.m_strCaipID());
    EXPECT_EQ(a.m_strCaipName, b.m_strCaipName);
    EXPECT_EQ(a.m_strXfmxID, b.m_strXfmxID);
    EXPECT_EQ(a.m_bisSet, b.m_bisSet);
    EXPECT_EQ(a.m_bisExp, b.m_bisExp);
    EXPECT_EQ(a.m_bAddOn, b.m_bAddOn);
    EXPECT_EQ(a.m_struid, b.m_struid);
    EXPECT_EQ(a.m_fQuantity, b.m_fQuantity);
    EXPECT_EQ(a.m_iPrice, b.m_iPrice);
    EXPECT_EQ(a.m_iType, b.m_iType);
    EXPECT_EQ(a.GetKouwIDString(), b.GetKouwIDString());
    EXPECT_EQ(a.m_strZuofShul, b.m_strZuofShul);
    EXPECT_EQ(a.m_strPrice, b.m_strPrice);
    EXPECT_EQ(a.m_strReason, b.m_strReason);
    EXPECT_EQ(a.m_strRemark, b.m_strRemark);
    EXPECT_EQ(a.m_iVarQty, b.m_iVarQty);
    EXPECT_EQ(a.m_fQuantity2, b.m_fQuantity2);
    EXPECT_EQ(a.m_strUnits, b.m_strUnits);
    EXPECT_EQ(a.m_strWaiterID, b.m_strWaiterID);
    EXPECT_EQ(a.m_strWaiterName, b.m_strWaiterName);
    // Money is compared through its text, so a difference shows as the printed amount. m_parentpos
    // below is a position in the table's own list, so two lines match only if their sets stand at
    // the same index.
    EXPECT_EQ(a.m_fPrice2.text(), b.m_fPrice2.text());
    EXPECT_EQ(a.m_fPrice3.text(), b.m_fPrice3.text());
    EXPECT_EQ(a.m_parentpos, b.m_parentpos);
}

// Adds nothing to StateTest; it gives these tests their suite name and serves as the base of the
// parameterised suite below.
class OfflineFile : public StateTest {};

} // namespace

// Compares whole files byte for byte, so element order, indentation and number format all count.
// The second table has no guests and no lines, which puts an empty table beside a full one.
TEST_F(OfflineFile, OfflineTablesFileHasItsExactForm) {
    auto empty = desk("", 0);
    const QByteArray bytes = OfflineOrderFile::write({richDesk(""), empty}, Kind::OfflineTables);
    EXPECT_EQ(bytes, testutil::fixture("offline/OUTDESK.ATD"));
}

TEST_F(OfflineFile, AnyTextIsWrittenAsLibxml2WritesIt) {
    // libxml2's own serialisation of what it parsed is the form to match.
    const QStringList texts = {QStringLiteral("a & b < c > d"), QStringLiteral("\"quoted\" 'single'"),
                               QStringLiteral("line\nbreak\r\nand\ttab"), QStringLiteral("&amp; &#13; ]]>"),
                               QStringLiteral("清蒸鲈鱼 🐟 ½"), QStringLiteral("bell\x07 nul-free\x1f end"),
                               QString()};
    for (const QString& text : texts) {
        // Puts the text into attributes as well as element content, because the two escape
        // differently: libxml2 writes a tab in an attribute as a character reference but leaves it
        // as it is in element text.
        auto t = richDesk(text);
        t->m_strWaiterID = text;
        // The added tab gives the attribute something to escape even when the text is null, the
        // last entry of the list.
        t->m_strZTBZ = text + QStringLiteral("\t");
        t->m_DishList[0]->m_strRemark = text;
        t->m_DishList[1]->m_strCaipName = QStringLiteral("x") + text;
        for (Kind kind : {Kind::OfflineTables, Kind::TableOrder}) {
            const QByteArray bytes = OfflineOrderFile::write({t, desk(text, 0)}, kind);
            // Parsing the bytes and dumping the tree must return the same bytes, so the writer has
            // to agree with libxml2 on every escape and every empty element. The seven texts and
            // two kinds give fourteen documents.
            const Xml::Doc parsed = XMLDocument(bytes);
            ASSERT_TRUE(parsed) << qPrintable(text);
            EXPECT_EQ(Xml::dump(parsed), bytes) << qPrintable(text);
        }
    }
}

TEST_F(OfflineFile, TableOrderFileHoldsOnlyNewLinesAndNoRemark) {
    auto t = richDesk("12");
    // Both lines leave state 101, the state of a new line, and so must be missing from a
    // TableOrder file.
    t->m_DishList[5]->m_iState = 102; // being sent
    t->m_DishList[6]->m_iState = 3;   // held by the server
    const QByteArray bytes = OfflineOrderFile::write({t}, Kind::TableOrder);
    EXPECT_EQ(bytes, testutil::fixture("offline/12.ATD"));
    // Stated apart from the fixture: a fixture that held the attribute would satisfy the
    // comparison above but fail here.
    EXPECT_FALSE(bytes.contains("m_strZTBZ"));
}

TEST_F(OfflineFile, EveryStoredFieldComesBack) {
    const DeskPtr original = richDesk("");
    // An OfflineTables file keeps this line although its state is 3, where a TableOrder file would
    // leave it out. The size check below fails if it is dropped.
    original->m_DishList[5]->m_iState = 3;
    const QList<DeskPtr> back =
        OfflineOrderFile::read(OfflineOrderFile::write({original}, Kind::OfflineTables), Kind::OfflineTables);
    ASSERT_EQ(back.size(), 1);
    const NSDeskClass& t = *back[0];
    EXPECT_EQ(t.m_strDeskID, "");
    EXPECT_EQ(t.m_iClientNum, 4);
    EXPECT_EQ(t.m_strWaiterID, "w07");
    EXPECT_EQ(t.m_strZTBZ, original->m_strZTBZ);
    ASSERT_EQ(t.m_DishList.size(), original->m_DishList.size());
    for (qsizetype i = 0; i < t.m_DishList.size(); ++i) {
        SCOPED_TRACE(i);
        const NSDishClass& a = *original->m_DishList[i];
        const NSDishClass& b = *t.m_DishList[i];
        // This line is checked by quantity and state alone. 1234567 lies below 2 to the 24th, so a
        // float holds it exactly, whereas printing with six significant digits would give
        // 1.23457e+06 and lose the last digit.
        if (i == 5) {
            EXPECT_EQ(b.m_fQuantity, 1234567.0f); // every digit, no exponent
            EXPECT_EQ(b.m_iState, 101);          // every line read back is new
            continue;
        }
        expectSameStoredFields(a, b);
        EXPECT_EQ(b.m_iState, 101);
    }
    // The taste text is rebuilt from the ids (unknown ids stand for themselves).
    EXPECT_EQ(t.m_DishList[3]->m_strKouw, "01,T3,少辣");
    // A line read back starts an origin of its own.
    EXPECT_FALSE(t.m_DishList[0]->sameOrigin(*original->m_DishList[0]));
}

// Lines whose fields each repeat the line before's, or not, in every
// pattern: a value read once is never carried to a line it does not belong to.
TEST_F(OfflineFile, LinesThatRepeatSomeFieldsOfTheLineBeforeComeBackExact) {
    const float quantities[] = {1, 1, 2.5f, 0};
    const int kinds[] = {0, 1, -1};
    const char* const tastes[] = {"01,T3", "", "01,T3", "02", ""};
    const char* const texts[] = {"份", "", "份", "斤"};
    const char* const money[] = {"0", "3.5", "3.5", "-1"};
    auto t = desk("", 2);
    for (int i = 0; i < 24; ++i) {
        auto d = line(QStringLiteral("D%1").arg(i % 5), QStringLiteral("n%1").arg(i % 2), quantities[i % 4], "1");
        d->m_iPrice = kinds[(i / 2) % 3];
        d->m_iType = (i / 3) % 2;
        d->GetKouwIDFromstrID(QString::fromUtf8(tastes[i % 5]));
        d->m_iVarQty = (i / 4) % 2;
        d->m_fQuantity2 = quantities[(i / 2) % 4];
        d->m_fPrice2 = Money::fromText(QString::fromUtf8(money[i % 4]));
        d->m_fPrice3 = Money::fromText(QString::fromUtf8(money[(i / 3) % 4]));
        d->m_strUnits = QString::fromUtf8(texts[i % 4]);
        d->m_strWaiterName = QString::fromUtf8(texts[(i / 2) % 4]);
        d->m_strRemark = QString::fromUtf8(texts[(i / 5) % 4]);
        d->m_bisSet = d->m_bisExp = i % 7 == 0;
        d->m_parentpos = d->m_bisSet ? i : -1;
        t->m_DishList.append(d);
    }
    const auto back = OfflineOrderFile::read(OfflineOrderFile::write({t}, Kind::OfflineTables), Kind::OfflineTables);
    ASSERT_EQ(back.size(), 1);
    ASSERT_EQ(back[0]->m_DishList.size(), t->m_DishList.size());
    for (qsizetype i = 0; i < t->m_DishList.size(); ++i) {
        SCOPED_TRACE(i);
        const NSDishClass& read = *back[0]->m_DishList[i];
        expectSameStoredFields(*t->m_DishList[i], read);
        // The taste text is not set on the originals, so the expected value is built from their
        // ids with the same menu lookup.
        EXPECT_EQ(read.m_strKouw, t->m_DishList[i]->CreateKouwString(*NSServer::getMenuLookup()));
        // QString treats null and empty as equal, so the field comparison above cannot tell them
        // apart. These two checks require an empty element to come back as empty text and not as a
        // null string.
        EXPECT_FALSE(read.m_strUnits.isNull());
        EXPECT_FALSE(read.m_strRemark.isNull());
    }
}

// One quantity with the exact text expected in the file and the float expected after reading. The
// name becomes the last part of the test's name, so it must be unique and made of letters, digits
// or underscores.
struct NumberCase {
    const char* name;
    float quantity;
    int priceKind;
    const char* written;
    float readBack;
};
// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// NumberCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

// Joins the fixture's setup with GetParam, which TEST_P needs.
class OfflineNumbers : public OfflineFile, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(OfflineNumbers, QuantitiesAreWrittenWholeWithoutExponent) {
    const NumberCase& c = GetParam();
    auto t = desk("", 1);
    auto d = line("D", "d", c.quantity, "1");
    d->m_iPrice = c.priceKind;
    t->m_DishList = {d};
    const QByteArray bytes = OfflineOrderFile::write({t}, Kind::OfflineTables);
    // The search includes both tags, so the whole number has to match: a bare 1 would also be
    // found inside 1234567, and 0.5 inside 0.50.
    EXPECT_TRUE(bytes.contains(QByteArray("<m_fQuantity>") + c.written + "</m_fQuantity>")) << bytes.constData();
    const auto back = OfflineOrderFile::read(bytes, Kind::OfflineTables);
    ASSERT_EQ(back.size(), 1);
    ASSERT_EQ(back[0]->m_DishList.size(), 1);
    // Exact float equality is intended: the written text must have enough digits to give the same
    // float again, as 12.3456 does.
    EXPECT_EQ(back[0]->m_DishList[0]->m_fQuantity, c.readBack);
    EXPECT_EQ(back[0]->m_DishList[0]->m_iPrice, c.priceKind);
}

// The cases include values that general formatting would turn into exponents, such as 0.00001 as
// 1e-05. A whole number given as a quantity must fit a float exactly, because braces reject a
// narrowing constant; 16777217 would not compile.
INSTANTIATE_TEST_SUITE_P(Cases, OfflineNumbers,
                         ::testing::Values(NumberCase{"One", 1, 1, "1", 1}, NumberCase{"Half", 0.5f, 0, "0.5", 0.5f},
                                           NumberCase{"Fraction", 12.3456f, -1, "12.3456", 12.3456f},
                                           NumberCase{"Large", 1234567, 1, "1234567", 1234567},
                                           NumberCase{"Return", -2, 0, "-2", -2},
                                           NumberCase{"Small", 0.00001f, 0, "0.00001", 0.00001f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Surcharges are money: written at the cent, read back to the cent, however
// large (a float would keep 200000.01 as 200000.015625 and bill it .02). A
// file written with six places reads at the cent it showed.
TEST_F(OfflineFile, SurchargesAreWrittenToTheCentAndComeBackExact) {
    // The two prices differ in the last two rows, so a reader or writer that swapped the fields
    // would fail there.
    struct Case {
        const char *price2, *price3, *written2, *written3;
    } const cases[] = {
        {"200000.01", "200000.01", "200000.01", "200000.01"},
        {"9999999.99", "9999999.99", "9999999.99", "9999999.99"},
        {"0", "-9999999.99", "0", "-9999999.99"}, // a custom dish's extra charge may be negative
        {"0.1", "12.5", "0.1", "12.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price3);
        auto t = desk("", 1);
        auto d = line("D", "d", 1, "1");
        d->m_fPrice2 = Money::fromText(QString::fromLatin1(c.price2));
        d->m_fPrice3 = Money::fromText(QString::fromLatin1(c.price3));
        t->m_DishList = {d};
        const QByteArray bytes = OfflineOrderFile::write({t}, Kind::OfflineTables);
        EXPECT_TRUE(bytes.contains(QByteArray("<m_fPrice2>") + c.written2 + "</m_fPrice2>")) << bytes.constData();
        EXPECT_TRUE(bytes.contains(QByteArray("<m_fPrice3>") + c.written3 + "</m_fPrice3>")) << bytes.constData();
        const auto back = OfflineOrderFile::read(bytes, Kind::OfflineTables);
        ASSERT_EQ(back.size(), 1);
        ASSERT_EQ(back[0]->m_DishList.size(), 1);
        EXPECT_EQ(back[0]->m_DishList[0]->m_fPrice2.text(), QString::fromLatin1(c.written2));
        EXPECT_EQ(back[0]->m_DishList[0]->m_fPrice3.text(), QString::fromLatin1(c.written3));
    }
    const QByteArray older = "<quorvin><desk m_iClientNum=\"1\"><dish><m_strCaipID>D</m_strCaipID>"
                             "<m_fPrice2>3.000000</m_fPrice2><m_fPrice3>200000.015625</m_fPrice3></dish></desk></quorvin>";
    const auto back = OfflineOrderFile::read(older, Kind::OfflineTables);
    ASSERT_EQ(back.size(), 1);
    ASSERT_EQ(back[0]->m_DishList.size(), 1);
    EXPECT_EQ(back[0]->m_DishList[0]->m_fPrice2.text(), "3");
    // Near 200000 a float moves in steps of 1/64, so 200000.01 and 200000.02 both become
    // 200000.015625. The cent lost when such a file was written cannot be recovered; the reader
    // rounds to the nearest one, .02.
    EXPECT_EQ(back[0]->m_DishList[0]->m_fPrice3.text(), "200000.02");
}

TEST_F(OfflineFile, ReaderTakesTheFirstElementOfANameAndIgnoresTheRest) {
    // Unknown attributes and elements are mixed in, and the price stands before the dish id, so
    // the reader may not depend on position. Of the two remarks the first one counts.
    const QByteArray doc =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin><desk m_iClientNum=\"3\" extra=\"x\">"
        "<note>ignored</note>"
        "<dish><m_fPrice3>2</m_fPrice3><m_strRemark>first</m_strRemark><m_strRemark>second</m_strRemark>"
        "<m_strCaipID>Z</m_strCaipID><junk/><m_iPrice>1.9</m_iPrice><m_iType>  4x</m_iType><m_fQuantity>1e99</m_fQuantity></dish>"
        "</desk></quorvin>\n";
    const auto back = OfflineOrderFile::read(doc, Kind::OfflineTables);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0]->m_strDeskID, ""); // no id attribute: an offline table
    EXPECT_EQ(back[0]->m_iClientNum, 3);
    ASSERT_EQ(back[0]->m_DishList.size(), 1);
    const NSDishClass& d = *back[0]->m_DishList[0];
    EXPECT_EQ(d.m_strCaipID(), "Z");
    EXPECT_EQ(d.m_strRemark, "first");
    EXPECT_EQ(d.m_fPrice3.text(), "2");
    EXPECT_EQ(d.m_iPrice, 1); // a float cut toward zero
    // Leading blanks are skipped and the number ends at the first character that cannot belong to
    // it, here the x.
    EXPECT_EQ(d.m_iType, 4);
    EXPECT_EQ(d.m_fQuantity, 0.0f); // beyond a float: no quantity
    // An absent element gives empty text, and with neither flag set the line belongs to no set.
    EXPECT_EQ(d.m_strCaipName, "");
    EXPECT_EQ(d.m_parentpos, -1);
}

TEST_F(OfflineFile, SetLinksAreRebuiltFromTheOrderOfTheLines) {
    auto set = line("S", "s", 1, "10");
    // A set carries both flags, while a component carries m_bisExp alone. That difference is what
    // lets the reader link components to the set before them without a stored position.
    set->m_bisSet = set->m_bisExp = true;
    auto c1 = line("C1", "c", 1, "0");
    c1->m_bisExp = true;
    auto c2 = line("C2", "c", 1, "0");
    c2->m_bisExp = true;
    auto plain = line("P", "p", 1, "3");
    auto stray = line("C3", "c", 1, "0"); // a component without a set before it
    stray->m_bisExp = true;
    auto file = desk("12", 2);
    file->m_DishList = {set, c1, c2, plain};
    auto strayFile = desk("12", 2);
    strayFile->m_DishList = {stray};

    auto target = desk("12", 9);
    // Three lines are already present, so the set read from the file lands at index 3 and its
    // components must point to 3, not to 0, its position within the file. The guest count of 9 is
    // replaced by the file's 2.
    target->m_DishList = {line("A", "a", 1, "1"), line("B", "b", 1, "1"), line("C", "c", 1, "1")};
    ASSERT_TRUE(OfflineOrderFile::readInto(OfflineOrderFile::write({file}, Kind::TableOrder), *target));
    ASSERT_EQ(target->m_DishList.size(), 7);
    EXPECT_EQ(target->m_iClientNum, 2);
    EXPECT_EQ(target->m_DishList[3]->m_parentpos, 3);
    EXPECT_EQ(target->m_DishList[4]->m_parentpos, 3);
    EXPECT_EQ(target->m_DishList[5]->m_parentpos, 3);
    EXPECT_EQ(target->m_DishList[6]->m_parentpos, -1);

    // The target already holds a set at index 3, followed by two components and a plain line. The
    // stray component added after them must not be attached to that set.
    ASSERT_TRUE(OfflineOrderFile::readInto(OfflineOrderFile::write({strayFile}, Kind::TableOrder), *target));
    EXPECT_EQ(target->m_DishList.last()->m_parentpos, -1);
}

TEST_F(OfflineFile, LinesAreCompletedFromTheMenuAndTheFileWins) {
    auto db = std::make_shared<NSCaipDBClass>();
    auto caip = std::make_shared<NSCaipClass>();
    caip->Clear();
    caip->m_strID = QStringLiteral("S1");
    caip->m_strName = QStringLiteral("套餐");
    caip->m_strPrice = QStringLiteral("50");
    caip->m_bisSet = 1;
    caip->m_strCost = QStringLiteral("20");
    caip->m_strZuofID = QStringLiteral("01,02");
    db->m_CaipArray.append(caip);
    // Has to happen before the read below, which looks up the dish ids in this menu.
    NSServer::setCaipDB(db);

    // Shares its id with the menu entry but differs in name and price, so the checks show which
    // source won: 45 from the file, not 50 from the menu. The set flag is left unset, so no
    // element for it is written.
    auto known = line("S1", "改名", 2, "45");
    auto unknown = line("Q9", "未知", 1, "7");
    auto t = desk("", 1);
    t->m_DishList = {known, unknown};
    const auto back = OfflineOrderFile::read(OfflineOrderFile::write({t}, Kind::OfflineTables), Kind::OfflineTables);
    ASSERT_EQ(back.size(), 1);
    const NSDishClass& k = *back[0]->m_DishList[0];
    EXPECT_TRUE(k.m_bisSet);   // no flag element: the menu's set flag
    EXPECT_EQ(k.m_parentpos, 0);
    EXPECT_EQ(k.m_strCaipName, "改名");
    EXPECT_EQ(k.m_strPrice, "45");
    EXPECT_EQ(k.m_strCost, "20"); // menu-only fields from the menu
    EXPECT_EQ(k.m_strZuofID, "01,02");
    const NSDishClass& u = *back[0]->m_DishList[1];
    EXPECT_FALSE(u.m_bisSet);
    // An id the menu does not know still gives a line: the file's own fields are kept, and the
    // fields that come from the menu stay empty.
    EXPECT_EQ(u.m_strCost, "");
    EXPECT_EQ(u.m_strZuofID, "");
    EXPECT_EQ(u.m_strCaipName, "未知");
}

TEST_F(OfflineFile, EmptyTablesAndEmptyTextsRoundTrip) {
    auto d = line("D", "", 1, "");
    d->m_struid = QString();
    auto t = desk("", 0);
    t->m_DishList = {d};
    const QByteArray bytes = OfflineOrderFile::write({desk("", 2), t}, Kind::OfflineTables);
    // A table without lines becomes one self-closing element, with its empty attributes still
    // written out.
    EXPECT_TRUE(bytes.contains("<desk m_strDeskID=\"\" m_iClientNum=\"2\" m_strWaiterID=\"\" m_strZTBZ=\"\"/>"));
    EXPECT_TRUE(bytes.contains("<m_strRemark/>"));
    // An unset flag is left out rather than written as 0. On reading, a missing element means the
    // menu decides whether the dish is a set.
    EXPECT_FALSE(bytes.contains("m_bisSet"));
    const auto back = OfflineOrderFile::read(bytes, Kind::OfflineTables);
    ASSERT_EQ(back.size(), 2);
    EXPECT_TRUE(back[0]->m_DishList.isEmpty());
    EXPECT_EQ(back[0]->m_iClientNum, 2);
    const NSDishClass& b = *back[1]->m_DishList[0];
    EXPECT_FALSE(b.m_strRemark.isNull());
    EXPECT_EQ(b.m_strRemark, "");
    EXPECT_EQ(b.m_struid, "");
}

TEST_F(OfflineFile, ControlCharactersInTextsDoNotSpoilTheFile) {
    auto d = line("D", QStringLiteral("鱼\x01"), 1, "1");
    // The literal is split because a hex escape takes every hex digit that follows: joined, it
    // would read as the single character 0xBB. XML 1.0 forbids this control character but allows
    // the tab, so the first is dropped and the second stays.
    d->m_strRemark = QStringLiteral("a\x0b" "b\tc");
    auto t = desk("", 1);
    t->m_strZTBZ = QStringLiteral("x\x02y");
    t->m_DishList = {d};
    const auto back = OfflineOrderFile::read(OfflineOrderFile::write({t}, Kind::OfflineTables), Kind::OfflineTables);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0]->m_strZTBZ, "xy");
    EXPECT_EQ(back[0]->m_DishList[0]->m_strCaipName, "鱼");
    EXPECT_EQ(back[0]->m_DishList[0]->m_strRemark, "ab\tc");
}

TEST_F(OfflineFile, DocumentsWithoutTablesGiveNone) {
    // The byte array with a zero inside needs its length of 10, or it would end at the zero. The
    // fixture cut at 300 bytes is no longer well-formed, and such a file must give no tables at
    // all rather than those before the cut.
    for (const QByteArray& bytes :
         {QByteArray("<?xml version=\"1.0\"?><quorvin/>"), QByteArray("<quorvin><table/></quorvin>"), QByteArray(),
          QByteArray("\xff\xfe\x00garbage", 10), testutil::fixture("offline/OUTDESK.ATD").left(300)}) {
        EXPECT_TRUE(OfflineOrderFile::read(bytes, Kind::OfflineTables).isEmpty());
        auto t = desk("5", 3);
        EXPECT_FALSE(OfflineOrderFile::readInto(bytes, *t));
        // A refused document must leave the table as it was, so the guest count is still 3.
        EXPECT_EQ(t->m_iClientNum, 3);
    }
}

TEST_F(OfflineFile, SaveReplacesTheWholeFileAndRefusesAFolder) {
    const QString path = dataPath() + "/x.ATD";
    ASSERT_TRUE(OfflineOrderFile::save(path, "one"));
    ASSERT_TRUE(OfflineOrderFile::save(path, "two"));
    EXPECT_EQ(testutil::readFile(path), "two");
    // A folder in the file's place, like the empty path after it, must be reported as false so
    // that the caller knows nothing was saved.
    ASSERT_TRUE(QDir().mkpath(dataPath() + "/dir.ATD"));
    EXPECT_FALSE(OfflineOrderFile::save(dataPath() + "/dir.ATD", "x"));
    EXPECT_FALSE(OfflineOrderFile::save(QString(), "x"));
}

// The files are read as a stream, without a tree. Whatever form a file takes
// (blank text, comments, references, namespaces, fields out of order or
// repeated, damage anywhere), the tables must be those a tree of it gives:
// the tree's texts, written plainly, read back.
namespace {

using offlinetree::plainFromTree;

// The ASSERT checks guard the indexing below, and a failing one leaves only this function, not the
// calling test. The state is checked on b alone, so pass the tables under test second.
void expectSameTables(const QList<DeskPtr>& a, const QList<DeskPtr>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype t = 0; t < a.size(); ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(a[t]->m_strDeskID, b[t]->m_strDeskID);
        EXPECT_EQ(a[t]->m_iClientNum, b[t]->m_iClientNum);
        EXPECT_EQ(a[t]->m_strWaiterID, b[t]->m_strWaiterID);
        EXPECT_EQ(a[t]->m_strZTBZ, b[t]->m_strZTBZ);
        EXPECT_EQ(a[t]->m_strLinesBill, b[t]->m_strLinesBill);
        ASSERT_EQ(a[t]->m_DishList.size(), b[t]->m_DishList.size());
        for (qsizetype i = 0; i < a[t]->m_DishList.size(); ++i) {
            SCOPED_TRACE(i);
            expectSameStoredFields(*a[t]->m_DishList[i], *b[t]->m_DishList[i]);
            EXPECT_EQ(a[t]->m_DishList[i]->m_strKouw, b[t]->m_DishList[i]->m_strKouw);
            EXPECT_EQ(b[t]->m_DishList[i]->m_iState, 101);
        }
    }
}

// The texts of the tables read against the tree's own.
void expectTheTreesTexts(const QByteArray& bytes, const QList<DeskPtr>& read) {
    const Xml::Doc doc = XMLDocument(bytes);
    const QList<xmlNode*> desks = Xml::children(Xml::root(doc), "desk");
    ASSERT_EQ(read.size(), desks.size());
    for (qsizetype t = 0; t < desks.size(); ++t) {
        EXPECT_EQ(read[t]->m_strDeskID, Xml::attr(desks[t], "m_strDeskID"));
        EXPECT_EQ(read[t]->m_strWaiterID, Xml::attr(desks[t], "m_strWaiterID"));
        EXPECT_EQ(read[t]->m_strZTBZ, Xml::attr(desks[t], "m_strZTBZ"));
        const QList<xmlNode*> dishes = Xml::children(desks[t], "dish");
        ASSERT_EQ(read[t]->m_DishList.size(), dishes.size());
        for (qsizetype i = 0; i < dishes.size(); ++i) {
            const NSDishClass& d = *read[t]->m_DishList[i];
            EXPECT_EQ(d.m_strCaipID(), Xml::childText(dishes[i], "m_strCaipID"));
            EXPECT_EQ(d.m_strCaipName, Xml::childText(dishes[i], "m_strCaipName"));
            EXPECT_EQ(d.m_strRemark, Xml::childText(dishes[i], "m_strRemark"));
            EXPECT_EQ(d.m_strReason, Xml::childText(dishes[i], "m_strReason"));
            EXPECT_EQ(d.m_strUnits, Xml::childText(dishes[i], "m_strUnits"));
            EXPECT_EQ(d.m_strWaiterName, Xml::childText(dishes[i], "m_strWaiterName"));
        }
    }
}

// Both readers of the bytes against the tree, and against both readers of
// the tree's texts written plainly.
void expectAsTheTreeReadsIt(const QByteArray& bytes) {
    SCOPED_TRACE(bytes.toStdString());
    // No value means the tree yields no tables to compare with, and then read must return an empty
    // list for both kinds.
    const std::optional<QByteArray> plain = plainFromTree(bytes);
    for (const Kind kind : {Kind::OfflineTables, Kind::TableOrder}) {
        const QList<DeskPtr> read = OfflineOrderFile::read(bytes, kind);
        if (!plain) {
            EXPECT_TRUE(read.isEmpty());
            continue;
        }
        if (kind == Kind::OfflineTables) expectTheTreesTexts(bytes, read);
        expectSameTables(OfflineOrderFile::read(*plain, kind), read);
    }
    // Starts with 7 guests and one line, so that replacing the count, appending lines and leaving
    // the table alone can all be told apart.
    auto into = desk("12", 7);
    into->m_DishList = {line("A", "a", 1, "1")};
    // The starting text is neither empty nor a bill number, so a bill that was not written differs
    // from one written as empty.
    QString bill = QStringLiteral("unset");
    const bool took = OfflineOrderFile::readInto(bytes, *into, &bill);
    auto fromPlain = desk("12", 7);
    fromPlain->m_DishList = {line("A", "a", 1, "1")};
    QString plainBill = QStringLiteral("unset");
    // When there is no plain form the right side is false without calling readInto, and fromPlain
    // and plainBill keep their starting values. The two comparisons below then require that the
    // refused bytes changed neither the table nor the bill.
    EXPECT_EQ(took, plain && OfflineOrderFile::readInto(*plain, *fromPlain, &plainBill));
    EXPECT_EQ(bill, plainBill);
    expectSameTables({fromPlain}, {into});
}

// Inserts the markup as it is, without escaping. It takes a C string, so the content ends at the
// first zero byte.
QByteArray tablesFile(const char* desks) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin>") + desks + "</quorvin>\n";
}

} // namespace

TEST_F(OfflineFile, EveryFormOfAFileReadsAsItsTreeReads) {
    // Gives a text of 601 blank characters once XML's line-end rule has turned the carriage return
    // into a newline. The second field has a comment before its blanks.
    const QByteArray blanks300(300, ' ');
    const QByteArray longBlank = "<desk><dish><m_strRemark>" + blanks300 + "\r" + blanks300 + "</m_strRemark>"
                                 "<m_strReason><!--c-->" + blanks300 + "</m_strReason></dish></desk>";
    // No expected result is listed, because each one is worked out from the tree. Accepted and
    // refused documents can therefore stand together, including ones XML forbids, such as a
    // repeated attribute or a second root. The entry with an explicit length is 26 characters of
    // markup plus a zero byte, which a plain literal would lose.
    const QList<QByteArray> forms = {
        testutil::fixture("offline/OUTDESK.ATD"),
        testutil::fixture("offline/12.ATD"),
        tablesFile(""),
        // Blank text alone, beside comments, processing instructions,
        // elements, references and CDATA, in places the tree keeps it and
        // places it drops it.
        tablesFile("<desk m_iClientNum=' 3 '>\n  <dish>\n    <m_strRemark>   </m_strRemark>\n"
             "    <m_strReason> <!-- why --> </m_strReason>\n    <m_strUnits><!--u-->  \n  </m_strUnits>\n"
             "    <m_strWaiterName> <?pi x?> x <b/> </m_strWaiterName>\n"
             "    <m_strPrice> <b> 1 </b> <c/> 2 </m_strPrice>\n    <m_strXfmxID>a <![CDATA[ ]]> </m_strXfmxID>\n"
             "    <m_struid>&#32;<x/> </m_struid><m_strCaipName> &amp; </m_strCaipName>\n"
             "    <m_strZuofShul>\r\n \r\n</m_strZuofShul><m_strWaiterID> \r <x/>\r</m_strWaiterID>\n"
             "    <KouwIDString> <x/>01, T3 ,<x/> </KouwIDString>\n  </dish>\n</desk>"),
        tablesFile("<desk xml:space='preserve'> <dish> <m_strRemark> <x/> </m_strRemark> </dish> </desk>"),
        tablesFile("<desk><dish xml:space='preserve'><m_strRemark><x/> <y xml:space='default'> <z/> </y></m_strRemark>"
             "</dish></desk>"),
        tablesFile(longBlank.constData()),
        // Blanks before references and inside texts only, as the terminal
        // writes a remark: nothing the tree leaves out.
        tablesFile("<desk m_strZTBZ=' a '><dish><m_strRemark> &amp; x\t&#32;y</m_strRemark>"
             "<m_strReason>\t&#9;</m_strReason><m_strUnits>a b</m_strUnits></dish></desk>"),
        // References, escapes and white space in texts and attributes.
        tablesFile("<desk m_strDeskID='a&amp;b&#38;c&lt;&#x26;#38;' m_strZTBZ='x\ty\nz&#10;&#9;&#13;'"
             " m_strWaiterID=\"&quot;'\" m_strLinesBill='B&amp;amp;7'><dish>"
             "<m_strRemark>&lt;&gt;&amp;&#38;&#x4E2D;&#13;\r\n</m_strRemark><m_strCaipID>鱼&#20013;</m_strCaipID>"
             "</dish></desk>"),
        // Namespaces, bound and not.
        tablesFile("<desk xmlns:a='urn:a' a:m_iClientNum='5' m_iClientNum='6'><a:dish><a:m_strCaipID>N</a:m_strCaipID>"
             "</a:dish></desk>"),
        tablesFile("<q:desk m_iClientNum='1'><dish/></q:desk><desk b:m_iClientNum='2' m_strZTBZ='z'><q:dish/>"
             "<dish><p:m_strCaipID>P</p:m_strCaipID><m_strCaipID>C</m_strCaipID></dish></desk>"),
        "<a:root xmlns:a='urn:a' xmlns='urn:d'><desk><dish><m_strCaipID>D</m_strCaipID></dish></desk></a:root>",
        // Elements where none are read, fields repeated, out of order, nested.
        tablesFile("<note><desk><dish/></desk></note><desk m_iClientNum='2'><x><dish/></x><dish><dish><m_strCaipID>in"
             "</m_strCaipID></dish><m_bisSet>0</m_bisSet><m_bisSet>1</m_bisSet><m_fQuantity>2<b>5</b></m_fQuantity>"
             "<m_strCaipID>S</m_strCaipID><m_bisExp/></dish><dish><m_bisExp>1</m_bisExp></dish></desk>"
             "<desk/><desk m_strDeskID='9'><dish><m_strCaipID>9</m_strCaipID></dish></desk>"),
        "<dish><m_strCaipID>root</m_strCaipID></dish>",
        "<quorvin><desk><dish/></desk></quorvin><!-- after --><?pi after?>\n",
        // Declarations, marks and encodings.
        "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8' standalone='yes'?><quorvin><desk m_iClientNum='1'/></quorvin>",
        "<?xml version=\"1.0\" encoding=\"GBK\"?><quorvin><desk m_strZTBZ='靠窗'><dish><m_strCaipName>鱼</m_strCaipName>"
        "</dish></desk></quorvin>",
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><quorvin><desk/></quorvin>",
        "<!DOCTYPE quorvin [<!ENTITY e \"x\">]><quorvin><desk m_strZTBZ='&e;'/></quorvin>",
        "<quorvin><desk m_strZTBZ='&e;'/></quorvin>",
        "<quorvin><desk a='1' a='2'/></quorvin>",
        "<quorvin><desk/></quorvin><quorvin/>",
        QByteArray("<quorvin><desk/></quorvin>\0", 27),
        "garbage",
    };
    for (const QByteArray& bytes : forms) expectAsTheTreeReadsIt(bytes);
}

TEST_F(OfflineFile, AFileCutShortOrSpoiltAnywhereReadsAsItsTreeReads) {
    const QByteArray whole =
        tablesFile("<desk m_strDeskID='7' m_iClientNum='2' m_strLinesBill='B1'> <dish><m_strCaipID>S1</m_strCaipID>"
             "<m_bisSet>1</m_bisSet><m_bisExp>1</m_bisExp><m_strRemark>a &amp; b</m_strRemark></dish>"
             "<dish><m_strCaipID>C1</m_strCaipID><m_bisExp>1</m_bisExp><m_fQuantity>2</m_fQuantity>"
             "<m_strUnits> 份 </m_strUnits><!-- c --></dish></desk><desk m_strZTBZ='x'><dish/></desk>");
    // Tries every proper prefix, from no bytes at all to the document without its final newline,
    // which is still complete. Some cuts fall inside a tag, a reference or the bytes of a Chinese
    // character.
    for (qsizetype n = 0; n < whole.size(); ++n) expectAsTheTreeReadsIt(whole.left(n));
    // One character changed, at places and to characters chosen by a fixed
    // sequence, so that a failure repeats.
    const char spoilers[] = "<>&/ \r\n\t!?=\"'x;#\xE4";
    quint32 seed = 12345;
    // A linear congruential step; unsigned arithmetic wraps modulo 2 to the 32nd, so the sequence
    // is the same on every platform. The low eight bits are dropped because they repeat after
    // short periods.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int i = 0; i < 400; ++i) {
        // Each round starts from a fresh copy, so every document differs from the original in one
        // byte at most.
        QByteArray spoilt = whole;
        // Since C++17 the right side of an assignment is evaluated first, so the first draw picks
        // the character and the second the place. The first draw is 13884438, which modulo 17 is
        // 11, the double quote. Subtracting one from the size keeps the literal's closing zero out
        // of the choice.
        spoilt[next() % spoilt.size()] = spoilers[next() % (sizeof spoilers - 1)];
        expectAsTheTreeReadsIt(spoilt);
    }
}
