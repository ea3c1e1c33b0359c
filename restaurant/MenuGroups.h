#pragma once
// What may head a group of lines and what may stand in one, as the menu says:
// a set meal's line is a dish the menu marks as a set, a line with add-on
// lines a dish that takes add-ons; a set's dish is one of the set's
// components (priced inside the set) or an extra dish charged at its menu
// price; an add-on line is a dish among its head's cooking methods; and no
// member joins a head returned whole. The order handler asks here for every
// group a request stores.

#include "Bills.h"

#include <QString>

#include <optional>

namespace MenuGroups {

// The menu marks the dish a set meal.
bool isSet(const Bills::Dish& dish);
// The dish takes add-on lines: the menu marks it so, or one of its cooking
// methods is a menu dish of its own.
bool takesAddOns(Db& db, const Bills::Dish& dish);
// One of the set's groups names the dish among its components.
bool namesComponent(Db& db, const QString& setId, const QString& dishId);
// The head's cooking methods name the dish: by its id, or by its name, as
// the tablets match a method to a dish.
bool namesAddOn(Db& db, const Bills::Dish& head, const Bills::Dish& addOn);

// A line sent as a head (`addOns`: of add-on lines, else of a set's dishes):
// refused, naming the request's n-th line, when the menu makes the dish no
// such head.
void checkHead(Db& db, int n, const Bills::Dish& dish, bool addOns);

// A stored line that members name as their head.
struct Head {
    qint64 id = 0;
    QString dishId;
    bool isVoid = false; // returned whole
};
std::optional<Head> head(Db& db, qint64 lineId);

// What a member line is inside its head.
enum class Member {
    Component, // a component the set names: priced inside the set
    Extra,     // a dish the set does not name: charged at its menu price
    AddOn,     // an add-on line its head's methods name: at its own dish's price
    NotAddOn,  // sent as an add-on line its head's methods do not name
    NoSet,     // sent as a set's dish behind a head that is no set
};
Member memberOf(Db& db, const Bills::Dish& headDish, const Bills::Dish& dish, bool addOn);

// Refused, naming the request's n-th line, when the member may not join its
// head: as an add-on its head's methods do not name, as a set's dish of a
// head that is no set.
void checkMember(int n, const Bills::Dish& dish, const Bills::Dish& headDish, Member kind);
// A member sent at `sent` ("" or "-1": the menu's price) whose menu price in
// its unit is `listed`: refused, naming the request's n-th line, when it is
// an extra dish of a set sent below that price.
void checkPrice(int n, const Bills::Dish& dish, const Bills::Dish& headDish, Member kind, const QString& sent,
                const QString& listed);
// Refused, naming the request's n-th line, when its head was returned whole
// (a repeat of a line stored before the return is no new member).
void checkHeadKept(int n, const Bills::Dish& dish, const Bills::Dish& headDish, const Head& head);

} // namespace MenuGroups
