/*
 * Paints a button in layers without any style: the stretched background, a dark tint while
 * pressed, then the fitted title, which the tint therefore leaves at full colour.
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
    if (isDown()) p.fillRect(rect(), QColor(0, 0, 0, 40));
    if (!text().isEmpty()) {
        p.setPen(m_titleColor);
        TextFit::draw(p, shownTexts().constFirst());
    }
}

QList<TextFit::Fitted> ImageButton::shownTexts() const {
    if (text().isEmpty()) return {};
    // The title is centred in what the leading space leaves: 100 wide with 20 kept free centres it
    // at 60, not 50. The last 0 lets the height set the number of lines.
    return {TextFit::fit(text(), font(), rect().adjusted(m_leading, 0, 0, 0), Qt::AlignCenter, 0)};
}

void ImageButton::setLeadingSpace(int points) {
    m_leading = qMax(0, points);
    update();
}
