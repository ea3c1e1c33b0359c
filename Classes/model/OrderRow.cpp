/*
 * Turns a dish line into the forms that the matching and pricing rules read. Both sides of a match
 * start from the same shared fields; the pending side and the sent side then add their own,
 * leaving unset what their row does not tell. Whether a pending line states a price or a surcharge
 * is decided in one place for both rules.
 */
#include "OrderRow.h"

#include "NSDishClass.h"
#include "OrderTotal.h"

namespace {

// What a pending line's row and a sent line's reply row both say alike.
LineMatch::Line rowFields(const NSDishClass& d) {
    LineMatch::Line l;
    l.dishId = d.m_strCaipID();
    l.isSet = d.m_bisSet;
    l.isMember = d.m_bisExp;
    l.isAddOn = d.m_bAddOn;
    l.qty = d.m_fQuantity;
    l.qty2 = d.m_fQuantity2 > 0.0f ? d.m_fQuantity2 : 0.0f;
    l.tastes = d.GetKouwIDString();
    // An empty unit is the dish's own: the server fills it in.
    if (!d.m_strUnits.isEmpty()) l.unit = d.m_strUnits;
    l.remark = d.m_strRemark;
    return l;
}

} // namespace

bool OrderRow::namesOwnPrice(const NSDishClass& line) {
    const bool portion = line.m_strUnits == u"中" || line.m_strUnits == u"大";
    // An m_iPrice of -1 (not set) does not count as a market price.
    return line.m_iPrice > 0 || portion || line.m_bisExp;
}

bool OrderRow::carriesSurcharge(const NSDishClass& line) {
    return !line.m_fPrice2.isZero() || !line.m_fPrice3.isZero();
}

MenuLine::Line OrderRow::forRule(const NSDishClass& d, MenuLine::Kind kind) {
    MenuLine::Line l;
    l.dishId = d.m_strCaipID();
    l.kind = kind;
    l.qty = d.m_fQuantity;
    l.weighed = d.m_iVarQty != 0;
    l.unit = d.m_strUnits;
    // The kind counts as well as the flags: a line passed as a member keeps its price text even
    // while m_bisExp is unset.
    l.price = namesOwnPrice(d) || MenuLine::isMember(kind) ? d.m_strPrice : QStringLiteral("-1");
    l.tastes = d.m_KouwArray;
    const QStringList ids = d.m_strZuofID.split(u',');
    const QStringList counts = d.m_strZuofShul.split(u',');
    // Ids and counts pair by position, so "A,,B" with "2,,3" gives A 2 and B 3. A repeated id
    // keeps its first count.
    for (qsizetype k = 0; k < ids.size(); ++k)
        if (!ids[k].isEmpty() && !l.counts.contains(ids[k])) l.counts.insert(ids[k], counts.value(k));
    l.surcharge = carriesSurcharge(d) ? d.GetAddPrice(Money()) : Money();
    return l;
}

LineMatch::Line OrderRow::ordered(const NSDishClass& d, const DishMenuLookup& menu) {
    LineMatch::Line l = rowFields(d);
    l.varQty = d.m_iVarQty != 0;
    l.serveType = d.m_iType;
    l.tasteText = d.GetKouwShulString(menu);
    l.surcharge = carriesSurcharge(d) ? d.GetAddPrice(Money()).toDouble() : 0.0;
    if (namesOwnPrice(d)) l.price = d.m_strPrice;
    return l;
}

LineMatch::Line OrderRow::held(const NSDishClass& d) {
    LineMatch::Line l = rowFields(d);
    if (d.m_iVarQty != 0) l.varQty = true;
    if (d.m_iType != OrderTotal::kNotChargedType) l.serveType = d.m_iType;
    l.surcharge = d.GetAddPrice(Money()).toDouble();
    if (!d.m_strPrice.isEmpty()) l.price = d.m_strPrice;
    return l;
}
