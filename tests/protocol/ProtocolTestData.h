#pragma once
// A small menu database and order lines for the builder and reply tests.
//   dishes: 1001 宫保鸡丁, 2001 双人套餐 (set), 2002 米饭, 3001 鲈鱼 (market
//           price), 4001 啤酒; tastes and methods: 01 辣 (method), 02 清蒸
//           (method), T3 少冰 (taste)

#include "NSCaipClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSKouwClass.h"
#include "NSServer.h"
#include "NSUserClass.h"

#include <QStringList>

namespace protodata {

inline CaipPtr dish(const char* id, const char* name, const char* price, const char* unit, int isSet = 0,
                    int marketPrice = 0) {
    auto c = std::make_shared<NSCaipClass>();
    c->Clear();
    c->m_strID = QString::fromUtf8(id);
    c->m_strName = QString::fromUtf8(name);
    c->m_strPrice = QString::fromUtf8(price);
    c->m_strDanw = QString::fromUtf8(unit);
    c->m_bisSet = isSet;
    c->m_iPrice = marketPrice;
    return c;
}

inline NSKouwClass taste(const char* id, const char* name, bool method) {
    NSKouwClass k;
    k.m_strKouwid = QString::fromUtf8(id);
    k.m_strKouw = QString::fromUtf8(name);
    k.m_bZuof = method;
    return k;
}

inline std::shared_ptr<NSCaipDBClass> installMenu() {
    auto db = std::make_shared<NSCaipDBClass>();
    db->m_CaipArray = {dish("1001", "宫保鸡丁", "28", "份"), dish("2001", "双人套餐", "88", "套", 2),
                       dish("2002", "米饭", "2", "碗"), dish("3001", "鲈鱼", "0", "条", 0, 1),
                       dish("4001", "啤酒", "12", "瓶")};
    db->m_KwzfArray = {taste("01", "辣", true), taste("02", "清蒸", true), taste("T3", "少冰", false)};
    NSServer::setCaipDB(db);
    return db;
}

inline void logIn(const char* userId) {
    auto user = std::make_shared<NSUserClass>();
    user->m_strUserID = QString::fromUtf8(userId);
    NSServer::setNowUser(user);
}

inline DeskPtr table(const char* id, const char* bill, int guests, const char* waiter = "") {
    auto d = std::make_shared<NSDeskClass>();
    d->m_strDeskID = QString::fromUtf8(id);
    d->m_strConsumeID = QString::fromUtf8(bill);
    d->m_iClientNum = guests;
    d->m_strWaiterID = QString::fromUtf8(waiter);
    return d;
}

// A line of a dish of the menu above, filled from its menu item.
inline DishPtr line(const char* dishId, float qty, int state) {
    auto d = std::make_shared<NSDishClass>();
    if (auto db = NSServer::getCaipDB()) d->CopyCaip(db->GetCaipFromID(QString::fromUtf8(dishId)));
    if (d->m_strCaipID().isEmpty()) d->setM_strCaipID(QString::fromUtf8(dishId));
    d->m_fQuantity = qty;
    d->m_iState = state;
    d->m_struid = QStringLiteral("-1");
    return d;
}

} // namespace protodata
