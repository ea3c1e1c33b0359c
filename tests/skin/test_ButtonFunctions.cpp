// The functions of skin buttons on the root's home screen: each text of the
// skin's small command language and what the terminal does for it.

#include "HomeScreenTest.h"

#include "AlertView.h"
#include "LanguageText.h"
#include "NSLangueManager.h"
#include "NSUserClass.h"
#include "OrvexPadForIpadAppDelegate.h"
#include "InterfaceOrientation.h"
#include "PageTurn.h"
#include "ScreenSize.h"
#include "ScriptedMoviePlayer.h"
#include "SkinConstants.h"
#include "SwitchViewController.h"
#include "UICaipViewController.h"
#include "UILoginViewController.h"
#include "UISelectCaipViewController.h"
#include "VirtualButton.h"

#include <QTest>
#include <functional>

namespace {

using ButtonFunctions = HomeScreenTest;

// What a pressed button did, as far as a person can see it.
struct Seen {
    QString form = {};       // the form shown on the home screen, while it is shown
    QString category = {};   // the menu's category, when the menu opened
    QString detail = {};     // the dish of the detail view, when it opened
    // The flags start false and the texts empty, so a case names only what it expects, and the
    // comparison also proves that nothing else happened.
    bool question = false;
    bool movie = false;
    bool search = false;
    bool list = false;
    float ordered = 0;       // unsent portions of the dish on the table
};

} // namespace

// Each case gets a new home screen, its own table lines and one press() of the text. What can be
// seen afterwards is gathered in a Seen and compared field by field with the wanted one. Form3 is
// the form shown at the start, so a wanted Form3 and nothing else means that the press had no
// effect.
TEST_F(ButtonFunctions, EachFunctionTextDoesItsOwnThingAndMalformedOnesDoNothing) {
    struct Case {
        const char* func;
        std::function<void()> before; // table lines
        Seen want;
    };
    const QString dish = QStringLiteral("1001");
    // Small differences in the text matter. RunF without brackets opens the menu as Run does, and
    // Run(99) falls back to category 1. RunF(1001,false) opens the detail view, but with a space
    // before "false" the dish is ordered as by RunF(1001). When an unsent line of the dish is
    // already there, RunF(1001) asks first, and the quantity is still 1 while the question stands.
    const std::vector<Case> cases = {
        {"Run", {}, {.category = QStringLiteral("1")}},
        {"Run(12)", {}, {.category = QStringLiteral("121")}},
        {"Run(99)", {}, {.category = QStringLiteral("1")}},
        {"RunF(1001)", {}, {.form = "Form3", .ordered = 1}},
        {"RunF(1001,true)", {}, {.form = "Form3", .ordered = 1}},
        {"RunF(1001,false)", [] { addLine(QStringLiteral("1001"), NSDishClass::kStateNew); },
         {.detail = dish, .ordered = 1}},
        {"RunF(1001, false)", {}, {.form = "Form3", .ordered = 1}},
        {"RunF(1001)", [] { addLine(QStringLiteral("1001"), NSDishClass::kStateNew); },
         {.form = "Form3", .question = true, .ordered = 1}},
        {"RunF(1001)", [] { addLine(QStringLiteral("1001"), 1); addLine(QStringLiteral("1001"), 3);
                            // Lines in the states 1, 3 and 4 are not unsent ones: no question
                            // comes, and the press adds a new line of its own, which alone makes
                            // up the 1 in ordered.
                            addLine(QStringLiteral("1001"), 4); },
         {.form = "Form3", .ordered = 1}},
        {"RunF(4444)", {}, {.form = "Form3"}},
        {"RunF", {}, {.category = QStringLiteral("1")}},
        {"Open(Form5)", {}, {.form = "Form5"}},
        {"Open(Form2)", {}, {.form = "Form2"}},
        {"RunF Open(Form2)", {}, {.form = "Form2"}},
        {"CheckList", {}, {.form = "Form3", .list = true}},
        {"CaipSearch Run", {}, {.form = "Form3", .search = true}},
        {"Movie(100,200,500,500,intro.mp4)", {}, {.form = "Form3", .movie = true}},
        {"", {}, {.form = "Form3"}},
        {"CateGrid", {}, {.form = "Form3"}},
        {"Open(Form9)", {}, {.form = "Form3"}},
        {"Open", {}, {.form = "Form3"}},
        {"Movie(1,2,3)", {}, {.form = "Form3"}},
        {"Movie(0,0,0,0,../data/Orvex.ini)", {}, {.form = "Form3"}},
        {"Movie(0,0,1e300,100,intro.mp4)", {}, {.form = "Form3"}},
    };
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.func);
        // The first case uses the screen that the fixture has already put up; each later one
        // replaces it, so no form, alert or movie is carried over.
        if (!first) {
            finish();
            start();
        }
        first = false;
        // The lines are reached through NSServer and not through the screen. They are emptied
        // before the case adds its own, because a left-over portion of 1001 would turn a plain
        // order into the question.
        NSServer::getNowDesk()->m_DishList.clear();
        NSServer::getRubbishs()->clear();
        if (c.before) c.before();
        press(QString::fromUtf8(c.func));

        Seen seen;
        // The form is noted only while the home screen is shown. Where the menu or the detail view
        // takes its place, the text stays empty, which is why those cases name no form.
        if (home() && root()->isShown(home()) && home()->nowForm()) seen.form = home()->nowForm()->formName();
        if (root()->selectCaipViewController() && root()->selectCaipViewController()->nowCplb())
            seen.category = root()->selectCaipViewController()->nowCplb()->categoryId();
        if (root()->caipViewController() && root()->caipViewController()->m_dish())
            seen.detail = root()->caipViewController()->m_dish()->m_strCaipID();
        for (AlertView* a : AlertView::openAlerts()) {
            // Other alerts are passed over; the tag alone tells the dish question apart.
            if (a->tag() != SkinConstants::kDishQuestionTag) continue;
            seen.question = true;
            EXPECT_EQ(a->title(), QStringLiteral("提示"));
            EXPECT_EQ(a->message(), QStringLiteral("该菜品已被点选，是否需要再加一份或者减少一份?"));
            EXPECT_EQ(a->buttonTitleAtIndex(0), QStringLiteral("取消"));
            EXPECT_EQ(a->buttonTitleAtIndex(1), QStringLiteral("+1份"));
            EXPECT_EQ(a->buttonTitleAtIndex(2), QStringLiteral("-1份"));
            // While the question stands, the form holds the dish and the screen that it was asked
            // for.
            EXPECT_EQ(home()->nowForm()->selCaip()->m_strID, dish);
            EXPECT_EQ(home()->nowForm()->selController(), home());
        }
        seen.movie = home() && home()->moviePlayer();
        seen.search = root()->searchViewController() != nullptr;
        seen.list = root()->listViewController() != nullptr;
        // Only new lines of 1001 are added up, so an order for another dish or a sent line leaves
        // the sum at 0. The sums are small whole numbers, which a float holds exactly.
        for (const DishPtr& line : NSServer::getNowDesk()->m_DishList)
            if (line->m_strCaipID() == dish && line->m_iState == NSDishClass::kStateNew) seen.ordered += line->m_fQuantity;

        EXPECT_EQ(seen.form, c.want.form);
        EXPECT_EQ(seen.category, c.want.category);
        EXPECT_EQ(seen.detail, c.want.detail);
        EXPECT_EQ(seen.question, c.want.question);
        EXPECT_EQ(seen.movie, c.want.movie);
        EXPECT_EQ(seen.search, c.want.search);
        EXPECT_EQ(seen.list, c.want.list);
        EXPECT_EQ(seen.ordered, c.want.ordered);
        if (seen.movie) {
            ScriptedMoviePlayer* player = ScriptedMoviePlayer::last();
            ASSERT_TRUE(player);
            // The file name is looked for in upper case in the media folder: intro.mp4 in the skin
            // becomes INTRO.MP4.
            EXPECT_EQ(player->played(), QStringList{NSServer::getMediaPath() + QStringLiteral("/INTRO.MP4")});
            // The four numbers are left, top, right and bottom, not a size: 500 - 100 gives the
            // width 400 and 500 - 200 the height 300.
            EXPECT_EQ(player->frame(), QRect(100, 200, 400, 300));
        }
        // A refused movie text must not even create a player. The case that does play comes
        // earlier in the table, so this also needs its player to be gone with its screen.
        if (c.want.form == QLatin1String("Form3") && !seen.movie) {
            EXPECT_TRUE(ScriptedMoviePlayer::players().isEmpty());
        }
    }
}

// The press that stops the movie is used up by that: the first CaipSearch opens no search, and the
// same text pressed again does.
TEST_F(ButtonFunctions, WhileAMoviePlaysAnyButtonOnlyStopsIt) {
    press(QStringLiteral("Movie(100,200,500,500,intro.mp4)"));
    ASSERT_TRUE(home()->moviePlayer());
    press(QStringLiteral("CaipSearch"));
    EXPECT_FALSE(home()->moviePlayer());
    EXPECT_FALSE(root()->searchViewController());
    press(QStringLiteral("CaipSearch"));
    EXPECT_TRUE(root()->searchViewController());
}

TEST_F(ButtonFunctions, AMovieInARectangleTakesNoSingleTapsAndGivesThemBackWhenItEnds) {
    press(QStringLiteral("Movie(100,200,500,500,intro.mp4)"));
    ASSERT_TRUE(home()->moviePlayer());
    // canTouch() is the switch for single taps. It is off while the movie plays in a rectangle, so
    // the click at (30, 30) must open no list and must leave the movie running.
    EXPECT_FALSE(home()->canTouch());
    // A single tap on the form's button does nothing.
    QTest::mouseClick(home(), Qt::LeftButton, {}, QPoint(30, 30));
    settle();
    EXPECT_FALSE(root()->listViewController());
    EXPECT_TRUE(home()->moviePlayer());

    // The scripted player ends only when told to, so the test chooses the moment; settle() then
    // lets the screen take the end in.
    ScriptedMoviePlayer::last()->finishPlaying();
    settle();
    EXPECT_FALSE(home()->moviePlayer());
    EXPECT_TRUE(home()->canTouch());
    QTest::mouseClick(home(), Qt::LeftButton, {}, QPoint(30, 30));
    settle();
    EXPECT_TRUE(root()->listViewController()) << "the screen takes taps again";
}

// Four zeros mean the full screen. Taps are not switched off in that case, unlike for a movie in a
// rectangle.
TEST_F(ButtonFunctions, AZeroRectanglePlaysFullScreenAndAnotherMovieWaitsForThePause) {
    press(QStringLiteral("Movie(0,0,0,0,intro.mp4)"));
    ASSERT_TRUE(home()->moviePlayer());
    EXPECT_TRUE(home()->moviePlayer()->isFullScreen());
    EXPECT_TRUE(home()->canTouch());
    // Leaving full screen counts as stopping, and a stop starts the pause in which canPlay() is
    // false.
    home()->moviePlayer()->setFullScreen(false);
    settle();
    EXPECT_FALSE(home()->moviePlayer()) << "leaving full screen stops it";
    EXPECT_FALSE(home()->canPlay());

    // During the pause the text is understood but refused: no player appears, and one alert with a
    // single confirming text says why.
    press(QStringLiteral("Movie(100,200,500,500,intro.mp4)"));
    EXPECT_FALSE(home()->moviePlayer());
    const auto alerts = AlertView::openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0]->title(), QStringLiteral("提示"));
    EXPECT_EQ(alerts[0]->message(), langText("play1"));
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), QStringLiteral("确定"));
    alerts[0]->dismiss();

    // Nothing here ends the pause; canPlay() has to come back by itself. The minute is only an
    // upper limit for a slow machine.
    EXPECT_TRUE(testutil::waitFor([this] { return home()->canPlay(); }, 60000));
    press(QStringLiteral("Movie(100,200,500,500,intro.mp4)"));
    EXPECT_TRUE(home()->moviePlayer());
}

TEST_F(ButtonFunctions, OpenCurlsUpToAHigherFormAndDownToALowerOne) {
    // With instant animation the turn would be over before it could be looked at. Here it must
    // still be running after press().
    Animator::setInstant(false);
    press(QStringLiteral("Open(Form5)"));
    PageTurn* turn = PageTurn::running(root());
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->kind(), PageTurn::CurlUp);
    EXPECT_EQ(turn->name(), QStringLiteral("showForm"));
    EXPECT_EQ(home()->nowForm()->formName(), QStringLiteral("Form5"));
    VirtualForm* form5 = home()->nowForm();
    // Both the turn and the form's buffer must be finished before the next Open, so that the
    // second turn is seen on its own.
    EXPECT_TRUE(testutil::waitFor([&] { return !PageTurn::running(root()) && !form5->bufferController(); }, 60000));

    press(QStringLiteral("Open(Form2)"));
    turn = PageTurn::running(root());
    ASSERT_TRUE(turn);
    EXPECT_EQ(turn->kind(), PageTurn::CurlDown);
    VirtualForm* form2 = home()->nowForm();
    EXPECT_EQ(form2->formName(), QStringLiteral("Form2"));
    EXPECT_TRUE(testutil::waitFor([&] { return !PageTurn::running(root()) && !form2->bufferController(); }, 60000));
    // The setting is shared by the whole program, so it is put back for the tests that follow.
    Animator::setInstant(true);
}

// Either the login panel or the settings open, never both. Company 5 and a set address lead to the
// panel; company 1 or 0 without an address leads straight to the settings.
TEST_F(ButtonFunctions, TheSettingsGateAsksForALoginOutsideTheDemoAndRewritesNobody) {
    struct Case {
        const char* name;
        bool skinned;
        QString company, ip;
        bool panel;          // the settings login is asked
        QString admin;       // the code typed with an empty name, when the panel opens
    };
    const std::vector<Case> cases = {
        {"skin, company 5", true, QStringLiteral("5"), QString(), true, QStringLiteral("3749")},
        {"skin, company 1, no address", true, QStringLiteral("1"), QString(), false, QString()},
        {"no skin, demo", false, QStringLiteral("0"), QString(), false, QString()},
        {"no skin, an address", false, QStringLiteral("0"), QStringLiteral("127.0.0.1"), true, QStringLiteral("3749")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The description must be gone before start() builds the screen, because hasXml() is
        // checked right after it.
        if (!c.skinned) QFile::remove(skinPath(QStringLiteral("INTERFACE.XML")));
        finish();
        start(c.skinned);
        ASSERT_EQ(home()->hasXml(), c.skinned);
        // Company and address are set after the start, so the gate has to judge them when it is
        // pressed.
        NSServer::setJtNO(c.company);
        NSServer::setIP(c.ip);
        // The waiter mark is set here so that its removal by the login can be seen at the end.
        NSServer::setIsWaiterUser(true);
        auto user = NSServer::getNowUser();
        user->m_strUserName = QStringLiteral("小王");
        user->m_strUserDesc = QStringLiteral("服务员");

        // A screen without a skin has no Set button to press, so the gate is called directly.
        if (c.skinned) press(QStringLiteral("Set"));
        else home()->set();
        settle();
        EXPECT_EQ(user->m_strUserDesc, QStringLiteral("服务员")) << "the gate rewrites nobody";
        UILoginViewController* panel = root()->loginViewController();
        EXPECT_EQ(panel != nullptr, c.panel);
        EXPECT_EQ(root()->setViewController() != nullptr, !c.panel);
        if (!panel) continue;

        // Pressing the gate again only closes the panel.
        home()->set();
        settle();
        EXPECT_FALSE(root()->loginViewController());
        EXPECT_FALSE(root()->setViewController());

        home()->set();
        settle();
        // The first panel was closed by the second call, so its pointer is no longer used and the
        // new panel is fetched.
        panel = root()->loginViewController();
        ASSERT_TRUE(panel);
        panel->loadView();
        panel->userId()->setText(QString());
        panel->userPassword()->setText(c.admin);
        panel->onOk();
        settle();
        EXPECT_TRUE(testutil::waitFor([this] { return root()->setViewController() != nullptr; }, 60000));
        // The code with an empty name makes the current user an administrator and takes the waiter
        // mark away.
        EXPECT_TRUE(NSServer::isAdminUser(*NSServer::getNowUser()));
        EXPECT_FALSE(NSServer::isWaiterUser());
    }
}

TEST_F(ButtonFunctions, ScreenshotsOfTheDishQuestionTheMoviePauseAndAMovieInARectangle) {
    for (const bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        NSServer::setIsHengB(landscape);
        root()->resize(landscape ? QSize(1024, 748) : QSize(768, 1004));
        settle();
        root()->orientation().willAnimateRotationToInterfaceOrientation(
            landscape ? InterfaceOrientation::LandscapeRight : InterfaceOrientation::Portrait, 0);
        settle();
        auto shot = [this](const char* name) { testutil::shot(root(), QStringLiteral("welcome"), QString::fromLatin1(name)); };

        addLine(QStringLiteral("1001"), NSDishClass::kStateNew);
        press(QStringLiteral("RunF(1001)"));
        ASSERT_EQ(AlertView::openAlerts().size(), 1);
        shot("dish-question");
        AlertView::openAlerts()[0]->dismiss();
        // The second orientation adds its line again, so the table is emptied to begin with one
        // line each time.
        NSServer::getNowDesk()->m_DishList.clear();

        press(QStringLiteral("Movie(100,200,500,500,intro.mp4)"));
        ASSERT_TRUE(home()->moviePlayer());
        shot("movie-in-rectangle");
        // This press only stops the movie and opens no list. The pause it starts is what makes the
        // next movie text bring the alert.
        press(QStringLiteral("CheckList"));
        ASSERT_FALSE(home()->moviePlayer());
        press(QStringLiteral("Movie(100,200,500,500,intro.mp4)"));
        ASSERT_EQ(AlertView::openAlerts().size(), 1);
        shot("play1");
        AlertView::openAlerts()[0]->dismiss();
        // Ends the pause at once; otherwise the movie of the next orientation would be refused.
        home()->setCanPlay(true);
        settle();
    }
}
