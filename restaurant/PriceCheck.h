#pragma once
// The prices the server takes from an order, checked against its own menu so
// that the bill never differs from what the tablet showed: a line carries the
// dish's price in its unit (a medium or large portion at the login's factor),
// a dish a priced set names carries 0 inside it (one the set does not name
// carries its own price), and only a dish the menu leaves
// open (market price, typed in when ordering) takes the price typed, within
// the keypads' limits. A line that disagrees is refused, naming the dish;
// nothing is re-priced in silence.

#include "Bills.h"

#include <QString>

#include <optional>

namespace PriceCheck {

// The factor of a medium (or large) portion that the login gives the tablets.
QString portionFactor(Db& db, bool large);

// The menu's price of the dish in the unit: its own, an extra unit's, or a
// portion's at the login's factor; nothing for a unit it is not sold in.
std::optional<QString> listedPrice(Db& db, const Bills::Dish& dish, const QString& unit);
// The stored line `headId` is a set meal with a price of its own: the
// components it names are inside that price.
bool pricedSet(Db& db, qint64 headId);
// The unit price to store for a line of `dish` in `unit` that the tablet sent
// at `sent` ("-1" or "": the menu's price); `insideSet`: a component of a
// priced set, which costs 0. A unit the dish is not sold in is refused: the
// dish's own unit, its extra units and the medium and large portions of a
// dish sold in "例" are its units; a dish typed in when ordering takes the
// unit typed.
QString unitPrice(Db& db, const Bills::Dish& dish, const QString& unit, const QString& sent, bool insideSet);
// The most and the least a line of the dish may carry as surcharges: each of
// its cooking methods at the largest count a keypad takes plus the largest
// extra charge; below 0 only the extra charge of a dish typed in when
// ordering, as far as its keypad goes.
Money mostSurcharge(const Bills::Dish& dish);
Money leastSurcharge(const Bills::Dish& dish);
// The line's surcharges (methods and extra charge) as sent ("" for none): a
// sum of money amounts (NumberLimits::Kind::MoneySum) within those bounds.
// `what` names the line in a refusal.
double surcharge(const Bills::Dish& dish, const QString& sent, const QString& what);

} // namespace PriceCheck
