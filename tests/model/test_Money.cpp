// Money takes a number at the cent (a quantity at the hundredth) it is
// written as, so what a tablet sums is what it sends and what the server
// stores; a line's amount rounds half away from 0.
#include "Money.h"
#include "TextUtil.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(Money, ANumberCountsAsItIsWritten) {
    const double values[] = {0.0,     1.005,    0.125,   0.375,      double(1.875f), double(1.234f), -0.005,
                             -2.675,  0.1 + 0.2, 1234567.89, double(1234567.89f), 9999999.99, 29999999.97,
                             1e15,    -1e15};
    for (double v : values) {
        SCOPED_TRACE(v);
        const QString written = TextUtil::fmtNum(v);
        EXPECT_EQ(Money::hundredths(v), std::llround(written.toDouble() * 100));
        EXPECT_EQ(Money::fromValue(v).text(), written);
        EXPECT_EQ(Money::fromText(written), Money::fromValue(v));
    }
    EXPECT_TRUE(Money::fromValue(std::numeric_limits<double>::quiet_NaN()).isZero());
    EXPECT_TRUE(Money::fromText(QStringLiteral("时价")).isZero());
}

TEST(Money, ALineRoundsHalfAwayFromZero) {
    struct Case {
        const char* price;
        double quantity;
        const char* amount;
    } const cases[] = {
        {"0.5", 0.01, "0.01"},     {"0.5", -0.01, "-0.01"},       {"19.99", 1.25, "24.99"},
        {"26", 1.234, "31.98"},    {"9999999.99", 9999.99, "99999899900"}, {"36.8", 1.5, "55.2"},
        {"12.5", -1, "-12.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        EXPECT_EQ(Money::times(Money::fromText(QString::fromLatin1(c.price)), c.quantity).text(),
                  QString::fromLatin1(c.amount));
    }
}
