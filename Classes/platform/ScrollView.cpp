/*
 * Builds a scrolling view out of three layers: the viewport, a canvas as large as the content plus
 * its insets, and the content view placed on the canvas at the top-left inset. A new size, new
 * insets or a new content view goes through layoutContent, which brings the viewport up to date
 * and then resizes the canvas so that the scroll ranges follow. The hidden scroll bars hold the
 * position, counted from the canvas corner; the content offset is that value less the inset.
 * QScroller turns drags into scroll bar moves, and its states become the drag signals through
 * m_phases.
 */
#include "ScrollView.h"

#include "Animator.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QScrollBar>

namespace {
constexpr int kAnimatedScrollMs = 300;
}

ScrollView::ScrollView(QWidget* parent) : QScrollArea(parent) {
    // A press on a control inside must not take the focus from a field being
    // typed: its row would be rebuilt under the finger and the tap lost.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    auto canvas = std::make_unique<QWidget>();
    m_canvas = canvas.get();
    m_canvas->setAutoFillBackground(false);
    m_content = new QWidget(m_canvas);
    setWidget(canvas.release()); // the scroll area owns it from here
    // Needs m_canvas and m_content set and the canvas installed, since it resizes both and relies
    // on the scroll area to follow.
    layoutContent();

    // A mouse drag counts as a finger: everything can be tried with a mouse.
    QScroller::grabGesture(viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(viewport());
    QScrollerProperties props = scroller->scrollerProperties();
    // Taps on buttons in the content reach them at once.
    props.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0.0);
    scroller->setScrollerProperties(props);
    connect(scroller, &QScroller::stateChanged, this, &ScrollView::scrollerStateChanged);

    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &ScrollView::scrolled);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ScrollView::scrolled);
}


void ScrollView::setContentSize(const QSize& size) {
    // A negative side becomes 0: a size of -5 by 40 is kept as 0 by 40.
    m_contentSize = size.expandedTo(QSize(0, 0));
    layoutContent();
}

void ScrollView::setContentInsets(const QMargins& insets) {
    // Read before the insets change, as the offset is derived from them. Setting it again keeps
    // the same content point in the corner where the range allows: with the bar at 30 and a top
    // inset of 10 the offset is 20, and a new inset of 50 puts the bar at 70.
    const QPoint offset = contentOffset();
    m_insets = insets;
    layoutContent();
    setContentOffset(offset);
}

QPoint ScrollView::contentOffset() const {
    return QPoint(horizontalScrollBar()->value() - m_insets.left(), verticalScrollBar()->value() - m_insets.top());
}

void ScrollView::setContentOffset(const QPoint& offset, bool animated) {
    syncViewport();
    const QPoint target(offset.x() + m_insets.left(), offset.y() + m_insets.top());
    if (animated && !Animator::isInstant()) {
        // This returns before the view has moved, so contentOffset called right after it still
        // gives a position on the way.
        QScroller::scroller(viewport())->scrollTo(target, kAnimatedScrollMs);
        return;
    }
    // A glide still running would write its own positions over the ones set here.
    QScroller::scroller(viewport())->stop();
    horizontalScrollBar()->setValue(target.x());
    verticalScrollBar()->setValue(target.y());
}

void ScrollView::setRow(const QList<QWidget*>& items, Qt::Orientation orientation, int pitch, const QSize& itemSize,
                        int depth) {
    // The old items are held by QPointer, so one deleted elsewhere reads as null and is skipped.
    for (const QPointer<QWidget>& old : std::as_const(m_row)) {
        if (old && !items.contains(old.data())) {
            old->hide();
            old->deleteLater();
        }
    }
    m_row.clear();
    const bool across = orientation == Qt::Horizontal;
    for (int i = 0; i < items.size(); ++i) {
        QWidget* item = items.at(i);
        // A null entry keeps its slot, because the index and the length below still count it: the
        // row shows a gap of one pitch there.
        if (!item) continue;
        if (item->parentWidget() != m_content) item->setParent(m_content);
        const QPoint at = across ? QPoint(i * pitch, 0) : QPoint(0, i * pitch);
        item->setGeometry(QRect(at, itemSize));
        item->show();
        m_row.append(item);
    }
    // Three items at a pitch of 120 with a depth of 80 make the content 360 by 80 across, or 80 by
    // 360 downwards.
    const int length = int(items.size()) * pitch;
    setContentSize(across ? QSize(length, depth) : QSize(depth, length));
}

QList<QWidget*> ScrollView::rowItems() const {
    QList<QWidget*> out;
    for (const QPointer<QWidget>& item : m_row)
        if (item) out.append(item.data());
    return out;
}

void ScrollView::replaceContentView(QWidget* view) {
    if (!view || view == m_content) return;
    view->setParent(m_canvas);
    // Deleting the old content view deletes the row items that are its children, so the row list
    // is emptied too. The new view has its parent by now and is owned by the canvas.
    delete m_content;
    m_content = view;
    m_row.clear();
    layoutContent();
    m_content->show();
}

void ScrollView::syncViewport() {
    // With both scroll bars off, the largest possible viewport is the one wanted, so equal sizes
    // mean nothing is pending. Otherwise the resize event is sent straight to the scroll area,
    // whose handling of it lays the viewport out.
    if (viewport()->size() == maximumViewportSize()) return;
    QResizeEvent e(size(), size());
    QCoreApplication::sendEvent(this, &e);
}

void ScrollView::layoutContent() {
    syncViewport();
    m_content->setGeometry(QRect(QPoint(m_insets.left(), m_insets.top()), m_contentSize));
    const QSize old = m_canvas->size();
    m_canvas->resize(m_contentSize.width() + m_insets.left() + m_insets.right(),
                     m_contentSize.height() + m_insets.top() + m_insets.bottom());
    // A hidden widget gets its resize event only when shown; the scroll
    // range must follow now so that an offset set next is not cut short.
    if (!m_canvas->isVisible()) {
        QResizeEvent e(m_canvas->size(), old);
        QCoreApplication::sendEvent(m_canvas, &e);
    }
}

void ScrollView::scrollerStateChanged(QScroller::State state) {
    m_phases.update(
        state, [this] { Q_EMIT dragBegan(); }, [this](bool gliding) { Q_EMIT dragEnded(gliding); },
        [this] { Q_EMIT decelerationEnded(); });
}
