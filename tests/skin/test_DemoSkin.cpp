// The demo restaurant's skin end to end: the real restaurant server on a
// free loopback port, a sync and a system update, then the terminal's home
// screen as a person meets it, in both orientations.

#include "AlertView.h"
#include "Animator.h"
#include "AppTest.h"
#include "InterfaceOrientation.h"
#include "LanguageCheck.h"
#include "LanguageText.h"
#include "Languages.h"
#include "LayoutCheck.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "NSScreen.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "OrvexPadForIpadAppDelegate.h"
#include "ScreenSize.h"
#include "ServerProcess.h"
#include "SwitchViewController.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TestSupport.h"
#include "UICplb2ViewController.h"
#include "UIDishLViewController.h"
#include "UILoginViewController.h"
#include "UISearchViewController.h"
#include "UIWelcomeViewController.h"
#include "VirtualButton.h"
#include "VirtualCaipShow.h"
#include "VirtualForm.h"
#include "VynValueSelectorView.h"
#include "WidgetTestUtil.h"

#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Each test has its own server process and a terminal synced from it, so changes to the table or
// the files do not reach the next test.
class DemoSkin : public AppTest {
protected:
    // The order matters: the sync needs the server's port, and the system update brings files such
    // as the demo movie, so both come before launch() builds the home screen. A failed ASSERT here
    // keeps the test body from running.
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(loadSyncedFrom(server.port()));
        NSServer::setCanHeng(true);
        ASSERT_TRUE(NSServer().updateSys());
        launch();
        settle();
    }
    // Alerts are closed while the terminal still exists, and the server stops last, after AppTest
    // has cleared its side.
    void TearDown() override {
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        AppTest::TearDown();
        server.stop();
    }

    UIWelcomeViewController* home() const { return root()->welcomeViewController(); }
    // Changes the form directly, without a button. The name is looked up in forms() in both
    // orientations, which relies on both descriptions having the same names. The ASSERT leaves
    // only this helper; the calling test goes on with the form it had.
    void go(const char* name) {
        VirtualForm* target = home()->forms().value(QString::fromLatin1(name)).get();
        ASSERT_TRUE(target) << name;
        home()->nowForm()->goForm(target, true, home());
        settle();
    }
    void shot(const QString& name) { testutil::shot(root(), QStringLiteral("skin"), name); }

    ServerProcess server;
};

// A missing label gives "(none)" and not an empty text, so a test that expects an empty name also
// proves that the label is there.
QString label(const UIWelcomeViewController* w, const QString& name) {
    const auto* l = w->findChild<QLabel*>(name);
    return l ? l->text() : QStringLiteral("(none)");
}

} // namespace

TEST_F(DemoSkin, TheHomeScreenReadsBothDescriptionsWithTheSameForms) {
    UIWelcomeViewController* w = home();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->hasXml());
    // The descriptions for the two orientations must agree in their form names, because a form is
    // carried from one to the other by name alone in these tests.
    EXPECT_EQ(w->forms().keys(), w->forms2().keys());
    EXPECT_EQ(w->forms().size(), 6);
    EXPECT_EQ(NSServer::getJtNO(), QStringLiteral("1"));
    EXPECT_FALSE(NSServer::isMustHeng());
    EXPECT_FALSE(NSServer::isMustShu());
    ASSERT_TRUE(w->screen());
    EXPECT_EQ(w->screen()->func(), QStringLiteral("movie(welcome.avi)"));
    ASSERT_TRUE(w->nowForm());
    EXPECT_EQ(w->nowForm()->formName(), QStringLiteral("Form1"));

    // Every function of the button language appears on some button.
    QStringList funcs;
    // The functions are collected from every form in forms(), not only from the one shown, since
    // some of them sit on inner pages.
    for (const auto& f : w->forms())
        for (const auto& b : f->virtualButtons()) funcs << b->func();
    // The whole text must match here: RunF(102,false) is not found through RunF(102).
    for (const char* f : {"CaipSearch", "Run", "Run(3010)", "Open(Form2)", "RunF(101)", "RunF(801)", "RunF(201)",
                          "RunF(702)", "RunF(102,false)", "CheckList", "Set", "NextPage", "PrevPage", "CateGrid"})
        EXPECT_TRUE(funcs.contains(QString::fromLatin1(f))) << f;
    EXPECT_TRUE(funcs.filter(QStringLiteral("Movie(")).size() == 1);

    for (bool landscape : {false, true}) {
        stand(landscape);
        ASSERT_TRUE(home()->nowForm());
        // Each orientation has its own form objects. Pointers are compared and not names, since
        // Form1 exists in both and a name would not show which one is in use.
        EXPECT_EQ(home()->nowForm(), (landscape ? home()->forms2() : home()->forms()).value(QStringLiteral("Form1")).get());
        shot(QStringLiteral("home"));
        go("Form6");
        shot(QStringLiteral("quick-dishes"));
        // Back to Form1, because the next orientation expects to begin there.
        go("Form1");
    }
}

// Five dishes on four tiles make two pages: four names on the first, and on the second one name
// and an empty tile.
TEST_F(DemoSkin, TheSignatureDishesPageWithNamesPricesAndThumbnails) {
    for (bool landscape : {true, false}) {
        stand(landscape);
        go("Form2");
        VirtualForm* f = home()->nowForm();
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->noState());
        EXPECT_EQ(f->pagenumsize(), 2) << "five dishes on four tiles";
        const QStringList names = {"红烧肉", "北京烤鸭", "宫保鸡丁", "水煮鱼"};
        for (int t = 0; t < 4; ++t) {
            // The labels count from 1 and the tile list from 0, so caipName1 belongs to
            // virtualCaipShows()[0].
            EXPECT_EQ(label(home(), QStringLiteral("caipName%1").arg(t + 1)), names[t]) << t;
            EXPECT_TRUE(f->virtualCaipShows()[t]->caipImage()->hasImage()) << t;
        }
        EXPECT_EQ(label(home(), QStringLiteral("caipPrice1")), QStringLiteral("48元/份"));
        shot(QStringLiteral("tile-page"));
        // The page is turned first and then drawn; the labels are read only after both steps.
        f->virtualNextPage();
        ASSERT_TRUE(f->showVirtualCaips());
        EXPECT_EQ(label(home(), QStringLiteral("caipName1")), QStringLiteral("临时菜"));
        // The unused tile must lose the name it had on the first page.
        EXPECT_EQ(label(home(), QStringLiteral("caipName2")), QString());
        shot(QStringLiteral("last-page"));
        go("Form1");
    }
}

// Two rules about the offline file: each change of the table's lines is written to it at once, and
// a refused dish leaves it byte for byte as it was.
TEST_F(DemoSkin, ATileToggleRewritesTheTablesOfflineFileAndASoldOutDishIsRefused) {
    go("Form2");
    const QString file = NSServer::outDeskPath();
    const QByteArray before = testutil::readFile(file);
    auto* quick = home()->findChild<QPushButton*>(QStringLiteral("caipQuickSel1"));
    ASSERT_TRUE(quick);
    QTest::mouseClick(quick, Qt::LeftButton);
    ASSERT_EQ(NSServer::getNowDesk()->m_DishList.size(), 1);
    EXPECT_NE(testutil::readFile(file), before);
    EXPECT_TRUE(testutil::readFile(file).contains("101"));
    // The same button works as a switch: the first click adds the dish, the second takes its line
    // away again.
    QTest::mouseClick(quick, Qt::LeftButton);
    EXPECT_TRUE(NSServer::getNowDesk()->m_DishList.isEmpty());

    // The sold-out list comes with a table's lines.
    NSDeskClass table;
    table.m_strDeskID = QStringLiteral("A01");
    ASSERT_TRUE(NSServer().XRefreshDishList(table));
    // Without this entry the click below would simply order the dish, so the test stops here if
    // the list did not arrive.
    ASSERT_TRUE(NSServer::getCaipDB()->IsCaipSellOut(QStringLiteral("702")));
    for (bool landscape : {false, true}) {
        stand(landscape);
        go("Form5");
        // The button is looked up anew in each orientation, after the form is shown. Number 2 is
        // the tile at index 1, which the check below ties to dish 702.
        auto* soldOut = home()->findChild<QPushButton*>(QStringLiteral("caipQuickSel2"));
        ASSERT_TRUE(soldOut);
        ASSERT_EQ(home()->nowForm()->virtualCaipShows()[1]->nowcaip()->m_strID, QStringLiteral("702"));
        const QByteArray saved = testutil::readFile(file);
        QTest::mouseClick(soldOut, Qt::LeftButton);
        settle();
        ASSERT_EQ(AlertView::openAlerts().size(), 1);
        AlertView* alert = AlertView::openAlerts().first();
        EXPECT_EQ(alert->title(), QStringLiteral("提示"));
        EXPECT_EQ(alert->message(), QStringLiteral("该菜品已沽清，请选择其他菜品！"));
        EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("确定"));
        EXPECT_EQ(testutil::readFile(file), saved);
        shot(QStringLiteral("sold-out"));
        // The alert is answered before the next orientation, where exactly one open alert is
        // expected again.
        alert->pressButton(0);
        settle();
        go("Form1");
    }
}

namespace {

// A finger put down and lifted at `at` on the home screen.
void tapAt(QWidget* w, const QPointF& at) {
    // The events go straight to the given widget, even if a child lies at that point, so the home
    // screen itself has to find the button from the position.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt reports the buttons still held after the event: the left one on a press, none on its
        // release.
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
}

} // namespace

// Taps every button of Form1 that has a function, each on a newly launched terminal, and picks the
// expectation from the function's text.
TEST_F(DemoSkin, EachHomeButtonTappedAtItsCentreDoesItsFunction) {
    // Texts and centres are copied because the buttons themselves disappear with the terminal on
    // each round.
    QList<QPair<QString, QPointF>> buttons;
    for (const auto& b : home()->nowForm()->virtualButtons())
        if (!b->func().isEmpty()) buttons << qMakePair(b->func(), b->location().center());
    ASSERT_GE(buttons.size(), 10);
    for (const auto& [func, centre] : buttons) {
        SCOPED_TRACE(func.toStdString());
        // A fresh start on the synced data for every button.
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        // The old terminal goes before the data is loaded again. Address and port are set after
        // load() and before launch(), so the new one talks to this test's server.
        delegate.reset();
        settle();
        load();
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        NSServer::setPort(server.port());
        launch();
        settle();
        ASSERT_EQ(home()->nowForm()->formName(), QStringLiteral("Form1"));
        tapAt(home(), centre);
        settle();
        // The bracket in the prefix keeps the two apart: RunF(101) does not begin with "Run(", so
        // it goes on to the detail view's branch.
        if (func.startsWith(QLatin1String("Run("))  || func == QLatin1String("Run")) {
            EXPECT_TRUE(root()->selectCaipViewController());
        } else if (func.startsWith(QLatin1String("RunF("))) {
            EXPECT_TRUE(root()->caipViewController());
        } else if (func.startsWith(QLatin1String("Open("))) {
            // Cuts the name out of the brackets: Open(Form2) has 11 characters, so mid(5, 5) gives
            // Form2.
            EXPECT_EQ(home()->nowForm()->formName(), func.mid(5, func.size() - 6));
        } else if (func == QLatin1String("CaipSearch")) {
            EXPECT_TRUE(root()->searchViewController());
        } else if (func == QLatin1String("CheckList")) {
            EXPECT_TRUE(root()->listViewController() && root()->isShown(root()->listViewController()));
        } else if (func.startsWith(QLatin1String("Movie("))) {
            EXPECT_TRUE(home()->moviePlayer());
        } else if (func == QLatin1String("NextPage")) {
            EXPECT_NE(home()->nowForm()->formName(), QStringLiteral("Form1"));
        } else if (func == QLatin1String("Set")) {
            // Company 1 with a server address: the settings login comes first.
            EXPECT_TRUE(root()->loginViewController());
        } else {
            // A function on Form1 that no branch knows fails the test, so a new kind of button
            // there needs its own expectation.
            ADD_FAILURE() << "no expectation for this function";
        }
    }
}

TEST_F(DemoSkin, TheRealPlayerPlaysTheDemoMovieInItsRectangleAndTapsComeBack) {
    // The skin's movie name is looked for in upper case on the disk, as with the other movie
    // buttons.
    const QFileInfo movie(NSServer::getMediaPath() + QStringLiteral("/WELCOME.AVI"));
    ASSERT_TRUE(movie.exists()) << "the system update brought the demo movie";
    const auto& buttons = home()->nowForm()->virtualButtons();
    const auto it = std::find_if(buttons.cbegin(), buttons.cend(),
                                 [](const auto& b) { return b->func().startsWith(QLatin1String("Movie(")); });
    ASSERT_NE(it, buttons.cend());
    tapAt(home(), (*it)->location().center());
    settle();
    ASSERT_TRUE(home()->moviePlayer());
    EXPECT_FALSE(home()->canTouch()) << "single taps wait for the movie";
    // 32 frames at 8 a second.
    EXPECT_TRUE(waitFor([this] { return !home()->moviePlayer(); }, 60000));
    // Nobody stopped the movie: it ran to its end, and that alone must switch single taps on
    // again.
    EXPECT_TRUE(home()->canTouch());
}

// The gate accepts an ordinary user of the restaurant too. The settings open, but the user stays
// without the administrator's right, unlike after the login with an empty name.
TEST_F(DemoSkin, AWaitersSettingsLoginOpensTheSettingsWithoutTheAdministratorsRight) {
    home()->set();
    settle();
    UILoginViewController* panel = root()->loginViewController();
    ASSERT_TRUE(panel);
    panel->loadView();
    panel->userId()->setText(QStringLiteral("1001"));
    panel->userPassword()->setText(QStringLiteral("1234"));
    panel->onOk();
    // The login is answered by the real server, so the settings are waited for.
    ASSERT_TRUE(waitFor([this] { return root()->setViewController() != nullptr; }));
    EXPECT_EQ(NSServer::getNowUser()->m_strUserID, QStringLiteral("1001"));
    EXPECT_FALSE(NSServer::isAdminUser(*NSServer::getNowUser()));
    EXPECT_FALSE(NSServer::isWaiterUser());
}

TEST_F(DemoSkin, TheCategoryPickerListsTheTopCategoriesAndChangesForms) {
    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        stand(landscape);
        go("Form4");
        UICplb2ViewController* picker = root()->cplb2ViewController();
        ASSERT_TRUE(picker);
        VynValueSelectorView* selector = picker->selectorVertical();
        ASSERT_TRUE(selector);
        EXPECT_EQ(selector->layout().values(), 6);
        // The form's own category 凉菜 (the second) fills the band.
        const int bandTop = selector->offset() + selector->selectionRect().y();
        // Rows are 112 high. Only when the band's top is a multiple of that does one row fill it
        // exactly, and the division below then gives its number.
        ASSERT_EQ(bandTop % 112, 0);
        // valueOfRow() turns the row into the category's index, which also holds in a list that
        // repeats its rows. Index 1 is the second category.
        EXPECT_EQ(selector->layout().valueOfRow(bandTop / 112), 1);
        TableView* list = selector->contentTableView();
        QStringList names;
        // Reads four rows, from one above the band to two below. A missing cell or label is left
        // out, so the list gets shorter and the comparison fails. Line breaks are removed because
        // the names are written from top to bottom.
        for (int r = bandTop / 112 - 1; r <= bandTop / 112 + 2; ++r)
            if (TableViewCell* cell = list->cellForRow(IndexPath{0, r}))
                if (auto* l = cell->findChild<QLabel*>(QStringLiteral("cplbName"))) names << l->text().remove(QLatin1Char('\n'));
        EXPECT_EQ(names, (QStringList{"热菜", "凉菜", "主食", "汤羹"}));
        shot(QStringLiteral("category-picker"));

        // A tap on 汤羹, two rows below: its form half a second later.
        TableViewCell* soup = list->cellForRow(IndexPath{0, bandTop / 112 + 2});
        ASSERT_TRUE(soup);
        QTest::mouseClick(soup, Qt::LeftButton, {}, QPoint(30, 20));
        EXPECT_TRUE(testutil::waitFor([&] { return home()->nowForm()->formName() == QLatin1String("Form5"); }, 60000));
        go("Form1");
    }
}

// Orders dish 101 twice from the quick-dish form and follows what the buttons then show: the
// quantity, the count on the order list's button and the mark of a sold-out dish.
TEST_F(DemoSkin, QuickOrderingFromTheDishButtonsWithItsMarks) {
    NSDeskClass table;
    table.m_strDeskID = QStringLiteral("A01");
    ASSERT_TRUE(NSServer().XRefreshDishList(table)); // brings the sold-out list
    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        // The portions of the first orientation would otherwise count here, and the first click
        // would already ask.
        NSServer::getNowDesk()->m_DishList.clear();
        NSServer::getRubbishs()->clear();
        stand(landscape);
        go("Form6");
        VirtualForm* form = home()->nowForm();
        auto find = [&](const char* func) -> VirtualButton* {
            for (const auto& b : form->virtualButtons())
                if (b->func() == QLatin1String(func)) return b.get();
            return nullptr;
        };
        VirtualButton* plain = find("RunF(101)");
        ASSERT_TRUE(plain);
        // The first click orders the dish at once. The second finds its unsent line and asks, and
        // button 1 of that question adds a portion, so one line with the quantity 2 is left.
        QTest::mouseClick(home(), Qt::LeftButton, {}, plain->location().center().toPoint());
        settle();
        QTest::mouseClick(home(), Qt::LeftButton, {}, plain->location().center().toPoint());
        settle();
        ASSERT_EQ(AlertView::openAlerts().size(), 1);
        AlertView::openAlerts()[0]->pressButton(1);
        settle();
        ASSERT_EQ(NSServer::getNowDesk()->m_DishList.size(), 1);
        EXPECT_EQ(NSServer::getNowDesk()->m_DishList[0]->m_fQuantity, 2.0f);
        // A button without a badge gives an empty text, which fails the comparison instead of
        // crashing.
        auto badge = [](VirtualButton* b) {
            auto* l = b && b->quickCaipView() ? b->quickCaipView()->findChild<QLabel*>() : nullptr;
            return l ? l->text() : QString();
        };
        EXPECT_EQ(badge(plain), QStringLiteral("2"));
        EXPECT_EQ(badge(find("CheckList")), QString::number(NSServer::getNowDesk()->m_iCaipCount));
        VirtualButton* soup = find("RunF(702)");
        ASSERT_TRUE(soup && soup->mark());
        // The mark is a label of its own beside the caption, so both can be read.
        EXPECT_EQ(soup->mark()->text(), QStringLiteral("暂缺"));
        ASSERT_TRUE(soup->ladel());
        EXPECT_EQ(soup->ladel()->text(), QStringLiteral("佛跳墙")) << "the button keeps its name";
        shot(QStringLiteral("quick-marks"));

        // A thumbnail midway to the order list.
        Animator::setInstant(false);
        // With animation on, quickSel() leaves one thumbnail under way in bufferImageVS(). The 300
        // ms let it get off the button for the picture, and the list is empty again once it has
        // landed.
        form->quickSel(NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("101")), plain, home(), true);
        ASSERT_EQ(form->bufferImageVS().size(), 1);
        QTest::qWait(300);
        shot(QStringLiteral("quick-flight"));
        EXPECT_TRUE(testutil::waitFor([&] { return form->bufferImageVS().isEmpty(); }, 60000));
        // Instant again before the next change of form, which is expected to be complete after
        // settle().
        Animator::setInstant(true);
        go("Form1");
    }
}

namespace {

// Finds a button of the shown form by its whole function text; null when there is no screen, form
// or match.
VirtualButton* buttonFor(const UIWelcomeViewController* w, const QString& func) {
    if (!w || !w->nowForm()) return nullptr;
    for (const auto& b : w->nowForm()->virtualButtons())
        if (b->func() == func) return b.get();
    return nullptr;
}

// Gives an empty text for a missing button or caption, so the comparison fails with its place
// named.
QString captionOf(const UIWelcomeViewController* w, const QString& func) {
    VirtualButton* b = buttonFor(w, func);
    return b && b->ladel() ? b->ladel()->text() : QString();
}

} // namespace

// The home screen in both languages and orientations: the skin's own words
// follow the language, every caption fits its button, and today's special
// names its dish under every menu of the restaurant.
TEST_F(DemoSkin, EveryCaptionFitsAndFollowsTheLanguageUnderEveryMenu) {
    const auto db = NSServer::getCaipDB();
    for (const QString& menu : {QStringLiteral("1"), QStringLiteral("2")}) {
        // As the settings' menu control switches it.
        db->selectCaipuID = menu;
        // The menu's id is set first; then its categories and its dishes are loaded in place of
        // the former menu's.
        db->loadDBCplb(menu);
        db->loadDBCaip(menu);
        for (const QString& language : testlang::all()) {
            testlang::use(language);
            for (bool landscape : {true, false}) {
                stand(landscape);
                // A home screen built afresh, as after the settings or the menu.
                root()->begin();
                settle();
                root()->backToWel();
                settle();
                // Goes with every check, since the same lines run for each menu, language and
                // orientation.
                const QString where =
                    QStringLiteral("menu %1, %2 %3")
                        .arg(menu, testlang::name(language), landscape ? QStringLiteral("landscape")
                                                                       : QStringLiteral("portrait"));
                ASSERT_TRUE(home() && home()->nowForm()) << qPrintable(where);
                EXPECT_EQ(captionOf(home(), QStringLiteral("Run")), langText("begin")) << qPrintable(where);
                EXPECT_EQ(captionOf(home(), QStringLiteral("Set")), langText("set")) << qPrintable(where);
                // A dish name is the restaurant's data and not a word of the skin, so it stays the
                // same in every language, and it must be found under the second menu too.
                EXPECT_EQ(captionOf(home(), QStringLiteral("RunF(102,false)")), QStringLiteral("北京烤鸭"))
                    << qPrintable(where) << ": today's special";
                langcheck::expectTidy(home(), where + QStringLiteral(" home"));
                // The picture's name carries the language but not the menu, so a second menu would
                // give the same names again.
                if (menu == QStringLiteral("1")) shot(testlang::name(language) + QStringLiteral("-home"));
                for (const char* form : {"Form2", "Form6"}) {
                    go(form);
                    langcheck::expectTidy(home(), where + u' ' + QLatin1String(form));
                    if (menu == QStringLiteral("1"))
                        shot(testlang::name(language) + u'-' + QLatin1String(form));
                }
                go("Form1");
            }
        }
    }
}

// The special's quantity badge lies on the home screen: the dish search
// opened over it covers it, also when the marks are drawn again meanwhile
// (ordering from the search does that).
TEST_F(DemoSkin, TheSearchCoversTheSpecialsBadge) {
    // The line is made by hand, because a tap on this button opens the detail view and orders
    // nothing. One portion on the table is enough for the badge.
    auto duck = std::make_shared<NSDishClass>();
    duck->CopyCaip(NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("102")), *NSServer::getMenuLookup());
    duck->m_fQuantity = 1.0f;
    NSServer::getNowDesk()->m_DishList << duck;
    root()->showSearchViewController();
    settle();
    ASSERT_TRUE(root()->searchViewController());
    // Draws the marks again while the search is open, the moment at which a new badge could end up
    // on top of it.
    home()->nowForm()->flashCaip(home());
    settle();
    VirtualButton* special = buttonFor(home(), QStringLiteral("RunF(102,false)"));
    // The badge must exist, or the check that it is not drawn over the search would pass without
    // proving anything.
    ASSERT_TRUE(special && special->quickCaipView());
    EXPECT_FALSE(layoutcheck::drawnOver(special->quickCaipView(), root()->searchViewController()))
        << "the badge floats over the search";
    shot(QStringLiteral("search-over-badge"));
}
