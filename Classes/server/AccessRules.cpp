#include "AccessRules.h"

#include "NSCaipClass.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "TextUtil.h"
#include "WaiterSessions.h"

bool AccessRules::isDemoCompany(const QString& companyNumber) { return TextUtil::intValue(companyNumber) <= 1; }

bool AccessRules::isDemoConfiguration() { return isDemoCompany(NSServer::getJtNO()) && NSServer::getIp().isEmpty(); }

bool AccessRules::isAdministrator() {
    const auto user = NSServer::getNowUser();
    return user && NSServer::isAdminUser(*user);
}

bool AccessRules::mayStoreConnection() { return isAdministrator() || isDemoConfiguration(); }

AccessRules::GuestAnswer AccessRules::forGuest(WaiterAct act) {
    // The server ended the current waiter's session: the acts that ask for a
    // login ask for it again, whatever the mode.
    if (WaiterSessions::ended(NSServer::nowUserId())) {
        switch (act) {
        case WaiterAct::Send:
        case WaiterAct::Return:
        case WaiterAct::Gift:
        case WaiterAct::ChooseTable:
        case WaiterAct::Print:
        case WaiterAct::WaiterMode:
            return GuestAnswer::Login;
        default:
            break;
        }
    }
    if (NSServer::isWaiterUser()) return GuestAnswer::Allowed;
    switch (act) {
    case WaiterAct::Send:
    case WaiterAct::Return:
    case WaiterAct::Gift:
    case WaiterAct::ChooseTable:
    case WaiterAct::Print:
    case WaiterAct::WaiterMode:
        return GuestAnswer::Login;
    case WaiterAct::Weigh:
    case WaiterAct::Hasten:
    case WaiterAct::CustomDish:
        return GuestAnswer::Refused;
    }
    return GuestAnswer::Refused;
}

AccessRules::GuestAnswer AccessRules::forGuest(const NSCaipClass& dish) {
    return dish.m_bCustom ? forGuest(WaiterAct::CustomDish) : GuestAnswer::Allowed;
}
