#include "TitledCard.h"

#include <QPainter>
#include <QPainterPath>

TitledCard::TitledCard(int bandHeight, QWidget* parent) : QWidget(parent), m_bandHeight(bandHeight) {}

void TitledCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(all, 16, 16);
    p.fillPath(card, QColor(0xFB, 0xF4, 0xE6));
    p.save();
    p.setClipPath(card);
    p.fillRect(QRectF(0, 0, width(), m_bandHeight), QColor(0xB5, 0x4A, 0x2C));
    p.fillRect(QRectF(0, m_bandHeight - 1, width(), 2), QColor(0xE0, 0xB0, 0x4A));
    p.restore();
    p.setPen(QPen(QColor(0xD9, 0xC7, 0xA8).darker(115), 1));
    p.drawPath(card);
}
