/*
 * Reads numbers out of text and writes them back in a form that does not depend on the process
 * locale. The readers share one path: leadingAscii() copies the start of the text into a stack
 * buffer, longLongOf() or doubleOf() converts it, and the narrower types are then brought into
 * range. In the other direction fmtNum() writes through std::to_chars, and format() calls it for
 * "%g".
 */
#include "TextUtil.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace TextUtil {
namespace {

// The leading number of a text as ASCII bytes, white space skipped, at most
// 400 of them; on the stack, since numbers are read by the thousand.
struct Ascii {
    // One byte more than the 400 characters leadingAscii() copies, for the closing zero that
    // strtoll and strtod_l rely on.
    char s[401];
    qsizetype n = 0;
    qsizetype size() const { return n; }
    char operator[](qsizetype i) const { return s[i]; }
    const char* constData() const { return s; }
};

// A text's characters are all ASCII up to its first other one, in UTF-16
// and in UTF-8 alike: the number read is the same.
Ascii leadingAscii(QByteArrayView utf8) {
    Ascii out;
    qsizetype i = 0;
    const qsizetype n = utf8.size();
    const char* t = utf8.data();
    while (i < n && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n' || t[i] == '\r' || t[i] == '\f' || t[i] == '\v'))
        ++i;
    for (; i < n && out.n < 400; ++i) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c > 127) break;
        out.s[out.n++] = char(c);
    }
    out.s[out.n] = '\0';
    return out;
}

// Has to skip the same blanks and stop at the same length as the byte version, or one number would
// read differently from a file and from a QString.
Ascii leadingAscii(const QString& text) {
    Ascii out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    const QChar* t = text.constData();
    while (i < n && (t[i] == u' ' || t[i] == u'\t' || t[i] == u'\n' || t[i] == u'\r' || t[i] == u'\f' || t[i] == u'\v'))
        ++i;
    for (; i < n && out.n < 400; ++i) {
        const char16_t c = t[i].unicode();
        if (c > 127) break;
        out.s[out.n++] = char(c);
    }
    out.s[out.n] = '\0';
    return out;
}

locale_t cLocale() {
    // Made on first use, so a number read during static initialisation finds it ready; it is kept
    // for the life of the process.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

long long longLongOf(const Ascii& a) {
    errno = 0;
    // Stops at the first character that is no digit, so "12.5" gives 12, and saturates at the ends
    // of the long long range.
    const long long v = std::strtoll(a.constData(), nullptr, 10);
    return v;
}

int intOf(const Ascii& a) {
    const long long v = longLongOf(a);
    // Clamped before the cast, which would otherwise wrap: "3000000000" gives 2147483647.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

// Finds where the plain decimal number ends, cuts the text there and lets strtod_l convert the
// rest. The argument is taken by value because the cut writes into it. "0x1F" is cut at the "x"
// and gives 0, not 31.
double doubleOf(Ascii a) {
    // Only a plain decimal number counts: no hexadecimal, "inf" or "nan".
    qsizetype i = 0;
    const qsizetype n = a.size();
    auto digits = [&] {
        const qsizetype start = i;
        while (i < n && a[i] >= '0' && a[i] <= '9') ++i;
        return i - start;
    };
    if (i < n && (a[i] == '+' || a[i] == '-')) ++i;
    qsizetype mant = digits();
    if (i < n && a[i] == '.') {
        ++i;
        mant += digits();
    }
    if (mant == 0) return 0.0;
    if (i < n && (a[i] == 'e' || a[i] == 'E')) {
        const qsizetype save = i;
        ++i;
        if (i < n && (a[i] == '+' || a[i] == '-')) ++i;
        // An exponent without digits is given back: "2e+" is cut at the "e" and reads as 2.
        if (digits() == 0) i = save;
    }
    a.s[i] = '\0';
    return strtod_l(a.constData(), nullptr, cLocale());
}

float floatOf(const Ascii& a) {
    // "1e39" fits a double but becomes infinite as a float, and so ends as 0.
    const float v = float(doubleOf(a));
    return std::isfinite(v) ? v : 0.0f;
}

} // namespace

long long longLongValue(const QString& text) { return longLongOf(leadingAscii(text)); }
int intValue(const QString& text) { return intOf(leadingAscii(text)); }
double doubleValue(const QString& text) { return doubleOf(leadingAscii(text)); }
float floatValue(const QString& text) { return floatOf(leadingAscii(text)); }
int intValueUtf8(QByteArrayView utf8) { return intOf(leadingAscii(utf8)); }
double doubleValueUtf8(QByteArrayView utf8) { return doubleOf(leadingAscii(utf8)); }
float floatValueUtf8(QByteArrayView utf8) { return floatOf(leadingAscii(utf8)); }

bool boolValue(const QString& text) {
    const Ascii a = leadingAscii(text);
    qsizetype i = 0;
    // A sign and leading zeros are passed over first: "007" is true, while "-0" and "0.5" are
    // false.
    if (i < a.size() && (a[i] == '+' || a[i] == '-')) ++i;
    while (i < a.size() && a[i] == '0') ++i;
    if (i >= a.size()) return false;
    const char c = a[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// The C library's printf follows the process locale (a comma in German);
// numbers on the wire and in files are C-locale text whatever the locale.
QString fmtNum(double value, int decimals) {
    if (!std::isfinite(value)) return QStringLiteral("0");
    decimals = std::clamp(decimals, 0, 17);
    // Large enough for any double: 309 digits before the point, a sign, the point and 17 decimals
    // make 328.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec != std::errc()) return QStringLiteral("0");
    qsizetype n = r.ptr - buf;
    // Without decimals there is no point to stop at, and "100" would shrink to "1". With them,
    // "29.00" loses its zeros and then its point.
    if (decimals > 0) {
        while (buf[n - 1] == '0') --n;
        if (buf[n - 1] == '.') --n;
    }
    QString out = QString::fromLatin1(buf, n);
    // A value that rounds to nothing has no sign.
    if (out == u"-0") out = QStringLiteral("0");
    return out;
}

QString format(const QString& fmt, const QVariantList& args) {
    QString out;
    out.reserve(fmt.size() + 16);
    qsizetype next = 0;
    const qsizetype n = fmt.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = fmt[i];
        if (c != u'%' || i + 1 >= n) {
            out.append(c);
            continue;
        }
        // Optional precision ".N" for %f only.
        qsizetype j = i + 1;
        int precision = -1;
        if (fmt[j] == u'.' && j + 1 < n && fmt[j + 1].isDigit()) {
            precision = 0;
            ++j;
            while (j < n && fmt[j].isDigit() && precision < 20) precision = precision * 10 + fmt[j++].digitValue();
            // Only the "%" is copied here; the loop goes on right behind it, so the rest of "%.2x"
            // follows as ordinary text.
            if (j >= n || fmt[j] != u'f') {
                out.append(c);
                continue;
            }
        }
        const QChar kind = fmt[j];
        if (kind == u'%') {
            out.append(u'%');
            i = j;
            continue;
        }
        const bool known = kind == u'@' || kind == u'i' || kind == u'd' || kind == u'g' || kind == u's' ||
                           kind == u'f' || kind == u'u' || kind == u'l';
        // An unknown specifier uses up no argument: in "%x %d" the first argument goes to "%d". A
        // "%ld" with none left still comes out whole, its "d" copied in the next round.
        if (!known || next >= args.size()) {
            out.append(fmt.mid(i, j - i + 1));
            i = j;
            continue;
        }
        // "%ld", "%lu", "%li": one argument.
        QChar conv = kind;
        if (kind == u'l') {
            if (j + 1 < n && (fmt[j + 1] == u'd' || fmt[j + 1] == u'i' || fmt[j + 1] == u'u')) {
                ++j;
                conv = u'd';
            } else {
                out.append(fmt.mid(i, j - i + 1));
                i = j;
                continue;
            }
        }
        const QVariant& arg = args[next++];
        if (conv == u'@' || conv == u's') {
            out.append(arg.toString());
        } else if (conv == u'i' || conv == u'd' || conv == u'u') {
            out.append(QString::number(arg.toLongLong()));
        } else if (conv == u'g') {
            out.append(fmtNum(arg.toDouble()));
        } else { // f
            char buf[400];
            // Keeps its trailing zeros, unlike "%g": 1.5 under "%.2f" is "1.50". Six places are
            // printf's default.
            const auto r = std::to_chars(buf, buf + sizeof buf, arg.toDouble(), std::chars_format::fixed,
                                         precision < 0 ? 6 : precision);
            out.append(QString::fromLatin1(buf, r.ec == std::errc() ? r.ptr - buf : 0));
        }
        i = j;
    }
    return out;
}

bool isSafeFileName(const QString& name) {
    // Dots are refused only as the whole name, so "a..b" passes.
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() == 0) return false;
    return true;
}

} // namespace TextUtil
