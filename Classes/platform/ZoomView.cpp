/*
 * Shows a picture fitted into a box and scales both by one zoom factor. Code, pinch and Ctrl+wheel
 * all end in zoomAt(), which limits the scale, lays the content out again and moves the scroll
 * offset so that the point under the fingers or pointer stays put. The geometry is derived from
 * the image, m_box and m_zoom, so a change to one of them must be followed by layoutPicture().
 * Mouse events are paired with the scroll view's dragBegan to tell taps from drags.
 */
#include "ZoomView.h"

#include "ImageView.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QWheelEvent>
#include <cmath>

namespace {
// One notch of the wheel (120) zooms by 1.2, like one tap of the screens.
qreal wheelFactor(int angleDelta) { return std::pow(1.2, angleDelta / 120.0); }
} // namespace

ZoomView::ZoomView(QWidget* parent) : ScrollView(parent) {
    m_imageView = new ImageView(contentView());
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    viewport()->grabGesture(Qt::PinchGesture);
    connect(this, &ScrollView::dragBegan, this, [this] {
        if (m_pressed) m_draggedSincePress = true;
    });
}

void ZoomView::setImage(const QPixmap& image) {
    m_imageView->setImage(image);
    layoutPicture();
}

QPixmap ZoomView::image() const { return m_imageView->image(); }

void ZoomView::setBoxSize(const QSize& box) {
    m_box = box.expandedTo(QSize(0, 0));
    layoutPicture();
}

void ZoomView::setFrame(const QRect& frame) {
    setGeometry(frame);
    setBoxSize(frame.size());
}

void ZoomView::setZoomScale(qreal scale) {
    syncViewport();
    zoomAt(scale, QRectF(viewport()->rect()).center());
}

void ZoomView::zoomAt(qreal scale, const QPointF& viewPos) {
    if (!std::isfinite(scale)) return;
    scale = qBound(kMinZoom, scale, kMaxZoom);
    // The anchor is a point of the content at zoom 1, so it must be taken before m_zoom changes.
    // From zoom 1 to 2 at (100, 50) with offset 0, the anchor is (100, 50) and the new offset
    // (200, 100) - (100, 50) = (100, 50).
    const QPointF anchor = (QPointF(contentOffset()) + viewPos) / m_zoom;
    const bool changed = !qFuzzyCompare(scale, m_zoom);
    m_zoom = scale;
    layoutPicture();
    setContentOffset((anchor * m_zoom - viewPos).toPoint());
    if (changed) Q_EMIT zoomed(m_zoom);
}

QRect ZoomView::aspectFit(const QSize& picture, const QRect& box) {
    if (picture.isEmpty() || box.isEmpty()) return box;
    const QSize fitted = picture.scaled(box.size(), Qt::KeepAspectRatio);
    // Centred by halves: an odd leftover pixel goes below and to the right.
    return QRect(box.topLeft() + QPoint((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2),
                 fitted);
}

void ZoomView::layoutPicture() {
    setContentSize((QSizeF(m_box) * m_zoom).toSize());
    // The fit is worked out at zoom 1 and then scaled, so the picture keeps its place in the box:
    // 100x100 in a 300x200 box gives 200x200 at (50, 0), and at zoom 2 400x400 at (100, 0).
    const QRectF fit = aspectFit(m_imageView->image().size(), QRect(QPoint(0, 0), m_box));
    m_imageView->setGeometry(QRectF(fit.topLeft() * m_zoom, fit.size() * m_zoom).toRect());
}

bool ZoomView::viewportEvent(QEvent* e) {
    if (e->type() == QEvent::Gesture) {
        auto* ge = static_cast<QGestureEvent*>(e);
        if (auto* p = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture))) {
            pinch(p);
            ge->accept(p);
            return true;
        }
    }
    return ScrollView::viewportEvent(e);
}

void ZoomView::pinch(const QPinchGesture* gesture) {
    // totalScaleFactor() counts from the start of the gesture, so it multiplies the zoom held
    // then; using the current zoom would compound it.
    if (gesture->state() == Qt::GestureStarted) m_pinchStartZoom = m_zoom;
    const QPointF centre = viewport()->mapFromGlobal(gesture->centerPoint());
    zoomAt(m_pinchStartZoom * gesture->totalScaleFactor(), centre);
}

void ZoomView::wheelEvent(QWheelEvent* e) {
    if (!(e->modifiers() & Qt::ControlModifier)) {
        ScrollView::wheelEvent(e);
        return;
    }
    if (e->angleDelta().y() != 0) zoomAt(m_zoom * wheelFactor(e->angleDelta().y()), e->position());
    e->accept();
}

void ZoomView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    m_pressed = true;
    m_draggedSincePress = false;
    m_taps.press(e->position(), e->timestamp());
}

// Qt sends this event in place of the second press, so without it the second tap would be lost.
void ZoomView::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void ZoomView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton || !m_pressed) return;
    m_pressed = false;
    // A drag ends with a release far outside the view: no tap.
    if (m_draggedSincePress || !viewport()->rect().contains(e->position().toPoint())) return;
    Q_EMIT tapped(e->position(), m_taps.count());
}
