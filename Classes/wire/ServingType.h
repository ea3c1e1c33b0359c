#pragma once
// A line's serving type (NSDishClass::m_iType, a row's "chucfs" or "fs"),
// alike on the tablets and the restaurant server. A waiter gives a new line
// one of three: at once, hold until called, or the third mark the order
// list's button cycles to. The others come from the server's own roads (the
// kitchen's, and the gift request's "given", which the bill leaves out), so
// they never travel on a new line: the server refuses one that carries them,
// and a line the tablet makes from another (a paste, an import) drops them.

#include "OrderTotal.h"

class ServingType {
public:
    static constexpr int kAtOnce = 0;
    static constexpr int kHold = 1;
    static constexpr int kMarked = 4;
    static constexpr int kGiven = OrderTotal::kNotChargedType;

    // A serving type a waiter may give a new line.
    static constexpr bool orderable(int type) { return type == kAtOnce || type == kHold || type == kMarked; }
    // What a new line made from a line of `type` carries.
    static constexpr int forNewLine(int type) { return orderable(type) ? type : kAtOnce; }
};
