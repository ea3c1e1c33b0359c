#pragma once
// Every number a request carries (quantities, prices, surcharges, guests,
// discounts, record numbers) is read here, whole: plain decimal digits with
// at most one point, a minus only where the field may be negative, within
// the keypads' limits (NumberLimits). Anything else ("NaN", "inf", "1e3",
// "0x10", "12abc", full-width digits, an empty required field) refuses the
// whole request, naming the field and its line; nothing is read as 0 or as
// its leading digits.

#include "NumberLimits.h"

#include <QString>

#include <optional>

namespace StrictNumber {

// "" when the text is a whole number of the kind; else why not, in the
// words the refusal shows. The empty text passes (the caller decides).
QString why(const QString& text, NumberLimits::Kind kind, bool negative = false);

// The number in `text`, or a Refusal "<what> <text> 无效：<why>". An empty
// text is `ifEmpty` when one is given, else refused.
double read(const QString& text, NumberLimits::Kind kind, const QString& what, bool negative = false,
            std::optional<double> ifEmpty = std::nullopt);

// A record number (a line, a bill): digits only, or a Refusal naming `what`.
qint64 recordId(const QString& text, const QString& what);
// The same without a refusal: nothing unless the text is digits only.
std::optional<qint64> recordIdIf(const QString& text);

// Refuses the text of `what` with the reason.
[[noreturn]] void refuse(const QString& what, const QString& text, const QString& why);

} // namespace StrictNumber
