#include "NSUserClass.h"

#include "TextUtil.h"

#include <climits>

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
    const int n = m_iDishCount;
    // At the top of the range the counter stays put: wrapping to a negative
    // count would stop numbering lines altogether.
    if (m_iDishCount < INT_MAX) ++m_iDishCount;
    return QString::number(n);
}

void NSUserClass::CheckDishUid(const QString& uid) {
    // Uids come from the server and from stored files: a huge one must not overflow.
    const int v = TextUtil::intValue(uid);
    if (v >= m_iDishCount) m_iDishCount = v < INT_MAX ? v + 1 : INT_MAX;
}
