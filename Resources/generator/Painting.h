#pragma once
// Drawing helpers shared by every generated picture: one warm palette, one
// font, rounded panels and key faces, so the screens look like one family.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>
#include <QString>

namespace paint {

// The palette: linen and cream surfaces, terracotta and brown for actions,
// gold for accents, dark brown ink for text.
namespace tone {
inline const QColor cream{0xFB, 0xF6, 0xEC};
inline const QColor paper{0xF3, 0xE7, 0xD3};
inline const QColor tan{0xE5, 0xCC, 0xA0}; // the login panel's colour
inline const QColor line{0xD6, 0xBE, 0x98};
inline const QColor terracotta{0xC1, 0x50, 0x2E};
inline const QColor deepRed{0x8E, 0x2B, 0x1F};
inline const QColor brown{0x8A, 0x63, 0x45};
inline const QColor darkBrown{0x4A, 0x2E, 0x1E};
inline const QColor gold{0xD8, 0xA6, 0x45};
inline const QColor olive{0x6E, 0x7F, 0x3E};
inline const QColor ink{0x3A, 0x2A, 0x20};
inline const QColor white{0xFF, 0xFF, 0xFF};
} // namespace tone

// A transparent canvas (alpha) or one filled with cream.
QImage canvas(int width, int height, bool alpha);
QFont font(int pixelSize, int weight = QFont::Normal);

QPainterPath rounded(const QRectF& r, qreal radius);
// A panel with a vertical gradient and a hairline border.
void panel(QPainter& p, const QRectF& r, qreal radius, const QColor& top, const QColor& bottom, const QColor& border);
// The face of a key or button: lighter at the top, a hairline border and a
// soft highlight; pressed faces are darker and lit from below.
void key(QPainter& p, const QRectF& r, const QColor& base, bool pressed, qreal radius = 8);
// A sunken field for a text or a number.
void well(QPainter& p, const QRectF& r, qreal radius = 6);
void text(QPainter& p, const QRectF& r, const QString& s, int pixelSize, const QColor& c, int weight = QFont::Normal,
          int flags = Qt::AlignCenter);
// Thin lattice corners, the one ornament of the family.
void latticeCorner(QPainter& p, const QPointF& corner, qreal size, qreal dx, qreal dy, const QColor& c);
// One at each corner of `box`, pointing inwards.
void latticeCorners(QPainter& p, const QRectF& box, qreal size, const QColor& c);
// A white plate seen slightly from above, centred in r.
void plate(QPainter& p, const QRectF& r);

} // namespace paint
