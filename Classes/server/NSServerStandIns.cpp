// Stand-ins for the terminal state's current table, current user, table map
// and settings file, so the protocol builds before that work is merged.
// Dropped when it lands.

#include "NSATreeClass.h"
#include "NSDeskClass.h"
#include "NSServer.h"
#include "NSUserClass.h"

DeskPtr NSServer::getNowDesk() {
    if (!s.nowDesk) s.nowDesk = std::make_shared<NSDeskClass>();
    return s.nowDesk;
}

std::shared_ptr<NSUserClass> NSServer::getNowUser() {
    if (!s.user) s.user = std::make_shared<NSUserClass>();
    return s.user;
}

void NSServer::setNowUser(std::shared_ptr<NSUserClass> user) { s.user = std::move(user); }

void NSServer::loadDesks(const std::optional<QString>&, bool) {
    if (!s.desks) s.desks = std::make_shared<NSATreeClass>();
}

void NSServer::writeINI() {}
