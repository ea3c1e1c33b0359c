#pragma once
// A list or tree held in parallel columns; node 0 is the root. Nodes are only
// appended, so an index stays valid until the whole table is emptied. Owners
// read and replace single entries of the columns directly.

#include <QList>
#include <QString>
#include <QStringList>

class NSATreeClass {
public:
    NSATreeClass(); // holds only the root

    int m_length = 1;
    int m_iPos = 1;
    int m_iPosParent = 0;
    QList<int> m_uint;
    QList<int> m_pid;
    QStringList m_code;
    QStringList m_name;
    QStringList m_state;
    QStringList m_str1;
    QStringList m_str2;
    QList<int> m_int2;

    bool RemoveAll();
    int AddChild(int parent, const QString& code, const QString& name, const QString& state);
    int AddItem(const QString& code, const QString& name, const QString& state);
    int AddChild(const QString& code, const QString& name, const QString& state);
    bool GotoParent();
    int FindID(const QString& code) const;
    QString GetIDFromName(const QString& name) const;
    QString GetNameFromID(const QString& code) const;
    int GetChildNumber(int index) const;
    void ClearAllCheck();
    bool copy(const NSATreeClass& other);

    // The accessor under the column's name.
    int length() const { return m_length; }
};
