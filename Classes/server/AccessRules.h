#pragma once
// Who may do what on this tablet. Every screen that opens something without
// a login, or stores a setting for whoever is current, asks here, so that the
// home screen's settings gate, the root's login, the settings screen and the
// connection all agree on which tablet is a demo one; and every screen that
// a guest uses asks here what a guest may do alone.

#include <QString>

class NSCaipClass;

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

    // What only a waiter does. Outside waiter mode (a guest at a preset
    // table) each is either asked for a waiter's login first or refused.
    enum class WaiterAct {
        Send,        // the order list's send
        Return,      // a sent line taken back
        Gift,        // a sent line given free
        ChooseTable, // the table dialog
        Print,       // the bill
        WaiterMode,  // entering waiter mode
        Weigh,       // a weighed quantity
        Hasten,      // a kitchen notice
        CustomDish,  // a dish typed in when ordering (name and price)
    };
    enum class GuestAnswer {
        Allowed, // waiter mode: go on
        Login,   // a waiter logs in first, then the act goes on
        Refused, // a notice; nothing happens
    };
    static GuestAnswer forGuest(WaiterAct act);
    // A custom dish is ordered by a waiter only: the answer for `dish`
    // (Allowed for any other dish).
    static GuestAnswer forGuest(const NSCaipClass& dish);
};
