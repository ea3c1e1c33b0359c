#pragma once
// A vertical list of rows in sections, like the tablet platform's plain
// table view. Rows have their own heights; a cell is asked of the data
// source only while its row is on screen and is dropped when it leaves
// (a list of thousands of rows builds a screenful). Backgrounds are clear,
// rows are not highlighted unless their cell asks, and a horizontal swipe
// over a row offers its delete button where the data source allows it.
// Dragging with the finger or the left mouse button scrolls kinetically.
//
// Points and rectangles of rows are in content coordinates: y counts from
// the top of the first section, whatever the content offset.

#include "DragPhases.h"
#include "IndexPath.h"
#include "TableViewDataSource.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QMargins>
#include <QPointer>
#include <map>
#include <vector>

class SwipeRecognizer;
class TableViewCell;

class TableView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class RowAnimation { None, Fade };
    enum class SeparatorStyle { None, SingleLine };

    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    // Not owned; may be null. Setting it reloads.
    void setDataSource(TableViewDataSource* source);
    TableViewDataSource* dataSource() const { return m_source; }

    void setRowHeight(int points);
    int rowHeight() const { return m_rowHeight; }
    void setSeparatorStyle(SeparatorStyle style);
    void setSeparatorColor(const QColor& color);
    // Clear unless set.
    void setBackgroundColor(const QColor& color);
    void setDeleteButtonTitle(const QString& title) { m_deleteTitle = title; }

    // Asks the data source everything again; the visible cells are new.
    void reloadData();
    // Asks the section titles again and shows them in the title headers on
    // screen; rows and their cells stay as they are.
    void reloadHeaderTitles();
    // Asks one section's rows again (their count may change).
    void reloadSection(int section, RowAnimation animation = RowAnimation::None);

    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRows(int section) const;
    // Invalid when no row is there (a header, a gap or past the end).
    IndexPath indexPathForRow(QPoint contentPoint) const;
    QRect rectForRow(const IndexPath& path) const;
    QRect rectForHeader(int section) const;
    int contentHeight() const { return m_contentHeight; }

    // The content offset is the content point at the view's top edge; top
    // and bottom insets add room to scroll into (the offset may then be
    // negative), and scrollToRow places rows within the inset area.
    QPoint contentOffset() const;
    void setContentOffset(QPoint offset, bool animated = false);
    void scrollToRow(const IndexPath& path, ScrollPosition position, bool animated = false);
    QMargins contentInsets() const { return m_insets; }
    void setContentInsets(const QMargins& insets);
    // Moves the content by dy points without ending a drag or glide under
    // way: the gesture goes on from the new place.
    void shiftContentOffset(int dy);
    bool isDragging() const { return m_phases.dragging(); }
    bool isDecelerating() const { return m_phases.decelerating(); }

    // The cells on screen now, by row (null when the row is not on screen).
    TableViewCell* cellForRow(const IndexPath& path) const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    QWidget* headerView(int section) const;

    IndexPath indexPathForSelectedRow() const { return m_selected; }
    void selectRow(const IndexPath& path, bool animated = false);
    void deselectRow(const IndexPath& path, bool animated);

    // The row showing its delete button, if any.
    IndexPath editingRow() const { return m_editing; }
    // Offers the delete button on a row, as a swipe over it does.
    bool beginSwipeDelete(const IndexPath& path);
    void endSwipeDelete();

Q_SIGNALS:
    void scrolled(QPoint contentOffset);
    // In the order a flick reports them: dragBegan, dragEnded(true),
    // scrolled..., decelerationEnded. A drag released at rest reports
    // dragEnded(false) and no deceleration; moves from code report neither.
    void dragBegan();
    void dragEnded(bool willDecelerate);
    void decelerationEnded();

protected:
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    friend class TableViewCell;
    struct Section {
        int top = 0;
        int headerHeight = 0;
        QString title;
        std::vector<int> rowTops; // rows + 1 entries, the last is the bottom
    };

    void rebuildGeometry();
    void updateScrollRange();
    void layoutVisible();
    void retireCell(TableViewCell* cell);
    void retireHeader(QWidget* header);
    void retireAll();
    void cellTapped(TableViewCell* cell);
    void commitDelete(const IndexPath& path);
    void swiped(QPointF start);
    void paintViewport();
    void scrollerStateChanged(int state);
    std::unique_ptr<QWidget> makeTitleHeader(const QString& title) const;
    static QString titleText(const QString& title);

    TableViewDataSource* m_source = nullptr;
    // Placed views without a home wait here, hidden, between cells.
    QWidget* m_parking;
    std::vector<Section> m_sections;
    int m_contentHeight = 0;
    int m_rowHeight = 44;
    std::map<IndexPath, TableViewCell*> m_cells;     // children of the viewport
    std::map<int, QWidget*> m_headers;               // children of the viewport
    SeparatorStyle m_separatorStyle = SeparatorStyle::SingleLine;
    QColor m_separatorColor = QColor(224, 224, 224);
    QColor m_background = Qt::transparent;
    QString m_deleteTitle = QStringLiteral("Delete");
    IndexPath m_selected;
    IndexPath m_editing;
    bool m_inLayout = false;
    QMargins m_insets;
    DragPhases m_phases;
};
