// Set meals against the real restaurant-server with the demo restaurant
// synced: a choice set picked on the menu, composed on the set-meal panel and
// sent; the home-style set through its component list; every road that
// orders a set, billed at the set's price with its dishes once; the sold-out
// list after a refresh from the server; screenshots with the demo's pictures.

#include "AlertView.h"
#include "AppTest.h"
#include "DishServerTest.h"
#include "ImageButton.h"
#include "LanguageText.h"
#include "NSCaipDBClass.h"
#include "NSCaipViewCell.h"
#include "NSCplbTreeClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "NSUserClass.h"
#include "ServerDb.h"
#include "SetMealChoice.h"
#include "TableView.h"
#include "TextUtil.h"
#include "TextView.h"
#include "UICaipFormViewController.h"
#include "UICaipViewController.h"
#include "UISelectBomViewController.h"
#include "UISelectCaipViewController.h"
#include "UIDishLViewController.h"
#include "UISearchViewController.h"
#include "UITaoCanViewController.h"
#include "UIWelcomeViewController.h"
#include "SearchBar.h"
#include "TableViewCell.h"
#include "TextField.h"
#include "VirtualButton.h"
#include "VirtualCaipShow.h"
#include "VirtualForm.h"

#include <QLabel>
#include <QPushButton>
#include <functional>
#include <limits>

namespace {

// A set's detail opens its component list by itself half a second after it
// shows, and then steps aside. A test that confirms the detail before that
// holds the detail's timer from the moment it shows: a busy machine could
// otherwise pass the half second before the test looks, and never see the
// detail in front.
class HoldComponentList : public QObject {
public:
    // Off by default, so a detail opens its list as usual. Turning it on affects only details
    // shown from then on, and turning it off doesn't give the usual interval back to a detail
    // already held.
    bool hold = false;

protected:
    // Installed on the application, the filter sees a Show event before the detail's own handler
    // does. The largest int in milliseconds is about 24 days, so the timer stays active but
    // doesn't fire during a test. Answering false lets the event go on to its widget, so the
    // detail still shows normally.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (hold && e->type() == QEvent::Show)
            if (auto* detail = qobject_cast<UICaipViewController*>(watched))
                detail->bomShowTimer().setInterval(std::numeric_limits<int>::max());
        return false;
    }
};

// Drives the app's screens the way a guest would and judges the outcome by what the server stored.
// A test opens a set by some road, confirms it on the panel or the detail, sends the table, and
// reads the line table back from the server's database. Screens are asked for again through root()
// after each step that may close them, because a null answer there is the sign that a screen has
// gone.
class SetMealEndToEnd : public DishServerTest {
protected:
    // The base class must be set up before start() can use it, and the filter goes in before
    // start() so that it is already watching when the first screens show.
    void SetUp() override {
        DishServerTest::SetUp();
        qApp->installEventFilter(&m_hold);
        start(QStringLiteral("setmeal-"), {"A09", "A10", "A03", "A04", "A05"});
    }
    // The filter comes off before the base class takes the screens down, so none of the closing
    // events pass through it.
    void TearDown() override {
        qApp->removeEventFilter(&m_hold);
        DishServerTest::TearDown();
    }
    // An ASSERT in a helper leaves only that helper: a failed tap marks the test as failed, but
    // the caller carries on with its next line. The same holds for goHome(), confirm() and the
    // roads further down.
    static void tap(QWidget* w) {
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->isVisible()) << qPrintable(w->objectName());
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    // Finds the button by object name at any depth below the parent, so a name has to be unique
    // within the screen handed in.
    static void tap(QWidget* parent, const char* name) {
        auto* b = parent->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_TRUE(b) << name;
        tap(b);
    }
    // Sends the table's new lines and answers the bill's lines as
    // "dish qty price head".
    QStringList send() {
        // Marks every line on the table, whatever its state, so this suits a table holding nothing
        // but unsent lines. The test that sends again and again marks only its new lines instead.
        for (const DishPtr& d : desk->m_DishList) d->m_iState = NSDishClass::kStateSending;
        // EXPECT rather than ASSERT, because a function that returns a value can't use gtest's
        // ASSERT macros.
        EXPECT_TRUE(NSServer().addDish(*desk));
        // The line table is joined to itself: head_id points at the set's own line, whose dish id
        // becomes the last field. A line without a head gets "-". Two sets of 802 read "802 2.0
        // 168 -", and a dish inside them "101 4.0 0 802". Rows come in the order they were stored.
        return serverdb::rows(server->dbPath(),
                              "SELECT l.dish_id || ' ' || l.qty || ' ' || l.price || ' ' || COALESCE(h.dish_id, '-') "
                              "FROM line l JOIN bill b ON b.id = l.bill_id LEFT JOIN line h ON h.id = l.head_id "
                              "WHERE b.id = ? ORDER BY l.id",
                              {desk->m_strConsumeID});
    }
    // The lines the server stored after line `after` as "dish qty price head".
    QStringList storedAfter(const QString& after) const {
        // Not limited to one bill: whatever was stored after the mark is returned, so a line that
        // landed on the wrong bill would show up too. Take the mark with lastStored() before
        // sending.
        return serverdb::rows(server->dbPath(),
                              "SELECT l.dish_id || ' ' || l.qty || ' ' || l.price || ' ' || COALESCE(h.dish_id, '-') "
                              "FROM line l LEFT JOIN line h ON h.id = l.head_id WHERE l.id > ? ORDER BY l.id",
                              {after});
    }
    QString lastStored() const {
        // MAX over an empty table gives NULL, which becomes 0 here, so storedAfter() then returns
        // every line.
        const QStringList last = serverdb::rows(server->dbPath(), "SELECT IFNULL(MAX(id), 0) FROM line", {});
        return last.value(0);
    }
    // Back to the home screen, nothing over it.
    void goHome() {
        // What may lie over the menu, the order list and the search, is closed first, and the menu
        // itself last. Each step runs only if its screen is there, so this can be called from any
        // of them or from home itself.
        if (root()->listViewController()) root()->dishlistBackToSelectCaip();
        if (root()->searchViewController()) root()->searchBack();
        settle();
        if (root()->selectCaipViewController()) root()->backToWel();
        ASSERT_TRUE(waitFor([&] { return !root()->searchViewController() && !root()->listViewController(); }));
        settle();
        ASSERT_TRUE(root()->welcomeViewController());
    }
    // The menu screen on the set-meal category, in the display mode, and the tile of the set.
    NSCaipViewCell* menuTile(const QString& id, int mode) {
        // Starting from home gives each call a freshly opened menu. Only kWordList taps the mode
        // button; any other value leaves the menu in the mode it opens in. Answers null if the
        // menu didn't open or the category lacks the set, so callers must check.
        goHome();
        root()->begin(QStringLiteral("50"));
        settle();
        UISelectCaipViewController* menu = root()->selectCaipViewController();
        if (!menu) return nullptr;
        if (mode == UISelectCaipViewController::kWordList) tap(menu->button("bt_testL"));
        // A set's position in the category's list is also the index of its tile.
        for (int i = 0; i < menu->nowCplb()->caips.size(); ++i)
            if (menu->nowCplb()->caips[i]->m_strID == id) return menu->tileFor(i);
        return nullptr;
    }
    // AtOnce needs m_hold.hold set before the road opens the detail. AfterList needs it clear, or
    // the list it waits for never opens.
    enum class Confirm { AtOnce, AfterList, Panel };
    // Confirms what the road opened: the set-meal panel's summary, or the
    // detail before its component list opened or after it was closed again.
    void confirm(Confirm how) {
        if (how == Confirm::Panel) {
            ASSERT_TRUE(waitFor([&] { return root()->selectBomViewController() != nullptr; }));
            UISelectBomViewController* p = root()->selectBomViewController();
            ASSERT_TRUE(p->isSummaryShown()) << "a fixed set opens on its summary";
            tap(p, "bt_ok");
            ASSERT_TRUE(waitFor([&] { return !root()->selectBomViewController(); }));
            return;
        }
        // The detail is in front until its list opens (never, while held).
        ASSERT_TRUE(waitFor([&] { return root()->caipViewController() != nullptr; }));
        // The same detail stays alive underneath while its list is open, so this pointer is used
        // again after the list closes.
        UICaipViewController* detail = root()->caipViewController();
        if (how == Confirm::AtOnce) {
            ASSERT_TRUE(root()->isShown(detail));
            // An active timer shows that the list is still to come, so the set is being confirmed
            // without its list ever having been seen.
            ASSERT_TRUE(detail->bomShowTimer().isActive()) << "before its list opens by itself";
        } else {
            ASSERT_TRUE(waitFor([&] { return root()->taoCanViewController() != nullptr; }));
            settle();
            tap(root()->taoCanViewController()->bt_back());
            ASSERT_TRUE(waitFor([&] { return !root()->taoCanViewController(); }));
            ASSERT_TRUE(root()->isShown(detail)) << "back on the detail";
        }
        tap(detail, "bt_select");
        // An available set is taken without a question or a refusal; an open alert here would mean
        // the order hadn't simply gone through.
        EXPECT_TRUE(AlertView::openAlerts().isEmpty());
        ASSERT_TRUE(waitFor([&] { return !root()->caipViewController(); }));
    }
    // Scrolls the row to the top first, so it is in view when its tile is asked for. Scrolling may
    // change what the table shows, so ask for the tile again instead of keeping an earlier one.
    static NSCaipViewCell* tile(UITaoCanViewController* l, int r) {
        l->tb_dishs()->scrollToRow(IndexPath{0, r}, TableView::ScrollPosition::Top);
        settle();
        return l->tileFor(r);
    }

    // gtest builds a new fixture for each test, so hold starts out false every time.
    HoldComponentList m_hold;
};

TEST_F(SetMealEndToEnd, AChoiceSetFromTheMenuIsComposedAndReachesTheBill) {
    // The fixed set opens straight on its summary.
    EXPECT_FALSE(root()->showBigCaip(NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("801"))));
    settle();
    // showBigCaip() answered false because the panel took the set over. A set without the panel
    // answers true and needs a second call, without arguments, to bring up its detail.
    UISelectBomViewController* p = root()->selectBomViewController();
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->isSummaryShown());
    QStringList shown;
    // The selection mixes group headings with dishes. A heading is written as its name and a dish
    // as id x quantity, so the rice, two portions in one set, reads "601x2" after its heading.
    for (const DishPtr& d : p->choice().allSelectDishs())
        shown << (SetMealChoice::isHeader(*d) ? d->m_strCaipName
                                              : d->m_strCaipID() + u'x' + TextUtil::fmtNum(d->m_fQuantity));
    EXPECT_EQ(shown, (QStringList{"主菜", "101x1", "时蔬", "301x1", "例汤", "701x1", "米饭", "601x2"}));
    // Cancelling must leave nothing behind: the bill at the end of this test holds lines of 802
    // only.
    tap(p, "bt_cancel2");
    ASSERT_TRUE(waitFor([&] { return !root()->selectBomViewController(); }));

    // 802 picked on the menu: the panel shows, not the detail screen.
    root()->begin(QStringLiteral("50"));
    settle();
    UISelectCaipViewController* menu = root()->selectCaipViewController();
    ASSERT_TRUE(menu);
    // Stays at -1 if the category doesn't hold the set, which the ASSERT_GE below catches before
    // the index is used.
    int index = -1;
    for (int i = 0; i < menu->nowCplb()->caips.size(); ++i)
        if (menu->nowCplb()->caips[i]->m_strID == u"802") index = i;
    ASSERT_GE(index, 0);
    ASSERT_TRUE(menu->tileFor(index));
    QTest::mouseClick(menu->tileFor(index)->ShowCaipB(), Qt::LeftButton);
    settle();
    p = root()->selectBomViewController();
    ASSERT_TRUE(p);
    EXPECT_TRUE(root()->isShown(p));
    // Longer than the half second after which a detail would open its list, so a detail that came
    // up late beside the panel would be noticed by the check below.
    QTest::qWait(600);
    settle();
    EXPECT_FALSE(root()->caipViewController() && root()->isShown(root()->caipViewController()));
    ASSERT_EQ(p->canSelectBtns().size(), 5);
    EXPECT_EQ(p->canSelectBtns()[4]->geometry().topLeft(), QPoint(30, 60));
    testutil::shot(root(), QStringLiteral("dish-setmeal-demo"), QStringLiteral("choice"));

    // 红烧肉 twice, 西红柿蛋汤, the rice by itself; two sets.
    tap(p, "canSelect0");
    // A second tap on the same button adds a second portion instead of taking the first away; the
    // bill below shows it as two portions per set.
    tap(p, "canSelect0");
    tap(p, "bt_next");
    // A soup run out is refused when tapped, by name.
    NSServer::getCaipDB()->m_SellOut->AddItem(QStringLiteral("704"), QString(""), QStringLiteral("0"));
    QPushButton* sour = nullptr;
    // The button is found by its text, so the check doesn't depend on where the soup stands in its
    // group.
    for (QPushButton* b : p->canSelectBtns())
        if (b->text().contains(QStringLiteral("酸辣汤"))) sour = b;
    ASSERT_TRUE(sour);
    tap(sour);
    ASSERT_EQ(AlertView::openAlerts().size(), 1);
    EXPECT_EQ(AlertView::openAlerts().last()->message(),
              TextUtil::formatArgs(langText("soldout1"), QStringLiteral("酸辣汤")));
    AlertView::openAlerts().last()->pressButton(0);
    settle();
    // picks() covers the current group only: the two portions chosen in the first group don't
    // appear here, and the refused soup wasn't counted.
    EXPECT_TRUE(p->choice().picks().isEmpty());
    tap(p, "canSelect0");
    // Leads straight to the summary, as the rice group leaves nothing to choose.
    tap(p, "bt_next");
    ASSERT_TRUE(p->isSummaryShown());
    // Raises the number of sets from one to two.
    tap(p, "bt_add");
    testutil::shot(root(), QStringLiteral("dish-setmeal-demo"), QStringLiteral("summary"));
    tap(p, "bt_ok");
    ASSERT_TRUE(waitFor([&] { return !root()->selectBomViewController(); }));
    // Quantities are per set times two sets: pork 2 x 2 = 4, soup 1 x 2 = 2, rice 2 x 2 = 4. The
    // 168 is the price of one set, and the dishes under it cost 0.
    EXPECT_EQ(send(), (QStringList{"802 2.0 168 -", "101 4.0 0 802", "701 2.0 0 802", "601 4.0 0 802"}));
}

TEST_F(SetMealEndToEnd, TheHomeStyleSetGoesThroughItsComponentList) {
    const CaipPtr caip = NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("804"));
    ASSERT_TRUE(caip);
    EXPECT_TRUE(root()->showBigCaip(caip)) << "no choice: the detail screen";
    // The call above only chose the set and reported that it belongs on the detail; this one shows
    // the detail.
    root()->showBigCaip();
    settle();
    UICaipViewController* detail = root()->caipViewController();
    ASSERT_TRUE(detail);
    EXPECT_FALSE(root()->selectBomViewController());
    // The detail opens the component list by itself.
    ASSERT_TRUE(waitFor([&] { return root()->taoCanViewController() != nullptr; }, 60000));
    UITaoCanViewController* list = root()->taoCanViewController();
    settle();
    ASSERT_EQ(list->tb_dishs()->numberOfRows(0), 3);
    EXPECT_EQ(tile(list, 0)->nameL()->text(), QStringLiteral("宫保鸡丁"));
    // Counts the dishes still in the set, so it drops from 3 to 2 when the rice is taken out
    // below.
    EXPECT_EQ(list->lb_shul()->text(), QStringLiteral("3"));
    testutil::shot(root(), QStringLiteral("dish-taocan-demo"), QStringLiteral("components"));
    // The screen is turned for a second picture and then turned back to landscape, so the taps
    // that follow meet the same layout as before.
    stand(false);
    testutil::shot(root(), QStringLiteral("dish-taocan-demo"), QStringLiteral("components"));
    stand(true);
    // The rice leaves the set; back on the detail, the set is ordered.
    tap(tile(list, 2)->SelCaipB());
    EXPECT_EQ(list->lb_shul()->text(), QStringLiteral("2"));
    tap(list->bt_back());
    ASSERT_TRUE(waitFor([&] { return !root()->taoCanViewController(); }));
    ASSERT_TRUE(root()->caipViewController());
    // While 宫保鸡丁 is sold out the set is refused, by that name, and nothing joins the table.
    const auto sellOut = NSServer::getCaipDB()->m_SellOut;
    // Only one component is marked as sold out, not 804 itself: a set can't be ordered while a
    // dish it still contains has run out.
    sellOut->AddItem(QStringLiteral("103"), QString(""), QStringLiteral("0"));
    tap(root()->caipViewController(), "bt_select");
    ASSERT_EQ(AlertView::openAlerts().size(), 1);
    EXPECT_EQ(AlertView::openAlerts().last()->message(),
              TextUtil::formatArgs(langText("soldout1"), QStringLiteral("宫保鸡丁")));
    testutil::shot(root(), QStringLiteral("dish-taocan-demo"), QStringLiteral("sold-out-dish"));
    stand(false);
    testutil::shot(root(), QStringLiteral("dish-taocan-demo"), QStringLiteral("sold-out-dish"));
    stand(true);
    AlertView::openAlerts().last()->pressButton(0);
    settle();
    // The refusal comes before anything is added, so neither the set's line nor any of its dishes
    // is left on the table.
    EXPECT_TRUE(desk->m_DishList.isEmpty());
    ASSERT_TRUE(root()->caipViewController()) << "the detail stays";
    // With the list empty, the same tap on the same detail now goes through.
    sellOut->RemoveAll();
    tap(root()->caipViewController(), "bt_select");
    // Presses the second button where an alert has one, and the only button otherwise.
    for (AlertView* a : AlertView::openAlerts()) a->pressButton(a->buttonTitleAtIndex(1).isEmpty() ? 0 : 1);
    settle();
    QStringList bill = send();
    // Sorted so that the comparison doesn't depend on the order of storing. The rice removed
    // earlier is missing, yet the set still costs its full 58.
    std::sort(bill.begin(), bill.end());
    EXPECT_EQ(bill, (QStringList{"103 1.0 0 804", "302 1.0 0 804", "804 1.0 58 -"}));
}

// 红烧肉 added to 家常套餐 through its list's 加菜 is no dish the set names:
// it costs its menu price on the list, the order list, the stored bill and
// the paper, while the set's own dishes stay inside the set's price.
TEST_F(SetMealEndToEnd, ADishAddedToASetThatDoesNotNameItCostsItsMenuPrice) {
    const CaipPtr caip = NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("804"));
    ASSERT_TRUE(caip);
    EXPECT_TRUE(root()->showBigCaip(caip));
    root()->showBigCaip();
    settle();
    ASSERT_TRUE(waitFor([&] { return root()->taoCanViewController() != nullptr; }, 60000));
    UITaoCanViewController* list = root()->taoCanViewController();
    settle();
    // In this use the menu is a picker over the component list. The dish is handed to it directly,
    // and bomAddCaipBack() then returns to the list.
    tap(list->bt_add());
    UISelectCaipViewController* picker = root()->bom_selectCaipViewController();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->addToBom(NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("101"))));
    root()->bomAddCaipBack();
    ASSERT_TRUE(waitFor([&] { return !root()->bom_selectCaipViewController(); }));
    settle();
    // The set's own three dishes keep rows 0 to 2 and the added one comes last, as row 3.
    ASSERT_EQ(list->tb_dishs()->numberOfRows(0), 4);
    EXPECT_EQ(tile(list, 0)->priceL()->text(), TextUtil::formatArgs(langText("taocan1"), 0.0, langText("yuan")));
    EXPECT_EQ(tile(list, 3)->priceL()->text(), TextUtil::formatArgs(langText("taocan1"), 48.0, langText("yuan")));
    // The list's total is the set's price plus only what was added: 58 + 48 = 106. The set's own
    // dishes show a price of 0 on their tiles.
    EXPECT_EQ(list->lb_money()->text(), QStringLiteral("106")) << "the set's 58 and the pork's 48";
    tap(list->bt_back());
    ASSERT_TRUE(waitFor([&] { return !root()->taoCanViewController(); }));
    ASSERT_TRUE(root()->caipViewController());
    // The detail's summary follows 加菜: what the set now adds to the bill.
    UICaipFormViewController* form = root()->caipViewController()->caipFormController();
    ASSERT_TRUE(form);
    // The space in front makes sure that 106 is the whole amount and not the end of a longer
    // number.
    EXPECT_TRUE(form->tx_buttom->text().contains(QStringLiteral(" 106") + langText("yuan")))
        << qPrintable(form->tx_buttom->text());
    // Landscape comes last, so the screen is left that way for the tap that follows.
    for (bool landscape : {false, true}) {
        stand(landscape);
        testutil::shot(root(), QStringLiteral("dish-setmeal-demo"), QStringLiteral("summary-after-adding"));
    }
    tap(root()->caipViewController(), "bt_select");
    for (AlertView* a : AlertView::openAlerts()) a->pressButton(a->buttonTitleAtIndex(1).isEmpty() ? 0 : 1);
    settle();
    EXPECT_EQ(desk->GetAllDishPrice().text(), QStringLiteral("106")) << "the order list's total";
    QStringList bill = send();
    std::sort(bill.begin(), bill.end());
    // The added pork hangs under the set like its own dishes, with 804 as its head, but carries
    // its price: 58 + 48 = 106, the same total as on the screens.
    EXPECT_EQ(bill, (QStringList{"101 1.0 48 804", "103 1.0 0 804", "302 1.0 0 804", "601 1.0 0 804",
                                 "804 1.0 58 -"}));
    ASSERT_TRUE(NSServer().XPrint());
    // The highest id is the bill's latest print job, the one just made by XPrint().
    const QString paper = serverdb::value(server->dbPath(),
                                          "SELECT text FROM print_job WHERE bill_id = ? ORDER BY id DESC LIMIT 1",
                                          {desk->m_strConsumeID});
    EXPECT_TRUE(paper.contains(QStringLiteral("合计: 106"))) << qPrintable(paper);
}

// Each road only opens the set; confirm() then orders it and the loop checks what was stored. A
// new road therefore needs one function and its rows in the table of cases.
TEST_F(SetMealEndToEnd, EveryRoadBillsASetAtItsPriceWithItsDishesOnce) {
    using Road = std::function<void(const CaipPtr&)>;
    const Road menuPicture = [&](const CaipPtr& set) {
        NSCaipViewCell* t = menuTile(set->m_strID, 1);
        ASSERT_TRUE(t);
        tap(t->ShowCaipB());
    };
    // Uses the tile's select button, where the road above taps the picture.
    const Road wordList = [&](const CaipPtr& set) {
        NSCaipViewCell* t = menuTile(set->m_strID, UISelectCaipViewController::kWordList);
        ASSERT_TRUE(t);
        tap(t->SelCaipB());
    };
    // A tile and a dish button of a skinned form, on the home screen.
    VirtualForm form;
    // One tile and one button serve all cases. They are declared outside the roads, which capture
    // them by reference, so they live until the test ends.
    VirtualCaipShow homeTile;
    homeTile.setSupForm(&form);
    const Road tileToggle = [&](const CaipPtr& set) {
        goHome();
        // The tile left by an earlier case is removed before the same object is placed and shown
        // again on the home screen.
        homeTile.destroy();
        homeTile.setLocationI(QRectF(200, 300, 90, 60));
        homeTile.setLocationS(QRectF(300, 300, 60, 40));
        homeTile.createAndShow(root()->welcomeViewController());
        homeTile.showCaip(set);
        tap(homeTile.caipQuickSel());
    };
    VirtualButton dishButton;
    const Road skinButton = [&](const CaipPtr& set) {
        goHome();
        // Builds the button's command, such as "RunF(804)", and passes it straight to the form,
        // with no click on a real button.
        dishButton.setFunc(QStringLiteral("RunF(%1)").arg(set->m_strID));
        form.onFunc(&dishButton, root()->welcomeViewController());
        settle();
    };
    const Road dishSearch = [&](const CaipPtr& set) {
        goHome();
        root()->showSearchViewController();
        settle();
        UISearchViewController* search = root()->searchViewController();
        ASSERT_TRUE(search);
        QTest::keyClicks(search->caipSearchBar()->field(), set->m_strID);
        settle();
        ASSERT_TRUE(search->tileFor(0));
        // The first hit must be the very set being looked for, or the tap below would order some
        // other dish.
        ASSERT_EQ(search->nowCplb()->caips.value(0), set);
        tap(search->tileFor(0)->SelCaipB());
    };
    // Ordered on the menu with its list seen, then opened from the order list.
    const Road orderListEdit = [&](const CaipPtr& set) {
        // The first order goes through the component list, so the hold has to be off for it even
        // when the case itself asks for AtOnce. The case's value is put back before the set is
        // opened again for editing, because the hold counts at the moment the detail shows.
        const bool hold = std::exchange(m_hold.hold, false);
        menuPicture(set);
        confirm(Confirm::AfterList);
        m_hold.hold = hold;
        root()->dishlist();
        settle();
        UIDishLViewController* list = root()->listViewController();
        ASSERT_TRUE(list);
        // The table was emptied before the case, so the set just ordered is the first row.
        TableViewCell* row = list->m_dishTable->cellForRow(IndexPath{0, 0});
        ASSERT_TRUE(row);
        tap(row->findChild<QPushButton*>(QStringLiteral("modifyButton")));
    };

    struct Case {
        const char* road;
        // Refers to one of the road objects above instead of copying it; they outlive the table of
        // cases.
        const Road& open;
        const char* set;
        Confirm how;
        double price;
        QStringList dishes; // "dish qty" under the set
    };
    // Quantities for a single set, as each case orders exactly one.
    const QStringList homeStyle{"103 1.0", "302 1.0", "601 1.0"};
    const QStringList business{"101 1.0", "301 1.0", "701 1.0", "601 2.0"};
    const Case cases[] = {
        {"menu picture", menuPicture, "804", Confirm::AtOnce, 58, homeStyle},
        {"menu picture", menuPicture, "804", Confirm::AfterList, 58, homeStyle},
        {"menu picture", menuPicture, "801", Confirm::Panel, 88, business},
        {"word list", wordList, "804", Confirm::AtOnce, 58, homeStyle},
        {"word list", wordList, "804", Confirm::AfterList, 58, homeStyle},
        {"word list", wordList, "801", Confirm::Panel, 88, business},
        {"home tile", tileToggle, "804", Confirm::AtOnce, 58, homeStyle},
        {"home tile", tileToggle, "804", Confirm::AfterList, 58, homeStyle},
        {"home tile", tileToggle, "801", Confirm::Panel, 88, business},
        {"skin button", skinButton, "804", Confirm::AtOnce, 58, homeStyle},
        {"skin button", skinButton, "804", Confirm::AfterList, 58, homeStyle},
        {"skin button", skinButton, "801", Confirm::Panel, 88, business},
        {"dish search", dishSearch, "804", Confirm::AtOnce, 58, homeStyle},
        {"dish search", dishSearch, "804", Confirm::AfterList, 58, homeStyle},
        {"dish search", dishSearch, "801", Confirm::Panel, 88, business},
        {"order list edit", orderListEdit, "804", Confirm::AtOnce, 58, homeStyle},
        {"order list edit", orderListEdit, "804", Confirm::AfterList, 58, homeStyle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.road) + " " + c.set + " " + std::to_string(int(c.how)));
        // Only the table in the app is emptied. Lines of earlier cases stay in the server's
        // database, so the mark taken next separates this case's lines from them.
        desk->m_DishList.clear();
        const QString before = lastStored();
        const CaipPtr set = NSServer::getCaipDB()->GetCaipFromID(QString::fromLatin1(c.set));
        ASSERT_TRUE(set);
        // Must be set before the road runs, since the filter acts when the detail shows.
        m_hold.hold = c.how == Confirm::AtOnce;
        c.open(set);
        confirm(c.how);
        m_hold.hold = false;
        for (const DishPtr& d : desk->m_DishList)
            if (d->m_iState == NSDishClass::kStateNew) d->m_iState = NSDishClass::kStateSending;
        ASSERT_TRUE(NSServer().addDish(*desk));

        double billed = 0;
        QStringList heads, dishes;
        for (const QString& row : storedAfter(before)) {
            // A row such as "804 1.0 58 -" splits into dish, quantity, price and head.
            const QStringList f = row.split(u' ');
            // For 804 this adds 1 x 58 and three dishes at 0, giving 58. A component charged at
            // its menu price, or a set stored twice, would push the sum above the set's price.
            billed += f[1].toDouble() * f[2].toDouble();
            if (f[3] == u"-") heads << f[0] + u' ' + f[1];
            else if (f[3] == set->m_strID) dishes << f[0] + u' ' + f[1];
        }
        EXPECT_EQ(billed, c.price) << "the set's price, its dishes inside it";
        EXPECT_EQ(heads, QStringList{QString::fromLatin1(c.set) + QStringLiteral(" 1.0")});
        // The cases are const, so a copy is sorted. Duplicates survive sorting, so a dish stored
        // twice fails the comparison.
        QStringList expected = c.dishes;
        std::sort(dishes.begin(), dishes.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dishes, expected) << "each dish of the set stored once";
    }
    goHome();
}

TEST_F(SetMealEndToEnd, TheSoldOutListAfterARefreshFromTheServer) {
    // Brings in the server's sold-out dishes, which the prices checked at the end of the test rely
    // on.
    ASSERT_TRUE(NSServer().XRefreshDishList(*desk));
    root()->showSellOutList();
    settle();
    // The sold-out list is shown on the same screen as a set's components, so whatever belongs to
    // a set, such as the add button, the count and the total, has to be hidden or blank.
    UITaoCanViewController* list = root()->taoCanViewController();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->lb_title()->text(), QStringLiteral("沽清列表"));
    EXPECT_FALSE(list->bt_add()->isVisible());
    for (QLabel* l : {list->lb_moneytitle(), list->lb_shul(), list->lb_money()}) EXPECT_EQ(l->text(), QString(""));
    const int rows = list->tb_dishs()->numberOfRows(0);
    QMap<QString, QString> prices;
    for (int r = 0; r < rows; ++r) {
        NSCaipViewCell* t = tile(list, r);
        ASSERT_TRUE(t);
        // Row r of the table shows entry r of this list, which is how a tile is matched to its
        // dish id.
        const QString id = list->m_ExDishs()[r]->m_strCaipID();
        // Kept by dish id, so the checks below don't depend on the order of rows. A dish missing
        // from the list gives an empty text and fails its check.
        prices[id] = t->priceL()->text();
        EXPECT_FALSE(t->SelCaipB()->isVisible()) << "no remove button";
        const QByteArray description =
            testutil::readFile(NSServer::getCaippicPath() + u'/' + id + QStringLiteral("M.TXT"));
        ASSERT_FALSE(description.isEmpty()) << qPrintable(id) << " synced with its description";
        EXPECT_EQ(t->textL()->toPlainText(), QString::fromUtf8(description)) << "the description, not the quantity";
    }
    // The menu price as the component list would write it; the sold-out texts below are wrapped
    // around it.
    auto price = [&](const char* id) {
        const CaipPtr c = NSServer::getCaipDB()->GetCaipFromID(QString::fromLatin1(id));
        return TextUtil::formatArgs(langText("taocan1"), double(TextUtil::floatValue(c->m_strPrice)),
                                    langText("yuan"));
    };
    EXPECT_EQ(prices.value("702"), TextUtil::formatArgs(langText("yigq1"), price("702")));
    EXPECT_EQ(prices.value("205"), TextUtil::formatArgs(langText("yigq1"), price("205")));
    // This text takes a number besides the price, 10 for this dish and 5 for the next, while the
    // two dishes above use a text with the price alone.
    EXPECT_EQ(prices.value("203"), TextUtil::formatArgs(langText("yigq3"), price("203"), QStringLiteral("10")));
    EXPECT_EQ(prices.value("102"), TextUtil::formatArgs(langText("yigq3"), price("102"), QStringLiteral("5")));
    tap(tile(list, 0)->ShowCaipB());
    EXPECT_FALSE(root()->bom_caipViewController()) << "a picture opens nothing";
    testutil::shot(root(), QStringLiteral("dish-taocan-demo"), QStringLiteral("soldout"));
    stand(false);
    testutil::shot(root(), QStringLiteral("dish-taocan-demo"), QStringLiteral("soldout"));
}

} // namespace
