#pragma once
// A scroll view that shows one picture the user can zoom between 1 and 10
// times and pan while zoomed. At zoom 1 the content is the picture box and
// the picture is fitted into it with its aspect ratio kept, centred; at zoom
// z everything is z times larger. Zoom comes from code, from a pinch on a
// touch screen or from Ctrl+wheel with a mouse, and never leaves 1..10.
// A tap that is not part of a drag is reported with its tap count.

#include "ScrollView.h"
#include "TapCounter.h"

#include <QPixmap>

class ImageView;
class QPinchGesture;

class ZoomView : public ScrollView {
    Q_OBJECT
public:
    static constexpr qreal kMinZoom = 1.0;
    static constexpr qreal kMaxZoom = 10.0;

    explicit ZoomView(QWidget* parent = nullptr);

    void setImage(const QPixmap& image);
    QPixmap image() const;
    ImageView* imageView() const { return m_imageView; }

    // The content at zoom 1; the picture is fitted into it.
    QSize boxSize() const { return m_box; }
    void setBoxSize(const QSize& box);
    // Moves and resizes the view and makes its size the new box: the
    // picture is fitted again and the zoom stays.
    void setFrame(const QRect& frame);

    qreal zoomScale() const { return m_zoom; }
    // Zooms about the middle of the view.
    void setZoomScale(qreal scale);
    // Zooms keeping the content point under `viewPos` (view coordinates) in place.
    void zoomAt(qreal scale, const QPointF& viewPos);

    // The largest rectangle of `picture`'s aspect ratio inside `box`,
    // centred in it; an empty picture takes the whole box.
    static QRect aspectFit(const QSize& picture, const QRect& box);

Q_SIGNALS:
    void zoomed(qreal scale);
    void tapped(QPointF pos, int tapCount);

protected:
    bool viewportEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void pinch(const QPinchGesture* gesture);
    void layoutPicture();

    ImageView* m_imageView = nullptr;
    QSize m_box;
    qreal m_zoom = kMinZoom;
    qreal m_pinchStartZoom = kMinZoom;
    TapCounter m_taps;
    bool m_pressed = false;
    bool m_draggedSincePress = false;
};
