// Pictures of the built-in demo menu: for each demo dish a picture
// ("0%i.bmp", 640 x 480) and a thumbnail ("0%it.bmp", 240 x 180) by its id,
// the thumbnails of a set's component list ("t%it.bmp") by the number after
// the demo marker plus one, and the two "no picture" stand-ins.

#include "Output.h"
#include "Painting.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>

using namespace paint;

namespace {

// Paints the demo menu with QPainter shapes, gradients and seeded random placement, and hands each
// finished image to the Output under its file name. The entry point at the end walks the dish
// table. Each dish is drawn as a scene in fixed 640 by 480 coordinates, where its kind picks a
// case that layers the ingredient helpers from back to front, and the name goes on last. The
// helpers share one painter, and several leave their pen and brush set on it. Those that scatter
// pieces also share one random generator, so adding, dropping or reordering a draw shifts the
// random pieces drawn after it in that dish.
enum class Kind { AbaloneSlices, FinSoup, WholeAbalone, SourSoup, BirdNest, FlowerFish, SteamedFish, Prawns, Crab,
                  Lobster, BraisedFish, PigeonSoup, FishSoup, DailySoup, ClayPot };

// One row ties a file name, a caption and a way of drawing together. Markers are not unique across
// the table: 2 to 5 occur for a hot dish and again for a soup, so a marker alone does not identify
// a row.
struct Dish {
    // Goes into the file names and also seeds the random generator, so changing an id changes the
    // scattered details of the picture too.
    int id;
    // UTF-8 bytes, decoded with QString::fromUtf8 where the caption is drawn.
    const char* name;
    int marker; // the number after the demo marker in the dish's third name
    Kind kind;
};

// The demo menu: eleven hot dishes and four soups.
const Dish kDishes[] = {
    {4001, "翡翠花菇扒鲍脯", 1, Kind::AbaloneSlices}, {4002, "黄焖蟹肉金钩翅", 2, Kind::FinSoup},
    {4003, "秘制澳洲鲜鲍鱼", 3, Kind::WholeAbalone},  {4004, "极品龙虾酸辣羹", 4, Kind::SourSoup},
    {4005, "百花北姑红烧官燕", 5, Kind::BirdNest},    {4006, "冰纷菊花炸桂鱼", 6, Kind::FlowerFish},
    {4007, "东星斑", 7, Kind::SteamedFish},           {4008, "游水基围虾", 8, Kind::Prawns},
    {4009, "红花蟹", 9, Kind::Crab},                  {4010, "澳洲龙虾", 10, Kind::Lobster},
    {4011, "鲫鱼", 11, Kind::BraisedFish},            {9001, "虫草花炖土鸽汤", 2, Kind::PigeonSoup},
    {9002, "宋嫂鱼肉羹", 3, Kind::FishSoup},          {9003, "是日老火例汤", 4, Kind::DailySoup},
    {9004, "佛跳墙", 5, Kind::ClayPot},
};

// The scene is laid out in absolute pixels of this size. Changing W or H alone resizes the canvas
// and the table but leaves the food, the runner and the name band where they are.
constexpr int W = 640, H = 480;
const QPointF kCentre(320, 222);

// --- ingredients --------------------------------------------------------------

qreal rnd(QRandomGenerator& g, qreal lo, qreal hi) { return lo + (hi - lo) * g.generateDouble(); }

// Works in coordinates moved to c and then turned, so the gradient and the highlight turn with the
// oval. The save and restore pair keeps the caller's pen, brush and transform, which lets callers
// set a pen once around several ovals.
void glossyOval(QPainter& p, const QPointF& c, qreal rx, qreal ry, qreal angle, const QColor& base) {
    p.save();
    p.translate(c);
    p.rotate(angle);
    // The gradient's centre sits up and to the left of the middle, which puts the light there. For
    // radii 38 and 24 it lies at (-11.4, -9.6) with a radius of 53.2.
    QRadialGradient g(QPointF(-rx * 0.3, -ry * 0.4), qMax(rx, ry) * 1.4);
    g.setColorAt(0, base.lighter(150));
    g.setColorAt(0.5, base);
    g.setColorAt(1, base.darker(140));
    p.setBrush(g);
    p.setPen(QPen(base.darker(160), 1));
    p.drawEllipse(QPointF(0, 0), rx, ry);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawEllipse(QPointF(-rx * 0.35, -ry * 0.45), rx * 0.3, ry * 0.15);
    p.restore();
}

// The gradient is round while the pool may be oval, so full transparency is reached only at the
// ends of the longer axis. For radii 150 and 90 the upper and lower edges lie at 0.6 of the
// gradient, where the colour is still opaque. The painter is left without a pen and with this
// gradient as its brush.
void sauce(QPainter& p, const QPointF& c, qreal rx, qreal ry, const QColor& colour) {
    QRadialGradient g(c, qMax(rx, ry));
    g.setColorAt(0, colour);
    g.setColorAt(0.8, colour.darker(115));
    // The same colour with zero alpha, so the rim fades out without drifting towards another hue.
    g.setColorAt(1, QColor(colour.red(), colour.green(), colour.blue(), 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, rx, ry);
}

// The stalk goes first so that the ring of seven lumps covers its top, and a lighter spot is laid
// over them. Each lump takes two random numbers for its shade, 14 for a floret, which also moves
// on the generator for what is drawn next.
void floret(QPainter& p, const QPointF& c, qreal r, QRandomGenerator& g) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4E, 0x7A, 0x2A));
    p.drawRoundedRect(QRectF(c.x() - r * 0.2, c.y(), r * 0.4, r * 0.9), 3, 3);
    for (int i = 0; i < 7; ++i) {
        const qreal a = i * 2 * M_PI / 7;
        const QPointF q = c + QPointF(std::cos(a) * r * 0.45, std::sin(a) * r * 0.35 - r * 0.1);
        // The int cast gives 0 to 29, so red stays within 63 to 92 and green within 128 to 157,
        // well inside the range of QColor.
        p.setBrush(QColor(0x3F + int(rnd(g, 0, 30)), 0x80 + int(rnd(g, 0, 30)), 0x2E));
        p.drawEllipse(q, r * 0.42, r * 0.38);
    }
    p.setBrush(QColor(0x7F, 0xB0, 0x4A));
    p.drawEllipse(c + QPointF(-r * 0.1, -r * 0.25), r * 0.25, r * 0.18);
}

// Draws a cap with a pale cross cut into it. It takes no random numbers, so a mushroom can be
// moved or added without disturbing the scattered pieces around it.
void mushroom(QPainter& p, const QPointF& c, qreal r) {
    p.setPen(QPen(QColor(0x3A, 0x22, 0x14), 1));
    QRadialGradient g(c + QPointF(-r * 0.3, -r * 0.3), r * 1.3);
    g.setColorAt(0, QColor(0x9A, 0x6A, 0x44));
    g.setColorAt(1, QColor(0x4A, 0x2C, 0x1A));
    p.setBrush(g);
    p.drawEllipse(c, r, r * 0.8);
    p.setPen(QPen(QColor(0xE8, 0xD6, 0xB8), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-r * 0.45, -r * 0.35), c + QPointF(r * 0.45, r * 0.35));
    p.drawLine(c + QPointF(-r * 0.45, r * 0.35), c + QPointF(r * 0.45, -r * 0.35));
}

// The area bounds only where a strand starts. It may end up to 60 pixels sideways and 25 up or
// down from there, so the soups set a clip to the broth before calling this.
void strands(QPainter& p, const QRectF& area, int count, const QColor& colour, qreal width, QRandomGenerator& g) {
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < count; ++i) {
        const QPointF a(rnd(g, area.left(), area.right()), rnd(g, area.top(), area.bottom()));
        const QPointF d(rnd(g, -60, 60), rnd(g, -25, 25));
        QPainterPath s;
        s.moveTo(a);
        // One control point is lifted by 20 pixels and the other lowered by 20 relative to the
        // end's height, which gives even a nearly level strand a wave.
        s.cubicTo(a + QPointF(d.x() * 0.3, d.y() - 20), a + QPointF(d.x() * 0.7, d.y() + 20), a + d);
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(s);
    }
}

// The area bounds the centres of the pieces, not their edges. Sizes vary from 0.7 to 1.3 times the
// given one, so 16 gives pieces of about 11 to 21 pixels. A square piece takes one more random
// number than a round one, for its angle, so switching the flag also moves the pieces after it.
void bits(QPainter& p, const QRectF& area, int count, qreal size, const QColor& colour, bool square,
          QRandomGenerator& g) {
    p.setPen(QPen(colour.darker(130), 0.8));
    p.setBrush(colour);
    for (int i = 0; i < count; ++i) {
        const QPointF c(rnd(g, area.left(), area.right()), rnd(g, area.top(), area.bottom()));
        const qreal s = size * rnd(g, 0.7, 1.3);
        if (square) {
            p.save();
            p.translate(c);
            p.rotate(rnd(g, 0, 90));
            p.drawRoundedRect(QRectF(-s / 2, -s / 2, s, s), 2, 2);
            p.restore();
        } else {
            p.drawEllipse(c, s / 2, s / 2.4);
        }
    }
}

void scallions(QPainter& p, const QRectF& area, int count, QRandomGenerator& g) {
    for (int i = 0; i < count; ++i) {
        const QPointF a(rnd(g, area.left(), area.right()), rnd(g, area.top(), area.bottom()));
        const qreal ang = rnd(g, -0.6, 0.6), len = rnd(g, 22, 40);
        const QColor c = i % 3 == 0 ? QColor(0xF1, 0xEE, 0xD0) : QColor(0x6C, 0xA8, 0x3C);
        p.setPen(QPen(c, 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(a, a + QPointF(std::cos(ang) * len, std::sin(ang) * len));
    }
}

// A porcelain bowl from above with the broth clipped inside it.
QRectF bowl(QPainter& p, const QPointF& c, qreal w, const QColor& broth, bool clay = false) {
    // The height follows from the width: 400 gives 288, so around kCentre the bowl spans 120 to
    // 520 across and 78 to 366 down.
    const qreal h = w * 0.72;
    const QRectF outer(c.x() - w / 2, c.y() - h / 2, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 15, 8, 70));
    // The shadow is painted first and 12 pixels lower, so the bowl drawn over it leaves only a
    // dark crescent below.
    p.drawEllipse(outer.translated(0, 12));
    QLinearGradient rim(outer.topLeft(), outer.bottomLeft());
    if (clay) {
        rim.setColorAt(0, QColor(0x7A, 0x44, 0x2A));
        rim.setColorAt(1, QColor(0x4A, 0x26, 0x16));
    } else {
        rim.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
        rim.setColorAt(1, QColor(0xE2, 0xDC, 0xD2));
    }
    p.setBrush(rim);
    p.setPen(QPen(clay ? QColor(0x3A, 0x1C, 0x10) : QColor(0xC8, 0xBF, 0xB0), 1));
    p.drawEllipse(outer);
    if (!clay) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x3E, 0x5C, 0x8C), 2));
        p.drawEllipse(outer.adjusted(w * 0.025, h * 0.025, -w * 0.025, -h * 0.025));
    }
    // The wall is thicker at the top than at the bottom, so the broth's middle is not the bowl's:
    // for a width of 400 around kCentre the broth is centred at (320, 224.88). This rectangle is
    // returned so that callers clip to its ellipse and place pieces from its centre. The clip is
    // theirs to set; nothing is clipped here.
    const QRectF inner = outer.adjusted(w * 0.07, h * 0.08, -w * 0.07, -h * 0.06);
    QRadialGradient g(inner.center() + QPointF(-inner.width() * 0.15, -inner.height() * 0.2), inner.width() * 0.7);
    g.setColorAt(0, broth.lighter(125));
    g.setColorAt(1, broth.darker(120));
    p.setBrush(g);
    p.setPen(QPen(broth.darker(150), 1));
    p.drawEllipse(inner);
    return inner;
}

// The outline lies around the origin with the nose at +len/2 and the tail tips at -len/2, so
// fish() can turn it about its middle. The last curve ends at the first point, which closes the
// shape. The control points at 0.22 and 0.24 of the length give a body about 0.18 of it to each
// side, roughly 64 pixels for a length of 360.
QPainterPath fishPath(qreal len) {
    QPainterPath f;
    f.moveTo(len * 0.5, 0);
    f.cubicTo(len * 0.35, -len * 0.22, -len * 0.15, -len * 0.24, -len * 0.32, -len * 0.04);
    f.lineTo(-len * 0.5, -len * 0.16);
    f.lineTo(-len * 0.44, 0);
    f.lineTo(-len * 0.5, len * 0.16);
    f.lineTo(-len * 0.32, len * 0.04);
    f.cubicTo(-len * 0.15, len * 0.24, len * 0.35, len * 0.22, len * 0.5, 0);
    return f;
}

void fish(QPainter& p, const QPointF& c, qreal len, qreal angle, const QColor& body, bool spots, QRandomGenerator& g) {
    p.save();
    p.translate(c);
    p.rotate(angle);
    QLinearGradient grad(0, -len * 0.22, 0, len * 0.22);
    grad.setColorAt(0, body.darker(125));
    grad.setColorAt(0.55, body);
    grad.setColorAt(1, body.lighter(135));
    p.setBrush(grad);
    p.setPen(QPen(body.darker(170), 1.2));
    const QPainterPath f = fishPath(len);
    p.drawPath(f);
    // Spots and scores are strewn over a box wider than the tapering body, and this clip cuts off
    // what falls outside it. It must come after the outline is drawn, or the outer half of the
    // outline's stroke would be lost.
    p.setClipPath(f);
    p.setPen(Qt::NoPen);
    if (spots) {
        p.setBrush(QColor(0x5A, 0x1A, 0x12, 150));
        // Two random numbers a spot, 52 in all, and none for a fish without spots; the garnish
        // drawn afterwards therefore depends on this flag.
        for (int i = 0; i < 26; ++i) p.drawEllipse(QPointF(rnd(g, -len * 0.3, len * 0.4), rnd(g, -len * 0.17, len * 0.17)), 2.6, 2.6);
    }
    // Scores across the back.
    p.setPen(QPen(body.darker(150), 2));
    for (int i = 0; i < 4; ++i) p.drawLine(QPointF(-len * 0.1 + i * len * 0.1, -len * 0.18), QPointF(-len * 0.16 + i * len * 0.1, len * 0.1));
    // Ends the body's clip for the head details. A clip the caller had set comes back only with
    // the restore at the end.
    p.setClipping(false);
    // Gill and eye.
    p.setPen(QPen(body.darker(170), 1.5));
    p.setBrush(Qt::NoBrush);
    // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock. This
    // arc runs from 100 to 260 degrees, so it bulges towards the tail.
    p.drawArc(QRectF(len * 0.22, -len * 0.14, len * 0.12, len * 0.28), 100 * 16, 160 * 16);
    p.setBrush(QColor(0xF5, 0xF0, 0xE0));
    p.setPen(QPen(QColor(0x20, 0x10, 0x08), 1));
    p.drawEllipse(QPointF(len * 0.38, -len * 0.05), len * 0.03, len * 0.03);
    p.setBrush(QColor(0x20, 0x10, 0x08));
    p.drawEllipse(QPointF(len * 0.385, -len * 0.05), len * 0.013, len * 0.013);
    p.restore();
}

// The body is an arc stroked with a thick round pen, with a thinner light stroke along the same
// path as its sheen. The arc starts at 200 degrees and sweeps 250 counter-clockwise to 450, which
// is straight up, so before the turn by the given angle the tail sits at (0, -r).
void prawn(QPainter& p, const QPointF& c, qreal r, qreal angle) {
    p.save();
    p.translate(c);
    p.rotate(angle);
    QPainterPath body;
    // Moves to the arc's start without drawing. Without it arcTo would first join the path's
    // origin to the arc with a straight line.
    body.arcMoveTo(QRectF(-r, -r, 2 * r, 2 * r), 200);
    body.arcTo(QRectF(-r, -r, 2 * r, 2 * r), 200, 250);
    QPen pen(QColor(0xF0, 0x7A, 0x4A), r * 0.55, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPath(body);
    p.setPen(QPen(QColor(0xFF, 0xC0, 0x9A), r * 0.22, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(body);
    // Segments.
    p.setPen(QPen(QColor(0xB8, 0x44, 0x24), 1.4));
    for (int i = 0; i < 6; ++i) {
        const qreal a = qDegreesToRadians(215.0 + i * 38);
        // The sine is negated because y grows downwards on screen while the arc's angles run
        // counter-clockwise. The lines reach from 0.75 to 1.25 r, just inside the stroke's 0.725
        // to 1.275 r.
        const QPointF in(std::cos(a) * r * 0.75, -std::sin(a) * r * 0.75), out(std::cos(a) * r * 1.25, -std::sin(a) * r * 1.25);
        p.drawLine(in, out);
    }
    // Tail fan at the end of the arc.
    const qreal e = qDegreesToRadians(200.0 + 250.0);
    const QPointF tip(std::cos(e) * r, -std::sin(e) * r);
    p.setPen(QPen(QColor(0xC8, 0x4E, 0x2A), 1));
    p.setBrush(QColor(0xE8, 0x60, 0x36));
    QPainterPath fan;
    fan.moveTo(tip);
    fan.lineTo(tip + QPointF(r * 0.55, -r * 0.15));
    fan.lineTo(tip + QPointF(r * 0.5, r * 0.3));
    fan.closeSubpath();
    p.drawPath(fan);
    p.restore();
}

// The claw extends along its own x axis from the given point, so the angle aims it; negative
// angles point up to the right. The pincer begins at 0.45 of the length, before the arm ends at
// 0.5, so no gap shows at the joint.
void claw(QPainter& p, const QPointF& from, qreal len, qreal angle, const QColor& c) {
    p.save();
    p.translate(from);
    p.rotate(angle);
    p.setPen(QPen(c.darker(150), 1.2));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(0, -len * 0.07, len * 0.5, len * 0.14), 4, 4);
    QPainterPath pincer;
    pincer.moveTo(len * 0.45, -len * 0.12);
    pincer.cubicTo(len * 0.8, -len * 0.3, len * 1.05, -len * 0.1, len, 0);
    pincer.lineTo(len * 0.7, -len * 0.02);
    pincer.lineTo(len * 0.95, len * 0.1);
    pincer.cubicTo(len * 0.8, len * 0.22, len * 0.55, len * 0.2, len * 0.45, len * 0.12);
    pincer.closeSubpath();
    p.drawPath(pincer);
    p.restore();
}

// Legs and claws come before the shell so that it laps over the claws' roots. At a size of 300 the
// legs reach 234 pixels to each side, about the plate's half width of 235, so a larger crab would
// overhang it.
void crab(QPainter& p, const QPointF& c, qreal size) {
    const QColor shell(0xD2, 0x45, 0x22);
    p.setPen(QPen(shell.darker(140), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (int side : {-1, 1}) {
        for (int i = 0; i < 4; ++i) {
            const qreal y = c.y() - size * 0.05 + i * size * 0.12;
            QPainterPath leg;
            leg.moveTo(c.x() + side * size * 0.3, y);
            leg.lineTo(c.x() + side * size * 0.62, y - size * 0.1 + i * size * 0.04);
            leg.lineTo(c.x() + side * size * 0.78, y + size * 0.08 + i * size * 0.05);
            p.drawPath(leg);
        }
        // The angles -145 and -35 mirror each other about the vertical, so both claws point up and
        // outwards. claw() restores the painter, which is why the thick leg pen set before the
        // loop still holds for the second side.
        claw(p, c + QPointF(side * size * 0.28, -size * 0.2), size * 0.5, side < 0 ? -145 : -35, shell);
    }
    QRadialGradient g(c + QPointF(-size * 0.1, -size * 0.12), size * 0.55);
    g.setColorAt(0, shell.lighter(140));
    g.setColorAt(1, shell.darker(120));
    p.setBrush(g);
    p.setPen(QPen(shell.darker(160), 1.5));
    QPainterPath body;
    body.moveTo(c.x() - size * 0.42, c.y() - size * 0.05);
    body.cubicTo(c.x() - size * 0.4, c.y() - size * 0.35, c.x() + size * 0.4, c.y() - size * 0.35, c.x() + size * 0.42, c.y() - size * 0.05);
    body.cubicTo(c.x() + size * 0.35, c.y() + size * 0.3, c.x() - size * 0.35, c.y() + size * 0.3, c.x() - size * 0.42, c.y() - size * 0.05);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xE0, 0xC0, 120));
    p.drawEllipse(c + QPointF(-size * 0.12, -size * 0.14), size * 0.12, size * 0.05);
}

// The animal lies along the x axis with its head to the right, and the whole drawing is tilted by
// 8 degrees. Angles given to claw() add to that tilt, so -40 ends up as -48 on the picture.
void lobster(QPainter& p, const QPointF& c, qreal len) {
    const QColor shell(0xC8, 0x36, 0x1C);
    p.save();
    p.translate(c);
    p.rotate(-8);
    // Antennae.
    p.setPen(QPen(shell.darker(120), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int s : {-1, 1}) {
        QPainterPath a;
        a.moveTo(len * 0.42, s * len * 0.03);
        a.cubicTo(len * 0.7, s * len * 0.2, len * 0.75, s * len * 0.35, len * 0.55, s * len * 0.45);
        p.drawPath(a);
    }
    claw(p, QPointF(len * 0.3, -len * 0.06), len * 0.42, -40, shell);
    claw(p, QPointF(len * 0.3, len * 0.06), len * 0.42, 40, shell);
    // Head and tail segments.
    QLinearGradient g(0, -len * 0.1, 0, len * 0.1);
    g.setColorAt(0, shell.darker(115));
    g.setColorAt(0.5, shell.lighter(125));
    g.setColorAt(1, shell.darker(115));
    p.setBrush(g);
    p.setPen(QPen(shell.darker(160), 1.2));
    p.drawEllipse(QPointF(len * 0.2, 0), len * 0.22, len * 0.11);
    for (int i = 0; i < 5; ++i) {
        // Segments sit 0.085 of the length apart while their widths shrink from 0.095 to 0.067. At
        // a length of 360 that is a step of 30.6 pixels with widths from 34.2 down to 24.1, so the
        // first two overlap and the later ones leave thin gaps.
        const qreal x = -len * 0.04 - i * len * 0.085;
        const qreal w = len * (0.095 - i * 0.007);
        p.drawRoundedRect(QRectF(x - w / 2, -w * 0.95, w, w * 1.9), 5, 5);
    }
    // Tail fan of five rounded blades.
    const qreal fx = -len * 0.43;
    for (int i = -2; i <= 2; ++i) {
        // Each blade needs its own save and restore, since translate and rotate add up. The blades
        // then point at 132, 156, 180, 204 and 228 degrees, spread evenly about the tail's axis.
        p.save();
        p.translate(fx, 0);
        p.rotate(180 + i * 24);
        p.drawRoundedRect(QRectF(0, -len * 0.025, len * 0.1, len * 0.05), len * 0.02, len * 0.02);
        p.restore();
    }
    p.restore();
}

// Rings run from the outermost inwards, so the smaller, lighter ones lie on top. They have 14, 11
// and 8 petals at 1, 0.72 and 0.44 of the radius, each ring turned 11 degrees further. The disc of
// 0.18 r comes last and hides the petals' inner ends, which start no further out than 0.15 r.
void chrysanthemum(QPainter& p, const QPointF& c, qreal r) {
    for (int ring = 0; ring < 3; ++ring) {
        const int n = 14 - ring * 3;
        const qreal rr = r * (1.0 - ring * 0.28);
        const QColor col = QColor(0xE8, 0x9A, 0x2E).lighter(100 + ring * 12);
        for (int i = 0; i < n; ++i) {
            p.save();
            p.translate(c);
            p.rotate(i * 360.0 / n + ring * 11);
            p.setBrush(col);
            p.setPen(QPen(col.darker(140), 1));
            p.drawRoundedRect(QRectF(rr * 0.15, -rr * 0.09, rr * 0.85, rr * 0.18), rr * 0.08, rr * 0.08);
            p.restore();
        }
    }
    p.setBrush(QColor(0xB8, 0x3A, 0x1A));
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, r * 0.18, r * 0.18);
}

// --- one dish ----------------------------------------------------------------

void table(QPainter& p) {
    QLinearGradient g(0, 0, 0, H);
    g.setColorAt(0, QColor(0x6E, 0x40, 0x27));
    g.setColorAt(1, QColor(0x3E, 0x22, 0x14));
    p.fillRect(QRectF(0, 0, W, H), g);
    // A linen runner across the table.
    p.fillRect(QRectF(0, 70, W, 300), QColor(0xF3, 0xE7, 0xD3, 38));
    p.fillRect(QRectF(0, 70, W, 2), QColor(0xD8, 0xA6, 0x45, 120));
    p.fillRect(QRectF(0, 368, W, 2), QColor(0xD8, 0xA6, 0x45, 120));
}

// The painter must cover a canvas of W by H, since the positions are absolute. The generator
// starts afresh from the seed, so within one build two calls with the same kind and seed draw the
// same scene, and a thumbnail matches its picture. A kind without a case would leave just the
// table.
void drawDish(QPainter& p, Kind kind, int seed) {
    QRandomGenerator g{quint32(seed)};
    table(p);
    // Spans 85 to 555 across and 72 to 372 down, which keeps the plate above the name band
    // starting at 392.
    const QRectF plateRect(kCentre.x() - 235, kCentre.y() - 150, 470, 300);
    switch (kind) {
    case Kind::AbaloneSlices: {
        plate(p, plateRect);
        sauce(p, kCentre, 150, 90, QColor(0xB8, 0x7A, 0x2E));
        for (int i = 0; i < 10; ++i) {
            const qreal a = i * 2 * M_PI / 10;
            floret(p, kCentre + QPointF(std::cos(a) * 170, std::sin(a) * 100), 20, g);
        }
        for (int i = 0; i < 6; ++i) {
            const qreal a = i * 2 * M_PI / 6 + 0.3;
            // Adding 90 degrees turns each slice's long side across the line from the plate's
            // centre, so the slices form a ring. The first lies at 0.3 radians, about 17 degrees,
            // and is turned by about 107.
            glossyOval(p, kCentre + QPointF(std::cos(a) * 95, std::sin(a) * 52), 38, 24, qRadiansToDegrees(a) + 90,
                       QColor(0xC8, 0x8A, 0x3A));
        }
        mushroom(p, kCentre + QPointF(-18, -6), 24);
        mushroom(p, kCentre + QPointF(22, 8), 22);
        break;
    }
    case Kind::FinSoup: {
        const QRectF in = bowl(p, kCentre, 400, QColor(0xD9, 0x9A, 0x2C));
        p.save();
        // The scatter areas are rectangles whose corners reach outside the oval of the broth, so
        // this clip keeps pieces off the rim. The save before it and the restore after the last
        // piece confine the clip to the contents. The other soups follow the same pattern.
        p.setClipPath([&] { QPainterPath c; c.addEllipse(in); return c; }());
        strands(p, in.adjusted(30, 30, -30, -30), 60, QColor(255, 240, 200, 170), 2.5, g);
        bits(p, in.adjusted(40, 40, -40, -40), 22, 16, QColor(0xF0, 0x8A, 0x4A), false, g);
        bits(p, in.adjusted(60, 50, -60, -50), 10, 8, QColor(0x7A, 0xA8, 0x44), false, g);
        p.restore();
        break;
    }
    case Kind::WholeAbalone: {
        plate(p, plateRect);
        sauce(p, kCentre, 170, 95, QColor(0x6A, 0x3A, 0x1A));
        const QPointF spots[] = {{-95, -10}, {0, 18}, {95, -10}};
        for (const QPointF& s : spots) {
            // The tilt follows from the position: x of -95, 0 and 95 gives about -16, 0 and 16
            // degrees, so the outer two lean in opposite directions.
            glossyOval(p, kCentre + s, 58, 40, s.x() / 6, QColor(0xB0, 0x78, 0x3A));
            p.setPen(QPen(QColor(0x6A, 0x40, 0x1C), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(kCentre + s, 44, 28);
        }
        // The height alternates with i, giving 80, -80, 80 and -80 at x of -150, -50, 50 and 150:
        // two florets below the abalones and two above.
        for (int i = 0; i < 4; ++i) floret(p, kCentre + QPointF(-150 + i * 100, 80 - (i % 2) * 160), 18, g);
        break;
    }
    case Kind::SourSoup: {
        const QRectF in = bowl(p, kCentre, 400, QColor(0xC8, 0x4A, 0x22));
        p.save();
        p.setClipPath([&] { QPainterPath c; c.addEllipse(in); return c; }());
        bits(p, in.adjusted(30, 30, -30, -30), 26, 16, QColor(0xF6, 0xF0, 0xE0), true, g);
        bits(p, in.adjusted(30, 30, -30, -30), 16, 18, QColor(0xF0, 0x6A, 0x40), false, g);
        strands(p, in.adjusted(40, 40, -40, -40), 14, QColor(0x3A, 0x22, 0x12, 200), 3, g);
        bits(p, in.adjusted(50, 50, -50, -50), 24, 6, QColor(0x6C, 0xA8, 0x3C), false, g);
        p.restore();
        break;
    }
    case Kind::BirdNest: {
        const QRectF in = bowl(p, kCentre, 400, QColor(0xB8, 0x6A, 0x28));
        p.save();
        p.setClipPath([&] { QPainterPath c; c.addEllipse(in); return c; }());
        strands(p, in.adjusted(60, 40, -60, -40), 90, QColor(255, 250, 235, 150), 1.8, g);
        mushroom(p, in.center() + QPointF(-70, 10), 26);
        mushroom(p, in.center() + QPointF(70, -5), 24);
        bits(p, in.adjusted(60, 50, -60, -50), 8, 10, QColor(0xC0, 0x22, 0x1A), false, g);
        p.restore();
        break;
    }
    case Kind::FlowerFish: {
        plate(p, plateRect);
        sauce(p, kCentre, 190, 100, QColor(0xC8, 0x3A, 0x1E));
        chrysanthemum(p, kCentre + QPointF(-95, 0), 70);
        chrysanthemum(p, kCentre + QPointF(95, 0), 70);
        // This flower overlaps both neighbours, as its centre is about 97 pixels from each and the
        // radii add up to 130. Being drawn last, it lies on top.
        chrysanthemum(p, kCentre + QPointF(0, -20), 60);
        floret(p, kCentre + QPointF(0, 70), 18, g);
        break;
    }
    case Kind::SteamedFish: {
        plate(p, plateRect);
        sauce(p, kCentre, 190, 90, QColor(0x8A, 0x52, 0x24));
        fish(p, kCentre, 360, -4, QColor(0xD8, 0x5A, 0x3A), true, g);
        scallions(p, QRectF(kCentre.x() - 120, kCentre.y() - 40, 220, 50), 18, g);
        break;
    }
    case Kind::Prawns: {
        plate(p, plateRect);
        for (int i = 0; i < 9; ++i) {
            const qreal a = i * 2 * M_PI / 9;
            // Nine prawns stand 40 degrees apart, and the negated angle turns each one 40 degrees
            // back as the ring goes on. The turn starts at 90 degrees for the prawn on the right.
            prawn(p, kCentre + QPointF(std::cos(a) * 150, std::sin(a) * 82), 30, qRadiansToDegrees(-a) + 90);
        }
        p.setPen(QPen(QColor(0xD8, 0xC0, 0x30), 2));
        p.setBrush(QColor(0xF4, 0xE4, 0x6A));
        p.drawEllipse(kCentre, 36, 26);
        p.setPen(QPen(QColor(0xFF, 0xF8, 0xD0), 2));
        for (int i = 0; i < 6; ++i) {
            const qreal a = i * M_PI / 3;
            p.drawLine(kCentre, kCentre + QPointF(std::cos(a) * 30, std::sin(a) * 21));
        }
        break;
    }
    case Kind::Crab: {
        plate(p, plateRect);
        crab(p, kCentre + QPointF(0, 10), 300);
        floret(p, kCentre + QPointF(-170, 60), 16, g);
        floret(p, kCentre + QPointF(170, 60), 16, g);
        break;
    }
    case Kind::Lobster: {
        plate(p, plateRect);
        lobster(p, kCentre + QPointF(-10, 0), 360);
        bits(p, QRectF(kCentre.x() - 190, kCentre.y() + 60, 380, 30), 12, 10, QColor(0x6C, 0xA8, 0x3C), false, g);
        break;
    }
    case Kind::BraisedFish: {
        plate(p, plateRect);
        sauce(p, kCentre, 200, 95, QColor(0x7A, 0x3E, 0x1A));
        // Without spots the fish takes no random numbers, so the scallions get the first ones of
        // this dish.
        fish(p, kCentre, 320, 6, QColor(0x9A, 0x8A, 0x6A), false, g);
        scallions(p, QRectF(kCentre.x() - 110, kCentre.y() - 30, 200, 40), 14, g);
        bits(p, QRectF(kCentre.x() - 150, kCentre.y() + 50, 300, 30), 10, 9, QColor(0xC8, 0x30, 0x1A), false, g);
        break;
    }
    case Kind::PigeonSoup: {
        const QRectF in = bowl(p, kCentre, 400, QColor(0xD8, 0xA8, 0x48));
        p.save();
        p.setClipPath([&] { QPainterPath c; c.addEllipse(in); return c; }());
        // The three pieces sit at (-80, -10), (0, 20) and (80, -10) from the broth's centre,
        // turned by 0, 30 and 60 degrees.
        for (int i = 0; i < 3; ++i)
            glossyOval(p, in.center() + QPointF(-80 + i * 80, (i % 2) * 30 - 10), 40, 28, i * 30, QColor(0x9A, 0x62, 0x38));
        strands(p, in.adjusted(40, 40, -40, -40), 26, QColor(0xF0, 0x8A, 0x2A), 3, g);
        bits(p, in.adjusted(40, 40, -40, -40), 12, 9, QColor(0xC8, 0x1A, 0x1A), false, g);
        p.restore();
        break;
    }
    case Kind::FishSoup: {
        const QRectF in = bowl(p, kCentre, 400, QColor(0xE0, 0xB2, 0x4A));
        p.save();
        p.setClipPath([&] { QPainterPath c; c.addEllipse(in); return c; }());
        strands(p, in.adjusted(30, 30, -30, -30), 24, QColor(0xFF, 0xE4, 0x7A, 220), 5, g);
        bits(p, in.adjusted(30, 30, -30, -30), 30, 14, QColor(0xFA, 0xF6, 0xEC), false, g);
        bits(p, in.adjusted(40, 40, -40, -40), 30, 5, QColor(0x5C, 0x98, 0x34), false, g);
        p.restore();
        break;
    }
    case Kind::DailySoup: {
        const QRectF in = bowl(p, kCentre, 400, QColor(0x8A, 0x4E, 0x24), true);
        p.save();
        p.setClipPath([&] { QPainterPath c; c.addEllipse(in); return c; }());
        bits(p, in.adjusted(40, 40, -40, -40), 12, 26, QColor(0xE8, 0x7A, 0x2A), true, g);
        bits(p, in.adjusted(40, 40, -40, -40), 8, 30, QColor(0xF0, 0xD0, 0x5A), false, g);
        // Its place between the scatters matters: it covers chunks drawn before it, while the
        // small red bits after it may lie on top.
        glossyOval(p, in.center() + QPointF(20, 10), 44, 30, 20, QColor(0xA0, 0x64, 0x3A));
        bits(p, in.adjusted(50, 50, -50, -50), 10, 10, QColor(0xC8, 0x1A, 0x1A), false, g);
        p.restore();
        break;
    }
    case Kind::ClayPot: {
        const QRectF in = bowl(p, kCentre, 410, QColor(0xB8, 0x7A, 0x30), true);
        p.save();
        p.setClipPath([&] { QPainterPath c; c.addEllipse(in); return c; }());
        glossyOval(p, in.center() + QPointF(-70, -20), 46, 30, -15, QColor(0xC0, 0x84, 0x3A));
        glossyOval(p, in.center() + QPointF(60, 25), 60, 18, 12, QColor(0x4A, 0x36, 0x2A));
        mushroom(p, in.center() + QPointF(40, -40), 24);
        mushroom(p, in.center() + QPointF(-30, 40), 22);
        bits(p, in.adjusted(40, 40, -40, -40), 10, 20, QColor(0xF2, 0xE6, 0xC8), false, g);
        bits(p, in.adjusted(50, 50, -50, -50), 10, 9, QColor(0xC8, 0x1A, 0x1A), false, g);
        // The clip has to end here, because the lid reaches outside the broth and would be cut
        // off.
        p.restore();
        // The lid leans on the pot.
        p.setBrush(QColor(0x5A, 0x2E, 0x1A));
        p.setPen(QPen(QColor(0x3A, 0x1C, 0x10), 1));
        // Angles are in sixteenths of a degree: the chord starts at 20 degrees and sweeps 200
        // counter-clockwise to 220, keeping the upper left part of the ellipse.
        p.drawChord(QRectF(kCentre.x() + 110, kCentre.y() - 160, 150, 90), 20 * 16, 200 * 16);
        break;
    }
    }
}

// The dish's name on a dark band at the foot of the picture.
void nameBand(QPainter& p, const QRectF& band, const QString& name, int pixelSize) {
    QLinearGradient g(band.topLeft(), band.bottomLeft());
    // Zero alpha at the top lets the picture fade into the band instead of ending at a hard edge.
    // The band is nearly solid from 0.35 of its height, about 31 pixels down in one of 88.
    g.setColorAt(0, QColor(0x2A, 0x16, 0x0E, 0));
    g.setColorAt(0.35, QColor(0x2A, 0x16, 0x0E, 200));
    g.setColorAt(1, QColor(0x2A, 0x16, 0x0E, 230));
    p.fillRect(band, g);
    // The caption skips the top quarter, 22 of 88 pixels, to stay off the faded part.
    text(p, band.adjusted(0, band.height() * 0.25, 0, 0), name, pixelSize, tone::cream, QFont::Bold);
}

QImage picture(const Dish& d) {
    QImage img = canvas(W, H, false);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawDish(p, d.kind, d.id);
    nameBand(p, QRectF(0, 392, W, 88), QString::fromUtf8(d.name), 38);
    return img;
}

// Draws the scene at full size and shrinks it, since the scene has only one set of coordinates.
// The name is added after the shrinking at 19 pixels; scaled down with the picture, its 38 would
// come to about 14.
QImage thumbnail(const Dish& d) {
    QImage big = canvas(W, H, false);
    {
        // The inner scope ends this painter before the image is scaled.
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        drawDish(p, d.kind, d.id);
    }
    // Both sides shrink by the same factor, 640/240 and 480/180 being 2.67, so ignoring the aspect
    // ratio distorts nothing. The conversion gives a format without alpha whatever the scaling
    // returned.
    QImage img = big.scaled(240, 180, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .convertToFormat(QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    nameBand(p, QRectF(0, 136, 240, 44), QString::fromUtf8(d.name), 19);
    return img;
}

QImage noPicture(int w, int h) {
    QImage img = canvas(w, h, false);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, tone::cream);
    g.setColorAt(1, tone::paper);
    p.fillRect(img.rect(), g);
    // The emblem is designed for a width of 640 and scales with the width only; the height just
    // centres it. At 240 the factor is 0.375 and the outer ring's radius of 120 becomes 45. A
    // canvas much flatter than 4:3 would cut the emblem off.
    const qreal s = w / 640.0;
    const QPointF c(w / 2.0, h / 2.0);
    const QColor mark = tone::line.darker(105);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(mark, 6 * s));
    p.drawEllipse(c, 120 * s, 120 * s);
    p.setPen(QPen(mark, 3 * s));
    p.drawEllipse(c, 88 * s, 88 * s);
    // Fork on the left, knife on the right.
    p.setPen(QPen(mark, 8 * s, Qt::SolidLine, Qt::RoundCap));
    const qreal fx = c.x() - 170 * s, kx = c.x() + 170 * s;
    p.drawLine(QPointF(fx, c.y() - 20 * s), QPointF(fx, c.y() + 110 * s));
    p.setPen(QPen(mark, 5 * s, Qt::SolidLine, Qt::RoundCap));
    for (int i = -1; i <= 1; ++i) p.drawLine(QPointF(fx + i * 12 * s, c.y() - 110 * s), QPointF(fx + i * 12 * s, c.y() - 50 * s));
    // The lower half of an ellipse, from 180 to 360 degrees. Its ends meet the outer tines where
    // they stop, 50 units above the centre, and its lowest point meets the top of the handle, 20
    // units above.
    p.drawArc(QRectF(fx - 12 * s, c.y() - 80 * s, 24 * s, 60 * s), 180 * 16, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    QPainterPath knife;
    knife.moveTo(kx - 6 * s, c.y() + 110 * s);
    knife.lineTo(kx - 6 * s, c.y() - 110 * s);
    knife.cubicTo(kx + 22 * s, c.y() - 90 * s, kx + 18 * s, c.y() - 20 * s, kx + 6 * s, c.y() - 5 * s);
    knife.lineTo(kx + 6 * s, c.y() + 110 * s);
    knife.closeSubpath();
    p.drawPath(knife);
    return img;
}

} // namespace

void makeDishPictures(Output& out) {
    for (const Dish& d : kDishes) {
        // The zero is part of the name, not padding: id 4001 gives "04001.bmp", and its thumbnail
        // "04001t.bmp".
        out.addImage(QString::asprintf("0%i.bmp", d.id), picture(d));
        out.addImage(QString::asprintf("0%it.bmp", d.id), thumbnail(d));
    }
    // In a set's component list a demo dish shows "t%it.bmp" with its marker
    // number plus one. The markers 1 to 11 of the hot dishes cover those of
    // the soups (2 to 5), so each name shows the hot dish of that marker.
    for (const Dish& d : kDishes) {
        // Integer division picks the ids from 4000 to 4999, the hot dishes. Dish 4002 with marker
        // 2 gives "t3t.bmp"; without the test soup 9001, also with marker 2, would hand over the
        // same name again.
        if (d.id / 1000 == 4) out.addImage(QString::asprintf("t%it.bmp", d.marker + 1), thumbnail(d));
    }
    out.addImage(QStringLiteral("nopic1.bmp"), noPicture(240, 180));
    out.addImage(QStringLiteral("nopic2.bmp"), noPicture(640, 480));
}
