#pragma once
// The unit prices the menu sets, computed alike by the tablets' screens and
// by the restaurant server that checks them: a medium or large portion costs
// the menu price times the login's factor (the factor at its hundredth, to
// the cent, like a line's amount), two price texts are the same price when they agree to the cent,
// and a cooking method's price text ("price;flag") reads alike everywhere.

#include "Money.h"

#include <QString>

class MenuPrice {
public:
    // The portions of a dish sold in "例": its own unit, medium and large.
    static inline const QString kRegular = QStringLiteral("例");
    static inline const QString kMedium = QStringLiteral("中");
    static inline const QString kLarge = QStringLiteral("大");

    static QString portionPrice(const QString& menuPrice, float factor);
    static bool samePrice(const QString& a, const QString& b);
    // Nothing to the cent (a text that is no number reads 0).
    static bool isZero(const QString& price);

    // A method's price text "5;1" costs 5 and counts one: its price part is
    // what stands before a ";" after the first character, else the whole
    // text; its price the number that part starts with (0 when none: ";5"
    // and "" cost 0).
    static QString methodPriceText(const QString& priceText);
    static Money methodPrice(const QString& priceText);
    // What follows such a ";", else the whole text: "1" counts one, "0" asks
    // for the count, anything else chooses the method without one.
    static QString methodFlag(const QString& priceText);
};
