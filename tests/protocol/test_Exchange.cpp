// The exchange against a scripted restaurant server on 127.0.0.1.
#include "NSServer.h"
#include "NSTcpNet.h"
#include "NSTcpPacket.h"
#include "ProtocolTestData.h"
#include "ScriptedPeer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Wraps a body in the reply envelope. Nothing follows the closing tag, not even a newline, so on a
// connection that stays open the client has to find the end of the reply by that tag.
QByteArray replyWith(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin><data>" + body + "</data></quorvin>";
}

qint64 msSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Points the exchange at a peer on 127.0.0.1. The Wi-Fi check is forced to true, so a set primary
// address is the one tried first, whatever network the machine has.
class Exchange : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        NSServer::setWifiCheck([] { return true; });
        NSServer::setIP(QStringLiteral("127.0.0.1"));
    }
    void TearDown() override {
        // Every path through an exchange leaves the busy indicator as it found it.
        EXPECT_EQ(host.waitLogoShown(), host.waitLogoReleased());
        StateTest::TearDown();
    }
    void usePeer(const ScriptedPeer& peer) { NSServer::setPort(peer.port()); }
};

// One byte at a time splits every Chinese character, three bytes each in UTF-8, across several
// reads. The text comes back intact only if it is decoded from the collected bytes and not piece
// by piece.
TEST_F(Exchange, ReplyInOneBytePiecesComesBackWhole) {
    const QByteArray answer = replyWith("<desk name=\"雅间一\">1</desk><describe>好</describe>");
    ScriptedPeer peer([&](PeerConnection& c) {
        if (!c.readRequest().isEmpty()) c.sendInPieces(answer, 1, 200);
    });
    usePeer(peer);
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kDeskState);
    ASSERT_TRUE(p.sendPacketForNone(true));
    EXPECT_EQ(p.receiveMessage(), QString::fromUtf8(answer));
    ASSERT_EQ(peer.requests().size(), 1);
    // The peer's copy runs through the closing tag and its newline, so this also shows that
    // nothing was added or lost on the wire.
    EXPECT_EQ(peer.requests()[0], p.sendBytes());
    EXPECT_TRUE(host.toasts().isEmpty());
    EXPECT_TRUE(host.alerts().isEmpty());
    EXPECT_GE(host.waitLogoShown(), 1);
    EXPECT_EQ(NSServer::getTcp()->sockfd(), -1); // short mode closes
}

// The time-out is one second. The peer takes the request and stays quiet for up to ten, so the
// client is the side that ends the wait.
TEST_F(Exchange, SilentPeerMakesTheReadGiveUpAfterTheTimeOutWithoutResending) {
    NSServer::setOutTime(1);
    ScriptedPeer peer([](PeerConnection& c) {
        if (!c.readRequest().isEmpty()) c.waitForClose(10000);
    });
    usePeer(peer);
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kDeskState);
    const auto start = Clock::now();
    EXPECT_FALSE(p.sendPacketForNone(true));
    // The bound sits 100 ms below the time-out to allow for timer rounding. There is no upper
    // bound, since a loaded machine may take longer.
    EXPECT_GE(msSince(start), 900);
    peer.waitFinished(1); // a busy machine may run the peer late
    // A second request or connection here would mean the order was sent again although the server
    // may already have acted on it.
    EXPECT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(peer.connections(), 1);
    EXPECT_TRUE(p.receiveMessage().isNull());
    EXPECT_TRUE(host.toasts().isEmpty());
}

// The script returns after half a reply and the peer then closes the socket. The client sees the
// end of the stream and must fail there instead of waiting for the rest.
TEST_F(Exchange, PeerClosingBeforeTheEndTagFailsTheExchangeAtOnce) {
    ScriptedPeer peer([](PeerConnection& c) {
        if (!c.readRequest().isEmpty()) c.send("<?xml version=\"1.0\"?>\n<quorvin><data>half");
    });
    usePeer(peer);
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kDeskState);
    const auto start = Clock::now();
    EXPECT_FALSE(p.sendPacketForNone(true));
    EXPECT_LT(msSince(start), 20000); // not the 30 s of silence
    EXPECT_EQ(peer.requests().size(), 1);
    EXPECT_TRUE(host.toasts().isEmpty());
    EXPECT_TRUE(host.alerts().isEmpty());
}

// The alert takes its middle part from the reply's describe element. The exchange reports failure,
// yet the reply stays readable in receiveMessage, and an error answer does not cause a second
// send.
TEST_F(Exchange, ErrorReplyShowsOneAlertAndIsSentOnce) {
    const QByteArray answer = replyWith("<code>error</code><describe>此桌台已结账</describe>");
    ScriptedPeer peer(ScriptedPeer::answering(answer));
    usePeer(peer);
    NSTcpPacket p(NSServer::link(), QStringLiteral("print"), QString(), QString());
    EXPECT_FALSE(p.sendPacketForNone(true));
    EXPECT_EQ(host.alerts(), QStringList{QString::fromUtf8("提示|此桌台已结账|确定")});
    EXPECT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(p.receiveMessage(), QString::fromUtf8(answer));
}

// With no reply wanted, success means only that the request was written. The peer may not have
// read it yet, so the test waits for it to finish before counting requests.
TEST_F(Exchange, NoReplyWantedSucceedsOnceWritten) {
    ScriptedPeer peer([](PeerConnection& c) { c.readRequest(); });
    usePeer(peer);
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kDeskState);
    EXPECT_TRUE(p.sendPacketForNone(false));
    EXPECT_TRUE(p.receiveMessage().isNull());
    ASSERT_TRUE(peer.waitFinished(1));
    EXPECT_EQ(peer.requests().size(), 1);
}

// The packet starts on the primary address and switches during the exchange. The refused first
// connect stays silent: a toast is due only when no address works.
TEST_F(Exchange, PrimaryDownAndSecondaryUpUsesTheSecondary) {
    ScriptedPeer peer(ScriptedPeer::answering(replyWith("<ok/>")));
    usePeer(peer);
    // Another loopback address, where nothing listens on the peer's port.
    NSServer::setIP(QStringLiteral("127.0.0.2"));
    NSServer::setIP2(QStringLiteral("127.0.0.1"));
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kDeskState);
    ASSERT_FALSE(p.isUseIP2());
    EXPECT_TRUE(p.sendPacketForNone(true));
    EXPECT_TRUE(p.isUseIP2());
    EXPECT_TRUE(host.toasts().isEmpty());
    EXPECT_EQ(peer.requests().size(), 1);
}

// Neither address has a listener on this port, so the exchange ends without a connection. The two
// toasts do not stand for the two addresses: the demo test below gets the same two with no address
// set.
TEST_F(Exchange, BothAddressesDownShowTheToastOncePerAttempt) {
    NSServer::setPort(ScriptedPeer::closedPort());
    NSServer::setIP2(QStringLiteral("127.0.0.2"));
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kDeskState);
    EXPECT_FALSE(p.sendPacketForNone(true));
    EXPECT_EQ(host.toasts(), QStringList({protodata::kNetworkFailed, protodata::kNetworkFailed}));
    EXPECT_TRUE(host.alerts().isEmpty());
    EXPECT_EQ(NSServer::getTcp()->sockfd(), -1);
}

// Three packets share one connection, and allclose then sends a disconnect request before closing.
// The script tells that request by its command name, which travels in plain text, and waits for
// the terminal to hang up.
TEST_F(Exchange, LongModeKeepsOneConnectionAndEndsWithDisconnect) {
    NSServer::setIsLongSocket(true);
    // Declared before the peer, whose destructor joins the thread that writes it. The test reads
    // it only after waitFinished has seen that thread finish the connection.
    bool sawBye = false;
    ScriptedPeer peer([&](PeerConnection& c) {
        for (QByteArray r = c.readRequest(); !r.isEmpty(); r = c.readRequest()) {
            if (r.contains("cmd=\"disconnect\"")) {
                sawBye = c.waitForClose();
                return;
            }
            // The request just read is already recorded, so the first answer carries 1, the second
            // 2 and the third 3, matching i in the loop below.
            c.send(replyWith("<n>" + QByteArray::number(peer.requests().size()) + "</n>"));
        }
    });
    usePeer(peer);
    for (int i = 1; i <= 3; ++i) {
        NSTcpPacket p(NSServer::link(), NSTcpPacket::kDeskState);
        ASSERT_TRUE(p.sendPacketForNone(true)) << i;
        EXPECT_TRUE(p.receiveMessage().contains(QStringLiteral("<n>%1</n>").arg(i)));
        EXPECT_GE(NSServer::getTcp()->sockfd(), 0);
    }
    NSServer::getTcp()->allclose();
    EXPECT_EQ(NSServer::getTcp()->sockfd(), -1);
    ASSERT_TRUE(peer.waitFinished(1));
    EXPECT_TRUE(sawBye);
    EXPECT_EQ(peer.connections(), 1);
    const auto requests = peer.requests();
    // Three state requests and the disconnect.
    ASSERT_EQ(requests.size(), 4);
    for (const QByteArray& r : requests) EXPECT_TRUE(r.contains("dnt=\"0\""));
    // The golden file was made in short mode, where dnt is 1. Long mode differs from it only in
    // that attribute.
    EXPECT_EQ(requests[3], testutil::fixture("protocol/request_800011_disconnect.xml").replace("dnt=\"1\"", "dnt=\"0\""));
}

// The peer answers once and hangs up, so the client is left holding a dead connection. It has to
// notice this and open a new one for the second request.
TEST_F(Exchange, LongModeReconnectsWhenTheServerHasClosed) {
    NSServer::setIsLongSocket(true);
    ScriptedPeer peer([](PeerConnection& c) {
        if (!c.readRequest().isEmpty()) c.send(replyWith("<ok/>"));
    });
    usePeer(peer);
    ASSERT_TRUE(NSTcpPacket(NSServer::link(), NSTcpPacket::kDeskState).sendPacketForNone(true));
    // Without this wait the second request could go out before the peer's close, and the test
    // would no longer cover a connection already dead.
    ASSERT_TRUE(peer.waitFinished(1));
    NSTcpPacket second(NSServer::link(), NSTcpPacket::kDeskState);
    EXPECT_TRUE(second.sendPacketForNone(true));
    EXPECT_EQ(peer.connections(), 2);
    EXPECT_EQ(peer.requests().size(), 2);
}

// A request of over 4 MiB meets a peer with a small receive buffer that starts reading late, so a
// single write cannot be relied on to take it all. The client has to carry on from where each
// partial write stopped.
TEST_F(Exchange, LargeRequestIsWrittenWhole) {
    QByteArray got;
    ScriptedPeer peer(
        [&](PeerConnection& c) {
            ::usleep(100 * 1000); // let the terminal's buffers fill first
            // Set before the reply is sent, so once the exchange has succeeded the whole request
            // is here to compare.
            got = c.readRequest(10000);
            c.send(replyWith("<ok/>"));
        },
        4096);
    usePeer(peer);
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kAddDish);
    p.addElement("remark", QString(4 << 20, QLatin1Char('x')) + QString::fromUtf8("尾"));
    ASSERT_TRUE(p.sendPacketForNone(true));
    EXPECT_EQ(got.size(), p.sendBytes().size());
    // The request's number follows the remark.
    EXPECT_TRUE(got.contains(QByteArray("尾</remark>")));
    EXPECT_TRUE(got.endsWith(QByteArray("</data></quorvin>\n")));
}

// With no address set, an empty company number, 0 and 1 all fall back to the default host. Number
// 2 does not: it fails with the toasts and the peer's connection count stays at 3.
TEST_F(Exchange, DemoConfigurationConnectsToTheDefaultHost) {
    ScriptedPeer peer(ScriptedPeer::answering(replyWith("<ok/>")));
    usePeer(peer);
    NSServer::setIP(QString());
    NSServer::setDefaultHost(QStringLiteral("127.0.0.1"));
    for (const char* company : {"", "0", "1"}) {
        NSServer::setJtNO(QString::fromLatin1(company));
        EXPECT_TRUE(NSTcpPacket(NSServer::link(), NSTcpPacket::kDeskState).sendPacketForNone(true)) << company;
    }
    EXPECT_EQ(peer.requests().size(), 3);

    // A company of its own has no demo server.
    NSServer::setJtNO(QStringLiteral("2"));
    EXPECT_FALSE(NSTcpPacket(NSServer::link(), NSTcpPacket::kDeskState).sendPacketForNone(true));
    EXPECT_EQ(host.toasts(), QStringList({protodata::kNetworkFailed, protodata::kNetworkFailed}));
    EXPECT_EQ(peer.connections(), 3);
}

// Runs the work on a thread of its own, as the program's root controller does.
class WorkerHost : public FakeScreenHost {
public:
    void runExchange(const std::function<void()>& work) override {
        // Tries a second exchange from inside the first, before its work has started. The first
        // must already be marked as running here, or this one would be let through.
        nestedResult = NSTcpPacket(NSServer::link(), NSTcpPacket::kDeskState).sendPacketForNone(true);
        std::thread t(work);
        t.join();
    }
    bool nestedResult = true;
};

// The single request at the peer shows that the refused exchange sent nothing. The busy indicator
// is compared on the worker, because TearDown looks only at the usual host.
TEST_F(Exchange, RunsThroughTheScreensOneExchangeAtATime) {
    WorkerHost worker;
    NSServer::setRootController(&worker);
    ScriptedPeer peer(ScriptedPeer::answering(replyWith("<code>error</code><describe>满</describe>")));
    usePeer(peer);
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kDeskState);
    EXPECT_FALSE(p.sendPacketForNone(true));
    EXPECT_FALSE(worker.nestedResult); // refused while the first one ran
    EXPECT_EQ(peer.requests().size(), 1);
    EXPECT_EQ(worker.alerts(), QStringList{QString::fromUtf8("提示|满|确定")});
    EXPECT_EQ(worker.waitLogoShown(), worker.waitLogoReleased());
    EXPECT_FALSE(NSTcpPacket::isExchangeRunning());
    // The worker is a local object, so the usual host goes back in before it is destroyed.
    NSServer::setRootController(&host);
}

// Covers a failing and a succeeding exchange with no screen to report to. The first would normally
// show toasts; the usual host must have seen nothing from either.
TEST_F(Exchange, WithoutRootControllerRunsInlineAndShowsNothing) {
    NSServer::setRootController(nullptr);
    NSServer::setPort(ScriptedPeer::closedPort());
    EXPECT_FALSE(NSTcpPacket(NSServer::link(), NSTcpPacket::kDeskState).sendPacketForNone(true));
    ScriptedPeer peer(ScriptedPeer::answering(replyWith("<ok/>")));
    usePeer(peer);
    EXPECT_TRUE(NSTcpPacket(NSServer::link(), NSTcpPacket::kDeskState).sendPacketForNone(true));
    EXPECT_EQ(host.waitLogoShown() + host.toasts().size(), 0);
}

// A new descriptor takes the lowest free number, so closing standard input makes the connection
// descriptor 0. Code that tests for a connection with "greater than 0" would fail here.
TEST_F(Exchange, DescriptorZeroIsAConnectionLikeAnyOther) {
    ScriptedPeer peer(ScriptedPeer::answering(replyWith("<ok/>")));
    usePeer(peer);
    // One exchange first, so that whatever the exchange opens once (its
    // thread's wake-up descriptor, files read on first use) is open before
    // descriptor 0 is freed: then only the connection can take it.
    ASSERT_TRUE(NSTcpPacket(NSServer::link(), NSTcpPacket::kDeskState).sendPacketForNone(true));
    NSServer::setIsLongSocket(true);
    NSTcpPacket p(NSServer::link(), NSTcpPacket::kDeskState);
    const int savedStdin = ::dup(0);
    ::close(0);
    // Results are kept in variables and checked only after standard input is restored, so a failed
    // check cannot leave descriptor 0 closed for later tests.
    const bool first = p.sendPacketForNone(true);
    const int fd = NSServer::getTcp()->sockfd();
    const bool second = NSTcpPacket(NSServer::link(), NSTcpPacket::kDeskState).sendPacketForNone(true);
    // Has to come before dup2, which would otherwise close the live connection by taking over its
    // descriptor.
    NSServer::getTcp()->allclose();
    ::dup2(savedStdin, 0);
    ::close(savedStdin);
    EXPECT_TRUE(first);
    EXPECT_EQ(fd, 0);
    EXPECT_TRUE(second);
    // One connection for the short exchange at the start and one shared by the two long ones.
    EXPECT_EQ(peer.connections(), 2) << "the long connection is kept for the second request";
}

} // namespace
