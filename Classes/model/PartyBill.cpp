#include "PartyBill.h"

namespace PartyBill {

NSDeskClass::BillFate fateOf(const QString& party, const NSDeskClass::BillFate& fate) {
    return !party.isEmpty() && fate.named == party ? fate : NSDeskClass::BillFate{};
}

bool hasLeft(const QString& party, const QString& nowBill, const NSDeskClass::BillFate& fate) {
    if (party.isEmpty() || party == nowBill) return false;
    // Its bill was joined into the one the table holds now: it is still here.
    const NSDeskClass::BillFate known = fateOf(party, fate);
    return !(known.state == NSDeskClass::BillFate::Open && !nowBill.isEmpty() && known.bill == nowBill);
}

} // namespace PartyBill
