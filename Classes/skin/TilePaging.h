#pragma once
// The pages of a dish-tile form: which dish each tile shows. Page p shows
// dish p x tiles + i on tile i; the page count rounds up. Turning past
// either end clamps the page and answers NO; a category without dishes has
// no page, and showing it leaves the page at -1.

class TilePaging {
public:
    // A new showing: page 0 of ceil(dishes / tiles) pages.
    void reset(int dishCount, int tileCount);
    void next() { ++m_page; }
    void last() { --m_page; }
    // The last page.
    void over() { m_page = m_pages - 1; }
    // YES when the page exists; otherwise it is clamped and the answer is NO.
    bool clampPage();
    // The dish index on a tile of the current page, or -1 for an empty tile.
    int dishIndex(int tile) const;

    int page() const { return m_page; }
    void setPage(int page) { m_page = page; }
    int pageCount() const { return m_pages; }
    int tileCount() const { return m_tiles; }
    int dishCount() const { return m_dishes; }

private:
    int m_page = 0;
    int m_pages = 0;
    int m_tiles = 0;
    int m_dishes = 0;
};
