// Confirming, going back, the serving type and deleting on the dish detail
// screen: what happens to the line, the table and the set being composed.

#include "DishTest.h"
#include "LanguageText.h"
#include "TextUtil.h"

#include <functional>
#include "SwitchViewController.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "ToastPresenter.h"
#include "UIDishLViewController.h"
#include "UINumViewController.h"
#include "UITaoCanViewController.h"

// Plays a waiter's steps on the dish detail screen and compares what reaches the order. A test
// puts lines on desk, opens the screen with a CaipDetail type and a dish id or an existing line,
// changes the line or the marks, then confirms, goes back or deletes. The result is read from
// desk's list in memory, from the table's file or from the rows of the order list. Taste marks are
// shared between open screens, while method marks belong to one screen. Lines form groups through
// m_parentpos, so a list built by hand is renumbered where groups matter.
class DishCommit : public DishTest {
protected:
    // The table's lines as "id×qty" in list order.
    QStringList onTable() const {
        // The order is part of the result, so a component that lands in the wrong place fails the
        // comparison.
        QStringList out;
        for (const DishPtr& d : desk->m_DishList)
            out << d->m_strCaipID() + QStringLiteral("×") + TextUtil::fmtNum(d->m_fQuantity);
        return out;
    }
    // What the table's file holds after a save, read back.
    QStringList saved() const {
        // A fresh desk that knows only the table's id: its lines come from the load, not from the
        // desk the test has been changing.
        auto back = std::make_shared<NSDeskClass>();
        back->m_strDeskID = desk->m_strDeskID;
        NSServer::loadSelectDish(back);
        QStringList out;
        for (const DishPtr& d : back->m_DishList)
            out << d->m_strCaipID() + QStringLiteral("×") + TextUtil::fmtNum(d->m_fQuantity);
        return out;
    }
    // The rows of the open order list as a waiter reads them: name, quantity, price.
    QStringList listRows() const {
        QStringList out;
        UIDishLViewController* list = root()->listViewController();
        // With no order list open the result is empty, so a comparison with expected rows fails
        // instead of reading a missing screen.
        if (!list) return out;
        for (int r = 0; r < list->m_dishTable->numberOfRows(0); ++r) {
            TableViewCell* cell = list->m_dishTable->cellForRow(IndexPath{0, r});
            QStringList texts;
            // The labels are found by object name and read straight away, so a row's cell has to
            // hold all three.
            for (const char* name : {"name", "quantity", "price"})
                texts << cell->findChild<QLabel*>(QString::fromLatin1(name))->text();
            out << texts.join(u' ');
        }
        return out;
    }
    // A set line of 801 with its components on the table, quantity `qty`.
    void setOnTable(float qty) {
        // The head line carries both flags, the components only m_bisExp. One set holds 101 once
        // and 301 twice, so qty 2 puts 801×2, 101×2 and 301×4 on the table.
        DishPtr set = tableLine(QStringLiteral("801"), qty);
        set->m_bisSet = set->m_bisExp = true;
        DishPtr c1 = tableLine(QStringLiteral("101"), 1 * qty), c2 = tableLine(QStringLiteral("301"), 2 * qty);
        c1->m_bisExp = c2->m_bisExp = true;
        desk->m_DishList = {set, c1, c2};
        // Numbered once the order stands, so that the three lines carry the position of their
        // head.
        desk->RenumberParentPos();
    }
};

// The question comes when a line not yet sent holds the same dish, a component of a set included.
// A sent line does not count, and neither does the line being edited itself.
TEST_F(DishCommit, TheSameDishOnTheTableIsAskedAboutInEveryTypeButAnOrderedLine) {
    struct Case {
        int type;
        const char* onTable; // "new", "sent" or "component"
        bool asks;
    } const cases[] = {
        {CaipDetail::kFromMenu, "new", true},       {CaipDetail::kFromMenu, "sent", false},
        {CaipDetail::kFromHome, "component", true}, {CaipDetail::kAddToSet, "new", true},
        {CaipDetail::kSetComponent, "new", true},   {CaipDetail::kSetComponent, "sent", false},
        {CaipDetail::kOrderedLine, "new", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.onTable);
        DishPtr there = tableLine(QStringLiteral("101"));
        if (QByteArray(c.onTable) == "sent") there->m_iState = 1;
        if (QByteArray(c.onTable) == "component") there->m_bisExp = true;
        desk->m_DishList = {there};
        // A second object with the same dish id, so the line on the table is not the one being
        // edited. The ordered-line case opens the table's own line instead.
        const DishPtr component = tableLine(QStringLiteral("101"));
        UICaipViewController* s =
            open(c.type, QStringLiteral("101"), c.type == CaipDetail::kOrderedLine ? there : component);
        ASSERT_TRUE(s);
        tap(button(s, "bt_select"));
        if (!c.asks) {
            EXPECT_FALSE(lastAlert());
            EXPECT_FALSE(root()->caipViewController()) << "committed and gone";
            continue;
        }
        ASSERT_TRUE(lastAlert());
        EXPECT_EQ(lastAlert()->tag(), CaipDetail::kSameDishAlertTag);
        EXPECT_EQ(lastMessage(), langText("caipv1"));
        // Button 0 cancels and button 1 agrees.
        lastAlert()->pressButton(0);
        settle();
        EXPECT_EQ(desk->m_DishList.size(), 1) << "cancel adds nothing";
        // Cancelling the question leaves the detail screen open, so it is closed by hand before
        // the next case opens its own.
        s->backTo();
        settle();
    }

    // Its OK orders the dish once more.
    desk->m_DishList = {tableLine(QStringLiteral("101"))};
    UICaipViewController* s = open(CaipDetail::kFromMenu, QStringLiteral("101"));
    tap(button(s, "bt_select"));
    ASSERT_TRUE(lastAlert());
    lastAlert()->pressButton(1);
    settle();
    EXPECT_EQ(onTable(), (QStringList{"101×1", "101×1"}));
    EXPECT_FALSE(root()->caipViewController());
}

TEST_F(DishCommit, ARequiredMethodIsAskedForUnlessARemarkStandsAndARefusalChangesNothing) {
    UICaipViewController* s = open(CaipDetail::kFromMenu, QStringLiteral("201"));
    ASSERT_TRUE(s);
    // A taste does not stand in for the method that dish 201 requires, so the confirmation is
    // refused although T11 is marked.
    markTaste(QStringLiteral("T11"));
    tap(button(s, "bt_select"));
    EXPECT_EQ(lastMessage(), langText("caipv2"));
    closeAlerts();
    EXPECT_TRUE(desk->m_DishList.isEmpty());
    EXPECT_TRUE(s->m_dish()->m_KouwArray.isEmpty()) << "the refused taste did not stick to the line";
    EXPECT_EQ(s->m_dish()->m_strZuofShul, QString(""));

    // The guest takes the taste back and chooses a method: only the method is ordered.
    markTaste(QStringLiteral("T11"), -1);
    markMethod(s, QStringLiteral("Z01"));
    tap(button(s, "bt_select"));
    ASSERT_EQ(desk->m_DishList.size(), 1);
    EXPECT_EQ(desk->m_DishList[0]->m_KouwArray, QStringList{"Z01"});
    EXPECT_EQ(desk->m_DishList[0]->m_strKouw, QStringLiteral("清蒸"));

    // A remark stands in for the method.
    desk->m_DishList.clear();
    s = open(CaipDetail::kFromMenu, QStringLiteral("201"));
    // The remark goes straight into the line, not through the marks. Its closing comma is gone
    // from m_strKouw once the line is ordered.
    s->m_dish()->AddKouwID(QStringLiteral("少放盐,"));
    tap(button(s, "bt_select"));
    EXPECT_FALSE(lastAlert());
    EXPECT_EQ(onTable(), QStringList{"201×1"});
    EXPECT_EQ(desk->m_DishList[0]->m_strKouw, QStringLiteral("少放盐"));
}

TEST_F(DishCommit, EmptyNameNoQuantityOrSoldOutRefuseANewLine) {
    struct Case {
        const char* key;
        std::function<void(UICaipViewController*)> spoil;
    } const cases[] = {
        {"selectcaip8", [](UICaipViewController* s) { s->m_dish()->m_strCaipName = QString(""); }},
        {"selectcaip9", [](UICaipViewController* s) { s->m_dish()->m_fQuantity = 0; }},
        {"selectcaip10",
         [this](UICaipViewController*) { db->m_SellOut->AddItem(QStringLiteral("101"), QString(""), "0"); }},
    };
    // The sold-out entry stays in db for the rest of the test, so that case comes last and the two
    // before it run with 101 still on sale.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        UICaipViewController* s = open(CaipDetail::kFromHome, QStringLiteral("101"));
        ASSERT_TRUE(s);
        c.spoil(s);
        markTaste(QStringLiteral("T12"));
        // Confirming a new line writes its state and its tastes, so both are given something to
        // lose: after a refusal the state has to be 1 again and the marked T12 must not be in the
        // line.
        s->m_dish()->m_iState = 1;
        tap(button(s, "bt_select"));
        EXPECT_EQ(lastMessage(), langText(c.key));
        closeAlerts();
        EXPECT_TRUE(desk->m_DishList.isEmpty());
        EXPECT_TRUE(s->m_dish()->m_KouwArray.isEmpty());
        EXPECT_EQ(s->m_dish()->m_iState, 1) << "the line as it was";
        EXPECT_TRUE(root()->caipViewController()) << "the screen stays open";
        s->backTo();
        settle();
    }
}

TEST_F(DishCommit, AMethodThatIsADishBecomesAnAddOnLineBehindTheNewLine) {
    UICaipViewController* s = open(CaipDetail::kFromMenu, QStringLiteral("301"));
    ASSERT_TRUE(s);
    s->m_dish()->m_fQuantity = 3;
    markMethod(s, QStringLiteral("Z07"));
    // An add-on's quantity is its count times the line's: 2 × 3 = 6, the 505×6 below.
    markMethod(s, QStringLiteral("505"), QStringLiteral("2"));
    markTaste(QStringLiteral("T21"));
    // With 101 already on the table the new group starts at position 1, so a head position wrongly
    // left at 0 would be noticed.
    desk->m_DishList = {tableLine(QStringLiteral("101"))};
    desk->RenumberParentPos();
    tap(button(s, "bt_select"));
    EXPECT_FALSE(lastAlert());
    ASSERT_EQ(onTable(), (QStringList{"101×1", "301×3", "505×6"}));
    const DishPtr line = desk->m_DishList[1], addOn = desk->m_DishList[2];
    EXPECT_EQ(line->m_iState, NSDishClass::kStateNew);
    EXPECT_EQ(line->m_struid, QStringLiteral("-1"));
    EXPECT_EQ(line->m_parentpos, 1);
    // The ordered dish becomes the head of a group. m_bisSet is what tells it from the add-on
    // behind it, which carries the other two flags as well.
    EXPECT_TRUE(line->m_bisSet && line->m_bAddOn && line->m_bisExp);
    EXPECT_TRUE(line->m_fPrice2.isZero()) << "the add-on is billed on its own line only";
    EXPECT_EQ(line->m_KouwArray, (QStringList{"T21", "Z07"})) << "the add-on method is no taste";
    EXPECT_EQ(line->m_strZuofShul, QStringLiteral(",2,")) << "one entry a method, only the second counted";
    EXPECT_TRUE(addOn->m_bAddOn && addOn->m_bisExp && !addOn->m_bisSet);
    EXPECT_EQ(addOn->m_parentpos, 1);
    EXPECT_EQ(addOn->m_struid, QStringLiteral("-1"));
    EXPECT_EQ(saved(), (QStringList{"101×1", "301×3", "505×6"})) << "the table's file rewritten";
}

TEST_F(DishCommit, ASetConfirmedBeforeItsListWasOpenedIsOrderedWholeAtItsOwnPrice) {
    for (const int type : {CaipDetail::kFromMenu, CaipDetail::kFromHome}) {
        SCOPED_TRACE(type);
        // Without this the second round would find the first one's 801 on the table and be asked
        // about the same dish.
        desk->m_DishList.clear();
        UICaipViewController* s = open(type, QStringLiteral("801"));
        ASSERT_TRUE(s);
        // The timer that opens the component list is still running, so the tap below confirms the
        // set before its components were shown.
        EXPECT_TRUE(s->bomShowTimer().isActive());
        s->m_dish()->m_fQuantity = 2;
        tap(button(s, "bt_select"));
        // The components follow the set's quantity: 1 × 2 and 2 × 2. The head stands first, so the
        // three lines carry position 0.
        EXPECT_EQ(onTable(), (QStringList{"801×2", "101×2", "301×4"}));
        for (const DishPtr& d : desk->m_DishList) {
            EXPECT_EQ(d->m_parentpos, 0);
            EXPECT_EQ(d->m_struid, QStringLiteral("-1"));
        }
        EXPECT_FALSE(root()->caipViewController());
        root()->dishlist();
        settle();
        EXPECT_EQ(listRows(), (QStringList{"商务套餐 2份 176", "红烧肉 2份 0", "清炒时蔬 4份 0"}))
            << "two sets at 88, their dishes inside the price";
        root()->dishlistBackToSelectCaip();
        settle();
    }
    // Gives a timer that outlived its screen the time to fire, which would bring up the component
    // list.
    QTest::qWait(600);
    EXPECT_FALSE(root()->taoCanViewController()) << "the screen left before its timer ran";
}

TEST_F(DishCommit, ASetEditedFromTheOrderListKeepsWhatTheListShows) {
    // 801 (101, 301 x2) ordered from the menu; in the order list 101 is
    // deleted and 301 lowered to 1 (a set holds no more than its groups
    // allow); the set opened there and confirmed as it is leaves the table
    // as the list showed it.
    struct Case {
        const char* name;
        bool backedOut;  // an edit of the set was left by back first
        bool listOpened; // its component list opened before the confirmation
    } const cases[] = {{"at once", false, false}, {"after its list", false, true}, {"after a back", true, false}};
    // The cases differ in what the set's screen has done before the confirmation. In each the
    // edited components have to stay, and the menu's own 101 and 301×2 must not come back.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        desk->m_DishList.clear();
        UICaipViewController* s = open(CaipDetail::kFromMenu, QStringLiteral("801"));
        ASSERT_TRUE(s);
        tap(button(s, "bt_select"));
        ASSERT_EQ(onTable(), (QStringList{"801×1", "101×1", "301×2"}));
        root()->dishlist();
        settle();
        UIDishLViewController* list = root()->listViewController();
        ASSERT_TRUE(list);
        // The cell is looked up at each call because the rows shift: row 1 is 101 before the
        // deletion and 301 after it.
        auto rowButton = [&](int r, const char* name) {
            TableViewCell* cell = list->m_dishTable->cellForRow(IndexPath{0, r});
            return cell ? cell->findChild<QPushButton*>(QString::fromLatin1(name)) : nullptr;
        };
        // The set is opened and left again while 101 is still in it. Components remembered from
        // that visit would be out of date by the later confirmation.
        if (c.backedOut) {
            tap(rowButton(0, "modifyButton"));
            ASSERT_TRUE(root()->caipViewController());
            tap(button(root()->caipViewController(), "bt_back"));
        }
        tap(rowButton(1, "deleteButton"));
        ASSERT_TRUE(lastAlert());
        // Deleting from the order list asks first, and button 1 agrees.
        lastAlert()->pressButton(1);
        settle();
        tap(rowButton(1, "modifyButton"));
        s = root()->caipViewController();
        ASSERT_TRUE(s);
        ASSERT_EQ(s->m_dish()->m_strCaipID(), QStringLiteral("301"));
        // Takes one off the quantity, from 2 to 1.
        tap(s->caipFormController()->bt_del);
        tap(button(s, "bt_select"));
        // Read before the set is opened again, so the rows after its confirmation can be held
        // against these.
        const QStringList shown = listRows();
        ASSERT_EQ(onTable(), (QStringList{"801×1", "301×1"}));

        tap(rowButton(0, "modifyButton"));
        s = root()->caipViewController();
        ASSERT_TRUE(s);
        if (c.listOpened) {
            // Nothing is tapped to get the component list: it comes up by itself after the detail
            // has opened. The test waits for it, and then for it to be gone, before confirming.
            ASSERT_TRUE(waitFor([&] { return root()->taoCanViewController() != nullptr; }));
            settle();
            tap(root()->taoCanViewController()->bt_back());
            ASSERT_TRUE(waitFor([&] { return !root()->taoCanViewController(); }));
        }
        tap(button(s, "bt_select"));
        EXPECT_FALSE(root()->caipViewController());
        EXPECT_EQ(onTable(), (QStringList{"801×1", "301×1"}));
        EXPECT_EQ(saved(), onTable());
        EXPECT_EQ(listRows(), shown);
        root()->dishlistBackToSelectCaip();
        settle();
    }
}

TEST_F(DishCommit, EditingASetLineScalesItsComponentsAndPutsThemBehindIt) {
    // The table holds 801×2, 101×2 and 301×4. A component's share is its quantity over the set's,
    // so raising the set to 3 gives 2 / 2 × 3 = 3 and 4 / 2 × 3 = 6.
    setOnTable(2);
    const DishPtr set = desk->m_DishList[0], c1 = desk->m_DishList[1], c2 = desk->m_DishList[2];
    // A line behind the group shows whether the components go back between it and the head or land
    // at the end of the table.
    desk->m_DishList << tableLine(QStringLiteral("505"));
    desk->RenumberParentPos();
    UICaipViewController* s = open(CaipDetail::kOrderedLine, QString(), set);
    ASSERT_TRUE(s);
    // Stopped so that the component list does not open over the detail while the test works on it.
    s->bomShowTimer().stop();
    s->m_dish()->m_fQuantity = 3;
    tap(button(s, "bt_select"));
    EXPECT_EQ(onTable(), (QStringList{"801×3", "301×6", "101×3", "505×1"})) << "reverse order of the list";
    // The pointers are compared: the same objects come back moved and rescaled, not new lines in
    // their place.
    EXPECT_EQ(desk->m_DishList[1], c2);
    EXPECT_EQ(desk->m_DishList[2], c1);
    EXPECT_EQ(c1->m_parentpos, 0);
    // A line that belongs to no group carries its own position.
    EXPECT_EQ(desk->m_DishList[3]->m_parentpos, 3);
    EXPECT_EQ(saved(), onTable());
}

// A set's dishes and a dish's add-on lines join at their share times the
// line's quantity: a quantity the keypads would refuse (and the server with
// them) is refused before anything joins, in the keypads' words; at the
// limit everything joins.
TEST_F(DishCommit, NoMemberJoinsAtAQuantityTheKeypadsRefuse) {
    struct Case {
        const char* name;
        int type;
        const char* dish;
        const char* addOnCount; // the add-on 505 chosen with this count, or none
        float quantity;
        QStringList joined; // empty: refused, the table as it was
    } const cases[] = {
        {"a set from the menu", CaipDetail::kFromMenu, "801", nullptr, 5000, {}},
        {"a set from the menu at the limit", CaipDetail::kFromMenu, "801", nullptr, 4999.99f,
         {"801×4999.99", "101×4999.99", "301×9999.98"}},
        {"a dish with an add-on", CaipDetail::kFromMenu, "301", "2", 5001, {}},
        {"a dish with an add-on at the limit", CaipDetail::kFromMenu, "301", "2", 4999, {"301×4999", "505×9998"}},
        {"a set of the table", CaipDetail::kOrderedLine, "801", nullptr, 5000, {}},
        {"a set of the table at the limit", CaipDetail::kOrderedLine, "801", nullptr, 4999,
         {"801×4999", "301×9998", "101×4999"}},
    };
    // In the refused cases it is the member that grows too large, not the line itself. 301 is in
    // the set twice, so 5000 would make it 10000, while 4999.99 gives 9999.98. The add-on with
    // count 2 does the same: 5001 would make 10002, and 4999 gives 9998.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An accepted case is told by the absence of an alert, so none may be left over from the
        // case before.
        closeAlerts();
        desk->m_DishList.clear();
        if (c.type == CaipDetail::kOrderedLine) setOnTable(1);
        // Empty for the menu cases and the whole set for those on the table, so one comparison
        // serves both after a refusal.
        const QStringList before = onTable();
        UICaipViewController* s = c.type == CaipDetail::kOrderedLine
                                      ? open(c.type, QString(), desk->m_DishList[0])
                                      : open(c.type, QString::fromLatin1(c.dish));
        ASSERT_TRUE(s);
        s->bomShowTimer().stop();
        if (c.addOnCount) markMethod(s, QStringLiteral("505"), QString::fromLatin1(c.addOnCount));
        // Written to the line directly, so no keypad can refuse the number first.
        s->m_dish()->m_fQuantity = c.quantity;
        tap(button(s, "bt_select"));
        if (c.joined.isEmpty()) {
            EXPECT_EQ(lastMessage(), UINumViewController::tooLargeText(NumberLimits::Kind::Quantity));
            EXPECT_EQ(onTable(), before);
            EXPECT_TRUE(root()->caipViewController()) << "the screen stays open";
            closeAlerts();
            s->backTo();
            settle();
        } else {
            EXPECT_FALSE(lastAlert());
            EXPECT_EQ(onTable(), c.joined);
            EXPECT_FALSE(root()->caipViewController());
        }
    }
}

TEST_F(DishCommit, UnmarkingEveryAddOnRemovesTheAddOnLinesAndKeepsTheFlags) {
    // Builds by hand what ordering 501 with two add-ons leaves behind: a head with three flags and
    // a count for each method, and members without m_bisSet. Two of each add-on against two of the
    // noodles make a count of 2 / 2 = 1.
    DishPtr noodles = tableLine(QStringLiteral("501"), 2);
    noodles->m_bisSet = noodles->m_bAddOn = noodles->m_bisExp = true;
    noodles->m_strZuofShul = QStringLiteral("1,1");
    DishPtr egg = tableLine(QStringLiteral("505"), 2), beef = tableLine(QStringLiteral("506"), 2);
    egg->m_bisExp = egg->m_bAddOn = beef->m_bisExp = beef->m_bAddOn = true;
    desk->m_DishList = {noodles, egg, beef, tableLine(QStringLiteral("101"))};
    desk->RenumberParentPos();
    UICaipViewController* s = open(CaipDetail::kOrderedLine, QString(), noodles);
    ASSERT_TRUE(s);
    const NSATreeClass& m = *s->m_zuofs();
    // Node 0 is no method, so two methods make a length of 3.
    ASSERT_EQ(m.m_length, 3);
    EXPECT_EQ(m.m_uint[1], 1) << "marked from the add-on line on the table";
    EXPECT_EQ(m.m_str1[1], QStringLiteral("1")) << "its quantity over the line's";
    markMethod(s, QStringLiteral("505"), QString(""), -1);
    markMethod(s, QStringLiteral("506"), QString(""), -1);
    tap(button(s, "bt_select"));
    EXPECT_EQ(onTable(), (QStringList{"501×2", "101×1"}));
    // The head keeps its flags with no member left behind it, so the flags alone do not prove that
    // members follow.
    EXPECT_TRUE(noodles->m_bisSet && noodles->m_bAddOn);
    EXPECT_EQ(desk->m_DishList[1]->m_parentpos, 1) << "the lines after the group renumbered";
}

TEST_F(DishCommit, GoingBackRestoresAnEditedLine) {
    DishPtr line = tableLine(QStringLiteral("301"), 2);
    line->m_strUnits = QStringLiteral("份");
    // One array holds both the taste T11 and the method Z07. Opening the line turns them into
    // marks and empties the array on the screen's line, so after going back the table's line has
    // to hold both again, with the counts.
    line->m_KouwArray = {QStringLiteral("T11"), QStringLiteral("Z07")};
    line->m_strZuofShul = QStringLiteral("1,,");
    desk->m_DishList = {line};
    UICaipViewController* s = open(CaipDetail::kOrderedLine, QString(), line);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->m_dish()->m_KouwArray.isEmpty()) << "the marks carry the tastes and methods now";
    EXPECT_EQ(tasteMark(QStringLiteral("T11")), 1);
    EXPECT_EQ(s->m_zuofs()->m_str1[1], QStringLiteral("1"));
    // Quantity, unit, price and, by the tap below, the serving type are changed, so a field that
    // going back forgets is noticed.
    s->m_dish()->m_fQuantity = 5;
    s->m_dish()->m_strUnits = QStringLiteral("大份");
    s->m_dish()->m_strPrice = QStringLiteral("40");
    tap(button(s, "bt_qicai"));
    tap(button(s, "bt_back"));
    EXPECT_FALSE(root()->caipViewController());
    ASSERT_EQ(desk->m_DishList.size(), 1);
    // Compares pointers: the table goes on holding the same line object, not an equal copy.
    EXPECT_EQ(desk->m_DishList[0], line);
    EXPECT_FLOAT_EQ(line->m_fQuantity, 2);
    EXPECT_EQ(line->m_strUnits, QStringLiteral("份"));
    EXPECT_EQ(line->m_strPrice, QStringLiteral("28"));
    EXPECT_EQ(line->m_KouwArray, (QStringList{"T11", "Z07"}));
    EXPECT_EQ(line->m_strZuofShul, QStringLiteral("1,,"));
    EXPECT_EQ(line->m_iType, 0);
}

TEST_F(DishCommit, TheServingTypeToggleSwapsOnlyAtOnceAndHold) {
    // Types 0 and 1 swap, while 3 is a type the button leaves as it is.
    for (const auto& [from, to] : {std::pair{0, 1}, {1, 0}, {3, 3}}) {
        DishPtr line = tableLine(QStringLiteral("101"));
        line->m_iType = from;
        desk->m_DishList = {line};
        UICaipViewController* s = open(CaipDetail::kOrderedLine, QString(), line);
        ASSERT_TRUE(s);
        tap(button(s, "bt_qicai"));
        EXPECT_EQ(s->m_dish()->m_iType, to) << from;
        tap(button(s, "bt_select"));
        EXPECT_EQ(line->m_iType, to) << from;
        // Confirming an edited line changes it in place, so the file holds one line and not a
        // second 101.
        EXPECT_EQ(saved().size(), 1);
    }
}

TEST_F(DishCommit, DeleteTakesTheLineWithItsComponentsButFirstClosesAKeypad) {
    setOnTable(1);
    // This 101 has the same dish id as a component of the set and has to survive, so the deletion
    // must go by group and not by dish.
    desk->m_DishList << tableLine(QStringLiteral("101"));
    desk->RenumberParentPos();
    UICaipViewController* s = open(CaipDetail::kOrderedLine, QString(), desk->m_DishList[0]);
    ASSERT_TRUE(s);
    s->bomShowTimer().stop();
    ASSERT_TRUE(button(s, "bt_delete")->isVisible());
    // Opens a number keypad, which the first tap on delete then closes.
    tap(s->caipFormController()->bt_shul);
    ASSERT_TRUE(s->caipFormController()->numController());
    tap(button(s, "bt_delete"));
    EXPECT_FALSE(s->caipFormController()->numController());
    EXPECT_EQ(desk->m_DishList.size(), 4) << "the keypad closed, nothing deleted";
    EXPECT_TRUE(root()->caipViewController());
    // With the keypad gone this tap deletes, without a question: the set and its two components
    // go, and the single 101 stays.
    tap(button(s, "bt_delete"));
    EXPECT_EQ(onTable(), QStringList{"101×1"});
    EXPECT_EQ(saved(), QStringList{"101×1"});
    EXPECT_FALSE(root()->caipViewController());
}

// Up to three screens are stacked here: the set's detail, its component list and a dish detail on
// top. The details share the taste marks, so the top one may not leave its own behind when it
// closes, whether confirmed or left by back. Otherwise the set would be ordered with a component's
// tastes.
TEST_F(DishCommit, ComposingASetTakesPlainDishesOnlyAndGivesTheTasteMarksBack) {
    setOnTable(1);
    const DishPtr set = desk->m_DishList[0];
    set->m_KouwArray = {QStringLiteral("T11")};
    // The set line's own detail holds its taste marks while a component is added.
    UICaipViewController* setScreen = open(CaipDetail::kOrderedLine, QString(), set);
    ASSERT_TRUE(setScreen);
    setScreen->bomShowTimer().stop();
    ASSERT_EQ(tasteMark(QStringLiteral("T11")), 1);
    // Called directly, as the timer that would open the list was stopped above.
    setScreen->BomShow();
    settle();
    ASSERT_TRUE(root()->taoCanViewController());
    // The component list shows the copy the set's screen changes.
    const DishPtr composed = setScreen->m_dish();
    const int before = int(composed->m_ExDishs.size());

    // A set meal is refused and the screen closes all the same.
    UICaipViewController* s = open(CaipDetail::kAddToSet, QStringLiteral("801"));
    ASSERT_TRUE(s);
    // Two messages follow each other: first the same-dish question, as 801 is on the table, and
    // after its OK the refusal of a set inside a set.
    tap(button(s, "bt_select"));
    ASSERT_EQ(lastMessage(), langText("caipv1")) << "the table holds the set already";
    lastAlert()->pressButton(1);
    settle();
    EXPECT_EQ(lastMessage(), langText("selectcaip1"));
    EXPECT_FALSE(root()->bom_caipViewController());
    EXPECT_EQ(composed->m_ExDishs.size(), before);
    // The refusal is cleared away so that the next message read is the one the plain dish brings
    // up.
    closeAlerts();

    // A plain dish joins the set with its tastes; the set line's marks come back.
    s = open(CaipDetail::kAddToSet, QStringLiteral("301"));
    ASSERT_TRUE(s);
    EXPECT_EQ(tasteMark(QStringLiteral("T11")), -1) << "a new line has no tastes";
    markTaste(QStringLiteral("T12"));
    tap(button(s, "bt_select"));
    ASSERT_EQ(lastMessage(), langText("caipv1")) << "a component of the table is the same dish";
    lastAlert()->pressButton(1);
    settle();
    EXPECT_FALSE(root()->bom_caipViewController());
    // The dish joins at the end, so the size is checked before last() is taken for the new
    // component.
    ASSERT_EQ(composed->m_ExDishs.size(), before + 1);
    const DishPtr added = composed->m_ExDishs.last();
    EXPECT_EQ(added->m_strCaipID(), QStringLiteral("301"));
    EXPECT_EQ(added->m_KouwArray, QStringList{"T12"});
    EXPECT_TRUE(added->m_bisExp);
    // The component carries the head's position, the tie that makes it a member of the set's
    // group.
    EXPECT_EQ(added->m_parentpos, set->m_parentpos);
    EXPECT_FLOAT_EQ(added->m_fQuantity2, 0);
    // The component list keeps its own array of menu dishes beside m_ExDishs, and the new dish has
    // to be at the end of both.
    ASSERT_FALSE(root()->taoCanViewController()->m_ExCaips().isEmpty());
    ASSERT_TRUE(root()->taoCanViewController()->m_ExCaips().last());
    EXPECT_EQ(root()->taoCanViewController()->m_ExCaips().last()->m_strID, QStringLiteral("301"));
    EXPECT_EQ(root()->toast().style(), QStringLiteral("清炒时蔬 已加入套餐 商务套餐"));
    EXPECT_EQ(tasteMark(QStringLiteral("T11")), 1) << "the set line's taste is still chosen";
    EXPECT_EQ(tasteMark(QStringLiteral("T12")), -1);

    // The same for a component's own detail (type 5), left by its back button.
    s = open(CaipDetail::kSetComponent, QString(), added);
    ASSERT_TRUE(s);
    EXPECT_EQ(tasteMark(QStringLiteral("T12")), 1);
    tap(button(s, "bt_back"));
    EXPECT_EQ(tasteMark(QStringLiteral("T11")), 1);
    EXPECT_EQ(tasteMark(QStringLiteral("T12")), -1);
    EXPECT_EQ(added->m_KouwArray, QStringList{"T12"}) << "given back by the undo copy";

    // The set line is confirmed with its own taste.
    setScreen->selectCaip2();
    EXPECT_EQ(set->m_KouwArray, QStringList{"T11"});
}
