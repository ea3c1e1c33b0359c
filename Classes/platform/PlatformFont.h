#pragma once
// Fonts as the screens name them: sizes are in points of the screen layout,
// which are pixels here. "Helvetica-Bold", "Arial-BoldMT", "宋体" and the
// like give the weight only: every text is drawn with the program's own
// faces, loaded from the font files it was built with, so the window looks
// the same whatever a machine's font configuration maps "Helvetica" to.
// Latin text takes the sans face; what that face lacks (Chinese) the CJK face.

#include <QFont>
#include <QString>
#include <QStringList>

namespace PlatformFont {

// Loads the program's faces (once; needs the QGuiApplication) and makes them
// the application's default font. False when a face's file could not be
// loaded: its texts then fall back on the machine's fonts.
bool install();

// The families a text is drawn with, in the order tried: the sans face, then
// the CJK face. Loads the faces first when the application exists.
QStringList families();

QFont system(qreal size);
QFont boldSystem(qreal size);
// "Helvetica", "Helvetica-Bold", "Arial-BoldMT"...
QFont named(const QString& name, qreal size);

} // namespace PlatformFont
