#pragma once
// The user working on the terminal, with the running counter that numbers the
// order lines the user sends.

#include <QString>

class NSUserClass {
public:
    NSUserClass() = default; // counter -1: the server has not told the count yet
    // initWithUser: carries the counter and identity over to a new login.
    static NSUserClass initWithUser(const NSUserClass& other);

    int m_iDishCount = -1;
    QString m_strUserID;
    QString m_strPassword;
    QString m_strUserName;
    QString m_strUserDesc;
    QString m_strCaipuID;
    QString m_strLostDishList;

    // The next line number: "-1" while the count is unknown, else the counter, which then grows by one.
    QString GetDishCount();
    // Raises the counter past a line uid already in use.
    void CheckDishUid(const QString& uid);
};
