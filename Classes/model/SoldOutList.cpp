#include "SoldOutList.h"

#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSServer.h"

namespace {
constexpr char16_t kNoneLeft[] = u"0";
}

SoldOutList SoldOutList::of(const NSCaipDBClass* db) { return SoldOutList(db ? db->m_SellOut.get() : nullptr); }

SoldOutList SoldOutList::current() { return of(NSServer::getCaipDB().get()); }

QString SoldOutList::state(const QString& dishId) const {
    // An empty id is no dish (it would find the table's root).
    if (!m_table || dishId.isEmpty()) return {};
    const int row = m_table->FindID(dishId);
    if (row < 0 || row >= m_table->m_state.size()) return {};
    const QString& s = m_table->m_state[row];
    return s.isNull() ? QString("") : s;
}

bool SoldOutList::isSoldOut(const QString& dishId) const { return state(dishId) == kNoneLeft; }

QString SoldOutList::left(const QString& dishId) const {
    const QString s = state(dishId);
    // An entry without a count says nothing about what is left.
    return s == kNoneLeft || s.isEmpty() ? QString() : s;
}
