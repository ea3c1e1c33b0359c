// The restaurant server as the last guard of the bill: an order stores only
// what a waiter could have ordered through the menu. A new line carries no
// serving type of the kitchen's or the gift's, a set comes with its dishes,
// a set's dish with its set and an add-on behind its dish; every refusal
// names the line and says what to do, and stores nothing of its request.
// Tried by a client of the protocol that is not the terminal.
#include "DbPeek.h"
#include "Orders.h"
#include "WaiterSuite.h"
#include "WireClient.h"

#include <gtest/gtest.h>

namespace {

OrderLine served(OrderLine l, int type) {
    l.serve = type;
    return l;
}

} // namespace

class NewLines : public WaiterSuite {
protected:
    NewLines() : WaiterSuite("new-") {
        // A set the menu gives no dishes of its own: it is ordered alone.
        dbExec(server->dbPath(),
               QStringLiteral("INSERT INTO dish (id, quick_code, name, unit, price, category_id, "
                              "flags) VALUES ('881', 'DCTC', '单点套餐', '套', '66', '50', 65)"));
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
        // A plain line ends the group before it: a later member joins no old head.
        {"a set with its dish, a plain line, then another dish of the set",
         {OrderLine("30", "804").head("58"), OrderLine("31", "103").member("0"), ok,
          OrderLine("32", "302").member("0")},
         {"第 4 行 干煸四季豆", "请删除这道菜"}},
        {"a dish with its add-on, a plain line, then another add-on",
         {OrderLine("33", "501").head("32", true), OrderLine("34", "505").member("4", true), ok,
          OrderLine("35", "506").member("12", true)},
         {"第 4 行 加牛肉", "请删除这道配菜"}},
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

// A group is what the menu makes one: a head the menu marks as a set or as
// taking add-ons, a set's dish the set names (or an extra dish at its menu
// price), an add-on its dish's methods name, and no member under a head
// returned whole.
TEST_F(NewLines, AGroupTheMenuDoesNotMakeIsRefused) {
    const QString bill = open("A06");
    // (A line id "1" would read as the head sent just before.)
    ASSERT_EQ(order("A06", bill,
                    {OrderLine("0", "902"), OrderLine("1", "804").head("58"), OrderLine("2", "103").member("0")}),
              QString());
    const QString returnedSet = lineId(bill, "804");
    const QByteArray back = c->exchange(delDishRequest(c->uid(), QStringLiteral("A06"), bill, QStringLiteral("1001"),
                                                       {ReturnLine{returnedSet, "3", "804", "-1", "R01"}}));
    ASSERT_FALSE(WireClient::isError(back)) << qPrintable(WireClient::describe(back));
    const QStringList before = stored(bill);
    ASSERT_EQ(before, (QStringList{"902×1.0@22/0", "804×0.0@58/0", "103×0.0@0^804/0"}));

    const OrderLine ok("10", "902");
    struct Case {
        const char* what;
        QList<OrderLine> lines;
        QStringList reason; // parts of the refusal
    } const cases[] = {
        {"a plain dish sent as a set carrying a dish ×5 at 0",
         {ok, OrderLine("11", "101").head("48"), OrderLine("12", "102", "5").member("0")},
         {"第 2 行 红烧肉", "不是套餐"}},
        {"a plain dish sent as a head with add-ons carrying a dish ×9999",
         {OrderLine("13", "101").head("48", true), OrderLine("14", "505", "9999").member("4", true)},
         {"第 1 行 红烧肉", "不带配菜"}},
        {"a set carrying a dish not among its components at 0",
         {OrderLine("15", "804").head("58"), OrderLine("16", "103").member("0"),
          OrderLine("17", "102").member("0")},
         {"第 3 行 北京烤鸭", "家常套餐", "168"}},
        {"a set carrying a dish not among its components below its menu price",
         {OrderLine("18", "804").head("58"), OrderLine("19", "102").member("100")},
         {"第 2 行 北京烤鸭", "168", "100"}},
        {"an add-on its dish's methods do not name",
         {OrderLine("20", "501").head("32", true), OrderLine("21", "101").member("48", true)},
         {"第 2 行 红烧肉", "牛肉面", "配菜"}},
        {"a set's dish behind a dish with add-ons",
         {OrderLine("22", "501").head("32", true), OrderLine("23", "103").member("0")},
         {"第 2 行 宫保鸡丁", "牛肉面", "不是套餐"}},
        {"a dish sent under a set returned whole",
         {ok, OrderLine("24", "302").member("0", false, returnedSet)},
         {"第 2 行 干煸四季豆", "家常套餐", "退"}},
        {"a component sent under a set returned whole",
         {OrderLine("25", "103").member("-1", false, returnedSet)},
         {"第 1 行 宫保鸡丁", "退"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString why = order("A06", bill, k.lines);
        EXPECT_FALSE(why.isEmpty());
        for (const QString& part : k.reason)
            EXPECT_TRUE(why.contains(part)) << qPrintable(why);
        EXPECT_EQ(stored(bill), before) << "nothing of a refused request";
    }

    // What the menu makes is taken: a choice set's chosen dishes inside its
    // price, an extra dish of a set at its menu price, a set that takes
    // add-ons with its add-on, a dish whose method is a dish with it.
    dbExec(server->dbPath(), QStringLiteral("UPDATE dish SET methods = '505', method_prices = '0;1' WHERE id = '302'"));
    ASSERT_EQ(order("A06", bill,
                    {OrderLine("30", "802").head("168"), OrderLine("31", "103").member("0"),
                     OrderLine("32", "704").member("0"), OrderLine("33", "804").head("58"),
                     OrderLine("34", "302").member("0"), OrderLine("35", "102").member("-1"),
                     OrderLine("36", "102").member("168"), OrderLine("37", "302").head("32", true),
                     OrderLine("38", "505").member("4", true)}),
              QString());
    dbExec(server->dbPath(), QStringLiteral("UPDATE dish SET methods = '', method_prices = '' WHERE id = '302'"));
    EXPECT_EQ(stored(bill).mid(before.size()),
              (QStringList{"802×1.0@168/0", "103×1.0@0^802/0", "704×1.0@0^802/0", "804×1.0@58/0",
                           "302×1.0@0^804/0", "102×1.0@168^804/0", "102×1.0@168^804/0", "302×1.0@32/0",
                           "505×1.0@4^302/0"}));
}

// The weighing request changes only the provisional quantity of a dish sold
// by weight; any other line (given, a set's dish, a set, a plain line, one
// weighed already) is refused, saying why, and keeps its quantity.
TEST_F(NewLines, OnlyAWeighedLinesQuantityIsWeighed) {
    const QString bill = open("A07");
    OrderLine shrimp("1", "203"), given("2", "203");
    shrimp.varQty = given.varQty = true;
    ASSERT_EQ(order("A07", bill,
                    {shrimp, given, OrderLine("3", "804").head("58"), OrderLine("4", "103").member("0"),
                     OrderLine("5", "302").member("0"), OrderLine("6", "101", "10")}),
              QString());
    const QStringList ids = dbRows(server->dbPath(),
                                   QStringLiteral("SELECT id FROM line WHERE bill_id = %1 ORDER BY id").arg(bill), 1);
    ASSERT_EQ(ids.size(), 6);
    const auto weigh = [&](const QString& line, const char* qty) {
        WireRequest r = WireRequest::custom(QStringLiteral("modifyqty"), line, QString::fromLatin1(qty), c->uid());
        r.setCustom(QStringLiteral("1001"), QStringLiteral("A07"), bill);
        const QByteArray reply = c->exchange(r);
        return WireClient::isError(reply) ? WireClient::describe(reply) : QString();
    };
    WireRequest gift = WireRequest::custom(QStringLiteral("rebatedish"), ids[1], QStringLiteral("R11"), c->uid());
    gift.setCustom(QStringLiteral("1001"), QStringLiteral("A07"), bill);
    gift.add("qty", QStringLiteral("1"));
    ASSERT_FALSE(WireClient::isError(c->exchange(gift)));
    const QStringList before = stored(bill);

    struct Case {
        const char* what;
        QString line;
        const char* qty;
        QStringList reason;
    } const cases[] = {
        {"a given line", ids[1], "9999", {"基围虾", "赠送"}},
        {"a set's dish", ids[3], "9999", {"宫保鸡丁", "套餐内"}},
        {"a set", ids[2], "5", {"家常套餐", "套餐"}},
        {"a plain line", ids[5], "1", {"红烧肉", "不是待称重"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString why = weigh(k.line, k.qty);
        for (const QString& part : k.reason) EXPECT_TRUE(why.contains(part)) << qPrintable(why);
        EXPECT_EQ(stored(bill), before);
    }
    EXPECT_EQ(dbValue(server->dbPath(), QStringLiteral("SELECT count(*) FROM line_event WHERE kind = 'quantity' "
                                                       "AND bill_id = %1")
                                            .arg(bill)),
              QStringLiteral("0"));

    // The weighed dish takes its weight once; then its quantity is exact.
    EXPECT_EQ(weigh(ids[0], "1.35"), QString());
    EXPECT_EQ(stored(bill).first(), QStringLiteral("203×1.35@88/0"));
    EXPECT_TRUE(weigh(ids[0], "2").contains(QStringLiteral("不是待称重")));
    EXPECT_EQ(stored(bill).first(), QStringLiteral("203×1.35@88/0"));
}
