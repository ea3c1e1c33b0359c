// The service record read from the real restaurant-server: every clear of a
// table is a row with its table, bill, amount and who cleared it; a range of
// dates reads every day of it.
#include "DbPeek.h"
#include "NSEncDec.h"
#include "Orders.h"
#include "ServerSuite.h"
#include "WireClient.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace servicerecord {

// The record's columns.
enum Column { kTime, kWhat, kTable, kBill, kDish, kAmount, kStaff };

// Two waiters logged in on two tablets of one server. A test opens a table with open(), which
// gives the bill's number, puts dishes on it with order() and sends what clearRequest() builds
// through says(). It then reads the page back with record() and picks a bill's clears with
// clearsOf(). The cells of a row are addressed by Column, so that enum must keep the order of the
// page's columns.
class ServiceRecord : public ServerSuite<> {
protected:
    // The logins stand here and not in a constructor because ASSERT_EQ returns from its function,
    // which a constructor does not allow. If one fails, googletest does not run the test's body.
    void SetUp() override {
        zhang = std::make_unique<WireClient>(server->port(), QStringLiteral("ipad-service-1"));
        li = std::make_unique<WireClient>(server->port(), QStringLiteral("ipad-service-2"));
        ASSERT_EQ(zhang->login(QStringLiteral("1001"), QStringLiteral("1234")), 0);
        ASSERT_EQ(li->login(QStringLiteral("1002"), QStringLiteral("1234")), 0);
    }
    // Gives an empty string for an accepted request and the server's reason otherwise, so
    // comparing with "" prints that reason when a test fails.
    static QString says(WireClient& c, const WireRequest& r) {
        const QByteArray reply = c.exchange(r);
        return WireClient::isError(reply) ? WireClient::describe(reply) : QString("");
    }
    // Does not look for an error in the reply. A caller that needs the bill must check that the
    // number is not empty.
    QString open(WireClient& c, const QString& waiter, const QString& desk, int guests = 2) {
        const Xml::Doc opened = XMLDocument(c.exchange(openDeskRequest(c.uid(), desk, guests, waiter)));
        return Xml::childText(replyData(opened), "consumeid");
    }
    // The assertion leaves only this helper; the calling test goes on after a refused order and
    // fails later as well.
    void order(WireClient& c, const QString& waiter, const QString& desk, const QString& bill,
               const QList<OrderLine>& lines) {
        const QByteArray reply = c.exchange(addDishRequest(c.uid(), desk, bill, waiter, lines));
        ASSERT_FALSE(WireClient::isError(reply)) << qPrintable(WireClient::describe(reply));
    }
    // Only builds the request, so a caller can add fields or send the same one twice. The bill may
    // be empty, as for a table that has none.
    static WireRequest clearRequest(WireClient& c, const QString& waiter, const QString& desk, const QString& bill) {
        WireRequest r = WireRequest::typed(800013, c.uid());
        r.set("waiterid", waiter);
        r.set("deskid", desk);
        r.set("deskstate", QStringLiteral("6"));
        r.set("consumeid", bill);
        return r;
    }
    // The service record's rows for the dates typed into its two inputs.
    QList<QStringList> record(const QString& from = QString(), const QString& to = QString(), QString* page = nullptr) {
        // Asked from the first tablet whoever did the clearing, so a clear made on the second one
        // has to reach it through the server.
        WireRequest r = WireRequest::typed(800015, zhang->uid());
        r.set("file", QStringLiteral("service"));
        r.set("param1", from);
        r.set("param2", to);
        const Xml::Doc doc = XMLDocument(zhang->exchange(r));
        // The page arrives as base64 over encrypted bytes: the base64 is undone first, then
        // Encrypt() with the page key gives the readable UTF-8 that the patterns below search.
        const QString html = QString::fromUtf8(
            NSEncDec().Encrypt(NSEncDec::decodeBase64(Xml::childText(replyData(doc), "encrypt").toLatin1()),
                               NSEncDec::kPageKey));
        // The whole page, for a caller that checks text outside the rows, such as the range of
        // dates.
        if (page) *page = html;
        QList<QStringList> rows;
        // The lazy .*? ends each match at the nearest closing tag; a greedy one would run from the
        // first row to the last. A dot does not match a line feed here, so a row is found only
        // when it stands on one line. "<tr><td>a</td><td>b</td></tr>" gives the cells a and b.
        const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>")), cell(QStringLiteral("<td>(.*?)</td>"));
        for (auto m = row.globalMatch(html); m.hasNext();) {
            QStringList cells;
            for (auto k = cell.globalMatch(m.next().captured(1)); k.hasNext();)
                cells << k.next().captured(1);
            // A row with one plain cell or none is no entry of the record and is dropped.
            if (cells.size() > 1) rows << cells;
        }
        return rows;
    }
    // Matches the start of the text, so a clear that leaves the bill open on another table counts
    // too. The page's order is kept, and value() gives an empty string for a missing cell where an
    // index would be out of range.
    static QList<QStringList> clearsOf(const QList<QStringList>& rows, const QString& bill) {
        QList<QStringList> out;
        for (const QStringList& r : rows)
            if (r.value(kWhat).startsWith(QStringLiteral("清台")) && r.value(kBill) == bill) out << r;
        return out;
    }

    std::unique_ptr<WireClient> zhang, li;
};

// A table of 124332.58 cleared with one tap is one row: its table, its bill,
// what the bill came to and who cleared it, on whichever tablet. A clear
// asked again (its answer lost) is no second row; a free table's is none.
TEST_F(ServiceRecord, EachClearIsARowWithItsTableBillAmountAndWhoClearedIt) {
    const QString z = QStringLiteral("1001"), l = QStringLiteral("1002");
    const QString big = open(*zhang, z, QStringLiteral("A01"));
    ASSERT_FALSE(big.isEmpty());
    // The amount is built from two lines: 124284.58 here and 48 for dish 101 make the 124332.58
    // expected below.
    OrderLine custom(QStringLiteral("s1"), QStringLiteral("999"), QStringLiteral("1"));
    custom.price = QStringLiteral("124284.58");
    custom.tasteIds = custom.tastes = QStringLiteral("寿宴");
    order(*zhang, z, QStringLiteral("A01"), big, {custom, OrderLine(QStringLiteral("s2"), QStringLiteral("101"))});
    const QString small = open(*zhang, z, QStringLiteral("A02"));
    order(*zhang, z, QStringLiteral("A02"), small, {OrderLine(QStringLiteral("s3"), QStringLiteral("301"))});

    // Built once and sent twice, so both sendings carry the same request number.
    WireRequest clearBig = clearRequest(*li, l, QStringLiteral("A01"), big);
    clearBig.add("request", QStringLiteral("71"));
    ASSERT_EQ(says(*li, clearBig), QString(""));
    ASSERT_EQ(says(*li, clearBig), QString("")) << "asked again: its first answer";
    ASSERT_EQ(says(*zhang, clearRequest(*zhang, z, QStringLiteral("A02"), small)), QString(""));
    // A03 was never opened and no bill is named. The clear is accepted all the same, and the last
    // loop checks that it left no row.
    ASSERT_EQ(says(*zhang, clearRequest(*zhang, z, QStringLiteral("A03"), QString())), QString(""));

    const QList<QStringList> rows = record();
    const QList<QStringList> bigRows = clearsOf(rows, big), smallRows = clearsOf(rows, small);
    // Must stop the test on failure, since the lines after it index the first row.
    ASSERT_EQ(bigRows.size(), 1) << "one row for one clear";
    EXPECT_EQ(bigRows[0].value(kWhat), QStringLiteral("清台"));
    EXPECT_EQ(bigRows[0].value(kTable), QStringLiteral("A01"));
    EXPECT_EQ(bigRows[0].value(kAmount), QStringLiteral("124332.58"));
    EXPECT_EQ(bigRows[0].value(kStaff), QStringLiteral("李强")) << "cleared on the other tablet";
    // Without dates the time stands alone, as hh:mm:ss; only a range puts the day before it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(bigRows[0].value(kTime)).hasMatch())
        << qPrintable(bigRows[0].value(kTime));
    ASSERT_EQ(smallRows.size(), 1);
    EXPECT_EQ(smallRows[0].value(kTable), QStringLiteral("A02"));
    EXPECT_EQ(smallRows[0].value(kAmount), QStringLiteral("28"));
    EXPECT_EQ(smallRows[0].value(kStaff), QStringLiteral("张敏"));
    // Searches every row by table, because this clear has no bill to filter by.
    for (const QStringList& r : rows) EXPECT_NE(r.value(kTable), QStringLiteral("A03")) << "a free table clears nothing";
}

// A joined bill cleared from one of its tables stays open on the other: the
// row says so; the last clear closes it at what the bill came to after its
// discount, the sum before it beside.
TEST_F(ServiceRecord, AJoinedBillsClearsAndADiscountedBillsAmount) {
    const QString z = QStringLiteral("1001");
    const QString main = open(*zhang, z, QStringLiteral("V05"), 4);
    ASSERT_FALSE(main.isEmpty());
    order(*zhang, z, QStringLiteral("V05"), main,
          {OrderLine(QStringLiteral("j1"), QStringLiteral("101")), OrderLine(QStringLiteral("j2"), QStringLiteral("102"))});
    // Brings V06 onto the bill of V05, so both clears below name the same bill.
    WireRequest join = WireRequest::custom(QStringLiteral("deskunion"), QStringLiteral("V06"), main, zhang->uid());
    join.setCustom(z, QString(), QStringLiteral("2"));
    ASSERT_EQ(says(*zhang, join), QString(""));
    // Put on before either clear, so the closing row has to show 216 less a tenth, 194.4, with the
    // 216 beside it.
    WireRequest discount = WireRequest::custom(QStringLiteral("rebatexiaof"), QStringLiteral("D90"), QStringLiteral("0"),
                                               zhang->uid());
    discount.setCustom(z, QStringLiteral("V05"), main);
    ASSERT_EQ(says(*zhang, discount), QString(""));

    ASSERT_EQ(says(*zhang, clearRequest(*zhang, z, QStringLiteral("V06"), main)), QString(""));
    // Each call fetches the page anew, so it is read once after each clear to see what that clear
    // added.
    QList<QStringList> rows = clearsOf(record(), main);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(kWhat), QStringLiteral("清台（账单仍在其他桌台）"));
    EXPECT_EQ(rows[0].value(kTable), QStringLiteral("V06"));

    ASSERT_EQ(says(*zhang, clearRequest(*zhang, z, QStringLiteral("V05"), main)), QString(""));
    rows = clearsOf(record(), main);
    // The earlier clear comes first, so the closing one is at index 1.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].value(kWhat), QStringLiteral("清台"));
    EXPECT_EQ(rows[1].value(kTable), QStringLiteral("V05"));
    EXPECT_EQ(rows[1].value(kAmount), QStringLiteral("194.4（消费 216）")) << "48 and 168 at nine tenths";
}

// Two dates read every day between them, each row with its day; one date
// reads that day; the range is named on the page.
TEST_F(ServiceRecord, ARangeOfDatesReadsEveryDayOfIt) {
    const QString bill = open(*zhang, QStringLiteral("1001"), QStringLiteral("T01"));
    ASSERT_FALSE(bill.isEmpty());
    // Written straight into the database to give the rows past dates. They test the edges of the
    // range: late on its first day, noon on its last, and midnight just after it, which must stay
    // out. One arg() fills all three %1.
    dbExec(server->dbPath(),
           QStringLiteral("INSERT INTO desk_clear (desk_id, bill_id, total, payable, bill_closed, waiter_id, terminal, "
                          "at) VALUES ('T01', %1, '30', '30', 1, '1003', 'ipad-x', '2026-03-01 21:10:00'), "
                          "('T01', %1, '40', '40', 1, '1003', 'ipad-x', '2026-03-03 12:00:05'), "
                          "('T01', %1, '50', '50', 1, '1003', 'ipad-x', '2026-03-04 00:00:00')")
               .arg(bill));
    // A waiter's call on the middle day, kept in another table: the page has to merge both kinds
    // of row by time.
    dbExec(server->dbPath(), QStringLiteral("INSERT INTO waiter_call (desk_id, bill_id, waiter_id, terminal, at) "
                                            "VALUES ('T01', %1, '1003', 'ipad-x', '2026-03-02 19:00:00')")
                                 .arg(bill));
    QString page;
    QList<QStringList> rows = record(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-03"), &page);
    EXPECT_TRUE(page.contains(QStringLiteral("2026-03-01 至 2026-03-03")));
    QStringList seen;
    for (const QStringList& r : rows) seen << r.value(kTime) + u' ' + r.value(kWhat) + u' ' + r.value(kAmount);
    // The call has no amount, so its text ends in the joining space. The row of 50 at midnight on
    // the 4th is missing, as it should be.
    EXPECT_EQ(seen, (QStringList{"2026-03-01 21:10:00 清台 30", "2026-03-02 19:00:00 呼叫服务员 ",
                                 "2026-03-03 12:00:05 清台 40"}));
    for (const QStringList& r : rows) {
        EXPECT_EQ(r.value(kBill), bill);
        EXPECT_EQ(r.value(kStaff), QStringLiteral("王芳"));
    }
    // With the second date left empty only the 2nd is read, which leaves the call as the single
    // row.
    rows = record(QStringLiteral("2026-03-02"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value(kTime), QStringLiteral("19:00:00")) << "one day: the time alone";
}

} // namespace servicerecord
