// Careless and hostile values in the requests of the real server: every
// number is read whole or the whole request is refused, naming the field
// (and the line), and nothing of it is stored. (An order line's unit:
// test_Prices.)
#include "DbPeek.h"
#include "Orders.h"
#include "ServerSuite.h"
#include "WireClient.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Drives a running server through a logged-in tablet and judges the outcome by two things: the
// text of the refusal and a dump of the database taken before and after. The fixture first puts
// one good order on table A01, and its static helpers build requests around that bill and line,
// mostly good apart from the value under test. A dump taken before a run of refusals stays the
// reference for the whole run, so a request that is wrongly taken also spoils the comparisons
// after it. The later tests apply the same method to table joins, reservations, expected discounts
// and attribute names.
const QString kWaiter = QStringLiteral("1001");

// Texts that are no whole number in any field: the tablets never send them.
const char* const kNotNumbers[] = {"NaN", "inf", "-1e999", "0x10", "１", "1e3", "12abc", "1,5", "- 1"};

} // namespace

// The state and the helpers are static so that the captureless lambdas in the tests can use them.
// SetUp fills tab, bill and line anew for each test, so a request must not be built before it has
// run.
class StrictRequests : public ServerSuite<> {
protected:
    // Each step feeds the next: the login admits the waiter, the opening yields the bill number,
    // and the order on that bill yields the line id. The ASSERTs stop before an empty bill number
    // could be spliced into the SQL below.
    void SetUp() override {
        tab = new WireClient(server->port(), QStringLiteral("strict-ipad"));
        ASSERT_EQ(tab->login(kWaiter, QStringLiteral("1234")), 0);
        const QByteArray opened =
            tab->exchange(openDeskRequest(tab->uid(), QStringLiteral("A01"), 4, kWaiter));
        bill = Xml::childText(replyData(XMLDocument(opened)), "consumeid");
        ASSERT_FALSE(bill.isEmpty()) << opened.constData();
        // Two portions are ordered so that returnWith can return one and still leave one for its
        // second row.
        const QByteArray ordered = tab->exchange(
            addDishRequest(tab->uid(), QStringLiteral("A01"), bill, kWaiter, {OrderLine("1", "101", "2")}));
        ASSERT_FALSE(WireClient::isError(ordered)) << qPrintable(WireClient::describe(ordered));
        // Read while the bill has had just this one dish ordered, so the query needs no further
        // condition to find the line.
        line = dbValue(server->dbPath(), QStringLiteral("SELECT id FROM line WHERE bill_id = %1").arg(bill));
    }
    // The test's own connection is dropped before the base class's teardown. As snapshot() opens
    // one only when db is null, the next test then opens the path its own server reports.
    void TearDown() override {
        delete tab;
        tab = nullptr;
        db.reset();
        ServerSuite::TearDown();
    }

    // Everything a refused request could have changed.
    static QStringList snapshot() {
        // Opened at the first snapshot of a test and kept for the later ones.
        if (!db) db = Db::open(server->dbPath(), false, nullptr);
        // Turns each row into one string with its columns joined by "|", so a table without a
        // bill, such as A02, reads "A02|".
        auto rows = [](const char* sql, int columns) {
            QStringList out;
            Stmt s = db->prepare(sql);
            while (s.step()) {
                QStringList r;
                for (int i = 0; i < columns; ++i)
                    r << s.text(i);
                out << r.join(u'|');
            }
            return out;
        };
        // Four queries are strung into one list, so a single comparison covers them all. Returns,
        // events and print jobs are only counted: a new row shows, but an edit to an existing one
        // does not.
        return rows("SELECT id, qty, state, serve_type, unit FROM line ORDER BY id", 5) +
               rows("SELECT id, guests, IFNULL(discount_id, ''), discount_amount, status FROM bill", 5) +
               rows("SELECT id, IFNULL(bill_id, '') FROM desk ORDER BY id", 2) +
               rows("SELECT (SELECT COUNT(*) FROM line_return), (SELECT COUNT(*) FROM line_event), "
                    "(SELECT COUNT(*) FROM print_job)",
                    3);
    }
    // Counts on from 100 through all tests and is not reset, which keeps these numbers apart from
    // the "1" used in SetUp.
    static QString freshUid() { return QString::number(next++); }

    // An order of a good line and a second line whose attribute carries the text.
    static WireRequest orderWith(const char* attr, const QString& text, const char* dish = "101") {
        WireRequest r = addDishRequest(tab->uid(), QStringLiteral("A01"), bill, kWaiter,
                                       {OrderLine(freshUid(), "301"), OrderLine(freshUid(), dish)});
        Xml::setAttr(Xml::children(r.el("detail"), "row").last(), attr, text);
        return r;
    }
    // A return of one of the line's two portions, and a second return row.
    static WireRequest returnWith(const QString& lineId, const QString& qty) {
        // Returned quantities are negative: "-1" takes back one portion. The first row leaves one
        // of the two, so a refusal of the second row is about its text and not about too few
        // portions.
        return delDishRequest(tab->uid(), QStringLiteral("A01"), bill, kWaiter,
                              {ReturnLine{line, freshUid(), "101", "-1", "R01"},
                               ReturnLine{lineId, freshUid(), "101", qty, "R01"}});
    }
    // The default for billId is evaluated at each call, so it is the current test's bill. For
    // deskunion the last two arguments carry something else: the bill of the joining table, if it
    // has one, and the number of guests joining.
    static WireRequest custom(const char* name, const QString& p1, const QString& p2,
                              const QString& desk = "A01", const QString& billId = bill) {
        WireRequest r = WireRequest::custom(QString::fromLatin1(name), p1, p2, tab->uid());
        r.setCustom(kWaiter, desk, billId);
        return r;
    }

    // Owned by the fixture: created in SetUp, deleted and set to null in TearDown.
    static inline WireClient* tab = nullptr;
    static inline std::unique_ptr<Db> db; // the test's own look at the server's records
    static inline QString bill, line;
    static inline int next = 100;
};

TEST_F(StrictRequests, EveryNumberIsReadWholeOrTheRequestIsRefusedNamingItsField) {
    // One row per field: request puts the given text into that field. When emptyTaken is set, the
    // empty text is left out of the run and not tested as accepted.
    struct Field {
        const char* what;
        std::function<WireRequest(const QString&)> request;
        QStringList named;       // parts of the refusal
        bool emptyTaken = false; // an empty text is a value of the field
        QStringList alsoBad;     // texts that are numbers, but not of this field
    };
    // Built after SetUp, so line and bill hold real ids here. With line "7" the returned line is
    // also tried as "-7", "7abc", "7.0" and " 7x", where reading just the leading digits could hit
    // the real line. Two requests append "x" themselves, so that even an empty text or a real bill
    // number arrives as a non-number.
    const Field fields[] = {
        {"order quantity",
         [](const QString& t) { return orderWith("qty", t); },
         {"第 2 行 红烧肉 的数量"},
         false,
         {"-1"}},
        {"second quantity",
         [](const QString& t) { return orderWith("qty2", t); },
         {"第 2 行", "第二数量"},
         true,
         {"-1"}},
        {"serving type",
         [](const QString& t) { return orderWith("chucfs", t); },
         {"第 2 行", "上菜方式"},
         true,
         {"1.5", "-1"}},
        {"surcharge",
         [](const QString& t) { return orderWith("addamt", t); },
         {"第 2 行", "加价"},
         true,
         {"-1"}},
        {"market price",
         [](const QString& t) { return orderWith("price", t, "952"); },
         {"飞天茅台", "价格"},
         true,
         {}},
        {"set of a member",
         [](const QString& t) { return orderWith("Exp", t + QStringLiteral("x")); },
         {"第 2 行", "所属套餐"},
         false,
         {}},
        {"returned quantity",
         [](const QString& t) { return returnWith(line, t); },
         {"第 2 行", "退菜数量"},
         false,
         {"1"}},
        {"returned line",
         [](const QString& t) { return returnWith(t, QStringLiteral("-1")); },
         {"第 2 行", "菜品记录号"},
         false,
         {"-" + line, line + "abc", line + ".0", " " + line + "x"}},
        {"weighed quantity",
         [](const QString& t) { return custom("modifyqty", line, t); },
         {"数量"},
         false,
         {"0", "-1"}},
        {"weighed line",
         [](const QString& t) { return custom("modifyqty", t, QStringLiteral("1")); },
         {"菜品记录号"},
         false,
         {line + "abc"}},
        {"given quantity",
         [](const QString& t) {
             // The line and R11 fill both parameters, so the quantity travels as a field of its
             // own. In "2abc" the leading 2 is just what the line holds, so a partial reading
             // would give a plausible quantity.
             WireRequest r = custom("rebatedish", line, QStringLiteral("R11"));
             r.add("qty", t);
             return r;
         },
         {"赠送数量"},
         false,
         {"2abc", "2.0.0"}},
        {"hastened line",
         [](const QString& t) {
             WireRequest r = WireRequest::typed(800008, tab->uid());
             r.set("waiterid", kWaiter);
             r.set("deskid", QStringLiteral("A01"));
             r.set("xiaofmxid", t);
             r.set("type", QStringLiteral("9"));
             return r;
         },
         {"菜品记录号"},
         false,
         {line + "abc"}},
        {"guests of an opening",
         [](const QString& t) {
             // The helper takes the guests as an int, so the request is built with 0 and the text
             // then overwrites that value in the desk element.
             WireRequest r = openDeskRequest(tab->uid(), QStringLiteral("A06"), 0, kWaiter);
             r.set("rens", t, r.el("desk"));
             return r;
         },
         {"人数"},
         false,
         {"-1", "1000", "2.5"}},
        {"guests of a table",
         [](const QString& t) { return custom("setdeskpeoples", QStringLiteral("4"), t); },
         {"人数"},
         false,
         {"0", "1000", "2.5"}},
        {"guests joining",
         [](const QString& t) { return custom("deskunion", QStringLiteral("A07"), bill, QString(), t); },
         {"人数"},
         true,
         {"-1", "1000"}},
        {"bill joined",
         [](const QString& t) { return custom("deskunion", QStringLiteral("A08"), t + "x", QString(), "2"); },
         {"账单号"},
         false,
         {bill}},
        {"discount",
         [](const QString& t) { return custom("rebatexiaof", QStringLiteral("D90"), t); },
         {"折扣金额"},
         true,
         {"-1", "12345678"}},
        {"printed line",
         [](const QString& t) {
             WireRequest r = WireRequest::typed(800014, tab->uid());
             r.set("deskid", QStringLiteral("A01"));
             r.set("consumeid", bill);
             r.set("waiterid", kWaiter);
             for (const QString& q : {QStringLiteral("2"), t}) {
                 xmlNode* x = Xml::addChild(r.el("detail"), "xiaofmx");
                 Xml::addChild(x, "xiaofmxid");
                 Xml::addChild(x, "qty", q);
             }
             return r;
         },
         {"第 2 行", "数量"},
         false,
         {}},
    };
    // Taken once for all fields, so a change made by any refused request shows against the same
    // reference.
    const QStringList before = snapshot();
    for (const Field& f : fields) {
        QStringList texts;
        for (const char* t : kNotNumbers)
            texts << QString::fromUtf8(t);
        texts << f.alsoBad;
        // An empty text in a field that allows it could be taken and change the records, which
        // would break the comparisons that follow.
        if (!f.emptyTaken) texts << QString("");
        for (const QString& text : texts) {
            SCOPED_TRACE(std::string(f.what) + " \"" + text.toStdString() + "\"");
            const QByteArray reply = tab->exchange(f.request(text));
            // ASSERT and not EXPECT: once a bad value has been taken, the records differ and the
            // remaining cases would fail for that reason alone. Wrong wording, checked below,
            // leaves the run usable.
            ASSERT_TRUE(WireClient::isError(reply)) << "taken: " << reply.constData();
            const QString why = WireClient::describe(reply);
            for (const QString& part : f.named)
                EXPECT_TRUE(why.contains(part)) << qPrintable(why);
            ASSERT_EQ(snapshot(), before) << "a refused request changed nothing";
        }
    }
    // Dates are read whole too.
    for (const char* date : {"２０２６-01-01", "2026-1-1", "2026-01-01x", "20260101"}) {
        // The four dates break the form in different ways: full-width digits in the year, month
        // and day without a leading zero, a trailing letter, and no hyphens.
        WireRequest r = WireRequest::typed(800015, tab->uid());
        r.set("file", QStringLiteral("sales"));
        r.set("param1", QString::fromUtf8(date));
        EXPECT_TRUE(WireClient::describe(tab->exchange(r)).contains(QStringLiteral("日期"))) << date;
    }
}

// Joining tables keeps a bill within 999 guests, as opening and changing a
// table's guests do: a join past it is refused naming the limit, and nothing
// moves.
TEST_F(StrictRequests, AJoinNeverTakesABillPast999Guests) {
    // Returns the number of the new bill. Opening with 999 guests must succeed, as the limit
    // itself is still allowed.
    auto open = [](const char* desk, int guests) {
        const QByteArray reply = tab->exchange(openDeskRequest(tab->uid(), QString::fromLatin1(desk), guests, kWaiter));
        return Xml::childText(replyData(XMLDocument(reply)), "consumeid");
    };
    const QString full = open("A02", 999);
    const QString other = open("A03", 999);
    ASSERT_FALSE(full.isEmpty() || other.isEmpty());
    const QStringList before = snapshot();
    // total is the sum the refusal must state: 999 + 999 = 1998 for the table that has its own
    // bill, and 999 + 1 = 1000 for the free one, which has no bill and so sends its guests as a
    // number.
    struct Case {
        const char* what;
        WireRequest request;
        const char* total;
    } const cases[] = {
        {"an open table of 999", custom("deskunion", QStringLiteral("A03"), full, other, QString()), "1998"},
        {"a free table with one guest", custom("deskunion", QStringLiteral("A04"), full, QString(), "1"), "1000"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const QByteArray reply = tab->exchange(k.request);
        ASSERT_TRUE(WireClient::isError(reply)) << "taken: " << reply.constData();
        const QString why = WireClient::describe(reply);
        EXPECT_TRUE(why.contains(QString::fromLatin1(k.total)) && why.contains(QStringLiteral("最多 999 人")))
            << qPrintable(why);
        EXPECT_EQ(snapshot(), before);
    }
    // A free table joins without guests.
    const QByteArray joined = tab->exchange(custom("deskunion", QStringLiteral("A04"), full, QString(), "0"));
    EXPECT_FALSE(WireClient::isError(joined)) << qPrintable(WireClient::describe(joined));
    // 999 + 0 stays at the limit, so the join is taken and the stored count must not have moved.
    EXPECT_EQ(dbValue(server->dbPath(), QStringLiteral("SELECT guests FROM bill WHERE id = %1").arg(full)),
              QStringLiteral("999"));
}

// A reservation id that names no reservation (nor a bill opened from one) is
// refused by every reservation command, not taken for the one the table is
// booked for; only a request that names none reads the table's booking.
TEST_F(StrictRequests, AnUnknownReservationIsRefusedNotTakenForTheTablesBooking) {
    const QStringList before = snapshot();
    // snapshot() does not read the reservation table, so its rows are kept and compared
    // separately.
    const QStringList reservations =
        dbRows(server->dbPath(), QStringLiteral("SELECT id, status, IFNULL(bill_id, '') FROM reservation"), 3);
    for (const char* command : {"yudinfo", "yudinfo2", "yudopen", "yudopen2"}) {
        SCOPED_TRACE(command);
        // The unknown id fills both places that can carry one, while the table named is V05, which
        // does have a booking.
        const QByteArray reply =
            tab->exchange(custom(command, QStringLiteral("Y9999"), QStringLiteral("V05"), QStringLiteral("V05"),
                                 QStringLiteral("Y9999")));
        ASSERT_TRUE(WireClient::isError(reply)) << "taken: " << reply.constData();
        EXPECT_EQ(WireClient::describe(reply), QStringLiteral("预订 Y9999 不存在"));
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(dbRows(server->dbPath(), QStringLiteral("SELECT id, status, IFNULL(bill_id, '') FROM reservation"), 3),
                  reservations);
    }
    const QByteArray byTable =
        tab->exchange(custom("yudinfo", QString(), QStringLiteral("V05"), QStringLiteral("V05"), QString()));
    // Shows that V05 is booked as Y0002, so the refusals above came about although there was a
    // booking to fall back on.
    EXPECT_EQ(Xml::childText(replyData(XMLDocument(byTable)), "yud"), QStringLiteral("Y0002"));
}

// A print panel's change names the discount it expects to replace: the
// template it names is checked whether or not it names the amount too.
TEST_F(StrictRequests, AnExpectedDiscountIsCheckedByWhatTheRequestNames) {
    // Puts D90 with amount 5 on the bill; the expectations below are measured against this pair.
    const QByteArray set = tab->exchange(custom("rebatexiaof", QStringLiteral("D90"), QStringLiteral("5")));
    ASSERT_FALSE(WireClient::isError(set)) << qPrintable(WireClient::describe(set));
    const QStringList before = snapshot();
    // Each entry disagrees with D90 and 5 in at least one value. An empty expectid still counts as
    // named and expects no template, and in the last entry the matching amount 5 must not make up
    // for the wrong D95.
    const struct {
        const char* what;
        QList<std::pair<const char*, QString>> expects;
    } stale[] = {
        {"the template alone", {{"expectid", QString("")}}},
        {"the template, another", {{"expectid", QStringLiteral("D95")}}},
        {"the amount alone", {{"expectamount", QStringLiteral("0")}}},
        {"both, the template stale", {{"expectid", QStringLiteral("D95")}, {"expectamount", QStringLiteral("5")}}},
    };
    for (const auto& k : stale) {
        SCOPED_TRACE(k.what);
        // No template and amount 0 would clear the discount, so a request wrongly taken shows in
        // the bill's row of the snapshot.
        WireRequest r = custom("rebatexiaof", QString(), QStringLiteral("0"));
        for (const auto& [name, value] : k.expects) r.add(name, value);
        const QString why = WireClient::describe(tab->exchange(r));
        EXPECT_TRUE(why.contains(QStringLiteral("九折"))) << qPrintable(why);
        EXPECT_EQ(snapshot(), before);
    }
    // The same clearing request, now naming the template in force and no amount, must go through
    // and leave the bill without a template.
    WireRequest current = custom("rebatexiaof", QString(), QStringLiteral("0"));
    current.add("expectid", QStringLiteral("D90"));
    EXPECT_FALSE(WireClient::isError(tab->exchange(current)));
    EXPECT_EQ(dbValue(server->dbPath(), QStringLiteral("SELECT IFNULL(discount_id, '') FROM bill WHERE id = %1").arg(bill)),
              QString(""));
}

// An attribute is read by its whole name: a namespaced "xml:qty" before
// "qty" is not the quantity.
TEST_F(StrictRequests, AnAttributeIsReadByItsWholeName) {
    const QString uid = freshUid();
    // Taken as bytes because the extra attribute is spliced into the finished text.
    QByteArray request = addDishRequest(tab->uid(), QStringLiteral("A01"), bill, kWaiter, {OrderLine(uid, "902")})
                             .bytes();
    const QByteArray plain = " uid=\"" + uid.toUtf8() + "\" gds=\"902\" qty=\"1\"";
    // replace() does nothing when the text is not found, and the test would then pass without
    // having sent the extra attribute. This stops it if the attributes are ever written
    // differently.
    ASSERT_TRUE(request.contains(plain)) << request.constData();
    // The xml prefix is predefined in XML and needs no declaration, so the request stays well
    // formed with both attributes.
    request.replace(plain, " uid=\"" + uid.toUtf8() + "\" gds=\"902\" xml:qty=\"9\" qty=\"1\"");
    const QByteArray reply = tab->exchange(request);
    ASSERT_FALSE(WireClient::isError(reply)) << qPrintable(WireClient::describe(reply));
    // Taking the first attribute that ends in qty would store 9 here. The dish id separates this
    // line from the one ordered in SetUp.
    EXPECT_EQ(dbValue(server->dbPath(),
                      QStringLiteral("SELECT qty FROM line WHERE bill_id = %1 AND dish_id = '902'").arg(bill)),
              QStringLiteral("1.0"));
}
