#include "OrderTotal.h"

#include "TextUtil.h"

float OrderTotal::lineAmount(float unitPrice, float quantity, float methodSurcharge, float extraCharge) {
    float amount = unitPrice * quantity;
    amount += methodSurcharge;
    amount += extraCharge;
    return amount;
}

float OrderTotal::lineAmount(const QString& unitPrice, float quantity, float methodSurcharge, float extraCharge) {
    return lineAmount(TextUtil::floatValue(unitPrice), quantity, methodSurcharge, extraCharge);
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
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (!l.isVoid && isDish(l)) ++s.count;
        const bool given = l.serveType == kNotChargedType;
        bool charged;
        if (l.isSet) {
            membersCount = !given && l.amount == 0.0f;
            charged = !given && !membersCount;
        } else if (l.isMember) {
            charged = !given && membersCount;
        } else {
            membersCount = false;
            charged = !given;
        }
        if (charged) {
            s.total += l.amount;
            s.charged[i] = true;
        }
    }
    return s;
}
