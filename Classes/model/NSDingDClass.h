#pragma once
// One entry of the reservation list offered for choosing a reservation.
// Texts stay exactly as the server sent them; an attribute the reply did not
// carry leaves its field null (an entry without an amount has none, not "0").

#include <QString>

class NSDingDClass {
public:
    QString m_strOrderid;    // asks for the reservation's details
    QString m_strTogoName;   // booking company
    QString m_strOrderTime;  // when the booking was made
    QString m_strTotalPrice; // booked amount
    int m_iState = 0;
    QString m_strSendmoney;
    QString m_strPackagefree;
    int m_iOrderType = 0;
    QString m_strMode;
    QString m_strPayMode;
    QString m_strPayTime;
    QString m_strPayState;
    QString m_strTogoId;
    QString m_strSendTime; // time of the meal
    QString m_strRemark;
    QString m_strEatNum; // guests
    QString m_strUserName;
    QString m_strUserTel;
    QString m_strAddress;
    int m_iTogoType = 0;
};
