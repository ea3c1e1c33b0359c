#pragma once
// A picker of one value among many: the values scroll under a fixed
// selection band, the list always comes to rest with one value filling the
// band, and that value is told to the delegate. Values taller than the view
// make an endless list (ValueSelectorLayout). A tap on a value turns it into
// the band and tells it at once; scrollToUseRow turns the list from code
// without telling anyone.
//
// The client creates it, sets the data source, the delegate and the
// properties, then calls loadData() once; neither data source nor delegate
// is owned. The band and the row height are fixed from then on; the number
// of values is asked again at each reload.

#include "ValueSelectorLayout.h"

#include <QPointer>
#include <QWidget>
#include <memory>

#include "TableViewDataSource.h"

class ImageView;
class ScrollView;
class TableView;
class VynValueSelectorViewDataSource;
class VynValueSelectorViewDelegate;

class VynValueSelectorView : public QWidget, private TableViewDataSource {
public:
    explicit VynValueSelectorView(const QRect& frame, QWidget* parent = nullptr);
    ~VynValueSelectorView() override;

    void setDataSource(VynValueSelectorViewDataSource* source) { m_dataSource = source; }
    VynValueSelectorViewDataSource* dataSource() const { return m_dataSource; }
    void setDelegate(VynValueSelectorViewDelegate* delegate) { m_delegate = delegate; }
    VynValueSelectorViewDelegate* delegate() const { return m_delegate; }
    // The band picture at half opacity.
    void setShouldBeTransparent(bool v) { m_shouldBeTransparent = v; }
    bool shouldBeTransparent() const { return m_shouldBeTransparent; }
    // The values left to right instead of top to bottom.
    void setHorizontalScrolling(bool v) { m_horizontal = v; }
    bool horizontalScrolling() const { return m_horizontal; }
    // Coloured outlines round the band and the rows.
    void setDebugEnabled(bool v) { m_debug = v; }
    bool debugEnabled() const { return m_debug; }

    // Builds the list on the first call; later calls do nothing.
    void loadData();
    // Turns the list so that the row (of the whole list) fills the band,
    // without animation; the settling that follows tells nobody. A row the
    // list does not hold leaves it where it is.
    void scrollToUseRow(int row);
    // An endless list turns to the first value of its second copy.
    void scrollToBegin();
    void reloadData();
    // Brings the row covering most of the band into it and tells its value
    // when the list was last moved by the user.
    void scrollToTheSelectedCell();

    // Whether the next settling tells the delegate.
    bool canSc() const { return m_canSc; }
    QRect selectionRect() const { return m_selectionRect; }
    const ValueSelectorLayout& layout() const { return m_layout; }
    // The list's offset along its direction.
    int offset() const;
    // Sets the offset from code as a program would, without animation.
    void setOffset(int offset);
    TableView* contentTableView() const { return m_table; }
    ScrollView* contentScrollView() const { return m_scroll; }

private:
    void createContentTableView();
    void createContentScrollView();
    void refreshLayout();
    // The offset that puts the row at the band, moving the list by one copy
    // first when that offset lies where the endless list would jump.
    int placeRow(int& row);
    void moveTo(int offset, bool animated);
    void shiftBy(int delta);
    bool gestureActive() const;
    bool dragging() const;
    void didScroll();
    void wrap(bool settle);
    void report(int row);
    int listLength() const;
    int bandEnd() const;
    void layoutHorizontalRow();

    int numberOfRows(TableView&, int section) override;
    std::unique_ptr<TableViewCell> cellForRow(TableView&, const IndexPath& path) override;
    void didSelectRow(TableView&, const IndexPath& path) override;
    void tapped(int row);

    VynValueSelectorViewDataSource* m_dataSource = nullptr;
    VynValueSelectorViewDelegate* m_delegate = nullptr;
    bool m_shouldBeTransparent = false;
    bool m_horizontal = false;
    bool m_debug = false;
    bool m_canSc = true;
    bool m_wrapping = false;
    bool m_wrapPending = false;
    int m_rowLength = 0;
    QRect m_selectionRect;
    ValueSelectorLayout m_layout;
    TableView* m_table = nullptr;
    ScrollView* m_scroll = nullptr;
    ImageView* m_band = nullptr;
};
