#include "PlatformFont.h"

#include <QStringList>

namespace {
QFont make(const QString& family, qreal size, bool bold) {
    QFont f(family);
    // Families tried in order; the CJK fonts cover what the first lacks.
    f.setFamilies({family, QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans"),
                   QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Droid Sans Fallback")});
    f.setPixelSize(qMax(1, qRound(size)));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}
} // namespace

namespace PlatformFont {

QFont system(qreal size) { return make(QStringLiteral("Helvetica"), size, false); }
QFont boldSystem(qreal size) { return make(QStringLiteral("Helvetica"), size, true); }

QFont named(const QString& name, qreal size) {
    const int dash = name.indexOf(QLatin1Char('-'));
    const QString family = dash < 0 ? name : name.left(dash);
    const QString style = dash < 0 ? QString() : name.mid(dash + 1);
    return make(family.isEmpty() ? QStringLiteral("Helvetica") : family, size,
                style.contains(QLatin1String("Bold"), Qt::CaseInsensitive));
}

} // namespace PlatformFont
