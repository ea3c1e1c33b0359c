#include "OfflineMove.h"

#include "NSDeskClass.h"
#include "NSServer.h"
#include "TableOrder.h"

void OfflineMove::run(const DeskPtr& offline, const DeskPtr& table) {
    if (!offline || !table) return;
    QList<DishPtr> none;
    TableOrder(*offline, none).moveTo(*table);
    NSServer::getOutDesk()->removeAll(offline);
    NSServer::saveTogether({table}, true);
}
