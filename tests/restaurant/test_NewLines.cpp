// The restaurant server as the last guard of the bill: an order stores only
// what a waiter could have ordered through the menu. A new line carries no
// serving type of the kitchen's or the gift's, a set comes with its dishes,
// a set's dish with its set and an add-on behind its dish; every refusal
// names the line and says what to do, and stores nothing of its request.
// Tried by a client of the protocol that is not the terminal.
#include "DbPeek.h"
#include "Orders.h"
#include "ServerSuite.h"
#include "WireClient.h"

#include <gtest/gtest.h>

namespace {

OrderLine served(OrderLine l, int type) {
    l.serve = type;
    return l;
}

} // namespace

class NewLines : public ServerSuite<> {
protected:
    static void SetUpTestSuite() {
        ServerSuite::SetUpTestSuite();
        // A set the menu gives no dishes of its own: it is ordered alone.
        dbExec(server->dbPath(),
               QStringLiteral("INSERT INTO dish (id, quick_code, name, unit, price, category_id, "
                              "flags) VALUES ('881', 'DCTC', '单点套餐', '套', '66', '50', 65)"));
    }
    void SetUp() override {
        c = std::make_unique<WireClient>(
            server->port(),
            QStringLiteral("new-") +
                QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ASSERT_EQ(c->login(QStringLiteral("1001"), QStringLiteral("1234")), 0);
    }
    QString open(const char* desk) {
        const QByteArray reply =
            c->exchange(openDeskRequest(c->uid(), QString::fromLatin1(desk), 2, QStringLiteral("1001")));
        EXPECT_FALSE(WireClient::isError(reply)) << qPrintable(WireClient::describe(reply));
        return Xml::childText(replyData(XMLDocument(reply)), "consumeid");
    }
    // The reply's text: "" when the order was taken.
    QString order(const char* desk, const QString& bill, const QList<OrderLine>& lines) {
        const QByteArray reply = c->exchange(
            addDishRequest(c->uid(), QString::fromLatin1(desk), bill, QStringLiteral("1001"), lines));
        return WireClient::isError(reply) ? WireClient::describe(reply) : QString();
    }
    // "dish×qty@price^head dish /serving type" of the bill's lines.
    QStringList stored(const QString& bill) const {
        return dbRows(
            server->dbPath(),
            QStringLiteral("SELECT dish_id || '×' || qty || '@' || price || IFNULL('^' || (SELECT h.dish_id "
                           "FROM line h WHERE h.id = line.head_id), '') || '/' || serve_type FROM line "
                           "WHERE bill_id = %1 ORDER BY id")
                .arg(bill),
            1);
    }
    QString lineId(const QString& bill, const char* dish) const {
        return dbValue(server->dbPath(),
                       QStringLiteral("SELECT id FROM line WHERE bill_id = %1 AND dish_id = '%2'")
                           .arg(bill, QString::fromLatin1(dish)));
    }

    std::unique_ptr<WireClient> c;
};

// What no waiter could have ordered is refused whole, the refusal naming
// the line by its place and dish and saying what to do.
TEST_F(NewLines, WhatNoWaiterCouldOrderIsRefusedNamingTheLine) {
    const QString bill = open("A01");
    // A set and a plain line stored before, on this bill and on another.
    ASSERT_EQ(
        order("A01", bill,
              {OrderLine("1", "804").head("58"), OrderLine("2", "103").member("0"), OrderLine("3", "101")}),
        QString());
    const QStringList before = stored(bill);
    const QString otherBill = open("A02");
    ASSERT_EQ(order("A02", otherBill, {OrderLine("4", "804").head("58"), OrderLine("5", "302").member("0")}),
              QString());
    const QString plain = lineId(bill, "101"), elsewhere = lineId(otherBill, "804");

    const OrderLine ok("10", "902");
    struct Case {
        const char* what;
        QList<OrderLine> lines;
        QStringList reason; // parts of the refusal
    } const cases[] = {
        {"a new line given free",
         {ok, served(OrderLine("11", "101"), 7)},
         {"第 2 行 红烧肉", "上菜方式 7", "赠送"}},
        {"a new line served already",
         {served(OrderLine("12", "101"), 3), ok},
         {"第 1 行 红烧肉", "上菜方式 3"}},
        {"a set without its dishes",
         {ok, OrderLine("13", "804").head("58")},
         {"第 2 行 家常套餐", "请删除这个套餐"}},
        {"a set ordered as a plain line", {OrderLine("28", "804")}, {"第 1 行 家常套餐", "请删除这个套餐"}},
        {"a set sent as a dish with add-ons", {OrderLine("29", "804").head("58", true)}, {"第 1 行 家常套餐"}},
        {"a set whose dishes order nothing",
         {OrderLine("14", "804").head("58"), OrderLine("15", "103", "0").member("0"), ok},
         {"第 1 行 家常套餐"}},
        {"a set followed by a plain line, then its dish",
         {OrderLine("16", "804").head("58"), ok, OrderLine("17", "103").member("0")},
         {"第 1 行 家常套餐"}},
        {"a set's dish alone",
         {OrderLine("18", "103").member("0"), ok},
         {"第 1 行 宫保鸡丁", "套餐", "请删除这道菜"}},
        {"a set's dish behind a plain line", {ok, OrderLine("19", "103").member("0")}, {"第 2 行 宫保鸡丁"}},
        {"a set's dish whose set orders nothing",
         {OrderLine("20", "804", "0").head("58"), OrderLine("21", "103").member("0")},
         {"第 2 行 宫保鸡丁"}},
        {"an add-on alone",
         {ok, OrderLine("22", "505").member("4", true)},
         {"第 2 行 卤蛋", "配菜", "请删除这道配菜"}},
        {"an add-on behind another dish",
         {OrderLine("23", "501").head("32", true), ok, OrderLine("24", "505").member("4", true)},
         {"第 3 行 卤蛋"}},
        {"a set's dish naming a plain line",
         {OrderLine("25", "103").member("0", false, plain)},
         {"第 1 行 宫保鸡丁"}},
        {"a set's dish naming another bill's set",
         {OrderLine("26", "103").member("0", false, elsewhere)},
         {"第 1 行 宫保鸡丁"}},
        {"a set's dish naming no line",
         {OrderLine("27", "103").member("0", false, "987654")},
         {"第 1 行 宫保鸡丁"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString why = order("A01", bill, k.lines);
        EXPECT_FALSE(why.isEmpty());
        for (const QString& part : k.reason)
            EXPECT_TRUE(why.contains(part)) << qPrintable(why);
        EXPECT_EQ(stored(bill), before) << "nothing of a refused request";
    }
    EXPECT_EQ(before, (QStringList{"804×1.0@58/0", "103×1.0@0^804/0", "101×1.0@48/0"}));
}

// What the menu's roads make is taken: the serving types a waiter gives, a
// set with its dishes (also sent apart, naming its stored line), a set the
// menu gives no dishes, a dish that takes add-ons without any, an add-on
// behind its dish; and a request that arrives again stores nothing, a line
// given since included.
TEST_F(NewLines, WhatTheMenuOrdersIsTakenAndARepeatStoresNothing) {
    const QString bill = open("A03");
    const QList<OrderLine> first{
        served(OrderLine("1", "101"), 0),       served(OrderLine("2", "102"), 1),
        served(OrderLine("3", "103"), 4),       OrderLine("4", "804").head("58"),
        OrderLine("5", "103").member("0"),      OrderLine("6", "302").member("0"),
        OrderLine("7", "881").head("66"),       OrderLine("8", "501").head("32", true),
        OrderLine("9", "501").head("32", true), OrderLine("10", "505", "2").member("4", true)};
    ASSERT_EQ(order("A03", bill, first), QString());
    const QStringList taken{"101×1.0@48/0",    "102×1.0@168/1",   "103×1.0@38/4", "804×1.0@58/0",
                            "103×1.0@0^804/0", "302×1.0@0^804/0", "881×1.0@66/0", "501×1.0@32/0",
                            "501×1.0@32/0",    "505×2.0@4^501/0"};
    EXPECT_EQ(stored(bill), taken);

    // The set's rice sent apart, naming the set's stored line.
    const QString set = lineId(bill, "804");
    ASSERT_EQ(order("A03", bill, {OrderLine("11", "601").member("-1", false, set)}), QString());
    EXPECT_EQ(stored(bill).last(), QStringLiteral("601×1.0@0^804/0"));

    // The first line given, then the first request again: nothing new.
    WireRequest gift = WireRequest::custom(QStringLiteral("rebatedish"), lineId(bill, "101"),
                                           QStringLiteral("R11"), c->uid());
    gift.setCustom(QStringLiteral("1001"), QStringLiteral("A03"), bill);
    gift.add("qty", QStringLiteral("1"));
    ASSERT_FALSE(WireClient::isError(c->exchange(gift)));
    const QStringList now = stored(bill);
    EXPECT_EQ(order("A03", bill, first), QString());
    EXPECT_EQ(stored(bill), now);
    EXPECT_EQ(now.first(), QStringLiteral("101×1.0@48/7"));
}
