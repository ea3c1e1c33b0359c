// The terminal's own protocol code against the real server: its request
// skeletons are the ones this folder's tablet client sends, and its exchange
// takes the server's replies (good ones as good, refusals as errors).
#include "DbPeek.h"
#include "NSServer.h"
#include "NSTcpPacket.h"
#include "ServerSuite.h"
#include "TestSupport.h"
#include "WireClient.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(ProjectSkeletons, TabletClientBuildsTheTerminalsRequestSkeletons) {
    const QDir golden(QStringLiteral(ORVEX_PROTOCOL_FIXTURES));
    const QStringList files = golden.entryList({QStringLiteral("request_8*.xml")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 15);
    for (const QString& f : files) {
        const int type = f.section(u'_', 1, 1).toInt();
        if (type == NSTcpPacket::kCustom) continue; // named commands carry their own name
        const QByteArray expected = testutil::readFile(golden.filePath(f));
        EXPECT_EQ(WireRequest::typed(type).bytes(), expected) << qPrintable(f);
        EXPECT_EQ(NSTcpPacket::serialise(NSTcpPacket::createDocument(NSServer::link().settings(), type).get()), expected) << qPrintable(f);
    }
    EXPECT_EQ(WireRequest::custom(QStringLiteral("call"), QString(), QString()).bytes(),
              testutil::readFile(golden.filePath(QStringLiteral("request_800005_call.xml"))));
}

class ProjectExchange : public ServerSuite<StateTest> {
protected:
    void SetUp() override {
        StateTest::SetUp();
        NSServer::setWifiCheck([] { return true; });
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        NSServer::setPort(server->port());
    }
};

TEST_F(ProjectExchange, ExchangeTakesTheServersRepliesAndRefusals) {
    NSTcpPacket states(NSServer::link(), NSTcpPacket::kDeskState);
    Xml::setText(states.dataChild("deskid"), QStringLiteral("0"));
    ASSERT_TRUE(states.sendPacketForNone(true));
    EXPECT_TRUE(states.receiveMessage().contains(QStringLiteral("<desk f1=\"A01\" f2=\"1\"")));

    NSTcpPacket detail(NSServer::link(), QStringLiteral("deskdetail"), QString(), QString());
    Xml::setText(detail.dataChild("deskid"), QStringLiteral("V01"));
    ASSERT_TRUE(detail.sendPacketForNone(true));
    EXPECT_TRUE(detail.receiveMessage().contains(QStringLiteral("bill=\"Y0001\"")));

    // A change from a tablet nobody logged in on: the server's message in the alert.
    NSTcpPacket open(NSServer::link(), NSTcpPacket::kOpenDesk);
    xmlNode* desk = open.dataChild("desk");
    Xml::setText(Xml::child(desk, "deskid"), QStringLiteral("A03"));
    Xml::setText(Xml::child(desk, "waiterid"), QStringLiteral("1001"));
    EXPECT_FALSE(open.sendPacketForNone(true));
    ASSERT_EQ(host.alerts().size(), 1);
    EXPECT_TRUE(host.alerts()[0].contains(QStringLiteral("请先登录"))) << qPrintable(host.alerts()[0]);
    EXPECT_EQ(dbValue(server->dbPath(), QStringLiteral("SELECT IFNULL(bill_id, 'free') FROM desk WHERE id = 'A03'")),
              QStringLiteral("free"));
}
