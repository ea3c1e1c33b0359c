#pragma once
// The arithmetic and choice rules of a line's options, apart from any
// window: the reading of a cooking method's price text ("price;flag"), the
// surcharge of the chosen methods, the summary line, the price of a portion
// or unit, the choice of a method and the keypad entries the option form
// refuses. The option form and the quick-order dialog both use them.

#include "Money.h"

#include <QString>

#include <memory>

class NSATreeClass;
class NSCaipClass;
class NSCaipDBClass;
class NSDishClass;

class CaipFormRules {
public:
    // ---- A method's price text: "5;1" costs 5 and counts one (MenuPrice) ----
    static Money methodPrice(const QString& priceText);
    static QString methodFlag(const QString& priceText);
    static QString tasteTitle(const QString& name, const QString& stateText);

    // The methods a line offers, from its method ids and price texts paired
    // by position (the shorter list ends the walk, empty ids are skipped):
    // the menu's name, the price text, ticked (1) when the line has the
    // method, else -1. The tree's rows start at 1.
    static std::shared_ptr<NSATreeClass> methodList(const NSDishClass& line, const NSCaipDBClass* menu);

    // One node of a method list by what its columns hold: the method's id
    // (m_code), name (m_name), price text (m_state), whether it is chosen
    // (m_uint 1) and its count text (m_str1).
    struct Method {
        QString id, name, priceText, count;
        bool chosen = false;
    };
    static Method method(const NSATreeClass& methods, int i);
    // What choosing the method costs, as its button says it ("4元", "5.5元";
    // "" when nothing): a method that is a dish of the menu, on a line that
    // takes add-ons, costs that dish's price (its add-on line's), any other
    // the price of its price text. The surcharge counts them alike.
    static QString methodCost(const NSDishClass& line, const Method& m, const NSCaipDBClass* menu,
                              const QString& currency);
    // A method button's title: its name, then its cost after `between` (a
    // blank, or a line break where the button is narrow).
    static QString methodTitle(const QString& name, const QString& cost, QChar between = u' ');

    // ---- Surcharge and summary ----
    // The chosen methods' surcharge of the whole line, to the cent: each
    // method's price times its count (MenuLine::methodCost: a method counted
    // one, or asking for its count, counts one without a count of its own).
    // A method named like a dish of the menu,
    // on a line that takes add-ons, costs that dish's price per portion of
    // the line, or nothing without `addOnDishes` (its add-on line carries
    // it, and the bill charges it there).
    static Money surcharge(const NSDishClass& line, const NSATreeClass& methods, const NSCaipDBClass* menu,
                           bool addOnDishes = true);
    // "A,B*2": the chosen methods with their counts.
    static QString methodText(const NSATreeClass& methods);
    // The chosen tastes' names.
    static QString tasteText(const NSATreeClass& tastes);
    // a and b joined with "," when both have text, else whichever has.
    static QString joined(const QString& a, const QString& b);
    // "红烧肉 2份 3条/只 96元 C": the second quantity when it is not 0, the
    // line's price only when prices are shown. A set composed with its
    // components (made for `componentsFor` sets) costs what it will add to
    // the bill with them (SetComponents::amountOrdered).
    static QString summary(const NSDishClass& line, const QString& combined, bool showPrices,
                           const QString& currency, float componentsFor = 1.0f);

    // ---- Portions and units ----
    // A dish sold in portions ("例", "中", "大").
    static bool isPortionDish(const NSCaipClass* caip);
    // Sets the line's unit (and the price that goes with it) to `unit`:
    // a custom dish changes only the unit, a unit list with more than one
    // entry gives the price of the last entry of that name, a portion dish
    // prices its portions from the menu price and the factors. NO when
    // nothing changed.
    static bool changePrice(NSDishClass& line, const NSCaipClass* caip, const QString& unit, float midFactor,
                            float bigFactor);
    // How long the portion marker slides: across from one end to the
    // other takes twice as long.
    static int markerSlideMs(const QString& fromUnit, const QString& toUnit);

    // ---- Methods ----
    enum class MethodChoice { Changed, AskCount };
    // Taps method i: a chosen one is unchosen (its count stays), flag "1"
    // counts one, flag "0" asks for the count (the mark waits for it), any
    // other flag chooses it as it is. One at a time unless `several`.
    static MethodChoice chooseMethod(NSATreeClass& methods, int i, bool several);

    // ---- Keypad entries ----
    // Why the keypad `tag` refuses `entry`: a count not above 0, a negative
    // extra charge without the sign key, a price that is not one number of
    // 0 or more. Any other keypad takes every entry.
    enum class Refusal { None, Count, ExtraCharge, Price };
    static Refusal refusal(int tag, const QString& entry, bool signKey);
    // An empty text or one price of 0 or more within the money limits
    // ("8.50"); the restaurant server refuses a whole order that holds
    // another price.
    static bool isPriceText(const QString& text);

    // Rows of `perRow` for `count` entries.
    static int rows(int count, int perRow) { return count > 0 ? (count + perRow - 1) / perRow : 0; }
};
