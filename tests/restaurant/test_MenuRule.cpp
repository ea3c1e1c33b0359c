// What a client that writes its own requests cannot put on a bill:
// every new line, weighing, return and gift goes by the rule the tablets
// make their lines by (MenuLine), against the real server, and a refused
// request stores nothing. Gifts and returns keep what they took off the
// bill, so the records add up to the stored lines.
#include "DbPeek.h"
#include "Money.h"
#include "NSEncDec.h"
#include "Orders.h"
#include "WaiterSuite.h"
#include "WireClient.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

OrderLine sentAs(OrderLine l, const char* price, const char* surcharge, const char* tasteIds = "",
               const char* tastes = "") {
    l.price = QString::fromLatin1(price);
    l.addAmount = QString::fromLatin1(surcharge);
    l.taste(QString::fromUtf8(tasteIds), QString::fromUtf8(tastes));
    return l;
}

OrderLine asWeighed(OrderLine l) {
    l.varQty = true;
    return l;
}

} // namespace

class MenuRule : public WaiterSuite {
protected:
    MenuRule() : WaiterSuite("rule-") {
        // A crab at the day's price, sold by weight.
        dbExec(server->dbPath(), QStringLiteral("INSERT INTO dish (id, quick_code, name, unit, price, category_id, "
                                                "market_price, flags) VALUES ('209', 'HX', '活蟹', '斤', '0', "
                                                "'1020', 1, 4)"));
    }
    WireRequest custom(const char* name, const QString& p1, const QString& p2, const char* desk, const QString& bill) {
        WireRequest r = WireRequest::custom(QString::fromLatin1(name), p1, p2, c->uid());
        r.setCustom(QStringLiteral("1001"), QString::fromLatin1(desk), bill);
        return r;
    }
    QString give(const char* desk, const QString& bill, const QString& line, const QString& qty) {
        WireRequest r = custom("rebatedish", line, QStringLiteral("R11"), desk, bill);
        r.add("qty", qty);
        return said(c->exchange(r));
    }
    QString weigh(const char* desk, const QString& bill, const QString& line, const char* qty) {
        return said(c->exchange(custom("modifyqty", line, QString::fromLatin1(qty), desk, bill)));
    }
    // "dish×qty@price+surcharge^head dish /serving type" of the bill's lines.
    QStringList stored(const QString& bill) const {
        return dbRows(server->dbPath(),
                      QStringLiteral("SELECT dish_id || '×' || qty || '@' || price || '+' || add_amount || "
                                     "IFNULL('^' || (SELECT h.dish_id FROM line h WHERE h.id = line.head_id), '') || "
                                     "'/' || serve_type FROM line WHERE bill_id = %1 ORDER BY id")
                          .arg(bill),
                      1);
    }
    // The bill as the table map shows it ("2人 60元").
    QString billed(const char* desk) {
        const QByteArray reply = c->exchange(WireRequest::typed(800004, c->uid()));
        const Xml::Doc doc = XMLDocument(reply);
        for (xmlNode* d : Xml::children(replyData(doc), "desk")) {
            if (Xml::attr(d, "f1") != QLatin1String(desk)) continue;
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("([0-9.]+)元")).match(Xml::attr(d, "f6"));
            return m.hasMatch() ? m.captured(1) : Xml::attr(d, "f6");
        }
        return QStringLiteral("(no entry)");
    }
    // The rows of the service record, each its cells.
    QList<QStringList> service() {
        WireRequest r = WireRequest::typed(800015, c->uid());
        r.set("file", QStringLiteral("service"));
        const Xml::Doc doc = XMLDocument(c->exchange(r));
        const QString html = QString::fromUtf8(
            NSEncDec().Encrypt(NSEncDec::decodeBase64(Xml::childText(replyData(doc), "encrypt").toLatin1()),
                               NSEncDec::kPageKey));
        QList<QStringList> rows;
        const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>")), cell(QStringLiteral("<td>(.*?)</td>"));
        for (auto m = row.globalMatch(html); m.hasNext();) {
            QStringList cells;
            for (auto k = cell.globalMatch(m.next().captured(1)); k.hasNext();) cells << k.next().captured(1);
            if (!cells.isEmpty()) rows << cells;
        }
        return rows;
    }
};

// Weighed or not is the menu's: a line sent as weighed whose dish is sold
// by the portion is refused (its weighing would have changed it at will,
// with no return), a weighed dish sent as not weighed too; and a weighing
// that would take the bill past the largest amount it holds is refused.
TEST_F(MenuRule, WeighedOrNotIsTheMenusAndAWeighingKeepsTheBillWithinItsLimit) {
    const QString bill = open("A01");
    const OrderLine ok("1", "902");
    const struct {
        const char* what;
        OrderLine line;
    } refused[] = {
        {"a plain dish sent as weighed", asWeighed(OrderLine("2", "101", "10"))},
        {"a weighed dish sent as exact", OrderLine("4", "203", "1.5")},
    };
    for (const auto& k : refused) {
        SCOPED_TRACE(k.what);
        const QString why = order("A01", bill, {ok, k.line});
        EXPECT_TRUE(why.contains(QStringLiteral("第 2 行")) && why.contains(QStringLiteral("称重"))) << qPrintable(why);
        EXPECT_TRUE(stored(bill).isEmpty()) << "nothing of a refused request";
    }

    // A bill a crab's weighing would take past 9999999999999.99.
    QList<OrderLine> wine;
    for (int i = 0; i < 100; ++i) {
        OrderLine l(QString::number(100 + i), QStringLiteral("952"), QStringLiteral("9999.99"));
        l.price = QStringLiteral("9999999.99");
        wine << l;
    }
    OrderLine crab = asWeighed(OrderLine("300", "209"));
    crab.price = QStringLiteral("9999999.99");
    ASSERT_EQ(order("A01", bill, wine + QList<OrderLine>{crab}), QString());
    const QString crabLine = lineId(bill, "209");
    const QString why = weigh("A01", bill, crabLine, "2");
    EXPECT_TRUE(why.contains(QStringLiteral("9999999999999.99"))) << qPrintable(why);
    EXPECT_EQ(dbValue(server->dbPath(), QStringLiteral("SELECT qty || ' ' || var_qty FROM line WHERE id = %1").arg(crabLine)),
              QStringLiteral("1.0 1"));
    EXPECT_EQ(dbValue(server->dbPath(), QStringLiteral("SELECT count(*) FROM line_event WHERE bill_id = %1").arg(bill)),
              QStringLiteral("0"));
    EXPECT_EQ(weigh("A01", bill, crabLine, "0.5"), QString()) << "within the limit it is weighed";
}

// Giving a head gives what stands under it, and its record says what the
// gift took off the bill; no dish that costs anything joins a head given
// away.
TEST_F(MenuRule, AGiftTakesItsHeadsMembersAndNoPricedDishJoinsAGivenHead) {
    const QString bill = open("A02");
    // (A line id "1" would read as the head sent just before.)
    ASSERT_EQ(order("A02", bill,
                    {OrderLine("0", "902"), OrderLine("1", "804").head("58"), OrderLine("2", "103").member("0"),
                     OrderLine("3", "302").member("0"), OrderLine("4", "102").member("168"),
                     OrderLine("5", "501").head("32", true), OrderLine("6", "505", "2").member("4", true)}),
              QString());
    ASSERT_EQ(billed("A02"), QStringLiteral("288"));
    const QString set = lineId(bill, "804"), noodles = lineId(bill, "501");
    ASSERT_EQ(give("A02", bill, set, QStringLiteral("1")), QString());
    ASSERT_EQ(give("A02", bill, noodles, QStringLiteral("1")), QString());
    EXPECT_EQ(billed("A02"), QStringLiteral("22"));
    EXPECT_EQ(dbRows(server->dbPath(),
                     QStringLiteral("SELECT amount FROM line_event WHERE kind = 'gift' AND bill_id = %1 ORDER BY id")
                         .arg(bill),
                     1),
              (QStringList{"226", "40"}))
        << "each gift record carries what it took off";

    const QStringList before = stored(bill);
    const struct {
        const char* what;
        OrderLine line;
    } cases[] = {
        {"a duck at its price under the given set", OrderLine("7", "102", "5").member("168", false, set)},
        {"beef at its price under the given noodles", OrderLine("8", "506", "9999.99").member("12", true, noodles)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const QString why = order("A02", bill, {k.line});
        EXPECT_TRUE(why.contains(QStringLiteral("已赠送"))) << qPrintable(why);
        EXPECT_EQ(stored(bill), before);
    }
    EXPECT_EQ(billed("A02"), QStringLiteral("22"));
}

// A set holds what its groups allow for the sets ordered: a fixed set no
// dish beyond its groups, nor more of one than a group holds; a choice of N
// no more than N.
TEST_F(MenuRule, ASetHoldsNoMoreThanItsGroupsAllow) {
    const QString bill = open("A03");
    const auto fixed = [](const char* uid, const char* qty, const QList<OrderLine>& extra) {
        QList<OrderLine> lines{OrderLine(QString::fromLatin1(uid), QStringLiteral("801"), QString::fromLatin1(qty)).head("88")};
        return lines + extra;
    };
    const auto dish = [](const char* uid, const char* id, const char* qty, const char* price = "0") {
        return OrderLine(QString::fromLatin1(uid), QString::fromLatin1(id), QString::fromLatin1(qty))
            .member(QString::fromLatin1(price));
    };
    const struct {
        const char* what;
        QList<OrderLine> lines;
        const char* named;
    } refused[] = {
        {"a fixed set with fifty of its braised pork", fixed("1", "1", {dish("2", "101", "50")}), "红烧肉"},
        {"a fixed set with a duck at 0", fixed("3", "1", {dish("4", "101", "1"), dish("5", "102", "1")}), "北京烤鸭"},
        {"a fixed set with a duck at its price",
         fixed("6", "1", {dish("7", "101", "1"), dish("8", "102", "1", "168")}), "北京烤鸭"},
        {"two fixed sets with three of a dish each", fixed("9", "2", {dish("10", "601", "6")}), "米饭"},
        {"a choice of two hot dishes holding every one",
         {OrderLine("11", "802").head("168"), dish("12", "101", "1"), dish("13", "103", "1"), dish("14", "303", "1"),
          dish("15", "302", "1"), dish("16", "104", "1")},
         "双人自选餐"},
        {"a choice of one soup holding three",
         {OrderLine("17", "802").head("168"), dish("18", "701", "1"), dish("19", "704", "1"), dish("20", "703", "1")},
         "双人自选餐"},
        {"a listed set with three of a dish it holds one of", {OrderLine("21", "804").head("58"), dish("22", "103", "3")},
         "宫保鸡丁"},
    };
    for (const auto& k : refused) {
        SCOPED_TRACE(k.what);
        const QString why = order("A03", bill, k.lines);
        EXPECT_TRUE(why.contains(QString::fromUtf8(k.named))) << qPrintable(why);
        EXPECT_TRUE(why.startsWith(QStringLiteral("第 "))) << qPrintable(why);
        EXPECT_TRUE(stored(bill).isEmpty()) << "nothing of a refused request";
    }

    // What the groups allow is taken: two sets of the choice, a dish picked
    // in two groups on one line, the fixed set whole.
    ASSERT_EQ(order("A03", bill,
                    {OrderLine("30", "802", "2").head("168"), dish("31", "101", "2"), dish("32", "103", "2"),
                     dish("33", "701", "2"), dish("34", "601", "4"), OrderLine("35", "801").head("88"),
                     dish("36", "101", "1"), dish("37", "301", "1"), dish("38", "701", "1"), dish("39", "601", "2")}),
              QString());
    EXPECT_EQ(billed("A03"), QStringLiteral("424"));
    // A dish sent apart under the stored set counts with those it holds.
    const QString before = stored(bill).join(u'\n');
    const QString why = order("A03", bill, {dish("40", "101", "1").member("0", false, lineId(bill, "801"))});
    EXPECT_TRUE(why.contains(QStringLiteral("红烧肉")) && why.contains(QStringLiteral("商务套餐"))) << qPrintable(why);
    EXPECT_EQ(stored(bill).join(u'\n'), before);
}

// A cooking method costs what the tablet's commit charges for it: its price
// times its count; a dish that requires a method has one (or free words in
// its place), and only a method it offers; a taste entry is a taste of the
// menu or free words, never an unknown id under a taste's name.
TEST_F(MenuRule, AMethodIsChargedAndARequiredOneIsThere) {
    const QString bill = open("A04");
    const OrderLine ok("1", "902");
    const struct {
        const char* what;
        OrderLine line;
        QStringList named;
    } refused[] = {
        {"garlic steamed without its price", sentAs(OrderLine("2", "202", "2"), "300", "", "Z05", "蒜蓉蒸×1"),
         {"澳洲龙虾", "加价", "20"}},
        {"garlic steamed named without a count, without its price",
         sentAs(OrderLine("3", "202", "2"), "300", "", "Z05", "蒜蓉蒸"), {"澳洲龙虾", "加价", "20"}},
        {"no method", sentAs(OrderLine("4", "202", "2"), "300", ""), {"澳洲龙虾", "做法"}},
        {"a method it does not offer", sentAs(OrderLine("5", "202", "2"), "300", "", "Z07", "清炒"),
         {"澳洲龙虾", "Z07"}},
        {"an unknown taste id under a taste's name",
         sentAs(OrderLine("6", "202", "2"), "300", "20", "Z05,T99", "蒜蓉蒸×1,特辣"), {"澳洲龙虾", "口味"}},
        {"a method's count other than the tablet's", sentAs(OrderLine("7", "202", "2"), "300", "20", "Z05", "蒜蓉蒸×0.01"),
         {"澳洲龙虾", "蒜蓉蒸"}},
        {"a taste with a count", sentAs(OrderLine("8", "101"), "-1", "", "T12", "微辣×2"), {"红烧肉", "口味"}},
        {"an add-on dish named as a method", sentAs(OrderLine("9", "501"), "-1", "", "505", "卤蛋"), {"牛肉面", "配菜"}},
    };
    for (const auto& k : refused) {
        SCOPED_TRACE(k.what);
        const QString why = order("A04", bill, {ok, k.line});
        EXPECT_TRUE(why.contains(QStringLiteral("第 2 行"))) << qPrintable(why);
        for (const QString& part : k.named) EXPECT_TRUE(why.contains(part)) << qPrintable(why);
        EXPECT_TRUE(stored(bill).isEmpty()) << "nothing of a refused request";
    }
    ASSERT_EQ(order("A04", bill,
                    {sentAs(OrderLine("10", "202", "2"), "300", "20", "Z05", "蒜蓉蒸×1"),
                     sentAs(OrderLine("11", "202"), "280", "25.5", "Z04,T12,少放蒜", "椒盐×1,微辣,少放蒜"),
                     sentAs(OrderLine("12", "202"), "280", "", "清蒸做法", "清蒸做法")}),
              QString());
    EXPECT_EQ(stored(bill), (QStringList{"202×2.0@300+20.0/0", "202×1.0@280+25.5/0", "202×1.0@280+0.0/0"}));
    EXPECT_EQ(billed("A04"), QStringLiteral("1205.5"));
}

// A head returned whole takes every member with it, also those the return
// names at 0; the members of one returned in part go by their share. Each
// return record says what it took off the bill, and the service record adds
// up to the bill's fall.
TEST_F(MenuRule, AHeadReturnedWholeTakesEveryMemberAndEachReturnSaysWhatItTookOff) {
    const QString bill = open("A05");
    ASSERT_EQ(order("A05", bill,
                    {OrderLine("1", "501").head("32", true), OrderLine("2", "506", "2").member("12", true),
                     OrderLine("3", "804", "2").head("58"), OrderLine("4", "103", "2").member("0"),
                     OrderLine("5", "302", "2").member("0"), OrderLine("6", "102", "2").member("168")}),
              QString());
    ASSERT_EQ(billed("A05"), QStringLiteral("508"));
    const auto line = [&](const char* dish) { return lineId(bill, dish); };
    const QByteArray back = c->exchange(delDishRequest(
        c->uid(), QStringLiteral("A05"), bill, QStringLiteral("1001"),
        {ReturnLine{line("501"), "10", "501", "-1", "R01"}, ReturnLine{line("506"), "11", "506", "0", "R01"},
         ReturnLine{line("804"), "12", "804", "-1", "R01"}, ReturnLine{line("103"), "13", "103", "0", "R01"}}));
    ASSERT_FALSE(WireClient::isError(back)) << qPrintable(WireClient::describe(back));
    EXPECT_EQ(stored(bill), (QStringList{"501×0.0@32+0.0/0", "506×0.0@12+0.0^501/0", "804×1.0@58+0.0/0",
                                         "103×1.0@0+0.0^804/0", "302×1.0@0+0.0^804/0", "102×1.0@168+0.0^804/0"}));
    EXPECT_EQ(billed("A05"), QStringLiteral("226"));
    EXPECT_EQ(dbRows(server->dbPath(),
                     QStringLiteral("SELECT l.dish_id || ' ' || r.qty || ' ' || r.amount FROM line_return r "
                                    "JOIN line l ON l.id = r.line_id WHERE l.bill_id = %1 ORDER BY r.id")
                         .arg(bill),
                     1),
              (QStringList{"501 1.0 32", "804 1.0 58", "506 2.0 24", "103 1.0 0", "302 1.0 0", "102 1.0 168"}));

    // The set's last portion, in a second return: the rest goes too.
    ASSERT_FALSE(WireClient::isError(c->exchange(delDishRequest(
        c->uid(), QStringLiteral("A05"), bill, QStringLiteral("1001"), {ReturnLine{line("804"), "14", "804", "-1", "R01"}}))));
    EXPECT_EQ(billed("A05"), QStringLiteral("0"));
    Money off;
    for (const QStringList& r : service())
        if (r.value(1) == QStringLiteral("退菜") && r.value(2) == QStringLiteral("A05")) off += Money::fromText(r.value(5));
    EXPECT_EQ(off.text(), QStringLiteral("508")) << "the returns add up to the bill they took off";
}
