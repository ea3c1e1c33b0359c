// The home screen around its forms: touches (swipes, the hidden settings
// gesture, a panel closed by a tap), page turns, the idle movie and the
// default screen without a skin.

#include "HomeScreenTest.h"

#include "Animator.h"
#include "ImageButton.h"
#include "ImageView.h"
#include "InterfaceOrientation.h"
#include "LanguageText.h"
#include "NSLangueManager.h"
#include "NSScreen.h"
#include "UIDishLViewController.h"
#include "UILoginViewController.h"
#include "UISetViewController.h"

#include <QMouseEvent>
#include <QTest>
#include <QTimer>

namespace {

// Form1 to Form4 plain, Form2 and Form4 in one swipe group (Scoll), Form5 a
// tile form of three pages over category 1, Form6 plain; Form2 first. Every
// plain form has an order-list button in its middle, clear of the corners.
class WelcomeScreen : public HomeScreenTest {
protected:
    QString skinBody() const override {
        QString forms = QStringLiteral("<FormCnt>6</FormCnt><MainForm>Form2</MainForm>") + screensaver;
        const QString button = QStringLiteral("<Button1><Func>CheckList</Func><Rect>100,100,650,650</Rect></Button1>");
        for (int i : {1, 2, 3, 4, 6})
            forms += QStringLiteral("<Form%1>%2%3</Form%1>").arg(i).arg(i == 2 || i == 4 ? QStringLiteral("<Scoll/>") : QString(), button);
        forms += QStringLiteral("<Form5 noState='1'><CategoryId>1</CategoryId>");
        for (int j = 1; j <= 4; ++j)
            forms += QStringLiteral("<CaipImage%1 isShowBig='0' rect='%2,100,%3,180'/>").arg(j).arg(j * 150).arg(j * 150 + 100);
        return forms + QStringLiteral("</Form5>");
    }
    QString firstForm() const override { return QStringLiteral("Form2"); }
    void SetUp() override {
        HomeScreenTest::SetUp();
        ASSERT_TRUE(testutil::writeFile(NSServer::getMediaPath() + QStringLiteral("/A.MP4"), QByteArray("movie")));
    }

    static void send(QWidget* w, QEvent::Type type, const QPointF& at) {
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    // A finger put down at `from`, moved to `to` and lifted there.
    void drag(const QPointF& from, const QPointF& to) {
        send(home(), QEvent::MouseButtonPress, from);
        send(home(), QEvent::MouseMove, (from + to) / 2);
        send(home(), QEvent::MouseMove, to);
        send(home(), QEvent::MouseButtonRelease, to);
        settle();
    }
    void tap(const QPointF& at) { drag(at, at); }

    void turn(bool landscape) {
        NSServer::setIsHengB(landscape);
        root()->resize(landscape ? QSize(1024, 748) : QSize(768, 1004));
        root()->orientation().willAnimateRotationToInterfaceOrientation(
            landscape ? InterfaceOrientation::LandscapeRight : InterfaceOrientation::Portrait, 0);
        settle();
    }
    QString shown() const { return home() && home()->nowForm() ? home()->nowForm()->formName() : QString(); }
    bool listOpened() const { return root()->listViewController() && root()->isShown(root()->listViewController()); }

    QString screensaver;
};

TEST_F(WelcomeScreen, AMoveAcrossMarksASwipeWhoseEndRunsNoButton) {
    struct Case {
        const char* name;
        QPointF to; // from (400, 400), on the order-list button
        bool swipe;
    };
    const Case cases[] = {
        {"30 across, 100 down", {370, 500}, true},
        {"30 across the other way, 10 up", {430, 390}, true},
        {"30 across, 21 up", {370, 379}, false},
        {"24 across", {376, 400}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        finish();
        start();
        drag({400, 400}, c.to);
        EXPECT_EQ(listOpened(), !c.swipe);
        EXPECT_FALSE(home()->isTurn()) << "reset at the touch's end";
    }
}

TEST_F(WelcomeScreen, TwoTapsTopLeftThenTwoBottomRightOpenTheSettingsGate) {
    struct Case {
        const char* name;
        bool landscape;
        QList<QPointF> taps;
        bool opens;
    };
    const QList<QPointF> portrait = {{10, 10}, {20, 30}, {720, 980}, {740, 990}};
    const Case cases[] = {
        {"portrait", false, portrait, true},
        {"landscape", true, {{10, 10}, {20, 30}, {1000, 720}, {1000, 720}}, true},
        {"three top-left taps first", false, {{10, 10}, {20, 30}, {30, 30}, {720, 980}, {740, 990}}, false},
        {"a tap elsewhere between", false, {{10, 10}, {20, 30}, {400, 30}, {720, 980}, {740, 990}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        finish();
        start();
        turn(c.landscape);
        // The demo configuration: the gate opens the settings at once.
        NSServer::setJtNO(QStringLiteral("0"));
        NSServer::setIP(QString());
        for (const QPointF& p : c.taps) tap(p);
        EXPECT_EQ(root()->setViewController() != nullptr, c.opens);
    }
    // At any pace: a quick double tap in each corner, as the window system
    // delivers it (the second press comes with a double click).
    finish();
    start();
    turn(true);
    NSServer::setJtNO(QStringLiteral("0"));
    NSServer::setIP(QString());
    QWindow* window = root()->windowHandle();
    ASSERT_TRUE(window);
    QTest::mouseDClick(window, Qt::LeftButton, {}, home()->mapTo(root(), QPoint(10, 10)));
    QTest::mouseDClick(window, Qt::LeftButton, {}, home()->mapTo(root(), QPoint(1000, 720)));
    settle();
    EXPECT_TRUE(root()->setViewController());
}

TEST_F(WelcomeScreen, ATapWhileTheLoginPanelIsOpenOnlyClosesIt) {
    NSServer::setJtNO(QStringLiteral("5"));
    home()->set();
    settle();
    ASSERT_TRUE(root()->loginViewController());
    tap({400, 400});
    EXPECT_FALSE(root()->loginViewController());
    EXPECT_FALSE(listOpened()) << "the button under the tap did not run";
    tap({400, 400});
    EXPECT_TRUE(listOpened());
}

TEST_F(WelcomeScreen, PagesTurnWithinTheSwipeGroupAndThroughTheTilePages) {
    // Form2 and Form4 share the Scoll mark: Form3 is passed over.
    home()->nextPage();
    settle();
    EXPECT_EQ(shown(), QStringLiteral("Form4"));
    home()->nextPage();
    settle();
    EXPECT_EQ(shown(), QStringLiteral("Form4")) << "the last of its group";
    EXPECT_TRUE(home()->canTouch());
    EXPECT_EQ(home()->gestureStartPoint(), QPointF(-100, -100));

    // A swipe to the right turns back, as lastPage does.
    drag({600, 500}, {400, 500});
    EXPECT_EQ(shown(), QStringLiteral("Form4"));
    drag({300, 500}, {500, 500});
    EXPECT_EQ(shown(), QStringLiteral("Form2"));
    EXPECT_FALSE(listOpened()) << "a swipe presses no button";

    // Back from Form6 into the tile form: it opens at its last page.
    home()->nowForm()->goForm(home()->forms().value(QStringLiteral("Form6")).get(), true, home());
    settle();
    ASSERT_EQ(shown(), QStringLiteral("Form6"));
    home()->lastPage();
    settle();
    ASSERT_EQ(shown(), QStringLiteral("Form5"));
    VirtualForm* tiles = home()->nowForm();
    EXPECT_EQ(tiles->pagenum(), 2);
    EXPECT_EQ(tiles->pagenumsize(), 3);

    // From its last page forward: the next form of its group.
    home()->nextPage();
    settle();
    EXPECT_EQ(shown(), QStringLiteral("Form6"));

    // On an earlier page the page curls and touches wait for its end.
    home()->lastPage();
    settle();
    ASSERT_EQ(shown(), QStringLiteral("Form5"));
    home()->lastPage();
    settle();
    ASSERT_EQ(tiles->pagenum(), 1);
    Animator::setInstant(false);
    home()->nextPage();
    EXPECT_FALSE(home()->canTouch());
    EXPECT_EQ(tiles->pagenum(), 2);
    EXPECT_TRUE(testutil::waitFor([this] { return home()->canTouch(); }, 60000));
    Animator::setInstant(true);
}

// Forms numbered as far apart as a skin may number them: a page turn goes
// to the next form that exists, at once, and past the highest number it
// stays; the category picker finds a tile form wherever it is numbered.
class FarApartForms : public WelcomeScreen {
protected:
    QString skinBody() const override {
        const QString button =
            QStringLiteral("<Button1><Func>CheckList</Func><Rect>100,100,650,650</Rect></Button1>");
        return QStringLiteral("<FormCnt>2147483647</FormCnt><MainForm>Form1</MainForm>"
                              "<Form1>%1</Form1><Form7>%1</Form7><Form2147483647>%1</Form2147483647>"
                              "<Form2147483646 noState='1'><CategoryId>12</CategoryId>"
                              "<CaipImage1 isShowBig='0' rect='150,100,250,180'/></Form2147483646>")
            .arg(button);
    }
    QString firstForm() const override { return QStringLiteral("Form1"); }
};

TEST_F(FarApartForms, PageTurnsVisitOnlyTheFormsThatExist) {
    const struct {
        bool forward;
        const char* shown;
    } turns[] = {{true, "Form7"},          {true, "Form2147483646"},  {true, "Form2147483647"},
                 {true, "Form2147483647"}, {false, "Form2147483646"}, {false, "Form7"},
                 {false, "Form1"},         {false, "Form1"}};
    for (const auto& t : turns) {
        t.forward ? home()->nextPage() : home()->lastPage();
        settle();
        EXPECT_EQ(shown(), QLatin1String(t.shown)) << (t.forward ? "forward" : "back");
    }
    home()->nowForm()->selectCplbOk(QStringLiteral("12"), QString());
    settle();
    EXPECT_EQ(shown(), QStringLiteral("Form2147483646"));
}

TEST_F(WelcomeScreen, TheIdleMovieWaitsForNobodyTouchingAndForNoOtherScreen) {
    screensaver = QStringLiteral("<Screensavers><Time>30000</Time><Func>movie(a.mp4)</Func></Screensavers>");
    finish();
    start();
    NSScreen* idle = home()->screen();
    ASSERT_TRUE(idle);
    ASSERT_TRUE(idle->timer());
    EXPECT_EQ(idle->timer()->interval(), 30000);

    // A touch starts the whole wait again.
    QTest::qWait(1000);
    const int before = idle->timer()->remainingTime();
    tap({20, 600});
    ASSERT_TRUE(idle->timer());
    EXPECT_GT(idle->timer()->remainingTime(), before);

    // Another screen over the home screen: the tick plays nothing, the wait runs on.
    root()->welShowDishList();
    settle();
    idle->doScreen();
    EXPECT_FALSE(home()->moviePlayer());
    EXPECT_TRUE(idle->timer());
    root()->listViewController()->goBack();
    settle();

    // Within the pause after another movie, the idle movie still plays.
    home()->play(QRectF(100, 200, 400, 300), QStringLiteral("intro.mp4"));
    EXPECT_FALSE(idle->timer()) << "a movie stops the wait";
    ScriptedMoviePlayer::last()->finishPlaying();
    settle();
    EXPECT_FALSE(home()->canPlay());
    ASSERT_TRUE(idle->timer()) << "the end of a movie starts the wait again";
    idle->doScreen();
    ASSERT_TRUE(home()->moviePlayer());
    EXPECT_TRUE(home()->moviePlayer()->isFullScreen());
    EXPECT_EQ(home()->moviePlayer()->path(), NSServer::getMediaPath() + QStringLiteral("/A.MP4"));
    EXPECT_TRUE(AlertView::openAlerts().isEmpty());
    EXPECT_FALSE(idle->timer());
}

TEST_F(WelcomeScreen, OnlyAPositiveTimeAndALowerCaseMovieNameBringTheIdleMovie) {
    struct Case {
        const char* name;
        QString element;
        bool timer;
        bool plays;
    };
    const Case cases[] = {
        {"no element", QString(), false, false},
        {"time 0", QStringLiteral("<Screensavers><Time>0</Time><Func>movie(a.mp4)</Func></Screensavers>"), false, false},
        {"Movie(...)", QStringLiteral("<Screensavers><Time>1000</Time><Func>Movie(a.mp4)</Func></Screensavers>"), true, false},
        {"no parentheses", QStringLiteral("<Screensavers><Time>1000</Time><Func>movie a.mp4</Func></Screensavers>"), true, false},
        {"a path", QStringLiteral("<Screensavers><Time>1000</Time><Func>movie(../data/Orvex.ini)</Func></Screensavers>"), true, false},
        {"movie(a.mp4)", QStringLiteral("<Screensavers><Time>1000</Time><Func>movie(a.mp4)</Func></Screensavers>"), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screensaver = c.element;
        finish();
        start();
        NSScreen* idle = home()->screen();
        ASSERT_TRUE(idle);
        EXPECT_EQ(idle->timer() != nullptr, c.timer);
        if (!c.timer) continue;
        idle->doScreen();
        EXPECT_EQ(home()->moviePlayer() != nullptr, c.plays);
        if (!c.plays) {
            EXPECT_TRUE(idle->timer()) << "the wait runs on";
        }
    }
}

TEST_F(WelcomeScreen, TheIdleTimerTicksByItself) {
    screensaver = QStringLiteral("<Screensavers><Time>200</Time><Func>movie(a.mp4)</Func></Screensavers>");
    finish();
    start();
    EXPECT_TRUE(testutil::waitFor([this] { return home()->moviePlayer() != nullptr; }, 60000));
}

TEST_F(WelcomeScreen, WithoutASkinTheDefaultScreenHasItsToolbarAndTwoButtons) {
    QFile::remove(skinPath(QStringLiteral("INTERFACE.XML")));
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        finish();
        start(false);
        turn(landscape);
        ASSERT_TRUE(home()->toolBar() && home()->setButton() && home()->beginButton());
        EXPECT_TRUE(home()->toolBar()->hasImage());
        EXPECT_EQ(home()->setButton()->text(), langText("set"));
        EXPECT_EQ(home()->beginButton()->text(), langText("begin"));
        EXPECT_EQ(home()->geometry().size(), landscape ? QSize(1024, 748) : QSize(768, 1004));
        testutil::shot(root(), QStringLiteral("welcome"), QStringLiteral("default"));
        // The hidden corners stay free of the buttons.
        for (QWidget* b : {static_cast<QWidget*>(home()->setButton()), static_cast<QWidget*>(home()->beginButton())}) {
            EXPECT_FALSE(b->geometry().intersects(QRect(700, 950, 100, 100)));
            EXPECT_FALSE(b->geometry().intersects(QRect(960, 700, 100, 100)));
        }
    }
    QTest::mouseClick(home()->beginButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(root()->selectCaipViewController());
}

TEST_F(WelcomeScreen, ASkinHasNoDefaultButtonsAndShowsItsForm) {
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        turn(landscape);
        EXPECT_FALSE(home()->toolBar());
        EXPECT_FALSE(home()->setButton());
        EXPECT_EQ(shown(), QStringLiteral("Form2"));
    }
}

} // namespace
