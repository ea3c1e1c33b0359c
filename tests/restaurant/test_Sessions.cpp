// A change needs a live session of the waiter it names on the tablet that
// sends it: the login answers a token, the tablet sends it back with every
// change, and the session ends at logout or after the server's idle time.
// Strangers on the restaurant's network see every request's tablet and
// waiter in clear, never a token.
#include "DbPeek.h"
#include "Orders.h"
#include "ServerSuite.h"
#include "SmallRestaurant.h"
#include "WireClient.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kSessionWaiter = QStringLiteral("1001");

bool refusedForSession(const QByteArray& reply, const QString& waiter = kSessionWaiter) {
    return WireClient::isError(reply) && reply.contains("<relogin>" + waiter.toLatin1() + "</relogin>") &&
           WireClient::describe(reply).contains(QStringLiteral("登录"));
}

// Whether the server has closed a connection the client keeps.
bool closedByTheServer(int fd) {
    pollfd p{fd, POLLIN, 0};
    char c;
    return ::poll(&p, 1, 0) == 1 && ::recv(fd, &c, 1, MSG_PEEK) <= 0;
}

// What the store holds of tables, bills, lines and their events: a change
// anywhere changes it.
QString fingerprint(const QString& db) {
    return dbValue(db, QStringLiteral(
                           "SELECT (SELECT group_concat(id || '=' || IFNULL(bill_id, ''), ',') FROM desk) || '/' || "
                           "(SELECT group_concat(id || ':' || guests || status || IFNULL(discount_id, '') || "
                           "discount_amount || desk_id, ',') FROM bill) || '/' || "
                           "(SELECT group_concat(id || ':' || qty || serve_type || state || var_qty, ',') FROM line) "
                           "|| '/' || (SELECT COUNT(*) FROM line_return) || '/' || (SELECT COUNT(*) FROM line_event) "
                           "|| '/' || (SELECT COUNT(*) FROM print_job) || '/' || "
                           "(SELECT group_concat(id || status, ',') FROM reservation)"));
}

} // namespace

class ChangeSessions : public ServerSuite<> {
protected:
    struct Change {
        const char* name;
        QByteArray request;
    };
    static constexpr qint64 kFirstNumber = 6001;
    // The 15 kinds of change, as tablet `uid` sends them for waiter 1001 on
    // the open table A01 (bill `bill`, sent lines `lines`), in an order in
    // which each can be carried out.
    static QList<Change> changes(const QString& uid, const QString& bill, const QStringList& lines) {
        auto custom = [&](const char* name, const QString& p1, const QString& p2, const QString& desk = "A01",
                          const QString& billId = QString()) {
            WireRequest r = WireRequest::custom(QString::fromLatin1(name), p1, p2, uid);
            r.setCustom(kSessionWaiter, desk, billId.isNull() ? bill : billId);
            return r;
        };
        WireRequest gift = custom("rebatedish", lines[1], QStringLiteral("R11"));
        gift.add("qty", QStringLiteral("1"));
        WireRequest hasten = WireRequest::typed(800008, uid);
        hasten.set("waiterid", kSessionWaiter);
        hasten.set("xiaofmxid", lines[2]);
        hasten.set("deskid", QStringLiteral("A01"));
        hasten.set("caipid", QStringLiteral("902"));
        hasten.set("type", QStringLiteral("9"));
        hasten.set("msg", QStringLiteral("起菜"));
        WireRequest clear = WireRequest::typed(800013, uid);
        clear.set("waiterid", kSessionWaiter);
        clear.set("deskid", QStringLiteral("A02"));
        clear.set("consumeid", bill);
        WireRequest change = WireRequest::typed(800012, uid);
        change.set("waiterid", kSessionWaiter);
        change.set("deskid", QStringLiteral("A01"));
        change.set("consumeid", bill);
        change.set("tardeskid", QStringLiteral("A02"));
        WireRequest join = custom("deskunion", QStringLiteral("A04"), bill, QString(), QString(""));
        join.set("deskid", QString(""));
        join.set("consumeid", QStringLiteral("2"));
        WireRequest all = WireRequest::typed(800014, uid);
        all.set("deskid", QStringLiteral("A01"));
        all.set("consumeid", bill);
        all.set("waiterid", kSessionWaiter);
        // Each under a number of its own, as the tablet numbers its changes;
        // a braced list is made in order.
        qint64 next = kFirstNumber;
        const auto numbered = [&](WireRequest r) {
            r.add("request", QString::number(next++));
            return r.bytes();
        };
        return {
            {"open", numbered(openDeskRequest(uid, QStringLiteral("A03"), 2, kSessionWaiter))},
            {"order",
             numbered(addDishRequest(uid, QStringLiteral("A01"), bill, kSessionWaiter, {OrderLine("90", "101")}))},
            {"return", numbered(delDishRequest(uid, QStringLiteral("A01"), bill, kSessionWaiter,
                                               {ReturnLine{lines[0], "91", "101", "-1", "R01"}}))},
            {"weighing", numbered(custom("modifyqty", lines[3], QStringLiteral("1.2")))},
            {"gift", numbered(std::move(gift))},
            {"discount", numbered(custom("rebatexiaof", QStringLiteral("D90"), QStringLiteral("10")))},
            {"guest count", numbered(custom("setdeskpeoples", QStringLiteral("2"), QStringLiteral("7")))},
            {"hasten", numbered(std::move(hasten))},
            {"print", numbered(custom("print", QString(), QString()))},
            {"print all", numbered(std::move(all))},
            {"join", numbered(std::move(join))},
            {"reservation opening", numbered(custom("yudopen", QStringLiteral("Y0001"), QStringLiteral("V01"),
                                                    QStringLiteral("V01"), QStringLiteral("Y0001")))},
            {"reservation import", numbered(custom("yudopen2", QStringLiteral("Y0003"), QStringLiteral("A06"),
                                                   QStringLiteral("A06"), QStringLiteral("Y0003")))},
            // Last, in this order: the table moves to A02 and is cleared there.
            {"change", numbered(std::move(change))},
            {"clear", numbered(std::move(clear))},
        };
    }
};

// From a machine that never logged in, or logged in as another waiter or on
// another tablet, or with a made-up token, each of the 15 kinds of change is
// refused (the reply names the waiter to log in again) and nothing changes;
// the tablet that logged in makes every one of them.
TEST_F(ChangeSessions, NoChangeWithoutTheLoginsSessionOfThatWaiterOnThatTablet) {
    const QString db = server->dbPath();
    const QString uid = QStringLiteral("house-ipad");
    WireClient house(server->port(), uid);
    ASSERT_EQ(house.login(kSessionWaiter, QStringLiteral("1234")), 0);
    ASSERT_EQ(house.session(kSessionWaiter).size(), 64);
    const QByteArray opened = house.exchange(openDeskRequest(uid, QStringLiteral("A01"), 4, kSessionWaiter));
    const QString bill = Xml::childText(replyData(XMLDocument(opened)), "consumeid");
    ASSERT_FALSE(bill.isEmpty()) << opened.constData();
    OrderLine shrimp("4", "203", "1.5");
    shrimp.varQty = true;
    OrderLine held("3", "902");
    held.serve = 1;
    const QByteArray sent = house.exchange(addDishRequest(
        uid, QStringLiteral("A01"), bill, kSessionWaiter, {OrderLine("1", "101"), OrderLine("2", "102"), held, shrimp}));
    ASSERT_FALSE(WireClient::isError(sent)) << sent.constData();
    QStringList lines = dbRows(db, QStringLiteral("SELECT id FROM line WHERE bill_id = %1 ORDER BY id").arg(bill), 1);
    ASSERT_EQ(lines.size(), 4);

    // Strangers on the network, naming the tablet and the waiter.
    WireClient stranger(server->port(), uid);
    stranger.setSourceAddress(QStringLiteral("127.0.0.7"));
    WireClient otherWaiter(server->port(), uid);
    ASSERT_EQ(otherWaiter.login(QStringLiteral("1002"), QStringLiteral("1234")), 0);
    otherWaiter.setSession(kSessionWaiter, otherWaiter.session(QStringLiteral("1002")));
    WireClient otherTablet(server->port(), QStringLiteral("second-ipad"));
    ASSERT_EQ(otherTablet.login(kSessionWaiter, QStringLiteral("1234")), 0);
    WireClient borrowed(server->port(), uid);
    borrowed.setSession(kSessionWaiter, otherTablet.session(kSessionWaiter));
    WireClient forged(server->port(), uid);
    forged.setSession(kSessionWaiter, QString(64, u'a'));
    const struct {
        const char* who;
        WireClient& client;
    } strangers[] = {{"never logged in", stranger},
                     {"another waiter's session", otherWaiter},
                     {"another tablet's session", borrowed},
                     {"a made-up token", forged}};

    const QString before = fingerprint(db);
    const auto kept = [&] {
        return dbValue(db, QStringLiteral("SELECT COUNT(*) FROM request_outcome WHERE terminal = '%1'").arg(uid)).toInt();
    };
    const int keptBefore = kept();
    for (const auto& s : strangers) {
        for (const Change& c : changes(uid, bill, lines)) {
            SCOPED_TRACE(std::string(s.who) + ": " + c.name);
            EXPECT_TRUE(refusedForSession(s.client.exchange(c.request))) << s.who << " " << c.name;
        }
    }
    EXPECT_EQ(fingerprint(db), before);
    EXPECT_EQ(kept(), keptBefore) << "a stranger's numbered change keeps no answer under the tablet's numbers";

    // The tablet itself: none is refused for its session, nor for a number
    // a stranger named first.
    for (const Change& c : changes(uid, bill, lines)) {
        SCOPED_TRACE(c.name);
        const QByteArray reply = house.exchange(c.request);
        EXPECT_FALSE(reply.isEmpty());
        EXPECT_FALSE(reply.contains("relogin")) << c.name << " " << reply.constData();
        EXPECT_FALSE(WireClient::isError(reply)) << c.name << " " << qPrintable(WireClient::describe(reply));
    }
    EXPECT_NE(fingerprint(db), before);
    EXPECT_EQ(kept(), keptBefore + int(changes(uid, bill, lines).size()));
    // Each session knows where it logged in from; no token is stored.
    EXPECT_EQ(dbValue(db, QStringLiteral("SELECT group_concat(DISTINCT address) FROM session")),
              QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dbValue(db, QStringLiteral("SELECT COUNT(*) FROM session WHERE token_hash = '%1'")
                              .arg(house.session(kSessionWaiter))),
              QStringLiteral("0"));
}

// A logout ends the session; so does the idle time (the test ages the
// session in the store, as a clock moved on would), and a change starts its
// idle time again. A new login opens a new session; a login whose reply was
// lost leaves the earlier one working.
TEST_F(ChangeSessions, ALogoutOrTheIdleTimeEndsASession) {
    const QString db = server->dbPath();
    const QString uid = QStringLiteral("idle-ipad");
    WireClient c(server->port(), uid);
    auto guests = [&](int n) {
        return c.exchange(openDeskRequest(uid, QStringLiteral("A07"), n, kSessionWaiter));
    };
    auto age = [&](int seconds) {
        dbExec(db, QStringLiteral("UPDATE session SET last_used = last_used - %1 WHERE terminal = '%2'")
                       .arg(seconds)
                       .arg(uid));
    };
    ASSERT_EQ(c.login(kSessionWaiter, QStringLiteral("1234")), 0);
    const QString first = c.session(kSessionWaiter);
    EXPECT_FALSE(WireClient::isError(guests(2)));

    // A second login (whose reply the tablet never read) leaves the first working.
    WireClient lost(server->port(), uid);
    ASSERT_EQ(lost.login(kSessionWaiter, QStringLiteral("1234")), 0);
    EXPECT_NE(lost.session(kSessionWaiter), first);
    EXPECT_FALSE(WireClient::isError(guests(2)));

    // Idle just short of 12 hours: the change starts the time again.
    age(12 * 3600 - 120);
    EXPECT_FALSE(WireClient::isError(guests(2)));
    EXPECT_EQ(dbValue(db, QStringLiteral("SELECT COUNT(*) FROM session WHERE terminal = '%1' AND "
                                         "last_used >= CAST(strftime('%s', 'now') AS INTEGER) - 60")
                              .arg(uid)),
              QStringLiteral("1"));
    age(12 * 3600 + 1);
    QByteArray reply = guests(2);
    EXPECT_TRUE(refusedForSession(reply)) << reply.constData();
    EXPECT_TRUE(WireClient::describe(reply).contains(QStringLiteral("已过期")));

    ASSERT_EQ(c.login(kSessionWaiter, QStringLiteral("1234")), 0);
    EXPECT_FALSE(WireClient::isError(guests(3)));
    WireRequest logout = WireRequest::custom(QStringLiteral("logout"), QString(), QString(), uid);
    logout.setCustom(kSessionWaiter, QString(), QString());
    EXPECT_FALSE(WireClient::isError(c.exchange(logout)));
    reply = guests(3);
    EXPECT_TRUE(refusedForSession(reply)) << reply.constData();
    EXPECT_FALSE(WireClient::isError(c.exchange(logout))) << "a logout asked again";
    // Another tablet's logout never ends this one's session.
    ASSERT_EQ(c.login(kSessionWaiter, QStringLiteral("1234")), 0);
    WireClient other(server->port(), QStringLiteral("someone-else"));
    other.setSession(kSessionWaiter, c.session(kSessionWaiter));
    WireRequest theirs = WireRequest::custom(QStringLiteral("logout"), QString(), QString(), other.uid());
    theirs.setCustom(kSessionWaiter, QString(), QString());
    other.exchange(theirs);
    EXPECT_FALSE(WireClient::isError(guests(3)));
}

// The idle time is the server's option; sessions live in the store, so a
// restart of the server (even a kill) ends none, and every session idle past
// the time stays ended after it.
TEST(SessionStore, TheIdleTimeIsAnOptionAndARestartEndsNoSession) {
    ServerProcess server;
    ASSERT_TRUE(startSmall(server, {"--session-idle", "600"})) << qPrintable(server.log());
    const QString uid = QStringLiteral("k-ipad");
    WireClient c(server.port(), uid);
    ASSERT_EQ(c.login(kSessionWaiter, QStringLiteral("1234")), 0);
    WireClient d(server.port(), uid);
    ASSERT_EQ(d.login(QStringLiteral("1002"), QStringLiteral("1234")), 0);
    const QString token = c.session(kSessionWaiter);
    auto open = [&](WireClient& client, const QString& desk, const QString& waiter) {
        return client.exchange(openDeskRequest(uid, desk, 2, waiter));
    };
    EXPECT_FALSE(WireClient::isError(open(c, QStringLiteral("K1"), kSessionWaiter)));
    dbExec(server.dbPath(), QStringLiteral("UPDATE session SET last_used = last_used - 601 WHERE staff_id = '1002'"));

    server.kill();
    ASSERT_TRUE(server.start({"--session-idle", "600"})) << qPrintable(server.log());
    WireClient again(server.port(), uid);
    again.setSession(kSessionWaiter, token);
    again.setSession(QStringLiteral("1002"), d.session(QStringLiteral("1002")));
    EXPECT_FALSE(WireClient::isError(open(again, QStringLiteral("K2"), kSessionWaiter)));
    const QByteArray aged = open(again, QStringLiteral("K3"), QStringLiteral("1002"));
    EXPECT_TRUE(refusedForSession(aged, QStringLiteral("1002"))) << aged.constData();
    EXPECT_EQ(dbValue(server.dbPath(), QStringLiteral("SELECT IFNULL(bill_id, 'free') FROM desk WHERE id = 'K3'")),
              QStringLiteral("free"));
    // An expired session is kept a month for its chain; then any login takes
    // it away, also another tablet's.
    const auto kept1002 = [&] {
        return dbValue(server.dbPath(), QStringLiteral("SELECT COUNT(*) FROM session WHERE staff_id = '1002'"));
    };
    WireClient elsewhere(server.port(), QStringLiteral("another-ipad"));
    ASSERT_EQ(elsewhere.login(kSessionWaiter, QStringLiteral("1234")), 0);
    EXPECT_EQ(kept1002(), QStringLiteral("1"));
    dbExec(server.dbPath(),
           QStringLiteral("UPDATE session SET last_used = last_used - 31 * 86400 WHERE staff_id = '1002'"));
    ASSERT_EQ(elsewhere.login(kSessionWaiter, QStringLiteral("1234")), 0);
    EXPECT_EQ(kept1002(), QStringLiteral("0"));

    // The token itself is nowhere in the store's files.
    for (const QString& name : QDir(server.folder()).entryList(QDir::Files)) {
        QFile f(server.folder() + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains(token.toLatin1())) << qPrintable(name);
    }
    EXPECT_EQ(server.stop(), 0);
}

// The house, whose connections keep their room when strangers fill the
// server, is the addresses of live sessions opened with a staff password:
// not an address where the demo user (no password) logged in, and not one
// whose session has ended.
TEST(SessionStore, TheHouseIsTheLiveSessionsOpenedWithAPassword) {
    ServerProcess server;
    ASSERT_TRUE(startSmall(server, {"--max-connections", "3", "--max-connections-per-peer", "3"}))
        << qPrintable(server.log());
    dbExec(server.dbPath(), QStringLiteral("INSERT INTO staff (id, name, password_hash) VALUES ('User', 'u', '%1')")
                                .arg(Password::hash(QString(""))));
    auto client = [&](int peer, const QString& id) {
        auto c = std::make_unique<WireClient>(server.port(), id);
        c->setSourceAddress(QStringLiteral("127.0.0.%1").arg(peer));
        // A login's connection is gone before the next one comes, so the
        // server counts only the kept ones.
        c->setAwaitClose(true);
        return c;
    };
    // A kept connection, idle from now on.
    auto keep = [&](WireClient& c) {
        const QByteArray reply = c.exchange(WireRequest::typed(800004, c.uid(), true), true);
        return !reply.isEmpty() && !WireClient::isError(reply) && c.keptSocket() >= 0;
    };
    // A stranger's request, served by closing the connection idle longest
    // that is not the house's. Until the server has gone back to waiting on
    // the kept connections it just answered, none may be closed and the
    // stranger is refused with nothing changed: it asks again, each try
    // waiting for its answer and the server's close (the limit only bounds
    // a hang).
    auto strangerServed = [&](int peer) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            WireClient s(server.port());
            s.setSourceAddress(QStringLiteral("127.0.0.%1").arg(peer));
            s.setAwaitClose(true);
            const QByteArray reply = s.exchange(WireRequest::typed(800004));
            if (!reply.isEmpty() && !WireClient::isError(reply)) return true;
            if (!WireClient::describe(reply).contains(QStringLiteral("连接已满")) ||
                std::chrono::steady_clock::now() > giveUp)
                return false;
        }
    };

    auto demo = client(2, QStringLiteral("demo-ipad"));
    ASSERT_EQ(demo->login(QStringLiteral("User"), QString()), 0);
    auto house = client(3, QStringLiteral("house-ipad"));
    ASSERT_EQ(house->login(kSessionWaiter, QStringLiteral("1234")), 0);
    ASSERT_TRUE(keep(*demo));
    ASSERT_TRUE(keep(*house));
    // The server is full with the demo user's connection the only one
    // that is not the house's.
    auto house2 = client(3, QStringLiteral("house-ipad"));
    ASSERT_TRUE(keep(*house2));
    ASSERT_TRUE(strangerServed(5));
    EXPECT_TRUE(closedByTheServer(demo->keptSocket())) << "the demo user's address is no tablet of the house";
    EXPECT_FALSE(closedByTheServer(house->keptSocket()));
    EXPECT_FALSE(closedByTheServer(house2->keptSocket()));

    // Logged out, its address is a stranger's again.
    auto other = client(3, QStringLiteral("house-ipad"));
    other->setSession(kSessionWaiter, house->session(kSessionWaiter));
    WireRequest logout = WireRequest::custom(QStringLiteral("logout"), QString(), QString(), other->uid());
    logout.setCustom(kSessionWaiter, QString(), QString());
    ASSERT_FALSE(WireClient::isError(other->exchange(logout)));
    // Another tablet of the house fills the server: a connection from the
    // address logged out is the one closed to make room.
    auto third = client(9, QStringLiteral("third-ipad"));
    ASSERT_EQ(third->login(kSessionWaiter, QStringLiteral("1234")), 0);
    ASSERT_TRUE(keep(*third));
    ASSERT_TRUE(strangerServed(6));
    EXPECT_TRUE(closedByTheServer(house->keptSocket()) || closedByTheServer(house2->keptSocket()));
    EXPECT_FALSE(closedByTheServer(third->keptSocket()));
    EXPECT_EQ(server.stop(), 0);
}

// A tablet of the release before sessions logs in (its login reads no
// session) and sends its changes with neither a session nor a request
// number: each is refused, telling that the tablet is out of date and goes
// up to this version together with the server, and nothing changes. A
// tablet of this release without a session is asked to log in.
TEST(OlderTablets, AreToldToUpgradeTogetherWithTheServer) {
    ServerProcess server;
    ASSERT_TRUE(server.start()) << qPrintable(server.log());
    WireClient house(server.port(), QStringLiteral("house-ipad"));
    ASSERT_EQ(house.login(kSessionWaiter, QStringLiteral("1234")), 0);
    const QByteArray opened =
        house.exchange(openDeskRequest(house.uid(), QStringLiteral("A01"), 4, kSessionWaiter));
    const QString bill = Xml::childText(replyData(XMLDocument(opened)), "consumeid");
    ASSERT_FALSE(bill.isEmpty()) << opened.constData();

    const QString uid = QStringLiteral("old-ipad");
    WireClient old(server.port(), uid);
    ASSERT_EQ(old.login(kSessionWaiter, QStringLiteral("1234")), 0);
    old.forgetSessions();
    const QString before = fingerprint(server.dbPath());
    const struct {
        const char* what;
        QByteArray request;
    } changes[] = {
        {"open", openDeskRequest(uid, QStringLiteral("A03"), 2, kSessionWaiter).bytes()},
        {"order",
         addDishRequest(uid, QStringLiteral("A01"), bill, kSessionWaiter, {OrderLine("1", "101")}).bytes()},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        const QByteArray reply = old.exchange(c.request);
        EXPECT_TRUE(refusedForSession(reply)) << reply.constData();
        const QString why = WireClient::describe(reply);
        EXPECT_TRUE(why.contains(QStringLiteral("版本过旧")) &&
                    why.contains(QStringLiteral("与服务器一同升级")))
            << qPrintable(why);
    }
    EXPECT_EQ(fingerprint(server.dbPath()), before);
    EXPECT_TRUE(server.log().contains(QStringLiteral("版本过旧")))
        << "the owner reads it in the server's log too";

    WireRequest current = openDeskRequest(uid, QStringLiteral("A03"), 2, kSessionWaiter);
    current.add("request", QStringLiteral("1"));
    const QByteArray reply = old.exchange(current);
    EXPECT_TRUE(refusedForSession(reply)) << reply.constData();
    EXPECT_TRUE(WireClient::describe(reply).startsWith(QStringLiteral("请先登录"))) << reply.constData();
    EXPECT_EQ(fingerprint(server.dbPath()), before);
    EXPECT_EQ(server.stop(), 0);
}
