// The current table, the current user and the working lists.

#include "DeletedLines.h"
#include "NSDeskClass.h"
#include "NSLangueManager.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "PartyLines.h"
#include "TableOrder.h"

// Does not return null: the first offline table becomes current, or a new one that is also put on
// the list. A listed table with an id gets its saved lines through setNowDesk.
DeskPtr NSServer::getNowDesk() {
    if (s.nowDesk) return s.nowDesk;
    auto list = getOutDesk();
    if (!list->isEmpty() && list->first()) {
        setNowDesk(list->first());
    } else {
        auto desk = std::make_shared<NSDeskClass>();
        setNowDesk(desk);
        list->append(desk);
    }
    return s.nowDesk;
}

void NSServer::setNowDesk(DeskPtr desk) {
    // Making the current table current again must not merge its saved lines
    // a second time: they would be shown, and later sent, twice.
    if (desk && desk == s.nowDesk) return;
    // Assigned before the load because loadNowDesk asks getNowDesk for the table. A table with an
    // empty id has no order file of its own, so nothing is read for it.
    s.nowDesk = std::move(desk);
    if (s.nowDesk && !s.nowDesk->m_strDeskID.isEmpty()) loadNowDesk();
}

// Unlike setNowDesk, this does not read the table's order file again; the table keeps the lines it
// holds and only PartyLines::takeSaved runs on it.
void NSServer::restoreNowDesk(DeskPtr desk) {
    s.nowDesk = std::move(desk);
    if (s.nowDesk) PartyLines::takeSaved(*s.nowDesk);
}

std::shared_ptr<NSUserClass> NSServer::getNowUser() {
    if (!s.user) s.user = std::make_shared<NSUserClass>();
    return s.user;
}

void NSServer::setNowUser(std::shared_ptr<NSUserClass> user) { s.user = std::move(user); }

std::shared_ptr<QList<DeskPtr>> NSServer::getOutDesk() {
    if (!s.deskArray) s.deskArray = std::make_shared<QList<DeskPtr>>();
    return s.deskArray;
}

void NSServer::setOutDesk(std::shared_ptr<QList<DeskPtr>> list) { s.deskArray = std::move(list); }

// Deleted lines alone make a table count as used. Null answers false, so callers test for it
// themselves.
bool NSServer::isEmptyOutDesk(const DeskPtr& desk) {
    return desk && desk->m_strDeskID.isEmpty() && desk->m_DishList.isEmpty() && desk->m_iClientNum == 0 &&
           desk->m_strZTBZ.isEmpty() && getRubbishs(desk)->isEmpty();
}

QList<DeskPtr> NSServer::offeredOutDesks() {
    QList<DeskPtr> offered;
    for (const DeskPtr& d : *getOutDesk())
        if (d && !isEmptyOutDesk(d)) offered << d;
    return offered;
}

DeskPtr NSServer::startOutDesk() {
    const auto list = getOutDesk();
    // Blank records go first, so starting twice without ordering leaves one blank table, not two.
    list->removeIf([](const DeskPtr& d) { return !d || isEmptyOutDesk(d); });
    auto desk = std::make_shared<NSDeskClass>();
    setNowDesk(desk);
    list->append(desk);
    return desk;
}

std::shared_ptr<QList<DishPtr>> NSServer::getRubbishs() { return getRubbishs(getNowDesk()); }

std::shared_ptr<QList<DishPtr>> NSServer::getRubbishs(const DeskPtr& desk) {
    if (!s.rubbishs) s.rubbishs = std::make_shared<DeletedLines>();
    return s.rubbishs->of(desk);
}

void NSServer::endRubbishs(const DeskPtr& desk) {
    if (s.rubbishs) s.rubbishs->end(desk);
}

void NSServer::swapRubbishs(const QString& deskId, const QString& otherId) {
    if (s.rubbishs) s.rubbishs->swap(deskId, otherId);
}

// Both arguments go through getNowDesk, so the deleted lines belong to the same table whichever is
// evaluated first.
TableOrder NSServer::nowOrder() {
    return TableOrder(getNowDesk(), getRubbishs());
}

std::shared_ptr<QList<DishPtr>> NSServer::getCaipCopys() {
    if (!s.caipCopys) s.caipCopys = std::make_shared<QList<DishPtr>>();
    return s.caipCopys;
}
