// The bill's sum as the tablets show it, and the discount on top.
#include "Bills.h"
#include "Store.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One bill line as a test case writes it. The braces are filled by position, so the field order is
// part of every case below; {"d", 1, "0", false, true, false, 2} is a set member priced 0 with a
// surcharge of 2. The defaults left out give a plain waiting line.
struct L {
    const char* dish;
    double qty;
    const char* price;
    bool set = false, member = false, addOn = false;
    // Added once for the line, not per unit: 2 x 12.5 with 4 here makes 29.
    double addAmount = 0;
    int serveType = 0;
    int state = Bills::Waiting;
};

class BillSums : public ::testing::Test {
protected:
    void SetUp() override {
        m_pool = std::make_unique<StorePool>(m_dir.path() + QStringLiteral("/b.db"), false, 1);
        QString error;
        // A fatal failure here leaves SetUp before the lease is taken, and gtest then skips the
        // test body, so db() is not reached without a lease.
        ASSERT_TRUE(m_pool->init(false, &error)) << qPrintable(error);
        m_lease.emplace(m_pool->acquire());
        // Dish d, with flag 64, is the one the discount applies to, and n is the one it passes
        // over. A rate of 90 means 90 percent is still paid. Bill 1 is the bill that sum() hangs
        // its lines on.
        db().exec("INSERT INTO category (id, name, parent_id) VALUES ('c', 'c', 'c');"
                  "INSERT INTO dish (id, name, category_id, flags) VALUES ('d', 'discountable', 'c', 64), "
                  "('n', 'not discountable', 'c', 0);"
                  "INSERT INTO discount (id, name, rate) VALUES ('D90', '九折', 90);"
                  "INSERT INTO bill (id, desk_id, opened_at) VALUES (1, 'x', '2024-01-01 12:00:00');");
    }
    // Dereferences the optional and then the lease, so it is valid only once SetUp has filled
    // m_lease.
    Db& db() { return **m_lease; }

    // Replaces the stored lines with the given ones, in order, and totals what is read back. The
    // discount goes only into the Bill passed to totals, not into the bill row. The rows stay
    // stored afterwards, which the largest-amount test relies on.
    Bills::Totals sum(const QList<L>& ls, const QString& discount = QString(), double amount = 0) {
        db().exec("DELETE FROM line");
        qint64 head = 0;
        for (const L& l : ls) {
            Stmt s = db().prepare("INSERT INTO line (bill_id, dish_id, head_id, is_set, is_member, is_addon, qty, "
                                  "ordered_qty, price, add_amount, serve_type, state, ordered_at) "
                                  "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '')");
            s.bind(1, l.dish);
            // A set's own line is marked as a member too, yet must not point at the set before it,
            // so only members that are not sets get a head. A member therefore has to follow its
            // set in the list.
            if (l.member && !l.set)
                s.bind(2, head);
            else
                s.bindNull(2);
            s.bind(3, int(l.set)).bind(4, int(l.member)).bind(5, int(l.addOn)).bind(6, l.qty).bind(7, l.qty);
            s.bind(8, l.price).bind(9, l.addAmount).bind(10, l.serveType).bind(11, l.state).run();
            // Remembered until the next set line, so all members in between share this head.
            if (l.set) head = db().lastInsertId();
        }
        Bills::Bill bill;
        bill.id = 1;
        bill.discountId = discount;
        bill.discountAmount = amount;
        return Bills::totals(db(), bill, Bills::lines(db(), 1));
    }

private:
    // Members are destroyed in reverse order: the lease goes first, then the pool, and the
    // directory holding the database file last.
    QTemporaryDir m_dir;
    std::unique_ptr<StorePool> m_pool;
    std::optional<StorePool::Lease> m_lease;
};

} // namespace

TEST_F(BillSums, SetsAddOnsGiftsAndVoidLinesCountAsOnTheTablets) {
    struct Case {
        const char* what;
        QList<L> lines;
        const char* total;
        // A set's own line is not counted but its members are, so a priced set with two components
        // gives 2. With add-ons it is the reverse: the dish counts and its two add-ons do not,
        // giving 1. A gift still counts, a void line does not.
        int count;
    };
    // A member priced 0 in a priced set adds nothing, not even its surcharge, while one with its
    // own price is charged: 58 + 168 = 226. To the cent: 1.5 x 36.8 + 3 x 19.99 + 0.3 = 115.47.
    const Case cases[] = {
        {"plain lines with surcharges", {{"d", 2, "12.5", false, false, false, 4}, {"n", 1, "3"}}, "32", 2},
        {"priced set, components free with surcharges",
         {{"d", 1, "30", true, true},
          {"d", 1, "0", false, true, false, 2},
          {"d", 1, "0", false, true, false, 2}},
         "30",
         2},
        {"set priced 0: its members count",
         {{"d", 1, "0", true, true}, {"d", 1, "10", false, true}, {"d", 1, "12", false, true}},
         "22",
         2},
        {"a set priced 0 does not make the next set's members count",
         {{"d", 1, "0", true, true},
          {"d", 1, "10", false, true},
          {"d", 1, "12", false, true},
          {"d", 1, "30", true, true},
          {"d", 1, "0", false, true, false, 2}},
         "52",
         3},
        {"a dish a priced set does not name: charged beside it",
         {{"d", 1, "58", true, true}, {"d", 1, "0", false, true, false, 2}, {"d", 1, "168", false, true}},
         "226",
         2},
        {"given set priced 0: its members are given with it",
         {{"d", 1, "0", true, true, false, 0, 7},
          {"d", 1, "10", false, true},
          {"d", 1, "12", false, true},
          {"n", 1, "8"}},
         "8",
         3},
        {"dish with add-ons: each charged for its dish",
         {{"d", 1, "20", true, true, true},
          {"d", 1, "5", false, true, true},
          {"d", 1, "5", false, true, true}},
         "30",
         1},
        {"given dish counts as a dish, not in the sum",
         {{"d", 1, "15", false, false, false, 0, 7}, {"n", 1, "8"}},
         "8",
         2},
        {"fully returned line",
         {{"d", 0, "15", false, false, false, 0, 0, Bills::Void}, {"n", 1, "8"}},
         "8",
         1},
        {"fully returned line with surcharges: none billed",
         {{"d", 0, "15", false, false, false, 5, 0, Bills::Void}, {"n", 1, "8"}},
         "8",
         1},
        {"to the cent", {{"d", 1.5, "36.8"}, {"n", 3, "19.99", false, false, false, 0.3}}, "115.47", 2},
        {"seven digits and two places", {{"d", 1, "1234567"}, {"n", 1, "0.89"}}, "1234567.89", 2},
    };
    for (const Case& c : cases) {
        const Bills::Totals t = sum(c.lines);
        EXPECT_EQ(t.total.text(), QString::fromLatin1(c.total)) << c.what;
        EXPECT_EQ(t.count, c.count) << c.what;
        // No discount was passed, so nothing may come off.
        EXPECT_EQ(t.payable, t.total) << c.what;
    }
}

// Only 2 x 50 is discountable, so the rate takes 10 off 100, and 120 - 10 - 5 leaves 105.
TEST_F(BillSums, DiscountTakesItsRateOffDiscountableDishesThenTheAmount) {
    const QList<L> ls = {{"d", 2, "50"}, {"n", 1, "20"}};
    Bills::Totals t = sum(ls, QStringLiteral("D90"), 5);
    EXPECT_EQ(t.total.text(), "120");
    EXPECT_EQ(t.discountable.text(), "100");
    EXPECT_EQ(t.discount.text(), "10");
    EXPECT_EQ(t.amountOff.text(), "5");
    EXPECT_EQ(t.payable.text(), "105");
    EXPECT_EQ(t.discountName, QStringLiteral("九折"));
    // An amount beyond the bill leaves nothing to pay, never less.
    t = sum(ls, QStringLiteral("D90"), 500);
    // The 500 is cut to what the rate left over, 120 - 10 = 110.
    EXPECT_EQ(t.amountOff.text(), "110");
    EXPECT_TRUE(t.payable.isZero());
    // A template that no longer exists takes nothing off.
    t = sum(ls, QStringLiteral("gone"), 0);
    EXPECT_EQ(t.payable.text(), "120");
}

// A bill takes lines while what they add, each by its size, stays within the
// largest amount a bill holds: the lines the sum leaves out (gifts, a free
// set's dishes, void lines' surcharges) do not count.
TEST_F(BillSums, ABillHoldsLinesUpToTheLargestAmountByWhatTheyAdd) {
    // The refusal text expected below repeats this figure, so both change together.
    const char* most = "9999999999999.99";
    struct Case {
        const char* what;
        QList<L> lines;
        bool holdable;
    };
    // The close ones: 2 x 4999999999999.99 = 9999999999999.98 still fits, 2 x 5000000000000 does
    // not, and -0.01 counts as 0.01 more.
    const Case cases[] = {
        {"one line at the largest amount", {{"d", 1, most}}, true},
        {"a cent more on another line", {{"d", 1, most}, {"n", 1, "0.01"}}, false},
        {"a cent more as a surcharge", {{"d", 1, most, false, false, false, 0.01}}, false},
        {"a cent taken off counts by its size", {{"d", 1, most}, {"n", 1, "-0.01"}}, false},
        {"a gift beside it is not billed", {{"d", 1, most}, {"n", 2, "5000", false, false, false, 0, Bills::kGiftServeType}}, true},
        {"a returned line's surcharge is not billed",
         {{"d", 1, most}, {"n", 0, "30", false, false, false, 12, 0, Bills::Void}}, true},
        {"an extra dish of a priced set at its own price",
         {{"d", 1, "9999999999000", true, true}, {"d", 1, "0", false, true}, {"n", 3, "500", false, true}}, false},
        {"the dishes of a set given free are not billed",
         {{"d", 1, most}, {"d", 1, "100", true, true, false, 0, Bills::kGiftServeType}, {"n", 1, "5000", false, true}},
         true},
        {"a set priced 0 bills its dishes", {{"d", 1, "0", true, true}, {"d", 2, "4999999999999.99", false, true}}, true},
        {"half the largest amount twice over, in a quantity", {{"d", 2, "5000000000000"}}, false},
    };
    Bills::Bill bill;
    bill.id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Called for the rows it stores; requireHoldable is handed no lines, only the database and
        // the bill.
        sum(c.lines);
        bool held = true;
        try {
            Bills::requireHoldable(db(), bill, QStringLiteral("点菜"));
        } catch (const Refusal& r) {
            // Only a Refusal means the bill is full; another exception type leaves the loop and
            // fails the test.
            held = false;
            EXPECT_TRUE(r.message().startsWith(QStringLiteral("点菜后账单合计将超过账单可记的最大金额 9999999999999.99")))
                << qPrintable(r.message());
        }
        EXPECT_EQ(held, c.holdable);
    }
}
