/*
 * Fits a text into a frame in two stages, measuring and then drawing. fit() looks for the largest
 * font size whose lines from layOut() fit, and falls back to cutting with an ellipsis. place()
 * turns the chosen lines into rectangles, and draw() paints them with the same font they were
 * measured with. Sizes are in pixels throughout.
 */
#include "TextFit.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

namespace {

// A wrapped line includes the space it was broken at, which would count in its width and shift
// right-aligned or centred text.
QString chopTrailingSpace(QString s) {
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    return s;
}

struct Layout {
    QStringList lines;
    // Offsets count the line breaks too: "ab", a break, then "cd ef" wrapped after "cd" gives 0, 3
    // and 6. fit() uses them to find the text left over when it cuts.
    QList<int> starts; // where each line begins in the whole text
    bool fits = true;
};

// Lines of `text` for the width: every paragraph one line, or wrapped at
// word boundaries; `anywhere` also breaks inside a word too long for a line.
Layout layOut(const QString& text, const QFont& font, int width, bool wrap, bool anywhere = false) {
    Layout out;
    const QFontMetrics fm(font);
    int at = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        if (!wrap || paragraph.isEmpty()) {
            out.lines << paragraph;
            out.starts << at;
            out.fits = out.fits && fm.horizontalAdvance(paragraph) <= width;
        } else {
            QTextLayout layout(paragraph, font);
            QTextOption option;
            option.setWrapMode(anywhere ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // The line has no text range until its width is set, so this comes before
                // textStart() and textLength() are read.
                line.setLineWidth(width);
                const QString part = chopTrailingSpace(paragraph.mid(line.textStart(), line.textLength()));
                out.lines << part;
                out.starts << at + line.textStart();
                out.fits = out.fits && fm.horizontalAdvance(part) <= width;
            }
            layout.endLayout();
        }
        at += int(paragraph.size()) + 1;
    }
    return out;
}

TextFit::Fitted place(const QStringList& lines, const QFont& font, const QRect& box, Qt::Alignment align,
                      bool cut) {
    TextFit::Fitted f{font, {}, cut};
    const QFontMetrics fm(font);
    const int n = int(lines.size());
    // The last line adds its height, not a full spacing: three lines of height 20 and spacing 22
    // take 20 + 2 * 22 = 64.
    const int block = fm.height() + (n - 1) * fm.lineSpacing();
    int y = box.top() + (box.height() - block) / 2;
    if (align & Qt::AlignTop) y = box.top();
    else if (align & Qt::AlignBottom) y = box.top() + box.height() - block;
    for (const QString& text : lines) {
        const int w = fm.horizontalAdvance(text);
        int x = box.left();
        if (align & Qt::AlignRight) x = box.left() + box.width() - w;
        else if (align & Qt::AlignHCenter) x = box.left() + (box.width() - w) / 2;
        f.lines << TextFit::Line{text, QRect(x, y, w, fm.height())};
        y += fm.lineSpacing();
    }
    return f;
}

} // namespace

namespace TextFit {

int leastPixelSize(const QFont& font) {
    const int size = QFontInfo(font).pixelSize();
    // A size of 24 may shrink to 17 (16.8 rounded up), 12 to 11, and 10 stays 10 because the
    // result is capped at the font's own size.
    return qMin(size, qMax(kLeastPixelSize, qCeil(size * 0.7)));
}

Fitted fit(const QString& text, const QFont& font, const QRect& frame, Qt::Alignment align, int maxLines,
           int leastAsked) {
    if (text.isEmpty()) return Fitted{font, {}, false};
    const QRect box = frame.adjusted(kInset, 0, -kInset, 0);
    const int width = qMax(0, box.width());
    const bool wrap = maxLines != 1;
    auto allowed = [&](const QFont& f) {
        const QFontMetrics fm(f);
        // With a box of 100, line height 20 and spacing 22 this gives 80 / 22 + 1 = 4 lines. At
        // least one line is allowed, however low the box.
        const int byHeight = qMax(1, (box.height() - fm.height()) / fm.lineSpacing() + 1);
        return maxLines > 0 ? qMin(maxLines, byHeight) : byHeight;
    };

    QFont f = font;
    const int size = QFontInfo(font).pixelSize();
    // A line taller than the frame runs out of it whatever its width: first
    // the size whose line the frame's height holds, however small that is.
    int tallest = size;
    auto tooTall = [&](int s) {
        f.setPixelSize(s);
        return QFontMetrics(f).height() > box.height();
    };
    if (box.height() > 0 && tooTall(tallest)) {
        // tooTall() has just left f at the full size, so these metrics belong to `size`. Size 20
        // with height 24 in a box of 12 gives a first guess of 10; the loops then correct it, as
        // heights do not scale exactly.
        tallest = qMax(1, size * box.height() / QFontMetrics(f).height());
        while (tallest > 1 && tooTall(tallest)) --tallest;
        while (tallest < size && !tooTall(tallest + 1)) ++tallest;
    }
    // Capped by `tallest`, so the loop below tries at least one size even when the height forces
    // the text under its usual least size.
    const int least = qMin(tallest, leastAsked > 0 ? qMin(size, leastAsked) : leastPixelSize(font));
    for (int s = tallest; s >= least; --s) {
        f.setPixelSize(s);
        const Layout l = layOut(text, f, width, wrap);
        if (l.fits && (!wrap || l.lines.size() <= allowed(f))) return place(l.lines, f, box, align, false);
    }

    // Even the smallest size is too wide: cut with an ellipsis.
    f.setPixelSize(least);
    const QFontMetrics fm(f);
    Layout l = layOut(text, f, width, wrap, true);
    if (wrap && l.lines.size() > allowed(f)) {
        const int keep = allowed(f);
        // The last kept line takes all the remaining text, which makes it too wide and so brings
        // out the ellipsis. The wrapped line alone could fit and hide that text is missing.
        QString rest = text.mid(l.starts[keep - 1]);
        rest.replace(QLatin1Char('\n'), QLatin1Char(' '));
        l.lines = l.lines.mid(0, keep);
        l.lines.back() = rest;
    }
    for (QString& line : l.lines) line = fm.elidedText(line, Qt::ElideRight, width);
    return place(l.lines, f, box, align, true);
}

void draw(QPainter& painter, const Fitted& fitted) {
    painter.setFont(fitted.font);
    for (const Line& line : fitted.lines)
        painter.drawText(line.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                         line.text);
}

} // namespace TextFit
