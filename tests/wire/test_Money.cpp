// Money takes a number at the cent (a quantity at the hundredth) it is
// written as, so what a tablet sums is what it sends and what the server
// stores; a line's amount rounds half away from 0.
#include "MenuPrice.h"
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

// A sum of amounts stops at the limit instead of wrapping to a figure of
// the other sign, however many lines it adds: 9500 of the largest lines
// once made a bill negative.
TEST(Money, SumsStopAtTheLimitAndNeverWrap) {
    const Money line = Money::times(Money::fromText(QStringLiteral("9999999.99")), 9999.99) +
                       Money::fromCents(999'999'999'999'999); // a 13-digit surcharge
    Money sum;
    for (int i = 0; i < 9500; ++i) sum += line;
    EXPECT_EQ(sum.cents(), Money::kLimitCents);
    Money debt;
    for (int i = 0; i < 9500; ++i) debt -= line;
    EXPECT_EQ(debt.cents(), -Money::kLimitCents);
    EXPECT_EQ((sum + sum).cents(), Money::kLimitCents);
    EXPECT_EQ((sum - debt).cents(), Money::kLimitCents);
    EXPECT_EQ((debt - sum).cents(), -Money::kLimitCents);
    EXPECT_EQ(Money::fromCents(std::numeric_limits<qint64>::max()).cents(), Money::kLimitCents);
    EXPECT_EQ((sum + debt).cents(), 0);
    EXPECT_EQ(Money::fromText(QStringLiteral("-12.5")).abs().text(), QStringLiteral("12.5"));
}

// A medium or large portion costs the menu price times the factor to the
// cent, on the tablets and on the server alike (a float lost cents above
// 131072: 1234567.89 by 2 made 2469135.75).
TEST(Money, APortionIsExactToTheCent) {
    struct Case {
        const char* price;
        float factor;
        const char* portion;
    } const cases[] = {
        {"1234567.89", 2.0f, "2469135.78"}, {"9999999.99", 3.0f, "29999999.97"}, {"30", 1.8f, "54"},
        {"200000.01", 2.0f, "400000.02"},   {"19.99", 1.5f, "29.99"},           {"0", 2.0f, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        EXPECT_EQ(MenuPrice::portionPrice(QString::fromLatin1(c.price), c.factor), QString::fromLatin1(c.portion));
    }
    EXPECT_TRUE(MenuPrice::samePrice(QStringLiteral("2469135.78"), QStringLiteral("2469135.780")));
    EXPECT_FALSE(MenuPrice::samePrice(QStringLiteral("2469135.78"), QStringLiteral("2469135.75")));
    EXPECT_TRUE(MenuPrice::samePrice(QStringLiteral("9999999999999.99"), QStringLiteral("9999999999999.99")));
    EXPECT_FALSE(MenuPrice::samePrice(QStringLiteral("9999999999999.99"), QStringLiteral("9999999999999.98")));
}
