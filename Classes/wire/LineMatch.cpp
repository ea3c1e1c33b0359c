/*
 * Compares two copies of an order line field by field and gathers the fields that differ, so an
 * empty list means one line. Optional fields count only when both sides hold a value, and numbers
 * are compared with a tolerance suited to their kind.
 */
#include "LineMatch.h"

#include "MenuPrice.h"

#include <cmath>

namespace {

// Quantities are read from the same decimal text on both sides.
constexpr double kQuantityEpsilon = 1e-6;

bool sameQuantity(double a, double b) {
    return std::abs(a - b) <= kQuantityEpsilon;
}

// Amounts agree to the cent, as prices do.
bool sameAmount(double a, double b) {
    // 1.004 and 0.996 both round to 100 cents and agree; 1.004 and 1.006 give 100 and 101 and
    // differ.
    return std::llround(a * 100.0) == std::llround(b * 100.0);
}

template <class T> bool differs(const std::optional<T>& a, const std::optional<T>& b) {
    return a && b && *a != *b;
}

} // namespace

QList<LineMatch::Field> LineMatch::differences(const Line& stored, const Line& repeat) {
    QList<Field> out;
    if (stored.dishId != repeat.dishId) out << Field::Dish;
    if (stored.isSet != repeat.isSet || stored.isMember != repeat.isMember ||
        stored.isAddOn != repeat.isAddOn)
        out << Field::Kind;
    if (!sameQuantity(stored.qty, repeat.qty)) out << Field::Quantity;
    if (!sameQuantity(stored.qty2, repeat.qty2)) out << Field::SecondQuantity;
    if (differs(stored.varQty, repeat.varQty)) out << Field::Weighed;
    if (differs(stored.serveType, repeat.serveType)) out << Field::ServeType;
    // The ids are compared as one text, so "1,2" and "2,1" differ.
    if (stored.tastes != repeat.tastes || differs(stored.tasteText, repeat.tasteText)) out << Field::Tastes;
    if (!sameAmount(stored.surcharge, repeat.surcharge)) out << Field::Surcharge;
    if (differs(stored.unit, repeat.unit)) out << Field::Unit;
    if (stored.price && repeat.price && !MenuPrice::samePrice(*stored.price, *repeat.price))
        out << Field::Price;
    if (differs(stored.remark, repeat.remark)) out << Field::Remark;
    return out;
}
