#pragma once
// Screen images among the application's resources, by name ("2-6.png").
// A missing image loads as a null pixmap: callers draw a stand-in.

#include <QPixmap>
#include <QString>

namespace ResourceImage {

QPixmap load(const QString& name);
bool exists(const QString& name);
// "%i-N.png" with the interface type: interfaceName(6) is "2-6.png".
QString interfaceName(int number);

// The back key ("%i-17.png") draws its arrow in its left quarter: a title
// stands clear of it, in the rest of a key `width` points wide.
inline constexpr int kBackKey = 17;
int backKeyArrowWidth(int width);

} // namespace ResourceImage
