// A hundred tablets at once, each sending fifty orders and re-reading its
// table, while the server is killed and restarted in the middle. Bounded in
// count and time, loopback only.
#include "DbPeek.h"
#include "Orders.h"
#include "ServerProcess.h"
#include "WireClient.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

constexpr int kTablets = 100;
constexpr int kOrders = 50;
constexpr auto kTimeLimit = std::chrono::seconds(400); // sanitizer builds on a busy machine need a few minutes

using Clock = std::chrono::steady_clock;

struct Shared {
    std::atomic<int> port{0};
    std::atomic<int> acknowledged{0};
    std::atomic<int> errorReplies{0};
    std::atomic<int> wrongRereads{0};
    std::atomic<bool> giveUp{false};
    Clock::time_point deadline;
};

// Sends until a complete reply arrives, as a tablet retries a request whose
// reply never came; the server may be down or on a new port meanwhile.
// Each tablet connects from an address of its own, as on the restaurant's network,
// and carries its waiter's session.
QByteArray persist(Shared& s, const QString& uid, int n, const QByteArray& request, int timeoutMs = 5000,
                   const QString& staff = QString(), const QString& session = QString()) {
    while (Clock::now() < s.deadline && !s.giveUp) {
        WireClient c(s.port.load(), uid);
        c.setSourceAddress(QStringLiteral("127.0.1.%1").arg(n + 1));
        if (!session.isEmpty()) c.setSession(staff, session);
        const QByteArray reply = c.exchange(request, false, timeoutMs);
        if (!reply.isEmpty()) return reply;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

void tablet(Shared& s, int n) {
    const QString uid = QStringLiteral("load-%1").arg(n);
    const QString staff = QStringList{"1001", "1002", "1003", "8001"}[n % 4];
    const QString password = staff == QLatin1String("8001") ? QStringLiteral("8888") : QStringLiteral("1234");
    const QString desk = QStringLiteral("L%1").arg(n, 3, 10, QLatin1Char('0'));
    static const char* const dishes[] = {"101", "103", "301", "302", "401", "501", "601", "701", "901", "904"};

    WireRequest login = WireRequest::typed(820001, uid);
    login.set("waiterid", QString::fromLatin1(protectValue(staff, QStringLiteral("1"))));
    login.set("password", QString::fromLatin1(protectValue(password, QStringLiteral("1"))));
    // A hundred logins at once queue for the deliberately slow password check.
    const QByteArray loggedIn = persist(s, uid, n, login.bytes(), 60000);
    if (loggedIn.isEmpty() || WireClient::isError(loggedIn) || !loggedIn.contains("<code>0</code>")) {
        s.errorReplies++;
        return;
    }
    WireRequest open = WireRequest::typed(800006, uid);
    open.set("deskid", desk, open.el("desk"));
    open.set("rens", QStringLiteral("2"), open.el("desk"));
    open.set("waiterid", staff, open.el("desk"));
    const QString session = Xml::childText(replyData(XMLDocument(loggedIn)), "session");
    const QByteArray opened = persist(s, uid, n, open.bytes(), 5000, staff, session);
    if (opened.isEmpty() || WireClient::isError(opened)) {
        s.errorReplies++;
        return;
    }
    const QString bill = Xml::childText(replyData(XMLDocument(opened)), "consumeid");

    for (int k = 1; k <= kOrders; ++k) {
        const QByteArray order = addDishRequest(uid, desk, bill, staff,
                                                {OrderLine(QString::number(k), QString::fromLatin1(dishes[(n + k) % 10]))})
                                     .bytes();
        const QByteArray ack = persist(s, uid, n, order, 5000, staff, session);
        if (ack.isEmpty()) return; // out of time
        if (WireClient::isError(ack)) {
            s.errorReplies++;
            continue;
        }
        s.acknowledged++;
        const QByteArray table = persist(s, uid, n, updateMenuRequest(uid, desk, bill, staff).bytes(), 5000, staff, session);
        if (table.isEmpty()) return;
        if (WireClient::isError(table)) {
            s.errorReplies++;
            continue;
        }
        // Every line acknowledged so far is on the table, each once.
        if (Xml::children(replyData(XMLDocument(table)), "row").size() != k) s.wrongRereads++;
    }
}

} // namespace

TEST(Load, HundredTabletsKeepEveryAcknowledgedLineThroughAKill) {
    ServerProcess server;
    ASSERT_TRUE(server.start()) << qPrintable(server.log());
    QString tables = QStringLiteral("INSERT INTO room (id, name, sort) VALUES ('9', 'load', 9);");
    for (int i = 0; i < kTablets; ++i)
        tables += QStringLiteral("INSERT INTO desk (id, name, room_id, sort) VALUES ('L%1', 'L%1', '9', %2);")
                      .arg(i, 3, 10, QLatin1Char('0'))
                      .arg(100 + i);
    dbExec(server.dbPath(), tables);

    Shared s;
    s.port = server.port();
    s.deadline = Clock::now() + kTimeLimit;
    std::vector<std::thread> tablets;
    for (int i = 0; i < kTablets; ++i) tablets.emplace_back(tablet, std::ref(s), i);

    // Kill the server hard once about two fifths of the orders are in, and start it again.
    while (s.acknowledged < kTablets * kOrders * 2 / 5 && Clock::now() < s.deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const int beforeKill = s.acknowledged;
    server.kill();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const bool restarted = server.start();
    if (restarted)
        s.port = server.port();
    else
        s.giveUp = true;
    for (std::thread& t : tablets) t.join();
    ASSERT_TRUE(restarted) << qPrintable(server.log());
    EXPECT_EQ(server.stop(), 0) << qPrintable(server.log());

    EXPECT_GT(beforeKill, 0);
    EXPECT_LT(beforeKill, kTablets * kOrders);
    EXPECT_EQ(s.errorReplies.load(), 0) << qPrintable(server.log());
    EXPECT_EQ(s.acknowledged.load(), kTablets * kOrders) << "not all orders acknowledged in time";
    EXPECT_EQ(s.wrongRereads.load(), 0);
    // Stored exactly once each: one line per (tablet, line number), fifty per tablet.
    EXPECT_EQ(dbValue(server.dbPath(), QStringLiteral("SELECT COUNT(*) FROM line WHERE terminal LIKE 'load-%'")),
              QString::number(kTablets * kOrders));
    EXPECT_EQ(dbValue(server.dbPath(),
                      QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT terminal, uid FROM line WHERE terminal LIKE 'load-%')")),
              QString::number(kTablets * kOrders));
    EXPECT_EQ(dbRows(server.dbPath(),
                     QStringLiteral("SELECT terminal FROM line WHERE terminal LIKE 'load-%' GROUP BY terminal "
                                    "HAVING COUNT(*) <> %1").arg(kOrders), 1),
              QStringList());
}
