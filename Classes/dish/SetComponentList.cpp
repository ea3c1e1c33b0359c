/*
 * Keeps display rows in step with the component lines of a set line. load() expands the set and
 * ends in refresh(), which rebuilds the rows from the set's own list, while add() and remove()
 * change both lists together. When the set's list is changed elsewhere, refresh() has to run
 * before rows(), caips() and totals() agree with it, as they read only m_rows.
 */
#include "SetComponentList.h"

#include "NSCaipDBClass.h"
#include "NSDishClass.h"
#include "NSServer.h"
#include "TableOrder.h"

SetComponentList::SetComponentList(DishPtr set)
    : m_set(set ? std::move(set) : std::make_shared<NSDishClass>()) {}

void SetComponentList::load(const NSCaipDBClass* db) {
    if (!m_set->m_bisExp) m_rows.clear();
    TableOrder::expandSet(*m_set, db);
    refresh(db);
}

void SetComponentList::refresh(const NSCaipDBClass* db) {
    QList<Row> rows;
    for (const DishPtr& line : std::as_const(m_set->m_ExDishs)) {
        if (!line) continue;
        CaipPtr caip;
        // Kept apart from caip because a known row may hold a null item, and such a row is not
        // looked up again.
        bool seen = false;
        for (const Row& r : std::as_const(m_rows)) {
            // Rows match by line pointer, not dish id, so two lines of one dish each keep their
            // own item.
            if (r.line == line) {
                caip = r.caip;
                seen = true;
                break;
            }
        }
        // A dish of another menu (the sold-out list's, a set's) shows as that menu has it.
        if (!seen && db) caip = db->GetCaipFromAnyMenu(line->m_strCaipID());
        rows << Row{line, caip};
    }
    m_rows = rows;
}

QList<CaipPtr> SetComponentList::caips() const {
    QList<CaipPtr> list;
    for (const Row& r : m_rows) list << r.caip;
    return list;
}

void SetComponentList::add(const DishPtr& line, const CaipPtr& caip) {
    if (!line) return;
    TableOrder::asComponentOf(*m_set, *line, NSServer::getCaipDB().get());
    m_set->m_ExDishs << line;
    m_rows << Row{line, caip};
}

bool SetComponentList::remove(int index) {
    if (index < 0 || index >= m_rows.size()) return false;
    const DishPtr line = m_rows.takeAt(index).line;
    m_set->m_ExDishs.removeOne(line);
    return true;
}

SetComponentList::Totals SetComponentList::totals() const {
    // Summed as the bill sums the set: the set's own price, or its dishes'
    // prices for a set priced 0.
    QList<OrderTotal::Line> lines;
    // The head goes in first, with its members after it as membersFollow announces.
    OrderTotal::Line head = m_set->totalLine();
    head.isSet = head.membersFollow = true;
    lines << head;
    Totals t;
    for (const Row& r : m_rows) {
        OrderTotal::Line member = r.line->totalLine();
        member.isSet = false;
        member.isMember = true;
        lines << member;
        ++t.count;
    }
    t.money = OrderTotal::sum(lines).total;
    return t;
}
