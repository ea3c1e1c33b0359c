// The sold-out list in the whole terminal against the real restaurant-server,
// before any table is read: the start brings it, and every screen that offers
// dishes marks 佛跳墙 and 香辣蟹 (sold out in the demo restaurant) and refuses
// them; the list is asked for on its events only and outlives the server.

#include "LanguageText.h"
#include "ServerTerminal.h"

#include "AlertView.h"
#include "ImageButton.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "NSTcpPacket.h"
#include "SearchBar.h"
#include "ServerProcess.h"
#include "SoldOutList.h"
#include "SoldOutRefresh.h"
#include "TableView.h"
#include "TextField.h"
#include "UICaipViewController.h"
#include "UIQuickCaipViewController.h"
#include "UISearchViewController.h"
#include "UISelectCaipViewController.h"
#include "UIWelcomeViewController.h"
#include "VirtualButton.h"
#include "VirtualCaipShow.h"
#include "VirtualForm.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

namespace {

const QString kSoup = QStringLiteral("702");  // 佛跳墙, a dish button and a tile of the 汤羹 form
const QString kCrab = QStringLiteral("205");  // 香辣蟹, in 海鲜 (1020)
const QString kPlain = QStringLiteral("204"); // 蒜蓉扇贝, beside it
const QString kSkinRefusal = QStringLiteral("该菜品已沽清，请选择其他菜品！");

} // namespace

class SoldOutTerminal : public ServerTerminal {
protected:
    void SetUp() override {
        ServerTerminal::SetUp();
        m_shots = QStringLiteral("soldout");
    }
    static bool listKnown() {
        return !SoldOutRefresh::isRunning() && NSServer::getCaipDB()->IsCaipSellOut(kSoup) &&
               NSServer::getCaipDB()->IsCaipSellOut(kCrab);
    }
};

TEST_F(SoldOutTerminal, ASoldOutDishIsMarkedAndRefusedOnEveryScreenBeforeAnyTableIsRead) {
    ASSERT_TRUE(waitFor(listKnown)) << "the start brings the list";
    EXPECT_EQ(requests("deskdetail") + requests("updatemenu"), 1) << "no table read, one list asked for";
    const auto db = NSServer::getCaipDB();

    for (bool landscape : {true, false}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        stand(landscape);

        // Home screen, quick dishes: 暂缺 over the corner of 佛跳墙, whose name stays.
        go("Form6");
        VirtualButton* soup = dishButton(kSoup);
        ASSERT_TRUE(soup);
        ASSERT_TRUE(soup->mark());
        EXPECT_EQ(soup->mark()->text(), QStringLiteral("暂缺"));
        ASSERT_TRUE(soup->ladel());
        EXPECT_EQ(soup->ladel()->text(), QStringLiteral("佛跳墙"));
        EXPECT_TRUE(soup->mark()->isVisible() && soup->ladel()->isVisible());
        shot(QStringLiteral("dish-button"));
        QTest::mouseClick(home(), Qt::LeftButton, {}, soup->location().center().toPoint());
        settle();
        EXPECT_EQ(refusal(), kSkinRefusal);
        EXPECT_TRUE(lines().isEmpty());

        // The 汤羹 form: its tile of 佛跳墙 carries the mark and refuses a tap.
        go("Form5");
        VirtualCaipShow* tile = tileOf(kSoup);
        ASSERT_TRUE(tile);
        ASSERT_TRUE(tile->soldOutMark());
        EXPECT_EQ(tile->soldOutMark()->text(), QStringLiteral("暂缺"));
        EXPECT_EQ(tile->soldOutMark()->geometry().topLeft(), tile->caipImage()->geometry().topLeft());
        for (const auto& other : home()->nowForm()->virtualCaipShows()) {
            if (other.get() == tile) continue;
            EXPECT_FALSE(other->soldOutMark()) << "only the sold-out dish";
        }
        shot(QStringLiteral("soup-form"));
        ASSERT_TRUE(tile->caipQuickSel());
        QTest::mouseClick(tile->caipQuickSel(), Qt::LeftButton);
        settle();
        EXPECT_EQ(refusal(), kSkinRefusal);
        EXPECT_TRUE(lines().isEmpty());
        go("Form1");
    }
    stand(true);

    // The menu in each display mode: the tile of 香辣蟹 is marked, a tap refused.
    root()->begin(QStringLiteral("1020"));
    settle();
    UISelectCaipViewController* menu = root()->selectCaipViewController();
    ASSERT_TRUE(menu);
    const int crab = int(menu->nowCplb()->caips.indexOf(db->GetCaipFromID(kCrab)));
    ASSERT_GE(crab, 0);
    for (const char* mode : {"bt_liut", "bt_testL", "bt_list"}) {
        SCOPED_TRACE(mode);
        QTest::mouseClick(menu->button(mode), Qt::LeftButton);
        settle();
        // Down to the row that shows it.
        for (int row = 0; !menu->tileFor(crab) && row < menu->caipTable()->numberOfRows(0); ++row) {
            menu->caipTable()->scrollToRow(IndexPath{0, row}, TableView::ScrollPosition::Top);
            settle();
        }
        NSCaipViewCell* t = menu->tileFor(crab);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->SelCaipB()->text(), langText("yigq2"));
        EXPECT_EQ(t->nameL()->palette().color(QPalette::WindowText), QColor(Qt::red));
        QTest::mouseClick(t->SelCaipB(), Qt::LeftButton);
        settle();
        EXPECT_EQ(refusal(), langText("selectcaip4"));
        EXPECT_TRUE(lines().isEmpty());
    }
    root()->backToWel();
    settle();

    // The dish search.
    root()->showSearchViewController();
    settle();
    UISearchViewController* search = root()->searchViewController();
    ASSERT_TRUE(search);
    QTest::keyClicks(search->caipSearchBar()->field(), QStringLiteral("xlx"));
    settle();
    ASSERT_EQ(search->nowCplb()->caips.size(), 1);
    ASSERT_TRUE(search->tileFor(0));
    EXPECT_EQ(search->tileFor(0)->SelCaipB()->text(), langText("yigq2"));
    QTest::mouseClick(search->tileFor(0)->SelCaipB(), Qt::LeftButton);
    settle();
    EXPECT_EQ(refusal(), langText("selectcaip4"));
    EXPECT_TRUE(lines().isEmpty());
    root()->searchBack();
    settle();

    // The dish detail: the mark over the picture, and no line on 确定点菜.
    for (bool landscape : {true, false}) {
        stand(landscape);
        root()->welShowBigCaip(db->GetCaipFromID(kCrab));
        settle();
        UICaipViewController* detail = root()->caipViewController();
        ASSERT_TRUE(detail);
        ASSERT_TRUE(detail->soldOutMark());
        EXPECT_TRUE(detail->soldOutMark()->isVisible());
        EXPECT_EQ(detail->soldOutMark()->text(), langText("yigq2"));
        shot(QStringLiteral("detail"));
        QTest::mouseClick(detail->bt_select, Qt::LeftButton);
        settle();
        EXPECT_EQ(refusal(), langText("selectcaip10"));
        EXPECT_TRUE(lines().isEmpty());
        // A dish that is not sold out shows no mark.
        detail->nextCaip();
        settle();
        EXPECT_FALSE(root()->caipViewController()->soldOutMark());
        root()->welBigCaipBack();
        settle();
    }
    stand(true);

    // The quick-order dialog (佛跳墙 is ordered per guest): marked, refused.
    auto line = std::make_shared<NSDishClass>();
    line->CopyCaip(db->GetCaipFromID(kSoup), *NSServer::getMenuLookup());
    line->m_fQuantity = 1;
    root()->showQuickCaip(db->GetCaipFromID(kSoup), line);
    settle();
    UIQuickCaipViewController* quick = root()->quickCaipViewController();
    ASSERT_TRUE(quick);
    ASSERT_TRUE(quick->soldOutMark());
    EXPECT_EQ(quick->soldOutMark()->text(), langText("yigq2"));
    shot(QStringLiteral("quick-order"));
    stand(false);
    ASSERT_TRUE(quick->soldOutMark());
    shot(QStringLiteral("quick-order"));
    stand(true);
    quick->onOk();
    settle();
    EXPECT_EQ(refusal(), langText("selectcaip4"));
    EXPECT_TRUE(lines().isEmpty());
    quick->onCancel();
    settle();

    EXPECT_EQ(requests("deskdetail"), 0) << "no table was read";
}

// The list is asked for at the start, when the menu opens and when a form
// of the home screen opens, one request at a time, and at nothing else (a
// turn of the screen, a dish tapped, the menu's pages); in the demo
// configuration too. Without the server the last list stays, and nothing
// waits or tells.
TEST_F(SoldOutTerminal, TheListIsAskedForOnItsEventsOnlyAndOutlivesTheServer) {
    ASSERT_TRUE(waitFor(listKnown));
    const auto asked = [&] { return requests("updatemenu"); };
    EXPECT_EQ(asked(), 1) << "the start";

    stand(false);
    stand(true);
    EXPECT_EQ(asked(), 1) << "a turn of the screen is no new form";

    go("Form5");
    ASSERT_TRUE(waitFor([] { return !SoldOutRefresh::isRunning(); }));
    EXPECT_EQ(asked(), 2) << "a form opens";

    root()->begin(QStringLiteral("1020"));
    settle();
    ASSERT_TRUE(waitFor([] { return !SoldOutRefresh::isRunning(); }));
    EXPECT_EQ(asked(), 3) << "the menu opens";
    UISelectCaipViewController* menu = root()->selectCaipViewController();
    ASSERT_TRUE(menu);
    QTest::mouseClick(menu->button("bt_next"), Qt::LeftButton);
    settle();
    const int plain = int(menu->nowCplb()->caips.indexOf(NSServer::getCaipDB()->GetCaipFromID(kPlain)));
    ASSERT_GE(plain, 0);
    menu->selCaip(plain);
    settle();
    EXPECT_EQ(asked(), 3) << "paging and picking ask for nothing";

    // Asked again while a request is out: nothing more goes.
    const int before = asked();
    for (int i = 0; i < 5; ++i) SoldOutRefresh::request();
    ASSERT_TRUE(waitFor([] { return !SoldOutRefresh::isRunning(); }));
    EXPECT_EQ(asked(), before + 1) << "one request at a time";
    root()->backToWel();
    settle();

    // The demo configuration on Wi-Fi, no address set: the refresh goes to
    // the built-in host, as every exchange does.
    NSServer::setIP(QString(""));
    NSServer::setDefaultHost(QStringLiteral("127.0.0.1"));
    NSServer::setWifiCheck([] { return true; });
    SoldOutList::take(*NSServer::getCaipDB(), {}, SoldOutList::ask());
    SoldOutRefresh::request();
    EXPECT_TRUE(waitFor(listKnown)) << "the demo configuration's refresh came back";
    NSServer::setIP(QStringLiteral("127.0.0.1"));
    NSServer::setWifiCheck([] { return false; });

    // The server goes: the marks stay, no alert and no busy wait.
    server.stop();
    go("Form6");
    ASSERT_TRUE(waitFor([] { return !SoldOutRefresh::isRunning(); }));
    EXPECT_TRUE(NSServer::getCaipDB()->IsCaipSellOut(kSoup));
    ASSERT_TRUE(dishButton(kSoup) && dishButton(kSoup)->mark());
    EXPECT_TRUE(AlertView::openAlerts().isEmpty());
    EXPECT_FALSE(NSTcpPacket::isExchangeRunning());
}
