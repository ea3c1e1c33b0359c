#pragma once
// The arithmetic of the value picker's list, apart from any view: how many
// copies of the values the list holds, which value a row shows, when the
// endless list jumps by one copy and which row a band comes to rest on.
//
// A list whose values are taller than the view is endless: it holds k
// copies, the least k of at least 2 for which k - 1 copies are at least 200
// points taller than the view. Within 100 points of either end of the whole
// list the offset jumps one copy back towards the middle, and with that
// many copies the place it lands on is never itself within 100 points of an
// end, so one jump always ends the wrap. Offsets are content offsets: the
// content point at the view's top edge.

class ValueSelectorLayout {
public:
    static constexpr int kWrapMargin = 100;

    ValueSelectorLayout() = default;
    ValueSelectorLayout(int values, int rowHeight, int viewHeight);

    int values() const { return m_values; }
    int rowHeight() const { return m_rowHeight; }
    int viewHeight() const { return m_viewHeight; }

    bool isEndless() const;
    int copies() const;
    int rows() const { return m_values * copies(); }
    // The height of one copy of the values.
    int copyLength() const { return m_values * m_rowHeight; }
    // The value a row shows; -1 for no row.
    int valueOfRow(int row) const;
    // The jump the offset makes: one copy forward near the top, one back
    // near the bottom, 0 elsewhere or in a list shown once.
    int wrapShift(int offset) const;
    // The row covering most of the band (content coordinates); on a tie the
    // later row; -1 when no row meets it.
    int rowInBand(int bandTop, int bandHeight) const;
    // The offset that ends the row at the band's lower edge (band in view
    // coordinates), so a row as high as the band fills it.
    int offsetForRow(int row, int bandBottom) const { return (row + 1) * m_rowHeight - bandBottom; }

private:
    int m_values = 0;
    int m_rowHeight = 0;
    int m_viewHeight = 0;
};
