#pragma once
// The sold-out group rule. Lines that join a table together (a set with its
// dishes, a dish with its add-on lines) join or stay out together: a group
// holding a dish with nothing left to order stays out whole, and the waiter
// is told it as he knows it, the dish alone or the set or dish that would
// have brought it ("商务套餐（米饭）"). The tablet asks it when it imports a
// reservation, pastes lines and puts deleted lines back; the restaurant
// server when it opens a reserved table with its dishes.

#include <QList>
#include <QString>
#include <QStringList>

class SoldOutGroups {
public:
    // A line as the rule reads it.
    struct Line {
        QString name;         // its dish's name
        int head = -1;        // index of the line whose group it belongs to; -1: none
        bool soldOut = false; // nothing of its dish is left to order
    };

    struct Outcome {
        QList<int> kept;     // indexes of the lines of the groups that join, in order
        QList<int> left;     // indexes of the lines of the groups that stay out, in order
        QStringList soldOut; // the groups that stay out, named once each
    };
    // The groups of `lines`: a line with the lines after it whose head it
    // is; any other line alone. A group is named by its first sold-out dish.
    static Outcome take(const QList<Line>& lines);
};
