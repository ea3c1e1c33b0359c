#pragma once
// The demo restaurant's pictures, logo, chime and idle movie, all drawn and
// synthesised here (shapes only, no fonts, so no display is needed).

#include <QByteArray>
#include <QString>

namespace DemoArt {

// What a dish picture shows.
enum class Style { Braised, Seafood, Fish, Greens, Cold, Noodles, Rice, Dumplings, Soup, SetMeal, Drink, Wine, Tea };

// A dish picture as an 8-bit BMP of the given size; the same id always gives
// the same picture.
QByteArray dishPicture(const QString& dishId, Style style, int width, int height);
// The restaurant's emblem as PNG.
QByteArray logoPng(int size);
// A short two-note chime, 16-bit mono PCM WAV.
QByteArray chimeWav();
// A few seconds of steaming bowls as Motion-JPEG in an AVI file; empty when
// JPEG cannot be written.
QByteArray welcomeMovie(int width, int height, int frames, int fps);

} // namespace DemoArt
