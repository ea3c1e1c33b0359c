// The README's tour, played step by step on the whole terminal against the
// real restaurant server, then the server's records read back.

#include "TourScreens.h"

#include "Bills.h"
#include "DialogTags.h"
#include "LanguageText.h"
#include "MoviePlayer.h"
#include "SearchBar.h"
#include "Store.h"
#include "TextField.h"
#include "TextUtil.h"
#include "TextView.h"
#include "UICplb2ViewController.h"
#include "UISearchViewController.h"
#include "UIWebSearchViewController.h"
#include "UIYuDingChooseViewController.h"
#include "UIYuDingViewController.h"
#include "VirtualCaipShow.h"
#include "VynValueSelectorView.h"
#include "WebView.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace {

// The fixture's steps form one continuous session: each starts on the screen and with the orders
// the previous one left, so they cannot be reordered or run alone. They act through taps, drags
// and typed keys, then compare widgets, the table's m_DishList and the server's database. Helpers
// that assert return only from themselves on a fatal failure, so the driver asks HasFatalFailure
// after each step before it goes on.
class TourSteps : public TourScreens {
public:
    void step01_startTheTerminal();
    void step02_downloadTheDemoRestaurant();
    void step03_browseTheMenu();
    void step04_aDishsDetail();
    void step05_theOptionForm();
    void step06_quickOrderAndWaiterMode();
    void step07_setMeals();
    void step08_signatureDishes();
    void step09_quickOrderingAndThePicker();
    void step10_search();
    void step11_sendTheOrder();
    void step12_returnsGiftsAndHastening();
    void step13_openATableAndPrint();
    void step14_soldOutAndAReservation();
    void step15_guestModeOfflineTable();
    void step16_reports();
    void step17_settings();
    void step18_theRestaurantsMovie();
    void step19_portrait();
    // The tour's screens again, shot in the language and orientation of the moment.
    void revisitScreens();
    // The same in the other language and orientation: English in landscape, Chinese in portrait.
    void revisitInTheOtherLanguage();
    // 香辣蟹 on the menu shown: marked sold out, and a pick of it refused.
    void expectCrabSoldOut();
    // Every line the tour sent, once, as it sent it; its returns, gifts, table openings and
    // reservation import; the order list's total against the server's bill.
    void checkTheServersRecords();

protected:
    // Written in step 12 after the return and the gifts, and compared with the server's total for
    // the same bill in checkTheServersRecords. A later step that changed A01's order would make
    // the two differ.
    QString m_listTotalA01; // what 已点菜品 showed for A01 after its returns and gifts
};

// One step of the README's tour: its number, how its text reads (the first
// line and a digest of the whole, white space folded), and what plays it.
struct Step {
    // The step's number is used for the failure trace and for m_step, which stepName reads. It
    // must match the position in kSteps plus one, because the README check pairs steps by position
    // and prints this number.
    int number;
    const char* firstWords;
    // Eight hexadecimal digits from digestOf, taken over the whole step and not just its first
    // line, so a changed word late in the step's text is noticed too.
    const char* digest;
    // A pointer to member keeps the text and the code that plays it in one row. It is called on
    // the fixture as (this->*s.play)(), so the method must take no arguments and return nothing.
    void (TourSteps::*play)();
};

// The rows are in playing order and are compared with the README by index. A step added to the
// README needs a row here at the same place; one inserted in the middle shifts all later pairs,
// and each of them then fails its digest check.
const Step kSteps[] = {
    {1, "Start `./run`.", "837970b3", &TourSteps::step01_startTheTerminal},
    {2, "Tap 是 (yes).", "f7d0200a", &TourSteps::step02_downloadTheDemoRestaurant},
    {3, "Tap 开始点菜 (start ordering)", "d750b1c8", &TourSteps::step03_browseTheMenu},
    {4, "Tap a dish's picture", "bf7d9f33", &TourSteps::step04_aDishsDetail},
    {5, "The lower panel of the detail is its option form.", "0e756829", &TourSteps::step05_theOptionForm},
    {6, "Back in the menu, pick 活石斑鱼", "2f2cc58a", &TourSteps::step06_quickOrderAndWaiterMode},
    {7, "Set meals:", "c33ab223", &TourSteps::step07_setMeals},
    {8, "Tap 招牌菜:", "d347a39f", &TourSteps::step08_signatureDishes},
    {9, "Tap 快捷点菜 and tap 红烧肉:", "f2729b98", &TourSteps::step09_quickOrderingAndThePicker},
    {10, "On the home screen tap 搜索 and type `hs`:", "c14f6064", &TourSteps::step10_search},
    {11, "Tap 已点菜品 (the table's order):", "3f80c4aa", &TourSteps::step11_sendTheOrder},
    {12, "On the sent lines:", "0f6410b8", &TourSteps::step12_returnsGiftsAndHastening},
    {13, "Tap 桌台 and choose a free table:", "de6a77af", &TourSteps::step13_openATableAndPrint},
    {14, "Press 其他 (other functions):", "c38103cf", &TourSteps::step14_soldOutAndAReservation},
    {15, "Guest mode:", "4dde33a0", &TourSteps::step15_guestModeOfflineTable},
    {16, "Tap 服务员模式 and log in as `1001` / `1234` again", "0d45e029", &TourSteps::step16_reports},
    {17, "Tap 设置 (settings) on the home screen:", "6d8b10b9", &TourSteps::step17_settings},
    {18, "The home screen's 餐厅视频 (Video, now that the terminal speaks English)", "b7355055",
     &TourSteps::step18_theRestaurantsMovie},
    {19, "Resize the window to 768 x 1004:", "7fcc78b7", &TourSteps::step19_portrait},
};

// ---- the README's tour as it reads -------------------------------------------------------

// The numbered steps of README.md's "A short tour", white space folded.
QStringList readmeSteps() {
    QFile f(QStringLiteral(ORVEX_SOURCE_DIR "/README.md"));
    // A README that cannot be opened gives an empty list, as does one without the heading. The
    // caller asserts that the list is not empty, so neither case passes as a tour with nothing to
    // compare.
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(f.readAll());
    const qsizetype from = text.indexOf(QStringLiteral("\n## A short tour"));
    if (from < 0) return {};
    // The search starts one character after the tour's own heading, since a search from the
    // heading itself would find that same "\n## " again and cut the section to nothing. With no
    // later heading, to is -1 and mid takes the rest of the text.
    const qsizetype to = text.indexOf(QStringLiteral("\n## "), from + 1);
    const QStringList lines = text.mid(from, to < 0 ? -1 : to - from).split(u'\n');
    // A step begins with digits, a full stop and a space at the very start of the line. An
    // indented numbered line inside a step does not match and is treated as a continuation.
    static const QRegularExpression numbered(QStringLiteral("^(\\d+)\\. "));
    QStringList steps;
    bool inStep = false;
    for (const QString& line : lines) {
        // The matched prefix is cut off, so "12. On the sent lines:" is kept as "On the sent
        // lines:". The number itself is dropped; from here on a step is known by its position in
        // the list.
        if (numbered.match(line).hasMatch()) {
            steps << line.mid(numbered.match(line).capturedLength());
            inStep = true;
        } else if (inStep && line.startsWith(QStringLiteral("   ")) && !line.trimmed().isEmpty()) {
            // Continuation lines are joined with one space, so a paragraph wrapped over several
            // lines becomes a single string. The condition asks for three leading spaces or more,
            // which also covers the deeper indent that usually follows two-digit numbers.
            steps.last() += u' ' + line.trimmed();
        } else {
            // Any other line, a blank one included, closes the step. Indented text after a blank
            // line is therefore not part of the step and does not enter its digest.
            inStep = false;
        }
    }
    // Runs of white space become one space, so wrapping the README's lines at another width leaves
    // the digests as they are, while a changed word or punctuation mark alters them.
    for (QString& s : steps) s = s.simplified();
    return steps;
}

// The first eight hexadecimal digits of the SHA-1 over the step's UTF-8 bytes. The sum serves to
// notice edits, so a short prefix is enough. The input must already be folded by readmeSteps, or
// the result will not match the table.
QString digestOf(const QString& step) {
    return QString::fromLatin1(QCryptographicHash::hash(step.toUtf8(), QCryptographicHash::Sha1).toHex().left(8));
}

} // namespace

// This test needs no terminal and no server: it compares the README with kSteps. It fails when the
// text and the played steps drift apart, which tells a maintainer to look at the step's code
// before renewing its digest.
TEST(TourReadme, EveryStepReadsAsTheTourTestPlaysIt) {
    const QStringList steps = readmeSteps();
    ASSERT_FALSE(steps.isEmpty()) << "no tour in README.md";
    // The loop runs to the longer of the two lists, so a surplus on either side is reported. With
    // 20 README steps and 19 rows, i = 19 reaches the first branch and names step 20; with 18
    // README steps, i = 18 reaches the second.
    for (int i = 0; i < std::max<int>(steps.size(), std::size(kSteps)); ++i) {
        if (i >= int(std::size(kSteps))) {
            ADD_FAILURE() << "the README's tour has a step " << i + 1
                          << " the test does not play: the README's tour changed: change tests/tour with it";
            continue;
        }
        const Step& s = kSteps[i];
        if (i >= steps.size()) {
            ADD_FAILURE() << "step " << s.number << " (\"" << s.firstWords
                          << "\") is gone from the README: the README's tour changed: change tests/tour with it";
            continue;
        }
        // Both conditions are joined so that one message covers either failure. The message prints
        // the digest of the README's present text, which is the value the row needs once the
        // step's code has been brought in line with it.
        EXPECT_TRUE(steps[i].startsWith(QString::fromUtf8(s.firstWords)) && digestOf(steps[i]) == QLatin1String(s.digest))
            << "step " << s.number << " (\"" << s.firstWords << "\", now digest " << qPrintable(digestOf(steps[i]))
            << "): the README's tour changed: change tests/tour with it";
    }
}

// ---- the steps ---------------------------------------------------------------------------

void TourSteps::step01_startTheTerminal() {
    // start() loads the documents folder and points the program at the test's server before
    // launching it. The folder is new here, so no skin exists yet and the program's question about
    // demo data is what the step waits for.
    start();
    ASSERT_TRUE(home());
    EXPECT_TRUE(root()->isShown(home()));
    EXPECT_FALSE(home()->hasXml()) << "a fresh folder has no restaurant skin yet";
    // The alert may come some time after the launch, so the step waits for it before reading the
    // tag and the message. Without this assertion lastAlert() could be null in the lines below.
    ASSERT_TRUE(waitFor([] { return lastAlert() != nullptr; }));
    EXPECT_EQ(lastAlert()->tag(), AlertTag::kDemoData);
    EXPECT_EQ(lastAlert()->message(), QStringLiteral("您需要下载演示数据么？"));
    shot(1);
}

// It answers the alert that step 1 left open. The alert is found by its message and the button by
// its title, so both texts must match what the program shows in Chinese.
void TourSteps::step02_downloadTheDemoRestaurant() {
    answer(QStringLiteral("您需要下载演示数据么？"), QStringLiteral("是"));
    const QString marker = docPath() + QStringLiteral("/data/CSH.dat");
    // The file and the loaded skin are waited for together, because a file on disk does not yet
    // mean that the home screen has its buttons. The limit is 120 seconds instead of the usual 30,
    // since a whole restaurant is fetched here.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(marker) && home() && home()->hasXml(); }, 120000))
        << "the demo restaurant was not downloaded";
    settle();
    EXPECT_EQ(formName(), QStringLiteral("Form1"));
    EXPECT_TRUE(AlertView::openAlerts().isEmpty()) << qPrintable(alertMessages().join(" | "));
    // The skin: the start button, today's special named and priced from the
    // menu, the category forms' entries.
    EXPECT_TRUE(skinButton(QStringLiteral("开始点菜")));
    // This button is looked up by its function, since its caption is the very thing under test:
    // the dish name put on it from the menu data. skinButton accepts either a caption or a
    // function.
    VirtualButton* special = skinButton(QStringLiteral("RunF(102,false)"));
    ASSERT_TRUE(special && special->ladel());
    EXPECT_EQ(special->ladel()->text(), QStringLiteral("北京烤鸭"));
    EXPECT_TRUE(skinButton(QStringLiteral("168"))) << "today's special's price";
    for (const char* entry : {"招牌菜", "海鲜", "凉菜", "汤羹"})
        EXPECT_TRUE(skinButton(QString::fromUtf8(entry))) << entry;
    shot(2);

    // A swipe left turns to the next form, a swipe right back.
    finger::drag(home(), QPoint(800, 420), QPoint(300, 430));
    // The turn is awaited by the change of the form's name and not by a fixed pause. It must be
    // finished before the drag back, which would otherwise start from a form still in place and
    // prove nothing.
    ASSERT_TRUE(waitFor([&] { return formName() != QLatin1String("Form1"); })) << "the swipe turned no form";
    shot(2, QStringLiteral("next-form"));
    finger::drag(home(), QPoint(300, 420), QPoint(800, 430));
    EXPECT_TRUE(waitFor([&] { return formName() == QLatin1String("Form1"); })) << qPrintable(formName());
}

void TourSteps::step03_browseTheMenu() {
    tapSkin(QStringLiteral("开始点菜"));
    ASSERT_TRUE(waitFor([&] { return menu() && root()->isShown(menu()); }));
    UISelectCaipViewController* m = menu();
    EXPECT_EQ(m->showType(), UISelectCaipViewController::kSixPictures);
    ASSERT_TRUE(m->nowCplb() && m->nowCplb()->cplb);
    EXPECT_EQ(m->nowCplb()->cplb->m_strCtname, QStringLiteral("招牌菜")) << "the first category";
    EXPECT_LE(m->nowCplb()->caips.size(), 6) << "it fits on one page";
    shot(3, QStringLiteral("menu"));

    // One page only: 下一页 changes nothing.
    const int turns = m->pageTurns(), top = m->topRow();
    // The row and the count of page turns were noted before the tap. Both are compared, so a turn
    // that happened and ended on the same row would be noticed as well.
    tapText(m, QStringLiteral("下一页"));
    EXPECT_EQ(m->topRow(), top);
    EXPECT_EQ(m->pageTurns(), turns);

    tapText(m, QStringLiteral("文字"));
    EXPECT_EQ(m->showType(), UISelectCaipViewController::kWordList);
    shot(3, QStringLiteral("words"));
    tapText(m, QStringLiteral("图文"));
    EXPECT_EQ(m->showType(), UISelectCaipViewController::kListWithPicture);
    shot(3, QStringLiteral("list"));
    // Three dishes a page: 下一页 turns, 上一页 turns back.
    tapText(m, QStringLiteral("下一页"));
    // The wait covers the new row and canTouch together. Going on while canTouch is still false
    // would send the next tap into a menu that is not ready for it, and 上一页 could then seem not to
    // work.
    EXPECT_TRUE(waitFor([&] { return m->topRow() > 0 && m->canTouch; })) << "下一页 did not turn";
    EXPECT_GT(m->pageTurns(), turns);
    tapText(m, QStringLiteral("上一页"));
    EXPECT_TRUE(waitFor([&] { return m->topRow() == 0 && m->canTouch; })) << "上一页 did not turn back";

    // 热菜 opens to its sub-categories.
    UICplbViewController* column = m->cplbController();
    tapText(column, QStringLiteral("热菜"));
    // The column is watched for both names at once, as the sub-categories appear after the tap.
    // withText passes over hidden or faded controls, so entries that exist but are not visible do
    // not count.
    EXPECT_TRUE(waitFor([&] { return withText(column, QStringLiteral("海鲜")) && withText(column, QStringLiteral("时蔬")); }))
        << "热菜 shows no sub-categories";
    shot(3, QStringLiteral("categories"));
    // The first menu after the download knows what the kitchen has run out
    // of: 海鲜's 香辣蟹 is marked and refused.
    tapText(m, QStringLiteral("六图"));
    openCategory(QStringLiteral("海鲜"));
    expectCrabSoldOut();
    tapText(m, QStringLiteral("特色菜"));
    // The ids are compared as an ordered list, so a missing dish, an extra one and a changed order
    // all fail. They come from the restaurant's seed data and change with it.
    EXPECT_TRUE(waitFor([&] { return dishIds(m->nowCplb()) == QStringList({"102", "201", "801", "702", "501"}); }))
        << qPrintable(dishIds(m->nowCplb()).join(","));
    shot(3, QStringLiteral("specials"));
    tapText(m, QStringLiteral("新菜"));
    EXPECT_TRUE(waitFor([&] { return dishIds(m->nowCplb()) == QStringList({"803", "205", "302", "902"}); }))
        << qPrintable(dishIds(m->nowCplb()).join(","));

    // The program ended and started again: the download's question does not
    // come back, and the menu marks 香辣蟹 again.
    tapText(m, QStringLiteral("返回"));
    ASSERT_TRUE(waitFor([&] { return onHomeScreen(); }));
    // restart() drops the running program and resets the server state but keeps the documents
    // folder. What the checks after it find must therefore come from the stored files or from a
    // new request to the server.
    restart();
    EXPECT_TRUE(home() && home()->hasXml());
    for (AlertView* a : AlertView::openAlerts())
        EXPECT_NE(a->tag(), AlertTag::kDemoData);
    // The way to 香辣蟹 is walked a second time because the sold-out mark must also appear on a
    // program started with data already on disk, and not just in the session that downloaded it.
    tapSkin(QStringLiteral("开始点菜"));
    ASSERT_TRUE(waitFor([&] { return onMenu(); }));
    openCategory(QStringLiteral("海鲜"));
    expectCrabSoldOut();
}

// The menu must already show a category that holds dish 205. The check has two parts: the order
// button changes its text, and a pick of the dish leaves the table's list as long as it was. Both
// are reported through expectSeen, so a failure does not end the step.
void TourSteps::expectCrabSoldOut() {
    UISelectCaipViewController* m = menu();
    ASSERT_TRUE(m && m->nowCplb());
    // The position of the dish in the category is also the number in its button's object name. If
    // 205 is the fifth id, its index is 4 and its button is SelCaipB_4. indexOf gives -1 for an
    // absent dish, which the next line catches.
    const int crab = int(dishIds(m->nowCplb()).indexOf(QStringLiteral("205")));
    ASSERT_GE(crab, 0) << "香辣蟹 is not in 海鲜";
    auto* order = m->findChild<QAbstractButton*>(QStringLiteral("SelCaipB_%1").arg(crab));
    ASSERT_TRUE(order);
    expectSeen(
        waitFor([&] { return order->text() == QStringLiteral("已沽清"); }, 15000),
        QStringLiteral("香辣蟹 is not marked sold out on the menu (its button says %1)").arg(order->text()));
    // The length is taken before the pick. The refusal alert alone would not show that no line was
    // added, so the length is compared again after the alert has been answered.
    const qsizetype lines = table()->m_DishList.size();
    pickOnMenu(QStringLiteral("香辣蟹"));
    answer(QStringLiteral("已沽清"), QStringLiteral("确定"));
    expectSeen(table()->m_DishList.size() == lines, QStringLiteral("香辣蟹 was ordered"));
}

void TourSteps::step04_aDishsDetail() {
    UISelectCaipViewController* m = menu();
    tapText(m, QStringLiteral("六图"));
    // 红烧肉 is opened first because the swipes below depend on its neighbour: the next dish to the
    // left swipe is 北京烤鸭, the one this step goes on to order.
    openFromMenu(QStringLiteral("招牌菜"), QStringLiteral("红烧肉"));
    UICaipViewController* d = detail();
    EXPECT_TRUE(d->caipPrice->text().contains(QStringLiteral("48"))) << qPrintable(d->caipPrice->text());
    EXPECT_TRUE(d->text->toPlainText().contains(QStringLiteral("五花肉"))) << "the description";
    ASSERT_TRUE(d->scrollView());
    shot(4, QStringLiteral("detail"));

    // The fitted picture: a tap does nothing, a double tap enlarges it and another brings it back.
    const QRect normal = d->caiView->geometry();
    const QPoint middle = d->caiView->rect().center();
    finger::tapAt(d->caiView, middle);
    EXPECT_EQ(d->caiView->geometry(), normal);
    finger::doubleTapAt(d->caiView, middle);
    // The enlarged picture fills the landscape screen of 1024 x 748. canTouch is part of the wait,
    // so the second double tap is not sent while the change of size may still be running.
    EXPECT_TRUE(waitFor([&] { return d->caiView->geometry() == QRect(0, 0, 1024, 748) && d->canTouch; }))
        << "the double tap did not enlarge the picture";
    shot(4, QStringLiteral("enlarged"));
    // The centre is computed again and not taken from middle, because the view now has another
    // size and the old point is no longer its centre.
    finger::doubleTapAt(d->caiView, d->caiView->rect().center());
    EXPECT_TRUE(waitFor([&] { return d->caiView->geometry() == normal && d->canTouch; }))
        << "the second double tap did not bring the picture back";

    // Swipes page through the menu: left to the next dish, right back.
    finger::drag(d, QPoint(600, 300), QPoint(200, 310));
    // The dish's name and canTouch are both awaited before the next swipe. From here the code asks
    // detail() anew each time, so it does not depend on the same controller being there after a
    // page turn.
    ASSERT_TRUE(waitFor([&] { return dishShown() == QStringLiteral("北京烤鸭") && detail()->canTouch; })) << qPrintable(dishShown());
    finger::drag(detail(), QPoint(200, 300), QPoint(600, 310));
    ASSERT_TRUE(waitFor([&] { return dishShown() == QStringLiteral("红烧肉") && detail()->canTouch; })) << qPrintable(dishShown());
    // The third swipe is not a repeat of the test: it leaves the detail on 北京烤鸭, whose movie,
    // quantity and order the rest of the step uses.
    finger::drag(detail(), QPoint(600, 300), QPoint(200, 310));
    ASSERT_TRUE(waitFor([&] { return dishShown() == QStringLiteral("北京烤鸭") && detail()->canTouch; })) << qPrintable(dishShown());
    d = detail();

    // 视频: full screen, the wheel until the first picture; ×, Escape and a
    // double tap each end it (after each the movie rests five seconds).
    const auto play = [&] {
        // After a movie ends, canPlay stays false for its rest of five seconds, so a tap sent at
        // once would not start the next one. Fifteen seconds leave room for a slow machine.
        ASSERT_TRUE(waitFor([&] { return detail()->canPlay; }, 15000)) << "the movie's rest did not end";
        tap(withText(detail(), QStringLiteral("视频")));
        MoviePlayer* player = detail()->moviePlayer();
        ASSERT_TRUE(player && player->view());
        EXPECT_EQ(player->view()->geometry(), root()->rect()) << "full screen";
        // A player that has gone also ends this wait. Otherwise a movie that fails while loading
        // would cost the full 30 seconds; the assertion after it then tells a playing movie from a
        // vanished one.
        ASSERT_TRUE(waitFor([&] { return !detail()->moviePlayer() || !detail()->moviePlayer()->isLoading(); }));
        // Three seconds of movie: it still plays when its first picture shows.
        ASSERT_TRUE(detail()->moviePlayer() && detail()->moviePlayer()->isPlaying())
            << "the movie did not play: " << qPrintable(player ? player->errorString() : QString());
    };
    play();
    // An ASSERT inside the lambda returns from the lambda alone. Without this question the step
    // would go on to use moviePlayer(), which may be null after a failed start.
    if (HasFatalFailure()) return;
    shot(4, QStringLiteral("movie"));
    MoviePlayer* p = detail()->moviePlayer();
    // The × is hit by position, 30 pixels from the right edge and 30 from the top of the movie's
    // view, so moving it within the player means changing this point.
    finger::tapAt(p->view(), QPoint(p->view()->width() - 30, 30));
    EXPECT_TRUE(waitFor([&] { return !detail()->moviePlayer(); })) << "× did not end the movie";
    play();
    if (HasFatalFailure()) return;
    // Escape is a key event sent to the window and not to a control, so the window is made the
    // active one first.
    root()->activateWindow();
    QTest::keyClick(finger::windowOf(root()), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !detail()->moviePlayer(); })) << "Escape did not end the movie";
    play();
    if (HasFatalFailure()) return;
    p = detail()->moviePlayer();
    finger::doubleTapAt(p->view(), p->view()->rect().center());
    EXPECT_TRUE(waitFor([&] { return !detail()->moviePlayer(); })) << "a double tap did not end the movie";

    // The quantity: typed after 数量, then + and −; the number asks for pieces.
    UICaipFormViewController* f = form();
    tap(withText(f, QStringLiteral("数量")));
    // The whole quantity path can be followed in numbers: typing gives 2, plus gives 3, minus
    // gives 2 again. The ordered line is later expected to hold exactly 2.
    typeOnKeypad(QStringLiteral("2K"));
    EXPECT_EQ(f->tx_Num->text(), QStringLiteral("2"));
    tap(f->bt_add);
    EXPECT_EQ(f->tx_Num->text(), QStringLiteral("3"));
    tap(f->bt_del);
    EXPECT_EQ(f->tx_Num->text(), QStringLiteral("2"));
    // The number itself (a clear button lies over it).
    finger::tapAt(f->tx_Num, f->tx_Num->rect().center());
    UINumViewController* pieces = nullptr;
    ASSERT_TRUE(waitFor([&] { return (pieces = shown<UINumViewController>()) != nullptr; }));
    EXPECT_EQ(pieces->s_title(), QStringLiteral("条/只数"));
    shot(4, QStringLiteral("pieces"));
    // The keypad for pieces is left with X, and no number is entered. The order checked at the end
    // still has quantity 2, so opening this keypad must not disturb what was typed before.
    typeOnKeypad(QStringLiteral("X"));
    ASSERT_TRUE(waitFor([&] { return !shown<UINumViewController>(); }));
    // 即起 becomes 叫起 (hold until called).
    tap(withText(detail(), QStringLiteral("即起")));
    EXPECT_TRUE(withText(detail(), QStringLiteral("叫起")));
    shot(4, QStringLiteral("ready"));
    tap(withText(detail(), QStringLiteral("确定点菜")));
    ASSERT_TRUE(waitFor([&] { return !detail() && menu() && root()->isShown(menu()); })) << "the detail did not close";
    // linesOf gives the table's lines for that dish. One line is expected, with quantity 2 and
    // m_iType 1, the value that step 11 later shows as 叫起 and the server's records hold as serving
    // 1.
    const QList<DishPtr> duck = linesOf(QStringLiteral("北京烤鸭"));
    ASSERT_EQ(duck.size(), 1) << "the dish is in 已点菜品";
    EXPECT_EQ(duck[0]->m_fQuantity, 2.0f);
    EXPECT_EQ(duck[0]->m_iType, 1) << "叫起";
}

void TourSteps::step05_theOptionForm() {
    // 地三鲜 in portions: 中 and 大 slide the marker and raise the price by the server's factors.
    openFromMenu(QStringLiteral("时蔬"), QStringLiteral("地三鲜"));
    UICaipFormViewController* f = form();
    ASSERT_TRUE(f->iv_Units) << "a dish in portions shows the marker";
    // The base price is read before a portion is chosen. With 30 as the base, 中 gives 30 x 2 = 60
    // and 大 gives 30 x 3 = 90; the marker must lie exactly over the chosen button each time.
    EXPECT_EQ(f->tx_Price->text(), QStringLiteral("30元"));
    tap(withText(f, QStringLiteral("中")));
    EXPECT_EQ(f->iv_Units->geometry(), f->bt_UnitsZ->geometry());
    EXPECT_EQ(f->tx_Price->text(), QStringLiteral("60元")) << "中 of 地三鲜 costs 30 x 2";
    tap(withText(f, QStringLiteral("大")));
    EXPECT_EQ(f->iv_Units->geometry(), f->bt_UnitsD->geometry());
    EXPECT_EQ(f->tx_Price->text(), QStringLiteral("90元")) << "大 of 地三鲜 costs 30 x 3";
    // Plus and minus are tapped as a pair, so the quantity goes from 1 to 2 and back to 1. The
    // order is then one portion, which the server's records expect as 1.0.
    tap(f->bt_add);
    tap(f->bt_del);
    EXPECT_EQ(f->tx_Num->text(), QStringLiteral("1"));
    // 口味: the tastes come in groups, so the list opens.
    tap(withText(f, QStringLiteral("口味")));
    pick(QStringLiteral("微辣"));
    shot(5, QStringLiteral("tastes"));
    okList();
    ASSERT_TRUE(waitFor([&] { return !shown<UISelectViewController>(); }));
    EXPECT_TRUE(f->tx_buttom->text().contains(QStringLiteral("微辣"))) << qPrintable(f->tx_buttom->text());
    // 备注: the remark typed, then 加价 5.
    tap(withText(f, QStringLiteral("备注")));
    // The remark's field appears after the tap on 备注 and may not exist before it, so the pointer
    // and its visibility are both checked before anything is typed.
    ASSERT_TRUE(waitFor([&] { return f->tf_require && f->tf_require->isVisible(); }));
    tap(f->tf_require.data());
    finger::type(f->tf_require.data(), QStringLiteral("少油"));
    tap(withText(f, QStringLiteral("加价")));
    ASSERT_TRUE(waitFor([&] { return shown<UINumViewController>() != nullptr; }))
        << "a tap on 加价 while the remark is typed opens the keypad";
    typeOnKeypad(QStringLiteral("5K"));
    ASSERT_TRUE(waitFor([&] { return !shown<UINumViewController>(); }));
    EXPECT_EQ(f->bt_jiaj->text(), QStringLiteral("5元"));
    EXPECT_TRUE(f->tx_buttom->text().contains(QStringLiteral("少油"))) << qPrintable(f->tx_buttom->text());
    shot(5, QStringLiteral("form"));
    tap(withText(detail(), QStringLiteral("确定点菜")));
    ASSERT_TRUE(waitFor([&] { return !detail() && menu() && root()->isShown(menu()); })) << "the detail did not close";
    const QList<DishPtr> dsx = linesOf(QStringLiteral("地三鲜"));
    ASSERT_EQ(dsx.size(), 1);
    EXPECT_EQ(dsx[0]->m_strUnits, QStringLiteral("大"));
    // The portion's price and the surcharge stay apart on the line: 90 for 大 and 5 in m_fPrice3,
    // not 95 in one field. The server's row for dish 304 shows the same two columns.
    EXPECT_EQ(dsx[0]->m_strPrice, QStringLiteral("90"));
    EXPECT_EQ(dsx[0]->m_fPrice3.text(), "5");

    // 活石斑鱼: 红烧 10元 under 做法, the summary, today's price.
    openFromMenu(QStringLiteral("海鲜"), QStringLiteral("活石斑鱼"));
    // The earlier detail was closed when 地三鲜 was ordered, so the form pointer is fetched again for
    // the new dish. Using the old f here would mean using a form that belonged to the closed
    // screen.
    f = form();
    tap(withText(f, QStringLiteral("做法")));
    tap(withText(f, QStringLiteral("红烧 10元")));
    // The summary reads dish, quantity with unit, surcharge, method. One fish with a method of 10元
    // gives "1条 10元 红烧*1"; the price of the fish is not in it, as none has been entered yet.
    EXPECT_EQ(f->tx_buttom->text(), QStringLiteral("活石斑鱼 1条 10元 红烧*1"));
    tap(f->bt_changePrice);
    typeOnKeypad(QStringLiteral("128K"));
    ASSERT_TRUE(waitFor([&] { return !shown<UINumViewController>(); }));
    EXPECT_EQ(f->tx_Price->text(), QStringLiteral("128元"));
    shot(5, QStringLiteral("market-price"));
    // A drag across the panel asks first: 取消 stays, 放弃并翻页 turns.
    dragAcrossForm(true);
    answer(QStringLiteral("翻页会放弃"), QStringLiteral("取消"));
    EXPECT_EQ(dishShown(), QStringLiteral("活石斑鱼"));
    // After 取消 three things are compared: the dish, the typed price and the chosen method. Each
    // could be lost on its own if the form were rebuilt while the question was open.
    EXPECT_EQ(form()->tx_Price->text(), QStringLiteral("128元")) << "the typed price stays";
    EXPECT_TRUE(form()->tx_buttom->text().contains(QStringLiteral("红烧"))) << qPrintable(form()->tx_buttom->text());
    dragAcrossForm(true);
    ASSERT_TRUE(waitFor([] { return lastAlert() != nullptr; }));
    shot(5, QStringLiteral("page-question"));
    answer(QStringLiteral("翻页会放弃"), QStringLiteral("放弃并翻页"));
    EXPECT_TRUE(waitFor([&] { return dishShown() == QStringLiteral("澳洲龙虾") && detail()->canTouch; })) << qPrintable(dishShown());
    tap(withText(detail(), QStringLiteral("返回")));
    ASSERT_TRUE(waitFor([&] { return !detail() && menu() && root()->isShown(menu()); }));
    // The fish was given a method and a price but never confirmed with 确定点菜. An empty result here
    // also matters for step 6, which orders the same dish and expects exactly one line of it.
    EXPECT_TRUE(linesOf(QStringLiteral("活石斑鱼")).isEmpty()) << "nothing of the fish was ordered";
}

void TourSteps::step06_quickOrderAndWaiterMode() {
    // 活石斑鱼 needs a method: the quick-order panel.
    openCategory(QStringLiteral("海鲜"));
    pickOnMenu(QStringLiteral("活石斑鱼"));
    ASSERT_TRUE(waitFor([&] { return quick() && quick()->isVisible(); })) << "no quick-order panel";
    UIQuickCaipViewController* q = quick();
    QPushButton* braised = nullptr;
    // The captions carry the surcharge after the method's name, as in 红烧 10元, so the button is
    // found by how its text begins.
    for (QPushButton* b : q->zuofbts())
        if (b->text().startsWith(QStringLiteral("红烧"))) braised = b;
    ASSERT_TRUE(braised) << "no 红烧 on the panel";
    tap(braised);
    tap(q->bt_kouw());
    pick(QStringLiteral("少盐"));
    okList();
    ASSERT_TRUE(waitFor([&] { return !shown<UISelectViewController>(); }));
    tap(q->numKey(2));
    EXPECT_EQ(q->tf_num()->text(), QStringLiteral("2"));
    shot(6, QStringLiteral("quick-order"));
    tap(q->bt_ok());
    ASSERT_TRUE(waitFor([&] { return !quick(); })) << "the panel stayed: " << qPrintable(alertMessages().join(" | "));
    const QList<DishPtr> fish = linesOf(QStringLiteral("活石斑鱼"));
    ASSERT_EQ(fish.size(), 1);
    // The panel takes no price for the fish, and none is typed here. That is why sending the order
    // in step 11 first asks about 时价, and why the server's row for dish 201 holds price 0.
    EXPECT_EQ(fish[0]->m_fQuantity, 2.0f);

    // 临时菜 is for waiters: a guest is refused.
    openCategory(QStringLiteral("招牌菜"));
    pickOnMenu(QStringLiteral("临时菜"));
    ASSERT_TRUE(waitFor([] { return lastAlert() != nullptr; })) << "the guest was not refused";
    shot(6, QStringLiteral("custom-refused"));
    // answer() looks for a part of the message, so 服务员 is enough to recognise the refusal. The
    // check after it makes sure that no quick-order panel was opened behind the alert.
    answer(QStringLiteral("服务员"), QStringLiteral("确定"));
    EXPECT_FALSE(quick());

    // 我的菜单, 服务员模式 and the waiter's login.
    tapText(menu(), QStringLiteral("我的菜单"));
    ASSERT_TRUE(waitFor([&] { return list() && root()->isShown(list()); })) << "已点菜品 did not open";
    // The same three captions are looked for again after the login, this time expected to be
    // there. The pair of loops shows that the mode, and not a missing button, decides what is
    // visible.
    for (const char* guestHidden : {"其他", "换台", "赠送"})
        EXPECT_FALSE(withText(list(), QString::fromUtf8(guestHidden))) << guestHidden << " in guest mode";
    tap(list()->bt_fwykr);
    // The login is made with the seeded waiter 1001, whose name 张敏 appears on the sent lines in
    // step 11 and whose number stands in the server's records.
    logInOnPanel(QStringLiteral("1001"), QStringLiteral("1234"));
    answer(QStringLiteral("已进入服务员模式"), QStringLiteral("确定"));
    EXPECT_TRUE(NSServer::isWaiterUser());
    for (const char* waiterOnly : {"其他", "换台", "赠送"})
        EXPECT_TRUE(withText(list(), QString::fromUtf8(waiterOnly))) << waiterOnly << " in waiter mode";
    shot(6, QStringLiteral("waiter-mode"));

    // 继续点菜 and 临时菜: name and price typed first, then the quantity.
    tapText(list(), QStringLiteral("继续点菜"));
    ASSERT_TRUE(waitFor([&] { return onMenu() && !onList(); }));
    pickOnMenu(QStringLiteral("临时菜"));
    ASSERT_TRUE(waitFor([&] { return quick() && quick()->isVisible(); })) << "no panel for 临时菜";
    q = quick();
    tap(q->tf_caipname());
    // Ctrl+A selects what the field already holds, so the typed name replaces it. Without it the
    // new text would be added to the existing one. The price field gets the same treatment.
    QTest::keyClick(q->tf_caipname(), Qt::Key_A, Qt::ControlModifier);
    finger::type(q->tf_caipname(), QStringLiteral("长寿面"));
    tap(q->tf_price());
    QTest::keyClick(q->tf_price(), Qt::Key_A, Qt::ControlModifier);
    finger::type(q->tf_price(), QStringLiteral("18"));
    // 数量 takes the keys back from the price.
    tap(q->tf_num());
    tap(q->numKey(3));
    EXPECT_EQ(q->tf_num()->text(), QStringLiteral("3"));
    shot(6, QStringLiteral("custom-dish"));
    tap(q->bt_ok());
    ASSERT_TRUE(waitFor([&] { return !quick(); })) << "the panel stayed: " << qPrintable(alertMessages().join(" | "));
    QList<DishPtr> custom;
    // The line is found by its dish id 999, since the name a guest sees is the one just typed. One
    // such line is expected, with quantity 3 and price 18.
    for (const DishPtr& d : NSServer::getNowDesk()->m_DishList)
        if (d->m_strCaipID() == QLatin1String("999")) custom << d;
    ASSERT_EQ(custom.size(), 1);
    EXPECT_EQ(custom[0]->m_fQuantity, 3.0f);
    EXPECT_EQ(custom[0]->m_strPrice, QStringLiteral("18"));

    // The lines in 已点菜品, with their methods, tastes and prices.
    tapText(menu(), QStringLiteral("我的菜单"));
    ASSERT_TRUE(waitFor([&] { return list() && root()->isShown(list()); }));
    // row() gives the texts of a list row by key, and rowOf finds the row by the dish's name. The
    // row index is also an index into m_DishList, as later steps use it for both.
    const auto fishRow = row(rowOf(QStringLiteral("活石斑鱼")));
    EXPECT_TRUE(fishRow.value("tastes").contains(QStringLiteral("红烧")) && fishRow.value("tastes").contains(QStringLiteral("少盐")))
        << qPrintable(fishRow.value("tastes"));
    const auto greensRow = row(rowOf(QStringLiteral("地三鲜")));
    EXPECT_TRUE(greensRow.value("tastes").contains(QStringLiteral("微辣")) && greensRow.value("tastes").contains(QStringLiteral("少油")))
        << qPrintable(greensRow.value("tastes"));
    // The typed-in dish under its typed name: 3 x 18.
    const auto customRow = row(rowOf(QStringLiteral("长寿面")));
    // The list shows the amount for the whole line and not the single price: 3 portions at 18 make
    // 54. The unit stands beside the number, as 3份.
    EXPECT_EQ(customRow.value("quantity"), QStringLiteral("3份"));
    EXPECT_EQ(customRow.value("price"), QStringLiteral("54"));
    shot(6, QStringLiteral("order-list"));
    tapText(list(), QStringLiteral("继续点菜"));
    ASSERT_TRUE(waitFor([&] { return onMenu() && !onList(); }));
    tapText(menu(), QStringLiteral("返回"));
    ASSERT_TRUE(waitFor([&] { return onHomeScreen(); })) << "返回 did not go home";
}

void TourSteps::step07_setMeals() {
    toMenu();
    openCategory(QStringLiteral("套餐"));
    // 双人自选餐: two hot dishes, a soup, the rice by itself.
    const int index = int(dishIds(menu()->nowCplb()).indexOf(QStringLiteral("802")));
    // ShowCaipB_ is the dish's picture and SelCaipB_ its order button, both numbered by the
    // position in the category. For this set a tap on the picture opens the choice panel.
    tap(menu()->findChild<QWidget*>(QStringLiteral("ShowCaipB_%1").arg(index)));
    ASSERT_TRUE(waitFor([&] { return setPanel() && setPanel()->isVisible(); })) << "no set-meal panel";
    UISelectBomViewController* p = setPanel();
    EXPECT_TRUE(p->first_L()->text().contains(QStringLiteral("2"))) << qPrintable(p->first_L()->text());
    shot(7, QStringLiteral("set-choice"));
    tapText(p, QStringLiteral("红烧肉"));
    // The group asks for two hot dishes and may take the same one twice. Two taps on 红烧肉 fill it,
    // which makes two portions in each set.
    tapText(p, QStringLiteral("红烧肉"));
    tapText(p, QStringLiteral("下一步"));
    tapText(p, QStringLiteral("酸辣汤"));
    tapText(p, QStringLiteral("下一步"));
    // The summary: a taste for 红烧肉, two sets.
    QWidget* taste = nullptr;
    ASSERT_TRUE(waitFor([&] { return (taste = inRowShowing(p->tv_list(), QStringLiteral("红烧肉"), QStringLiteral("kouw"))) != nullptr; }))
        << "no summary with 红烧肉";
    tap(taste);
    pick(QStringLiteral("中辣"));
    okList();
    ASSERT_TRUE(waitFor([&] { return !shown<UISelectViewController>(); }));
    tapText(p, QStringLiteral("+1"));
    EXPECT_EQ(p->bomQ_L()->text(), QStringLiteral("2"));
    shot(7, QStringLiteral("set-summary"));
    tapText(p, QStringLiteral("确定"));
    ASSERT_TRUE(waitFor([&] { return !setPanel(); })) << "the set-meal panel stayed";
    // The reference follows the list itself and is used again for the second set further down,
    // where it shows the lines added meanwhile. It holds as long as the same table stays the
    // current one.
    const auto& lines = NSServer::getNowDesk()->m_DishList;
    int set = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i]->m_strCaipID() == QLatin1String("802")) set = i;
    ASSERT_GE(set, 0) << "no 双人自选餐";
    EXPECT_EQ(lines[set]->m_fQuantity, 2.0f);
    QStringList members;
    // A set's members stand directly after its own line and carry m_bisExp, so the run ends at the
    // first line without it. Code that sorted the list or put a line in between would break this
    // reading.
    for (int i = set + 1; i < lines.size() && lines[i]->m_bisExp; ++i) {
        members << lines[i]->m_strCaipName + TextUtil::fmtNum(lines[i]->m_fQuantity);
        EXPECT_TRUE(lines[i]->GetPrice().isZero()) << qPrintable(lines[i]->m_strCaipName) << " at price 0";
    }
    // The members are counted for both sets together: 红烧肉 twice in each set gives 4, one 酸辣汤 in
    // each gives 2, and 米饭 ends at 4.
    EXPECT_EQ(members, QStringList({"红烧肉4", "酸辣汤2", "米饭4"}));

    // 家常套餐: its components, 米饭 moved out, a dish added.
    const int home = int(dishIds(menu()->nowCplb()).indexOf(QStringLiteral("804")));
    tap(menu()->findChild<QWidget*>(QStringLiteral("ShowCaipB_%1").arg(home)));
    // Unlike the set before, this one opens a screen with its components. The request gets 15
    // seconds, and c is read after the screen is shown.
    ASSERT_TRUE(waitFor([&] { return components() && root()->isShown(components()); }, 15000))
        << "the set's components did not open";
    UITaoCanViewController* c = components();
    shot(7, QStringLiteral("components"));
    QWidget* rice = nullptr;
    // The label's name ends in its row number, and mid(6) cuts off the six characters of "nameL_".
    // A label nameL_2 thus leads to the button SelCaipB_2. Hidden labels are passed over, so a row
    // that is not on the screen is not taken.
    for (QLabel* l : c->findChildren<QLabel*>())
        if (l->objectName().startsWith(QStringLiteral("nameL_")) && l->text() == QStringLiteral("米饭") && seen(l))
            rice = c->findChild<QWidget*>(QStringLiteral("SelCaipB_") + l->objectName().mid(6));
    ASSERT_TRUE(rice) << "no 米饭 to move out";
    EXPECT_EQ(shownText(rice), QStringLiteral("移出"));
    tap(rice);
    tapText(c, QStringLiteral("加菜"));
    ASSERT_TRUE(waitFor([&] { return root()->bom_selectCaipViewController() && root()->bom_selectCaipViewController()->isVisible(); }))
        << "加菜 opened no menu";
    UISelectCaipViewController* extra = root()->bom_selectCaipViewController();
    openCategory(QStringLiteral("凉菜"), extra);
    // openCategory may fail inside itself and return here as if nothing had happened. The question
    // stops the step before an index is looked up in the wrong category.
    if (HasFatalFailure()) return;
    const int peanuts = int(dishIds(extra->nowCplb()).indexOf(QStringLiteral("403")));
    tap(extra->findChild<QWidget*>(QStringLiteral("SelCaipB_%1").arg(peanuts)));
    // The extra menu may already be gone after the dish was chosen, so 返回 is tapped only while it
    // is still shown. Without the condition the tap would look for a button on a missing screen.
    if (root()->bom_selectCaipViewController() && root()->isShown(root()->bom_selectCaipViewController()))
        tapText(root()->bom_selectCaipViewController(), QStringLiteral("返回"));
    // A top edge of 0 means that the components screen stands in its place. Waiting for that and
    // for the new dish together keeps the next taps from hitting a screen still on its way.
    ASSERT_TRUE(waitFor([&] { return components() && root()->isShown(components()) &&
                                     components()->geometry().top() == 0 && withText(components(), QStringLiteral("老醋花生")); }))
        << "老醋花生 did not join the set";
    EXPECT_FALSE(withText(components(), QStringLiteral("米饭")));
    shot(7, QStringLiteral("components-changed"));
    tapText(components(), QStringLiteral("返回"));
    // 返回 leads from the components to the dish's detail, not to the menu, so the set is not
    // ordered yet. The line appears after 确定点菜 there.
    ASSERT_TRUE(waitFor([&] { return !components() && detail() && root()->isShown(detail()) && detail()->canTouch; }));
    tapText(detail(), QStringLiteral("确定点菜"));
    ASSERT_TRUE(waitFor([&] { return !detail() && menu() && root()->isShown(menu()); })) << "the detail did not close";
    QStringList homeStyle;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i]->m_strCaipID() == QLatin1String("804"))
            for (int j = i + 1; j < lines.size() && lines[j]->m_bisExp; ++j) homeStyle << lines[j]->m_strCaipName;
    // 米饭 has gone and 老醋花生 stands last, after the two dishes the set kept. The order counts,
    // because the server's rows for this set are compared in the same sequence.
    EXPECT_EQ(homeStyle, QStringList({"宫保鸡丁", "干煸四季豆", "老醋花生"}));

    // 其他 > 沽清: the sold-out dishes in the same list, read-only.
    toList();
    tapText(list(), QStringLiteral("其他"));
    answer(QStringLiteral("其他功能"), QStringLiteral("沽清"));
    ASSERT_TRUE(waitFor([&] { return components() && root()->isShown(components()) && components()->geometry().top() == 0; }))
        << "沽清 showed no list";
    c = components();
    EXPECT_TRUE(withText(c, QStringLiteral("香辣蟹")));
    shot(7, QStringLiteral("sold-out"));
    // The rest further down: a finger pushes the list up.
    QWidget* rows = c->findChild<QWidget*>(QStringLiteral("tb_dishs"));
    ASSERT_TRUE(rows);
    // The finger goes from 40 pixels above the lower edge to 40 below the upper one, almost the
    // full height of the list, so rows below the first screen come into view.
    finger::drag(rows, QPoint(rows->width() / 2, rows->height() - 40), QPoint(rows->width() / 2, 40), 12, 15);
    EXPECT_TRUE(waitFor([&] { return withText(c, QStringLiteral("佛跳墙")) != nullptr; })) << "佛跳墙 is not on the list";
    // This list uses the same controller as the set's components, which showed 加菜 and 移出 a moment
    // ago. Their absence here is what makes the sold-out list read-only for the user.
    EXPECT_FALSE(withText(c, QStringLiteral("加菜"))) << "read-only";
    EXPECT_FALSE(withText(c, QStringLiteral("移出"))) << "read-only";
    tapText(c, QStringLiteral("返回"));
    ASSERT_TRUE(waitFor([&] { return !components() && list() && root()->isShown(list()); }));
}

void TourSteps::step08_signatureDishes() {
    goHome();
    tapSkin(QStringLiteral("招牌菜"));
    ASSERT_TRUE(waitFor([&] { return formName() == QLatin1String("Form2"); })) << qPrintable(formName());
    EXPECT_EQ(home()->nowForm()->pagenumsize(), 2);
    const QStringList names = {"红烧肉", "北京烤鸭", "宫保鸡丁", "水煮鱼"};
    // Labels on the form are numbered from 1 and virtualCaipShows from 0, so tile t has the labels
    // caipName(t+1) and caipPrice(t+1).
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(homeLabel(QStringLiteral("caipName%1").arg(t + 1)), names[t]) << t;
        EXPECT_FALSE(homeLabel(QStringLiteral("caipPrice%1").arg(t + 1)).isEmpty()) << t;
        EXPECT_TRUE(home()->nowForm()->virtualCaipShows()[t]->caipImage()->hasImage()) << t;
    }
    shot(8);
    // The red plus: ordered, taken off, the same line back; 水煮鱼 (the
    // tour's 北京烤鸭 is ordered already), then 红烧肉, which the sets of
    // step 7 hold and keep.
    const auto inSets = [] {
        // Only lines with m_bisExp are counted, that is 红烧肉 as a member of a set. The number
        // before and after the plus taps shows that taking off an own line leaves the sets alone.
        int n = 0;
        for (const DishPtr& d : table()->m_DishList)
            n += d->m_strCaipID() == QLatin1String("101") && d->m_bisExp;
        return n;
    };
    const int porkInSets = inSets();
    ASSERT_GT(porkInSets, 0) << "the sets of step 7 hold 红烧肉";
    // Each pair joins a tile's number with its dish id. Every dish gets three taps, an odd number,
    // so both stay ordered at the end; step 11 later ticks and deletes just these two lines.
    for (const auto& [tile, id] : {std::pair{4, "104"}, {1, "101"}}) {
        SCOPED_TRACE(id);
        const QString dish = QString::fromLatin1(id);
        QWidget* plus = onHome(QStringLiteral("caipQuickSel%1").arg(tile));
        tap(plus);
        ASSERT_EQ(ownLines(dish).size(), 1) << "the plus ordered nothing";
        // The line is kept across its removal so that the third tap's line can be compared with
        // it. ownLines is used here because 红烧肉 also exists as a set member, which must not be
        // counted.
        const DishPtr line = ownLines(dish).last();
        tap(plus);
        EXPECT_TRUE(ownLines(dish).isEmpty()) << "the second tap did not take it off";
        tap(plus);
        ASSERT_EQ(ownLines(dish).size(), 1);
        EXPECT_EQ(ownLines(dish).last(), line) << "the third tap brings the same line back";
    }
    EXPECT_EQ(inSets(), porkInSets) << "the sets keep their 红烧肉";
    // 下一页, 主页.
    tapSkin(QStringLiteral("下一页"));
    EXPECT_TRUE(waitFor([&] { return homeLabel(QStringLiteral("caipName1")) == QStringLiteral("临时菜"); }))
        << qPrintable(homeLabel(QStringLiteral("caipName1")));
    shot(8, QStringLiteral("next-page"));
    tapSkin(QStringLiteral("主页"));
    EXPECT_TRUE(waitFor([&] { return formName() == QLatin1String("Form1"); })) << qPrintable(formName());
}

void TourSteps::step09_quickOrderingAndThePicker() {
    tapSkin(QStringLiteral("快捷点菜"));
    ASSERT_TRUE(waitFor([&] { return formName() == QLatin1String("Form6"); })) << qPrintable(formName());
    VirtualButton* pork = skinButton(QStringLiteral("RunF(101)"));
    VirtualButton* order = skinButton(QStringLiteral("CheckList"));
    ASSERT_TRUE(pork && order);
    // 已点菜品 counts the table's dishes as the order list does.
    const auto dishes = [] {
        // GetAllDishPrice is called for the sake of m_iCaipCount, read right after it; the
        // returned price is not used. Without the call the count could be that of an earlier state
        // of the order.
        NSServer::getNowDesk()->GetAllDishPrice();
        return QString::number(NSServer::getNowDesk()->m_iCaipCount);
    };
    EXPECT_EQ(badge(order), dishes());
    // The badge already counts the 红烧肉 in the sets, so the start value is noted and the taps are
    // measured against it. A fixed number would break with any change in the earlier steps.
    const int porkBefore = badge(pork).toInt();
    EXPECT_GT(porkBefore, 0) << "the sets of step 7 hold 红烧肉";
    // The table holds 红烧肉 already, so each tap asks first.
    for (int taps = 1; taps <= 2; ++taps) {
        finger::tapDrawn(home(), pork);
        // The question comes back on the second tap too, so it is answered inside the loop. The
        // badge must then show the start value plus the number of taps so far.
        answer(QStringLiteral("再加一份"), QStringLiteral("+1份"));
        EXPECT_TRUE(waitFor([&] { return badge(pork) == QString::number(porkBefore + taps); })) << qPrintable(badge(pork));
        EXPECT_EQ(badge(order), dishes());
    }
    // 佛跳墙: 暂缺, refused.
    VirtualButton* soup = skinButton(QStringLiteral("RunF(702)"));
    // The button keeps its name and its mark in two separate labels. Both are asserted first, as
    // they are read on the next lines.
    ASSERT_TRUE(soup && soup->ladel() && soup->mark());
    EXPECT_EQ(soup->mark()->text(), QStringLiteral("暂缺"));
    EXPECT_EQ(soup->ladel()->text(), QStringLiteral("佛跳墙")) << "the button keeps its name";
    shot(9);
    const int lines = int(NSServer::getNowDesk()->m_DishList.size());
    finger::tapDrawn(home(), soup);
    answer(QStringLiteral("沽清"), QStringLiteral("确定"));
    EXPECT_EQ(NSServer::getNowDesk()->m_DishList.size(), lines);

    // Home, 凉菜, the picker dragged until 汤羹 rests in its band.
    tapSkin(QStringLiteral("主页"));
    ASSERT_TRUE(waitFor([&] { return formName() == QLatin1String("Form1"); }));
    tapSkin(QStringLiteral("凉菜"));
    ASSERT_TRUE(waitFor([&] { return formName() == QLatin1String("Form4") && root()->cplb2ViewController(); }));
    VynValueSelectorView* picker = root()->cplb2ViewController()->selectorVertical();
    const auto inBand = [&] {
        // Rows are 112 pixels high. The offset plus the band's own position gives the place under
        // the band: 112 means row 1, 336 row 3. A value such as 300 is no multiple of 112, so the
        // picker is between two rows and the result is -1.
        const int top = picker->offset() + picker->selectionRect().y();
        return top % 112 == 0 ? picker->layout().valueOfRow(top / 112) : -1;
    };
    const int soupRow = 3; // 热菜, 凉菜, 主食, 汤羹
    ASSERT_EQ(inBand(), 1) << "the picker stands on 凉菜";
    shot(9, QStringLiteral("picker"));
    for (int tries = 0; tries < 3 && inBand() != soupRow; ++tries) {
        // A picker that is between rows reports -1 and is counted as row 0. From 凉菜 in row 1 the
        // distance to row 3 is two rows, so the finger moves 224 pixels upwards.
        const int rows = soupRow - std::max(inBand(), 0);
        const QPoint from(picker->width() / 2, picker->height() / 2 + 112);
        finger::drag(picker, from, from - QPoint(0, 112 * rows), 12, 25, 300);
        // The result is not checked because the loop does that itself: if the picker stopped
        // elsewhere or has not come to rest, another try follows, three at most, and the check
        // after the loop reports a failure.
        waitFor([&] { return inBand() >= 0; }, 3000);
    }
    EXPECT_EQ(inBand(), soupRow) << "the picker did not stop on 汤羹";
    EXPECT_TRUE(waitFor([&] { return formName() == QLatin1String("Form5"); }))
        << "the 汤羹 form did not open: " << qPrintable(formName());
    shot(9, QStringLiteral("soups"));
}

void TourSteps::step10_search() {
    tapSkin(QStringLiteral("主页"));
    ASSERT_TRUE(waitFor([&] { return formName() == QLatin1String("Form1"); }));
    tapSkin(QStringLiteral("搜索"));
    UISearchViewController* search = nullptr;
    ASSERT_TRUE(waitFor([&] { return (search = root()->searchViewController()) && search->isVisible(); })) << "no search";
    TextField* field = search->caipSearchBar()->field();
    tap(field);
    finger::type(field, QStringLiteral("hs"));
    const auto names = [&] {
        QStringList out;
        if (search->nowCplb())
            for (const CaipPtr& c : search->nowCplb()->caips) out << c->m_strName;
        return out;
    };
    // The letters are the first letters of the pinyin syllables and may match inside a name: 红烧肉
    // is hsr, 活石斑鱼 hsby, 老醋花生 lchs and 西红柿蛋汤 xhsdt, each holding hs.
    EXPECT_TRUE(waitFor([&] { return names() == QStringList({"红烧肉", "活石斑鱼", "老醋花生", "西红柿蛋汤"}); }))
        << qPrintable(names().join(","));
    shot(10, QStringLiteral("hs"));
    const auto rowOfDish = [&](const QString& name) { return int(names().indexOf(name)); };
    const auto count = [&](int r) {
        auto* l = search->findChild<QLabel*>(QStringLiteral("shul_l_%1").arg(r));
        return l ? l->text() : QString();
    };
    const int pork = rowOfDish(QStringLiteral("红烧肉"));
    ASSERT_GE(pork, 0);
    // The sum takes unsent lines of dish 101, set members included, as the row's counter does.
    // After the steps before, that is 4 in the sets, 1 from the signature page and 2 from quick
    // ordering, so 7, and two taps here make 9.
    const float before = [] {
        float q = 0;
        for (const DishPtr& d : NSServer::getNowDesk()->m_DishList)
            if (d->m_strCaipID() == QLatin1String("101") && d->m_iState == NSDishClass::kStateNew) q += d->m_fQuantity;
        return q;
    }();
    tap(search->findChild<QWidget*>(QStringLiteral("SelCaipB_%1").arg(pork)));
    tap(search->findChild<QWidget*>(QStringLiteral("SelCaipB_%1").arg(pork)));
    EXPECT_GT(before, 0.0f) << "the table holds unsent 红烧肉 of the earlier steps";
    EXPECT_EQ(count(pork), TextUtil::fmtNum(before + 2)) << "the row counts the table's unsent 红烧肉";
    shot(10, QStringLiteral("ordered"));
    // 香辣蟹: red, 已沽清, refused.
    tap(field);
    finger::type(field, QStringLiteral("xlx"));
    ASSERT_TRUE(waitFor([&] { return names() == QStringList({"香辣蟹"}); })) << qPrintable(names().join(","));
    // The list has one result, so the dish is in row 0. The button's text and the name's colour
    // are checked apart, as the program could set one without the other.
    auto* crab = search->findChild<QAbstractButton*>(QStringLiteral("SelCaipB_0"));
    auto* crabName = search->findChild<QLabel*>(QStringLiteral("nameL_0"));
    ASSERT_TRUE(crab && crabName);
    EXPECT_EQ(crab->text(), QStringLiteral("已沽清"));
    EXPECT_EQ(crabName->palette().color(QPalette::WindowText), QColor(Qt::red));
    shot(10, QStringLiteral("sold-out"));
    const int lines = int(NSServer::getNowDesk()->m_DishList.size());
    tap(crab);
    answer(QStringLiteral("已沽清"), QStringLiteral("确定"));
    EXPECT_EQ(NSServer::getNowDesk()->m_DishList.size(), lines) << "香辣蟹 was ordered";
    // A tap outside the list closes the search.
    QWidget* card = search->findChild<QWidget*>(QStringLiteral("searchCard"));
    ASSERT_TRUE(card);
    const QRect c = card->geometry();
    // The point lies 40 pixels below the card but no lower than 10 above the edge of the screen.
    // If the card reached almost to the bottom, the plain sum would fall outside the window.
    finger::tapAt(search, QPoint(c.center().x(), std::min(search->height() - 10, c.bottom() + 40)));
    EXPECT_TRUE(waitFor([&] { return !root()->searchViewController(); })) << "the search stayed";
}

void TourSteps::step11_sendTheOrder() {
    goHome();
    tapSkin(QStringLiteral("已点菜品"));
    ASSERT_TRUE(waitFor([&] { return list() && root()->isShown(list()); })) << "已点菜品 did not open";
    UIDishLViewController* l = list();
    // The total on the screen is compared with the one computed from the table's lines, so the
    // label must have been refreshed for the order as it is now.
    EXPECT_EQ(l->lb_money->text(), table()->GetAllDishPrice().text());
    shot(11, QStringLiteral("order"));

    // The icon: 地三鲜 held, then urgent.
    const int greens = rowOf(QStringLiteral("地三鲜"));
    tapRow(greens, QStringLiteral("typeButton"));
    // Each tap on the icon moves the line to its next serving type, here first 1 and then 4. The
    // step reads the value from the table's line, since the icon alone would not show what will be
    // sent.
    EXPECT_EQ(table()->m_DishList[greens]->m_iType, 1) << "held";
    tapRow(greens, QStringLiteral("typeButton"));
    EXPECT_EQ(table()->m_DishList[greens]->m_iType, 4) << "urgent";

    // 全单口味: a taste and 多加葱 for every new line.
    tapText(l, QStringLiteral("全单口味"));
    pick(QStringLiteral("不要香菜"));
    UISelectViewController* tastes = shown<UISelectViewController>();
    ASSERT_TRUE(tastes && tastes->m_btWrite()) << "the list takes no typed words";
    finger::tapDrawn(tastes, tastes->m_btWrite());
    // The field for typed words comes into being after the tap on the drawn button, so it is
    // waited for. Return then hands the words to the list, before OK closes it.
    ASSERT_TRUE(waitFor([&] { return tastes->m_writer() != nullptr; }));
    finger::type(tastes->m_writer(), QStringLiteral("多加葱"));
    QTest::keyClick(tastes->m_writer(), Qt::Key_Return);
    settle();
    shot(11, QStringLiteral("tastes-for-all"));
    okList();
    ASSERT_TRUE(waitFor([&] { return !shown<UISelectViewController>(); }));
    for (int r = 0; r < table()->m_DishList.size(); ++r) {
        const DishPtr& d = table()->m_DishList[r];
        // Lines already sent cannot take the new taste, and set members are left out of this
        // check. The members' tastes are compared later in the server's rows.
        if (d->m_iState != NSDishClass::kStateNew || d->m_bisExp) continue;
        const QString words = d->GetKouwString();
        EXPECT_TRUE(words.contains(QStringLiteral("不要香菜")) && words.contains(QStringLiteral("多加葱")))
            << qPrintable(d->m_strCaipName) << ": " << qPrintable(words);
    }

    // Two new lines ticked and deleted: 水煮鱼 and the extra 红烧肉.
    const int fish = rowOf(QStringLiteral("水煮鱼"));
    // 红烧肉 is looked up by id and without m_bisExp, because its name also stands on a set member's
    // line. Ticking that line instead would test the deletion of something else.
    int pork = -1;
    for (int r = 0; r < table()->m_DishList.size(); ++r)
        if (table()->m_DishList[r]->m_strCaipID() == QLatin1String("101") && !table()->m_DishList[r]->m_bisExp) pork = r;
    ASSERT_GE(fish, 0);
    ASSERT_GE(pork, 0);
    tapRow(fish, QStringLiteral("chooseButton"));
    tapRow(pork, QStringLiteral("chooseButton"));

    EXPECT_TRUE(rowControl(fish, QStringLiteral("tick")) && rowControl(pork, QStringLiteral("tick")));
    shot(11, QStringLiteral("ticked"));
    tapText(l, QStringLiteral("删除"));
    answer(QStringLiteral("删除"), QStringLiteral("确定"));
    // The server knows nothing of these lines yet, so they simply leave the table. Both must be
    // gone before the number of lines to send is counted.
    EXPECT_TRUE(waitFor([&] { return ownLines(QStringLiteral("104")).isEmpty() && ownLines(QStringLiteral("101")).isEmpty(); }))
        << "the ticked lines are still there";

    // 送单: the price question of the unpriced fish, a free table, its opening, the move.
    const int sending = int(table()->m_DishList.size());
    tap(l->bt_send);
    // The question is raised by 活石斑鱼, which was ordered through the quick panel without a price.
    // It comes before the table is chosen, so it has to be answered before the list can open.
    answer(QStringLiteral("时价"), QStringLiteral("确定"));
    UISelectViewController* tables = nullptr;
    ASSERT_TRUE(waitFor([&] { return (tables = shown<UISelectViewController>()) != nullptr; })) << "no table list";
    EXPECT_FALSE(root()->loginViewController()) << "waiter mode asks no login";
    shot(11, QStringLiteral("tables"));
    pick(QStringLiteral("A01"));
    okList();
    ASSERT_TRUE(waitFor([&] { return box() != nullptr; })) << "no opening panel";
    shot(11, QStringLiteral("open-table"));
    tapBox(QStringLiteral("确定"));
    // The order was put together without a table, and the alert asks whether it should move to
    // A01. 是 starts the sending as well, with no second tap on 送单.
    answer(QStringLiteral("A01"), QStringLiteral("是"));
    // The send goes on by itself.
    ASSERT_TRUE(waitFor([&] {
        // The table's id, a filled list and the state of each line are checked together. An empty
        // list would otherwise pass at once, since the loop over the lines would find nothing
        // wrong.
        if (table()->m_strDeskID != QLatin1String("A01") || table()->m_DishList.isEmpty()) return false;
        for (const DishPtr& d : table()->m_DishList)
            if (d->m_iState == NSDishClass::kStateNew || d->m_iState == NSDishClass::kStateSending) return false;
        return true;
    }, 30000)) << "the lines were not sent: " << qPrintable(alertMessages().join(" | "));
    // The list must be as long as before the send. Here that is 12: 北京烤鸭, 地三鲜, 活石斑鱼 and 长寿面, then
    // the two sets with three members each.
    EXPECT_EQ(table()->m_DishList.size(), sending);
    for (int r = 0; r < table()->m_DishList.size(); ++r) {
        const auto texts = row(r);
        // A held line waits for the kitchen to be told.
        const bool held = table()->m_DishList[r]->m_iType == 1;
        EXPECT_EQ(texts.value("state"), held ? QStringLiteral("叫起") : QStringLiteral("等叫"))
            << qPrintable(texts.value("name"));
        // Set members show the state but are not checked for a waiter and a time; their own lines
        // on the server do carry the waiter, as the final comparison shows.
        if (table()->m_DishList[r]->m_bisExp) continue;
        EXPECT_EQ(texts.value("waiter"), QStringLiteral("张敏")) << qPrintable(texts.value("name"));
        EXPECT_FALSE(texts.value("time").isEmpty()) << qPrintable(texts.value("name"));
    }
    shot(11, QStringLiteral("sent"));
    // Stored once.
    const QString bill = serverdb::value(server.dbPath(), "SELECT bill_id FROM desk WHERE id = 'A01'");
    // The server's rows for the bill must equal the number sent. A request repeated after a slow
    // answer would show up here as extra rows, though the terminal's list looked right.
    EXPECT_EQ(serverdb::value(server.dbPath(), "SELECT count(*) FROM line WHERE bill_id = ?", {bill}).toInt(), sending);
}

// It starts on the order list of A01 as step 11 left it, with the lines sent. Returning, giving
// and hastening concern sent lines; unsent ones were deleted by ticks in the step before.
void TourSteps::step12_returnsGiftsAndHastening() {
    UIDishLViewController* l = list();
    ASSERT_TRUE(l && root()->isShown(l));
    // A return of one 长寿面 (the typed-in dish) for 客人取消.
    int noodles = rowOf(QStringLiteral("长寿面"));
    ASSERT_GE(noodles, 0);
    tapRow(noodles, QStringLiteral("deleteButton"));
    pick(QStringLiteral("客人取消"));
    shot(12, QStringLiteral("return-reason"));
    okList();
    UINumViewController* keypad = nullptr;
    ASSERT_TRUE(waitFor([&] { return (keypad = shown<UINumViewController>()) != nullptr; })) << "no quantity keypad";
    EXPECT_TRUE(keypad->s_title().contains(QStringLiteral("长寿面"))) << qPrintable(keypad->s_title());
    typeOnKeypad(QStringLiteral("1K"));
    ASSERT_TRUE(waitFor([&] { return !shown<UINumViewController>(); }));
    // The row is looked up again after the return, as the list may have been read back from the
    // server. Three portions less one leaves 2份, awaited because the answer takes a moment.
    noodles = rowOf(QStringLiteral("长寿面"));
    ASSERT_GE(noodles, 0);
    EXPECT_TRUE(waitFor([&] { return row(noodles).value("quantity") == QStringLiteral("2份"); }))
        << qPrintable(row(noodles).value("quantity"));

    // 地三鲜 and 长寿面 given: the gift icon, out of the total.
    const int greens = rowOf(QStringLiteral("地三鲜"));
    const Money total = table()->GetAllDishPrice();
    // Both amounts are taken before the gift. Afterwards the lines no longer count in the total,
    // so the expected value, the old total less these two, could not be worked out from them.
    const Money given = table()->m_DishList[greens]->GetPrice() + table()->m_DishList[noodles]->GetPrice();
    tapRow(greens, QStringLiteral("chooseButton"));
    tapRow(noodles, QStringLiteral("chooseButton"));
    tapText(l, QStringLiteral("赠送"));
    pick(QStringLiteral("老顾客赠送"));
    shot(12, QStringLiteral("gift-reason"));
    okList();
    answer(QStringLiteral("赠送成功"), QStringLiteral("确定"));
    for (const QString& name : {QStringLiteral("地三鲜"), QStringLiteral("长寿面")}) {
        QWidget* icon = rowControl(rowOf(name), QStringLiteral("type"));
        EXPECT_TRUE(icon && icon->property("imageName").toString() == QStringLiteral("2-75.png")) << qPrintable(name);
    }
    EXPECT_EQ(table()->GetAllDishPrice(), total - given);
    EXPECT_EQ(l->lb_money->text(), table()->GetAllDishPrice().text());
    // The text is kept as the screen shows it, after the return and the gifts. Hastening the fish
    // below changes no amount, so it is still valid at the end of the tour.
    m_listTotalA01 = l->lb_money->text();
    shot(12, QStringLiteral("given"));

    // 催菜 on 活石斑鱼.
    tapRow(rowOf(QStringLiteral("活石斑鱼")), QStringLiteral("hastenButton"));
    pick(QStringLiteral("催菜"));
    okList();
    answer(QStringLiteral("已通知厨房"), QStringLiteral("确定"));
}

void TourSteps::step13_openATableAndPrint() {
    UIDishLViewController* l = list();
    ASSERT_TRUE(l && root()->isShown(l));
    tap(l->bt_desk);
    pick(QStringLiteral("A04"));
    okList();
    // The opening panel: 4 guests, 靠窗, the waiter 李强 from the staff list.
    ASSERT_TRUE(waitFor([&] { return box() && l->openPanelField(1); })) << "no opening panel";
    TextField* guests = l->openPanelField(1);
    tap(guests);
    QTest::keyClick(guests, Qt::Key_A, Qt::ControlModifier);
    finger::type(guests, QStringLiteral("4"));
    TextField* remark = l->openPanelField(2);
    tap(remark);
    finger::type(remark, QStringLiteral("靠窗"));
    tapBox(QStringLiteral("选择服务员"));
    pick(QStringLiteral("李强"));
    okList();
    // Choosing a waiter puts the panel away for the time of the list, so its return is awaited
    // before the fields are read. Guests and remark were typed before and must have survived this.
    ASSERT_TRUE(waitFor([&] { return box() && l->openPanelField(0) && l->openPanelField(0)->isVisible(); }))
        << "the panel did not come back";
    // Field 0 is the waiter, 1 the guests and 2 the remark. 李强 was picked by name, but the field
    // holds his number 1002, the value the server stores with the bill.
    EXPECT_EQ(l->openPanelField(0)->text(), QStringLiteral("1002"));
    EXPECT_EQ(l->openPanelField(1)->text(), QStringLiteral("4"));
    EXPECT_EQ(l->openPanelField(2)->text(), QStringLiteral("靠窗"));
    shot(13, QStringLiteral("open-panel"));
    tapBox(QStringLiteral("确定"));
    ASSERT_TRUE(waitFor([&] { return !box() && table()->m_strDeskID == QLatin1String("A04"); })) << "A04 was not opened";
    EXPECT_EQ(table()->m_iClientNum, 4);
    // The three columns are joined with bars into one value, so a single comparison covers them.
    // The way leads from the desk to the bill open on it; a desk without a bill would give no row.
    EXPECT_EQ(serverdb::value(server.dbPath(),
                              "SELECT b.guests || '|' || b.waiter_id || '|' || b.remark FROM desk d JOIN bill b ON b.id = d.bill_id "
                              "WHERE d.id = 'A04'"),
              QStringLiteral("4|1002|靠窗"))
        << "the table is open for 李强";

    // 其他 > 打印: the discount template and the preview, then the guest bill.
    const auto prints = [&] { return serverdb::rows(server.dbPath(), "SELECT desk_id || '|' || kind FROM print_job ORDER BY id"); };
    const QStringList before = prints();
    tapText(l, QStringLiteral("其他"));
    answer(QStringLiteral("其他功能"), QStringLiteral("打印账单"));
    // A04 has no lines: its statement goes at once, without the panel, and the answer is shown.
    EXPECT_TRUE(waitFor([&] { return prints().size() > before.size(); }, 10000)) << "nothing printed";
    // Jobs are listed by id, so the first new one stands at the position equal to the old length.
    // With no job before, that is index 0.
    EXPECT_EQ(prints().value(before.size()), QStringLiteral("A04|statement"));
    EXPECT_FALSE(box()) << "no print panel for a table without lines";
    // The answer appears as a toast and not as an alert, and comes after the job is stored. It is
    // polled by its exact text, because another toast might be showing at first.
    EXPECT_TRUE(waitFor([&] {
        auto* m = root()->toast().messageViewController();
        return m && m->message() == QStringLiteral("对账单已送打印。");
    })) << "the print's answer is not shown";
    shot(13, QStringLiteral("printed"));
}

void TourSteps::step14_soldOutAndAReservation() {
    UIDishLViewController* l = list();
    ASSERT_TRUE(l && root()->isShown(l));
    // 沽清: the dishes the restaurant has run out of.
    tapText(l, QStringLiteral("其他"));
    answer(QStringLiteral("其他功能"), QStringLiteral("沽清"));
    ASSERT_TRUE(waitFor([&] { return components() && root()->isShown(components()) && components()->geometry().top() == 0; }))
        << "沽清 showed no list";
    EXPECT_TRUE(withText(components(), QStringLiteral("香辣蟹")));
    tapText(components(), QStringLiteral("返回"));
    ASSERT_TRUE(waitFor([&] { return !components() && root()->isShown(l); }));

    // 预订: the search lists every booked reservation by dining time.
    tapText(l, QStringLiteral("其他"));
    answer(QStringLiteral("其他功能"), QStringLiteral("预订"));
    UIYuDingChooseViewController* search = nullptr;
    ASSERT_TRUE(waitFor([&] { return (search = root()->yuDingChooseViewController()) && search->isVisible(); }))
        << "no reservation search";
    tapText(search, QStringLiteral("查询"));
    TableView* found = search->findChild<TableView*>(QStringLiteral("tb_yuding"));
    ASSERT_TRUE(found);
    const auto listed = [&] {
        QStringList ids;
        // Labels beginning with Y are taken as reservation numbers, in the order of the rows. Rows
        // for which the table has no cell are passed over, so the result is what the list holds as
        // cells at that moment.
        for (int r = 0; r < found->numberOfRows(0); ++r)
            if (TableViewCell* cell = found->cellForRow(IndexPath{0, r}))
                for (QLabel* v : cell->findChildren<QLabel*>())
                    if (v->text().startsWith(QLatin1Char('Y'))) ids << v->text();
        return ids;
    };
    // The expected order is by dining time and not by number, so Y0003 stands before Y0002. A list
    // sorted by id would fail here.
    EXPECT_TRUE(waitFor([&] { return listed() == QStringList({"Y0001", "Y0003", "Y0002"}); })) << qPrintable(listed().join(","));
    shot(14, QStringLiteral("reservations"));
    for (int r = 0; r < found->numberOfRows(0); ++r)
        if (TableViewCell* cell = found->cellForRow(IndexPath{0, r}); cell && withText(cell, QStringLiteral("Y0003"))) {
            // A cell is chosen by the number it shows and not by its row, so the choice of Y0003
            // does not rest on the sorting checked above.
            tap(cell);
            break;
        }
    tapText(search, QStringLiteral("选择桌台"));
    pick(QStringLiteral("A02"));
    okList();
    ASSERT_TRUE(waitFor([&] { return !shown<UISelectViewController>(); }));
    tapText(search, QStringLiteral("导入"));
    UIYuDingViewController* view = nullptr;
    ASSERT_TRUE(waitFor([&] { return (view = shown<UIYuDingViewController>()) != nullptr; }))
        << "no reservation view: " << qPrintable(alertMessages().join(" | "));
    EXPECT_TRUE(withText(view, QStringLiteral("活石斑鱼")));
    EXPECT_TRUE(withText(view, QStringLiteral("清炒时蔬")));
    shot(14, QStringLiteral("reservation"));
    tapText(view, QStringLiteral("完成"));
    // Four things must hold before the table is read: both reservation views are gone, the order
    // list is in front, and the current table is A02. The lines might otherwise be those of A04.
    ASSERT_TRUE(waitFor([&] { return !shown<UIYuDingViewController>() && !root()->yuDingChooseViewController() && list() && root()->isShown(list()) &&
                                     table()->m_strDeskID == QLatin1String("A02"); }))
        << "A02 was not opened: " << qPrintable(alertMessages().join(" | "));
    EXPECT_EQ(table()->m_iClientNum, 4);
    QStringList waiting;
    for (const DishPtr& d : table()->m_DishList)
        if (d->m_iState == NSDishClass::kStateNew) waiting << d->m_strCaipName;
    // The reserved dishes arrive as new lines and are not sent by the tour. The final check counts
    // the server's lines and relies on that: sending them here would make two too many.
    EXPECT_EQ(waiting, QStringList({"活石斑鱼", "清炒时蔬"}));
    shot(14, QStringLiteral("imported"));
}

void TourSteps::step15_guestModeOfflineTable() {
    UIDishLViewController* l = list();
    ASSERT_TRUE(l && root()->isShown(l));
    // 其他 > 离线桌台 > 离线点菜: a new offline table.
    tapText(l, QStringLiteral("其他"));
    answer(QStringLiteral("其他功能"), QStringLiteral("离线桌台"));
    pick(QStringLiteral("离线点菜"));
    shot(15, QStringLiteral("offline-tables"));
    okList();
    // An offline table is recognised by its empty desk id and its empty list. Waiting for both
    // makes sure that A02 with its two waiting dishes is no longer the current table.
    ASSERT_TRUE(waitFor([&] { return !shown<UISelectViewController>() && table()->m_strDeskID.isEmpty() &&
                                     table()->m_DishList.isEmpty(); }))
        << "no new offline table";
    // The pointer is kept to watch this very table while the menu is in front, where the two
    // dishes must land on it and not on another table.
    const DeskPtr offline = table();
    // Two dishes from the menu, then back.
    toMenu();
    openCategory(QStringLiteral("凉菜"));
    pickOnMenu(QStringLiteral("拍黄瓜"));
    pickOnMenu(QStringLiteral("口水鸡"));
    ASSERT_TRUE(waitFor([&] { return offline->m_DishList.size() == 2; })) << offline->m_DishList.size();
    toList();
    l = list();
    // Guest mode, then 送单: a waiter logs in, the table list opens.
    tap(l->bt_fwykr);
    // Leaving waiter mode before the send is the point of the step: the same button that asked for
    // no login in step 11 must now ask for one.
    answer(QStringLiteral("已退出服务员模式"), QStringLiteral("确定"));
    EXPECT_FALSE(NSServer::isWaiterUser());
    EXPECT_FALSE(withText(l, QStringLiteral("其他"))) << "guest mode shows no 其他";
    tap(l->bt_send);
    shot(15, QStringLiteral("login"));
    logInOnPanel(QStringLiteral("1001"), QStringLiteral("1234"));
    UISelectViewController* tables = nullptr;
    ASSERT_TRUE(waitFor([&] { return (tables = shown<UISelectViewController>()) != nullptr; }))
        << "no table list after the login: " << qPrintable(alertMessages().join(" | "));
    // The login goes on directly to the table list. A03 is free, so the opening panel follows, and
    // then the question whether the offline dishes should be moved there.
    pick(QStringLiteral("A03"));
    okList();
    ASSERT_TRUE(waitFor([&] { return box() != nullptr; })) << "no opening panel";
    tapBox(QStringLiteral("确定"));
    answer(QStringLiteral("是否把离线点的菜转到"), QStringLiteral("是"));
    // At once, without another question.
    ASSERT_TRUE(waitFor([&] {
        // State 1 on both lines means that they were sent; the rows then show 等叫. The count
        // belongs to the condition, as the table might for a moment be A03 with no dishes yet.
        if (table()->m_strDeskID != QLatin1String("A03") || table()->m_DishList.size() != 2) return false;
        for (const DishPtr& d : table()->m_DishList)
            if (d->m_iState != 1) return false;
        return true;
    }, 30000)) << "the offline lines were not sent: " << qPrintable(alertMessages().join(" | "));
    EXPECT_TRUE(AlertView::openAlerts().isEmpty()) << qPrintable(alertMessages().join(" | "));
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(row(r).value("state"), QStringLiteral("等叫"));
        EXPECT_EQ(row(r).value("waiter"), QStringLiteral("张敏"));
        EXPECT_FALSE(row(r).value("time").isEmpty());
    }
    shot(15, QStringLiteral("sent"));
    // 送单 again only reads the table back.
    const QString bill = serverdb::value(server.dbPath(), "SELECT bill_id FROM desk WHERE id = 'A03'");
    // The count is asked anew at each call, before and after the second 送单. Both must give 2; a
    // repeated send of lines already stored would give 4.
    const auto stored = [&] { return serverdb::value(server.dbPath(), "SELECT count(*) FROM line WHERE bill_id = ?", {bill}).toInt(); };
    EXPECT_EQ(stored(), 2);
    tap(l->bt_send);
    EXPECT_FALSE(root()->loginViewController());
    EXPECT_TRUE(AlertView::openAlerts().isEmpty()) << qPrintable(alertMessages().join(" | "));
    EXPECT_EQ(stored(), 2);
    EXPECT_EQ(table()->m_DishList.size(), 2);
}

void TourSteps::step16_reports() {
    UIDishLViewController* l = list();
    ASSERT_TRUE(l && root()->isShown(l));
    // Step 15 left waiter mode, which hides 其他: waiter mode first.
    EXPECT_FALSE(withText(l, QStringLiteral("其他")));
    // The guest mode left by step 15 is ended with a login. The reports are reached through 其他,
    // which is visible to waiters alone, so the step cannot begin without this.
    tap(l->bt_fwykr);
    logInOnPanel(QStringLiteral("1001"), QStringLiteral("1234"));
    answer(QStringLiteral("已进入服务员模式"), QStringLiteral("确定"));
    ASSERT_TRUE(waitFor([&] { return withText(l, QStringLiteral("其他")) != nullptr; })) << "其他 is not back";
    tapText(l, QStringLiteral("其他"));
    answer(QStringLiteral("其他功能"), QStringLiteral("报表查询"));
    UIWebSearchViewController* reports = nullptr;
    ASSERT_TRUE(waitFor([&] { return (reports = root()->webSearchViewController()) && root()->isShown(reports); }))
        << "no report screen";
    const auto query = [&](const QString& report, const QString& from, const QString& to) {
        tapText(reports, report);
        // Both fields are emptied first, because they keep the dates of the query before. Typing
        // on top would join two dates, and a query meant to have no dates would still send the old
        // ones.
        for (TextField* f : {reports->tf_title1(), reports->tf_title2()}) {
            tap(f);
            QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(f, Qt::Key_Delete);
        }
        if (!from.isEmpty()) {
            tap(reports->tf_title1());
            finger::type(reports->tf_title1(), from);
        }
        if (!to.isEmpty()) {
            tap(reports->tf_title2());
            finger::type(reports->tf_title2(), to);
        }
        tap(reports->bt_search());
    };
    // The page is read as plain text at each poll, so the waits see a report that arrives later.
    // The checks look for names in it and do not depend on its layout.
    const auto page = [&] { return reports->wv_bbiao()->toPlainText(); };
    // 营业汇总 of December: the tour's bills are there.
    query(QStringLiteral("营业汇总"), QStringLiteral("2026-12-01"), QStringLiteral("2026-12-31"));
    EXPECT_TRUE(waitFor([&] { return page().contains(QStringLiteral("营业汇总")); })) << qPrintable(page());
    EXPECT_TRUE(AlertView::openAlerts().isEmpty()) << qPrintable(alertMessages().join(" | "));
    shot(16, QStringLiteral("sales"));
    // 在台账单 with empty inputs: the tables open now.
    query(QStringLiteral("在台账单"), QString(), QString());
    // Four tables were opened by the tour, A01 to A04, and each must be listed, A04 without dishes
    // included. A02 is there through the reservation.
    EXPECT_TRUE(waitFor([&] {
        const QString p = page();
        return p.contains(QStringLiteral("A01")) && p.contains(QStringLiteral("A02")) && p.contains(QStringLiteral("A03")) &&
               p.contains(QStringLiteral("A04"));
    })) << qPrintable(page());
    shot(16, QStringLiteral("open-tables"));
    // A date the server does not read: its reason.
    query(QStringLiteral("营业汇总"), QStringLiteral("2026/12/01"), QStringLiteral("2026-12-31"));
    // The slashes are refused by the server and not by the input field, so the alert shows its
    // answer. The same refusal is in the server's log, where the final check expects it and no
    // other.
    ASSERT_TRUE(waitFor([] { return lastAlert() != nullptr; })) << "the bad date was not refused";
    EXPECT_FALSE(lastAlert()->message().isEmpty());
    shot(16, QStringLiteral("bad-date"));
    finger::tap(lastAlert()->buttonAtIndex(0));
    tap(reports->bt_back());
    ASSERT_TRUE(waitFor([&] { return !root()->webSearchViewController() || !root()->isShown(root()->webSearchViewController()); }));
}

void TourSteps::step17_settings() {
    goHome();
    // goHome returns to the home screen, which may still stand on the form last used. The button
    // 设置 is sought on the form shown, so the step goes to Form1 first.
    if (formName() != QLatin1String("Form1")) tapSkin(QStringLiteral("主页"));
    // The demo configuration opens the settings at once.
    tapSkin(QStringLiteral("设置"));
    ASSERT_TRUE(waitFor([&] { return onSettings(); })) << "设置 did not open the settings";
    EXPECT_FALSE(root()->loginViewController());
    shot(17);
    tapText(settings(), QStringLiteral("返回"));
    ASSERT_TRUE(waitFor([&] { return !onSettings() && onHomeScreen(); }));
    // So do two taps in the top-left corner and two in the bottom-right one, at any pace.
    finger::tapAt(home(), QPoint(20, 20));
    // The pauses differ on purpose, 700, 900 and 600 milliseconds, so the gesture is shown not to
    // need a steady or quick rhythm. What counts is two taps in one corner and then two in the
    // opposite one.
    QTest::qWait(700);
    finger::tapAt(home(), QPoint(30, 25));
    QTest::qWait(900);
    finger::tapAt(home(), QPoint(1010, 738));
    QTest::qWait(600);
    finger::tapAt(home(), QPoint(1000, 735));
    // The points lie within about 30 pixels of the corners of the 1024 x 748 screen. In another
    // orientation the last two would not be in the corner, so this part belongs to landscape.
    ASSERT_TRUE(waitFor([&] { return onSettings(); })) << "the corner taps did not open the settings";
    UISetViewController* set = settings();

    // 数据同步 fetches the restaurant's data again.
    tapText(set, QStringLiteral("数据同步"));
    answer(QStringLiteral("数据已同步"), QStringLiteral("确定"));
    // The data came with today's sold-out dishes.
    expectSeen(NSServer::getCaipDB()->IsCaipSellOut(QStringLiteral("205")),
               QStringLiteral("after 数据同步 the terminal no longer knows 香辣蟹 is sold out"));
    // 午市菜单 in 当前菜谱: the menu changes at once.
    ASSERT_TRUE(waitFor([&] { return set->sc_caipuid() && seen(set->sc_caipuid()); }));
    const int lunch = int(set->sc_caipuid()->titles().indexOf(QStringLiteral("午市菜单")));
    ASSERT_GE(lunch, 0) << qPrintable(set->sc_caipuid()->titles().join(","));
    // The segment is found by its title and not by a fixed position. No later step chooses another
    // menu, so the screens visited again are those of the lunch menu, which has its own
    // categories.
    tapSegment(set->sc_caipuid(), lunch);
    EXPECT_EQ(NSServer::getCaipDB()->selectCaipuID, QStringLiteral("2"));
    EXPECT_EQ(NSServer::getCaipDB()->m_CaipArray.size(), 26) << "the lunch menu's dishes";
    EXPECT_FALSE(NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("104"))) << "活石斑鱼 is not on the lunch menu";
    // English switches the language.
    SegmentedControl* language = set->sc_language();
    ASSERT_TRUE(language);
    expectSeen(language->selectedIndex() == 0,
                 QStringLiteral("the language control shows 简体中文 chosen (it shows %1)")
                     .arg(language->selectedIndex() < 0 ? QStringLiteral("neither") : language->titleAt(language->selectedIndex())));
    tapSegment(language, 1);
    EXPECT_TRUE(english());
    shot(17, QStringLiteral("switched"));
    tap(set->backButton());
    ASSERT_TRUE(waitFor([&] { return !onSettings() && onHomeScreen(); }));
    // The settings built again speak English.
    tapSkin(QStringLiteral("Set"));
    ASSERT_TRUE(waitFor([&] { return onSettings(); }));
    // The caption is checked on settings opened after the switch. The first screen was built in
    // Chinese, so its own texts would not show whether a new screen takes the new language.
    expectSeen(withText(settings(), QStringLiteral("Sync data")) != nullptr,
                 QStringLiteral("the settings show English after the switch"));
    look(17, QString(), settings());
    tap(settings()->backButton());
    ASSERT_TRUE(waitFor([&] { return !onSettings() && onHomeScreen(); }));
}

void TourSteps::step18_theRestaurantsMovie() {
    VirtualButton* movie = nullptr;
    // The function's beginning identifies the button, because its caption depends on the language.
    // The caption is then checked by itself, as the sign that the skin followed the switch to
    // English.
    for (const auto& b : home()->nowForm()->virtualButtons())
        if (b->func().startsWith(QLatin1String("Movie("))) movie = b.get();
    ASSERT_TRUE(movie);
    ASSERT_TRUE(english()) << "step 17 switched to English";
    EXPECT_EQ(movie->ladeltext(), QStringLiteral("Video"));
    finger::tapDrawn(home(), movie);
    ASSERT_TRUE(waitFor([&] { return home()->moviePlayer() && home()->moviePlayer()->view(); })) << "no movie";
    QWidget* frame = home()->moviePlayer()->view();
    // The frame is mapped to the root's coordinates, since its own position is relative to its
    // parent. The 480 pixels are centred on a width of 1024: (1024 - 480) / 2 = 272.
    EXPECT_EQ(QRect(frame->mapTo(root(), QPoint()), frame->size()), QRect(272, 150, 480, 360)) << "in its frame";
    EXPECT_TRUE(waitFor([&] { return !home()->moviePlayer() || !home()->moviePlayer()->isLoading(); }, 30000));
    shot(18);
    ASSERT_TRUE(home()->moviePlayer()) << "the movie ended before the double tap";
    // The point is the middle of that frame: 272 + 240 = 512 and 150 + 180 = 330. The movie must
    // still be running at this moment, which the line above asserts; otherwise its end would prove
    // nothing.
    finger::doubleTapAt(home(), QPoint(512, 330));
    EXPECT_TRUE(waitFor([&] { return !home()->moviePlayer(); })) << "the double tap did not stop the movie";
    EXPECT_TRUE(waitFor([&] { return home()->canTouch(); }));
}

void TourSteps::step19_portrait() {
    // The language is still English from step 17, so this pass shows English in portrait. The
    // order of the steps matters: in Chinese the same pass would repeat a later one.
    turn(false);
    EXPECT_EQ(home()->geometry(), QRect(0, 0, 768, 1004));
    revisitScreens();
}

// Every screen the tour showed, opened again from the home screen and left
// without changing an order: in the language and orientation of the moment.
void TourSteps::revisitScreens() {
    goHome();
    // From here on buttons are found by their functions, such as Open(Form1), Run or Set. Captions
    // change with the language, and this method runs in both.
    if (formName() != QLatin1String("Form1")) tapSkin(QStringLiteral("Open(Form1)"));
    ASSERT_TRUE(waitFor([&] { return formName() == QLatin1String("Form1"); }));
    look(2);
    // The menu in its three modes, a dish's detail, the quick-order and set-meal panels.
    tapSkin(QStringLiteral("Run"));
    ASSERT_TRUE(waitFor([&] { return onMenu(); }));
    UISelectCaipViewController* m = menu();
    EXPECT_EQ(m->geometry(), root()->rect());
    look(3, QStringLiteral("menu"), m);
    tap(m->button("bt_testL"));
    look(3, QStringLiteral("words"), m);
    tap(m->button("bt_list"));
    look(3, QStringLiteral("list"), m);
    tap(m->button("bt_liut"));
    tap(m->findChild<QWidget*>(QStringLiteral("ShowCaipB_0")));
    // The form is awaited along with the detail, as the picture to be shot includes it. The detail
    // is then left by its back button, so no dish is added.
    ASSERT_TRUE(waitFor([&] { return detail() && root()->isShown(detail()) && detail()->canTouch && form(); }));
    EXPECT_EQ(detail()->geometry(), root()->rect());
    look(4, QStringLiteral("detail"), detail());
    tap(detail()->bt_back);
    ASSERT_TRUE(waitFor([&] { return !detail() && onMenu(); }));
    // The category is named from the data, so the name fits the current language. If the third
    // main category has no sub-categories, 米饭 is used, otherwise the name of its second one.
    // Either must hold dish 602, which the next lines look up.
    openCategory(NSServer::getCaipDB()->rootCplbTrees.value(2)->subCplbTrees.isEmpty()
                     ? QStringLiteral("米饭")
                     : NSServer::getCaipDB()->rootCplbTrees.value(2)->subCplbTrees.value(1)->cplb->m_strCtname);
    if (HasFatalFailure()) return;
    const int rice = int(dishIds(m->nowCplb()).indexOf(QStringLiteral("602")));
    tap(m->findChild<QWidget*>(QStringLiteral("SelCaipB_%1").arg(rice)));
    ASSERT_TRUE(waitFor([&] { return quick() && quick()->isVisible(); })) << "no quick-order panel";
    look(6, QStringLiteral("quick-order"), quick());
    // The panel is opened for its picture and cancelled. Confirming it would add a line to the
    // current table, and the pass must leave the orders as they were.
    tap(quick()->bt_cancel());
    ASSERT_TRUE(waitFor([&] { return !quick(); }));
    openCategory(NSServer::getCaipDB()->rootCplbTrees.value(4)->cplb->m_strCtname);
    if (HasFatalFailure()) return;
    tap(m->findChild<QWidget*>(QStringLiteral("ShowCaipB_%1").arg(dishIds(m->nowCplb()).indexOf(QStringLiteral("802")))));
    ASSERT_TRUE(waitFor([&] { return setPanel() && setPanel()->isVisible(); }));
    look(7, QStringLiteral("set-choice"), setPanel());
    tap(setPanel()->findChild<QWidget*>(QStringLiteral("bt_cancel")));
    ASSERT_TRUE(waitFor([&] { return !setPanel(); }));

    // The order list, its opening panel, the sold-out list, the reservations and the reports.
    tap(m->button("bt_dishl"));
    ASSERT_TRUE(waitFor([&] { return onList(); }));
    UIDishLViewController* l = list();
    EXPECT_EQ(l->geometry(), root()->rect());
    look(11, QStringLiteral("order"), l);
    // A sent line's return reasons, left with the list's 上一级.
    tapRow(0, QStringLiteral("deleteButton"));
    // The list of reasons opens for a sent line, so row 0 must be one, as step 15 leaves it. The
    // list is left without choosing, which returns nothing.
    UISelectViewController* reasons = nullptr;
    ASSERT_TRUE(waitFor([&] { return (reasons = shown<UISelectViewController>()) != nullptr; }));
    look(12, QStringLiteral("return-reason"), reasons);
    finger::tapDrawn(reasons, reasons->m_btUp());
    ASSERT_TRUE(waitFor([&] { return !shown<UISelectViewController>(); }));
    // The table list of 桌台, left the same way.
    tap(l->bt_desk);
    UISelectViewController* tables = nullptr;
    ASSERT_TRUE(waitFor([&] { return (tables = shown<UISelectViewController>()) != nullptr; }));
    look(13, QStringLiteral("tables"), tables);
    finger::tapDrawn(tables, tables->m_btUp());
    ASSERT_TRUE(waitFor([&] { return !shown<UISelectViewController>(); }));
    // The alert is answered by its own title and by a text looked up under its key, so the lambda
    // works in both languages. An ASSERT in it returns from the lambda alone; the wait after each
    // call notices when the screen did not open.
    const auto other = [&](const char* entry) {
        tap(l->bt_otherFun);
        ASSERT_TRUE(waitFor([] { return lastAlert() != nullptr; }));
        answer(lastAlert()->title(), langText(entry));
    };
    other("dishl61");
    ASSERT_TRUE(waitFor([] { return box() != nullptr; }));
    look(13, QStringLiteral("open-panel"), box());
    // The panel is cancelled and not confirmed. At the end the server must hold one print job, the
    // statement of step 13, and exactly the lines the tour sent.
    tap(box()->cancelButton());
    ASSERT_TRUE(waitFor([] { return !box(); }));
    other("dishl60");
    ASSERT_TRUE(waitFor([&] { return components() && root()->isShown(components()) && components()->geometry().top() == 0; }));
    look(14, QStringLiteral("sold-out"), components());
    tap(components()->findChild<QWidget*>(QStringLiteral("bt_back")));
    ASSERT_TRUE(waitFor([&] { return !components(); }));
    other("dishl64");
    ASSERT_TRUE(waitFor([&] { return root()->yuDingChooseViewController() && root()->yuDingChooseViewController()->isVisible(); }));
    // The search is run so that the picture shows found reservations. None is chosen or imported,
    // so Y0003 stays the one reservation that the tour has taken.
    tap(root()->yuDingChooseViewController()->findChild<QWidget*>(QStringLiteral("bt_search")));
    look(14, QStringLiteral("reservations"), root()->yuDingChooseViewController());
    tap(root()->yuDingChooseViewController()->findChild<QWidget*>(QStringLiteral("bt_back")));
    ASSERT_TRUE(waitFor([&] { return onList(); }));
    other("dishl63");
    ASSERT_TRUE(waitFor([&] { return root()->webSearchViewController() && root()->isShown(root()->webSearchViewController()); }));
    look(16, QStringLiteral("reports"), root()->webSearchViewController());
    tap(root()->webSearchViewController()->bt_back());
    ASSERT_TRUE(waitFor([&] { return onList(); }));
    goHome();

    // The home screen's forms, the search and the settings.
    tapSkin(QStringLiteral("Open(Form2)"));
    ASSERT_TRUE(waitFor([&] { return formName() == QLatin1String("Form2"); }));
    look(8);
    tapSkin(QStringLiteral("Open(Form1)"));
    tapSkin(QStringLiteral("Open(Form6)"));
    ASSERT_TRUE(waitFor([&] { return formName() == QLatin1String("Form6"); }));
    look(9);
    tapSkin(QStringLiteral("Open(Form1)"));
    ASSERT_TRUE(waitFor([&] { return formName() == QLatin1String("Form1"); }));
    tapSkin(QStringLiteral("CaipSearch"));
    UISearchViewController* search = nullptr;
    ASSERT_TRUE(waitFor([&] { return (search = root()->searchViewController()) && search->isVisible(); }));
    tap(search->caipSearchBar()->field());
    finger::type(search->caipSearchBar()->field(), QStringLiteral("hs"));
    look(10, QString(), search);
    // A tap 10 pixels above the lower edge, in the middle, lies outside the search's card in both
    // orientations and closes it, as in step 10.
    finger::tapAt(search, QPoint(search->width() / 2, search->height() - 10));
    ASSERT_TRUE(waitFor([&] { return !root()->searchViewController(); }));
    tapSkin(QStringLiteral("Set"));
    ASSERT_TRUE(waitFor([&] { return onSettings(); }));
    EXPECT_EQ(settings()->geometry(), root()->rect());
    look(17, QString(), settings());
    tap(settings()->backButton());
    ASSERT_TRUE(waitFor([&] { return !onSettings() && onHomeScreen(); }));
}

void TourSteps::revisitInTheOtherLanguage() {
    // Step 19 ended in English and portrait, so turning to landscape is enough for the first half.
    // With step 19 and the earlier steps in Chinese, the screens are then seen in each pairing of
    // language and orientation.
    turn(true);
    revisitScreens();
    if (HasFatalFailure()) return;
    // Back to Chinese in the settings, then portrait.
    tapSkin(QStringLiteral("Set"));
    ASSERT_TRUE(waitFor([&] { return onSettings(); }));
    // Segment 0 is Chinese, as step 17 found it chosen at the start. The switch is made while the
    // settings are open, and the home screen must be back before the window is turned.
    tapSegment(settings()->sc_language(), 0);
    EXPECT_FALSE(english());
    tap(settings()->backButton());
    ASSERT_TRUE(waitFor([&] { return !onSettings() && onHomeScreen(); }));
    turn(false);
    revisitScreens();
    // The window is left in landscape, the orientation in which the tour began.
    turn(true);
}

void TourSteps::checkTheServersRecords() {
    const QString db = server.dbPath();
    // The bill is found through the desk it is open on, as its id is given by the server. A desk
    // without an open bill gives an empty string.
    const auto billOf = [&](const char* desk) {
        return serverdb::value(db, "SELECT bill_id FROM desk WHERE id = ?", {QString::fromLatin1(desk)});
    };
    // A01: every line of steps 4 to 12 once, under 张敏 (1001), as ordered, returned and given.
    const QString a01 = billOf("A01");
    ASSERT_FALSE(a01.isEmpty()) << "A01 is not open";
    // Each row comes back as its columns joined with bars, and a set's member names its set's dish
    // id. For 101 the row says 4.0 at price 0 in set 802: two portions in each of two sets. Dish
    // 403, added by hand to set 804, keeps its price of 18.
    const QStringList lines = serverdb::rows(
        db,
        "SELECT dish_id, ordered_qty, qty, price, unit, add_amount, taste_text, serve_type, state, is_set, "
        "CASE WHEN head_id IS NULL THEN '' ELSE (SELECT dish_id FROM line h WHERE h.id = line.head_id) END, "
        "waiter_id, entered_by FROM line WHERE bill_id = ? ORDER BY id",
        {a01});
    // dish | ordered | now | price | unit | surcharge | tastes | serving (1 held, 7 given) | state (0 held) | set | in set | waiter | entered by
    const QStringList expected = {
        "102|2.0|2.0|168|只|0.0|不要香菜,多加葱|1|0|0||1001|1001",
        "304|1.0|1.0|90|大|5.0|少油,微辣,不要香菜,多加葱|7|1|0||1001|1001",
        "201|2.0|2.0|0|条|10.0|少盐,红烧×1,不要香菜,多加葱|0|1|0||1001|1001",
        "999|3.0|2.0|18|份|0.0|长寿面,不要香菜,多加葱|7|1|0||1001|1001",
        "802|2.0|2.0|168|套|0.0|不要香菜,多加葱|0|1|1||1001|1001",
        "101|4.0|4.0|0|份|0.0|中辣,不要香菜,多加葱|0|1|0|802|1001|1001",
        "704|2.0|2.0|0|份|0.0|不要香菜,多加葱|0|1|0|802|1001|1001",
        "601|4.0|4.0|0|碗|0.0|不要香菜,多加葱|0|1|0|802|1001|1001",
        "804|1.0|1.0|58|套|0.0|不要香菜,多加葱|0|1|1||1001|1001",
        "103|1.0|1.0|0|份|0.0|不要香菜,多加葱|0|1|0|804|1001|1001",
        "302|1.0|1.0|0|份|0.0|不要香菜,多加葱|0|1|0|804|1001|1001",
        "403|1.0|1.0|18|份|0.0|不要香菜,多加葱|0|1|0|804|1001|1001",
    };
    // The sizes are compared first, and fatally, since the loop reads both lists by the same
    // index. The message prints all rows, which shows at once which line is missing or extra.
    ASSERT_EQ(lines.size(), expected.size()) << qPrintable(lines.join("\n"));
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i], expected[i]);
    }
    // Each line carries its own uid. Twelve rows with twelve different uids mean that no line was
    // stored again under the same one.
    EXPECT_EQ(serverdb::value(db, "SELECT count(DISTINCT uid) FROM line WHERE bill_id = ?", {a01}).toInt(), expected.size())
        << "a line stored twice";
    // The return, the gifts and the hastening.
    EXPECT_EQ(serverdb::rows(db,
                             "SELECT l.dish_id, r.qty, r.reason, r.waiter_id FROM line_return r JOIN line l ON l.id = r.line_id "
                             "ORDER BY r.id"),
              QStringList({"999|1.0|R01|1001"}))
        << "one 长寿面 back for 客人取消";
    // Events are listed in the order they happened. The gift of 长寿面 counts 2.0, not 3.0, because
    // one portion had been returned before; the hastening covers both fish.
    EXPECT_EQ(serverdb::rows(db,
                             "SELECT l.dish_id, e.kind, e.code, e.qty, e.waiter_id FROM line_event e JOIN line l ON l.id = e.line_id "
                             "ORDER BY e.id"),
              QStringList({"304|gift|R11|1.0|1001", "999|gift|R11|2.0|1001", "201|hasten|3|2.0|1001"}))
        << "老顾客赠送 for 地三鲜 and 长寿面, 催菜 for 活石斑鱼";
    // The tables the tour opened: A04 for 李强 (1002), the reservation on A02, the offline lines on A03.
    EXPECT_EQ(serverdb::value(db, "SELECT guests || '|' || waiter_id || '|' || remark || '|' || "
                                  "(SELECT count(*) FROM line WHERE bill_id = bill.id) FROM bill WHERE id = ?",
                              {billOf("A04")}),
              QStringLiteral("4|1002|靠窗|0"));
    EXPECT_EQ(serverdb::value(db, "SELECT guests || '|' || reservation_id FROM bill WHERE id = ?", {billOf("A02")}),
              QStringLiteral("4|Y0003"));
    // The reservation must point to the same bill that is open on A02. Status and bill are
    // compared together, so a reservation marked as arrived but tied to another bill fails.
    EXPECT_EQ(serverdb::value(db, "SELECT status || '|' || bill_id FROM reservation WHERE id = 'Y0003'"),
              QStringLiteral("arrived|") + billOf("A02"));
    EXPECT_EQ(serverdb::rows(db, "SELECT dish_id, qty, state, waiter_id FROM line WHERE bill_id = ? ORDER BY id", {billOf("A03")}),
              QStringList({"401|1.0|1|1001", "402|1.0|1|1001"}));
    // A01 has 12 lines and A03 has 2, which makes 14 in the whole database. A04 was opened without
    // dishes, and the two imported on A02 were never sent.
    EXPECT_EQ(serverdb::value(db, "SELECT count(*) FROM line").toInt(), expected.size() + 2) << "no line anywhere else";
    // What was printed: the statement of step 13.
    EXPECT_EQ(serverdb::rows(db, "SELECT desk_id || '|' || kind FROM print_job"), QStringList({"A04|statement"}));

    // The server refused nothing but the date step 16 typed wrong.
    QStringList refused;
    // The fields in front of the message are cut away: section drops the first four parts
    // separated by spaces. What remains is the request's name and the reason, which can be
    // compared exactly.
    for (const QString& line : server.log().split(u'\n'))
        if (line.contains(QLatin1String(" refused")) || line.contains(QLatin1String(" failed"))) refused << line.section(u' ', 4);
    EXPECT_EQ(refused, QStringList({"htmcx refused: 日期格式应为 YYYY-MM-DD：2026/12/01"})) << qPrintable(refused.join("\n"));
    // The total 已点菜品 showed for A01 against the server's bill.
    QString error;
    const std::unique_ptr<Db> store = Db::open(db, false, &error);
    ASSERT_TRUE(store) << qPrintable(error);
    // The bill and its totals are computed by the server's own Bills code from the stored lines.
    // Comparing that with the text kept in step 12 shows whether terminal and server agree on the
    // portions, surcharges, the return and the gifts.
    const std::optional<Bills::Bill> bill = Bills::findBill(*store, a01.toLongLong());
    ASSERT_TRUE(bill);
    const Bills::Totals totals = Bills::totals(*store, *bill, Bills::lines(*store, bill->id));
    expectSeen(m_listTotalA01 == Bills::money(totals.total),
                 QStringLiteral("已点菜品 showed %1 for A01, the server's bill is %2").arg(m_listTotalA01, Bills::money(totals.total)));
}

// ---- the tour ----------------------------------------------------------------------------

TEST_F(TourSteps, TheReadmesTourOnTheRealProgramAndTheServersRecords) {
    for (const Step& s : kSteps) {
        // stepName() reads this number for the failures reported through expectSeen. It is set
        // before the step is played, so a failure carries the right step.
        m_step = s.number;
        SCOPED_TRACE(QStringLiteral("step %1 (\"%2\")").arg(s.number).arg(QString::fromUtf8(s.firstWords)).toStdString());
        (this->*s.play)();
        // A fatal failure ends the whole tour, because the next step would start from a screen or
        // an order that is not there. Failures of EXPECT and expectSeen are collected, and the
        // tour goes on.
        if (HasFatalFailure()) return;
    }
    {
        SCOPED_TRACE("the tour's screens in English and landscape, in Chinese and portrait");
        // With 0 here stepName() returns m_after instead of a step number, so failures in the two
        // parts after the loop are named by what was running.
        m_step = 0;
        m_after = QStringLiteral("the screens again");
        revisitInTheOtherLanguage();
        if (HasFatalFailure()) return;
    }
    {
        SCOPED_TRACE("the server's records");
        m_after = QStringLiteral("the server's records");
        // The records are read last, so the passes through the screens are covered too: a line, a
        // print job or a refusal caused by opening them again would show up here.
        checkTheServersRecords();
    }
}
