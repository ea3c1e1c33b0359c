/*
 * Operates the number keypad by clicking at pixel positions, so the layout and the touch areas are
 * tested together with the editing rules. KeypadTest::open configures a keypad under the root view
 * and shows it, type() turns characters into clicks through keypadKeyCentre, and the result is
 * read from m_strNum or from the answers KeypadOwner collects. The keypad stays open after OK and
 * cancel, so a test can go on typing in it; the loops delete theirs before opening the next.
 * Besides editing, the tests cover the number limits, the opening sound, the placement and the
 * captions.
 */
#include "DialogTags.h"
#include "LanguageText.h"
#include "NSNumDlg.h"
#include "ShellTest.h"
#include "UINumViewController.h"

#include <QLabel>

namespace {

class KeypadOwner : public NSNumDlg {
public:
    // The callback carries no number, so the owner reads it from the keypad, which open() must
    // have set. The prefix keeps OK with an empty text ("ok:") distinct from no answer.
    void NumDlgOk() override { answers << QStringLiteral("ok:") + keypad->m_strNum(); }
    void NumDlgCancel() override { answers << QStringLiteral("cancel"); }
    UINumViewController* keypad = nullptr;
    QStringList answers;
};

// Centre of each key, as a person aims.
QPoint keypadKeyCentre(QChar key) {
    // Left and top edges of the digit keys. Keys are 77 by 58, which leaves gaps of 11 between
    // columns and 12 between rows.
    const int colX[3] = {28, 116, 204};
    const int rowY[3] = {103, 173, 241};
    auto centre = [](int x, int y, int w, int h) { return QPoint(x + w / 2, y + h / 2); };
    // Zero is a digit too but stands in the bottom row, outside the three by three grid.
    if (key.isDigit() && key != QLatin1Char('0')) {
        const int d = key.digitValue();
        // For 5, (5 - 1) % 3 = 1 gives x 116 and (5 - 1) / 3 = 1 gives y 173, so the click lands
        // at (154, 202).
        return centre(colX[(d - 1) % 3], rowY[(d - 1) / 3], 77, 58);
    }
    switch (key.unicode()) {
    case '0': return centre(28, 308, 77, 58);
    case '.': return centre(116, 308, 77, 58);
    case 'C': return centre(204, 308, 77, 58);  // clear
    case 'B': return centre(204, 46, 77, 45);   // backspace
    case 'K': return centre(203, 374, 77, 58);  // OK
    case 'X': return centre(97, 374, 77, 58);   // cancel
    case 'S': return centre(10, 376, 77, 58);   // sign
    default: return QPoint(300, 10);            // no key
    }
}

class KeypadTest : public ShellTest {
protected:
    // The number, sign, limits and title are set before show(), as the keypad takes them over when
    // it opens. Root owns the keypad, so one that a test does not delete goes with root in
    // TearDown, while the owner is still alive.
    UINumViewController* open(const QString& preset, bool sign = false, int tag = 0,
                              NumberLimits::Kind kind = NumberLimits::Kind::Money) {
        auto* k = new UINumViewController(root.get());
        k->setM_tag(tag);
        k->setM_strNum(preset);
        k->setCanFuS(sign);
        k->setLimits(kind);
        k->setS_title(QStringLiteral("请输入人数"));
        k->setUpViewController(&owner);
        owner.keypad = k;
        k->show();
        return k;
    }
    // Clicks go to the keypad itself with coordinates, so it has to find the key under the point.
    void type(UINumViewController* k, const QString& keys) {
        for (QChar c : keys)
            QTest::mouseClick(k, Qt::LeftButton, {}, keypadKeyCentre(c));
    }
    KeypadOwner owner;
};

} // namespace

TEST_F(KeypadTest, KeySequences) {
    struct Case {
        const char* preset;
        bool sign;
        const char* keys;
        const char* text;
    };
    // The first key decides how a preset is treated: a digit replaces it, while backspace edits it
    // and ends the replacing. "12" with B5 becomes "1" and then "15". The sign key does neither:
    // "3" with SB becomes "-3" and then "-". An empty text, "0" and "." take no sign.
    const Case cases[] = {
        {"3", false, "5", "5"},            // the first key replaces a preset
        {"3", false, "B5", "5"},
        {"12", false, "B5", "15"},         // a deletion keeps the rest
        {"12", false, "C5", "5"},          // clear empties the number: one key deletes one character
        {"123", false, "4C", ""},
        {"123", false, "C", ""},
        {"-2.5", true, "C7", "7"},
        {"", false, "B", ""},
        {"7", false, "BB", ""},
        {"2.5", true, "S", "-2.5"},
        {"2.5", true, "SS", "2.5"},
        {"", true, "S", ""},
        {"0", true, "S", "0"},
        {"", true, ".S", "."},
        {"3", true, "S7", "7"},            // the sign leaves the next key replacing
        {"3", true, "SB", "-"},
        {"2.5", false, "S", "2.5"},        // the sign key is off
        {"5", false, "?", "5"},            // a touch on no key
    };
    for (const Case& c : cases) {
        UINumViewController* k = open(QString::fromUtf8(c.preset), c.sign);
        type(k, QString::fromLatin1(c.keys));
        EXPECT_EQ(k->m_strNum(), QString::fromUtf8(c.text)) << c.preset << " + " << c.keys;
        // The stored number and the text on display are compared separately, since they could
        // drift apart.
        EXPECT_EQ(k->label()->text(), QString::fromUtf8(c.text)) << c.preset << " + " << c.keys;
        EXPECT_TRUE(owner.answers.isEmpty());
        // Whether the next key replaces the preset is a state of the open keypad, so each case
        // needs a new one.
        delete k;
    }
}

// Only numbers the restaurant can mean: a key that would leave the limits of
// the kind asked for is refused, and the keypad says why in place of its
// title until the next key; OK hands the owner no number beyond them (its
// sign and form stay the owner's to judge).
TEST_F(KeypadTest, KeysBeyondTheLimitsAreRefusedWithTheReason) {
    using K = NumberLimits::Kind;
    using V = NumberLimits::Verdict;
    // `text` is what remains after the refused keys and `why` is the verdict on the last key.
    // Fourteen nines as money stop at seven, and the other seven are refused one by one. The row
    // with K starts from a number already too long: OK is refused, and the number stays as it was.
    struct Case {
        K kind;
        bool sign;
        const char* preset;
        const char* keys;
        const char* text;
        V why;
    } const cases[] = {
        {K::Money, false, "", "99999999999999", "9999999", V::TooManyDigits},
        {K::Money, false, "", "1.234", "1.23", V::TooManyDecimals},
        {K::Money, false, "", "1..", "1.", V::NotANumber},
        {K::Money, false, "", "9999999.99", "9999999.99", V::Ok},
        {K::Quantity, false, "", "12345", "1234", V::TooManyDigits},
        {K::Count, false, "", "2.", "2", V::WholeOnly},
        {K::Money, false, "99999999999999", "K", "99999999999999", V::TooManyDigits}, // an old value
        {K::Money, true, "5", "SK", "-5", V::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.preset << " + " << c.keys);
        // An accepted OK leaves an entry behind, which would spoil the check for silence in a
        // later case.
        owner.answers.clear();
        UINumViewController* k = open(QString::fromUtf8(c.preset), c.sign, 0, c.kind);
        type(k, QString::fromLatin1(c.keys));
        EXPECT_EQ(k->m_strNum(), QString::fromUtf8(c.text));
        const QString why = UINumViewController::refusalText(c.why, c.kind);
        // The reason and the title take turns in the same place, so exactly one of them may be
        // visible.
        EXPECT_EQ(k->lb_refusal()->isVisible(), c.why != V::Ok);
        EXPECT_EQ(k->l_title()->isVisible(), c.why == V::Ok);
        if (c.why != V::Ok) {
            EXPECT_FALSE(why.isEmpty());
            EXPECT_EQ(k->lb_refusal()->text(), why);
            EXPECT_TRUE(owner.answers.isEmpty()) << "nothing handed over";
        }
        delete k;
    }
    // The next key gives the title back.
    UINumViewController* k = open(QString());
    // The 8 is the refused eighth digit. Backspace then works on the accepted "1234567", giving
    // "123456", which shows that the refused digit was never stored.
    type(k, QStringLiteral("12345678"));
    ASSERT_TRUE(k->lb_refusal()->isVisible());
    type(k, QStringLiteral("B"));
    EXPECT_FALSE(k->lb_refusal()->isVisible());
    EXPECT_TRUE(k->l_title()->isVisible());
    EXPECT_EQ(k->m_strNum(), QStringLiteral("123456"));
}

// The sign key is shown only where it works.
TEST_F(KeypadTest, TheSignKeyShowsOnlyWhereItWorks) {
    UINumViewController* off = open(QStringLiteral("5"));
    EXPECT_FALSE(off->signFace());
    delete off;
    UINumViewController* on = open(QStringLiteral("5"), true);
    ASSERT_TRUE(on->signFace());
    EXPECT_TRUE(on->signFace()->isVisible());
    // Ties the drawn sign key to the point that type() clicks for S, (48, 405).
    EXPECT_TRUE(on->signFace()->geometry().contains(keypadKeyCentre(QLatin1Char('S'))));
    delete on;
}

TEST_F(KeypadTest, OkAndCancelAnswerTheOwner) {
    UINumViewController* k = open(QStringLiteral("4"));
    type(k, QStringLiteral("BK"));
    // Backspace empties the preset "4"; OK still answers and leaves judging the empty text to the
    // owner.
    EXPECT_EQ(owner.answers, QStringList{QStringLiteral("ok:")}) << "OK with an empty text";
    type(k, QStringLiteral("12X"));
    EXPECT_EQ(owner.answers, (QStringList{QStringLiteral("ok:"), QStringLiteral("cancel")}));
    EXPECT_EQ(k->m_strNum(), QStringLiteral("12"));
}

TEST_F(KeypadTest, KeyBordersAreOutside) {
    UINumViewController* k = open(QStringLiteral("9"));
    // Points on the four edges of key 1, which spans x 28 to 105 and y 103 to 161. A hit would
    // replace the preset "9"; (29, 104) is the first point inside.
    for (QPoint p : {QPoint(28, 130), QPoint(105, 130), QPoint(60, 103), QPoint(60, 161)})
        QTest::mouseClick(k, Qt::LeftButton, {}, p);
    EXPECT_EQ(k->m_strNum(), QStringLiteral("9"));
    QTest::mouseClick(k, Qt::LeftButton, {}, QPoint(29, 104));
    EXPECT_EQ(k->m_strNum(), QStringLiteral("1"));
}

TEST_F(KeypadTest, GuestCountKeypadsGreetWithTheirSound) {
    // The length 16 is passed explicitly because the literal contains zero bytes, at which a plain
    // C string would end.
    testutil::writeFile(NSServer::getSkinsPath() + QStringLiteral("/RENS.WAV"),
                        QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(40, '\0'));
    struct Case {
        int tag;
        int sounds;
    };
    // Two tags for guest counts greet once; another tag and no tag stay silent.
    for (const Case c : {Case{NumTag::kOpenGuests, 1}, Case{NumTag::kGuests, 1}, Case{760005, 0}, Case{0, 0}}) {
        host.clear();
        UINumViewController* k = open(QString(), false, c.tag);
        k->hide();
        k->show(); // shown again: not opened again
        EXPECT_EQ(host.sounds().size(), c.sounds) << c.tag;
        if (c.sounds) {
            EXPECT_TRUE(host.sounds().first().endsWith(QStringLiteral("RENS.WAV")));
        }
        delete k;
    }
}

TEST_F(KeypadTest, PlacedForTheOrientation) {
    UINumViewController* k = open(QString());
    // Centred and then raised by 30, with halves rounded down: x (1024 - 315) / 2 = 354, y (748 -
    // 463) / 2 - 30 = 112. In portrait the same sum gives 226 and 240.
    EXPECT_EQ(k->geometry(), QRect(354, 112, 315, 463));
    stand(false);
    EXPECT_TRUE(k->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
    EXPECT_EQ(k->geometry(), QRect(226, 240, 315, 463));
}

TEST_F(KeypadTest, TitleAndCaptions) {
    auto* k = new UINumViewController(root.get());
    // A title set through setTitle before the first show is dropped, whereas setS_title is kept
    // until the keypad loads. Once loaded, setTitle takes effect at once.
    k->setTitle(QStringLiteral("太早")); // not loaded yet: nothing to show it in
    k->setS_title(QStringLiteral("请输入人数"));
    k->show();
    EXPECT_EQ(k->l_title()->text(), QStringLiteral("请输入人数"));
    k->setTitle(QStringLiteral("退菜数量"));
    EXPECT_EQ(k->l_title()->text(), QStringLiteral("退菜数量"));
    EXPECT_EQ(k->m_btnBS()->ladel()->text(), langText("del"));
    EXPECT_EQ(k->m_btnOK()->ladel()->text(), langText("onok"));
    EXPECT_EQ(k->m_btnCancel()->ladel()->text(), langText("cancel"));
    // Without this, the three comparisons above could pass with both sides empty.
    EXPECT_FALSE(langText("del").isEmpty());
    EXPECT_EQ(k->m_btnOK()->downImageView(), QStringLiteral("2-8.png"));
    EXPECT_EQ(k->m_btnCancel()->downImageView(), QStringLiteral("2-7.png"));
    EXPECT_TRUE(k->im_back()->hasImage()) << "a stand-in when the resources lack the background";
}

TEST_F(KeypadTest, Screenshots) {
    for (bool landscape : {true, false}) {
        stand(landscape);
        UINumViewController* k = open(QStringLiteral("4"), true, NumTag::kOpenGuests);
        // The first digit replaces the preset "4", so the picture shows 12.
        type(k, QStringLiteral("12"));
        settle();
        shot(QStringLiteral("keypad"), k, aboveMiddle(QSize(315, 463)));
        delete k;
        // A price of fourteen digits: refused at the eighth, with the reason.
        k = open(QString(), false, 760006);
        k->setTitle(QStringLiteral("单价"));
        // The money limits accept this up to 9999999.99; the six nines after that are refused for
        // too many decimals, which is the reason the picture shows.
        type(k, QStringLiteral("9999999.99999999"));
        settle();
        shot(QStringLiteral("keypad-refusal"), k, aboveMiddle(QSize(315, 463)));
        delete k;
    }
}
