#pragma once
// A dish category. A top-level category names itself as its parent.

#include <QString>

class NSCplbClass {
public:
    QString m_strUid;
    QString m_strCtname;
    QString m_strCtparentid;
    QString m_strCtorder; // kept; categories keep file order

    void Clear() { m_strUid = m_strCtname = m_strCtparentid = m_strCtorder = QStringLiteral(""); }
};
