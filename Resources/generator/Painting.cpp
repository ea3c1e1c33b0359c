/*
 * Paints the shared parts of the generated pictures through a QPainter that the caller has already
 * opened on an image, usually one from canvas(). Panels, keys and wells take their outline from
 * rounded(), and text() takes its font from font(). Each drawing helper brackets its changes with
 * save() and restore(), directly or through the helper it calls, so the caller's pen, brush and
 * font survive. None of them sets a render hint, so smooth edges depend on the caller turning
 * antialiasing on first.
 */
#include "Painting.h"

#include <QLinearGradient>
#include <QRadialGradient>

namespace paint {

QImage canvas(int width, int height, bool alpha) {
    QImage img(width, height, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the fill must come before any painting.
    img.fill(alpha ? QColor(Qt::transparent) : tone::cream);
    return img;
}

QFont font(int pixelSize, int weight) {
    // One family with Han and Latin glyphs, installed with the build tools.
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    // A size in pixels keeps the text independent of the image's DPI.
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QPainterPath rounded(const QRectF& r, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

void panel(QPainter& p, const QRectF& r, qreal radius, const QColor& top, const QColor& bottom, const QColor& border) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.save();
    p.setPen(QPen(border, 1));
    p.setBrush(g);
    // A 1-wide pen straddles its path, so the half-pixel inset keeps the border inside r: for x
    // from 0 to 80 the path runs from 0.5 to 79.5 and the border fills pixel columns 0 and 79.
    p.drawPath(rounded(r.adjusted(0.5, 0.5, -0.5, -0.5), radius));
    p.restore();
}

void key(QPainter& p, const QRectF& r, const QColor& base, bool pressed, qreal radius) {
    p.save();
    // The inset leaves room for the shadow: in a 58-high key the face ends at 57 and the shadow at
    // 58.5, so an image of exactly that height cuts off the last half pixel.
    const QRectF face = r.adjusted(1, 1, -1, -1);
    // Drop shadow under a raised key.
    if (!pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawPath(rounded(face.translated(0, 1.5), radius));
    }
    QLinearGradient g(face.topLeft(), face.bottomLeft());
    if (pressed) {
        g.setColorAt(0, base.darker(125));
        g.setColorAt(1, base.darker(105));
    } else {
        g.setColorAt(0, base.lighter(112));
        g.setColorAt(1, base);
    }
    p.setBrush(g);
    p.setPen(QPen(base.darker(pressed ? 150 : 130), 1));
    p.drawPath(rounded(face, radius));
    // Highlight along the top edge (bottom edge when pressed).
    p.setPen(QPen(QColor(255, 255, 255, pressed ? 40 : 90), 1));
    p.setBrush(Qt::NoBrush);
    const qreal y = pressed ? face.bottom() - 1.5 : face.top() + 1.5;
    // Stopping one radius short of each side keeps the line off the curved corners; with radius 8
    // a 77-wide key gets it from 9 to 68.
    p.drawLine(QPointF(face.left() + radius, y), QPointF(face.right() - radius, y));
    p.restore();
}

void well(QPainter& p, const QRectF& r, qreal radius) {
    p.save();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0xEF, 0xE6, 0xD8));
    // The tint fades out within the top 15 percent, under 7 pixels of a 45-high field, which reads
    // as a shadow cast by the upper edge.
    g.setColorAt(0.15, tone::white);
    g.setColorAt(1, tone::white);
    p.setBrush(g);
    p.setPen(QPen(tone::line.darker(110), 1));
    p.drawPath(rounded(r.adjusted(0.5, 0.5, -0.5, -0.5), radius));
    p.restore();
}

void text(QPainter& p, const QRectF& r, const QString& s, int pixelSize, const QColor& c, int weight, int flags) {
    p.save();
    p.setFont(font(pixelSize, weight));
    p.setPen(c);
    p.drawText(r, flags, s);
    p.restore();
}

void latticeCorner(QPainter& p, const QPointF& o, qreal size, qreal dx, qreal dy, const QColor& c) {
    // A stepped fret in the manner of a window lattice, drawn from a corner
    // inwards; dx and dy (+1 or -1) give the direction.
    p.save();
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    const qreal s = size / 6;
    for (int ring = 0; ring < 2; ++ring) {
        // With size 60, s is 10 and k is 0, then 12, so the second L is nested inside the first
        // and ends at the same inset, 48 from the corner.
        const qreal k = ring * s * 1.2;
        QPainterPath path;
        path.moveTo(o + QPointF(dx * (size - k), dy * k));
        path.lineTo(o + QPointF(dx * k, dy * k));
        path.lineTo(o + QPointF(dx * k, dy * (size - k)));
        p.drawPath(path);
    }
    QPainterPath fret;
    // The small fret starts halfway in, at (30, 30) for size 60, and its arms reach 45.
    const QPointF f = o + QPointF(dx * 3 * s, dy * 3 * s);
    fret.moveTo(f + QPointF(dx * 1.5 * s, 0));
    fret.lineTo(f);
    fret.lineTo(f + QPointF(0, dy * 1.5 * s));
    fret.moveTo(f + QPointF(dx * 0.75 * s, dy * 0.75 * s));
    fret.lineTo(f + QPointF(dx * 1.5 * s, dy * 0.75 * s));
    fret.moveTo(f + QPointF(dx * 0.75 * s, dy * 0.75 * s));
    fret.lineTo(f + QPointF(dx * 0.75 * s, dy * 1.5 * s));
    p.drawPath(fret);
    p.restore();
}

void latticeCorners(QPainter& p, const QRectF& box, qreal size, const QColor& c) {
    latticeCorner(p, box.topLeft(), size, 1, 1, c);
    latticeCorner(p, box.topRight(), size, -1, 1, c);
    latticeCorner(p, box.bottomLeft(), size, 1, -1, c);
    latticeCorner(p, box.bottomRight(), size, -1, -1, c);
}

void plate(QPainter& p, const QRectF& r) {
    p.save();
    p.setPen(Qt::NoPen);
    // Shadow on the table.
    p.setBrush(QColor(40, 20, 10, 60));
    // The plate is painted over this, so only a crescent shows below it, reaching 5 percent of the
    // height beyond r.
    p.drawEllipse(r.translated(0, r.height() * 0.05).adjusted(r.width() * 0.02, 0, -r.width() * 0.02, 0));
    QLinearGradient rim(r.topLeft(), r.bottomLeft());
    rim.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    rim.setColorAt(1, QColor(0xE6, 0xE1, 0xD8));
    p.setBrush(rim);
    p.setPen(QPen(QColor(0xCF, 0xC6, 0xB8), 1));
    p.drawEllipse(r);
    const QRectF well = r.adjusted(r.width() * 0.13, r.height() * 0.13, -r.width() * 0.13, -r.height() * 0.13);
    QLinearGradient inner(well.topLeft(), well.bottomLeft());
    // Dark above and light below, the reverse of the rim, makes the middle look sunken.
    inner.setColorAt(0, QColor(0xEC, 0xE7, 0xDE));
    inner.setColorAt(1, QColor(0xFD, 0xFC, 0xF9));
    p.setBrush(inner);
    p.setPen(QPen(QColor(0xDD, 0xD5, 0xC8), 1));
    p.drawEllipse(well);
    // A gold line on the rim.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(tone::gold, 1.5));
    p.drawEllipse(r.adjusted(r.width() * 0.05, r.height() * 0.05, -r.width() * 0.05, -r.height() * 0.05));
    p.restore();
}

} // namespace paint
