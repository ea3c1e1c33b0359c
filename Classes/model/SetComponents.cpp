#include "SetComponents.h"

#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "OrderTotal.h"
#include "TextUtil.h"

bool SetComponents::needsChoice(const NSCaipClass& caip, const NSCaipDBClass* db) {
    if (!caip.m_bisSet || caip.m_bAddOn) return false;
    if (caip.m_bFixedSet) return true;
    if (!db) return false;
    for (int i = 0; i < db->bomRows(); ++i) {
        const NSCaipDBClass::BomRow row = db->bomRow(i);
        if (row.set == caip.m_strID && row.components.contains(u';')) return true;
    }
    return false;
}

bool SetComponents::comesWithDishes(const NSCaipClass& caip, const NSCaipDBClass* db) {
    if (!caip.m_bisSet || caip.m_bAddOn || !db) return false;
    for (int i = 0; i < db->bomRows(); ++i)
        if (db->bomRow(i).set == caip.m_strID) return true;
    return false;
}

bool SetComponents::chargedWhole(const NSDishClass& set) {
    return !set.m_bAddOn && TextUtil::floatValue(set.m_strPrice) > 0.0f;
}

bool SetComponents::names(const NSDishClass& set, const QString& dishId, const NSCaipDBClass* db) {
    if (!db) return true;
    bool rows = false;
    for (int i = 0; i < db->bomRows(); ++i) {
        const NSCaipDBClass::BomRow row = db->bomRow(i);
        if (row.set != set.m_strCaipID()) continue;
        rows = true;
        // One dish id, or items "id,...;" to choose from.
        const QStringList items = row.components.split(u';');
        for (const QString& item : items)
            if (item.section(u',', 0, 0).trimmed() == dishId) return true;
    }
    return !rows;
}

QString SetComponents::componentPrice(const NSDishClass& set, const NSDishClass& component,
                                      const NSCaipDBClass* db) {
    return chargedWhole(set) && names(set, component.m_strCaipID(), db) ? QStringLiteral("0")
                                                                          : component.m_strPrice;
}

QList<DishPtr> SetComponents::fromSetTable(const NSDishClass& set, const NSCaipDBClass* db) {
    QList<DishPtr> lines;
    if (!db) return lines;
    for (int i = 0; i < db->bomRows(); ++i) {
        const NSCaipDBClass::BomRow row = db->bomRow(i);
        if (row.set != set.m_strCaipID()) continue;
        // The whole component field names the dish here.
        const CaipPtr caip = db->GetCaipFromID(row.components);
        if (!caip) continue;
        auto line = std::make_shared<NSDishClass>();
        line->CopyCaip(caip);
        line->m_fQuantity = TextUtil::floatValue(row.number);
        line->m_fQuantity2 = 0.0f;
        lines << line;
    }
    return lines;
}

Money SetComponents::amountOrdered(const NSDishClass& set, const QList<DishPtr>& components, float madeFor) {
    QList<OrderTotal::Line> lines;
    OrderTotal::Line head = set.totalLine();
    head.isSet = head.membersFollow = true;
    head.isMember = false;
    lines << head;
    const double scale = madeFor != 0.0f ? double(set.m_fQuantity) / double(madeFor) : 1.0;
    for (const DishPtr& c : components) {
        if (!c) continue;
        OrderTotal::Line member = c->totalLine();
        member.isSet = member.membersFollow = false;
        member.isMember = true;
        member.amount = OrderTotal::lineAmount(Money::fromText(c->m_strPrice), double(c->m_fQuantity) * scale,
                                               c->GetAddPrice(Money()));
        lines << member;
    }
    return OrderTotal::sum(lines).total;
}
