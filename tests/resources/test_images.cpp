// The pictures among the resources: each one the screens name opens at the
// size they lay it out at, in the format its name says; and a contact sheet
// of all of them for a look.

#include "NSServer.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

struct Picture {
    QString name;
    int width, height;
};

// The demo menu's ids and the numbers after its demo marker.
struct DemoDish {
    int id, marker;
};
const DemoDish kDemo[] = {{4001, 1}, {4002, 2}, {4003, 3},  {4004, 4},   {4005, 5}, {4006, 6}, {4007, 7}, {4008, 8},
                          {4009, 9}, {4010, 10}, {4011, 11}, {9001, 2}, {9002, 3}, {9003, 4}, {9004, 5}};

QList<Picture> expectedPictures() {
    QList<Picture> list = {
        // Selection dialog: entry marks by table state, backgrounds with and
        // without the write key; keypad background; pressed keys; separator.
        {QStringLiteral("1-18.png"), 80, 47},   {QStringLiteral("1-19.png"), 80, 47},
        {QStringLiteral("1-20.png"), 80, 47},   {QStringLiteral("2-13.png"), 508, 363},
        {QStringLiteral("2-14.png"), 508, 363}, {QStringLiteral("2-6.png"), 315, 463},
        {QStringLiteral("2-7.png"), 77, 58},    {QStringLiteral("2-8.png"), 77, 58},
        {QStringLiteral("2-100.png"), 300, 1},
        // Default welcome screen: toolbar, buttons, backgrounds.
        {QStringLiteral("2-2.png"), 1024, 64},  {QStringLiteral("2-16.png"), 120, 44},
        {QStringLiteral("1-0.jpg"), 1024, 748}, {QStringLiteral("1-1.jpg"), 768, 1004},
        // Menu browsing screen.
        {QStringLiteral("2-52.png"), 1024, 748}, {QStringLiteral("2-26.png"), 768, 1004},
        {QStringLiteral("2-5.png"), 100, 42},    {QStringLiteral("2-17.png"), 96, 42},
        {QStringLiteral("2-32.png"), 92, 42},    {QStringLiteral("2-33.png"), 92, 42},
        {QStringLiteral("2-51.png"), 112, 56},   {QStringLiteral("2-45.png"), 150, 45},
        {QStringLiteral("2-61.png"), 150, 45},   {QStringLiteral("2-62.png"), 120, 52},
        {QStringLiteral("2-60.png"), 120, 52},   {QStringLiteral("2-86.png"), 80, 28},
        {QStringLiteral("2-87.png"), 57, 28},    {QStringLiteral("2-29.png"), 80, 28},
        {QStringLiteral("1-46.png"), 28, 18},    {QStringLiteral("2-88.png"), 72, 27},
        {QStringLiteral("2-89.png"), 75, 45},
        // The home screen's category picker: a row, the band.
        {QStringLiteral("unSelectorRect.png"), 55, 112}, {QStringLiteral("selectorRect.png"), 70, 112},
        // Missing pictures: lists and tiles, detail view.
        {QStringLiteral("nopic1.bmp"), 240, 180}, {QStringLiteral("nopic2.bmp"), 640, 480},
        // Order list: backgrounds, stripes, buttons, tick, serving types, row buttons.
        // Set-meal panel and set component list.
        {QStringLiteral("2-63.png"), 110, 50},   {QStringLiteral("2-72.png"), 560, 35},
        {QStringLiteral("2-84.png"), 53, 28},    {QStringLiteral("2-85.png"), 53, 28},
        {QStringLiteral("2-59.png"), 949, 163},  {QStringLiteral("2-38.png"), 736, 284},
        {QStringLiteral("2-53.png"), 1024, 748}, {QStringLiteral("2-4.png"), 768, 1004},
        {QStringLiteral("2-54.png"), 942, 37},   {QStringLiteral("2-55.png"), 942, 37},
        {QStringLiteral("2-27.png"), 729, 37},   {QStringLiteral("2-28.png"), 729, 37},
        {QStringLiteral("2-37.png"), 120, 40},
        {QStringLiteral("1-24.png"), 24, 23},
        {QStringLiteral("1-21.png"), 24, 24},    {QStringLiteral("1-22.png"), 24, 24},
        {QStringLiteral("1-23.png"), 24, 24},    {QStringLiteral("F2_stLev3.png"), 24, 24},
        {QStringLiteral("2-75.png"), 24, 24},    {QStringLiteral("1-43.png"), 51, 29},
        {QStringLiteral("2-144.png"), 28, 28},
        // Quick-order dialog: unit and method buttons, their check mark.
        {QStringLiteral("2-82.png"), 105, 50},   {QStringLiteral("2-83.png"), 21, 18},
        // Dish detail backgrounds.
        {QStringLiteral("2-57.png"), 1024, 748}, {QStringLiteral("2-39.png"), 768, 1004},
        // The detail's option form.
        {QStringLiteral("2-58.png"), 973, 314},  {QStringLiteral("2-40.png"), 719, 237},
        {QStringLiteral("2-48.png"), 105, 37},   {QStringLiteral("2-49.png"), 138, 34},
        {QStringLiteral("2-31.png"), 49, 43},    {QStringLiteral("1-31.png"), 120, 35},
        {QStringLiteral("1-35.png"), 104, 44},   {QStringLiteral("1-36.png"), 104, 44},
    };
    for (const DemoDish& d : kDemo) {
        list.append({QString::asprintf("0%i.bmp", d.id), 640, 480});
        list.append({QString::asprintf("0%it.bmp", d.id), 240, 180});
        list.append({QString::asprintf("t%it.bmp", d.marker + 1), 240, 180});
    }
    return list;
}

QStringList resourceImages() {
    QStringList names = QDir(QStringLiteral(":/")).entryList(
        {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.bmp")}, QDir::Files, QDir::Name);
    return names;
}

} // namespace

TEST(ResourceImages, OpenAtTheSizesTheScreensUse) {
    for (const Picture& p : expectedPictures()) {
        const QString path = NSServer::resourcePath(p.name);
        QImageReader reader(path);
        // Checked by content: a .bmp must really be one for every reader.
        const QByteArray wanted = QFileInfo(p.name).suffix().toLower().replace("jpg", "jpeg").toLatin1();
        EXPECT_EQ(reader.format(), wanted) << qPrintable(p.name);
        const QImage img = reader.read();
        ASSERT_FALSE(img.isNull()) << qPrintable(p.name + QStringLiteral(": ") + reader.errorString());
        EXPECT_EQ(img.size(), QSize(p.width, p.height)) << qPrintable(p.name);
    }
}

// A new skin folder gets "%i.jpg" from 1 up to the first missing number, so
// a gap would leave the pictures after it behind.
TEST(ResourceImages, NumberedPicturesRunFromOneWithoutGaps) {
    static const QRegularExpression numbered(QStringLiteral("^(\\d+)\\.jpg$"));
    QList<int> numbers;
    for (const QString& name : resourceImages()) {
        const auto m = numbered.match(name);
        if (m.hasMatch()) numbers << m.captured(1).toInt();
    }
    std::sort(numbers.begin(), numbers.end());
    ASSERT_FALSE(numbers.isEmpty());
    for (qsizetype i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], i + 1);
    EXPECT_LE(numbers.size(), 99);
    for (int n : numbers) {
        const QImage img(NSServer::resourcePath(QString::asprintf("%i.jpg", n)));
        EXPECT_FALSE(img.isNull()) << n;
    }
}

// The keys' faces are drawn into the backgrounds; they must lie under the
// fixed touch areas of the keypad and the selection dialog.
TEST(ResourceImages, KeyFacesLieUnderTheTouchAreas) {
    auto differs = [](const QImage& img, const QRectF& key, const char* what) {
        const QPoint inside(int(key.left() + 6), int(key.center().y()));
        const QPoint gap(int(key.left() - 3), int(key.center().y()));
        EXPECT_NE(img.pixel(inside), img.pixel(gap)) << what << " at " << key.x() << "," << key.y();
    };
    const QImage pad(NSServer::resourcePath(QStringLiteral("2-6.png")));
    ASSERT_FALSE(pad.isNull());
    for (qreal y : {103.0, 173.0, 241.0, 308.0})
        for (qreal x : {28.0, 116.0, 204.0}) differs(pad, QRectF(x, y, 77, 58), "digit key");
    // The sign key works only for some entries: the keypad draws its face then.
    const QRectF sign(10, 376, 77, 58);
    EXPECT_EQ(pad.pixel(QPoint(int(sign.left() + 6), int(sign.center().y()))),
              pad.pixel(QPoint(int(sign.left() - 3), int(sign.center().y()))))
        << "no sign key in the background";
    differs(pad, QRectF(97, 374, 77, 58), "cancel key");
    differs(pad, QRectF(203, 374, 77, 58), "OK key");
    differs(pad, QRectF(204, 46, 77, 45), "backspace key");

    for (const char* name : {"2-13.png", "2-14.png"}) {
        const QImage dlg(NSServer::resourcePath(QString::fromLatin1(name)));
        ASSERT_FALSE(dlg.isNull());
        for (int k = 0; k < 20; ++k) differs(dlg, QRectF(29 + 91.5 * (k % 5), 85 + 55 * (k / 5), 80, 47), "entry place");
        for (qreal x : {174.0, 254.0, 335.0, 415.0}) differs(dlg, QRectF(x, 302, 59, 44), "bottom key");
    }
    const QImage withWrite(NSServer::resourcePath(QStringLiteral("2-13.png")));
    const QImage withoutWrite(NSServer::resourcePath(QStringLiteral("2-14.png")));
    EXPECT_NE(withWrite.pixel(100, 324), withoutWrite.pixel(100, 324)) << "the write key is only on 2-13.png";
}

// Every picture among the resources on one sheet, saved in the build folder.
TEST(ResourceImages, ContactSheet) {
    const QStringList names = resourceImages();
    ASSERT_FALSE(names.isEmpty());
    const int cellW = 220, cellH = 200, cols = 7;
    const int rows = int((names.size() + cols - 1) / cols);
    QImage sheet(cols * cellW, rows * cellH, QImage::Format_RGB32);
    sheet.fill(QColor(0x88, 0x88, 0x88));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont f = p.font();
    f.setPixelSize(12);
    p.setFont(f);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QImage img(NSServer::resourcePath(names[i]));
        EXPECT_FALSE(img.isNull()) << qPrintable(names[i]);
        const QRect cell(int(i % cols) * cellW, int(i / cols) * cellH, cellW, cellH);
        const QRect box = cell.adjusted(8, 8, -8, -30);
        const QSize fit = img.size().scaled(box.size().boundedTo(img.size().expandedTo(QSize(1, 1)) * 4), Qt::KeepAspectRatio)
                              .boundedTo(box.size());
        const QRect target(box.center().x() - fit.width() / 2, box.center().y() - fit.height() / 2, fit.width(),
                           fit.height());
        p.drawImage(target, img);
        p.setPen(Qt::white);
        p.drawText(cell.adjusted(4, cellH - 28, -4, 0), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("%1  %2×%3").arg(names[i]).arg(img.width()).arg(img.height()));
    }
    p.end();
    const QString out = testutil::screenshotDir() + QStringLiteral("/resources_contact_sheet.png");
    EXPECT_TRUE(sheet.save(out)) << qPrintable(out);
}
