// The dish detail screen driven as a guest would: what it shows in both
// orientations, the enlarged picture, the set button, paging, the movie.

#include "DishTest.h"
#include "ImageView.h"
#include "LanguageText.h"
#include "MyScrollView.h"
#include "PageTurn.h"
#include "ScriptedMoviePlayer.h"
#include "SwitchViewController.h"
#include "TextFit.h"
#include "TextView.h"
#include "UINumViewController.h"
#include "UITaoCanViewController.h"
#include "ViewProps.h"

#include <QFontMetrics>
#include <QPointer>

namespace {

// A label that is not there reads "(none)" rather than crashing the test. That keeps it apart from
// a label that exists but is empty, so a check for hidden prices, which expects "", fails if the
// label itself is gone.
QString labelText(UICaipViewController* s, const char* name) {
    auto* l = s->findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("(none)");
}

} // namespace

// Adds nothing to DishTest; the derived name gives these tests a suite of their own, and
// googletest still builds a new fixture for each of them.
class DishScreen : public DishTest {};

// The device is turned before the screen is opened, so the geometry checked is that of a screen
// laid out at opening; rotating an open one is tried in the zoom test further down.
TEST_F(DishScreen, ShowsPictureNamesPriceAndTextInBothLayouts) {
    writePicture(QStringLiteral("101.BMP"), QSize(400, 300));
    // The text file is named by the dish id plus M.TXT and written as UTF-8. The same sentence is
    // expected back in the text view below.
    writeFile(QStringLiteral("101M.TXT"), QStringLiteral("冰糖慢炖两小时，肥而不腻。").toUtf8());
    for (bool landscape : {true, false}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        stand(landscape);
        UICaipViewController* s = open(CaipDetail::kFromMenu, QStringLiteral("101"));
        ASSERT_TRUE(s);
        EXPECT_TRUE(root()->isShown(s));
        EXPECT_EQ(s->caiView->geometry(), landscape ? QRect(35, 26, 670, 503) : QRect(23, 138, 721, 542));
        // The text never overlaps the picture: in landscape it stands to the right (the picture
        // ends at 35 + 670 = 705, the text starts at 720), in portrait above it (the text ends at
        // 25 + 105 = 130, the picture starts at 138).
        EXPECT_EQ(s->text->geometry(), landscape ? QRect(720, 162, 297, 195) : QRect(357, 25, 370, 105));
        EXPECT_TRUE(s->im_back->hasImage()) << "the background of the orientation";
        // The setting setisCaiph decides the class of the picture view. This test leaves it alone
        // and gets a MyScrollView; the tests that set it to true get a plain ImageView in the same
        // place.
        auto* picture = qobject_cast<MyScrollView*>(s->scrollView());
        ASSERT_TRUE(picture) << "fitting off: the zoomable picture";
        EXPECT_EQ(picture->image().size(), QSize(400, 300)) << "the stored picture, deciphered";
        EXPECT_EQ(labelText(s, "caipName"), QStringLiteral("红烧肉"));
        EXPECT_EQ(labelText(s, "caipName2"), QStringLiteral("Dish 101"));
        EXPECT_EQ(labelText(s, "caipPrice"), QStringLiteral("48"));
        // This is the size asked for, not necessarily the one painted. What is painted comes from
        // shownTexts() below, with a font of its own.
        EXPECT_EQ(s->caipPrice->font().pixelSize(), 62);
        // The large price is drawn as high as its frame holds, never taller.
        auto* price = dynamic_cast<TextFit::Shown*>(s->caipPrice);
        ASSERT_TRUE(price);
        const TextFit::Fitted drawn = price->shownTexts().constFirst();
        ASSERT_EQ(drawn.lines.size(), 1);
        EXPECT_EQ(drawn.lines[0].text, QStringLiteral("48"));
        EXPECT_TRUE(s->caipPrice->rect().contains(drawn.lines[0].rect))
            << drawn.font.pixelSize() << " px in " << s->caipPrice->height() << " px";
        // The rectangle check above covers the drawn line; this one covers the whole line height
        // of the font, ascent and descent included.
        EXPECT_LE(QFontMetrics(drawn.font).height(), s->caipPrice->height());
        EXPECT_EQ(labelText(s, "caipDanw"), QStringLiteral("元/份"));
        EXPECT_EQ(s->text->text(), QStringLiteral("冰糖慢炖两小时，肥而不腻。"));
        EXPECT_EQ(ViewProps::alpha(s->text), 1.0);
        EXPECT_EQ(button(s, "bt_select")->text(), QStringLiteral("确定点菜"));
        // The two buttons are absent in different ways: the set button is not found at all, while
        // the delete button exists and is merely hidden, so it can be asked whether it is visible.
        EXPECT_FALSE(button(s, "bt_taocan")) << "a plain dish has no set button";
        EXPECT_FALSE(button(s, "bt_delete")->isVisible()) << "a new line is not on the table";
        ASSERT_TRUE(s->caipFormController());
        // Identity is what counts here. A form working on an equal copy would pass every text
        // check above, yet its edits would never reach the line that the screen orders.
        EXPECT_EQ(s->caipFormController()->m_dish(), s->m_dish()) << "the form edits the very line";
        EXPECT_EQ(s->caipFormController()->m_zuofs(), s->m_zuofs());
        dishShot(QStringLiteral("picture-and-text"));
        // The screen has to be closed within the pass, since the next one opens its own. settle()
        // lets the closing finish before the root is asked whether the detail screen is gone.
        s->backTo();
        settle();
        EXPECT_FALSE(root()->caipViewController());
    }
}

TEST_F(DishScreen, FittedPictureAndMissingOnes) {
    // Turns fitting on before the screen is opened, so that the picture view is created as an
    // ImageView.
    NSServer::setisCaiph(true);
    writePicture(QStringLiteral("101.BMP"), QSize(200, 100));
    UICaipViewController* s = open(CaipDetail::kFromMenu, QStringLiteral("101"));
    ASSERT_TRUE(s);
    ASSERT_TRUE(qobject_cast<ImageView*>(s->scrollView()));
    // Worked from the landscape box of 670 x 503: the 200 x 100 picture is widened to 670, which
    // makes it 335 high, and (503 - 335) / 2 = 84 is left above it.
    EXPECT_EQ(s->scrollView()->geometry(), QRect(0, 84, 670, 335));
    EXPECT_EQ(s->imageSize, QSize(200, 100));
    s->backTo();
    settle();

    // No file, and an id that cannot name one: the stand-in picture, no text.
    for (const QString& id : {QStringLiteral("301"), QStringLiteral("../101")}) {
        SCOPED_TRACE(id.toStdString());
        // Gives the menu entry the id under test. The first pass writes back the id it already
        // has, so the second can still find the entry under 301; the id with the path in it
        // therefore has to come last. Although 101.BMP exists by now, "../101" must not lead to
        // any picture.
        db->GetCaipFromID(QStringLiteral("301"))->m_strID = id;
        s = open(CaipDetail::kFromMenu, id);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->imageSize, QSize(640, 480)) << "nopic2.bmp";
        EXPECT_EQ(s->text->text(), QString());
        // With no text to show the view is made fully transparent, where the first test expects
        // 1.0 for a dish that has a text.
        EXPECT_EQ(ViewProps::alpha(s->text), 0.0);
        // There is no movie file for these ids either, so the button answers with a message
        // instead of starting a player.
        tap(button(s, "bt_movie"));
        EXPECT_EQ(lastMessage(), langText("caipv3"));
        closeAlerts();
        s->backTo();
        settle();
    }
}

TEST_F(DishScreen, MarketPriceAndHiddenPrices) {
    // One row per combination of dish and setting. Dish 201 is sold at the day's price: a word
    // takes the place of the number and the unit stays empty. With prices hidden, both labels are
    // empty for either dish.
    struct Case {
        const char* id;
        bool showMoney;
        const char* price;
        const char* unit;
    } const cases[] = {
        {"201", true, "时价", ""},
        {"101", true, "48", "元/份"},
        {"201", false, "", ""},
        {"101", false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.showMoney ? " shown" : " hidden"));
        // Set before the screen opens, which is when its labels are first filled.
        NSServer::setIsShowBigMoney(c.showMoney);
        UICaipViewController* s = open(CaipDetail::kFromMenu, QString::fromLatin1(c.id));
        ASSERT_TRUE(s);
        EXPECT_EQ(labelText(s, "caipPrice"), QString::fromUtf8(c.price));
        EXPECT_EQ(labelText(s, "caipDanw"), QString::fromUtf8(c.unit));
        // Only the row with the market price showing is photographed, once in each orientation.
        if (c.showMoney && QByteArray(c.id) == "201") {
            for (bool landscape : {true, false}) {
                stand(landscape);
                dishShot(QStringLiteral("market-price"));
            }
            // Back to landscape, so that the remaining rows open under the same conditions as the
            // first.
            stand(true);
        }
        s->backTo();
        settle();
    }
}

// Opening a set meal starts a timer, and when it fires the root shows the components. The test
// follows that path once to its end, then leaves before the timer fires, and last opens a line for
// which it must not start at all.
TEST_F(DishScreen, ASetMealOpensItsComponentsAfterHalfASecondUnlessLeftSooner) {
    UICaipViewController* s = open(CaipDetail::kFromHome, QStringLiteral("801"));
    ASSERT_TRUE(s);
    ASSERT_TRUE(button(s, "bt_taocan"));
    EXPECT_EQ(s->bomShowTimer().interval(), 500);
    EXPECT_TRUE(s->bomShowTimer().isActive());
    EXPECT_FALSE(root()->taoCanViewController());
    // The long limit is only a ceiling for a slow machine; the wait is over once the components
    // are open, normally soon after the 500 ms.
    ASSERT_TRUE(waitFor([&] { return root()->taoCanViewController() != nullptr; }, 60000));
    EXPECT_EQ(root()->taoCanViewController()->m_dish(), s->m_dish()) << "opened with the line itself";
    root()->taoCanViewController()->onCancel();
    settle();

    // Leaving sooner opens nothing.
    root()->welBigCaipBack();
    settle();
    s = open(CaipDetail::kFromHome, QStringLiteral("801"));
    ASSERT_TRUE(s);
    s->backTo();
    // That something does not happen can only be seen by waiting past its time: 700 ms outlast the
    // 500 ms of the timer, so a timer left running by backTo() would have fired by now.
    QTest::qWait(700);
    EXPECT_FALSE(root()->taoCanViewController());

    // A line with add-on lines is no set to open.
    DishPtr noodles = tableLine(QStringLiteral("501"));
    // These are the marks a line carries when a method was ordered as an add-on dish. m_bisSet
    // alone would look like a set meal; together with m_bAddOn it must bring up neither the button
    // nor the timer.
    noodles->m_bisSet = noodles->m_bAddOn = noodles->m_bisExp = true;
    desk->m_DishList = {noodles};
    // The list was replaced by hand, so the parent positions are worked out anew before the line
    // is opened.
    desk->RenumberParentPos();
    s = open(CaipDetail::kOrderedLine, QString(), noodles);
    ASSERT_TRUE(s);
    EXPECT_FALSE(button(s, "bt_taocan"));
    EXPECT_FALSE(s->bomShowTimer().isActive());
}

TEST_F(DishScreen, DoubleTapEnlargesThePictureAndBackUnlessTheScreenIsBusy) {
    // With fitting on, taps on the picture do not zoom, which leaves the double tap free to
    // enlarge it.
    NSServer::setisCaiph(true);
    writePicture(QStringLiteral("101.BMP"), QSize(400, 300));
    for (bool landscape : {true, false}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        stand(landscape);
        UICaipViewController* s = open(CaipDetail::kFromMenu, QStringLiteral("101"));
        ASSERT_TRUE(s);
        const QRect normal = s->caiView->geometry();
        const QRect full = landscape ? QRect(0, 0, 1024, 748) : QRect(0, 0, 768, 1004);
        // The centre of the normal frame also lies inside the full one, so one point serves for
        // the way there and the way back. In landscape it is about (369, 277).
        const QPoint onPicture = normal.center();
        taps(s, onPicture, 2);
        EXPECT_TRUE(waitFor([&] { return s->caiView->geometry() == full; }, 60000)) << "the picture grows";
        EXPECT_EQ(s->scrollView()->geometry(), full) << "fitted: stretched over the screen";
        dishShot(QStringLiteral("enlarged"));
        taps(s, onPicture, 2);
        EXPECT_TRUE(waitFor([&] { return s->caiView->geometry() == normal; }, 60000)) << "and back";
        // The picture's geometry is relative to caiView, hence the rectangle of the normal size
        // placed at the origin instead of normal itself.
        EXPECT_TRUE(QRect(QPoint(0, 0), normal.size()).contains(s->scrollView()->geometry())) << "fitted again";

        // A keypad of the form open: the double tap only closes it.
        tap(s->caipFormController()->bt_shul);
        ASSERT_TRUE(s->caipFormController()->numController());
        taps(s, onPicture, 2);
        EXPECT_FALSE(s->caipFormController()->numController());
        EXPECT_EQ(s->caiView->geometry(), normal);

        // During a page turn: nothing.
        s->canTouch = false;
        taps(s, onPicture, 2);
        EXPECT_EQ(s->caiView->geometry(), normal);
        s->canTouch = true;
        s->backTo();
        settle();
    }
}

TEST_F(DishScreen, OnTheZoomablePictureTapsZoomInsteadAndRotationKeepsTheZoom) {
    writePicture(QStringLiteral("101.BMP"), QSize(400, 300));
    UICaipViewController* s = open(CaipDetail::kFromMenu, QStringLiteral("101"));
    ASSERT_TRUE(s);
    auto* picture = qobject_cast<MyScrollView*>(s->scrollView());
    ASSERT_TRUE(picture);

    // Beside the picture a double tap enlarges it: the zoomable view takes the whole screen.
    // A tap that reached another control may have closed the screen: stop there, not on it.
    QPointer<UICaipViewController> alive(s);
    // The landscape picture ends at x = 705, so x = 1010 is well beside it and the taps do not
    // zoom.
    tapsAt(QPoint(1010, 30), 2);
    // The guard comes first in the condition: if the screen was closed by the taps, s dangles and
    // must not be read.
    ASSERT_TRUE(waitFor([&] { return alive && s->caiView->geometry() == QRect(0, 0, 1024, 748); }, 60000));
    // The same view object goes on with a bigger box; it is not replaced, which is why the pointer
    // taken before enlarging is still used here.
    EXPECT_EQ(picture->boxSize(), QSize(1024, 748));

    // On the picture a tap zooms in.
    taps(picture->viewport(), picture->viewport()->rect().center(), 1);
    EXPECT_FLOAT_EQ(float(picture->zoomScale()), 1.2f);
    EXPECT_EQ(s->caiView->geometry(), QRect(0, 0, 1024, 748));
    dishShot(QStringLiteral("enlarged-zoomed"));
    // The enlarged picture covers everything beside it: a double tap on it
    // (its first tap zooms once more) is the way back.
    taps(picture->viewport(), picture->viewport()->rect().center(), 2);
    EXPECT_FLOAT_EQ(float(picture->zoomScale()), 1.44f);
    ASSERT_TRUE(waitFor([&] { return s->caiView->geometry() == QRect(35, 26, 670, 503); }, 2000));

    // Rotating while enlarged in landscape shows the dish anew in the normal layout.
    tapsAt(QPoint(1010, 30), 2);
    ASSERT_TRUE(waitFor([&] { return alive && s->caiView->geometry() == QRect(0, 0, 1024, 748); }, 2000));
    stand(false);
    EXPECT_EQ(s->caiView->geometry(), QRect(23, 138, 721, 542));
    // The view is looked up again after the rotation, because showing the dish anew may replace
    // it; the earlier pointer is not used past this point. Its frame starts at (0, 0), being
    // relative to caiView.
    auto* again = qobject_cast<MyScrollView*>(s->scrollView());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->geometry(), QRect(0, 0, 721, 542));
}

// Paging moves through the menu in its order, passes over dishes with an empty category and wraps
// at both ends. Each turn swaps the line, the labels and the form, and sends one notice naming the
// table and the dish.
TEST_F(DishScreen, PagingWalksTheDishesWithACategoryAndTellsTheServer) {
    // A in "1010", B in "", C in "20", D in none (not on the menu).
    db->m_CaipArray = {dish("A", "甲", "10", "1010"), dish("B", "乙", "10", ""), dish("C", "丙", "10", "20")};
    UICaipViewController* s = open(CaipDetail::kFromMenu, QStringLiteral("A"));
    ASSERT_TRUE(s);
    // Reading the notices also empties them. This call throws away what opening the screen sent,
    // so each step below sees just its own.
    notices();
    struct Step {
        bool forward;
        // B is never expected. From A forward comes C, then A again past the end; backward from A
        // comes C past the start, then A.
        const char* expected;
    } const steps[] = {{true, "C"}, {true, "A"}, {false, "C"}, {false, "A"}};
    for (const Step& st : steps) {
        if (st.forward) s->nextCaip();
        else s->lastCaip();
        settle();
        EXPECT_EQ(s->m_dish()->m_strCaipID(), QString::fromLatin1(st.expected));
        EXPECT_TRUE(s->canTouch) << "the curl has ended";
        EXPECT_EQ(labelText(s, "caipName"), s->m_dish()->m_strCaipName);
        EXPECT_EQ(notices(), QStringList{QStringLiteral("caipdlg:A01:") + QString::fromLatin1(st.expected)});
    }
    EXPECT_EQ(s->caipFormController()->m_dish(), s->m_dish()) << "a new form for the new line";

    // One swipe, one dish.
    QTest::mousePress(window(), Qt::LeftButton, {}, at(QPoint(600, 600)));
    // Seven moves, from 560 down to 320, make up one drag. If each of them could turn a page, the
    // screen would run on; with two dishes in the walk, a second turn would already be back at A
    // instead of C.
    for (int x = 560; x >= 300; x -= 40) {
        QTest::qWait(8);
        QTest::mouseMove(window(), at(QPoint(x, 605)));
    }
    QTest::mouseRelease(window(), Qt::LeftButton, {}, at(QPoint(300, 605)), 8);
    settle();
    EXPECT_EQ(s->m_dish()->m_strCaipID(), QStringLiteral("C"));
    EXPECT_EQ(notices().size(), 1);

    // From a dish not on the menu: the first (next) or last (previous) dish with a category.
    s->m_dish()->setM_strCaipID(QStringLiteral("D"));
    s->nextCaip();
    settle();
    EXPECT_EQ(s->m_dish()->m_strCaipID(), QStringLiteral("A"));
    s->m_dish()->setM_strCaipID(QStringLiteral("D"));
    s->lastCaip();
    settle();
    EXPECT_EQ(s->m_dish()->m_strCaipID(), QStringLiteral("C"));
    // Drops the notices of the two turns above, so that the emptiness checked at the end speaks
    // for the last call alone.
    notices();
    // No dish with a category: nothing pages.
    for (const CaipPtr& c : db->m_CaipArray) c->m_strCategory = QString("");
    // With no dish to go to, the call must also leave canTouch true; a lock taken without a page
    // turn to release it would make the screen deaf to taps.
    s->nextCaip();
    settle();
    EXPECT_EQ(s->m_dish()->m_strCaipID(), QStringLiteral("C"));
    EXPECT_TRUE(notices().isEmpty());
    EXPECT_TRUE(s->canTouch);
}

// Both kinds are opened with a line handed in rather than a dish id. Paging would swap that line
// for another dish, so both directions must leave the very same object in place and send nothing.
TEST_F(DishScreen, ALineOfTheTableOrOfASetNeitherPagesNorNotifies) {
    DishPtr line = tableLine(QStringLiteral("101"));
    desk->m_DishList = {line};
    for (int type : {CaipDetail::kOrderedLine, CaipDetail::kSetComponent}) {
        SCOPED_TRACE(type);
        UICaipViewController* s = open(type, QString(), line);
        ASSERT_TRUE(s);
        notices();
        s->nextCaip();
        s->lastCaip();
        settle();
        EXPECT_EQ(s->givenLine(), line);
        EXPECT_TRUE(notices().isEmpty());
        s->backTo();
        settle();
    }
}

// Follows the movie from tap to rest twice: first it plays to its end, then it is left with
// Escape. Either way the player goes, canPlay turns false and the lock timer runs.
TEST_F(DishScreen, TheMoviePlaysFullScreenThenRestsFiveSeconds) {
    // Installed before the button is tapped, so that the player the screen creates is the scripted
    // one, which the test drives by hand.
    ScriptedMoviePlayer::install();
    // With this file present the button starts a player; without it the button answers caipv3, as
    // other tests here expect.
    writeFile(QStringLiteral("101.MP4"), QByteArray("movie"));
    UICaipViewController* s = open(CaipDetail::kFromMenu, QStringLiteral("101"));
    ASSERT_TRUE(s);
    tap(button(s, "bt_movie"));
    ASSERT_TRUE(s->moviePlayer());
    ScriptedMoviePlayer* player = ScriptedMoviePlayer::last();
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->isFullScreen());
    EXPECT_EQ(player->played(), QStringList{NSServer::getCaippicPath() + QStringLiteral("/101.MP4")});
    EXPECT_EQ(player->shownAtStart(), QList<bool>{true}) << "the tap shows the movie's frame at once";
    EXPECT_TRUE(player->isLoading());
    dishShot(QStringLiteral("movie-loading"));
    stand(false);
    dishShot(QStringLiteral("movie-loading"));
    stand(true);
    // The loading state lasts until the first picture arrives, not just until playing was
    // requested, so it is still on in both screenshots above.
    player->showPicture();
    EXPECT_FALSE(player->isLoading());
    player->finishPlaying();
    settle();
    EXPECT_FALSE(s->moviePlayer());
    EXPECT_FALSE(s->canPlay);
    EXPECT_TRUE(s->playLockTimer().isActive());
    EXPECT_EQ(s->playLockTimer().interval(), 5000);

    // A tap during the rest must explain itself and must not create a player.
    tap(button(s, "bt_movie"));
    EXPECT_EQ(lastMessage(), langText("play1"));
    EXPECT_FALSE(s->moviePlayer());
    for (bool landscape : {true, false}) {
        stand(landscape);
        dishShot(QStringLiteral("alert-play1"));
    }
    stand(true);
    closeAlerts();

    // QTimer::start(0) fires on the next turn of the event loop, but it also overwrites the
    // timer's interval with 0.
    s->playLockTimer().start(0); // the five seconds run out
    ASSERT_TRUE(waitFor([&] { return s->canPlay; }, 60000));
    // Undoes that side effect. A later start() without an argument would otherwise use the 0 and
    // end the second rest at once.
    s->playLockTimer().setInterval(CaipDetail::kPlayLockMs);
    tap(button(s, "bt_movie"));
    ASSERT_TRUE(s->moviePlayer());
    // Leaving full screen stops it as well.
    ASSERT_TRUE(s->moviePlayer()->view());
    QTest::keyClick(s->moviePlayer()->view(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(s->moviePlayer());
    EXPECT_FALSE(s->canPlay);
    // The rest's notice holds whichever way the movie stopped: it was left, not played to its end.
    tap(button(s, "bt_movie"));
    EXPECT_EQ(lastMessage(), langText("play1"));
    EXPECT_FALSE(lastMessage().contains(QStringLiteral("完毕"))) << qPrintable(lastMessage());
    closeAlerts();
    ScriptedMoviePlayer::uninstall();
}

// Provokes each message on purpose and checks its text before the picture is taken, so that no
// screenshot can show the wrong alert under a right name.
TEST_F(DishScreen, ScreenshotsOfTheAlerts) {
    for (bool landscape : {true, false}) {
        stand(landscape);
        UICaipViewController* s = open(CaipDetail::kFromMenu, QStringLiteral("201"));
        ASSERT_TRUE(s);
        tap(button(s, "bt_select"));
        EXPECT_EQ(lastMessage(), langText("caipv2"));
        dishShot(QStringLiteral("alert-caipv2"));
        closeAlerts();
        tap(button(s, "bt_movie"));
        EXPECT_EQ(lastMessage(), langText("caipv3"));
        dishShot(QStringLiteral("alert-caipv3"));
        closeAlerts();
        // The same button gives another answer once the table holds a line of this dish: caipv1
        // instead of the caipv2 it gave with an empty table.
        desk->m_DishList = {tableLine(QStringLiteral("201"))};
        tap(button(s, "bt_select"));
        EXPECT_EQ(lastMessage(), langText("caipv1"));
        dishShot(QStringLiteral("alert-caipv1"));
        closeAlerts();
        // Empties the table again, so that this line affects neither the refusals below nor the
        // second orientation.
        desk->m_DishList.clear();
        tap(s->caipFormController()->bt_shul);
        dishShot(QStringLiteral("keypad"));
        s->isSubViewShow(false);
        s->backTo();
        settle();

        // The refusals of a new line.
        s = open(CaipDetail::kFromMenu, QStringLiteral("101"));
        ASSERT_TRUE(s);
        // Kept so that the name can be put back. Each refusal is cured before the next is
        // provoked, first the name, then the quantity, then the sold-out list; with two causes at
        // once the alert would not show which check had answered.
        const QString name = s->m_dish()->m_strCaipName;
        s->m_dish()->m_strCaipName = QString("");
        tap(button(s, "bt_select"));
        EXPECT_EQ(lastMessage(), langText("selectcaip8"));
        dishShot(QStringLiteral("alert-selectcaip8"));
        closeAlerts();
        s->m_dish()->m_strCaipName = name;
        s->m_dish()->m_fQuantity = 0;
        tap(button(s, "bt_select"));
        EXPECT_EQ(lastMessage(), langText("selectcaip9"));
        dishShot(QStringLiteral("alert-selectcaip9"));
        closeAlerts();
        s->m_dish()->m_fQuantity = 1;
        db->m_SellOut->AddItem(QStringLiteral("101"), QString(""), QStringLiteral("0"));
        tap(button(s, "bt_select"));
        EXPECT_EQ(lastMessage(), langText("selectcaip10"));
        dishShot(QStringLiteral("alert-selectcaip10"));
        closeAlerts();
        // The list belongs to the database, not to the screen, and would still hold dish 101 in
        // the portrait pass.
        db->m_SellOut->RemoveAll();
        s->backTo();
        settle();
    }
}
