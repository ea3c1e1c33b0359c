#pragma once
// What a set meal's components are, in one place: which sets are composed on
// the set-meal panel, the components a set takes from the set-meal table,
// the components a set line has on a table, and what a component costs.
//
// A set with a price of its own is charged as a whole: its components cost
// "0", whichever screen or reply made them. The lines a dish with add-on
// methods carries (its head is flagged add-on) keep their price, but the
// bill, like a set's, counts them only under a head priced 0: a dish priced
// above 0 carries its add-ons (OrderTotal).

#include "ModelTypes.h"
#include "NSCaipClass.h"

#include <QList>

class NSCaipDBClass;

class SetComponents {
public:
    // A set that is no add-on dish, and is fixed or has a group to choose
    // from (a component list holding ";"): its components are picked on the
    // set-meal panel. Any other set goes through the dish detail.
    static bool needsChoice(const NSCaipClass& caip, const NSCaipDBClass* db);

    // The set is charged as a whole: it is no add-on head and its own price
    // is above 0.
    static bool chargedWhole(const NSDishClass& set);

    // What a component of the set costs when the dish alone costs `price`.
    static QString componentPrice(const NSDishClass& set, const QString& price);

    // The dishes the set-meal table gives the set, one line per row naming a
    // dish of the menu (a dish the menu lacks adds nothing), with the row's
    // quantity for one set. TableOrder makes them the set's components.
    static QList<DishPtr> fromSetTable(const NSDishClass& set, const NSCaipDBClass* db);
};
