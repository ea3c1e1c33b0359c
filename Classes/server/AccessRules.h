#pragma once
// Who may do what on this tablet. Every screen that opens something without
// a login, or stores a setting for whoever is current, asks here, so that the
// home screen's settings gate, the root's login, the settings screen and the
// connection all agree on which tablet is a demo one.

#include <QString>

class AccessRules {
public:
    // A company number of a demo tablet: its leading number is at most 1, as
    // numbers in texts read everywhere ("", "0", "1" are demo; "12A" and
    // "5.0" are not).
    static bool isDemoCompany(const QString& companyNumber);
    // The demo configuration: the company number (NSServer::getJtNO) is a
    // demo one and no primary server address is set. Its requests go to the
    // built-in server host and its settings open without a login.
    static bool isDemoConfiguration();
    // The current user is the local administrator.
    static bool isAdministrator();
    // The connection settings (addresses, time-out, switches) are stored by
    // the administrator, and by anyone in the demo configuration.
    static bool mayStoreConnection();
};
