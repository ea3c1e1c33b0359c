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

namespace {

// The acts a guest may ask for after a waiter's login.
bool asksForLogin(AccessRules::WaiterAct act) {
    switch (act) {
    case AccessRules::WaiterAct::Send:
    case AccessRules::WaiterAct::Return:
    case AccessRules::WaiterAct::Gift:
    case AccessRules::WaiterAct::ChooseTable:
    case AccessRules::WaiterAct::Print:
    case AccessRules::WaiterAct::WaiterMode:
        return true;
    case AccessRules::WaiterAct::Weigh:
    case AccessRules::WaiterAct::Hasten:
    case AccessRules::WaiterAct::CustomDish:
        return false;
    }
    return false;
}

} // namespace

AccessRules::GuestAnswer AccessRules::forGuest(WaiterAct act) {
    // The server ended the current waiter's session: the acts that ask for a
    // login ask for it again, whatever the mode.
    if (WaiterSessions::ended(NSServer::nowUserId()) && asksForLogin(act)) return GuestAnswer::Login;
    if (NSServer::isWaiterUser()) return GuestAnswer::Allowed;
    return asksForLogin(act) ? GuestAnswer::Login : GuestAnswer::Refused;
}

AccessRules::GuestAnswer AccessRules::forGuest(const NSCaipClass& dish) {
    return dish.m_bCustom ? forGuest(WaiterAct::CustomDish) : GuestAnswer::Allowed;
}
