#include "PlatformFont.h"

#include <QApplication>
#include <QFontDatabase>
#include <QtGlobal>

// The font files, found when the program was configured (CMakeLists.txt).
#ifndef ORVEX_FONT_SANS
#define ORVEX_FONT_SANS "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#endif
#ifndef ORVEX_FONT_SANS_BOLD
#define ORVEX_FONT_SANS_BOLD "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
#endif
#ifndef ORVEX_FONT_CJK
#define ORVEX_FONT_CJK "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
#endif

namespace {

// The text of widgets that set no font of their own (what the window showed
// with the platform's default of 9 points at 96 dots per inch).
constexpr int kDefaultPixelSize = 12;

struct Faces {
    QString sans = QStringLiteral("DejaVu Sans");
    QString cjk = QStringLiteral("WenQuanYi Micro Hei");
    bool loaded = false; // every file gave its family
};

// Adds the file's faces to the application's fonts; the family of the one
// named `wanted` (a collection holds several), "" when the file failed.
QString load(const char* path, const QString& wanted) {
    const int id = QFontDatabase::addApplicationFont(QString::fromUtf8(path));
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qWarning("PlatformFont: cannot load the font file %s; its texts fall back on the machine's fonts", path);
        return {};
    }
    return families.contains(wanted) ? wanted : families.first();
}

const Faces& faces() {
    static Faces faces;
    static bool tried = false;
    // The font database needs the application; without one the names stand.
    if (tried || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return faces;
    tried = true;
    const QString sans = load(ORVEX_FONT_SANS, faces.sans);
    const QString bold = load(ORVEX_FONT_SANS_BOLD, faces.sans);
    const QString cjk = load(ORVEX_FONT_CJK, faces.cjk);
    if (!sans.isEmpty()) faces.sans = sans;
    if (!cjk.isEmpty()) faces.cjk = cjk;
    faces.loaded = !sans.isEmpty() && bold == faces.sans && !cjk.isEmpty();
    return faces;
}

QFont make(qreal size, bool bold) {
    QFont f;
    // Only the program's own families: a name the machine does not know
    // would let its font configuration choose a face.
    f.setFamilies(PlatformFont::families());
    f.setPixelSize(qMax(1, qRound(size)));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    // The hinting a font configuration gives the family it maps the name
    // to would move the letters by a pixel: the light hinting of a stock
    // configuration, whatever the machine's says.
    f.setHintingPreference(QFont::PreferVerticalHinting);
    return f;
}

} // namespace

namespace PlatformFont {

bool install() {
    const bool loaded = faces().loaded;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::setFont(make(kDefaultPixelSize, false));
    return loaded;
}

QStringList families() {
    const Faces& f = faces();
    return {f.sans, f.cjk};
}

QFont system(qreal size) { return make(size, false); }
QFont boldSystem(qreal size) { return make(size, true); }

QFont named(const QString& name, qreal size) {
    // "Family-Style": the style says the weight; the family is the program's.
    const int dash = name.indexOf(QLatin1Char('-'));
    const QString style = dash < 0 ? QString() : name.mid(dash + 1);
    return make(size, style.contains(QLatin1String("Bold"), Qt::CaseInsensitive));
}

} // namespace PlatformFont
