/*
 * Amounts become whole cents by way of their two-place decimal text, are multiplied as integers
 * and written back as short text. Texts and UTF-8 bytes are first read as doubles by TextUtil,
 * then pass through hundredths, which also takes the quantity for times, so prices and quantities
 * are rounded by one rule.
 */
#include "Money.h"

#include "TextUtil.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Far beyond any bill, and a product of two such numbers still fits 128 bits.
constexpr double kLargest = 1e15;

} // namespace

qint64 Money::hundredths(double value) {
    if (!std::isfinite(value)) return 0;
    value = std::clamp(value, -kLargest, kLargest);
    // The digits fmtNum writes, so a number and its text never differ.
    char buf[64];
    // The double's exact value is rounded: 1.005 is stored slightly below itself, so it gives
    // "1.00" and 100.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    if (r.ec != std::errc()) return 0;
    qint64 n = 0;
    bool negative = false;
    for (const char* p = buf; p != r.ptr; ++p) {
        if (*p == '-')
            negative = true;
        else if (*p >= '0' && *p <= '9')
            n = n * 10 + (*p - '0');
    }
    return negative ? -n : n;
}

Money Money::fromValue(double value) {
    return Money(hundredths(value));
}

Money Money::fromText(const QString& text) {
    return fromValue(TextUtil::doubleValue(text));
}

Money Money::fromUtf8(QByteArrayView utf8) {
    return fromValue(TextUtil::doubleValueUtf8(utf8));
}

Money Money::times(Money unitPrice, double quantity) {
    const __int128 product = __int128(unitPrice.m_cents) * hundredths(quantity);
    __int128 cents = (product < 0 ? -product : product);
    // Adding 50 to the magnitude rounds half away from zero for either sign: 12.35 times 1.5 is
    // 1235 * 150 = 185250, then 185300 / 100 = 1853.
    cents = (cents + 50) / 100;
    if (product < 0) cents = -cents;
    return Money(qint64(std::clamp<__int128>(cents, -kLimitCents, kLimitCents)));
}

QString Money::text() const {
    const qint64 whole = m_cents / 100;
    const qint64 part = m_cents % 100;
    // The sign comes from m_cents because whole is 0 for -50 cents, which reads "-0.5".
    QString out = m_cents < 0 ? QStringLiteral("-") : QString();
    out += QString::number(whole < 0 ? -whole : whole);
    const qint64 p = part < 0 ? -part : part;
    if (p != 0) {
        out += u'.';
        out += QChar(u'0' + int(p / 10));
        if (p % 10 != 0) out += QChar(u'0' + int(p % 10));
    }
    return out;
}
