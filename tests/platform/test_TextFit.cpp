// The fitting rule for texts in fixed frames, the label and button that draw
// by it, and the layout check the screen tests run over their views.

#include "FitButton.h"
#include "FitLabel.h"
#include "ImageButton.h"
#include "ImageView.h"
#include "LayoutCheck.h"
#include "PlatformFont.h"
#include "TextFit.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// One character, U+2026, and not three full stops; the endsWith() checks depend on it.
const QChar kEllipsis(0x2026);

// Reduces a fitted result to its texts, so that line breaks can be compared without positions that
// vary with the font.
QStringList linesOf(const TextFit::Fitted& f) {
    QStringList out;
    for (const TextFit::Line& l : f.lines) out << l.text;
    return out;
}

TEST(TextFit, ATextKeepsItsSizeShrinksOrIsCut) {
    const QFont font = PlatformFont::system(20);
    const QFontMetrics fm(font);
    const QString word = QStringLiteral("Braised Pork Belly");
    // Widths are derived from the measured text, not written as numbers, so the cases hold
    // whatever the font's real advance is.
    const int natural = fm.horizontalAdvance(word);
    struct Case {
        const char* what;
        // The two flags are separate because shrinking comes first: a text can be smaller and
        // whole, but a cut one must also have reached the least size. At nine tenths of the width,
        // about 18 of the 20 pixels are enough; at half the width even the least size is too wide.
        int width;
        bool smaller, cut;
    } const cases[] = {
        {"room to spare", natural + 2 * TextFit::kInset + 10, false, false},
        {"a little too wide: smaller", natural * 9 / 10 + 2 * TextFit::kInset, true, false},
        {"far too wide: cut at the least size", natural / 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect frame(0, 0, c.width, 30);
        const TextFit::Fitted f = TextFit::fit(word, font, frame, Qt::AlignLeft | Qt::AlignVCenter);
        ASSERT_EQ(f.lines.size(), 1);
        EXPECT_EQ(f.font.pixelSize() < 20, c.smaller);
        EXPECT_EQ(f.cut, c.cut);
        EXPECT_EQ(f.lines[0].text.endsWith(kEllipsis), c.cut);
        if (c.cut) {
            // An ellipsis at a larger size would mean that letters were dropped while shrinking
            // could still have saved some.
            EXPECT_EQ(f.font.pixelSize(), TextFit::leastPixelSize(font));
        }
        // Whatever happens, the line stands inside the frame, clear of its sides.
        EXPECT_TRUE(frame.adjusted(TextFit::kInset, 0, -TextFit::kInset, 0).contains(f.lines[0].rect))
            << f.lines[0].rect.x() << " " << f.lines[0].rect.width();
    }
}

TEST(TextFit, AlignmentPlacesTheLineInsideTheInsets) {
    const QFont font = PlatformFont::boldSystem(18);
    // Starts at x 100 so that a result measured from 0 would fail; line rectangles use the same
    // coordinates as the frame.
    const QRect frame(100, 0, 120, 40);
    const TextFit::Fitted right =
        TextFit::fit(QStringLiteral("12:30"), font, frame, Qt::AlignRight | Qt::AlignVCenter);
    // QRect::right() is the last pixel inside, here 100 + 120 - 1 = 219. Both sides of the
    // comparison use it, so no correction by one is needed.
    EXPECT_EQ(right.lines[0].rect.right(), frame.right() - TextFit::kInset);
    const TextFit::Fitted left =
        TextFit::fit(QStringLiteral("张敏"), font, frame, Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(left.lines[0].rect.left(), frame.left() + TextFit::kInset);
}

TEST(TextFit, WrappedTextBreaksBetweenWordsAndCutsItsLastLine) {
    const QFont font = PlatformFont::boldSystem(17);
    // Two words on two lines at full size; a word is never split while a
    // smaller size can still hold it.
    const TextFit::Fitted two =
        TextFit::fit(QStringLiteral("New dishes"), font, QRect(0, 0, 70, 44), Qt::AlignCenter, 0);
    EXPECT_EQ(linesOf(two), (QStringList{QStringLiteral("New"), QStringLiteral("dishes")}));
    EXPECT_FALSE(two.cut);
    const TextFit::Fitted word =
        TextFit::fit(QStringLiteral("language"), font, QRect(0, 0, 70, 44), Qt::AlignCenter, 0);
    // One word has no place to break, so it must come back as one line, at a smaller size if 70 is
    // too narrow.
    EXPECT_EQ(linesOf(word), QStringList{QStringLiteral("language")});
    // At most three lines: the third ends in an ellipsis.
    const TextFit::Fitted three =
        TextFit::fit(QStringLiteral("特别推荐的本店招牌菜品今日八折优惠欢迎品尝另有多种小菜可选"),
                     PlatformFont::system(16), QRect(0, 0, 90, 120), Qt::AlignCenter, 3);
    // The text is 29 characters without a space, so it has to break between characters. At 16
    // pixels, each about as wide as the font size, it needs around 464, while three lines of 90
    // give 270 at the most.
    ASSERT_EQ(three.lines.size(), 3);
    EXPECT_TRUE(three.cut);
    EXPECT_TRUE(three.lines.last().text.endsWith(kEllipsis));
}

TEST(TextFit, LabelsAndButtonsKeepTheWholeTextAndDrawItFitted) {
    QWidget top;
    top.resize(400, 200);
    auto* label = new FitLabel(QStringLiteral("Sichuan Boiled Fish with chilli"), &top);
    label->setFont(PlatformFont::system(17));
    label->setGeometry(10, 10, 100, 30);
    auto* button = new FitButton(QStringLiteral("Waiter mode on"), &top);
    button->setFont(PlatformFont::boldSystem(18));
    button->setGeometry(10, 50, 70, 44);
    button->setLeadingSpace(18);
    // The list's type is spelled out because the label and the button are different classes and
    // share the Shown base; a bare braced list could not deduce a common type.
    for (TextFit::Shown* shown : std::initializer_list<TextFit::Shown*>{label, button}) {
        const TextFit::Fitted f = shown->shownTexts().constFirst();
        EXPECT_TRUE(f.cut);
        EXPECT_TRUE(f.lines[0].text.endsWith(kEllipsis));
    }
    // The ellipsis belongs to the drawn form alone; text() has to return what was set, so code
    // that reads it back is not affected by the fitting.
    EXPECT_EQ(label->text(), QStringLiteral("Sichuan Boiled Fish with chilli"));
    EXPECT_EQ(button->text(), QStringLiteral("Waiter mode on"));
    EXPECT_GE(button->shownTexts().constFirst().lines[0].rect.left(), 18 + TextFit::kInset)
        << "clear of the mark the background draws on the left";
    top.show();
    // Makes both widgets paint once. The check is that a picture results, not what it looks like.
    const QImage drawn = top.grab().toImage();
    EXPECT_FALSE(drawn.isNull());
}

// The check the screen tests run: each case is a small view tree with one fault or none.
TEST(LayoutCheck, FindsCutTextsTextsRunTogetherAndPicturesOverTexts) {
    // build fills an empty root widget, and expected is matched as a part of the message, so the
    // wording around it may change.
    struct Case {
        const char* what;
        std::function<void(QWidget*)> build;
        const char* expected; // part of the one problem found, or "" for none
    };
    const QString longText = QStringLiteral("Sichuan Boiled Fish");
    // Returns the label so that a case can still change its alignment or font. The cases hold this
    // helper and the picture by reference, which works because they run before the test function
    // ends.
    auto plain = [&](QWidget* p, const QRect& r, const QString& t) {
        auto* l = new QLabel(t, p);
        l->setFont(PlatformFont::system(17));
        l->setGeometry(r);
        return l;
    };
    auto fitted = [&](QWidget* p, const QRect& r, const QString& t, Qt::Alignment a = Qt::AlignLeft) {
        auto* l = new FitLabel(t, p);
        l->setFont(PlatformFont::system(17));
        l->setAlignment(a | Qt::AlignVCenter);
        l->setGeometry(r);
        return l;
    };
    QPixmap picture(24, 24);
    picture.fill(Qt::darkGreen);
    const Case cases[] = {
        {"a plain label too narrow for its text", [&](QWidget* p) { plain(p, {10, 10, 60, 30}, longText); },
         "is cut"},
        {"the same label fitted", [&](QWidget* p) { fitted(p, {10, 10, 60, 30}, longText); }, ""},
        {"a label reaching past its holder",
         [&](QWidget* p) {
             auto* holder = new QWidget(p);
             holder->setGeometry(0, 0, 100, 50);
             // The label covers x 40 to 240 of a holder 100 wide, so just 60 of it can be seen.
             // The check has to look at the parent's bounds as well as at the label's own width.
             plain(holder, {40, 10, 200, 30}, longText);
         },
         "is cut"},
        {"two texts side by side with room between",
         [&](QWidget* p) {
             // The frames are 2 apart, but the second text is aligned right in a frame with room
             // to spare, which puts a clear gap between the words. The next case takes that room
             // away.
             fitted(p, {10, 10, 60, 30}, QStringLiteral("张敏"), Qt::AlignRight);
             fitted(p, {72, 10, 60, 30}, QStringLiteral("08:28"), Qt::AlignRight);
         },
         ""},
        {"two right-aligned texts running together",
         [&](QWidget* p) {
             const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
             plain(p, {10, 10, 60, 30}, QStringLiteral("张敏"))->setAlignment(right);
             // The second frame is the measured text plus 2 and begins where the first one ends.
             // With both texts aligned right, about 2 pixels remain between them, which must count
             // as running together.
             const int time = QFontMetrics(PlatformFont::system(17)).horizontalAdvance(QStringLiteral("08:28"));
             plain(p, {70, 10, time + 2, 30}, QStringLiteral("08:28"))->setAlignment(right);
         },
         "runs into"},
        {"a caption spaced around a number laid over it",
         [&](QWidget* p) {
             // The eight no-break spaces hold a gap open for the number, whose frame lies wholly
             // inside the caption's. Overlapping frames must therefore not be a problem as long as
             // the drawn characters stay apart.
             plain(p, {10, 10, 300, 30}, QStringLiteral("共") + QString(8, QChar(0xA0)) + QStringLiteral("份"));
             plain(p, {32, 10, 20, 30}, QStringLiteral("6"))->setAlignment(Qt::AlignCenter);
         },
         ""},
        {"a picture over part of a text",
         [&](QWidget* p) {
             // The picture covers x 3 to 27 and y 13 to 36, and the text is centred in a frame
             // from 5 to 30, so part of the digits stays in view.
             plain(p, {5, 0, 25, 40}, QStringLiteral("10"))->setAlignment(Qt::AlignCenter);
             (new ImageView(picture, p))->setGeometry(3, 13, 24, 23);
         },
         "lies over"},
        {"a price running onto the face of the next button",
         [&](QWidget* p) {
             plain(p, {10, 10, 120, 30}, QStringLiteral("168 yuan/只"));
             auto* key = new ImageButton(p);
             // The background picture gives the button a face for the text to run into; the label
             // begins at 10 and the button at 60.
             key->setBackgroundImage(picture);
             key->setGeometry(60, 10, 57, 28);
         },
         "runs into button"},
        {"a badge's count on its own picture at a button's corner",
         [&](QWidget* p) {
             auto* key = new ImageButton(p);
             key->setBackgroundImage(picture);
             key->setGeometry(10, 10, 112, 56);
             auto* badge = new ImageView(picture, p);
             badge->setGeometry(90, 0, 38, 26);
             // The count is a child of the badge, so the picture is behind it and not over it. The
             // badge also overlaps the button's corner, from x 90 to 122, and neither overlap may
             // be reported.
             auto* count = new QLabel(QStringLiteral("2"), badge);
             count->setAlignment(Qt::AlignCenter);
             count->setGeometry(badge->rect());
         },
         ""},
        {"a text in a face the machine chose",
         [&](QWidget* p) {
             // 200 wide leaves ample room for the text, so the font family is meant to be the one
             // thing found.
             auto* l = plain(p, {10, 10, 200, 30}, QStringLiteral("Braised Pork Belly"));
             QFont machine(QStringLiteral("DejaVu Sans Mono"));
             machine.setPixelSize(17);
             l->setFont(machine);
         },
         "not with the program's faces"},
        {"a picture over the whole of a text hides it",
         [&](QWidget* p) {
             // The text's frame lies entirely under the picture. A text hidden as a whole is
             // accepted, unlike the half-covered one above.
             plain(p, {10, 10, 60, 30}, QStringLiteral("48"));
             (new ImageView(picture, p))->setGeometry(0, 0, 200, 100);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new root for each case, so no widgets carry over. It is never shown, so the check has
        // to work on a tree that is not on screen.
        QWidget root;
        root.resize(400, 200);
        c.build(&root);
        const QStringList found = layoutcheck::problems(&root);
        if (QByteArray(c.expected).isEmpty()) {
            EXPECT_TRUE(found.isEmpty()) << qPrintable(found.join(QLatin1Char('\n')));
        } else {
            // Exactly one: a fault reported twice, or a second one found by accident, fails too.
            // The assertion also protects the access to found[0].
            ASSERT_EQ(found.size(), 1) << qPrintable(found.join(QLatin1Char('\n')));
            EXPECT_TRUE(found[0].contains(QLatin1String(c.expected))) << qPrintable(found[0]);
        }
    }
}

} // namespace
