#pragma once
// The lines taken off tables unsent, one list per table: a line comes back
// only to the table it was taken from, never to the table made current
// after it. A server table is known by its id (it may be made current again
// as a new record); an offline table, which has no id, by its record.

#include "ModelTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class DeletedLines {
public:
    // The table's list, made empty on first use; none for no table.
    std::shared_ptr<QList<DishPtr>> of(const DeskPtr& desk);

private:
    QHash<QString, std::shared_ptr<QList<DishPtr>>> m_byId;
    std::vector<std::pair<std::weak_ptr<NSDeskClass>, std::shared_ptr<QList<DishPtr>>>> m_offline;
};
