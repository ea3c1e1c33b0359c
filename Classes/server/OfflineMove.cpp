#include "OfflineMove.h"

#include "NSDeskClass.h"
#include "NSServer.h"
#include "TableOrder.h"

bool OfflineMove::run(const DeskPtr& offline, const DeskPtr& table) {
    if (!offline || !table) return false;
    const QList<DishPtr> own = table->m_DishList, moved = offline->m_DishList;
    const std::shared_ptr<QList<DeskPtr>> outs = NSServer::getOutDesk();
    const qsizetype at = outs->indexOf(offline);
    QList<DishPtr> none;
    TableOrder(*offline, none).moveTo(*table);
    outs->removeAll(offline);
    if (NSServer::saveTogether(NSServer::filesOf({table}, true))) return true;
    // Back as they were, and written so: a save cut short may have written
    // one of the files, or left a note that would finish the move later.
    table->m_DishList = own;
    table->RenumberParentPos();
    offline->m_DishList = moved;
    if (at >= 0) outs->insert(at, offline);
    NSServer::saveTogether(NSServer::filesOf({table}, true));
    return false;
}
