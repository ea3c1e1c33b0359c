// The set component list and the sold-out list as a waiter meets them:
// opened by the root, rows read and tapped by name, an extra component from
// the second menu screen, sold-out marks, the read-only list; screenshots of
// both in both orientations.

#include "CaipDetailConstants.h"
#include "ImageButton.h"
#include "ImageView.h"
#include "LanguageText.h"
#include "LayoutCheck.h"
#include "NSCaipViewCell.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "ResourceImage.h"
#include "SetMealScreenTest.h"
#include "TableView.h"
#include "TextFit.h"
#include "TextUtil.h"
#include "TextView.h"
#include "UICaipViewController.h"
#include "UISelectCaipViewController.h"
#include "UITaoCanViewController.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace {

// Drives the list controller through the root controller as the user would and compares what its
// labels and tiles show with the data behind them. A test gets a set line, opens the list with
// open(), reaches rows through tile(), then checks both the screen and the set's m_ExDishs, which
// the list edits in place. Sold-out marks, menu changes and ready-made components have to be in
// place before the list opens. Root, menu database, taps and waiting come from the base fixture.
class TaoCanScreen : public SetMealScreenTest {
protected:
    using List = UITaoCanViewController;

    DishPtr setLine(const char* id) const { return setmealtest::setLine(*db, id); }
    // Builds a component line by hand, one portion and marked m_bisExp. With a menu dish, the line
    // takes its data from the menu; with a null caip only the id is set, which gives a line for a
    // dish the menu does not hold. Name and price then stay unset unless the test fills them in.
    static DishPtr component(const CaipPtr& caip, const char* id = nullptr) {
        auto d = std::make_shared<NSDishClass>();
        if (caip) d->CopyCaip(caip, *NSServer::getMenuLookup());
        else d->setM_strCaipID(QString::fromLatin1(id));
        d->m_fQuantity = 1.0f;
        d->m_bisExp = true;
        return d;
    }
    // Uses EXPECT because gtest's ASSERT macros need a function returning void. The pointer can
    // therefore come back null, and each caller asserts it before use.
    List* open(const DishPtr& set) {
        root()->showBomDish(set);
        settle();
        List* l = root()->taoCanViewController();
        EXPECT_TRUE(l && root()->isShown(l));
        return l;
    }
    // The tile of row r, its row scrolled into view first.
    static NSCaipViewCell* tile(List* l, int r) {
        l->tb_dishs()->scrollToRow(IndexPath{0, r}, TableView::ScrollPosition::Top);
        settle();
        return l->tileFor(r);
    }
    // Converted to QImage because its comparison looks at the picture's contents, so a tile can be
    // checked against a resource loaded separately.
    static QImage image(const NSCaipViewCell* t) { return t->cappicIV()->image().toImage(); }
    void shot(const QString& name) { testutil::shot(root(), QStringLiteral("dish-taocan"), name); }
};

// Follows one set through its whole life: 3 components, 2 after a removal, 3 again after an
// addition, and the same 3 when reopened. The total stays at 58 throughout because this set
// carries its own price.
TEST_F(TaoCanScreen, ASetsComponentsAreListedRemovedOpenedAndExtended) {
    const DishPtr set = setLine("804");
    List* l = open(set);
    ASSERT_TRUE(l);
    EXPECT_TRUE(set->m_bisExp) << "built from the set-meal table";
    EXPECT_EQ(l->lb_title()->text(), QStringLiteral("家常套餐"));
    EXPECT_EQ(l->tb_dishs()->numberOfRows(0), 3);
    EXPECT_EQ(l->tb_dishs()->rectForRow(IndexPath{0, 0}).height(), 200);
    EXPECT_EQ(l->lb_moneytitle()->text(), langText("allfensallmoney"));
    EXPECT_EQ(l->lb_shul()->text(), QStringLiteral("3"));
    EXPECT_EQ(l->lb_money()->text(), QStringLiteral("58")) << "a set with its own price shows it";
    // The component itself is priced 0, which is why its tile shows 0.0 below while the set shows
    // 58.
    EXPECT_EQ(set->m_ExDishs[0]->m_strPrice, QStringLiteral("0"));
    EXPECT_EQ(l->bt_add()->text(), langText("addcaip"));
    EXPECT_EQ(l->bt_back()->text(), langText("back"));

    NSCaipViewCell* first = tile(l, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->nameL()->text(), QStringLiteral("宫保鸡丁"));
    EXPECT_EQ(first->priceL()->text(), TextUtil::formatArgs(langText("taocan1"), 0.0, langText("yuan")));
    EXPECT_EQ(first->textL()->toPlainText(),
              TextUtil::formatArgs(langText("taocan2"), 1.0, QStringLiteral("份"), QString("")));
    EXPECT_EQ(first->SelCaipB()->text(), langText("moveout"));
    EXPECT_EQ(first->SelCaipB()->geometry(), QRect(530, 150, 80, 28));
    EXPECT_EQ(image(first), ResourceImage::load(QStringLiteral("nopic1.bmp")).toImage());
    shot(QStringLiteral("components"));
    // stand(false) is portrait and stand(true) landscape; the later steps run in landscape again.
    stand(false);
    shot(QStringLiteral("components"));
    stand(true);

    // Removing a component takes it off the set line; count and total follow.
    const DishPtr rice = set->m_ExDishs[2];
    tap(tile(l, 1)->SelCaipB());
    // The list compares shared pointers, so the second entry has to be the very rice line held
    // from before the tap, not an equal copy.
    EXPECT_EQ(set->m_ExDishs, (QList<DishPtr>{set->m_ExDishs[0], rice}));
    EXPECT_EQ(l->lb_shul()->text(), QStringLiteral("2"));
    EXPECT_EQ(tile(l, 1)->nameL()->text(), QStringLiteral("米饭"));

    // A picture opens its component in the detail screen (type 5).
    tap(tile(l, 1)->ShowCaipB());
    UICaipViewController* detail = root()->bom_caipViewController();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->type(), CaipDetail::kSetComponent);
    // The detail screen works on the set's own line object, so a change made there needs no
    // copying back.
    EXPECT_EQ(detail->givenLine(), rice);
    // Gives the rice a price of 2.00 while the detail is open. If the total were summed from
    // components it would change on return; it has to stay 58.
    rice->m_fPrice3 = Money::fromCents(200);
    root()->BigCaipExBack();
    settle();
    EXPECT_EQ(l->lb_money()->text(), QStringLiteral("58")) << "the set's price covers its dishes, as the bill";

    // An extra component from the second menu screen shows last.
    tap(l->bt_add());
    UISelectCaipViewController* picker = root()->bom_selectCaipViewController();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->addToBom(db->GetCaipFromID(QStringLiteral("303"))));
    root()->bomAddCaipBack();
    // The picker goes away some time after the call, so the test waits for that before reading the
    // list beneath it.
    ASSERT_TRUE(waitFor([&] { return !root()->bom_selectCaipViewController(); }));
    EXPECT_EQ(l->lb_shul()->text(), QStringLiteral("3"));
    EXPECT_EQ(tile(l, 2)->nameL()->text(), QStringLiteral("麻婆豆腐"));
    EXPECT_EQ(set->m_ExDishs.last()->m_strCaipID(), QStringLiteral("303"));

    // Opened again, the same lines.
    const QList<DishPtr> lines = set->m_ExDishs;
    tap(l->bt_back());
    ASSERT_TRUE(waitFor([&] { return !root()->taoCanViewController(); }));
    // The old controller is gone by now, so l must be replaced before it is used again.
    l = open(set);
    ASSERT_TRUE(l);
    // Pointer equality again: reopening keeps the existing lines, including the added 303, and
    // does not build the components anew from the set-meal table.
    EXPECT_EQ(set->m_ExDishs, lines);
    EXPECT_EQ(l->tb_dishs()->numberOfRows(0), 3);
}

TEST_F(TaoCanScreen, RowsShowWhatTheirLineAndDishAre) {
    // A set line expanded already: a demo dish, a dish the menu lacks, two
    // sold-out marks, a set without a price of its own.
    const DishPtr set = setLine("805");
    // Set before opening, so that the list keeps the components given here and does not fill them
    // from the set-meal table.
    set->m_bisExp = true;
    set->m_ExDishs = {component(db->GetCaipFromID(QStringLiteral("401"))), component(nullptr, "777"),
                      component(db->GetCaipFromID(QStringLiteral("103"))),
                      component(db->GetCaipFromID(QStringLiteral("302")))};
    // The menu has no 777 to take a name from, so the row can only show the name stored on the
    // line.
    set->m_ExDishs[1]->m_strCaipName = QStringLiteral("老菜");
    // The last argument is the quantity left: "0" makes the dish sold out, while "3" means three
    // can still be had. The two cases give different texts below.
    db->m_SellOut->AddItem(QStringLiteral("103"), QString(""), QStringLiteral("0"));
    db->m_SellOut->AddItem(QStringLiteral("302"), QString(""), QStringLiteral("3"));
    db->GetCaipFromID(QStringLiteral("103"))->m_strName2 = QStringLiteral("Buddha Jumps Over the Wall");
    List* l = open(set);
    ASSERT_TRUE(l);
    ASSERT_EQ(l->tb_dishs()->numberOfRows(0), 4);
    // The sold-out 103 still counts with its 38, and the unknown 777 adds 0.
    EXPECT_EQ(l->lb_money()->text(), QStringLiteral("86")) << "16 + 0 + 38 + 32 with the menu's prices";
    EXPECT_EQ(image(tile(l, 0)), ResourceImage::load(QStringLiteral("t6t.bmp")).toImage());
    EXPECT_EQ(tile(l, 1)->nameL()->text(), QStringLiteral("老菜"));
    EXPECT_EQ(image(tile(l, 1)), ResourceImage::load(QStringLiteral("nopic1.bmp")).toImage());
    const QString price38 = TextUtil::formatArgs(langText("taocan1"), 38.0, langText("yuan"));
    // The texts nest: the plain price text is formatted first and then put into the sold-out text.
    // With a quantity left, yigq3 takes that number as a second argument.
    EXPECT_EQ(tile(l, 2)->priceL()->text(), TextUtil::formatArgs(langText("yigq1"), price38));
    // With nothing left the button's caption changes to the sold-out wording; with three left it
    // stays the ordinary remove caption.
    EXPECT_EQ(tile(l, 2)->SelCaipB()->text(), langText("yigq2"));
    const QString price32 = TextUtil::formatArgs(langText("taocan1"), 32.0, langText("yuan"));
    EXPECT_EQ(tile(l, 3)->priceL()->text(), TextUtil::formatArgs(langText("yigq3"), price32, QStringLiteral("3")));
    EXPECT_EQ(tile(l, 3)->SelCaipB()->text(), langText("moveout"));

    // Removing the unknown dish's row removes exactly its line.
    tap(tile(l, 1)->SelCaipB());
    // Ids are compared in order, so removing the wrong row or reordering the rest would both show.
    QStringList ids;
    for (const DishPtr& d : set->m_ExDishs) ids << d->m_strCaipID();
    EXPECT_EQ(ids, (QStringList{"401", "103", "302"}));
}

TEST_F(TaoCanScreen, ASetWithoutComponentsShowsOneEmptyRow) {
    const DishPtr set = setLine("999");
    List* l = open(set);
    ASSERT_TRUE(l);
    EXPECT_TRUE(set->m_bisExp);
    // The table reports one row although there are no components, so the row count alone cannot
    // tell an empty set from a set of one. The missing tile and the count label of 0 do.
    EXPECT_EQ(l->tb_dishs()->numberOfRows(0), 1);
    EXPECT_FALSE(tile(l, 0));
    EXPECT_EQ(l->lb_shul()->text(), QStringLiteral("0"));
    EXPECT_EQ(l->lb_money()->text(), QStringLiteral("0"));
}

TEST_F(TaoCanScreen, TheSoldOutListOnlyShows) {
    db->m_SellOut->AddItem(QStringLiteral("103"), QString(""), QStringLiteral("0"));
    db->m_SellOut->AddItem(QStringLiteral("302"), QString(""), QStringLiteral("3"));
    db->GetCaipFromID(QStringLiteral("103"))->m_strName2 = QStringLiteral("Buddha Jumps Over the Wall");
    ASSERT_TRUE(QDir().mkpath(NSServer::getCaippicPath()));
    // A dish's description is read from the picture folder, from a file named by its id followed
    // by M.TXT, in UTF-8.
    ASSERT_TRUE(testutil::writeFile(NSServer::getCaippicPath() + QStringLiteral("/103M.TXT"),
                                    QStringLiteral("鸡腿肉丁配花生。").toUtf8()));
    // An id that is no plain file name reads nothing outside the picture folder.
    db->m_CaipArray << setmealtest::dish("../103", "越界", "9");
    db->m_SellOut->AddItem(QStringLiteral("../103"), QString(""), QStringLiteral("0"));
    // This is exactly where the id "../103" would lead if it were joined to the folder unchecked.
    // The file has to exist, or the check on the text below would pass without proving anything.
    ASSERT_TRUE(testutil::writeFile(NSServer::getCaippicPath() + QStringLiteral("/../103M.TXT"),
                                    QStringLiteral("外面的文字").toUtf8()));
    root()->showSellOutList();
    settle();
    List* l = root()->taoCanViewController();
    ASSERT_TRUE(l);
    EXPECT_EQ(l->type(), 2);
    EXPECT_EQ(l->lb_title()->text(), QStringLiteral("沽清列表"));
    EXPECT_FALSE(l->bt_add()->isVisible());
    // There is no set here to count or price, so the three labels stay empty.
    for (QLabel* label : {l->lb_moneytitle(), l->lb_shul(), l->lb_money()}) EXPECT_EQ(label->text(), QString(""));
    ASSERT_EQ(l->tb_dishs()->numberOfRows(0), 3);
    // Rows follow the order of the AddItem calls: 103, 302, then "../103" in row 2.
    NSCaipViewCell* outside = tile(l, 2);
    ASSERT_TRUE(outside);
    EXPECT_EQ(outside->nameL()->text(), QStringLiteral("越界"));
    EXPECT_NE(outside->textL()->toPlainText(), QStringLiteral("外面的文字"));
    EXPECT_EQ(image(outside), ResourceImage::load(QStringLiteral("nopic1.bmp")).toImage());
    NSCaipViewCell* chicken = tile(l, 0);
    ASSERT_TRUE(chicken);
    EXPECT_EQ(chicken->textL()->toPlainText(), QStringLiteral("鸡腿肉丁配花生。"));
    EXPECT_FALSE(chicken->SelCaipB()->isVisible()) << "no remove button";
    EXPECT_EQ(chicken->priceL()->text(),
              TextUtil::formatArgs(langText("yigq1"),
                                   TextUtil::formatArgs(langText("taocan1"), 38.0, langText("yuan"))));
    tap(chicken->ShowCaipB());
    EXPECT_FALSE(root()->bom_caipViewController()) << "a picture opens nothing";
    // A long English name shows whole in both orientations.
    EXPECT_EQ(chicken->eNameL()->text(), QStringLiteral("Buddha Jumps Over the Wall"));
    for (bool landscape : {true, false}) {
        stand(landscape);
        shot(QStringLiteral("soldout"));
        // Read after each turn, because the label's width and so the fitted text can differ
        // between orientations. One entry that is not cut means the whole name is shown.
        const QList<TextFit::Fitted> fitted =
            dynamic_cast<const TextFit::Shown*>(chicken->eNameL())->shownTexts();
        ASSERT_EQ(fitted.size(), 1);
        EXPECT_FALSE(fitted[0].cut) << (landscape ? "landscape" : "portrait");
        layoutcheck::expectTidy(l, landscape ? QStringLiteral("sold-out list, landscape")
                                             : QStringLiteral("sold-out list, portrait"));
    }
    l->onCancel();
    ASSERT_TRUE(waitFor([&] { return !root()->taoCanViewController(); }));
}

} // namespace
