/*
 * Number texts are judged by their characters, never by converting them, so an overlong text
 * cannot overflow or be rounded into range. check and checkTyping share one scan and differ only
 * in whether a text without digits may pass; holds sends a value through the same scan as the text
 * it would be written as.
 */
#include "NumberLimits.h"

#include "TextUtil.h"

namespace {

NumberLimits::Verdict read(const QString& text, NumberLimits::Kind kind, bool negative, bool typing) {
    using V = NumberLimits::Verdict;
    const QString t = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && t[i] == u'-') {
        if (!negative) return V::Negative;
        ++i;
    }
    // whole leaves out leading zeros while digits counts them: "007.50" has whole 1, places 2 and
    // digits 5, and "0" is still a number.
    int whole = 0, places = 0, digits = 0;
    bool point = false, leading = true;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (c == u'.') {
            if (point) return V::NotANumber;
            // The scan stops at the first character that cannot stand, so "1.5x" as a count is
            // WholeOnly, not NotANumber.
            if (NumberLimits::decimals(kind) == 0) return V::WholeOnly;
            point = true;
        } else if (c >= u'0' && c <= u'9') {
            ++digits;
            if (point) {
                ++places;
            } else if (!(leading && c == u'0')) {
                leading = false;
                ++whole;
            }
        } else {
            return V::NotANumber;
        }
    }
    if (whole > NumberLimits::wholeDigits(kind)) return V::TooManyDigits;
    if (places > NumberLimits::decimals(kind)) return V::TooManyDecimals;
    // "-", "." and "-." are no numbers yet, but may become one.
    if (digits == 0 && n > 0 && !typing) return V::NotANumber;
    return V::Ok;
}

} // namespace

int NumberLimits::wholeDigits(Kind kind) {
    switch (kind) {
    case Kind::Money: return 7;
    case Kind::MoneySum: return 13;
    case Kind::Quantity:
    case Kind::Count: break;
    }
    return 4;
}

int NumberLimits::decimals(Kind kind) { return kind == Kind::Count ? 0 : 2; }

qint64 NumberLimits::largestHundredths(Kind kind) {
    qint64 whole = 1;
    for (int i = 0; i < wholeDigits(kind); ++i) whole *= 10;
    // One step below the next power of ten: a count steps by 100 hundredths, so 10000 * 100 - 100
    // = 999900, for 9999.
    return whole * 100 - (decimals(kind) == 2 ? 1 : 100);
}

NumberLimits::Verdict NumberLimits::check(const QString& text, Kind kind, bool negative) {
    return read(text, kind, negative, false);
}

NumberLimits::Verdict NumberLimits::checkTyping(const QString& text, Kind kind, bool negative) {
    return read(text, kind, negative, true);
}

// Negative values fail, since check is asked without allowing a minus.
bool NumberLimits::holds(double value, Kind kind) {
    return check(TextUtil::fmtNum(value), kind) == Verdict::Ok;
}
