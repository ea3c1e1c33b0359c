/*
 * Answers the order-line rule's questions from the menu database, copying its records into plain
 * MenuView values. A dish found by id or by name goes through the same conversion, of(), while
 * units, tastes and set groups are found by walking the database's rows on each call. Nothing is
 * cached here.
 */
#include "CaipMenuView.h"

#include "NSCaipDBClass.h"
#include "TextUtil.h"

#include <algorithm>

MenuView::Dish CaipMenuView::of(const NSCaipClass& c) {
    Dish d;
    d.id = TextUtil::nonNull(c.m_strID);
    d.name = TextUtil::nonNull(c.m_strName);
    d.unit = TextUtil::nonNull(c.m_strDanw);
    d.price = TextUtil::nonNull(c.m_strPrice);
    d.methodIds = TextUtil::nonNull(c.m_strZuofID);
    d.methodPrices = TextUtil::nonNull(c.m_strZfjiag);
    d.set = c.m_bisSet != 0;
    d.fixedSet = c.m_bFixedSet != 0;
    d.addOns = c.m_bAddOn != 0;
    d.weighed = c.m_bVarQty != 0;
    d.mustMethod = c.m_iMustzuof != 0;
    // Only the value 1 counts, where the flags around it accept any non-zero value.
    d.marketPrice = c.m_iPrice == 1;
    d.typedIn = c.m_bCustom != 0;
    return d;
}

std::optional<MenuView::Dish> CaipMenuView::dish(const QString& id) const {
    const CaipPtr c = m_db.GetCaipFromAnyMenu(id);
    if (!c) return std::nullopt;
    return of(*c);
}

std::optional<MenuView::Dish> CaipMenuView::dishNamed(const QString& name) const {
    const CaipPtr c = m_db.GetCaipFromName(name);
    // An empty name gives no dish, whatever the lookup returned for it.
    if (!c || name.isEmpty()) return std::nullopt;
    return of(*c);
}

QList<MenuView::Unit> CaipMenuView::extraUnits(const QString& dishId) const {
    QList<Unit> out;
    const NSATreeClass* units = m_db.m_Units.get();
    if (!units) return out;
    // The columns are separate lists, so the shortest bounds the walk and no index runs past an
    // end. Row 0 is never read: with three rows, only 1 and 2 are compared.
    const qsizetype rows =
        std::min({qsizetype(units->m_length), units->m_code.size(), units->m_name.size(), units->m_state.size()});
    for (qsizetype i = 1; i < rows; ++i)
        if (units->m_code[i] == dishId)
            out << Unit{TextUtil::nonNull(units->m_name[i]), TextUtil::nonNull(units->m_state[i])};
    return out;
}

std::optional<MenuView::Entry> CaipMenuView::entry(const QString& id) const {
    // The first entry with the id wins; later duplicates are not reached.
    for (const NSKouwClass& k : m_db.m_KwzfArray)
        if (k.m_strKouwid == id) return Entry{k.m_strKouw, k.m_bZuof};
    return std::nullopt;
}

QList<MenuView::Group> CaipMenuView::groups(const QString& setId) const {
    QList<Group> out;
    for (int i = 0; i < m_db.bomRows(); ++i) {
        const NSCaipDBClass::BomRow row = m_db.bomRow(i);
        if (row.set == setId) out << Group{row.components, row.number};
    }
    return out;
}
