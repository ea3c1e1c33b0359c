// The lunch menu (午市菜单) in the whole terminal against the real
// restaurant-server: the sold-out list names dishes of the all-day menu as
// the dish table has them, and a set offers only the dishes the lunch menu
// has.

#include "LanguageText.h"
#include "ServerTerminal.h"

#include "LanguageCheck.h"
#include "Languages.h"
#include "NSCaipClass.h"
#include "NSCaipDBClass.h"
#include "NSCaipViewCell.h"
#include "NSLangueManager.h"
#include "ResourceImage.h"
#include "SoldOutList.h"
#include "SoldOutRefresh.h"
#include "TableView.h"
#include "TextUtil.h"
#include "UISelectBomViewController.h"
#include "UISelectCaipViewController.h"
#include "UITaoCanViewController.h"

#include <QLabel>
#include <QPushButton>

class LunchMenu : public ServerTerminal {
protected:
    void SetUp() override {
        ServerTerminal::SetUp();
        m_shots = QStringLiteral("lunch");
        ASSERT_TRUE(waitFor([] { return !SoldOutRefresh::isRunning(); }));
        // 设置 → 当前菜谱 → 午市菜单, as the settings switch it.
        const auto db = NSServer::getCaipDB();
        db->selectCaipuID = QStringLiteral("2");
        db->saveNowCaipuID();
        db->loadDBCplb(QStringLiteral("2"));
        db->loadDBCaip(QStringLiteral("2"));
    }
    static CaipPtr dish(const char* id) { return NSServer::getCaipDB()->GetCaipFromAnyMenu(QString::fromLatin1(id)); }
};

// 香辣蟹 and 基围虾 are sold out (or nearly) on the all-day menu only: the
// lunch menu's 沽清 names them with their prices and pictures, as it does
// 佛跳墙 of its own, never a blank row at "0 yuan".
TEST_F(LunchMenu, TheSoldOutListNamesDishesOfTheOtherMenu) {
    const auto db = NSServer::getCaipDB();
    ASSERT_FALSE(db->GetCaipFromID(QStringLiteral("205"))) << "香辣蟹 is off the lunch menu";
    ASSERT_TRUE(db->IsCaipSellOut(QStringLiteral("205")));
    for (const QString& language : testlang::all()) {
        SCOPED_TRACE(qPrintable(language));
        testlang::use(language);
        for (bool landscape : {true, false}) {
            stand(landscape);
            root()->begin();
            settle();
            UISelectCaipViewController* menu = root()->selectCaipViewController();
            ASSERT_TRUE(menu);
            QTest::mouseClick(menu->button("bt_guqing"), Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return root()->taoCanViewController() != nullptr; }));
            UITaoCanViewController* list = root()->taoCanViewController();
            settle();
            const int rows = list->tb_dishs()->numberOfRows(0);
            QStringList names;
            for (int r = 0; r < rows; ++r) {
                list->tb_dishs()->scrollToRow(IndexPath{0, r}, TableView::ScrollPosition::Top);
                settle();
                NSCaipViewCell* t = list->tileFor(r);
                ASSERT_TRUE(t) << r;
                const CaipPtr c = dish(qPrintable(list->m_ExDishs()[r]->m_strCaipID()));
                ASSERT_TRUE(c) << "every row is a dish of the dish table";
                EXPECT_EQ(t->nameL()->text(), c->m_strName);
                EXPECT_EQ(t->eNameL()->text(), c->m_strName2);
                EXPECT_TRUE(t->priceL()->text().startsWith(
                    TextUtil::formatArgs(langText("taocan1"), c->m_strPrice.toDouble(), langText("yuan"))))
                    << qPrintable(t->priceL()->text());
                EXPECT_NE(t->cappicIV()->image().cacheKey(), ResourceImage::load(QStringLiteral("nopic1.bmp")).cacheKey())
                    << qPrintable(c->m_strName) << " shows its picture";
                names << c->m_strName;
            }
            EXPECT_TRUE(names.contains(QStringLiteral("香辣蟹")) && names.contains(QStringLiteral("佛跳墙")))
                << qPrintable(names.join(u' '));
            list->tb_dishs()->scrollToRow(IndexPath{0, 0}, TableView::ScrollPosition::Top);
            settle();
            // The other menu's dish names are the restaurant's words too.
            langcheck::expectTidy(list, QStringLiteral("the lunch menu's sold-out list"), names);
            shot(QStringLiteral("sold-out-") + testlang::name(language));
            QTest::mouseClick(list->bt_back(), Qt::LeftButton);
            ASSERT_TRUE(waitFor([&] { return !root()->taoCanViewController(); }));
            root()->backToWel();
            settle();
        }
    }
    testlang::use(QStringLiteral("CHINESE.TXT"));
    stand(true);
}

// 双人自选餐's 热菜任选二 names 水煮鱼, which the lunch menu lacks: its group
// offers the four dishes the menu has, each a button with its name, and no
// blank button that does nothing.
TEST_F(LunchMenu, ASetOffersOnlyTheDishesOfTheMenuInUse) {
    ASSERT_FALSE(NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("104"))) << "水煮鱼 is off the lunch menu";
    for (bool landscape : {true, false}) {
        stand(landscape);
        root()->begin();
        settle();
        // As its menu tile's picture opens it: a set with choices opens its panel.
        EXPECT_FALSE(root()->showBigCaip(NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("802"))));
        ASSERT_TRUE(waitFor([&] { return root()->selectBomViewController() != nullptr; }));
        UISelectBomViewController* p = root()->selectBomViewController();
        settle();
        QStringList titles;
        for (QPushButton* b : p->canSelectBtns()) titles << b->text();
        EXPECT_EQ(titles.size(), 4) << qPrintable(titles.join(u' '));
        EXPECT_FALSE(titles.contains(QString())) << "no blank button";
        EXPECT_FALSE(titles.contains(QStringLiteral("水煮鱼")));
        layoutcheck::expectTidy(p, QStringLiteral("the set's first group"));
        shot(QStringLiteral("set-group"));
        QTest::mouseClick(p->findChild<QPushButton*>(QStringLiteral("bt_cancel")), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return !root()->selectBomViewController(); }));
        root()->backToWel();
        settle();
    }
    stand(true);
}
