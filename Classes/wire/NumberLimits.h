#pragma once
// The numbers the restaurant can mean. A price or an amount of money has at
// most 7 digits before the point and 2 after; a quantity (portions, weights,
// pieces, a method's count) 4 and 2; a count of guests 4 whole digits. Every
// keypad and key row (the quick-order dialog's number keys too) refuses a key
// that would leave these limits, and the restaurant server refuses a request
// that holds such a number, each saying why; what is accepted is written back
// with TextUtil::fmtNum, which keeps the 2 places. A quantity made by
// multiplying (an add-on's count times its dish's) is taken at the hundredth
// it is written as, alike on the tablets and the server (Money). A sum of
// amounts that no one types (a line's surcharges: its extra charge and each
// cooking method's price times its count) is money of up to 13 whole digits,
// so every sum of amounts within the limits passes and stays exact.

#include <QString>
#include <QtGlobal>

class NumberLimits {
public:
    enum class Kind { Money, Quantity, Count, MoneySum };
    enum class Verdict {
        Ok,
        NotANumber,      // letters, a second point or sign, an exponent
        Negative,        // a minus where none may stand
        TooManyDigits,   // more whole digits than the kind allows
        TooManyDecimals, // more places after the point than the kind allows
        WholeOnly,       // a point in a count
    };

    static int wholeDigits(Kind kind);
    static int decimals(Kind kind);
    // The largest number of the kind, in hundredths (a price: 999999999, for
    // 9999999.99; a sum of money: 999999999999999, for 9999999999999.99).
    static qint64 largestHundredths(Kind kind);

    // A whole text: an optional "-" (only where `negative` allows it), digits,
    // and at most one point with decimals after it. White space around it is
    // ignored; leading zeros are no digits. The empty text is Ok: what it
    // means is the owner's choice.
    static Verdict check(const QString& text, Kind kind, bool negative = false);
    // A text being typed: as check, but a lone "-" or "." and a trailing
    // point pass, since more keys may follow.
    static Verdict checkTyping(const QString& text, Kind kind, bool negative = false);
    // A value made by the tablet (a plus key) as it would be written
    // (TextUtil::fmtNum) passes check.
    static bool holds(double value, Kind kind);
};
