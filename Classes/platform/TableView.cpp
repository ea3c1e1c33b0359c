/*
 * Shows a data source's rows in sections and keeps cells just for the rows on screen. reloadData
 * has rebuildGeometry ask the source for titles and heights and turn them into running positions;
 * layoutVisible then makes, moves and retires cells and headers against those. Scrolling and
 * resizing run layoutVisible again. Rows and offsets count from the content's top, the scroll bar
 * from the top of the inset. m_inLayout guards the layout pass against calls the source makes back
 * into the table. The selected row and the row showing a delete button are remembered by path, so
 * they outlast their cells.
 */
#include "TableView.h"

#include "Animator.h"
#include "FitLabel.h"
#include "PlatformFont.h"
#include "SwipeRecognizer.h"
#include "TableViewCell.h"

#include <QLabel>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QScroller>
#include <QScrollerProperties>
#include <algorithm>

namespace {
const int kTitleHeaderHeight = 22;
const char* const kTitleHeaderName = "sectionTitle";
const int kScrollMs = 300;
const int kFadeMs = 300;
} // namespace

// The default gives rows the table's common height; a source overrides it for rows of differing
// heights.
int TableViewDataSource::heightForRow(TableView& table, const IndexPath&) { return table.rowHeight(); }

TableView::TableView(QWidget* parent) : QAbstractScrollArea(parent), m_parking(new QWidget(this)) {
    // The hidden parking widget receives the data source's views when a cell is retired, so that
    // they are not deleted along with the cell.
    m_parking->setObjectName(QStringLiteral("parkedViews"));
    m_parking->hide();
    // A press on a control inside must not take the focus from a field being
    // typed: its row would be rebuilt under the finger and the tap lost.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The tablet shows no lasting scroll bar; a screen may turn it on.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    // A thin indicator over clear ground rather than a desktop scroll bar.
    verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { width: 7px; background: transparent; margin: 2px 1px 2px 0; }"
        "QScrollBar::handle:vertical { background: rgba(0, 0, 0, 90); border-radius: 3px; min-height: 30px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));

    // One gesture per scroller: a touch screen's finger arrives as the mouse.
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(viewport());
    QScrollerProperties props = scroller->scrollerProperties();
    // Presses reach the rows at once (a tap selects without a pause).
    props.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0.0);
    props.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    scroller->setScrollerProperties(props);
    connect(scroller, &QScroller::stateChanged, this, [this](QScroller::State st) { scrollerStateChanged(int(st)); });

    for (auto dir : {SwipeRecognizer::Left, SwipeRecognizer::Right}) {
        auto* swipe = new SwipeRecognizer(viewport(), dir);
        // Shorter and straighter than the recogniser's defaults of 50 and 40, so a mostly vertical
        // drag does not open a delete button. Both directions lead to the same handler.
        swipe->setMinimumDistance(40);
        swipe->setMaximumDeviation(25);
        connect(swipe, &SwipeRecognizer::swiped, this, [this](QPointF start, QPointF) { swiped(start); });
    }
}

TableView::~TableView() {
    // The data source's views must leave before Qt deletes the cells.
    for (auto& [path, cell] : m_cells) cell->releasePlacedViews(m_parking);
    // Views still parked lose their parent here, or deleting the parking widget would delete them
    // too.
    for (QWidget* view : m_parking->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) view->setParent(nullptr);
}

void TableView::setDataSource(TableViewDataSource* source) {
    // A null source is allowed: the geometry then has no sections and the list is empty.
    m_source = source;
    reloadData();
}

void TableView::setRowHeight(int points) {
    m_rowHeight = qMax(0, points);
    reloadData();
}

void TableView::setSeparatorStyle(SeparatorStyle style) {
    m_separatorStyle = style;
    // The style changes the height of the cells by one pixel, so they are made again; a new colour
    // needs no more than a repaint.
    reloadData();
}

void TableView::setSeparatorColor(const QColor& color) {
    m_separatorColor = color;
    viewport()->update();
}

void TableView::setBackgroundColor(const QColor& color) {
    m_background = color;
    // An opaque list scrolls by moving its pixels; a clear one repaints.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, color.alpha() == 255);
    viewport()->update();
}

int TableView::numberOfRows(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    // rowTops holds one entry more than there are rows, the section's lower edge, hence the 1
    // taken off.
    return int(m_sections[size_t(section)].rowTops.size()) - 1;
}

void TableView::rebuildGeometry() {
    m_sections.clear();
    // y runs on through all sections. A first section with a header of 22 and rows of 40 and 60
    // gets the row tops 22, 62 and 122, and the next section starts at 122.
    int y = 0;
    const int count = m_source ? qMax(0, m_source->numberOfSections(*this)) : 0;
    m_sections.resize(size_t(count));
    for (int s = 0; s < count; ++s) {
        Section& sec = m_sections[size_t(s)];
        sec.top = y;
        sec.title = m_source->titleForHeader(*this, s);
        int hh = m_source->heightForHeader(*this, s);
        // An automatic height depends on the title: the standard strip with one, nothing without.
        // Other negative heights end as 0 below.
        if (hh == TableViewDataSource::kAutomaticHeight) hh = sec.title.isEmpty() ? 0 : kTitleHeaderHeight;
        sec.headerHeight = qMax(0, hh);
        y += sec.headerHeight;
        const int rows = qMax(0, m_source->numberOfRows(*this, s));
        sec.rowTops.resize(size_t(rows) + 1);
        for (int r = 0; r < rows; ++r) {
            sec.rowTops[size_t(r)] = y;
            // A height of 0 keeps the row in the count, but layoutVisible makes no cell for it.
            y += qMax(0, m_source->heightForRow(*this, {s, r}));
        }
        sec.rowTops[size_t(rows)] = y;
    }
    m_contentHeight = y;
    updateScrollRange();
}

void TableView::updateScrollRange() {
    // A content height of 1000 with insets of 10 and 20 in a viewport of 400 gives a range of 0 to
    // 630; content that fits gives 0. A narrower range can pull the bar's value back, which runs
    // scrollContentsBy and so a layout pass from inside this call.
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    // The scroll bar counts from the top of the inset; offsets from the content's top.
    bar->setRange(0, qMax(0, m_insets.top() + m_contentHeight + m_insets.bottom() - viewport()->height()));
}

void TableView::setContentInsets(const QMargins& insets) {
    // The offset depends on the insets, so it is read before they change and set again once the
    // new range stands. The side insets are dropped, since the list does not scroll sideways.
    const QPoint offset = contentOffset();
    m_insets = QMargins(0, qMax(0, insets.top()), 0, qMax(0, insets.bottom()));
    updateScrollRange();
    setContentOffset(offset);
    layoutVisible();
    viewport()->update();
}

void TableView::shiftContentOffset(int dy) {
    QScrollBar* bar = verticalScrollBar();
    QScroller* scroller = QScroller::scroller(viewport());
    // Moving the bar directly, unlike setContentOffset, does not stop a drag or glide under way.
    bar->setValue(std::clamp(bar->value() + dy, 0, bar->maximum()));
    // The scroller asks for the position again and carries on from there.
    if (scroller->state() != QScroller::Inactive) scroller->resendPrepareEvent();
}

void TableView::scrollerStateChanged(int state) {
    m_phases.update(
        QScroller::State(state), [this] { Q_EMIT dragBegan(); }, [this](bool gliding) { Q_EMIT dragEnded(gliding); },
        [this] { Q_EMIT decelerationEnded(); });
}

IndexPath TableView::indexPathForRow(QPoint p) const {
    if (p.x() < 0 || p.x() >= viewport()->width() || p.y() < 0) return {};
    // Finds the first section that starts below the point and steps back one. Empty sections share
    // their top with the next one, and the step back then lands on the last of them, the one that
    // can have rows.
    auto sec = std::upper_bound(m_sections.begin(), m_sections.end(), p.y(),
                                [](int y, const Section& s) { return y < s.top; });
    if (sec == m_sections.begin()) return {};
    --sec;
    const auto& tops = sec->rowTops;
    if (tops.size() < 2 || p.y() < tops.front() || p.y() >= tops.back()) return {};
    // With row tops of 22, 62 and 122, a y of 70 finds the entry 122 at index 2, so the row is 1.
    // A y of 10 lies on the header and was turned away above.
    const auto it = std::upper_bound(tops.begin(), tops.end(), p.y());
    return {int(sec - m_sections.begin()), int(it - tops.begin()) - 1};
}

QRect TableView::rectForRow(const IndexPath& path) const {
    // numberOfRows is 0 for an unknown section, so this test covers a bad section as well as a bad
    // row. For the last row, the extra entry in rowTops gives the lower edge.
    if (!path.isValid() || path.row >= numberOfRows(path.section)) return {};
    const auto& tops = m_sections[size_t(path.section)].rowTops;
    return QRect(0, tops[size_t(path.row)], viewport()->width(), tops[size_t(path.row) + 1] - tops[size_t(path.row)]);
}

QRect TableView::rectForHeader(int section) const {
    if (section < 0 || section >= numberOfSections()) return {};
    const Section& s = m_sections[size_t(section)];
    return QRect(0, s.top, viewport()->width(), s.headerHeight);
}

QPoint TableView::contentOffset() const { return QPoint(0, verticalScrollBar()->value() - m_insets.top()); }

void TableView::setContentOffset(QPoint offset, bool animated) {
    // An offset of minus the top inset is the bar's 0, the very top. Positions outside the range
    // are cut to it, so a caller may ask for more than can be scrolled.
    const int y = std::clamp(offset.y() + m_insets.top(), 0, verticalScrollBar()->maximum());
    QScroller* scroller = QScroller::scroller(viewport());
    if (animated && !Animator::isInstant()) {
        scroller->scrollTo(QPointF(0, y), kScrollMs);
        return;
    }
    // A glide still running would move the list away from the position set here.
    scroller->stop();
    verticalScrollBar()->setValue(y);
}

void TableView::scrollToRow(const IndexPath& path, ScrollPosition position, bool animated) {
    const QRect r = rectForRow(path);
    if (r.isNull()) return;
    // The area between the insets is where rows are placed.
    const int view = viewport()->height() - m_insets.top() - m_insets.bottom();
    // Here y is the content position at the top edge of the area between the insets; the inset
    // comes off again at the end. In a viewport of 400 with insets of 20 and 30 the area is 350
    // high. A row from 700 to 740 placed at the bottom gives y = 390 and an offset of 370, so it
    // ends at 370 on screen, just above the lower inset.
    int y = contentOffset().y() + m_insets.top();
    switch (position) {
    case ScrollPosition::Top: y = r.top(); break;
    case ScrollPosition::Bottom: y = r.bottom() + 1 - view; break;
    case ScrollPosition::Middle: y = r.top() + r.height() / 2 - view / 2; break;
    case ScrollPosition::None:
        // Moves as little as possible, and not at all when the row is in full view. QRect's bottom
        // is the last pixel inside, hence the 1 added.
        if (r.top() < y) y = r.top();
        else if (r.bottom() + 1 > y + view) y = r.bottom() + 1 - view;
        break;
    }
    y -= m_insets.top();
    setContentOffset(QPoint(0, y), animated);
}

TableViewCell* TableView::cellForRow(const IndexPath& path) const {
    // Null for a row that is off screen or not yet laid out, so callers must check the result.
    const auto it = m_cells.find(path);
    return it == m_cells.end() ? nullptr : it->second;
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const {
    QList<IndexPath> out;
    for (const auto& [path, cell] : m_cells) out.append(path);
    return out;
}

QWidget* TableView::headerView(int section) const {
    const auto it = m_headers.find(section);
    return it == m_headers.end() ? nullptr : it->second;
}

void TableView::reloadData() {
    // Asked from inside a cell request: once the layout pass is over.
    if (m_inLayout) {
        QMetaObject::invokeMethod(this, &TableView::reloadData, Qt::QueuedConnection);
        return;
    }
    // The old cells, the selection and the open delete button go before the geometry is rebuilt.
    // rebuildGeometry can move the scroll bar and so lay rows out at once, and cells still in the
    // map would be kept with their old contents.
    retireAll();
    m_selected = {};
    m_editing = {};
    rebuildGeometry();
    layoutVisible();
    viewport()->update();
}

void TableView::reloadSection(int section, RowAnimation animation) {
    if (section < 0 || section >= numberOfSections()) return;
    if (m_inLayout) {
        // The section is checked again when the queued call runs, as the table may have fewer by
        // then.
        QMetaObject::invokeMethod(
            this, [this, section, animation] { reloadSection(section, animation); }, Qt::QueuedConnection);
        return;
    }
    if (animation == RowAnimation::Fade && !Animator::isInstant()) {
        // The old rows fade out over the new ones.
        const QRect area = QRect(rectForHeader(section).topLeft(),
                                 QPoint(viewport()->width() - 1, m_sections[size_t(section)].rowTops.back() - 1))
                               .translated(0, -contentOffset().y())
                               .intersected(viewport()->rect());
        if (!area.isEmpty()) {
            auto* old = new FitLabel(viewport());
            old->setAttribute(Qt::WA_TransparentForMouseEvents);
            old->setPixmap(viewport()->grab(area));
            old->setGeometry(area);
            old->show();
            Animator::animate(QStringLiteral("tableReloadFade"), kFadeMs, {Animator::alpha(old, 0.0)}, old,
                              [old](const QString&, bool) { old->deleteLater(); });
        }
    }
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (it->first.section == section) {
            retireCell(it->second);
            // erase returns the entry that follows, so the loop steps on by hand just when nothing
            // was removed.
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    if (m_selected.section == section) m_selected = {};
    if (m_editing.section == section) m_editing = {};
    // Rows below move when the section's height changes: one pass of the
    // data source, the cells of the other sections keep.
    rebuildGeometry();
    // The rebuild asked the source about all sections again, so others may have shrunk too. Cells
    // whose row no longer exists go here; a section that is gone counts 0 rows and loses all of
    // its cells.
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        if (it->first.row >= numberOfRows(it->first.section)) {
            retireCell(it->second);
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    // Dropped so that layoutVisible asks for the header anew, with the section's new title or
    // view.
    if (auto it = m_headers.find(section); it != m_headers.end()) {
        retireHeader(it->second);
        m_headers.erase(it);
    }
    layoutVisible();
    viewport()->update();
}

// Leaves m_cells alone: the caller has to remove the entry, or the map would keep a pointer to a
// cell about to be deleted.
void TableView::retireCell(TableViewCell* cell) {
    // The data source's views leave at once (a new cell may show them);
    // the cell itself goes from the main loop: its button's click handler
    // may be what reloads.
    // Hidden first: its views then leave without repainting one by one.
    cell->hide();
    cell->releasePlacedViews(m_parking);
    // The cell lives on until the event loop deletes it, so its link to the table is cut now.
    cell->m_table = nullptr;
    cell->deleteLater();
}

void TableView::retireHeader(QWidget* header) {
    header->hide();
    header->deleteLater();
}

void TableView::retireAll() {
    for (auto& [path, cell] : m_cells) retireCell(cell);
    m_cells.clear();
    for (auto& [section, header] : m_headers) retireHeader(header);
    m_headers.clear();
}

void TableView::reloadHeaderTitles() {
    // Changes the text of the built-in title labels and leaves headers supplied by the source as
    // they are, telling them apart by the object name. Heights are not asked again, so a section
    // laid out without a header still shows none after gaining a title, until its data is
    // reloaded.
    for (int s = 0; s < numberOfSections() && m_source; ++s) {
        Section& sec = m_sections[size_t(s)];
        sec.title = m_source->titleForHeader(*this, s);
        auto* label = qobject_cast<QLabel*>(headerView(s));
        if (label && label->objectName() == QLatin1String(kTitleHeaderName))
            label->setText(titleText(sec.title));
    }
}

// The two spaces indent the title from the left edge. makeTitleHeader and reloadHeaderTitles both
// go through here, so a changed title keeps the indent.
QString TableView::titleText(const QString& title) { return QStringLiteral("  ") + title; }

std::unique_ptr<QWidget> TableView::makeTitleHeader(const QString& title) const {
    auto label = std::make_unique<FitLabel>(titleText(title));
    label->setObjectName(QLatin1String(kTitleHeaderName));
    label->setFont(PlatformFont::boldSystem(17));
    label->setStyleSheet(QStringLiteral("QLabel { background: rgba(140, 150, 165, 220); color: white; }"));
    return label;
}

void TableView::layoutVisible() {
    // The source is called from inside this pass and may scroll the table, which leads back here.
    // A nested pass would change the maps and reuse positions while the loops below are using
    // them, so it returns at once.
    if (m_inLayout) return;
    m_inLayout = true;
    // top and bottom are the visible span in content coordinates; a content position less top is
    // its place in the viewport.
    const int top = contentOffset().y();
    const int bottom = top + viewport()->height();
    const int width = viewport()->width();
    // With separators a cell is one pixel shorter than its row, which leaves the line drawn by
    // paintViewport uncovered.
    const int gap = m_separatorStyle == SeparatorStyle::SingleLine ? 1 : 0;

    // Cells that left the screen go.
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        const QRect r = rectForRow(it->first);
        if (r.isNull() || r.bottom() < top || r.top() >= bottom) {
            retireCell(it->second);
            it = m_cells.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_headers.begin(); it != m_headers.end();) {
        const QRect r = rectForHeader(it->first);
        if (r.isNull() || r.height() == 0 || r.bottom() < top || r.top() >= bottom) {
            retireHeader(it->second);
            it = m_headers.erase(it);
        } else {
            ++it;
        }
    }

    for (int s = 0; s < numberOfSections() && m_source; ++s) {
        const Section& sec = m_sections[size_t(s)];
        // Sections lie in order from top to bottom, so the first one starting below the screen
        // ends the search, and one ending above it is passed over.
        if (sec.top >= bottom) break;
        if (sec.rowTops.back() <= top) continue;
        // Header.
        if (sec.headerHeight > 0 && sec.top < bottom && sec.top + sec.headerHeight > top) {
            QWidget* header = headerView(s);
            if (!header) {
                // The source's own view comes first, then a label for a title. With neither, the
                // header's space stays blank and the source is asked again on the next pass.
                std::unique_ptr<QWidget> made = m_source->viewForHeader(*this, s);
                if (!made && !sec.title.isEmpty()) made = makeTitleHeader(sec.title);
                if (made) {
                    header = made.release();
                    header->setParent(viewport());
                    m_headers[s] = header;
                }
            }
            if (header) {
                header->setGeometry(0, sec.top - top, width, sec.headerHeight);
                header->show();
            }
        }
        // Rows on screen: from the first whose bottom is below the top.
        const auto& tops = sec.rowTops;
        // The search leaves out the last entry, the section's lower edge. With row tops of 22, 62
        // and 122 and the screen starting at 70, it runs past 62 and the first row is 1. When the
        // screen starts on the header, the result is -1 and is raised to 0.
        auto first = std::upper_bound(tops.begin(), tops.end() - 1, top);
        int r = int(first - tops.begin()) - 1;
        r = qMax(0, r);
        for (; r < int(tops.size()) - 1 && tops[size_t(r)] < bottom; ++r) {
            const IndexPath path{s, r};
            const int h = tops[size_t(r) + 1] - tops[size_t(r)];
            if (h <= 0) continue;
            TableViewCell* cell = cellForRow(path);
            if (!cell) {
                std::unique_ptr<TableViewCell> made = m_source->cellForRow(*this, path);
                // A source that returns null gets a blank cell, so the row is filled and not asked
                // for again while it stays on screen.
                if (!made) made = std::make_unique<TableViewCell>();
                cell = made.release();
                cell->setParent(viewport());
                // The link, the path and the map entry come before willDisplayCell, so cellForRow
                // finds the cell if the source looks it up there. It is shown last, complete.
                cell->m_table = this;
                cell->m_path = path;
                m_cells[path] = cell;
                cell->setGeometry(0, tops[size_t(r)] - top, width, qMax(0, h - gap));
                // The remembered paths restore the highlight and the delete button of a row that
                // was scrolled away and comes back.
                cell->setSelected(path == m_selected, false);
                cell->showDeleteButton(m_deleteTitle, path == m_editing);
                m_source->willDisplayCell(*this, *cell, path);
                cell->show();
            } else {
                // A cell already there is just moved and given the present width; the source is
                // not asked.
                cell->setGeometry(0, tops[size_t(r)] - top, width, qMax(0, h - gap));
            }
        }
    }
    m_inLayout = false;
}

void TableView::scrollContentsBy(int dx, int dy) {
    // The rows on screen move with the pixels already painted; only the
    // strip that comes into view is painted anew.
    viewport()->scroll(dx, dy);
    layoutVisible();
    // Sent after the layout pass, so a listener finds the cells for the new position in place.
    Q_EMIT scrolled(contentOffset());
}

void TableView::resizeEvent(QResizeEvent* e) {
    QAbstractScrollArea::resizeEvent(e);
    // The range depends on the viewport's height and the cells on its width, so both are brought
    // up to date, the range first because it can move the offset.
    updateScrollRange();
    layoutVisible();
}

bool TableView::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::Paint) {
        // The viewport is painted here in full, so the event does not go on to the base class.
        paintViewport();
        return true;
    }
    // The viewport follows the frame and the scroll bar coming and going.
    if (e->type() == QEvent::Resize) {
        updateScrollRange();
        layoutVisible();
    }
    return QAbstractScrollArea::viewportEvent(e);
}

void TableView::paintViewport() {
    QPainter p(viewport());
    if (m_background.alpha() > 0) p.fillRect(viewport()->rect(), m_background);
    if (m_separatorStyle != SeparatorStyle::SingleLine) return;
    const int top = contentOffset().y();
    const int width = viewport()->width();
    // The line takes the last pixel of the row: a row 40 high has a cell of 39 and its separator
    // at 39. Empty ground below the last row gets no lines, as there are no cells.
    for (const auto& [path, cell] : m_cells)
        p.fillRect(QRect(0, rectForRow(path).bottom() - top, width, 1), m_separatorColor);
}

void TableView::cellTapped(TableViewCell* cell) {
    // A tap while a delete button shows only puts it away.
    if (m_editing.isValid()) {
        endSwipeDelete();
        return;
    }
    // A copy, because didSelectRow may reload and retire the cell. The row is marked before the
    // source is told, so the source can deselect it again from that call.
    const IndexPath path = cell->m_path;
    selectRow(path);
    if (m_source) m_source->didSelectRow(*this, path);
}

void TableView::selectRow(const IndexPath& path, bool animated) {
    // One row is selected at a time. The path is stored even when the row is off screen, and
    // layoutVisible marks its cell once it is made. An invalid path clears the selection, and the
    // source is not told.
    if (m_selected.isValid() && m_selected != path)
        if (TableViewCell* old = cellForRow(m_selected)) old->setSelected(false, animated);
    m_selected = path;
    if (TableViewCell* cell = cellForRow(path)) cell->setSelected(true, animated);
}

void TableView::deselectRow(const IndexPath& path, bool animated) {
    if (TableViewCell* cell = cellForRow(path)) cell->setSelected(false, animated);
    // Deselecting a row that is not the selected one leaves the remembered selection alone.
    if (m_selected == path) m_selected = {};
}

bool TableView::beginSwipeDelete(const IndexPath& path) {
    // Puts away a button that is showing first, so two rows never offer one together. The swipe is
    // turned down without a source, for an unknown row, or when the source does not give the row
    // the Delete style.
    endSwipeDelete();
    if (!m_source || rectForRow(path).isNull() ||
        m_source->editingStyleForRow(*this, path) != TableViewDataSource::EditingStyle::Delete)
        return false;
    m_editing = path;
    if (TableViewCell* cell = cellForRow(path)) cell->showDeleteButton(m_deleteTitle, true);
    return true;
}

void TableView::endSwipeDelete() {
    if (!m_editing.isValid()) return;
    if (TableViewCell* cell = cellForRow(m_editing)) cell->showDeleteButton(m_deleteTitle, false);
    m_editing = {};
}

void TableView::commitDelete(const IndexPath& path) {
    // The path must be that of the row whose button is showing. endSwipeDelete clears it before
    // the source acts, so a second press for the same row ends here.
    if (!m_source || path != m_editing) return;
    // Put away first: the commit usually reloads, and one press commits once.
    endSwipeDelete();
    m_source->commitEditing(*this, TableViewDataSource::EditingStyle::Delete, path);
}

void TableView::swiped(QPointF start) {
    // The recogniser reports viewport coordinates, and adding the offset makes them content
    // coordinates: 30 down the screen at an offset of 200 is 230. A swipe that starts on a header
    // or below the rows gives an invalid path and does nothing.
    const IndexPath path = indexPathForRow(start.toPoint() + contentOffset());
    if (path.isValid()) beginSwipeDelete(path);
}
