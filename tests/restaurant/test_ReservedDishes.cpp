// A reservation opened with its pre-ordered dishes ("yudopen") on the real
// restaurant-server takes them as the tablets import them (ReservedLines):
// counted down on the sold-out list, a group holding a dish sold out since
// left out and named, a quantity no keypad takes refusing the opening, a
// gift's or the kitchen's serving type made "at once", and each at the
// price of its cooking methods.
#include "DbPeek.h"
#include "Orders.h"
#include "ServerSuite.h"
#include "WireClient.h"

#include <gtest/gtest.h>

class ReservedDishes : public ServerSuite<> {
protected:
    ReservedDishes() {
        // Tonight: the sold-out crab, and more shrimp than is left (10).
        dbExec(
            server->dbPath(),
            QStringLiteral(
                "INSERT INTO reservation (id, guest, phone, booked_at, dining_at, guests, amount, remark) "
                "VALUES ('Y9001', '钱先生', '1', '2020-01-01 10:00:00', '2099-01-01 18:00:00', 2, '', ''), "
                "('Y9002', '孙女士', '2', '2020-01-01 10:00:00', '2099-01-01 18:00:00', 2, '', ''), "
                "('Y9003', '周先生', '3', '2020-01-01 10:00:00', '2099-01-01 18:00:00', 2, '', ''), "
                "('Y9004', '吴女士', '4', '2020-01-01 10:00:00', '2099-01-01 18:00:00', 2, '', ''); "
                "INSERT INTO reservation_desk (reservation_id, desk_id, guests) VALUES ('Y9001', 'T01', 2), "
                "('Y9002', 'T02', 2), ('Y9003', 'T03', 2), ('Y9004', 'T04', 2); "
                "INSERT INTO reservation_dish (reservation_id, seq, dish_id, qty, tastes, serve_type, "
                "is_set, "
                "parent_seq) VALUES ('Y9001', 1, '101', 1, '', 0, 0, NULL), ('Y9001', 2, '205', 1, '', 0, 0, "
                "NULL), "
                "('Y9002', 1, '203', 12, '', 0, 0, NULL), "
                // A gift's and the kitchen's serving type; a set whose crab is sold out.
                "('Y9003', 1, '104', 1, '', 7, 0, NULL), ('Y9003', 2, '103', 1, '', 3, 0, NULL), "
                "('Y9003', 3, '802', 1, '', 0, 1, NULL), ('Y9003', 4, '104', 1, '', 0, 0, 3), "
                "('Y9003', 5, '205', 1, '', 0, 0, 3), "
                // More than a keypad takes.
                "('Y9004', 1, '101', 1, '', 0, 0, NULL), ('Y9004', 2, '103', 99999, '', 0, 0, NULL)"));
    }
    QString sql(const QString& query) const { return dbValue(server->dbPath(), query); }
};

TEST_F(ReservedDishes, OpeningAReservationTakesItsDishesAsTheTabletsImportThem) {
    WireClient c(server->port(), QStringLiteral("ipad-reserved"));
    ASSERT_EQ(c.login(QStringLiteral("1001"), QStringLiteral("1234")), 0);
    struct Case {
        const char* reservation;
        const char* desk;
        QStringList refusal;    // parts of the reason; empty: opened
        const char* lines;      // "dish|price|surcharge" of the bill, in order
        const char* soldOut;    // "dish|remaining" of the counted dishes after
        const char* tableShows; // the table's button
        const char* leftOut = ""; // the groups the reply names as left out
    };
    const Case cases[] = {
        {"Y9001", "T01", {}, "101|48|0.0|0", "102|5.0,203|10.0", "2人 48元", "香辣蟹"},
        {"Y9002", "T02", {"基围虾", "10"}, "", "102|5.0,203|10.0", "预订 18:00 孙女士"},
        {"Y0001",
         "V01",
         {},
         "102|168|0.0|0,801|88|0.0|0,101|0|0.0|0,301|0|0.0|0,701|0|0.0|0,601|0|0.0|0,902|22|0.0|1",
         "102|4.0,203|10.0",
         "8人 300元"},
        // 清炒时蔬 蒜蓉炒 costs 2 more; 活石斑鱼 清蒸 is free and asks for its price.
        {"Y0003", "A05", {}, "201|0|0.0|0,301|28|2.0|0", "102|4.0,203|10.0", "4人 30元"},
        // Given and kitchen types are no types of a new line: both at once,
        // charged; the set holding the sold-out crab stays out, named.
        {"Y9003", "T03", {}, "104|68|0.0|0,103|38|0.0|0", "102|4.0,203|10.0", "2人 106元", "双人自选餐（香辣蟹）"},
        {"Y9004", "T04", {"宫保鸡丁", "99999", "数量最多 4 位整数、2 位小数"}, "", "102|4.0,203|10.0",
         "预订 18:00 吴女士"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reservation);
        const QString desk = QString::fromLatin1(k.desk);
        WireRequest open =
            WireRequest::custom(QStringLiteral("yudopen"), QString::fromLatin1(k.reservation), desk, c.uid());
        open.setCustom(QStringLiteral("1001"), desk, QString::fromLatin1(k.reservation));
        const QByteArray reply = c.exchange(open);
        ASSERT_EQ(WireClient::isError(reply), !k.refusal.isEmpty())
            << qPrintable(WireClient::describe(reply));
        for (const QString& part : k.refusal)
            EXPECT_TRUE(WireClient::describe(reply).contains(part))
                << qPrintable(WireClient::describe(reply));
        if (k.refusal.isEmpty()) {
            EXPECT_EQ(Xml::childText(replyData(XMLDocument(reply)), "soldout"), QString::fromUtf8(k.leftOut));
        }
        const QString bill =
            sql(QStringLiteral("SELECT IFNULL(bill_id, '') FROM desk WHERE id = '%1'").arg(desk));
        EXPECT_EQ(bill.isEmpty(), !k.refusal.isEmpty()) << "a refused reservation opens nothing";
        EXPECT_EQ(dbRows(server->dbPath(),
                         QStringLiteral(
                             "SELECT dish_id || '|' || price || '|' || add_amount || '|' || serve_type FROM line "
                             "WHERE bill_id = "
                             "'%1' ORDER BY id")
                             .arg(bill),
                         1)
                      .join(u','),
                  QString::fromLatin1(k.lines));
        EXPECT_EQ(
            dbRows(
                server->dbPath(),
                QStringLiteral(
                    "SELECT dish_id || '|' || remaining FROM sellout WHERE remaining > 0 ORDER BY dish_id"),
                1)
                .join(u','),
            QString::fromLatin1(k.soldOut));
        const Xml::Doc states = XMLDocument(c.exchange(WireRequest::typed(800004, c.uid())));
        for (xmlNode* d : Xml::children(replyData(states), "desk")) {
            if (Xml::attr(d, "f1") != desk) continue;
            EXPECT_EQ(Xml::attr(d, "f6"), QString::fromUtf8(k.tableShows));
        }
    }
}
