// The real server against clients that would harm the others: documents
// built to be costly, more connections than a tablet needs, half requests,
// guessed passwords, clients that never read, and a full disk. Each case
// starts a server of its own with small limits, so it runs in seconds.
#include "Sanitized.h"
#include "CostlyDocuments.h"
#include "Orders.h"
#include "SmallRestaurant.h"
#include "RestaurantServer.h"
#include "WireClient.h"

#include <QFile>
#include <QTemporaryDir>

#include <atomic>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A request of 100,000 attributes or 20,001 elements, nested deeper than
// any request of the tablets, or declaring markup of its own (a document
// type, attribute defaults, entities) is refused from its bytes: the parser
// never spends its quadratic time on it, and the server goes on serving.
TEST(Limits, ADocumentBeyondTheLimitsIsRefusedBeforeItIsParsed) {
    ServerProcess server;
    ASSERT_TRUE(server.start({"--no-demo"})) << qPrintable(server.log());
    WireClient c(server.port());
    const QByteArray plain = WireRequest::typed(800004).bytes();
    auto withInData = [&](const QByteArray& attributes, const QByteArray& content = QByteArray()) {
        QByteArray r = plain;
        r.replace("<data>", "<data" + attributes + ">" + content);
        return r;
    };
    QByteArray many, spread, deep;
    for (int i = 0; i < 100000; ++i)
        many += " a" + QByteArray::number(i, 36) + "=\"\"";
    for (int i = 0; i < 2001; ++i)
        spread += "<row a=\"\" b=\"\" c=\"\" d=\"\" e=\"\" f=\"\" g=\"\" h=\"\" i=\"\" j=\"\"/>";
    deep = QByteArray("<x>").repeated(15) + QByteArray("</x>").repeated(15);
    struct Case {
        const char* what;
        QByteArray request;
        const char* reason;
    } const cases[] = {
        {"100,000 on one element", withInData(many), "属性过多（一个元素最多 64 个）"},
        {"20,010 on 2,001 elements", withInData(QByteArray(), spread), "属性过多（最多 20000 个）"},
        {"17 levels", withInData(QByteArray(), deep), "层次过深（最多 16 层）"},
        {"20,001 elements", withInData(QByteArray(), QByteArray("<r/>").repeated(20001)), "元素过多（最多 20000 个）"},
        {"20,000 attribute defaults on 100 elements", attributeDefaultsRequest(), "不能含有文档类型或其他声明"},
        {"a document type without declarations",
         QByteArray(plain).replace("<quorvin", "<!DOCTYPE quorvin SYSTEM \"quorvin.dtd\"><quorvin"),
         "不能含有文档类型或其他声明"},
        {"a declaration among the data", withInData(QByteArray(), "<!ENTITY a \"b\">"),
         "不能含有文档类型或其他声明"},
        {"a bare entity before the root", QByteArray(plain).replace("<quorvin", "<!ENTITY a \"b\"><quorvin"),
         "不能含有文档类型或其他声明"},
        {"a bare attribute list before the root",
         QByteArray(plain).replace("<quorvin", "<!ATTLIST data a CDATA \"x\"><quorvin"),
         "不能含有文档类型或其他声明"},
    };
    ASSERT_LT(cases[0].request.size(), 1 << 20);
    const double cpuBefore = server.cpuSeconds();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QByteArray reply = c.exchange(k.request);
        ASSERT_TRUE(WireClient::isError(reply)) << reply.left(200).constData();
        EXPECT_TRUE(WireClient::describe(reply).contains(QString::fromUtf8(k.reason)))
            << qPrintable(WireClient::describe(reply));
    }
    // The parser spends half a minute of processor time on the first alone,
    // twenty seconds on the attribute defaults.
    EXPECT_LT(server.cpuSeconds() - cpuBefore, 3.0);
    // What the tablets send passes: 64 attributes on one element, 16 levels.
    QByteArray sixtyFour;
    for (int i = 0; i < 64; ++i)
        sixtyFour += " a" + QByteArray::number(i) + "=\"=\"";
    // The words of a declaration inside a comment or a CDATA section are text.
    const QByteArray fine =
        withInData(sixtyFour, "<!-- <a b=\"\"> <!DOCTYPE x> --><x><x><x><x><x><x><x><x><x><x><x><x><x>"
                              "<x><![CDATA[<!ATTLIST x a CDATA \"\">]]></x></x></x>"
                              "</x></x></x></x></x></x></x></x></x></x></x>");
    EXPECT_FALSE(WireClient::isError(c.exchange(fine))) << qPrintable(WireClient::describe(c.exchange(fine)));
    EXPECT_EQ(server.stop(), 0);
}

namespace {

// The server's peak of memory in use so far (VmHWM), in bytes.
qint64 peakBytes(const ServerProcess& server) {
    QFile status(QStringLiteral("/proc/%1/status").arg(server.pid()));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

} // namespace

// A request is read in UTF-8 or GBK only: one in UTF-16 or UTF-7, whose
// attributes a scan of its bytes cannot count, is refused before it is
// parsed, alone or 48 at once, at no cost in processor time or memory; a
// request declared GBK is served.
TEST(Limits, ADocumentInAnotherEncodingIsRefusedBeforeItIsParsed) {
    ServerProcess server;
    ASSERT_TRUE(server.start({"--no-demo"})) << qPrintable(server.log());
    struct Case {
        const char* what;
        QByteArray request;
        const char* reason;
    } const cases[] = {
        {"UTF-16 declared, 50,000 attributes", utf16Request(50000), "编码"},
        {"UTF-16 by a byte-order mark", utf16Request(50000, false), "编码"},
        {"UTF-7, 30,000 attributes", utf7Request(30000), "编码"},
    };
    const double cpuBefore = server.cpuSeconds();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_LT(k.request.size(), 1 << 20);
        const QByteArray reply = WireClient(server.port()).exchange(k.request);
        ASSERT_TRUE(WireClient::isError(reply)) << reply.left(200).constData();
        EXPECT_TRUE(WireClient::describe(reply).contains(QString::fromUtf8(k.reason)))
            << qPrintable(WireClient::describe(reply));
    }
    // Parsed, each takes the parser seconds to minutes.
    EXPECT_LT(server.cpuSeconds() - cpuBefore, 1.0 * sanitized::kCostFactor);

    // 48 at once: each costs its bytes, not the parser's copies of them.
    const qint64 peakBefore = peakBytes(server);
    const QByteArray wide = cases[0].request;
    std::vector<std::thread> senders;
    std::atomic<int> refused{0};
    for (int i = 0; i < 48; ++i)
        senders.emplace_back([&, i] {
            WireClient c(server.port());
            c.setSourceAddress(QStringLiteral("127.0.1.%1").arg(i + 1));
            if (WireClient::isError(c.exchange(wide))) ++refused;
        });
    for (std::thread& t : senders)
        t.join();
    EXPECT_EQ(refused, 48);
    EXPECT_LT(server.cpuSeconds() - cpuBefore, 3.0 * sanitized::kCostFactor);
    EXPECT_LT(peakBytes(server) - peakBefore, (qint64(200) << 20) * sanitized::kCostFactor);

    WireRequest gbk = WireRequest::typed(800004);
    QByteArray declaredGbk = gbk.bytes().replace("encoding=\"UTF-8\"", "encoding=\"GBK\"");
    ASSERT_TRUE(declaredGbk.contains("GBK"));
    const QByteArray served = WireClient(server.port()).exchange(declaredGbk);
    EXPECT_FALSE(WireClient::isError(served)) << qPrintable(WireClient::describe(served));
    EXPECT_EQ(server.stop(), 0);
}

// A disk with no room left refuses a change saying so, distinct from a busy
// database; once there is room again the same request is stored.
TEST(Limits, AFullDiskIsRefusedAsAFullDisk) {
    ServerProcess server;
    ASSERT_TRUE(startSmall(server)) << qPrintable(server.log());
    WireClient tab(server.port(), QStringLiteral("disk-ipad"));
    ASSERT_EQ(tab.login(QStringLiteral("1001"), QStringLiteral("1234")), 0);
    const QByteArray opened =
        tab.exchange(openDeskRequest(tab.uid(), QStringLiteral("K1"), 2, QStringLiteral("1001")));
    const QString bill = Xml::childText(replyData(XMLDocument(opened)), "consumeid");
    ASSERT_FALSE(bill.isEmpty()) << opened.constData();
    const WireRequest order =
        addDishRequest(tab.uid(), QStringLiteral("K1"), bill, QStringLiteral("1001"), {OrderLine("1", "D1")});

    // No file of the server may grow: what a full disk does to every write.
    rlimit none{0, RLIM_INFINITY};
    ASSERT_EQ(prlimit(server.pid(), RLIMIT_FSIZE, &none, nullptr), 0);
    const QByteArray refused = tab.exchange(order);
    rlimit any{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(prlimit(server.pid(), RLIMIT_FSIZE, &any, nullptr), 0);
    ASSERT_TRUE(WireClient::isError(refused)) << refused.constData();
    EXPECT_TRUE(WireClient::describe(refused).contains(QStringLiteral("磁盘已满")))
        << qPrintable(WireClient::describe(refused));
    EXPECT_FALSE(WireClient::describe(refused).contains(QStringLiteral("忙")));
    EXPECT_EQ(dbValue(server.dbPath(), QStringLiteral("SELECT COUNT(*) FROM line")), QStringLiteral("0"));

    const QByteArray stored = tab.exchange(order);
    EXPECT_FALSE(WireClient::isError(stored)) << qPrintable(WireClient::describe(stored));
    EXPECT_EQ(dbValue(server.dbPath(), QStringLiteral("SELECT COUNT(*) FROM line")), QStringLiteral("1"));
    EXPECT_EQ(server.stop(), 0);
}

// Wrong passwords hold back the next tries of that waiter on that tablet, of
// that tablet, and of that waiter from that address under identifiers it
// never logged in under there, each for
// longer with every failure and with a reply that says why; a good login on
// another tablet goes through at once.
TEST(Limits, FailedLoginsHoldBackTheNextTriesWithoutSlowingOtherTablets) {
    ServerProcess server;
    ASSERT_TRUE(startSmall(server, {"--login-failures", "2", "--login-failures-waiter", "3",
                                    "--login-failures-tablet", "4", "--login-delay", "1"}))
        << qPrintable(server.log());
    const QString good = QStringLiteral("1234"), wrong = QStringLiteral("0000");
    WireClient a(server.port(), QStringLiteral("guessing-ipad")),
        b(server.port(), QStringLiteral("own-ipad"));
    // The reply's message when the try is held back, "" when it was checked.
    auto held = [](WireClient& c, const char* user, const QString& password, int* code = nullptr) {
        QString why;
        const int answered = c.login(QString::fromLatin1(user), password, QStringLiteral("1"), nullptr, &why);
        if (code) *code = answered;
        return why;
    };
    // Tries again until the try is checked; answers the code.
    auto whenLetThrough = [&](WireClient& c, const char* user, const QString& password) {
        int code = -1;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!held(c, user, password, &code).isEmpty() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return code;
    };

    using Clock = std::chrono::steady_clock;
    const QString onTablet = QStringLiteral("工号 1001 在本机登录失败次数过多，请 %1 秒后再试");
    EXPECT_EQ(a.login(QStringLiteral("1001"), wrong), 2);
    EXPECT_EQ(a.login(QStringLiteral("1001"), wrong), 2);
    const auto firstLock = Clock::now();
    EXPECT_EQ(held(a, "1001", good), onTablet.arg(1));
    EXPECT_EQ(b.login(QStringLiteral("1001"), good), 0) << "another tablet is not held back";

    // The next failure holds the tablet back twice as long, and the waiter
    // from that address under every identifier it never logged in under.
    EXPECT_EQ(whenLetThrough(a, "1001", wrong), 2);
    EXPECT_GE(Clock::now() - firstLock, std::chrono::seconds(1));
    const auto secondLock = Clock::now();
    const QString longer = held(a, "1001", wrong);
    EXPECT_TRUE(longer == onTablet.arg(2) || longer == onTablet.arg(1)) << qPrintable(longer);
    WireClient fresh(server.port(), QStringLiteral("fresh-ipad"));
    EXPECT_TRUE(held(fresh, "1001", good).contains(QStringLiteral("工号 1001 登录失败次数过多")))
        << "a tablet never used, at the same address";
    EXPECT_EQ(b.login(QStringLiteral("1001"), good), 0) << "where the waiter logged in before";

    // The tablet's failures over all its waiters.
    EXPECT_EQ(a.login(QStringLiteral("1002"), wrong), 2);
    EXPECT_EQ(held(a, "1002", good), QStringLiteral("本机登录失败次数过多，请 1 秒后再试"));
    EXPECT_EQ(fresh.login(QStringLiteral("1002"), good), 0);

    // Once the delay is over the right password logs in.
    EXPECT_EQ(whenLetThrough(a, "1001", good), 0);
    EXPECT_GE(Clock::now() - secondLock, std::chrono::seconds(2));
    EXPECT_EQ(server.stop(), 0);
}

namespace {

struct Ending {
    QByteArray reply;
    bool reset = false; // ended by a reset, not by a close after the reply
};

// Reads until the server ends the connection.
Ending readToEnd(int fd) {
    Ending e;
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 30000) != 1) break;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            e.reply.append(buf, n);
            continue;
        }
        e.reset = n < 0 && errno == ECONNRESET;
        break;
    }
    ::close(fd);
    return e;
}

// Whether the server has closed a connection the client keeps.
bool closedByServer(int fd) {
    pollfd p{fd, POLLIN, 0};
    char c;
    return ::poll(&p, 1, 0) == 1 && ::recv(fd, &c, 1, MSG_PEEK) <= 0;
}

// How many of `fds` the server has closed, once it has closed any: its close
// reaches the client a moment after the server made room with it, and a
// busy machine may let the reply of the connection it made room for come
// first. Gives up after a minute (then 0).
int closedOnceAny(const std::vector<int>& fds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (;;) {
        int closed = 0;
        for (int fd : fds)
            closed += closedByServer(fd);
        if (closed > 0 || std::chrono::steady_clock::now() >= end) return closed;
        std::vector<pollfd> ends;
        for (int fd : fds)
            ends.push_back({fd, POLLIN, 0});
        ::poll(ends.data(), nfds_t(ends.size()), 1000);
    }
}

// Whether the server closes the connection within a minute.
bool closedSoon(int fd) { return closedOnceAny({fd}) == 1; }

// The client is done with a connection; returns once the server has closed
// it too (it forgets a connection before the close). The descriptor stays
// the caller's.
void leave(int fd) {
    ::shutdown(fd, SHUT_WR);
    WireClient::readUntilClosed(fd, 60000);
}

} // namespace

// One peer holds no more than its share of connections, however it uses
// them; when the server is full, the connections idle longest make room
// for new ones, then the request arriving longest.
TEST(Limits, OnePeerCannotShutTheOthersOut) {
    ServerProcess server;
    // The half requests stay under way however slowly the test runs.
    ASSERT_TRUE(server.start({"--no-demo", "--max-connections", "6", "--max-connections-per-peer", "3",
                              "--request-timeout", "600"}))
        << qPrintable(server.log());
    const QByteArray half = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin UID=\"null\" ";
    const QByteArray states = WireRequest::typed(800004).bytes();
    auto from = [&](int peer) {
        auto c = std::make_unique<WireClient>(server.port());
        c->setSourceAddress(QStringLiteral("127.0.0.%1").arg(peer));
        return c;
    };
    // A whole exchange, read until the server has closed and forgotten it.
    auto served = [&](int peer) { return readToEnd(from(peer)->sendRaw(states)); };

    // Three half requests from one peer: its share. A fourth is refused.
    std::vector<int> busy;
    for (int i = 0; i < 3; ++i)
        busy.push_back(from(2)->sendRaw(half));
    const Ending fourth = served(2);
    EXPECT_TRUE(WireClient::describe(fourth.reply).contains(QStringLiteral("本机与服务器的连接过多")))
        << fourth.reply.constData();
    EXPECT_FALSE(fourth.reset);
    const Ending other = served(3);
    EXPECT_FALSE(WireClient::isError(other.reply)) << other.reply.constData();
    EXPECT_FALSE(other.reset);

    // Two tablets keep their connections, one more has not said anything
    // yet: the server is full, and a new tablet takes an idle one's room.
    std::vector<std::unique_ptr<WireClient>> kept;
    for (int peer : {4, 5}) {
        kept.push_back(from(peer));
        ASSERT_FALSE(
            kept.back()->exchange(WireRequest::typed(800004, QStringLiteral("null"), true), true).isEmpty());
    }
    const int silent = from(6)->sendRaw(QByteArray());
    const Ending newcomer = served(7);
    EXPECT_FALSE(WireClient::isError(newcomer.reply)) << newcomer.reply.constData();
    EXPECT_EQ(closedOnceAny({kept[0]->keptSocket(), kept[1]->keptSocket(), silent}), 1);
    for (int fd : busy)
        EXPECT_FALSE(closedByServer(fd)) << "a request under way keeps its room";

    // Full of requests under way: the one arriving longest makes room. The
    // idle ones leave first (a kept one counts as answered until its thread
    // has come back from the reply, however late a busy machine lets it).
    for (const auto& c : kept)
        leave(c->keptSocket());
    leave(silent);
    for (int peer : {8, 9, 10})
        busy.push_back(from(peer)->sendRaw(half));
    const Ending full = served(11);
    EXPECT_FALSE(WireClient::isError(full.reply)) << full.reply.constData();
    EXPECT_EQ(closedOnceAny({busy[0], busy[1], busy[2]}), 1);
    for (size_t i = 3; i < busy.size(); ++i)
        EXPECT_FALSE(closedByServer(busy[i]));

    for (int fd : busy)
        ::close(fd);
    ::close(silent);
    kept.clear();
    EXPECT_EQ(server.stop(), 0);
}

// Strangers that fill the server, with idle connections or half requests,
// never take the room of a tablet a waiter has logged in from: its kept
// connection stays open for its orders, and a new one of it is served by
// closing a stranger's. Only when every connection is a tablet's is a
// stranger refused, with a reply. A restart remembers the tablets.
TEST(Limits, ATabletThatLoggedInKeepsBeingServedWhileStrangersFillTheServer) {
    ServerProcess server;
    ASSERT_TRUE(startSmall(server, {"--max-connections", "6", "--max-connections-per-peer", "3",
                                    "--request-timeout", "120"}))
        << qPrintable(server.log());
    const QByteArray half = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin UID=\"null\" ";
    const QString uid = QStringLiteral("house-ipad");
    auto client = [&](int peer, const QString& id = QStringLiteral("null")) {
        auto c = std::make_unique<WireClient>(server.port(), id);
        c->setSourceAddress(QStringLiteral("127.0.0.%1").arg(peer));
        // A login's connection is gone before the next one comes.
        c->setAwaitClose(true);
        return c;
    };
    std::vector<int> strangers;
    auto fill = [&](std::initializer_list<int> peers, const QByteArray& bytes) {
        for (int peer : peers)
            for (int i = 0; i < 3; ++i)
                strangers.push_back(client(peer)->sendRaw(bytes));
    };
    // Table states asked on the client's kept connection: whether they came.
    auto states = [&](WireClient& c) {
        const QByteArray reply = c.exchange(WireRequest::typed(800004, c.uid(), true), true);
        return !reply.isEmpty() && !WireClient::isError(reply);
    };
    // Its kept connection, idle longest of all, outlives strangers' idle ones.
    auto tablet = client(2, uid);
    ASSERT_EQ(tablet->login(QStringLiteral("1001"), QStringLiteral("1234")), 0);
    ASSERT_TRUE(states(*tablet));
    fill({3, 4, 5}, QByteArray());
    EXPECT_FALSE(closedByServer(tablet->keptSocket()));
    WireRequest open = openDeskRequest(uid, QStringLiteral("K1"), 2, QStringLiteral("1001"));
    Xml::setAttr(open.data()->parent, "dnt", QStringLiteral("0"));
    const QByteArray opened = tablet->exchange(open, true);
    const QString bill = Xml::childText(replyData(XMLDocument(opened)), "consumeid");
    ASSERT_FALSE(bill.isEmpty()) << opened.constData();
    for (int i = 1; i <= 3; ++i) {
        const QByteArray stored = tablet->exchange(
            addDishRequest(uid, QStringLiteral("K1"), bill, QStringLiteral("1001"),
                           {OrderLine(QString::number(i), "D1")}, 2, true),
            true);
        EXPECT_FALSE(stored.isEmpty() || WireClient::isError(stored)) << i << stored.constData();
    }
    EXPECT_EQ(dbValue(server.dbPath(), QStringLiteral("SELECT COUNT(*) FROM line")), QStringLiteral("3"));

    // Strangers' half requests: a new connection of the tablet closes the one
    // arriving longest.
    fill({6, 7}, half);
    const Ending mine = readToEnd(client(2, uid)->sendRaw(WireRequest::typed(800004, uid).bytes()));
    EXPECT_FALSE(WireClient::isError(mine.reply) || mine.reply.isEmpty()) << mine.reply.constData();
    EXPECT_TRUE(states(*tablet));

    // Every connection a tablet's: a stranger is told so, not reset.
    std::vector<std::unique_ptr<WireClient>> house;
    for (int i = 0; i < 2; ++i) {
        house.push_back(client(2, uid));
        ASSERT_TRUE(states(*house.back()));
    }
    const QString other = QStringLiteral("second-ipad");
    ASSERT_EQ(client(8, other)->login(QStringLiteral("1002"), QStringLiteral("1234")), 0);
    for (int i = 0; i < 3; ++i) {
        house.push_back(client(8, other));
        ASSERT_TRUE(states(*house.back()));
    }
    const Ending refused = readToEnd(client(9)->sendRaw(WireRequest::typed(800004).bytes()));
    EXPECT_TRUE(WireClient::describe(refused.reply).contains(QStringLiteral("服务器连接已满")))
        << refused.reply.constData();
    EXPECT_FALSE(refused.reset);
    for (int fd : strangers)
        EXPECT_TRUE(closedSoon(fd));
    for (int fd : strangers)
        ::close(fd);
    strangers.clear();
    house.clear();
    tablet.reset();
    EXPECT_EQ(server.stop(), 0);

    // After a restart, before any new login.
    ASSERT_TRUE(server.start({"--max-connections", "2", "--max-connections-per-peer", "3"}))
        << qPrintable(server.log());
    auto again = client(2, uid);
    ASSERT_TRUE(states(*again));
    fill({3}, QByteArray());
    EXPECT_TRUE(states(*again));
    for (int fd : strangers)
        ::close(fd);
    again.reset();
    EXPECT_EQ(server.stop(), 0);
}

// Strangers whose requests are all being answered (files they never read)
// fill every connection, and none of them is closed to make room: a tablet
// of the house comes in all the same and its orders are stored, while
// another stranger is refused; each stranger's file still arrives whole.
TEST(Limits, ATabletOfTheHouseComesInWhenStrangersWorkFillsEveryConnection) {
    ServerProcess server;
    ASSERT_TRUE(startSmall(server, {"--max-connections", "4", "--max-connections-per-peer", "4",
                                    "--request-timeout", "120"}))
        << qPrintable(server.log());
    constexpr int kFileBytes = 16 << 20;
    dbExec(server.dbPath(), QStringLiteral("INSERT INTO file (kind, name, version, data) "
                                           "VALUES ('media', 'BIG.AVI', 3, randomblob(%1))")
                                .arg(kFileBytes));
    const QString uid = QStringLiteral("house-ipad");
    auto client = [&](int peer, const QString& id = QStringLiteral("null")) {
        auto c = std::make_unique<WireClient>(server.port(), id);
        c->setSourceAddress(QStringLiteral("127.0.0.%1").arg(peer));
        return c;
    };
    auto tablet = client(2, uid);
    ASSERT_EQ(tablet->login(QStringLiteral("1001"), QStringLiteral("1234")), 0);

    WireRequest get = WireRequest::typed(800003);
    get.set("param1", QStringLiteral("big.avi"));
    get.set("param2", QStringLiteral("mpg"));
    std::vector<int> strangers;
    for (int peer = 3; peer < 7; ++peer) {
        strangers.push_back(client(peer)->sendRaw(get.bytes()));
        pollfd p{strangers.back(), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 60000), 1) << "the file has begun to arrive";
    }

    // On one kept connection: a connection of the tablet's that just ended
    // may still be counted for a moment.
    WireRequest open = openDeskRequest(uid, QStringLiteral("K1"), 2, QStringLiteral("1001"));
    Xml::setAttr(open.data()->parent, "dnt", QStringLiteral("0"));
    const QByteArray opened = tablet->exchange(open, true);
    const QString bill = Xml::childText(replyData(XMLDocument(opened)), "consumeid");
    ASSERT_FALSE(bill.isEmpty()) << qPrintable(WireClient::describe(opened));
    for (int i = 1; i <= 3; ++i) {
        const QByteArray stored = tablet->exchange(
            addDishRequest(uid, QStringLiteral("K1"), bill, QStringLiteral("1001"),
                           {OrderLine(QString::number(i), "D1")}, 2, true),
            true);
        EXPECT_FALSE(stored.isEmpty() || WireClient::isError(stored)) << i << qPrintable(WireClient::describe(stored));
    }
    EXPECT_EQ(dbValue(server.dbPath(), QStringLiteral("SELECT COUNT(*) FROM line")), QStringLiteral("3"));
    const Ending refused = readToEnd(client(7)->sendRaw(WireRequest::typed(800004).bytes()));
    EXPECT_TRUE(WireClient::describe(refused.reply).contains(QStringLiteral("服务器连接已满")))
        << refused.reply.left(200).constData();

    for (int fd : strangers) {
        const Ending file = readToEnd(fd);
        EXPECT_FALSE(file.reset);
        EXPECT_GE(file.reply.size(), kFileBytes);
        ::close(fd);
    }
    EXPECT_EQ(server.stop(), 0);
}

// Clients that ask for a large file and never read it cost the server a
// piece of the file each, not a copy; a client that reads gets it whole.
TEST(Limits, AClientThatNeverReadsHoldsNoCopyOfTheFile) {
    // Under AddressSanitizer the pieces sent and freed wait in its quarantine
    // (256 MB by default) and would count as held.
    const QByteArray sanitizer = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", sanitizer + (sanitizer.isEmpty() ? "" : ":") + "quarantine_size_mb=1");
    ServerProcess server;
    const bool started = server.start({"--no-demo", "--request-timeout", "120"});
    if (sanitizer.isEmpty())
        qunsetenv("ASAN_OPTIONS");
    else
        qputenv("ASAN_OPTIONS", sanitizer);
    ASSERT_TRUE(started) << qPrintable(server.log());
    constexpr int kMovieBytes = 16 << 20;
    dbExec(server.dbPath(), QStringLiteral("INSERT INTO file (kind, name, version, data) "
                                           "VALUES ('media', 'BIG.AVI', 3, randomblob(%1))")
                                .arg(kMovieBytes));
    QByteArray movie;
    {
        QString error;
        std::unique_ptr<Db> db = Db::open(server.dbPath(), false, &error);
        ASSERT_TRUE(db) << qPrintable(error);
        Stmt s = db->prepare("SELECT data FROM file WHERE name = 'BIG.AVI'");
        ASSERT_TRUE(s.step());
        movie = s.blob(0);
    }
    ASSERT_EQ(movie.size(), kMovieBytes);
    WireRequest get = WireRequest::typed(800003);
    get.set("param1", QStringLiteral("big.avi"));
    get.set("param2", QStringLiteral("mpg"));
    auto residentBytes = [&] {
        QFile status(QStringLiteral("/proc/%1/status").arg(server.pid()));
        if (!status.open(QIODevice::ReadOnly)) return qint64(-1);
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        return qint64(-1);
    };

    const qint64 before = residentBytes();
    std::vector<int> stalled;
    for (int i = 0; i < 20; ++i)
        stalled.push_back(WireClient(server.port()).sendRaw(get.bytes()));
    // Every one of them has begun to receive: the server is sending to all.
    for (int fd : stalled) {
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 60000), 1);
    }
    const qint64 grown = residentBytes() - before;
    EXPECT_LT(grown, 100 << 20) << "20 copies of the file are 320 MB";
    for (int fd : stalled)
        ::close(fd);

    const QByteArray fetched = WireClient(server.port()).fetch(get.bytes(), kMovieBytes);
    EXPECT_EQ(fetched.size(), movie.size());
    EXPECT_TRUE(fetched == movie);
    EXPECT_EQ(server.stop(), 0);
}

// A stop does not wait for clients: connections waiting for their next
// request (a kept one, one that has said nothing, one halfway through a
// request) are closed at once, while a request being carried out is still
// answered.
TEST(Limits, AStopClosesTheConnectionsThatWaitForARequest) {
    QTemporaryDir dir;
    ServerConfig config;
    config.address = QStringLiteral("127.0.0.1");
    config.port = 0;
    config.dbPath = dir.path() + QStringLiteral("/stop.db");
    RestaurantServer server(config);
    QString error;
    ASSERT_TRUE(server.start(&error)) << qPrintable(error);
    WireClient tablet(server.port(), QStringLiteral("stop-a"));
    ASSERT_EQ(tablet.login(QStringLiteral("1001"), QStringLiteral("1234")), 0);

    WireClient kept(server.port());
    ASSERT_FALSE(kept.exchange(WireRequest::typed(800004, QStringLiteral("null"), true), true).isEmpty());
    const int silent = WireClient(server.port()).sendRaw(QByteArray());
    const int half = WireClient(server.port()).sendRaw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorvin UID=\"null\" ");

    // A change held at the writer connection: its request is being carried out.
    std::optional<WriteTxn> hold(std::in_place, server.store());
    std::future<QByteArray> held = std::async(std::launch::async, [&] {
        return tablet.exchange(openDeskRequest(tablet.uid(), QStringLiteral("A01"), 2, QStringLiteral("1001")));
    });
    EXPECT_TRUE(server.store().writer().awaitWaitingChanges(1, std::chrono::minutes(2)));
    EXPECT_EQ(server.store().writer().waitingChanges(), 1);

    std::future<void> stopped = std::async(std::launch::async, [&] { server.stop(); });
    // Closed, or reset when the server had not yet taken what came on it.
    for (int fd : {kept.keptSocket(), silent, half}) {
        pollfd p{fd, POLLIN, 0};
        EXPECT_EQ(::poll(&p, 1, 60000), 1) << "a waiting connection stays open during the stop";
        char c;
        const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
        EXPECT_TRUE(n == 0 || (n < 0 && errno == ECONNRESET)) << n << " " << std::strerror(errno);
    }
    // The stop waits for the request being carried out; the ceiling only
    // bounds a hang.
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    hold->commit();
    hold.reset();
    EXPECT_EQ(stopped.wait_for(std::chrono::minutes(1)), std::future_status::ready);
    const QByteArray reply = held.get();
    EXPECT_FALSE(reply.isEmpty());
    EXPECT_FALSE(WireClient::isError(reply)) << qPrintable(WireClient::describe(reply));
    ::close(silent);
    ::close(half);
}
