#pragma once
// Fonts as the screens name them: sizes are in points of the screen layout,
// which are pixels here. "Helvetica-Bold" and the like give the family and
// the weight; characters the family lacks (Chinese) fall back to a CJK font.

#include <QFont>
#include <QString>

namespace PlatformFont {

QFont system(qreal size);
QFont boldSystem(qreal size);
// "Helvetica", "Helvetica-Bold", "Arial-BoldMT"...
QFont named(const QString& name, qreal size);

} // namespace PlatformFont
