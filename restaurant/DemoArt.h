#pragma once
// The demo restaurant's pictures, logo, chime and idle movie, all drawn and
// synthesised here (shapes only, no fonts, so no display is needed).

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

namespace DemoArt {

// What a dish picture shows.
enum class Style { Braised, Seafood, Fish, Greens, Cold, Noodles, Rice, Dumplings, Soup, SetMeal, Drink, Wine, Tea };

// A dish picture as an 8-bit BMP in each of the given sizes, drawn once; the
// same id always gives the same pictures.
QList<QByteArray> dishPictures(const QString& dishId, Style style, const QList<QSize>& sizes);
// The restaurant's emblem as PNG.
QByteArray logoPng(int size);
// A short two-note chime, 16-bit mono PCM WAV.
QByteArray chimeWav();
// Pictures of the demo skin, as PNG. A background of the home screen's size
// with a title band of `headerHeight` at the top, a footer band from
// `footerTop` down, panels where the skin places its tiles (`cards`) and
// its category picker (`column`, none when empty), and the restaurant's
// emblem of the given radius (none for 0) around `emblem`.
QByteArray skinBackground(int width, int height, int headerHeight, int footerTop, const QList<QRect>& cards,
                          const QRect& column, const QPointF& emblem = {}, double emblemRadius = 0);
// A skin button: a rounded, lit plate of the given colour with a gold rim;
// `pressed` is the same plate pushed in.
QByteArray skinButton(int width, int height, const QColor& color, bool pressed);
// The quick-select badge of a tile: a round plate with a plus.
QByteArray quickSelectPicture(int size);
// A few seconds of steaming bowls as Motion-JPEG in an AVI file; empty when
// JPEG cannot be written.
QByteArray welcomeMovie(int width, int height, int frames, int fps);

} // namespace DemoArt
