// A reservation opened with its pre-ordered dishes ("yudopen") on the real
// restaurant-server takes them as an order does: counted down on the
// sold-out list or refused whole, and each at the price of its cooking
// methods.
#include "DbPeek.h"
#include "Orders.h"
#include "ServerSuite.h"
#include "WireClient.h"

#include <gtest/gtest.h>

class ReservedDishes : public ServerSuite<> {
protected:
    static void SetUpTestSuite() {
        ServerSuite::SetUpTestSuite();
        // Tonight: the sold-out crab, and more shrimp than is left (10).
        dbExec(
            server->dbPath(),
            QStringLiteral(
                "INSERT INTO reservation (id, guest, phone, booked_at, dining_at, guests, amount, remark) "
                "VALUES ('Y9001', '钱先生', '1', '2020-01-01 10:00:00', '2099-01-01 18:00:00', 2, '', ''), "
                "('Y9002', '孙女士', '2', '2020-01-01 10:00:00', '2099-01-01 18:00:00', 2, '', ''); "
                "INSERT INTO reservation_desk (reservation_id, desk_id, guests) VALUES ('Y9001', 'T01', 2), "
                "('Y9002', 'T02', 2); "
                "INSERT INTO reservation_dish (reservation_id, seq, dish_id, qty, tastes, serve_type, "
                "is_set, "
                "parent_seq) VALUES ('Y9001', 1, '101', 1, '', 0, 0, NULL), ('Y9001', 2, '205', 1, '', 0, 0, "
                "NULL), "
                "('Y9002', 1, '203', 12, '', 0, 0, NULL)"));
    }
    QString sql(const QString& query) const { return dbValue(server->dbPath(), query); }
};

TEST_F(ReservedDishes, OpeningAReservationCountsItsDishesDownAndPricesTheirMethods) {
    WireClient c(server->port(), QStringLiteral("ipad-reserved"));
    ASSERT_EQ(c.login(QStringLiteral("1001"), QStringLiteral("1234")), 0);
    struct Case {
        const char* reservation;
        const char* desk;
        QStringList refusal;    // parts of the reason; empty: opened
        const char* lines;      // "dish|price|surcharge" of the bill, in order
        const char* soldOut;    // "dish|remaining" of the counted dishes after
        const char* tableShows; // the table's button
    };
    const Case cases[] = {
        {"Y9001", "T01", {"香辣蟹", "已沽清"}, "", "102|5.0,203|10.0", "预订 18:00 钱先生"},
        {"Y9002", "T02", {"基围虾", "10"}, "", "102|5.0,203|10.0", "预订 18:00 孙女士"},
        {"Y0001",
         "V01",
         {},
         "102|168|0.0,801|88|0.0,101|0|0.0,301|0|0.0,701|0|0.0,601|0|0.0,902|22|0.0",
         "102|4.0,203|10.0",
         "8人 300元"},
        // 清炒时蔬 蒜蓉炒 costs 2 more; 活石斑鱼 清蒸 is free and asks for its price.
        {"Y0003", "A05", {}, "201|0|0.0,301|28|2.0", "102|4.0,203|10.0", "4人 30元"},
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
        const QString bill =
            sql(QStringLiteral("SELECT IFNULL(bill_id, '') FROM desk WHERE id = '%1'").arg(desk));
        EXPECT_EQ(bill.isEmpty(), !k.refusal.isEmpty()) << "a refused reservation opens nothing";
        EXPECT_EQ(dbRows(server->dbPath(),
                         QStringLiteral(
                             "SELECT dish_id || '|' || price || '|' || add_amount FROM line WHERE bill_id = "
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
