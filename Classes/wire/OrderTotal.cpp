#include "OrderTotal.h"

Money OrderTotal::lineAmount(Money unitPrice, double quantity, Money surcharges) {
    return Money::times(unitPrice, quantity) + surcharges;
}

namespace {

// Plain lines, components, sets without component lines and dishes with
// add-on lines are dishes; set heads with component lines and add-on lines
// are not.
bool isDish(const OrderTotal::Line& l) {
    if (l.isMember) return !l.isAddOn;
    if (l.isSet) return !l.membersFollow || l.isAddOn;
    return true;
}

} // namespace

OrderTotal::Sum OrderTotal::sum(const QList<Line>& lines) {
    Sum s;
    s.charged.fill(false, lines.size());
    bool membersCount = false; // the last head is a set priced 0
    bool headGiven = false;    // the last head was given free
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (!l.isVoid && isDish(l)) ++s.count;
        const bool given = l.serveType == kNotChargedType;
        bool charged;
        if (l.isSet) {
            headGiven = given;
            membersCount = !given && l.amount.isZero();
            charged = !given && !membersCount;
        } else if (l.isMember) {
            charged = !given && !headGiven && (membersCount || l.isAddOn || l.ownPrice);
        } else {
            membersCount = headGiven = false;
            charged = !given;
        }
        if (charged) {
            s.total += l.amount;
            s.charged[i] = true;
        }
    }
    return s;
}
