// The papers of a bill read line by line on the real restaurant-server: the
// statement and the guest bill list every line at what it adds to the bill,
// so the printed lines add up to the printed total, which is the bill's; the
// dishes report adds up to the sales report.
#include "DbPeek.h"
#include "NSEncDec.h"
#include "Orders.h"
#include "ServerSuite.h"
#include "WireClient.h"

#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The paper is cut at this exact text: read() compares whole lines, so a rule of another length is
// not found, and the paper then yields no dish lines at all.
const QString kRule = QStringLiteral("--------------------------------");

// Cents of a printed amount; an unpriced market-price line ("时价", or
// "时价+8" with its surcharges) adds what follows the "+".
qint64 cents(QString amount) {
    // Three characters go, the two of the word and the "+": "时价+10" leaves "10", or 1000 cents. A
    // bare "时价" leaves an empty text, which converts to 0.
    if (amount.startsWith(QStringLiteral("时价"))) amount = amount.mid(3);
    // Whole cents let sums be compared exactly, which doubles would not allow; rounding absorbs
    // the error of the multiplication. Text that is not a number counts as 0.
    return std::llround(amount.toDouble() * 100);
}

// One paper taken apart by read(). Total and payable stay text so that their printed form can be
// checked too; the sums are in cents.
struct Printed {
    // Leading spaces are kept, since they mark the dishes of a set and the add-ons of a dish.
    QStringList lines; // the dish lines as printed
    qint64 sumOfLines = 0;
    QString total, payable;
    // Counted as a positive figure, the printed minus being dropped: 9.6 and 5 off give 1460.
    qint64 takenOff = 0; // discount and amount off, as printed
};

// Splits a paper at its first and last rule: what lies between is dish lines, what follows is the
// sums. A sum that is not printed leaves its text empty.
Printed read(const QString& text) {
    Printed p;
    const QStringList all = text.split(u'\n');
    const qsizetype first = all.indexOf(kRule), last = all.lastIndexOf(kRule);
    for (qsizetype i = first + 1; i < last; ++i) {
        p.lines << all[i];
        // Columns are parted by two spaces and the amount is the last, so it is counted from the
        // end: "红烧肉  2份  96" gives 9600. The two spaces that indent a set's dish therefore do no
        // harm.
        p.sumOfLines += cents(all[i].section(QStringLiteral("  "), -1));
    }
    // The second group takes the minus sign away from the number in the third. The discount's
    // label carries its rate in brackets, hence the wildcard there.
    const QRegularExpression after(QStringLiteral("^(合计|应付|折扣\\(.*\\)|优惠): (-?)(\\S+)$"));
    for (qsizetype i = last + 1; i < all.size(); ++i) {
        const QRegularExpressionMatch m = after.match(all[i]);
        if (!m.hasMatch()) continue;
        // The two sums are told apart by label; the remaining two labels, discount and amount off,
        // are added together.
        if (m.captured(1) == u"合计")
            p.total = m.captured(3);
        else if (m.captured(1) == u"应付")
            p.payable = m.captured(3);
        else
            p.takenOff += cents(m.captured(3));
    }
    return p;
}

// The default price "-1" asks for the menu's own price, so only market-price and typed-in dishes
// need one here.
OrderLine line(const char* uid, const char* dish, const char* qty = "1", const char* price = "-1") {
    OrderLine l(QString::fromLatin1(uid), QString::fromLatin1(dish), QString::fromLatin1(qty));
    l.price = QString::fromLatin1(price);
    return l;
}
// Takes the line by value and returns the changed copy, so it can wrap line() inside the table of
// cases. For dish 999 the taste texts carry the name typed, with any real method after it:
// "清蒸鲈鱼,少盐" is printed as 清蒸鲈鱼.
OrderLine with(OrderLine l, const char* surcharge, const char* tasteIds = "", const char* tastes = "") {
    l.addAmount = QString::fromLatin1(surcharge);
    l.tasteIds = QString::fromUtf8(tasteIds);
    l.tastes = QString::fromUtf8(tastes);
    return l;
}

} // namespace

// Drives the server as one tablet and reads the results back from replies, reports and the
// print_job table. Tests use tables and line uids that no other test here uses, because all log in
// under the same tablet name; new tests should keep to that.
class Prints : public ServerSuite<> {
protected:
    // Runs before SetUp(), so the dish is in the menu before the tablet logs in.
    Prints() {
        // A set priced 0: its dishes carry their own prices.
        dbExec(server->dbPath(),
               QStringLiteral("INSERT INTO dish (id, quick_code, name, unit, price, category_id, flags) "
                              "VALUES ('880', 'ZXTC', '自选套餐', '套', '0', '50', 65)"));
    }
    // A failed login is fatal here, and a fatal failure in SetUp() keeps the test's body from
    // running.
    void SetUp() override {
        c = std::make_unique<WireClient>(server->port(), QStringLiteral("ipad-prints"));
        ASSERT_EQ(c->login(QStringLiteral("1001"), QStringLiteral("1234")), 0);
    }
    // Sends a request that must succeed. Its checks are not fatal: the caller goes on after a
    // failure and still gets the reply's text.
    QString good(const WireRequest& r) {
        const QByteArray reply = c->exchange(r);
        EXPECT_FALSE(reply.isEmpty());
        EXPECT_FALSE(WireClient::isError(reply)) << qPrintable(WireClient::describe(reply));
        return QString::fromUtf8(reply);
    }
    // Adds staff member, table and bill to a named request. What p1 and p2 mean depends on the
    // name: a line id and a reason for "rebatedish", a discount and an amount for "rebatexiaof",
    // nothing for "print".
    WireRequest custom(const char* name, const QString& p1, const QString& p2, const QString& desk,
                       const QString& bill) {
        WireRequest r = WireRequest::custom(QString::fromLatin1(name), p1, p2, c->uid());
        r.setCustom(QStringLiteral("1001"), desk, bill);
        return r;
    }
    // The line ids of the table, in the order the papers list them.
    QStringList rowIds(const QString& desk) {
        const QByteArray reply =
            c->exchange(updateMenuRequest(c->uid(), desk, QString(), QStringLiteral("1001")));
        // Kept in a variable because the nodes walked below belong to the document.
        const Xml::Doc doc = XMLDocument(reply);
        QStringList ids;
        for (xmlNode* r : Xml::children(replyData(doc), "row"))
            ids << Xml::attr(r, "id");
        return ids;
    }
    // More than a look at the bill: the discount and amount sent here also show on the papers
    // printed afterwards.
    QString preview(const QString& desk, const QString& bill, const char* discount, const char* amount) {
        const QString reply = good(
            custom("rebatexiaof", QString::fromLatin1(discount), QString::fromLatin1(amount), desk, bill));
        // 6 is the length of "<html>", so the text starts just behind the tag.
        const qsizetype from = reply.indexOf(QStringLiteral("<html>")) + 6;
        return reply.mid(from, reply.indexOf(QStringLiteral("</html>")) - from);
    }
    // An HTML report's rows, each its cells.
    QList<QStringList> report(const char* id) {
        WireRequest r = WireRequest::typed(800015, c->uid());
        r.set("file", QString::fromLatin1(id));
        const Xml::Doc doc = XMLDocument(c->exchange(r));
        // The page arrives as base64 of enciphered bytes; running Encrypt over them again with the
        // page key gives the readable HTML.
        const QString html = QString::fromUtf8(
            NSEncDec().Encrypt(NSEncDec::decodeBase64(Xml::childText(replyData(doc), "encrypt").toLatin1()),
                               NSEncDec::kPageKey));
        QList<QStringList> rows;
        // The lazy groups stop at the nearest closing tag; greedy ones would swallow several rows
        // or cells as one. The dot does not match a line break, so a row has to stand on one line.
        const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>")),
            cell(QStringLiteral("<td>(.*?)</td>"));
        for (auto m = row.globalMatch(html); m.hasNext();) {
            QStringList cells;
            for (auto k = cell.globalMatch(m.next().captured(1)); k.hasNext();)
                cells << k.next().captured(1);
            // A row without plain td cells, such as one of headings, is left out, so callers meet
            // data rows only.
            if (!cells.isEmpty()) rows << cells;
        }
        return rows;
    }

    std::unique_ptr<WireClient> c;
};

// Every kind of line on a table of its own: ordered, then some given or
// returned, a discount asked for, then both papers printed.
TEST_F(Prints, ThePrintedLinesAddUpToThePrintedTotalWhichIsTheBill) {
    // One bill from order to paper. The cases are filled in by position, so those before total and
    // payable must spell out even the default discount and amount.
    struct Case {
        const char* what;
        QList<OrderLine> order;
        QList<OrderLine> later;                      // a second request
        // Indexes into the table's rows once both requests are in, counted from 0.
        QList<int> given;                            // rows given free
        // Quantities are written without a sign; the minus is put on when the return is sent.
        QList<std::pair<int, const char*>> returned; // rows and the quantities returned
        const char* discount = "get";
        const char* amount = "";
        QStringList printed;
        // The sum before anything is taken off. In the first case 2 × 48 is 96, and 28 with a
        // surcharge of 2 is 30, together 126.
        const char* total;
        // What remains to pay. With D90 and 5 off, 96 becomes 86.4, the undiscounted rice stays 3,
        // and 89.4 less 5 is 84.4.
        const char* payable;
    };
    // clang-format off
    const Case cases[] = {
        {"plain lines, one with a method's surcharge",
         {line("1", "101", "2"), with(line("2", "301"), "2", "Z08", "蒜蓉炒")}, {}, {}, {}, "get", "",
         {"红烧肉  2份  96", "清炒时蔬  1份  30"}, "126", "126"},
        {"custom dishes under the names typed, one given",
         {with(line("3", "999", "1", "35.5"), "", "红烧鱼块", "红烧鱼块"),
          with(line("4", "999", "1", "42"), "", "清蒸鲈鱼,T23", "清蒸鲈鱼,少盐")}, {}, {1}, {}, "get", "",
         {"红烧鱼块  1份  35.5", "清蒸鲈鱼(赠)  1份  0"}, "35.5", "35.5"},
        {"a priced set: its head stands out, its dishes are in its price",
         {line("5", "801").head("88"), line("6", "101").member("0"), line("7", "301").member("0"),
          line("8", "701").member("0"), line("9", "601", "2").member("0")}, {}, {}, {}, "get", "",
         {"商务套餐  1套  88", "  红烧肉  1份  0", "  清炒时蔬  1份  0", "  西红柿蛋汤  1份  0", "  米饭  2碗  0"},
         "88", "88"},
        {"a set priced 0: its dishes at their prices",
         {line("10", "880").head("0"), line("11", "103").member("-1"), line("12", "302").member("-1")}, {}, {}, {},
         "get", "", {"自选套餐  1套  0", "  宫保鸡丁  1份  38", "  干煸四季豆  1份  32"}, "70", "70"},
        // The dishes sent in a request of their own name their set's line.
        {"a priced set given, some of its dishes sent apart",
         {line("13", "804").head("58"), line("14", "103").member("-1")},
         {line("15", "302").member("-1", false, "#0"), line("16", "601").member("-1", false, "#0"),
          line("17", "902")},
         {0}, {}, "get", "",
         {"家常套餐(赠)  1套  0", "  宫保鸡丁  1份  0", "  干煸四季豆  1份  0", "  米饭  1碗  0", "鲜榨橙汁  1杯  22"},
         "22", "22"},
        {"a dish with an add-on: the add-on is charged for its dish",
         {line("18", "501").head("32", true), line("19", "505").member("4", true)}, {}, {}, {}, "get", "",
         {"牛肉面  1碗  32", "  卤蛋  1个  4"}, "36", "36"},
        {"returned in part and whole",
         {line("20", "101", "2"), with(line("21", "902"), "3")}, {}, {}, {{0, "1"}, {1, "1"}}, "get", "",
         {"红烧肉  1份  48"}, "48", "48"},
        {"a line given with its surcharge",
         {line("22", "101"), with(line("23", "902", "2"), "3")}, {}, {1}, {}, "get", "",
         {"红烧肉  1份  48", "鲜榨橙汁(赠)  2杯  0"}, "48", "48"},
        {"a discount on the discountable dishes, then an amount",
         {line("24", "101", "2"), line("25", "601")}, {}, {}, {}, "D90", "5",
         {"红烧肉  2份  96", "米饭  1碗  3"}, "99", "84.4"},
        {"a market price never typed, with its method",
         {with(line("26", "201"), "10", "Z02", "红烧")}, {}, {}, {}, "get", "",
         {"活石斑鱼  1条  时价+10"}, "10", "10"},
        {"seven digits and the cents",
         {line("27", "952", "1", "1234567"), line("28", "952", "1", "0.89")}, {}, {}, {}, "get", "",
         {"飞天茅台  1瓶  1234567", "飞天茅台  1瓶  0.89"}, "1234567.89", "1234567.89"},
        {"the largest price", {line("29", "952", "1", "9999999.99")}, {}, {}, {}, "get", "",
         {"飞天茅台  1瓶  9999999.99"}, "9999999.99", "9999999.99"},
    };
    // clang-format on
    const char* const desks[] = {"A01", "A02", "A03", "A04", "A06", "A07",
                                 "A08", "A09", "A10", "T01", "T02", "T03"};
    // Each case takes the next table, so a new case needs a new entry in desks; without this check
    // the index would run past the array.
    ASSERT_GE(std::size(desks), std::size(cases));
    // Already raised when the returns are built, so it counts from 1 there.
    int k = 0;
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        const QString desk = QString::fromLatin1(desks[k++]);
        const Xml::Doc opened =
            XMLDocument(c->exchange(openDeskRequest(c->uid(), desk, 2, QStringLiteral("1001"))));
        // Without a bill nothing further can be checked; this ends the whole test, not just the
        // case.
        const QString bill = Xml::childText(replyData(opened), "consumeid");
        ASSERT_FALSE(bill.isEmpty());
        good(addDishRequest(c->uid(), desk, bill, QStringLiteral("1001"), cs.order));
        if (!cs.later.isEmpty()) {
            // "#n": the line id of the table's row n.
            QList<OrderLine> later = cs.later;
            // Read between the two requests, because the set's line only gets its id once the
            // first is stored: "#0" becomes the id of row 0, the set's head.
            const QStringList sent = rowIds(desk);
            for (OrderLine& l : later)
                if (l.exp.startsWith(u'#')) l.exp = sent.value(l.exp.mid(1).toInt());
            good(addDishRequest(c->uid(), desk, bill, QStringLiteral("1001"), later));
        }
        // Read again, now with the lines of the second request. Gifts and returns both use this
        // one list, so their row numbers keep their meaning while lines change.
        const QStringList ids = rowIds(desk);
        for (int row : cs.given) {
            // The stored quantity is sent along, so the whole line is given. It then prints as 0
            // with its surcharge gone too: two juices with 3 extra add nothing.
            WireRequest gift = custom("rebatedish", ids.value(row), QStringLiteral("R11"), desk, bill);
            gift.add("qty",
                     dbValue(server->dbPath(),
                             QStringLiteral("SELECT qty FROM line WHERE id = %1").arg(ids.value(row))));
            good(gift);
        }
        // Unlike the gifts, all returns of a case go in one request. Their uids stay clear of the
        // ordered lines' 1 to 29: the seventh case sends 700 and 701.
        QList<ReturnLine> returns;
        for (const auto& [row, qty] : cs.returned)
            returns << ReturnLine{ids.value(row), QString::number(100 * k + returns.size()), QString(),
                                  QStringLiteral("-") + QString::fromLatin1(qty), QStringLiteral("R01")};
        if (!returns.isEmpty()) good(delDishRequest(c->uid(), desk, bill, QStringLiteral("1001"), returns));
        // Must come before printing, since neither print request below carries a discount or an
        // amount.
        const QString page = preview(desk, bill, cs.discount, cs.amount);
        // No line for an amount nobody typed.
        EXPECT_EQ(page.contains(QStringLiteral("优惠金额")), QByteArray(cs.amount).size() > 0)
            << qPrintable(page);
        good(custom("print", QString(), QString(), desk, bill));
        WireRequest guestBill = WireRequest::typed(800014, c->uid());
        guestBill.set("deskid", desk);
        guestBill.set("consumeid", bill);
        guestBill.set("waiterid", QStringLiteral("1001"));
        good(guestBill);

        // Kind and text come back as one column. The first "|" parts them, and everything after it
        // is the paper, even if it holds another "|".
        const QStringList papers =
            dbRows(server->dbPath(),
                   QStringLiteral("SELECT kind || '|' || text FROM print_job WHERE bill_id = %1 ORDER BY id")
                       .arg(bill),
                   1);
        // One paper from "print" and one from request 800014; both must pass the same checks.
        ASSERT_EQ(papers.size(), 2);
        for (const QString& paper : papers) {
            SCOPED_TRACE(qPrintable(paper.section(u'|', 0, 0)));
            const Printed p = read(paper.section(u'|', 1));
            QStringList expected;
            for (const QString& l : cs.printed)
                expected << l;
            // Also proves what is missing: a line returned whole must not be printed, and one
            // returned in part shows the rest, 2 less 1 at 48.
            EXPECT_EQ(p.lines, expected);
            EXPECT_EQ(p.sumOfLines, cents(p.total)) << "the lines add up to the total";
            // For the discounted case: 9900 less 1460 is 8440.
            EXPECT_EQ(cents(p.total) - p.takenOff, cents(p.payable)) << "the total less what is taken off";
            // Compared as text because cents() would also accept an exponent form such as
            // "1.23456789e+06".
            EXPECT_EQ(p.total, QString::fromLatin1(cs.total));
            EXPECT_EQ(p.payable, QString::fromLatin1(cs.payable));
        }
        // The bill as the table's button shows it.
        const Xml::Doc states = XMLDocument(c->exchange(WireRequest::typed(800004, c->uid())));
        // The button shows the sum before discounts: the discounted case reads "2人 99元", not 84.4.
        for (xmlNode* d : Xml::children(replyData(states), "desk")) {
            if (Xml::attr(d, "f1") != desk) continue;
            EXPECT_EQ(Xml::attr(d, "f6"), QStringLiteral("2人 %1元").arg(cs.total));
        }
    }

    // The dishes report counts each line at what it adds to its bill, so it
    // adds up to the sales report's takings.
    qint64 dishes = 0;
    // Column 3 holds the amount; a row too short for it adds 0.
    for (const QStringList& r : report("dishes"))
        dishes += cents(r.value(3));
    const QList<QStringList> sales = report("sales");
    // Fatal, because last() may not be called on an empty list.
    ASSERT_FALSE(sales.isEmpty());
    EXPECT_EQ(sales.last().value(0), QStringLiteral("合计"));
    // Both reports span the bills of all the cases above, so a line valued differently in one of
    // them shows up here.
    EXPECT_EQ(dishes, cents(sales.last().value(3)));
}

// The papers and the open-tables report name the table's waiter as the
// tablets show staff: by name, not by the staff id.
TEST_F(Prints, ThePapersAndTheOpenTablesReportNameTheWaiter) {
    const QString desk = QStringLiteral("T04");
    const Xml::Doc opened = XMLDocument(c->exchange(openDeskRequest(c->uid(), desk, 3, QStringLiteral("1001"))));
    const QString bill = Xml::childText(replyData(opened), "consumeid");
    ASSERT_FALSE(bill.isEmpty());
    good(addDishRequest(c->uid(), desk, bill, QStringLiteral("1001"), {line("90", "101")}));
    good(custom("print", QString(), QString(), desk, bill));
    const QString paper =
        dbValue(server->dbPath(), QStringLiteral("SELECT text FROM print_job WHERE bill_id = %1").arg(bill));
    // The name is looked for behind its label, the staff id anywhere on the paper.
    EXPECT_TRUE(paper.contains(QStringLiteral("服务员: 张敏"))) << qPrintable(paper);
    EXPECT_FALSE(paper.contains(QStringLiteral("1001"))) << qPrintable(paper);

    // Without this flag a report that leaves the bill out would pass, the loop having checked
    // nothing.
    bool found = false;
    for (const QStringList& r : report("tables")) {
        if (r.value(1) != bill) continue;
        found = true;
        EXPECT_EQ(r.value(4), QStringLiteral("张敏")) << qPrintable(r.join(u'|'));
    }
    EXPECT_TRUE(found);
}

// The reports read a bill as the papers do: a joined bill is one row of the
// open bills with both its tables, counted once, and a dish typed in when
// ordering goes by the name typed, in the dishes report and the service
// record alike.
TEST_F(Prints, ReportsCountAJoinedBillOnceAndNameATypedInDishAsTyped) {
    // Opens a table for two and returns its bill's number.
    const auto open = [&](const char* desk) {
        const Xml::Doc opened = XMLDocument(
            c->exchange(openDeskRequest(c->uid(), QString::fromLatin1(desk), 2, QStringLiteral("1001"))));
        return Xml::childText(replyData(opened), "consumeid");
    };
    const QString main = open("V03"), other = open("V04");
    good(addDishRequest(c->uid(), QStringLiteral("V03"), main, QStringLiteral("1001"),
                        {with(line("j1", "999", "1", "61.5"), "", "醉蟹拼盘", "醉蟹拼盘")}));
    good(addDishRequest(c->uid(), QStringLiteral("V04"), other, QStringLiteral("1001"), {line("j2", "101")}));
    // The table to join and the bill that takes it in are the two parameters; the slot setCustom()
    // otherwise fills with a table carries the number of the bill given up.
    WireRequest join = WireRequest::custom(QStringLiteral("deskunion"), QStringLiteral("V04"), main, c->uid());
    join.setCustom(QStringLiteral("1001"), other, QString());
    good(join);
    const QStringList ids = rowIds(QStringLiteral("V03"));
    // Both bills' lines must now be on the first table; the fatal check also guards ids[0] below,
    // the typed-in dish.
    ASSERT_EQ(ids.size(), 2);
    // Half a portion goes back, which leaves 30.75 of the 61.5 and puts the dish into the service
    // record.
    good(delDishRequest(c->uid(), QStringLiteral("V03"), main, QStringLiteral("1001"),
                        {ReturnLine{ids[0], "j3", "999", "-0.5", "R01"}}));

    const QList<QStringList> tables = report("tables");
    QList<QStringList> ofBill;
    for (const QStringList& r : tables)
        if (r.value(1) == main) ofBill << r;
    // Fatal, as the checks below read the first row.
    ASSERT_EQ(ofBill.size(), 1) << "one row for the joined bill";
    EXPECT_EQ(ofBill[0].value(0), QStringLiteral("兰亭、竹轩"));
    // 30.75 and 48 make 78.75; a bill counted once for each table would show more.
    EXPECT_EQ(ofBill[0].value(5), QStringLiteral("78.75")) << "half of 61.5 and 48, once";
    for (const QStringList& r : tables) EXPECT_NE(r.value(1), other) << "the joined bill has no row of its own";

    // Two sides are checked: the menu's generic name stands in no row, and the typed name in at
    // least one.
    bool named = false;
    for (const QStringList& r : report("dishes")) {
        EXPECT_NE(r.value(1), QStringLiteral("临时菜"));
        named = named || r.value(1) == QStringLiteral("醉蟹拼盘");
    }
    EXPECT_TRUE(named) << "the dishes report names the dish as typed";
    bool returned = false;
    for (const QStringList& r : report("service")) {
        EXPECT_NE(r.value(4), QStringLiteral("临时菜"));
        // Both cells must match in the same row, so the typed name in a record of another kind
        // does not count.
        returned = returned || (r.value(1) == QStringLiteral("退菜") && r.value(4) == QStringLiteral("醉蟹拼盘"));
    }
    EXPECT_TRUE(returned) << "the service record names the returned dish as typed";
}
