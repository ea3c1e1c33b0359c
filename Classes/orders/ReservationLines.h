#pragma once
// The reserved lines of a reservation without a window: what a row of the
// reservation view shows and whether the local menu knows every reserved
// dish. An import adds them to a table through TableOrder::importReserved.

#include "ModelTypes.h"

#include <QList>
#include <QString>

class NSDishClass;

class ReservationLines {
public:
    // The texts of one row of the dish table.
    struct Row {
        QString number;
        QString icon; // image name of the serving type; "" for none
        QString name;
        QString tastes;
        QString quantity;
        QString price;
        QString state;
        bool red = false; // a void line
    };

    static Row row(const NSDishClass& line, int index);
    // Image name of a serving type; "" for a type without one (the order list's rows too).
    static QString typeIconName(int type);

    // Every reserved line names a dish of the local menu: a line the menu
    // lacks has no dish id, and the server would refuse every send of the
    // table holding it.
    static bool allOnMenu(const QList<DishPtr>& lines);
    // Every reserved line's quantity, a set's dishes and add-on lines as
    // they join the table, is one the keypads take: the server refuses the
    // table's whole send for one that is not.
    static bool withinLimits(const QList<DishPtr>& lines);
};
