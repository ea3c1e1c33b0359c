// The screen images ("%i-NN.png" with interface type 2, and the fixed
// "1-NN.png"), the default welcome backgrounds and the numbered pictures that
// seed a new skin folder. Sizes are those the screens lay them out at.

#include "Output.h"
#include "Painting.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QtMath>

using namespace paint;

namespace {

constexpr int kType = 2; // the interface type that numbers the screen images

QString screenName(int number) { return QStringLiteral("%1-%2.png").arg(kType).arg(number); }

// --- small glyphs ---------------------------------------------------------

void bowlIcon(QPainter& p, const QRectF& r, const QColor& c) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath bowl;
    bowl.moveTo(r.left(), r.top() + r.height() * 0.45);
    bowl.lineTo(r.right(), r.top() + r.height() * 0.45);
    bowl.arcTo(QRectF(r.left(), r.top() - r.height() * 0.1, r.width(), r.height() * 1.1), 0, -180);
    p.drawPath(bowl);
    p.setPen(QPen(c, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(r.left() + r.width() * 0.55, r.top() + r.height() * 0.4),
               QPointF(r.right(), r.top()));
    p.restore();
}

void clockIcon(QPainter& p, const QRectF& r, const QColor& c) {
    p.save();
    p.setPen(QPen(c, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
    const QPointF m = r.center();
    p.setPen(QPen(c, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(m, m + QPointF(0, -r.height() * 0.3));
    p.drawLine(m, m + QPointF(r.width() * 0.25, 0));
    p.restore();
}

void bookmarkIcon(QPainter& p, const QRectF& r, const QColor& c) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath path;
    const qreal l = r.left() + r.width() * 0.2, rr = r.right() - r.width() * 0.2;
    path.moveTo(l, r.top());
    path.lineTo(rr, r.top());
    path.lineTo(rr, r.bottom());
    path.lineTo((l + rr) / 2, r.bottom() - r.height() * 0.3);
    path.lineTo(l, r.bottom());
    path.closeSubpath();
    p.drawPath(path);
    p.restore();
}

void chevron(QPainter& p, const QPointF& centre, qreal size, bool right, const QColor& c, qreal width) {
    p.save();
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal d = right ? 1 : -1;
    QPainterPath path;
    path.moveTo(centre + QPointF(-d * size * 0.25, -size * 0.5));
    path.lineTo(centre + QPointF(d * size * 0.25, 0));
    path.lineTo(centre + QPointF(-d * size * 0.25, size * 0.5));
    p.drawPath(path);
    p.restore();
}

// A left arrow with a tail, the keypad's delete-one-character glyph.
void eraseGlyph(QPainter& p, const QRectF& r, const QColor& c) {
    p.save();
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF m = r.center();
    const qreal w = 26, h = 16;
    QPainterPath tag;
    tag.moveTo(m + QPointF(-w / 2, 0));
    tag.lineTo(m + QPointF(-w / 2 + 7, -h / 2));
    tag.lineTo(m + QPointF(w / 2, -h / 2));
    tag.lineTo(m + QPointF(w / 2, h / 2));
    tag.lineTo(m + QPointF(-w / 2 + 7, h / 2));
    tag.closeSubpath();
    p.drawPath(tag);
    p.drawLine(m + QPointF(0, -3.5), m + QPointF(7, 3.5));
    p.drawLine(m + QPointF(0, 3.5), m + QPointF(7, -3.5));
    p.restore();
}

// --- table-state marks of the selection dialog's entry buttons (80 x 47) ---

QImage tableState(const QColor& tint, const QColor& accent, void (*icon)(QPainter&, const QRectF&, const QColor&)) {
    QImage img = canvas(80, 47, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    panel(p, QRectF(0, 0, 80, 47), 7, tint.lighter(108), tint, accent);
    // A band down the left edge says the state at a glance; the text of the
    // entry is drawn over the middle by the button itself.
    p.save();
    p.setClipPath(rounded(QRectF(0.5, 0.5, 79, 46), 7));
    p.fillRect(QRectF(0, 0, 5, 47), accent);
    p.restore();
    icon(p, QRectF(66, 4, 10, 10), accent);
    return img;
}

// --- numeric keypad (315 x 463) and its pressed keys ------------------------

QImage keypad() {
    QImage img = canvas(315, 463, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, 315, 463);
    panel(p, all, 16, tone::cream, tone::paper, tone::line.darker(115));
    // Title band; the title label lies at (12, 6, 291, 30) in white.
    p.save();
    p.setClipPath(rounded(all.adjusted(1, 1, -1, -1), 15));
    QLinearGradient band(0, 0, 0, 40);
    band.setColorAt(0, tone::terracotta.lighter(110));
    band.setColorAt(1, tone::terracotta);
    p.fillRect(QRectF(0, 0, 315, 40), band);
    p.fillRect(QRectF(0, 39, 315, 1.5), tone::gold);
    p.restore();
    // The number: a label over (28, 46, 165, 45), right-aligned, dark ink.
    well(p, QRectF(28, 46, 165, 45));

    const qreal xs[] = {28, 116, 204};
    const qreal ys[] = {103, 173, 241, 308};
    const char* faces[4][3] = {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}, {"0", ".", nullptr}};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF r(xs[col], ys[row], 77, 58);
            key(p, r, tone::white.darker(103), false);
            if (faces[row][col])
                text(p, r.adjusted(0, -2, 0, -2), QString::fromLatin1(faces[row][col]), 28, tone::ink, QFont::DemiBold);
            else
                eraseGlyph(p, r, tone::terracotta); // the clear key takes back one character
        }
    }
    // Backspace: a light key whose caption ("del") the keypad draws in black.
    key(p, QRectF(204, 46, 77, 45), tone::white.darker(103), false);
    // No sign key: the keypad draws it only where it works.
    // Cancel and OK, captions drawn in white by the keypad.
    key(p, QRectF(97, 374, 77, 58), tone::brown, false);
    key(p, QRectF(203, 374, 77, 58), tone::terracotta, false);
    return img;
}

// A raised key face of its own (the keypad's pressed cancel and OK, the
// dialog's pressed bottom keys, the login panel's OK and cancel).
QImage face(int w, int h, const QColor& base, bool pressed) {
    QImage img = canvas(w, h, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    key(p, QRectF(0, 0, w, h), base, pressed);
    return img;
}

// --- selection dialog (508 x 363) ------------------------------------------

QImage selectDialog(bool withWrite) {
    QImage img = canvas(508, 363, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, 508, 363);
    panel(p, all, 16, tone::cream, tone::paper, tone::line.darker(115));
    // Title band: the title label lies at (20, 6, 468, 30) in white.
    p.save();
    p.setClipPath(rounded(all.adjusted(1, 1, -1, -1), 15));
    QLinearGradient band(0, 0, 0, 40);
    band.setColorAt(0, tone::terracotta.lighter(110));
    band.setColorAt(1, tone::terracotta);
    p.fillRect(QRectF(0, 0, 508, 40), band);
    p.fillRect(QRectF(0, 39, 508, 1.5), tone::gold);
    p.restore();
    // The choice (and the text field while writing) at (29, 46, 450, 32).
    well(p, QRectF(29, 46, 450, 32));
    // Twenty entry places, 4 rows of 5, under the entry buttons.
    for (int k = 0; k < 20; ++k) {
        const QRectF r(29 + 91.5 * (k % 5), 85 + 55 * (k / 5), 80, 47);
        panel(p, r, 7, tone::white, QColor(0xF8, 0xF1, 0xE4), tone::line);
    }
    // Bottom keys: write, up, previous, next, OK; their captions are white.
    if (withWrite) key(p, QRectF(94, 302, 59, 44), tone::brown, false);
    for (qreal x : {174.0, 254.0, 335.0, 415.0}) key(p, QRectF(x, 302, 59, 44), tone::brown, false);
    return img;
}

// --- default welcome screen --------------------------------------------------

QImage toolbar() {
    QImage img = canvas(1024, 64, false);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, 64);
    g.setColorAt(0, QColor(0x5E, 0x38, 0x24));
    g.setColorAt(1, QColor(0x3A, 0x21, 0x15));
    p.fillRect(img.rect(), g);
    p.fillRect(QRectF(0, 0, 1024, 1), QColor(255, 255, 255, 50));
    p.fillRect(QRectF(0, 62, 1024, 2), tone::gold);
    return img;
}

void dumpling(QPainter& p, const QPointF& c, qreal w, qreal angle) {
    p.save();
    p.translate(c);
    p.rotate(angle);
    QPainterPath body;
    body.moveTo(-w / 2, w * 0.12);
    body.cubicTo(-w / 2, -w * 0.45, w / 2, -w * 0.45, w / 2, w * 0.12);
    body.cubicTo(w * 0.3, w * 0.3, -w * 0.3, w * 0.3, -w / 2, w * 0.12);
    QLinearGradient g(0, -w * 0.4, 0, w * 0.3);
    g.setColorAt(0, QColor(0xFF, 0xFB, 0xF0));
    g.setColorAt(1, QColor(0xEA, 0xDC, 0xC0));
    p.setBrush(g);
    p.setPen(QPen(QColor(0xC9, 0xB5, 0x92), 1.2));
    p.drawPath(body);
    p.setPen(QPen(QColor(0xC9, 0xB5, 0x92), 1.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = -2; i <= 2; ++i)
        p.drawLine(QPointF(i * w * 0.09, -w * 0.3), QPointF(i * w * 0.11, -w * 0.12));
    p.restore();
}

void chopsticks(QPainter& p, const QPointF& from, qreal length, qreal angle) {
    p.save();
    p.translate(from);
    p.rotate(angle);
    for (int i = 0; i < 2; ++i) {
        const qreal y = i * 14;
        QLinearGradient g(0, 0, length, 0);
        g.setColorAt(0, QColor(0x3A, 0x1E, 0x12));
        g.setColorAt(0.7, QColor(0x5A, 0x32, 0x1E));
        g.setColorAt(1, QColor(0x6E, 0x40, 0x28));
        QPainterPath stick;
        stick.moveTo(0, y - 4);
        stick.lineTo(length, y - 2);
        stick.lineTo(length, y + 2);
        stick.lineTo(0, y + 4);
        stick.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawPath(stick);
        p.setBrush(tone::gold);
        p.drawRect(QRectF(0, y - 4, length * 0.12, 8));
    }
    p.restore();
}

void steam(QPainter& p, const QPointF& base, qreal height) {
    p.save();
    p.setPen(QPen(QColor(255, 248, 235, 70), 7, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = -1; i <= 1; ++i) {
        QPainterPath s;
        const QPointF b = base + QPointF(i * 36, 0);
        s.moveTo(b);
        s.cubicTo(b + QPointF(-18, -height * 0.33), b + QPointF(18, -height * 0.66), b + QPointF(0, -height));
        p.drawPath(s);
    }
    p.restore();
}

// The dish of the welcome pictures: a plate of dumplings with chopsticks.
void welcomeDish(QPainter& p, const QPointF& centre, qreal width) {
    const qreal h = width * 0.62;
    QRadialGradient glow(centre, width * 0.9);
    glow.setColorAt(0, QColor(0xF0, 0x9A, 0x4A, 90));
    glow.setColorAt(1, QColor(0xF0, 0x9A, 0x4A, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, width * 0.9, width * 0.9);
    plate(p, QRectF(centre.x() - width / 2, centre.y() - h / 2, width, h));
    const qreal d = width * 0.2;
    const QPointF spots[] = {{-0.9, 0.1}, {0, -0.35}, {0.9, 0.05}, {-0.35, 0.55}, {0.45, 0.55}};
    const qreal angles[] = {-12, 4, 14, -6, 8};
    for (int i = 0; i < 5; ++i) dumpling(p, centre + QPointF(spots[i].x() * d * 0.95, spots[i].y() * d), d, angles[i]);
    // A sprig of green.
    p.setBrush(QColor(0x6E, 0x9A, 0x3E));
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(centre + QPointF(width * 0.05 + i * 9, -h * 0.05 + i * 5), 7, 4);
    chopsticks(p, centre + QPointF(width * 0.15, h * 0.52), width * 0.7, -8);
    steam(p, centre + QPointF(0, -h * 0.35), h * 0.55);
}

QImage welcome(int w, int h) {
    QImage img = canvas(w, h, false);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0x8E, 0x2B, 0x1F));
    g.setColorAt(0.65, QColor(0x5E, 0x1C, 0x14));
    g.setColorAt(1, QColor(0x3C, 0x14, 0x0E));
    p.fillRect(img.rect(), g);
    // A gold frame with lattice corners.
    const QColor frame(0xD8, 0xA6, 0x45, 150);
    p.setPen(QPen(frame, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(24.5, 24.5, w - 49, h - 49));
    const qreal c = 70;
    latticeCorners(p, QRectF(QPointF(34, 34), QPointF(w - 34, h - 34)), c, frame);

    const bool landscape = w > h;
    const QRectF titleBox = landscape ? QRectF(80, 230, 430, 120) : QRectF(0, 150, w, 120);
    const QRectF subBox = titleBox.translated(0, 110).adjusted(0, 0, 0, -60);
    text(p, titleBox, QStringLiteral("欢迎光临"), 84, tone::cream, QFont::Bold);
    p.save();
    QFont f = font(30, QFont::Normal);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 10);
    p.setFont(f);
    p.setPen(tone::gold);
    p.drawText(subBox, Qt::AlignCenter, QStringLiteral("WELCOME"));
    p.restore();
    p.setPen(QPen(tone::gold, 1.5));
    const qreal ly = subBox.bottom() + 14;
    p.drawLine(QPointF(subBox.center().x() - 90, ly), QPointF(subBox.center().x() + 90, ly));

    if (landscape)
        welcomeDish(p, QPointF(w * 0.7, h * 0.47), 400);
    else
        welcomeDish(p, QPointF(w * 0.5, h * 0.58), 460);
    return img;
}

// --- numbered pictures: a small kit for skins -------------------------------

QImage skinBackground(int w, int h) {
    QImage img = canvas(w, h, false);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, tone::cream);
    g.setColorAt(1, tone::paper);
    p.fillRect(img.rect(), g);
    QLinearGradient band(0, 0, 0, 90);
    band.setColorAt(0, tone::terracotta.lighter(108));
    band.setColorAt(1, tone::deepRed);
    p.fillRect(QRectF(0, 0, w, 90), band);
    p.fillRect(QRectF(0, 90, w, 3), tone::gold);
    const QColor frame(0xC1, 0x50, 0x2E, 110);
    latticeCorners(p, QRectF(QPointF(20, 113), QPointF(w - 20, h - 20)), 60, frame);
    return img;
}

QImage skinButton(bool pressed) {
    QImage img = canvas(220, 70, false);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    key(p, QRectF(2, 2, 216, 66), pressed ? tone::deepRed : tone::terracotta, pressed, 12);
    return img;
}

QImage skinArrow(bool next) {
    QImage img = canvas(70, 70, false);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tone::deepRed, 1));
    QLinearGradient g(0, 0, 0, 70);
    g.setColorAt(0, tone::terracotta.lighter(112));
    g.setColorAt(1, tone::terracotta);
    p.setBrush(g);
    p.drawEllipse(QRectF(4, 4, 62, 62));
    chevron(p, QPointF(next ? 37 : 33, 35), 26, next, tone::white, 5);
    return img;
}


// --- order list ---------------------------------------------------------------

QImage listStripe(int w, bool odd) {
    QImage img = canvas(w, 37, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(odd ? QColor(0xFB, 0xF3, 0xE6) : QColor(0xFF, 0xFC, 0xF6));
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, 36), 6, 6);
    p.setPen(QPen(QColor(0xE4, 0xD2, 0xB8), 1));
    p.drawLine(QPointF(8, 36.5), QPointF(w - 8, 36.5));
    return img;
}

QImage listBackground(int w, int h) {
    QImage img = skinBackground(w, h);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xE4, 0xD2, 0xB8), 1));
    p.setBrush(QColor(0xFF, 0xFD, 0xF8, 235));
    const bool wide = w > h;
    p.drawRoundedRect(wide ? QRectF(36, 56, 956, 616) : QRectF(16, 52, 742, 870), 10, 10);
    return img;
}

// Serving type: a coloured disc with a mark.
QImage typeIcon(const QColor& c, int bars) {
    QImage img = canvas(24, 24, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.darker(130), 1));
    p.setBrush(c);
    p.drawEllipse(QRectF(1.5, 1.5, 21, 21));
    p.setPen(QPen(tone::white, 2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < bars; ++i) {
        const qreal x = 12 + (i - (bars - 1) / 2.0) * 5;
        p.drawLine(QPointF(x, 8), QPointF(x, 16));
    }
    if (bars == 0) p.drawEllipse(QRectF(9, 9, 6, 6));
    return img;
}

QImage tickMark() {
    QImage img = canvas(24, 23, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x2E, 0x7D, 0x32), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QList<QPointF>{{4, 12}, {10, 18}, {21, 4}});
    return img;
}

// A pale button with a slate edge, titled in slate blue.
QImage slateButton(int width, int height) {
    QImage img = canvas(width, height, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    panel(p, QRectF(0.5, 0.5, width - 1, height - 1), 9, tone::white, QColor(0xEE, 0xF1, 0xF6),
          QColor(0xA9, 0xB6, 0xCC));
    return img;
}

// The quick-order dialog's unit and method buttons (105 x 50), and the check
// mark laid on the chosen ones (21 x 18).
QImage choiceButton() { return slateButton(105, 50); }

QImage choiceMark() {
    QImage img = canvas(21, 18, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xC2, 0x4A, 0x2C), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QList<QPointF>{{3, 9.5}, {8, 14.5}, {18, 3.5}});
    return img;
}

QImage deleteMark() {
    QImage img = canvas(28, 28, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tone::deepRed);
    p.drawEllipse(QRectF(2, 2, 24, 24));
    p.setPen(QPen(tone::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9, 14), QPointF(19, 14));
    return img;
}


// --- menu browsing screen ----------------------------------------------------

// The screen's background: a red title bar, the paper behind the tiles, the
// category column and the bottom bar, laid out for each orientation.
QImage menuBackground(bool landscape) {
    const int w = landscape ? 1024 : 768, h = landscape ? 748 : 1004;
    QImage img = canvas(w, h, false);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int bar = landscape ? 56 : 68;
    QLinearGradient g(0, 0, 0, bar);
    g.setColorAt(0, QColor(0xA3, 0x35, 0x25));
    g.setColorAt(1, tone::deepRed);
    p.fillRect(QRectF(0, 0, w, bar), g);
    p.fillRect(QRectF(0, bar, w, 2), tone::gold);
    const QRectF tiles = landscape ? QRectF(12, 62, 880, 566) : QRectF(14, 78, 620, 800);
    panel(p, tiles, 10, tone::white, QColor(0xFD, 0xFA, 0xF3), tone::line);
    const QRectF column = landscape ? QRectF(900, 56, 124, 572) : QRectF(644, 68, 124, 835);
    p.fillRect(column, tone::paper);
    p.fillRect(QRectF(column.left(), column.top(), 1, column.height()), tone::line);
    const int bottom = landscape ? 636 : 900;
    QLinearGradient b(0, bottom, 0, h);
    b.setColorAt(0, tone::paper);
    b.setColorAt(1, QColor(0xE9, 0xD9, 0xBE));
    p.fillRect(QRectF(0, bottom, w, h - bottom), b);
    p.fillRect(QRectF(0, bottom, w, 1), tone::line);
    return img;
}

// The back key: a face with a left chevron before its title.
// Dish detail: warm paper, a mat around the picture area and a card for the
// names, price and description.
QImage detailBackground(bool landscape) {
    const int w = landscape ? 1024 : 768, h = landscape ? 748 : 1004;
    QImage img = canvas(w, h, false);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, tone::cream);
    g.setColorAt(1, tone::paper);
    p.fillRect(img.rect(), g);
    const QRectF picture = landscape ? QRectF(35, 26, 670, 503) : QRectF(23, 138, 721, 542);
    for (int i = 6; i > 0; --i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x5A, 0x2E, 0x1A, 10));
        p.drawRoundedRect(picture.adjusted(-i - 4, -i - 2, i + 4, i + 6), 12, 12);
    }
    p.setPen(QPen(QColor(0xC9, 0xA2, 0x7A), 1.5));
    p.setBrush(tone::white);
    p.drawRoundedRect(picture.adjusted(-6, -6, 6, 6), 10, 10);
    const QRectF card = landscape ? QRectF(712, 20, 305, 328) : QRectF(20, 12, 728, 124);
    p.setPen(QPen(QColor(0xE4, 0xD2, 0xB8), 1));
    p.setBrush(QColor(0xFF, 0xFD, 0xF8, 235));
    p.drawRoundedRect(card, 10, 10);
    const QColor frame(0xC1, 0x50, 0x2E, 90);
    latticeCorner(p, QPointF(14, h - 14), 50, 1, -1, frame);
    latticeCorner(p, QPointF(w - 14, h - 14), 50, -1, -1, frame);
    return img;
}

QImage backKey(int w, int h) {
    QImage img = face(w, h, tone::darkBrown, false);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    chevron(p, QPointF(14, h / 2.0), h * 0.4, false, tone::cream, 2.2);
    return img;
}

// The category column's section header, closed or open.
QImage sectionHeader(bool open) {
    QImage img = canvas(150, 45, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    panel(p, QRectF(0.5, 1.5, 149, 42), 4, open ? QColor(0xF0, 0xD8, 0xB0) : tone::cream,
          open ? tone::tan : tone::paper, tone::line);
    p.save();
    p.translate(104, 22.5);
    p.rotate(open ? 90 : 0);
    chevron(p, QPointF(0, 0), 12, true, tone::brown, 2);
    p.restore();
    return img;
}

// A category button, and the marker laid over the chosen one.
QImage categoryButton(bool marker) {
    QImage img = canvas(120, 52, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    if (marker) {
        p.fillRect(QRectF(0, 0, 120, 52), QColor(0xF6, 0xCF, 0xBC));
        p.fillRect(QRectF(0, 0, 5, 52), tone::terracotta);
    } else {
        p.fillRect(QRectF(0, 0, 120, 52), tone::cream);
    }
    p.fillRect(QRectF(8, 51, 112, 1), tone::line);
    return img;
}

// The remove key of a tile: a face with a minus.
QImage removeKey() {
    QImage img = face(57, 28, tone::brown, false);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tone::cream, 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(21, 14), QPointF(36, 14));
    return img;
}

// The quantity badge on a tile's picture (28 x 18).
QImage quantityBadge() {
    QImage img = canvas(28, 18, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(tone::white, 1.2));
    p.setBrush(QColor(0xD0, 0x2E, 0x1E));
    p.drawPath(rounded(QRectF(0.6, 0.6, 26.8, 16.8), 8.4));
    return img;
}

// A row of the vertical category picker (55 x 112): a tall lacquered tab
// whose name is written over it top to bottom in white.
QImage pickerRow() {
    QImage img = canvas(55, 112, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    panel(p, QRectF(6, 3, 43, 106), 9, tone::terracotta, tone::deepRed, tone::deepRed.darker(130));
    p.setPen(QPen(QColor(0xD8, 0xA6, 0x45, 170), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(rounded(QRectF(9.5, 6.5, 36, 99), 6.5));
    return img;
}

// The picker's selection band (70 x 112): a gold frame with notches that
// point at the row inside; the picker draws it at half opacity.
QImage pickerBand() {
    QImage img = canvas(70, 112, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xFF, 0xE3, 0x9A, 70));
    p.setPen(QPen(tone::gold, 3));
    p.drawPath(rounded(QRectF(1.5, 1.5, 67, 109), 10));
    p.setPen(Qt::NoPen);
    p.setBrush(tone::gold);
    QPainterPath notch;
    notch.moveTo(68, 46);
    notch.lineTo(58, 56);
    notch.lineTo(68, 66);
    notch.closeSubpath();
    p.drawPath(notch);
    return img;
}

// The tag of a dish with few portions left; its label says how many.
QImage fewLeftTag() {
    QImage img = canvas(72, 27, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x6E, 0x7F, 0x3E, 230));
    p.drawPath(rounded(QRectF(0, 0, 72, 27), 6));
    return img;
}

// The sold-out stamp over a dish's picture: a sign without words, read the
// same in every language (the dish's button says it in the language chosen).
QImage soldOutStamp() {
    QImage img = canvas(75, 45, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(37.5, 22.5);
    p.rotate(-10);
    const QColor red(0xC8, 0x1E, 0x14);
    const QRectF r(-33, -16, 66, 32);
    p.setPen(QPen(red, 2.4));
    p.setBrush(QColor(255, 255, 255, 200));
    p.drawPath(rounded(r, 5));
    // A ring crossed by a bar: none to be had.
    p.setPen(QPen(red, 3.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), 11, 11);
    p.drawLine(QPointF(-7.8, -7.8), QPointF(7.8, 7.8));
    return img;
}

// A grid button of the set-meal panel: a candidate or a chosen dish.
QImage gridButton() { return slateButton(110, 50); }

// The band behind a group's title in the set-meal summary.
QImage groupBand() {
    QImage img = canvas(560, 35, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    panel(p, QRectF(0.5, 2.5, 559, 31), 5, QColor(0xF0, 0xD8, 0xB0), tone::tan, tone::line);
    p.fillRect(QRectF(8, 9, 4, 18), tone::terracotta);
    return img;
}

// The small method and taste buttons of a summary row.
QImage rowKey(const QColor& base) {
    QImage img = canvas(53, 28, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    key(p, QRectF(0, 0, 53, 28), base, false, 6);
    return img;
}

// The frame behind the top of a set's component rows: lattice corners that
// show around the list's upper corners.
QImage componentSheet(int w, int h) {
    QImage img = canvas(w, h, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = tone::gold;
    latticeCorners(p, QRectF(QPointF(8, 8), QPointF(w - 8, h - 8)), 22, c);
    return img;
}

// The dish detail's option form: in landscape an L of the controls beside
// the picture and the band of tabs under it (the picture shows through the
// rest); in portrait one band under the picture.
QImage optionFormBackground(bool landscape) {
    const int w = landscape ? 973 : 719, h = landscape ? 314 : 237;
    QImage img = canvas(w, h, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape = landscape ? rounded(QRectF(690.5, 6.5, 282, 199), 12).united(rounded(QRectF(0.5, 192.5, 972, 108), 12))
                                   : rounded(QRectF(0.5, 0.5, 718, 236), 12);
    shape = shape.simplified();
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0xFF, 0xFD, 0xF8, 245));
    g.setColorAt(1, QColor(0xF7, 0xEE, 0xDE, 245));
    p.setPen(QPen(QColor(0xD9, 0xC3, 0xA0), 1));
    p.setBrush(g);
    p.drawPath(shape);
    // A hairline over the summary (in landscape it lies below, on a band of its own).
    if (!landscape) {
        p.setPen(QPen(QColor(0xE4, 0xD2, 0xB8), 1));
        p.drawLine(QPointF(12, 206.5), QPointF(w - 12, 206.5));
    }
    return img;
}

// The chosen tab of the option form.
QImage chosenTab() {
    QImage img = canvas(105, 37, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    panel(p, QRectF(0.5, 0.5, 104, 36), 7, tone::terracotta.lighter(112), tone::terracotta, tone::deepRed);
    return img;
}

// A chosen method, taste or unit of the option form's grid.
QImage chosenEntry() {
    QImage img = canvas(138, 34, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    panel(p, QRectF(0.5, 0.5, 137, 33), 7, QColor(0xFC, 0xE3, 0xC4), QColor(0xF4, 0xC9, 0x96), tone::terracotta);
    return img;
}

// The marker under the chosen portion button.
QImage portionMarker() {
    QImage img = canvas(49, 43, true);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    panel(p, QRectF(0.5, 0.5, 48, 42), 7, tone::gold.lighter(125), tone::gold, tone::gold.darker(130));
    return img;
}

} // namespace

void makeScreenImages(Output& out) {
    // Entry marks of the selection dialog by table state: open, pending, reserved.
    out.addImage(QStringLiteral("1-18.png"), tableState(QColor(0xF6, 0xCF, 0xBC), tone::terracotta, bowlIcon));
    out.addImage(QStringLiteral("1-19.png"), tableState(QColor(0xF7, 0xE0, 0xA6), QColor(0xB7, 0x84, 0x1E), clockIcon));
    out.addImage(QStringLiteral("1-20.png"), tableState(QColor(0xD5, 0xE3, 0xBE), tone::olive, bookmarkIcon));

    out.addImage(screenName(2), toolbar());
    out.addImage(screenName(6), keypad());
    out.addImage(screenName(7), face(77, 58, tone::brown.darker(118), false));
    out.addImage(screenName(8), face(77, 58, tone::terracotta.darker(118), false));
    out.addImage(screenName(13), selectDialog(true));
    out.addImage(screenName(14), selectDialog(false));
    out.addImage(screenName(16), face(120, 44, tone::terracotta, false));
    QImage separator(300, 1, QImage::Format_ARGB32);
    separator.fill(tone::line);
    out.addImage(screenName(100), separator);

    // Menu browsing screen: backgrounds, keys, category column, tile marks.
    out.addImage(screenName(52), menuBackground(true));
    out.addImage(screenName(26), menuBackground(false));
    out.addImage(screenName(5), face(100, 42, tone::gold.darker(112), false));
    out.addImage(screenName(17), backKey(96, 42));
    out.addImage(screenName(32), face(92, 42, tone::brown, false));
    out.addImage(screenName(33), face(92, 42, tone::terracotta, false));
    out.addImage(screenName(51), face(112, 56, tone::deepRed, false));
    out.addImage(screenName(45), sectionHeader(false));
    out.addImage(screenName(61), sectionHeader(true));
    out.addImage(screenName(62), categoryButton(false));
    out.addImage(screenName(60), categoryButton(true));
    out.addImage(screenName(86), face(80, 28, tone::terracotta, false));
    out.addImage(screenName(87), removeKey());
    out.addImage(screenName(29), face(80, 28, QColor(0x9A, 0x92, 0x8A), false));
    out.addImage(QStringLiteral("1-46.png"), quantityBadge());
    out.addImage(QStringLiteral("2-88.png"), fewLeftTag());
    out.addImage(QStringLiteral("2-89.png"), soldOutStamp());
    // The home screen's vertical category picker: a row and the band.
    out.addImage(QStringLiteral("unSelectorRect.png"), pickerRow());
    out.addImage(QStringLiteral("selectorRect.png"), pickerBand());

    // Default welcome backgrounds, numbered 1 whatever the interface type.
    out.addImage(QStringLiteral("1-0.jpg"), welcome(1024, 748));
    out.addImage(QStringLiteral("1-1.jpg"), welcome(768, 1004));

    // Numbered pictures copied into a new skin folder (as 1.JPG, 2.JPG ...).
    out.addImage(QStringLiteral("1.jpg"), skinBackground(1024, 748));
    out.addImage(QStringLiteral("2.jpg"), skinBackground(768, 1004));
    out.addImage(QStringLiteral("3.jpg"), skinButton(false));
    out.addImage(QStringLiteral("4.jpg"), skinButton(true));
    out.addImage(QStringLiteral("5.jpg"), skinArrow(true));
    out.addImage(QStringLiteral("6.jpg"), skinArrow(false));

    // Order list: backgrounds, row stripes per orientation, buttons, row marks.
    out.addImage(screenName(53), listBackground(1024, 748));
    out.addImage(screenName(4), listBackground(768, 1004));
    out.addImage(screenName(54), listStripe(942, false));
    out.addImage(screenName(55), listStripe(942, true));
    out.addImage(screenName(27), listStripe(729, false));
    out.addImage(screenName(28), listStripe(729, true));
    out.addImage(screenName(37), face(120, 40, tone::olive, false));
    // "2-17" (back) and "2-51" (the order list) are the menu screen's keys.
    out.addImage(QStringLiteral("1-24.png"), tickMark());
    out.addImage(QStringLiteral("1-21.png"), typeIcon(QColor(0x43, 0xA0, 0x47), 0));
    out.addImage(QStringLiteral("1-22.png"), typeIcon(QColor(0xF9, 0xA8, 0x25), 2));
    out.addImage(QStringLiteral("1-23.png"), typeIcon(QColor(0xE5, 0x39, 0x35), 1));
    out.addImage(QStringLiteral("F2_stLev3.png"), typeIcon(QColor(0x1E, 0x88, 0xE5), 3));
    out.addImage(screenName(75), typeIcon(QColor(0x8E, 0x24, 0xAA), 0));
    out.addImage(QStringLiteral("1-43.png"), face(51, 29, QColor(0xF3, 0xE3, 0xC8), false));
    out.addImage(QStringLiteral("2-144.png"), deleteMark());

    // Quick-order dialog: unit and method buttons and their check mark.
    out.addImage(screenName(82), choiceButton());
    out.addImage(screenName(83), choiceMark());
    // Dish detail backgrounds.
    out.addImage(screenName(57), detailBackground(true));
    out.addImage(screenName(39), detailBackground(false));
    // The detail's option form: backgrounds, chosen tab and entry, portion marker, extra charge.
    out.addImage(screenName(58), optionFormBackground(true));
    out.addImage(screenName(40), optionFormBackground(false));
    out.addImage(screenName(48), chosenTab());
    out.addImage(screenName(49), chosenEntry());
    out.addImage(screenName(31), portionMarker());
    out.addImage(QStringLiteral("1-31.png"), face(120, 35, QColor(0xF3, 0xE3, 0xC8), false));
    // The waiter-mode button: waiter mode on, guest mode.
    out.addImage(QStringLiteral("1-35.png"), face(104, 44, tone::olive, false));
    out.addImage(QStringLiteral("1-36.png"), face(104, 44, tone::line.darker(130), false));
    // Set-meal panel and set component list.
    out.addImage(screenName(63), gridButton());
    out.addImage(screenName(72), groupBand());
    out.addImage(screenName(84), rowKey(tone::olive));
    out.addImage(screenName(85), rowKey(tone::gold.darker(112)));
    out.addImage(screenName(59), componentSheet(949, 163));
    out.addImage(screenName(38), componentSheet(736, 284));
}
