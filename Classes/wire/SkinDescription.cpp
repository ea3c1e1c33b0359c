/*
 * Reads a terminal skin from its deciphered bytes into plain values and builds the stored form
 * from XML text. fromDeciphered() decodes the bytes, cuts what trails the root, makes the declared
 * encoding match and parses; it then takes the root settings and hands each accepted form element
 * to readForm(), which gathers tiles and buttons. A step that fails before the tree exists returns
 * the description with parsed still false. Later trouble, such as a missing element or a number
 * out of range, only leaves that one value empty, zero or none.
 */
#include "SkinDescription.h"

#include "NSEncDec.h"
#include "TextUtil.h"
#include "XMLDocument.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cmath>
#include <QStringList>

namespace {

const char kRootClose[] = "</OrvexPadDlg>";

// The number of an element named "Form<n>" exactly as "Form%i" writes it,
// or 0.
int formNumber(const QString& name) {
    // Ten digits at most follow "Form", so the sum below cannot overflow a long long.
    // "Form2147483648" passes this length check and is turned down by the last line.
    if (!name.startsWith(QLatin1String("Form")) || name.size() < 5 || name.size() > 14) return 0;
    const QStringView digits = QStringView(name).mid(4);
    if (digits.front() == u'0') return 0;
    long long n = 0;
    for (QChar c : digits) {
        // Other root elements may share the prefix: "FormCnt" ends here at its "C" and counts as
        // no form.
        if (c < u'0' || c > u'9') return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    return n <= 0x7fffffff ? int(n) : 0;
}

std::optional<SkinDescription::Color> colorAttr(const xmlNode* node) {
    if (!Xml::hasAttr(node, "color")) return std::nullopt;
    return SkinDescription::color(Xml::attr(node, "color"));
}

SkinDescription::Form readForm(const xmlNode* e, int number) {
    SkinDescription::Form f;
    f.number = number;
    f.name = QStringLiteral("Form%1").arg(number);
    f.noState = TextUtil::intValue(Xml::attr(e, "noState")) != 0;
    f.scoll = Xml::child(e, "Scoll") != nullptr;
    f.skin = Xml::childText(e, "Skin");
    if (f.noState) {
        f.categoryId = Xml::childText(e, "CategoryId");
        // Tiles are numbered from 1 without gaps. One of the four parts is enough to make a tile,
        // and the first number with none ends the list: with CaipName1 and CaipName3 alone, only
        // the first is read.
        for (int j = 1;; ++j) {
            const QByteArray n = QByteArray::number(j);
            const xmlNode* image = Xml::child(e, ("CaipImage" + n).constData());
            const xmlNode* name = Xml::child(e, ("CaipName" + n).constData());
            const xmlNode* price = Xml::child(e, ("CaipPrice" + n).constData());
            const xmlNode* quick = Xml::child(e, ("CaipQuickSel" + n).constData());
            if (!image && !name && !price && !quick) break;
            SkinDescription::Tile t;
            if (image) {
                t.hasImage = true;
                t.isShowBig = TextUtil::boolValue(Xml::attr(image, "isShowBig"));
                t.locationI = SkinDescription::rect(Xml::attr(image, "rect"));
            }
            if (name) {
                t.hasName = true;
                t.locationN = SkinDescription::rect(Xml::attr(name, "rect"));
                t.sizeN = SkinDescription::labelSize(Xml::attr(name, "size"));
                t.colorN = colorAttr(name);
            }
            if (price) {
                t.hasPrice = true;
                t.locationP = SkinDescription::rect(Xml::attr(price, "rect"));
                t.sizeP = SkinDescription::labelSize(Xml::attr(price, "size"));
                t.colorP = colorAttr(price);
            }
            if (quick) {
                t.hasQuickSel = true;
                t.quickSelSkinPath = Xml::attr(quick, "skins");
                t.locationS = SkinDescription::rect(Xml::attr(quick, "rect"));
            }
            f.tiles << t;
        }
    }
    // Buttons follow the same rule, so a Button3 without a Button2 is not reached.
    for (int k = 1;; ++k) {
        const xmlNode* b = Xml::child(e, ("Button" + QByteArray::number(k)).constData());
        if (!b) break;
        SkinDescription::Button button;
        button.skin = Xml::childText(b, "Skin");
        button.skinF = Xml::childText(b, "SkinF");
        button.func = Xml::childText(b, "Func");
        if (const xmlNode* t = Xml::child(b, "Text")) {
            button.text = Xml::text(t);
            button.textSize = SkinDescription::captionSize(Xml::attr(t, "size"));
            button.textColor = colorAttr(t);
        }
        button.rect = SkinDescription::rect(Xml::childText(b, "Rect"));
        f.buttons << button;
    }
    return f;
}

} // namespace

QByteArray SkinDescription::keyBytes() { return QByteArray(NSEncDec::kPageKey); }

std::optional<double> SkinDescription::number(const QString& text, double limit, Syntax syntax) {
    // Integers are taken whole (saturated at the long long range, beyond any
    // limit), decimals as doubles, so nothing overflows before the check.
    const double v = syntax == Syntax::Integer ? double(TextUtil::longLongValue(text)) : TextUtil::doubleValue(text);
    // The limit itself passes. Text without a number reads as 0 and passes too, so none means out
    // of range and nothing else.
    if (!std::isfinite(v) || std::fabs(v) > limit) return std::nullopt;
    return v;
}

// Turns edges into a position and a size: "10,20,110,70" becomes x 10, y 20, width 100, height 50.
// Empty parts survive the split and read as 0, so "10,,110,70" has its top at 0.
QRectF SkinDescription::rect(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 4) return QRectF();
    // The fourth number is the whole rest, commas included.
    const QString texts[4] = {parts[0], parts[1], parts[2], parts.mid(3).join(QLatin1Char(','))};
    float edge[4];
    for (int i = 0; i < 4; ++i) {
        // A coordinate no screen can hold would make the widget geometry
        // overflow: such a rectangle is empty, as a missing one.
        const auto v = number(texts[i], kMaxCoordinate);
        if (!v) return QRectF();
        edge[i] = float(*v);
    }
    return QRectF(edge[0], edge[1], edge[2] - edge[0], edge[3] - edge[1]);
}

// Parts after the third are ignored, and an empty part counts as 0.
std::optional<SkinDescription::Color> SkinDescription::color(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 3) return std::nullopt;
    float rgb[3];
    for (int i = 0; i < 3; ++i) {
        const auto v = number(parts[i], kMaxColorValue);
        if (!v) return std::nullopt;
        rgb[i] = float(*v);
    }
    return Color{rgb[0], rgb[1], rgb[2]};
}

float SkinDescription::labelSize(const QString& text) { return float(number(text, kMaxFontSize).value_or(0) * 2); }

// The fraction is dropped before doubling, unlike in labelSize(): "12.5" gives 24 here and 25
// there.
int SkinDescription::captionSize(const QString& text) {
    return int(number(text, kMaxFontSize, Syntax::Integer).value_or(0)) * 2;
}

SkinDescription SkinDescription::fromDeciphered(const QByteArray& bytes) {
    SkinDescription d;
    QStringDecoder gb18030("GB18030");
    // The decoder is invalid when Qt has no GB18030 converter at hand.
    if (!gb18030.isValid() || bytes.isEmpty()) return d;
    QString text = gb18030.decode(bytes);
    if (gb18030.hasError()) return d;
    const qsizetype end = text.indexOf(QLatin1String(kRootClose));
    // Bytes after the root would make the document malformed. sizeof counts the closing zero,
    // hence the minus one: the tag has 14 characters, so one found at 100 cuts the text at 114.
    if (end >= 0) text.truncate(end + qsizetype(sizeof kRootClose) - 1);
    // The text is handed over as UTF-8, whatever its declaration said.
    static const QRegularExpression declaredEncoding(
        QStringLiteral("^(\\s*<\\?xml[^>]*?\\sencoding\\s*=\\s*)([\"'])[^\"']*\\2"));
    // Needed because XMLDocument() goes by the declared name: left at GB18030, it would read these
    // UTF-8 bytes as the wrong characters. The pattern is anchored at the start, so the same words
    // further in stay as they are.
    text.replace(declaredEncoding, QStringLiteral("\\1\"UTF-8\""));
    // The node pointers below belong to this document, which must outlive the last readForm()
    // call; the description itself holds only copied text.
    const Xml::Doc doc = XMLDocument(text.toUtf8());
    const xmlNode* root = Xml::root(doc);
    if (!root) return d;
    d.parsed = true;
    d.mainForm = Xml::childText(root, "MainForm");
    d.screenWidth = Xml::childText(root, "ScreenWidth");
    if (const xmlNode* saver = Xml::child(root, "Screensavers")) {
        // A wait no timer can hold is none: no idle movie.
        d.screensaverTime = float(number(Xml::childText(saver, "Time"), kMaxIdleTime).value_or(0));
        d.screensaverFunc = Xml::childText(saver, "Func");
    }
    // An element that is present but empty gives an empty text, which differs from none.
    if (const xmlNode* comp = Xml::child(root, "CompID")) d.compId = Xml::text(comp);
    const int formCnt = int(number(Xml::childText(root, "FormCnt"), kMaxCount, Syntax::Integer).value_or(0));
    // Only the form elements that exist are visited, in number order; the
    // first of a name counts.
    QMap<int, const xmlNode*> byNumber;
    for (const xmlNode* e : Xml::children(root)) {
        const int n = formNumber(Xml::name(e));
        // FormCnt bounds the form numbers and is no count of elements: with 3, Form1 and Form3 are
        // read and Form7 is not. A missing one reads as 0, which leaves no forms.
        if (n >= 1 && n <= formCnt && !byNumber.contains(n)) byNumber.insert(n, e);
    }
    for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it) d.forms << readForm(it.value(), it.key());
    return d;
}

QByteArray SkinDescription::encipher(const QString& xml) {
    QStringEncoder gb18030("GB18030");
    const QByteArray text = gb18030.encode(xml);
    // Decrypt() is the enciphering step here. The order is fixed by the reading side, which undoes
    // Base64 first, then the cipher, then GB18030.
    return NSEncDec::encodeBase64(NSEncDec().Decrypt(text, keyBytes()));
}
