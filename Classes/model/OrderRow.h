#pragma once
// An order line as its row in an order request carries it ("adddish"), and a
// line the server holds as the table reply shows it: what the terminal
// compares when it guesses that a line it cannot name any more is one the
// server stored (LineMatch, the server's own rule).

#include "LineMatch.h"
#include "MenuLine.h"

class DishMenuLookup;
class NSDishClass;

class OrderRow {
public:
    // The row names the line's own unit price: a market price, a portion, a
    // member of a set or an add-on. Otherwise it says "-1" and the server
    // prices the line from its menu.
    static bool namesOwnPrice(const NSDishClass& line);
    // The row carries the line's surcharges (methods and extra charge).
    static bool carriesSurcharge(const NSDishClass& line);

    // A pending line as its order row carries it, for the rule of a line
    // (MenuLine), as `kind` in its group; its method counts are those its
    // taste text shows ("A×2").
    static MenuLine::Line forRule(const NSDishClass& line, MenuLine::Kind kind);

    // A pending line as its next order row carries it, its taste text in
    // `menu`'s words.
    static LineMatch::Line ordered(const NSDishClass& line, const DishMenuLookup& menu);
    // A sent line as the last table reply showed it. What that reply cannot
    // tell stays unknown: the taste text, the variable quantity once cleared
    // (a weighing clears it) and the serving type of a line given away.
    static LineMatch::Line held(const NSDishClass& line);
};
