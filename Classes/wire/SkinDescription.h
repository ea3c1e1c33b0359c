#pragma once
// The skin description the home screen is drawn from, as plain data: the
// terminal-wide settings of the root and one entry per form with its tiles
// and buttons. The screens build their skinned forms from it.
//
// Stored form, from the outside in: Base64 text of bytes enciphered with the
// byte cipher under the skin key; the deciphered bytes are the XML text in
// GB18030, of which everything after the first closing root tag is dropped.
// The restaurant server writes its demo skin with encipher(), the terminal
// reads with fromDeciphered() after NSServer's protected-file reader.

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

class SkinDescription {
public:
    struct Color {
        float red = 0, green = 0, blue = 0;
        bool operator==(const Color&) const = default;
    };
    struct Tile {
        bool hasImage = false, hasName = false, hasPrice = false, hasQuickSel = false;
        bool isShowBig = false;
        QRectF locationI, locationN, locationP, locationS;
        float sizeN = 0, sizeP = 0;
        std::optional<Color> colorN, colorP;
        QString quickSelSkinPath;
    };
    struct Button {
        QString skin, skinF, func;
        QString text;     // the caption as written; empty: none
        int textSize = 0; // already doubled
        std::optional<Color> textColor;
        QRectF rect;
    };
    struct Form {
        int number = 0;
        QString name; // "Form<number>"
        bool noState = false;
        bool scoll = false;
        QString skin;
        QString categoryId;
        QList<Tile> tiles; // read only for a form with a non-zero noState
        QList<Button> buttons;
    };

    // The text decoded and parsed into a document (even one without forms).
    bool parsed = false;
    QString mainForm;
    QString screenWidth;
    float screensaverTime = 0; // milliseconds, as written
    QString screensaverFunc;
    std::optional<QString> compId; // none without the element
    // In number order, each number once. Numbers may lie as far apart as
    // kMaxCount allows (Form1 and Form2147483647 are neighbours): whatever
    // walks the forms visits the ones that exist, never the numbers between.
    QList<Form> forms;

    // The skin key as cipher key bytes.
    static QByteArray keyBytes();
    // Deciphered bytes -> the description. Bytes that are no GB18030 text or
    // no document give an unparsed, empty description.
    static SkinDescription fromDeciphered(const QByteArray& bytes);
    // The stored form of an XML text (GB18030, enciphered, Base64).
    static QByteArray encipher(const QString& xml);

    // Every number a skin gives (coordinates, colours, sizes, times, counts)
    // is read here: the leading number of the text, 0 when there is none.
    // One beyond +-limit is no number any screen can use (a size that
    // overflows when doubled, a wait no timer holds): it reads as none, and
    // the caller treats it as missing, as an out-of-range rectangle.
    enum class Syntax { Decimal, Integer };
    static std::optional<double> number(const QString& text, double limit, Syntax syntax = Syntax::Decimal);
    static constexpr double kMaxCoordinate = 100000; // points
    static constexpr double kMaxColorValue = 1000;   // fractions, used as they stand
    static constexpr double kMaxFontSize = 1000;     // as written, before doubling
    static constexpr double kMaxIdleTime = 2147483647; // milliseconds: the longest a timer waits
    static constexpr double kMaxCount = 2147483647;    // FormCnt: the highest form number read

    // Value syntaxes. A rectangle is "left,top,right,bottom"; without three
    // commas, or with a coordinate out of range, it is empty.
    static QRectF rect(const QString& text);
    // "red,green,blue" fractions, used as they stand; fewer than three parts,
    // or a part out of range: none.
    static std::optional<Color> color(const QString& text);
    // A label or caption size: the number doubled; 0 (the platform's size)
    // when out of range.
    static float labelSize(const QString& text);
    static int captionSize(const QString& text);
};
