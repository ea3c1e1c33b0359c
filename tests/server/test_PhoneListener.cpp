/*
 * Drives a running NSIphoneLoadServer over real sockets on loopback addresses. A test writes order
 * files into the data folder, sets the time limit, peer check or addresses it needs, and then
 * starts the listener, which takes a free port. ask() sends one request, ends its sending side and
 * collects the reply until the listener closes; that reply is compared byte for byte with the file
 * or an error document, and the host's toasts show which files were sent. Other tests call the
 * address and reply functions directly, and the last one checks the guard that keeps test programs
 * off certain ports and addresses.
 */
#include "NSIphoneLoadServer.h"
#include "TestSupport.h"

#include <QDir>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using Clock = std::chrono::steady_clock;

uint32_t ip(const char* dotted) {
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return ntohl(a.s_addr);
}

// Returns a connected socket that the caller must close, or -1 with nothing left open.
int connectTo(int port, int receiveBuffer = 0, uint32_t address = INADDR_LOOPBACK) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The buffer size has to be set before connecting, because TCP settles the scale of its
    // receive window during the handshake.
    if (fd >= 0 && receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(address);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

// Everything until the listener closes; `closed` tells whether it did in time.
QByteArray readToEnd(int fd, int timeoutMs, bool* closed = nullptr) {
    QByteArray got;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    if (closed) *closed = false;
    for (;;) {
        // The time left is worked out anew on each turn, so a peer that sends a little at a time
        // cannot stretch the limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return got;
        pollfd p{fd, POLLIN, 0};
        // A timeout or a failed poll returns what has come so far and leaves closed at false.
        if (::poll(&p, 1, int(left)) <= 0) return got;
        char buf[65536];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // Zero is an orderly close and a negative result an error such as a reset; both count as
        // the connection having ended.
        if (n <= 0) {
            if (closed) *closed = true;
            return got;
        }
        got.append(buf, n);
    }
}

// One whole exchange. Ending the sending side tells the listener that no more of the request will
// come, while the reply can still be read; with an empty request that end is all it sees.
QByteArray ask(int port, const QByteArray& request, uint32_t address = INADDR_LOOPBACK) {
    const int fd = connectTo(port, 0, address);
    // A text of its own, so that a refused connection is not taken for an empty reply, which some
    // tests expect.
    if (fd < 0) return "<no connection>";
    if (!request.isEmpty()) ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    const QByteArray reply = readToEnd(fd, 10000);
    ::close(fd);
    return reply;
}

// Spelled out by hand instead of calling errorDocument, so the listener's output is checked
// against fixed bytes.
QByteArray errorDoc(const char* text) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><quorvin UID=\"null\" ack=\"0\" cmd=\"ack\"><data>"
                      "<error>errorflag</error><ackcommand>ipadload</ackcommand><successful>0</successful><code/>"
                      "<describe>") +
           text + "</describe></data></quorvin>";
}

// Holds Chinese text and a final newline, so a reply that was re-encoded or trimmed on its way
// would differ.
const QByteArray kTable12 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin><desk id=\"12\" rens=\"4\" "
                            "waiter=\"王五\"><dish id=\"101\" name=\"宫保鸡丁\" state=\"101\"/></desk></quorvin>\n";

class PhoneListener : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        listener = std::make_unique<NSIphoneLoadServer>();
        listener->setBindAddress("127.0.0.1");
    }
    // The listener goes before the base class clears up, because its thread works with the data
    // folder and the host that the base class provides.
    void TearDown() override {
        listener.reset();
        StateTest::TearDown();
    }
    int start() {
        // Port 0 lets the system choose a free port, so tests do not collide; listeningPort then
        // tells the real one, or -1 if the listener could not start.
        listener->beginServer(0);
        return listener->listeningPort();
    }
    std::unique_ptr<NSIphoneLoadServer> listener;
};

TEST_F(PhoneListener, ServesTheTableOrderFileByteForByteAndShowsTheToast) {
    ASSERT_TRUE(testutil::writeFile(dataPath() + "/12.ATD", kTable12));
    const int port = start();
    ASSERT_GT(port, 0);
    EXPECT_EQ(ask(port, "<deskid>12</deskid>"), kTable12);
    EXPECT_EQ(host.toasts(), QStringList{"已将桌台信息发送给手机端"});

    char name[32] = {};
    // Read while the listener still runs, since its handle must belong to a live thread. Linux
    // allows 15 characters and an end mark for a thread's name, so "listenServer" fits.
    ASSERT_EQ(pthread_getname_np(listener->th_server().native_handle(), name, sizeof name), 0);
    EXPECT_STREQ(name, "listenServer");
}

TEST_F(PhoneListener, AnswersEachRequestWithTheFileOrTheRightErrorDocument) {
    const QByteArray outdesk = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin><desk id=\"\"/></quorvin>\n";
    const QByteArray empty = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin><desk id=\"7\"/></quorvin>\n";
    ASSERT_TRUE(testutil::writeFile(dataPath() + "/12.ATD", kTable12));
    ASSERT_TRUE(testutil::writeFile(dataPath() + "/OUTDESK.ATD", outdesk));
    ASSERT_TRUE(testutil::writeFile(dataPath() + "/7.ATD", empty));
    // Files a hostile id could try to reach.
    ASSERT_TRUE(testutil::writeFile(docPath() + "/x.ATD", "outside"));
    ASSERT_TRUE(QDir(dataPath()).mkpath("a"));
    ASSERT_TRUE(testutil::writeFile(dataPath() + "/a/b.ATD", "below"));
    ASSERT_TRUE(testutil::writeFile(dataPath() + "/caip.dat", "data file"));
    // The id with the zero character would reach this file if it were cut at the zero.
    ASSERT_TRUE(testutil::writeFile(dataPath() + "/1.ATD", "nul"));

    // Two different answers: this one when a request holds an id but there is no file to send for
    // it, the shorter one when no id can be taken from the request.
    const QByteArray notFound = errorDoc("与ipad同步错误:离线桌台信息不存在");
    const QByteArray syncError = errorDoc("与ipad同步错误");
    // The row with the zero character gives its length, 8 + 1 + 1 + 9 = 19 bytes, because a plain
    // C string would stop at the zero and lose the closing tag.
    const struct {
        const char* what;
        QByteArray request;
        QByteArray reply;
    } cases[] = {
        {"id inside a request document", "<?xml version=\"1.0\"?><quorvin><deskid>12</deskid><x/></quorvin>", kTable12},
        {"offline tables", "<deskid>OUTDESK</deskid>", outdesk},
        {"table without lines", "<deskid>7</deskid>", empty},
        {"no table order file", "<deskid>99</deskid>", notFound},
        {"no opening tag", "deskid 12", syncError},
        {"no closing tag", "<deskid>12", syncError},
        {"closing tag only before the opening one", "</deskid><deskid>12", syncError},
        {"nothing sent", "", syncError},
        {"bare quit", "quit", syncError},
        {"parent folder", "<deskid>../x</deskid>", notFound},
        {"sub folder", "<deskid>a/b</deskid>", notFound},
        {"back slash", "<deskid>a\\b</deskid>", notFound},
        {"dot dot", "<deskid>..</deskid>", notFound},
        {"zero character", QByteArray("<deskid>1\0</deskid>", 19), notFound},
        {"a data file that is no order file", "<deskid>caip.dat</deskid>", notFound},
        {"request that is not UTF-8", "<deskid>\xff\xfe</deskid>", notFound},
    };
    const int port = start();
    ASSERT_GT(port, 0);
    // All requests go to the same listener one after another, so an error reply must also leave it
    // able to serve the next.
    for (const auto& c : cases) EXPECT_EQ(ask(port, c.request), c.reply) << c.what;
    // Only the three files were sent.
    EXPECT_EQ(host.toasts().size(), 3);
}

TEST_F(PhoneListener, AFileThatIsNotUtf8IsAnsweredWithNothing) {
    // The byte c3 opens a two-byte UTF-8 character, but 28 cannot continue one, so the file is not
    // valid UTF-8.
    ASSERT_TRUE(testutil::writeFile(dataPath() + "/5.ATD", "\xc3\x28 broken"));
    const int port = start();
    ASSERT_GT(port, 0);
    // The connection is closed without a byte: not even an error document is sent, and no toast is
    // shown.
    EXPECT_EQ(ask(port, "<deskid>5</deskid>"), QByteArray());
    EXPECT_TRUE(host.toasts().isEmpty());
}

TEST_F(PhoneListener, DropsASilentPeerAfterTheTimeLimitAndServesTheNext) {
    ASSERT_TRUE(testutil::writeFile(dataPath() + "/12.ATD", kTable12));
    // Short enough to keep the test quick; the 5 seconds allowed below leave room for slow
    // machines.
    listener->setIoTimeoutMs(600);
    const int port = start();
    ASSERT_GT(port, 0);
    // Connects first and sends nothing, so the request below comes in while this peer still holds
    // its connection.
    const int silent = connectTo(port);
    ASSERT_GE(silent, 0);
    const auto t0 = Clock::now();
    EXPECT_EQ(ask(port, "<deskid>12</deskid>"), kTable12);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
    EXPECT_LT(waited, 5000);
    bool closed = false;
    // The silent peer gets no error document, just the close; the flag tells that close from the
    // reading running out of time.
    EXPECT_EQ(readToEnd(silent, 5000, &closed), QByteArray());
    EXPECT_TRUE(closed);
    ::close(silent);
}

TEST_F(PhoneListener, APeerThatHangsUpDuringTheReplyEndsOnlyThatExchange) {
    // Far more than the socket buffers hold, so the write meets the reset.
    QByteArray big = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin>";
    // 16 MiB against a receive buffer of about 4 KB: the listener cannot hand over the whole reply
    // before the peer leaves.
    big += QByteArray(16 * 1024 * 1024, 'x');
    big += "</quorvin>\n";
    ASSERT_TRUE(testutil::writeFile(dataPath() + "/9.ATD", big));
    ASSERT_TRUE(testutil::writeFile(dataPath() + "/12.ATD", kTable12));
    const int port = start();
    ASSERT_GT(port, 0);

    const int fd = connectTo(port, 4096);
    ASSERT_GE(fd, 0);
    ::send(fd, "<deskid>9</deskid>", 18, MSG_NOSIGNAL);
    char first[16];
    pollfd p{fd, POLLIN, 0};
    // Reading and checking 16 MB takes a while under the sanitizers.
    ASSERT_EQ(::poll(&p, 1, 60000), 1);
    // Once some bytes have come, the reply is known to be under way, so the hang-up below falls
    // into the middle of it.
    ASSERT_GT(::recv(fd, first, sizeof first, 0), 0);
    // Lingering switched on with a time of 0 makes close send a reset instead of an orderly end,
    // so the listener's next write fails.
    linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(fd);

    EXPECT_EQ(ask(port, "<deskid>12</deskid>"), kTable12);
    // One toast, for table 12: the reply that broke off must not be reported as sent.
    EXPECT_EQ(host.toasts(), QStringList{"已将桌台信息发送给手机端"});

    // A write to a connection whose far end is gone raises no signal.
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ::close(pair[1]);
    // By default SIGPIPE would end the whole test program here, so getting past this call is the
    // check.
    listener->sendError("与ipad同步错误", pair[0]);
    ::close(pair[0]);
}

TEST_F(PhoneListener, APeerOutsideTheTerminalsNetworksGetsNoReply) {
    ASSERT_TRUE(testutil::writeFile(dataPath() + "/12.ATD", kTable12));
    // Replaces the rule for peers with one that refuses everybody, loopback included. It is set
    // before the start, so it holds from the first connection.
    listener->setPeerCheck([](uint32_t) { return false; });
    const int port = start();
    ASSERT_GT(port, 0);
    // An empty reply and not "<no connection>": the peer is accepted and then closed without an
    // answer.
    EXPECT_EQ(ask(port, "<deskid>12</deskid>"), QByteArray());
    EXPECT_TRUE(host.toasts().isEmpty());
}

TEST(PhoneListenerPeers, OnlyLoopbackAndTheTerminalsOwnNetworks) {
    const std::vector<NSIphoneLoadServer::Ipv4Net> nets = {{ip("192.168.1.20"), ip("255.255.255.0")},
                                                            {ip("10.0.0.5"), ip("255.0.0.0")}};
    const struct {
        const char* peer;
        bool allowed;
    } cases[] = {
        {"127.0.0.1", true},     {"127.9.8.7", true},     {"192.168.1.1", true}, {"192.168.1.254", true},
        {"192.168.2.1", false},  {"10.200.3.4", true},    {"11.0.0.1", false},   {"8.8.8.8", false},
        {"0.0.0.0", false},      {"255.255.255.255", false},
    };
    for (const auto& c : cases) EXPECT_EQ(NSIphoneLoadServer::isPeerAllowed(ip(c.peer), nets), c.allowed) << c.peer;
    // An interface without a mask admits nobody.
    EXPECT_FALSE(NSIphoneLoadServer::isPeerAllowed(ip("8.8.8.8"), {{ip("8.8.8.1"), 0}}));
    // Without any network only loopback is served.
    EXPECT_FALSE(NSIphoneLoadServer::isPeerAllowed(ip("192.168.1.1"), {}));
    // The interface query sees loopback among the networks.
    bool loopback = false;
    // Addresses are in host byte order, so the shift leaves the first number: 0x7F000001 >> 24 is
    // 127.
    for (const auto& n : NSIphoneLoadServer::ownNetworks()) loopback |= (n.address >> 24) == 127;
    EXPECT_TRUE(loopback);
}

TEST_F(PhoneListener, APortInUseEndsTheListener) {
    const int port = start();
    ASSERT_GT(port, 0);
    NSIphoneLoadServer second;
    second.setBindAddress("127.0.0.1");
    second.beginServer(port);
    // A failed bind is reported through the port alone: beginServer returns normally and -1 says
    // that nothing listens.
    EXPECT_EQ(second.listeningPort(), -1);
    // The first one still answers.
    EXPECT_EQ(ask(port, "<deskid>nothing</deskid>"), errorDoc("与ipad同步错误:离线桌台信息不存在"));
}

// The restaurant server on the same machine holds the port on 127.0.0.1 (as
// ./run starts it): the listener takes the machine's other addresses, and
// both answer on the same port.
TEST_F(PhoneListener, SharesItsPortWithAServerOnLoopback) {
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(server, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // The port is left at 0 for the system to choose; getsockname below reads back which one it
    // was.
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(server, 4), 0);
    ASSERT_EQ(::getsockname(server, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const int port = ntohs(a.sin_port);
    ASSERT_TRUE(testutil::writeFile(dataPath() + "/12.ATD", kTable12));

    // 127.0.0.2 stands for the tablet's network address.
    listener->setBindAddress(QString());
    // The address already taken is listed first on purpose: the listener has to pass over it and
    // go on to the next.
    listener->setFallbackAddresses([&] { return std::vector<uint32_t>{ip("127.0.0.1"), ip("127.0.0.2")}; });
    listener->beginServer(port);
    ASSERT_EQ(listener->listeningPort(), port);
    EXPECT_EQ(ask(port, "<deskid>12</deskid>", ip("127.0.0.2")), kTable12);
    const int client = connectTo(port);
    ASSERT_GE(client, 0);
    // The server never accepts, so a readable listening socket is the sign that the connection
    // went to it and not to the listener.
    pollfd p{server, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 5000), 1) << "the server still takes its connections";
    ::close(client);

    // Taken on every address it could use: the listener ends, with no port.
    NSIphoneLoadServer second;
    second.setFallbackAddresses([&] { return std::vector<uint32_t>{ip("127.0.0.1"), ip("127.0.0.2")}; });
    second.beginServer(port);
    EXPECT_EQ(second.listeningPort(), -1);
    ::close(server);

    // The addresses phones can reach: the interfaces' own, without loopback.
    const std::vector<NSIphoneLoadServer::Ipv4Net> nets = {
        {ip("127.0.0.1"), ip("255.0.0.0")}, {ip("192.168.1.20"), ip("255.255.255.0")},
        {ip("10.0.0.5"), ip("255.0.0.0")}, {ip("192.168.1.20"), ip("255.255.0.0")}};
    EXPECT_EQ(NSIphoneLoadServer::reachableAddresses(nets), (std::vector<uint32_t>{ip("192.168.1.20"), ip("10.0.0.5")}));
}

TEST_F(PhoneListener, StopsAtOnceWhileAPeerIsSilent) {
    // A stop that waited for the silent peer would take the whole limit: a
    // limit far beyond the bound tells the two apart on any machine.
    listener->setIoTimeoutMs(150000);
    const int port = start();
    ASSERT_GT(port, 0);
    const int silent = connectTo(port);
    ASSERT_GE(silent, 0);
    const auto t0 = Clock::now();
    // Destroying the listener stops it; the time measured covers the whole stop, with the silent
    // connection still open.
    listener.reset();
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count(), 60000);
    ::close(silent);
    // The port must be free of a listener once the object is gone, so a new connection is refused.
    EXPECT_LT(connectTo(port), 0);
}

TEST(PhoneListenerReply, ErrorDocumentTakesItsValuesAsTheyAre) {
    EXPECT_EQ(NSIphoneLoadServer::errorDocument("00:11:22", "a<b"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quorvin UID=\"00:11:22\" ack=\"0\" cmd=\"ack\"><data>"
              "<error>errorflag</error><ackcommand>ipadload</ackcommand><successful>0</successful><code/>"
              "<describe>a<b</describe></data></quorvin>");
    // Without a data folder no path is made at all.
    EXPECT_FALSE(NSIphoneLoadServer::replyForRequest("<deskid>12</deskid>", QString(), "null").isFile);
}

} // namespace

// Every test program links the guard of tests/support/ListenGuard.cpp: a
// test that would bind the product's port, or listen or take datagrams on
// every address, stops before it does, saying why. A listener on loopback
// and a stream socket bound to every address that never listens (the
// fallback above) go through.
TEST(ListenGuard, StopsATestBeforeItTakesTheProductsPortOrEveryAddress) {
    // In this style each death test starts the program anew for its child instead of going on in a
    // bare fork, which is unreliable once a process has had threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Binds a socket and, if asked, listens on it; true means that each step asked for worked. The
    // socket is closed again, so the takes do not get in each other's way.
    auto take = [](int type, uint32_t address, int port, bool listen) {
        const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(address);
        a.sin_port = htons(uint16_t(port));
        const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && (!listen || ::listen(fd, 1) == 0);
        ::close(fd);
        return ok;
    };
    EXPECT_DEATH(take(SOCK_STREAM, INADDR_LOOPBACK, 7992, true), "ListenGuard: a test binds the product's port 7992");
    EXPECT_DEATH(take(SOCK_DGRAM, INADDR_LOOPBACK, 7992, false), "ListenGuard: a test binds the product's port 7992");
    EXPECT_DEATH(take(SOCK_STREAM, INADDR_ANY, 0, true), "ListenGuard: a test listens on every address");
    // Listening without a bind makes the system pick a port on every address, so the guard has to
    // watch listen as well as bind.
    EXPECT_DEATH(
        {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ::listen(fd, 1);
        },
        "ListenGuard: a test listens on every address");
    // A fixed port on every address is what marks a receiver here; the same socket with port 0
    // passes below.
    EXPECT_DEATH(take(SOCK_DGRAM, INADDR_ANY, 9, false), "ListenGuard: a test takes datagrams on every address");
    // The permitted uses run in the test program itself: if the guard stopped one, the whole
    // program would end.
    EXPECT_TRUE(take(SOCK_STREAM, INADDR_LOOPBACK, 0, true));
    EXPECT_TRUE(take(SOCK_STREAM, INADDR_ANY, 0, false));
    EXPECT_TRUE(take(SOCK_DGRAM, INADDR_ANY, 0, false)) << "a sender's socket";
}
