// Request builders: the exact request of every builder (golden files under
// tests/fixtures/protocol/builders/), the line filters and row attributes of
// the order requests, and the refusal of a request of another type.
#include "NSEncDec.h"
#include "NSServer.h"
#include "NSTcpPacket.h"
#include "NSYuDingClass.h"
#include "ProtocolTestData.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace protodata;

namespace {

// Fills request packets from fixed tables, lines and reservations and checks what the builders
// write into them. The fixture prepares the menu and a logged-in waiter, orderTable() and
// reservation() supply the data, and a builder fills an NSTcpPacket and returns whether it
// accepted the work. The result is compared as bytes from wire() with a golden file, or read node
// by node through orderRow() and the Xml helpers. Refusal tests compare the bytes before and after
// the call, because a refused builder must leave the request as it was. The current user, current
// table and company number are shared NSServer state, so they have to be set before the packet
// that uses them is built.
constexpr int kSending = NSDishClass::kStateSending;

class RequestBuilders : public StateTest {
protected:
    // The base class sets up first, then the menu and the login go on top of it. Waiter 1001
    // becomes the user at the terminal, while most test tables belong to waiter 2002, so a request
    // that names the wrong one of the two shows up.
    void SetUp() override {
        StateTest::SetUp();
        NSServer::setWifiCheck([] { return true; });
        installMenu();
        logIn("1001");
    }
};

// Serialises afresh on each call, so calling it before and after a builder shows whether the
// builder changed the document. The packet is taken by non-const reference because serialising
// stores the bytes in it.
QByteArray wire(NSTcpPacket& p) {
    p.serialiseRequest();
    return p.sendBytes();
}

// The order of table A01 used by the order, return and print requests:
//   0 new plain line (not being sent)
//   1 plain line with tastes, method counts, remark, serving type and a surcharge
//   2 set head sent for the first time, 3 its component
//   4 market-price dish weighed (VarQty) with pieces, 5 medium portion
//   6 quantity 0, 7 return of a sent line with its reason
//   8 set head the server holds (9100), 9 a component added to it later
//   10 dish with an add-on line 11, 12 component whose head is outside the list
DeskPtr orderTable() {
    DeskPtr t = table("A01", "B77", 4, "2002");
    t->m_strLinesBill = t->m_strConsumeID; // the bill read there, which the requests name
    t->m_strDeskName = QStringLiteral("大厅1号");
    // Returns the same pointer it appended, so the fields set on d afterwards also change the line
    // in the list. Tests address lines by index, so a new line belongs at the end; one put in
    // earlier would shift the indexes that tests and the parent override use.
    auto add = [&](DishPtr d) {
        t->m_DishList.append(d);
        return d;
    };
    add(line("1001", 1, kNew));
    DishPtr d = add(line("1001", 2, kSending));
    d->m_struid = "57";
    // Two known taste ids and one free text. In the expected row the ids stay as typed (01,T3,少盐),
    // while the names become 辣×2,少冰,少盐: the 2 is the count that m_strZuofShul holds for method 01.
    // Method 02 is not among the tastes and does not appear.
    d->GetKouwIDFromstrID("01,T3,少盐");
    d->m_strZuofID = "01,02";
    d->m_strZuofShul = "2,1";
    // The ampersand and angle brackets cannot stand raw in an XML attribute; the row test expects
    // the remark to read back exactly as written here.
    d->m_strRemark = "不要花生 & <葱>";
    d->m_iType = 1;
    d->m_fPrice2 = Money::fromCents(300);
    d = add(line("2001", 1, kSending));
    d->m_bisExp = true;
    d->m_struid = "58";
    d = add(line("2002", 2, kSending));
    d->m_bisExp = true;
    d->m_struid = "59";
    d = add(line("3001", 1.25f, kSending));
    d->m_strPrice = "68.5";
    // Marks the line as weighed, which adds VarQty=1 to its row. The weight 1.25 goes out as qty
    // and the pieces 2.25 as qty2, two separate numbers.
    d->m_iVarQty = 1;
    d->m_fQuantity2 = 2.25f;
    d->m_struid = "60";
    d = add(line("1001", 1, kSending));
    d->m_strUnits = "中";
    d->m_strPrice = "56";
    d->m_struid = "61";
    // A quantity of zero counts as neither an order nor a return alone: the line appears as uid 62
    // in the order request and as 4001:0:-1 in the return request.
    d = add(line("4001", 0, kSending));
    d->m_struid = "62";
    d = add(line("3001", -1, kSending));
    d->m_strXfmxID = "9001";
    d->m_strPrice = "68.5";
    d->m_strRemark = "上错菜";
    d->m_struid = "";
    // State 1 means the server already has this head, so it gets no row of its own in the order.
    // Its server id 9100 is still needed, because the component appended next goes out with
    // Exp=9100 instead of Exp=1.
    d = add(line("2001", 1, 1));
    d->m_bisExp = true;
    d->m_strXfmxID = "9100";
    d->m_struid = "";
    d = add(line("2002", 1, kSending));
    d->m_bisExp = true;
    d->m_struid = "63";
    d = add(line("1001", 1, kSending));
    // With all three flags set the row starts Set=1 AddOn=1 Exp=1, so this one line covers the
    // order of the three attributes.
    d->m_bisSet = d->m_bisExp = d->m_bAddOn = true;
    d->m_struid = "64";
    d = add(line("4001", 1, kSending));
    d->m_bisExp = d->m_bAddOn = true;
    d->m_fPrice3 = Money::fromCents(150);
    d->m_struid = "65";
    d = add(line("2002", 1, kSending));
    d->m_bisExp = true;
    d->m_fQuantity2 = 125;
    d->m_struid = "66";
    // Runs once the list is complete, since parents are positions in it. The override on the next
    // line has to come after it: 99 lies beyond the 13 entries, which leaves the last component
    // without a head, and its row (uid 66) without Exp.
    t->RenumberParentPos();
    t->m_DishList[12]->m_parentpos = 99;
    return t;
}

// Builds fresh objects on each call, so no test can disturb another through them. Here m_struid
// repeats the dish id, unlike orderTable(), where it is a running line number from 57 on.
NSYuDingClass reservation() {
    NSYuDingClass r;
    r.clientNum = 6;
    r.m_DeskList = {table("A01", "", 0, "1001"), table("A02", "", 0, "1002")};
    DishPtr head = line("2001", 1, kNew);
    head->m_struid = "2001";
    head->m_bisExp = true;
    DishPtr member = line("2002", 2, kNew);
    member->m_struid = "2002";
    member->m_bisExp = true;
    DishPtr fish = line("3001", 1.5f, kNew);
    fish->m_struid = "3001";
    fish->m_iType = 1;
    fish->m_iVarQty = 1;
    fish->GetKouwIDFromstrID("02,T3");
    r.m_DishList = {head, member, fish};
    return r;
}

// The packet is built only when the loop calls build, not when the table of cases is set up, so
// the cases run strictly in the order listed.
struct GoldenCase {
    const char* file;
    std::function<NSTcpPacket()> build;
};

// The cases share one order table and the NSServer state, and some of them change it on the way.
// Moving a case, or putting one in between, can therefore alter what a later builder reads and so
// the golden file it has to match.
TEST_F(RequestBuilders, EveryBuilderWritesItsGoldenRequest) {
    const DeskPtr order = orderTable();
    const GoldenCase cases[] = {
        {"opendesk.xml",
         [&] {
             NSTcpPacket p(NSServer::link(), NSTcpPacket::kOpenDesk);
             EXPECT_TRUE(p.setOpenDesk(*order, NSServer::nowUserId()));
             return p;
         }},
        {"deskstate.xml",
         [] {
             NSTcpPacket p(NSServer::link(), NSTcpPacket::kDeskState);
             EXPECT_TRUE(p.setAllDeskState());
             return p;
         }},
        {"updatemenu.xml",
         [&] {
             NSTcpPacket p(NSServer::link(), NSTcpPacket::kUpdateMenu);
             EXPECT_TRUE(p.setUpdateMenu(*order));
             return p;
         }},
        {"cleardesk.xml",
         [&] {
             // Changes the shared order, so the table stays in state "6" for the cases after this
             // one too.
             order->m_strDeskState = "6";
             NSTcpPacket p(NSServer::link(), NSTcpPacket::kClearDesk);
             EXPECT_TRUE(p.setClearDesk(*order, NSServer::nowUserId()));
             return p;
         }},
        {"changedesk.xml",
         [&] {
             DeskPtr target = table("B02", "", 0);
             target->m_strDeskName = "包间 \"牡丹\" & 3";
             NSTcpPacket p(NSServer::link(), NSTcpPacket::kChangeDesk);
             EXPECT_TRUE(p.setChangeDesk(*order, *target, NSServer::nowUserId()));
             return p;
         }},
        {"hasten.xml",
         [&] {
             // The line comes from table A01 but the current table is C03, so the golden file
             // shows which of them the request names. It must be set before getNowDesk() is
             // dereferenced below, and it stays current for the later cases.
             NSServer::state().nowDesk = table("C03", "B90", 2);
             NSTcpPacket p(NSServer::link(), NSTcpPacket::kHasten);
             EXPECT_TRUE(p.setHasten(*order->m_DishList[8], NSServer::getNowDesk()->m_strDeskID, "1001", "2", "划菜"));
             return p;
         }},
        {"deskdetail.xml",
         [&] {
             // A named request: the constructor takes the command as text in place of a type
             // number. SetCustom() accepts only this kind, as the refusal test checks.
             NSTcpPacket p(NSServer::link(), QStringLiteral("deskdetail"), QString(""), QString(""));
             EXPECT_TRUE(p.SetCustom("1001", order->m_strDeskID, order->m_strConsumeID));
             return p;
         }},
        {"adddish.xml",
         [&] {
             NSTcpPacket p(NSServer::link(), NSTcpPacket::kAddDish);
             EXPECT_TRUE(p.setAddDish(*order, NSServer::nowUserId(), *NSServer::getMenuLookup()));
             return p;
         }},
        {"deldish.xml",
         [&] {
             NSTcpPacket p(NSServer::link(), NSTcpPacket::kDelDish);
             EXPECT_TRUE(p.setDelDish(*order, NSServer::nowUserId()));
             return p;
         }},
        {"printalldish.xml",
         [&] {
             NSTcpPacket p(NSServer::link(), NSTcpPacket::kPrintAllDish);
             EXPECT_TRUE(p.SetPrintAllDish(*order, NSServer::nowUserId()));
             return p;
         }},
        {"yudopen.xml",
         [&] {
             NSTcpPacket p(NSServer::link(), QStringLiteral("yudopen"), order->m_strConsumeID, order->m_strDeskID);
             EXPECT_TRUE(p.SetCustom("1001", order->m_strDeskID, order->m_strConsumeID));
             // Two builders fill the same packet, first the waiter, table and bill, then the
             // reservation with its tables and dishes. Both have to accept it.
             EXPECT_TRUE(p.setYuDing(reservation(), *NSServer::getMenuLookup()));
             return p;
         }},
        {"yudopen2_empty.xml",
         [&] {
             NSTcpPacket p(NSServer::link(), QStringLiteral("yudopen2"), "Y20", "A01");
             EXPECT_TRUE(p.SetCustom("1001", "A01", "Y20"));
             // An empty reservation is still accepted, unlike an order without lines, which
             // setAddDish() refuses.
             EXPECT_TRUE(p.setYuDing(NSYuDingClass(), *NSServer::getMenuLookup()));
             return p;
         }},
        {"query.xml",
         [] {
             NSTcpPacket p(NSServer::link(), NSTcpPacket::kQuery);
             EXPECT_TRUE(p.setTableName("caip"));
             for (const char* f : {"f1", "f2", "f3"})
                 EXPECT_TRUE(p.addFieldName(f));
             EXPECT_TRUE(p.addParam1Att("M01"));
             EXPECT_TRUE(p.addParam1Att("1"));
             return p;
         }},
        {"login.xml",
         [] {
             NSUserClass u;
             u.m_strUserID = "1001";
             u.m_strPassword = "8888";
             u.m_iDishCount = 57;
             NSTcpPacket p(NSServer::link(), NSTcpPacket::kLogin);
             EXPECT_TRUE(p.setUser(u, NSServer::getJtNO()));
             // A fixed identifier, because one generated at run time would make the bytes differ
             // from the golden file on each run.
             EXPECT_TRUE(p.addElement("openuid", "6f1c2d4e-8a7b-4c3d-9e0f-112233445566"));
             return p;
         }},
        // Requests the order-list and reservation screens build themselves.
        {"rebatedish.xml",
         [&] {
             const DishPtr& given = order->m_DishList[8];
             NSTcpPacket p(NSServer::link(), QStringLiteral("rebatedish"), given->m_strXfmxID, "R05");
             EXPECT_TRUE(p.SetCustom("1001", order->m_strDeskID, order->m_strConsumeID));
             EXPECT_TRUE(p.addElement("qty", "1"));
             return p;
         }},
        {"deskunion.xml",
         [&] {
             NSTcpPacket p(NSServer::link(), QStringLiteral("deskunion"), "A07", order->m_strConsumeID);
             EXPECT_TRUE(p.SetCustom("1001", "B55", ""));
             return p;
         }},
        {"deskunion_guest.xml",
         [&] {
             NSTcpPacket p(NSServer::link(), QStringLiteral("deskunion"), "A07", order->m_strConsumeID);
             EXPECT_TRUE(p.SetCustom("1001", "", "王先生"));
             return p;
         }},
        {"yudquery.xml",
         [&] {
             NSTcpPacket p(NSServer::link(), QStringLiteral("yudquery"), "张", "");
             EXPECT_TRUE(p.SetCustom("1001", order->m_strDeskID, order->m_strConsumeID));
             return p;
         }},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.file);
        NSTcpPacket p = c.build();
        expectGolden(QStringLiteral("protocol/builders/") + QString::fromLatin1(c.file), wire(p));
    }
}

// The row of one line in the order request, by its position in orderTable().
QString orderRow(NSTcpPacket& p, int uid) {
    // Finds the row by its uid attribute, not by list index: uid 57 is the line at index 1. The
    // result is the row's text, a bar, and its attributes in document order, so a comparison also
    // fails when attributes change places.
    for (xmlNode* row : Xml::children(p.dataChild("detail"), "row")) {
        if (Xml::attr(row, "uid") != QString::number(uid)) continue;
        QStringList attrs;
        for (xmlAttr* a = row->properties; a; a = a->next) {
            const char* name = reinterpret_cast<const char*>(a->name);
            attrs << QString::fromLatin1(name) + "=" + Xml::attr(row, name);
        }
        return Xml::text(row) + "|" + attrs.join(' ');
    }
    // Returned instead of failing here, so that the caller's comparison prints the expected row
    // beside it.
    return "missing";
}

TEST_F(RequestBuilders, OrderRowsCarryGroupPriceAndQuantityAttributes) {
    const DeskPtr order = orderTable();
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kAddDish);
    ASSERT_TRUE(p.setAddDish(*order, NSServer::nowUserId(), *NSServer::getMenuLookup()));
    // The expected strings begin with the bar because an order row has no text of its own.
    struct Case {
        int uid;
        const char* row;
    } const cases[] = {
        // Tastes with the method counts; the surcharge goes as addamt; the menu price stays the server's.
        {57,
         "|uid=57 gds=1001 qty=2 tasteid=01,T3,少盐 taste=辣×2,少冰,少盐 dishremark=不要花生 & <葱> chucfs=1 "
         "price=-1 danw=份 addamt=3"},
        // A set sent for the first time: head and component carry Exp "1" and their own prices.
        {58, "|Set=1 Exp=1 uid=58 gds=2001 qty=1 tasteid= taste= dishremark= chucfs=0 price=88 danw=套"},
        {59, "|Exp=1 uid=59 gds=2002 qty=2 tasteid= taste= dishremark= chucfs=0 price=2 danw=碗"},
        // Market price with weighing and pieces: 2.25 pieces stay 2.25.
        {60, "|uid=60 gds=3001 qty=1.25 VarQty=1 tasteid= taste= dishremark= chucfs=0 price=68.5 qty2=2.25 "
             "danw=条"},
        // A medium portion sends its own price.
        {61, "|uid=61 gds=1001 qty=1 tasteid= taste= dishremark= chucfs=0 price=56 danw=中"},
        {62, "|uid=62 gds=4001 qty=0 tasteid= taste= dishremark= chucfs=0 price=-1 danw=瓶"},
        // A component added to a set the server holds names the set's server line.
        {63, "|Exp=9100 uid=63 gds=2002 qty=1 tasteid= taste= dishremark= chucfs=0 price=2 danw=碗"},
        {64,
         "|Set=1 AddOn=1 Exp=1 uid=64 gds=1001 qty=1 tasteid= taste= dishremark= chucfs=0 price=28 danw=份"},
        {65, "|AddOn=1 Exp=1 uid=65 gds=4001 qty=1 tasteid= taste= dishremark= chucfs=0 price=12 danw=瓶 "
             "addamt=1.5"},
        // A head outside the list: no Exp; 125 pieces are not sent as 1.2e+02.
        {66, "|uid=66 gds=2002 qty=1 tasteid= taste= dishremark= chucfs=0 price=2 qty2=125 danw=碗"},
    };
    // Of the 13 lines, the new one, the return and the head already sent drop out, which leaves
    // the ten uids 57 to 66. The count after the loop catches a surplus row that no case asks for.
    for (const Case& c : cases)
        EXPECT_EQ(orderRow(p, c.uid).toStdString(), c.row) << c.uid;
    // New lines, returns and sent lines are not ordered.
    EXPECT_EQ(Xml::children(p.dataChild("detail"), "row").size(), qsizetype(std::size(cases)));
}

// The largest numbers the keypads let through go out whole, never in
// exponent form, in the order and the return requests alike.
TEST_F(RequestBuilders, LargeNumbersGoOutWholeWithoutExponent) {
    DeskPtr t = table("A01", "B77", 4, "2002");
    // As a float this is really 9999.990234375, so the expected qty=9999.99 holds only if the
    // builder rounds when it writes the number.
    DishPtr d = line("3001", 9999.99f, kSending);
    d->m_iPrice = 1;
    d->m_strPrice = "9999999.99";
    d->m_fPrice3 = Money::fromText(QStringLiteral("9999999.99"));
    d->m_fQuantity2 = 1000;
    d->m_struid = "70";
    // A return on the same table: the order request leaves it out and the return request carries
    // it, so one table serves both halves of the test.
    DishPtr back = line("3001", -1234, kSending);
    back->m_strXfmxID = "9001";
    back->m_struid = "71";
    t->m_DishList = {d, back};
    NSTcpPacket order(NSServer::link(), NSTcpPacket::kAddDish);
    ASSERT_TRUE(order.setAddDish(*t, NSServer::nowUserId(), *NSServer::getMenuLookup()));
    EXPECT_EQ(orderRow(order, 70).toStdString(),
              "|uid=70 gds=3001 qty=9999.99 tasteid= taste= dishremark= chucfs=0 price=9999999.99 qty2=1000 danw=条 "
              "addamt=9999999.99");
    NSTcpPacket ret(NSServer::link(), NSTcpPacket::kDelDish);
    ASSERT_TRUE(ret.setDelDish(*t, NSServer::nowUserId()));
    const QByteArray bytes = wire(ret);
    EXPECT_TRUE(bytes.contains("<qty>-1234</qty>")) << bytes.constData();
    EXPECT_FALSE(wire(order).contains("e+")) << wire(order).constData();
}

TEST_F(RequestBuilders, ReturnAndPrintRequestsFilterTheirLines) {
    const DeskPtr order = orderTable();
    // Condenses each line element to dish:quantity:price, in document order, so one comparison
    // covers which lines were kept and in what sequence. A price of -1 means the line sends no
    // price of its own.
    auto lineIds = [](NSTcpPacket& p) {
        QStringList ids;
        for (xmlNode* x : Xml::children(p.dataChild("detail"), "xiaofmx"))
            ids << Xml::childText(x, "dishid") + ":" + Xml::childText(x, "qty") + ":" +
                       Xml::childText(x, "price");
        return ids;
    };
    NSTcpPacket del(NSServer::link(), NSTcpPacket::kDelDish);
    ASSERT_TRUE(del.setDelDish(*order, NSServer::nowUserId()));
    // The zero-quantity line goes into both the order and the return request.
    EXPECT_EQ(lineIds(del), QStringList({"4001:0:-1", "3001:-1:68.5"}));

    NSTcpPacket print(NSServer::link(), NSTcpPacket::kPrintAllDish);
    ASSERT_TRUE(print.SetPrintAllDish(*order, NSServer::nowUserId()));
    // Printing filters nothing: all 13 lines go, including the new one, the return and the head
    // already sent.
    EXPECT_EQ(lineIds(print).size(), order->m_DishList.size());
}

TEST_F(RequestBuilders, NothingToOrderSendsNothing) {
    struct Case {
        const char* name;
        std::function<void(NSDeskClass&)> lines;
    } const cases[] = {
        {"no lines", [](NSDeskClass&) {}},
        {"only returns and zeros",
         [](NSDeskClass& t) {
             // A zero line travels with an order that has other lines (uid 62 above), but it is
             // not enough to make an order by itself.
             t.m_DishList = {line("1001", -1, kSending), line("1001", 0, kSending)};
         }},
        {"only sent lines",
         [](NSDeskClass& t) {
             t.m_DishList = {line("1001", 2, 1), line("4001", 1, 3)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeskPtr t = table("A01", "B77", 4);
        c.lines(*t);
        NSTcpPacket p(NSServer::link(), NSTcpPacket::kAddDish);
        // Taken after construction, so it holds the empty request; the comparison after the
        // refusal then shows that no half-written header or row was left behind.
        const QByteArray before = wire(p);
        EXPECT_FALSE(p.setAddDish(*t, NSServer::nowUserId(), *NSServer::getMenuLookup()));
        EXPECT_EQ(wire(p), before);
    }
}

TEST_F(RequestBuilders, BuildersRefuseARequestOfAnotherType) {
    const DeskPtr t = orderTable();
    const DishPtr l = t->m_DishList[1];
    NSUserClass u;
    // Matched by position with own[] below, which gives the one type each builder accepts. A
    // builder added here needs its type at the same place there, because the loop runs over the
    // length of this array and indexes both.
    const std::function<bool(NSTcpPacket&)> builders[] = {
        [&](NSTcpPacket& p) { return p.setOpenDesk(*t, NSServer::nowUserId()); },
        [&](NSTcpPacket& p) { return p.setAllDeskState(); },
        [&](NSTcpPacket& p) { return p.setUpdateMenu(*t); },
        [&](NSTcpPacket& p) { return p.setClearDesk(*t, NSServer::nowUserId()); },
        [&](NSTcpPacket& p) { return p.setChangeDesk(*t, *t, NSServer::nowUserId()); },
        [&](NSTcpPacket& p) { return p.setHasten(*l, NSServer::getNowDesk()->m_strDeskID, "1", "2", "3"); },
        [&](NSTcpPacket& p) { return p.SetCustom("1", "2", "3"); },
        [&](NSTcpPacket& p) { return p.setAddDish(*t, NSServer::nowUserId(), *NSServer::getMenuLookup()); },
        [&](NSTcpPacket& p) { return p.setDelDish(*t, NSServer::nowUserId()); },
        [&](NSTcpPacket& p) { return p.SetPrintAllDish(*t, NSServer::nowUserId()); },
        [&](NSTcpPacket& p) { return p.setTableName("caip"); },
        [&](NSTcpPacket& p) { return p.addFieldName("f1"); },
        [&](NSTcpPacket& p) { return p.addParam1Att("1"); },
        [&](NSTcpPacket& p) { return p.setUser(u, NSServer::getJtNO()); },
    };
    const int own[] = {800006, 800004, 800010, 800013, 800012, 800008, 800005,
                       800007, 800009, 800014, 800001, 800001, 800001, 820001};
    for (size_t b = 0; b < std::size(builders); ++b) {
        // Two of these types, 800003 and 800011, belong to no builder in the list; the other two
        // belong to SetCustom() and setUser(), which skip them. That gives 14 × 4 − 2 = 54
        // pairings.
        for (int type : {800003, 800005, 800011, 820001}) {
            if (type == own[b]) continue;
            SCOPED_TRACE(testing::Message() << "builder " << b << " on " << type);
            // Type 800005 is the one for named requests, so it is made through the constructor
            // that takes a command name; the others are made from the number.
            NSTcpPacket p = type == 800005 ? NSTcpPacket(NSServer::link(), "call", "", "") : NSTcpPacket(NSServer::link(), type);
            const QByteArray before = wire(p);
            EXPECT_FALSE(builders[b](p));
            EXPECT_EQ(wire(p), before);
        }
    }
    // The reservation builder belongs to named requests and needs a document.
    NSTcpPacket none(NSServer::link(), 0);
    EXPECT_FALSE(none.setYuDing(reservation(), *NSServer::getMenuLookup()));
}

TEST_F(RequestBuilders, TableRequestsNameTheRightWaiterAndTable) {
    // The table's waiter 2002 differs from the logged-in 1001 on purpose: the menu update must
    // name the first and the clearing the second.
    DeskPtr t = table("A01", "B77", 3, "2002");
    NSTcpPacket update(NSServer::link(), NSTcpPacket::kUpdateMenu);
    ASSERT_TRUE(update.setUpdateMenu(*t));
    EXPECT_EQ(Xml::childText(update.data(), "waiterid"), "2002"); // the table's own waiter
    NSTcpPacket clear(NSServer::link(), NSTcpPacket::kClearDesk);
    ASSERT_TRUE(clear.setClearDesk(*t, NSServer::nowUserId()));
    EXPECT_EQ(Xml::childText(clear.data(), "waiterid"), "1001"); // the user at the terminal

    // Hastening always names the current table, whatever table the line is on.
    NSServer::state().nowDesk = table("C03", "", 0);
    NSTcpPacket hasten(NSServer::link(), NSTcpPacket::kHasten);
    ASSERT_TRUE(hasten.setHasten(*line("1001", 1, 1), NSServer::getNowDesk()->m_strDeskID, "1001", "1", "快"));
    EXPECT_EQ(Xml::childText(hasten.data(), "deskid"), "C03");
}

TEST_F(RequestBuilders, QueryFieldsJoinInCallOrderAndResetEmptiesThem) {
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kQuery);
    ASSERT_TRUE(p.setTableName("kouw"));
    for (const char* f : {"f1", "f2", "f3"})
        ASSERT_TRUE(p.addFieldName(f));
    ASSERT_TRUE(p.addParam1Att("x"));
    // The node is fetched once and read again after reset(), so the test also relies on reset()
    // emptying this element in place; if the element were replaced, the pointer would dangle.
    xmlNode* table = p.dataChild("table");
    EXPECT_EQ(Xml::attr(table, "field"), "f1,f2,f3");
    EXPECT_EQ(Xml::attr(table, "param1"), "x");
    p.reset();
    ASSERT_TRUE(p.setTableName("zuot"));
    ASSERT_TRUE(p.addFieldName("f9"));
    // Without the reset the new name would be joined to the old ones as f1,f2,f3,f9.
    EXPECT_EQ(Xml::attr(table, "field"), "f9");
    EXPECT_EQ(Xml::attr(table, "param1"), "");
    EXPECT_EQ(Xml::text(table), "zuot");
}

TEST_F(RequestBuilders, LoginIdAndPasswordAreEncipheredUnderTheCompanyNumber) {
    NSUserClass u;
    u.m_strUserID = "1001";
    u.m_strPassword = "8888";
    struct Case {
        const char* company;
        const char* waiterid;
        const char* password;
    } const cases[] = {
        {nullptr, "dpSDZA==", "fZyLaw=="}, // no company number: "0"
        {"0", "dpSDZA==", "fZyLaw=="},
        {"12", "ZISCeQ==", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.company ? c.company : "none");
        // Set before setUser(), since the company number passed there decides the enciphered text:
        // user 1001 gives dpSDZA== under "0" and ZISCeQ== under "12". A null number must give the
        // same result as "0".
        NSServer::setJtNO(c.company ? QString::fromLatin1(c.company) : QString());
        NSTcpPacket p(NSServer::link(), NSTcpPacket::kLogin);
        ASSERT_TRUE(p.setUser(u, NSServer::getJtNO()));
        EXPECT_EQ(Xml::childText(p.data(), "waiterid"), c.waiterid);
        // A null password means the case checks only the enciphered user id.
        if (c.password) {
            EXPECT_EQ(Xml::childText(p.data(), "password"), c.password);
        }
        EXPECT_EQ(Xml::childText(p.data(), "maxdishid"), "-1");
        EXPECT_EQ(Xml::childText(p.data(), "lostdish"), "");
    }
}

} // namespace
