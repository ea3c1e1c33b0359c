/*
 * Paints the rounded paper card with its title band and makes the flat keys that stand on it.
 * addKey names and places a key on the card, its parent, and takes the style sheet from keyStyle.
 */
#include "TitledCard.h"

#include "FitButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

TitledCard::TitledCard(int bandHeight, QWidget* parent) : QWidget(parent), m_bandHeight(bandHeight) {}

void TitledCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that the one-pixel outline falls on whole pixels instead of
    // blurring over two.
    const QRectF all = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(all, 16, 16);
    p.fillPath(card, QColor(0xFB, 0xF4, 0xE6));
    p.save();
    // Without the clip the square band would stick out past the rounded top corners.
    p.setClipPath(card);
    p.fillRect(QRectF(0, 0, width(), m_bandHeight), kTerracotta);
    // Straddles the band's lower edge, one pixel on each side.
    p.fillRect(QRectF(0, m_bandHeight - 1, width(), 2), QColor(0xE0, 0xB0, 0x4A));
    p.restore();
    p.setPen(QPen(QColor(0xD9, 0xC7, 0xA8).darker(115), 1));
    p.drawPath(card);
}

QString TitledCard::keyStyle(const QColor& base, const QColor& ink, int size) {
    return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                          " font-size: %4px; font-weight: 600; }"
                          " QPushButton:pressed { background: %5; }")
        .arg(base.name(), ink.name(), base.darker(125).name())
        .arg(size)
        .arg(base.darker(115).name());
}

QPushButton* TitledCard::addKey(QWidget* card, const char* name, const QRect& frame, const QString& text,
                                const QColor& base, const QColor& ink, int size) {
    auto* key = new FitButton(text, card);
    key->setObjectName(QLatin1String(name));
    key->setGeometry(frame);
    key->setStyleSheet(keyStyle(base, ink, size));
    return key;
}
