#pragma once
// The zoomable dish picture of the dish detail screen: the picture fitted
// into a fixed box, zoomed 1 to 10 times by a pinch, and 1.2 times more by
// every tap that is not the second of a double tap. The box is that of the
// detail screen's picture area in the orientation at creation; a later
// frame change refits the picture to the new frame and keeps the zoom.
//
// Created and owned (as a child of its picture area) by UICaipViewController,
// which drops it when it shows another dish. Taps that end on the picture stay
// here: the screen's own double tap does not see them.

#include "ZoomView.h"

#include <QPixmap>
#include <QString>

class UICaipViewController;

class MyScrollView : public ZoomView {
    Q_OBJECT
public:
    static constexpr QSize kLandscapeBox{670, 503};
    static constexpr QSize kPortraitBox{721, 542};
    static constexpr qreal kTapZoom = 1.2;

    // `name`: a picture file of the picture folder, or else a full path (an
    // application resource). A name that reads as no picture leaves none.
    MyScrollView(const QRect& frame, const QString& name, QWidget* parent = nullptr);

    // The picture shown; null when none was read.
    QPixmap image() const { return m_image; }

    // The back reference; the view never reads it.
    UICaipViewController* caiViewController() const { return m_caiViewController; }
    void setCaiViewController(UICaipViewController* screen) { m_caiViewController = screen; }

    static QPixmap loadPicture(const QString& name);

private:
    void tap(int tapCount);

    QPixmap m_image;
    UICaipViewController* m_caiViewController = nullptr; // not owned
};
