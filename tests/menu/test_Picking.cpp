// Picking and un-picking dishes on the menu screen: the order and remove
// buttons, the deleted list, the hand-over to the quick-order dialog, the
// flying pictures, set-component use (type 4), and the menu screen's search
// bar, language prompt and back routes.

#include "LanguageText.h"
#include "MenuTest.h"

#include "NSLangueManager.h"
#include "SearchBar.h"
#include "TextField.h"
#include "TextUtil.h"
#include "UIQuickCaipViewController.h"
#include "UITaoCanViewController.h"

#include <QFile>
#include <QLabel>

using Screen = UISelectCaipViewController;

namespace {

// Each value is the dish's position in m_CaipArray, and kDishes, being last, is the number of
// dishes to create. Ids run from 1001 in the same order, so a dish put in the middle would shift
// the ids that some tests write out, such as 1002 for kMustMethod.
enum Dish { kPlain, kMustMethod, kPerGuest, kTwoUnits, kCustom, kSoldOut, kSet, kNoName, kDishes };

// Without a toast on screen the result is a null string, so a comparison with an expected text
// fails cleanly instead of reading through a null pointer.
QString toastText(SwitchViewController* root) {
    auto* m = root->toast().messageViewController();
    return m ? m->message() : QString();
}

} // namespace

class PickingTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // The base class sets up first and creates the plain menu; the lines below then change one
        // trait per dish, so a test that picks a dish meets a single special rule. kPlain stays
        // untouched.
        db = useMenu(kDishes);
        auto d = [&](Dish i) { return db->m_CaipArray[i]; };
        d(kMustMethod)->m_iMustzuof = 1;
        d(kPerGuest)->m_strDanw = QStringLiteral("位");
        db->m_Units->AddItem(d(kTwoUnits)->m_strID, QStringLiteral("大份"), QStringLiteral("60"));
        d(kCustom)->m_bCustom = 1;
        // A new sell-out tree replaces the menu's own, so kSoldOut is the one dish in it until a
        // test adds more.
        db->m_SellOut = std::make_shared<NSATreeClass>();
        db->m_SellOut->AddItem(d(kSoldOut)->m_strID, QString(""), QStringLiteral("0"));
        d(kSet)->m_bisSet = 1;
        d(kNoName)->m_strName = QString("");
    }
    // The reference leads to the list of the table that is current at the time of the call. After
    // setNowDesk() it has to be fetched again, which is why tests call lines() each time and do
    // not keep it.
    QList<DishPtr>& lines() { return NSServer::getNowDesk()->m_DishList; }
    QList<DishPtr>& deleted() { return *NSServer::getRubbishs(); }
    QString id(Dish i) const { return db->m_CaipArray[i]->m_strID; }
    // ASSERT_TRUE leaves just this helper when the tile is missing. The calling test goes on, so
    // its own checks still run and may fail as well.
    void pick(Screen* s, int i) {
        ASSERT_TRUE(s->tileFor(i)) << i;
        tap(s->tileFor(i)->SelCaipB());
    }
    void unpick(Screen* s, int i) {
        ASSERT_TRUE(s->tileFor(i)) << i;
        tap(s->tileFor(i)->cancelCaipB());
    }
    // The alert opened last is the one in question, and nullptr stands for no alert, which several
    // tests expect.
    static AlertView* lastAlert() {
        const auto open = AlertView::openAlerts();
        return open.isEmpty() ? nullptr : open.last();
    }
    // The lines of the table's order file, as a new start would read them.
    static QList<DishPtr> savedLines() {
        // A new desk object with just the table's id is filled from the file, so the result cannot
        // come from lines that are still in memory.
        auto fresh = std::make_shared<NSDeskClass>();
        fresh->m_strDeskID = NSServer::getNowDesk()->m_strDeskID;
        NSServer::loadSelectDish(fresh);
        return fresh->m_DishList;
    }
    // A component points to its set through m_parentpos, the index of the set's line in the
    // table's list.
    static DishPtr member(const QString& dishId, int parent, float qty) {
        DishPtr d = line(dishId, qty);
        d->m_bisExp = true;
        d->m_parentpos = parent;
        return d;
    }
    // The set's own line carries both flags, and its m_parentpos is its own index. That is how it
    // forms one group with the components made by member().
    static DishPtr head(const QString& dishId, int pos) {
        DishPtr d = line(dishId, 1);
        d->m_bisSet = d->m_bisExp = true;
        d->m_parentpos = pos;
        return d;
    }

    std::shared_ptr<NSCaipDBClass> db;
};

TEST_F(PickingTest, OrderButtonAddsToTheRightLine) {
    struct Case {
        const char* name;
        QList<std::pair<float, int>> before; // quantity, state of lines of the plain dish
        int answer;                          // -1: no question expected
        QList<float> after;                  // quantities of the dish's lines, in order
    };
    // An unsent line is raised after a question, from 2 to 3 on button 1 and not at all on button
    // 0. A sent line must not change any more, so the dish gets a second line without a question,
    // as it does when it has no line yet.
    const Case cases[] = {
        {"unsent 2, yes", {{2.0f, NSDishClass::kStateNew}}, 1, {3.0f}},
        {"unsent 2, cancel", {{2.0f, NSDishClass::kStateNew}}, 0, {2.0f}},
        {"only sent", {{1.0f, 1}}, -1, {1.0f, 1.0f}},
        {"nothing yet", {}, -1, {1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines().clear();
        for (auto [qty, state] : c.before) lines() << line(id(kPlain), qty, state);
        Screen* s = open(true, Screen::kWordList);
        pick(s, kPlain);
        AlertView* ask = lastAlert();
        if (c.answer < 0) {
            EXPECT_FALSE(ask);
        } else {
            ASSERT_TRUE(ask);
            EXPECT_EQ(ask->tag(), 2);
            EXPECT_EQ(ask->message(), langText("caipv1"));
            EXPECT_EQ(ask->buttonTitleAtIndex(1), langText("onok"));
            ask->pressButton(c.answer);
            settle();
        }
        QList<float> got;
        for (const DishPtr& d : lines()) got << d->m_fQuantity;
        EXPECT_EQ(got, c.after);
        const DishPtr& last = lines().last();
        EXPECT_EQ(last->m_iState, NSDishClass::kStateNew);
        // When a new line was made, it has the id "-1" and its own index as m_parentpos. A raised
        // line keeps what the helper gave it, so it is not checked.
        if (c.before.isEmpty() || c.before.first().second != NSDishClass::kStateNew) {
            EXPECT_EQ(last->m_struid, QStringLiteral("-1"));
            EXPECT_EQ(last->m_parentpos, int(lines().size()) - 1);
        }
        EXPECT_EQ(s->caipSearchBar()->text(), QString());
        // The "only sent" case ends with two lines in memory but one in the file, because the sent
        // line is not saved. After a cancel nothing was written, so the file yields no lines.
        EXPECT_EQ(savedLines().size(), c.answer == 0 ? 0 : 1) << "saved after a change only, unsent lines";
        root()->backToWel();
        settle();
        // The order file outlives the screen. Left in place, the first case's saved line would
        // show up in the second case, which expects none.
        NSServer::delSaveDish(NSServer::getNowDesk()->m_strDeskID);
    }
}

TEST_F(PickingTest, UnpickedLineComesBackWithItsOptions) {
    Screen* s = open(true, Screen::kWordList);
    DishPtr a = line(id(kPlain), 1);
    a->m_strKouw = QStringLiteral("少辣");
    lines() << line(QStringLiteral("2001"), 1) << a;
    unpick(s, kPlain);
    ASSERT_EQ(lines().size(), 1);
    ASSERT_EQ(deleted(), QList<DishPtr>{a});
    // Another line takes a place while the dish is off the table, so the returning line has to go
    // to the end and take position 2 instead of its old 1.
    lines() << line(QStringLiteral("2001"), 2);
    pick(s, kPlain);
    ASSERT_EQ(lines().size(), 3);
    // Shared pointers compare by object, so this holds for the very line that was taken off. A new
    // line with the same dish would have lost the remark.
    EXPECT_EQ(lines().last(), a) << "the same line, not a copy";
    EXPECT_EQ(a->m_strKouw, QStringLiteral("少辣"));
    EXPECT_EQ(a->m_parentpos, 2);
    EXPECT_TRUE(deleted().isEmpty());
    EXPECT_EQ(toastText(root()), TextUtil::formatArgs(langText("selectcaip7"), a->m_strCaipName));
    EXPECT_EQ(savedLines().size(), 3);
}

TEST_F(PickingTest, ALineTakenOffComesBackOnlyAtItsOwnTable) {
    // The tables as the table dialog makes them current: a new record each time.
    auto makeCurrent = [](const char* id) {
        auto desk = std::make_shared<NSDeskClass>();
        desk->m_strDeskID = desk->m_strDeskName = QString::fromLatin1(id);
        NSServer::setNowDesk(desk);
    };
    Screen* s = open(true, Screen::kWordList);
    pick(s, kPlain);
    ASSERT_EQ(lines().size(), 1);
    const DishPtr a01 = lines().first();
    // The remark and the extra charge give A01's line something that would be noticed if it turned
    // up at another table.
    a01->AddKouwID(QStringLiteral("少辣,不要葱,"));
    a01->m_fPrice3 = Money::fromCents(500);
    unpick(s, kPlain);
    ASSERT_TRUE(lines().isEmpty());

    makeCurrent("B02");
    s->flashCaip();
    pick(s, kPlain);
    ASSERT_EQ(lines().size(), 1);
    EXPECT_NE(lines().first(), a01) << "a new line of B02";
    EXPECT_TRUE(lines().first()->m_KouwArray.isEmpty());
    // 28 is the dish's own price; A01's line has a further charge of 500 cents that must not
    // appear here.
    EXPECT_EQ(lines().first()->GetPrice().text(), "28") << "no extra charge of A01's";
    EXPECT_NE(toastText(root()), TextUtil::formatArgs(langText("selectcaip7"), a01->m_strCaipName));

    // This is a new desk object that shares just its id and name with the first A01. The line
    // still comes back, so the match cannot rest on the desk object itself.
    makeCurrent("A01");
    s->flashCaip();
    pick(s, kPlain);
    ASSERT_EQ(lines().size(), 1);
    EXPECT_EQ(lines().first(), a01) << "back at its own table, remark and charge with it";
    EXPECT_EQ(toastText(root()), TextUtil::formatArgs(langText("selectcaip7"), a01->m_strCaipName));
}

TEST_F(PickingTest, RemoveButtonLowersOrTakesOff) {
    struct Case {
        float qty;
        float left; // 0: taken off
    };
    // One press takes off one portion, so 2.5 becomes 1.5. With one portion or less nothing would
    // remain, so the line of 0.5 and the line of 1 both move to the deleted list.
    for (const Case& c : {Case{2.5f, 1.5f}, Case{0.5f, 0.0f}, Case{1.0f, 0.0f}}) {
        SCOPED_TRACE(c.qty);
        lines() = {line(id(kPlain), c.qty)};
        // The deleted list is carried from case to case, and the count of one below needs it empty
        // at the start.
        deleted().clear();
        Screen* s = open(true, Screen::kWordList);
        unpick(s, kPlain);
        if (c.left > 0) {
            ASSERT_EQ(lines().size(), 1);
            EXPECT_FLOAT_EQ(lines().first()->m_fQuantity, c.left);
        } else {
            EXPECT_TRUE(lines().isEmpty());
            EXPECT_EQ(deleted().size(), 1);
        }
        EXPECT_EQ(savedLines().size(), lines().size());
        root()->backToWel();
        settle();
    }
}

TEST_F(PickingTest, SetLineLeavesWithItsComponentsAndTheRestIsRenumbered) {
    // The list is a, set, s1, s2, b, so the components point to index 1 and b to its own index 4.
    // Taking three lines out moves b to index 1, and its m_parentpos has to follow, or it would
    // point past the end of the list.
    DishPtr a = line(QStringLiteral("2001"), 1), set = head(id(kSet), 1), s1 = member(QStringLiteral("9001"), 1, 1),
            s2 = member(QStringLiteral("9002"), 1, 1), b = line(QStringLiteral("9003"), 1);
    a->m_parentpos = 0;
    b->m_parentpos = 4;
    lines() = {a, set, s1, s2, b};
    Screen* s = open(true, Screen::kWordList);
    unpick(s, kSet);
    EXPECT_EQ(deleted(), (QList<DishPtr>{set, s1, s2}));
    EXPECT_EQ(lines(), (QList<DishPtr>{a, b}));
    EXPECT_EQ(a->m_parentpos, 0);
    EXPECT_EQ(b->m_parentpos, 1);
}

TEST_F(PickingTest, DishesThatNeedAChoiceGoToTheQuickOrderDialog) {
    // Guests are refused custom dishes, so the user must be a waiter for all four dishes to reach
    // the dialog.
    NSServer::setIsWaiterUser(true);
    for (Dish d : {kMustMethod, kPerGuest, kTwoUnits, kCustom}) {
        SCOPED_TRACE(int(d));
        Screen* s = open(true, Screen::kWordList);
        pick(s, d);
        UIQuickCaipViewController* dlg = root()->quickCaipViewController();
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->m_caip()->m_strID, id(d));
        ASSERT_TRUE(dlg->m_dish());
        EXPECT_FLOAT_EQ(dlg->m_dish()->m_fQuantity, 1.0f);
        EXPECT_EQ(dlg->m_dish()->m_struid, QStringLiteral("-1"));
        // The line is prepared with the position it would have in the empty table, 0, but so far
        // it belongs to the dialog alone: neither the table nor the order file has it.
        EXPECT_EQ(dlg->m_dish()->m_parentpos, 0);
        EXPECT_TRUE(lines().isEmpty());
        EXPECT_TRUE(savedLines().isEmpty());
        dlg->onCancel();
        settle();
        root()->backToWel();
        settle();
    }
}

TEST_F(PickingTest, RefusalsLeaveTheTableAlone) {
    struct Case {
        Dish dish;
        int mode;
        const char* title; // nullptr: no alert
        const char* message;
        int flights;
    };
    // A sold-out dish is refused with one flight in the two picture modes and none in the word
    // list. A custom dish is refused without a flight, and a dish without a name is passed over
    // with no alert at all.
    const Case cases[] = {
        {kCustom, Screen::kSixPictures, "提示", "selectcaip11", 0},
        {kSoldOut, Screen::kSixPictures, "tishi", "selectcaip4", 1},
        {kSoldOut, Screen::kListWithPicture, "tishi", "selectcaip4", 1},
        {kSoldOut, Screen::kWordList, "tishi", "selectcaip4", 0},
        {kNoName, Screen::kWordList, nullptr, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("dish %1 mode %2").arg(int(c.dish)).arg(c.mode).toStdString());
        NSServer::setIsWaiterUser(false);
        Screen* s = open(true, c.mode);
        if (c.mode == Screen::kListWithPicture) {
            // This mode has one dish per row, so the dish's number is also its row. In the other
            // two modes the dishes tested here fit on the first page.
            s->caipTable()->scrollToRow(IndexPath{0, c.dish}, TableView::ScrollPosition::Top);
            settle();
        }
        pick(s, c.dish);
        // bufferImageInt() counts flights since the screen was opened, while bufferImageVS() holds
        // those still in the air and must be empty again by now.
        EXPECT_EQ(s->bufferImageInt(), c.flights);
        EXPECT_TRUE(s->bufferImageVS().isEmpty()) << "landed";
        EXPECT_FALSE(s->findChild<QWidget*>(QStringLiteral("flyingPicture")));
        AlertView* a = lastAlert();
        if (!c.title) {
            EXPECT_FALSE(a);
        } else {
            ASSERT_TRUE(a);
            const QString title = QString::fromUtf8(c.title);
            // The table mixes plain titles with language keys, so either reading of the entry is
            // accepted.
            EXPECT_TRUE(a->title() == title || a->title() == langText(c.title));
            EXPECT_EQ(a->message(), langText(c.message));
            a->dismiss();
        }
        EXPECT_TRUE(lines().isEmpty());
        EXPECT_FALSE(root()->quickCaipViewController());
        root()->backToWel();
        settle();
    }
}

TEST_F(PickingTest, PicturesFlyToTheOrderListAndBack) {
    writeThumbnail(id(kPlain), QSize(320, 240));
    Screen* s = open(true, Screen::kSixPictures);
    pick(s, kPlain);
    // The count is a running total that covers both directions: the pick makes it 1, the removal
    // 2, and a press with nothing to remove leaves it at 2.
    EXPECT_EQ(s->bufferImageInt(), 1);
    unpick(s, kPlain);
    EXPECT_EQ(s->bufferImageInt(), 2);
    EXPECT_TRUE(s->bufferImageVS().isEmpty());
    EXPECT_FALSE(s->findChild<QWidget*>(QStringLiteral("flyingPicture")));
    unpick(s, kPlain);
    EXPECT_EQ(s->bufferImageInt(), 2) << "nothing to take off, nothing flies";
}

TEST_F(PickingTest, CustomLineTakenOffIsDropped) {
    NSServer::setIsWaiterUser(true);
    lines() = {line(id(kCustom), 1)};
    Screen* s = open(true, Screen::kWordList);
    unpick(s, kCustom);
    EXPECT_TRUE(lines().isEmpty());
    // Other lines taken off wait on the deleted list to be picked again. A custom line is not kept
    // there, so a later pick starts from the beginning.
    EXPECT_TRUE(deleted().isEmpty());
}

TEST_F(PickingTest, SetComponentUseAddsOneComponentPerPress) {
    // The set's position 3 differs from the default on purpose, so the check below shows that each
    // component took m_parentpos from the set.
    DishPtr set = head(QStringLiteral("801"), 3);
    set->m_strCaipName = QStringLiteral("商务套餐");
    root()->showBomDish(set);
    settle();
    root()->bomAddCaip();
    settle();
    Screen* s = root()->bom_selectCaipViewController();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->type(), 4);
    UITaoCanViewController* list = root()->taoCanViewController();
    ASSERT_TRUE(list);
    pick(s, kPlain);
    // On this screen the remove button adds a component too, so the two presses give two
    // components of quantity 1 and not one that comes and goes.
    unpick(s, kPlain);
    ASSERT_EQ(list->m_ExDishs().size(), 2);
    EXPECT_EQ(list->m_ExDishs(), set->m_ExDishs) << "the components join the set line itself";
    for (const DishPtr& d : list->m_ExDishs()) {
        EXPECT_EQ(d->m_strCaipID(), id(kPlain));
        EXPECT_FLOAT_EQ(d->m_fQuantity, 1.0f);
        EXPECT_TRUE(d->m_bisExp);
        EXPECT_EQ(d->m_parentpos, 3);
    }
    EXPECT_EQ(list->m_ExCaips(), (QList<CaipPtr>{db->m_CaipArray[kPlain], db->m_CaipArray[kPlain]}));
    EXPECT_EQ(toastText(root()),
              TextUtil::formatArgs(langText("selectcaip5"), db->m_CaipArray[kPlain]->m_strName, set->m_strCaipName));
    // A set inside a set and a sold-out dish are each refused with their own message, and the
    // component count stays at 2.
    unpick(s, kSet);
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), langText("selectcaip1"));
    lastAlert()->dismiss();
    unpick(s, kSoldOut);
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), langText("selectcaip10"));
    lastAlert()->dismiss();
    EXPECT_EQ(list->m_ExDishs().size(), 2);
    // The components live on the set line alone; choosing them touches neither the table's lines
    // nor its order file.
    EXPECT_TRUE(lines().isEmpty());
    EXPECT_TRUE(savedLines().isEmpty());

    // Both routes away return to the set list.
    tap(s->button("bt_dishl"));
    EXPECT_FALSE(root()->bom_selectCaipViewController());
    EXPECT_FALSE(root()->listViewController());
}

// A portion added to a set's component would be priced inside the set and
// never charged; an add-on line must not be left behind on the deleted list.
TEST_F(PickingTest, SetComponentsAndAddOnsStayWhole) {
    const QString rice = id(kPlain), noodles = QStringLiteral("1002");
    DishPtr set = head(QStringLiteral("801"), 0), main = member(QStringLiteral("2001"), 0, 1),
            setRice = member(rice, 0, 2);
    lines() = {set, main, setRice};
    Screen* s = open(true, Screen::kWordList);
    pick(s, kPlain);
    ASSERT_TRUE(lastAlert()) << "the tile counts the set's rice";
    // The answer is yes, but the set's rice stays at 2 and the extra portion becomes a plain line
    // of its own, the fourth in the list.
    lastAlert()->pressButton(1);
    settle();
    ASSERT_EQ(lines().size(), 4);
    EXPECT_FLOAT_EQ(setRice->m_fQuantity, 2.0f);
    EXPECT_FLOAT_EQ(lines().last()->m_fQuantity, 1.0f);
    EXPECT_FALSE(lines().last()->m_bisExp);
    unpick(s, kPlain);
    EXPECT_EQ(lines().size(), 3);
    // The plain rice is gone after the first press. The second finds just the set's component,
    // leaves it alone and says so in a toast.
    unpick(s, kPlain);
    EXPECT_EQ(lines().size(), 3);
    EXPECT_FLOAT_EQ(setRice->m_fQuantity, 2.0f);
    EXPECT_EQ(toastText(root()), langText("selectcaip6"));

    // A dish with an add-on line: both leave, both come back.
    db->m_CaipArray[kMustMethod]->m_iMustzuof = 0;
    // Three lines are on the table, so the head takes index 3 and its add-on points there. After
    // the first line goes, two are left, and both m_parentpos values must become 2 when the group
    // returns.
    DishPtr withAddOn = head(noodles, 3), beef = member(QStringLiteral("506"), 3, 1);
    withAddOn->m_bAddOn = beef->m_bAddOn = true;
    lines() << withAddOn << beef;
    deleted().clear();
    unpick(s, kMustMethod);
    EXPECT_EQ(deleted(), (QList<DishPtr>{withAddOn, beef}));
    lines().removeAt(0); // the set goes meanwhile: the group comes back renumbered
    NSServer::getNowDesk()->RenumberParentPos();
    pick(s, kMustMethod);
    ASSERT_EQ(lines().size(), 4);
    EXPECT_EQ(lines()[2], withAddOn);
    EXPECT_EQ(lines()[3], beef);
    EXPECT_EQ(withAddOn->m_parentpos, 2);
    EXPECT_EQ(beef->m_parentpos, 2);
    EXPECT_TRUE(deleted().isEmpty());

    // Its add-on's dish sold out meanwhile: the group stays on the deleted
    // list, and the pick makes a plain line of the dish.
    unpick(s, kMustMethod);
    ASSERT_EQ(deleted(), (QList<DishPtr>{withAddOn, beef}));
    db->m_SellOut->AddItem(QStringLiteral("506"), QString(""), QStringLiteral("0"));
    pick(s, kMustMethod);
    // The two remaining lines plus the new plain one make three. The group is restored as a whole
    // or not at all, so both of its lines are still on the deleted list.
    ASSERT_EQ(lines().size(), 3);
    EXPECT_EQ(lines().last()->m_strCaipID(), noodles);
    EXPECT_FALSE(lines().last()->m_bisExp);
    EXPECT_EQ(deleted(), (QList<DishPtr>{withAddOn, beef}));
}

TEST_F(PickingTest, SearchBarFiltersTheMenu) {
    Screen* s = open(true, Screen::kSixPictures);
    QTest::keyClicks(s->caipSearchBar()->field(), QStringLiteral("1001"));
    settle();
    // Typing moves the screen from the six pictures to the word list, so the filtered dishes
    // appear as words.
    EXPECT_EQ(s->showType(), Screen::kWordList);
    EXPECT_EQ(s->caipSearchLabel()->text(), QStringLiteral("1001"));
    ASSERT_TRUE(s->nowCplb());
    ASSERT_EQ(s->nowCplb()->caips.size(), 1);
    EXPECT_EQ(s->nowCplb()->caips.first()->m_strID, id(kPlain));
    // Tiles are numbered within the list being shown, so 0 is the first search result.
    pick(s, 0);
    EXPECT_EQ(s->caipSearchBar()->text(), QString()) << "the pick empties the bar";
    // Emptying the bar after a pick does not run the search again, so the filtered dish stays on
    // screen and can be picked once more.
    EXPECT_EQ(s->nowCplb()->caips.size(), 1) << "without a search";
}

TEST_F(PickingTest, LanguagePrompt) {
    struct Case {
        int button;
        const char* file;
        const char* title;
    };
    // The order matters: the last case cancels and expects the language that the case before it
    // has set.
    const Case cases[] = {{3, "ENGLISH.TXT", "Language"}, {2, "CHINESE2.TXT", "語言"}, {0, "CHINESE2.TXT", "語言"}};
    Screen* s = open(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        const QString settings = NSServer::getDataPath() + QStringLiteral("/Orvex.ini");
        // The file is removed before each prompt, so finding it afterwards proves that this very
        // press wrote it.
        QFile::remove(settings);
        tap(s->button("bt_otherFun"));
        AlertView* prompt = lastAlert();
        ASSERT_TRUE(prompt);
        EXPECT_EQ(prompt->tag(), 3);
        // The prompt's title is the same in every round, even while English is the current
        // language.
        EXPECT_EQ(prompt->title(), QStringLiteral("请选择"));
        EXPECT_EQ(prompt->buttonTitleAtIndex(3), QStringLiteral("英文"));
        prompt->pressButton(c.button);
        settle();
        EXPECT_EQ(NSServer::getLangueManager()->nowLanguage(), QLatin1String(c.file));
        // The screen was opened once, before the loop, so these texts also show that an open
        // screen takes over the new language at once.
        EXPECT_EQ(s->button("bt_otherFun")->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(s->button("bt_back")->text(), langText("back"));
        QFile ini(settings);
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly)) << "written, the cancel too";
        EXPECT_TRUE(ini.readAll().contains(QByteArray("<language>") + c.file + "</language>"));
    }
}

TEST_F(PickingTest, BackRoutes) {
    Screen* s = open(true);
    s->canTouch = false;
    tap(s->button("bt_dishl"));
    EXPECT_FALSE(root()->listViewController()) << "not during a transition";
    // The flag is still down here: it holds back the order list but not the way back to the
    // welcome screen.
    tap(s->button("bt_back"));
    EXPECT_FALSE(root()->selectCaipViewController());
    EXPECT_TRUE(root()->welcomeViewController());
}

TEST_F(PickingTest, Screenshots) {
    writeThumbnail(id(kPlain), QSize(320, 240));
    for (bool landscape : {true, false}) {
        // An unsent line must be there for the pick to ask its question, and it needs a name
        // because the line() helper sets none and the toast shows it.
        lines() = {line(id(kPlain), 2)};
        lines().first()->m_strCaipName = db->m_CaipArray[kPlain]->m_strName;
        deleted().clear();
        Screen* s = open(landscape);
        pick(s, kPlain);
        ASSERT_TRUE(lastAlert());
        testutil::expectCentred(lastAlert()->panel(), root(), lastAlert()->panel()->size());
        menuShot(QStringLiteral("one-more"));
        lastAlert()->pressButton(0);
        tap(s->button("bt_otherFun"));
        ASSERT_TRUE(lastAlert());
        testutil::expectCentred(lastAlert()->panel(), root(), lastAlert()->panel()->size());
        menuShot(QStringLiteral("language-prompt"));
        lastAlert()->pressButton(0);
        settle();
        // With a quantity of 2 the remove button would just lower the line. At 1 it takes the line
        // off, and the next pick brings it back with the toast that the picture needs.
        lines().first()->m_fQuantity = 1;
        unpick(s, kPlain);
        pick(s, kPlain);
        EXPECT_FALSE(toastText(root()).isEmpty());
        menuShot(QStringLiteral("taken-back-toast"));
        root()->clearShow();
        root()->backToWel();
        settle();
    }
}
