// The quick-order confirmation: what the appended line carries, the checks
// that refuse it (and leave everything as it was), the custom dish's
// question, name and price, and the badge of the menu screen afterwards.

#include "LanguageText.h"
#include "QuickCaipTest.h"

#include "SwitchViewController.h"
#include "UISelectCaipViewController.h"

#include <QFile>
#include <QPointer>

// A method that is itself a dish is not noted as a taste: confirming splits the order into a head
// line and an add-on line tied together by position. The add-on's quantity is the method's count
// times the head's quantity.
TEST_F(QuickCaipTest, AMethodThatIsADishBecomesAnAddOnLine) {
    useMenu();
    // With a line already on the table the head lands at index 1, so a parent position wrongly
    // left at 0 would show.
    NSServer::getNowDesk()->m_DishList << std::make_shared<NSDishClass>(); // one line before
    Dlg* d = open("501");
    ASSERT_TRUE(d);
    line->m_fQuantity = 2.0f; // a line handed in with two portions
    tap(d, "zuof1");
    keypad(d, "2K");
    settle();
    // Worked out as 6 x 2 x 2 = 24.
    EXPECT_EQ(line->m_fPrice2.text(), "24") << "the running value: the dish's 6 x count 2 x the line's quantity";
    // The first key replaces the quantity shown instead of being added to it: the line ends with 3
    // portions, not 23.
    keys(d, "3");
    tap(d->bt_ok());
    EXPECT_FALSE(root()->quickCaipViewController());
    ASSERT_EQ(lines().size(), 3);
    const DishPtr head = lines()[1];
    EXPECT_EQ(head, line) << "the line handed in joins the table";
    // The head points to its own index in the list, and the add-on line below carries the same 1,
    // which is what joins them.
    EXPECT_EQ(head->m_parentpos, 1);
    EXPECT_TRUE(head->m_bisSet && head->m_bAddOn && head->m_bisExp);
    EXPECT_TRUE(head->m_fPrice2.isZero()) << "charged on the add-on line only";
    EXPECT_FLOAT_EQ(head->m_fQuantity, 3.0f);
    // Other methods leave their id among the tastes; this one is represented by its own line, and
    // a second mention would list it twice.
    EXPECT_FALSE(head->FindKouwID(QStringLiteral("Z9")));
    EXPECT_EQ(head->m_strZuofShul, QStringLiteral("2"));
    EXPECT_EQ(head->m_struid, QStringLiteral("-1"));
    EXPECT_EQ(head->m_iState, NSDishClass::kStateNew);
    const DishPtr addOn = lines()[2];
    EXPECT_EQ(addOn->m_strCaipID(), QStringLiteral("505"));
    // The count of 2 times the final 3 portions, not the 2 portions the line came with.
    EXPECT_FLOAT_EQ(addOn->m_fQuantity, 6.0f);
    EXPECT_EQ(addOn->m_parentpos, 1);
    // Both lines carry the add-on marks; m_bisSet is what tells the head from the line under it.
    EXPECT_TRUE(addOn->m_bAddOn && addOn->m_bisExp && !addOn->m_bisSet);
    EXPECT_EQ(addOn->m_struid, QStringLiteral("-1"));
}

// The add-on's count times the line's quantity is the add-on line's: beyond
// the keypads' limit nothing joins and the dialog says why; at it, both join.
TEST_F(QuickCaipTest, AnAddOnsCountTimesTheQuantityStaysWithinTheKeypadsLimit) {
    useMenu();
    Dlg* d = open("501");
    ASSERT_TRUE(d);
    tap(d, "zuof1");
    keypad(d, "2K");
    settle();
    // 5001 portions with a count of 2 would make an add-on line of 10002. The head's own quantity
    // raises no objection here; it is the product that is refused.
    keys(d, "5001");
    tap(d->bt_ok());
    EXPECT_EQ(alertText(), UINumViewController::tooLargeText(NumberLimits::Kind::Quantity));
    EXPECT_TRUE(lines().isEmpty()) << "nothing joins";
    ASSERT_TRUE(root()->quickCaipViewController()) << "the dialog stays for a correction";
    dismissAlerts();
    // The four deletions clear the refused 5001 before the new number is typed. 4999 x 2 = 9998
    // then passes.
    keys(d, "<<<<4999");
    tap(d->bt_ok());
    EXPECT_FALSE(root()->quickCaipViewController());
    ASSERT_EQ(lines().size(), 2);
    EXPECT_FLOAT_EQ(lines()[0]->m_fQuantity, 4999.0f);
    EXPECT_FLOAT_EQ(lines()[1]->m_fQuantity, 9998.0f);
}

// The counts are saved as one comma-separated list with a slot for each method the dish offers,
// filled or not. With three methods, a 2 on the second gives ",2,"; a dish without methods gives
// an empty string.
TEST_F(QuickCaipTest, TheCountListHasOneSlotPerMethod) {
    useMenu();
    struct Case {
        const char* id;
        // Receives the open dialog and does the tapping for the row; the confirmation follows in
        // the loop.
        std::function<void(Dlg*)> act;
        const char* counts;
        float surcharge;
        QStringList tastes;
    };
    const Case cases[] = {
        {"204", [](Dlg* d) { tap(d, "zuof2"), keypad(d, "2K"), settle(); }, ",2,", 0.0f, {"Z3"}},
        {"204", [](Dlg* d) { tap(d, "bt_kouw"), tap(d, "bt_kouw"); d->tf_otherKouw()->setText("x"); }, ",,", 0.0f,
         {"x"}},
        {"201", [](Dlg* d) { tap(d, "zuof1"); }, "1,,", 5.0f, {"Z1"}},
        {"100", [](Dlg*) {}, "", 0.0f, {}},
        // A method chosen, then unchosen, keeps its count.
        {"202", [](Dlg* d) { tap(d, "zuof1"), tap(d, "zuof2"), tap(d, "zuof1"); }, "1,,", 0.0f, {"Z2"}},
        {"202", [](Dlg* d) { tap(d, "zuof1"), tap(d, "zuof3"), keypad(d, "4K"), settle(); }, "1,,4", 5.0f,
         {"Z1", "Z3"}},
    };
    for (const Case& c : cases) {
        // The table is emptied for each row, so the line checked is the first and only one.
        NSServer::getNowDesk()->m_DishList.clear();
        Dlg* d = open(c.id);
        ASSERT_TRUE(d);
        c.act(d);
        tap(d->bt_ok());
        ASSERT_EQ(lines().size(), 1) << c.id << " " << c.counts << " " << qPrintable(alertText());
        // A filled slot does not mean that the method is chosen. In the row that takes the first
        // method back, its count stays as "1,," while the tastes name Z2 alone, so whoever reads
        // the counts has to go by the tastes.
        EXPECT_EQ(lines()[0]->m_strZuofShul, QString::fromLatin1(c.counts)) << c.id;
        EXPECT_EQ(lines()[0]->m_fPrice2, Money::fromValue(c.surcharge)) << c.id << " " << c.counts;
        EXPECT_EQ(lines()[0]->m_KouwArray, c.tastes) << c.id << " " << c.counts;
    }
}

// Each row opens its own dialog and enters at most one reason for refusal. A quantity of "0." and
// one deleted altogether get the same answer, whereas 2.5 is accepted: portions need not be whole.
TEST_F(QuickCaipTest, ChecksRefuseAndLeaveTheDialogOpen) {
    useMenu();
    struct Case {
        const char* id;
        const char* keys;
        const char* other;
        const char* refusal; // language key, or nothing when the line is appended
        float quantity;
    };
    const Case cases[] = {
        {"100", "0.", "", "selectcaip3", 0},
        {"100", "<", "", "selectcaip3", 0},
        {"100", "2.5", "", nullptr, 2.5f},
        {"203", "", "", "selectcaip4", 0},
        {"201", "", "", "quickcaip2", 0},
        {"201", "", "清蒸", nullptr, 1.0f}, // a free-text taste counts as the method
    };
    for (const Case& c : cases) {
        NSServer::getNowDesk()->m_DishList.clear();
        Dlg* d = open(c.id);
        ASSERT_TRUE(d);
        keys(d, QString::fromLatin1(c.keys));
        d->tf_otherKouw()->setText(QString::fromUtf8(c.other));
        tap(d->bt_ok());
        if (c.refusal) {
            EXPECT_EQ(alertText(), langText(c.refusal)) << c.id << " " << c.keys;
            EXPECT_TRUE(lines().isEmpty()) << c.id << " " << c.keys;
            // Has to be the same dialog, not one opened afresh, or the guest's entries would be
            // lost. It is cancelled afterwards, since a refused row would otherwise leave it open
            // for the next one.
            EXPECT_EQ(root()->quickCaipViewController(), d);
            dismissAlerts();
            tap(d->bt_cancel());
        } else {
            EXPECT_EQ(alertText(), QString()) << c.id << " " << c.keys;
            ASSERT_EQ(lines().size(), 1) << c.id << " " << c.keys;
            EXPECT_FLOAT_EQ(lines()[0]->m_fQuantity, c.quantity);
        }
        EXPECT_FALSE(root()->quickCaipViewController());
    }
}

// Refuses once, then changes the choices and confirms again in the same dialog. Anything the first
// attempt had already written to the line would turn up in the second.
TEST_F(QuickCaipTest, ARefusedConfirmationChangesNothing) {
    auto db = useMenu();
    Dlg* d = open("202");
    ASSERT_TRUE(d);
    d->m_kouws()->m_uint[1] = 1; // 不辣 picked in the taste dialog
    tap(d, "zuof1");
    keys(d, "0.");
    tap(d->bt_ok());
    EXPECT_EQ(alertText(), langText("selectcaip3"));
    dismissAlerts();
    EXPECT_EQ(d->m_kouws()->m_uint[1], 1) << "the taste dialog still shows it picked";
    // The line is still bare although a taste and a method are chosen: the choices may reach it
    // only once all the checks have passed.
    EXPECT_TRUE(line->m_KouwArray.isEmpty());
    EXPECT_EQ(line->m_strZuofShul, QString(""));
    EXPECT_EQ(line->m_fQuantity, 1.0f);

    d->m_kouws()->m_uint[1] = 0; // unpicked
    tap(d, "zuof1");            // and the method unchosen
    tap(d, "zuof2");
    // The deletion takes away the point left from the refused "0."; typing 1 straight after it
    // would read 0.1.
    keys(d, "<1");
    tap(d->bt_ok());
    ASSERT_EQ(lines().size(), 1) << qPrintable(alertText());
    // m_KouwArray holds the ids and m_strKouw the wording, so both are checked for leftovers.
    EXPECT_EQ(lines()[0]->m_KouwArray, QStringList{"Z2"}) << "neither the taste nor the first method";
    EXPECT_EQ(lines()[0]->m_strKouw, QStringLiteral("B"));
    EXPECT_FLOAT_EQ(lines()[0]->m_fQuantity, 1.0f);
}

// Each opening works on a line of its own. Were the object shared, the second confirmation would
// put the same line on the table twice, and an edit to one would change both.
TEST_F(QuickCaipTest, TwoConfirmationsGiveTwoLines) {
    useMenu();
    for (int i = 0; i < 2; ++i) {
        Dlg* d = open("100");
        ASSERT_TRUE(d);
        tap(d->bt_ok());
    }
    ASSERT_EQ(lines().size(), 2);
    EXPECT_NE(lines()[0], lines()[1]);
    EXPECT_EQ(lines()[0]->m_parentpos, 0);
    EXPECT_EQ(lines()[1]->m_parentpos, 1);
    EXPECT_FLOAT_EQ(lines()[1]->m_fQuantity, 1.0f);
}

// First the name is left as it was, which leads to a question and both its answers; then names are
// typed, which leads straight to the line.
TEST_F(QuickCaipTest, ACustomDishAsksForItsNameAndTakesTypedNameAndPrice) {
    auto db = useMenu();
    Dlg* d = open("999");
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->tf_caipname()->touchesEnabled());
    EXPECT_EQ(d->tf_caipname()->text(), QStringLiteral("临时菜"));
    tap(d->bt_ok());
    AlertView* question = alert();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->title(), QStringLiteral("提示"));
    EXPECT_EQ(question->message(), QStringLiteral("临时菜菜名尚未修改，是否确定点选？"));
    EXPECT_EQ(question->buttonTitleAtIndex(0), QStringLiteral("否"));
    EXPECT_EQ(question->buttonTitleAtIndex(1), QStringLiteral("是"));
    // Button 0 is the refusal: it closes the question, not the dialog, and orders nothing.
    question->pressButton(0);
    settle();
    EXPECT_EQ(root()->quickCaipViewController(), d) << "否 leaves the dialog open";
    EXPECT_TRUE(lines().isEmpty());

    tap(d->bt_ok());
    d->onOk(); // a second touch while the question is open
    ASSERT_EQ(AlertView::openAlerts().size(), 1) << "one question";
    alert()->pressButton(1);
    // The dialog may live on until settle() has run the pending events, so a call can still arrive
    // after the confirmation. It must not append the line a second time.
    d->onOk(true); // and whatever reaches the dialog before it is gone
    settle();
    ASSERT_EQ(lines().size(), 1) << "是 appends once, though a method is required and none chosen";
    EXPECT_TRUE(lines()[0]->m_KouwArray.isEmpty()) << "no name entry for the placeholder name";
    EXPECT_FALSE(root()->quickCaipViewController());

    // Named dishes.
    struct Case {
        const char* name;
        const char* price;
        const char* other;
        QStringList tastes;
        const char* freeWords;
        bool pickTaste;
    };
    const Case cases[] = {
        {"鱼,虾", "12.5", "", {"鱼", "虾", "Z1"}, "鱼,虾", false},
        // Typed name, picked tastes, free text, methods: in that order.
        {"酸菜鱼", "", "少辣", {"酸菜鱼", "T1", "少辣", "Z1"}, "少辣", true},
    };
    for (const Case& c : cases) {
        NSServer::getNowDesk()->m_DishList.clear();
        d = open("999");
        ASSERT_TRUE(d);
        d->m_kouws()->m_uint[1] = c.pickTaste ? 1 : 0;
        d->tf_caipname()->setText(QString::fromUtf8(c.name));
        d->tf_price()->setText(QString::fromUtf8(c.price));
        d->tf_otherKouw()->setText(QString::fromUtf8(c.other));
        tap(d, "zuof1");
        EXPECT_EQ(d->tf_caipname()->text(), QString::fromUtf8(c.name)) << "a typed name stays when methods change";
        // The confirmation closes the dialog, so the pointer has to turn null by itself if the
        // dialog is already deleted when it is read.
        QPointer<Dlg> confirmed = d;
        // Clicked directly, with settle() called only after lastFreeWords() has been read; once
        // the pending events have run, the dialog may be gone.
        d->bt_ok()->click();
        // The dialog remembers the free words of its confirmation.
        EXPECT_EQ(confirmed ? confirmed->lastFreeWords() : QStringLiteral("(gone)"),
                  QString::fromUtf8(c.freeWords));
        settle();
        ASSERT_EQ(lines().size(), 1) << c.name << " " << qPrintable(alertText());
        const DishPtr l = lines()[0];
        // A comma in the typed name splits it into entries of their own, so the first row starts
        // with two. The menu name of the dish stays out of the list.
        EXPECT_EQ(l->m_KouwArray, c.tastes) << c.name;
        EXPECT_EQ(l->m_strCaipName, QStringLiteral("临时菜")) << "the menu dish's name and id stay";
        EXPECT_EQ(l->m_strCaipID(), QStringLiteral("999"));
        EXPECT_EQ(l->m_strPrice, QString::fromUtf8(c.price));
    }
}

TEST_F(QuickCaipTest, ACustomDishRefusesAPriceTheServerWouldRefuse) {
    useMenu();
    for (const char* price : {"5元", "-3", "1,5", "abc", "inf"}) {
        NSServer::getNowDesk()->m_DishList.clear();
        Dlg* d = open("999");
        ASSERT_TRUE(d);
        d->tf_caipname()->setText(QStringLiteral("酸菜鱼"));
        d->tf_price()->setText(QString::fromUtf8(price));
        tap(d->bt_ok());
        EXPECT_EQ(alertText(), langText("caipf3")) << price;
        EXPECT_TRUE(lines().isEmpty()) << price;
        // The typed name would become a taste entry, so an empty list shows that the price is
        // checked before the name is written.
        EXPECT_TRUE(line->m_KouwArray.isEmpty()) << price;
        dismissAlerts();
        d->tf_price()->setText(QStringLiteral(" 58 "));
        tap(d->bt_ok());
        ASSERT_EQ(lines().size(), 1) << price;
        // Blanks around the number are tolerated and kept: the text goes to the line as typed.
        EXPECT_EQ(lines()[0]->m_strPrice, QStringLiteral(" 58 "));
    }
}

// A dish sold at the day's price takes its price in the panel: the field
// beside the name reads 时价 until a price is typed; left empty the line is
// ordered unpriced, a price the server would refuse is refused.
TEST_F(QuickCaipTest, AMarketPriceIsTypedBesideTheName) {
    auto db = useMenu();
    CaipPtr fish = dish("207", "活石斑鱼", "0", "Z1,Z2", "5;1,5");
    // Marks the dish as sold at the day's price; its "0" above is what the line carries when no
    // price is typed.
    fish->m_iPrice = 1;
    fish->m_iMustzuof = 8;
    db->m_CaipArray << fish;
    const struct {
        const char* typed;
        const char* price; // of the line appended, or null when refused
    } cases[] = {{"88", "88"}, {"", "0"}, {"12.5", "12.5"}, {"5元", nullptr}, {"-3", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        NSServer::getNowDesk()->m_DishList.clear();
        Dlg* d = open("207");
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->tf_price()->touchesEnabled());
        EXPECT_EQ(d->tf_price()->text(), QString());
        EXPECT_EQ(d->tf_price()->placeholderText(), QStringLiteral("时价"));
        EXPECT_FALSE(d->tf_caipname()->touchesEnabled()) << "only a custom dish's name is typed";
        // Photographed only in the row that types nothing, where the placeholder is what the guest
        // would see.
        if (!*c.typed)
            for (bool landscape : {true, false}) {
                stand(landscape);
                testutil::shot(root(), QStringLiteral("dish-quick"), QStringLiteral("market-price"));
            }
        stand(true);
        tap(d->tf_price());
        // insert() puts the text in at the cursor as typing does, while setText() would replace
        // whatever the field held.
        d->tf_price()->insert(QString::fromUtf8(c.typed)); // typed
        // Choosing a method comes after the typing on purpose, since that is the moment at which
        // the price field could be overwritten.
        tap(d, "zuof1");
        EXPECT_EQ(d->tf_price()->text(), QString::fromUtf8(c.typed))
            << "a typed price stays when methods change";
        tap(d->bt_ok());
        if (!c.price) {
            EXPECT_EQ(alertText(), langText("caipf3"));
            EXPECT_TRUE(lines().isEmpty());
            ASSERT_EQ(root()->quickCaipViewController(), d) << "a refused price leaves the panel open";
            dismissAlerts();
            tap(d->bt_cancel());
            continue;
        }
        ASSERT_EQ(lines().size(), 1) << qPrintable(alertText());
        EXPECT_EQ(lines()[0]->m_strPrice, QString::fromUtf8(c.price));
        // The mark stays even when a price was typed, so the line can still be told from one with
        // a fixed price.
        EXPECT_EQ(lines()[0]->m_iPrice, 1);
    }
}

// One confirmation has to reach two places outside the dialog: the badge of the menu screen
// underneath and the file of the table on disk.
TEST_F(QuickCaipTest, TheConfirmationIsSavedAndTheMenuBadgeCountsIt) {
    auto db = useMenu();
    auto desk = std::make_shared<NSDeskClass>();
    // The saved file is named after this id, so the table has to be set before anything is
    // ordered.
    desk->m_strDeskID = QStringLiteral("A01");
    NSServer::setNowDesk(desk);
    auto cat = std::make_shared<NSCplbClass>();
    cat->m_strUid = cat->m_strCtparentid = QStringLiteral("1");
    cat->m_strCtname = QStringLiteral("热菜");
    auto node = std::make_shared<NSCplbTreeClass>(cat);
    // A single category holds all the test dishes, which is enough for the menu screen to be built
    // by begin() below.
    node->caips << db->m_CaipArray;
    db->rootCplbTrees << node;
    db->isOneLevel = true;
    root()->begin();
    settle();
    UISelectCaipViewController* menu = root()->selectCaipViewController();
    ASSERT_TRUE(menu);
    // With nothing ordered the badge is empty; it does not read 0.
    EXPECT_EQ(menu->lb_dln()->text(), QString());
    Dlg* d = open("100");
    ASSERT_TRUE(d);
    tap(d->bt_ok());
    // Read without opening the menu anew, so the confirmation itself must have refreshed the
    // badge.
    EXPECT_EQ(menu->lb_dln()->text(), QStringLiteral("1"));
    QFile saved(NSServer::getDataPath() + QStringLiteral("/A01.ATD"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Looks for the name in the raw bytes and so assumes nothing about the layout of the file,
    // only that the text is in it.
    EXPECT_TRUE(saved.readAll().contains("白饭"));
}

TEST_F(QuickCaipTest, WithoutADishNothingIsOrderedAndCancelStillCloses) {
    useMenu();
    // Both arguments are null, yet the dialog opens. Confirming must then give a message without
    // touching the missing line, and cancelling must work without one.
    root()->showQuickCaip(nullptr, nullptr);
    settle();
    Dlg* d = root()->quickCaipViewController();
    ASSERT_TRUE(d);
    tap(d->bt_ok());
    EXPECT_EQ(alertText(), langText("selectcaip2"));
    dismissAlerts();
    tap(d->bt_cancel());
    EXPECT_FALSE(root()->quickCaipViewController());
    EXPECT_TRUE(lines().isEmpty());
}
