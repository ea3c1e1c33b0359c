#pragma once
// How a booking's dishes become lines of the bill, by either road: the
// tablet importing the reservation onto a table, or the restaurant server
// opening the reserved table with its dishes. Both ask this one rule:
//
// - a line carries a serving type a waiter gives: a gift's or the kitchen's
//   becomes "at once" (a gift only by the gift request, with its record);
// - a quantity no keypad takes refuses the whole booking, in the keypads'
//   words, before anything joins the table;
// - a group (a set with its dishes, a dish with its add-on lines) holding a
//   dish sold out since the booking stays out whole, and the rest joins
//   (SoldOutGroups).

#include <QList>
#include <QString>
#include <QStringList>

class ReservedLines {
public:
    // A booked dish as the booking lists it.
    struct Booked {
        QString name;
        double quantity = 0;
        int head = -1;        // index of the line it belongs to (a set or dish with add-ons), -1: none
        bool soldOut = false; // nothing of its dish is left to order
    };

    // The serving type the line takes from the booking's.
    static int servingType(int booked);
    // The keypads take the booked quantity.
    static bool quantityHeld(double quantity);
    // What a waiter reads when a booked quantity is refused.
    static QString beyondLimits(const QString& dishName, double quantity);

    struct Outcome {
        QList<int> kept;      // indexes of the lines that join, in order
        QStringList soldOut;  // the groups left out, named once each
        QStringList tooLarge; // the dishes whose quantity no keypad takes (the booking is refused)
    };
    // The booked lines in their order, each member after its head.
    static Outcome take(const QList<Booked>& lines);
};
