#pragma once
// When two copies of an order line are one line. A request may reach the
// restaurant server twice, and a line whose send was never confirmed goes
// again: the server takes a copy for the line it stored only when every
// field the line carries is equal (restaurant/Repeats), and the terminal
// guesses a repeat by the same rule (SendRoad). A field one side cannot know
// (a line given away since has lost its serving type, one weighed since its
// variable quantity; the table reply carries no taste text) stays unknown
// and is not compared.

#include <QList>
#include <QString>

#include <optional>

class LineMatch {
public:
    enum class Field {
        Dish,
        Kind, // set, member, add-on
        Quantity,
        SecondQuantity,
        Weighed, // the variable-quantity flag
        ServeType,
        Tastes,
        Surcharge,
        Unit,
        Price,
        Remark,
    };

    struct Line {
        QString dishId;
        bool isSet = false, isMember = false, isAddOn = false;
        double qty = 0, qty2 = 0;
        std::optional<bool> varQty;
        std::optional<int> serveType;
        QString tastes; // taste and cooking-method ids
        std::optional<QString> tasteText, unit, price, remark;
        double surcharge = 0; // methods and extra charge of the whole line
    };

    // The fields in which `repeat` differs from `stored`, in the order above.
    static QList<Field> differences(const Line& stored, const Line& repeat);
    static bool same(const Line& stored, const Line& repeat) { return differences(stored, repeat).isEmpty(); }
};
