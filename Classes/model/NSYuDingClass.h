#pragma once
// One reservation in detail, as the reservation-info reply gives it, with the
// reserved tables and the pre-ordered dishes. Texts stay exactly as the
// server sent them; a text the reply did not carry stays null.

#include "ModelTypes.h"

#include <QList>
#include <QString>

class NSYuDingClass {
public:
    QString CompanyName;
    QString GuestName;
    QString DiningTime;
    QString YuDingTime; // when the booking was made
    int clientNum = 0;
    QString telephone;
    QString consumeid; // the reservation's bill id
    QString bz;        // remark
    QList<DeskPtr> m_DeskList;
    QList<DishPtr> m_DishList;
};
