// A request's identity belongs to the session that sent it, and its fate is
// final. Nothing is kept, spent or read under a tablet's request numbers
// without a session of that tablet; a read that hears "not carried out" is
// never followed by the request being carried out; a line number belongs to
// the line of the session that sent it; and what a request needing no
// session stores is bounded.
#include "DbPeek.h"
#include "GroupCommit.h"
#include "Orders.h"
#include "RestaurantServer.h"
#include "ServerSuite.h"
#include "WireClient.h"

#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <memory>
#include <optional>

namespace identity {

const QString kTablet = QStringLiteral("ipad-identity");
const QString kWaiter = QStringLiteral("1001");

QString errorOf(const QByteArray& reply) {
    return WireClient::isError(reply) ? WireClient::describe(reply) : QString("");
}

bool refusedForLogin(const QByteArray& reply, const QString& waiter = kWaiter) {
    return WireClient::isError(reply) && reply.contains("<relogin>" + waiter.toLatin1() + "</relogin>");
}

} // namespace identity

class RequestIdentity : public ServerSuite<> {
protected:
    void SetUp() override {
        mine = std::make_unique<WireClient>(server->port(), identity::kTablet);
        ASSERT_EQ(mine->login(identity::kWaiter, QStringLiteral("1234")), 0);
        // A machine elsewhere on the network that names this tablet.
        stranger = std::make_unique<WireClient>(server->port(), identity::kTablet);
        stranger->setSourceAddress(QStringLiteral("127.0.0.9"));
    }
    void TearDown() override {
        dbExec(db(), QStringLiteral("UPDATE desk SET bill_id = NULL; UPDATE bill SET status = 'cleared' "
                                    "WHERE status = 'open'; UPDATE staff SET active = 1"));
        ServerSuite<>::TearDown();
    }
    static QString db() { return server->dbPath(); }

    QString open(WireClient& c, const QString& desk, const QString& waiter = identity::kWaiter) {
        const Xml::Doc d = XMLDocument(c.exchange(openDeskRequest(c.uid(), desk, 2, waiter)));
        return Xml::childText(replyData(d), "consumeid");
    }
    static WireRequest custom(const QString& uid, const char* name, const QString& p1, const QString& p2,
                              const QString& desk, const QString& bill, const QString& waiter = identity::kWaiter) {
        WireRequest r = WireRequest::custom(QString::fromLatin1(name), p1, p2, uid);
        r.setCustom(waiter, desk, bill);
        return r;
    }
    static WireRequest numbered(WireRequest r, qint64 number) {
        r.add("request", QString::number(number));
        return r;
    }
    static WireRequest call(const QString& uid, const QString& desk) {
        return custom(uid, "call", QString(), QString(), desk, QString());
    }
    static WireRequest clear(const QString& uid, const QString& desk, const QString& bill) {
        WireRequest r = WireRequest::typed(800013, uid);
        r.set("waiterid", identity::kWaiter);
        r.set("deskid", desk);
        r.set("deskstate", QStringLiteral("6"));
        r.set("consumeid", bill);
        return r;
    }
    // The state a read naming the request hears, or its refusal.
    static QString outcome(WireClient& c, const QString& desk, const QString& bill, const QString& number) {
        WireRequest read = updateMenuRequest(c.uid(), desk, bill, identity::kWaiter);
        read.add("request", number);
        const QByteArray reply = c.exchange(read);
        if (WireClient::isError(reply)) return QStringLiteral("refused: ") + WireClient::describe(reply);
        return Xml::attr(Xml::child(replyData(XMLDocument(reply)), "outcome"), "state");
    }
    static QString keptUnder(const QString& terminal, qint64 number) {
        return dbValue(db(), QStringLiteral("SELECT count(*) FROM request_outcome WHERE terminal = '%1' AND number = %2")
                                 .arg(terminal)
                                 .arg(number));
    }
    static QString guestsOf(const QString& bill) {
        return dbValue(db(), QStringLiteral("SELECT guests FROM bill WHERE id = %1").arg(bill));
    }
    static QString count(const QString& sql) { return dbValue(db(), sql); }

    std::unique_ptr<WireClient> mine, stranger;
};

// A stranger who knows the tablet's identifier sends waiter calls under the
// tablet's next numbers, repeats of its requests, and reads naming them: it
// spends none of the tablet's numbers, hears none of its answers or
// outcomes, and leaves no mark that would refuse the tablet's own requests.
TEST_F(RequestIdentity, AStrangerNamingTheTabletSpendsNoNumberAndHearsNoAnswer) {
    const QString bill = open(*mine, QStringLiteral("A01"));
    ASSERT_FALSE(bill.isEmpty());
    const WireRequest guests = numbered(custom(identity::kTablet, "setdeskpeoples", "2", "5", "A01", bill), 7101);
    const QByteArray answered = mine->exchange(guests);
    ASSERT_EQ(identity::errorOf(answered), QString(""));

    // Calls need no session: they are made, and keep nothing under the number.
    for (qint64 n : {7102, 7103}) {
        EXPECT_EQ(identity::errorOf(stranger->exchange(numbered(call(identity::kTablet, QStringLiteral("A01")), n))), QString(""));
        EXPECT_EQ(keptUnder(identity::kTablet, n), QStringLiteral("0")) << n;
    }
    // A repeat without the tablet's session: refused for the login, not answered.
    const QByteArray repeated = stranger->exchange(guests);
    EXPECT_TRUE(identity::refusedForLogin(repeated)) << repeated.constData();
    EXPECT_NE(repeated, answered);
    WireClient forged(server->port(), identity::kTablet);
    forged.setSession(identity::kWaiter, QString(64, u'b'));
    EXPECT_TRUE(identity::refusedForLogin(forged.exchange(guests)));
    // Reads naming its numbers: refused, and no mark is left.
    for (const char* n : {"7101", "7104"}) {
        EXPECT_TRUE(outcome(*stranger, QStringLiteral("A01"), bill, QString::fromLatin1(n)).startsWith(u"refused"))
            << n;
    }
    EXPECT_EQ(keptUnder(identity::kTablet, 7104), QStringLiteral("0"));

    // The tablet's own requests under those numbers go through.
    for (qint64 n : {7102, 7103, 7104}) {
        EXPECT_EQ(identity::errorOf(mine->exchange(numbered(custom(identity::kTablet, "setdeskpeoples", "2", QString::number(n - 7100),
                                                         "A01", bill),
                                                  n))),
                  QString(""))
            << n;
    }
    EXPECT_EQ(guestsOf(bill), QStringLiteral("4"));
    EXPECT_EQ(mine->exchange(guests), answered) << "its own repeat is answered as the first time";
    EXPECT_EQ(outcome(*mine, QStringLiteral("A01"), bill, QStringLiteral("7101")), QStringLiteral("done"));
}

// A thousand calls from far-off numbers keep nothing, so the tablet's
// answers stay: a print asked again prints once, a clear asked again hears
// that it cleared.
TEST_F(RequestIdentity, CallsFromAStrangerNeverPushTheTabletsAnswersOut) {
    const QString bill = open(*mine, QStringLiteral("A02"));
    ASSERT_FALSE(bill.isEmpty());
    const WireRequest print = numbered(custom(identity::kTablet, "print", QString(), QString(), "A02", bill), 7201);
    ASSERT_EQ(identity::errorOf(mine->exchange(print)), QString(""));
    const WireRequest cleared = numbered(clear(identity::kTablet, QStringLiteral("A02"), bill), 7202);
    const QByteArray first = mine->exchange(cleared);
    ASSERT_EQ(identity::errorOf(first), QString(""));
    const QString prints = QStringLiteral("SELECT count(*) FROM print_job WHERE bill_id = %1").arg(bill);
    ASSERT_EQ(count(prints), QStringLiteral("1"));

    const QString kept = QStringLiteral("SELECT count(*) FROM request_outcome WHERE terminal = '%1'").arg(identity::kTablet);
    const QString keptBefore = count(kept);
    for (qint64 n = 0; n < 1000; ++n) {
        const QByteArray reply = stranger->exchange(numbered(call(identity::kTablet, QString("")), 900000000000000000 + n).bytes(),
                                                    /*keepOpen=*/true);
        ASSERT_EQ(identity::errorOf(reply), QString("")) << n;
    }
    stranger->closeConnection();
    EXPECT_EQ(count(kept), keptBefore);
    EXPECT_EQ(identity::errorOf(mine->exchange(print)), QString(""));
    EXPECT_EQ(count(prints), QStringLiteral("1")) << "a print asked again is not printed again";
    EXPECT_EQ(mine->exchange(cleared), first);
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT status FROM bill WHERE id = %1").arg(bill)),
              QStringLiteral("cleared"));
}

// Request numbers are what tablets hand out: plain digits from 1 to the
// clock-based blocks' reach. Anything else is refused before it is looked up
// or kept, and changes nothing.
TEST_F(RequestIdentity, RequestNumbersNoTabletHandsOutAreRefused) {
    const QString bill = open(*mine, QStringLiteral("A03"));
    ASSERT_FALSE(bill.isEmpty());
    for (const char* bad : {"0", "-1", "x1", " 12", "1e3", "1234567890123456789", "900000000000000000",
                            "10000000000000000", ""}) {
        SCOPED_TRACE(bad);
        WireRequest r = custom(identity::kTablet, "setdeskpeoples", "2", "9", "A03", bill);
        r.add("request", QString::fromLatin1(bad));
        EXPECT_TRUE(identity::errorOf(mine->exchange(r)).contains(QStringLiteral("请求编号"))) << qPrintable(identity::errorOf(mine->exchange(r)));
        EXPECT_TRUE(outcome(*mine, QStringLiteral("A03"), bill, QString::fromLatin1(bad)).contains(QStringLiteral("请求编号")));
    }
    EXPECT_EQ(guestsOf(bill), QStringLiteral("2"));
    EXPECT_EQ(identity::errorOf(mine->exchange(numbered(custom(identity::kTablet, "setdeskpeoples", "2", "9", "A03", bill),
                                              9999999999999999))),
              QString(""))
        << "the largest a tablet's block reaches";
}

// A number is one request: the same command with other content (a guest
// count of 5, then 6) is refused, not answered from the store; so is an
// import's number used again for another table, named in `deskid` alone.
// Asked again after the waiter logged in anew (another session), a request
// gets its first answer.
TEST_F(RequestIdentity, ANumberIsOneRequestWhateverSessionAsksForIt) {
    const QString bill = open(*mine, QStringLiteral("A04"));
    ASSERT_FALSE(bill.isEmpty());
    const WireRequest five = numbered(custom(identity::kTablet, "setdeskpeoples", "2", "5", "A04", bill), 7301);
    const QByteArray first = mine->exchange(five);
    ASSERT_EQ(identity::errorOf(first), QString(""));
    const QString six = identity::errorOf(mine->exchange(numbered(custom(identity::kTablet, "setdeskpeoples", "2", "6", "A04", bill), 7301)));
    EXPECT_TRUE(six.contains(QStringLiteral("请求编号 7301 已用于另一个请求"))) << qPrintable(six);
    EXPECT_EQ(guestsOf(bill), QStringLiteral("5"));

    ASSERT_EQ(mine->login(identity::kWaiter, QStringLiteral("1234")), 0);
    EXPECT_EQ(mine->exchange(five), first) << "a new session asks the same request";

    const auto import = [&](const QString& table) {
        WireRequest r = custom(identity::kTablet, "yudopen2", "Y0003", QString(), table, QStringLiteral("Y0003"));
        r.add("param3", QString(""));
        return numbered(std::move(r), 7302);
    };
    const QByteArray imported = mine->exchange(import(QStringLiteral("A05")));
    ASSERT_EQ(identity::errorOf(imported), QString(""));
    const QString elsewhere = identity::errorOf(mine->exchange(import(QStringLiteral("A06"))));
    EXPECT_TRUE(elsewhere.contains(QStringLiteral("请求编号 7302 已用于另一个请求"))) << qPrintable(elsewhere);
    EXPECT_EQ(dbValue(db(), QStringLiteral("SELECT ifnull(bill_id, '') FROM desk WHERE id = 'A06'")), QString(""));
    EXPECT_EQ(mine->exchange(import(QStringLiteral("A05"))), imported);
    dbExec(db(), QStringLiteral("UPDATE reservation SET status = 'booked', bill_id = NULL, arrived_by = NULL "
                                "WHERE id = 'Y0003'"));
}

// A waiter disabled in the store changes nothing with the session it had,
// and hears no kept answer under it.
TEST_F(RequestIdentity, ADisabledWaiterChangesNothingAndHearsNoAnswer) {
    const QString waiter = QStringLiteral("1003");
    WireClient c(server->port(), QStringLiteral("ipad-identity-disabled"));
    ASSERT_EQ(c.login(waiter, QStringLiteral("1234")), 0);
    const QString bill = open(c, QStringLiteral("A07"), waiter);
    ASSERT_FALSE(bill.isEmpty());
    const WireRequest guests = numbered(custom(c.uid(), "setdeskpeoples", "2", "5", "A07", bill, waiter), 7401);
    ASSERT_EQ(identity::errorOf(c.exchange(guests)), QString(""));
    dbExec(db(), QStringLiteral("UPDATE staff SET active = 0 WHERE id = '1003'"));
    for (const QByteArray& r :
         {guests.bytes(), numbered(custom(c.uid(), "setdeskpeoples", "2", "8", "A07", bill, waiter), 7402).bytes(),
          numbered(addDishRequest(c.uid(), QStringLiteral("A07"), bill, waiter, {OrderLine("1", "101")}), 7403)
              .bytes()}) {
        const QByteArray reply = c.exchange(r);
        EXPECT_TRUE(identity::refusedForLogin(reply, waiter)) << reply.constData();
    }
    EXPECT_EQ(guestsOf(bill), QStringLiteral("5"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM line WHERE bill_id = %1").arg(bill)), QStringLiteral("0"));
    EXPECT_EQ(keptUnder(c.uid(), 7402), QStringLiteral("0"));
}

// Two devices under one tablet identifier (a data folder copied with it),
// the same waiter logged in on both: both logins hand out the same next
// line number. A line number stored for the one device's line is refused
// for the other's, naming it and the next free number, whether the other
// line is for another table's bill or a second round on the same bill; the
// line is never taken for a repeat (answered "ok" with nothing stored).
// Sent again under the free number, it is stored once. Each device's own
// repeats, before and after it logged in again, are still repeats.
TEST_F(RequestIdentity, TwoDevicesUnderOneIdentifierNeverTakeEachOthersLineNumbers) {
    const QString copied = QStringLiteral("ipad-identity-copied");
    WireClient first(server->port(), copied), second(server->port(), copied);
    second.setSourceAddress(QStringLiteral("127.0.0.10"));
    int firstCount = 0, secondCount = 0;
    ASSERT_EQ(first.login(QStringLiteral("1002"), QStringLiteral("1234"), QStringLiteral("1"), &firstCount), 0);
    ASSERT_EQ(second.login(QStringLiteral("1002"), QStringLiteral("1234"), QStringLiteral("1"), &secondCount), 0);
    ASSERT_EQ(firstCount, secondCount);
    const QString here = open(first, QStringLiteral("A08"), QStringLiteral("1002"));
    const QString there = open(second, QStringLiteral("A09"), QStringLiteral("1002"));
    ASSERT_FALSE(here.isEmpty());
    ASSERT_FALSE(there.isEmpty());
    const QString n = QString::number(firstCount), m = QString::number(firstCount + 1);
    const auto order = [&](WireClient& c, const QString& desk, const QString& bill, const QString& uid,
                           const char* dish, const char* qty = "1") {
        return c.exchange(addDishRequest(copied, desk, bill, QStringLiteral("1002"),
                                         {OrderLine(uid, QString::fromLatin1(dish), QString::fromLatin1(qty))}));
    };
    const auto linesOn = [&](const QString& bill) {
        return dbRows(db(), QStringLiteral("SELECT dish_id || ' ' || qty FROM line WHERE bill_id = %1 ORDER BY id").arg(bill),
                      1);
    };
    ASSERT_EQ(identity::errorOf(order(first, QStringLiteral("A08"), here, n, "101")), QString(""));
    ASSERT_EQ(identity::errorOf(order(first, QStringLiteral("A08"), here, m, "951", "2")), QString(""));

    const struct {
        const char* name;
        QString desk, bill, uid;
        const char* dish;
        const char* qty;
    } others[] = {{"another table's bill", QStringLiteral("A09"), there, n, "101", "1"},
                  {"a second round on the same bill", QStringLiteral("A08"), here, m, "951", "2"}};
    for (const auto& o : others) {
        SCOPED_TRACE(o.name);
        const QStringList before = linesOn(o.bill);
        const QByteArray refused = order(second, o.desk, o.bill, o.uid, o.dish, o.qty);
        ASSERT_TRUE(WireClient::isError(refused)) << "taken for a repeat: " << refused.constData();
        EXPECT_TRUE(WireClient::describe(refused).contains(QStringLiteral("单号 %1").arg(o.uid)))
            << qPrintable(WireClient::describe(refused));
        const Xml::Doc reply = XMLDocument(refused);
        const xmlNode* data = replyData(reply);
        const xmlNode* taken = Xml::child(data, "taken");
        EXPECT_EQ(Xml::attr(taken, "uid"), o.uid);
        EXPECT_EQ(Xml::attr(taken, "gds"), QString::fromLatin1(o.dish));
        const int next = Xml::childText(data, "dishcount").toInt();
        EXPECT_GT(next, m.toInt());
        EXPECT_EQ(linesOn(o.bill), before);
        ASSERT_EQ(identity::errorOf(order(second, o.desk, o.bill, QString::number(next), o.dish, o.qty)), QString(""));
        EXPECT_EQ(linesOn(o.bill).size(), before.size() + 1);
    }
    // The first device's own repeats are repeats, also after a new login.
    EXPECT_EQ(identity::errorOf(order(first, QStringLiteral("A08"), here, m, "951", "2")), QString(""));
    ASSERT_EQ(first.login(QStringLiteral("1002"), QStringLiteral("1234")), 0);
    EXPECT_EQ(identity::errorOf(order(first, QStringLiteral("A08"), here, n, "101")), QString(""));
    EXPECT_EQ(linesOn(here), (QStringList{QStringLiteral("101 1.0"), QStringLiteral("951 2.0"), QStringLiteral("951 2.0")}));
}

// A tablet whose session expired logs in again with lines unconfirmed
// under their numbers. When it names the session it held, a line stored
// under one of those numbers in that session is its own (a repeat, stored
// once), and one a second device under its identifier stored there meanwhile
// is that device's: the tablet's line is refused as taken and stored under
// a new number, never swallowed as a repeat nor refused as an edit for
// good. A login that names none (its keyring lost) cannot tell the two:
// the line stored since counts as the tablet's.
TEST_F(RequestIdentity, ATabletLoggingInAgainTellsItsOwnLinesFromASecondDevicesByItsSession) {
    const struct {
        const char* name;
        bool secondDevice; // else the tablet's own send stored the line (its reply lost)
        bool follows;      // the new login names the session the tablet held
        const char* qty;   // of the tablet's line; the stored one has 1
        const char* heard; // "ok", "taken" or "differs"
        int lines;         // on the bill after the tablet's send, and its resend under a new number
        bool othersFirst = false; // another waiter on the tablet, and another tablet, log in before it
    } cases[] = {
        {"its own line, naming its session", false, true, "1", "ok", 1},
        {"its own line, naming none", false, false, "1", "ok", 1},
        {"a second device's line alike, naming its session", true, true, "1", "taken", 2},
        {"a second device's line, naming its session", true, true, "2", "taken", 2},
        {"a second device's line, naming none", true, false, "2", "differs", 1},
        {"a second device's line, naming its session after others' logins", true, true, "2", "taken", 2, true},
    };
    int k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString copied = QStringLiteral("ipad-identity-again-%1").arg(++k);
        const QString waiter = QStringLiteral("1002"), desk = QStringLiteral("V0%1").arg(k);
        WireClient tablet(server->port(), copied), device(server->port(), copied);
        device.setSourceAddress(QStringLiteral("127.0.0.13"));
        int handed = 0;
        ASSERT_EQ(tablet.login(waiter, QStringLiteral("1234"), QStringLiteral("1"), &handed), 0);
        const QString bill = open(tablet, desk, waiter);
        ASSERT_FALSE(bill.isEmpty());
        const QString n = QString::number(handed);
        const auto order = [&](WireClient& w, const QString& uid, const char* qty) {
            return w.exchange(addDishRequest(copied, desk, bill, waiter, {OrderLine(uid, QStringLiteral("101"), qty)}));
        };
        if (c.secondDevice) {
            // The tablet's send of line n never arrived; the device, logged in
            // since, orders under the same number.
            ASSERT_EQ(device.login(waiter, QStringLiteral("1234")), 0);
            ASSERT_EQ(identity::errorOf(order(device, n, "1")), QString(""));
        } else {
            ASSERT_EQ(identity::errorOf(order(tablet, n, "1")), QString(""));
        }
        dbExec(db(), QStringLiteral("UPDATE session SET last_used = last_used - 50000 WHERE terminal = '%1'").arg(copied));
        ASSERT_TRUE(identity::refusedForLogin(order(tablet, n, c.qty), waiter));
        if (c.othersFirst) {
            // The expired session still names its chain.
            WireClient otherWaiter(server->port(), copied), otherTablet(server->port(), copied + QStringLiteral("-b"));
            ASSERT_EQ(otherWaiter.login(QStringLiteral("1001"), QStringLiteral("1234")), 0);
            ASSERT_EQ(otherTablet.login(waiter, QStringLiteral("1234")), 0);
        }
        ASSERT_EQ(c.follows ? tablet.loginFollowing(waiter, QStringLiteral("1234"))
                            : tablet.login(waiter, QStringLiteral("1234")),
                  0);
        const QByteArray reply = order(tablet, n, c.qty);
        const Xml::Doc doc = XMLDocument(reply);
        const xmlNode* taken = Xml::child(replyData(doc), "taken");
        const QString heard = !WireClient::isError(reply) ? QStringLiteral("ok")
                              : taken                      ? QStringLiteral("taken")
                              : WireClient::describe(reply).contains(QStringLiteral("与上次不同"))
                                  ? QStringLiteral("differs")
                                  : WireClient::describe(reply);
        EXPECT_EQ(heard, QString::fromLatin1(c.heard));
        if (taken) {
            EXPECT_EQ(Xml::attr(taken, "uid"), n);
            const QString next = Xml::childText(replyData(doc), "dishcount");
            EXPECT_GT(next.toInt(), handed);
            EXPECT_EQ(identity::errorOf(order(tablet, next, c.qty)), QString(""));
        }
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM line WHERE bill_id = %1").arg(bill)),
                  QString::number(c.lines));
    }
}

// A return's number is its session's as a line's is: the second device's
// return of the same line under the number the first device's return took
// (both logins handed out the same count) is refused, naming the number and
// the next free one, never answered "ok" as a repeat with nothing booked;
// under the next number it is booked. The first device's own repeat, also
// after it logged in again, stays a repeat.
TEST_F(RequestIdentity, TwoDevicesUnderOneIdentifierNeverTakeEachOthersReturnNumbers) {
    const QString copied = QStringLiteral("ipad-identity-returns");
    const QString waiter = QStringLiteral("1003");
    WireClient first(server->port(), copied), second(server->port(), copied);
    second.setSourceAddress(QStringLiteral("127.0.0.11"));
    int firstCount = 0, secondCount = 0;
    ASSERT_EQ(first.login(waiter, QStringLiteral("1234"), QStringLiteral("1"), &firstCount), 0);
    ASSERT_EQ(second.login(waiter, QStringLiteral("1234"), QStringLiteral("1"), &secondCount), 0);
    ASSERT_EQ(firstCount, secondCount);
    const QString bill = open(first, QStringLiteral("T01"), waiter);
    ASSERT_FALSE(bill.isEmpty());
    const QString n = QString::number(firstCount), r = QString::number(firstCount + 1);
    ASSERT_EQ(identity::errorOf(first.exchange(addDishRequest(copied, QStringLiteral("T01"), bill, waiter,
                                                              {OrderLine(n, QStringLiteral("101"), "3")}))),
              QString(""));
    const QString line = count(QStringLiteral("SELECT id FROM line WHERE bill_id = %1").arg(bill));
    const auto giveBack = [&](WireClient& c, const QString& uid) {
        return c.exchange(delDishRequest(copied, QStringLiteral("T01"), bill, waiter,
                                         {ReturnLine{line, uid, QStringLiteral("101"), QStringLiteral("-1"),
                                                     QStringLiteral("R01")}}));
    };
    const auto booked = [&] {
        return count(QStringLiteral("SELECT count(*) || ' ' || ifnull(sum(qty), 0) FROM line_return WHERE line_id = %1")
                         .arg(line));
    };
    ASSERT_EQ(identity::errorOf(giveBack(first, r)), QString(""));
    ASSERT_EQ(booked(), QStringLiteral("1 1.0"));

    const QByteArray refused = giveBack(second, r);
    ASSERT_TRUE(WireClient::isError(refused)) << "taken for a repeat: " << refused.constData();
    EXPECT_TRUE(WireClient::describe(refused).contains(QStringLiteral("单号 %1").arg(r)))
        << qPrintable(WireClient::describe(refused));
    const Xml::Doc reply = XMLDocument(refused);
    const xmlNode* data = replyData(reply);
    EXPECT_EQ(Xml::attr(Xml::child(data, "taken"), "uid"), r);
    EXPECT_EQ(Xml::attr(Xml::child(data, "taken"), "gds"), QStringLiteral("101"));
    const int next = Xml::childText(data, "dishcount").toInt();
    EXPECT_GT(next, r.toInt());
    EXPECT_EQ(booked(), QStringLiteral("1 1.0"));
    ASSERT_EQ(identity::errorOf(giveBack(second, QString::number(next))), QString(""));
    EXPECT_EQ(booked(), QStringLiteral("2 2.0"));

    // The first device's own repeats are repeats, also after a new login.
    EXPECT_EQ(identity::errorOf(giveBack(first, r)), QString(""));
    ASSERT_EQ(first.login(waiter, QStringLiteral("1234")), 0);
    EXPECT_EQ(identity::errorOf(giveBack(first, r)), QString(""));
    EXPECT_EQ(booked(), QStringLiteral("2 2.0"));
}

// Line numbers are a tablet's count: beyond it (a count no tablet reaches, or
// its top, where a tablet's count stays put) a line or return is refused,
// saying so, and nothing is stored. A number beyond it that an older server
// stored never raises the next login's count.
TEST_F(RequestIdentity, LineNumbersBeyondATabletsCountAreRefused) {
    const QString bill = open(*mine, QStringLiteral("A10"));
    ASSERT_FALSE(bill.isEmpty());
    for (const char* uid : {"999999999999999", "2147483647", "99999999999999999999"}) {
        SCOPED_TRACE(uid);
        const QString refused =
            identity::errorOf(mine->exchange(addDishRequest(identity::kTablet, QStringLiteral("A10"), bill, identity::kWaiter, {OrderLine(uid, "101")})));
        EXPECT_TRUE(refused.contains(QStringLiteral("超出"))) << qPrintable(refused);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM line WHERE bill_id = %1").arg(bill)), QStringLiteral("0"));
    ASSERT_EQ(identity::errorOf(mine->exchange(
                  addDishRequest(identity::kTablet, QStringLiteral("A10"), bill, identity::kWaiter, {OrderLine("2147483646", "101")}))),
              QString(""));
    const QString line = count(QStringLiteral("SELECT id FROM line WHERE bill_id = %1").arg(bill));
    const QString returned = identity::errorOf(mine->exchange(delDishRequest(
        identity::kTablet, QStringLiteral("A10"), bill, identity::kWaiter, {ReturnLine{line, "999999999999999", "101", "-1", "R01"}})));
    EXPECT_TRUE(returned.contains(QStringLiteral("超出"))) << qPrintable(returned);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM line_return WHERE line_id = %1").arg(line)), QStringLiteral("0"));

    // Stored by an older server: the login's count stays within a tablet's.
    dbExec(db(), QStringLiteral("UPDATE line SET uid = '999999999999999', uid_num = 999999999999999 WHERE id = %1")
                     .arg(line));
    int next = 0;
    ASSERT_EQ(mine->login(identity::kWaiter, QStringLiteral("1234"), QStringLiteral("1"), &next), 0);
    EXPECT_GT(next, 0);
    EXPECT_LT(next, 2147483647);
    dbExec(db(), QStringLiteral("DELETE FROM line WHERE id = %1").arg(line));
}

// A waiter call needs no session, so whoever sends it, what it stores is
// bounded: a table that exists (or none), a waiter of an identifier's
// length, a tablet identifier of twice a tablet's own. Anything longer is
// refused, saying which, and nothing is stored.
TEST_F(RequestIdentity, EveryFieldOfAWaiterCallIsBounded) {
    const QString calls = QStringLiteral("SELECT count(*) FROM waiter_call");
    const QString before = count(calls);
    const QString huge(900 * 1024, u'9');
    WireRequest longWaiter = custom(QStringLiteral("ipad-caller"), "call", QString(), QString(), "A01", QString(), huge);
    EXPECT_TRUE(identity::errorOf(stranger->exchange(longWaiter)).contains(QStringLiteral("工号过长")));
    WireRequest longDesk = call(QStringLiteral("ipad-caller"), huge);
    EXPECT_TRUE(identity::errorOf(stranger->exchange(longDesk)).contains(QStringLiteral("桌台号过长")));
    EXPECT_FALSE(identity::errorOf(stranger->exchange(call(QStringLiteral("ipad-caller"), QStringLiteral("NO-SUCH")))).isEmpty());
    WireClient longTablet(server->port(), QString(129, u't'));
    EXPECT_TRUE(identity::errorOf(longTablet.exchange(call(longTablet.uid(), QStringLiteral("A01")))).contains(QStringLiteral("本机标识过长")));
    EXPECT_EQ(count(calls), before);
    EXPECT_EQ(identity::errorOf(stranger->exchange(call(QStringLiteral("ipad-caller"), QStringLiteral("A01")))), QString(""));
    EXPECT_EQ(count(calls).toInt(), before.toInt() + 1);
}

// The fingerprint of a numbered request is the request as read: its
// elements, attributes in order, values and texts. Written another way that
// reads the same (quotes, character references, a comment, CDATA), a repeat
// gets its first answer; with another value, or its attributes in another
// order, it is another request and refused.
TEST_F(RequestIdentity, ARepeatIsTheRequestAsReadWhateverItsWriting) {
    const QString bill = open(*mine, QStringLiteral("T01"));
    ASSERT_FALSE(bill.isEmpty());
    OrderLine line("8801", "101");
    line.remark = QStringLiteral("少油");
    const QByteArray plain =
        numbered(addDishRequest(identity::kTablet, QStringLiteral("T01"), bill, identity::kWaiter, {line}), 7501).bytes();
    ASSERT_TRUE(plain.contains("gds=\"101\"")) << plain.constData();
    const QByteArray first = mine->exchange(plain);
    ASSERT_EQ(identity::errorOf(first), QString(""));
    const auto written = [&](const char* from, const char* to) { return QByteArray(plain).replace(from, to); };
    const struct {
        const char* name;
        QByteArray bytes;
    } same[] = {
        {"single quotes", written("gds=\"101\"", "gds='101'")},
        {"a character reference", written("gds=\"101\"", "gds=\"&#x31;01\"")},
        {"a comment", written("<detail>", "<detail><!-- again -->")},
        {"CDATA", written("<rens>4</rens>", "<rens><![CDATA[4]]></rens>")},
    };
    for (const auto& s : same) {
        SCOPED_TRACE(s.name);
        ASSERT_NE(s.bytes, plain);
        EXPECT_EQ(mine->exchange(s.bytes), first);
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } other[] = {
        {"another value", written("gds=\"101\"", "gds=\"102\"")},
        {"attributes in another order", written("uid=\"8801\" gds=\"101\"", "gds=\"101\" uid=\"8801\"")},
    };
    for (const auto& o : other) {
        SCOPED_TRACE(o.name);
        ASSERT_NE(o.bytes, plain);
        EXPECT_TRUE(identity::errorOf(mine->exchange(o.bytes)).contains(QStringLiteral("已用于另一个请求")));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM line WHERE bill_id = %1").arg(bill)), QStringLiteral("1"));
}

// A read that hears a request was not carried out, while that request waits
// for the server's one writer (held here from outside, as a long change
// would hold it): the request is then never carried out. Whichever of the
// two has the writer first decides, and the other hears it; a second read
// hears what the first did.
TEST(RequestFates, ARequestAReadFoundNotCarriedOutIsNeverCarriedOutAfterIt) {
    QTemporaryDir dir;
    ServerConfig config;
    config.address = QStringLiteral("127.0.0.1");
    config.port = 0;
    config.dbPath = dir.path() + QStringLiteral("/fates.db");
    RestaurantServer server(config);
    QString error;
    ASSERT_TRUE(server.start(&error)) << qPrintable(error);
    const QString uid = QStringLiteral("ipad-fates");
    WireClient tablet(server.port(), uid);
    ASSERT_EQ(tablet.login(identity::kWaiter, QStringLiteral("1234")), 0);
    const QString bill =
        Xml::childText(replyData(XMLDocument(tablet.exchange(openDeskRequest(uid, QStringLiteral("A01"), 2, identity::kWaiter)))),
                       "consumeid");
    ASSERT_FALSE(bill.isEmpty());
    // An earlier answer, so the number is one the kept answers reach.
    WireRequest guests = WireRequest::custom(QStringLiteral("setdeskpeoples"), QStringLiteral("2"), QStringLiteral("3"), uid);
    guests.setCustom(identity::kWaiter, QStringLiteral("A01"), bill);
    guests.add("request", QStringLiteral("8100"));
    ASSERT_EQ(identity::errorOf(tablet.exchange(guests)), QString(""));

    WireClient reader(server.port(), uid);
    reader.setSession(identity::kWaiter, tablet.session(identity::kWaiter));
    WireRequest clearing = WireRequest::typed(800013, uid);
    clearing.set("waiterid", identity::kWaiter);
    clearing.set("deskid", QStringLiteral("A01"));
    clearing.set("consumeid", bill);
    clearing.add("request", QStringLiteral("8101"));
    WireRequest read = updateMenuRequest(uid, QStringLiteral("A01"), bill, identity::kWaiter);
    read.add("request", QStringLiteral("8101"));
    const auto stateOf = [](const QByteArray& reply) {
        return Xml::attr(Xml::child(replyData(XMLDocument(reply)), "outcome"), "state");
    };

    GroupCommit& writer = server.store().writer();
    std::optional<WriteTxn> hold(std::in_place, server.store());
    std::future<QByteArray> cleared = std::async(std::launch::async, [&] { return tablet.exchange(clearing); });
    ASSERT_TRUE(writer.awaitWaitingChanges(1, std::chrono::minutes(2)));
    std::future<QByteArray> heard = std::async(std::launch::async, [&] { return reader.exchange(read); });
    // The read has answered, or waits for the writer too.
    while (heard.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready && writer.waitingChanges() < 2) {
    }
    hold->commit();
    hold.reset();
    const QByteArray clearReply = cleared.get(), readReply = heard.get();
    const QString state = stateOf(readReply);
    const bool clearedNow = !WireClient::isError(clearReply);
    ASSERT_TRUE(state == QLatin1String("none") || state == QLatin1String("done")) << readReply.constData();
    EXPECT_EQ(clearedNow, state == QLatin1String("done")) << "the read heard \"" << qPrintable(state)
                                                          << "\", the clear answered " << clearReply.constData();
    EXPECT_EQ(dbValue(config.dbPath, QStringLiteral("SELECT status FROM bill WHERE id = %1").arg(bill)),
              clearedNow ? QStringLiteral("cleared") : QStringLiteral("open"));
    // The table the read showed is the one its state speaks of.
    EXPECT_EQ(Xml::attr(Xml::child(replyData(XMLDocument(readReply)), "desk"), "bill").isEmpty(), clearedNow)
        << readReply.constData();
    EXPECT_EQ(stateOf(reader.exchange(read)), state);
    // Asked again, the clear hears what it heard the first time.
    EXPECT_EQ(tablet.exchange(clearing), clearReply);
    server.stop();
}
