// The real server against clients that would harm the others: documents
// built to be costly, more connections than a tablet needs, half requests,
// guessed passwords, clients that never read, and a full disk. Each case
// starts a server of its own with small limits, so it runs in seconds.
#include "DbPeek.h"
#include "Orders.h"
#include "Password.h"
#include "ServerProcess.h"
#include "WireClient.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>

namespace {

// A server on a new database with just what the cases need: waiters 1001
// and 1002 (password 1234), tables K1 to K4 and one dish, D1.
bool startSmall(ServerProcess& server, const QStringList& args = {}) {
    if (!server.start(QStringList{"--no-demo"} + args)) return false;
    const QString hash = Password::hash(QStringLiteral("1234"));
    dbExec(server.dbPath(),
           QStringLiteral("INSERT INTO staff (id, name, password_hash) VALUES ('1001', 'a', '%1'), "
                          "('1002', 'b', '%1'); INSERT INTO category (id, name, parent_id) VALUES "
                          "('C', 'c', 'C'); INSERT INTO dish (id, name, price, category_id) VALUES "
                          "('D1', 'd', '10', 'C'); INSERT INTO room (id, name) VALUES ('R', 'r'); "
                          "INSERT INTO desk (id, name, room_id) VALUES ('K1', 'K1', 'R'), "
                          "('K2', 'K2', 'R'), ('K3', 'K3', 'R'), ('K4', 'K4', 'R');")
               .arg(hash));
    return true;
}

} // namespace

// A request of 100,000 attributes, or nested deeper than any request of the
// tablets, is refused from its bytes: the parser never spends its quadratic
// time on it, and the server goes on serving.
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
    // The parser spends half a minute of processor time on the first alone.
    EXPECT_LT(server.cpuSeconds() - cpuBefore, 3.0);
    // What the tablets send passes: 64 attributes on one element, 16 levels.
    QByteArray sixtyFour;
    for (int i = 0; i < 64; ++i)
        sixtyFour += " a" + QByteArray::number(i) + "=\"=\"";
    const QByteArray fine =
        withInData(sixtyFour, "<!-- <a b=\"\"> --><x><x><x><x><x><x><x><x><x><x><x><x><x><x/></x></x>"
                              "</x></x></x></x></x></x></x></x></x></x></x>");
    EXPECT_FALSE(WireClient::isError(c.exchange(fine))) << qPrintable(WireClient::describe(c.exchange(fine)));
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
// that tablet, and of that waiter on tablets it never logged in on, each for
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

    // The next failure holds the tablet back twice as long, and the waiter on
    // every tablet it never logged in on.
    EXPECT_EQ(whenLetThrough(a, "1001", wrong), 2);
    EXPECT_GE(Clock::now() - firstLock, std::chrono::seconds(1));
    const auto secondLock = Clock::now();
    const QString longer = held(a, "1001", wrong);
    EXPECT_TRUE(longer == onTablet.arg(2) || longer == onTablet.arg(1)) << qPrintable(longer);
    WireClient fresh(server.port(), QStringLiteral("fresh-ipad"));
    EXPECT_TRUE(held(fresh, "1001", good).contains(QStringLiteral("工号 1001 登录失败次数过多")))
        << "a tablet never used";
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
