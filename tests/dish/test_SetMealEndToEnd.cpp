// Set meals against the real restaurant-server with the demo restaurant
// synced: a choice set picked on the menu, composed on the set-meal panel and
// sent; the home-style set through its component list; the sold-out list
// after a refresh from the server; screenshots with the demo's pictures.

#include "AlertView.h"
#include "AppTest.h"
#include "DishServerTest.h"
#include "ImageButton.h"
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
#include "UICaipViewController.h"
#include "UISelectBomViewController.h"
#include "UISelectCaipViewController.h"
#include "UITaoCanViewController.h"

#include <QLabel>
#include <QPushButton>

namespace {

class SetMealEndToEnd : public DishServerTest {
protected:
    void SetUp() override {
        DishServerTest::SetUp();
        start(QStringLiteral("setmeal-"), {"A09", "A10", "A03"});
    }
    static void tap(QWidget* w) {
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->isVisible()) << qPrintable(w->objectName());
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    static void tap(QWidget* parent, const char* name) {
        auto* b = parent->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_TRUE(b) << name;
        tap(b);
    }
    // Sends the table's new lines and answers the bill's lines as
    // "dish qty price head".
    QStringList send() {
        for (const DishPtr& d : desk->m_DishList) d->m_iState = NSDishClass::kStateSending;
        EXPECT_TRUE(NSServer().addDish(*desk));
        return serverdb::rows(server->dbPath(),
                              "SELECT l.dish_id || ' ' || l.qty || ' ' || l.price || ' ' || COALESCE(h.dish_id, '-') "
                              "FROM line l JOIN bill b ON b.id = l.bill_id LEFT JOIN line h ON h.id = l.head_id "
                              "WHERE b.id = ? ORDER BY l.id",
                              {desk->m_strConsumeID});
    }
    static NSCaipViewCell* tile(UITaoCanViewController* l, int r) {
        l->tb_dishs()->scrollToRow(IndexPath{0, r}, TableView::ScrollPosition::Top);
        settle();
        return l->tileFor(r);
    }

};

TEST_F(SetMealEndToEnd, AChoiceSetFromTheMenuIsComposedAndReachesTheBill) {
    // The fixed set opens straight on its summary.
    EXPECT_FALSE(root()->showBigCaip(NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("801"))));
    settle();
    UISelectBomViewController* p = root()->selectBomViewController();
    ASSERT_TRUE(p);
    ASSERT_TRUE(p->isSummaryShown());
    QStringList shown;
    for (const DishPtr& d : p->choice().allSelectDishs())
        shown << (SetMealChoice::isHeader(*d) ? d->m_strCaipName
                                              : d->m_strCaipID() + u'x' + TextUtil::fmtG(d->m_fQuantity));
    EXPECT_EQ(shown, (QStringList{"主菜", "101x1", "时蔬", "301x1", "例汤", "701x1", "米饭", "601x2"}));
    tap(p, "bt_cancel2");
    ASSERT_TRUE(waitFor([&] { return !root()->selectBomViewController(); }));

    // 802 picked on the menu: the panel shows, not the detail screen.
    root()->begin(QStringLiteral("50"));
    settle();
    UISelectCaipViewController* menu = root()->selectCaipViewController();
    ASSERT_TRUE(menu);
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
    QTest::qWait(600);
    settle();
    EXPECT_FALSE(root()->caipViewController() && root()->isShown(root()->caipViewController()));
    ASSERT_EQ(p->canSelectBtns().size(), 5);
    EXPECT_EQ(p->canSelectBtns()[4]->geometry().topLeft(), QPoint(30, 60));
    testutil::shot(root(), QStringLiteral("dish-setmeal-demo"), QStringLiteral("choice"));

    // 红烧肉 twice, 西红柿蛋汤, the rice by itself; two sets.
    tap(p, "canSelect0");
    tap(p, "canSelect0");
    tap(p, "bt_next");
    tap(p, "canSelect0");
    tap(p, "bt_next");
    ASSERT_TRUE(p->isSummaryShown());
    tap(p, "bt_add");
    testutil::shot(root(), QStringLiteral("dish-setmeal-demo"), QStringLiteral("summary"));
    tap(p, "bt_ok");
    ASSERT_TRUE(waitFor([&] { return !root()->selectBomViewController(); }));
    EXPECT_EQ(send(), (QStringList{"802 2.0 168 -", "101 4.0 0 802", "701 2.0 0 802", "601 4.0 0 802"}));
}

TEST_F(SetMealEndToEnd, TheHomeStyleSetGoesThroughItsComponentList) {
    const CaipPtr caip = NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("804"));
    ASSERT_TRUE(caip);
    EXPECT_TRUE(root()->showBigCaip(caip)) << "no choice: the detail screen";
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
    EXPECT_EQ(list->lb_shul()->text(), QStringLiteral("3"));
    testutil::shot(root(), QStringLiteral("dish-taocan-demo"), QStringLiteral("components"));
    stand(false);
    testutil::shot(root(), QStringLiteral("dish-taocan-demo"), QStringLiteral("components"));
    stand(true);
    // The rice leaves the set; back on the detail, the set is ordered.
    tap(tile(list, 2)->SelCaipB());
    EXPECT_EQ(list->lb_shul()->text(), QStringLiteral("2"));
    tap(list->bt_back());
    ASSERT_TRUE(waitFor([&] { return !root()->taoCanViewController(); }));
    ASSERT_TRUE(root()->caipViewController());
    tap(root()->caipViewController(), "bt_select");
    for (AlertView* a : AlertView::openAlerts()) a->pressButton(a->buttonTitleAtIndex(1).isEmpty() ? 0 : 1);
    settle();
    QStringList bill = send();
    std::sort(bill.begin(), bill.end());
    EXPECT_EQ(bill, (QStringList{"103 1.0 0 804", "302 1.0 0 804", "804 1.0 58 -"}));
}

TEST_F(SetMealEndToEnd, TheSoldOutListAfterARefreshFromTheServer) {
    ASSERT_TRUE(NSServer().XRefreshDishList(*desk));
    root()->showSellOutList();
    settle();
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
        const QString id = list->m_ExDishs()[r]->m_strCaipID();
        prices[id] = t->priceL()->text();
        EXPECT_FALSE(t->SelCaipB()->isVisible()) << "no remove button";
        const QByteArray description =
            testutil::readFile(NSServer::getCaippicPath() + u'/' + id + QStringLiteral("M.TXT"));
        ASSERT_FALSE(description.isEmpty()) << qPrintable(id) << " synced with its description";
        EXPECT_EQ(t->textL()->toPlainText(), QString::fromUtf8(description)) << "the description, not the quantity";
    }
    auto price = [&](const char* id) {
        const CaipPtr c = NSServer::getCaipDB()->GetCaipFromID(QString::fromLatin1(id));
        return TextUtil::formatArgs(langText("taocan1"), double(TextUtil::floatValue(c->m_strPrice)),
                                    langText("yuan"));
    };
    EXPECT_EQ(prices.value("702"), TextUtil::formatArgs(langText("yigq1"), price("702")));
    EXPECT_EQ(prices.value("205"), TextUtil::formatArgs(langText("yigq1"), price("205")));
    EXPECT_EQ(prices.value("203"), TextUtil::formatArgs(langText("yigq3"), price("203"), QStringLiteral("10")));
    EXPECT_EQ(prices.value("102"), TextUtil::formatArgs(langText("yigq3"), price("102"), QStringLiteral("5")));
    tap(tile(list, 0)->ShowCaipB());
    EXPECT_FALSE(root()->bom_caipViewController()) << "a picture opens nothing";
    testutil::shot(root(), QStringLiteral("dish-taocan-demo"), QStringLiteral("soldout"));
    stand(false);
    testutil::shot(root(), QStringLiteral("dish-taocan-demo"), QStringLiteral("soldout"));
}

} // namespace
