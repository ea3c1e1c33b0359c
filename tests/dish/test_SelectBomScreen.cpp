// The set-meal panel as a waiter meets it: opened by the root for a set
// picked on the menu, groups chosen by tapping the candidate and chosen
// grids, the summary's count, keypad and dialogs, and the confirmation
// landing on the table; screenshots of both phases and the dialogs.

#include "DialogTags.h"
#include "FitButton.h"
#include "LanguageCheck.h"
#include "LanguageText.h"
#include "Languages.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "ScrollView.h"
#include "SetMealChoice.h"
#include "SetMealScreenTest.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextFit.h"
#include "TextUtil.h"
#include "UICaipViewController.h"
#include "UINumViewController.h"
#include "UISelectBomViewController.h"
#include "UISelectViewController.h"
#include "VirtualButton.h"

#include <QLabel>
#include <QPushButton>

namespace {

class SelectBomScreen : public SetMealScreenTest {
protected:
    using Panel = UISelectBomViewController;

    // The panel the root opens for a set picked on the menu.
    Panel* open(const char* id) {
        EXPECT_FALSE(root()->showBigCaip(db->GetCaipFromID(QString::fromLatin1(id)))) << "the panel opens instead";
        settle();
        return root()->selectBomViewController();
    }
    template <class T = QPushButton> static T* find(QWidget* w, const QString& name) {
        T* found = w->findChild<T*>(name);
        EXPECT_TRUE(found) << qPrintable(name);
        return found;
    }
    using SetMealScreenTest::tap;
    static void tap(QWidget* panel, const QString& name) { tap(find(panel, name)); }
    static QString text(QWidget* panel, const char* name) { return find<QLabel>(panel, QLatin1String(name))->text(); }
    static QStringList titles(const QList<QPushButton*>& buttons) {
        QStringList out;
        for (QPushButton* b : buttons) out << b->text();
        return out;
    }
    // The summary's row cell, made visible first.
    static TableViewCell* row(Panel* p, int r) {
        p->tv_list()->scrollToRow(IndexPath{0, r}, TableView::ScrollPosition::Top);
        settle();
        return p->tv_list()->cellForRow(IndexPath{0, r});
    }
    static void pressOk(UISelectViewController* dlg) {
        ASSERT_TRUE(dlg);
        dlg->OnButtonOK();
        settle();
    }
    void shot(const QString& name, Panel* p) {
        const QRect panel = NSServer::getIsHengB() ? QRect(212, 124, 600, 500) : QRect(84, 252, 600, 500);
        testutil::expectPlaced(p->isSummaryShown() ? p->showBomListView() : p->selectBomView(), root(), panel);
        testutil::shot(root(), QStringLiteral("dish-setmeal"), name);
    }
};

TEST_F(SelectBomScreen, AChoiceSetIsComposedByTapsAndOrdered) {
    Panel* p = open("802");
    ASSERT_TRUE(p);
    EXPECT_TRUE(root()->isShown(p));
    EXPECT_EQ(text(p, "dishname_L"), QStringLiteral("双人自选餐"));
    EXPECT_EQ(text(p, "first_L"), TextUtil::formatArgs(langText("selectbom1"), QStringLiteral("热菜任选二"),
                                                       QStringLiteral("2")));
    EXPECT_EQ(text(p, "second_L"), TextUtil::formatArgs(langText("selectbom2"), QStringLiteral("热菜任选二")));
    EXPECT_EQ(text(p, "hasselect_L"), langText("hasselect"));
    EXPECT_EQ(find(p, "bt_next")->text(), langText("onnext2"));
    EXPECT_EQ(titles(p->canSelectBtns()),
              (QStringList{"红烧肉", "宫保鸡丁", "麻婆豆腐", "干煸四季豆", "水煮鱼"}));
    EXPECT_EQ(p->canSelectBtns()[4]->geometry(), QRect(30, 60, 110, 50));

    // The detail prepared for the set stays hidden while the panel is open.
    root()->showBigCaip();
    settle();
    ASSERT_TRUE(root()->caipViewController());
    EXPECT_FALSE(root()->isShown(root()->caipViewController()));

    // One pick of two: the alert says how many are missing; the pick stays.
    tap(p, "canSelect0");
    EXPECT_EQ(titles(p->hasSelectBtns()), QStringList{"红烧肉"});
    shot(QStringLiteral("choice"), p);
    tap(p, "bt_next");
    ASSERT_EQ(AlertView::openAlerts().size(), 1);
    AlertView* alert = AlertView::openAlerts().first();
    EXPECT_EQ(alert->title(), langText("lost"));
    EXPECT_EQ(alert->message(), TextUtil::formatArgs(langText("selectbom5"), 1));
    alert->pressButton(0);
    settle();
    EXPECT_EQ(p->hasSelectBtns().size(), 1);

    // A chosen dish taken back, then 红烧肉 twice; a full group ignores a tap.
    tap(p, "hasSelect0");
    EXPECT_TRUE(p->hasSelectBtns().isEmpty());
    tap(p, "canSelect0");
    tap(p, "canSelect0");
    tap(p, "canSelect1");
    EXPECT_EQ(titles(p->hasSelectBtns()), (QStringList{"红烧肉", "红烧肉"}));
    tap(p, "bt_next");
    EXPECT_EQ(text(p, "first_L"), TextUtil::formatArgs(langText("selectbom1"), QStringLiteral("汤品任选一"),
                                                       QStringLiteral("1")));
    EXPECT_TRUE(p->hasSelectBtns().isEmpty());
    tap(p, "canSelect0");
    tap(p, "bt_next");

    // The rice picked itself twice; the summary shows the groups.
    ASSERT_TRUE(p->isSummaryShown());
    EXPECT_FALSE(p->selectBomView()->isVisible());
    EXPECT_EQ(text(p, "dishname2_L"), QStringLiteral("双人自选餐"));
    EXPECT_EQ(p->tv_list()->numberOfRows(0), 6);
    EXPECT_EQ(p->tv_list()->rectForRow(IndexPath{0, 1}).height(), 35);
    TableViewCell* header = row(p, 0);
    ASSERT_TRUE(header);
    EXPECT_EQ(find<QLabel>(header, "nameL")->text(), QStringLiteral("热菜任选二"));
    EXPECT_EQ(find<QLabel>(header, "nameL")->geometry(), QRect(20, 2, 200, 30));
    EXPECT_TRUE(header->findChildren<QPushButton*>().isEmpty()) << "a header has no buttons";
    TableViewCell* pork = row(p, 1);
    ASSERT_TRUE(pork);
    EXPECT_EQ(find(pork, "shul1")->text(), QStringLiteral("2份"));
    EXPECT_EQ(find(pork, "zuof1")->text(), QStringLiteral("做法"));
    EXPECT_EQ(find(pork, "kouw1")->text(), QStringLiteral("口味"));
    EXPECT_EQ(row(p, 5) ? find(row(p, 5), "shul5")->text() : QString(), QStringLiteral("2碗"));

    // The set count, then OK: the set and its components join the table.
    EXPECT_EQ(text(p, "bomQ_L"), QStringLiteral("1"));
    tap(p, "bt_add");
    EXPECT_EQ(text(p, "bomQ_L"), QStringLiteral("2"));
    // A set with a price of its own: a line's quantity button does nothing.
    tap(find(row(p, 1), "shul1"));
    EXPECT_FALSE(p->numController());
    shot(QStringLiteral("summary"), p);
    stand(false);
    shot(QStringLiteral("summary"), p);
    ASSERT_TRUE(testutil::writeFile(NSServer::outDeskPath(), QByteArray()));
    tap(p, "bt_ok");
    ASSERT_TRUE(waitFor([&] { return !root()->selectBomViewController(); }));
    QStringList lines;
    for (const DishPtr& d : desk->m_DishList)
        lines << QStringLiteral("%1 x%2 %3 %4")
                     .arg(d->m_strCaipID(), TextUtil::fmtNum(d->m_fQuantity), d->m_strPrice)
                     .arg(d->m_parentpos);
    EXPECT_EQ(lines, (QStringList{"802 x2 168 0", "101 x4 0 0", "701 x2 0 0", "601 x4 0 0"}));
    EXPECT_FALSE(testutil::readFile(NSServer::outDeskPath()).isEmpty()) << "the table is saved";
    EXPECT_FALSE(root()->caipViewController()) << "the prepared detail goes with the panel";
}

TEST_F(SelectBomScreen, AFixedSetOpensOnTheSummaryAndCancelLeavesTheTable) {
    Panel* p = open("801");
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->isSummaryShown());
    QStringList shown;
    for (const DishPtr& d : p->choice().allSelectDishs()) shown << d->m_strCaipName + TextUtil::fmtNum(d->m_fQuantity);
    EXPECT_EQ(shown, (QStringList{"主菜0", "红烧肉1", "时蔬0", "清炒时蔬1", "例汤0", "西红柿蛋汤1", "米饭0",
                                  "米饭2"}));
    tap(p, "bt_cancel2");
    ASSERT_TRUE(waitFor([&] { return !root()->selectBomViewController(); }));
    EXPECT_TRUE(desk->m_DishList.isEmpty());
}

// The summary reads whole in both languages and orientations: "Tastes for
// all dishes" on its button is neither cut nor shrunk.
TEST_F(SelectBomScreen, TheSummaryReadsWholeInBothLanguages) {
    for (const QString& language : testlang::all()) {
        SCOPED_TRACE(qPrintable(language));
        testlang::use(language);
        for (bool landscape : {true, false}) {
            stand(landscape);
            Panel* p = open("801");
            ASSERT_TRUE(p);
            ASSERT_TRUE(p->isSummaryShown());
            auto* all = p->findChild<FitButton*>(QStringLiteral("bt_allkouw"));
            ASSERT_TRUE(all);
            EXPECT_EQ(all->text(), langText("dishl51"));
            all->ensurePolished();
            const TextFit::Fitted f = all->shownTexts().constFirst();
            EXPECT_FALSE(f.cut) << qPrintable(all->text()) << " is cut";
            EXPECT_EQ(f.font.pixelSize(), all->font().pixelSize()) << qPrintable(all->text()) << " is squeezed";
            langcheck::expectTidy(p->showBomListView(), QStringLiteral("the set summary"));
            shot(QStringLiteral("summary-") + testlang::name(language), p);
            tap(p, "bt_cancel2");
            ASSERT_TRUE(waitFor([&] { return !root()->selectBomViewController(); }));
        }
    }
    testlang::use(QStringLiteral("CHINESE.TXT"));
    stand(true);
}

TEST_F(SelectBomScreen, NineCandidatesFillRowsOfFour) {
    Panel* p = open("807");
    ASSERT_TRUE(p);
    QList<QPoint> at;
    for (QPushButton* b : p->canSelectBtns()) at << b->geometry().topLeft();
    EXPECT_EQ(at, (QList<QPoint>{{30, 0}, {160, 0}, {290, 0}, {420, 0}, {30, 60}, {160, 60}, {290, 60}, {420, 60},
                                 {30, 120}}));
    EXPECT_EQ(p->sv_up()->contentSize().height(), 170);
    // One id and an empty item: one candidate that waits for a tap.
    tap(p, "bt_cancel");
    ASSERT_TRUE(waitFor([&] { return !root()->selectBomViewController(); }));
    p = open("808");
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->isSummaryShown());
    EXPECT_EQ(titles(p->canSelectBtns()), QStringList{"红烧肉"});
    EXPECT_TRUE(p->hasSelectBtns().isEmpty());
    // A dish the menu does not know has no button: no blank one that picks nothing.
    tap(p, "bt_cancel");
    ASSERT_TRUE(waitFor([&] { return !root()->selectBomViewController(); }));
    p = open("811");
    ASSERT_TRUE(p);
    EXPECT_EQ(titles(p->canSelectBtns()), QStringList{"红烧肉"});
    tap(p, "canSelect0");
    EXPECT_EQ(titles(p->hasSelectBtns()), QStringList{"红烧肉"});
}

TEST_F(SelectBomScreen, AComponentThatNeedsAMethodAsksForIt) {
    Panel* p = open("806");
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->isSummaryShown()) << "not picked by itself";
    EXPECT_EQ(titles(p->canSelectBtns()), QStringList{"石斑鱼"});

    // The dialog opens; cancel drops the pick.
    tap(p, "canSelect0");
    UISelectViewController* dlg = p->selectViewController();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->m_tag(), SelectTag::kBomMethods);
    EXPECT_EQ(dlg->m_title()->text(), langText("selectbom6"));
    EXPECT_FALSE(dlg->m_bmulti());
    shot(QStringLiteral("method"), p);
    stand(false);
    shot(QStringLiteral("method"), p);
    stand(true);
    dlg->OnButtonUp();
    settle();
    EXPECT_FALSE(p->selectViewController());
    EXPECT_TRUE(p->hasSelectBtns().isEmpty());

    // A candidate tap while the dialog is open only closes it.
    tap(p, "canSelect0");
    ASSERT_TRUE(p->selectViewController());
    tap(p, "canSelect0");
    EXPECT_FALSE(p->selectViewController());
    EXPECT_TRUE(p->hasSelectBtns().isEmpty());

    // OK without a method picks it.
    tap(p, "canSelect0");
    pressOk(p->selectViewController());
    EXPECT_EQ(titles(p->hasSelectBtns()), QStringList{"石斑鱼"});
    tap(p, "bt_next");
    EXPECT_TRUE(p->isSummaryShown());
}

TEST_F(SelectBomScreen, TheSummarysCountKeypadAndDialogs) {
    Panel* p = open("805"); // priced 0: the components keep their prices
    ASSERT_TRUE(p);
    tap(p, "canSelect0");
    tap(p, "canSelect1");
    tap(p, "bt_next");
    ASSERT_TRUE(p->isSummaryShown());

    // At 1, minus one and minus five keep 1; plus five and plus one show 7.
    for (const char* key : {"bt_del", "bt_del5"}) {
        tap(p, QLatin1String(key));
        EXPECT_EQ(text(p, "bomQ_L"), QStringLiteral("1")) << key;
    }
    tap(p, "bt_add5");
    tap(p, "bt_add");
    EXPECT_EQ(text(p, "bomQ_L"), QStringLiteral("7"));
    tap(p, "bt_del5");
    EXPECT_EQ(text(p, "bomQ_L"), QStringLiteral("2"));

    // The quantity of a line on the keypad; a tap on the panel only closes it.
    tap(find(row(p, 1), "shul1"));
    UINumViewController* num = p->numController();
    ASSERT_TRUE(num);
    EXPECT_EQ(num->m_strNum(), QStringLiteral("1"));
    tap(p, "bt_add");
    EXPECT_FALSE(p->numController());
    EXPECT_EQ(text(p, "bomQ_L"), QStringLiteral("2")) << "the tap only closed the keypad";
    tap(find(row(p, 1), "shul1"));
    ASSERT_TRUE(p->numController());
    p->numController()->setM_strNum(QStringLiteral("3"));
    p->NumDlgOk();
    settle();
    EXPECT_EQ(find(row(p, 1), "shul1")->text(), QStringLiteral("3份"));

    // Tastes of a line: titled with the line's own dish, not the set;
    // cancel changes nothing.
    tap(find(row(p, 2), "kouw2"));
    UISelectViewController* dlg = p->selectViewController();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->m_tag(), SelectTag::kTastes);
    const QString dishName = p->choice().allSelectDishs()[2]->m_strCaipName;
    ASSERT_NE(dishName, QStringLiteral("自选拼盘"));
    EXPECT_EQ(dlg->m_title()->text(), TextUtil::formatArgs(langText("caipf6"), dishName));
    dlg->m_tree()->m_uint[1] = 1;
    dlg->OnButtonUp();
    settle();
    EXPECT_TRUE(p->choice().allSelectDishs()[2]->m_KouwArray.isEmpty());
    tap(find(row(p, 2), "kouw2"));
    p->selectViewController()->m_tree()->m_uint[1] = 1;
    pressOk(p->selectViewController());
    EXPECT_EQ(find<QLabel>(row(p, 2), "kouwL")->text(), QStringLiteral("微辣"));

    // Methods of a line: "请选择做法!"; the taste stays beside the method.
    const DishPtr greens = p->choice().allSelectDishs()[2];
    greens->m_strZuofID = QStringLiteral("Z7,Z8");
    greens->m_strZfjiag = QStringLiteral("0,2");
    tap(find(row(p, 2), "zuof2"));
    dlg = p->selectViewController();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->m_tag(), SelectTag::kMethods);
    EXPECT_EQ(dlg->m_title()->text(), QStringLiteral("请选择做法!"));
    dlg->m_tree()->m_uint[2] = 1;
    pressOk(dlg);
    EXPECT_EQ(greens->m_KouwArray, (QStringList{"T5", "Z8"}));

    // Tastes for all: the taste both lines share is ticked.
    p->choice().allSelectDishs()[1]->AddKouwID(QStringLiteral("T5,"));
    tap(p, "bt_allkouw");
    dlg = p->selectViewController();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->m_tag(), SelectTag::kTastesForAll);
    EXPECT_EQ(dlg->m_title()->text(), langText("dishl51"));
    EXPECT_EQ(dlg->m_tree()->m_uint[1], 1);
    EXPECT_NE(dlg->m_tree()->m_uint[2], 1);
    shot(QStringLiteral("tastes"), p);
    stand(false);
    shot(QStringLiteral("tastes"), p);
    dlg->m_tree()->m_uint[1] = 0;
    pressOk(dlg);
    EXPECT_EQ(greens->m_KouwArray, QStringList{"Z8"});
    EXPECT_TRUE(p->choice().allSelectDishs()[1]->m_KouwArray.isEmpty());

    tap(p, "bt_ok");
    ASSERT_TRUE(waitFor([&] { return !root()->selectBomViewController(); }));
    QStringList lines;
    for (const DishPtr& d : desk->m_DishList)
        lines << QStringLiteral("%1 x%2 %3").arg(d->m_strCaipID(), TextUtil::fmtNum(d->m_fQuantity), d->m_strPrice);
    EXPECT_EQ(lines, (QStringList{"805 x2 0", "101 x6 48", "103 x2 38"}));
}

// 801 holds two rice a set. Plus five up to 4996 sets; the next plus five
// (5001 sets, 10002 rice) and the plus one past 4999 are refused in the
// keypads' words and the count stays; the sets ordered at the limit join.
TEST_F(SelectBomScreen, TheCountKeysStopWhereADishWouldPassTheKeypadsLimit) {
    Panel* p = open("801");
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->isSummaryShown());
    for (int i = 0; i < 999; ++i) tap(p, "bt_add5");
    EXPECT_EQ(text(p, "bomQ_L"), QStringLiteral("4996"));
    EXPECT_TRUE(AlertView::openAlerts().isEmpty());
    const QString refusal = UINumViewController::tooLargeText(NumberLimits::Kind::Quantity);
    tap(p, "bt_add5");
    ASSERT_EQ(AlertView::openAlerts().size(), 1);
    EXPECT_EQ(AlertView::openAlerts().first()->message(), refusal);
    EXPECT_EQ(text(p, "bomQ_L"), QStringLiteral("4996"));
    closeAlerts();
    for (int i = 0; i < 3; ++i) tap(p, "bt_add");
    EXPECT_TRUE(AlertView::openAlerts().isEmpty());
    tap(p, "bt_add");
    ASSERT_EQ(AlertView::openAlerts().size(), 1);
    EXPECT_EQ(AlertView::openAlerts().first()->message(), refusal);
    EXPECT_EQ(text(p, "bomQ_L"), QStringLiteral("4999"));
    closeAlerts();

    tap(p, "bt_ok");
    ASSERT_TRUE(waitFor([&] { return !root()->selectBomViewController(); }));
    QStringList lines;
    for (const DishPtr& d : desk->m_DishList)
        lines << QStringLiteral("%1 x%2").arg(d->m_strCaipID(), TextUtil::fmtNum(d->m_fQuantity));
    EXPECT_EQ(lines, (QStringList{"801 x4999", "101 x4999", "301 x4999", "701 x4999", "601 x9998"}));
}

TEST_F(SelectBomScreen, RotatingMovesThePanelsAndTheChoiceShowsInPortrait) {
    Panel* p = open("802");
    ASSERT_TRUE(p);
    tap(p, "canSelect2");
    stand(false);
    shot(QStringLiteral("choice"), p);
    stand(true);
    testutil::expectPlaced(p->selectBomView(), root(), QRect(212, 124, 600, 500));
}

} // namespace
