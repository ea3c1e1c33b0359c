#pragma once
// One reservation in detail, as the reservation-info reply gives it, with the
// reserved tables and the pre-ordered dishes. Texts stay exactly as the
// server sent them; a text the reply did not carry stays null.

#include "ModelTypes.h"

#include <QByteArray>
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
    // The reservation's version as the server stamps its read ("" from a
    // server that does not): an import names it, and the server refuses one
    // of a booking edited since.
    QString version;
    // The reply it was read from: an import keeps it, so its retries send
    // and land exactly what its first try did.
    QByteArray reply;
};
