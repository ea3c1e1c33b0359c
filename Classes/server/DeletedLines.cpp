#include "DeletedLines.h"

#include "NSDeskClass.h"

#include <algorithm>

std::shared_ptr<QList<DishPtr>> DeletedLines::of(const DeskPtr& desk) {
    if (!desk) return std::make_shared<QList<DishPtr>>();
    if (!desk->m_strDeskID.isEmpty()) {
        Party& party = m_byId[desk->m_strDeskID];
        // The bill read there: none while the table reads free or reserved.
        const QString& bill = desk->m_strLinesBill;
        // Another bill is another party; a bill opened after the first order is the same one.
        if (!party.lines || (party.bill != bill && !party.bill.isEmpty()))
            party.lines = std::make_shared<QList<DishPtr>>();
        party.bill = bill;
        return party.lines;
    }
    // An offline table that is gone takes its list along.
    std::erase_if(m_offline, [](const auto& entry) { return entry.first.expired(); });
    const auto found = std::find_if(m_offline.begin(), m_offline.end(),
                                    [&](const auto& entry) { return entry.first.lock() == desk; });
    if (found != m_offline.end()) return found->second;
    auto list = std::make_shared<QList<DishPtr>>();
    m_offline.emplace_back(desk, list);
    return list;
}

void DeletedLines::end(const DeskPtr& desk) {
    if (!desk) return;
    if (!desk->m_strDeskID.isEmpty()) {
        m_byId.remove(desk->m_strDeskID);
        return;
    }
    std::erase_if(m_offline,
                  [&](const auto& entry) { return entry.first.expired() || entry.first.lock() == desk; });
}

void DeletedLines::swap(const QString& deskId, const QString& otherId) {
    Party a = m_byId.take(deskId), b = m_byId.take(otherId);
    if (a.lines) m_byId.insert(otherId, a);
    if (b.lines) m_byId.insert(deskId, b);
}
