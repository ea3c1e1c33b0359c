#pragma once
// The tile table's geometry by display mode and orientation: rows, row
// heights, rows per page, which dishes a row holds and where a page turn
// lands. Plain values, so paging is tested without a window.

#include <QList>
#include <optional>

class MenuPages {
public:
    enum Mode { SixPictures = 1, WordList = 2, ListWithPicture = 3 };

    MenuPages(int showType, bool landscape) : m_mode(showType), m_landscape(landscape) {}

    int dishesPerRow() const;
    // Rows of a category of `dishes` dishes, filling whole pages; never fewer than 1.
    int rowCount(int dishes) const;
    int rowHeight() const;
    // Rows on one page (the page step).
    int pageStep() const;
    // Indexes of the dishes in row `row`, slot by slot; slots past the last dish are left out.
    QList<int> itemsOfRow(int row, int dishes) const;
    // The row holding dish `item`.
    int rowOfItem(int item) const;
    // The slot of dish `item` within its row.
    int slotOfItem(int item) const;

    // Where the next page starts, or nothing when no row lies below the page
    // or the table would not move.
    std::optional<int> nextTarget(int top, int rows) const;
    // Where the previous page starts, or nothing at the top.
    std::optional<int> lastTarget(int top) const;

private:
    int m_mode;
    bool m_landscape;
};
