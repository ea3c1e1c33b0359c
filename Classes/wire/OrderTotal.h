#pragma once
// How a table's lines add up to its bill. The tablets' order list, the
// table's button and the restaurant server's bill all sum by this one rule,
// so they show the same figure:
//
// - a line costs its unit price times its quantity, plus its surcharges
//   (cooking methods and extra charge) once for the whole line, to the cent
//   (Money: the quantity at the hundredth it is written as);
// - an add-on line is charged for its dish, whatever its head costs;
// - a head priced 0 (a set, or a dish with add-on lines) lets its members'
//   prices count instead of its own; a head priced above 0 carries its
//   set's dishes (priced 0 inside it), but a member with a unit price of
//   its own (a dish the set does not name) still adds what it costs. Each
//   head decides for its own members only: a set returned whole (its price
//   is then 0) never makes the next set's components count;
// - a line given free (serving type 7) adds nothing, nor do the members of a
//   head given free; a void line adds what it costs (its quantity is 0 once
//   returned);
// - the dish count skips void lines, set heads whose components are lines of
//   their own, and add-on lines.
//
// Every sum is exact, in whole cents. A print or report that shows lines
// shows each at what it adds (`charged`), so its lines add up to its total.

#include "Money.h"

#include <QList>

class OrderTotal {
public:
    static constexpr int kNotChargedType = 7; // serving type of a line given free

    struct Line {
        Money amount;               // lineAmount of the line
        bool isSet = false;         // a head: a set meal, or a dish with add-on lines
        bool membersFollow = false; // a head whose members are lines of their own after it
        bool isMember = false;      // a set's dish or an add-on line, of the head before it
        bool isAddOn = false;       // flagged add-on: a dish with add-on lines, or one of those lines
        bool ownPrice = false;      // its unit price is above 0
        int serveType = 0;
        bool isVoid = false;
    };

    // Unit price times quantity, then the line's surcharges (cooking methods
    // and extra charge together).
    static Money lineAmount(Money unitPrice, double quantity, Money surcharges);

    struct Sum {
        Money total;
        int count = 0;
        QList<bool> charged; // per line: its amount is in the total
    };
    static Sum sum(const QList<Line>& lines);
};
