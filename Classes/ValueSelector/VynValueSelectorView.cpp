/*
 * Shows values as rows scrolling under a fixed band and tells the delegate which value came to
 * rest there or was tapped. loadData asks the data source for the band, then builds either a
 * vertical TableView or a horizontal ScrollView; both feed the same signals into didScroll, wrap
 * and scrollToTheSelectedCell. Positions run through m_layout, which refreshLayout rebuilds from
 * m_rowLength and the list's length, so both must be set before rows are counted. m_canSc decides
 * whether a settling is told, while m_wrapping and m_wrapPending keep the copy jumps from running
 * into each other.
 */
#include "VynValueSelectorView.h"

#include "ImageView.h"
#include "ResourceImage.h"
#include "ScrollView.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "ViewProps.h"
#include "VynValueSelectorViewDataSource.h"
#include "VynValueSelectorViewDelegate.h"

#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QScrollBar>
#include <QScroller>
#include <functional>

namespace {

constexpr char kBandImage[] = "selectorRect.png";

// A thin coloured frame over a view, for layout checks; takes no touches.
void outline(QWidget* view, const QColor& color) {
    auto* frame = new QFrame(view);
    frame->setObjectName(QStringLiteral("debugOutline"));
    // The rect is copied once and does not follow later resizes, so a view must have its final
    // size before it is outlined.
    frame->setGeometry(view->rect());
    frame->setStyleSheet(QStringLiteral("QFrame { border: 1px solid %1; background: transparent; }").arg(color.name()));
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    frame->show();
}

// Taps on the row views of the horizontal list: a release that ended no drag.
class RowTapFilter : public QObject {
public:
    RowTapFilter(ScrollView* list, std::function<void(int)> tapped, QObject* parent)
        : QObject(parent), m_list(list), m_tapped(std::move(tapped)) {}
    // A press clears m_moved and a move sets it, so a release counts as a tap only if no move came
    // between and the list reports no drag. A widget that is not among the list's row items gives
    // -1 and tells nothing. Returning false lets the events go on to their widget.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) m_moved = false;
        if (e->type() == QEvent::MouseMove) m_moved = true;
        if (e->type() == QEvent::MouseButtonRelease && !m_moved && !m_list->isDragging()) {
            const int row = m_list->rowItems().indexOf(static_cast<QWidget*>(watched));
            if (row >= 0) m_tapped(row);
        }
        return false;
    }

private:
    ScrollView* m_list;
    std::function<void(int)> m_tapped;
    bool m_moved = false;
};

} // namespace

VynValueSelectorView::VynValueSelectorView(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setGeometry(frame);
}

VynValueSelectorView::~VynValueSelectorView() {
    // The list asks this view for cells and reports its scrolling while it
    // goes; the owner that listened may be gone already.
    m_delegate = nullptr;
    m_dataSource = nullptr;
    if (m_table) {
        // The table is a child widget, deleted by the QWidget destructor after this class's own
        // members are gone. Cutting its signals and its data source here keeps it from calling
        // back into them.
        m_table->disconnect(this);
        m_table->setDataSource(nullptr);
    }
}

void VynValueSelectorView::loadData() {
    // Without a data source nothing is built, and a later call can still do it.
    if (m_table || m_scroll || !m_dataSource) return;
    m_band = new ImageView(ResourceImage::load(QString::fromLatin1(kBandImage)), this);
    m_band->setObjectName(QStringLiteral("selectorRect"));
    // Read before either list is built, because both builders derive their insets from this
    // rectangle.
    m_selectionRect = m_dataSource->rectForSelectionInSelector(*this);
    m_band->setGeometry(m_selectionRect);
    if (m_shouldBeTransparent) ViewProps::setAlpha(m_band, 0.5);
    if (m_horizontal) createContentScrollView();
    else createContentTableView();
    if (m_debug) outline(m_band, Qt::red);
    // The band lies over the rows.
    m_band->show();
    m_band->raise();
}

void VynValueSelectorView::createContentTableView() {
    m_table = new TableView(this);
    m_table->setObjectName(QStringLiteral("contentTableView"));
    m_table->setGeometry(rect());
    m_table->setBackgroundColor(Qt::transparent);
    m_table->setSeparatorStyle(TableView::SeparatorStyle::None);
    m_rowLength = m_dataSource->rowHeightInSelector(*this);
    m_table->setRowHeight(m_rowLength);
    // Read back from the table, so that the layout arithmetic uses the row height the table itself
    // holds.
    m_rowLength = m_table->rowHeight();
    // Every row, the first and the last too, can reach the band; a row at the
    // list's bottom position ends at the band's lower edge.
    m_table->setContentInsets(QMargins(0, m_selectionRect.y(), 0,
                                       m_table->height() - m_selectionRect.y() - m_selectionRect.height()));
    // A drag by the user ends the silence left by scrollToUseRow, so the settling after it is
    // told.
    QObject::connect(m_table, &TableView::dragBegan, this, [this] { m_canSc = true; });
    QObject::connect(m_table, &TableView::dragEnded, this, [this](bool decelerate) {
        // didScroll holds the jump back while the finger is down, so it is made up for here. A
        // list that glides on settles at decelerationEnded instead.
        wrap(false);
        if (!decelerate) scrollToTheSelectedCell();
    });
    QObject::connect(m_table, &TableView::decelerationEnded, this, [this] { scrollToTheSelectedCell(); });
    QObject::connect(m_table, &TableView::scrolled, this, [this] { didScroll(); });
    m_table->show();
    // Comes last: numberOfRows builds the layout from m_rowLength and the table's height, so both
    // must be in place before the table can ask.
    m_table->setDataSource(this);
}

void VynValueSelectorView::createContentScrollView() {
    m_scroll = new ScrollView(this);
    m_scroll->setObjectName(QStringLiteral("contentScrollView"));
    m_scroll->setGeometry(rect());
    m_rowLength = qMax(0, m_dataSource->rowWidthInSelector(*this));
    m_scroll->setContentInsets(QMargins(m_selectionRect.x(), 0,
                                        width() - m_selectionRect.x() - m_selectionRect.width(), 0));
    QObject::connect(m_scroll, &ScrollView::dragBegan, this, [this] { m_canSc = true; });
    QObject::connect(m_scroll, &ScrollView::dragEnded, this, [this](bool decelerate) {
        wrap(false);
        if (!decelerate) scrollToTheSelectedCell();
    });
    QObject::connect(m_scroll, &ScrollView::decelerationEnded, this, [this] { scrollToTheSelectedCell(); });
    QObject::connect(m_scroll, &ScrollView::scrolled, this, [this] { didScroll(); });
    m_scroll->show();
    // Needs m_scroll and its geometry, since the layout takes the view length from the list's
    // width.
    layoutHorizontalRow();
}

// Builds a cell for each row of the whole list at once, so an endless list asks the data source
// for a separate view of the same value for each copy. Also serves as the horizontal list's
// reload.
void VynValueSelectorView::layoutHorizontalRow() {
    refreshLayout();
    QList<QWidget*> items;
    auto* taps = new RowTapFilter(m_scroll, [this](int row) { tapped(row); }, m_scroll);
    for (int r = 0; r < m_layout.rows(); ++r) {
        auto* cell = new QWidget;
        cell->setObjectName(QStringLiteral("row%1").arg(r));
        if (std::unique_ptr<QWidget> view = m_dataSource->viewForRowAtIndex(*this, m_layout.valueOfRow(r))) {
            view->setParent(cell);
            view->show();
            // The cell already owns the view as its Qt parent, so the unique_ptr gives it up here;
            // otherwise it would be deleted twice.
            view.release()->installEventFilter(taps);
        }
        cell->installEventFilter(taps);
        items << cell;
    }
    m_scroll->setRow(items, Qt::Horizontal, m_rowLength, QSize(m_rowLength, height()), height());
    if (m_debug)
        for (QWidget* item : items) outline(item, Qt::blue);
}

// Without a data source the layout holds 0 values: it is not endless, has no rows and wraps
// nowhere.
void VynValueSelectorView::refreshLayout() {
    const int values = m_dataSource ? m_dataSource->numberOfRowsInSelector(*this) : 0;
    m_layout = ValueSelectorLayout(values, m_rowLength, listLength());
}

int VynValueSelectorView::bandEnd() const {
    return m_horizontal ? m_selectionRect.x() + m_selectionRect.width() : m_selectionRect.y() + m_selectionRect.height();
}

int VynValueSelectorView::listLength() const {
    if (m_table) return m_table->height();
    if (m_scroll) return m_scroll->width();
    return 0;
}

int VynValueSelectorView::offset() const {
    if (m_table) return m_table->contentOffset().y();
    if (m_scroll) return m_scroll->contentOffset().x();
    return 0;
}

void VynValueSelectorView::setOffset(int offset) { moveTo(offset, false); }

void VynValueSelectorView::moveTo(int offset, bool animated) {
    if (m_table) m_table->setContentOffset(QPoint(0, offset), animated);
    if (m_scroll) m_scroll->setContentOffset(QPoint(offset, 0), animated);
}

// Moves the list by one copy of the values. In the horizontal list the scroll bar is set directly,
// while a running QScroller still works from the old position; the prepare event makes it take the
// content position anew, or its next step would undo the jump.
void VynValueSelectorView::shiftBy(int delta) {
    if (m_table) {
        m_table->shiftContentOffset(delta);
        return;
    }
    if (!m_scroll) return;
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    bar->setValue(bar->value() + delta);
    QScroller* scroller = QScroller::scroller(m_scroll->viewport());
    if (scroller->state() != QScroller::Inactive) scroller->resendPrepareEvent();
}

bool VynValueSelectorView::dragging() const {
    return (m_table && m_table->isDragging()) || (m_scroll && m_scroll->isDragging());
}

// Unlike dragging(), this also holds during the glide after the finger has lifted.
bool VynValueSelectorView::gestureActive() const {
    if (m_table) return m_table->isDragging() || m_table->isDecelerating();
    if (m_scroll) return m_scroll->isDragging() || m_scroll->isDecelerating();
    return false;
}

// Decides when a list that has come near an end may jump: not under a finger, queued during a
// glide, at once otherwise. m_wrapping is up while wrap or placeRow shifts the list, so the scroll
// signal of their own jump does not start another.
void VynValueSelectorView::didScroll() {
    if (m_wrapping) return;
    if (m_layout.wrapShift(offset()) == 0) return;
    // A finger on the list keeps it where it is until it lifts: the list's
    // scroller loses the finger when it is moved under it.
    if (dragging()) return;
    if (gestureActive()) {
        // Not from inside the scroller's own move: once it is over.
        if (!m_wrapPending) {
            // One queued jump stands for all scroll signals that arrive before it runs. The flag
            // drops before wrap, so later scrolling can queue again, and wrap reads the offset
            // afresh, doing nothing if the list has left the margin by then.
            m_wrapPending = true;
            QMetaObject::invokeMethod(this, [this] {
                m_wrapPending = false;
                // A glide settles when it ends.
                wrap(!gestureActive());
            }, Qt::QueuedConnection);
        }
        return;
    }
    // No drag or glide is under way whose end would settle the list, so wrap does it.
    wrap(true);
}

// Jumps one copy if the offset is near an end. With settle false the caller leaves the settling to
// the end of the gesture.
void VynValueSelectorView::wrap(bool settle) {
    const int shift = m_layout.wrapShift(offset());
    if (shift == 0) return;
    m_wrapping = true;
    // Both copies show the same values: the jump changes nothing one sees.
    shiftBy(shift);
    m_wrapping = false;
    if (settle) scrollToTheSelectedCell();
}

// Changes row along with the list, so the caller must use the updated value afterwards. With ten
// values of 44, a view of 220 and a band ending at 132, row 1 has target -44; the shift of 440
// makes it 396 and the row 11, which still shows value 1.
int VynValueSelectorView::placeRow(int& row) {
    int target = m_layout.offsetForRow(row, bandEnd());
    const int shift = m_layout.wrapShift(target);
    if (shift != 0) {
        // Go there in the other copy, where the list does not jump.
        m_wrapping = true;
        shiftBy(shift);
        m_wrapping = false;
        target += shift;
        row += shift / qMax(1, m_rowLength);
    }
    return target;
}

void VynValueSelectorView::scrollToTheSelectedCell() {
    const int bandStart = m_horizontal ? m_selectionRect.x() : m_selectionRect.y();
    const int bandLength = m_horizontal ? m_selectionRect.width() : m_selectionRect.height();
    int row = m_layout.rowInBand(offset() + bandStart, bandLength);
    if (row >= 0) {
        // placeRow may move row into the other copy; report takes it modulo the number of values,
        // so the value told is the same.
        moveTo(placeRow(row), true);
        if (m_canSc) report(row);
    }
    // The silence lasts for one settling, even when no row met the band.
    m_canSc = true;
}

void VynValueSelectorView::scrollToUseRow(int row) {
    if (row < 0 || row >= m_layout.rows()) return;
    // Set before the move, because the scroll signal can lead through didScroll and wrap to a
    // settling within moveTo.
    m_canSc = false;
    // Near an end of an endless list the jump follows at once and settles,
    // telling nobody either.
    moveTo(m_layout.offsetForRow(row, bandEnd()), false);
}

void VynValueSelectorView::scrollToBegin() {
    if (!m_layout.isEndless()) return;
    // With ten values this is row 10, the first one after a full copy. placeRow may still change
    // it, and nothing is reported here.
    int row = m_layout.values();
    moveTo(placeRow(row), false);
}

// Both ways renew the layout: the table asks numberOfRows again, the horizontal list rebuilds its
// cells. Before loadData there is no list and nothing happens.
void VynValueSelectorView::reloadData() {
    if (m_table) {
        m_table->reloadData();
    } else if (m_scroll) {
        layoutHorizontalRow();
    }
}

void VynValueSelectorView::report(int row) {
    const int value = m_layout.valueOfRow(row);
    if (value >= 0 && m_delegate) m_delegate->didSelectRowAtIndex(*this, value);
}

// Takes a row of the whole list, not a value. m_canSc is not consulted, so a tap is told even
// after scrollToUseRow.
void VynValueSelectorView::tapped(int row) {
    int r = row;
    moveTo(placeRow(r), true);
    // A tap is told at once, whoever moved the list last.
    report(r);
}

// The layout is renewed here, before cellForRow maps rows to values with it.
int VynValueSelectorView::numberOfRows(TableView&, int) {
    refreshLayout();
    return m_layout.rows();
}

std::unique_ptr<TableViewCell> VynValueSelectorView::cellForRow(TableView&, const IndexPath& path) {
    auto cell = std::make_unique<TableViewCell>();
    cell->setObjectName(QStringLiteral("row%1").arg(path.row));
    cell->setSelectionStyle(TableViewCell::SelectionStyle::None);
    cell->setBackgroundColor(Qt::transparent);
    const int value = m_layout.valueOfRow(path.row);
    if (value >= 0 && m_dataSource)
        if (std::unique_ptr<QWidget> view = m_dataSource->viewForRowAtIndex(*this, value)) {
            // Parenting comes before release so the view has an owner throughout; setParent hides
            // a widget, hence the show that follows.
            view->setParent(cell->contentView());
            view.release()->show();
        }
    if (m_debug) {
        // Sized by hand first, since outline copies the cell's rect as it is at that moment.
        cell->resize(m_table->width(), m_rowLength);
        outline(cell.get(), Qt::blue);
    }
    return cell;
}

void VynValueSelectorView::didSelectRow(TableView& table, const IndexPath& path) {
    // The band marks the choice, so the table keeps no selection of its own.
    table.deselectRow(path, false);
    tapped(path.row);
}
