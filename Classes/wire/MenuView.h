#pragma once
// The menu as the rule of an order line (MenuLine) reads it: the dishes,
// the units each is sold in, the tastes and cooking methods, the set-meal
// table and the portion factors. The tablets read their menu database
// through one adapter (CaipMenuView), the restaurant server its store
// through another (StoreMenu); the rule never knows which.

#include <QList>
#include <QString>

#include <optional>

class MenuView {
public:
    virtual ~MenuView() = default;

    struct Dish {
        QString id, name, unit, price;
        QString methodIds, methodPrices; // cooking-method ids and price texts ("5;1"), paired by position
        bool set = false;         // a set meal
        bool fixedSet = false;    // a set whose dishes are fixed
        bool addOns = false;      // its cooking methods may be dishes, ordered as add-on lines
        bool weighed = false;     // sold by weight: a line's quantity stays provisional until weighed
        bool mustMethod = false;  // ordered with a cooking method
        bool marketPrice = false; // priced when ordered
        bool typedIn = false;     // name, unit and price typed when ordering
    };
    virtual std::optional<Dish> dish(const QString& id) const = 0;
    // The first dish of the menu by that name.
    virtual std::optional<Dish> dishNamed(const QString& name) const = 0;

    struct Unit {
        QString name, price;
    };
    // The units the dish is sold in besides its own, with their prices, in order.
    virtual QList<Unit> extraUnits(const QString& dishId) const = 0;
    // The factor of a medium (or large) portion of a dish sold in "例".
    virtual float portionFactor(bool large) const = 0;

    // A taste, or a cooking method, of the menu's taste table.
    struct Entry {
        QString text;
        bool method = false;
    };
    virtual std::optional<Entry> entry(const QString& id) const = 0;

    // A row of the set-meal table: one dish id, or items "id,...;" to choose
    // from, and the number of them one set holds.
    struct Group {
        QString components, number;
    };
    // The set's rows, in order.
    virtual QList<Group> groups(const QString& setId) const = 0;
};
