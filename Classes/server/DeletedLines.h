#pragma once
// The lines taken off tables unsent, one list per party: a line comes back
// only to the party it was taken from, never to the next one at the table
// nor to another table. A server table's party is the bill the tablet read
// there (m_strLinesBill, never a reserved table's reservation): a list lasts
// while the table keeps the bill it was made under (a table opened after
// ordering, a reserved one too, takes its list along), moves with the party
// to another table (swap()) and ends when the table is cleared (end()) or
// shows another bill. An offline table, which has no id, is known by its
// record.

#include "ModelTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class DeletedLines {
public:
    // The party's list, made empty on first use; none for no table.
    std::shared_ptr<QList<DishPtr>> of(const DeskPtr& desk);
    // The party at the table has left.
    void end(const DeskPtr& desk);
    // The parties of two server tables change places, as a table change
    // swaps their unsent lines.
    void swap(const QString& deskId, const QString& otherId);

private:
    struct Party {
        QString bill;
        std::shared_ptr<QList<DishPtr>> lines;
    };
    QHash<QString, Party> m_byId;
    std::vector<std::pair<std::weak_ptr<NSDeskClass>, std::shared_ptr<QList<DishPtr>>>> m_offline;
};
