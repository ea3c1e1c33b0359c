#pragma once
// Number and text helpers shared by every layer: numbers read from texts the
// way the tablet platform read them, "%g" of 32-bit floats, the safe formatter
// for language texts and the one check for names that become file names.

#include <QString>
#include <QVariant>
#include <QList>

namespace TextUtil {

// Leading white space skipped, then the leading decimal number; 0 when none.
// Always the C locale. Out-of-range values saturate like the platform's.
int intValue(const QString& text);
long long longLongValue(const QString& text);
float floatValue(const QString& text);
double doubleValue(const QString& text);
// YES for a text whose leading character (after white space) is one of
// "Y", "y", "T", "t" or a non-zero digit.
bool boolValue(const QString& text);

// printf("%g") of a float widened to double, six significant digits, as the
// "C" locale writes it whatever the process locale.
QString fmtG(double value);
// printf("%i").
inline QString fmtI(long long value) { return QString::number(value); }

// Fills a format text ("%@", "%i", "%d", "%g", "%s", "%%", "%f", "%.Nf") with
// the given arguments. It never takes more arguments than given: a placeholder
// without an argument, or an unknown specifier, is printed as it stands.
QString format(const QString& fmt, const QVariantList& args);
template <typename... A>
QString formatArgs(const QString& fmt, A&&... args) {
    return format(fmt, QVariantList{QVariant::fromValue(std::forward<A>(args))...});
}

// A single plain file name: no "/", "\\" or NUL, not "." or "..", not empty.
// Every name that comes from outside and becomes part of a path is checked here.
bool isSafeFileName(const QString& name);

} // namespace TextUtil
