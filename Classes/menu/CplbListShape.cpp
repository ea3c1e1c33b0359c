/*
 * Maps section and row numbers to nodes of the category tree for three layouts. A chosen tree is
 * tested first, then the one-level flag; what remains is the accordion, whose sections are the
 * roots.
 */
#include "CplbListShape.h"

int CplbListShape::sectionCount() const {
    if (m_chosen) return m_oneLevel ? 0 : 1;
    return m_oneLevel ? 1 : int(m_roots.size());
}

int CplbListShape::rowCount(int section, bool open) const {
    if (section < 0 || section >= sectionCount()) return 0;
    if (m_chosen) return int(m_chosen->subCplbTrees.size());
    if (m_oneLevel) return int(m_roots.size());
    if (!open) return 0;
    const CplbTreePtr& top = m_roots[section];
    // An open category without children still gets one row, which nodeAt and choose resolve to the
    // category itself.
    return top->subCplbTrees.isEmpty() ? 1 : int(top->subCplbTrees.size());
}

CplbTreePtr CplbListShape::nodeAt(int section, int row) const {
    if (section < 0 || section >= sectionCount()) return nullptr;
    if (m_chosen) return m_chosen->subCplbTrees.value(row);
    if (m_oneLevel) return m_roots.value(row);
    const CplbTreePtr& top = m_roots[section];
    if (top->subCplbTrees.isEmpty()) return row == 0 ? top : nullptr;
    return top->subCplbTrees.value(row);
}

CplbListShape::Choice CplbListShape::choose(int sup, int sub) const {
    if (m_chosen) {
        if (m_oneLevel) return {nullptr, sup, sub};
        // The section counter restarts at 0, since a chosen tree has a single section.
        return {m_chosen->subCplbTrees.value(sub), 0, sub};
    }
    if (m_oneLevel) return {m_roots.value(sub), sub, 0};
    const CplbTreePtr top = m_roots.value(sup);
    if (!top) return {nullptr, sup, sub};
    if (top->subCplbTrees.isEmpty()) return {top, sup, 0};
    return {top->subCplbTrees.value(sub), sup, sub};
}
