#include "AccessRules.h"

#include "NSServer.h"
#include "NSUserClass.h"
#include "TextUtil.h"

bool AccessRules::isDemoCompany(const QString& companyNumber) { return TextUtil::intValue(companyNumber) <= 1; }

bool AccessRules::isDemoConfiguration() { return isDemoCompany(NSServer::getJtNO()) && NSServer::getIp().isEmpty(); }

bool AccessRules::isAdministrator() {
    const auto user = NSServer::getNowUser();
    return user && NSServer::isAdminUser(*user);
}

bool AccessRules::mayStoreConnection() { return isAdministrator() || isDemoConfiguration(); }
