// The dish detail against the real restaurant-server with the demo restaurant
// synced: an add-on dish ordered with its add-ons and sent, and the demo dish
// movie played by the real player.

#include "AppTest.h"
#include "AlertView.h"
#include "CaipDetailConstants.h"
#include "DishServerTest.h"
#include "LanguageText.h"
#include "Languages.h"
#include "LanguageCheck.h"
#include "LayoutCheck.h"
#include "MoviePlayer.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "NSUserClass.h"
#include "ServerDb.h"
#include "TextUtil.h"
#include "UICaipFormViewController.h"
#include "UICaipViewController.h"
#include "VirtualButton.h"
#include "UINumViewController.h"
#include "TextField.h"
#include "UIQuickCaipViewController.h"
#include "WidgetTestUtil.h"

#include <QFileInfo>
#include <functional>
#include <QLabel>
#include <QPushButton>

// Drives the dish detail screen with simulated clicks and checks what comes of them, on the screen
// and in the server's own database. A test reaches the screen through open(), makes its choices on
// the form, and the ordered lines gather in the shared desk's m_DishList. To send them it marks
// the lines kStateSending, calls addDish and then reads the stored rows with SQL, so the
// expectations rest on what the server kept and not on what the client holds. settle() follows the
// steps that change the screen, because widgets and lists are read straight afterwards. Other
// tests send nothing: they play the movie, watch the paging notice, or measure the layout in each
// language and orientation.
class DishEndToEnd : public DishServerTest {
protected:
    void SetUp() override {
        DishServerTest::SetUp();
        start(QStringLiteral("dish-"), {"A06", "A07", "A08", "A04", "A09", "A10", "T03", "T04"});
    }
    // Makes both showBigCaip calls, first with the dish and then without, and reads the controller
    // only after settling. The result can be null, so callers assert it before use.
    UICaipViewController* open(const QString& id) {
        root()->showBigCaip(NSServer::getCaipDB()->GetCaipFromID(id));
        root()->showBigCaip();
        settle();
        return root()->caipViewController();
    }
};

TEST_F(DishEndToEnd, ANoodleWithBothAddOnsReachesTheBillAsOneGroup) {
    UICaipViewController* s = open(QStringLiteral("501"));
    ASSERT_TRUE(s);
    NSATreeClass& methods = *s->m_zuofs();
    // Three entries for two add-ons: the loop below uses indexes 1 and 2 and leaves index 0 alone.
    // The form's button names follow the same index, as in "zuof1".
    ASSERT_EQ(methods.m_length, 3);
    EXPECT_EQ(methods.m_name[1], QStringLiteral("卤蛋"));
    EXPECT_EQ(methods.m_state[1], QStringLiteral("0;1")) << "a count asked for every portion";
    for (int i = 1; i <= 2; ++i) {
        // As the form does: both marked, one each, and the summary refreshed.
        methods.m_uint[i] = 1;
        methods.m_str1[i] = QStringLiteral("1");
    }
    ASSERT_TRUE(s->caipFormController());
    s->caipFormController()->showDish();
    QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("bt_select")), Qt::LeftButton);
    settle();
    // One tap on bt_select must give three lines: the noodle and one for each marked add-on.
    ASSERT_EQ(desk->m_DishList.size(), 3);
    for (const DishPtr& d : desk->m_DishList) d->m_iState = NSDishClass::kStateSending;
    ASSERT_TRUE(NSServer().addDish(*desk));
    // The line table is joined to itself to turn head_id into the head's dish. The head line
    // matches no other line, so it needs the LEFT JOIN to stay in the result, and COALESCE because
    // joining text with a NULL would make its whole row NULL. The head also expects 1 in is_addon,
    // so it is told apart by the "-" and not by that flag.
    const QStringList rows = serverdb::rows(
        server->dbPath(),
        "SELECT l.dish_id || ' ' || l.is_addon || ' ' || l.qty || ' ' || COALESCE(h.dish_id, '-') FROM line l "
        "JOIN bill b ON b.id = l.bill_id LEFT JOIN line h ON h.id = l.head_id WHERE b.id = ? ORDER BY l.id",
        {desk->m_strConsumeID});
    EXPECT_EQ(rows, (QStringList{"501 1 1.0 -", "505 1 1.0 501", "506 1 1.0 501"})) << "one head with its two add-ons";
}

// Every price the detail screen makes for the demo restaurant is the price
// the server takes: portions at the login's factor, a unit of the dish's own,
// methods with their surcharges, a market price and a dish typed in.
TEST_F(DishEndToEnd, EveryPriceTheDetailScreenMakesIsTheServersPrice) {
    serverdb::exec(server->dbPath(), "UPDATE setting SET value = '1.8' WHERE key = 'scale_mid'");
    // The setting was changed behind the client's back, so a second login is needed to fetch 1.8.
    // Without it the portions would still be priced at the old factor.
    ASSERT_EQ(NSServer().login(*NSServer::getNowUser()), 0) << "the factor comes with the login";
    // The assertion ends only this lambda when the widget is null: the failure is recorded, and
    // the calling step carries on with its next line.
    auto tapOn = [](QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    };
    // Types a number on the keypad and confirms it. The added K stands for the OK key, so "128.5"
    // becomes six clicks: 1, 2, 8, the dot, 5 and OK. Characters other than K and the dot must be
    // digits, since they go through digitValue().
    auto typeOn = [](UINumViewController* k, const QString& digits) {
        ASSERT_TRUE(k);
        for (QChar c : digits + u'K') {
            VirtualButton* b = c == u'K' ? k->m_btnOK() : c == u'.' ? k->m_btdot() : k->m_btn(c.digitValue());
            // The keys are not widgets of their own here: the click goes to the keypad at the
            // centre of the key's rectangle.
            QTest::mouseClick(k, Qt::LeftButton, {}, b->location().center().toPoint());
            settle();
        }
    };
    struct Step {
        const char* dish;
        // Runs between opening the dish and tapping bt_select, so it makes only the choices and
        // leaves the ordering to the loop.
        std::function<void(UICaipViewController*, UICaipFormViewController*)> choose;
    } const steps[] = {
        {"304", [&](UICaipViewController*, UICaipFormViewController* f) { tapOn(f->bt_UnitsZ); }},
        {"304", [&](UICaipViewController*, UICaipFormViewController* f) { tapOn(f->bt_UnitsD); }},
        {"102", [&](UICaipViewController*, UICaipFormViewController* f) {
             tapOn(f->bt_Units);
             // Looked up only after the tap on bt_Units has settled.
             tapOn(f->findChild<QPushButton*>(QStringLiteral("units1")));
         }},
        {"301", [&](UICaipViewController* s, UICaipFormViewController* f) {
             // The button's name is built from the method's index in the list, not from its id:
             // were Z08 at index 2, the button would be "zuof2".
             tapOn(f->findChild<QPushButton*>(QStringLiteral("zuof%1").arg(s->m_zuofs()->FindID(QStringLiteral("Z08")))));
         }},
        {"201", [&](UICaipViewController* s, UICaipFormViewController* f) {
             // The method is picked before the price is typed, and both must survive: the expected
             // row has 128.5 as price and 10.0 as add_amount.
             tapOn(f->findChild<QPushButton*>(QStringLiteral("zuof%1").arg(s->m_zuofs()->FindID(QStringLiteral("Z02")))));
             tapOn(f->bt_changePrice);
             typeOn(f->numController(), QStringLiteral("128.5"));
         }},
        {"999", [&](UICaipViewController*, UICaipFormViewController* f) {
             tapOn(f->bt_changePrice);
             typeOn(f->numController(), QStringLiteral("35"));
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.dish);
        UICaipViewController* s = open(QString::fromLatin1(step.dish));
        ASSERT_TRUE(s);
        step.choose(s, s->caipFormController());
        tapOn(s->findChild<QPushButton*>(QStringLiteral("bt_select")));
        // The same dish again: yes, another line of it.
        for (AlertView* a : AlertView::openAlerts())
            if (a->message() == langText("caipv1")) a->pressButton(1);
        // Lets the order finish, with the alert answered where there was one, before the next dish
        // is opened. 304 comes twice in the steps, which is how the question about a repeated dish
        // arises.
        settle();
    }
    // One line for each step, six in all: the second 304 must stand as a line of its own and not
    // be merged into the first.
    ASSERT_EQ(desk->m_DishList.size(), qsizetype(std::size(steps)));
    for (const DishPtr& d : desk->m_DishList) d->m_iState = NSDishClass::kStateSending;
    // The result is kept in a variable so that the factor is back at 2 before the assertion on it
    // can end the test.
    const bool taken = NSServer().addDish(*desk);
    serverdb::exec(server->dbPath(), "UPDATE setting SET value = '2' WHERE key = 'scale_mid'");
    ASSERT_TRUE(taken);
    // The surcharge stays in add_amount and is not folded into the price. The middle portion of
    // 304 shows the new factor at work: 54 is 30 times 1.8, where the old factor of 2 would give
    // 60.
    EXPECT_EQ(serverdb::rows(server->dbPath(),
                             "SELECT dish_id, unit, price, add_amount FROM line WHERE bill_id = ? ORDER BY id",
                             {desk->m_strConsumeID}),
              (QStringList{"304|中|54|0.0", "304|大|90|0.0", "102|半只|88|0.0", "301|份|28|2.0", "201|条|128.5|10.0",
                           "999|份|35|0.0"}));
}

TEST_F(DishEndToEnd, TheDemoMoviePlaysWithTheRealPlayer) {
    // The movie is looked for on disk first, so a failed sync shows up here and not as a player
    // that does not start.
    ASSERT_TRUE(QFileInfo::exists(NSServer::getCaippicPath() + QStringLiteral("/102.MP4"))) << "synced";
    UICaipViewController* s = open(QStringLiteral("102"));
    ASSERT_TRUE(s);
    QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("bt_movie")), Qt::LeftButton);
    ASSERT_TRUE(s->moviePlayer());
    MoviePlayer* player = s->moviePlayer();
    QString error;
    // The wait below ends on canPlay alone, so the player's failure text is kept to tell a movie
    // played to its end from one that broke off.
    QObject::connect(player, &MoviePlayer::failed, [&](const QString& m) { error = m; });
    // 24 frames at 8 a second; then the screen stops it and rests.
    ASSERT_TRUE(waitFor([&] { return !s->canPlay; }, 60000));
    EXPECT_EQ(error, QString());
    // The screen gives up its player when the movie ends, which is why the local pointer is not
    // used after the wait.
    EXPECT_FALSE(s->moviePlayer());
}

TEST_F(DishEndToEnd, PagingTellsTheServerWhichDishTheTableSees) {
    UICaipViewController* s = open(QStringLiteral("101"));
    ASSERT_TRUE(s);
    s->nextCaip();
    settle();
    // Which dish follows 101 is left open. The id is read from the screen after paging, and the
    // server is then held to that same id.
    const QString id = s->m_dish()->m_strCaipID();
    EXPECT_NE(id, QStringLiteral("101"));
    // Declared outside the lambda so that the last rows read are still there for the failure
    // message.
    QStringList last;
    EXPECT_TRUE(waitFor(
        [&] {
            last = serverdb::rows(server->dbPath(), "SELECT screen || '|' || detail FROM screen_notice WHERE desk_id = ?",
                                  {desk->m_strDeskID});
            // Compares the whole list, so the desk must have exactly one notice: a second row
            // beside the right one would fail too. If the next dish were 102, the row would be
            // "caipdlg|102".
            return last == QStringList{QStringLiteral("caipdlg|") + id};
        },
        60000))
        << qPrintable(last.join(u','));
}

// The option form on the demo restaurant: the portion factors come with the
// login, and the grouper's method price text carries its count flag.
TEST_F(DishEndToEnd, TheFormPricesPortionsAndMethodsAsTheServerSays) {
    // The demo's factor is the tablets' own default; a changed one is followed
    // in EveryPriceTheDetailScreenMakesIsTheServersPrice.
    EXPECT_FLOAT_EQ(NSServer::getFMIDSTYLE(), 2.0f) << "from the login reply";
    UICaipViewController* s = open(QStringLiteral("304"));
    ASSERT_TRUE(s);
    UICaipFormViewController* form = s->caipFormController();
    ASSERT_TRUE(form);
    // Copied before the tap, because choosing a portion overwrites m_strPrice. Read later, it
    // would already be the doubled price.
    const QString menuPrice = s->m_dish()->m_strPrice;
    QTest::mouseClick(form->bt_UnitsZ, Qt::LeftButton);
    settle();
    EXPECT_EQ(s->m_dish()->m_strUnits, QStringLiteral("中"));
    EXPECT_EQ(s->m_dish()->m_strPrice, TextUtil::fmtNum(TextUtil::floatValue(menuPrice) * 2.0f));
    s->backTo();
    settle();

    s = open(QStringLiteral("201"));
    ASSERT_TRUE(s);
    form = s->caipFormController();
    const int braised = s->m_zuofs()->FindID(QStringLiteral("Z02"));
    // An index below 1 counts as not found, in keeping with the form's buttons being numbered from
    // 1.
    ASSERT_GE(braised, 1);
    QPushButton* b = form->findChild<QPushButton*>(QStringLiteral("zuof%1").arg(braised));
    ASSERT_TRUE(b);
    QTest::mouseClick(b, Qt::LeftButton);
    settle();
    // No price is typed for this dish here, and the 10元 matches the surcharge of 10.0 that the
    // price test expects for the same method. The "*1" is the method's count.
    EXPECT_EQ(form->tx_buttom->text(), QStringLiteral("活石斑鱼 1条 10元 红烧*1"));

    // Ordered and sent, the server books the line with its method.
    QTest::mouseClick(s->findChild<QPushButton*>(QStringLiteral("bt_select")), Qt::LeftButton);
    settle();
    ASSERT_EQ(desk->m_DishList.size(), 1);
    for (const DishPtr& d : desk->m_DishList) d->m_iState = NSDishClass::kStateSending;
    ASSERT_TRUE(NSServer().addDish(*desk));
    // The method chosen on the form is stored by its id in the tastes column.
    EXPECT_EQ(serverdb::rows(server->dbPath(), "SELECT dish_id || ' ' || tastes FROM line WHERE bill_id = ?",
                             {desk->m_strConsumeID}),
              QStringList{"201 Z02"});
}

// The detail over the menu as a person sees it, in both languages and both
// orientations: every text fits, the enlarged picture covers everything, the
// remark is typed where the form stands, and the custom dish's panel shows
// its units whole.
TEST_F(DishEndToEnd, EveryTextFitsAndNothingLiesOverThePictureOrTheForm) {
    const auto db = NSServer::getCaipDB();
    for (const QString& language : testlang::all()) {
        testlang::use(language);
        const QString lang = testlang::name(language);
        for (bool landscape : {true, false}) {
            // The orientation is set before begin(), so each pass starts the screens afresh in the
            // shape it is about to measure.
            stand(landscape);
            const QString where = lang + (landscape ? QStringLiteral(" landscape")
                                                    : QStringLiteral(" portrait"));
            root()->begin();
            settle();
            for (const char* id : {"101", "201"}) {
                UICaipViewController* s = open(QString::fromLatin1(id));
                ASSERT_TRUE(s);
                langcheck::expectTidy(s, where + u' ' + QLatin1String(id));
                testutil::shot(root(), QStringLiteral("dish-layout"),
                               QStringLiteral("%1-%2").arg(lang, QLatin1String(id)));
                // Leaves the detail before the next dish is opened, so that each is measured on
                // its own.
                root()->backToSelectCaip(false);
                settle();
            }

            UICaipViewController* s = open(QStringLiteral("101"));
            ASSERT_TRUE(s);
            // Enlarged, the picture is all there is to see.
            s->showMaxPig();
            settle();
            ASSERT_TRUE(s->isEnlarged());
            const QList<QWidget*> beneath{s->caipName, s->caipPrice, s->bt_select, s->bt_back,
                                          s->caipFormController()};
            // childAt() gives the topmost child at a point, so the picture or something inside it
            // must be hit at each centre. The point is taken from geometry(), which is in the
            // parent's coordinates, while childAt() reads it in those of the detail: a widget
            // added to this list must be a direct child of the detail.
            for (QWidget* w : beneath) {
                QWidget* seen = s->childAt(w->geometry().center());
                EXPECT_TRUE(seen == s->caiView || s->caiView->isAncestorOf(seen))
                    << qPrintable(where + u' ' + w->objectName()) << " shows over the enlarged picture";
            }
            testutil::shot(root(), QStringLiteral("dish-layout"), lang + QStringLiteral("-enlarged"));
            // The same call switches both ways: the first enlarged the picture, this one puts it
            // back.
            s->showMaxPig();
            settle();
            EXPECT_FALSE(s->isEnlarged());

            // Typing a remark: the detail stays where it is and covers the menu.
            auto* remark = s->caipFormController()->findChild<QPushButton*>(QStringLiteral("bt_Spec"));
            ASSERT_TRUE(remark);
            QTest::mouseClick(remark, Qt::LeftButton);
            settle();
            ASSERT_TRUE(s->caipFormController()->tf_require);
            EXPECT_TRUE(s->caipFormController()->tf_require->isEditing());
            // The detail must still fill the root exactly while the remark is being edited. The
            // two points that follow, near the top left corner and at the bottom middle, check
            // that nothing else lies on top there.
            EXPECT_EQ(s->geometry(), root()->rect()) << qPrintable(where);
            for (QPoint p : {QPoint(10, 10), QPoint(root()->width() / 2, root()->height() - 10)})
                EXPECT_TRUE(s->isAncestorOf(root()->childAt(p)))
                    << qPrintable(where) << " the menu shows at " << p.x() << "," << p.y();
            langcheck::expectTidy(s, where + QStringLiteral(" remark"));
            testutil::shot(root(), QStringLiteral("dish-layout"), lang + QStringLiteral("-remark"));
            root()->backToSelectCaip(false);
            settle();

            // The custom dish's panel: every unit button whole, every text whole.
            auto line = std::make_shared<NSDishClass>();
            // The line is filled from the menu dish before the panel receives it, as the panel is
            // given both the dish and its line.
            line->CopyCaip(db->GetCaipFromID(QStringLiteral("999")), *NSServer::getMenuLookup());
            root()->showQuickCaip(db->GetCaipFromID(QStringLiteral("999")), line);
            settle();
            ASSERT_TRUE(root()->quickCaipViewController());
            langcheck::expectTidy(root()->quickCaipViewController(), where + QStringLiteral(" custom dish"));
            testutil::shot(root(), QStringLiteral("dish-layout"), lang + QStringLiteral("-custom"));
            root()->quickCaipBack();
            settle();
            // Goes back to the welcome screen after the panel is closed, so the next pass can
            // start again from begin().
            root()->backToWel();
            settle();
        }
    }
}

// 牛肉面's add-on buttons say what their dishes cost (卤蛋 4元, never "卤蛋0"),
// as the summary adds them; every row of the form's grid (the tastes' second
// row too) stands whole inside the grid and the form, in either language and
// orientation.
TEST_F(DishEndToEnd, TheAddOnButtonsSayTheirPricesAndTheGridsRowsShowWhole) {
    const auto db = NSServer::getCaipDB();
    // Prices are read from the synced menu, so the expected titles and total follow the demo data
    // instead of repeating its numbers.
    const auto price = [&](const char* id) { return db->GetCaipFromID(QString::fromLatin1(id))->m_strPrice; };
    for (const QString& language : testlang::all()) {
        SCOPED_TRACE(qPrintable(language));
        testlang::use(language);
        const QString lang = testlang::name(language);
        for (bool landscape : {true, false}) {
            stand(landscape);
            UICaipViewController* s = open(QStringLiteral("501"));
            ASSERT_TRUE(s);
            UICaipFormViewController* form = s->caipFormController();
            ASSERT_TRUE(form);
            QStringList titles;
            for (int i = 1; i <= 2; ++i) {
                QPushButton* b = form->findChild<QPushButton*>(QStringLiteral("zuof%1").arg(i));
                ASSERT_TRUE(b);
                titles << b->text();
            }
            // langText() is asked after the language was switched, so the currency word expected
            // here is that of the current pass.
            EXPECT_EQ(titles, (QStringList{QStringLiteral("卤蛋 ") + price("505") + langText("yuan"),
                                           QStringLiteral("加牛肉 ") + price("506") + langText("yuan")}));
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("zuof1")), Qt::LeftButton);
            settle();
            // Only the first add-on was tapped, so 506 must stay out of the sum. With the egg at
            // 4, the summary shows the noodle's own price plus 4.
            const double total = price("501").toDouble() + price("505").toDouble();
            EXPECT_TRUE(form->tx_buttom->text().contains(TextUtil::fmtNum(total) + langText("yuan")))
                << qPrintable(form->tx_buttom->text()) << " adds what the button says";
            langcheck::expectTidy(s, QStringLiteral("the add-ons"));
            testutil::shot(root(), QStringLiteral("dish-form"), QStringLiteral("add-ons-") + lang);

            // The tastes: every row of the grid whole where the form shows it.
            QTest::mouseClick(form->bt_Kouw, Qt::LeftButton);
            settle();
            // A selection dialog may be up after the tap. It is cancelled before the grid is
            // measured.
            if (form->selectController()) form->SelectDlgCancel();
            settle();
            // An empty mask means in Qt that the widget is not clipped, so the full rectangle is
            // used then. Taken as it is, the empty region would make every button look cut off.
            const QRegion seen = form->mask().isEmpty() ? QRegion(form->rect()) : form->mask();
            // Collects the distinct top edges, one for each row of buttons: tops of 10, 10 and 60
            // would count as two rows.
            QSet<int> rows;
            for (QPushButton* b : form->zuofkwBS()) {
                // Asks whether the button is hidden in relation to the form, so grid buttons not
                // in use are passed over.
                if (!b->isVisibleTo(form)) continue;
                // Button and grid are both mapped into the form's coordinates. Without that their
                // rectangles could not be compared with each other or with the form's visible
                // region.
                const QRect at(b->mapTo(form, QPoint(0, 0)), b->size());
                const QRect grid(form->tb_zuofkw->mapTo(form, QPoint(0, 0)), form->tb_zuofkw->size());
                EXPECT_TRUE(grid.contains(at)) << qPrintable(b->text()) << " leaves the grid";
                // The part inside the visible region must equal the whole button, so losing even
                // one row of pixels fails.
                EXPECT_EQ(seen.intersected(at), QRegion(at)) << qPrintable(b->text()) << " cut by the form";
                rows << at.top();
            }
            // Makes sure there was a second row to check: with one row only, the loop above could
            // pass without testing what matters here.
            EXPECT_GE(rows.size(), 2) << "a second row of tastes";
            testutil::shot(root(), QStringLiteral("dish-form"), QStringLiteral("tastes-") + lang);
            root()->backToSelectCaip(false);
            settle();
        }
    }
    // The loops end in portrait and in the last language of the list. This sets Chinese and
    // landscape again.
    testlang::use(QStringLiteral("CHINESE.TXT"));
    stand(true);
}
