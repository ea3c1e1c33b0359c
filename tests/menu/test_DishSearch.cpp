// The dish search over the home screen, driven as a guest would: typing,
// the result rows with their quantity and sold-out look, adding and
// removing, the quick-order hand-over, and closing with a touch outside.
// Also the menu screen's search bar over the built-in demo menu.

#include "LanguageText.h"
#include "MenuTest.h"

#include "NSLangueManager.h"
#include "SearchBar.h"
#include "TextUtil.h"
#include "UICaipViewController.h"
#include "TextField.h"
#include "UIQuickCaipViewController.h"
#include "UISearchViewController.h"
#include "UIWelcomeViewController.h"
#include "VirtualForm.h"

#include <QLabel>
#include <QPushButton>

namespace {

QStringList idsOf(const CplbTreePtr& node) {
    QStringList got;
    if (node)
        for (const CaipPtr& c : node->caips) got << c->m_strID;
    return got;
}

// Types into a search bar as a person would: erasing what is there first.
void retype(SearchBar* bar, const QString& text) {
    while (!bar->text().isEmpty()) QTest::keyClick(bar->field(), Qt::Key_Backspace);
    QTest::keyClicks(bar->field(), text);
    QCoreApplication::processEvents();
}

QStringList demoSearch(const QString& text) {
    QList<CaipPtr> found;
    NSServer::getCaipDB()->GetCaipArrayBySQCode(text, found);
    QStringList ids;
    for (const CaipPtr& c : found) ids << c->m_strID;
    return ids;
}

// A tap where a finger would land: on the topmost view at the point.
void tapAt(QWidget* screen, QPoint p) {
    QWidget* w = screen->childAt(p);
    if (!w) w = screen;
    QTest::mouseClick(w, Qt::LeftButton, {}, w->mapFrom(screen, p));
}

// Whether the label draws in red, as it lies in its row.
bool isRed(QLabel* l) {
    const QImage img = l->grab().toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (const QColor c = img.pixelColor(x, y); c.red() > 150 && c.green() < 80 && c.blue() < 80) return true;
    return false;
}

} // namespace

TEST_F(MenuTest, SearchTheBuiltInMenu) {
    const QStringList a{QStringLiteral("4003"), QStringLiteral("4010")};
    ASSERT_EQ(demoSearch(QStringLiteral("a")), a) << "the built-in demo menu is loaded";
    struct Step {
        const char* keys; // "<" erases one character
        QStringList shown;
    };
    const Step steps[] = {{"a", a}, {"b", {}}, {"<", a}, {"<", a}};

    // The menu screen's own search bar, from the six pictures.
    UISelectCaipViewController* s = open(true);
    const int turns = s->pageTurns();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        if (step.keys[0] == '<') QTest::keyClick(s->caipSearchBar()->field(), Qt::Key_Backspace);
        else QTest::keyClicks(s->caipSearchBar()->field(), QLatin1String(step.keys));
        settle();
        EXPECT_EQ(s->showType(), UISelectCaipViewController::kWordList);
        EXPECT_EQ(idsOf(s->nowCplb()), step.shown);
    }
    EXPECT_EQ(s->pageTurns(), turns + 1) << "one curl into the word list";
    retype(s->caipSearchBar(), QStringLiteral("hhx"));
    EXPECT_EQ(idsOf(s->nowCplb()), QStringList{QStringLiteral("4009")});

    // The home screen's search.
    root()->backToWel();
    settle();
    root()->showSearchViewController();
    settle();
    UISearchViewController* search = root()->searchViewController();
    ASSERT_TRUE(search);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        if (step.keys[0] == '<') QTest::keyClick(search->caipSearchBar()->field(), Qt::Key_Backspace);
        else QTest::keyClicks(search->caipSearchBar()->field(), QLatin1String(step.keys));
        settle();
        EXPECT_EQ(idsOf(search->nowCplb()), step.shown);
        EXPECT_EQ(search->caipTable()->numberOfRows(0), step.shown.size());
    }
}

class DishSearchTest : public MenuTest {
protected:
    enum Dish { kPlain, kSecond, kMustMethod, kSet, kSoldOut, kDishes };

    void SetUp() override {
        MenuTest::SetUp();
        db = useMenu(kDishes);
        db->m_CaipArray[kMustMethod]->m_iMustzuof = 1;
        db->m_CaipArray[kSet]->m_bisSet = 1;
        db->m_SellOut = std::make_shared<NSATreeClass>();
        db->m_SellOut->AddItem(id(kSoldOut), QString(""), QStringLiteral("0"));
        stand(true);
        home()->setNowForm(&form);
        root()->showSearchViewController();
        settle();
        search = root()->searchViewController();
        ASSERT_TRUE(search);
    }
    void TearDown() override {
        if (home()) home()->setNowForm(nullptr);
        MenuTest::TearDown();
    }
    UIWelcomeViewController* home() const { return root()->welcomeViewController(); }
    QString id(Dish d) const { return db->m_CaipArray[d]->m_strID; }
    QList<DishPtr>& lines() { return NSServer::getNowDesk()->m_DishList; }
    // Shows the dish alone in row 0.
    NSCaipViewCell* find(Dish d) {
        retype(search->caipSearchBar(), id(d));
        settle();
        return search->tileFor(0);
    }
    QString quantity() const { return search->tileFor(0) ? search->tileFor(0)->shul_l()->text() : QString("-"); }
    void add() { tap(search->tileFor(0)->SelCaipB()); }
    // The table's lines as "id x quantity @ link".
    QStringList groups() {
        QStringList out;
        for (const DishPtr& d : lines())
            out << QStringLiteral("%1x%2@%3").arg(d->m_strCaipID(), TextUtil::fmtNum(d->m_fQuantity)).arg(d->m_parentpos);
        return out;
    }
    void remove() { tap(search->tileFor(0)->cancelCaipB()); }

    std::shared_ptr<NSCaipDBClass> db;
    VirtualForm form;
    UISearchViewController* search = nullptr;
};

TEST_F(DishSearchTest, RowsShowTheUnsentQuantityAndTheSoldOutLook) {
    ASSERT_TRUE(find(kPlain));
    EXPECT_EQ(quantity(), QStringLiteral("0"));
    lines() << line(id(kPlain), 1) << line(id(kPlain), 5, 1) << line(id(kPlain), 2);
    search->flashCaip();
    settle();
    EXPECT_EQ(quantity(), QStringLiteral("3")) << "unsent lines only";

    NSCaipViewCell* row = find(kSoldOut);
    ASSERT_TRUE(row);
    EXPECT_TRUE(isRed(row->nameL()));
    EXPECT_TRUE(isRed(row->priceL()));
    EXPECT_EQ(row->SelCaipB()->text(), langText("yigq2"));
    row = find(kSecond);
    ASSERT_TRUE(row);
    EXPECT_FALSE(isRed(row->nameL()));
    EXPECT_FALSE(isRed(row->priceL()));
    EXPECT_EQ(row->SelCaipB()->text(), langText("select"));
}

TEST_F(DishSearchTest, AddAndRemove) {
    ASSERT_TRUE(find(kPlain));
    int flashes = form.flashes();
    auto refreshedHome = [&] {
        const bool refreshed = form.flashes() > flashes;
        flashes = form.flashes();
        return refreshed;
    };

    // A line taken off earlier stays on the deleted list: the search makes a new one.
    DishPtr old = line(id(kPlain), 1);
    NSServer::getRubbishs()->append(old);
    add();
    EXPECT_TRUE(AlertView::openAlerts().isEmpty());
    ASSERT_EQ(lines().size(), 1);
    EXPECT_NE(lines().first(), old);
    EXPECT_EQ(*NSServer::getRubbishs(), QList<DishPtr>{old});
    EXPECT_EQ(search->caipSearchBar()->text(), id(kPlain)) << "the text stays with its rows";
    EXPECT_EQ(search->caipTable()->numberOfRows(0), 1) << "the rows stay";
    EXPECT_EQ(quantity(), QStringLiteral("1"));
    EXPECT_TRUE(refreshedHome());

    lines().first()->m_fQuantity = 2;
    add();
    EXPECT_TRUE(AlertView::openAlerts().isEmpty()) << "no question";
    ASSERT_EQ(lines().size(), 1);
    EXPECT_FLOAT_EQ(lines().first()->m_fQuantity, 3.0f);
    EXPECT_TRUE(refreshedHome()) << "a portion more refreshes the home form too";

    remove();
    EXPECT_FLOAT_EQ(lines().first()->m_fQuantity, 2.0f);
    EXPECT_TRUE(refreshedHome());
    lines().first()->m_fQuantity = 1;
    DishPtr last = lines().first();
    remove();
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_EQ(NSServer::getRubbishs()->last(), last);
    EXPECT_EQ(quantity(), QStringLiteral("0"));
    EXPECT_TRUE(refreshedHome());

    // One typed character searches for itself alone.
    QTest::keyClicks(search->caipSearchBar()->field(), QStringLiteral("2"));
    settle();
    EXPECT_EQ(idsOf(search->nowCplb()), (QStringList{QStringLiteral("1002"), QStringLiteral("2001")}));

    // A set is ordered through its detail, never as a portion more on a set
    // of the table: each set comes with its own dishes (two of kSecond).
    const int row = db->m_Bom->AddChild(0, QString(""), QStringLiteral("2"), QString(""));
    db->m_Bom->m_str1[row] = id(kSet);
    db->m_Bom->m_str2[row] = id(kSecond);
    const DishPtr set = line(id(kSet), 1), dishes = line(id(kSecond), 2);
    set->m_bisSet = set->m_bisExp = dishes->m_bisExp = true;
    lines() = {set, dishes};
    NSServer::getNowDesk()->RenumberParentPos();
    const QStringList before = groups();
    ASSERT_TRUE(find(kSet));
    add();
    UICaipViewController* detail = root()->caipViewController();
    ASSERT_TRUE(detail);
    EXPECT_TRUE(root()->isShown(detail));
    EXPECT_EQ(groups(), before) << "nothing ordered before the detail confirms";
    tap(detail->findChild<QPushButton*>(QStringLiteral("bt_select")));
    ASSERT_EQ(AlertView::openAlerts().size(), 1) << "the table holds the set already";
    AlertView::openAlerts().first()->pressButton(1);
    settle();
    EXPECT_EQ(groups(), (QStringList{"1004x1@0", "1002x2@0", "1004x1@2", "1002x2@2"}));
    EXPECT_FALSE(root()->caipViewController());
    EXPECT_TRUE(root()->isShown(search)) << "back to the search";
    EXPECT_EQ(quantity(), QStringLiteral("2"));

    // The table's order file holds the change.
    auto fresh = std::make_shared<NSDeskClass>();
    fresh->m_strDeskID = NSServer::getNowDesk()->m_strDeskID;
    NSServer::loadSelectDish(fresh);
    EXPECT_EQ(fresh->m_DishList.size(), 4);
}

// The search takes the keys from the moment it opens and again after each
// add or remove (a tap on a row's key took them), its text chosen whole: the
// text always names what the rows show, and the next key starts anew.
TEST_F(DishSearchTest, TypingGoesToTheSearchAndItsTextNamesTheRows) {
    TextField* field = search->caipSearchBar()->field();
    EXPECT_EQ(TextField::editingField(), field) << "on opening";
    auto typed = [&](const QString& keys) {
        // Keys go where the keyboard is.
        ASSERT_TRUE(TextField::editingField());
        QTest::keyClicks(TextField::editingField(), keys);
        settle();
    };
    typed(id(kPlain));
    ASSERT_EQ(idsOf(search->nowCplb()), QStringList{id(kPlain)});
    for (const char* act : {"add", "remove"}) {
        SCOPED_TRACE(act);
        act[0] == 'a' ? add() : remove();
        EXPECT_EQ(field->text(), id(kPlain)) << "the text of the rows shown";
        EXPECT_EQ(idsOf(search->nowCplb()), QStringList{id(kPlain)});
        EXPECT_EQ(TextField::editingField(), field);
        EXPECT_EQ(field->selectedText(), id(kPlain));
    }
    // A tap on the field keeps the text chosen whole: the next keys start a
    // new search; a second tap places the cursor as usual.
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    settle();
    EXPECT_EQ(field->selectedText(), id(kPlain));
    typed(id(kSecond));
    EXPECT_EQ(field->text(), id(kSecond)) << "the next keys start a new search";
    EXPECT_EQ(idsOf(search->nowCplb()), QStringList{id(kSecond)});
}

TEST_F(DishSearchTest, RefusalsAndTheQuickOrderDialog) {
    ASSERT_TRUE(find(kSoldOut));
    add();
    ASSERT_EQ(AlertView::openAlerts().size(), 1);
    EXPECT_EQ(AlertView::openAlerts().first()->message(), langText("selectcaip4"));
    AlertView::openAlerts().first()->dismiss();
    EXPECT_TRUE(lines().isEmpty());

    ASSERT_TRUE(find(kMustMethod));
    add();
    UIQuickCaipViewController* dlg = root()->quickCaipViewController();
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->m_caip()->m_strID, id(kMustMethod));
    EXPECT_TRUE(lines().isEmpty());
    // As the dialog would on its confirmation: the row follows when it closes.
    lines() << dlg->m_dish();
    dlg->onCancel();
    settle();
    EXPECT_EQ(quantity(), QStringLiteral("1"));
}

TEST_F(DishSearchTest, TouchOutsideCloses) {
    ASSERT_TRUE(find(kPlain));
    tapAt(search, search->caipTable()->mapTo(search, QPoint(10, 200)));
    settle();
    tapAt(search, search->caipSearchBar()->mapTo(search, QPoint(10, 10)));
    settle();
    EXPECT_TRUE(root()->searchViewController()) << "a touch on the rows stays";
    tapAt(search, QPoint(60, 400));
    settle();
    EXPECT_FALSE(root()->searchViewController());
}
