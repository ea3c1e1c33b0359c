/*
 * Paints sample pictures, skin graphics and a logo with QPainter, and synthesises a chime and a
 * short movie, handing each back as encoded bytes built in memory. Dish pictures and movie scenes
 * go through draw(), which seeds one random generator from an id, paints the table top and then
 * lets one painter per style work on the same canvas. Those painters share the QPainter and the
 * generator, so the order in which they take random numbers is part of the picture. Images leave
 * through encode(), which answers an empty array on failure, while the WAV and AVI containers are
 * put together byte by byte with le16() and le32().
 */
#include "DemoArt.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>

#include <cmath>

namespace DemoArt {
namespace {

// Every picture is drawn on a 400 x 300 canvas and scaled to the size asked for.
constexpr double W = 400, H = 300;

// One scale for both directions, with 100 as the unchanged colour: 130 becomes lighter(130), while
// 80 becomes darker(120). Qt's darker() darkens for factors above 100, hence the mirroring around
// 100.
QColor shade(const QColor& c, int factor) { return factor >= 100 ? c.lighter(factor) : c.darker(200 - factor); }

// Covers the whole canvas with opaque wood, which the later painters rely on: a new QImage holds
// undefined pixels until they are painted. It also takes the first random numbers, so one more or
// one fewer taken here changes what each style painter draws for the same id.
void table(QPainter& p, QRandomGenerator& rng) {
    static const QColor woods[] = {QColor(120, 78, 48), QColor(96, 62, 40), QColor(140, 98, 60), QColor(70, 50, 40)};
    // bounded(4) answers 0 to 3, matching the four colours above; the number has to follow the
    // array when a colour is added or removed.
    const QColor wood = woods[rng.bounded(4)];
    QLinearGradient g(0, 0, W, H);
    g.setColorAt(0, wood.lighter(125));
    g.setColorAt(1, wood.darker(130));
    p.fillRect(QRectF(0, 0, W, H), g);
    p.setPen(QPen(wood.darker(150), 2));
    for (int i = 0; i < 9; ++i) {
        // The lines lie 34 apart with 0 to 9 of jitter, so they keep their order, and the last one
        // starts between 290 and 299, still on the canvas of height 300.
        const double y = 18 + i * 34 + rng.bounded(10);
        QPainterPath grain;
        grain.moveTo(0, y);
        grain.cubicTo(W * 0.3, y - 8, W * 0.6, y + 10, W, y - 4);
        p.drawPath(grain);
    }
}

// Layers from the bottom up: a translucent shadow shifted by (6, 10), the dish, then a ring inset
// by 12% of the width and height. Pen and brush are left as the ring needed them (rim pen, no
// brush), so a caller sets its own before drawing food.
void plate(QPainter& p, const QRectF& r, const QColor& rim = QColor(235, 235, 228)) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(r.translated(6, 10));
    // The gradient is a circle of half the width, not an ellipse. On a 280 x 200 plate the top
    // edge is 100 from the centre, 0.71 of the radius, so the darker outermost tone shows at the
    // left and right ends and not at the top and bottom.
    QRadialGradient g(r.center(), r.width() / 2);
    g.setColorAt(0, Qt::white);
    g.setColorAt(0.8, rim);
    g.setColorAt(1, rim.darker(115));
    p.setBrush(g);
    p.drawEllipse(r);
    p.setPen(QPen(rim.darker(125), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(r.width() * 0.12, r.height() * 0.12, -r.width() * 0.12, -r.height() * 0.12));
}

// A bowl seen from the front and slightly above; answers the rectangle of its opening.
QRectF bowl(QPainter& p, const QRectF& r, const QColor& glaze) {
    // The shadow goes down first, then the body, then the mouth, whose ellipse hides the straight
    // upper edge of the body.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(QRectF(r.left() + 20, r.top() + r.height() * 0.64, r.width() - 30, r.height() * 0.16));
    QPainterPath body;
    // The opening takes the upper 36% of the height: a bowl 230 high gets a mouth 82.8 high. The
    // body starts from the mouth's middle height, so its sides meet the ellipse at its widest
    // points.
    const QRectF mouth(r.left(), r.top(), r.width(), r.height() * 0.36);
    body.moveTo(mouth.left(), mouth.center().y());
    body.cubicTo(r.left() + r.width() * 0.05, r.bottom(), r.right() - r.width() * 0.05, r.bottom(), mouth.right(),
                 mouth.center().y());
    body.closeSubpath();
    QLinearGradient g(r.left(), 0, r.right(), 0);
    g.setColorAt(0, glaze.darker(120));
    g.setColorAt(0.4, glaze.lighter(130));
    g.setColorAt(1, glaze.darker(140));
    p.setBrush(g);
    p.drawPath(body);
    p.setBrush(glaze.darker(110));
    p.drawEllipse(mouth);
    // Pulled in by 5% of the width and 10% of the height on each side, so that what a caller fills
    // in leaves a rim of glaze visible. A bowl 260 wide answers an opening 234 wide.
    return mouth.adjusted(mouth.width() * 0.05, mouth.height() * 0.1, -mouth.width() * 0.05, -mouth.height() * 0.1);
}

// Scatters dots over the ellipse inscribed in the area, not over the whole rectangle, so its
// corners stay empty. Centres stay within the ellipse, but a dot near the edge can reach past it;
// callers that need a sharp edge set a clip first. Leaves the painter without a pen.
void sprinkle(QPainter& p, QRandomGenerator& rng, const QRectF& area, const QColor& c, int count, double size) {
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        // The square root spreads the dots evenly by surface. A random 0.25 gives the distance
        // 0.5, so a quarter of the dots fall within half the radius, which holds a quarter of the
        // surface; without the root they would crowd in the middle.
        const double a = rng.generateDouble() * 2 * M_PI, d = std::sqrt(rng.generateDouble());
        const QPointF at(area.center().x() + std::cos(a) * d * area.width() / 2,
                         area.center().y() + std::sin(a) * d * area.height() / 2);
        // Each dot gets its own factor from 80 to 129, from a little darker than the colour to
        // clearly lighter.
        p.setBrush(shade(c, 80 + rng.bounded(50)));
        // The radii vary from 0.6 to 1.2 times the size across and from 0.5 to 1.0 times down:
        // size 4 gives 2.4 to 4.8 by 2 to 4.
        p.drawEllipse(at, size * (0.6 + rng.generateDouble() * 0.6), size * (0.5 + rng.generateDouble() * 0.5));
    }
}

void braised(QPainter& p, QRandomGenerator& rng) {
    plate(p, QRectF(60, 60, 280, 200));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 40, 20, 180));
    p.drawEllipse(QRectF(100, 100, 200, 120));
    const QColor meat[] = {QColor(150, 55, 25), QColor(170, 80, 30), QColor(130, 60, 35), QColor(185, 120, 40)};
    const QColor base = meat[rng.bounded(4)];
    for (int i = 0; i < 9; ++i) {
        // Three rows of three, column i % 3 and row i / 3. For i = 5 that is column 2, row 1, so x
        // is 224 to 233 and y is 139 to 146. Rows are 34 apart and pieces 38 high, so a nearer row
        // can overlap the one behind it; drawing from the top down gives the right depth.
        const QRectF cube(120 + (i % 3) * 52 + rng.bounded(10), 105 + (i / 3) * 34 + rng.bounded(8), 46, 38);
        QLinearGradient g(cube.topLeft(), cube.bottomRight());
        g.setColorAt(0, base.lighter(140));
        g.setColorAt(1, base.darker(140));
        p.setBrush(g);
        p.drawRoundedRect(cube, 9, 9);
        p.setBrush(QColor(255, 240, 210, 120));
        p.drawRoundedRect(QRectF(cube.left() + 6, cube.top() + 6, cube.width() - 14, 7), 3, 3);
    }
    sprinkle(p, rng, QRectF(120, 100, 160, 110), QColor(60, 160, 60), 14, 4);
}

void seafood(QPainter& p, QRandomGenerator& rng) {
    plate(p, QRectF(50, 55, 300, 205), QColor(220, 232, 240));
    const QColor shell = QColor(225, 95 + rng.bounded(50), 40);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 7; ++i) {
        // Four in the first row and three in the second: i = 4 starts again at column 0, 56 lower.
        const QPointF c(130 + (i % 4) * 48 + rng.bounded(12), 130 + (i / 4) * 56 + rng.bounded(10));
        QPen pen(shell, 16, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        // drawArc counts in sixteenths of a degree, hence the factor 16. The curl starts at 30 to
        // 69 degrees and runs for 220, which leaves it open; the thick round-capped pen gives it
        // its body.
        p.drawArc(QRectF(c.x() - 26, c.y() - 22, 52, 44), 30 * 16 + rng.bounded(40) * 16, 220 * 16);
        p.setPen(QPen(shell.lighter(150), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(c.x() - 24, c.y() - 20, 48, 40), 60 * 16, 120 * 16);
    }
    sprinkle(p, rng, QRectF(110, 100, 180, 120), QColor(240, 230, 200), 25, 3);
    sprinkle(p, rng, QRectF(110, 100, 180, 120), QColor(50, 150, 60), 10, 4);
}

void fish(QPainter& p, QRandomGenerator& rng) {
    plate(p, QRectF(30, 70, 340, 190), QColor(225, 230, 235));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 90, 40, 150));
    p.drawEllipse(QRectF(70, 120, 260, 95));
    const QColor skin = rng.bounded(2) ? QColor(200, 170, 120) : QColor(170, 120, 90);
    QPainterPath body;
    body.moveTo(80, 165);
    body.cubicTo(130, 105, 250, 105, 290, 160);
    body.cubicTo(250, 215, 130, 220, 80, 165);
    // Placed in canvas coordinates, top to bottom, so that the tail, painted with the same brush
    // further down, carries on the shading of the body.
    QLinearGradient g(0, 115, 0, 215);
    g.setColorAt(0, skin.lighter(130));
    g.setColorAt(1, skin.darker(130));
    p.setBrush(g);
    p.drawPath(body);
    QPainterPath tail;
    // Starts at x = 285 while the body reaches 290, so the two overlap and no gap shows between
    // them.
    tail.moveTo(285, 160);
    tail.lineTo(335, 125);
    tail.lineTo(325, 162);
    tail.lineTo(337, 198);
    tail.closeSubpath();
    p.drawPath(tail);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(112, 155), 7, 7);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(113, 155), 3, 3);
    p.setPen(QPen(skin.darker(160), 2));
    for (int i = 0; i < 5; ++i) p.drawLine(QPointF(150 + i * 24, 135), QPointF(140 + i * 24, 190));
    p.setPen(QPen(QColor(60, 170, 60), 4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 8; ++i) {
        const double x = 140 + rng.bounded(120), y = 135 + rng.bounded(40);
        p.drawLine(QPointF(x, y), QPointF(x + 18, y - 6));
    }
}

void greens(QPainter& p, QRandomGenerator& rng) {
    plate(p, QRectF(60, 60, 280, 200));
    p.setPen(Qt::NoPen);
    const QColor leaf = QColor(40 + rng.bounded(40), 130 + rng.bounded(60), 40);
    for (int i = 0; i < 26; ++i) {
        p.save();
        // Moves to the leaf's place before turning, so each leaf turns about its own centre, with
        // the shape and its gradient given around (0, 0). The save and restore around it keep the
        // moves from adding up from one leaf to the next.
        p.translate(130 + rng.bounded(140), 110 + rng.bounded(90));
        p.rotate(rng.bounded(360));
        QLinearGradient g(-30, 0, 30, 0);
        g.setColorAt(0, leaf.darker(130));
        g.setColorAt(1, leaf.lighter(140));
        p.setBrush(g);
        p.drawEllipse(QRectF(-30, -11, 60, 22));
        p.setPen(QPen(leaf.lighter(170), 2));
        p.drawLine(QPointF(-26, 0), QPointF(26, 0));
        p.setPen(Qt::NoPen);
        p.restore();
    }
    sprinkle(p, rng, QRectF(130, 110, 140, 90), QColor(245, 240, 210), 18, 4);
}

void cold(QPainter& p, QRandomGenerator& rng) {
    plate(p, QRectF(60, 60, 280, 200), QColor(230, 236, 240));
    p.setPen(Qt::NoPen);
    // One of two looks, picked by the generator, so a given id keeps its look. The branches take
    // different amounts of random numbers, which does no harm as nothing drawn afterwards reads
    // the generator.
    if (rng.bounded(2)) {
        for (int i = 0; i < 16; ++i) {
            const QPointF c(130 + rng.bounded(140), 110 + rng.bounded(90));
            p.setBrush(QColor(40, 120, 50));
            p.drawEllipse(c, 20, 16);
            p.setBrush(QColor(190, 225, 160));
            p.drawEllipse(c, 15, 11);
            p.setBrush(QColor(220, 235, 190));
            p.drawEllipse(c, 6, 4);
        }
        sprinkle(p, rng, QRectF(120, 100, 160, 110), QColor(200, 40, 30), 14, 3);
    } else {
        sprinkle(p, rng, QRectF(110, 100, 180, 120), QColor(160, 95, 55), 90, 7);
        sprinkle(p, rng, QRectF(130, 110, 140, 90), QColor(210, 60, 40), 12, 4);
    }
}

void noodles(QPainter& p, QRandomGenerator& rng) {
    const QRectF mouth = bowl(p, QRectF(70, 60, 260, 230), QColor(200, 60, 50));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(190, 120, 60));
    p.drawEllipse(mouth);
    p.save();
    QPainterPath clip;
    clip.addEllipse(mouth);
    // Keeps the filling inside the bowl. The strands are 270 long (six bends of 45) in an opening
    // 234 wide, so without the clip they would run out over the rim on the right.
    p.setClipPath(clip);
    p.setPen(QPen(QColor(250, 230, 170), 5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 14; ++i) {
        QPainterPath n;
        const double y = mouth.top() + 8 + i * 5;
        n.moveTo(mouth.left(), y);
        // Each bend ends 45 further on at the same height, and its control point lies 9 below for
        // an even k and 9 above for an odd one, which makes the wave.
        for (int k = 0; k < 6; ++k) n.quadTo(mouth.left() + k * 45 + 22, y + (k % 2 ? -9 : 9), mouth.left() + (k + 1) * 45, y);
        p.drawPath(n);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 60, 40));
    for (int i = 0; i < 4; ++i) p.drawEllipse(QRectF(mouth.left() + 30 + i * 40, mouth.top() + 10 + rng.bounded(15), 44, 22));
    p.setBrush(QColor(255, 250, 240));
    p.drawEllipse(QRectF(mouth.right() - 80, mouth.top() + 12, 40, 30));
    p.setBrush(QColor(250, 190, 40));
    p.drawEllipse(QRectF(mouth.right() - 70, mouth.top() + 19, 20, 16));
    p.restore();
    sprinkle(p, rng, mouth.adjusted(20, 5, -20, -5), QColor(60, 170, 60), 16, 3);
}

void rice(QPainter& p, QRandomGenerator& rng) {
    const QRectF mouth = bowl(p, QRectF(80, 70, 240, 210), QColor(230, 230, 225));
    p.setPen(Qt::NoPen);
    QPainterPath mound;
    mound.moveTo(mouth.left(), mouth.center().y());
    mound.cubicTo(mouth.left() + 30, mouth.top() - 45, mouth.right() - 30, mouth.top() - 45, mouth.right(),
                  mouth.center().y());
    // Closes the heap along the front of the opening: the curve above ended at the right-hand
    // middle, which is angle 0, and a sweep of -180 runs clockwise through the bottom back to the
    // left-hand middle. The heap therefore rises above the bowl but sits inside its mouth.
    mound.arcTo(mouth, 0, -180);
    // 1 and 2 out of 0, 1, 2 count as fried, so about two ids in three get the coloured look.
    const bool fried = rng.bounded(3) > 0;
    p.setBrush(fried ? QColor(235, 200, 120) : QColor(250, 250, 245));
    p.drawPath(mound);
    p.save();
    // The grains are scattered over an area reaching 40 above the opening, wider than the heap
    // near its top; the clip trims them to its outline.
    p.setClipPath(mound);
    sprinkle(p, rng, mouth.adjusted(0, -40, 0, 0), fried ? QColor(245, 215, 140) : QColor(255, 255, 255), 120, 3);
    if (fried) {
        sprinkle(p, rng, mouth.adjusted(10, -30, -10, 0), QColor(60, 160, 60), 18, 4);
        sprinkle(p, rng, mouth.adjusted(10, -30, -10, 0), QColor(220, 120, 60), 14, 4);
        sprinkle(p, rng, mouth.adjusted(10, -30, -10, 0), QColor(250, 220, 80), 14, 4);
    }
    p.restore();
}

void dumplings(QPainter& p, QRandomGenerator& rng) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(QRectF(66, 66, 280, 210));
    p.setBrush(QColor(200, 160, 90));
    p.drawEllipse(QRectF(60, 55, 280, 210));
    p.setBrush(QColor(225, 195, 130));
    p.drawEllipse(QRectF(75, 68, 250, 184));
    p.setPen(QPen(QColor(190, 150, 80), 2));
    for (int i = 0; i < 8; ++i) p.drawLine(QPointF(80 + i * 30, 80), QPointF(80 + i * 30, 240));
    for (int i = 0; i < 7; ++i) {
        // The second row is shifted by 26, half the spacing of 52, so its pieces sit between those
        // of the first. For i = 5, column 1 and row 1, x is 125 + 52 + 26 = 203 plus up to 5, and
        // y is 182.
        const QPointF c(125 + (i % 4) * 52 + (i / 4) * 26 + rng.bounded(6), 120 + (i / 4) * 62);
        QRadialGradient g(c - QPointF(8, 10), 40);
        g.setColorAt(0, Qt::white);
        g.setColorAt(1, QColor(235, 228, 210));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, 27, 24);
        p.setPen(QPen(QColor(210, 200, 180), 2));
        // Six folds from the centre, 60 degrees apart; 14 across against 12 down flattens them
        // like the piece itself.
        for (int k = 0; k < 6; ++k) {
            const double a = k * M_PI / 3;
            p.drawLine(c, c + QPointF(std::cos(a) * 14, std::sin(a) * 12));
        }
    }
}

void soup(QPainter& p, QRandomGenerator& rng) {
    const QRectF mouth = bowl(p, QRectF(60, 50, 280, 240), QColor(240, 238, 230));
    static const QColor broths[] = {QColor(230, 120, 60), QColor(200, 170, 90), QColor(170, 90, 50), QColor(235, 210, 150)};
    const QColor broth = broths[rng.bounded(4)];
    QRadialGradient g(mouth.center(), mouth.width() / 2);
    g.setColorAt(0, broth.lighter(120));
    g.setColorAt(1, broth.darker(120));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(mouth);
    p.save();
    QPainterPath clip;
    clip.addEllipse(mouth);
    p.setClipPath(clip);
    sprinkle(p, rng, mouth.adjusted(10, 4, -10, -4), QColor(250, 240, 180), 10, 9);
    sprinkle(p, rng, mouth.adjusted(10, 4, -10, -4), QColor(60, 160, 60), 16, 4);
    sprinkle(p, rng, mouth.adjusted(10, 4, -10, -4), QColor(255, 255, 255, 160), 20, 2);
    // The clip has to go before the steam, which starts 5 above the opening and rises to 55 above
    // it: inside the clip nothing of it would show.
    p.restore();
    // Steam.
    p.setPen(QPen(QColor(255, 255, 255, 110), 6, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        QPainterPath s;
        const double x = mouth.left() + 70 + i * 60;
        s.moveTo(x, mouth.top() - 5);
        s.cubicTo(x - 20, mouth.top() - 25, x + 20, mouth.top() - 40, x, mouth.top() - 55);
        p.drawPath(s);
    }
}

void setMeal(QPainter& p, QRandomGenerator& rng) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawRoundedRect(QRectF(36, 46, 340, 240), 18, 18);
    p.setBrush(QColor(60, 40, 35));
    p.drawRoundedRect(QRectF(30, 38, 340, 240), 18, 18);
    const QRectF slots[] = {QRectF(45, 52, 150, 100), QRectF(205, 52, 150, 100), QRectF(45, 162, 100, 100),
                            QRectF(150, 162, 100, 100), QRectF(255, 162, 100, 100)};
    const QColor fills[] = {QColor(160, 60, 30), QColor(70, 160, 60), QColor(250, 250, 245), QColor(230, 150, 60),
                            QColor(200, 80, 60)};
    for (int i = 0; i < 5; ++i) {
        p.setBrush(QColor(240, 238, 230));
        p.drawRoundedRect(slots[i], 10, 10);
        // Each slot takes its own colour or the next one, and the remainder brings the last slot
        // back to the first colour: i = 4 with a random 1 gives index 0. Two neighbours can end up
        // alike, as when slot 0 takes colour 1 and slot 1 keeps it. Slots and fills must stay
        // equally long for the indexes to hold.
        sprinkle(p, rng, slots[i].adjusted(14, 12, -14, -12), fills[(i + rng.bounded(2)) % 5], 26, 6);
    }
}

void drink(QPainter& p, QRandomGenerator& rng) {
    p.fillRect(QRectF(0, 220, W, 80), QColor(0, 0, 0, 50));
    static const QColor liquids[] = {QColor(110, 50, 20), QColor(250, 160, 30), QColor(200, 230, 250), QColor(230, 70, 60)};
    const QColor liquid = liquids[rng.bounded(4)];
    QPainterPath glass;
    glass.moveTo(135, 40);
    glass.lineTo(265, 40);
    glass.lineTo(245, 265);
    glass.lineTo(155, 265);
    glass.closeSubpath();
    p.setPen(QPen(QColor(255, 255, 255, 180), 3));
    p.setBrush(QColor(255, 255, 255, 50));
    p.drawPath(glass);
    p.save();
    // The liquid is a plain rectangle wider than the glass, and the clip gives it the slanted
    // sides. It starts at y = 80 while the glass starts at 40, which leaves the upper part empty.
    p.setClipPath(glass);
    QLinearGradient g(0, 80, 0, 265);
    g.setColorAt(0, liquid.lighter(130));
    g.setColorAt(1, liquid.darker(130));
    p.fillRect(QRectF(120, 80, 160, 190), g);
    sprinkle(p, rng, QRectF(150, 100, 100, 150), QColor(255, 255, 255, 150), 20, 3);
    p.restore();
    p.setPen(QPen(QColor(230, 60, 80), 8, Qt::SolidLine, Qt::RoundCap));
    // Drawn after the clip is gone, since the straw starts at y = 20, above the rim at 40.
    p.drawLine(QPointF(215, 20), QPointF(190, 200));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 220, 60));
    p.drawEllipse(QRectF(235, 30, 50, 50));
}

void wine(QPainter& p, QRandomGenerator& rng) {
    p.fillRect(QRectF(0, 230, W, 70), QColor(0, 0, 0, 60));
    const QColor bottleColor = rng.bounded(2) ? QColor(40, 90, 50) : QColor(150, 40, 40);
    QPainterPath bottle;
    bottle.moveTo(120, 270);
    bottle.lineTo(120, 120);
    bottle.cubicTo(120, 95, 140, 90, 145, 70);
    bottle.lineTo(145, 25);
    bottle.lineTo(165, 25);
    bottle.lineTo(165, 70);
    bottle.cubicTo(170, 90, 190, 95, 190, 120);
    bottle.lineTo(190, 270);
    bottle.closeSubpath();
    QLinearGradient g(120, 0, 190, 0);
    g.setColorAt(0, bottleColor.darker(140));
    // 0.35 of the 70 between the sides is x = 144.5, so the bright streak runs beside the left
    // edge of the neck at 145.
    g.setColorAt(0.35, bottleColor.lighter(150));
    g.setColorAt(1, bottleColor.darker(150));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(bottle);
    p.setBrush(QColor(240, 230, 200));
    p.drawRect(QRectF(128, 160, 54, 60));
    p.setBrush(QColor(200, 40, 40));
    p.drawEllipse(QRectF(143, 175, 24, 24));
    QPainterPath cup;
    cup.moveTo(235, 170);
    cup.lineTo(315, 170);
    cup.lineTo(300, 260);
    cup.lineTo(250, 260);
    cup.closeSubpath();
    p.setBrush(QColor(255, 255, 255, 70));
    p.setPen(QPen(QColor(255, 255, 255, 170), 2));
    p.drawPath(cup);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 180, 60, 200));
    p.drawRect(QRectF(245, 200, 62, 56));
}

void tea(QPainter& p, QRandomGenerator& rng) {
    p.fillRect(QRectF(0, 220, W, 80), QColor(0, 0, 0, 50));
    const QColor clay = rng.bounded(2) ? QColor(150, 80, 50) : QColor(90, 120, 110);
    p.setPen(Qt::NoPen);
    p.setBrush(clay);
    p.drawEllipse(QRectF(90, 110, 170, 140));
    p.drawRoundedRect(QRectF(140, 95, 70, 25), 8, 8);
    p.setBrush(clay.darker(130));
    p.drawEllipse(QRectF(165, 80, 20, 20));
    QPainterPath spout;
    spout.moveTo(100, 170);
    spout.cubicTo(70, 160, 60, 130, 45, 120);
    spout.lineTo(55, 112);
    spout.cubicTo(75, 130, 85, 145, 105, 150);
    p.setBrush(clay);
    p.drawPath(spout);
    p.setPen(QPen(clay, 12));
    p.setBrush(Qt::NoBrush);
    // From -90 degrees, the bottom, counter-clockwise for 180 to the top: the right half of the
    // ellipse, which makes the handle on the side away from the spout.
    p.drawArc(QRectF(235, 135, 60, 70), -90 * 16, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 245, 240));
    p.drawRoundedRect(QRectF(280, 200, 70, 50), 10, 10);
    p.setBrush(QColor(170, 160, 60));
    p.drawEllipse(QRectF(285, 198, 60, 14));
}

// Answers the 400 x 300 picture for an id and a style. The same pair gives the same picture again
// in a later run, since the seed depends on nothing else.
QImage draw(const QString& id, Style style) {
    QImage img(int(W), int(H), QImage::Format_RGB32);
    // From the id alone: qHash is seeded anew in every process.
    quint32 seed = 7992;
    // Unsigned arithmetic wraps, so an id of any length is fine, and an empty one keeps the
    // starting value. The id "A" (65) gives 7992 * 31 + 65 = 247817. The order of the characters
    // counts, so "12" and "21" get different seeds.
    for (const QChar c : id) seed = seed * 31 + c.unicode();
    QRandomGenerator rng(seed);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    table(p, rng);
    // There is no default: a Style added without a case here would come out as the bare table.
    switch (style) {
    case Style::Braised: braised(p, rng); break;
    case Style::Seafood: seafood(p, rng); break;
    case Style::Fish: fish(p, rng); break;
    case Style::Greens: greens(p, rng); break;
    case Style::Cold: cold(p, rng); break;
    case Style::Noodles: noodles(p, rng); break;
    case Style::Rice: rice(p, rng); break;
    case Style::Dumplings: dumplings(p, rng); break;
    case Style::Soup: soup(p, rng); break;
    case Style::SetMeal: setMeal(p, rng); break;
    case Style::Drink: drink(p, rng); break;
    case Style::Wine: wine(p, rng); break;
    case Style::Tea: tea(p, rng); break;
    }
    p.end();
    return img;
}

// Answers an empty array when Qt cannot write the image, for instance a null image or a format
// without a writer. A quality of -1 leaves the choice to Qt's default for the format.
QByteArray encode(const QImage& img, const char* format, int quality = -1) {
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    if (!img.save(&buf, format, quality)) return {};
    return out;
}

// Low byte first, as RIFF files want it, and by shifting rather than copying memory, so the byte
// order of the machine does not matter: 0x1234 is appended as 34 12.
void le16(QByteArray& b, quint16 v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
void le32(QByteArray& b, quint32 v) {
    le16(b, quint16(v & 0xFFFF));
    le16(b, quint16(v >> 16));
}

} // namespace

// Draws once and derives each size from that drawing, so the sizes show the same dish. The answers
// stand in the order of the sizes, one for each; a picture that could not be encoded stays in the
// list as an empty array, which keeps the positions matched.
QList<QByteArray> dishPictures(const QString& dishId, Style style, const QList<QSize>& sizes) {
    const QImage drawn = draw(dishId, style);
    QList<QByteArray> out;
    for (const QSize& size : sizes) {
        QImage img = drawn;
        // The drawing is stretched to the size asked for, so one that is not 4:3 distorts it. At
        // 400 x 300 the step is skipped and the pixels are used as drawn.
        if (size != drawn.size()) img = img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // 8-bit keeps a picture near 120 KB, about one network read of a tablet.
        out << encode(img.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither), "BMP");
    }
    return out;
}

QByteArray logoPng(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    // The pixels of a new image are undefined, so they are cleared first; what lies outside the
    // disc stays transparent.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // What follows is given on a 256 x 256 grid. The division must be done in floating point: a
    // size of 48 gives 0.1875, where whole numbers would give 0. The disc reaches from 8 to 248
    // and its pen adds 4 outside, so the rim stays inside the grid.
    p.scale(size / 256.0, size / 256.0);
    QRadialGradient g(128, 110, 140);
    g.setColorAt(0, QColor(220, 50, 40));
    g.setColorAt(1, QColor(140, 20, 20));
    p.setPen(QPen(QColor(230, 190, 90), 8));
    p.setBrush(g);
    p.drawEllipse(QRectF(8, 8, 240, 240));
    // A bowl with chopsticks.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 200, 100));
    QPainterPath bowlPath;
    bowlPath.moveTo(58, 132);
    bowlPath.cubicTo(70, 205, 186, 205, 198, 132);
    bowlPath.closeSubpath();
    p.drawPath(bowlPath);
    p.drawRoundedRect(QRectF(100, 190, 56, 14), 6, 6);
    p.setPen(QPen(QColor(240, 200, 100), 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(120, 118), QPointF(190, 48));
    p.drawLine(QPointF(136, 122), QPointF(206, 62));
    p.setPen(QPen(QColor(255, 230, 160, 200), 5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        QPainterPath s;
        s.moveTo(90 + i * 25, 120);
        s.cubicTo(80 + i * 25, 100, 100 + i * 25, 90, 90 + i * 25, 70);
        p.drawPath(s);
    }
    p.end();
    return encode(img, "PNG");
}

// Two decaying notes as 16-bit mono PCM. The second begins at 0.18 s while the first still sounds
// until 0.45 s, so they are summed, and it ends at 0.78 s, before the 0.85 s of the whole sound.
QByteArray chimeWav() {
    constexpr int rate = 22050;
    const double notes[][3] = {{0.0, 880.0, 0.45}, {0.18, 1318.5, 0.6}}; // start, frequency, length
    const int samples = int(rate * 0.85);
    QByteArray pcm;
    pcm.reserve(samples * 2);
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / rate;
        double v = 0;
        for (const auto& n : notes) {
            const double u = t - n[0];
            if (u < 0 || u > n[2]) continue;
            // Rises over the first 10 ms so that the note does not start with a click, and decays
            // meanwhile. At the end of the first note the decay is down to exp(-2.7), about 0.07,
            // so cutting it off there is hardly heard.
            const double env = std::min(1.0, u / 0.01) * std::exp(-u * 6.0);
            v += env * (std::sin(2 * M_PI * n[1] * u) + 0.3 * std::sin(4 * M_PI * n[1] * u));
        }
        // A note stays within 1.3 (the tone plus 0.3 of its octave), so two together reach at most
        // 2.6 * 0.35 = 0.91 and the clamp does not bite with these notes; it matters once notes
        // are added or made louder. Without it a larger value could leave the 16-bit range.
        le16(pcm, quint16(qint16(std::clamp(v * 0.35, -1.0, 1.0) * 32000)));
    }
    QByteArray wav("RIFF");
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make 36, plus the samples.
    le32(wav, quint32(36 + pcm.size()));
    wav += "WAVEfmt ";
    le32(wav, 16);
    le16(wav, 1);        // PCM
    le16(wav, 1);        // mono
    le32(wav, rate);
    le32(wav, rate * 2); // bytes per second
    le16(wav, 2);        // block align
    le16(wav, 16);       // bits per sample
    wav += "data";
    le32(wav, quint32(pcm.size()));
    return wav + pcm;
}

// Renders the frames as JPEGs first, then wraps them in an AVI with one video stream and an index.
// The frames have to exist before the headers, which state their number and the largest size. fps
// must be above 0, as the frame time is divided by it.
QByteArray welcomeMovie(int width, int height, int frames, int fps) {
    QList<QByteArray> jpegs;
    static const Style styles[] = {Style::Soup, Style::Noodles, Style::Braised, Style::Dumplings};
    // Splits the movie into four scenes. At least 1, because it is used as a divisor below even
    // when there are fewer than 4 frames. With 50 frames a scene has 12, and frames 48 and 49
    // begin a fifth one: the first style again, but under the id "movie4", so with another seed.
    const int perStyle = std::max(1, frames / 4);
    QImage base;
    for (int f = 0; f < frames; ++f) {
        // The frames of one bowl differ in their steam alone.
        if (f % perStyle == 0)
            base = draw(QStringLiteral("movie%1").arg(f / perStyle), styles[(f / perStyle) % 4])
                       .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The copy shares its pixels until the painter writes to it, and then gets its own; base
        // stays free of steam for the next frame.
        QImage img = base;
        // Rising steam, moving with the frame number.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 120), width / 60.0, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i) {
            // The phase grows by 0.35 a frame and starts over with each scene. Adding i keeps the
            // three wisps out of step, so they do not sway as one.
            const double x = width * (0.35 + i * 0.15), phase = (f % perStyle) * 0.35 + i;
            QPainterPath s;
            s.moveTo(x, height * 0.3);
            s.cubicTo(x + std::sin(phase) * width * 0.05, height * 0.2, x - std::sin(phase) * width * 0.05,
                      height * 0.12, x + std::cos(phase) * width * 0.03, height * 0.02);
            p.drawPath(s);
        }
        p.end();
        const QByteArray jpeg = encode(img, "JPG", 80);
        // One frame that cannot be encoded gives up the whole movie; the caller gets an empty
        // array, not a file with a gap.
        if (jpeg.isEmpty()) return {};
        jpegs << jpeg;
    }

    quint32 maxFrame = 0;
    // The largest frame goes into both headers as the buffer size a player should set aside, and
    // times fps as the upper bound of the bytes per second.
    for (const QByteArray& j : jpegs) maxFrame = std::max(maxFrame, quint32(j.size()));
    QByteArray movi("movi");
    QByteArray index;
    for (const QByteArray& j : jpegs) {
        index += "00dc";
        le32(index, 0x10); // key frame
        // The offset counts from the word movi, so the first frame is at 4. It must be taken
        // before the frame is appended. A first frame of 1001 bytes puts the second at 4 + 8 +
        // 1001 + 1 = 1014.
        le32(index, quint32(movi.size()));
        le32(index, quint32(j.size()));
        movi += "00dc";
        le32(movi, quint32(j.size()));
        movi += j;
        // Chunks start at even positions. The pad byte is not counted in the size written before
        // it, but it does move the offsets of the frames that follow.
        if (j.size() % 2) movi.append('\0');
    }

    QByteArray avih;
    // Microseconds for each frame, rounded down: 12 frames a second give 83333.
    le32(avih, quint32(1000000 / fps));
    le32(avih, maxFrame * quint32(fps));
    le32(avih, 0);
    le32(avih, 0x10); // has an index
    le32(avih, quint32(jpegs.size()));
    le32(avih, 0);
    le32(avih, 1);
    le32(avih, maxFrame);
    le32(avih, quint32(width));
    le32(avih, quint32(height));
    for (int i = 0; i < 4; ++i) le32(avih, 0);

    // The fields here and in the other two headers are known by their position alone, so none may
    // be left out or moved, not even the zeros. This one comes to 56 bytes.
    QByteArray strh("vidsMJPG");
    le32(strh, 0);
    le16(strh, 0);
    le16(strh, 0);
    le32(strh, 0);
    le32(strh, 1);   // scale
    le32(strh, quint32(fps)); // rate
    le32(strh, 0);
    le32(strh, quint32(jpegs.size()));
    le32(strh, maxFrame);
    // All bits set, that is -1, leaves the quality at the default.
    le32(strh, 0xFFFFFFFF);
    le32(strh, 0);
    le16(strh, 0);
    le16(strh, 0);
    // The frame's rectangle has 16-bit corners, so a width or height above 65535 would be cut off
    // here.
    le16(strh, quint16(width));
    le16(strh, quint16(height));

    QByteArray strf;
    // The header's own length: the fields from here to the four zeros add up to 40 bytes.
    le32(strf, 40);
    le32(strf, quint32(width));
    le32(strf, quint32(height));
    le16(strf, 1);
    le16(strf, 24);
    strf += "MJPG";
    le32(strf, quint32(width * height * 3));
    for (int i = 0; i < 4; ++i) le32(strf, 0);

    // The size names the body without its pad byte: a body of 5 gives size 5 and 14 bytes in all.
    auto chunk = [](const char* id, const QByteArray& body) {
        QByteArray c(id);
        le32(c, quint32(body.size()));
        c += body;
        if (body.size() % 2) c.append('\0');
        return c;
    };
    auto list = [](const char* type, const QByteArray& body) {
        QByteArray c("LIST");
        // The size of a list includes its four-letter type, hence the 4. No padding is needed, as
        // the bodies passed in are made of chunks that already have an even length.
        le32(c, quint32(body.size() + 4));
        c += type;
        return c + body;
    };
    const QByteArray strl = list("strl", chunk("strh", strh) + chunk("strf", strf));
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + strl);
    // Written out by hand because movi already begins with its type; list() would put that in
    // twice.
    QByteArray moviList("LIST");
    le32(moviList, quint32(movi.size()));
    moviList += movi;
    QByteArray body = QByteArray("AVI ") + hdrl + moviList + chunk("idx1", index);
    QByteArray riff("RIFF");
    le32(riff, quint32(body.size()));
    return riff + body;
}

} // namespace DemoArt

namespace DemoArt {
namespace {

// A square lattice corner, the ornament of the skin's panels.
void lattice(QPainter& p, const QPointF& at, double size, int dx, int dy, const QColor& c) {
    // dx and dy are 1 or -1 and point from the corner into the panel: a top right corner passes -1
    // and 1, so its arms run left and down. At size 18 the inner angle sits 4.5 in and reaches to
    // 10.8. Both angles are one path, stroked once, so a translucent colour does not darken where
    // strokes meet.
    p.setPen(QPen(c, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(at + QPointF(dx * size, 0));
    path.lineTo(at);
    path.lineTo(at + QPointF(0, dy * size));
    path.moveTo(at + QPointF(dx * size * 0.6, dy * size * 0.25));
    path.lineTo(at + QPointF(dx * size * 0.25, dy * size * 0.25));
    path.lineTo(at + QPointF(dx * size * 0.25, dy * size * 0.6));
    p.drawPath(path);
}

void band(QPainter& p, const QRectF& r, bool top) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top ? QColor(122, 24, 20) : QColor(70, 22, 16));
    g.setColorAt(1, top ? QColor(84, 14, 12) : QColor(110, 28, 20));
    p.fillRect(r, g);
    const QColor gold(214, 170, 82);
    p.setPen(QPen(gold, 3));
    // The lines run along the edge that faces the page: the lower one of the top band, the upper
    // one of the bottom band. A top band 60 high has them at 54 and 48.
    const double y = top ? r.bottom() - 6 : r.top() + 6;
    p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    p.setPen(QPen(QColor(gold.red(), gold.green(), gold.blue(), 120), 1));
    const double y2 = top ? r.bottom() - 12 : r.top() + 12;
    p.drawLine(QPointF(r.left(), y2), QPointF(r.right(), y2));
    // Cloud scrolls at both ends of the title band.
    if (!top) return;
    p.setPen(QPen(QColor(214, 170, 82, 150), 3));
    for (int side = 0; side < 2; ++side) {
        const double x = side == 0 ? r.left() + 40 : r.right() - 40;
        const double cy = r.center().y() - (top ? 4 : -4);
        // Three arcs of 270 degrees, each 12 further towards the middle of the band; the sign
        // turns the step round for the right end.
        for (int i = 0; i < 3; ++i) p.drawArc(QRectF(x - 18 + i * 12 * (side ? -1 : 1) - 12, cy - 12, 24, 24), 0, 270 * 16);
    }
}

void panel(QPainter& p, const QRectF& r, const QColor& fill, const QColor& rim) {
    // A soft shadow, then the panel with a thin gold rim and lattice corners.
    for (int i = 6; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 30, 10, 10));
        // Six nearly transparent layers, each one smaller than the last, add up to a shade that
        // fades outwards. They are shifted by 2 and 4, so the largest reaches 4 past the left edge
        // and 2 past the top, but 8 past the right and 10 past the bottom.
        p.drawRoundedRect(r.adjusted(-i + 2, -i + 4, i + 2, i + 4), 14 + i, 14 + i);
    }
    p.setBrush(fill);
    p.setPen(QPen(rim, 2));
    p.drawRoundedRect(r, 14, 14);
    const QColor c(rim.red(), rim.green(), rim.blue(), 140);
    lattice(p, r.topLeft() + QPointF(8, 8), 18, 1, 1, c);
    lattice(p, r.topRight() + QPointF(-8, 8), 18, -1, 1, c);
    lattice(p, r.bottomLeft() + QPointF(8, -8), 18, 1, -1, c);
    lattice(p, r.bottomRight() + QPointF(-8, -8), 18, -1, -1, c);
}

} // namespace

// Painted from back to front: paper, bands, emblem, column, cards, so a panel covers whatever it
// overlaps. An emblem radius of 0 or less, an empty column or an empty list of cards leaves that
// part out.
QByteArray skinBackground(int width, int height, int headerHeight, int footerTop, const QList<QRect>& cards,
                          const QRect& column, const QPointF& emblem, double emblemRadius) {
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Warm rice paper with a faint diamond pattern.
    QLinearGradient paper(0, 0, 0, height);
    paper.setColorAt(0, QColor(248, 239, 222));
    paper.setColorAt(1, QColor(236, 222, 196));
    p.fillRect(img.rect(), paper);
    p.setPen(QPen(QColor(200, 170, 120, 40), 1));
    // The lines slant by the full height, so the first begins that far left of the image; starting
    // at 0 would leave the lower left corner without lines of the first direction.
    for (int x = -height; x < width; x += 48) {
        p.drawLine(x, 0, x + height, height);
        p.drawLine(x + height, 0, x, height);
    }
    band(p, QRectF(0, 0, width, headerHeight), true);
    band(p, QRectF(0, footerTop, width, height - footerTop), false);
    if (emblemRadius > 0) {
        // The emblem: a red sun with a gold rim, a bowl and steam.
        const double r = emblemRadius;
        const QPointF c = emblem;
        QRadialGradient glow(c, r * 2.2);
        glow.setColorAt(0, QColor(255, 220, 150, 150));
        // The same colour with no opacity left, so the glow ends without a visible edge at 2.2
        // times the radius.
        glow.setColorAt(1, QColor(255, 220, 150, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(c, r * 2.2, r * 2.2);
        QRadialGradient sun(c - QPointF(r * 0.3, r * 0.3), r * 1.3);
        sun.setColorAt(0, QColor(214, 60, 44));
        sun.setColorAt(1, QColor(140, 22, 18));
        p.setBrush(sun);
        p.setPen(QPen(QColor(214, 170, 82), 6));
        p.drawEllipse(c, r, r);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(242, 204, 110));
        QPainterPath bowlPath;
        bowlPath.moveTo(c + QPointF(-r * 0.6, r * 0.05));
        bowlPath.cubicTo(c + QPointF(-r * 0.5, r * 0.7), c + QPointF(r * 0.5, r * 0.7), c + QPointF(r * 0.6, r * 0.05));
        bowlPath.closeSubpath();
        p.drawPath(bowlPath);
        p.drawRoundedRect(QRectF(c.x() - r * 0.22, c.y() + r * 0.55, r * 0.44, r * 0.1), 4, 4);
        p.setPen(QPen(QColor(255, 230, 170, 210), r * 0.05, Qt::SolidLine, Qt::RoundCap));
        // The steam curves are open paths, which Qt would otherwise close and fill with the bowl's
        // gold.
        p.setBrush(Qt::NoBrush);
        for (int i = -1; i <= 1; ++i) {
            QPainterPath s;
            s.moveTo(c + QPointF(i * r * 0.25, -r * 0.05));
            s.cubicTo(c + QPointF(i * r * 0.25 - r * 0.12, -r * 0.25), c + QPointF(i * r * 0.25 + r * 0.12, -r * 0.4),
                      c + QPointF(i * r * 0.25, -r * 0.6));
            p.drawPath(s);
        }
    }
    if (!column.isEmpty()) panel(p, column, QColor(96, 30, 22, 235), QColor(214, 170, 82));
    for (const QRect& card : cards) panel(p, card, QColor(255, 252, 245), QColor(196, 150, 80));
    p.end();
    return encode(img, "PNG");
}

// The pressed look comes from several small changes together: the face moves down by 1.5, loses
// its shadow, gets darker and has a flatter gradient and a fainter gloss. The image size is the
// same for both, so one can replace the other in place.
QByteArray skinButton(int width, int height, const QColor& color, bool pressed) {
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Taken from the shorter side, so wide and narrow buttons get matching corners: 120 x 40 gives
    // 11.2.
    const double radius = std::min(width, height) * 0.28;
    const QRectF r = QRectF(2, 2, width - 4, height - 4).translated(0, pressed ? 1.5 : 0);
    if (!pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 16, 8, 70));
        p.drawRoundedRect(r.translated(0, 3), radius, radius);
    }
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    const QColor base = pressed ? color.darker(125) : color;
    g.setColorAt(0, base.lighter(pressed ? 105 : 135));
    g.setColorAt(0.5, base);
    g.setColorAt(1, base.darker(pressed ? 110 : 125));
    p.setBrush(g);
    p.setPen(QPen(QColor(226, 184, 96), 2.5));
    // The face stops 3 short of the bottom of r, which lets the shadow, shifted down by 3, show
    // beneath it. A pressed button has none and needs less room.
    p.drawRoundedRect(r.adjusted(0, 0, 0, pressed ? -1.5 : -3), radius, radius);
    // A gloss line along the top.
    p.setPen(QPen(QColor(255, 255, 255, pressed ? 30 : 70), 2));
    // Begins and ends one corner radius in, so the line stays on the straight part of the top
    // edge.
    p.drawLine(QPointF(r.left() + radius, r.top() + 5), QPointF(r.right() - radius, r.top() + 5));
    p.end();
    return encode(img, "PNG");
}

// A white plus on a red disc with a gold rim; the bars follow the size, while the margin of 3 and
// the rim's width are fixed.
QByteArray quickSelectPicture(int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(3, 3, size - 6, size - 6);
    QRadialGradient g(r.center() - QPointF(size * 0.12, size * 0.12), size * 0.6);
    g.setColorAt(0, QColor(232, 84, 56));
    g.setColorAt(1, QColor(160, 30, 20));
    p.setBrush(g);
    p.setPen(QPen(QColor(240, 200, 110), 3));
    p.drawEllipse(r);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Thickness and length of a bar. At size 100 they are 11 and 50, so the flat bar covers 25 to
    // 75 across and 44.5 to 55.5 down, and the upright one the same with the axes swapped.
    // Rounding by half the thickness makes the ends half circles.
    const double t = size * 0.11, l = size * 0.5;
    p.drawRoundedRect(QRectF(size / 2.0 - l / 2, size / 2.0 - t / 2, l, t), t / 2, t / 2);
    p.drawRoundedRect(QRectF(size / 2.0 - t / 2, size / 2.0 - l / 2, t, l), t / 2, t / 2);
    p.end();
    return encode(img, "PNG");
}

} // namespace DemoArt
