#include "DialogTags.h"
#include "NSNumDlg.h"
#include "ShellTest.h"
#include "UINumViewController.h"

#include <QLabel>

namespace {

class Owner : public NSNumDlg {
public:
    void NumDlgOk() override { answers << QStringLiteral("ok:") + keypad->m_strNum(); }
    void NumDlgCancel() override { answers << QStringLiteral("cancel"); }
    UINumViewController* keypad = nullptr;
    QStringList answers;
};

// Centre of each key, as a person aims.
QPoint keyCentre(QChar key) {
    const int colX[3] = {28, 116, 204};
    const int rowY[3] = {103, 173, 241};
    auto centre = [](int x, int y, int w, int h) { return QPoint(x + w / 2, y + h / 2); };
    if (key.isDigit() && key != QLatin1Char('0')) {
        const int d = key.digitValue();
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
    UINumViewController* open(const QString& preset, bool sign = false, int tag = 0) {
        auto* k = new UINumViewController(root.get());
        k->setM_tag(tag);
        k->setM_strNum(preset);
        k->setCanFuS(sign);
        k->setS_title(QStringLiteral("请输入人数"));
        k->setUpViewController(&owner);
        owner.keypad = k;
        k->show();
        return k;
    }
    void type(UINumViewController* k, const QString& keys) {
        for (QChar c : keys) QTest::mouseClick(k, Qt::LeftButton, {}, keyCentre(c));
    }
    Owner owner;
};

} // namespace

TEST_F(KeypadTest, KeySequences) {
    struct Case {
        const char* preset;
        bool sign;
        const char* keys;
        const char* text;
    };
    const Case cases[] = {
        {"3", false, "5", "5"},            // the first key replaces a preset
        {"3", false, "B5", "5"},
        {"12", false, "B5", "15"},         // a deletion keeps the rest
        {"12", false, "C5", "15"},         // clear deletes one character too
        {"123", false, "CC", "1"},
        {"", false, "B", ""},
        {"7", false, "BB", ""},
        {"", false, "1..", "1.."},         // no check: the owner converts
        {"", false, "1234567890", "1234567890"},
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
        EXPECT_EQ(k->label()->text(), QString::fromUtf8(c.text)) << c.preset << " + " << c.keys;
        EXPECT_TRUE(owner.answers.isEmpty());
        delete k;
    }
}

TEST_F(KeypadTest, OkAndCancelAnswerTheOwner) {
    UINumViewController* k = open(QStringLiteral("4"));
    type(k, QStringLiteral("BK"));
    EXPECT_EQ(owner.answers, QStringList{QStringLiteral("ok:")}) << "OK with an empty text";
    type(k, QStringLiteral("12X"));
    EXPECT_EQ(owner.answers, (QStringList{QStringLiteral("ok:"), QStringLiteral("cancel")}));
    EXPECT_EQ(k->m_strNum(), QStringLiteral("12"));
}

TEST_F(KeypadTest, KeyBordersAreOutside) {
    UINumViewController* k = open(QStringLiteral("9"));
    for (QPoint p : {QPoint(28, 130), QPoint(105, 130), QPoint(60, 103), QPoint(60, 161)})
        QTest::mouseClick(k, Qt::LeftButton, {}, p);
    EXPECT_EQ(k->m_strNum(), QStringLiteral("9"));
    QTest::mouseClick(k, Qt::LeftButton, {}, QPoint(29, 104));
    EXPECT_EQ(k->m_strNum(), QStringLiteral("1"));
}

TEST_F(KeypadTest, GuestCountKeypadsGreetWithTheirSound) {
    testutil::writeFile(NSServer::getSkinsPath() + QStringLiteral("/RENS.WAV"),
                        QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(40, '\0'));
    struct Case {
        int tag;
        int sounds;
    };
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
    EXPECT_EQ(k->geometry(), QRect(354, 112, 315, 463));
    stand(false);
    EXPECT_TRUE(k->shouldAutorotateToInterfaceOrientation(InterfaceOrientation::Portrait));
    EXPECT_EQ(k->geometry(), QRect(226, 240, 315, 463));
}

TEST_F(KeypadTest, TitleAndCaptions) {
    auto* k = new UINumViewController(root.get());
    k->setTitle(QStringLiteral("太早")); // not loaded yet: nothing to show it in
    k->setS_title(QStringLiteral("请输入人数"));
    k->show();
    EXPECT_EQ(k->l_title()->text(), QStringLiteral("请输入人数"));
    k->setTitle(QStringLiteral("退菜数量"));
    EXPECT_EQ(k->l_title()->text(), QStringLiteral("退菜数量"));
    EXPECT_EQ(k->m_btnBS()->ladel()->text(), langText("del"));
    EXPECT_EQ(k->m_btnOK()->ladel()->text(), langText("onok"));
    EXPECT_EQ(k->m_btnCancel()->ladel()->text(), langText("cancel"));
    EXPECT_FALSE(langText("del").isEmpty());
    EXPECT_EQ(k->m_btnOK()->downImageView(), QStringLiteral("2-8.png"));
    EXPECT_EQ(k->m_btnCancel()->downImageView(), QStringLiteral("2-7.png"));
    EXPECT_TRUE(k->im_back()->hasImage()) << "a stand-in when the resources lack the background";
}

TEST_F(KeypadTest, Screenshots) {
    for (bool landscape : {true, false}) {
        stand(landscape);
        UINumViewController* k = open(QStringLiteral("4"), true, NumTag::kOpenGuests);
        type(k, QStringLiteral("12"));
        settle();
        shot(QStringLiteral("keypad"), k, aboveMiddle(QSize(315, 463)));
        delete k;
    }
}
