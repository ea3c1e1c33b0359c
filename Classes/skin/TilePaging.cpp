/*
 * Page arithmetic on the counts given to reset; stepping leaves the page unchecked until
 * clampPage.
 */
#include "TilePaging.h"

void TilePaging::reset(int dishCount, int tileCount) {
    m_dishes = dishCount < 0 ? 0 : dishCount;
    m_tiles = tileCount < 0 ? 0 : tileCount;
    m_page = 0;
    // 7 dishes on 3 tiles give 2 + 1 = 3 pages.
    m_pages = m_tiles == 0 ? 0 : m_dishes / m_tiles + (m_dishes % m_tiles != 0 ? 1 : 0);
}

bool TilePaging::clampPage() {
    if (m_page >= m_pages) {
        m_page = m_pages - 1;
        return false;
    }
    if (m_page < 0) {
        m_page = 0;
        return false;
    }
    return true;
}

int TilePaging::dishIndex(int tile) const {
    if (tile < 0 || tile >= m_tiles || m_page < 0) return -1;
    // Widened first: an unclamped page times the tiles could overflow int.
    const long long index = static_cast<long long>(m_page) * m_tiles + tile;
    return index < m_dishes ? static_cast<int>(index) : -1;
}
