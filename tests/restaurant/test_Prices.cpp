// The prices the restaurant server takes from an order, tried by a client of
// the protocol that is not the terminal: only what its own menu says, or what
// the menu leaves open within the keypads' limits, in a unit the dish is sold in.
#include "DbPeek.h"
#include "NSEncDec.h"
#include "Orders.h"
#include "ServerSuite.h"
#include "WireClient.h"

#include <gtest/gtest.h>

namespace {

OrderLine priced(const char* uid, const char* dish, const char* price, const char* unit = "") {
    OrderLine l(QString::fromLatin1(uid), QString::fromLatin1(dish));
    l.price = QString::fromLatin1(price);
    l.unit = QString::fromUtf8(unit);
    return l;
}

} // namespace

class Prices : public ServerSuite<> {
protected:
    void SetUp() override {
        // A tablet of the test's own: its line numbers start afresh.
        c = std::make_unique<WireClient>(
            server->port(),
            QStringLiteral("price-") + QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        ASSERT_EQ(c->login(QStringLiteral("1001"), QStringLiteral("1234")), 0);
        desk = QString::fromLatin1(kTables[next++ % std::size(kTables)]);
        const QByteArray reply = c->exchange(openDeskRequest(c->uid(), desk, 2, QStringLiteral("1001")));
        ASSERT_FALSE(WireClient::isError(reply)) << qPrintable(WireClient::describe(reply));
        bill = Xml::childText(replyData(XMLDocument(reply)), "consumeid");
    }
    // The reply's text: "" when the order was taken.
    QString order(const QList<OrderLine>& lines) {
        const QByteArray reply = c->exchange(addDishRequest(c->uid(), desk, bill, QStringLiteral("1001"), lines));
        return WireClient::isError(reply) ? WireClient::describe(reply) : QString();
    }
    // "dish unit price add_amount" of the bill's lines.
    QStringList stored() const {
        return dbRows(server->dbPath(),
                      QStringLiteral("SELECT dish_id, unit, price, add_amount FROM line WHERE bill_id = %1 ORDER BY id")
                          .arg(bill),
                      4);
    }
    static inline const char* const kTables[] = {"A01", "A02", "A03", "A04", "A05", "A06", "A07", "A08"};
    static inline int next = 0;
    std::unique_ptr<WireClient> c;
    QString desk, bill;
};

// A line whose price disagrees with the menu is refused with a reason that
// names the dish, and nothing of its request is stored.
TEST_F(Prices, APriceTheMenuDoesNotGiveIsRefusedWithItsReason) {
    auto setWith = [](const char* componentPrice) {
        return QList<OrderLine>{OrderLine("s1", "801").head("88"), OrderLine("s2", "101").member(componentPrice),
                                OrderLine("s3", "301").member("0")};
    };
    OrderLine negative("n1", "101");
    OrderLine wide("w1", "101", "12345");
    struct Case {
        const char* what;
        QList<OrderLine> lines;
        QStringList reason; // parts of the refusal
    } const cases[] = {
        {"a fixed-price dish at another price", {priced("1", "101", "1")}, {"红烧肉", "1", "48"}},
        {"a priced set with a component at its own price", setWith("48"), {"红烧肉", "套餐", "48"}},
        {"a portion at the regular price", {priced("2", "304", "30", "中")}, {"地三鲜", "中", "30", "60"}},
        {"a unit at the dish's own price",
         {priced("3", "102", "168", "半只")},
         {"北京烤鸭", "半只", "168", "88"}},
        {"a market price beyond the keypads' limits",
         {priced("4", "952", "99999999999999")},
         {"飞天茅台", "99999999999999", "7"}},
        {"a market price in exponent form", {priced("5", "952", "1e+14")}, {"飞天茅台", "1e+14"}},
        {"a quantity beyond the limits", {wide}, {"红烧肉", "12345"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString why = order(QList<OrderLine>{priced("ok", "902", "-1")} + k.lines);
        for (const QString& part : k.reason) EXPECT_TRUE(why.contains(part)) << qPrintable(why);
        EXPECT_TRUE(stored().isEmpty()) << "nothing of a refused request";
    }
    // A surcharge below 0 only for a dish typed in when ordering.
    OrderLine minus("m1", "101");
    const QByteArray reply = c->exchange([&] {
        WireRequest r = addDishRequest(c->uid(), desk, bill, QStringLiteral("1001"), {minus});
        Xml::setAttr(Xml::child(r.el("detail"), "row"), "addamt", QStringLiteral("-5"));
        return r;
    }());
    EXPECT_TRUE(WireClient::describe(reply).contains(QStringLiteral("加价"))) << reply.constData();
    EXPECT_TRUE(stored().isEmpty());
}

// A line in a unit its dish is not sold in is refused, whatever the kind of
// dish, at the menu's price or at the price of a unit it is sold in; only a
// dish typed in when ordering takes the unit typed.
TEST_F(Prices, AUnitTheDishIsNotSoldInIsRefusedForEveryKindOfDish) {
    auto weighed = [](const char* uid, const char* unit) {
        OrderLine l = priced(uid, "203", "-1", unit);
        l.varQty = true;
        l.qty = QStringLiteral("1.5");
        return l;
    };
    auto setIn = [](const char* headUnit, const char* memberUnit) {
        QList<OrderLine> set{OrderLine("s1", "801").head("88"), OrderLine("s2", "101").member("0"),
                             OrderLine("s3", "301").member("0")};
        set[0].unit = QString::fromUtf8(headUnit);
        set[1].unit = QString::fromUtf8(memberUnit);
        return set;
    };
    struct Case {
        const char* what;
        QList<OrderLine> lines;
        const char* dish;
        const char* unit;
    } const cases[] = {
        {"a plain dish", {priced("1", "101", "-1", "箱")}, "红烧肉", "箱"},
        {"a plain dish in a portion", {priced("2", "101", "96", "中")}, "红烧肉", "中"},
        {"a plain dish in another dish's unit", {priced("3", "102", "-1", "半份")}, "北京烤鸭", "半份"},
        {"a plain dish in a unit of SQL", {priced("4", "101", "-1", "'); DELETE FROM line; --")}, "红烧肉", "DELETE"},
        {"a dish sold by the 例", {priced("5", "304", "-1", "小")}, "地三鲜", "小"},
        {"a dish sold by the 例 at its price", {priced("6", "304", "30", "份")}, "地三鲜", "份"},
        {"a dish sold by the 例 at a portion's price", {priced("7", "304", "60", "特大")}, "地三鲜", "特大"},
        {"a set", setIn("份", ""), "商务套餐", "份"},
        {"a set's dish", setIn("", "箱"), "红烧肉", "箱"},
        {"a market-price dish", {priced("8", "952", "100", "箱")}, "飞天茅台", "箱"},
        {"a market-price dish in a portion", {priced("9", "952", "100", "大")}, "飞天茅台", "大"},
        {"a weighed dish", {weighed("10", "两")}, "基围虾", "两"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString why = order(QList<OrderLine>{priced("ok", "902", "-1")} + k.lines);
        for (const char* part : {k.dish, "单位", k.unit})
            EXPECT_TRUE(why.contains(QString::fromUtf8(part))) << qPrintable(why);
        EXPECT_TRUE(stored().isEmpty()) << "nothing of a refused request";
    }
    // The same dishes in their own units are taken.
    EXPECT_EQ(order(QList<OrderLine>{priced("11", "304", "-1", "例"), priced("12", "952", "100", "瓶"),
                                     weighed("13", "斤")} +
                    setIn("套", "份")),
              QString());
    EXPECT_EQ(stored(), (QStringList{"304|例|30|0.0", "952|瓶|100|0.0", "203|斤|88|0.0", "801|套|88|0.0",
                                     "101|份|0|0.0", "301|份|0|0.0"}));
}

// A unit refused for a space or a character one cannot see is shown as it
// was sent, in quotes with the invisible ones written out, never as the
// unit it looks like.
TEST_F(Prices, ARefusedUnitIsShownAsItWasSent) {
    struct Case {
        const char* what;
        QString unit;
        const char* shown;
    } const cases[] = {
        {"a trailing space", QStringLiteral("份 "), "的单位 “份 ” 无效"},
        {"a leading space", QStringLiteral(" 份"), "的单位 “ 份” 无效"},
        {"a zero-width space", QStringLiteral("份\u200B"), "的单位 “份\\u{200B}” 无效"},
        {"a full-width space", QStringLiteral("份\u3000"), "的单位 “份\\u{3000}” 无效"},
        {"a no-break space inside", QStringLiteral("半\u00A0份"), "的单位 “半\\u{00A0}份” 无效"},
        {"nothing hidden", QStringLiteral("箱"), "的单位 箱 无效"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        OrderLine l = priced("1", "101", "-1");
        l.unit = k.unit;
        const QString why = order({l});
        EXPECT_TRUE(why.contains(QString::fromUtf8(k.shown))) << qPrintable(why);
        EXPECT_TRUE(stored().isEmpty()) << "nothing of a refused request";
    }
}

// Every price the terminal's screens make for the demo restaurant is taken
// as it is; "-1" is the menu's own price, a component of a priced set "0".
TEST_F(Prices, ThePricesTheMenuGivesAreTaken) {
    QList<OrderLine> lines{priced("1", "101", "-1"),        priced("2", "101", "48"),
                           priced("3", "304", "60", "中"),  priced("4", "304", "90", "大"),
                           priced("5", "304", "-1", "中"),  priced("6", "102", "88", "半只"),
                           priced("7", "952", "1888.5"),    priced("8", "999", "35.5"),
                           priced("9", "952", "9999999.99")};
    lines << OrderLine("10", "801").head("88") << OrderLine("11", "101").member("0")
          << OrderLine("12", "601", "2").member("-1");
    lines << OrderLine("13", "501").head("32", true) << OrderLine("14", "505").member("4", true);
    lines << priced("15", "999", "12", "盘"); // a typed-in dish in the unit typed
    EXPECT_EQ(order(lines), QString());
    EXPECT_EQ(stored(),
              (QStringList{"101|份|48|0.0", "101|份|48|0.0", "304|中|60|0.0", "304|大|90|0.0",
                           "304|中|60|0.0", "102|半只|88|0.0", "952|瓶|1888.5|0.0", "999|份|35.5|0.0",
                           "952|瓶|9999999.99|0.0", "801|套|88|0.0", "101|份|0|0.0", "601|碗|0|0.0",
                           "501|碗|32|0.0", "505|个|4|0.0", "999|盘|12|0.0"}));
}

// Each portion follows its own factor the login gives the tablets.
TEST_F(Prices, APortionFollowsTheLoginsFactor) {
    dbExec(server->dbPath(), QStringLiteral("UPDATE setting SET value = '1.8' WHERE key = 'scale_mid'"));
    dbExec(server->dbPath(), QStringLiteral("UPDATE setting SET value = '2.5' WHERE key = 'scale_large'"));
    EXPECT_TRUE(order({priced("1", "304", "60", "中")}).contains(QStringLiteral("54")));
    EXPECT_TRUE(order({priced("2", "304", "90", "大")}).contains(QStringLiteral("75")));
    EXPECT_EQ(order({priced("3", "304", "54", "中"), priced("4", "304", "75", "大")}), QString());
    dbExec(server->dbPath(), QStringLiteral("UPDATE setting SET value = '2' WHERE key = 'scale_mid'"));
    dbExec(server->dbPath(), QStringLiteral("UPDATE setting SET value = '3' WHERE key = 'scale_large'"));
    EXPECT_EQ(stored(), (QStringList{"304|中|54|0.0", "304|大|75|0.0"}));
}

// A large sum reads whole in the reports, never in exponent form.
TEST_F(Prices, ReportsWriteLargeSumsWhole) {
    OrderLine wine = priced("1", "952", "9999999.99");
    wine.qty = QStringLiteral("3");
    ASSERT_EQ(order({wine}), QString());
    auto page = [&](const char* report) {
        WireRequest r = WireRequest::typed(800015, c->uid());
        r.set("file", QString::fromLatin1(report));
        const QByteArray reply = c->exchange(r);
        return QString::fromUtf8(NSEncDec().Encrypt(
            NSEncDec::decodeBase64(Xml::childText(replyData(XMLDocument(reply)), "encrypt").toLatin1()),
            NSEncDec::kPageKey));
    };
    for (const char* report : {"sales", "dishes", "tables"}) {
        const QString html = page(report);
        EXPECT_TRUE(html.contains(QStringLiteral("</table>"))) << report;
        EXPECT_FALSE(html.contains(QStringLiteral("e+"))) << report << qPrintable(html);
    }
    EXPECT_TRUE(page("tables").contains(QStringLiteral(">29999999.97<"))) << "the bill's sum, to the cent";
}

// A portion of a dish sold by the 例 costs its price times the factor to the
// cent, however large: the exact figure is taken, the single-precision one
// refused.
TEST_F(Prices, APortionIsExactToTheCent) {
    dbExec(server->dbPath(), QStringLiteral("INSERT OR IGNORE INTO dish (id, quick_code, name, unit, price, "
                                            "category_id, flags) VALUES ('305', 'DJX', '大拼盘', '例', "
                                            "'1234567.89', '1030', 0)"));
    EXPECT_TRUE(order({priced("1", "305", "2469135.75", "中")}).contains(QStringLiteral("2469135.78")));
    EXPECT_EQ(order({priced("2", "305", "2469135.78", "中"), priced("3", "305", "3703703.67", "大"),
                     priced("4", "305", "-1", "中")}),
              QString());
    EXPECT_EQ(stored(), (QStringList{"305|中|2469135.78|0.0", "305|大|3703703.67|0.0", "305|中|2469135.78|0.0"}));
}

// A line's surcharges are its chosen cooking methods, each its price times
// its count, and an extra charge a keypad takes: never less than the
// methods (below them only as far as the keypad of a dish typed in when
// ordering goes below 0), never more than the methods and the largest extra
// charge.
TEST_F(Prices, ASurchargeIsTheMethodsChosenAndAnExtraChargeTheKeypadTakes) {
    const auto with = [](const char* uid, const char* dish, const char* surcharge, const char* methods = "",
                         const char* text = "") {
        OrderLine l = priced(uid, dish, dish == QLatin1String("999") ? "12" : "-1");
        l.addAmount = QString::fromLatin1(surcharge);
        l.taste(QString::fromLatin1(methods), QString::fromUtf8(text));
        return l;
    };
    struct Case {
        const char* what;
        OrderLine line;
        QStringList reason;
    } const cases[] = {
        {"13 digits on a dish without methods", with("1", "101", "9999999999999.99"), {"红烧肉", "加价", "9999999.99"}},
        {"a cent beyond the largest extra charge", with("2", "101", "10000000"), {"红烧肉", "10000000"}},
        {"a cent beyond the method and the extra charge", with("3", "301", "10000002", "Z08", "蒜蓉炒×1"),
         {"清炒时蔬", "10000001.99"}},
        {"a cent below the method chosen", with("4", "201", "9.99", "Z02", "红烧×1"), {"活石斑鱼", "加价", "10"}},
        {"the method chosen and no surcharge", with("5", "201", "", "Z02", "红烧"), {"活石斑鱼", "加价", "10"}},
        {"a method counted one, counted twice", with("6", "301", "4", "Z08", "蒜蓉炒×2"), {"清炒时蔬", "蒜蓉炒"}},
        {"far below 0 on a typed-in dish", with("7", "999", "-9999999999999"), {"临时菜", "-9999999.99"}},
        {"a cent below the keypad on a typed-in dish", with("8", "999", "-10000000"), {"临时菜", "-10000000"}},
        {"below 0 on a dish of the menu", with("9", "101", "-0.01"), {"红烧肉", "加价"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QString why = order({priced("ok", "902", "-1"), k.line});
        for (const QString& part : k.reason) EXPECT_TRUE(why.contains(part)) << qPrintable(why);
        EXPECT_TRUE(stored().isEmpty()) << "nothing of a refused request";
    }
    EXPECT_EQ(order({with("10", "101", "9999999.99"), with("11", "301", "10000001.99", "Z08", "蒜蓉炒×1"),
                     with("12", "201", "10", "Z02", "红烧"), with("13", "999", "-9999999.99")}),
              QString());
    EXPECT_EQ(stored(), (QStringList{"101|份|48|9999999.99", "301|份|28|10000001.99", "201|条|0|10.0",
                                     "999|份|12|-9999999.99"}));
}

// No bill's sum passes the largest amount a bill holds (13 whole digits):
// the order that would take it there is refused, and the bill keeps its sum.
TEST_F(Prices, NoBillPassesTheLargestAmountItHolds) {
    QList<OrderLine> largest;
    for (int i = 0; i < 100; ++i) {
        OrderLine l = priced(QByteArray::number(i + 1).constData(), "952", "9999999.99");
        l.qty = QStringLiteral("9999.99");
        largest << l;
    }
    ASSERT_EQ(order(largest), QString());
    OrderLine more = priced("101", "952", "9999999.99");
    more.addAmount = QStringLiteral("9999999.99");
    const QString why = order({more});
    EXPECT_TRUE(why.contains(QStringLiteral("9999999999999.99"))) << qPrintable(why);
    EXPECT_EQ(stored().size(), 100) << "nothing of the refused order";
    // The bill's sum as printed: whole and positive.
    WireRequest print = WireRequest::custom(QStringLiteral("print"), QString(), QString(), c->uid());
    print.setCustom(QStringLiteral("1001"), desk, bill);
    ASSERT_FALSE(WireClient::isError(c->exchange(print)));
    const QString paper = dbValue(server->dbPath(),
                                  QStringLiteral("SELECT text FROM print_job WHERE bill_id = %1 ORDER BY id DESC").arg(bill));
    EXPECT_TRUE(paper.contains(QStringLiteral("应付: 9999989990000"))) << qPrintable(paper);
}
