/*
 * Does the paging arithmetic for the tile table. Dishes per row and rows per page follow from mode
 * and orientation, and the row count, item positions and page targets are computed from those two.
 */
#include "MenuPages.h"

#include <algorithm>

int MenuPages::dishesPerRow() const {
    if (m_mode == SixPictures) return m_landscape ? 3 : 2;
    return 1;
}

int MenuPages::rowCount(int dishes) const {
    const int per = dishesPerRow();
    // Whole pages in every mode: a page turn never shows a dish of the page before.
    const int page = pageStep();
    // Rounds up twice, to full rows and then to full pages: 7 dishes at 3 per row need 3 rows,
    // which become 4 with 2 rows per page.
    const int rows = ((dishes + per - 1) / per + page - 1) / page * page;
    return std::max(rows, 1);
}

int MenuPages::rowHeight() const {
    switch (m_mode) {
    case SixPictures: return m_landscape ? 280 : 266; // 266.6 on the tablet
    case WordList: return 50;
    case ListWithPicture: return m_landscape ? 190 : 200;
    default: return 50;
    }
}

int MenuPages::pageStep() const {
    switch (m_mode) {
    case SixPictures: return m_landscape ? 2 : 3;
    case WordList: return m_landscape ? 11 : 16;
    case ListWithPicture: return m_landscape ? 3 : 4;
    default: return 1;
    }
}

QList<int> MenuPages::itemsOfRow(int row, int dishes) const {
    QList<int> items;
    if (m_mode != SixPictures && m_mode != WordList && m_mode != ListWithPicture) return items;
    const int per = dishesPerRow();
    for (int slot = 0; slot < per; ++slot) {
        // With 3 per row and 7 dishes, row 2 covers indexes 6 to 8 and keeps only 6.
        const int i = row * per + slot;
        if (i < dishes) items << i;
    }
    return items;
}

int MenuPages::rowOfItem(int item) const { return item / dishesPerRow(); }
int MenuPages::slotOfItem(int item) const { return item % dishesPerRow(); }

std::optional<int> MenuPages::nextTarget(int top, int rows) const {
    const int step = pageStep();
    if (top + step >= rows) return std::nullopt;
    // Stops at the last full page: from top 1 of 4 rows with step 2, the target is 2, not 3.
    const int target = std::min(top + step, rows - step);
    if (target <= top || target < 0) return std::nullopt;
    return target;
}

std::optional<int> MenuPages::lastTarget(int top) const {
    if (top <= 0) return std::nullopt;
    return std::max(top - pageStep(), 0);
}
