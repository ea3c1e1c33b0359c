#pragma once
// Number and text helpers shared by every layer: numbers read from texts the
// way the tablet platform read them, the one way a number is written, the
// safe formatter for language texts and the one check for names that become
// file names.

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QList>

namespace TextUtil {

// Texts of the model are never null: a missing one is the empty text. Made
// fresh each time, since texts are also made during static initialisation.
inline QString emptyText() {
    return QStringLiteral("");
}
inline QString nonNull(const QString& text) {
    return text.isNull() ? emptyText() : text;
}

// Leading white space skipped, then the leading decimal number; 0 when none.
// Always the C locale. Out-of-range values saturate like the platform's, but
// floatValue reads a number too large for a float as 0: no quantity or price
// is infinite, and one would spoil every total it joins.
int intValue(const QString& text);
long long longLongValue(const QString& text);
float floatValue(const QString& text);
double doubleValue(const QString& text);
// The same, of UTF-8 text (as read from a file, without making a QString).
int intValueUtf8(QByteArrayView utf8);
float floatValueUtf8(QByteArrayView utf8);
double doubleValueUtf8(QByteArrayView utf8);
// YES for a text whose leading character (after white space) is one of
// "Y", "y", "T", "t" or a non-zero digit.
bool boolValue(const QString& text);

// How every price, quantity and total is written (screens, files, requests,
// reports): plain decimal text rounded to `decimals` places, without trailing
// zeros and never in exponent form ("1.5", "29", "1234567.89"), as the "C"
// locale writes it whatever the process locale. Two places are the
// restaurant's precision (NumberLimits); a file that keeps a float for the
// tablet itself asks for more.
QString fmtNum(double value, int decimals = 2);
// printf("%i").
inline QString fmtI(long long value) { return QString::number(value); }

// Fills a format text ("%@", "%i", "%d", "%g", "%s", "%%", "%f", "%.Nf") with
// the given arguments ("%g" writes its number with fmtNum). It never takes
// more arguments than given: a placeholder without an argument, or an
// unknown specifier, is printed as it stands.
QString format(const QString& fmt, const QVariantList& args);
template <typename... A>
QString formatArgs(const QString& fmt, A&&... args) {
    return format(fmt, QVariantList{QVariant::fromValue(std::forward<A>(args))...});
}

// A single plain file name: no "/", "\\" or NUL, not "." or "..", not empty.
// Every name that comes from outside and becomes part of a path is checked here.
bool isSafeFileName(const QString& name);

} // namespace TextUtil
