#include "DeletedLines.h"

#include "NSDeskClass.h"

#include <algorithm>

std::shared_ptr<QList<DishPtr>> DeletedLines::of(const DeskPtr& desk) {
    if (!desk) return std::make_shared<QList<DishPtr>>();
    if (!desk->m_strDeskID.isEmpty()) {
        auto& list = m_byId[desk->m_strDeskID];
        if (!list) list = std::make_shared<QList<DishPtr>>();
        return list;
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
