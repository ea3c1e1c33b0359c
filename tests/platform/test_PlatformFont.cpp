// The faces the screens draw with: whatever name a screen gives ("Helvetica",
// "Arial-BoldMT", "宋体"), the text is drawn with the program's own faces,
// loaded from its font files, in the weight the name says; Chinese takes the
// CJK face. The machine's font configuration has no say.

#include "LayoutCheck.h"
#include "PlatformFont.h"

#include <QApplication>
#include <QFontInfo>
#include <iostream>
#include <string>
#include <gtest/gtest.h>

namespace {

// The faces that draw `text`, in a fixed order, as one readable string.
std::string faces(const QFont& font, const QString& text) {
    QStringList f = layoutcheck::facesOf(font, text);
    f.sort();
    return f.join(QStringLiteral(", ")).toStdString();
}

TEST(PlatformFont, EveryNameDrawsWithTheProgramsOwnFaces) {
    ASSERT_TRUE(PlatformFont::install()) << "the font files the program was built with";
    const QStringList own = PlatformFont::families();
    EXPECT_EQ(own.join(QStringLiteral(", ")).toStdString(), "DejaVu Sans, WenQuanYi Micro Hei");
    std::cout << "[ faces    ] " << qPrintable(own.join(QStringLiteral(", "))) << std::endl;

    struct Case {
        const char* what;
        QFont font;
        bool bold;
    } const cases[] = {
        {"system", PlatformFont::system(17), false},
        {"bold system", PlatformFont::boldSystem(28), true},
        {"Helvetica", PlatformFont::named(QStringLiteral("Helvetica"), 17), false},
        {"Helvetica-Bold", PlatformFont::named(QStringLiteral("Helvetica-Bold"), 20), true},
        {"Arial-BoldMT", PlatformFont::named(QStringLiteral("Arial-BoldMT"), 20), true},
        {"TimesNewRomanPS-BoldMT", PlatformFont::named(QStringLiteral("TimesNewRomanPS-BoldMT"), 62), true},
        {"宋体", PlatformFont::named(QStringLiteral("宋体"), 17), false},
        {"the default of widgets that set none", QApplication::font(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QFontInfo info(c.font);
        EXPECT_EQ(info.family().toStdString(), own[0].toStdString());
        EXPECT_EQ(info.bold(), c.bold);
        EXPECT_EQ(faces(c.font, QStringLiteral("Braised Pork Belly 48")), own[0].toStdString());
        EXPECT_EQ(faces(c.font, QStringLiteral("红烧肉")), own[1].toStdString());
        EXPECT_EQ(faces(c.font, QStringLiteral("已点菜品 2")), own.join(QStringLiteral(", ")).toStdString());
    }
    EXPECT_EQ(PlatformFont::system(17).pixelSize(), 17);
    EXPECT_EQ(QApplication::font().pixelSize(), 12);
}

} // namespace
