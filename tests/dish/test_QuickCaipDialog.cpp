// The quick-order dialog's controls: number keys, units, cooking methods
// with their counts, tastes, the extra charge, the free-text taste typed in
// place and the overlay gate.

#include "LanguageText.h"
#include "QuickCaipTest.h"

#include "LanguageCheck.h"
#include "Languages.h"
#include "LayoutCheck.h"
#include "SwitchViewController.h"
#include "TextField.h"
#include "WidgetTestUtil.h"
#include "ViewProps.h"

#include <QPointer>

// Drives the quick-order dialog with simulated taps and compares its fields, buttons and alerts
// with what the order line and the menu then hold. A test calls useMenu() first and then open()
// with a dish id, which yields the dialog; keys() and tap() act on it, and line is the order line
// that the taps change. A confirmed line turns up in lines(), while bt_cancel closes the dialog
// and adds nothing. Overlays such as the count keypad and the taste list sit on top of the dialog
// and must be closed before it reacts again. Alerts, language and orientation outlive a dialog, so
// tests that change them put them back.
TEST_F(QuickCaipTest, NumberKeysEditTheQuantity) {
    useMenu();
    struct Case {
        const char* keys;
        const char* text;
        NumberLimits::Verdict refused = NumberLimits::Verdict::Ok; // why a key was refused
    };
    using V = NumberLimits::Verdict;
    // Each case starts from the untouched quantity "1". The first digit replaces it, so "5" gives
    // "5" and not "15". A second point is dropped without a notice: "1.2.5" ends as "1.25".
    // Leading zeros do not use up the digit limit: "00009999" ends as "9999".
    const Case cases[] = {
        {"5", "5"},
        {".", "0."},
        {"00", "0"},
        {"1..", "1."},
        {"<", "0"},
        {"<<", "0"},
        {"12<", "1"},
        {"0.5", "0.5"},
        {"1.2.5", "1.25"},
        {"25<<", "0"},
        // The quantities the restaurant can mean, as on every keypad.
        {"99999999999", "9999", V::TooManyDigits},
        {"1.234", "1.23", V::TooManyDecimals},
        {"9999.999<", "9999.9", V::TooManyDecimals},
        {"00009999", "9999"},
    };
    for (const Case& c : cases) {
        Dlg* d = open("100");
        ASSERT_TRUE(d);
        EXPECT_EQ(d->ns_num(), QStringLiteral("1"));
        // In "9999.999<" the third decimal is refused, which leaves "9999.99", and the delete key
        // then takes the last accepted digit: "9999.9".
        keys(d, QString::fromLatin1(c.keys));
        EXPECT_EQ(d->ns_num(), QString::fromLatin1(c.text)) << c.keys;
        EXPECT_EQ(d->tf_num()->text(), QString::fromLatin1(c.text)) << c.keys;
        // The whole list of messages is collected and compared, so a missing notice, a repeated
        // one and an unexpected one all fail. For a case left at Ok the list has to be empty.
        QStringList said;
        for (AlertView* a : AlertView::openAlerts())
            said << a->message();
        const QStringList why =
            c.refused == V::Ok
                ? QStringList()
                : QStringList{UINumViewController::refusalText(c.refused, NumberLimits::Kind::Quantity)};
        EXPECT_EQ(said, why) << c.keys << ": one notice, however many keys were refused";
        // Open alerts are listed for the whole application, not per dialog. One left open here
        // would be counted in the next case.
        dismissAlerts();
        tap(d->bt_cancel());
    }
    EXPECT_TRUE(lines().isEmpty()) << "cancel appends nothing";
    EXPECT_FALSE(root()->quickCaipViewController());
}

// While the price field has the focus the panel's number keys type the
// price, within the money limits; a tap on the quantity gives the keys back
// to it.
TEST_F(QuickCaipTest, NumberKeysTypeThePriceWhileItsFieldHasTheFocus) {
    auto db = useMenu();
    CaipPtr fish = dish("207", "活石斑鱼", "0");
    fish->m_iPrice = 1;
    db->m_CaipArray << fish;
    // An ordinary dish and the custom dish go through the same steps, because the keys must follow
    // the focus in both.
    for (const char* id : {"207", "999"}) {
        SCOPED_TRACE(id);
        Dlg* d = open(id);
        ASSERT_TRUE(d);
        // Emptied first, so that the expected text comes from the keys alone.
        d->tf_price()->clear();
        tap(d->tf_price());
        // The focused field decides where the panel's keys go, so this has to hold before the
        // first key is sent.
        ASSERT_EQ(TextField::editingField(), d->tf_price());
        // "12.5", then a delete leaves "12.", then 8 makes "12.8".
        keys(d, QStringLiteral("12.5<8"));
        EXPECT_EQ(d->tf_price()->text(), QStringLiteral("12.8"));
        EXPECT_EQ(d->ns_num(), QStringLiteral("1")) << "the quantity stays";
        // The 9 fills the second decimal, giving "12.89", and the 1 is the refused key.
        keys(d, QStringLiteral("91"));
        EXPECT_EQ(d->tf_price()->text(), QStringLiteral("12.89")) << "a third decimal is refused";
        EXPECT_EQ(alertText(), UINumViewController::refusalText(NumberLimits::Verdict::TooManyDecimals,
                                                                NumberLimits::Kind::Money));
        dismissAlerts();
        // Puts the focus on the price again after the alert, so the click on the quantity below
        // has a focus to take away.
        tap(d->tf_price());
        // The quantity lets its touches through to the panel.
        QTest::mouseClick(d->subview(), Qt::LeftButton, {}, d->tf_num()->geometry().center());
        settle();
        EXPECT_FALSE(TextField::editingField());
        // The quantity still holds its opening "1", so 3 replaces it instead of making "13".
        keys(d, QStringLiteral("3"));
        EXPECT_EQ(d->ns_num(), QStringLiteral("3"));
        EXPECT_EQ(d->tf_price()->text(), QStringLiteral("12.89"));
        tap(d->bt_cancel());
    }
}

TEST_F(QuickCaipTest, OpeningLaysThePanelOutAndClearsTheTasteMarks) {
    auto db = useMenu();
    // Index 0 belongs to the root of the taste tree and the tastes follow from index 1. Marking
    // both shows that opening clears the taste but leaves the root.
    db->m_kouws->m_uint[1] = 1;
    db->m_kouws->m_uint[0] = 1;
    Dlg* d = open("100");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->m_kouws()->m_uint, (QList<int>{1, 0, 0})) << "the root keeps its mark";
    EXPECT_EQ(db->m_kouws->m_uint, (QList<int>{1, 1, 0})) << "the dialog marks a copy of its own";
    // The panel is centred in the 1024 by 748 landscape area: (1024 - 600) / 2 = 212 and (748 -
    // 500) / 2 = 124.
    EXPECT_EQ(testutil::frameIn(d->subview(), root()), QRect(212, 124, 600, 500));
    EXPECT_EQ(d->lb_shul()->text(), langText("shul"));
    EXPECT_EQ(d->lb_guig()->text(), langText("guig"));
    EXPECT_EQ(d->bt_del()->text(), langText("del"));
    EXPECT_EQ(d->bt_ok()->text(), langText("onok2"));
    EXPECT_EQ(d->bt_cancel()->text(), langText("oncancel2"));
    EXPECT_FALSE(d->tf_num()->touchesEnabled());
    EXPECT_FALSE(d->tf_caipname()->touchesEnabled()) << "only a custom dish's name is typed";
    EXPECT_FALSE(d->tf_price()->touchesEnabled());
    EXPECT_EQ(d->tf_caipname()->text(), QStringLiteral("白饭"));
    EXPECT_EQ(d->tf_price()->text(), QStringLiteral("3"));
    // Turns the screen while the dialog is open, so it must lay itself out again: (768 - 600) / 2
    // = 84 and (1004 - 500) / 2 = 252.
    stand(false);
    EXPECT_EQ(d->geometry(), QRect(0, 0, 768, 1004));
    EXPECT_EQ(testutil::frameIn(d->subview(), root()), QRect(84, 252, 600, 500));
}

TEST_F(QuickCaipTest, MethodsAreOfferedOnlyWhenRequiredOrCustom) {
    useMenu();
    struct Case {
        const char* id;
        int buttons;
        qreal captionAlpha;
    };
    // Dish 100 offers no method, 201 has three and the custom dish 999 has two.
    for (const Case& c : {Case{"100", 0, 0.0}, Case{"201", 3, 1.0}, Case{"999", 2, 1.0}}) {
        Dlg* d = open(c.id);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->zuofbts().size(), c.buttons) << c.id;
        EXPECT_EQ(d->sv_zuof()->rowItems().size(), c.buttons) << c.id;
        // The caption is hidden through its alpha, so a check of the widget's visibility would not
        // tell the cases apart.
        EXPECT_EQ(ViewProps::alpha(d->lb_zuof()), c.captionAlpha) << c.id;
        // Without methods m_zuofs() is null and not an empty list, so code that reads it has to
        // test it first.
        EXPECT_EQ(bool(d->m_zuofs()), c.buttons > 0) << c.id;
        tap(d->bt_cancel());
    }
}

TEST_F(QuickCaipTest, MethodListsPairIdsAndPricesByPosition) {
    useMenu();
    struct Case {
        const char* id;
        QStringList titles;
        QStringList codes;
    };
    // The codes start with an empty entry for the root, so button i belongs to code i + 1. For
    // dish 205 the third button, "Z7", pairs with m_code[3].
    const Case cases[] = {
        {"205", {"A\n5元", "B\n4元", "Z7\n2元"}, {"", "Z1", "Z2", "Z7"}},
        {"206", {"A\n5元"}, {"", "Z1"}},
    };
    for (const Case& c : cases) {
        Dlg* d = open(c.id);
        ASSERT_TRUE(d);
        EXPECT_EQ(titles(d->zuofbts()), c.titles) << c.id;
        EXPECT_EQ(d->m_zuofs()->m_code, c.codes) << c.id;
        tap(d->bt_cancel());
    }
}

TEST_F(QuickCaipTest, MethodTitlesCountsAndTheCountKeypad) {
    useMenu();
    Dlg* d = open("201");
    ASSERT_TRUE(d);
    EXPECT_EQ(titles(d->zuofbts()), (QStringList{"A\n5元", "B\n5元", "C"})) << "the cost under the name; none for 0";
    // Three buttons at a step of 130 make a content width of 390. Each button is 105 wide, which
    // leaves a gap of 25, so the second one starts at x = 130.
    EXPECT_EQ(d->sv_zuof()->contentSize(), QSize(390, 60));
    EXPECT_EQ(d->zuofbts()[1]->geometry(), QRect(130, 0, 105, 50));

    // The names zuof1, zuof2 and zuof3 count from 1 and match the indexes of m_str1, whereas
    // zuofbts() counts from 0.
    tap(d, "zuof1");
    EXPECT_EQ(states(d), "100");
    EXPECT_EQ(d->m_zuofs()->m_str1[1], QStringLiteral("1")) << "flag 1 counts one";
    EXPECT_EQ(marks(d->zuofbts()), "100");
    // The price of 5 times the count of 1.
    EXPECT_EQ(line->m_fPrice2.text(), "5") << "the running surcharge";

    tap(d, "zuof2");
    EXPECT_EQ(states(d), "010") << "one method allowed: the second unchooses the first";
    EXPECT_EQ(d->m_zuofs()->m_str1[2], QString("")) << "a bare price chooses without a count";
    tap(d, "zuof2");
    EXPECT_EQ(states(d), "000") << "a tap on the chosen one unchooses it";

    tap(d, "zuof1");
    // The third method asks for a count, so the tap opens the keypad and the method is not chosen
    // until a count is confirmed.
    tap(d, "zuof3");
    EXPECT_EQ(states(d), "000") << "opening the count keypad already clears the others";
    ASSERT_TRUE(d->numController());
    EXPECT_EQ(d->numController()->m_tag(), QuickCaipTag::kMethodCount);
    EXPECT_EQ(d->numController()->m_strNum(), QStringLiteral("1"));
    // The dialog remembers which method the keypad is counting for. The confirmed count is stored
    // at this index, as m_str1[3] shows further down.
    EXPECT_EQ(d->changeZuoShulRow(), 3);
    // K confirms and X cancels. A count of 0 is refused with an alert.
    keypad(d, "0K");
    EXPECT_EQ(alertText(), langText("quickcaip1"));
    EXPECT_TRUE(d->numController()) << "the keypad stays open for another count";
    dismissAlerts();
    // Cancelling does not bring back the method that was cleared when the keypad opened.
    keypad(d, "X");
    settle();
    EXPECT_FALSE(d->numController());
    EXPECT_EQ(states(d), "000") << "a cancelled count leaves no method";

    tap(d, "zuof3");
    // The first key replaces the keypad's opening "1", so the count is 2.5 and not 12.5.
    keypad(d, "2.5K");
    settle();
    EXPECT_FALSE(d->numController());
    EXPECT_EQ(states(d), "001");
    EXPECT_EQ(d->m_zuofs()->m_str1[3], QStringLiteral("2.5"));
    EXPECT_TRUE(line->m_fPrice2.isZero()) << "price 0 times 2.5";
}

// Dish 202 allows several methods at once, so a tap changes just its own method. Dish 201 clears
// the others instead.
TEST_F(QuickCaipTest, SeveralMethodsToggleOneAtATime) {
    useMenu();
    Dlg* d = open("202");
    ASSERT_TRUE(d);
    tap(d, "zuof1");
    tap(d, "zuof2");
    EXPECT_EQ(states(d), "110");
    tap(d, "zuof3");
    EXPECT_EQ(states(d), "110") << "the count keypad opens and nothing else changes";
    keypad(d, "3K");
    settle();
    EXPECT_EQ(states(d), "111");
    EXPECT_EQ(marks(d->zuofbts()), "111");
    // Unchoosing A also takes its charge off the line, and what the other two add is zero.
    tap(d, "zuof1");
    EXPECT_EQ(states(d), "011");
    EXPECT_TRUE(line->m_fPrice2.isZero()) << "B has no count, C costs 0";
}

TEST_F(QuickCaipTest, UnitsSetPriceAndUnit) {
    useMenu();
    Dlg* d = open("102");
    ASSERT_TRUE(d);
    EXPECT_EQ(titles(d->guigbts()), (QStringList{"只", "半只", "小只"}));
    // The first unit is marked as soon as the dialog opens.
    EXPECT_EQ(marks(d->guigbts()), "100");
    EXPECT_EQ(d->sv_guig()->contentSize(), QSize(390, 60));
    // Unit names count from 0, unlike the method names: guig1 is the second button, hence the
    // marks "010".
    tap(d, "guig1");
    EXPECT_EQ(line->m_strPrice, QStringLiteral("88"));
    EXPECT_EQ(line->m_strUnits, QStringLiteral("半只"));
    EXPECT_EQ(d->tf_price()->text(), QStringLiteral("88"));
    EXPECT_EQ(marks(d->guigbts()), "010");
    tap(d, "guig2");
    EXPECT_EQ(line->m_strPrice, QStringLiteral("88")) << "a unit without a price keeps the price";
    EXPECT_EQ(line->m_strUnits, QStringLiteral("小只"));
    EXPECT_EQ(marks(d->guigbts()), "001");
}

TEST_F(QuickCaipTest, ExtraCharge) {
    useMenu();
    struct Case {
        const char* id;
        bool signKey;
        const char* refusal; // language key of the alert, or nothing
        const char* title;
    };
    // Both dishes get the same -5. The custom dish takes it and dish 100 refuses it, so its title
    // is not compared and stays empty.
    for (const Case& c : {Case{"999", true, nullptr, "＋-5元"}, Case{"100", false, "caipf4", ""}}) {
        Dlg* d = open(c.id);
        ASSERT_TRUE(d);
        const QString before = d->bt_jiaj()->text();
        tap(d->bt_jiaj());
        UINumViewController* k = d->numController();
        ASSERT_TRUE(k);
        EXPECT_EQ(k->m_tag(), QuickCaipTag::kExtraCharge);
        EXPECT_EQ(k->m_strNum(), QStringLiteral("0"));
        EXPECT_EQ(k->canFuS(), c.signKey) << c.id;
        // Set directly and not through keys, because the keypad of dish 100 has no sign key and
        // could not type a negative amount.
        k->setM_strNum(QStringLiteral("-5"));
        keypad(d, "K");
        settle();
        if (c.refusal) {
            EXPECT_EQ(alertText(), langText(c.refusal)) << c.id;
            // A refusal keeps the keypad open and leaves both the line and the button's caption as
            // they were.
            EXPECT_TRUE(d->numController());
            EXPECT_TRUE(line->m_fPrice3.isZero());
            EXPECT_EQ(d->bt_jiaj()->text(), before);
            dismissAlerts();
        } else {
            EXPECT_FALSE(d->numController());
            EXPECT_EQ(line->m_fPrice3.text(), "-5");
            EXPECT_EQ(d->bt_jiaj()->text(), QString::fromUtf8(c.title));
        }
        // After the refusal the keypad is still up, so this case needs one more tap on cancel than
        // the accepted one.
        if (d->numController()) tap(d->bt_cancel()); // the first touch only closes the keypad
        EXPECT_FALSE(d->numController());
        tap(d->bt_cancel());
        EXPECT_FALSE(root()->quickCaipViewController());
    }
}

TEST_F(QuickCaipTest, TastesArePickedInTheSelectionDialog) {
    auto db = useMenu();
    Dlg* d = open("100");
    ASSERT_TRUE(d);
    tap(d->bt_kouw());
    UISelectViewController* s = d->selectController();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->m_tag(), SelectTag::kTastes);
    EXPECT_TRUE(s->m_bmulti());
    EXPECT_EQ(s->m_title()->text(), TextUtil::formatArgs(langText("caipf6"), QStringLiteral("白饭")));
    EXPECT_NE(s->m_tree().get(), d->m_kouws().get()) << "the dialog marks a copy";
    // The buttons count from 0 without the root, so button 1 is the taste at index 2 of m_uint.
    // The click goes to the dialog s at the button's place within it.
    QTest::mouseClick(s, Qt::LeftButton, {}, s->m_bt(1)->location().center().toPoint());
    settle();
    EXPECT_EQ(d->m_kouws()->m_uint[2], 0) << "nothing taken before OK";
    QTest::mouseClick(s, Qt::LeftButton, {}, s->m_btOK()->location().center().toPoint());
    settle();
    EXPECT_FALSE(d->selectController());
    EXPECT_EQ(d->m_kouws()->m_uint[2], 1);
    EXPECT_EQ(db->m_kouws->m_uint[2], 0) << "the menu's table keeps no mark";

    // A QPointer turns null when its object is deleted, so the next assertion proves that the
    // dialog is still there to be read.
    QPointer<Dlg> confirmed = d;
    // Clicked without a settle(), so the cleared marks can be read before the pending events are
    // run.
    d->bt_ok()->click();
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->m_kouws()->m_uint, (QList<int>{0, 0, 0})) << "a confirmation clears the marks";
    settle();
    ASSERT_EQ(lines().size(), 1);
    // The line holds the taste although the dialog's marks are already cleared, so the marks must
    // be copied to the line before they are reset.
    EXPECT_EQ(lines()[0]->m_KouwArray, QStringList{"T2"});
    EXPECT_EQ(lines()[0]->m_strKouw, QStringLiteral("少盐"));
}

TEST_F(QuickCaipTest, AnOpenOverlayOnlyClosesOnTheFirstTouch) {
    useMenu();
    Dlg* d = open("201");
    ASSERT_TRUE(d);
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    // The lambdas refer to d, and one dialog serves all twelve rounds of two overlays and six
    // targets. That works only because no touch in the loop closes it.
    const Case overlays[] = {{"keypad", [&] { tap(d->bt_jiaj()); }}, {"tastes", [&] { tap(d->bt_kouw()); }}};
    for (const Case& c : overlays) {
        // These targets would confirm, cancel, type a digit, choose a method or open an overlay if
        // the touch got through.
        for (const char* target : {"bt_ok", "bt_cancel", "bt_num5", "zuof1", "bt_kouw", "bt_jiaj"}) {
            c.open();
            ASSERT_TRUE(d->numController() || d->selectController()) << c.name;
            tap(d, QString::fromLatin1(target));
            settle();
            EXPECT_FALSE(d->numController()) << c.name << " " << target;
            EXPECT_FALSE(d->selectController()) << c.name << " " << target;
            // The same dialog must still be open, even when the touch landed on its cancel button.
            EXPECT_EQ(root()->quickCaipViewController(), d) << c.name << " " << target;
            EXPECT_EQ(d->ns_num(), QStringLiteral("1")) << c.name << " " << target;
            EXPECT_EQ(states(d), "000") << c.name << " " << target;
        }
    }
    EXPECT_TRUE(lines().isEmpty());
}

TEST_F(QuickCaipTest, EditingTheFreeTextTasteKeepsTheDialogInPlace) {
    useMenu();
    Dlg* d = open("100");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->geometry().topLeft(), QPoint(0, 0));
    // No on-screen keyboard covers the panel: its name field stays on the screen.
    d->tf_otherKouw()->becomeFirstResponder();
    settle();
    EXPECT_EQ(d->geometry(), QRect(0, 0, 1024, 748));
    // Moves the focus to the name field and back, so a direct change between two fields is covered
    // as well as the first focus.
    d->tf_caipname()->becomeFirstResponder();
    d->tf_otherKouw()->becomeFirstResponder();
    settle();
    EXPECT_EQ(d->geometry().y(), 0);
    d->tf_otherKouw()->resign();
    settle();
    EXPECT_EQ(d->geometry(), QRect(0, 0, 1024, 748));
}

// The custom dish's price shows whole up to the largest price a line takes
// (123456.78, not "23456.78"), and a method that is a dish says that dish's
// price under its name (卤蛋 at 6, as its add-on line costs), in either
// language and orientation.
TEST_F(QuickCaipTest, TheCustomPriceAndTheMethodsCostsShowWhole) {
    useMenu();
    const auto shownWhole = [](TextField* f) {
        // Puts the cursor at the end without selecting. Text too long for the field then scrolls
        // its first characters out at the left.
        f->end(false);
        // Nothing scrolled out at the left while the cursor stands at the end.
        const QRect inside = f->contentsRect();
        const int room = inside.width() - f->textMargins().left() - f->textMargins().right() - 4;
        // Position 0 at the left edge means that the first character is in view. With "23456.78"
        // showing from 123456.78 it would be 1. The width check also catches text that is wider
        // than the field.
        return f->cursorPositionAt(QPoint(inside.left() + 4, inside.center().y())) == 0 &&
               QFontMetrics(f->font()).horizontalAdvance(f->text()) <= room;
    };
    for (const QString& language : testlang::all()) {
        SCOPED_TRACE(qPrintable(language));
        testlang::use(language);
        for (bool landscape : {true, false}) {
            // Set before open(), so the dialog is built for this language and orientation.
            stand(landscape);
            Dlg* d = open("999");
            ASSERT_TRUE(d);
            for (const char* price : {"123456.78", "9999999.99"}) {
                d->tf_price()->clear();
                tap(d->tf_price());
                keys(d, QString::fromLatin1(price));
                EXPECT_EQ(d->tf_price()->text(), QString::fromLatin1(price));
                EXPECT_TRUE(shownWhole(d->tf_price())) << price << " " << QFontMetrics(d->tf_price()->font()).horizontalAdvance(d->tf_price()->text()) << " in " << d->tf_price()->contentsRect().width() << "/" << d->tf_price()->width() << " at " << d->tf_price()->cursorPositionAt(QPoint(d->tf_price()->contentsRect().left() + 4, 20)) << " " << d->tf_price()->font().pixelSize() << d->tf_price()->font().family().toStdString();
            }
            // The currency word comes from the current language, so the expected titles are put
            // together anew in each round.
            EXPECT_EQ(titles(d->zuofbts()), (QStringList{"A\n5" + langText("yuan"), "B\n5" + langText("yuan")}));
            layoutcheck::expectTidy(d->subview(), QStringLiteral("the custom dish's panel"));
            testutil::shot(root(), QStringLiteral("dish-quick"), QStringLiteral("custom-price-") + testlang::name(language));
            tap(d->bt_cancel());
            d = open("501");
            ASSERT_TRUE(d);
            EXPECT_EQ(titles(d->zuofbts()), QStringList{"卤蛋\n6" + langText("yuan")}) << "the dish's price, not 3";
            langcheck::expectTidy(d->subview(), QStringLiteral("the add-on method"));
            testutil::shot(root(), QStringLiteral("dish-quick"), QStringLiteral("add-on-method-") + testlang::name(language));
            tap(d->bt_cancel());
        }
    }
    // Language and orientation are shared by the whole test program. Other tests here compare with
    // fixed Chinese titles and landscape positions.
    testlang::use(QStringLiteral("CHINESE.TXT"));
    stand(true);
}
