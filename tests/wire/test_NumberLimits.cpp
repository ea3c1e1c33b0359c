// Which typed numbers the restaurant can mean, as every keypad and the
// restaurant server judge them.
#include "NumberLimits.h"

#include <gtest/gtest.h>

using K = NumberLimits::Kind;
using V = NumberLimits::Verdict;

TEST(NumberLimits, WholeTexts) {
    struct Case {
        const char* text;
        K kind;
        // Whether a minus sign is allowed, not whether the number is negative: "-5" is Ok with
        // true and Negative with false.
        bool negative;
        V verdict;
    } const cases[] = {
        {"", K::Money, false, V::Ok}, // the owner decides what nothing means
        {"9999999.99", K::Money, false, V::Ok},
        {"8.50", K::Money, false, V::Ok},
        {"0000012", K::Money, false, V::Ok}, // leading zeros are no digits
        {" 48 ", K::Money, false, V::Ok},
        {"99999999999999", K::Money, false, V::TooManyDigits},
        {"10000000", K::Money, false, V::TooManyDigits},
        {"1.005", K::Money, false, V::TooManyDecimals},
        {"-5", K::Money, false, V::Negative},
        {"-5", K::Money, true, V::Ok},
        {"1e+14", K::Money, false, V::NotANumber},
        {"1..2", K::Money, false, V::NotANumber},
        {".", K::Money, false, V::NotANumber},
        {"-", K::Money, true, V::NotANumber},
        {"--5", K::Money, true, V::NotANumber},
        {"9999.99", K::Quantity, false, V::Ok},
        {"10000", K::Quantity, false, V::TooManyDigits},
        {"0.125", K::Quantity, false, V::TooManyDecimals},
        {"1234", K::Count, false, V::Ok},
        {"12345", K::Count, false, V::TooManyDigits},
        {"2.5", K::Count, false, V::WholeOnly},
        // A sum of money takes thirteen whole digits, not twelve nor fourteen.
        {"9999999999999.99", K::MoneySum, false, V::Ok},
        {"1000000000000", K::MoneySum, false, V::Ok},
        {"10000000000000", K::MoneySum, false, V::TooManyDigits},
        {"1.001", K::MoneySum, false, V::TooManyDecimals},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberLimits::check(QString::fromUtf8(c.text), c.kind, c.negative), c.verdict) << c.text;
}

// checkTyping accepts a beginning that later keys can complete, such as "." or "-", which check
// refuses as NotANumber. What further typing cannot mend, such as an eighth whole digit of money,
// is refused at once.
TEST(NumberLimits, TextsBeingTypedMayStillBecomeNumbers) {
    EXPECT_EQ(NumberLimits::checkTyping(QStringLiteral("12."), K::Money), V::Ok);
    EXPECT_EQ(NumberLimits::checkTyping(QStringLiteral("."), K::Money), V::Ok);
    EXPECT_EQ(NumberLimits::checkTyping(QStringLiteral("-"), K::Money, true), V::Ok);
    EXPECT_EQ(NumberLimits::checkTyping(QStringLiteral("12345678"), K::Money), V::TooManyDigits);
    EXPECT_EQ(NumberLimits::checkTyping(QStringLiteral("1.234"), K::Money), V::TooManyDecimals);
    // A count takes no decimals, so the point itself is already refused, before any digit follows
    // it.
    EXPECT_EQ(NumberLimits::checkTyping(QStringLiteral("3."), K::Count), V::WholeOnly);
}

// The limits are in hundredths, so they follow from the digits allowed: seven whole digits and two
// decimals make 9999999.99, or 999,999,999 hundredths. A count has no decimals, so its largest is
// 9999 * 100 = 999,900. The limit for MoneySum has fifteen digits and does not fit in 32 bits.
TEST(NumberLimits, TheLargestNumberOfEachKind) {
    EXPECT_EQ(NumberLimits::largestHundredths(K::Money), 999'999'999);
    EXPECT_EQ(NumberLimits::largestHundredths(K::Quantity), 999'999);
    EXPECT_EQ(NumberLimits::largestHundredths(K::MoneySum), 999'999'999'999'999);
    EXPECT_EQ(NumberLimits::largestHundredths(K::Count), 999'900);
}
