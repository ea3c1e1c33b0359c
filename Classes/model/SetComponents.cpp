#include "SetComponents.h"

#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "TextUtil.h"

bool SetComponents::needsChoice(const NSCaipClass& caip, const NSCaipDBClass* db) {
    if (!caip.m_bisSet || caip.m_bAddOn) return false;
    if (caip.m_bFixedSet) return true;
    if (!db || !db->m_Bom) return false;
    const NSATreeClass& bom = *db->m_Bom;
    for (int i = 0; i < bom.m_length && i < bom.m_str1.size() && i < bom.m_str2.size(); ++i)
        if (bom.m_str1[i] == caip.m_strID && bom.m_str2[i].contains(u';')) return true;
    return false;
}

bool SetComponents::chargedWhole(const NSDishClass& set) {
    return !set.m_bAddOn && TextUtil::floatValue(set.m_strPrice) > 0.0f;
}

QString SetComponents::componentPrice(const NSDishClass& set, const QString& price) {
    return chargedWhole(set) ? QStringLiteral("0") : price;
}

QList<DishPtr> SetComponents::fromSetTable(const NSDishClass& set, const NSCaipDBClass* db) {
    QList<DishPtr> lines;
    if (!db || !db->m_Bom) return lines;
    const NSATreeClass& bom = *db->m_Bom;
    for (int row = 0; row < bom.m_length && row < bom.m_str1.size(); ++row) {
        if (bom.m_str1[row] != set.m_strCaipID()) continue;
        // The whole component field names the dish here.
        const CaipPtr caip = db->GetCaipFromID(bom.m_str2.value(row));
        if (!caip) continue;
        auto line = std::make_shared<NSDishClass>();
        line->CopyCaip(caip);
        line->m_fQuantity = TextUtil::floatValue(bom.m_name.value(row));
        line->m_fQuantity2 = 0.0f;
        lines << line;
    }
    return lines;
}
