// The exchanges that read their replies, against a scripted restaurant
// server on 127.0.0.1: the login, the file download, the report page and the
// lists, with the requests they put on the wire.
#include "DataFile.h"
#include "NSATreeClass.h"
#include "NSDingDClass.h"
#include "NSTcpNet.h"
#include "NSTcpPacket.h"
#include "ProtocolTestData.h"
#include "ScriptedPeer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace protodata;

namespace {

// Toast expected when the server answers with too few bytes. It is compared word for word, and it
// differs from kNetworkFailed, which the tests expect when no connection can be made.
const QString kFileFailed = QString::fromUtf8("接收图片数据异常,请检查网络");

QByteArray replyFile(const char* file) {
    return testutil::fixture(QStringLiteral("protocol/replies/") + file);
}

// Points the client at a peer on this machine, with the menu installed and user 1001 logged in.
// Each test starts its own peer and must pass its port on with usePeer before the exchange runs.
class ReplyExchanges : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        NSServer::setWifiCheck([] { return true; });
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        installMenu();
        logIn("1001");
    }
    void TearDown() override {
        // Runs after every test, so an exchange that leaves early on a failure without releasing
        // the wait display is caught as well.
        EXPECT_EQ(host.waitLogoShown(), host.waitLogoReleased());
        StateTest::TearDown();
    }
    void usePeer(const ScriptedPeer& peer) { NSServer::setPort(peer.port()); }
};

TEST_F(ReplyExchanges, LoginSendsTheDeviceIdentifierAndAnswersTheServersCode) {
    // Each case starts from a dish count of 100, so count shows whether the reply's counter was
    // taken: 120 and 130 are, while the reply for another user leaves 100.
    struct Case {
        const char* reply;
        int result;
        int count;
    } const cases[] = {
        {"login_accepted.xml", 0, 120},
        {"login_refused.xml", 2, 130},
        {"login_other_user.xml", -1, 100},
    };
    // A fixed identifier makes the openuid element below predictable.
    NSServer::setDeviceId("6f1c2d4e-8a7b-4c3d-9e0f-112233445566");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        ScriptedPeer peer(ScriptedPeer::answering(replyFile(c.reply)));
        usePeer(peer);
        NSUserClass user;
        user.m_strUserID = "1001";
        user.m_strPassword = "8888";
        user.m_iDishCount = 100;
        // login returns the server's own code once the reply is accepted as this user's, so a
        // refusal gives 2. A reply for someone else gives -1, the same result as no connection.
        EXPECT_EQ(NSServer().login(user), c.result);
        EXPECT_EQ(user.m_iDishCount, c.count);
        // Must stop the test on failure, since the next line indexes the first request.
        ASSERT_EQ(peer.requests().size(), 1);
        const Xml::Doc sent = XMLDocument(peer.requests()[0]);
        const xmlNode* data = Xml::child(Xml::root(sent), "data");
        EXPECT_EQ(Xml::childText(data, "waiterid"), "dpSDZA==");
        // The request carries the count from before the login, which is why it is 100 in all three
        // cases although the reply may raise it afterwards.
        EXPECT_EQ(Xml::childText(data, "maxdishid"), "100");
        // The position is checked too: openuid has to come after the other elements of the data
        // block.
        EXPECT_EQ(Xml::name(Xml::children(data).last()), "openuid");
        EXPECT_EQ(Xml::childText(data, "openuid"), "6f1c2d4e-8a7b-4c3d-9e0f-112233445566");
    }

    // No server: -1 and nothing changed.
    NSServer::setPort(ScriptedPeer::closedPort());
    NSUserClass user;
    user.m_strUserID = "1001";
    user.m_iDishCount = 100;
    // The logins above may have changed this factor, so it is set to a known value before the
    // failing login.
    NSServer::setFMIDSTYLE(2.0f);
    EXPECT_EQ(NSServer().login(user), -1);
    EXPECT_EQ(user.m_iDishCount, 100);
    EXPECT_EQ(NSServer::getFMIDSTYLE(), 2.0f);
}

TEST_F(ReplyExchanges, LoginForThisUserSavesFactorsAndConnectionMode) {
    const QString ini = dataPath() + "/Orvex.ini";
    NSUserClass user;
    user.m_strUserID = "1001";
    {
        // The reply for another user has to come first. Once the refused login below has run, the
        // settings file exists and its absence could no longer be checked.
        ScriptedPeer peer(ScriptedPeer::answering(replyFile("login_other_user.xml")));
        usePeer(peer);
        EXPECT_EQ(NSServer().login(user), -1);
        EXPECT_FALSE(QFile::exists(ini));
    }
    ScriptedPeer peer(ScriptedPeer::answering(replyFile("login_refused.xml")));
    usePeer(peer);
    // Code 2 is a refusal, yet its factors and connection mode are saved, because the reply does
    // belong to this user.
    EXPECT_EQ(NSServer().login(user), 2);
    // Despite its .ini name the settings file is read as XML, with each setting as a child of the
    // root.
    const Xml::Doc saved = XMLDocument(testutil::readFile(ini));
    const xmlNode* root = Xml::root(saved);
    // Compared as a number, so the test does not depend on how the factor is written out.
    EXPECT_EQ(TextUtil::floatValue(Xml::childText(root, "FMIDSTYLE")), 1.8f);
    EXPECT_EQ(TextUtil::floatValue(Xml::childText(root, "FBIGSTYLE")), 2.8f);
    EXPECT_EQ(Xml::childText(root, "isLongSocket"), "1");
}

TEST_F(ReplyExchanges, DeviceIdentifierIsMadeOnceAndKept) {
    const QString first = NSServer::getDeviceId();
    // 32 digits in groups of 8, 4, 4, 4 and 12 plus four hyphens make 36 characters.
    EXPECT_EQ(first.size(), 36);
    EXPECT_EQ(NSServer::getDeviceId(), first);
    // A new process reads it back from the data folder.
    NSServer::setDeviceId(QString());
    EXPECT_EQ(NSServer::getDeviceId(), first);
    // A damaged file gives a new identifier.
    ASSERT_TRUE(testutil::writeFile(dataPath() + "/device.id", "../../etc"));
    // Without clearing the copy in memory, the next call would return the first identifier and
    // never look at the damaged file.
    NSServer::setDeviceId(QString());
    const QString second = NSServer::getDeviceId();
    EXPECT_NE(second, first);
    EXPECT_EQ(second.size(), 36);
}

TEST_F(ReplyExchanges, FileDownloadTakesTheExpectedBytes) {
    // Large enough to be sent in several pieces, so the reader has to go on collecting until the
    // expected size is reached.
    QByteArray picture(70000, '\0');
    // The pattern repeats only every 256 bytes, so most lost or swapped pieces would show. It also
    // holds zero bytes, for example at 0 and 256, which would expose a reader that treats the file
    // as text.
    for (int i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 7);
    ScriptedPeer peer([&](PeerConnection& c) {
        if (!c.readRequest().isEmpty()) c.sendInPieces(picture, 30000, 1000);
        // The peer keeps the connection open until the client closes it. The download therefore
        // has to end on the byte count, since waiting for the server to hang up would not work.
        c.waitForClose();
    });
    usePeer(peer);
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kGetFile);
    QByteArray file;
    ASSERT_TRUE(p.sendPacketForGetFile("caippic", picture.size(), "1001.BMP", file));
    EXPECT_EQ(file, picture);
    ASSERT_EQ(peer.requests().size(), 1);
    expectGolden(QStringLiteral("protocol/builders/getfile.xml"), peer.requests()[0]);
    EXPECT_TRUE(host.toasts().isEmpty());
}

TEST_F(ReplyExchanges, FileCutShortIsAskedForTwiceThenGivenUp) {
    NSServer::setOutTime(1);
    // Sends 15 bytes where the caller expects 1000.
    ScriptedPeer peer([](PeerConnection& c) {
        if (!c.readRequest().isEmpty()) c.send("only part of it");
    });
    usePeer(peer);
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kGetFile);
    // Old content makes it visible if a partial file were copied into the caller's buffer.
    QByteArray file = "old";
    EXPECT_FALSE(p.sendPacketForGetFile("caippic", 1000, "1001.BMP", file));
    EXPECT_EQ(file, "old");
    // One toast for each attempt, and the request count below confirms a single retry.
    EXPECT_EQ(host.toasts(), QStringList({kFileFailed, kFileFailed}));
    EXPECT_EQ(peer.requests().size(), 2);

    NSServer::setPort(ScriptedPeer::closedPort());
    // Drops the two earlier toasts, so the next check sees only those of the refused connection.
    host.clear();
    EXPECT_FALSE(p.sendPacketForGetFile("caippic", 1000, "1001.BMP", file));
    EXPECT_EQ(host.toasts(), QStringList({kNetworkFailed, kNetworkFailed}));
}

TEST_F(ReplyExchanges, ReportPageComesDecipheredAndEmptyWhenTheExchangeFails) {
    const QByteArray answer =
        "<?xml version=\"1.0\" "
        "encoding=\"UTF-8\"?>\n<quorvin><data><encrypt>jZ2q4bmDfs6ur/NwitlnkE3sECXbCG6D1WeNorq4"
        "J97N/bYWXv0DbJt6oaOIaauj2HCGpJvJ1bGHpmLWpsHodw==</encrypt></data></quorvin>";
    {
        ScriptedPeer peer(ScriptedPeer::answering(answer));
        usePeer(peer);
        NSTcpPacket p(NSServer::link(), NSTcpPacket::kWebSearch);
        // Stale content shows that the page is replaced, not appended to.
        QByteArray page = "stale";
        EXPECT_TRUE(p.sendPacketForWebSearch("daysales", "2024-05-01", "", page));
        EXPECT_EQ(QString::fromUtf8(page),
                  QString::fromUtf8("<html><body><h1>日报</h1><p>营业额 1280.5</p></body></html>"));
        ASSERT_EQ(peer.requests().size(), 1);
        expectGolden(QStringLiteral("protocol/builders/htmcx.xml"), peer.requests()[0]);
    }
    // An error reply: the alert, and an empty page.
    ScriptedPeer peer(ScriptedPeer::answering(
        "<quorvin><data><describe>error: 无此报表</describe><encrypt>jZ2q</encrypt></data>"
        "</quorvin>"));
    usePeer(peer);
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kWebSearch);
    QByteArray page = "stale";
    // The call still returns true, because a reply did arrive. A caller recognises the error by
    // the empty page, not by the result.
    EXPECT_TRUE(p.sendPacketForWebSearch("nosuch", "", "", page));
    EXPECT_TRUE(page.isEmpty());
    // The host was not cleared in between, so a single alert also means that the good page above
    // raised none.
    EXPECT_EQ(host.alerts().size(), 1);
}

TEST_F(ReplyExchanges, QueryLeavesTheDataTextInTheReply) {
    // Not a whole XML document: the query reply is bare text closed by the end tag, and what
    // precedes the tag is kept.
    ScriptedPeer peer(ScriptedPeer::answering("UEFSVA==</quorvin>\n"));
    usePeer(peer);
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kQuery);
    ASSERT_TRUE(p.setTableName("kouw"));
    ASSERT_TRUE(p.sendPacketForRecord());
    EXPECT_EQ(p.receiveMessage(), "UEFSVA==");
}

TEST_F(ReplyExchanges, TreeRequestNamesItsListAndMakesATreeWhenNoneIsGiven) {
    ScriptedPeer peer(
        ScriptedPeer::answering("<quorvin><data><row code=\"R1\" stat=\"0.9\">九折</row></data></quorvin>"));
    usePeer(peer);
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kTreeData);
    // Passed in as null, so the exchange has to create the tree and hand it back through the
    // reference.
    std::shared_ptr<NSATreeClass> tree;
    ASSERT_TRUE(p.sendPacketForTreeData("rebate", tree));
    ASSERT_TRUE(tree);
    // One row gives length 2, because entry 0 is the root and rows start at index 1.
    EXPECT_EQ(tree->m_length, 2);
    EXPECT_EQ(tree->m_name[1], "九折");
    ASSERT_EQ(peer.requests().size(), 1);
    expectGolden(QStringLiteral("protocol/builders/treedata.xml"), peer.requests()[0]);

    // A failed exchange keeps what the tree held.
    NSServer::setPort(ScriptedPeer::closedPort());
    NSTcpPacket again(NSServer::link(), NSTcpPacket::kTreeData);
    EXPECT_FALSE(again.sendPacketForTreeData("rebate", tree));
    EXPECT_EQ(tree->m_length, 2);
}

TEST_F(ReplyExchanges, ReservationSearchAppendsEntries) {
    ScriptedPeer peer(
        ScriptedPeer::answering("<quorvin><data><yud grmc=\"李\" rens=\"8\">Y20</yud></data></quorvin>"));
    usePeer(peer);
    NSTcpPacket p(NSServer::link(), QStringLiteral("yudquery"), QStringLiteral("李"), QStringLiteral(""));
    ASSERT_TRUE(p.SetCustom("1001", "A01", "B1"));
    QList<NSDingDClass> list;
    ASSERT_TRUE(p.sendPacketForYuDingList(list));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].m_strOrderid, "Y20");
    EXPECT_EQ(list[0].m_strEatNum, "8");
}

TEST_F(ReplyExchanges, TableStatesRebuildTheTableMap) {
    // The map is built from these two stored lists as well as the reply: A02 appears in it
    // although the reply never mentions that table. Both are written under the terminal key.
    ASSERT_TRUE(DataFile::write(dataPath() + "/ssdept.dat", "record", {{"R1", "大厅"}}, NSServer::terminalKey()));
    ASSERT_TRUE(DataFile::write(dataPath() + "/zuot.dat", "record",
                                {{"A01", "1号桌", "R1", "1"}, {"A02", "2号桌", "R1", "1"}}, NSServer::terminalKey()));
    ScriptedPeer peer(
        ScriptedPeer::answering("<quorvin><data><desk f1=\"A01\" f2=\"6\" f3=\"B9\" f6=\"4人\" f7=\"4\"/>"
                                "</data></quorvin>"));
    usePeer(peer);
    ASSERT_TRUE(NSServer().DownloadDeskState(false));
    const auto map = NSServer::getDesks();
    ASSERT_TRUE(map);
    const int t = map->FindID("A01");
    // The index is used directly below, and 0 would be the root, not a table.
    ASSERT_GT(t, 0);
    // f2 of the reply becomes the state and f3 the bill, which is kept in m_str1.
    EXPECT_EQ(map->m_state[t], "6");
    EXPECT_EQ(map->m_str1[t], "B9");
    EXPECT_EQ(map->m_state[map->FindID("A02")], "1"); // not in the reply: free
}

TEST_F(ReplyExchanges, TableStatesThatDoNotReadLeaveTheTableMap) {
    // An empty map is enough here, because the checks compare the pointer: the same object must
    // still be installed after each failure.
    auto map = std::make_shared<NSATreeClass>();
    NSServer::setDesks(map);
    ScriptedPeer peer(ScriptedPeer::answering("<quorvin>broken</quorvin>"));
    usePeer(peer);
    EXPECT_FALSE(NSServer().DownloadDeskState(true));
    EXPECT_EQ(NSServer::getDesks(), map);

    NSServer::setPort(ScriptedPeer::closedPort());
    EXPECT_FALSE(NSServer().DownloadDeskState(false));
    EXPECT_EQ(NSServer::getDesks(), map);
}

TEST_F(ReplyExchanges, TableContentsAfterAnErrorReplyChangeNothing) {
    // The reply names the right table, so it is the error text in describe that must stop it from
    // being applied.
    ScriptedPeer peer(ScriptedPeer::answering(
        "<quorvin><data><describe>桌台 error</describe><desk>A01</desk></data></quorvin>"));
    usePeer(peer);
    DeskPtr t = table("A01", "B1", 2);
    // A line already sent, which a good reply would have replaced.
    DishPtr sent = line("1001", 1, 1);
    t->m_DishList = {sent};
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kUpdateMenu);
    ASSERT_TRUE(p.setUpdateMenu(*t));
    EXPECT_FALSE(p.sendPacketForUpdateMenu(*t, NSServer::getCaipDB().get()));
    // Compares the shared pointers, so the very same record must still be in the list, not an
    // equal copy.
    EXPECT_EQ(t->m_DishList, QList<DishPtr>({sent}));
    EXPECT_EQ(host.alerts().size(), 1);
}

TEST_F(ReplyExchanges, OpeningATableTakesTheServersBill) {
    ScriptedPeer peer(
        ScriptedPeer::answering("<quorvin><data><deskid>A01</deskid><state>6</state><rens>4</rens>"
                                "<waiter>1001</waiter><consumeid>B9</consumeid></data></quorvin>"));
    usePeer(peer);
    // Starts without a bill, so B9 below can only come from the reply.
    DeskPtr t = table("A01", "", 4);
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kOpenDesk);
    ASSERT_TRUE(p.setOpenDesk(*t, NSServer::nowUserId()));
    ASSERT_TRUE(p.sendPacketForOpenDesk(*t));
    EXPECT_EQ(t->m_strConsumeID, "B9");
    EXPECT_TRUE(t->GetUpdate());
}

} // namespace
