/*
 * Loads resource images through QPixmapCache, keyed by full path, and builds interface-specific
 * names.
 */
#include "ResourceImage.h"

#include "NSServer.h"
#include "TextUtil.h"

#include <QFile>
#include <QPixmapCache>

namespace ResourceImage {

QPixmap load(const QString& name) {
    if (name.isEmpty()) return {};
    const QString path = NSServer::resourcePath(name);
    QPixmap pix;
    if (QPixmapCache::find(path, &pix)) return pix;
    // A failed load is not cached, so a file that appears later is found by the next call.
    if (!QFile::exists(path) || !pix.load(path)) return {};
    QPixmapCache::insert(path, pix);
    return pix;
}

bool exists(const QString& name) { return !name.isEmpty() && QFile::exists(NSServer::resourcePath(name)); }

QString interfaceName(int number) {
    return TextUtil::formatArgs(QStringLiteral("%i-%i.png"), NSServer::getInterfaceType(), number);
}

// Whole-number division: a width of 90 gives 22.
int backKeyArrowWidth(int width) { return width / 4; }

} // namespace ResourceImage
