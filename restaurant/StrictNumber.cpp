#include "StrictNumber.h"

#include "Message.h"

#include <algorithm>

namespace StrictNumber {
namespace {

// Characters a reader of the refusal would not see: spaces other than the
// plain one, controls, and format characters (zero-width ones).
bool invisible(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7F || (c.isSpace() && c != u' ') ||
           c.category() == QChar::Other_Format || c.category() == QChar::Other_Control ||
           c.category() == QChar::Other_NotAssigned || c.isSurrogate() || c.unicode() >= 0xFFFE;
}

// A sent text as a refusal shows it: short, and as it was sent. A text with
// a space at an end or a character one cannot see goes in quotes, the
// invisible ones written as \u{...}, so "份 " is not shown as the "份" it
// was taken for.
QString shown(const QString& text) {
    constexpr qsizetype kShown = 24;
    const bool plain = !text.startsWith(u' ') && !text.endsWith(u' ') &&
                       std::none_of(text.cbegin(), text.cend(), invisible);
    QString out;
    for (const QChar c : text.left(kShown)) {
        if (invisible(c))
            out += QStringLiteral("\\u{%1}").arg(QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0'));
        else
            out += c;
    }
    if (text.size() > kShown) out += u'…';
    return plain ? out : u'“' + out + u'”';
}

} // namespace

QString why(const QString& text, NumberLimits::Kind kind, bool negative) {
    const bool money = kind == NumberLimits::Kind::Money || kind == NumberLimits::Kind::MoneySum;
    switch (NumberLimits::check(text, kind, negative)) {
    case NumberLimits::Verdict::Ok:
        return QString();
    case NumberLimits::Verdict::Negative:
        return QStringLiteral("不能为负数");
    case NumberLimits::Verdict::TooManyDigits:
    case NumberLimits::Verdict::TooManyDecimals:
        return (money ? QStringLiteral("金额") : QStringLiteral("数量")) +
               QStringLiteral("最多 %1 位整数、%2 位小数")
                   .arg(NumberLimits::wholeDigits(kind))
                   .arg(NumberLimits::decimals(kind));
    case NumberLimits::Verdict::WholeOnly:
        return QStringLiteral("只能是整数");
    case NumberLimits::Verdict::NotANumber:
        break;
    }
    return QStringLiteral("不是数字");
}

double read(const QString& text, NumberLimits::Kind kind, const QString& what, bool negative,
            std::optional<double> ifEmpty) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        if (ifEmpty) return *ifEmpty;
        throw Refusal(QStringLiteral("%1不能为空").arg(what));
    }
    if (const QString reason = why(t, kind, negative); !reason.isEmpty()) refuse(what, t, reason);
    // What passed is digits, a point and a minus: the C-locale reading is whole.
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok) refuse(what, t, QStringLiteral("不是数字"));
    return value == 0 ? 0.0 : value; // no "-0"
}

std::optional<qint64> recordIdIf(const QString& text) {
    if (text.isEmpty() || text.size() > 18) return std::nullopt;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return std::nullopt;
    return text.toLongLong();
}

qint64 recordId(const QString& text, const QString& what) {
    if (text.isEmpty()) throw Refusal(QStringLiteral("%1不能为空").arg(what));
    const std::optional<qint64> id = recordIdIf(text);
    if (!id) refuse(what, text, QStringLiteral("不是记录号"));
    return *id;
}

void refuse(const QString& what, const QString& text, const QString& why) {
    throw Refusal(QStringLiteral("%1 %2 无效：%3").arg(what, shown(text), why));
}

} // namespace StrictNumber
