#pragma once
// The one rule for drawing a text into a fixed frame: the text keeps a small
// inset from the frame's sides (so the texts of neighbouring frames never run
// together), shrinks its font a little when it is too wide, and is cut with
// an ellipsis when even the smallest size does not fit. A text never stands
// taller than its frame: a line the frame's height cannot hold is drawn at
// the size it can, below the least size if it must. Frames are the
// screens' fixed frames; what does not fit is never drawn outside them.

#include <QFont>
#include <QList>
#include <QRect>
#include <QString>

class QPainter;

namespace TextFit {

// Space kept between a text and the sides of its frame.
inline constexpr int kInset = 3;
// A text shrinks to 70 per cent of its size, never below this.
inline constexpr int kLeastPixelSize = 11;

struct Line {
    QString text;
    QRect rect; // where the line stands in the frame's coordinates
};

struct Fitted {
    QFont font;
    QList<Line> lines;
    bool cut = false; // ends with an ellipsis
};

// How `text` is drawn in `frame` with `font`, aligned by `align`. One line
// unless `maxLines` allows more (0: as many as the frame's height holds);
// line breaks in the text start new lines either way. `least` is the
// smallest size it may shrink to (0: leastPixelSize of the font), for the few
// fixed boxes whose whole text matters more than its size (an amount).
Fitted fit(const QString& text, const QFont& font, const QRect& frame, Qt::Alignment align, int maxLines = 1,
           int least = 0);

// The smallest size `font` may shrink to.
int leastPixelSize(const QFont& font);

// Draws the lines with the painter's pen.
void draw(QPainter& painter, const Fitted& fitted);

// A view that draws its texts by this rule and says what it shows.
class Shown {
public:
    virtual ~Shown() = default;
    virtual QList<Fitted> shownTexts() const = 0;
};

} // namespace TextFit
