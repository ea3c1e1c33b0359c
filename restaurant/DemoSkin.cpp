/*
 * Builds the demo skin in two parts that must agree: the XML describing six forms, and the
 * pictures those forms name. description() picks a Screen for the orientation and joins the forms,
 * which are written through a FormWriter. files() enciphers both descriptions and has DemoArt draw
 * the backgrounds and buttons. The two parts share no stored state; they agree because both take
 * their places from the same functions (screen, cards, pickerColumn, emblemCenter, emblemRadius),
 * so a change to one of these moves the drawing and the touch areas together.
 */
#include "DemoSkin.h"

#include "DemoArt.h"
#include "SkinDescription.h"

#include <QPointF>
#include <QRect>
#include <QStringList>

namespace DemoSkin {
namespace {

// The two screens' geometry.
struct Screen {
    // Decides more than the size: the name suffix, the tile arrangement and the column counts also
    // branch on it.
    bool landscape;
    int width, height;
    int header;    // title band height
    int footerTop; // where the footer band starts
};

// The footer band is what remains below footerTop: 1004 - 892 = 112 high in portrait, 748 - 648 =
// 100 in landscape.
Screen screen(bool landscape) {
    return landscape ? Screen{true, 1024, 748, 92, 648} : Screen{false, 768, 1004, 118, 892};
}

// Gold on the bands, dark red on paper, white on red buttons.
const char kGold[] = "0.96,0.82,0.5";
// Colours are red, green and blue as fractions of 1, in text that goes unchanged into a color
// attribute.
const char kInk[] = "0.45,0.1,0.06";
const char kWhite[] = "1,0.97,0.9";

// A caption in the tablet's language: the language text of `key`.
QString language(const char* key) { return QStringLiteral("/LANG %1]").arg(QLatin1String(key)); }

// Writes left, top, right, bottom, not width and height. The far edges are computed as left +
// width because QRect::right() is one less. The portrait picker column QRect(16, 134, 84, 742)
// becomes "16,134,100,876".
QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.left() + r.width()).arg(r.top() + r.height());
}

// Collects one form's XML. Elements are numbered from 1 in the order of the calls, so reordering
// calls renumbers them. Func and caption text are inserted as given, so they must already be valid
// inside XML.
class FormWriter {
public:
    // A form with a category gets both the noState attribute and a CategoryId element; one without
    // gets neither. The opening tag is written here and the closing one in xml().
    FormWriter(int number, const QString& background, bool scoll, const QString& category = QString())
        : m_number(number) {
        // With number 2 and a category this gives <Form2 noState="1">; without a category, just
        // <Form2>.
        m_xml = QStringLiteral("  <Form%1%2>\n").arg(number).arg(category.isEmpty() ? QString() : QStringLiteral(" noState=\"1\""));
        if (scoll) m_xml += QStringLiteral("    <Scoll/>\n");
        m_xml += QStringLiteral("    <Skin>%1</Skin>\n").arg(background);
        if (!category.isEmpty()) m_xml += QStringLiteral("    <CategoryId>%1</CategoryId>\n").arg(category);
    }
    // A button; an empty picture draws only its caption.
    void button(const QRect& r, const QString& func, const QString& text, const QString& picture = QString(),
                int size = 11, const char* color = kWhite) {
        ++m_buttons;
        QString b = QStringLiteral("    <Button%1>\n").arg(m_buttons);
        // Both names come from the one given: "btn_red" yields btn_red.png and btn_red_f.png, so a
        // picture needs its _F partner in files().
        if (!picture.isEmpty())
            b += QStringLiteral("      <Skin>%1.png</Skin>\n      <SkinF>%1_f.png</SkinF>\n").arg(picture);
        if (!func.isEmpty()) b += QStringLiteral("      <Func>%1</Func>\n").arg(func);
        // Colour and text are filled in by one arg() call, so a percent sign with a digit in the
        // colour could not be taken for the place of the text.
        if (!text.isEmpty())
            b += QStringLiteral("      <Text size=\"%1\" color=\"%2\">%3</Text>\n").arg(size).arg(QString::fromLatin1(color), text);
        b += QStringLiteral("      <Rect>%1</Rect>\n    </Button%2>\n").arg(rectText(r)).arg(m_buttons);
        m_buttonXml += b;
    }
    // Writes one dish place as separate elements sharing the number j, which ties picture, name,
    // price and badge together. An empty quick rectangle leaves out the badge element.
    void tile(const QRect& image, const QRect& name, const QRect& price, const QRect& quick, bool showBig) {
        ++m_tiles;
        const int j = m_tiles;
        m_xml += QStringLiteral("    <CaipImage%1 isShowBig=\"%2\" rect=\"%3\"/>\n").arg(j).arg(showBig ? "YES" : "NO", rectText(image));
        m_xml += QStringLiteral("    <CaipName%1 rect=\"%2\" size=\"12\" color=\"%3\"/>\n").arg(j).arg(rectText(name), QString::fromLatin1(kInk));
        m_xml += QStringLiteral("    <CaipPrice%1 rect=\"%2\" size=\"10\" color=\"0.72,0.2,0.1\"/>\n").arg(j).arg(rectText(price));
        if (!quick.isEmpty())
            m_xml += QStringLiteral("    <CaipQuickSel%1 skins=\"quick.png\" rect=\"%2\"/>\n").arg(j).arg(rectText(quick));
    }
    // Tiles come before buttons whatever the order of the calls, since the two are collected
    // apart. Nothing is changed here, so it can be called more than once.
    QString xml() const { return m_xml + m_buttonXml + QStringLiteral("  </Form%1>\n").arg(m_number); }

private:
    int m_number;
    int m_buttons = 0;
    int m_tiles = 0;
    QString m_xml;
    // Kept apart from m_xml so that xml() can put the buttons after the tiles.
    QString m_buttonXml;
};

// Goes into the background names in the forms and, upper-cased, into the stored names in files();
// the two must stay equal.
QString suffix(const Screen& s) { return s.landscape ? QStringLiteral("_l") : QStringLiteral("_p"); }

// The picker column of a form with the category grid, or none.
QRect pickerColumn(const Screen& s, bool withPicker) {
    // A default QRect is empty, which cards() tests to choose its left margin.
    if (!withPicker) return {};
    // As wide as the picker's band, with a little of the panel beside it.
    return QRect(16, s.header + 16, 84, s.footerTop - s.header - 32);
}

// Four cards of tiles in two rows and two columns beside the picker column.
QList<QRect> cards(const Screen& s, bool withPicker) {
    // Both tileForm() and files() call this with the same flag for a given background, so the
    // tiles land on the drawn cards. Sizes in portrait: without the picker (744 - 24 - 18) / 2 =
    // 351 wide, with it (744 - 116 - 18) / 2 = 305; both are 360 high.
    const QRect column = pickerColumn(s, withPicker);
    // right() is the last pixel inside the column, 16 + 84 - 1 = 99, so the cards start at 116, 16
    // pixels clear of the column's edge at 100.
    const int left = column.isEmpty() ? 24 : column.right() + 17;
    const int right = s.width - 24;
    const int top = s.header + 18, bottom = s.footerTop - 18, gap = 18;
    const int w = (right - left - gap) / 2, h = (bottom - top - gap) / 2;
    QList<QRect> out;
    // Row by row, which makes the tile numbers run left to right, then down.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) out << QRect(left + col * (w + gap), top + row * (h + gap), w, h);
    return out;
}

// A tile in its card: in portrait the picture above its name and price, in
// landscape beside them; the quick-select badge in the card's lower right.
void tileInCard(FormWriter& f, const Screen& s, const QRect& c, bool showBig, bool quick) {
    const int pad = 16, badge = 60;
    QRect image, name, price;
    if (!s.landscape) {
        const int iw = c.width() - 2 * pad;
        // The picture is 4:3 unless that would push the texts out of the card. The 84 is what they
        // take below it: gaps of 9 and 3 (bottom() is the last row inside) plus heights of 38 and
        // 34. For a 351 x 360 card, iw is 319 and ih is min(239, 244) = 239.
        const int ih = std::min(iw * 3 / 4, c.height() - 2 * pad - 84);
        image = QRect(c.left() + pad, c.top() + pad, iw, ih);
        name = QRect(c.left() + pad, image.bottom() + 10, iw, 38);
        // Narrowed by the badge and 8 more, because in portrait the price shares the card's lower
        // edge with the badge.
        price = QRect(c.left() + pad, name.bottom() + 4, iw - badge - 8, 34);
    } else {
        const int ih = c.height() - 2 * pad;
        // At most 11/20 of the card's width, to leave room for the texts beside it. For a 479 x
        // 251 card, ih is 219, 4:3 would give 292, and the cap makes it 263; the text column is
        // then 170 wide.
        const int iw = std::min(ih * 4 / 3, c.width() * 11 / 20);
        image = QRect(c.left() + pad, c.top() + pad, iw, ih);
        const int tx = image.right() + 14, tw = c.right() - pad - tx;
        name = QRect(tx, c.top() + pad + 8, tw, 72);
        price = QRect(tx, name.bottom() + 6, tw, 34);
    }
    // With no badge the rectangle stays empty, which makes tile() skip its element.
    const QRect q = quick ? QRect(c.right() - pad - badge, c.bottom() - pad - badge, badge, badge) : QRect();
    f.tile(image, name, price, q, showBig);
}

// The footer of a tile form: previous page, home, order list, next page.
void footer(FormWriter& f, const Screen& s) {
    // Centred in the footer band, then 4 lower: in portrait 892 + (112 - 64) / 2 + 4 = 920.
    const int h = 64, y = s.footerTop + (s.height - s.footerTop - h) / 2 + 4;
    const int w = s.landscape ? 200 : 160, gap = s.landscape ? 36 : 22;
    // Centres four buttons and three gaps: in portrait (768 - 640 - 66) / 2 = 31.
    const int left = (s.width - 4 * w - 3 * gap) / 2;
    const QStringList texts = {language("lastpage"), language("homehome"), language("homelist"),
                               language("nextpage")};
    const QStringList funcs = {QStringLiteral("PrevPage"), QStringLiteral("Open(Form1)"), QStringLiteral("CheckList"), QStringLiteral("NextPage")};
    // texts and funcs are matched by position, so they must keep the same order and length. Index
    // 2, the order list, is the gold one and takes dark text.
    for (int i = 0; i < 4; ++i)
        f.button(QRect(left + i * (w + gap), y, w, h), funcs[i], texts[i], i == 2 ? QStringLiteral("btn_gold") : QStringLiteral("btn_red"), 11, i == 2 ? kInk : kWhite);
}

// A button with neither function nor picture, so it is only a caption. The 120 left free on both
// sides keeps it centred.
void title(FormWriter& f, const Screen& s, const QString& text) {
    f.button(QRect(120, 8, s.width - 240, s.header - 24), QString(), text, QString(), s.landscape ? 16 : 18, kGold);
}

QString tileForm(const Screen& s, int number, const QString& titleText, const QString& category, bool scoll,
                 bool picker, bool showBig, bool quick) {
    // The "g" variant is the background drawn with the picker column, such as menug_p.png against
    // menu_p.png. Choosing it by the same flag as cards() keeps picture and tiles matched.
    FormWriter f(number, QStringLiteral("menu%1%2.png").arg(picker ? "g" : "").arg(suffix(s)), scoll, category);
    for (const QRect& c : cards(s, picker)) tileInCard(f, s, c, showBig, quick);
    title(f, s, titleText);
    if (picker) f.button(pickerColumn(s, true), QStringLiteral("CateGrid"), QString());
    footer(f, s);
    return f.xml();
}

// Where the home screen's emblem stands, and its radius.
QPointF emblemCenter(const Screen& s) {
    // The added 140 and 153 are the radii from emblemRadius(), so the emblem's top stays 40 or 36
    // below the header. Change both functions together.
    return s.landscape ? QPointF(280, s.header + 40 + 140) : QPointF(s.width / 2.0, s.header + 36 + 153);
}
double emblemRadius(const Screen& s) { return s.landscape ? 140 : 153; }

// Lays out the home form from the emblem. In portrait everything stacks below it; in landscape the
// special and the entries stand in a second column from x = 540.
QString homeForm(const Screen& s) {
    FormWriter f(1, QStringLiteral("home%1.png").arg(suffix(s)), true);
    title(f, s, language("homewelcome"));
    const QPointF emblem = emblemCenter(s);
    const double r = emblemRadius(s);
    // The big start button under the emblem.
    const int bw = 360, bh = 84;
    f.button(QRect(int(emblem.x()) - bw / 2, int(emblem.y() + r) + 24, bw, bh), QStringLiteral("Run"),
             language("begin"), QStringLiteral("btn_red"), 16);
    // Today's special: its name and price from the menu; the name opens its detail.
    const int sx = s.landscape ? 540 : (s.width - 420) / 2, sw = s.landscape ? 460 : 420;
    // In portrait this is below the start button: 460 + 24 + 84 + 20 = 588. In landscape it is
    // 120, near the top of the right column.
    int y = s.landscape ? s.header + 28 : int(emblem.y() + r) + 24 + bh + 20;
    f.button(QRect(sx, y, sw, 30), QString(), language("homespecial"), QString(), 10, "0.6,0.42,0.18");
    f.button(QRect(sx, y + 30, sw, 44), QStringLiteral("RunF(102,false)"), QStringLiteral("/CAIPNAME 102]"), QString(), 15, kInk);
    f.button(QRect(sx, y + 74, sw, 32), QString(), QStringLiteral("/CAIPPRICE 102]"), QString(), 11, "0.72,0.2,0.1");
    // The special's three lines end at y + 106; the rest is a 16 pixel gap before the entries.
    y += 122;
    // The entries: categories and forms (gold), then the services (red).
    const QList<QPair<QString, QString>> entries = {
        {QStringLiteral("Open(Form2)"), QStringLiteral("招牌菜")}, {QStringLiteral("Open(Form3)"), QStringLiteral("海鲜")},
        {QStringLiteral("Open(Form4)"), QStringLiteral("凉菜")}, {QStringLiteral("Open(Form5)"), QStringLiteral("汤羹")},
        {QStringLiteral("Run(3010)"), QStringLiteral("面点")},
        {QStringLiteral("Open(Form6)"), language("homequick")},
        {QStringLiteral("CaipSearch"), language("homesearch")},
        {QStringLiteral("CheckList"), language("homelist")},
        {s.landscape ? QStringLiteral("Movie(272,150,752,510,welcome.avi)") : QStringLiteral("Movie(144,260,624,620,welcome.avi)"),
         language("homemovie")},
        {QStringLiteral("NextPage"), language("nextpage")}};
    // The ten entries make five rows of two in landscape, ending at 242 + 5 * 60 + 4 * 12 = 590,
    // and two rows of five in portrait, ending at 848. Both end above the footer; another row
    // would have to be checked against footerTop.
    const int cols = s.landscape ? 2 : 5;
    const int gap = s.landscape ? 20 : 12, h = 60, rowGap = s.landscape ? 12 : 18;
    const int w = s.landscape ? (sw - gap) / 2 : 132;
    const int left = s.landscape ? sx : (s.width - 5 * w - 4 * gap) / 2;
    for (int i = 0; i < entries.size(); ++i) {
        // Colour goes by position: the first five entries are gold, so an entry inserted among
        // them shifts the boundary.
        const bool gold = i < 5;
        f.button(QRect(left + (i % cols) * (w + gap), y + (i / cols) * (h + rowGap), w, h), entries[i].first,
                 entries[i].second, gold ? QStringLiteral("btn_gold") : QStringLiteral("btn_red"), 11, gold ? kInk : kWhite);
    }
    // The settings entry, small, in the footer's corner.
    const int fh = 52, fy = s.footerTop + (s.height - s.footerTop - fh) / 2 + 4;
    f.button(QRect(s.width - 140, fy, 120, fh), QStringLiteral("Set"), language("set"),
             QStringLiteral("btn_dark"), 10, kGold);
    // Starts at 20 and ends at width - 160, 20 short of the settings button.
    f.button(QRect(20, fy, s.width - 180, fh), QString(), language("homehint"), QString(), 10, kGold);
    return f.xml();
}

// The one panel of a plain form's background.
QRect plainPanel(const Screen& s) {
    // Used when the plain background is drawn. quickForm() places its buttons by its own numbers,
    // so check that they still fit inside after a change to either.
    return QRect(32, s.header + 28, s.width - 64, s.footerTop - s.header - 56);
}

// Has no category and no tiles; its dishes are ordinary buttons whose functions and captions carry
// the dish numbers.
QString quickForm(const Screen& s) {
    FormWriter f(6, QStringLiteral("plain%1.png").arg(suffix(s)), false);
    title(f, s, language("homequick"));
    // One dish button per kind: a plain dish, a set, a dish needing a
    // cooking method, a sold-out dish; then one that opens the detail.
    const QList<QPair<QString, QString>> dishes = {
        {QStringLiteral("RunF(101)"), QStringLiteral("/CAIPNAME 101]")},
        {QStringLiteral("RunF(801)"), QStringLiteral("/CAIPNAME 801]")},
        {QStringLiteral("RunF(201)"), QStringLiteral("/CAIPNAME 201]")},
        {QStringLiteral("RunF(702)"), QStringLiteral("/CAIPNAME 702]")},
        {QStringLiteral("RunF(502,true)"), QStringLiteral("/CAIPNAME 502]")},
        {QStringLiteral("RunF(903,false)"), QStringLiteral("/CAIPNAME 903]")},
    };
    const int cols = s.landscape ? 3 : 2;
    const int w = s.landscape ? 280 : 300, h = 96, gapX = 36, gapY = 30;
    const int left = (s.width - cols * w - (cols - 1) * gapX) / 2;
    const int top = s.header + (s.landscape ? 60 : 90);
    for (int i = 0; i < dishes.size(); ++i)
        f.button(QRect(left + (i % cols) * (w + gapX), top + (i / cols) * (h + gapY), w, h), dishes[i].first,
                 dishes[i].second, QStringLiteral("btn_gold"), 13, kInk);
    // Rounds up so that a partly filled last row still counts: six dishes give (6 + 2) / 3 = 2
    // rows in landscape and (6 + 1) / 2 = 3 in portrait. The hint is placed below them.
    const int rows = (static_cast<int>(dishes.size()) + cols - 1) / cols;
    f.button(QRect((s.width - 520) / 2, top + rows * (h + gapY) + 10, 520, 40), QString(),
             language("homequickhint"), QString(), 10, kInk);
    const int fy = s.footerTop + (s.height - s.footerTop - 64) / 2 + 4;
    f.button(QRect(s.width / 2 - 230, fy, 200, 64), QStringLiteral("Open(Form1)"), language("homehome"),
             QStringLiteral("btn_red"), 11);
    f.button(QRect(s.width / 2 + 30, fy, 200, 64), QStringLiteral("CheckList"), language("homelist"),
             QStringLiteral("btn_gold"), 11, kInk);
    return f.xml();
}

} // namespace

// Both orientations must use the same form numbers, since functions such as Open(Form2) refer to
// them.
QString description(bool landscape, const QString& companyNumber) {
    const Screen s = screen(landscape);
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<OrvexPadDlg>\n");
    xml += QStringLiteral("  <MainForm>Form1</MainForm>\n");
    // Only the portrait description carries these settings, so companyNumber has no effect on the
    // landscape text.
    if (!landscape) {
        xml += QStringLiteral("  <ScreenWidth>%1</ScreenWidth>\n").arg(s.width);
        xml += QStringLiteral("  <CompID>%1</CompID>\n").arg(companyNumber);
        xml += QStringLiteral("  <Screensavers>\n    <Time>180000</Time>\n    <Func>movie(welcome.avi)</Func>\n  </Screensavers>\n");
    }
    // Must equal the number of forms appended below, which are numbered 1 to 6 without a gap.
    xml += QStringLiteral("  <FormCnt>6</FormCnt>\n");
    xml += homeForm(s);
    // The flags are, in order, scoll, picker, showBig and quick. Form 3 turns off all four, so its
    // tiles have no badge.
    xml += tileForm(s, 2, QStringLiteral("招牌菜"), QStringLiteral("1010"), true, false, true, true);
    xml += tileForm(s, 3, QStringLiteral("海鲜 · 轻触加入或取消"), QStringLiteral("1020"), false, false, false, false);
    xml += tileForm(s, 4, QStringLiteral("凉菜"), QStringLiteral("20"), true, true, true, true);
    xml += tileForm(s, 5, QStringLiteral("汤羹"), QStringLiteral("40"), true, true, false, true);
    xml += quickForm(s);
    xml += QStringLiteral("</OrvexPadDlg>\n");
    return xml;
}

// The list must hold a picture for each name the forms use. The forms write the names in lower
// case and the entries here are in upper case, so rename both sides together.
QList<QPair<QString, QByteArray>> files(const QString& companyNumber) {
    QList<QPair<QString, QByteArray>> out;
    out << qMakePair(QStringLiteral("INTERFACE.XML"), SkinDescription::encipher(description(false, companyNumber)));
    out << qMakePair(QStringLiteral("INTERFACE2.XML"), SkinDescription::encipher(description(true, companyNumber)));
    for (bool landscape : {false, true}) {
        const Screen s = screen(landscape);
        const QString sfx = suffix(s).toUpper();
        out << qMakePair(QStringLiteral("HOME%1.PNG").arg(sfx),
                         DemoArt::skinBackground(s.width, s.height, s.header, s.footerTop, {}, QRect(), emblemCenter(s),
                                                 emblemRadius(s)));
        out << qMakePair(QStringLiteral("PLAIN%1.PNG").arg(sfx),
                         DemoArt::skinBackground(s.width, s.height, s.header, s.footerTop, {plainPanel(s)}, QRect()));
        // The picker flag here has to match the name: false for MENU, true for MENUG, as in
        // tileForm().
        out << qMakePair(QStringLiteral("MENU%1.PNG").arg(sfx),
                         DemoArt::skinBackground(s.width, s.height, s.header, s.footerTop, cards(s, false), QRect()));
        out << qMakePair(QStringLiteral("MENUG%1.PNG").arg(sfx),
                         DemoArt::skinBackground(s.width, s.height, s.header, s.footerTop, cards(s, true),
                                                 pickerColumn(s, true)));
    }
    // These three cover the picture names passed to button(); a new one needs an entry here. The
    // loop below stores a plain and an _F picture for each.
    const QList<QPair<QString, QColor>> buttons = {{QStringLiteral("BTN_RED"), QColor(176, 40, 28)},
                                                   {QStringLiteral("BTN_GOLD"), QColor(236, 196, 110)},
                                                   {QStringLiteral("BTN_DARK"), QColor(72, 30, 22)}};
    for (const auto& b : buttons) {
        out << qMakePair(b.first + QStringLiteral(".PNG"), DemoArt::skinButton(240, 80, b.second, false));
        out << qMakePair(b.first + QStringLiteral("_F.PNG"), DemoArt::skinButton(240, 80, b.second, true));
    }
    out << qMakePair(QStringLiteral("QUICK.PNG"), DemoArt::quickSelectPicture(96));
    return out;
}

} // namespace DemoSkin
