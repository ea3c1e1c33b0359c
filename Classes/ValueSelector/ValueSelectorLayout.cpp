/*
 * Computes, in whole points and without touching a view, where the picker's endless list sits. Ten
 * rows of 44 in a view of 220 give a copy of 440; need is 420, so two copies are held, and offset
 * 90 jumps to 530.
 */
#include "ValueSelectorLayout.h"

#include <algorithm>

ValueSelectorLayout::ValueSelectorLayout(int values, int rowHeight, int viewHeight)
    : m_values(std::max(0, values)), m_rowHeight(std::max(0, rowHeight)), m_viewHeight(std::max(0, viewHeight)) {}

bool ValueSelectorLayout::isEndless() const { return m_rowHeight > 0 && copyLength() > m_viewHeight; }

int ValueSelectorLayout::copies() const {
    if (!isEndless()) return 1;
    const int need = m_viewHeight + 2 * kWrapMargin;
    // (k - 1) x copy >= need
    return std::max(2, 1 + (need + copyLength() - 1) / copyLength());
}

int ValueSelectorLayout::valueOfRow(int row) const {
    if (m_values <= 0 || row < 0 || row >= rows()) return -1;
    return row % m_values;
}

int ValueSelectorLayout::wrapShift(int offset) const {
    if (!isEndless()) return 0;
    if (offset < kWrapMargin) return copyLength();
    if (offset + m_viewHeight > rows() * m_rowHeight - kWrapMargin) return -copyLength();
    return 0;
}

// Bounds the scan to the rows around the band, then compares overlaps. With rows of 44 and a band
// from 110 to 154, row 2 covers 22 and row 3 covers 22, and >= lets row 3 win.
int ValueSelectorLayout::rowInBand(int bandTop, int bandHeight) const {
    if (m_rowHeight <= 0 || bandHeight <= 0) return -1;
    const int bandBottom = bandTop + bandHeight;
    const int first = std::max(0, bandTop / m_rowHeight - 1);
    const int last = std::min(rows() - 1, bandBottom / m_rowHeight);
    int best = -1, bestCover = 0;
    for (int r = first; r <= last; ++r) {
        const int cover = std::min(bandBottom, (r + 1) * m_rowHeight) - std::max(bandTop, r * m_rowHeight);
        if (cover > 0 && cover >= bestCover) {
            best = r;
            bestCover = cover;
        }
    }
    return best;
}
