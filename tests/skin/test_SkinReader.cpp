/*
 * Writes skin descriptions to disk, builds a home screen from them and checks what the reader made
 * of forms, tiles, buttons, colours and the idle movie. Most tests follow one path: writeSkin()
 * stores a text, welcome() loads it, and the result is read from the screen's form map and from
 * settings kept in NSServer. Those settings outlive a screen, so several tests give them another
 * value first to show that loading resets them. The later tests feed in values out of range,
 * undecodable files and malformed descriptions, which must give defaults or an empty skin and not
 * a failure.
 */
#include "SkinTest.h"

#include "ImageButton.h"
#include "NSScreen.h"
#include "VirtualButton.h"
#include "VirtualCaipShow.h"


namespace {

QStringList names(const UIWelcomeViewController::FormMap& forms) { return forms.keys(); }

// A name that is not in the map gives null. The form belongs to the screen, so the pointer must
// not be used after `w` is gone.
VirtualForm* form(const UIWelcomeViewController& w, const char* name) {
    return w.forms().value(QString::fromLatin1(name)).get();
}

} // namespace

using SkinReader = SkinTest;

TEST_F(SkinReader, WithoutADescriptionTheHomeScreenIsTheDefaultOne) {
    // Set beforehand so that the check below proves that loading clears the lock, not merely that
    // it was never set.
    NSServer::setMustHeng(true);
    auto w = welcome();
    EXPECT_FALSE(w->hasXml());
    EXPECT_TRUE(w->forms().isEmpty());
    EXPECT_FALSE(w->nowForm());
    EXPECT_FALSE(w->screen());
    EXPECT_FALSE(NSServer::isMustHeng());
    EXPECT_FALSE(NSServer::isMustShu());
    EXPECT_TRUE(NSServer::isSend());
    EXPECT_FALSE(w->beginButton()->isHidden());
}

TEST_F(SkinReader, TheFallbackNameStandsInForTheMainDescriptionOnly) {
    writeSkin(QStringLiteral("INTERFACEX.XML"),
              doc(QStringLiteral("<CompID>7</CompID><FormCnt>1</FormCnt><Form1/>")));
    {
        // The inner block destroys the first screen before the description is replaced and a
        // second screen is loaded.
        auto w = welcome();
        EXPECT_TRUE(w->hasXml());
        EXPECT_EQ(names(w->forms()), QStringList{QStringLiteral("Form1")});
        EXPECT_EQ(NSServer::getJtNO(), QStringLiteral("7"));
        EXPECT_TRUE(w->forms2().isEmpty());
        EXPECT_TRUE(NSServer::isMustShu());
    }
    // With a main description, the fallback is no other-orientation file.
    writeSkin(QStringLiteral("INTERFACE.XML"), doc(QStringLiteral("<FormCnt>2</FormCnt><Form2/>")));
    auto w = welcome();
    EXPECT_EQ(names(w->forms()), QStringList{QStringLiteral("Form2")});
    EXPECT_TRUE(w->forms2().isEmpty());
    EXPECT_TRUE(NSServer::isMustShu()) << "no INTERFACE2.XML";
    EXPECT_EQ(NSServer::getJtNO(), QStringLiteral("0")) << "no CompID clears the company number";
}

// FormCnt is an upper limit on the form numbers, not the number of forms: with 3 a missing Form2
// is skipped and Form3 still read, with 2 Form3 is out of reach. A missing or negative count gives
// no forms. The huge count also shows that Form01 is not taken for Form1.
TEST_F(SkinReader, OnlyExistingFormElementsUpToFormCntAreRead) {
    struct Case {
        const char* body;
        QStringList forms;
    } cases[] = {
        {"<FormCnt>3</FormCnt><Form1/><Form3/>", {"Form1", "Form3"}},
        {"<FormCnt>2</FormCnt><Form1/><Form3/>", {"Form1"}},
        {"<FormCnt>2147483647</FormCnt><Form1/><Form01/><Form1><Skin>second</Skin></Form1>", {"Form1"}},
        {"<Form1/>", {}},
        {"<FormCnt>-4</FormCnt><Form1/>", {}},
    };
    for (const Case& c : cases) {
        writeSkin(QStringLiteral("INTERFACE.XML"), doc(QString::fromUtf8(c.body)));
        auto w = welcome();
        EXPECT_EQ(names(w->forms()), c.forms) << c.body;
        // Only the case with two Form1 elements can fail here, as only its second one has a Skin.
        if (VirtualForm* f = form(*w, "Form1")) {
            EXPECT_EQ(f->imageView(), QString()) << "the first Form1 counts";
        }
    }
}

// The remembered form wins if it exists; a remembered Form7, which does not, gives way to
// MainForm. An empty or absent MainForm means Form1, but a MainForm naming a missing form shows
// none at all and does not fall back to Form1.
TEST_F(SkinReader, TheFirstFormIsTheMainFormOrForm1OrTheRememberedOne) {
    struct Case {
        const char* mainForm; // null: no element
        const char* remembered;
        const char* shown;    // null: none
    } cases[] = {
        {"Form2", "", "Form2"}, {"", "", "Form1"}, {nullptr, "", "Form1"}, {"Form9", "", nullptr},
        {"Form2", "Form3", "Form3"}, {"Form2", "Form7", "Form2"},
    };
    for (const Case& c : cases) {
        const QString main = c.mainForm ? QStringLiteral("<MainForm>%1</MainForm>").arg(QString::fromUtf8(c.mainForm)) : QString();
        writeSkin(QStringLiteral("INTERFACE.XML"), doc(main + QStringLiteral("<FormCnt>3</FormCnt><Form1/><Form2/><Form3/>")));
        // The remembered name is kept in NSServer, not in the screen, so each pass has to set it,
        // even to an empty text.
        NSServer::setWelShowFormName(QString::fromUtf8(c.remembered));
        auto w = welcome();
        const QString label = QStringLiteral("%1/%2").arg(c.mainForm ? c.mainForm : "(none)", c.remembered);
        if (c.shown) {
            ASSERT_TRUE(w->nowForm()) << qPrintable(label);
            EXPECT_EQ(w->nowForm()->formName(), QString::fromUtf8(c.shown)) << qPrintable(label);
        } else {
            EXPECT_FALSE(w->nowForm()) << qPrintable(label);
        }
    }
}

// A width of exactly "1024" locks to heng whether or not a second file exists; even a trailing
// space spoils the match. Any other width locks to shu when there is only one file, and a second
// file lifts that lock.
TEST_F(SkinReader, ScreenWidthAndTheOtherFileDecideTheLocks) {
    struct Case {
        const char* width;
        bool second;
        bool heng, shu;
    } cases[] = {{"1024", false, true, false}, {"768", false, false, true}, {"1024 ", false, false, true},
                 {"768", true, false, false}, {"1024", true, true, false}};
    for (const Case& c : cases) {
        // The file of an earlier pass would otherwise still be there in a pass meant to have one
        // description only.
        QFile::remove(skinPath(QStringLiteral("INTERFACE2.XML")));
        writeSkin(QStringLiteral("INTERFACE.XML"),
                  doc(QStringLiteral("<ScreenWidth>%1</ScreenWidth><FormCnt>1</FormCnt><Form1/>").arg(QString::fromUtf8(c.width))));
        // The other file's ScreenWidth is not read.
        if (c.second) writeSkin(QStringLiteral("INTERFACE2.XML"), doc(QStringLiteral("<ScreenWidth>1024</ScreenWidth>")));
        auto w = welcome();
        EXPECT_EQ(NSServer::isMustHeng(), c.heng) << c.width << c.second;
        EXPECT_EQ(NSServer::isMustShu(), c.shu) << c.width << c.second;
    }
}

TEST_F(SkinReader, TheIdleMovieTakesItsTimeInSecondsAndItsFunction) {
    writeSkin(QStringLiteral("INTERFACE.XML"),
              doc(QStringLiteral("<Screensavers><Time>60000</Time><Func>movie(welcome.avi)</Func></Screensavers>")));
    auto w = welcome();
    ASSERT_TRUE(w->screen());
    // The description holds milliseconds: 60000 / 1000 = 60 seconds.
    EXPECT_FLOAT_EQ(w->screen()->time(), 60.0f);
    EXPECT_EQ(w->screen()->func(), QStringLiteral("movie(welcome.avi)"));
    EXPECT_EQ(w->screen()->welcomeViewController(), w.get());
    EXPECT_TRUE(NSServer::isSend());

    writeSkin(QStringLiteral("INTERFACE.XML"), doc(QString()));
    auto bare = welcome();
    ASSERT_TRUE(bare->screen()) << "made without Screensavers too";
    EXPECT_FLOAT_EQ(bare->screen()->time(), 0.0f);
}

// These functions work on text alone, so the test needs no fixture, menu or skin file.
TEST(SkinValues, RectanglesAndColours) {
    struct RectCase {
        // Four numbers are left, top, right and bottom, so 10,20,110,70 becomes a width of 110 -
        // 10 = 100 and a height of 70 - 20 = 50. Fewer than four give an empty rectangle, and a
        // fifth is ignored. Text that is no number counts as 0, but one number out of range
        // discards the whole rectangle.
        const char* text;
        QRectF rect;
    } rects[] = {
        {"10,20,110,70", QRectF(10, 20, 100, 50)},   {"10, 20, 110, 70", QRectF(10, 20, 100, 50)},
        {"10,20,110", QRectF()},                      {"", QRectF()},
        {"1,2,3,4,5", QRectF(1, 2, 2, 2)},            {"a,b,c,d", QRectF(0, 0, 0, 0)},
        {"0,0,1e999,10", QRectF()},                   {"0,0,10,-300000", QRectF()},
    };
    for (const RectCase& c : rects) EXPECT_EQ(SkinDescription::rect(QString::fromUtf8(c.text)), c.rect) << c.text;

    using Color = SkinDescription::Color;
    EXPECT_EQ(SkinDescription::color(QStringLiteral("1,0,0")), (Color{1, 0, 0}));
    EXPECT_EQ(SkinDescription::color(QStringLiteral("255,0,0")), (Color{255, 0, 0})) << "not scaled";
    // Blanks are accepted and a fourth number is ignored, whereas fewer than three numbers give no
    // colour at all.
    EXPECT_EQ(SkinDescription::color(QStringLiteral("0.5, 0.25,1,9")), (Color{0.5f, 0.25f, 1}));
    EXPECT_FALSE(SkinDescription::color(QStringLiteral("1,0")));
    // 1e39 is beyond the largest float, about 3.4e38.
    EXPECT_FALSE(SkinDescription::color(QStringLiteral("1e39,0,0"))) << "out of range: none";
    EXPECT_FALSE(SkinDescription::color(QString()));
}

TEST_F(SkinReader, TilesTakeTheirPartsSizesAndColours) {
    // Parts with the same number make up one tile, and any of them may be missing: tile 1 has a
    // picture and a name, tile 2 a price and a quick-select button but no picture. Nothing is
    // numbered 3, so CaipImage4 is never reached.
    writeSkin(QStringLiteral("INTERFACE.XML"), doc(QStringLiteral(
        "<FormCnt>3</FormCnt>"
        "<Form1 noState='1'><CategoryId>1</CategoryId>"
        "<CaipImage1 rect='10,20,110,70'/>"
        "<CaipName1 rect='10,80,110,100' size='9' color='1,0,0'/>"
        "<CaipPrice2 rect='0,0,50,20' size='7.5' color='255,0,0'/>"
        "<CaipQuickSel2 skins='quick.png' rect='60,0,90,30'/>"
        "<CaipImage4 isShowBig='YES' rect='0,0,10,10'/></Form1>"
        "<Form2 noState='1'><CategoryId>1</CategoryId><CaipImage2 rect='0,0,10,10'/></Form2>"
        "<Form3 noState='1'><CategoryId>nope</CategoryId><CaipImage1 rect='0,0,10,10'/></Form3>")));
    auto w = welcome();
    VirtualForm* f1 = form(*w, "Form1");
    ASSERT_TRUE(f1);
    EXPECT_TRUE(f1->noState());
    ASSERT_EQ(f1->virtualCaipShows().size(), 2u) << "numbering stops at the first gap";
    const VirtualCaipShow& t1 = *f1->virtualCaipShows()[0];
    const VirtualCaipShow& t2 = *f1->virtualCaipShows()[1];
    EXPECT_EQ(t1.locationI(), QRectF(10, 20, 100, 50));
    EXPECT_FALSE(t1.isShowBig()) << "a picture without isShowBig";
    // Sizes are doubled: 9 becomes 18, and 7.5 for the price below becomes 15. The fraction counts
    // here, unlike in the captions of buttons.
    EXPECT_FLOAT_EQ(t1.sizeN(), 18.0f);
    EXPECT_EQ(t1.colorN(), QColor(Qt::red));
    EXPECT_TRUE(t1.locationP().isEmpty());
    EXPECT_TRUE(t2.isShowBig()) << "a tile without a picture keeps the default";
    EXPECT_FLOAT_EQ(t2.sizeP(), 15.0f);
    // The unscaled 255 is kept as it is in the colour and not clipped to 1.
    EXPECT_FLOAT_EQ(t2.colorP().redF(), 255.0f);
    EXPECT_EQ(t2.quickSelSkinPath(), QStringLiteral("quick.png"));
    // Right minus left: 90 - 60 = 30 wide, and 30 high.
    EXPECT_EQ(t2.locationS(), QRectF(60, 0, 30, 30));
    EXPECT_EQ(t2.supForm(), f1);
    ASSERT_TRUE(f1->useCplbTree());
    EXPECT_EQ(f1->useCplbTree()->categoryId(), QStringLiteral("1"));

    // Both forms ask for noState='1' and still report false, because neither gets any tiles: Form2
    // starts at number 2, which is already a gap, and the category of Form3 is not in the menu.
    for (const char* plain : {"Form2", "Form3"}) {
        VirtualForm* f = form(*w, plain);
        ASSERT_TRUE(f) << plain;
        EXPECT_FALSE(f->noState()) << plain;
        EXPECT_TRUE(f->virtualCaipShows().empty()) << plain;
    }
}

TEST_F(SkinReader, ButtonsTakeTheirPicturesFunctionsCaptionsAndRectangles) {
    // The buttons cover the caption forms one by one: plain text, dish name, dish price, a
    // placeholder without its blank, an unknown dish and an empty text. Form2 has only a Button2,
    // so its numbering breaks off before the first button.
    writeSkin(QStringLiteral("INTERFACE.XML"), doc(QStringLiteral(
        "<FormCnt>2</FormCnt>"
        "<Form1><Scoll/><Skin>back.png</Skin>"
        "<Button1><Skin>up.png</Skin><SkinF>down.png</SkinF><Func>Open(Form2)</Func>"
        "<Text size='9.5' color='0,0,1'>前往</Text><Rect>10, 20, 110, 70</Rect></Button1>"
        "<Button2><Text>/CAIPNAME 4001]</Text><Rect>0,0,10,10</Rect></Button2>"
        "<Button3><Text>/CAIPPRICE 4001]</Text></Button3>"
        "<Button4><Text>/CAIPNAME4001</Text></Button4>"
        "<Button5><Text>/CAIPNAME 9999]</Text></Button5>"
        "<Button6><Text color='1,0'></Text></Button6>"
        "</Form1>"
        "<Form2><Button2><Func>Run</Func></Button2></Form2>")));
    auto w = welcome();
    VirtualForm* f1 = form(*w, "Form1");
    ASSERT_TRUE(f1);
    EXPECT_TRUE(f1->noScoll());
    EXPECT_EQ(f1->imageView(), QStringLiteral("back.png"));
    // A button counts even without Func, Rect or pictures; whatever is missing reads as empty.
    ASSERT_EQ(f1->virtualButtons().size(), 6u);
    const VirtualButton& b1 = *f1->virtualButtons()[0];
    EXPECT_FALSE(b1.isResImage());
    EXPECT_EQ(b1.upImageView(), QStringLiteral("up.png"));
    EXPECT_EQ(b1.downImageView(), QStringLiteral("down.png"));
    EXPECT_EQ(b1.func(), QStringLiteral("Open(Form2)"));
    EXPECT_EQ(b1.location(), QRectF(10, 20, 100, 50));
    EXPECT_EQ(b1.ladeltext(), QStringLiteral("前往"));
    EXPECT_EQ(b1.ladelColor(), QColor(Qt::blue));
    ASSERT_TRUE(b1.ladelFont());
    EXPECT_EQ(b1.ladelFont()->pixelSize(), 18) << "size 9.5 reads as 9, doubled";

    // "/CAIPNAME 4001]" and "/CAIPPRICE 4001]" are replaced by the menu's values. A placeholder
    // that cannot be resolved leaves an empty caption; its raw text is never shown.
    const QStringList captions = {QStringLiteral("前往"), QStringLiteral("红烧肉"), QStringLiteral("20"), QString(), QString(), QString()};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f1->virtualButtons()[i]->ladeltext(), captions[i]) << i + 1;
    EXPECT_EQ(f1->virtualButtons()[1]->func(), QString()) << "no Func: the empty text";
    EXPECT_EQ(f1->virtualButtons()[1]->ladelColor(), QColor(Qt::black));
    EXPECT_TRUE(f1->virtualButtons()[2]->location().isEmpty()) << "no Rect: an empty rectangle";

    VirtualForm* f2 = form(*w, "Form2");
    ASSERT_TRUE(f2);
    EXPECT_TRUE(f2->virtualButtons().empty()) << "Button2 without Button1";
}

TEST_F(SkinReader, NumbersOutOfRangeReadAsMissing) {
    // Each number is too large for what has to hold it: 1e39 for a float, 9999999999 for a 32-bit
    // int, and 1e12 milliseconds for a QTimer, whose interval is an int.
    writeSkin(QStringLiteral("INTERFACE.XML"), doc(QStringLiteral(
        "<Screensavers><Time>1e12</Time><Func>movie(a.mp4)</Func></Screensavers><FormCnt>1</FormCnt>"
        "<Form1 noState='1'><CategoryId>1</CategoryId><CaipImage1 rect='0,0,100,80'/>"
        "<CaipName1 rect='0,90,200,120' size='1e39' color='1e39,0,0'/>"
        "<CaipPrice1 rect='0,120,200,150' size='9' color='0,0,1'/>"
        "<Button1><Text size='9999999999' color='0,0,1'>前往</Text><Rect>300,300,400,400</Rect></Button1></Form1>")));
    auto w = welcome();
    ASSERT_TRUE(w->screen());
    EXPECT_FALSE(w->screen()->timer()) << "a wait no timer holds: no idle movie";
    // There is no MainForm here, so this is Form1.
    ASSERT_TRUE(w->nowForm());
    const VirtualCaipShow& tile = *w->nowForm()->virtualCaipShows()[0];
    ASSERT_TRUE(tile.caipName());
    EXPECT_EQ(tile.caipName()->font().pixelSize(), 17) << "the platform's size";
    EXPECT_EQ(tile.caipName()->palette().color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(tile.caipName()->text(), QStringLiteral("红烧肉"));
    // Only the label with the bad number falls back; this one has size 9, doubled to 18.
    EXPECT_EQ(tile.caipPrice()->font().pixelSize(), 18) << "the other label keeps its own";
    const VirtualButton& button = *w->nowForm()->virtualButtons()[0];
    ASSERT_TRUE(button.ladelFont());
    EXPECT_EQ(button.ladelFont()->pixelSize(), 17);
    // Size and colour are judged separately: the unusable size does not cost the caption its valid
    // blue.
    EXPECT_EQ(button.ladelColor(), QColor(Qt::blue));
}

// Each file fails at a different stage: Base64, text decoding, XML parsing, or having no content.
// All end the same way, with a skin that counts as found but has no forms.
TEST_F(SkinReader, StoredFormsThatAreNoDescriptionGiveAFoundSkinWithoutForms) {
    const QByteArray key = SkinDescription::keyBytes();
    const QByteArray garbage = "\xff\xfe\x00\x81\x30\x81";
    struct Case {
        const char* what;
        // The second entry goes through the cipher and Base64 like a real file, so it is the
        // decoding of the text that fails. The third is sound up to the XML, where the closing
        // tags are missing.
        QByteArray stored;
    } cases[] = {
        {"no Base64", "!!!not base64!!!"},
        {"not GB18030", NSEncDec::encodeBase64(NSEncDec().Decrypt(garbage, key))},
        {"not XML", SkinDescription::encipher(QStringLiteral("<OrvexPadDlg><FormCnt>1</FormCnt><Form1>"))},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        // The bytes are written as they are, since the stored form itself is what is being tested.
        ASSERT_TRUE(testutil::writeFile(skinPath(QStringLiteral("INTERFACE.XML")), c.stored));
        // Given a value first, so the "0" below shows that an unreadable description clears the
        // number too.
        NSServer::setJtNO(QStringLiteral("5"));
        auto w = welcome();
        // The file exists, and that alone decides this flag; without a file it is false.
        EXPECT_TRUE(w->hasXml()) << c.what;
        EXPECT_TRUE(w->forms().isEmpty()) << c.what;
        EXPECT_FALSE(w->nowForm()) << c.what;
        EXPECT_EQ(NSServer::getJtNO(), QStringLiteral("0")) << c.what;
        w->grab(); // draws the default background
    }
}

TEST_F(SkinReader, TheTextIsCutAfterTheRootAndReadAsUtf8WhateverItDeclares) {
    // The text after the closing root tag would make the XML invalid, so the load succeeds only if
    // it is cut off first. The Chinese texts come out right only if the declared GB2312 is
    // ignored.
    writeSkin(QStringLiteral("INTERFACE.XML"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<OrvexPadDlg><CompID>公司12</CompID>"
                             "<FormCnt>1</FormCnt><Form1><Skin>背景.png</Skin></Form1></OrvexPadDlg>\n垃圾<<<&&&"));
    auto w = welcome();
    ASSERT_TRUE(form(*w, "Form1"));
    EXPECT_EQ(form(*w, "Form1")->imageView(), QStringLiteral("背景.png"));
    EXPECT_EQ(NSServer::getJtNO(), QStringLiteral("公司12"));
}

// Nothing is said about the values these skins produce, only that loading, drawing and using them
// goes through to the end.
TEST_F(SkinReader, MalformedSkinsLoadWithoutACrash) {
    const char* bodies[] = {
        "<FormCnt>5</FormCnt><Form1 noState='9'><CategoryId>1</CategoryId><CaipImage1 rect=',,,'/>"
        "<CaipName1 size='-3' color=',,'/><CaipQuickSel1 skins='../../etc/passwd' rect='1,1,1e39,1e39'/></Form1>"
        "<Form2><Skin>../INTERFACE.XML</Skin><Button1><Text>/CAIPPRICE ]</Text><Rect>nan,inf,-inf,1</Rect></Button1></Form2>"
        "<Form3 noState='1'><CategoryId>3</CategoryId><CaipName1 rect='0,0,100,20'/><Button1/></Form3>",
        "<MainForm><x/></MainForm><FormCnt>99999999999999999999</FormCnt><Form1><Form1/></Form1>",
        "<Screensavers><Time>-5</Time></Screensavers><FormCnt>1</FormCnt><Form1><Button1><Text>/CAIPNAME</Text></Button1></Form1>",
        // Numbers beyond what any screen can use.
        "<Screensavers><Time>1e12</Time><Func>movie(a.mp4)</Func></Screensavers><FormCnt>1e400</FormCnt>"
        "<Form1 noState='1'><CategoryId>1</CategoryId><CaipImage1 rect='0,0,100,80'/>"
        "<CaipName1 rect='0,90,200,120' size='1e39' color='1e39,-1e39,1e400'/><CaipPrice1 rect='0,120,200,150' size='-1e39'/>"
        "<Button1><Text size='9999999999' color='9999999999,0,0'>前往</Text><Rect>0,0,100,100</Rect></Button1></Form1>",
        "<Screensavers><Time>2147483647</Time></Screensavers><FormCnt>1</FormCnt>"
        "<Form1><Button1><Text size='-9999999999'>前往</Text><Rect>0,0,100,100</Rect></Button1></Form1>",
    };
    for (const char* body : bodies) {
        writeSkin(QStringLiteral("INTERFACE.XML"), doc(QString::fromUtf8(body)));
        auto w = welcome();
        EXPECT_TRUE(w->hasXml());
        // Drawing is where odd sizes, colours and rectangles are actually put to use, so loading
        // alone would not be enough.
        w->grab();
        // Every form is exercised, not just the one on show. showForm() comes first and
        // unShowForm() last, so paging, drawing and the touch all happen on a form that is shown.
        for (const auto& f : w->forms()) {
            f->showForm(w.get());
            f->virtualNextPage();
            f->showVirtualCaips();
            // In the last two skins this point lies inside the button at 0,0,100,100, so the
            // release reaches a button that has no function.
            f->onButtonUp(QPointF(5, 5), w.get());
            f->unShowForm(w.get());
        }
    }
}
