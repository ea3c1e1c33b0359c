/*
 * Pins how text becomes numbers and numbers become text, how format strings are filled, which file
 * names are accepted and which first letter a Chinese character gets. Reading takes the longest
 * leading number and falls back to 0, from a QString and from UTF-8 bytes alike. Writing and
 * formatting must give the same text whatever the process locale, which one test checks under a
 * locale with a decimal comma.
 */
#include "CommaLocale.h"
#include "PinyinFirstLetter.h"
#include "TextUtil.h"

#include <cmath>
#include <string>
#include <gtest/gtest.h>

using namespace TextUtil;

TEST(TextUtil, NumbersReadTheirLeadingDecimalNumber) {
    struct Case {
        const char* text;
        int i;
        float f;
    };
    // The integer reader stops at the exponent, so "1e3" is 1 as an int but 1000 as a float. An
    // int too large is held at INT_MAX, while a float out of range reads as 0 and not as infinity.
    // Full-width digits are not digits here.
    const Case cases[] = {{"12", 12, 12.f},   {"  7abc", 7, 7.f},  {"abc", 0, 0.f},     {"", 0, 0.f},
                          {"-3.5x", -3, -3.5f}, {"2.25", 2, 2.25f}, {"\t+4", 4, 4.f},    {"1e3", 1, 1000.f},
                          {"0x10", 0, 0.f},   {"99999999999", INT_MAX, 1e11f}, {"nan", 0, 0.f},
                          {"1e39", 1, 0.f},  {"-1e39", -1, 0.f},  {"1e999", 1, 0.f},  {"inf", 0, 0.f},
                          {"３", 0, 0.f},     {"2.5鱼", 2, 2.5f},   {"1.5\xc2\xa0", 1, 1.5f}, {"\r\n 8", 8, 8.f}};
    for (const auto& c : cases) {
        // Read from a text and from its UTF-8 bytes alike.
        EXPECT_EQ(intValue(QString::fromUtf8(c.text)), c.i) << c.text;
        EXPECT_EQ(intValueUtf8(c.text), c.i) << c.text;
        EXPECT_FLOAT_EQ(floatValue(QString::fromUtf8(c.text)), c.f) << c.text;
        EXPECT_FLOAT_EQ(floatValueUtf8(c.text), c.f) << c.text;
        // Exact equality also rules out NaN, which never equals itself.
        EXPECT_EQ(doubleValueUtf8(c.text), doubleValue(QString::fromUtf8(c.text))) << c.text;
    }
    // A number as long as the reader takes, and longer.
    for (const int digits : {399, 400, 401}) {
        // The count is of digits, so the text is one character longer for its point.
        const QByteArray number = "0." + QByteArray(digits - 2, '0') + "7";
        EXPECT_EQ(doubleValueUtf8(number), doubleValue(QString::fromLatin1(number))) << digits;
    }
    EXPECT_TRUE(boolValue("1"));
    EXPECT_TRUE(boolValue("YES"));
    EXPECT_FALSE(boolValue("0"));
    EXPECT_FALSE(boolValue(""));
}

// Prices, quantities and totals are written to the cent and never in
// exponent form, whatever their size; a file asks for more places.
TEST(TextUtil, NumbersAreWrittenToTheCentWithoutExponent) {
    struct Case {
        double v;
        int decimals;
        std::string out;
    };
    // Values are rounded to the given places, then trailing zeros and a bare point are dropped. A
    // negative value that rounds to nothing loses its sign, and NaN is written as 0.
    const Case cases[] = {{1.f, 2, "1"},
                          {0.5f, 2, "0.5"},
                          {-1.f, 2, "-1"},
                          {2.25f, 2, "2.25"},
                          {125.f, 2, "125"},
                          {0.1f, 2, "0.1"},
                          {36.8f * 1.5f, 2, "55.2"},  // float product 55.1999969
                          {12.3456f, 2, "12.35"},
                          {1234567.f, 2, "1234567"}, // "%g" wrote 1.23457e+06
                          {9999999.99, 2, "9999999.99"},
                          {99999999999999.0, 2, "99999999999999"},
                          {1e20, 2, "100000000000000000000"},
                          {0.00001f, 2, "0"},
                          {-0.001, 2, "0"},
                          {12.3456f, 6, "12.3456"},
                          {0.00001f, 6, "0.00001"},
                          {std::nan(""), 2, "0"}};
    for (const auto& c : cases) EXPECT_EQ(fmtNum(c.v, c.decimals), QString::fromStdString(c.out)) << c.out;
}

TEST(TextUtil, NumbersAreCLocaleTextUnderACommaLocale) {
    const CommaLocale locale;
    // Without a usable comma locale the checks would prove nothing, so the test is skipped with
    // the reason.
    if (!locale.active()) GTEST_SKIP() << qPrintable(locale.why());
    const double values[] = {1.5, 0.5, 2.5, 35.5f, 0.1f, 1234567.0, 999999.5, -7.25};
    const char* expected[] = {"1.5", "0.5", "2.5", "35.5", "0.1", "1234567", "999999.5", "-7.25"};
    for (int i = 0; i < int(std::size(values)); ++i) EXPECT_EQ(fmtNum(values[i]), QLatin1String(expected[i]));
    EXPECT_EQ(format(QStringLiteral("%g|%.2f|%f"), {1.5, 2.25, 0.5}), QStringLiteral("1.5|2.25|0.500000"));
    // C's own %g would write 1e+14 here; format writes the number out in full.
    EXPECT_EQ(format(QStringLiteral("%g元"), {1e14}), QStringLiteral("100000000000000元"));
    EXPECT_EQ(doubleValue(QStringLiteral("2.5")), 2.5);
    EXPECT_EQ(doubleValue(QStringLiteral("1e39")), 1e39) << "a double holds it";
    EXPECT_EQ(floatValue(QStringLiteral("0.5kg")), 0.5f);
}

TEST(TextUtil, FormatFillsOnlyTheArgumentsGiven) {
    struct Case {
        const char* fmt;
        QVariantList args;
        const char* out;
    };
    // A placeholder with no argument left stays as written. Unknown ones such as %x are copied and
    // use up no argument, so "z" still reaches %@.
    const QList<Case> cases = {
        {"%i人 %i菜", {2, 3}, "2人 3菜"},
        {"%g元", {35.5f}, "35.5元"},
        {"%@ and %@", {"a"}, "a and %@"},
        {"%@%@%@", {}, "%@%@%@"},
        {"100%% sure %d", {7}, "100% sure 7"},
        {"%x %n %@", {"z"}, "%x %n z"},
        {"%.2f", {3.14159}, "3.14"},
        {"end %", {1}, "end %"},
        {"%s/%ld", {"a", 5}, "a/5"},
    };
    for (const auto& c : cases) EXPECT_EQ(format(QString::fromUtf8(c.fmt), c.args), QString::fromUtf8(c.out)) << c.fmt;
    EXPECT_EQ(formatArgs(QStringLiteral("%@-%i"), QStringLiteral("a"), 4), QStringLiteral("a-4"));
}

TEST(TextUtil, SafeFileNames) {
    // Only the exact names "." and ".." are refused for their dots, so "..a" passes; a slash or
    // backslash anywhere refuses the name.
    for (const char* ok : {"12", "a.dat", "INTERFACE.XML", "菜.BMP", "..a", "a b"})
        EXPECT_TRUE(isSafeFileName(QString::fromUtf8(ok))) << ok;
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "/etc"}) EXPECT_FALSE(isSafeFileName(bad)) << bad;
    // The zero character is added by itself because a C literal would end at it.
    EXPECT_FALSE(isSafeFileName(QString(QChar(0)) + "x"));
}

TEST(Pinyin, FirstLetters) {
    EXPECT_EQ(pinyinFirstLetter('A'), 'A');
    EXPECT_EQ(pinyinFirstLetter(0x4E00), 'y');
    EXPECT_EQ(pinyinFirstLetter(0x4E2D), 'z');
    EXPECT_EQ(pinyinFirstLetter(0x6C49), 'h');
    EXPECT_EQ(pinyinFirstLetter(0x83DC), 'c');
    EXPECT_EQ(pinyinFirstLetter(0x9F99), 'l');
    // 0x4E00 to 0x9FA5 is 20902 characters, and the last must read the table's last entry.
    EXPECT_EQ(pinyinFirstLetter(0x9FA5), firstLetterArray[kFirstLetterCount - 1]);
    // One past the table, the result is just the low byte of the code, as 'A' gives 'A'.
    EXPECT_EQ(pinyinFirstLetter(0x9FA6), char(static_cast<signed char>(0xA6)));
    for (int i = 0; i < kFirstLetterCount; ++i) {
        const char c = firstLetterArray[i];
        // No pinyin syllable begins with i, u or v, so one of these in the table means a wrong
        // entry.
        ASSERT_TRUE(c >= 'a' && c <= 'z' && c != 'i' && c != 'u' && c != 'v') << i;
    }
}
