/*
 * Stretches one pixmap over the whole widget without keeping its proportions, and paints nothing
 * while the pixmap is null.
 */
#include "ImageView.h"

#include "ViewProps.h"

#include <QPainter>

ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    ViewProps::setUserInteractionEnabled(this, false);
}

// Delegates so that user interaction is switched off here too.
ImageView::ImageView(const QPixmap& image, QWidget* parent) : ImageView(parent) { m_image = image; }

void ImageView::setImage(const QPixmap& image) {
    m_image = image;
    update();
}

void ImageView::paintEvent(QPaintEvent*) {
    if (m_image.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), m_image);
}
