#pragma once
// The category list's shape over the menu's category tree: a flat list for a
// one-level menu, an accordion of top-level categories for a two-level one,
// or the sub-categories of the tree the menu was opened with; and which
// category a chosen (section, row) stands for.

#include "NSCplbTreeClass.h"

#include <QList>

class CplbListShape {
public:
    // Button tags: row + section x 1000000.
    static constexpr int kSectionFactor = 1000000;
    static int tagFor(int section, int row) { return row + section * kSectionFactor; }
    static int sectionOfTag(int tag) { return tag / kSectionFactor; }
    static int rowOfTag(int tag) { return tag % kSectionFactor; }

    CplbListShape(QList<CplbTreePtr> roots, bool oneLevel, CplbTreePtr chosenTree)
        : m_roots(std::move(roots)), m_oneLevel(oneLevel), m_chosen(std::move(chosenTree)) {}

    // Sections with an openable header (two levels, no chosen tree).
    bool hasHeaders() const { return !m_oneLevel && !m_chosen; }
    int sectionCount() const;
    // Rows of a section; `open` only matters for the accordion.
    int rowCount(int section, bool open) const;
    // The category a row shows (null when there is none).
    CplbTreePtr nodeAt(int section, int row) const;
    // The top-level category heading a section of the accordion.
    CplbTreePtr sectionNode(int section) const { return m_roots.value(section); }

    struct Choice {
        CplbTreePtr node;
        int sup;
        int sub;
    };
    // The category the counters choose and the counters afterwards.
    Choice choose(int sup, int sub) const;

private:
    QList<CplbTreePtr> m_roots;
    bool m_oneLevel;
    CplbTreePtr m_chosen;
};
