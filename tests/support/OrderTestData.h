#pragma once
// Tables, order lines and a signed-in user for the tests that build requests
// or read replies about orders; each test folder brings its own menu.

#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSServer.h"
#include "NSUserClass.h"

namespace testdata {

// The current user, as a login leaves it (no exchange with a server).
inline void logIn(const char* userId, const char* password = "") {
    auto user = std::make_shared<NSUserClass>();
    user->m_strUserID = QString::fromUtf8(userId);
    user->m_strPassword = QString::fromUtf8(password);
    NSServer::setNowUser(user);
}

inline DeskPtr table(const char* id, const char* bill = "", int guests = 0, const char* waiter = "") {
    auto d = std::make_shared<NSDeskClass>();
    d->m_strDeskID = QString::fromUtf8(id);
    d->m_strConsumeID = QString::fromUtf8(bill);
    d->m_iClientNum = guests;
    d->m_strWaiterID = QString::fromUtf8(waiter);
    return d;
}

// A line of a dish of the installed menu, filled from its menu item (only
// its id when the menu lacks it).
inline DishPtr line(const char* dishId, float qty, int state = NSDishClass::kStateNew) {
    auto d = std::make_shared<NSDishClass>();
    if (auto db = NSServer::getCaipDB()) d->CopyCaip(db->GetCaipFromID(QString::fromUtf8(dishId)), *NSServer::getMenuLookup());
    if (d->m_strCaipID().isEmpty()) d->setM_strCaipID(QString::fromUtf8(dishId));
    d->m_fQuantity = qty;
    d->m_iState = state;
    d->m_struid = QStringLiteral("-1");
    return d;
}

} // namespace testdata
