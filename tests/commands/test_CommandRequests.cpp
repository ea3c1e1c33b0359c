// What the server commands send and how they take replies, against a
// scripted restaurant server on 127.0.0.1.
#include "ChangingRequests.h"
#include "CommandTestData.h"
#include "DeskStates.h"
#include "NSATreeClass.h"
#include "NSTcpPacket.h"
#include "NSYuDingClass.h"
#include "ScriptedPeer.h"
#include "TestSupport.h"

#include <QFileInfo>
#include <QSet>

using namespace cmdtest;

namespace {

// Answers each request of a connection with the next reply of the list
// (the last one again when the list runs out).
ScriptedPeer::Script answering(QList<QByteArray> replies) {
    // The counter is shared by the copies of the script, so it runs on across connections. With
    // two replies, requests 1, 2 and 3 get replies 0, 1 and 1. The list needs at least one reply,
    // as the index is held at size - 1. An empty read ends the loop.
    auto next = std::make_shared<int>(0);
    return [replies, next](PeerConnection& c) {
        for (QByteArray r = c.readRequest(); !r.isEmpty(); r = c.readRequest())
            c.send(replies[std::min<qsizetype>((*next)++, replies.size() - 1)]);
    };
}

} // namespace

// Fixture with user 1001 logged in and table A05 current, holding bill 77 and 4 guests; these
// values return in the expected requests. No port is set here, so a test calls usePeer() or sets a
// closed port before a command that should connect.
class CommandRequests : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        NSServer::setWifiCheck([] { return true; });
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        installMenu();
        logIn("1001");
        now = table("A05", "77", 4);
        NSServer::setNowDesk(now);
    }
    // To be called again for each new peer, since commands go to the port set last.
    void usePeer(const ScriptedPeer& peer) { NSServer::setPort(peer.port()); }
    // The one request the peer received.
    Request only(const ScriptedPeer& peer) {
        // A count other than one fails the test without ending it, so the empty case returns a
        // blank Request rather than calling first() on an empty list.
        const QList<QByteArray> r = peer.requests();
        EXPECT_EQ(r.size(), 1);
        return r.isEmpty() ? Request{} : readRequest(r.first());
    }
    // The same object NSServer was given as current table, so what a command does to it can be
    // checked here.
    DeskPtr now;
};

TEST_F(CommandRequests, GuestCountCommandsSendTheStoredAndTheNewCount) {
    now->m_strLinesBill = now->m_strConsumeID; // read open: the bill the requests name
    ScriptedPeer peer(answering({okReply()}));
    usePeer(peer);
    ASSERT_TRUE(NSServer().setDeskPeoples(6));
    Request r = only(peer);
    EXPECT_EQ(r.command, QStringLiteral("setdeskpeoples"));
    EXPECT_EQ(r.params, QStringList({"waiterid=1001", "deskid=A05", "consumeid=77", "param1=4", "param2=6"}));
    EXPECT_EQ(now->m_iClientNum, 4) << "the caller changes the table";

    // A second peer, because only() expects exactly one request per peer.
    ScriptedPeer peer2(answering({okReply()}));
    usePeer(peer2);
    // param1 is still 4 because the first command left the count alone. The new count is text and
    // goes out as given, trailing blank included.
    ASSERT_TRUE(NSServer().changeDesk(QStringLiteral("8 "), QString(""), QString("")));
    r = only(peer2);
    EXPECT_EQ(r.params, QStringList({"waiterid=1001", "deskid=A05", "consumeid=77", "param1=4", "param2=8 ",
                                     "param3=", "param4="}));
}

TEST_F(CommandRequests, OpeningTakesTheReplyIntoTheTable) {
    ScriptedPeer peer(answering({reply("<deskid>A07</deskid><state>6</state><rens>3</rens><waiter>1002</waiter>"
                                       "<consumeid>901</consumeid>")}));
    usePeer(peer);
    // The table starts without a bill and the reply names a different waiter from the one logged
    // in, so 901 and 1002 below must come from the reply.
    DeskPtr d = table("A07", "", 3);
    ASSERT_TRUE(NSServer().OpenDesk(*d, QStringLiteral("李强"), QStringLiteral("靠窗")));
    const Request r = only(peer);
    EXPECT_EQ(r.command, QStringLiteral("opendesk"));
    // mid(2) passes over the first two children. The desk element is one of them, and its guest
    // count is checked separately below.
    EXPECT_EQ(r.params.mid(2), QStringList({"param3=李强", "param4=靠窗"}));
    EXPECT_EQ(Xml::childText(Xml::child(r.data(), "desk"), "rens"), QStringLiteral("3"));
    EXPECT_EQ(d->m_strDeskState, DeskState::kOpen);
    EXPECT_EQ(d->m_strConsumeID, QStringLiteral("901"));
    EXPECT_EQ(d->m_strWaiterID, QStringLiteral("1002"));
    EXPECT_TRUE(d->GetUpdate());
}

// Runs the same commands twice, first against a server that refuses and then against a closed
// port. The two failures must differ in what the user sees, an alert or a toast, but not in what
// they leave behind.
TEST_F(CommandRequests, FailedCommandsAnswerNoAndLeaveTheTableAsItWas) {
    now->m_strDeskState = DeskState::kOpen;
    // The lines differ in state and the first has a server line id. snapshot() records both, so a
    // command that marks or renumbers lines before it fails is noticed.
    now->m_DishList = {line("101", 1, 1), line("102", 2, NSDishClass::kStateSending), line("601", 1)};
    now->m_DishList[0]->m_strXfmxID = QStringLiteral("5");
    const QString before = snapshot(*now);
    NSYuDingClass yuding;
    yuding.GuestName = QStringLiteral("刘先生");

    struct Case {
        const char* name;
        std::function<bool()> run;
    };
    // The cases work on the same table and booking objects, captured by reference, so a change
    // left by one command would still show after the later ones.
    const Case cases[] = {
        {"deskdetail", [&] { return NSServer().XDeskDetail(*now); }},
        {"opendesk", [&] { return NSServer().OpenDesk(*now); }},
        {"updatemenu", [&] { return NSServer().XRefreshDishList(*now); }},
        {"yudopen", [&] { return NSServer().OpenYudingDesk(yuding); }},
        {"yudinfo", [&] { return NSServer().XYuDingInfo(*now, yuding); }},
        {"adddish", [&] { return NSServer().addDish(*now); }},
        {"setdeskpeoples", [&] { return NSServer().setDeskPeoples(5); }},
        {"cleardesk", [&] { return NSServer().clearDesk(); }},
        {"print", [&] { return NSServer().XPrint(); }},
        {"call", [&] { return NSServer().XCall(); }},
        {"deskstate", [&] { return NSServer().DownloadDeskState(false); }},
    };
    // The server refuses: its message in one alert.
    {
        ScriptedPeer peer(answering({errorReply("桌台已被占用")}));
        usePeer(peer);
        for (const Case& c : cases) {
            // Cleared for each command, so the exact comparison below proves one alert from this
            // command and none left over from the one before.
            host.clear();
            EXPECT_FALSE(c.run()) << c.name;
            EXPECT_EQ(host.alerts(), QStringList({QString::fromUtf8("提示|桌台已被占用|确定")})) << c.name;
            EXPECT_EQ(snapshot(*now), before) << c.name;
        }
        // One request per command: a refusal is not followed by a second try.
        EXPECT_EQ(peer.requests().size(), qsizetype(std::size(cases)));
        // Each changing request carries a number of its own; a read none.
        QSet<QString> numbers;
        for (const QByteArray& bytes : peer.requests()) {
            const Request r = readRequest(bytes);
            // A number must be present exactly when carriesIdentity() says so for the command;
            // either mismatch fails.
            EXPECT_EQ(r.number.isEmpty(), !ChangingRequests::carriesIdentity(r.command)) << qPrintable(r.command);
            if (r.number.isEmpty()) continue;
            EXPECT_FALSE(numbers.contains(r.number)) << qPrintable(r.command);
            numbers.insert(r.number);
        }
    }
    // No server at all: the network toast, nothing else.
    NSServer::setPort(ScriptedPeer::closedPort());
    for (const Case& c : cases) {
        host.clear();
        EXPECT_FALSE(c.run()) << c.name;
        EXPECT_FALSE(host.toasts().isEmpty()) << c.name;
        EXPECT_TRUE(host.alerts().isEmpty()) << c.name;
        EXPECT_EQ(snapshot(*now), before) << c.name;
    }
    // The booking was passed to both yudopen and yudinfo, so neither may have written to it.
    EXPECT_EQ(yuding.GuestName, QStringLiteral("刘先生"));
    EXPECT_TRUE(yuding.m_DishList.isEmpty());
}

TEST_F(CommandRequests, AReplyForAnotherTableChangesNothing) {
    now->m_DishList = {line("101", 1, 1)};
    const QString before = snapshot(*now);
    // The first reply answers the detail request and the second the opening. Both read like good
    // replies but name A09 while A05 was asked for, so taking them would put bill 5, and from the
    // first also dish 102, on the wrong table.
    ScriptedPeer peer(answering({reply("<desk rens=\"2\" bill=\"5\" state=\"6\">A09</desk><row id=\"9\" gds=\"102\" qty=\"1\" stat=\"1\"/><sellout/>"),
                                 reply("<deskid>A09</deskid><state>6</state><consumeid>5</consumeid>")}));
    usePeer(peer);
    EXPECT_FALSE(NSServer().XDeskDetail(*now));
    EXPECT_FALSE(NSServer().OpenDesk(*now));
    EXPECT_EQ(snapshot(*now), before);
}

// The reply mixes dishes the menu has with 104 and 105, which installMenu() leaves out. Two
// unknown dishes still give a single alert.
TEST_F(CommandRequests, TableDetailCompletesEveryKnownLineAndAlertsOnceForUnknownDishes) {
    ScriptedPeer peer(answering({reply(
        "<desk rens=\"5\" bill=\"88\" state=\"6\" waiter=\"1002\" time=\"12:01\">A05</desk>"
        "<row id=\"1\" gds=\"101\" qty=\"1\" stat=\"1\" usr=\"1002\" cz=\"1001\" dw=\"\"/>"
        "<row id=\"2\" gds=\"102\" qty=\"1\" stat=\"1\" usr=\"1002\" cz=\"1001\" dw=\"半只\"/>"
        "<row id=\"3\" gds=\"104\" qty=\"1\" stat=\"1\" usr=\"1002\" cz=\"1001\"/>"
        "<row id=\"4\" gds=\"105\" qty=\"1\" stat=\"1\" usr=\"1002\" cz=\"1001\"/>"
        "<row id=\"5\" gds=\"201\" qty=\"1\" stat=\"1\" usr=\"1002\" cz=\"9999\" prc=\"120\"/>"
        "<sellout><gds qty=\"0\">702</gds></sellout>")}));
    usePeer(peer);
    now->m_DishList = {line("601", 2)}; // unsent, stays in front
    // The answer is no because of the unknown dishes, yet the reply has been taken into the table,
    // as the checks below show. A caller must not read this no as "nothing changed".
    EXPECT_FALSE(NSServer().XDeskDetail(*now));
    EXPECT_EQ(host.alerts(), QStringList({QString::fromUtf8(
                                 "提示|接收的菜品在本地数据库菜品表中不存在，可能是菜品没有同步，请先同步然后选择桌台！|确定")}));
    const Request r = only(peer);
    EXPECT_EQ(r.command, QStringLiteral("deskdetail"));
    EXPECT_EQ(r.params, QStringList({"waiterid=1001", "deskid=A05", "consumeid=77", "param1=", "param2="}));

    // The unsent line plus the five rows of the reply; rows with unknown dishes are kept too.
    ASSERT_EQ(now->m_DishList.size(), 6);
    const QList<DishPtr>& l = now->m_DishList;
    EXPECT_EQ(l[0]->m_strCaipName, QStringLiteral("米饭"));
    EXPECT_EQ(l[1]->m_strCaipName, QStringLiteral("红烧肉"));
    EXPECT_EQ(l[1]->m_strUnits, QStringLiteral("份")) << "a line without a unit takes the dish's";
    EXPECT_EQ(l[1]->m_iPrice, 0);
    // The row's cz, 1001, becomes the user name and its usr, 1002, the waiter name. Swapping the
    // two would be easy to miss without different people in each.
    EXPECT_EQ(l[1]->m_strUserName, QStringLiteral("张敏"));
    EXPECT_EQ(l[1]->m_strWaiterName, QStringLiteral("李强"));
    EXPECT_EQ(l[2]->m_strUnits, QStringLiteral("半只")) << "a unit from the server stays";
    // The cost comes from the local menu, where dish() sets it to 0.4 of the price: 168 * 0.4 =
    // 67.2.
    EXPECT_EQ(l[2]->m_strCost, QStringLiteral("67.2"));
    EXPECT_EQ(l[3]->m_strCaipName, QString(""));
    EXPECT_EQ(l[4]->m_strCaipName, QString(""));
    // Known lines after the unknown ones are completed too.
    EXPECT_EQ(l[5]->m_strCaipName, QStringLiteral("活石斑鱼"));
    EXPECT_EQ(l[5]->m_iPrice, 1);
    EXPECT_EQ(l[5]->m_strZuofID, QStringLiteral("Z01,Z02,Z04"));
    EXPECT_EQ(l[5]->m_strUserName, QStringLiteral("9999")) << "an unknown user shows the id";
    EXPECT_EQ(now->m_iClientNum, 5);
    // Dish 702 is not in the local menu either, but its sold-out mark is kept all the same.
    EXPECT_TRUE(NSServer::getCaipDB()->IsCaipSellOut(QStringLiteral("702")));
}

TEST_F(CommandRequests, TableDetailOfAFreeTableKeepsItsLines) {
    ScriptedPeer peer(answering({reply("<desk rens=\"0\" bill=\"\" state=\"1\">A05</desk><sellout/>")}));
    usePeer(peer);
    now->m_DishList = {line("101", 1), line("902", 2)};
    // The name is blanked to show that lines already on the table are completed from the menu as
    // well, not just rows that arrive with the reply. The reply here has no rows and an empty
    // bill, and both lines must survive it.
    now->m_DishList[0]->m_strCaipName = QString("");
    EXPECT_TRUE(NSServer().XDeskDetail(*now));
    EXPECT_EQ(now->m_strDeskState, DeskState::kFree);
    ASSERT_EQ(now->m_DishList.size(), 2);
    EXPECT_EQ(now->m_DishList[0]->m_strCaipName, QStringLiteral("红烧肉"));
    EXPECT_TRUE(host.alerts().isEmpty());
}

TEST_F(CommandRequests, NothingToOrderSendsNothing) {
    ScriptedPeer peer(answering({okReply()}));
    usePeer(peer);
    // Both lines have negative quantities, one marked as sending and one as new, so neither state
    // makes such a line count as an order.
    now->m_DishList = {line("101", -1, NSDishClass::kStateSending), line("102", -2, NSDishClass::kStateNew)};
    EXPECT_FALSE(NSServer().addDish(*now));
    now->m_DishList.clear();
    EXPECT_FALSE(NSServer().addDish(*now));
    // No connection was even opened, so the lines are looked at before the network is. The user
    // gets neither an alert nor a toast; the answer alone tells the caller.
    EXPECT_EQ(peer.connections(), 0);
    EXPECT_TRUE(host.alerts().isEmpty());
    EXPECT_TRUE(host.toasts().isEmpty());
}

TEST_F(CommandRequests, LineCommandsNameTheServersLine) {
    ScriptedPeer peer(answering({okReply()}));
    usePeer(peer);
    DishPtr sent = line("102", 1, 1);
    sent->m_strXfmxID = QStringLiteral("4711");
    // A table and bill that differ from the current A05 and 77, to tell apart which table each
    // command names. The quantity change names the table passed in, V02 with bill 12. The reminder
    // takes no table and names the current one.
    DeskPtr other = table("V02", "12", 8);
    other->m_strLinesBill = other->m_strConsumeID;
    ASSERT_TRUE(NSServer().XModifyDishQty(*sent, *other, QStringLiteral("2.5")));
    ASSERT_TRUE(NSServer().XHastenDish(*sent, QStringLiteral("1002"), QStringLiteral("2"), QStringLiteral("划菜")));
    const QList<QByteArray> got = peer.requests();
    ASSERT_EQ(got.size(), 2);
    const Request modify = readRequest(got[0]), hasten = readRequest(got[1]);
    EXPECT_EQ(modify.command, QStringLiteral("modifyqty"));
    EXPECT_EQ(modify.params, QStringList({"waiterid=1001", "deskid=V02", "consumeid=12", "param1=4711", "param2=2.5"}));
    EXPECT_EQ(hasten.command, QStringLiteral("hasten"));
    // The waiter here is the 1002 passed to the call, not the user logged in.
    EXPECT_EQ(hasten.params, QStringList({"waiterid=1002", "xiaofmxid=4711", "deskid=A05", "caipid=102", "type=2",
                                          "msg=划菜"}));
}

TEST_F(CommandRequests, DiscountPageIsTheTextBetweenTheTags) {
    // A missing template goes out as "get", while an empty one goes out as "", so the two must
    // stay distinct. The page is "" when the reply has no complete html element and no usable
    // figures.
    struct Case {
        std::optional<QString> templateId;
        float amount;
        QByteArray reply;
        const char* param1;
        const char* param2;
        std::optional<QString> page;
    };
    // An amount of 0 goes as "0": the server would read no amount with no
    // template as a look at the bill, and keep the amount off it holds.
    const Case cases[] = {
        {std::nullopt, 0.0f, reply("<html>合计 100\n应付 90</html>"), "get", "0",
         QStringLiteral("合计 100\n应付 90")},
        {QStringLiteral("D90"), 8.5f, reply("<html></html>"), "D90", "8.5", QString("")},
        {QStringLiteral(""), 10.0f, reply("<page>none</page>"), "", "10", QString("")},
        {QStringLiteral("D95"), 0.0f, reply("<html>torn"), "D95", "0", QString("")},
        // With the bill's figures the terminal words the page itself; a bill
        // the server shows nothing for stays "".
        {std::nullopt, 0.0f,
         reply("<html>合计 100</html><bill desk=\"大厅5\" id=\"7\" total=\"100\" discountable=\"80\" "
               "discountid=\"D90\" discountname=\"九折\" rate=\"90\" discount=\"8\" amount=\"2\" "
               "amountoff=\"2\" payable=\"90\"/>"),
         "get", "0",
         QStringLiteral("桌台: 大厅5  账单: 7\n消费合计: 100 元\n可折金额: 80 元\n折扣: 九折 (90%) -8 元\n"
                        "优惠金额: -2 元\n应付金额: 90 元")},
        {std::nullopt, 0.0f,
         reply("<bill desk=\"大厅5\" id=\"7\" total=\"0\" discountid=\"\" amount=\"0\" amountoff=\"0\" "
               "payable=\"0\"/>"),
         "get", "0", QString("")},
        {std::nullopt, 0.0f,
         reply("<html>合计 0</html><bill desk=\"大厅5\" id=\"7\" total=\"0\" discountable=\"0\" "
               "discountid=\"\" discountname=\"\" rate=\"100\" discount=\"0\" amount=\"0\" amountoff=\"0\" "
               "payable=\"0\"/>"),
         "get", "0",
         QStringLiteral("桌台: 大厅5  账单: 7\n消费合计: 0 元\n可折金额: 0 元\n折扣: 无\n应付金额: 0 元")},
    };
    // In the case with figures, 80 of the 100 can be discounted. A rate of 90 takes off 8 and the
    // fixed amount another 2, which leaves 100 - 8 - 2 = 90 to pay. With a fixed amount of 0 its
    // line is left out of the page, and an empty discount id is worded as no discount.
    for (const Case& c : cases) {
        // A peer for each case, so only() sees that case's request alone.
        ScriptedPeer peer(answering({c.reply}));
        usePeer(peer);
        const std::optional<QString> page = NSServer().getNowRebate(c.templateId, c.amount);
        EXPECT_EQ(page, c.page) << c.param1;
        const Request r = only(peer);
        EXPECT_EQ(r.command, QStringLiteral("rebatexiaof"));
        EXPECT_EQ(r.param("param1"), QString::fromUtf8(c.param1));
        EXPECT_EQ(r.param("param2"), QString::fromUtf8(c.param2));
        EXPECT_EQ(r.param("deskid"), QStringLiteral("A05"));
    }
    NSServer::setPort(ScriptedPeer::closedPort());
    // No connection gives nullopt, unlike the "" of a reply without a page, so a caller can tell a
    // failure from a bill with nothing to show.
    EXPECT_EQ(NSServer().getNowRebate(std::nullopt, 0), std::nullopt);
}

TEST_F(CommandRequests, DiscountListEndsWithTheCancellingEntryOnce) {
    const QByteArray list = reply("<row code=\"D95\" stat=\"95\">九五折</row><row code=\"D90\" stat=\"90\">九折</row>");
    ScriptedPeer peer(answering({list}));
    usePeer(peer);
    // Fetched anew for each check instead of being held, so the checks see the list the menu
    // database has at that moment.
    const auto rebate = [] { return NSServer::getCaipDB()->m_rebate; };
    // The second round shows that a new download replaces the list. Appending would repeat the
    // discounts and the cancelling entry.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(NSServer().getRebate());
        // Index 0 is a blank entry ahead of the real ones, which is why the checks below start at
        // 1. The last entry has an empty code too and is told apart by its state "/".
        EXPECT_EQ(rebate()->m_code, QStringList({"", "D95", "D90", ""}));
        EXPECT_EQ(rebate()->m_name.mid(1), QStringList({"九五折", "九折", "取消折扣"}));
        EXPECT_EQ(rebate()->m_state.last(), QStringLiteral("/"));
        EXPECT_EQ(rebate()->m_pid.mid(1), QList<int>({0, 0, 0}));
    }
    EXPECT_EQ(readRequest(peer.requests().first()).param("param1"), QStringLiteral("rebate"));
    NSServer::setPort(ScriptedPeer::closedPort());
    EXPECT_FALSE(NSServer().getRebate());
    // Length 1 means empty here, since the blank entry at index 0 still counts.
    EXPECT_EQ(rebate()->length(), 1) << "a failure leaves the list empty";
}

TEST_F(CommandRequests, PrintAndCallNameTheCurrentTable) {
    now->m_strLinesBill = now->m_strConsumeID; // read open: the bill the requests name
    ScriptedPeer peer(answering({okReply()}));
    usePeer(peer);
    // One line is already sent and one is not; printing all dishes must carry both, as the two
    // detail entries below confirm.
    now->m_DishList = {line("101", 1, 1), line("601", 2)};
    ASSERT_TRUE(NSServer().XPrint());
    ASSERT_TRUE(NSServer().XPrint2());
    ASSERT_TRUE(NSServer().XCall());
    const QList<QByteArray> got = peer.requests();
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(readRequest(got[0]).params,
              QStringList({"waiterid=1001", "deskid=A05", "consumeid=77", "param1=", "param2="}));
    const Request all = readRequest(got[1]);
    EXPECT_EQ(all.command, QStringLiteral("printalldish"));
    EXPECT_EQ(Xml::children(Xml::child(all.data(), "detail"), "xiaofmx").size(), 2);
    EXPECT_EQ(readRequest(got[2]).command, QStringLiteral("call"));
}

// The check itself shows the server's message when it finds an error, so a caller need not alert
// again. A null text counts as no error and stays silent.
TEST_F(CommandRequests, ErrorTestOfTheCommandObject) {
    EXPECT_FALSE(NSServer().messageIsError(QString()));
    EXPECT_FALSE(NSServer().messageIsError(QString::fromUtf8(okReply())));
    EXPECT_TRUE(host.alerts().isEmpty());
    EXPECT_TRUE(NSServer().messageIsError(QString::fromUtf8(errorReply("没有权限"))));
    EXPECT_EQ(host.alerts(), QStringList({QString::fromUtf8("提示|没有权限|确定")}));
}

// Deleting works on the current table without a request, so this fixture needs neither a peer nor
// a login. deleteCaip() receives just the line, so the table has to be made current first.
class DeleteLine : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        installMenu();
        now = table("A05", "77", 4);
        NSServer::setNowDesk(now);
    }
    // Each line as "dish@head", where the second part is the index of the line that leads its
    // group.
    QStringList ids() const {
        QStringList out;
        for (const DishPtr& l : now->m_DishList) out << l->m_strCaipID() + u'@' + QString::number(l->m_parentpos);
        return out;
    }
    DeskPtr now;
};

TEST_F(DeleteLine, RemovesTheVeryLineAndSavesTheTable) {
    DishPtr first = line("101", 1), second = line("101", 1);
    now->m_DishList = {first, second};
    // The lines are equal by value, so a search with isEqual() would find the first one. The
    // pointer check below proves that the line passed in was the one removed.
    ASSERT_TRUE(first->isEqual(*second));
    ASSERT_TRUE(NSServer().deleteCaip(second));
    ASSERT_EQ(now->m_DishList.size(), 1);
    EXPECT_EQ(now->m_DishList[0], first);
    EXPECT_TRUE(QFileInfo::exists(NSServer::deskFilePath(QStringLiteral("A05"))));
}

TEST_F(DeleteLine, ASetGoesWithItsComponentsAndTheGroupsAreRenumbered) {
    DishPtr head = line("801", 1), rice = line("601", 1), soup = line("701", 1);
    // The head carries both flags and its components just m_bisExp, which is what ties them to the
    // head in front of them. The add-on pair further down is built alike, with m_bAddOn on both
    // lines.
    head->m_bisSet = head->m_bisExp = true; // a set shown with its components
    rice->m_bisExp = soup->m_bisExp = true;
    DishPtr noodles = line("102", 1), egg = line("103", 1);
    noodles->m_bisSet = noodles->m_bisExp = noodles->m_bAddOn = true; // a dish with an add-on
    egg->m_bisExp = egg->m_bAddOn = true;
    now->m_DishList = {line("902", 1), head, rice, soup, noodles, egg};
    now->RenumberParentPos();
    // Each position is the index of the group's head: the set at 1 is shared by its two
    // components, and the dish at 4 by its add-on. A line on its own points at itself.
    ASSERT_EQ(ids(), QStringList({"902@0", "801@1", "601@1", "701@1", "102@4", "103@4"}));

    ASSERT_TRUE(NSServer().deleteCaip(head));
    EXPECT_EQ(ids(), QStringList({"902@0", "102@1", "103@1"}));
    ASSERT_TRUE(NSServer().deleteCaip(noodles));
    EXPECT_EQ(ids(), QStringList({"902@0"}));
}

TEST_F(DeleteLine, ALineNotOnTheTableAnswersNo) {
    now->m_DishList = {line("101", 1)};
    // The line passed in matches the one on the table by content but is another object, so it is
    // not found and nothing is removed. Null is answered in the same way.
    EXPECT_FALSE(NSServer().deleteCaip(line("101", 1)));
    EXPECT_FALSE(NSServer().deleteCaip(nullptr));
    EXPECT_EQ(now->m_DishList.size(), 1);
}
