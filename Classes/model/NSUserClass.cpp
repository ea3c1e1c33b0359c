#include "NSUserClass.h"

#include "TextUtil.h"

NSUserClass NSUserClass::initWithUser(const NSUserClass& o) {
    NSUserClass u;
    u.m_iDishCount = o.m_iDishCount;
    u.m_strUserID = o.m_strUserID;
    u.m_strPassword = o.m_strPassword;
    u.m_strUserName = o.m_strUserName;
    u.m_strUserDesc = o.m_strUserDesc;
    u.m_strCaipuID = o.m_strCaipuID;
    return u;
}

QString NSUserClass::GetDishCount() {
    if (m_iDishCount < 0) return QString::number(m_iDishCount);
    return QString::number(m_iDishCount++);
}

void NSUserClass::CheckDishUid(const QString& uid) {
    const int v = TextUtil::intValue(uid);
    if (v >= m_iDishCount) m_iDishCount = v + 1;
}
