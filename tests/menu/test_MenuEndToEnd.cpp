// The menu screen over the demo restaurant's menu, synced from the real
// restaurant server on a free loopback port: the accordion of categories,
// the category notice the server keeps, the special lists and a set meal.

#include "AppTest.h"

#include "AlertView.h"
#include "ImageButton.h"
#include "ImageView.h"
#include "LanguageText.h"
#include "Languages.h"
#include "LanguageCheck.h"
#include "LayoutCheck.h"
#include "NSATreeClass.h"
#include "NSCaipViewCell.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "ServerProcess.h"
#include "SoldOutRefresh.h"
#include "TableView.h"
#include "TextFit.h"
#include "UICplbViewController.h"
#include "UISelectBomViewController.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "SearchBar.h"
#include "TextField.h"
#include "UISearchViewController.h"
#include "UISelectCaipViewController.h"
#include "UITaoCanViewController.h"

#include <sqlite3.h>

// Each test runs against a live server process: the menu is synced from its port, the app is
// launched on it, and table A01 becomes the current desk. The tests then tap widgets, let the
// events settle, and check the result in the controllers, in the server's own database file, or in
// the order read back for the table. What the server does arrives in its own time, so such checks
// poll with waitFor instead of relying on settle() alone.
class MenuEndToEndTest : public AppTest {
protected:
    // The order matters: the port is known only once the server runs, and the sync must be done
    // before launch() so that the app opens on this menu. A failed ASSERT here makes gtest skip
    // the test body, though TearDown still runs.
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(loadSyncedFrom(server.port()));
        launch();
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        stand(true);
        auto desk = std::make_shared<NSDeskClass>();
        desk->m_strDeskID = QStringLiteral("A01");
        NSServer::setNowDesk(desk);
    }
    // The server goes last, after the app side is torn down. SoldOutListFromTheServer has already
    // stopped it by then, so stop() is called a second time there.
    void TearDown() override {
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        AppTest::TearDown();
        server.stop();
    }
    // The last notice the server keeps for table A01, "screen:detail".
    QString storedNotice() {
        sqlite3* db = nullptr;
        QString got;
        // The file is opened anew on each call, so a polling caller sees what the server has
        // written since. A failed open, a failed query or a missing row all give an empty string,
        // which a poll takes as "not yet".
        if (sqlite3_open(server.dbPath().toUtf8().constData(), &db) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT screen, detail FROM screen_notice WHERE desk_id = 'A01'", -1, &st,
                                   nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW)
                got = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + ':' +
                      QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            // The statement has to be finalized before the close, or SQLite would refuse to close
            // the connection. When the prepare failed st is null, and finalizing null does
            // nothing.
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return got;
    }
    // The index among the root categories serves as the table's section number, so both must keep
    // the same order. Entries without a category are passed over but still counted, and an unknown
    // name gives -1.
    static int sectionNamed(const QString& name) {
        const auto& tops = NSServer::getCaipDB()->rootCplbTrees;
        for (int i = 0; i < tops.size(); ++i)
            if (tops[i]->cplb && tops[i]->cplb->m_strCtname == name) return i;
        return -1;
    }
    // A tap toggles the section, so the effect depends on its state before. The ASSERT leaves only
    // this helper; the calling test goes on.
    static void tapHeader(UICplbViewController* list, int section) {
        auto* header = qobject_cast<ImageButton*>(list->cplbTable()->headerView(section));
        ASSERT_TRUE(header) << section;
        QTest::mouseClick(header, Qt::LeftButton);
        settle();
    }
    // Keeps the order of the dishes on the screen, so an index found in this list can be handed to
    // tileFor(). The screen must have a current category.
    static QStringList ids(const UISelectCaipViewController* s) {
        QStringList got;
        for (const CaipPtr& c : s->nowCplb()->caips) got << c->m_strID;
        return got;
    }
    // The result may be null, which is why the callers assert it before using the screen.
    UISelectCaipViewController* open() {
        root()->begin();
        settle();
        return root()->selectCaipViewController();
    }
    void shot(const QString& name) { testutil::shot(root(), QStringLiteral("menu-demo"), name); }

    ServerProcess server;
};

TEST_F(MenuEndToEndTest, TheAccordionOfCategories) {
    UISelectCaipViewController* s = open();
    ASSERT_TRUE(s);
    UICplbViewController* list = s->cplbController();
    TableView* table = list->cplbTable();
    ASSERT_EQ(table->numberOfSections(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(table->numberOfRows(i), 0) << "every section starts closed";

    const int hot = sectionNamed(QStringLiteral("热菜"));
    const int staple = sectionNamed(QStringLiteral("主食"));
    const int cold = sectionNamed(QStringLiteral("凉菜"));
    ASSERT_GE(hot, 0);
    ASSERT_GE(staple, 0);
    ASSERT_GE(cold, 0);
    tapHeader(list, hot);
    ASSERT_EQ(table->numberOfRows(hot), 3);
    QStringList names;
    // The names are read from a list shape built over the same category trees, not from the
    // table's cells: nodeAt(hot, 0) should be 招牌菜.
    for (int r = 0; r < 3; ++r) names << CplbListShape(NSServer::getCaipDB()->rootCplbTrees, false, nullptr)
                                             .nodeAt(hot, r)->cplb->m_strCtname;
    EXPECT_EQ(names, (QStringList{"招牌菜", "海鲜", "时蔬"}));
    shot(QStringLiteral("accordion"));
    stand(false);
    shot(QStringLiteral("accordion"));
    EXPECT_EQ(table->numberOfRows(hot), 3) << "rotation keeps the open section";
    stand(true);

    tapHeader(list, staple);
    EXPECT_EQ(table->numberOfRows(hot), 0) << "one section open at a time";
    EXPECT_GT(table->numberOfRows(staple), 0);
    tapHeader(list, staple);
    EXPECT_EQ(table->numberOfRows(staple), 0) << "a second tap closes it";

    tapHeader(list, cold);
    ASSERT_EQ(table->numberOfRows(cold), 1) << "a category without sub-categories shows itself";
    // A row's button is found by a tag made from its section and row. Here it is row 0, the one
    // that stands for the category itself.
    ImageButton* button = list->buttonWithTag(CplbListShape::tagFor(cold, 0));
    ASSERT_TRUE(button);
    // Emitting the signal runs the connected slots directly, without a mouse event, so the choice
    // does not depend on where the button lies.
    Q_EMIT button->pressed();
    settle();
    EXPECT_EQ(list->supCplbCount, cold);
    EXPECT_EQ(list->subCplbCount, 0);
    EXPECT_EQ(s->nowCplb()->categoryId(), QStringLiteral("20"));
    EXPECT_EQ(ids(s), (QStringList{"401", "402", "403", "404"}));
    // The notice travels to another process, so it can reach the database after settle() returns.
    // On a timeout the message shows what was stored instead.
    EXPECT_TRUE(waitFor([&] { return storedNotice() == QStringLiteral("leib:20"); })) << qPrintable(storedNotice());

    // Closing and reopening puts the marker back on the chosen row.
    tapHeader(list, cold);
    // The section is open at this point, so the first of the two taps closes it and this one opens
    // it again.
    tapHeader(list, cold);
    EXPECT_EQ(list->markedButton(), list->buttonWithTag(CplbListShape::tagFor(cold, 0)));
    // Needed beside the comparison above, which would also hold if both pointers were null.
    EXPECT_TRUE(list->markedButton());
}

TEST_F(MenuEndToEndTest, TheSpecialListsAndASetMeal) {
    UISelectCaipViewController* s = open();
    ASSERT_TRUE(s);
    QTest::mouseClick(s->button("bt_recom1"), Qt::LeftButton);
    settle();
    EXPECT_EQ(ids(s), (QStringList{"102", "201", "801", "702", "501"}));
    shot(QStringLiteral("recommended"));
    for (bool landscape : {false, true}) {
        stand(landscape);
        shot(QStringLiteral("recommended"));
    }

    // A set meal with choices opens the set-meal panel, which stays in front.
    const int set = int(ids(s).indexOf(QStringLiteral("801")));
    UISelectCaipViewController* screen = s;
    ASSERT_TRUE(screen->tileFor(set));
    QTest::mouseClick(screen->tileFor(set)->ShowCaipB(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(root()->selectBomViewController());
    EXPECT_TRUE(root()->isShown(root()->selectBomViewController()));
    EXPECT_FALSE(screen->showCaipIV());
    EXPECT_TRUE(screen->canTouch);
    // Nothing can be polled for when a notice must not come, so the test gives a wrong one time to
    // arrive. The check then compares only the part before the colon, as "leib" in "leib:20".
    QTest::qWait(200);
    EXPECT_NE(storedNotice().section(':', 0, 0), QStringLiteral("caipdlg"));
    root()->bomSelectCaipBack();
    // The panel may outlive the call that closes it, so the test waits until the root has let go
    // of it before tapping the screen behind.
    ASSERT_TRUE(waitFor([&] { return !root()->selectBomViewController(); }));

    QTest::mouseClick(s->button("bt_daily1"), Qt::LeftButton);
    settle();
    EXPECT_EQ(ids(s), (QStringList{"803", "205", "302", "902"}));
}

TEST_F(MenuEndToEndTest, DemoScreenshots) {
    // Sold-out signs on the first dishes of the first category.
    auto db = NSServer::getCaipDB();
    UISelectCaipViewController* s = open();
    ASSERT_TRUE(s);
    const auto& caips = s->nowCplb()->caips;
    ASSERT_GE(caips.size(), 2);
    db->m_SellOut = std::make_shared<NSATreeClass>();
    // The codes and states are parallel lists, entry i of one belonging to entry i of the other,
    // and m_length has to match their size.
    db->m_SellOut->m_length = 2;
    db->m_SellOut->m_code = {caips[0]->m_strID, caips[1]->m_strID};
    db->m_SellOut->m_state = {QStringLiteral("0"), QStringLiteral("3")};
    for (bool landscape : {true, false}) {
        stand(landscape);
        // The sold-out list was replaced after the screen had opened, so the tiles must be
        // refreshed to show it.
        s->flashCaip();
        settle();
        shot(QStringLiteral("soldout"));
        for (const char* mode : {"bt_testL", "bt_list", "bt_liut"}) {
            QTest::mouseClick(s->button(mode), Qt::LeftButton);
            settle();
            shot(QString::fromLatin1(mode));
        }
        // The loop above ends on bt_liut, so this tile belongs to that layout. Index 2 is the
        // first dish past the two marked sold out.
        QTest::mouseClick(s->tileFor(2)->ShowCaipB(), Qt::LeftButton);
        settle();
        ASSERT_TRUE(s->showCaipIV());
        testutil::shot(s, QStringLiteral("menu-demo"), QStringLiteral("enlarged"));
        // Leaves the enlarged picture, so that the next orientation starts from the plain dish
        // screen.
        root()->backToSelectCaip(false);
        settle();
    }
}

TEST_F(MenuEndToEndTest, SoldOutListFromTheServer) {
    auto offline = std::make_shared<NSDeskClass>();
    // This replaces table A01 from SetUp with a desk that has no id, so the sold-out list has to
    // work without a table.
    NSServer::setNowDesk(offline);
    auto db = NSServer::getCaipDB();
    // Starting from an empty list means that a sold-out mark seen below can only have come from
    // the server.
    db->m_SellOut = std::make_shared<NSATreeClass>();
    root()->begin(QStringLiteral("1020"));
    settle();
    UISelectCaipViewController* s = root()->selectCaipViewController();
    ASSERT_TRUE(s);
    const int crab = int(ids(s).indexOf(QStringLiteral("205")));
    ASSERT_GE(crab, 0);
    // Opening the menu brought the list without holding the screen.
    ASSERT_TRUE(waitFor([&] { return !SoldOutRefresh::isRunning(); }));
    ASSERT_TRUE(s->tileFor(crab));
    EXPECT_EQ(s->tileFor(crab)->SelCaipB()->text(), langText("yigq2"));

    QTest::mouseClick(s->button("bt_guqing"), Qt::LeftButton);
    settle();
    UITaoCanViewController* list = root()->taoCanViewController();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->type(), 2);
    QStringList listed;
    // The panel carries its rows as the m_ExDishs of one holding dish, not as lines of the desk,
    // which must still be empty afterwards.
    for (const DishPtr& d : list->m_dish()->m_ExDishs) listed << d->m_strCaipID();
    EXPECT_EQ(listed, (QStringList{"102", "203", "205", "702"}));
    ASSERT_TRUE(s->tileFor(crab));
    EXPECT_EQ(s->tileFor(crab)->SelCaipB()->text(), langText("yigq2"));
    EXPECT_TRUE(offline->m_DishList.isEmpty());
    list->onCancel();
    ASSERT_TRUE(waitFor([&] { return !root()->taoCanViewController(); }));

    // Without the server only the exchange's own message shows.
    server.stop();
    NSServer::setOutTime(1);
    QTest::mouseClick(s->button("bt_guqing"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(root()->taoCanViewController());
}

TEST_F(MenuEndToEndTest, WaiterSearchesAndOrders) {
    NSServer::setIsWaiterUser(true);
    // The sold-out list, as a refresh brings it.
    NSDeskClass none;
    // The refresh gets a throwaway desk, so table A01's order stays out of it. The sold-out list
    // it brings is what makes the order of 香辣蟹 fail further down.
    ASSERT_TRUE(NSServer().XRefreshDishList(none));
    root()->showSearchViewController();
    settle();
    UISearchViewController* search = root()->searchViewController();
    ASSERT_TRUE(search);
    // The letters match pinyin initials anywhere in the name: 红烧肉 is hsr, 活石斑鱼 hsby, 老醋花生 lchs and
    // 西红柿蛋汤 xhsdt, so all four contain "hs".
    QTest::keyClicks(search->caipSearchBar()->field(), QStringLiteral("hs"));
    settle();
    QStringList names;
    for (const CaipPtr& c : search->nowCplb()->caips) names << c->m_strName;
    EXPECT_EQ(names, (QStringList{"红烧肉", "活石斑鱼", "老醋花生", "西红柿蛋汤"}));
    // The first tap makes a line and the second raises it, so the order must hold one line of 2
    // portions, not two lines of 1.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(search->tileFor(0)->SelCaipB(), Qt::LeftButton);
        settle();
    }
    // Reading the order into a new desk with the same id checks what was stored, not the lines
    // still held in memory.
    auto fresh = std::make_shared<NSDeskClass>();
    fresh->m_strDeskID = QStringLiteral("A01");
    NSServer::loadSelectDish(fresh);
    ASSERT_EQ(fresh->m_DishList.size(), 1);
    EXPECT_EQ(fresh->m_DishList.first()->m_strCaipName, QStringLiteral("红烧肉"));
    EXPECT_FLOAT_EQ(fresh->m_DishList.first()->m_fQuantity, 2.0f);

    // Nothing is erased first: after an order the search text is selected whole, so these keys
    // replace "hs". Were they appended, the search would be for "hsxlx".
    QTest::keyClicks(search->caipSearchBar()->field(), QStringLiteral("xlx"));
    settle();
    ASSERT_EQ(search->nowCplb()->caips.size(), 1);
    EXPECT_EQ(search->nowCplb()->caips.first()->m_strName, QStringLiteral("香辣蟹"));
    QTest::mouseClick(search->tileFor(0)->SelCaipB(), Qt::LeftButton);
    settle();
    ASSERT_EQ(AlertView::openAlerts().size(), 1);
    EXPECT_EQ(AlertView::openAlerts().first()->message(), langText("selectcaip4"));
    AlertView::openAlerts().first()->dismiss();
    for (bool landscape : {true, false}) {
        stand(landscape);
        testutil::shot(root(), QStringLiteral("search"), QStringLiteral("soldout-row"));
    }
}

// Every text of the menu screen fits its place in both languages and both
// orientations: the dishes' second names, the buttons of the top bar, the
// marks and the badge.
TEST_F(MenuEndToEndTest, EveryTextFitsInBothLanguagesAndOrientations) {
    const auto db = NSServer::getCaipDB();
    // Two lines are put on the table beforehand so that the screen has an order to show while its
    // texts are measured.
    for (const char* id : {"101", "102"}) {
        auto l = std::make_shared<NSDishClass>();
        l->CopyCaip(db->GetCaipFromID(QString::fromLatin1(id)), *NSServer::getMenuLookup());
        l->m_fQuantity = 1.0f;
        NSServer::getNowDesk()->m_DishList << l;
    }
    for (const QString& language : testlang::all()) {
        testlang::use(language);
        for (bool landscape : {true, false}) {
            stand(landscape);
            UISelectCaipViewController* s = open();
            ASSERT_TRUE(s);
            // The signature dishes, with the longest second names.
            UICplbViewController* list = s->cplbController();
            // The section is looked up by its Chinese name under both languages, so m_strCtname
            // must not change with the language.
            const int hot = sectionNamed(QStringLiteral("热菜"));
            // This tap opens the section because a newly opened screen starts with all of them
            // closed. The backToWel() at the end of each pass makes the next open() start afresh.
            tapHeader(list, hot);
            ImageButton* signature = list->buttonWithTag(CplbListShape::tagFor(hot, 0));
            ASSERT_TRUE(signature);
            Q_EMIT signature->pressed();
            settle();
            // The second names can only be tested on the right dishes, so the test stops here if
            // the button led to another category.
            ASSERT_EQ(s->nowCplb()->categoryId(), QStringLiteral("1010"));
            const QString where = testlang::name(language) +
                                  (landscape ? QStringLiteral(" landscape") : QStringLiteral(" portrait"));
            for (const char* mode : {"bt_liut", "bt_testL", "bt_list"}) {
                QTest::mouseClick(s->button(mode), Qt::LeftButton);
                settle();
                langcheck::expectTidy(s, where + u' ' + QLatin1String(mode));
                shot(QStringLiteral("%1-%2").arg(testlang::name(language), QLatin1String(mode)));
            }
            // A list shown: its highlighted button lies over its twin.
            s->showRecommend();
            settle();
            langcheck::expectTidy(s, where + QStringLiteral(" recommended"));
            root()->backToWel();
            settle();
        }
    }
}

// In six pictures a slot's second name stands well apart from the next
// slot's name ("Soup Dumplings" never runs into 水饺), and the bars' button
// titles show at their own size, never shrunk or cut ("Previous",
// "Language"), in both languages and orientations.
TEST_F(MenuEndToEndTest, NeighboursStandApartAndTheBarsTitlesKeepTheirSize) {
    // Joins the rectangles of the text lines as drawn, not the label's box, which may be wider
    // than its text. Moving them into the root's coordinates makes labels from different tiles
    // comparable. A view without lines gives a null rectangle.
    const auto drawn = [&](const TextFit::Shown* view, const QWidget* w) {
        QRect all;
        for (const TextFit::Fitted& f : view->shownTexts())
            for (const TextFit::Line& l : f.lines) all |= l.rect.translated(w->mapTo(root(), QPoint(0, 0)));
        return all;
    };
    for (const QString& language : testlang::all()) {
        testlang::use(language);
        for (bool landscape : {true, false}) {
            stand(landscape);
            const QString where = testlang::name(language) + (landscape ? QStringLiteral(" landscape")
                                                                        : QStringLiteral(" portrait"));
            root()->begin(QStringLiteral("3010"));
            settle();
            UISelectCaipViewController* s = root()->selectCaipViewController();
            ASSERT_TRUE(s);
            QTest::mouseClick(s->button("bt_liut"), Qt::LeftButton);
            settle();
            const int perRow = landscape ? 3 : 2;
            int pairs = 0;
            for (int k = 0; k + 1 < int(s->nowCplb()->caips.size()); ++k) {
                // The last slot of a row has no neighbour to its right. In landscape k = 2 gives 2
                // % 3 = 2 and is skipped, because tile 3 starts the next row; in portrait the same
                // happens at k = 1.
                if (k % perRow == perRow - 1) continue;
                NSCaipViewCell* a = s->tileFor(k);
                NSCaipViewCell* b = s->tileFor(k + 1);
                if (!a || !b || a->eNameL()->text().isEmpty()) continue;
                // QLabel knows nothing of TextFit::Shown, so this cast across to the other base
                // works only if the label's real class has both. Otherwise it gives null and the
                // ASSERT below stops the test.
                auto* second = dynamic_cast<const TextFit::Shown*>(a->eNameL());
                auto* next = dynamic_cast<const TextFit::Shown*>(b->nameL());
                ASSERT_TRUE(second && next);
                // QRect::right() is the last pixel inside the rectangle, so the gap is one more
                // than the blank pixels between: a name ending at 187 and the next starting at 199
                // give 12, with 11 blank.
                const int gap = drawn(next, b->nameL()).left() - drawn(second, a->eNameL()).right();
                EXPECT_GE(gap, 12) << qPrintable(where) << ": \"" << qPrintable(a->eNameL()->text())
                                   << "\" runs into \"" << qPrintable(b->nameL()->text()) << "\"";
                ++pairs;
            }
            // Pairs without a tile or a second name are skipped above, so without this check the
            // test could pass having measured nothing.
            EXPECT_GT(pairs, 0) << qPrintable(where);
            // Only the screen's direct children are taken, which leaves out buttons nested deeper,
            // such as those inside the tiles.
            for (ImageButton* b : s->findChildren<ImageButton*>(Qt::FindDirectChildrenOnly)) {
                if (b->text().isEmpty() || !layoutcheck::shown(b, s)) continue;
                const TextFit::Fitted f = b->shownTexts().constFirst();
                // The fitted font is compared with the button's own: a smaller pixel size means
                // the title was shrunk to get it into its place.
                EXPECT_EQ(f.font.pixelSize(), b->font().pixelSize())
                    << qPrintable(where) << ": " << qPrintable(b->objectName()) << " \"" << qPrintable(b->text())
                    << "\" is squeezed";
                EXPECT_FALSE(f.cut) << qPrintable(where) << ": " << qPrintable(b->text()) << " is cut";
                EXPECT_EQ(f.lines.size(), 1) << qPrintable(where) << ": " << qPrintable(b->text()) << " is broken";
            }
            langcheck::expectTidy(s, where);
            shot(QStringLiteral("%1-dumplings").arg(testlang::name(language)));
            root()->backToWel();
            settle();
        }
    }
    // The loops end in portrait and on the last language of testlang::all(), so Chinese and
    // landscape are put back here.
    testlang::use(QStringLiteral("CHINESE.TXT"));
    stand(true);
}
