// The screen notice reaches a UDP socket of the test as its exact bytes.
#include "NSServer.h"
#include "TestSupport.h"
#include "UdpReceiver.h"
#include "UdpSender.h"


// Points NSServer at a UDP socket owned by the test and compares the datagrams sent by sendTV byte
// for byte. A notice has the form "<screen:desk:detail>", with its text in GB18030. Because
// sending reports nothing back, the tests show that nothing was sent by letting a receive time
// out. The last test skips the fixture and calls UdpSender directly.
class ScreenNotice : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        ASSERT_GT(udp.port(), 0);
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        NSServer::setPort(udp.port());
    }
    // A member, so each test gets a new socket and sees no datagrams left over from the one
    // before.
    UdpReceiver udp;
};

TEST_F(ScreenNotice, SendsOneDatagramOfTheExactText) {
    NSServer::sendTV(QStringLiteral("dishlistdlg"), QStringLiteral("A12"), QString());
    const auto got = udp.receive();
    ASSERT_TRUE(got);
    // 11 characters of screen name, 3 of table id, two colons and two brackets make 18.
    EXPECT_EQ(got->size(), 18);
    EXPECT_EQ(*got, QByteArray("<dishlistdlg:A12:>"));
    EXPECT_FALSE(udp.receive(200)) << "one datagram per notice";
}

TEST_F(ScreenNotice, CarriesTheDetailInGb18030) {
    struct Case {
        const char* screen;
        const char* desk;
        const char* detail; // UTF-8
        QByteArray expected;
    };
    // The Chinese cases spell out their bytes: three characters of two bytes each in the first,
    // one character of four bytes in the second. An empty detail still keeps its colon.
    const Case cases[] = {
        {"caipdlg", "A12", "101", QByteArray("<caipdlg:A12:101>")},
        {"leib", "V01", "1010", QByteArray("<leib:V01:1010>")},
        // A form name in Chinese, including a character outside the two-byte range.
        {"goform", "A12", "宴会厅", QByteArray::fromHex("3c676f666f726d3a4131323a") + QByteArray::fromHex("d1e7bbe1ccfc3e")},
        {"goform", "包间1", "\xF0\xA0\x80\x80",
         QByteArray("<goform:") + QByteArray::fromHex("b0fcbce4") + "1:" + QByteArray::fromHex("95328236") + ">"},
        {"selectcaipdlg", "A12", "", QByteArray("<selectcaipdlg:A12:>")},
    };
    for (const Case& c : cases) {
        NSServer::sendTV(QString::fromUtf8(c.screen), QString::fromUtf8(c.desk), QString::fromUtf8(c.detail));
        const auto got = udp.receive();
        ASSERT_TRUE(got) << c.screen;
        // Compared as hex, so that a mismatch in non-ASCII bytes stays readable.
        EXPECT_EQ(got->toHex(), c.expected.toHex()) << c.screen << " " << c.detail;
    }
}

TEST_F(ScreenNotice, SendsNothingForAnOfflineTableOrWithoutAnAddress) {
    NSServer::sendTV(QStringLiteral("dishlistdlg"), QStringLiteral(""), QStringLiteral("x"));
    // A null table id counts like the empty one above it. The third notice has a table but no
    // address.
    NSServer::sendTV(QStringLiteral("caipdlg"), QString(), QStringLiteral("101"));
    NSServer::setIP(QStringLiteral(""));
    NSServer::sendTV(QStringLiteral("caipdlg"), QStringLiteral("A12"), QStringLiteral("101"));
    // One wait covers all three calls; a datagram from whichever of them would end it early.
    EXPECT_FALSE(udp.receive(300));
    EXPECT_TRUE(host.alerts().isEmpty());
    EXPECT_TRUE(host.toasts().isEmpty());
}

TEST_F(ScreenNotice, FailuresAreSilent) {
    // An address that does not resolve and one where nobody listens.
    NSServer::setIP(QStringLiteral("no-such-host.invalid"));
    NSServer::sendTV(QStringLiteral("caipdlg"), QStringLiteral("A12"), QStringLiteral("101"));
    NSServer::setIP(QStringLiteral("127.0.0.1"));
    // The loopback address is valid again here, so this second failure lies in the port alone.
    NSServer::setPort(1);
    NSServer::sendTV(QStringLiteral("caipdlg"), QStringLiteral("A12"), QStringLiteral("101"));
    EXPECT_TRUE(host.alerts().isEmpty());
    EXPECT_TRUE(host.toasts().isEmpty());
}

TEST_F(ScreenNotice, ResolvesAHostName) {
    NSServer::setIP(QStringLiteral("localhost"));
    // The detail is left out, and the notice still ends with an empty last field.
    NSServer::sendTV(QStringLiteral("nextpage"), QStringLiteral("T01"));
    // A longer wait than elsewhere, as the name has to be resolved before anything is sent.
    const auto got = udp.receive(5000);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, QByteArray("<nextpage:T01:>"));
}

TEST(UdpSender, RefusesWhatCannotBeAnAddress) {
    UdpReceiver udp;
    UdpSender::sendDatagram(QStringLiteral("127.0.0.1"), 0, "x");
    // Out of range by 2^16 either way: cut to 16 bits they would name the receiver.
    UdpSender::sendDatagram(QStringLiteral("127.0.0.1"), udp.port() + 65536, "x");
    // With a receiver on 50000 this passes -15536, and the call before it 115536; both are 50000
    // in their low 16 bits.
    UdpSender::sendDatagram(QStringLiteral("127.0.0.1"), udp.port() - 65536, "x");
    // Address and port are right this time; it is the empty payload that must not go out.
    UdpSender::sendDatagram(QStringLiteral("127.0.0.1"), udp.port(), QByteArray());
    EXPECT_FALSE(udp.receive(200));
}
