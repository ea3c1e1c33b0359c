#pragma once
// What a set meal's components are, for the tablet's lines: which sets are
// composed on the set-meal panel, the components a set takes from the
// set-meal table, the components a set line has on a table, and what a
// component costs, each as the rule of a line says (MenuLine).
//
// A set with a price of its own is charged as a whole: the dishes it names
// cost "0" inside it, whichever screen or reply made them; a dish added to
// it that it does not name keeps its menu price and is charged beside the
// set. The lines a dish with add-on methods carries (its head is flagged
// add-on) keep their price and are charged for their dishes (OrderTotal).

#include "ModelTypes.h"
#include "Money.h"
#include "NSCaipClass.h"

#include <QList>

class NSCaipDBClass;

class SetComponents {
public:
    // A set that is no add-on dish, and is fixed or has a group to choose
    // from (a component list holding ";"): its components are picked on the
    // set-meal panel. Any other set goes through the dish detail.
    static bool needsChoice(const NSCaipClass& caip, const NSCaipDBClass* db);

    // A set meal (no add-on dish) the set-meal table gives rows: it is
    // ordered with its dishes, and the restaurant server refuses it alone.
    static bool comesWithDishes(const NSCaipClass& caip, const NSCaipDBClass* db);

    // The set is charged as a whole: it is no add-on head and its own price
    // is above 0.
    static bool chargedWhole(const NSDishClass& set);

    // The set-meal table names the dish among the set's components, alone
    // or among those to choose from (MenuLine::names): a set the menu gives
    // no rows names none, so a dish added to it keeps its price. Without a
    // menu at all nothing is told apart: it names every dish it holds.
    static bool names(const NSDishClass& set, const QString& dishId, const NSCaipDBClass* db);

    // What `component` of the set costs as it stands now: "0" for a dish
    // the set names when the set is charged as a whole, else its price.
    static QString componentPrice(const NSDishClass& set, const NSDishClass& component, const NSCaipDBClass* db);

    // The dishes the set-meal table gives the set, one line per row naming a
    // dish of the menu (a dish the menu lacks adds nothing), with the row's
    // quantity for one set. TableOrder makes them the set's components.
    static QList<DishPtr> fromSetTable(const NSDishClass& set, const NSCaipDBClass* db);

    // What the set line adds to the bill once ordered with `components`,
    // made for `madeFor` sets (one for a set being ordered, the table's
    // count for one being changed): the set at its quantity, each component
    // scaled to it as the order will scale it, summed by the bill's rule.
    // A dish added that the set does not name counts beside the set's price.
    static Money amountOrdered(const NSDishClass& set, const QList<DishPtr>& components, float madeFor);
};
