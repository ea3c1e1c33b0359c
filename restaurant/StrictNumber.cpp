#include "StrictNumber.h"

#include "Message.h"

namespace StrictNumber {
namespace {

// A sent text as a refusal shows it: short, and without characters an XML
// reply cannot carry.
QString shown(const QString& text) {
    constexpr qsizetype kShown = 24;
    QString out = text.trimmed().left(kShown);
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.category() == QChar::Other_Surrogate || c.unicode() >= 0xFFFE) c = u'?';
    if (text.trimmed().size() > kShown) out += u'…';
    return out;
}

} // namespace

QString why(const QString& text, NumberLimits::Kind kind, bool negative) {
    const bool money = kind == NumberLimits::Kind::Money || kind == NumberLimits::Kind::MoneySum;
    const QString limits = QStringLiteral("最多 %1 位整数、%2 位小数")
                               .arg(NumberLimits::wholeDigits(kind))
                               .arg(NumberLimits::decimals(kind));
    switch (NumberLimits::check(text, kind, negative)) {
    case NumberLimits::Verdict::Ok:
        return QString();
    case NumberLimits::Verdict::Negative:
        return QStringLiteral("不能为负数");
    case NumberLimits::Verdict::TooManyDigits:
    case NumberLimits::Verdict::TooManyDecimals:
        return (money ? QStringLiteral("金额") : QStringLiteral("数量")) + limits;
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
