// The order list's dialogs driven as a waiter would: the three dispatchers
// and their tag tables, the fading of the screen's own dialogs, the
// other-functions menu, tastes for every new line, and modifying and
// deleting unsent lines; screenshots of each question.
#include "AlertView.h"
#include "Animator.h"
#include "CommandTestData.h"
#include "Languages.h"
#include "NSATreeClass.h"
#include "NSKouwClass.h"
#include "OfflineOrderFile.h"
#include "OrderListOnShell.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextUtil.h"
#include "UIDishLViewController.h"
#include "UINumViewController.h"
#include "UISelectViewController.h"
#include "ViewProps.h"

#include <QLabel>
#include <QPushButton>

using namespace cmdtest;

namespace {

using orderlist::words;

// The screen with every operation its dispatchers reach written down
// instead of run.
class RecordingList : public UIDishLViewController {
public:
    using UIDishLViewController::UIDishLViewController;
    // One entry per call, in call order, written as the name with its arguments in brackets. Tests
    // compare this text literally, so changing an entry's format changes what they expect. A bool
    // argument prints as 0 or 1, which is why delAllDish(false) appears as "delAllDish(0)".
    QStringList calls;
    bool realDeletes = false; // the deletion runs as well as being written down

    // Nothing is sent and the result is false whatever the arguments. An empty marker leaves
    // nothing before the comma, so the call made for alert tag 13 reads "onSendCaip(,-1)".
    bool onSendCaip(const QString& marker, int index) override {
        calls << QStringLiteral("onSendCaip(%1,%2)").arg(marker).arg(index);
        return false;
    }
    // The entry is written before the real deletion runs, so whatever that deletion calls in turn
    // is listed after it. The swipe test relies on this order when it expects delDishs(NO_ALERT)
    // followed by delDishLogined(1).
    void delDishs(const QString& marker) override {
        calls << QStringLiteral("delDishs(%1)").arg(marker);
        if (realDeletes) UIDishLViewController::delDishs(marker);
    }
    void delAllDish(bool ask) override { calls << QStringLiteral("delAllDish(%1)").arg(ask); }

protected:
    // None of the overrides from here on calls the base, so a dispatched branch ends at its entry:
    // no line changes and no further dialog opens. Where an override takes a chosen entry or typed
    // text, that value is written down too, so a test checks both the branch and what was handed
    // to it.
    void allJiaoQ() override { calls << QStringLiteral("allJiaoQ"); }
    void allJiQ() override { calls << QStringLiteral("allJiQ"); }
    void chooseRebate() override { calls << QStringLiteral("chooseRebate"); }
    void printStatement() override { calls << QStringLiteral("printStatement"); }
    void printGuestBill() override { calls << QStringLiteral("printGuestBill"); }
    void pasteDeskDishs(bool ask) override { calls << QStringLiteral("pasteDeskDishs(%1)").arg(ask); }
    void joinConfirmed() override { calls << QStringLiteral("joinConfirmed"); }
    void openPanelWaiters() override { calls << QStringLiteral("openPanelWaiters"); }
    void openPanelConfirmed() override { calls << QStringLiteral("openPanelConfirmed"); }
    void hastenWithNotice(int e) override { calls << QStringLiteral("hastenWithNotice(%1)").arg(e); }
    void returnWithReason(int e) override { calls << QStringLiteral("returnWithReason(%1)").arg(e); }
    void giveWithReason(int e) override { calls << QStringLiteral("giveWithReason(%1)").arg(e); }
    void discountChosen(int e) override { calls << QStringLiteral("discountChosen(%1)").arg(e); }
    void joinTableChosen(int e) override { calls << QStringLiteral("joinTableChosen(%1)").arg(e); }
    void waiterChosen(int e) override { calls << QStringLiteral("waiterChosen(%1)").arg(e); }
    void setGuests(int n) override { calls << QStringLiteral("setGuests(%1)").arg(n); }
    void returnQuantity(const QString& t) override { calls << QStringLiteral("returnQuantity(%1)").arg(t); }
    void setBillTotal(const QString& t) override { calls << QStringLiteral("setBillTotal(%1)").arg(t); }
    void joinWithGuests(const QString& t) override { calls << QStringLiteral("joinWithGuests(%1)").arg(t); }
    // This operation takes no argument and finds its line through lineRow(). Writing down that row
    // shows which line the caller selected before calling.
    void delDishLogined() override { calls << QStringLiteral("delDishLogined(%1)").arg(lineRow()); }
    void deleteOneConfirmed() override { calls << QStringLiteral("deleteOneConfirmed"); }
    void applyTastesForAll() override { calls << QStringLiteral("applyTastesForAll"); }
    void otherFunction(int e) override { calls << QStringLiteral("otherFunction(%1)").arg(e); }
    void confirmWeighing() override { calls << QStringLiteral("confirmWeighing"); }
};

} // namespace

// Lines are built by hand in each test and put straight into desk->m_DishList. A test that does
// this after open() has to make the screen read them, by reloadData() or by an action that
// reloads.
class OrderListDialogs : public OrderListOnShell {
protected:
    void SetUp() override {
        OrderListOnShell::SetUp();
        // Tastes A, B, C and a method; "T2" is also inside a typed word below.
        auto taste = [&](const char* id, const char* text, bool method) {
            // A method goes into m_KwzfArray but not into the m_kouws tree, which feeds the taste
            // dialog. Index 0 of that tree is its root, so T1, T2 and T3 are entries 1, 2 and 3,
            // the numbers that tests pass to SelBtn. Adding a taste before these would shift those
            // numbers.
            NSKouwClass k;
            k.m_strKouwid = QString::fromUtf8(id);
            k.m_strKouw = QString::fromUtf8(text);
            k.m_bZuof = method;
            if (!method) db->m_kouws->AddItem(k.m_strKouwid, k.m_strKouw, QString(""));
            db->m_KwzfArray << k;
        };
        taste("T1", "微辣", false);
        taste("T2", "少冰", false);
        taste("T3", "免葱", false);
        taste("Z01", "清蒸", true);
        localTable();
        // The deleted list is reached through a static accessor and outlives a test. Lines left in
        // it by an earlier test in the same process would be counted in the menu's title and
        // restored into this table.
        NSServer::getRubbishs()->clear();
    }
    // Null when the row has no cell or the cell has no button of that name. The fixed-set test
    // uses this to show that a delete button is absent; the other callers click the result at
    // once, so they must name a row and button that exist.
    QPushButton* rowButton(int r, const char* name) {
        return row(r) ? row(r)->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
    }
    // The search goes through all descendants and matches the object name, so it suits names that
    // occur once on the screen. Buttons repeated in each row are fetched with rowButton instead.
    QPushButton* button(const char* name) {
        return screen->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    void shot(const QString& name) { testutil::shot(root.get(), QStringLiteral("orders"), name); }
    // Holds the table's unsent lines. Several tests remove this file before an action and then
    // check that it exists, which proves that the action itself wrote it.
    QString orderFile() const { return dataPath() + QStringLiteral("/A01.ATD"); }
    // The dish ids of the lines, with their links: "id@parentpos".
    static QStringList ids(const QList<DishPtr>& lines) {
        // A plain line or the head of a set carries its own position, and a component carries the
        // position of its head. So "801@3", "101@3" is a set at position 3 followed by one of its
        // components.
        QStringList out;
        for (const DishPtr& l : lines)
            out << QStringLiteral("%1@%2").arg(l->m_strCaipID()).arg(l->m_parentpos);
        return out;
    }
    // A set meal (fixed or not) with two components.
    QList<DishPtr> set(bool fixed, int state = NSDishClass::kStateNew) {
        // The head has both m_bisSet and m_bisExp, the components just m_bisExp. No links are set
        // here: a caller either runs RenumberParentPos on the desk afterwards or writes stale
        // links on purpose.
        DishPtr head = line("801", 1, state);
        head->m_bisSet = head->m_bisExp = true;
        head->m_bFixedSet = fixed;
        DishPtr a = line("101", 1, state), b = line("701", 1, state);
        a->m_bisExp = b->m_bisExp = true;
        return {head, a, b};
    }
    static DishPtr tasted(const char* dish, const QStringList& tastes, int state = NSDishClass::kStateNew) {
        // The array may mix taste ids such as T1 with free words such as 少盐. Its order matters,
        // since the tests compare the whole array after an edit.
        DishPtr l = line(dish, 1, state);
        l->m_KouwArray = tastes;
        l->CreateKouwString(*NSServer::getMenuLookup());
        return l;
    }
};

// ---- the dispatchers ----

TEST_F(OrderListDialogs, EachDispatcherActsByItsOwnTagTableAndIgnoresTheRest) {
    // Row 1 is a line with m_iVarQty set, and it is the one chengZ(1) opens the number keypad for
    // in the keypad cases below.
    DishPtr fish = line("201", 1, 1);
    fish->m_iVarQty = 1;
    desk->m_DishList = {line("101", 1), fish};
    auto* list = open<RecordingList>();
    list->setLineRow(0);
    list->setSendIndex(0);

    // A tag has a meaning only together with the kind of dialog that carries it. 760010 on a list
    // leads to joinTableChosen, but on a keypad to joinWithGuests; 760002 sets the guests from a
    // keypad and does nothing from a list. Each case therefore names both.
    enum Space { Alert, Select, Keypad };
    struct Case {
        Space space;
        int tag;
        int button;        // alerts: the button; lists: the chosen entry
        const char* typed; // keypads
        const char* call;  // "" for nothing
    };
    // Some alerts choose the operation by button, others pass the button on: tag 7 has a different
    // function for each of buttons 1 to 3, while tag 8 hands its number to otherFunction, so
    // button 12 gives otherFunction(12). The cases with an empty call cover declined answers and
    // tags that the table for that kind of dialog does not know, such as alert 14 or keypad
    // 760011.
    const Case cases[] = {
        {Alert, 1, 1, "", "delAllDish(0)"},
        {Alert, 1, 0, "", ""},
        {Alert, 2, 1, "", "allJiaoQ"},
        {Alert, 3, 1, "", "allJiQ"},
        {Alert, 4, 1, "", "deleteOneConfirmed"},
        {Alert, 4, 2, "", ""},
        {Alert, 5, 1, "", "delDishs(NO_ALERT)"},
        {Alert, 6, 1, "", "onSendCaip(NO_LOGIN,0)"},
        {Alert, 7, 1, "", "chooseRebate"},
        {Alert, 7, 2, "", "printStatement"},
        {Alert, 7, 3, "", "printGuestBill"},
        {Alert, 7, 0, "", ""},
        {Alert, 8, 1, "", "otherFunction(1)"},
        {Alert, 8, 12, "", "otherFunction(12)"},
        {Alert, 8, 0, "", ""},
        {Alert, 9, 1, "", "confirmWeighing"},
        {Alert, 10, 1, "", "pasteDeskDishs(0)"},
        {Alert, 11, 1, "", "joinConfirmed"},
        {Alert, 12, 1, "", "openPanelWaiters"},
        {Alert, 12, 2, "", "openPanelConfirmed"},
        {Alert, 12, 0, "", ""},
        {Alert, 13, 1, "", "onSendCaip(,-1)"},
        {Alert, 0, 1, "", ""},
        {Alert, 14, 1, "", ""},
        {Select, 980002, 0, "", "applyTastesForAll"},
        {Select, 980004, 2, "", "hastenWithNotice(2)"},
        {Select, 980005, 1, "", "returnWithReason(1)"},
        {Select, 980006, 3, "", "giveWithReason(3)"},
        {Select, 980007, 1, "", "discountChosen(1)"},
        {Select, 760010, 2, "", "joinTableChosen(2)"},
        {Select, 980011, 1, "", "waiterChosen(1)"},
        {Select, 980001, 1, "", ""},
        {Select, 760002, 1, "", ""},
        {Keypad, 760002, 0, "3", "setGuests(3)"},
        {Keypad, 760005, 0, "2", "returnQuantity(2)"},
        {Keypad, 760006, 0, "188", "setBillTotal(188)"},
        {Keypad, 760010, 0, "5", "joinWithGuests(5)"},
        {Keypad, 760011, 0, "5", ""},
        {Keypad, 980002, 0, "5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("space %1 tag %2 button %3")
                         .arg(int(c.space))
                         .arg(c.tag)
                         .arg(c.button)
                         .toStdString());
        list->calls.clear();
        if (c.space == Alert) {
            // Set to false first, so the check after the answer passes only if something in
            // between has set it to true again.
            NSServer::setCanR(false);
            // It deletes itself once answered.
            auto* alert = new AlertView(QStringLiteral("t"), QString(""), list, QStringLiteral("c"),
                                        QStringList(12, QStringLiteral("b")), root.get());
            alert->setTag(c.tag);
            alert->show();
            alert->pressButton(c.button);
            settle();
            EXPECT_TRUE(NSServer::getCanR()) << "every answer allows rotation again";
        } else if (c.space == Select) {
            // The taste dialog is opened and then given the tag of the case. The dispatcher goes
            // by the tag found when OK is pressed, so the same dialog can drive each list branch
            // without the screen having to be in the state that would normally open it.
            list->allDishKouw();
            ASSERT_TRUE(list->selectViewController());
            list->selectViewController()->setM_tag(c.tag);
            // 0 stands for no choice, so nothing is tapped. Any other number is tapped and should
            // come back as the argument: entry 2 under tag 980004 gives hastenWithNotice(2).
            if (c.button) list->selectViewController()->SelBtn(c.button);
            list->selectViewController()->OnButtonOK();
            // Recorded branches close nothing: whatever is open is still open.
            EXPECT_TRUE(list->selectViewController());
            // Cancelling starts a fade, and the screen keeps its pointer to the dialog until that
            // ends. Waiting for null makes sure the next case works on a dialog of its own and not
            // on one that is going away.
            list->SelectDlgCancel();
            ASSERT_TRUE(testutil::waitFor([&] { return !list->selectViewController(); }, 60000));
        } else {
            // Same method as for the lists: a real keypad is opened on the weighed line, its tag
            // is replaced, and the typed text is set directly before OK is dispatched.
            list->chengZ(1);
            ASSERT_TRUE(list->numViewController());
            list->numViewController()->setM_tag(c.tag);
            list->numViewController()->setM_strNum(QString::fromLatin1(c.typed));
            list->NumDlgOk();
            EXPECT_TRUE(list->numViewController());
            list->NumDlgCancel();
            ASSERT_TRUE(testutil::waitFor([&] { return !list->numViewController(); }, 60000));
        }
        // Joining with a space makes one comparison cover both sides: an unexpected second call
        // would lengthen the text, and a case that should do nothing must give the empty string.
        EXPECT_EQ(list->calls.join(u' '), QString::fromLatin1(c.call));
        EXPECT_TRUE(AlertView::openAlerts().isEmpty());
    }

    // A guest count of 0 is refused with one button under the hold's tag,
    // whose answer holds nothing; the keypad waits for a better count.
    list->calls.clear();
    list->chengZ(1);
    list->numViewController()->setM_tag(760002);
    list->numViewController()->setM_strNum(QStringLiteral("0"));
    list->NumDlgOk();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->tag(), 2);
    EXPECT_EQ(lastAlert()->message(), words("dishl46"));
    EXPECT_EQ(lastAlert()->buttonIndexes(), QList<int>{0});
    lastAlert()->pressButton(0);
    settle();
    EXPECT_TRUE(list->calls.isEmpty()) << qPrintable(list->calls.join(u' '));
    EXPECT_TRUE(list->numViewController());

    // A weighing keypad (row x 10000 + 86) still asks its own confirmation.
    list->numViewController()->setM_tag(10086);
    // The keypad is the one the refused guest count left open. Its tag 10086 reads as row 1, since
    // 1 x 10000 + 86 = 10086, and row 1 is the line with m_iVarQty set. The question that follows
    // has tag 9, whose button 1 leads to confirmWeighing in the table above.
    list->numViewController()->setM_strNum(QStringLiteral("1.2"));
    list->NumDlgOk();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->tag(), 9);
}

// Two dialogs overlap here: the cancelled one lives on until its fade ends, while the screen's
// pointer already holds the new one. If the end of the fade cleared whatever the pointer held at
// that moment, the new dialog would be lost. The QPointers turn null when their dialog is deleted,
// which lets the test tell the two apart.
TEST_F(OrderListDialogs, ADialogOpenedWhileTheLastOneFadesStaysAndTheTasteCancelDropsTheSharedTastes) {
    desk->m_DishList = {tasted("101", {"T1"})};
    open();
    screen->allDishKouw();
    QPointer<UISelectViewController> tastes = screen->selectViewController();
    ASSERT_TRUE(tastes);
    ASSERT_TRUE(screen->allKouws());
    // The shared tastes are those that all the new lines have in common. With a single new line
    // carrying T1, that is just T1.
    EXPECT_EQ(*screen->allKouws(), QStringList{"T1"});
    screen->SelectDlgCancel();
    EXPECT_FALSE(screen->allKouws()) << "dropped before the fade";
    EXPECT_TRUE(tastes) << "still fading";

    // The opening panel's first button opens the waiters while the tastes
    // fade. A hand-made panel answers with its inner view, which carries the tag.
    QWidget panel;
    ViewProps::setTag(&panel, 12);
    screen->alertView(&panel, 1);
    QPointer<UISelectViewController> waiters = screen->selectViewController();
    ASSERT_TRUE(waiters);
    EXPECT_NE(waiters, tastes);
    // The tag that the list dispatcher maps to waiterChosen, so the new dialog is tied to the
    // right branch as well as showing the right title.
    EXPECT_EQ(waiters->m_tag(), 980011);
    EXPECT_EQ(waiters->m_title()->text(), words("dishl62"));
    ASSERT_TRUE(testutil::waitFor([&] { return !tastes; }, 60000));
    settle();
    EXPECT_EQ(screen->selectViewController(), waiters.data()) << "the fade's end took only its own dialog";
    EXPECT_TRUE(waiters->isVisible());
    // The panel's closing answer (button 0) opens nothing more.
    screen->alertView(&panel, 0);
    EXPECT_EQ(screen->selectViewController(), waiters.data());
}

// ---- the other-functions menu ----

TEST_F(OrderListDialogs, TheMenuCountsTheDeletedLinesAndRestoresThemInOrderWithTheirSetRenumbered) {
    desk->m_DishList = {line("601", 1, 1), line("103", 1)};
    desk->RenumberParentPos();
    // Deleted from other places: a plain line, then a set whose links are stale.
    QList<DishPtr> gone{line("301", 2)};
    // Position 7 lies outside both the old and the restored list, so a link that was carried over
    // without renumbering would show in the result.
    for (const DishPtr& l : set(false)) {
        l->m_parentpos = 7;
        gone << l;
    }
    *NSServer::getRubbishs() = gone.mid(0, 3); // the set with one component left in the list
    open();
    for (bool landscape : {true, false}) {
        turn(landscape);
        button("bt_otherFun")->click();
        AlertView* menu = lastAlert();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->tag(), 8);
        // The count is of lines, not of quantities: 301 counts once although its quantity is 2,
        // and the set's head and its one remaining component count once each, which makes 3.
        EXPECT_EQ(menu->title(), TextUtil::formatArgs(words("dishl9"), 3));
        EXPECT_EQ(menu->buttonTitleAtIndex(1), TextUtil::formatArgs(words("dishl11"), 3));
        EXPECT_EQ(menu->buttonTitleAtIndex(12), words("dishl64"));
        EXPECT_FALSE(NSServer::getCanR()) << "no turning while the menu is open";
        const QRect window = root->rect();
        for (int i = 0; i <= 12; ++i) {
            QPushButton* b = menu->buttonAtIndex(i);
            ASSERT_TRUE(b) << i;
            // A button's own geometry is relative to its parent, so its corner is mapped into the
            // root's coordinates before it is compared with the window. All thirteen buttons, 0 to
            // 12, must fit in both orientations.
            const QRect onScreen(b->mapTo(root.get(), QPoint(0, 0)), b->size());
            EXPECT_TRUE(b->isVisible() && window.contains(onScreen)) << i;
            EXPECT_GE(b->height(), 34) << i;
            EXPECT_GE(b->fontMetrics().horizontalAdvance(b->text()), 1);
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width()) << "legible " << i;
        }
        // The title label is found by its text. Comparing its bottom with the y of button 1 is
        // meaningful as long as both have the same parent, so a change to the panel's layout
        // nesting has to be followed here.
        QLabel* title = nullptr;
        for (QLabel* l : menu->panel()->findChildren<QLabel*>())
            if (l->text() == menu->title()) title = l;
        ASSERT_TRUE(title);
        EXPECT_TRUE(title->isVisible() && menu->panel()->rect().contains(title->geometry()));
        EXPECT_LE(title->geometry().bottom(), menu->buttonAtIndex(1)->y()) << "the title is not covered";
        shot(QStringLiteral("other-functions"));
        menu->pressButton(0);
        EXPECT_TRUE(NSServer::getCanR());
    }
    button("bt_otherFun")->click();
    lastAlert()->pressButton(1);
    // Restored lines go to the end in the order of the deleted list. The set's head lands at
    // position 3, and its component's link changes from 7 to 3 with it. Component 701 is missing
    // because it was cut from the deleted list at the start.
    EXPECT_EQ(ids(desk->m_DishList), QStringList({"601@0", "103@1", "301@2", "801@3", "101@3"}));
    EXPECT_TRUE(NSServer::getRubbishs()->isEmpty());
    const QList<DeskPtr> saved =
        OfflineOrderFile::read(testutil::readFile(orderFile()), OfflineOrderFile::Kind::TableOrder);
    // Five lines are on the table, but 601 is already sent and is not written, which leaves four
    // in the file.
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0]->m_DishList.size(), 4) << "the unsent lines are saved";

    // An empty deleted list changes nothing, and still saves.
    QFile::remove(orderFile());
    button("bt_otherFun")->click();
    EXPECT_EQ(lastAlert()->title(), TextUtil::formatArgs(words("dishl9"), 0));
    lastAlert()->pressButton(1);
    EXPECT_EQ(desk->m_DishList.size(), 5);
    EXPECT_TRUE(QFile::exists(orderFile()));
}

// In English the table change has one name, on the list's button and in its
// menu, and the menu's title counts one deleted dish as well as several.
TEST_F(OrderListDialogs, InEnglishTheTableChangeHasOneNameAndTheDeletedCountReads) {
    testlang::use(QStringLiteral("ENGLISH.TXT"));
    desk->m_DishList = {line("601", 1, 1)};
    *NSServer::getRubbishs() = {line("301", 1)};
    open();
    // The English wording is written out here and below instead of being fetched with words(),
    // because the wording itself is under test: a lookup would agree with whatever the language
    // file says.
    EXPECT_EQ(button("bt_trun")->text(), QStringLiteral("Change table"));
    button("bt_otherFun")->click();
    AlertView* menu = lastAlert();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), QStringLiteral("Other functions (deleted: 1)"));
    QStringList entries;
    for (int i = 1; i <= 12; ++i) entries << menu->buttonTitleAtIndex(i);
    EXPECT_TRUE(entries.contains(QStringLiteral("Change table"))) << qPrintable(entries.join(u'|'));
    menu->pressButton(0);
    // Other tests in this fixture compare messages with literal Chinese text, so the language is
    // put back.
    testlang::use(QStringLiteral("CHINESE.TXT"));
}

// Lines put back from the deleted list or pasted from another table: a
// sold-out dish stays out with its group, and a notice names it.
TEST_F(OrderListDialogs, RestoringAndPastingLeaveASoldOutDishOutAndSaySo) {
    db->m_SellOut->AddItem(QStringLiteral("101"), QString(""), QStringLiteral("0"));
    // The list holds shared pointers, and comparing two such lists compares the pointers. The
    // later check against the deleted list therefore proves that the same line objects are still
    // there in the same order, not just equal dishes.
    const QList<DishPtr> meal = set(false);
    for (const DishPtr& l : meal)
        l->m_parentpos = 7;
    *NSServer::getRubbishs() = QList<DishPtr>{line("301", 2)} + meal;
    open();
    // For the paste, 101 is a plain line, so the notice names the dish alone. In the restored set
    // it is a component, so that notice gives the set's name with the dish in brackets behind it.
    const QString refusal = TextUtil::formatArgs(words("soldout2"), meal[1]->m_strCaipName);

    button("bt_otherFun")->click();
    lastAlert()->pressButton(1);
    EXPECT_EQ(ids(desk->m_DishList), QStringList({"301@0"}));
    EXPECT_EQ(*NSServer::getRubbishs(), meal) << "the set waits there, whole";
    ASSERT_TRUE(lastAlert());
    // The set is named with the dish that keeps it out.
    EXPECT_EQ(lastAlert()->message(),
              TextUtil::formatArgs(words("soldout2"),
                                   meal[0]->m_strCaipName + QStringLiteral("（%1）").arg(meal[1]->m_strCaipName)));
    lastAlert()->pressButton(0);

    *NSServer::getCaipCopys() = {line("601", 1), line("101", 2)};
    // The copied lines are marked as coming from B01, a different table from the A01 on the
    // screen. Of the two, 601 is added at position 1 and the sold-out 101 is left out.
    NSServer::setCopyDeskId(QStringLiteral("B01"));
    screen->pasteDeskDishs(false);
    EXPECT_EQ(ids(desk->m_DishList), QStringList({"301@0", "601@1"}));
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), refusal);
}

// ---- tastes for every new line ----

TEST_F(OrderListDialogs, TastesForAllRewriteEveryNewLineAndLeaveTheOthers) {
    struct Case {
        const char* what;
        QList<QStringList> before; // the new lines' tastes
        QList<int> taps;           // entries tapped in the dialog (1 A, 2 B, 3 C)
        const char* typed;
        // The codes shown as marked when the dialog opens: the tastes that all the new lines
        // share. {T1,T2} and {T1} share T1; {少盐} and {} share nothing.
        QStringList markedAtOpen;
        QList<QStringList> after;
        const char* freeWords;
        bool markRoot = false;
    };
    // The results follow from taking the tastes marked at opening off each new line and adding
    // those marked at OK to its end. With T1 unmarked and T3 marked, {T1,T2} becomes {T2,T3}; with
    // T1 kept, {T1,T2} becomes {T2,T1}. Typed words are split at the comma and added where
    // missing. A single space removes free words, with ids matched whole: T23桌 goes although it
    // contains T2. One screen serves all cases in turn, so the space case also shows that the
    // words remembered from the case before are emptied.
    const QList<Case> cases = {
        {"a shared taste unmarked, another marked",
         {{"T1", "T2"}, {"T1"}},
         {1, 3},
         "",
         {"T1"},
         {{"T2", "T3"}, {"T3"}},
         ""},
        {"a shared taste kept moves last",
         {{"T1", "T2"}, {"T2", "T1"}, {"T1", "x"}},
         {},
         "",
         {"T1"},
         {{"T2", "T1"}, {"T2", "T1"}, {"x", "T1"}},
         ""},
        {"typed words join every line lacking them",
         {{"少盐"}, {}},
         {},
         "少盐,多葱",
         {},
         {{"少盐", "多葱"}, {"少盐", "多葱"}},
         "少盐,多葱"},
        {"a single space takes exactly the free words",
         {{"T2", "T23桌", "少盐"}, {"T1", "T2"}},
         {},
         " ",
         {"T2"},
         {{"T2"}, {"T1", "T2"}},
         ""},
        {"nothing typed keeps the words", {{"少盐", "T1"}}, {}, "", {"T1"}, {{"少盐", "T1"}}, ""},
        {"the root is never added", {{}}, {}, "", {}, {{}}, "", true},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desk->m_DishList.clear();
        for (const QStringList& t : c.before)
            desk->m_DishList << tasted("101", t);
        // Sent and pending lines are never touched.
        DishPtr sent1 = tasted("103", {"T1"}, 1), sent3 = tasted("103", {"T1"}, 3),
                void4 = tasted("103", {}, 4), pending = tasted("103", {"T2"}, NSDishClass::kStateSending);
        // These four follow the new lines, so index i in the expected results still means the i-th
        // new line. They also test the opening marks: void4 has no tastes, so if lines that are
        // not new were counted, nothing would be shared and no entry would be marked.
        desk->m_DishList << sent1 << sent3 << void4 << pending;
        button("bt_top4")->click();
        UISelectViewController* dlg = screen->selectViewController();
        ASSERT_TRUE(dlg);
        EXPECT_TRUE(dlg->m_bmulti());
        EXPECT_EQ(dlg->m_title()->text(), words("dishl51"));
        QStringList marked;
        // A value of 1 in m_uint means marked. The loop starts at 1 because index 0 is the root of
        // the tree and not a taste.
        const NSATreeClass& shown = *dlg->m_tree();
        for (int e = 1; e < shown.m_length; ++e)
            if (shown.m_uint[e] == 1) marked << shown.m_code[e];
        EXPECT_EQ(marked, c.markedAtOpen);
        EXPECT_FALSE(db->m_kouws->m_uint.contains(1)) << "the menu's table keeps no mark";
        for (int tap : c.taps)
            dlg->SelBtn(tap);
        // A mark is forced onto the root, which no tap in this test does. The line must stay empty
        // afterwards, so the code that collects marked entries has to skip index 0.
        if (c.markRoot) {
            dlg->m_tree()->m_code[0] = QStringLiteral("ROOT");
            dlg->m_tree()->m_uint[0] = 1;
        }
        dlg->setM_writeText(QString::fromUtf8(c.typed));
        dlg->OnButtonOK();
        for (qsizetype i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(desk->m_DishList[i]->m_KouwArray, c.after[i]) << i;
        EXPECT_EQ(screen->lastFreeWords(), QString::fromUtf8(c.freeWords));
        EXPECT_EQ(sent1->m_KouwArray, QStringList{"T1"});
        EXPECT_EQ(sent3->m_KouwArray, QStringList{"T1"});
        EXPECT_TRUE(void4->m_KouwArray.isEmpty());
        EXPECT_EQ(pending->m_KouwArray, QStringList{"T2"});
        EXPECT_FALSE(screen->allKouws());
        ASSERT_TRUE(testutil::waitFor([&] { return !screen->selectViewController(); }, 60000));
    }
}

// With no new line there is nothing to apply the choice to. The tap on T1 must not reach the sent
// line, and the single space, which would otherwise empty the remembered free words, must leave
// them as they were. The order is still saved, as the removed file coming back shows.
TEST_F(OrderListDialogs, TastesForAllWithoutANewLineOpenUnmarkedAndOnlyReloadAndSave) {
    // Free words given to the new lines earlier.
    desk->m_DishList = {tasted("101", {})};
    open();
    screen->allDishKouw();
    screen->selectViewController()->setM_writeText(QStringLiteral("多葱"));
    screen->selectViewController()->OnButtonOK();
    ASSERT_EQ(screen->lastFreeWords(), QString::fromUtf8("多葱"));
    ASSERT_TRUE(testutil::waitFor([&] { return !screen->selectViewController(); }, 60000));

    desk->m_DishList = {tasted("103", {"T1"}, 1)};
    db->m_kouws->m_uint[2] = 1; // a mark left in the menu's table
    screen->allDishKouw();
    UISelectViewController* dlg = screen->selectViewController();
    ASSERT_TRUE(dlg);
    // The opened dialog has to start from clean marks: copying the table together with its m_uint
    // values would show T2 as marked.
    EXPECT_FALSE(dlg->m_tree()->m_uint.contains(1));
    dlg->SelBtn(1);
    dlg->setM_writeText(QStringLiteral(" "));
    QFile::remove(orderFile());
    dlg->OnButtonOK();
    EXPECT_EQ(desk->m_DishList[0]->m_KouwArray, QStringList{"T1"});
    EXPECT_EQ(screen->lastFreeWords(), QString::fromUtf8("多葱"));
    EXPECT_TRUE(QFile::exists(orderFile()));
    ASSERT_TRUE(testutil::waitFor([&] { return !screen->selectViewController(); }, 60000));
}

TEST_F(OrderListDialogs, TheTasteDialogWithItsMarksInBothOrientations) {
    // T1 and T3 stand in both lines, though in a different order, so both entries are marked. 少盐
    // is a free word and has no entry in the tree.
    desk->m_DishList = {tasted("101", {"T1", "T3"}), tasted("301", {"T3", "T1", "少盐"})};
    open();
    for (bool landscape : {true, false}) {
        turn(landscape);
        screen->allDishKouw();
        ASSERT_TRUE(screen->selectViewController());
        settle();
        shot(QStringLiteral("tastes-for-all"));
        // The dialog is cancelled and its fade waited out before the next turn, so the second
        // picture shows a dialog opened in that orientation.
        screen->SelectDlgCancel();
        ASSERT_TRUE(testutil::waitFor([&] { return !screen->selectViewController(); }, 60000));
    }
}

// ---- modifying and deleting ----

TEST_F(OrderListDialogs, TickedLinesGoWithTheirSetAndTheRestIsRenumberedSavedAndKeptOverARestart) {
    struct Case {
        const char* what;
        std::function<QList<DishPtr>()> lines;
        QList<int> ticked;
        QStringList left;
    };
    // In the first case the set fills rows 1 to 3, so ticking its head removes three lines and 103
    // moves from position 4 to 1. In the second, 601 and component 101 go, the head moves from 1
    // to 0 and the link of 701 follows it. In the third, the unsent 103 alone goes, and 102 moves
    // from 2 to 1.
    const QList<Case> cases = {
        {"a ticked set takes its unticked components",
         [&] { return QList<DishPtr>{line("601", 1)} + set(false) + QList<DishPtr>{line("103", 1)}; },
         {1},
         {"601@0", "103@1"}},
        {"a ticked component alone leaves its fixed set pointing right",
         [&] { return QList<DishPtr>{line("601", 1)} + set(true); },
         {0, 2},
         {"801@0", "701@0"}},
        {"sent lines stay ticked and nothing is returned",
         [&] {
             return QList<DishPtr>{line("601", 1, 1), line("103", 1), line("102", 1, 3)};
         },
         {0, 1, 2},
         {"601@0", "102@1"}},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desk->m_DishList = c.lines();
        desk->RenumberParentPos();
        *NSServer::getRubbishs() = {line("902", 1)};
        // The lines were replaced behind the screen's back, so the rows have to be rebuilt before
        // their tick buttons can be clicked.
        screen->reloadData();
        for (int r : c.ticked)
            rowButton(r, "chooseButton")->click();
        button("bt_del")->click();
        ASSERT_TRUE(lastAlert());
        // Tag 5 is the alert whose button 1 calls delDishs(NO_ALERT), so the confirmed deletion
        // runs without asking a second time.
        EXPECT_EQ(lastAlert()->tag(), 5);
        EXPECT_EQ(lastAlert()->message(), words("dishl7"));
        lastAlert()->pressButton(1);
        EXPECT_EQ(ids(desk->m_DishList), c.left);
        EXPECT_TRUE(AlertView::openAlerts().isEmpty()) << "no return was started";
        // Dish 902 was put there beforehand. An empty list afterwards shows that the confirmed
        // deletion clears the deleted list and that the lines it removed are not in it.
        EXPECT_TRUE(NSServer::getRubbishs()->isEmpty());
        for (const DishPtr& l : desk->m_DishList)
            EXPECT_EQ(l->m_bisChoose, l->m_iState != NSDishClass::kStateNew) << qPrintable(l->m_strCaipID());
        EXPECT_EQ(screen->m_dishTable->numberOfRows(0), int(desk->m_DishList.size()));
        // What a restart reads back: the unsent lines that are left.
        const QList<DeskPtr> saved =
            OfflineOrderFile::read(testutil::readFile(orderFile()), OfflineOrderFile::Kind::TableOrder);
        ASSERT_EQ(saved.size(), 1);
        // In the third case both remaining lines are sent, so nothing unsent is left. The file
        // must still hold its one table, with an empty list of lines.
        QStringList unsentLeft, reread;
        for (const DishPtr& l : desk->m_DishList)
            if (l->m_iState == NSDishClass::kStateNew) unsentLeft << l->m_strCaipID();
        for (const DishPtr& l : saved[0]->m_DishList)
            reread << l->m_strCaipID();
        EXPECT_EQ(reread, unsentLeft);
    }

    // Nothing ticked: nothing happens and nothing is asked.
    desk->clearAllChoose();
    // The last case left 601 and 102 ticked, which is why the ticks had to be cleared before this
    // step.
    const QStringList before = ids(desk->m_DishList);
    button("bt_del")->click();
    EXPECT_TRUE(AlertView::openAlerts().isEmpty());
    EXPECT_EQ(ids(desk->m_DishList), before);
}

TEST_F(OrderListDialogs, DeleteAllTakesUnsentLinesFromTheEndOnly) {
    struct Case {
        QList<int> states;
        QStringList left;
    };
    // State 101 is that of an unsent line here and has nothing to do with dish id 101. Lines are
    // taken from the end until a sent one is met: {1,1,101,101} loses its last two, while {101,1}
    // loses nothing because its last line is sent. An empty table still asks, saves and shows 0.
    const Case cases[] = {
        {{1, 1, 101, 101}, {"101@0", "102@1"}},
        {{101, 1}, {"101@0", "102@1"}},
        {{}, {}},
    };
    open();
    // Line i of a case takes dish i from this array, so a case may have at most four states.
    const char* dishes[] = {"101", "102", "103", "301"};
    for (const Case& c : cases) {
        desk->m_DishList.clear();
        for (int i = 0; i < c.states.size(); ++i)
            desk->m_DishList << line(dishes[i], 1, c.states[i]);
        desk->RenumberParentPos();
        *NSServer::getRubbishs() = {line("902", 1)};
        QFile::remove(orderFile());
        button("bt_top1")->click();
        ASSERT_TRUE(lastAlert());
        EXPECT_EQ(lastAlert()->tag(), 1);
        EXPECT_EQ(lastAlert()->message(), words("dishl14"));
        lastAlert()->pressButton(1);
        EXPECT_EQ(ids(desk->m_DishList), c.left);
        EXPECT_TRUE(NSServer::getRubbishs()->isEmpty());
        EXPECT_TRUE(QFile::exists(orderFile()));
        EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("lb_quality"))->text(),
                  QString::number(c.left.size()));
    }
    // Cancelled: nothing goes.
    desk->m_DishList = {line("101", 1)};
    button("bt_top1")->click();
    lastAlert()->pressButton(0);
    EXPECT_EQ(desk->m_DishList.size(), 1);
}

TEST_F(OrderListDialogs, TheRowDeleteAsksForItsLineAndConfirmedClearsTheOtherTicks) {
    desk->m_DishList = QList<DishPtr>{line("601", 1), line("103", 1)} + set(false);
    desk->RenumberParentPos();
    // A tick on a different line shows what the two answers do with it. Cancelling keeps it;
    // confirming drops it, so 601 stays on the table when the set in row 2 goes. The swipe below
    // differs: there, lines ticked earlier are deleted along with the swiped one.
    desk->m_DishList[0]->m_bisChoose = true;
    open();
    rowButton(2, "deleteButton")->click();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->tag(), 4);
    EXPECT_EQ(lastAlert()->message(),
              TextUtil::formatArgs(words("dishl8"), desk->m_DishList[2]->m_strCaipName));
    lastAlert()->pressButton(0);
    ASSERT_EQ(desk->m_DishList.size(), 5);
    EXPECT_TRUE(desk->m_DishList[0]->m_bisChoose) << "cancelled: the ticks stay";

    rowButton(2, "deleteButton")->click(); // the set, with its components
    lastAlert()->pressButton(1);
    EXPECT_EQ(ids(desk->m_DishList), QStringList({"601@0", "103@1"}));
    EXPECT_FALSE(desk->m_DishList[0]->m_bisChoose) << "confirmed: the other ticks are gone";
}

TEST_F(OrderListDialogs, ASwipeDeletesWithoutAskingAndOnSentLinesStartsTheReturnOfTheFirst) {
    desk->m_DishList = {line("601", 1), line("103", 1), line("301", 1), line("102", 1, 1), line("701", 1, 1)};
    desk->m_DishList[2]->m_bisChoose = true;
    auto* list = open<RecordingList>();
    // The swipe ticks its row and deletes without asking.
    list->UIDishLViewController::commitEditing(*list->m_dishTable, TableViewDataSource::EditingStyle::Delete,
                                               IndexPath{0, 0});
    EXPECT_EQ(list->calls, QStringList{"delDishs(NO_ALERT)"});
    // The deletion was just written down, so all five lines are still on the table for the next
    // screen, which runs it for real.
    screen.reset();

    auto* plain = open();
    *NSServer::getRubbishs() = {line("902", 1)};
    plain->commitEditing(*plain->m_dishTable, TableViewDataSource::EditingStyle::Delete, IndexPath{0, 0});
    EXPECT_TRUE(AlertView::openAlerts().isEmpty());
    EXPECT_EQ(ids(desk->m_DishList), QStringList({"103@0", "102@1", "701@2"})) << "the ticked 301 went along";
    EXPECT_TRUE(NSServer::getRubbishs()->isEmpty());
    screen.reset();

    // A swipe on a sent line with another sent one ticked: the first of them is returned.
    desk->m_DishList[2]->m_bisChoose = true;
    auto* returning = open<RecordingList>();
    // The deletion has to run for the return to be reached, while the return itself is still just
    // written down. Rows 1 and 2, dishes 102 and 701, are both sent and ticked, so the entry names
    // row 1 and the table keeps its three lines.
    returning->realDeletes = true;
    returning->commitEditing(*returning->m_dishTable, TableViewDataSource::EditingStyle::Delete,
                             IndexPath{0, 1});
    EXPECT_EQ(returning->calls, QStringList({"delDishs(NO_ALERT)", "delDishLogined(1)"}));
    EXPECT_EQ(desk->m_DishList.size(), 3);
    returning->calls.clear();
    returning->delDish(1);
    EXPECT_EQ(returning->calls, QStringList{"delDishLogined(1)"}) << "a sent line's row delete returns it";
}

TEST_F(OrderListDialogs, TheLocalAdministratorReturnsNothingByEitherDelete) {
    desk->m_DishList = {line("102", 1, 1)};
    auto admin = std::make_shared<NSUserClass>();
    admin->m_strUserDesc = NSServer::adminUserDesc();
    admin->m_strUserName = NSServer::getAdminCode();
    NSServer::setNowUser(admin);
    auto* list = open<RecordingList>();
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "row delete" : "ticked delete");
        if (way == 0) {
            list->delDish(0);
        } else {
            desk->m_DishList[0]->m_bisChoose = true;
            // The qualified name skips the recording override. Called the ordinary way, delDishs
            // would be written down and not run, so no refusal would appear and the check for an
            // empty call list would fail.
            list->UIDishLViewController::delDishs(QString());
        }
        ASSERT_TRUE(lastAlert());
        EXPECT_EQ(lastAlert()->message(), words("dishl27"));
        lastAlert()->pressButton(0);
        EXPECT_TRUE(list->calls.isEmpty()) << qPrintable(list->calls.join(u' '));
        // Both fields are written again so that the second way of deleting starts from the same
        // administrator values as the first.
        admin->m_strUserDesc = NSServer::adminUserDesc();
        admin->m_strUserName = NSServer::getAdminCode();
    }
}

TEST_F(OrderListDialogs, FixedSetsRefuseModifyingAndDeletingAComponentAlone) {
    desk->m_DishList = QList<DishPtr>{line("601", 1)} + set(true);
    desk->RenumberParentPos();
    open();
    for (bool landscape : {true, false}) {
        turn(landscape);
        // Row 1 is the head of the fixed set and row 2 its first component. Both must refuse a
        // change, since altering either would alter the set.
        for (int r : {1, 2}) {
            screen->modifyCaip(r);
            ASSERT_TRUE(lastAlert());
            EXPECT_EQ(lastAlert()->message(), QString::fromUtf8("固定套餐无法修改，请重新点选"));
            if (r == 1) shot(QStringLiteral("fixed-set-modify"));
            lastAlert()->pressButton(0);
        }
        EXPECT_FALSE(rowButton(2, "deleteButton")) << "no delete button on a fixed component";
        // The row offers no button for this, so the method is called directly: the refusal has to
        // hold by itself and not depend on the button being hidden.
        screen->delDish(2);
        ASSERT_TRUE(lastAlert());
        EXPECT_EQ(lastAlert()->message(), QString::fromUtf8("固定套餐内的菜无法单独删除"));
        shot(QStringLiteral("fixed-set-delete"));
        lastAlert()->pressButton(0);
        EXPECT_EQ(desk->m_DishList.size(), 4);
    }
}

TEST_F(OrderListDialogs, EveryDeleteConfirmationInBothOrientations) {
    desk->m_DishList = {line("601", 1), line("103", 1), line("102", 1, 1)};
    // With nothing ticked, bt_del asks no question, and there would be no dialog to take a picture
    // of.
    desk->m_DishList[1]->m_bisChoose = true;
    open();
    for (bool landscape : {true, false}) {
        turn(landscape);
        struct Ask {
            const char* name;
            std::function<void()> press;
        };
        const Ask asks[] = {{"delete-one", [&] { rowButton(0, "deleteButton")->click(); }},
                            {"delete-ticked", [&] { button("bt_del")->click(); }},
                            {"delete-all", [&] { button("bt_top1")->click(); }}};
        for (const Ask& a : asks) {
            a.press();
            ASSERT_TRUE(lastAlert()) << a.name;
            shot(QString::fromLatin1(a.name));
            // Each question is answered with button 0, so the three lines and the tick are still
            // in place for the next question and the next orientation.
            lastAlert()->pressButton(0);
        }
    }
    EXPECT_EQ(desk->m_DishList.size(), 3);
}

// ---- the screen inside the terminal against the real restaurant-server ----

#include "NSDeskClass.h"
#include "OrderListTags.h"
#include "OrderListTerminal.h"
#include "SwitchViewController.h"
#include "UICaipViewController.h"
#include "UITaoCanViewController.h"

class OrderListInTheTerminal : public OrderListTerminal {
protected:
    void SetUp() override {
        OrderListTerminal::SetUp();
        desk = localTable(QStringLiteral("A01"));
        openList();
    }

    // Tests add lines to this object after the list has opened and then call reloadData(), so it
    // must be the very table that the list shows.
    DeskPtr desk;
};

TEST_F(OrderListInTheTerminal, TheSoldOutEntryRefreshesTheListFromTheServerAndShowsIt) {
    // The table of sold-out dishes is emptied first, so whatever it holds afterwards came with the
    // refresh. It is read through the pointer taken here, which means the refresh has to fill this
    // same object.
    const auto soldOut = NSServer::getCaipDB()->m_SellOut;
    soldOut->RemoveAll();
    list()->findChild<QPushButton*>(QStringLiteral("bt_otherFun"))->click();
    ASSERT_FALSE(AlertView::openAlerts().isEmpty());
    AlertView::openAlerts().last()->pressButton(8);
    settle();
    ASSERT_TRUE(root()->taoCanViewController());
    EXPECT_EQ(root()->taoCanViewController()->type(), 2);
    // Index 0 is the root and is passed over. An entry counts as sold out when its state is "0".
    // The check asks for 702 and 205 to be among the entries, so further sold-out dishes do not
    // disturb it.
    QStringList gone;
    for (int i = 1; i < soldOut->m_length; ++i)
        if (soldOut->m_state.value(i) == QLatin1String("0")) gone << soldOut->m_code.value(i);
    EXPECT_TRUE(gone.contains(QStringLiteral("702")) && gone.contains(QStringLiteral("205")))
        << qPrintable(gone.join(u' '));
    EXPECT_TRUE(AlertView::openAlerts().isEmpty()) << "no refusal";
}

TEST_F(OrderListInTheTerminal, ModifyOpensTheDishDetailForThatLineAndTheListShowsTheChange) {
    const auto db = NSServer::getCaipDB();
    // Two dishes are needed so that the second row can be used: a detail that opened for the first
    // line regardless of the row pressed would be noticed.
    QList<CaipPtr> plain;
    for (const CaipPtr& c : db->m_CaipArray)
        if (!c->m_bisSet && plain.size() < 2) plain << c;
    ASSERT_EQ(plain.size(), 2);
    for (const CaipPtr& c : plain) {
        auto l = std::make_shared<NSDishClass>();
        l->CopyCaip(c, *NSServer::getMenuLookup());
        l->m_fQuantity = 1;
        desk->m_DishList << l;
    }
    list()->reloadData();
    QPushButton* modify = list()
                              ->m_dishTable->cellForRow(IndexPath{0, 1})
                              ->findChild<QPushButton*>(QStringLiteral("modifyButton"));
    ASSERT_TRUE(modify);
    modify->click();
    settle();
    ASSERT_TRUE(root()->caipViewController());
    EXPECT_EQ(root()->caipViewController()->type(), 1);
    EXPECT_EQ(root()->caipViewController()->givenLine(), desk->m_DishList[1]) << "that very line";
    // The quantity is changed on the line object itself while the detail is open. The new figure
    // can appear in the row only if the list reads its lines again on the way back.
    desk->m_DishList[1]->m_fQuantity = 3;
    root()->caipBackToDishlist();
    settle();
    EXPECT_TRUE(root()->isShown(list()));
    auto* qty =
        list()->m_dishTable->cellForRow(IndexPath{0, 1})->findChild<QLabel*>(QStringLiteral("quantity"));
    ASSERT_TRUE(qty);
    EXPECT_TRUE(qty->text().startsWith(QStringLiteral("3"))) << qPrintable(qty->text());
}

// Lines ordered before the menu was switched (午市菜单 has neither 水煮鱼 nor
// 蒜蓉扇贝) are sent and read back under their names: no notice says the
// table holds dishes off the menu or that the re-read failed, at the send or
// at a later press.
TEST_F(OrderListInTheTerminal, LinesOrderedBeforeTheMenuWasSwitchedKeepTheirNamesWithoutANotice) {
    // The network check is replaced by one that answers yes, so sending does not depend on the
    // connection of the machine that runs the test.
    NSServer::setWifiCheck([] { return true; });
    serverLogIn("1001");
    const DeskPtr table = serverTable(QStringLiteral("A02"), 2);
    const auto db = NSServer::getCaipDB();
    // The lines are copied from the menu while the old one is still loaded. After the switch the
    // lookup for 104 gives null, so from then on its name can no longer come from the menu entry.
    for (const char* id : {"104", "101", "204"}) {
        auto l = std::make_shared<NSDishClass>();
        l->CopyCaip(db->GetCaipFromID(QString::fromLatin1(id)), *NSServer::getMenuLookup());
        l->m_fQuantity = 1;
        l->m_struid = QStringLiteral("-1");
        table->m_DishList << l;
    }
    // 设置 → 当前菜谱 → 午市菜单, as the settings switch it.
    db->selectCaipuID = QStringLiteral("2");
    db->saveNowCaipuID();
    db->loadDBCplb(QStringLiteral("2"));
    db->loadDBCaip(QStringLiteral("2"));
    ASSERT_FALSE(db->GetCaipFromID(QStringLiteral("104")));
    list()->reloadData();

    // In the order of the ids 104, 101 and 204. The dish in the middle is not among those the new
    // menu lacks, so the test covers dishes on and off the menu in one order.
    const QStringList names = {QStringLiteral("水煮鱼"), QStringLiteral("红烧肉"),
                               QStringLiteral("蒜蓉扇贝")};
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press ? "a later press" : "the send");
        list()->findChild<QPushButton*>(QStringLiteral("bt_send"))->click();
        settle();
        // The confirmation is answered if it appears and is not demanded, because the same steps
        // serve both presses and the lines are already sent at the second.
        if (AlertView* confirm = alertTagged(OrderListTags::kAlertSendConfirm)) {
            confirm->pressButton(1);
            settle();
        }
        QStringList notices;
        for (AlertView* a : AlertView::openAlerts())
            notices << a->message();
        EXPECT_TRUE(notices.isEmpty()) << qPrintable(notices.join(" | "));
        // The notices are collected and checked before this closes them, and the second press then
        // starts with no alert open.
        dismissAll();
        QStringList shown;
        for (int r = 0; r < table->m_DishList.size(); ++r) {
            EXPECT_EQ(table->m_DishList[r]->m_iState, 1);
            TableViewCell* c = list()->m_dishTable->cellForRow(IndexPath{0, r});
            auto* name = c ? c->findChild<QLabel*>(QStringLiteral("name")) : nullptr;
            // A missing cell or label becomes visible text, so the comparison fails with a
            // readable list instead of the test following a null pointer.
            shown << (name ? name->text() : QStringLiteral("(no row)"));
        }
        EXPECT_EQ(shown, names);
    }
}
