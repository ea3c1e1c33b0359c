// Reply readers: each reply fixture (tests/fixtures/protocol/replies/ or
// inline) with the model it must leave, and bad replies that must leave the
// model exactly as it was.
#include "NSATreeClass.h"
#include "NSDingDClass.h"
#include "NSEncDec.h"
#include "ProtocolTestData.h"
#include "ReplyParser.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace protodata;

namespace {

QByteArray replyFixture(const char* file) {
    return testutil::fixture(QStringLiteral("protocol/replies/") + file);
}

// One entry per line, as a std::string because googletest prints that as readable text when a
// comparison fails.
std::string str(const QStringList& l) {
    return l.join('\n').toStdString();
}
std::string lines(std::initializer_list<const char*> l) {
    QStringList out;
    for (const char* s : l)
        out << QString::fromUtf8(s);
    return str(out);
}

// Replies no reader may take: not XML, cut short, another root, no data,
// entity tricks, bytes that are not UTF-8.
const char* const kBadReplies[] = {
    "",
    "error",
    "not xml at all",
    "<quorvin><data><desk rens=\"5\">A01</desk><row id=\"1\" gds=\"1001\"",
    "<other><data><desk>A01</desk><yud>Y1</yud><waiterid>dpSDZA==</waiterid></data></other>",
    "<quorvin/>",
    "<quorvin><desk>A01</desk><yud>Y1</yud><waiterid>dpSDZA==</waiterid></quorvin>",
    "<!DOCTYPE quorvin [<!ENTITY a "
    "\"A01\">]><quorvin><data><desk>&a;</desk><deskid>&a;</deskid></data></quorvin>",
    "<!DOCTYPE q [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
    "<quorvin><data><desk>&b;</desk></data></quorvin>",
    "<quorvin><data><desk>A01</desk></data></quorvin>\xff\xfe",
    "<quorvin><data><desk>A\xc3</desk></data></quorvin>",
};

// Starts each test with a menu and user 1001 logged in. Its tests call the readers directly on
// bytes, without a connection, and ReservationReply builds on it for the tests that need a table
// map.
class ReplyParsers : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        installMenu();
        logIn("1001");
    }

    // A01 (bill B1, 2 guests, open, waiter 1001):
    //   0 new line, 1 sent line, 2 new return of sent line 8002,
    //   3 line being sent, 4 sent set
    DeskPtr baseTable() {
        DeskPtr t = table("A01", "B1", 2, "1001");
        t->m_strDeskState = "6";
        DishPtr sent = line("4001", 1, 1);
        sent->m_strXfmxID = "8001";
        DishPtr ret = line("1001", -1, kNew);
        ret->m_strXfmxID = "8002";
        DishPtr set = line("2001", 1, 3);
        set->m_strXfmxID = "8003";
        set->m_bisExp = true;
        t->m_DishList = {line("1001", 1, kNew), sent, ret, line("2002", 1, NSDishClass::kStateSending), set};
        // The group positions depend on the order of the list, so they are worked out again after
        // the list is put together.
        t->RenumberParentPos();
        return t;
    }

    // A sold-out list from an earlier reply.
    void earlierSellOut() { NSServer::getCaipDB()->m_SellOut->AddItem("2002", "米饭", "0"); }
};

// ---- Login ----

struct LoginCase {
    const char* file;
    // Whether the reply was taken as the answer to this login. It does not say that the login
    // succeeded: a refusal has ok true and a code other than 0.
    bool ok;
    int code;
    // Counter afterwards, starting from 100 in each case.
    int count;
    float mid, big;
    bool sendClose, longSocket;
};

TEST_F(ReplyParsers, LoginTakesCodeCounterFactorsAndFlagsOnlyFromItsOwnReply) {
    const LoginCase cases[] = {
        {"login_accepted.xml", true, 0, 120, 1.5f, 2.5f, true, true},
        // A refusal still brings the counter, the factors and the flags.
        {"login_refused.xml", true, 2, 130, 1.8f, 2.8f, false, true},
        // Missing factors stay; a missing opt switches both flags off; the
        // counter never goes down.
        {"login_without_options.xml", true, 0, 100, 2.0f, 3.0f, false, false},
        {"login_partial_options.xml", true, 4, 100, 2.0f, 4.0f, true, false},
        // Not this login: nothing changes.
        {"login_other_user.xml", false, -7, 100, 2.0f, 3.0f, true, true},
        {"login_other_company.xml", false, -7, 100, 2.0f, 3.0f, true, true},
        {"login_bad_base64.xml", false, -7, 100, 2.0f, 3.0f, true, true},
    };
    for (const LoginCase& c : cases) {
        SCOPED_TRACE(c.file);
        // The company number takes part in the check of the reply. login_other_company.xml fails
        // under "0" here but is accepted under "12" in the next test.
        NSServer::setJtNO("0");
        // The factors and flags are static state which the previous case may have changed, so each
        // case sets them again.
        NSServer::setFMIDSTYLE(2.0f);
        NSServer::setFBIGSTYLE(3.0f);
        NSServer::setIsSendClose(true);
        NSServer::setIsLongSocket(true);
        NSUserClass user;
        user.m_strUserID = "1001";
        user.m_iDishCount = 100;
        // A value that none of the accepted replies carries, so finding -7 afterwards proves the
        // code was not written.
        int code = -7;
        EXPECT_EQ(ReplyParser::login(replyFixture(c.file), user, code), c.ok);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(user.m_iDishCount, c.count);
        EXPECT_EQ(NSServer::getFMIDSTYLE(), c.mid);
        EXPECT_EQ(NSServer::getFBIGSTYLE(), c.big);
        EXPECT_EQ(NSServer::isSendClose(), c.sendClose);
        EXPECT_EQ(NSServer::isLongSocket(), c.longSocket);
    }
}

// The same user meets both replies under number 12, and the outcome is the reverse of the table
// above: the reply accepted under "0" is refused and the other company's is taken.
TEST_F(ReplyParsers, LoginReplyIsCheckedUnderTheCurrentCompanyNumber) {
    NSUserClass user;
    user.m_strUserID = "1001";
    int code = -7;
    NSServer::setJtNO("12");
    EXPECT_FALSE(ReplyParser::login(replyFixture("login_accepted.xml"), user, code));
    EXPECT_TRUE(ReplyParser::login(replyFixture("login_other_company.xml"), user, code));
    // The code can only come from the second reply, since the first was refused and left -7.
    EXPECT_EQ(code, 0);
}

// ---- Opening a table ----

struct OpenCase {
    const char* name;
    const char* reply;
    bool ok;
    const char* table; // describeTable afterwards
};

TEST_F(ReplyParsers, OpeningRepliesMustNameTheTable) {
    // Layout of describeTable: table id, guests, bill, state, waiter, opening time, then the
    // confirmed and sale flags. This is table A01 before any reply, with no guests, no bill and
    // state 1.
    const char* const before = "A01|0||1|||0|0";
    const OpenCase open[] = {
        {"opened",
         "<quorvin><data><deskid>A01</deskid><state>6</state><rens>4</rens><waiter>2002</waiter>"
         "<consumeid>B9</consumeid></data></quorvin>",
         true, "A01|4|B9|6|2002||1|1"},
        {"no state: sale", "<quorvin><data><deskid>A01</deskid><rens>x</rens></data></quorvin>", true,
         "A01|0|||||1|1"},
        {"empty state: no sale", "<quorvin><data><deskid>A01</deskid><state/><consumeid/></data></quorvin>",
         true, "A01|0|||||1|0"},
        {"waiter under the reservation name is not read",
         "<quorvin><data><deskid>A01</deskid><state>6</state><waiterid>2002</waiterid><xiaofid>B9</xiaofid>"
         "</data></quorvin>",
         true, "A01|0||6|||1|1"},
        {"empty table id", "<quorvin><data><deskid/><state>6</state><rens>4</rens></data></quorvin>", false,
         before},
        {"another table", "<quorvin><data><deskid>A02</deskid><state>6</state></data></quorvin>", false,
         before},
        {"no table id", "<quorvin><data><state>6</state><rens>4</rens></data></quorvin>", false, before},
    };
    for (const OpenCase& c : open) {
        SCOPED_TRACE(c.name);
        // A fresh table for each case, because the reader writes into it and an accepted reply
        // would spoil the next case.
        DeskPtr t = table("A01", "", 0);
        t->m_strDeskState = "1";
        // An accepted opening overwrites the state even when the reply has none: it goes from "1"
        // to empty. A missing state element sets the sale flag and an empty one does not, although
        // the state text ends up empty in both cases.
        EXPECT_EQ(ReplyParser::openDesk(QByteArray(c.reply), *t), c.ok);
        EXPECT_EQ(describeTable(*t).toStdString(), c.table);
    }

    // This reader takes the waiter from waiterid and the bill from xiaofid, where openDesk reads
    // waiter and consumeid. Naming the right table is enough for success, so the second case
    // returns true with nothing filled in. The state stays "1" throughout.
    const OpenCase yudOpen[] = {
        {"opened",
         "<quorvin><data><deskid>A01</deskid><rens>8</rens><waiterid>2002</waiterid><xiaofid>B9</xiaofid>"
         "</data></quorvin>",
         true, "A01|8|B9|1|2002||0|0"},
        {"the open-table names are not read",
         "<quorvin><data><deskid>A01</deskid><waiter>2002</waiter><consumeid>B9</consumeid></data></quorvin>",
         true, "A01|0||1|||0|0"},
        {"another table", "<quorvin><data><deskid>A02</deskid><rens>8</rens></data></quorvin>", false,
         "A01|0||1|||0|0"},
    };
    for (const OpenCase& c : yudOpen) {
        SCOPED_TRACE(c.name);
        DeskPtr t = table("A01", "", 0);
        t->m_strDeskState = "1";
        EXPECT_EQ(ReplyParser::yudOpen(QByteArray(c.reply), *t), c.ok);
        // The reservation opening does not mark the table confirmed.
        EXPECT_EQ(describeTable(*t).toStdString(), c.table);
    }
}

// ---- Query, list and report replies ----

TEST_F(ReplyParsers, QueryReplyKeepsTheTextBeforeTheFirstEndTag) {
    // The cut is made at the first end tag, so the second one and the text between them are
    // dropped.
    EXPECT_EQ(ReplyParser::record("QUJD</quorvin>REST</quorvin>\n"), "QUJD");
    EXPECT_EQ(ReplyParser::record("</quorvin>"), "");
    // Without an end tag the result is null, which marks a reply that was cut short.
    EXPECT_TRUE(ReplyParser::record("QUJD").isNull());
}

TEST_F(ReplyParsers, TreeRowsAreAppendedInReplyOrder) {
    NSATreeClass tree;
    // An earlier row shows that the reader adds to the tree and does not start it afresh.
    tree.AddItem("X", "earlier", "1");
    const QByteArray rows =
        "<quorvin><data><row code=\"R1\" stat=\"0.9\">九折</row><row code=\"R2\">会员 &amp; 价</row>"
        "<row>无码</row></data></quorvin>";
    ASSERT_TRUE(ReplyParser::treeData(rows, tree));
    ASSERT_TRUE(ReplyParser::treeData(rows, tree)); // not emptied: twice gives every row twice
    QStringList got;
    // Starts at 1 because entry 0 is the root.
    for (int i = 1; i < tree.m_length; ++i)
        got << tree.m_code[i] + "|" + tree.m_name[i] + "|" + tree.m_state[i] + "|" +
                   QString::number(tree.m_pid[i]);
    // One earlier row plus three rows from each of two reads makes seven. A row without a code
    // still gets its entry, with the code left empty, and each row hangs directly under the root,
    // so its parent is 0.
    EXPECT_EQ(str(got), lines({"X|earlier|1|0", "R1|九折|0.9|0", "R2|会员 & 价||0", "|无码||0",
                               "R1|九折|0.9|0", "R2|会员 & 价||0", "|无码||0"}));

    NSATreeClass empty;
    // An empty data element is a valid reply with no rows: the call succeeds and only the root
    // remains.
    EXPECT_TRUE(ReplyParser::treeData("<quorvin><data/></quorvin>", empty));
    EXPECT_EQ(empty.m_length, 1);
}

// The list's rows are read as a stream: they are the rows the reply's tree
// holds, whatever else the reply holds.
TEST_F(ReplyParsers, TreeRowsAreTheRowsOfTheRepliesTree) {
    // Covers inner elements, rows nested deeper, a second data block, surrounding spaces,
    // character references, CDATA, a wrong root, rows outside data and a GBK reply. These are the
    // places where a streaming reader could differ from one that works on the finished tree.
    const QByteArray replies[] = {
        "<quorvin><data><row code=\"A\">x<b>y</b>z<c/></row><row code=\"B\"><b>only inner</b></row></data></quorvin>",
        "<quorvin><data><row code=\"A\"/><other><row code=\"deep\"/></other></data><data><row code=\"second\"/></data></quorvin>",
        "<quorvin><head/><data>\n  <row code=\"A\" stat=\"1\">  spaced  </row>\n  <row code=\"B\">&lt;&#x4e2d;</row>\n</data></quorvin>",
        "<quorvin><data><row code=\"A\"><![CDATA[<x>]]>1</row></data></quorvin>",
        "<other><data><row code=\"A\"/></data></other>",
        "<quorvin><row code=\"A\"/></quorvin>",
        "<?xml version=\"1.0\" encoding=\"GBK\"?><quorvin><data><row code=\"\xB4\xF3\">\xD0\xA1</row></data></quorvin>",
    };
    for (const QByteArray& r : replies) {
        NSATreeClass streamed, fromTree;
        const bool read = ReplyParser::treeData(r, streamed);
        // The same bytes are read a second time through the document tree, and that result is the
        // reference for the streamed one.
        const Xml::Doc doc = XMLDocument(r);
        const xmlNode* root = Xml::root(doc);
        // Only the first data element directly under a quorvin root counts. The root is tested
        // first because it is null when the bytes do not parse.
        const xmlNode* data = root && Xml::name(root) == "quorvin" ? Xml::child(root, "data") : nullptr;
        EXPECT_EQ(read, data != nullptr) << r.constData();
        // With no data element the pointer is null and no rows are added, so the streamed tree
        // must be empty too.
        for (const xmlNode* row : Xml::children(data, "row"))
            fromTree.AddItem(Xml::attr(row, "code"), Xml::text(row), Xml::attr(row, "stat"));
        EXPECT_EQ(streamed.m_code, fromTree.m_code) << r.constData();
        EXPECT_EQ(streamed.m_name, fromTree.m_name) << r.constData();
        EXPECT_EQ(streamed.m_state, fromTree.m_state) << r.constData();
        // QString treats null and empty as equal, so the list comparisons above would miss a row
        // that has an empty name in one tree and a null name in the other.
        for (int i = 1; i < fromTree.m_length; ++i)
            EXPECT_EQ(streamed.m_name[i].isNull(), fromTree.m_name[i].isNull()) << r.constData();
    }
}

TEST_F(ReplyParsers, ReservationListEntriesKeepMissingFieldsAbsent) {
    // One default entry is already there, so the two from the reply land at indexes 1 and 2 and
    // the size becomes 3.
    QList<NSDingDClass> list(1);
    const QByteArray r = "<quorvin><data><yud dwmc=\"星辰\" grmc=\"李\" lxdh=\"138\" ydsj=\"04-28 10:02\" "
                         "jcsj=\"05-01 18:30\" rens=\"8\" amt=\"1280.5\">Y20</yud><yud grmc=\"王\">Y21</yud>"
                         "</data></quorvin>";
    ASSERT_TRUE(ReplyParser::yudList(r, list));
    ASSERT_EQ(list.size(), 3);
    const NSDingDClass& a = list[1];
    EXPECT_EQ(QStringList({a.m_strOrderid, a.m_strTogoName, a.m_strUserName, a.m_strUserTel, a.m_strOrderTime,
                           a.m_strSendTime, a.m_strEatNum, a.m_strTotalPrice})
                  .join('|')
                  .toStdString(),
              "Y20|星辰|李|138|04-28 10:02|05-01 18:30|8|1280.5");
    const NSDingDClass& b = list[2];
    EXPECT_EQ(b.m_strOrderid, "Y21");
    EXPECT_EQ(b.m_strUserName, "王");
    // An attribute the reply lacks stays null, so a caller can tell it from one that was sent
    // empty.
    EXPECT_TRUE(b.m_strTotalPrice.isNull());
    EXPECT_TRUE(b.m_strTogoName.isNull());
}

TEST_F(ReplyParsers, ReportPageIsDecipheredUnderThePageKey) {
    const QByteArray html = "<html><body><h1>日报</h1><p>营业额 1280.5</p></body></html>";
    struct Case {
        const char* name;
        QByteArray reply;
        QByteArray page;
    } const cases[] = {
        {"page",
         "<quorvin><data><encrypt>jZ2q4bmDfs6ur/NwitlnkE3sECXbCG6D1WeNorq4J97N/"
         "bYWXv0DbJt6oaOIaauj2HCGpJvJ1bGHpmLWpsHo"
         "dw==</encrypt></data></quorvin>",
         html},
        // The server breaks "error" out of Base64 with a line break.
        {"page with line breaks",
         "<quorvin><data><encrypt>jZ2q4bmDfs6ur/NwitlnkE3sECXbCG6D1WeNorq4J97N/"
         "bYWXv0DbJt6oaOIaauj2HCGpJvJ1bGHpmLWps\n"
         "Hodw==</encrypt></data></quorvin>",
         html},
        {"no encrypt", "<quorvin><data/></quorvin>", QByteArray()},
        {"not Base64", "<quorvin><data><encrypt>@@@</encrypt></data></quorvin>", QByteArray()},
        {"not a reply", "garbage", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A missing element, text that cannot be decoded and something that is no reply at all
        // lead to the same result, an empty page. The caller cannot tell them apart here.
        EXPECT_EQ(ReplyParser::webPage(c.reply), c.page);
    }
}

// ---- Table contents ----

struct ContentsCase {
    const char* file;
    // Chooses the reader: deskDetail when true, updateMenu when false. deskdetail_open.xml goes
    // through both to show where they differ.
    bool detail;
    // A function and not a ready table, because the readers change the table in place and each
    // case needs a new one.
    std::function<DeskPtr()> before;
    bool ok;
    const char* table;                        // describeTable afterwards, or null: unchanged
    std::initializer_list<const char*> lines; // empty list with ok false: unchanged
    // Entries are dish id, name and amount left. An accepted reply with no entries empties the
    // list, as updatemenu_no_rows.xml shows, while a refused reply keeps the earlier rice entry.
    std::initializer_list<const char*> sellOut;
};

// Lines not yet sent are kept and move to the front, and the rest are replaced by the rows of the
// reply. Of the five lines in baseTable only the first survives: three are sent or being sent, and
// the return has lost its line.
TEST_F(ReplyParsers, TableContentsReplaceEveryLineThatIsNotNew) {
    auto base = [this] { return baseTable(); };
    // A new set and its member behind three sent lines.
    auto newSetBehindSent = [] {
        DeskPtr t = table("A01", "B1", 2, "1001");
        DishPtr head = line("2001", 1, kNew);
        head->m_bisExp = true;
        DishPtr member = line("2002", 1, kNew);
        member->m_bisExp = true;
        // The set stands at positions 3 and 4 here. Once the sent lines go it stands at 0 and 1,
        // so its group position has to change from 3 to 0.
        t->m_DishList = {line("4001", 1, 1), line("4001", 1, 1), line("4001", 1, 3), head, member};
        t->RenumberParentPos();
        return t;
    };
    // The kept new line of dish 1001: no server id yet, quantity 1, state 101 (kNew). The field
    // after the set marks is the index of the group's head. A single line points to itself, a
    // member to its head, and -1 means no group. In deskdetail_open.xml, row 9404 points to 1 when
    // its head is found by id, but to 3, the nearest head before it, when read by updateMenu.
    const char* const u1 = "|1001|1|101|-|0|||0|28|||0|份||0||-1";
    // The table's waiting return (of line 8002) leaves: no reply offers its
    // line, so it could never go (SendRoad::dropStrandedReturns).
    const ContentsCase cases[] = {
        {"updatemenu_rows.xml",
         false,
         base,
         true,
         "A01|5|B9|6|1001||0|0",
         {u1, "9001|1001|2|1|-|1|01,T3|辣,少冰|1|28|2002|1001|0|份||0|12:01|",
          "9002|2001|1|3|SE|2|||0|88|2002|1001|0|套||0||", "9003|2002|2|3|E|2|||0|0|||0|碗||0||",
          "9004|9999|0.5|4|-|4|||0||||2.5|斤||1||"},
         {"1001|宫保鸡丁-售完|0", "3001|鲈鱼|3", "7777|停售|0", "4001|啤酒|1.5"}},
        {"updatemenu_no_rows.xml", false, base, true, "A01|2|B1|6|1001||0|0", {u1}, {}},
        // Group indexes 2, 2, 2, 5, 5: "pare" makes a member, an empty one does not.
        {"updatemenu_groups.xml",
         false,
         base,
         true,
         "A01|2|B1|6|1001||0|0",
         {u1, "9101|2001|1|1|SE|1|||0||||0|||0||", "9102|2002|1|1|E|1|||0||||0|||0||",
          "9103|2002|1|1|E|1|||0||||0|||0||", "9104|4001|1|1|-|4|||0||||0|||0||",
          "9105|4001|1|1|EA|4|||0||||0|||0||"},
         {}},
        // The unsent set moves to the front with its member; a member before
        // any head of the reply belongs to no group.
        {"updatemenu_member_first.xml",
         false,
         newSetBehindSent,
         true,
         "A01|2|B1||1001||0|0",
         {"|2001|1|101|SE|0|||0|88|||0|套||0||-1", "|2002|1|101|E|0|||0|2|||0|碗||0||-1",
          "9201|2002|1|1|E|-1|||0||||0|||0||", "9202|1001|1|1|-|3|||0||||0|||0||"},
         {"1001|宫保鸡丁|0"}},
        {"updatemenu_other_table.xml", false, base, false, nullptr, {}, {"2002|米饭|0"}},
        // "deskdetail" also takes state, waiter, opening time and remarks, and
        // finds a member's head by its server line id.
        {"deskdetail_open.xml",
         true,
         base,
         true,
         "A01|3|B9|6|2002|2024-05-01 12:00|1|0",
         {u1, "9401|2001|1|1|SE|1|||0||||0|||0||", "9402|1001|1|1|-|2|||0||||0||少辣|0||",
          "9403|4001|2|3|-|3|||0||||0|||0||", "9404|2002|1|1|E|1|||0||||0|||0||",
          "9405|4001|1|1|E|3|||0||||0|||0||", "9406|4001|1|1|E|3|||0||||0|||0||"},
         {"2002|米饭-售完|0"}},
        {"deskdetail_free.xml", true, base, true, "A01|2|B1|1|1001||0|0", {}, {"2002|米饭|0"}},
        {"deskdetail_other_table.xml", true, base, false, nullptr, {}, {"2002|米饭|0"}},
        // The "updatemenu" reader reads neither state nor remarks nor a head by id.
        {"deskdetail_open.xml",
         false,
         base,
         true,
         "A01|3|B9|6|1001||0|0",
         {u1, "9401|2001|1|1|SE|1|||0||||0|||0||", "9402|1001|1|1|-|2|||0||||0|||0||",
          "9403|4001|2|3|-|3|||0||||0|||0||", "9404|2002|1|1|E|3|||0||||0|||0||",
          "9405|4001|1|1|E|3|||0||||0|||0||", "9406|4001|1|1|E|3|||0||||0|||0||"},
         {"2002|米饭-售完|0"}},
    };
    for (const ContentsCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.detail ? " (deskdetail)" : " (updatemenu)"));
        // The sold-out list belongs to the shared menu database, so it is put back to the single
        // rice entry before each case.
        NSServer::getCaipDB()->m_SellOut->RemoveAll();
        earlierSellOut();
        DeskPtr t = c.before();
        const QString tableBefore = describeTable(*t);
        const QStringList linesBefore = describeLines(t->m_DishList);
        // Keeps the pointers as well as the texts, to prove that a refused reply leaves the same
        // records in place and not rebuilt ones.
        const QList<DishPtr> recordsBefore = t->m_DishList;

        const QByteArray r = replyFixture(c.file);
        EXPECT_EQ(c.detail ? ReplyParser::deskDetail(r, *t) : ReplyParser::updateMenu(r, *t), c.ok);

        EXPECT_EQ(describeTable(*t).toStdString(),
                  c.table ? std::string(c.table) : tableBefore.toStdString());
        // Goes by the empty list alone, so it also covers deskdetail_free.xml: that reply is
        // accepted and sets the state to 1, but the five lines of the table stay as they were.
        if (c.lines.size() == 0) {
            EXPECT_EQ(str(describeLines(t->m_DishList)), str(linesBefore));
            EXPECT_EQ(t->m_DishList, recordsBefore);
        } else {
            EXPECT_EQ(str(describeLines(t->m_DishList)), lines(c.lines));
        }
        EXPECT_EQ(str(describeSellOut()), lines(c.sellOut));
    }
}

// A row carries the surcharges the server bills; the line read back costs
// what it cost when it was ordered, in both readers, to the cent whatever
// their size (a float would bill 200000.01 as 200000.02).
TEST_F(ReplyParsers, TableRowsKeepTheSurchargesTheServerBills) {
    // addamt is charged once per row, not per unit: the first row costs 4 x 45 + 15 = 195, where a
    // charge per unit would give 240. Rows three and four have a price of 0, so their totals are
    // the surcharge alone.
    const QByteArray r = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quorvin><data><desk rens=\"2\" bill=\"B9\" "
                         "state=\"6\">A01</desk><row id=\"9001\" gds=\"1001\" qty=\"4\" prc=\"45\" dw=\"中\" "
                         "addamt=\"15\" stat=\"1\"/><row id=\"9002\" gds=\"1001\" qty=\"1\" prc=\"28\" stat=\"1\"/>"
                         "<row id=\"9003\" gds=\"1001\" qty=\"1\" prc=\"0\" addamt=\"200000.01\" stat=\"1\"/>"
                         "<row id=\"9004\" gds=\"1001\" qty=\"1\" prc=\"0\" addamt=\"19999999.98\" stat=\"1\"/>"
                         "<sellout/></data></quorvin>";
    for (bool detail : {false, true}) {
        SCOPED_TRACE(detail ? "deskdetail" : "updatemenu");
        DeskPtr t = table("A01", "B9", 2, "1001");
        ASSERT_TRUE(detail ? ReplyParser::deskDetail(r, *t) : ReplyParser::updateMenu(r, *t));
        ASSERT_EQ(t->m_DishList.size(), 4);
        EXPECT_EQ(t->m_DishList[0]->GetPrice().text(), "195");
        EXPECT_EQ(t->m_DishList[1]->GetPrice().text(), "28") << "a row without surcharges";
        EXPECT_EQ(t->m_DishList[2]->GetPrice().text(), "200000.01");
        EXPECT_EQ(t->m_DishList[3]->GetPrice().text(), "19999999.98") << "the largest extra charge and method surcharge";
        // 195 + 28 + 200000.01 + 19999999.98 = 20200222.99, so the sum over the table must not
        // lose a cent either.
        EXPECT_EQ(t->GetAllDishPrice().text(), "20200222.99");
    }
}

TEST_F(ReplyParsers, SoldOutListAnswersWhichDishesAreSoldOut) {
    DeskPtr t = baseTable();
    ASSERT_TRUE(ReplyParser::updateMenu(replyFixture("updatemenu_rows.xml"), *t));
    // Fetched once and used after both replies, so the second reply has to change the list inside
    // this same database object.
    const auto db = NSServer::getCaipDB();
    EXPECT_TRUE(db->IsCaipSellOut("1001"));
    EXPECT_TRUE(db->IsCaipSellOut("7777"));
    EXPECT_FALSE(db->IsCaipSellOut("3001")); // three left
    // Being in the list is not enough to be sold out: 4001 is listed with 1.5 left, while the
    // dishes reported as sold out have 0 left.
    EXPECT_FALSE(db->IsCaipSellOut("4001"));
    EXPECT_FALSE(db->IsCaipSellOut("2002"));
    // The next reply replaces the list.
    ASSERT_TRUE(ReplyParser::updateMenu(replyFixture("updatemenu_member_first.xml"), *t));
    EXPECT_EQ(str(describeSellOut()), "1001|宫保鸡丁|0");
    EXPECT_FALSE(db->IsCaipSellOut("7777"));
}

TEST_F(ReplyParsers, TableContentsWithoutAMenuDatabaseLeaveNoSoldOutList) {
    // Removed before the reply is read, so the reader has to skip the sold-out list and still take
    // the rows.
    NSServer::setCaipDB(nullptr);
    DeskPtr t = baseTable();
    ASSERT_TRUE(ReplyParser::updateMenu(replyFixture("updatemenu_rows.xml"), *t));
    // Without the menu the taste texts are the ids.
    ASSERT_GE(t->m_DishList.size(), 2);
    // Index 1 is the first row of the reply, because the kept new line stands at 0.
    EXPECT_EQ(describe(*t->m_DishList[1]).toStdString(),
              "9001|1001|2|1|-|1|01,T3|01,T3|1|28|2002|1001|0|份||0|12:01|");
}

// ---- Reservation details ----

class ReservationReply : public ReplyParsers {
protected:
    // Adds the table map from which the reader takes the names of tables and rooms, since a
    // reservation is matched to tables by their ids.
    void SetUp() override {
        ReplyParsers::SetUp();
        // 大厅: A01, A02 shown with its two bills; 包间: C01.
        auto map = std::make_shared<NSATreeClass>();
        const int hall = map->AddChild(0, "", "大厅", "");
        map->AddChild(hall, "A01", "1号桌", "1");
        const int a02 = map->AddChild(hall, "A02", "2号桌", "6");
        // AddChild returns the index of the new entry, and the bill is stored under it. The two
        // bills are children of A02 with the same id and name, so only m_str1 tells them apart.
        // A02 itself has no bill.
        map->m_str1[map->AddChild(a02, "A02", "2号桌", "6")] = "B5";
        map->m_str1[map->AddChild(a02, "A02", "2号桌", "6")] = "B6";
        const int room = map->AddChild(0, "", "包间", "");
        map->m_str1[map->AddChild(room, "C01", "牡丹", "6")] = "B7";
        NSServer::setDesks(map);
    }
};

QStringList describeReservation(const NSYuDingClass& r) {
    // Shows null as "(none)", so a field the reply lacked differs from one that came empty.
    auto text = [](const QString& s) { return s.isNull() ? QStringLiteral("(none)") : s; };
    QStringList out{QString::number(r.clientNum),
                    text(r.CompanyName),
                    text(r.DiningTime),
                    text(r.GuestName),
                    text(r.telephone),
                    text(r.YuDingTime),
                    text(r.consumeid),
                    text(r.bz)};
    for (const DeskPtr& d : r.m_DeskList)
        out << "desk " + QStringList{d->m_strDeskID,    d->m_strDeskName, d->m_kongjmc,
                                     d->m_strConsumeID, d->m_strWaiterID, QString::number(d->m_iClientNum)}
                             .join('|');
    // The last field is the index of the set's head within this list, or -1. Unlike the lines of a
    // table, a dish outside a set does not point to itself here.
    for (const DishPtr& d : r.m_DishList)
        out << "dish " + QStringList{d->m_strCaipID(),
                                     d->m_strCaipName,
                                     TextUtil::fmtNum(d->m_fQuantity),
                                     d->m_KouwArray.join(','),
                                     d->m_strKouw,
                                     QString::number(d->m_iType),
                                     d->m_struid,
                                     QString(d->m_bisSet ? "S" : "") + (d->m_bisExp ? "E" : ""),
                                     QString::number(d->m_parentpos)}
                             .join('|');
    return out;
}

// The full reply gives five table entries: A01 with 4 guests, A02 with its two bills, and A01
// again with 3 guests, since a table named twice is not merged. For a bill, the room name is that
// of its parent entry, the table A02.
TEST_F(ReservationReply, ReservationReplyFillsGuestTablesAndDishes) {
    struct Case {
        const char* file;
        bool ok;
        std::initializer_list<const char*> record;
    } const cases[] = {
        // Unknown table Z99 and the empty id add nothing; A02 with two bills adds
        // the table and each bill; a dish the menu lacks still becomes a line.
        {"yudinfo_full.xml",
         true,
         {"8", "星辰科技", "2024-05-01 18:30", "李女士", "13800000000", "2024-04-28 10:02", "Y20",
          "靠窗 & 安静", "desk A01|1号桌|大厅||1001|4", "desk A02|2号桌|大厅||1001|2",
          "desk A02|2号桌|2号桌|B5|1001|2", "desk A02|2号桌|2号桌|B6|1001|2", "desk A01|1号桌|大厅||1001|3",
          "dish 2001|双人套餐|1|||0|2001|SE|-1", "dish 2002|米饭|2|||0|2002|E|0",
          "dish 2002|米饭|1|||0|2002|E|0", "dish 3001|鲈鱼|1.5|02,T3|清蒸,少冰|1|3001||-1",
          "dish ||1|01|辣|0|8888|E|-1"}},
        {"yudinfo_guest_only.xml",
         true,
         {"2", "(none)", "(none)", "王先生", "(none)", "(none)", "Y21", "(none)"}},
        {"yudinfo_without_yud.xml",
         false,
         {"0", "(none)", "(none)", "(none)", "(none)", "(none)", "(none)", "(none)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        NSYuDingClass r;
        EXPECT_EQ(ReplyParser::yudInfo(replyFixture(c.file), r), c.ok);
        EXPECT_EQ(str(describeReservation(r)), lines(c.record));
    }
}

// Reading the same reply twice doubles both lists, from 5 to 10 entries each. A caller that uses a
// record again has to empty its lists first.
TEST_F(ReservationReply, ReservationListsAreAppendedTo) {
    NSYuDingClass r;
    ASSERT_TRUE(ReplyParser::yudInfo(replyFixture("yudinfo_full.xml"), r));
    ASSERT_TRUE(ReplyParser::yudInfo(replyFixture("yudinfo_full.xml"), r));
    EXPECT_EQ(r.m_DeskList.size(), 10);
    EXPECT_EQ(r.m_DishList.size(), 10);
}

TEST_F(ReplyParsers, ReservationTablesNeedATableMap) {
    // Without a map no table id can be looked up, so the tables are left out, but the call
    // succeeds and the five dishes are still read.
    NSServer::setDesks(nullptr);
    NSYuDingClass r;
    ASSERT_TRUE(ReplyParser::yudInfo(replyFixture("yudinfo_full.xml"), r));
    EXPECT_TRUE(r.m_DeskList.isEmpty());
    EXPECT_EQ(r.m_DishList.size(), 5);
}

// ---- Bad replies ----

TEST_F(ReplyParsers, BadRepliesChangeNothing) {
    // Several of these replies name A01 and carry the waiter id used at login, some of them
    // outside data, under a wrong root or through an entity. They must be refused for their form,
    // not because they belong to another table or user.
    for (const char* bad : kBadReplies) {
        SCOPED_TRACE(bad);
        const QByteArray r(bad);
        NSServer::getCaipDB()->m_SellOut->RemoveAll();
        // Leaves one known entry, so a reader that emptied the list before finding the reply bad
        // would be noticed.
        earlierSellOut();

        NSUserClass user;
        user.m_strUserID = "1001";
        user.m_iDishCount = 5;
        // Known values for the shared settings, so that a change made by a refused login shows in
        // the checks below.
        NSServer::setFMIDSTYLE(2.0f);
        NSServer::setIsLongSocket(true);
        int code = -7;
        EXPECT_FALSE(ReplyParser::login(r, user, code));
        EXPECT_EQ(code, -7);
        EXPECT_EQ(user.m_iDishCount, 5);
        EXPECT_EQ(NSServer::getFMIDSTYLE(), 2.0f);
        EXPECT_TRUE(NSServer::isLongSocket());

        EXPECT_FALSE(ReplyParser::deskState(r));

        for (const bool detail : {false, true}) {
            // Both opening readers have the same signature, so they go through the same checks:
            // the result is false and the description of the table stays the same.
            for (const auto& read : {ReplyParser::openDesk, ReplyParser::yudOpen}) {
                DeskPtr t = table("A01", "B1", 2, "1001");
                const QString before = describeTable(*t);
                EXPECT_FALSE(read(r, *t));
                EXPECT_EQ(describeTable(*t), before);
            }
            // The full table with five lines, so a reader that dropped the sent lines before
            // checking the reply would fail here.
            DeskPtr t = baseTable();
            const QString before = describeTable(*t);
            const QStringList linesBefore = describeLines(t->m_DishList);
            EXPECT_FALSE(detail ? ReplyParser::deskDetail(r, *t) : ReplyParser::updateMenu(r, *t));
            EXPECT_EQ(describeTable(*t), before);
            EXPECT_EQ(describeLines(t->m_DishList), linesBefore);
        }
        // Checked after both content readers have run, so neither of them may have touched the
        // list.
        EXPECT_EQ(str(describeSellOut()), "2002|米饭|0");

        NSATreeClass tree;
        EXPECT_FALSE(ReplyParser::treeData(r, tree));
        // Length 1 is the root alone, so no row was added before the reader gave up.
        EXPECT_EQ(tree.m_length, 1);
        QList<NSDingDClass> list;
        EXPECT_FALSE(ReplyParser::yudList(r, list));
        EXPECT_TRUE(list.isEmpty());
        EXPECT_TRUE(ReplyParser::webPage(r).isEmpty());
        NSYuDingClass yuding;
        EXPECT_FALSE(ReplyParser::yudInfo(r, yuding));
        // Null and not just empty, which shows that the field was never assigned.
        EXPECT_TRUE(yuding.consumeid.isNull());
        EXPECT_TRUE(yuding.m_DishList.isEmpty());
    }
}

} // namespace
