// The request envelope: golden files of every command type, the protected
// command name, the connection mode and the address choice.
#include "NSEncDec.h"
#include "NSServer.h"
#include "NSTcpNet.h"
#include "NSTcpPacket.h"
#include "ProtocolTestData.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Forces the Wi-Fi check to true, so the address a packet picks does not depend on the machine.
// Most of these tests need no peer, because they look at the request before it is sent.
class RequestEnvelope : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        NSServer::setWifiCheck([] { return true; });
    }
};

struct Golden {
    int type;
    const char* file;
};

// Code 800005 is missing on purpose: that request is built from a command name, not from a number,
// and is compared separately at the end of the test.
const Golden kGolden[] = {
    {800001, "request_800001_query.xml"},       {800002, "request_800002_treedata.xml"},
    {800003, "request_800003_getfile.xml"},     {800004, "request_800004_deskstate.xml"},
    {800006, "request_800006_opendesk.xml"},    {800007, "request_800007_adddish.xml"},
    {800008, "request_800008_hasten.xml"},      {800009, "request_800009_deldish.xml"},
    {800010, "request_800010_updatemenu.xml"},  {800011, "request_800011_disconnect.xml"},
    {800012, "request_800012_changedesk.xml"},  {800013, "request_800013_cleardesk.xml"},
    {800014, "request_800014_printalldish.xml"}, {800015, "request_800015_htmcx.xml"},
    {820001, "request_820001_login.xml"},
};

// Compares the exact bytes of each request with its file. When the files are being rewritten, the
// skip returns only from expectGolden, so the loop goes on and one run renews them all.
TEST_F(RequestEnvelope, EveryCommandTypeMatchesItsGoldenFile) {
    for (const Golden& g : kGolden) {
        NSTcpPacket p(NSServer::link(), g.type);
        ASSERT_EQ(p.type(), g.type);
        p.serialiseRequest();
        protodata::expectGolden(QStringLiteral("protocol/") + QString::fromLatin1(g.file), p.sendBytes());
    }
    NSTcpPacket custom(NSServer::link(), QStringLiteral("call"), QString(), QString());
    EXPECT_EQ(custom.type(), NSTcpPacket::kCustom);
    custom.serialiseRequest();
    protodata::expectGolden(QStringLiteral("protocol/request_800005_call.xml"), custom.sendBytes());
}

// The command name is protected with the terminal identifier as the key, and the same name and
// identifier give the same text each time. A changed identifier therefore changes cmd and UID
// together, which lets the receiver recover the name from the request alone.
TEST_F(RequestEnvelope, CommandNameIsProtectedUnderTheTerminalIdentifier) {
    auto cmdOf = [](const NSTcpPacket& p) { return Xml::attr(Xml::root(p.sendDocument()), "cmd"); };
    // No identifier has been set at this point, so the word null serves as the key.
    const QString underNull = cmdOf(NSTcpPacket(NSServer::link(), NSTcpPacket::kAddDish));
    EXPECT_EQ(NSEncDec::unprotect(underNull.toLatin1(), "null"), "adddish");
    EXPECT_EQ(cmdOf(NSTcpPacket(NSServer::link(), NSTcpPacket::kAddDish)), underNull);

    NSServer::setMacAdr("00:1a:2b:3c:4d:5e");
    const NSTcpPacket other(NSServer::link(), NSTcpPacket::kAddDish);
    EXPECT_NE(cmdOf(other), underNull);
    EXPECT_EQ(NSEncDec::unprotect(cmdOf(other).toLatin1(), "00:1a:2b:3c:4d:5e"), "adddish");
    EXPECT_EQ(Xml::attr(Xml::root(other.sendDocument()), "UID"), "00:1a:2b:3c:4d:5e");

    // A terminal without an identifier yet speaks as "null".
    NSServer::setMacAdr(QString());
    const NSTcpPacket none(NSServer::link(), NSTcpPacket::kAddDish);
    EXPECT_EQ(Xml::attr(Xml::root(none.sendDocument()), "UID"), "null");
    EXPECT_EQ(cmdOf(none), underNull);

    // Disconnect is the exception and travels in plain text.
    const NSTcpPacket bye(NSServer::link(), NSTcpPacket::kDisconnect);
    EXPECT_EQ(cmdOf(bye), "disconnect");
}

// The packet keeps the mode it was created in: dnt stays 0 for long although the setting has
// changed by the time it is serialised. A packet made after the change carries 1 for short.
TEST_F(RequestEnvelope, ConnectionModeIsTheOneAtCreation) {
    NSServer::setIsLongSocket(true);
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kDeskState);
    NSServer::setIsLongSocket(false);
    p.serialiseRequest();
    EXPECT_TRUE(p.sendMessage().contains(QStringLiteral("dnt=\"0\"")));
    EXPECT_EQ(Xml::attr(Xml::root(NSTcpPacket(NSServer::link(), NSTcpPacket::kDeskState).sendDocument()), "dnt"), "1");
}

// Parameters follow the three common fields, and added elements come after them in call order. A
// repeated name adds a second element instead of replacing the first.
TEST_F(RequestEnvelope, CustomCommandsCarryTheirNameAndParameters) {
    NSTcpPacket p(NSServer::link(), QStringLiteral("rebatedish"), QStringLiteral("X12"), QStringLiteral("<3&>"));
    ASSERT_TRUE(p.addElement(QStringLiteral("qty"), QStringLiteral("2")));
    ASSERT_TRUE(p.addElement(QStringLiteral("qty"), QStringLiteral("3")));
    QStringList names;
    for (xmlNode* n : Xml::children(p.data())) names << Xml::name(n) + "=" + Xml::text(n);
    EXPECT_EQ(names, QStringList({"waiterid=", "deskid=", "consumeid=", "param1=X12", "param2=<3&>", "qty=2", "qty=3"}));
    EXPECT_EQ(NSEncDec::unprotect(Xml::attr(Xml::root(p.sendDocument()), "cmd").toLatin1(), "null"), "rebatedish");
    p.serialiseRequest();
    // The tree holds the plain text <3&>; the escaping happens only when the request is written
    // out.
    EXPECT_TRUE(p.sendMessage().contains(QStringLiteral("<param2>&lt;3&amp;&gt;</param2>")));
}

// Takes codes around and between the known ones, and the custom code given as a bare number. Such
// a packet has type 0 and no document, and both adding and sending fail at once, before any
// network attempt that would show a toast.
TEST_F(RequestEnvelope, CodesWithoutASkeletonBuildNothing) {
    for (int code : {0, 800000, 800016, 820002, NSTcpPacket::kCustom}) {
        NSTcpPacket p(NSServer::link(), code);
        EXPECT_EQ(p.type(), 0) << code;
        EXPECT_EQ(p.sendDocument(), nullptr) << code;
        EXPECT_FALSE(p.addElement("x", "y"));
        EXPECT_FALSE(p.sendPacketForNone(true));
    }
    EXPECT_TRUE(host.toasts().isEmpty());
}

// Fills in the text, two attributes and both messages, then expects the bytes of a newly made
// query. Anything reset left behind would show as a difference from the golden file.
TEST_F(RequestEnvelope, ResetReadiesAQueryForTheNextTable) {
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kQuery);
    xmlNode* table = p.dataChild("table");
    Xml::setText(table, "caip");
    Xml::setAttr(table, "field", "a,b");
    Xml::setAttr(table, "param1", "1");
    p.setSendMessage("sent");
    p.setReceiveMessage("got");
    p.reset();
    p.serialiseRequest();
    EXPECT_EQ(p.sendBytes(), testutil::fixture("protocol/request_800001_query.xml"));
    EXPECT_TRUE(p.receiveMessage().isNull());
}

// Creating a packet makes the shared client object but opens no socket, hence the descriptor of
// -1. The second packet finds the same object.
TEST_F(RequestEnvelope, FirstRequestCreatesTheSharedConnection) {
    ASSERT_EQ(NSServer::getTcp(), nullptr);
    NSTcpPacket a(NSServer::link(), NSTcpPacket::kDeskState);
    const auto tcp = NSServer::getTcp();
    ASSERT_NE(tcp, nullptr);
    EXPECT_EQ(tcp->sockfd(), -1);
    NSTcpPacket b(NSServer::link(), NSTcpPacket::kDeskState);
    EXPECT_EQ(NSServer::getTcp(), tcp);
}

TEST_F(RequestEnvelope, AddressChoiceFollowsWifiAndTheSetAddresses) {
    struct Case {
        bool wifi;
        const char* ip;
        const char* ip2;
        bool useIP2;
    };
    const Case cases[] = {
        {true, "10.0.0.1", "", false},  {true, "10.0.0.1", "10.0.0.2", false}, {true, "", "10.0.0.2", true},
        {true, "", "", true},           {false, "10.0.0.1", "", false},        {false, "10.0.0.1", "10.0.0.2", true},
        {false, "", "10.0.0.2", true},  {false, "", "", false},
    };
    for (const Case& c : cases) {
        NSServer::setWifiCheck([&] { return c.wifi; });
        NSServer::setIP(c.ip);
        NSServer::setIP2(c.ip2);
        EXPECT_EQ(NSTcpPacket(NSServer::link(), NSTcpPacket::kDeskState).isUseIP2(), c.useIP2)
            << c.wifi << " '" << c.ip << "' '" << c.ip2 << "'";
    }
}

// A reply is an error when the lower-case word error appears anywhere in it, well-formed or not.
// The alert text comes from describe inside data; where that is missing, as in the terror fish
// reply, the alert still appears with an empty middle part.
TEST_F(RequestEnvelope, ErrorRepliesShowTheServerDescription) {
    const NSTcpPacket p(NSServer::link(), NSTcpPacket::kDeskState);
    struct Case {
        const char* reply;
        bool error;
        const char* alert;
    };
    const Case cases[] = {
        {"<quorvin><data><desk>1</desk></data></quorvin>", false, nullptr},
        {"", false, nullptr},
        {"<quorvin><data><describe>桌台已结账</describe><code>error</code></data></quorvin>", true,
         "提示|桌台已结账|确定"},
        // A good reply that happens to hold the word counts as an error.
        {"<quorvin><data><row name=\"terror fish\"/></data></quorvin>", true, "提示||确定"},
        {"error <not xml", true, "提示||确定"},
        {"<quorvin><describe>outside data</describe><data>error</data></quorvin>", true, "提示||确定"},
        {"<quorvin><data>ERROR</data></quorvin>", false, nullptr},
    };
    for (const Case& c : cases) {
        // Clears the alerts of the case before, so each comparison sees only its own.
        host.clear();
        EXPECT_EQ(p.messageIsError(QString::fromUtf8(c.reply)), c.error) << c.reply;
        EXPECT_EQ(host.alerts(), c.alert ? QStringList{QString::fromUtf8(c.alert)} : QStringList()) << c.reply;
    }
}

// Pins the exact text, application version first and build number after it, so a change to either
// has to be made here too.
TEST(ClientVersion, NamesTheApplicationVersionAndTheBuild) {
    EXPECT_EQ(NSTcpPacket::clientVersion(), QString::fromUtf8("1.0版1310281026"));
}

} // namespace
