#pragma once
// What an order line may be and what it costs, derived from the menu
// (MenuView): the one rule the tablets make their lines by and the
// restaurant server checks every new line against, so a line is worth what
// a waiter could have ordered through the menu.
//
// - Weighed or not is the dish's: a line of a dish sold by weight waits for
//   its weight, no other line does.
// - A line costs its dish's price in its unit: the dish's own, an extra unit
//   of its own, or a medium or large portion of a dish sold in "例" at the
//   login's factor (a dish with extra units has only those); a market-price
//   or typed-in dish the price typed, a typed-in dish in the unit typed. A
//   dish a set priced as a whole names costs 0 inside it; any other member
//   costs its own price.
// - Its taste entries are tastes of the menu, cooking methods its dish
//   offers, or free words. A method costs its price times its count for the
//   whole line: one counted one ("price;1") counts one; one that asks for
//   its count ("price;0") counts the count typed, one when named without a
//   count (a set's dish, a booking); any other counts what it carries,
//   nothing without. On a line that is no set's dish, a method that is a
//   dish of the menu is an add-on line of its own at that dish's price. The
//   line's surcharge is its methods plus an extra charge within the keypad
//   (below 0 only for a typed-in dish).
// - A dish that requires a method has one, an add-on, or free words in its
//   place, unless it is a set's dish or a dish typed in when ordering.
// - Groups: a set head is a set meal of the menu, a head with add-ons a dish
//   that takes them; an add-on is a dish its head's methods name; a set's
//   dish is one its groups name or, in a set composed from its component
//   list, an extra dish at its own price. A set priced as a whole holds no
//   more of its dishes than its groups allow for its quantity (a choice of
//   N, N of them). No member joins a head returned whole, nor one that
//   costs anything a head given away.

#include "MenuView.h"
#include "Money.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class MenuLine {
public:
    // What a line is in its group: a row's "Set", "AddOn" and "Exp".
    enum class Kind { Plain, Set, AddOnHead, Component, AddOn };
    static Kind kindOf(bool set, bool addOn, bool member);
    static bool isMember(Kind k) { return k == Kind::Component || k == Kind::AddOn; }
    static bool isHead(Kind k) { return k == Kind::Set || k == Kind::AddOnHead; }

    // The head a member stands under, as sent or stored.
    struct Head {
        QString dishId;
        Kind kind = Kind::Set;
        QString price; // its unit price
        double qty = 0;
        bool given = false;
        bool isVoid = false; // returned whole
    };

    struct Line {
        QString dishId;
        Kind kind = Kind::Plain;
        double qty = 0;
        bool weighed = false;
        QString unit;                   // "": the dish's own
        QString price;                  // "" or "-1": the menu's
        QStringList tastes;             // taste ids, method ids and free words
        QHash<QString, QString> counts; // the count text of a chosen method ("" none)
        Money surcharge;                // methods and extra charge, for the whole line
        int addOnLines = 0;             // a head's add-on lines with a quantity
    };

    enum class Field { Kind, Weighed, Unit, Price, Tastes, Surcharge, Group };
    struct Fault {
        Field field;
        QString value; // the figure refused; null when `why` says it all, naming the dish
        QString why;
    };
    // The field as a waiter reads it ("单位").
    static QString fieldName(Field f);
    // The fault in the waiter's words: "红烧肉 的单位 箱 无效：该菜品没有这个单位".
    static QString text(const Fault& fault, const QString& dishName);

    // The line as the menu makes it, else why not; a member is checked
    // under `head`. A dish the menu lacks is no line at all.
    static std::optional<Fault> check(const MenuView& menu, const Line& line, const Head* head = nullptr);

    // The members a set holds (every one of its lines not returned whole):
    // within what its groups allow for its quantity when it is priced as a
    // whole. A fault names the member by its index.
    struct MemberFault {
        int member = -1;
        Fault fault;
    };
    static std::optional<MemberFault> checkSet(const MenuView& menu, const Head& head, const QList<Line>& members);

    // ---- what a line is made with ----
    // The unit price of `dish` in `unit` ("": its own), from its extra units
    // and the portion factors; none in a unit it is not sold in.
    static std::optional<QString> unitPrice(const MenuView::Dish& dish, const QList<MenuView::Unit>& extra,
                                            const QString& unit, float medium, float large);
    static std::optional<QString> unitPrice(const MenuView& menu, const MenuView::Dish& dish, const QString& unit);
    // The unit price a line takes: "0" for a dish its priced set names, the
    // price typed for a dish priced when ordered, else the menu's in its
    // unit (the price sent when the menu has none, for check() to refuse).
    static QString price(const MenuView& menu, const Line& line, const Head* head = nullptr);
    // How many times a method of that price text counts, carrying `count`
    // ("" none); none for a count no keypad of the method gives.
    static std::optional<double> methodCount(const QString& priceText, const QString& count);
    static Money methodCost(const QString& priceText, const QString& count);
    // The chosen methods' cost, for the whole line (add-on dishes left to
    // their own lines).
    static Money methodsSurcharge(const MenuView& menu, const MenuView::Dish& dish, Kind kind,
                                  const QStringList& tastes, const QHash<QString, QString>& counts);
    // The dish a cooking method names (by the method's text), when it is one.
    static std::optional<MenuView::Dish> addOnDish(const MenuView& menu, const QString& methodId);
    // The dish takes add-on lines: the menu says so, or a method is a dish.
    static bool takesAddOns(const MenuView& menu, const MenuView::Dish& dish);
    // The head's methods name the dish, by its id or its name.
    static bool namesAddOn(const MenuView& menu, const MenuView::Dish& head, const MenuView::Dish& dish);
    // A dish that must have a method has none, no add-on and no free words.
    static bool lacksMethod(const MenuView& menu, const MenuView::Dish& dish, Kind kind, const QStringList& tastes,
                            int addOnLines);

    // ---- sets ----
    // A set composed on the set-meal panel: fixed, or with a group to choose
    // from; no extra dish joins it. Any other set lists its dishes.
    static bool composedOnPanel(const MenuView& menu, const MenuView::Dish& set);
    // A set meal the set-meal table gives rows: it comes with its dishes.
    static bool comesWithDishes(const MenuView& menu, const MenuView::Dish& set);
    // One of the set's groups names the dish, alone or among those to choose
    // from; a set without rows names none.
    static bool names(const MenuView& menu, const QString& setId, const QString& dishId);
    // A set head charged as a whole: its own price is above 0.
    static bool chargedWhole(Kind headKind, const QString& headPrice);

    // ---- the taste text a row carries ("A×2,B,F") ----
    // Each method's count as the text shows it, when the text is the
    // entries' names (or the entries themselves), a chosen method's with
    // "×count"; none when it is not.
    static std::optional<QHash<QString, QString>> countsInText(const MenuView& menu, const MenuView::Dish& dish,
                                                               const QStringList& tastes, const QString& text);
};
