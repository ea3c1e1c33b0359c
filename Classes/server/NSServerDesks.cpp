// The current table, the current user and the working lists.

#include "DeletedLines.h"
#include "NSDeskClass.h"
#include "NSLangueManager.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "TableOrder.h"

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
    s.nowDesk = std::move(desk);
    if (s.nowDesk && !s.nowDesk->m_strDeskID.isEmpty()) loadNowDesk();
}

void NSServer::restoreNowDesk(DeskPtr desk) { s.nowDesk = std::move(desk); }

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

std::shared_ptr<QList<DishPtr>> NSServer::getRubbishs() { return getRubbishs(getNowDesk()); }

std::shared_ptr<QList<DishPtr>> NSServer::getRubbishs(const DeskPtr& desk) {
    if (!s.rubbishs) s.rubbishs = std::make_shared<DeletedLines>();
    return s.rubbishs->of(desk);
}

void NSServer::endRubbishs(const DeskPtr& desk) {
    if (s.rubbishs) s.rubbishs->end(desk);
}

TableOrder NSServer::nowOrder() {
    return TableOrder(getNowDesk(), getRubbishs());
}

std::shared_ptr<QList<DishPtr>> NSServer::getCaipCopys() {
    if (!s.caipCopys) s.caipCopys = std::make_shared<QList<DishPtr>>();
    return s.caipCopys;
}
