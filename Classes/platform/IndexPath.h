#pragma once
// A row of a sectioned list: section and row, both from 0.

struct IndexPath {
    int section = -1;
    int row = -1;

    bool isValid() const { return section >= 0 && row >= 0; }
    bool operator==(const IndexPath& o) const { return section == o.section && row == o.row; }
    bool operator!=(const IndexPath& o) const { return !(*this == o); }
    bool operator<(const IndexPath& o) const { return section != o.section ? section < o.section : row < o.row; }
};
