// The order list screen driven as a waiter would: header, rows in every
// state in both orientations, serving type, pop-up, weighing and the send's
// questions; screenshots of each.
#include "AlertView.h"
#include "Animator.h"
#include "CommandTestData.h"
#include "ImageView.h"
#include "LanguageCheck.h"
#include "Languages.h"
#include "LayoutCheck.h"
#include "NSKouwClass.h"
#include "OrderListOnShell.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextFit.h"
#include "TextUtil.h"
#include "UIDishLViewController.h"
#include "UINumViewController.h"
#include "UIShowXViewController.h"
#include "ViewProps.h"

#include <QLabel>
#include <QPushButton>

#include <functional>

using namespace cmdtest;

namespace {

using orderlist::words;

} // namespace

// Drives the order list through its own buttons and slots and reads the outcome back from labels,
// icons, alerts and the saved table file. A test fills desk->m_DishList, calls open() and finds
// widgets by object name; a later change to the list reaches the header and rows through
// reloadData(). Switches such as waiter mode are static settings of NSServer, so they must be set
// before the step that reads them. An alert stays open until a button is pressed: button 0 closes
// it without going ahead, button 1 goes ahead. The second fixture derives from this one and runs
// the same screen against a live server, checking its database as well.
class OrderListScreen : public OrderListOnShell {
protected:
    void SetUp() override {
        OrderListOnShell::SetUp();
        localTable();
    }
    // The list opened in each language and turned to each orientation, and
    // looked at there: `look` is told the language and where it looks.
    void inEveryLook(const std::function<void(const QString& language, const QString& where)>& look) {
        // The language is switched before open(), so each language gets a newly opened screen,
        // while the two orientations share one. A fatal ASSERT inside `look` returns from that one
        // call; the remaining languages and orientations are still visited.
        for (const QString& language : testlang::all()) {
            testlang::use(language);
            open();
            for (bool landscape : {true, false}) {
                turn(landscape);
                look(language, testlang::name(language) +
                                   (landscape ? QStringLiteral(" landscape") : QStringLiteral(" portrait")));
            }
        }
    }
    // Runs the event loop for 20 ms, so that work queued by a pressed alert button is done before
    // the results are read.
    void settle() { QTest::qWait(20); }
    // The two bracketed answers keep a missing row and a missing label apart from a label that is
    // empty. An expected "" therefore passes on a label that exists and shows nothing, as for the
    // state of row 1.
    QString text(int r, const char* name) {
        TableViewCell* c = row(r);
        if (!c) return QStringLiteral("(no row)");
        auto* l = c->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("(none)");
    }
    // Asks whether the widget exists in the row, not whether it is visible: a control that is
    // merely hidden still counts as present.
    bool has(int r, const char* name) { return row(r) && row(r)->findChild<QWidget*>(QString::fromLatin1(name)); }
    // Reads the file name kept in the view's "imageName" property, so icons are compared by name
    // and not by pixels. A missing row or view gives an empty string, which matches no icon.
    QString typeIcon(int r) {
        auto* v = row(r) ? row(r)->findChild<ImageView*>(QStringLiteral("type")) : nullptr;
        return v ? v->property("imageName").toString() : QString();
    }
    // The colour a row's label draws its text with.
    QColor drawnColour(int r, const char* name) {
        // foregroundRole() names the palette entry the label paints its text with, so the answer
        // follows a label that uses another role than the default. A missing label gives an
        // invalid colour, which equals none of the expected ones.
        auto* l = row(r) ? row(r)->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return l ? l->palette().color(l->foregroundRole()) : QColor();
    }
    // Unlike text(), this expects the label to exist and has no answer for a missing one; a
    // control that may be absent has to be looked up with findChild and tested.
    QString labelText(const char* name) { return screen->findChild<QLabel*>(QString::fromLatin1(name))->text(); }

    // Every kind of row the list shows.
    void fillEveryState() {
        DishPtr a = line("101", 2, 1);
        a->m_strTime = QStringLiteral("12:30:45");
        a->m_strWaiterName = QString::fromUtf8("张敏");
        DishPtr b = line("103", 1, 2);
        b->m_strTime = QStringLiteral("1230");
        DishPtr c = line("301", 1, NSDishClass::kStateVoid);
        c->m_strTime = QStringLiteral("12:41:00");
        // The two fish lines differ in m_iPrice. With the price text "0", kind 1 reads as market
        // price (时价) and kind 0 reads as a plain "0". m_iVarQty = 1 makes both weighable, so their
        // quantities are shown with 约 in front.
        DishPtr fish = line("201", 1.5f, 1); // market price, weighed later
        fish->m_iVarQty = 1;
        fish->m_strPrice = QStringLiteral("0");
        fish->m_iPrice = 1;
        DishPtr fish2 = line("201", 2, NSDishClass::kStateNew);
        fish2->m_iVarQty = 1;
        fish2->m_strPrice = QStringLiteral("0");
        fish2->m_iPrice = 0; // a fixed price kind shows "0"
        DishPtr set = line("801", 1);
        // The set and its components all carry m_bisExp; m_bisSet is what tells the set's own line
        // from the components that follow it.
        set->m_bisSet = set->m_bisExp = set->m_bFixedSet = true;
        DishPtr m1 = line("101", 1), m2 = line("701", 1);
        m1->m_bisExp = m2->m_bisExp = true;
        DishPtr rice = line("601", 2);
        // The one ticked line of this list; the portrait test relies on that when it expects a
        // send of exactly 1 dish.
        rice->m_bisChoose = true;
        // The tests address these lines by index, 0 for a up to 8 for rice, so a new kind of row
        // belongs at the end. The parent positions are renumbered after the list has its final
        // order, since they depend on where the set and its components stand.
        desk->m_DishList = {a, b, c, fish, fish2, set, m1, m2, rice};
        desk->RenumberParentPos();
    }
};

TEST_F(OrderListScreen, HeaderShowsTotalCountTableGuestsAndWaiter) {
    desk->m_DishList = {line("101", 2), line("601", 1)}; // 96 + 3 = 99
    // The new price replaces the menu's 3 on the single portion, so the total becomes 96 + 32.5 =
    // 128.5, shown without a padding zero.
    desk->m_DishList[1]->m_strPrice = QStringLiteral("32.5");
    open();
    EXPECT_EQ(labelText("lb_money"), QStringLiteral("128.5"));
    EXPECT_EQ(labelText("lb_quality"), QStringLiteral("2"));
    // Two dishes, three portions: the caption reads the count as dishes.
    EXPECT_EQ(labelText("lb_countunit"), QString::fromUtf8("道"));
    // The caption's parts stand around the numbers, each in a label of its own.
    EXPECT_EQ(labelText("lb_counttitle"), QString::fromUtf8("共"));
    EXPECT_EQ(labelText("lb_moneytitle"), QString::fromUtf8("合计金额"));
    const auto* counttitle = screen->findChild<QLabel*>(QStringLiteral("lb_counttitle"));
    const auto* count = screen->findChild<QLabel*>(QStringLiteral("lb_quality"));
    const auto* unit = screen->findChild<QLabel*>(QStringLiteral("lb_countunit"));
    const auto* moneytitle = screen->findChild<QLabel*>(QStringLiteral("lb_moneytitle"));
    const auto* money = screen->findChild<QLabel*>(QStringLiteral("lb_money"));
    // geometry() is relative to the parent widget, so these comparisons mean something while the
    // five labels share one parent. Each label may touch the next but not run into it.
    EXPECT_LE(counttitle->geometry().right(), count->geometry().left());
    EXPECT_LE(count->geometry().right(), unit->geometry().left());
    EXPECT_LE(unit->geometry().right(), moneytitle->geometry().left());
    EXPECT_LE(moneytitle->geometry().right(), money->geometry().left());
    EXPECT_EQ(labelText("l_zuot"), words("desk") + QStringLiteral("A01"));
    EXPECT_EQ(labelText("l_rens"), words("rens") + QStringLiteral("4"));
    EXPECT_EQ(labelText("lb_user"), QString::fromUtf8("张敏"));

    // 97 + 3 = 100: a whole total is shown without a fraction and still keeps the zeros that
    // belong to the number.
    desk->m_DishList = {line("101", 1), line("601", 1)};
    desk->m_DishList[0]->m_strPrice = QStringLiteral("97");
    screen->reloadData();
    EXPECT_EQ(labelText("lb_money"), QStringLiteral("100"));

    desk->m_DishList.clear();
    screen->reloadData();
    EXPECT_EQ(labelText("lb_money"), QStringLiteral("0"));
    EXPECT_EQ(labelText("lb_quality"), QStringLiteral("0"));

    // Turning the title money off replaces the total with dashes but leaves the count working:
    // three lines read 3, and 2 once the last is removed.
    NSServer::setIsShowTitleMoney(false);
    desk->m_DishList = {line("101", 1), line("103", 1), line("601", 1)};
    screen->reloadData();
    EXPECT_EQ(labelText("lb_money"), QStringLiteral("------"));
    EXPECT_EQ(labelText("lb_quality"), QStringLiteral("3"));
    desk->m_DishList.removeLast();
    screen->reloadData();
    EXPECT_EQ(labelText("lb_quality"), QStringLiteral("2"));

    NSServer::setIsWaiterUser(false);
    screen->reloadData();
    EXPECT_EQ(labelText("lb_user"), QString("")) << "guest mode shows no waiter";
}

TEST_F(OrderListScreen, WithOrderingOffThereIsNoSendTableOrGuestControl) {
    // Set before open(), because the controls are expected not to be created at all: findChild
    // would also find hidden ones. The count and the rows must go on working without them.
    NSServer::setIsSend(false);
    desk->m_DishList = {line("101", 1)};
    open();
    for (const char* name : {"bt_send", "bt_desk", "bt_rens", "l_zuot", "l_rens"})
        EXPECT_FALSE(screen->findChild<QWidget*>(QString::fromLatin1(name))) << name;
    desk->m_DishList << line("601", 1);
    screen->reloadData();
    EXPECT_EQ(labelText("lb_quality"), QStringLiteral("2"));
    EXPECT_EQ(screen->m_dishTable->numberOfRows(0), 2);
}

TEST_F(OrderListScreen, RowsShowEveryStateInBothOrientations) {
    fillEveryState();
    // A dish whose name is typed when it is ordered: the first free word.
    CaipPtr custom = dish("990", "临时菜", "份", "25");
    custom->m_bCustom = true;
    db->m_CaipArray << custom;
    // The taste is entered both in the lookup m_kouws and in the list m_KwzfArray, so that the
    // code T1 can be turned into its word 微辣.
    NSKouwClass hot;
    hot.m_strKouwid = QStringLiteral("T1");
    hot.m_strKouw = QString::fromUtf8("微辣");
    db->m_kouws->AddItem(hot.m_strKouwid, hot.m_strKouw, QString(""));
    db->m_KwzfArray << hot;
    DishPtr typed = line("990", 1);
    // The first entry is free text that matches no taste code and becomes the dish's name; T1 is a
    // known code and stays a taste. Row 9 must therefore show 酸汤鱼片 as its name and 微辣 alone as its
    // tastes.
    typed->m_KouwArray = {QString::fromUtf8("酸汤鱼片"), QStringLiteral("T1")};
    desk->m_DishList << typed;
    // State 0 together with m_iType 1 is what makes row 10 read 叫起. Both extra lines are appended,
    // so rows 0 to 8 keep the indexes fillEveryState gave them.
    DishPtr held = line("103", 1, 0); // sent, held for later: the server's state 0
    held->m_iType = 1;
    desk->m_DishList << held;
    open();
    struct Text {
        int row;
        const char* element;
        QString text;
        const char* why;
    };
    // Row, element and the text it must show, the same in both orientations. Numbers follow the
    // position in the list, so the set at index 5 reads 6, while its components read "--" and
    // still take up a position. The last field goes into the failure message.
    const Text texts[] = {
        {0, "time", QStringLiteral("12:30"), "hours and minutes"},
        {0, "state", words("dishwait"), "state 1"},
        {0, "waiter", QString::fromUtf8("张敏"), "the waiter"},
        {1, "state", QString(""), "state 2 has no word"},
        {1, "time", QStringLiteral("1230"), "a time without a colon as it is"},
        {2, "state", words("dishvoid"), "state 4"},
        {3, "price", QString::fromUtf8("时价"), "market price, price text 0"},
        {3, "quantity", QString::fromUtf8("约1.5条"), "weighable"},
        {4, "price", QStringLiteral("0"), "price text 0 with a fixed price kind"},
        {4, "quantity", QString::fromUtf8("约2条"), "weighable, unsent"},
        {4, "state", words("dishforsend"), "state 101"},
        {5, "number", QStringLiteral("6"), "a set line is numbered"},
        {6, "number", QStringLiteral("--"), "a component"},
        {7, "number", QStringLiteral("--"), "a component"},
        {9, "name", QString::fromUtf8("酸汤鱼片"), "the typed name"},
        {9, "tastes", QString::fromUtf8("微辣"), "the tastes without the typed name"},
        {10, "state", QString::fromUtf8("叫起"), "state 0: held until the kitchen is told"},
    };
    struct Control {
        int row;
        const char* name;
        bool shown;
        const char* why;
    };
    // Whether a control is there depends on the line's state and on its part in a set. Rows 1 and
    // 2 set a sent line against a returned one, rows 3 and 4 a sent weighable line against an
    // unsent one, rows 5 and 6 a fixed set against its component.
    const Control controls[] = {
        {1, "hastenButton", true, "a sent line is hastened"},
        {1, "deleteButton", true, "a sent line is returned"},
        {2, "hastenButton", false, "a returned line has nothing to hasten"},
        {2, "hastenLabel", false, "a returned line has nothing to hasten"},
        {2, "deleteButton", false, "a returned line has nothing to return"},
        {1, "modifyButton", false, "a sent line is not modified"},
        {3, "weighButton", true, "weighable in state 1"},
        {4, "weighButton", false, "an unsent line is not weighed"},
        {4, "modifyButton", true, "an unsent line is modified"},
        {5, "deleteButton", true, "fixed set line: delete"},
        {5, "modifyButton", false, "fixed set line: no modify"},
        {6, "modifyButton", false, "fixed set component: no modify"},
        {6, "deleteButton", false, "fixed set component: no delete"},
        {8, "tick", true, "ticked"},
        {7, "tick", false, "not ticked"},
        {8, "modifyButton", true, "an unsent plain line"},
    };
    // One open screen is turned and checked again, so the rows must carry the same texts and
    // controls after a turn as before it.
    for (bool landscape : {true, false}) {
        turn(landscape);
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        for (const Text& t : texts)
            EXPECT_EQ(text(t.row, t.element), t.text) << t.row << " " << t.element << ": " << t.why;
        for (const Control& c : controls)
            EXPECT_EQ(has(c.row, c.name), c.shown) << c.row << " " << c.name << ": " << c.why;
        // The colour belongs to the whole row and not just to its state word: each label of the
        // returned line is red, each label of the waiting line grey.
        for (const char* element : {"name", "tastes", "quantity", "price", "state", "waiter", "time"}) {
            EXPECT_EQ(drawnColour(2, element), QColor(Qt::red)) << "void " << element;
            EXPECT_EQ(drawnColour(0, element), QColor(100, 100, 100)) << "waiting " << element;
        }
        // Swiping follows the same rule as the delete button: rows 5 and 8 allow it, the component
        // at 6 and the returned line at 2 do not. IndexPath holds the section first, then the row.
        EXPECT_EQ(screen->editingStyleForRow(*screen->m_dishTable, IndexPath{0, 6}),
                  TableViewDataSource::EditingStyle::None)
            << "a fixed set's component cannot be swiped";
        EXPECT_EQ(screen->editingStyleForRow(*screen->m_dishTable, IndexPath{0, 5}),
                  TableViewDataSource::EditingStyle::Delete);
        EXPECT_EQ(screen->editingStyleForRow(*screen->m_dishTable, IndexPath{0, 2}),
                  TableViewDataSource::EditingStyle::None)
            << "a returned line cannot be swiped";
        EXPECT_EQ(screen->editingStyleForRow(*screen->m_dishTable, IndexPath{0, 8}),
                  TableViewDataSource::EditingStyle::Delete);
        // Each orientation's own stripe pair, even rows and odd rows.
        for (int r : {0, 1}) {
            auto* stripe = row(r)->findChild<ImageView*>(QStringLiteral("stripe"));
            ASSERT_TRUE(stripe);
            // The stripe spans the full row, whose width differs by orientation. The picture is
            // chosen by orientation and row: rows 0 and 1 take 2-54.png and 2-55.png in landscape,
            // 2-27.png and 2-28.png in portrait.
            EXPECT_EQ(stripe->width(), landscape ? 942 : 729);
            const QString name = QStringLiteral("2-%1.png").arg(landscape ? 54 + r : 27 + r);
            const QImage drawn = stripe->image().toImage();
            // QImage's comparison also fails on differing pixel formats, so the file's picture is
            // first converted to the format of the drawn one; after that a difference means
            // different pixels or size.
            EXPECT_EQ(drawn, QImage(NSServer::resourcePath(name)).convertToFormat(drawn.format()))
                << qPrintable(name);
        }
        testutil::shot(root.get(), QStringLiteral("orders"), QStringLiteral("list"));
    }
}

// Every text of the list fits in both languages and orientations: the
// waiter stands apart from the time, the columns do not run into each
// other, and a ticked line shows its tick where its number stood.
TEST_F(OrderListScreen, EveryTextFitsAndATickTakesTheNumbersPlace) {
    fillEveryState();
    // Row 0 gets a tick and a long taste text, which puts the widest content next to the
    // neighbouring columns. With the rice at row 8 there are now two ticked rows, the two checked
    // below.
    desk->m_DishList[0]->m_bisChoose = true;
    desk->m_DishList[0]->m_strKouw = QString::fromUtf8("不要香菜,少盐少油,多加葱,微辣,打包带走");
    inEveryLook([&](const QString& language, const QString& where) {
        langcheck::expectTidy(screen.get(), where);
        for (int r : {0, 8}) {
            EXPECT_TRUE(has(r, "tick")) << r;
            // A ticked row may either lack the number label or keep it hidden; both leave the
            // place free for the tick.
            auto* number = row(r)->findChild<QLabel*>(QStringLiteral("number"));
            EXPECT_TRUE(!number || !number->isVisible()) << qPrintable(where) << " row " << r;
        }
        testutil::shot(root.get(), QStringLiteral("orders-layout"), testlang::name(language));
    });
}

// The bottom row's titles read whole in both languages and orientations:
// none cut ("Change…"), and in English none shrunk ("Change table" stands
// on two lines, "Waiter" at the row's size).
TEST_F(OrderListScreen, TheBottomRowsTitlesReadWhole) {
    fillEveryState();
    inEveryLook([&](const QString& language, const QString& where) {
        for (QPushButton* b : {screen->bt_back, screen->bt_trun, screen->bt_otherFun, screen->bt_del,
                               screen->bt_call, screen->bt_giving, screen->bt_fwykr}) {
            // A cross-cast from the button to the interface that reports what was really drawn. A
            // plain QPushButton gives null and stops the check here, as its text could not be
            // measured.
            auto* fit = dynamic_cast<const TextFit::Shown*>(b);
            ASSERT_TRUE(fit) << qPrintable(b->objectName());
            // Polishing applies the style's font to the button. Without it font() could still give
            // the unstyled size, and the comparison with the fitted size below would mean nothing.
            b->ensurePolished();
            const TextFit::Fitted f = fit->shownTexts().constFirst();
            EXPECT_FALSE(f.cut) << qPrintable(where) << ": \"" << qPrintable(b->text()) << "\" is cut";
            if (language == QLatin1String("ENGLISH.TXT")) {
                EXPECT_EQ(f.font.pixelSize(), b->font().pixelSize())
                    << qPrintable(where) << ": \"" << qPrintable(b->text()) << "\" is squeezed";
            }
        }
        langcheck::expectTidy(screen.get(), where);
        testutil::shot(root.get(), QStringLiteral("orders-layout"), testlang::name(language) + QStringLiteral("-buttons"));
    });
}

// The captions over the list stand over their columns, in both languages
// and orientations: each caption's text lies within its column's frame.
TEST_F(OrderListScreen, EachCaptionStandsOverItsColumn) {
    fillEveryState();
    // Listed from left to right, because the captions are sorted by their left edge and matched to
    // these names by index. A column added or moved on the screen has to be added or moved here as
    // well.
    const char* columns[] = {"number", "name", "tastes", "quantity", "price", "state", "waiter", "time"};
    inEveryLook([&](const QString&, const QString& where) {
        QList<layoutcheck::Run> captions;
        QList<QWidget*> title = screen->tableTitle->findChildren<QWidget*>();
        // findChildren() leaves out the widget it is called on, so the title itself is put in
        // front in case it draws captions of its own.
        title.prepend(screen->tableTitle);
        for (const QWidget* w : title)
            if (layoutcheck::shown(w, root.get())) captions << layoutcheck::runsOf(w, root.get());
        // findChildren() follows the order of the widget tree, not the place on the screen, so the
        // captions are sorted before they are paired with the columns.
        std::sort(captions.begin(), captions.end(),
                  [](const auto& a, const auto& b) { return a.rect.left() < b.rect.left(); });
        // Fatal, because the loop indexes columns[] by caption: a ninth caption would read past
        // the end, and a missing one would shift every later pair.
        ASSERT_EQ(captions.size(), std::size(columns)) << qPrintable(where);
        for (qsizetype i = 0; i < captions.size(); ++i) {
            // Row 0 serves as the measure of the columns. It is unticked in fillEveryState, so its
            // number label is in place and all eight columns can be found.
            const QWidget* value = row(0)->findChild<QLabel*>(QString::fromLatin1(columns[i]));
            ASSERT_TRUE(value) << columns[i];
            // Mapped into the root's coordinates, the system the caption runs were asked for in;
            // the label's own position is relative to its parent and could not be compared.
            const QRect column(value->mapTo(root.get(), QPoint(0, 0)), value->size());
            EXPECT_TRUE(captions[i].rect.left() >= column.left() &&
                        captions[i].rect.right() <= column.right())
                << qPrintable(where) << ": \"" << qPrintable(captions[i].text) << "\" stands at "
                << captions[i].rect.left() << ".." << captions[i].rect.right() << ", its column "
                << columns[i] << " at " << column.left() << ".." << column.right();
        }
    });
}

// Amounts of six digits and more (the keypads' largest price, 9999.99
// portions of it) are read whole on the rows and in the total, in both
// languages and orientations: no amount is cut.
TEST_F(OrderListScreen, LargeAmountsAreShownWhole) {
    struct Line {
        const char* dish;
        float qty;
        const char* price;
    } const lines[] = {{"101", 1, "200248.01"}, {"102", 2, "9999999.99"}, {"103", 9999.99f, "9999999.99"}};
    // The third line alone comes to about 9999.99 x 9999999.99, some 100 billion, so the total has
    // to fit twelve digits before the point, while the rows fit up to seven and a fraction.
    for (const Line& l : lines) {
        DishPtr d = std::make_shared<NSDishClass>();
        d->CopyCaip(db->GetCaipFromID(QString::fromLatin1(l.dish)), *NSServer::getMenuLookup());
        d->m_fQuantity = l.qty;
        d->m_strPrice = QString::fromLatin1(l.price);
        desk->m_DishList << d;
    }
    desk->RenumberParentPos();
    // Answers true for a label that cannot report its fitted text, so a plain QLabel fails the
    // test instead of passing unmeasured.
    const auto cut = [](const QLabel* label) {
        const auto* shown = dynamic_cast<const TextFit::Shown*>(label);
        if (!shown) return true;
        for (const TextFit::Fitted& f : shown->shownTexts())
            if (f.cut) return true;
        return false;
    };
    inEveryLook([&](const QString& language, const QString& where) {
        for (int r = 0; r < int(std::size(lines)); ++r) {
            auto* price = row(r)->findChild<QLabel*>(QStringLiteral("price"));
            ASSERT_TRUE(price);
            EXPECT_FALSE(cut(price)) << qPrintable(where) << ": " << qPrintable(price->text());
        }
        // The expected total comes from the desk itself: this checks that the label shows the
        // whole of that sum, not how the sum is worked out.
        EXPECT_EQ(screen->lb_money->text(), desk->GetAllDishPrice().text());
        EXPECT_FALSE(cut(screen->lb_money)) << qPrintable(where) << ": " << qPrintable(screen->lb_money->text());
        langcheck::expectTidy(screen.get(), where);
        testutil::shot(root.get(), QStringLiteral("orders-amounts"), testlang::name(language));
    });
}

TEST_F(OrderListScreen, AnUnsentLineCyclesItsServingTypeAndIsSaved) {
    // Three cases in one list: row 0 is unsent and free to cycle, row 1 is already sent, and row 2
    // is unsent but has type 3, which lies outside the cycle.
    desk->m_DishList = {line("101", 1), line("103", 1, 1), line("601", 1)};
    desk->m_DishList[2]->m_iType = 3;
    open();
    const char* icons[] = {"1-22.png", "1-23.png", "1-21.png"};
    EXPECT_EQ(typeIcon(0), QStringLiteral("1-21.png"));
    // Three clicks go once round: 1-21 to 1-22, to 1-23 and back to 1-21. The table's file is read
    // straight after each click, so the change must be on disk by the time the click returns.
    for (const char* icon : icons) {
        row(0)->findChild<QPushButton*>(QStringLiteral("typeButton"))->click();
        EXPECT_EQ(typeIcon(0), QString::fromLatin1(icon));
        const QByteArray file = testutil::readFile(dataPath() + QStringLiteral("/A01.ATD"));
        EXPECT_TRUE(file.contains("<m_iType>" + QByteArray::number(desk->m_DishList[0]->m_iType) + "</m_iType>"));
    }
    // Called directly on the two lines that must not change: the sent line stays at 0, and the
    // unsent one stays at 3 because that type is not cycled.
    screen->changeQC(1);
    screen->changeQC(2);
    EXPECT_EQ(desk->m_DishList[1]->m_iType, 0) << "a sent line keeps its type";
    EXPECT_EQ(desk->m_DishList[2]->m_iType, 3);
}

TEST_F(OrderListScreen, PopUpOpensBelowOrAboveItsRowAndFades) {
    // The rows are sent lines with times 12:30 to 12:37, enough of them to have some with room
    // below for the pop-up and some without.
    for (int i = 0; i < 8; ++i) {
        DishPtr l = line("101", 1, 1);
        l->m_strTime = QStringLiteral("12:3%1:00").arg(i);
        desk->m_DishList << l;
    }
    open();
    screen->showCaipX(0);
    ASSERT_TRUE(screen->showXViewController());
    // Under row 0 the pop-up opens downwards. From row 3 on it stands above its row and moves with
    // it: y is 20 for row 3 and 140 for row 6, which is 40 pixels for each row.
    EXPECT_EQ(screen->showXViewController()->geometry(), QRect(400, 119, 357, 219));
    EXPECT_FALSE(screen->showXViewController()->m_isup());
    testutil::shot(root.get(), QStringLiteral("orders"), QStringLiteral("popup-below"));
    EXPECT_TRUE(screen->isSubViewShow(true));
    EXPECT_TRUE(screen->showXViewController()) << "a test-only check closes nothing";

    // clearShow() starts a fade, and showXViewController() becomes null when that has ended. The
    // wait comes before the next pop-up, so that the old one is not taken for it; the minute is an
    // upper limit, not a delay.
    screen->clearShow();
    ASSERT_TRUE(testutil::waitFor([&] { return !screen->showXViewController(); }, 60000));
    screen->showCaipX(3);
    EXPECT_EQ(screen->showXViewController()->y(), 20);
    EXPECT_TRUE(screen->showXViewController()->m_isup());
    screen->clearShow();
    ASSERT_TRUE(testutil::waitFor([&] { return !screen->showXViewController(); }, 60000));
    screen->showCaipX(6);
    EXPECT_EQ(screen->showXViewController()->y(), 140);
    testutil::shot(root.get(), QStringLiteral("orders"), QStringLiteral("popup-above"));
    EXPECT_TRUE(screen->xTimer().isActive());
    EXPECT_EQ(screen->xTimer().interval(), 3000);
    // A touch elsewhere closes it and does nothing else.
    screen->chooseCaip(1);
    EXPECT_FALSE(desk->m_DishList[1]->m_bisChoose);
    ASSERT_TRUE(testutil::waitFor([&] { return !screen->showXViewController(); }, 60000));

    // The timer's end closes it, and so does a touch on the pop-up itself.
    screen->showCaipX(2);
    ASSERT_TRUE(screen->showXViewController());
    // Raises the timer's signal by name, which spares waiting out the 3 seconds; timeout is a
    // private signal of QTimer and cannot be emitted from outside in the usual way.
    ASSERT_TRUE(QMetaObject::invokeMethod(&screen->xTimer(), "timeout"));
    ASSERT_TRUE(testutil::waitFor([&] { return !screen->showXViewController(); }, 60000));
    screen->showCaipX(2);
    ASSERT_TRUE(screen->showXViewController());
    QTest::mouseClick(screen->showXViewController(), Qt::LeftButton, {}, QPoint(150, 100));
    ASSERT_TRUE(testutil::waitFor([&] { return !screen->showXViewController(); }, 60000));
    // Closing the pop-up by touch must also stop the timer, or it could fire later and close a
    // pop-up opened in the meantime.
    EXPECT_FALSE(screen->xTimer().isActive());
}

TEST_F(OrderListScreen, WeighingAsksTheKeypadRefusesANegativeWeightAndConfirms) {
    fillEveryState();
    // Moved within the rows ahead of the set, so the set and its components keep their places and
    // need no renumbering.
    desk->m_DishList.move(3, 2); // the weighable line at row 2
    open();
    // Outside waiter mode weighing is refused with a message. The mode is put back before the
    // button is clicked, so that the rest takes the permitted path.
    NSServer::setIsWaiterUser(false);
    screen->chengZ(2);
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), words("dishl59"));
    lastAlert()->pressButton(0);
    NSServer::setIsWaiterUser(true);

    row(2)->findChild<QPushButton*>(QStringLiteral("weighButton"))->click();
    ASSERT_TRUE(screen->numViewController());
    EXPECT_EQ(screen->numViewController()->m_tag(), 20086);
    // The keypad starts from the line's present quantity, 1.5. Its tag is 20086 here and 30086 in
    // the portrait test, so it tells which of the two keypads is up.
    EXPECT_EQ(screen->numViewController()->m_strNum(), QStringLiteral("1.5"));
    screen->numViewController()->setM_strNum(QStringLiteral("-1"));
    screen->NumDlgOk();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), words("dishl47"));
    EXPECT_TRUE(screen->numViewController()) << "the keypad stays";
    lastAlert()->pressButton(0);

    // An accepted weight is already in weighed() while the question with tag 9 is still open. The
    // comparison uses 1.8f because the quantity is a float, and the double 1.8 would not equal it.
    screen->numViewController()->setM_strNum(QStringLiteral("1.8"));
    testutil::shot(root.get(), QStringLiteral("orders"), QStringLiteral("weigh-keypad"));
    screen->NumDlgOk();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->tag(), 9);
    EXPECT_EQ(screen->weighed()->m_fQuantity, 1.8f);
    ASSERT_TRUE(testutil::waitFor([&] { return !screen->numViewController(); }, 60000));
    testutil::shot(root.get(), QStringLiteral("orders"), QStringLiteral("weigh-confirm"));
    lastAlert()->pressButton(0);
}

TEST_F(OrderListScreen, SendAsksWithTheCountOrWarnsOfUnpricedLines) {
    desk->m_DishList = {line("101", 1), line("103", 1), line("601", 1), line("701", 1), line("101", 1, 1)};
    open();
    // Nothing is ticked, so the send covers all unsent lines: four of the five, as the last has
    // been sent already. Once three are ticked, the question uses its other wording and counts
    // those 3.
    screen->findChild<QPushButton*>(QStringLiteral("bt_send"))->click();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->tag(), 6);
    EXPECT_EQ(lastAlert()->message(), TextUtil::formatArgs(words("dishl25"), 4));
    testutil::shot(root.get(), QStringLiteral("orders"), QStringLiteral("send-confirm"));
    lastAlert()->pressButton(0);

    for (int r : {0, 1, 2}) row(r)->findChild<QPushButton*>(QStringLiteral("chooseButton"))->click();
    screen->sendAllDish();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), TextUtil::formatArgs(words("dishl24"), 3));
    lastAlert()->pressButton(0);

    // The price check looks at the lines that would go. While rows 0 to 2 are ticked and the fish
    // is not, no warning appears; ticking the fish brings the one with tag 13.
    DishPtr fish = line("201", 1); // unpriced market price
    desk->m_DishList << fish;
    screen->reloadData();
    screen->sendAllDish();
    EXPECT_FALSE(lastAlert() && lastAlert()->tag() == 13) << "the unpriced line is not ticked";
    if (lastAlert()) lastAlert()->pressButton(0);
    fish->m_bisChoose = true;
    screen->sendAllDish();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->tag(), 13);
    testutil::shot(root.get(), QStringLiteral("orders"), QStringLiteral("send-warning"));
    lastAlert()->pressButton(0);
}

TEST_F(OrderListScreen, PopUpKeypadAndQuestionsInPortrait) {
    fillEveryState();
    open();
    turn(false);
    screen->showCaipX(0);
    ASSERT_TRUE(screen->showXViewController());
    // The pop-up keeps its size of 357 by 219 in portrait but stands 5 pixels higher than in
    // landscape: 114 instead of 119 under row 0, and 135 instead of 140 above row 6.
    EXPECT_EQ(screen->showXViewController()->geometry(), QRect(200, 114, 357, 219));
    testutil::shot(root.get(), QStringLiteral("orders"), QStringLiteral("popup-below"));
    screen->clearShow();
    ASSERT_TRUE(testutil::waitFor([&] { return !screen->showXViewController(); }, 60000));
    screen->showCaipX(6);
    EXPECT_EQ(screen->showXViewController()->y(), 135);
    testutil::shot(root.get(), QStringLiteral("orders"), QStringLiteral("popup-above"));
    screen->clearShow();
    ASSERT_TRUE(testutil::waitFor([&] { return !screen->showXViewController(); }, 60000));

    screen->chengZ(3);
    ASSERT_TRUE(screen->numViewController());
    EXPECT_EQ(screen->numViewController()->m_tag(), 30086);
    testutil::shot(root.get(), QStringLiteral("orders"), QStringLiteral("weigh-keypad"));
    // The prefilled 1.5 is accepted unchanged, so the question follows at once. Button 0 then
    // leaves the weighing unconfirmed.
    screen->NumDlgOk();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->tag(), 9);
    ASSERT_TRUE(testutil::waitFor([&] { return !screen->numViewController(); }, 60000));
    testutil::shot(root.get(), QStringLiteral("orders"), QStringLiteral("weigh-confirm"));
    lastAlert()->pressButton(0);

    screen->sendAllDish();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->tag(), 6);
    EXPECT_EQ(lastAlert()->message(), TextUtil::formatArgs(words("dishl24"), 1)) << "the ticked rice";
    testutil::shot(root.get(), QStringLiteral("orders"), QStringLiteral("send-confirm"));
    lastAlert()->pressButton(0);
    desk->m_DishList[4]->m_bisChoose = true; // the weighed fish, priced "0" with a fixed kind
    // Row 4 is unsent and has the price text "0". With kind 0 that is a real price; with kind 1 it
    // counts as not yet priced, so ticking the line now raises the warning.
    desk->m_DishList[4]->m_iPrice = 1;
    screen->sendAllDish();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->tag(), 13);
    testutil::shot(root.get(), QStringLiteral("orders"), QStringLiteral("send-warning"));
    lastAlert()->pressButton(0);
}

// ---- the screen against the real restaurant-server ----

#include "ServerDb.h"
#include "ServerSteps.h"
#include "ServerSuite.h"

// Runs the same screen against a running server, with the base's local table replaced by one
// opened there. The order in SetUp matters: the address and port are set before the login, and the
// login comes before the table is opened. Each test has a device id built from its own name. If
// the server is not running, the fatal ASSERT ends SetUp and the test body is not run.
class OrderListEndToEnd : public ServerSuite<OrderListScreen> {
protected:
    void SetUp() override {
        ServerSuite<OrderListScreen>::SetUp();
        ASSERT_TRUE(server && server->running());
        NSServer::setMacAdr(QStringLiteral("list-") +
                            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        NSServer::setWifiCheck([] { return true; });
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        NSServer::setPort(server->port());
        serverLogIn("1001");
        desk = serversteps::openTable(QString::fromLatin1(kTables[next++ % kTables.size()]), 2);
    }
    static void serverLogIn(const char* id) { serversteps::logIn(id, QString::fromUtf8(id)); }
    // Reads the server's database directly, so the result does not depend on what the screen
    // believes it sent. Each line of the bill becomes one string of dish, quantity and user, such
    // as "601 2.0 1001", in the order the lines were stored.
    QStringList stored() const {
        return serverdb::rows(server->dbPath(),
                              "SELECT dish_id || ' ' || qty || ' ' || entered_by FROM line WHERE bill_id = ? ORDER BY id",
                              {desk->m_strConsumeID});
    }
    // Tests in one process take the tables in turn, so the five here each get their own; a seventh
    // test would come round to T01 again and meet whatever the first had left there.
    static inline const QList<const char*> kTables = {"T01", "T02", "T03", "T04", "A09", "A10"};
    static inline int next = 0;
};

TEST_F(OrderListEndToEnd, AWaiterSendsASetAfterTheConfirmationAndSeesTheLinesWaiting) {
    DishPtr set = line("801", 1);
    set->m_bisSet = set->m_bisExp = set->m_bFixedSet = true;
    DishPtr m1 = line("101", 1), m2 = line("301", 1);
    m1->m_bisExp = m2->m_bisExp = true;
    m1->m_strPrice = m2->m_strPrice = QStringLiteral("0"); // in the set's price
    desk->m_DishList = {set, m1, m2, line("601", 2)};
    desk->RenumberParentPos();
    open();
    screen->findChild<QPushButton*>(QStringLiteral("bt_send"))->click();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->tag(), 6);
    // Button 1 confirms. The set and its two components are then stored as separate lines in list
    // order, so four lines on the screen give four rows in the database.
    lastAlert()->pressButton(1);
    settle();
    EXPECT_EQ(stored(), QStringList({"801 1.0 1001", "101 1.0 1001", "301 1.0 1001", "601 2.0 1001"}));
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(text(r, "state"), words("dishwait")) << r;
        // The rows show the waiter's name, while the database keeps the code 1001.
        EXPECT_EQ(text(r, "waiter"), QString::fromUtf8("张敏")) << r;
        EXPECT_NE(text(r, "time"), QString(""));
    }
    EXPECT_EQ(screen->sendIndex(), -1);
}

TEST_F(OrderListEndToEnd, AfterAGuestModeLoginTheSendGoesWithoutConfirmationAndTheAdministratorIsRefused) {
    NSServer::setIsWaiterUser(false);
    desk->m_DishList = {line("101", 1)};
    open();
    // No root here: the login the send asks for is answered as the panel would.
    screen->sendAllDish();
    EXPECT_TRUE(AlertView::openAlerts().isEmpty()) << "guest mode asks for a login, not a confirmation";

    auto admin = std::make_shared<NSUserClass>();
    // Makes the administrator the current user, as a login would, and answers the send's request
    // for one. The send must be refused and nothing stored. The emptied name is read from this
    // same shared object, which shows that the current user was cleared and not a copy.
    admin->m_strUserDesc = NSServer::adminUserDesc();
    admin->m_strUserName = NSServer::getAdminCode();
    NSServer::setNowUser(admin);
    screen->loginBack(765003, true);
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), words("dishl27"));
    EXPECT_EQ(admin->m_strUserName, QString(""));
    lastAlert()->pressButton(0);
    EXPECT_TRUE(stored().isEmpty());

    // The same callback with an ordinary waiter carries the waiting send through with no further
    // question, and the line is stored under 1002, the user who logged in and not the one from
    // SetUp.
    serverLogIn("1002");
    screen->loginBack(765003, true);
    EXPECT_TRUE(AlertView::openAlerts().isEmpty());
    EXPECT_EQ(stored(), QStringList({"101 1.0 1002"}));
    EXPECT_EQ(text(0, "state"), words("dishwait"));
}

TEST_F(OrderListEndToEnd, AWeighingConfirmedStoresTheQuantityOnTheServer) {
    DishPtr fish = line("203", 1); // 基围虾, sold by weight
    fish->m_iVarQty = 1;
    desk->m_DishList = {line("101", 1), line("601", 1), fish};
    open();
    // Starts the send directly, past the question, for tests that are about what follows it. The
    // state is then checked fatally, because the weigh button belongs to a line that has been
    // sent.
    screen->onSendCaip(QStringLiteral("NO_LOGIN"), -1);
    ASSERT_EQ(text(2, "state"), words("dishwait"));
    ASSERT_TRUE(text(2, "quantity").startsWith(QString::fromUtf8("约")));
    row(2)->findChild<QPushButton*>(QStringLiteral("weighButton"))->click();
    ASSERT_TRUE(screen->numViewController());
    EXPECT_EQ(screen->numViewController()->m_tag(), 20086);
    screen->numViewController()->setM_strNum(QStringLiteral("1.8"));
    screen->NumDlgOk();
    ASSERT_TRUE(lastAlert());
    lastAlert()->pressButton(1);
    settle();
    // Confirming writes the weight and clears var_qty, so the quantity is now final. That is why
    // the row changes from 约 to a plain 1.8斤 and loses its weigh button.
    EXPECT_EQ(serverdb::value(server->dbPath(), "SELECT qty || ' ' || var_qty FROM line WHERE bill_id = ? AND dish_id = '203'",
                              {desk->m_strConsumeID}),
              QStringLiteral("1.8 0"));
    EXPECT_EQ(text(2, "quantity"), QString::fromUtf8("1.8斤"));
    EXPECT_FALSE(has(2, "weighButton"));
}

// The send went and was read back: only the sync is asked for, not a
// failed re-read.
TEST_F(OrderListEndToEnd, AReReadNamingADishNoMenuKnowsAsksForASyncOnly) {
    desk->m_DishList = {line("104", 1)}; // on the server's menu, on none of the tablet's
    open();
    screen->onSendCaip(QStringLiteral("NO_LOGIN"), -1);
    // The messages of all open alerts are compared as one list, so a second alert beside the
    // expected one would fail the test too.
    QStringList messages;
    for (AlertView* a : AlertView::openAlerts()) messages << a->message();
    EXPECT_EQ(messages, QStringList({words("dishl49")}));
    EXPECT_EQ(stored().size(), 1);
    // The unknown dish must stay in the list and no longer count as new; otherwise it would vanish
    // from the table or be sent a second time.
    ASSERT_EQ(desk->m_DishList.size(), 1);
    EXPECT_NE(desk->m_DishList[0]->m_iState, NSDishClass::kStateNew);
}

TEST_F(OrderListEndToEnd, WithSendCloseAnEmptyOfflineTableIsCurrentAfterTheSendAndNoPendingLineOnlyReReads) {
    desk->m_DishList = {line("101", 1)};
    open();
    screen->onSendCaip(QStringLiteral("NO_LOGIN"), -1);
    ASSERT_EQ(stored().size(), 1);
    // Nothing pending: a send only reads the table again.
    screen->sendAllDish();
    EXPECT_TRUE(AlertView::openAlerts().isEmpty());
    EXPECT_EQ(stored().size(), 1);
    EXPECT_EQ(text(0, "state"), words("dishwait"));

    // With this setting on, a send leaves the table. Two stored rows show that the new line alone
    // was added and the first was not sent again; `desk` still points to the old table, so
    // stored() still reads its bill.
    NSServer::setIsSendClose(true);
    desk->m_DishList << line("601", 1);
    screen->onSendCaip(QStringLiteral("NO_LOGIN"), -1);
    // Switched off again straight after the send, since the setting is static and would otherwise
    // outlive this step.
    NSServer::setIsSendClose(false);
    EXPECT_EQ(stored().size(), 2);
    const DeskPtr now = NSServer::getNowDesk();
    // Compares pointers: the current table must be another object, one without an id or dishes
    // that is also held in the list of offline tables. The header then counts 0, because the
    // screen follows the current table.
    EXPECT_NE(now, desk);
    EXPECT_TRUE(now->m_strDeskID.isEmpty());
    EXPECT_TRUE(now->m_DishList.isEmpty());
    EXPECT_TRUE(NSServer::getOutDesk()->contains(now));
    EXPECT_EQ(labelText("lb_quality"), QStringLiteral("0"));
}
