/*
 * Paints a flat button from a stretched image, a pressed-state shade and a wrapped title, and
 * repaints whenever the image or title colour changes.
 */
#include "ImageButton.h"

#include <QPainter>

ImageButton::ImageButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void ImageButton::setBackgroundImage(const QPixmap& image) {
    m_background = image;
    update();
}

void ImageButton::setTitleColor(const QColor& color) {
    m_titleColor = color;
    update();
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_background.isNull()) p.drawPixmap(rect(), m_background);
    // Drawn between image and title, so a press darkens the picture but not the text.
    if (isDown()) p.fillRect(rect(), QColor(0, 0, 0, 40));
    if (!text().isEmpty()) {
        p.setPen(m_titleColor);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text());
    }
}
