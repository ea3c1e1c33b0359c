// The real server against clients that would harm the others: documents
// built to be costly, more connections than a tablet needs, half requests,
// guessed passwords, clients that never read, and a full disk. Each case
// starts a server of its own with small limits, so it runs in seconds.
#include "DbPeek.h"
#include "Orders.h"
#include "Password.h"
#include "ServerProcess.h"
#include "WireClient.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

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
