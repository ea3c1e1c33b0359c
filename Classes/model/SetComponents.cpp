/*
 * Works out for the tablet which sets are composed, which dishes they hold and what these cost, by
 * passing lines and menu entries to MenuLine's rules through a CaipMenuView. componentPrice rests
 * on chargedWhole and names, and TableOrder writes its answer into each component it joins to a
 * set. fromSetTable makes new lines counted for one set, while amountOrdered prices a head with
 * its components without changing any of them.
 */
#include "SetComponents.h"

#include "CaipMenuView.h"
#include "DishMenuLookup.h"
#include "MenuLine.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "OrderTotal.h"
#include "TextUtil.h"

bool SetComponents::needsChoice(const NSCaipClass& caip, const NSCaipDBClass* db) {
    if (!caip.m_bisSet || caip.m_bAddOn) return false;
    // A fixed set answers before the database is looked at, so it needs its panel even when db is
    // null; any other set then answers false.
    if (caip.m_bFixedSet) return true;
    return db && MenuLine::composedOnPanel(CaipMenuView(*db), CaipMenuView::of(caip));
}

bool SetComponents::comesWithDishes(const NSCaipClass& caip, const NSCaipDBClass* db) {
    return db && MenuLine::comesWithDishes(CaipMenuView(*db), CaipMenuView::of(caip));
}

bool SetComponents::chargedWhole(const NSDishClass& set) {
    return MenuLine::chargedWhole(set.m_bAddOn ? MenuLine::Kind::AddOnHead : MenuLine::Kind::Set, set.m_strPrice);
}

bool SetComponents::names(const NSDishClass& set, const QString& dishId, const NSCaipDBClass* db) {
    if (!db) return true;
    return MenuLine::names(CaipMenuView(*db), set.m_strCaipID(), dishId);
}

QString SetComponents::componentPrice(const NSDishClass& set, const NSDishClass& component,
                                      const NSCaipDBClass* db) {
    // In a set priced 88, a named dish with a price of 12 costs "0"; in a set priced 0 it stays at
    // 12.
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
        line->CopyCaip(caip, *DishMenuLookup::over(db));
        line->m_fQuantity = TextUtil::floatValue(row.number);
        line->m_fQuantity2 = 0.0f;
        lines << line;
    }
    return lines;
}

Money SetComponents::amountOrdered(const NSDishClass& set, const QList<DishPtr>& components, float madeFor) {
    QList<OrderTotal::Line> lines;
    OrderTotal::Line head = set.totalLine();
    // The flags are forced, so the sum reads these lines as one group whatever flags they carry so
    // far.
    head.isSet = head.membersFollow = true;
    head.isMember = false;
    lines << head;
    // Components standing at 4 for 2 sets, with the set now at 3, get the scale 1.5 and count as
    // 6. A madeFor of 0 cannot divide, so it leaves them unscaled.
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
