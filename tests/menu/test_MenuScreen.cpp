// The menu screen driven as a guest would: display modes, page turns, tiles
// and their marks, the badge, the category list, the special lists and the
// enlarged picture.

#include "LanguageText.h"
#include "MenuTest.h"

#include "ImageView.h"
#include "NSLangueManager.h"
#include "ResourceImage.h"
#include "ViewProps.h"
#include "SearchBar.h"
#include "UICaipViewController.h"

#include <QLabel>

using Screen = UISelectCaipViewController;

namespace {

// The labels of the tiles shown in a row.
QStringList namesInRow(Screen* s, int row) {
    // The row is scrolled into view first because tiles are made for the rows on screen. Some
    // tests call this helper for that effect alone and drop the names.
    s->caipTable()->scrollToRow(IndexPath{0, row}, TableView::ScrollPosition::Top);
    QCoreApplication::processEvents();
    TableViewCell* cell = s->caipTable()->cellForRow(IndexPath{0, row});
    QStringList names;
    // A missing cell gives a marker text and not an empty list, because an empty list is the right
    // answer for a padding row that has a cell but no dishes.
    if (!cell) return {QStringLiteral("<no cell>")};
    // caipViewCells() holds tiles of several rows, so a tile is matched to this row by the parent
    // of its name label.
    for (const auto& t : s->caipViewCells())
        if (t->nameL()->parentWidget() == cell->contentView()) names << t->nameL()->text();
    return names;
}

} // namespace

TEST_F(MenuTest, RowsAndPageTurns) {
    struct Case {
        int mode;
        bool landscape;
        int dishes;
        int start;
        const char* moves; // n next, l last
        QList<int> tops;   // first visible row after each move
        int rows;
    };
    // The expected tops follow from whole pages. In mode 2 twenty dishes fill 22 rows at 11 a
    // page, so the first "next" goes to row 11 and the second finds no further page and stays
    // there. Thirteen dishes in mode 1 portrait need seven rows, padded to nine, which gives tops
    // 0, 3 and 6.
    const Case cases[] = {
        {1, true, 7, 0, "nl", {2, 0}, 4},
        {1, false, 7, 0, "nl", {3, 0}, 6},
        {1, true, 6, 0, "n", {0}, 2},
        {1, false, 6, 0, "n", {0}, 3},
        {1, true, 0, 0, "nl", {0, 0}, 1},
        {2, false, 0, 0, "n", {0}, 1},
        {3, true, 0, 0, "n", {0}, 1},
        // Whole pages in every mode: the next page holds only dishes not seen yet.
        {2, true, 20, 0, "nnll", {11, 11, 0, 0}, 22},
        {3, true, 12, 6, "l", {3}, 12},
        {3, false, 12, 8, "l", {4}, 12},
        {1, false, 13, 0, "nnll", {3, 6, 3, 0}, 9},
        {3, true, 4, 0, "nn", {3, 3}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.landscape ? " landscape " : " portrait ")
                                        << c.dishes << " dishes");
        useMenu(c.dishes);
        Screen* s = open(c.landscape, c.mode);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->showType(), c.mode);
        EXPECT_EQ(s->caipTable()->numberOfRows(0), c.rows);
        s->caipTable()->scrollToRow(IndexPath{0, c.start}, TableView::ScrollPosition::Top);
        // Reading the notices also empties them, so this call drops what opening the screen
        // produced and each move below is compared with its own notice alone.
        notices();
        for (int k = 0; c.moves[k]; ++k) {
            // Both values are taken before the tap because pageTurns() is a running total; the
            // difference tells whether this one move curled the page.
            const int before = s->topRow();
            const int turns = s->pageTurns();
            if (c.moves[k] == 'n') tap(s->button("bt_next"));
            else tap(s->button("bt_last"));
            EXPECT_EQ(s->topRow(), c.tops[k]) << "move " << k;
            EXPECT_EQ(s->pageTurns() - turns, s->topRow() != before ? 1 : 0) << "a curl only when the table moves";
            // The notice goes out even when the table is already at its first or last page and
            // does not move.
            EXPECT_EQ(notices(), QStringList{c.moves[k] == 'n' ? QStringLiteral("nextpage:A01:")
                                                                : QStringLiteral("lastpage:A01:")});
            EXPECT_TRUE(s->canTouch);
        }
        // The screen is left and the transition finished before the next case opens it with other
        // dishes, another mode and another orientation.
        root()->backToWel();
        settle();
    }
}

TEST_F(MenuTest, RowsHoldTheirDishesInBothOrientations) {
    useMenu(7);
    Screen* s = open(true);
    // Seven dishes take rows 0 to 2 in landscape, with the seventh alone in row 2 and row 3 as
    // padding. After the turn the same screen has two dishes a row, so item 6 moves to row 6 / 2 =
    // 3 and row 5 becomes padding.
    EXPECT_EQ(namesInRow(s, 0), (QStringList{"凉拌菜1", "凉拌菜2", "凉拌菜3"}));
    EXPECT_EQ(namesInRow(s, 2), QStringList{"凉拌菜7"});
    EXPECT_EQ(namesInRow(s, 3), QStringList{});
    stand(false);
    EXPECT_EQ(namesInRow(s, 3), QStringList{"凉拌菜7"});
    EXPECT_EQ(namesInRow(s, 5), QStringList{});
}

TEST_F(MenuTest, TilesShowPictureNamePriceAndMarks) {
    auto db = useMenu(4);
    // Two dishes share the price text "0" and differ in m_iPrice alone: 1 makes the tile say 时价,
    // while 0 shows a plain price of zero.
    db->m_CaipArray[1]->m_strPrice = QStringLiteral("0");
    db->m_CaipArray[1]->m_iPrice = 1;
    db->m_CaipArray[2]->m_strPrice = QStringLiteral("0");
    db->m_CaipArray[2]->m_iPrice = 0;
    db->m_CaipArray[3]->m_strID = QStringLiteral("4001");
    db->m_CaipArray[3]->m_strName3 = QStringLiteral("测试^1");
    writeThumbnail(QStringLiteral("1001"), QSize(240, 180));
    // The entries of m_code and m_state belong together by position, and m_length has to agree
    // with their count. State "0" marks 1002 as sold out, and "5" leaves five portions of 1003.
    db->m_SellOut->m_length = 2;
    db->m_SellOut->m_code = {QStringLiteral("1002"), QStringLiteral("1003")};
    db->m_SellOut->m_state = {QStringLiteral("0"), QStringLiteral("5")};
    // The badge should read 1 + 2 = 3, because the line of five is in state 1 and no longer counts
    // as unsent.
    NSServer::getNowDesk()->m_DishList = {line("1001", 1), line("1001", 2), line("1001", 5, 1)};

    Screen* s = open(true);
    NSCaipViewCell* t0 = s->tileFor(0);
    ASSERT_TRUE(t0);
    // The 240 x 180 thumbnail is scaled to a height of 194, and 194 * 240 / 180 rounds to 259. The
    // centring offset (195 - 194) / 2 is an integer division and comes to 0, so the top is 12.
    EXPECT_EQ(t0->cappicIV()->geometry(), QRect(10, 12 + (195 - 194) / 2, 259, 194)) << "259 wide, centred";
    EXPECT_EQ(t0->priceL()->text(), QStringLiteral("28") + langText("yuan") + QStringLiteral("/份"));
    EXPECT_EQ(t0->shul_l()->text(), QStringLiteral("3"));
    ASSERT_TRUE(t0->selCaipV());
    EXPECT_EQ(t0->shul_l()->parentWidget(), t0->cappicIV());
    EXPECT_EQ(t0->selCaipV()->parentWidget(), t0->cappicIV());
    EXPECT_FALSE(t0->selCaipV()->image().isNull()) << "1-46.png";

    EXPECT_EQ(s->tileFor(1)->priceL()->text(), QStringLiteral("时价"));
    EXPECT_EQ(s->tileFor(2)->priceL()->text(), QStringLiteral("0") + langText("yuan") + QStringLiteral("/份"));

    NSCaipViewCell* sold = s->tileFor(1);
    EXPECT_EQ(sold->SelCaipB()->text(), langText("yigq2"));
    EXPECT_EQ(sold->nameL()->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(sold->priceL()->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(sold->cappicIV()->findChildren<ImageView*>(QStringLiteral("soldOutSign")).size(), 1);
    NSCaipViewCell* few = s->tileFor(2);
    QLabel* left = few->cappicIV()->findChild<QLabel*>(QStringLiteral("leftLabel"));
    ASSERT_TRUE(left);
    // A dish that is running low keeps its normal select button and just gains the label, unlike
    // the sold-out one, whose button text changes and whose name and price turn red.
    EXPECT_EQ(left->text(), QStringLiteral("还有5份"));
    EXPECT_EQ(few->SelCaipB()->text(), langText("select"));

    NSCaipViewCell* demo = s->tileFor(3);
    // Equal cache keys mean the tile shows the very image the loader hands out, without comparing
    // pixels. The null check after it is needed because two null images would have equal keys as
    // well.
    EXPECT_EQ(demo->cappicIV()->image().cacheKey(), ResourceImage::load(QStringLiteral("04001t.bmp")).cacheKey());
    EXPECT_FALSE(demo->cappicIV()->image().isNull());
    menuShot(QStringLiteral("marks"));

    // Mode 3 shows the same badge and the sample text of a demo dish; mode 2 its own label.
    tap(s->button("bt_list"));
    EXPECT_EQ(s->tileFor(0)->shul_l()->text(), QStringLiteral("3"));
    // In mode 3 a row holds one dish, so the fourth dish's row has to be scrolled to before its
    // tile is looked up.
    namesInRow(s, 3);
    EXPECT_TRUE(s->tileFor(3)->textL()->text().startsWith(QStringLiteral("主料:天然龙虾")));
    tap(s->button("bt_testL"));
    EXPECT_EQ(s->tileFor(0)->shul_l()->text(), QStringLiteral("3"));

    // With nothing unsent the modes differ: the word list shows "0", while the picture tiles show
    // no text and the label is taken off the picture. flashCaip() is what makes the open screen
    // read the changed lines.
    NSServer::getNowDesk()->m_DishList = {line("1001", 5, 1)};
    s->flashCaip();
    EXPECT_EQ(s->tileFor(0)->shul_l()->text(), QStringLiteral("0"));
    tap(s->button("bt_liut"));
    EXPECT_EQ(s->tileFor(0)->shul_l()->text(), QStringLiteral(""));
    EXPECT_NE(s->tileFor(0)->shul_l()->parentWidget(), s->tileFor(0)->cappicIV());
    NSServer::getNowDesk()->m_DishList = {line("1001", 0.5f)};
    s->flashCaip();
    EXPECT_EQ(s->tileFor(0)->shul_l()->text(), QStringLiteral("0.5"));
}

TEST_F(MenuTest, ADishIdThatLeavesThePictureFolderShowsNoPictureAndNoText) {
    auto db = useMenu(2);
    db->m_CaipArray[1]->m_strID = QStringLiteral("../OUT");
    // The same files for both dishes; the second one's lie beside the picture folder.
    for (const QString& id : {QStringLiteral("1001"), QStringLiteral("../OUT")}) {
        // Both dishes get a picture and a text file that really exist, so an empty second tile can
        // come from its id alone and not from a file that is absent.
        writeThumbnail(id, QSize(240, 180));
        ASSERT_TRUE(testutil::writeFile(NSServer::getCaippicPath() + QLatin1Char('/') + id + QStringLiteral("M.TXT"),
                                        QByteArray("主料:鲜虾")));
    }
    Screen* s = open(true, 3);
    ASSERT_TRUE(s);
    namesInRow(s, 0);
    // This is the picture of a dish without one. The first tile must differ from it and the second
    // must match it, which shows that the two ids are handled differently on the same screen.
    const qint64 none = ResourceImage::load(QStringLiteral("nopic1.bmp")).cacheKey();
    EXPECT_NE(s->tileFor(0)->cappicIV()->image().cacheKey(), none);
    EXPECT_EQ(s->tileFor(0)->textL()->text(), QStringLiteral("主料:鲜虾"));
    EXPECT_EQ(s->tileFor(1)->cappicIV()->image().cacheKey(), none);
    EXPECT_EQ(s->tileFor(1)->textL()->text(), QString());
}

TEST_F(MenuTest, ARowBuiltAgainReusesItsTiles) {
    auto db = useMenu(30);
    for (int i = 0; i < 30; ++i) writeThumbnail(QString::number(1001 + i), QSize(120, 90));
    stand(true);
    // A screen of its own: nothing else reloads it meanwhile.
    Screen screen;
    Screen* s = &screen;
    s->setNowCplb(db->rootCplbTrees.first());
    s->show();
    // The first load settles before anything is measured, so the reads counted next belong to the
    // second flashCaip() alone.
    s->flashCaip();
    settle();
    const int before = s->picturesRead();
    s->flashCaip();
    const int read = s->picturesRead() - before;
    EXPECT_EQ(read, int(s->caipViewCells().size())) << "one picture per tile made";
    EXPECT_LT(read, 30) << "only the rows on screen";
    NSCaipViewCell* first = s->tileFor(0);
    // Thirty dishes at three a row make ten rows, so row 9 is the last one and the first row
    // leaves the screen.
    s->caipTable()->scrollToRow(IndexPath{0, 9}, TableView::ScrollPosition::Top);
    settle();
    // The count is taken after scrolling down, since that may read pictures for rows not shown
    // before. The way back up must add none, and the first tile must be the same object.
    const int later = s->picturesRead();
    s->caipTable()->scrollToRow(IndexPath{0, 0}, TableView::ScrollPosition::Top);
    settle();
    EXPECT_EQ(s->tileFor(0), first);
    EXPECT_EQ(s->picturesRead(), later) << "no picture read again";
    EXPECT_EQ(namesInRow(s, 0), (QStringList{"凉拌菜1", "凉拌菜2", "凉拌菜3"}));
}

TEST_F(MenuTest, TheBadgeCountsTheTablesLines) {
    useMenu(3);
    Screen* s = open(true);
    EXPECT_EQ(ViewProps::alpha(s->iv_yuan()), 0.0) << "no lines, no badge";
    EXPECT_EQ(s->lb_dln()->text(), QString());
    DeskPtr desk = NSServer::getNowDesk();
    desk->m_DishList = {line("1001", 2), line("1002", 1)};
    s->flashCaip();
    EXPECT_EQ(ViewProps::alpha(s->iv_yuan()), 1.0);
    // The badge counts lines and not portions: quantities 2 and 1 would add up to 3, but it reads
    // 2.
    EXPECT_EQ(s->lb_dln()->text(), QStringLiteral("2"));
    desk->m_strAllDishPrice = Money::fromCents(9900);
    desk->m_DishList << line("1003", 1);
    s->flashCaip();
    EXPECT_EQ(s->lb_dln()->text(), QStringLiteral("3")) << "a typed total does not freeze the count";

    root()->bomAddCaip();
    settle();
    Screen* picker = root()->bom_selectCaipViewController();
    ASSERT_TRUE(picker);
    // The table still has three lines here, so the picker's badge stays hidden because of the
    // screen's type and not for want of lines.
    picker->flashCaip();
    EXPECT_EQ(ViewProps::alpha(picker->iv_yuan()), 0.0) << "type 4 has no badge";
}

TEST_F(MenuTest, OneLevelCategoryList) {
    useMenu(3);
    Screen* s = open(true);
    UICplbViewController* list = s->cplbController();
    TableView* table = list->cplbTable();
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRows(0), 2);
    EXPECT_EQ(table->rectForHeader(0).height(), 0);
    EXPECT_EQ(list->markedButton(), list->buttonWithTag(0));
    notices();

    // The tag is section * 1000000 + row, so tag 1 is section 0, row 1. The list has one level, so
    // that row becomes supCplbCount and subCplbCount stays 0.
    const int turns = s->pageTurns();
    list->buttonWithTag(1)->pressed();
    settle();
    EXPECT_EQ(list->supCplbCount, 1);
    EXPECT_EQ(list->subCplbCount, 0);
    EXPECT_EQ(s->nowCplb()->categoryId(), QStringLiteral("2"));
    EXPECT_EQ(list->markedButton(), list->buttonWithTag(1));
    EXPECT_EQ(s->pageTurns(), turns + 1);
    EXPECT_EQ(notices(), QStringList{QStringLiteral("leib:A01:2")});

    // The shown category again: no notice, no curl.
    list->buttonWithTag(1)->pressed();
    settle();
    EXPECT_EQ(s->pageTurns(), turns + 1);
    EXPECT_EQ(notices(), QStringList{});
    EXPECT_TRUE(s->canTouch);

    // A tap during a transition is ignored.
    s->canTouch = false;
    list->buttonWithTag(0)->pressed();
    settle();
    EXPECT_EQ(s->nowCplb()->categoryId(), QStringLiteral("2"));
    EXPECT_EQ(list->markedButton(), list->buttonWithTag(1));
    s->canTouch = true;
}

TEST_F(MenuTest, TheRecommendedAndNewDishLists) {
    useMenu(3);
    QFile f(NSServer::getDataPath() + QStringLiteral("/Recommend.dat"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The rows are out of menu order and include a code that is not on the menu, so the list must
    // come out as 1002 and then 1001.
    f.write("<reply><data><row code=\"1002\"/><row code=\"9999\"/><row code=\"1001\"/></data></reply>");
    f.close();
    // An earlier run could have left this file behind, and the empty-list check below needs it to
    // be absent.
    QFile::remove(NSServer::getDataPath() + QStringLiteral("/Dailynew.dat"));
    Screen* s = open(true);
    notices();
    tap(s->button("bt_recom1"));
    ASSERT_EQ(s->nowCplb()->caips.size(), 2);
    EXPECT_EQ(s->nowCplb()->caips[0]->m_strID, QStringLiteral("1002"));
    EXPECT_EQ(s->nowCplb()->caips[1]->m_strID, QStringLiteral("1001"));
    EXPECT_EQ(ViewProps::alpha(s->button("bt_recom")), 1.0);
    EXPECT_NEAR(ViewProps::alpha(s->button("bt_daily")), 0.02, 1e-6);
    EXPECT_EQ(notices(), QStringList{QStringLiteral("recommend:A01:")});
    menuShot(QStringLiteral("recommended"));

    // The faint button still takes taps; twice means two notices and two curls.
    const int turns = s->pageTurns();
    tap(s->button("bt_daily"));
    tap(s->button("bt_daily"));
    EXPECT_EQ(s->pageTurns(), turns + 2);
    EXPECT_EQ(notices(), (QStringList{"dailynew:A01:", "dailynew:A01:"}));
    EXPECT_TRUE(s->nowCplb()->caips.isEmpty()) << "a missing file gives an empty list";
    EXPECT_EQ(ViewProps::alpha(s->button("bt_daily")), 1.0);

    // Leaving a list always counts as a change.
    s->cplbController()->buttonWithTag(0)->pressed();
    settle();
    EXPECT_EQ(notices(), QStringList{QStringLiteral("leib:A01:1")});
    EXPECT_NEAR(ViewProps::alpha(s->button("bt_daily")), 0.02, 1e-6);
}

TEST_F(MenuTest, TheEnlargedPictureFliesFromItsTile) {
    useMenu(8);
    for (bool landscape : {true, false}) {
        Screen* s = open(landscape);
        // Item 5 lies in row 5 / 3 = 1 in landscape and 5 / 2 = 2 in portrait. Its id is 1001 + 5
        // = 1006, as the notice below confirms.
        namesInRow(s, landscape ? 1 : 2);
        NSCaipViewCell* tile = s->tileFor(5);
        ASSERT_TRUE(tile);
        notices();
        tap(tile->ShowCaipB());
        const QRect row = s->caipTable()->rectForRow(IndexPath{0, landscape ? 1 : 2});
        // rectForRow() counts from the top of the table's content, so the scroll offset is
        // subtracted and the table's own top added to get a position on the screen that can be
        // compared with the flight's start.
        const int rowTopOnScreen = s->caipTable()->geometry().top() + row.top() - s->caipTable()->contentOffset().y();
        EXPECT_GE(s->lastFlightStart().top(), rowTopOnScreen);
        EXPECT_LT(s->lastFlightStart().top(), rowTopOnScreen + row.height());
        ASSERT_TRUE(s->showCaipIV());
        const QRect box = landscape ? QRect(35, 26, 670, 503) : QRect(23, 138, 721, 542);
        EXPECT_TRUE(box.contains(s->showCaipIV()->geometry())) << "flown into the picture's place";
        settle();
        ASSERT_TRUE(root()->caipViewController());
        EXPECT_TRUE(root()->isShown(root()->caipViewController()));
        EXPECT_EQ(notices(), QStringList{QStringLiteral("caipdlg:A01:1006")});
        menuShot(QStringLiteral("enlarged"));
        s->caipSearchBar()->setText(QStringLiteral("鸡"));
        root()->backToSelectCaip(false);
        settle();
        EXPECT_EQ(s->caipSearchBar()->text(), QStringLiteral("鸡")) << "NO keeps the search";
        EXPECT_FALSE(s->showCaipIV());
        EXPECT_TRUE(s->canTouch);
        // The picture is opened a second time because the first return used up the dialog; this
        // round checks the return that clears the search.
        tap(s->tileFor(5)->ShowCaipB());
        settle();
        root()->backToSelectCaip(true);
        settle();
        EXPECT_EQ(s->caipSearchBar()->text(), QString()) << "YES clears it";
        root()->backToWel();
        settle();
    }
}

TEST_F(MenuTest, CustomDishesAndTheWordListDoNotFly) {
    auto db = useMenu(3);
    db->m_CaipArray[0]->m_bCustom = 1;
    // The refusal applies to guests. The user kind is set here so that the test does not depend on
    // a value left by another one.
    NSServer::setIsWaiterUser(false);
    Screen* s = open(true);
    tap(s->tileFor(0)->ShowCaipB());
    ASSERT_EQ(AlertView::openAlerts().size(), 1);
    EXPECT_EQ(AlertView::openAlerts().first()->message(), langText("selectcaip11"));
    EXPECT_FALSE(s->showCaipIV());
    EXPECT_FALSE(root()->caipViewController());
    EXPECT_TRUE(s->canTouch);
    AlertView::openAlerts().first()->dismiss();

    tap(s->button("bt_testL"));
    tap(s->tileFor(1)->ShowCaipB());
    // The check accepts either no picture at all or one that exists but is hidden, as long as
    // nothing is seen flying.
    EXPECT_FALSE(s->showCaipIV() && s->showCaipIV()->isVisible()) << "mode 2 does not fly";
    ASSERT_TRUE(root()->caipViewController());
    EXPECT_TRUE(root()->isShown(root()->caipViewController()));
    root()->backToSelectCaip(false);
    settle();
    EXPECT_TRUE(s->canTouch);
}

TEST_F(MenuTest, Screenshots) {
    useMenu(9);
    for (int i = 0; i < 9; ++i)
        writeThumbnail(QString::number(1001 + i), QSize(240, 180), QColor::fromHsv(i * 37 % 360, 120, 210));
    NSServer::getNowDesk()->m_DishList = {line("1001", 2), line("1003", 1)};
    for (bool landscape : {true, false}) {
        Screen* s = open(landscape);
        menuShot(QStringLiteral("six"));
        tap(s->button("bt_testL"));
        menuShot(QStringLiteral("words"));
        tap(s->button("bt_list"));
        menuShot(QStringLiteral("list"));
        root()->backToWel();
        settle();
    }
}
