#pragma once
// What confirming a dish's options does to its line, one way for the dish
// detail and the quick-order dialog: the marked tastes and the chosen cooking
// methods go into the line's taste list, each method's count into its count
// list, a method that is itself a menu dish becomes an add-on line (at that
// dish's price, which the bill charges with the line), and the surcharge of
// the other methods is price x count. Then the checks both
// screens make before the line joins the table (TableOrder), each answered
// with the screen's own message.

#include "ModelTypes.h"
#include "PortionFactors.h"

#include <QList>
#include <QStringList>

class NSATreeClass;
class NSCaipDBClass;
class NSDishClass;

class OptionsCommit {
public:
    struct Result {
        QList<DishPtr> addOns; // new add-on lines, each for one portion of the line
        int chosen = 0;        // methods chosen, add-ons included
    };
    // Lays `tastes` (ids, in the taste table's order) and the methods marked
    // in `methods` (node 1 on: code, name, price text, mark 1, count text)
    // over `line`. A set's component takes no add-on lines.
    static Result apply(NSDishClass& line, const QStringList& tastes, const NSATreeClass& methods,
                        const NSCaipDBClass* db);

    // A dish that must have a cooking method has none and no free words in
    // their place.
    static bool lacksMethod(const NSDishClass& line, int chosen, const NSCaipDBClass* db);

    enum class Refusal { None, NoName, NoQuantity, TooLarge, SoldOut, SoldOutDish, NotOnMenu };
    // Why a new line cannot join the table: no name, a quantity not above 0,
    // a quantity beyond the keypads' limits, its own or that of a set's dish
    // or an add-on line (its share times the line's: TableOrder::mayAdd),
    // its dish sold out, or another dish that would join with it (a set's
    // dish, an add-on) sold out (SoldOutList), whose name `detail` gets, or
    // lines the menu does not make so (TableOrder::notOnMenu, portions at
    // `factors`), whose words `detail` gets.
    static Refusal check(const NSDishClass& line, const QList<DishPtr>& addOns, const NSCaipDBClass* db,
                         PortionFactors factors, QString* detail = nullptr);
};
