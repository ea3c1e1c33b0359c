/*
 * Keeps a tree as rows spread over parallel columns, each row naming its parent by index. Appends
 * end in the four-argument AddChild, which leaves a cursor on the new row: m_iPos is that row and
 * m_iPosParent its parent, so AddItem adds a sibling and the shorter AddChild goes one level down.
 * Lookups scan from row 0 and the first match wins.
 */
#include "NSATreeClass.h"

NSATreeClass::NSATreeClass() { RemoveAll(); }

bool NSATreeClass::RemoveAll() {
    m_uint = {0};
    m_pid = {0};
    m_code = {QString()};
    m_name = {QString()};
    m_state = {QString()};
    m_str1 = {QString()};
    m_str2 = {QString()};
    m_int2 = {0};
    m_length = 1;
    // With only the root there, 1 is the index the next row will get, so the first append has to
    // be AddItem or name its parent.
    m_iPos = 1;
    m_iPosParent = 0;
    return true;
}

int NSATreeClass::AddChild(int parent, const QString& code, const QString& name, const QString& state) {
    m_uint.append(0);
    m_pid.append(parent);
    m_code.append(code);
    m_name.append(name);
    m_state.append(state);
    m_str1.append(QString());
    m_str2.append(QString());
    m_int2.append(0);
    m_iPos = m_length;
    m_iPosParent = parent;
    ++m_length;
    return m_iPos;
}

int NSATreeClass::AddItem(const QString& code, const QString& name, const QString& state) {
    return AddChild(m_iPosParent, code, name, state);
}

int NSATreeClass::AddChild(const QString& code, const QString& name, const QString& state) {
    return AddChild(m_iPos, code, name, state);
}

bool NSATreeClass::GotoParent() {
    m_iPos = m_iPosParent;
    // The root is its own parent, so climbing past it stays at 0.
    m_iPosParent = (m_iPos >= 0 && m_iPos < m_pid.size()) ? m_pid[m_iPos] : 0;
    return true;
}

int NSATreeClass::FindID(const QString& code) const {
    for (int i = 0; i < m_length; ++i)
        if (m_code[i] == code) return i;
    return -1;
}

QString NSATreeClass::GetIDFromName(const QString& name) const {
    for (int i = 0; i < m_length; ++i)
        if (m_name[i] == name) return m_code[i];
    return name;
}

QString NSATreeClass::GetNameFromID(const QString& code) const {
    for (int i = 0; i < m_length; ++i)
        if (m_code[i] == code) return m_name[i];
    return code;
}

int NSATreeClass::GetChildNumber(int index) const {
    int n = 0;
    // Starts after the root, whose parent entry is 0 and would count it as its own child.
    for (int i = 1; i < m_length; ++i)
        if (m_pid[i] == index) ++n;
    return n;
}

void NSATreeClass::ClearAllCheck() {
    for (int& v : m_uint) v = 0;
}

bool NSATreeClass::copy(const NSATreeClass& other) {
    *this = other; // Qt containers detach on write, so the copy is independent
    return true;
}
