#pragma once
// A taste or, when m_bZuof is set, a cooking method.

#include <QString>

class NSKouwClass {
public:
    QString m_strKouw;
    QString m_strKouwid;
    QString m_strCtparentid;
    bool m_bZuof = false;
};
