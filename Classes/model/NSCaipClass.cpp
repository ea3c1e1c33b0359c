/*
 * Resets, copies and prices one dish record; Clear's m_iPrice of -1 counts as marked, so a cleared
 * dish given the price "0" shows 时价 until a loader sets the mark to 0.
 */
#include "NSCaipClass.h"

#include "TextUtil.h"

void NSCaipClass::Clear() {
    m_strID = m_strCXDM = m_strName = m_strFenl = m_strDanw = m_strPrice = m_strCategory = m_strZuofID =
        QStringLiteral("");
    m_iPrice = -1;
    m_iMultizuof = 1;
    m_bisSet = m_bCustom = m_bVarQty = m_bFixedSet = 0;
    m_iMustzuof = 0;
}

// Copies just the fields named here; others, such as m_strCode and m_strCost, keep the target's
// value.
void NSCaipClass::CopyCaip(const NSCaipClass& o) {
    m_bFixedSet = o.m_bFixedSet;
    m_strID = o.m_strID;
    m_strCXDM = o.m_strCXDM;
    m_strName = o.m_strName;
    m_strFenl = o.m_strFenl;
    m_strDanw = o.m_strDanw;
    m_strPrice = o.m_strPrice;
    m_strCategory = o.m_strCategory;
    m_iPrice = o.m_iPrice;
    m_iMultizuof = o.m_iMultizuof;
    m_strZuofID = o.m_strZuofID;
    m_bisSet = o.m_bisSet;
    m_bCustom = o.m_bCustom;
    m_bVarQty = o.m_bVarQty;
    m_iMustzuof = o.m_iMustzuof;
}

// The texts are compared, so "0.00" is an ordinary price.
bool NSCaipClass::isPricedWhenOrdered() const { return m_strPrice == QLatin1String("0") && m_iPrice != 0; }

QString NSCaipClass::priceText(const QString& yuan) const {
    if (isPricedWhenOrdered()) return QStringLiteral("时价");
    return TextUtil::formatArgs(QStringLiteral("%@%@/%@"), m_strPrice, yuan, m_strDanw);
}
