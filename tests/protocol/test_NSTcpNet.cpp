// The TCP client on its own: counted reads, opening rules, the Wi-Fi test.
#include "NSServer.h"
#include "NSTcpNet.h"
#include "ScriptedPeer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <poll.h>

namespace {

class TcpClient : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        NSServer::setIP(QStringLiteral("127.0.0.1"));
    }
};

// The 15 bytes arrive as 0123, 4567, 89EX and TRA, so the tenth wanted byte falls in the middle of
// the third piece. The bytes after it must be left for the next read.
TEST_F(TcpClient, CountedReadKeepsExactlyTheExpectedBytes) {
    ScriptedPeer peer([](PeerConnection& c) {
        c.readRequest();
        c.sendInPieces(QByteArray("0123456789EXTRA"), 4, 500);
        c.waitForClose();
    });
    NSTcpNet tcp(NSServer::link());
    ASSERT_TRUE(tcp.openWithIp("127.0.0.1", peer.port()));
    // Ten bytes for each tag and one for the newline. The peer's readRequest looks only for the
    // closing tag and newline, so this is the shortest text these tests need to send.
    ASSERT_EQ(tcp.writeNSString("<quorvin/></quorvin>\n"), 21);
    // A count of zero gives an empty array, not the nullopt of a failed read, and takes nothing
    // from the stream.
    EXPECT_EQ(tcp.readPic(0), QByteArray());
    // Read into memory given for it, whatever it held.
    QByteArray into(100, 'z');
    const char* memory = into.constData();
    const std::optional<QByteArray> got = tcp.readPic(10, std::move(into));
    EXPECT_EQ(got, QByteArray("0123456789"));
    // The same address shows that the given memory was filled in place and not replaced by a new
    // allocation.
    EXPECT_EQ(got ? got->constData() : nullptr, memory);
    EXPECT_EQ(tcp.readPic(5), QByteArray("EXTRA"));
    tcp.closeForBreak();
}

// The peer sends far less than the 100000 bytes asked for and keeps the connection open, so
// neither the count nor a close ends the read. The client has to recognise the complete reply and
// return it as the bytes.
TEST_F(TcpClient, ARefusalInsteadOfTheFileEndsTheCountedReadOnAConnectionKeptOpen) {
    const QByteArray refusal = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin><data><result>error</result>"
                               "<describe>no such file</describe></data></quorvin>\n";
    ScriptedPeer peer([&](PeerConnection& c) {
        c.readRequest();
        c.sendInPieces(refusal, 40, 500);
        c.waitForClose();
    });
    // Waiting out the silence would fail the read instead (the pieces come
    // far sooner, however busy the machine).
    NSServer::setOutTime(20);
    NSTcpNet tcp(NSServer::link());
    ASSERT_TRUE(tcp.openWithIp("127.0.0.1", peer.port()));
    tcp.writeNSString("<quorvin/></quorvin>\n");
    EXPECT_EQ(tcp.readPic(100000), refusal);
    tcp.closeForBreak();
}

// Each answer leaves EXTRA unread after the ten wanted bytes. Were the connection used again, the
// second round would read EXTRA01234, so openWithIp must drop it and connect anew, which makes two
// connections for two rounds.
TEST_F(TcpClient, AKeptConnectionHoldingBytesOfALongerFileIsNotUsedAgain) {
    // The file grew after it was listed: more comes than was asked for.
    ScriptedPeer peer([](PeerConnection& c) {
        while (!c.readRequest().isEmpty()) c.send("0123456789EXTRA");
    });
    NSTcpNet tcp(NSServer::link());
    tcp.setKeepsOpen(true);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(tcp.openWithIp("127.0.0.1", peer.port()));
        tcp.writeNSString("<quorvin/></quorvin>\n");
        EXPECT_EQ(tcp.readPic(10), QByteArray("0123456789")) << round;
        tcp.close();
        // The leftover is there before the next request is made.
        pollfd p{tcp.sockfd(), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 5000), 1);
    }
    EXPECT_EQ(peer.connections(), 2);
    tcp.closeForBreak();
}

// The peer closes after 5 of 1000 bytes. A partial file is not handed over: the result is nullopt
// and the connection is dropped.
TEST_F(TcpClient, CountedReadOfAShortFileGivesNothing) {
    ScriptedPeer peer([](PeerConnection& c) {
        c.readRequest();
        c.send("short");
    });
    NSTcpNet tcp(NSServer::link());
    ASSERT_TRUE(tcp.openWithIp("127.0.0.1", peer.port()));
    tcp.writeNSString("<quorvin/></quorvin>\n");
    EXPECT_EQ(tcp.readPic(1000), std::nullopt);
    EXPECT_EQ(tcp.sockfd(), -1);
    EXPECT_EQ(host.waitLogoShown(), host.waitLogoReleased());
}

// The bytes FF and FE cannot occur in UTF-8, so the reply has its closing tag but does not become
// text. The one-second time-out bounds the wait.
TEST_F(TcpClient, ReplyThatNeverDecodesIsGivenUp) {
    NSServer::setOutTime(1);
    ScriptedPeer peer([](PeerConnection& c) {
        c.readRequest();
        c.send("<quorvin>\xff\xfe</quorvin>");
        c.waitForClose();
    });
    NSTcpNet tcp(NSServer::link());
    ASSERT_TRUE(tcp.openWithIp("127.0.0.1", peer.port()));
    tcp.writeNSString("<quorvin/></quorvin>\n");
    EXPECT_TRUE(tcp.readNSString().isNull());
    EXPECT_EQ(tcp.sockfd(), -1);
}

// The peer does answer, but with a time-out of zero the read still returns a null string.
TEST_F(TcpClient, ZeroTimeOutGivesUpBeforeReading) {
    NSServer::setOutTime(0);
    ScriptedPeer peer([](PeerConnection& c) {
        c.readRequest();
        c.send("<quorvin/>");
        c.waitForClose();
    });
    NSTcpNet tcp(NSServer::link());
    ASSERT_TRUE(tcp.openWithIp("127.0.0.1", peer.port()));
    tcp.writeNSString("<quorvin/></quorvin>\n");
    EXPECT_TRUE(tcp.readNSString().isNull());
}

// In long mode close() keeps the connection, and an open with usable arguments takes it up again.
// An empty address or a port outside the range up to 65535 fails and also closes what was held.
TEST_F(TcpClient, BadArgumentsDropAHeldConnection) {
    ScriptedPeer peer([](PeerConnection& c) { c.waitForClose(); });
    NSServer::setIsLongSocket(true);
    NSTcpNet tcp(NSServer::link());
    ASSERT_TRUE(tcp.openWithIp("127.0.0.1", peer.port()));
    tcp.close();
    const int held = tcp.sockfd();
    ASSERT_GE(held, 0);
    // A healthy connection is reused whatever address is asked for.
    EXPECT_TRUE(tcp.openWithIp("127.0.0.2", peer.port()));
    EXPECT_EQ(tcp.sockfd(), held);
    tcp.close();
    const std::pair<QString, int> bad[] = {{"", peer.port()}, {"127.0.0.1", -1}, {"127.0.0.1", 70000}};
    for (const auto& [ip, port] : bad) {
        // Opens a good connection first in each round, so that there is one for the bad call to
        // drop.
        ASSERT_TRUE(tcp.openWithIp("127.0.0.1", peer.port()));
        EXPECT_FALSE(tcp.openWithIp(ip, port));
        EXPECT_EQ(tcp.sockfd(), -1);
    }
    EXPECT_EQ(host.waitLogoShown(), host.waitLogoReleased());
}

// After a refused connect, writing gives -1 and reading gives a null string, so callers can go on
// to either without a connection.
TEST_F(TcpClient, RefusedConnectFails) {
    NSTcpNet tcp(NSServer::link());
    EXPECT_FALSE(tcp.openWithIp("127.0.0.1", ScriptedPeer::closedPort()));
    EXPECT_EQ(tcp.sockfd(), -1);
    EXPECT_EQ(tcp.writeNSString("x"), -1);
    EXPECT_TRUE(tcp.readNSString().isNull());
    tcp.allclose(); // nothing held: nothing sent
    EXPECT_EQ(host.waitLogoShown(), host.waitLogoReleased());
}

// An address in dotted form comes back unchanged, and an empty name gives a null string.
TEST(HostLookup, GivesTheFirstIPv4Address) {
    EXPECT_TRUE(NSTcpNet::getIpAddressForHost("").isNull());
    EXPECT_EQ(NSTcpNet::getIpAddressForHost("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(NSTcpNet::getIpAddressForHost("localhost"), "127.0.0.1");
}

// Runs without the fixture, so it resets the shared state itself before and after. The interface
// list is split at commas, with a space allowed after them, and an injected check takes precedence
// over it.
TEST(WifiTest, LoopbackNeverCountsAndTheInjectedCheckDecides) {
    NSServer::resetState();
    EXPECT_FALSE(NSTcpNet::hasUpIPv4Interface({"lo"}));
    EXPECT_FALSE(NSTcpNet::hasUpIPv4Interface({"no-such-interface"}));
    NSServer::setWifiInterfaces("lo, no-such-interface");
    EXPECT_FALSE(NSServer::isWifiConnection());
    NSServer::setWifiCheck([] { return true; });
    EXPECT_TRUE(NSServer::isWifiConnection());
    NSServer::setWifiCheck([] { return false; });
    EXPECT_FALSE(NSServer::isWifiConnection());
    NSServer::resetState();
}

} // namespace
