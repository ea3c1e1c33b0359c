#pragma once
// Whose unsent lines a table holds, and when that party has left the table.
//
// Unsent lines belong to the party whose bill the tablet read when they were
// ordered (NSDeskClass::m_strLinesBill). A read of the table that finds
// another bill there (or none: free, reserved) means the party left: its bill
// moved on with it, was joined elsewhere, or closed. The one exception is a
// bill joined into the very bill the table holds now: the party is still at
// this table, under that bill. Every place that compares a party with what a
// read found (the reply's reader, the order file taken back, a reservation
// import whose answer named a bill) asks this rule.

#include "NSDeskClass.h"

#include <QString>

namespace PartyBill {

// What the server said of the bill a read named (`fate`), when it named the
// party's bill; nothing known otherwise.
NSDeskClass::BillFate fateOf(const QString& party, const NSDeskClass::BillFate& fate);

// The party `party` ("" for lines ordered on a table read free: they belong
// to whoever opens it) has left a table that a read finds holding `nowBill`
// ("" when it holds none). `fate` is what that read said of the bill it named.
bool hasLeft(const QString& party, const QString& nowBill, const NSDeskClass::BillFate& fate);

} // namespace PartyBill
