/*
 * Drives the root SwitchViewController through its screen changes and checks which screens it
 * holds, which one is shown and at what size. Each test starts from the fixture's launched app,
 * then acts by clicking real buttons or by calling the controllers directly. The getters on the
 * root serve as the probe: a null result means the screen was released, while isShown tells a held
 * screen from a visible one. Changes that don't finish within the call are followed by settle() or
 * a waitFor() on the expected state, so the order of act, wait and check matters.
 */
#include "AppTest.h"

#include "AlertView.h"
#include "LanguageText.h"
#include "NSLangueManager.h"
#include "NSCaipDBClass.h"
#include "NSCplbTreeClass.h"
#include "NSDishClass.h"
#include "UICaipViewController.h"
#include "UIDishLViewController.h"
#include "ImageButton.h"
#include "TableView.h"
#include "UISelectCaipViewController.h"
#include "UISetViewController.h"
#include "UITaoCanViewController.h"
#include "UIWelcomeViewController.h"

#include <QPushButton>

// Launches the app before every test and dismisses the alerts that are open by then, so a test
// that counts alerts sees only its own. The stand(true) call comes last, after launch() and the
// dismissals.
class TransitionTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        launch();
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        stand(true);
    }
};

TEST_F(TransitionTest, BeginOpensMenuBrowsingAtACategoryAndBackReturnsToANewWelcomeScreen) {
    SwitchViewController* r = root();
    const auto& tops = NSServer::getCaipDB()->rootCplbTrees;
    // ASSERT leaves the test here on failure, which matters because first() and last() below must
    // not be called on an empty container.
    ASSERT_FALSE(tops.isEmpty());
    QTest::mouseClick(r->welcomeViewController()->beginButton(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(r->selectCaipViewController());
    EXPECT_FALSE(r->welcomeViewController()) << "released at once";
    EXPECT_GE(r->selectCaipViewController()->caipTable()->numberOfRows(0), 1) << "refreshed";
    // Browsing lands on a leaf where it can: a top category with sub-categories opens at its first
    // one, and one without opens at itself.
    const CplbTreePtr first = tops.first()->subCplbTrees.isEmpty() ? tops.first() : tops.first()->subCplbTrees.first();
    EXPECT_EQ(r->selectCaipViewController()->nowCplb(), first);
    shot(QStringLiteral("menu"), r->selectCaipViewController(), fullArea());

    QTest::mouseClick(r->selectCaipViewController()->button("bt_back"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(r->selectCaipViewController());
    ASSERT_TRUE(r->welcomeViewController());
    EXPECT_TRUE(r->isShown(r->welcomeViewController()));

    // A category id opens at that category (or its first sub-category); an
    // unknown id browses the whole menu.
    const QString id = tops.last()->categoryId();
    r->begin(id);
    settle();
    const CplbTreePtr last = tops.last()->subCplbTrees.isEmpty() ? tops.last() : tops.last()->subCplbTrees.first();
    EXPECT_EQ(r->selectCaipViewController()->nowCplb(), last);
    // The category in use stays the top-level one even when nowCplb() is its first sub-category;
    // the unknown id below leaves it null.
    EXPECT_EQ(NSServer::getUseCplbTree(), tops.last());
    r->backToWel();
    r->begin(QStringLiteral("no-such-category"));
    settle();
    EXPECT_EQ(r->selectCaipViewController()->nowCplb(), first);
    EXPECT_FALSE(NSServer::getUseCplbTree());
}

TEST_F(TransitionTest, AnEmptyMenuStaysOnTheWelcomeScreenWithANotice) {
    // Emptied after launch, so the welcome screen is already up and begin() is what meets the
    // empty menu.
    NSServer::getCaipDB()->rootCplbTrees.clear();
    root()->begin();
    settle();
    EXPECT_FALSE(root()->selectCaipViewController());
    EXPECT_TRUE(root()->welcomeViewController());
    ASSERT_EQ(AlertView::openAlerts().size(), 1);
    EXPECT_EQ(AlertView::openAlerts().first()->message(), langText("switch2"));
}

TEST_F(TransitionTest, SettingsSlideInAndBackBringsANewWelcomeScreen) {
    SwitchViewController* r = root();
    // QPointer turns null when the object is destroyed, so the wait below proves that the old
    // screen was deleted, not merely hidden.
    QPointer<UIWelcomeViewController> old = r->welcomeViewController();
    QTest::mouseClick(old->setButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !old; }));
    ASSERT_TRUE(r->setViewController());
    shot(QStringLiteral("settings"), r->setViewController(), QRect(0, 0, 1024, 748));
    r->setViewController()->goBack();
    ASSERT_TRUE(waitFor([&] { return !r->setViewController(); }));
    ASSERT_TRUE(r->welcomeViewController());
    // Checking the origin as well as the size shows that the new screen fills the whole landscape
    // area.
    EXPECT_EQ(r->welcomeViewController()->geometry(), QRect(0, 0, 1024, 748));
}

TEST_F(TransitionTest, OrderListFromTheWelcomeScreenAndFromMenuBrowsing) {
    SwitchViewController* r = root();
    r->welShowDishList();
    ASSERT_TRUE(r->listViewController());
    EXPECT_TRUE(r->listViewController()->isBackToWel());
    r->listViewController()->goBack();
    // Opened from the welcome screen, the list is off screen as soon as goBack() returns, so no
    // wait is needed. Opened from the menu further down, it is released, which the test has to
    // wait for.
    EXPECT_FALSE(r->isShown(r->listViewController())) << "taken out, still held";
    EXPECT_TRUE(r->isShown(r->welcomeViewController()));

    r->begin();
    r->dishlist();
    settle();
    ASSERT_TRUE(r->listViewController());
    EXPECT_FALSE(r->listViewController()->isBackToWel());
    EXPECT_EQ(r->listViewController()->geometry(), QRect(0, 0, 1024, 748));
    r->listViewController()->goBack();
    ASSERT_TRUE(waitFor([&] { return !r->listViewController(); }));
    EXPECT_TRUE(r->isShown(r->selectCaipViewController()));
}

TEST_F(TransitionTest, DishDetailOrSetChoiceAndTheSoldOutList) {
    SwitchViewController* r = root();
    r->begin();
    auto db = NSServer::getCaipDB();
    CaipPtr plain;
    // Takes the first dish that is not a fixed set, since the plain dish is the one expected to
    // open caipViewController().
    for (const CaipPtr& c : db->m_CaipArray)
        if (!c->m_bFixedSet) {
            plain = c;
            break;
        }
    ASSERT_TRUE(plain);
    EXPECT_TRUE(r->showBigCaip(plain));
    ASSERT_TRUE(r->caipViewController());
    // Called without a dish while the detail is open, it must leave that detail on screen.
    r->showBigCaip();
    EXPECT_TRUE(r->isShown(r->caipViewController()));
    r->caipViewController()->backTo();
    settle();
    EXPECT_FALSE(r->caipViewController());
    EXPECT_FALSE(r->selectCaipViewController()->showCaipIV()) << "no picture was out";
    // Touch must be enabled on the menu again once the detail has closed, or the user could not
    // pick another dish.
    EXPECT_TRUE(r->selectCaipViewController()->canTouch);

    // Empty sold-out table: the pseudo line without components.
    r->showSellOutList();
    settle();
    ASSERT_TRUE(r->taoCanViewController());
    EXPECT_EQ(r->taoCanViewController()->type(), 2);
    EXPECT_EQ(r->taoCanViewController()->m_dish()->m_strCaipName, QStringLiteral("沽清列表"));
    EXPECT_TRUE(r->taoCanViewController()->m_dish()->m_bisSet);
    r->taoCanViewController()->onCancel();
    ASSERT_TRUE(waitFor([&] { return !r->taoCanViewController(); }));
    // The detail was closed before the sold-out list opened, so cancelling the list has no detail
    // to restore.
    EXPECT_FALSE(r->caipViewController()) << "nothing put back";
}

TEST_F(TransitionTest, RotationLaysEveryHeldScreenOutAgain) {
    SwitchViewController* r = root();
    r->begin();
    r->dishlist();
    settle();
    root()->resize(768, 1004);
    // Waits for the orientation flag to flip before reading sizes: 768 by 1004 is taller than
    // wide, so it must turn false, and 1024 by 748 turns it true again.
    ASSERT_TRUE(waitFor([] { return !NSServer::getIsHengB(); }));
    EXPECT_EQ(s_width, 768);
    // The menu lies beneath the order list here, yet it must take the new size too, or going back
    // would reveal a landscape layout.
    EXPECT_EQ(r->selectCaipViewController()->size(), QSize(768, 1004));
    EXPECT_EQ(r->listViewController()->size(), QSize(768, 1004));
    shot(QStringLiteral("orderlist"), r->listViewController(), QRect(0, 0, 768, 1004));
    root()->resize(1024, 748);
    ASSERT_TRUE(waitFor([] { return NSServer::getIsHengB(); }));
    EXPECT_EQ(r->listViewController()->size(), QSize(1024, 748));
}
