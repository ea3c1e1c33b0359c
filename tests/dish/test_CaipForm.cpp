// The option form on the dish detail screen, driven as a guest would: tabs,
// the grid of methods, tastes and units, portions, keypads, the taste
// dialog, the remark and swipes, with screenshots of each in both layouts.

#include "Animator.h"
#include "CaipFormConstants.h"
#include "DialogTags.h"
#include "DishTest.h"
#include "ImageView.h"
#include "LanguageText.h"
#include "SwitchViewController.h"
#include "TableView.h"
#include "TextField.h"
#include "TextUtil.h"
#include "UINumViewController.h"
#include "UISelectViewController.h"
#include "VirtualButton.h"

#include <QPointer>

// Drives the option form of the dish detail screen by clicks and key presses, then checks the
// ordered line, the summary and the widgets. SetUp shapes the menu, openDish opens a dish and
// keeps its screen in s, and the helpers reach the form and its keypad through that pointer, so a
// dish has to be open before they are used. Menu entries are changed before openDish; values
// written straight to the open line show up once showDish or a tap redraws them. Looping tests
// leave with backTo before the next opening.
class CaipForm : public DishTest {
protected:
    void SetUp() override {
        // The base comes first, since the lines below already use the menu it leaves in db.
        DishTest::SetUp();
        // The factors for the middle and the large portion. With the tofu at 38 they give the 76
        // and 114 that the portion test expects.
        NSServer::setFMIDSTYLE(2.0f);
        NSServer::setFBIGSTYLE(3.0f);
        // Set anew before each test because the quantities test turns it off and does not turn it
        // back on.
        NSServer::setIsShowBigMoney(true);
        // A dish sold in portions, and one with methods of every kind.
        CaipPtr tofu = dish("601", "麻婆豆腐", "38", "1010");
        tofu->m_strDanw = QStringLiteral("例");
        db->m_CaipArray << tofu;
        // This is the menu's own entry, not a copy, so the change reaches each line picked from it
        // later.
        CaipPtr fish = db->GetCaipFromID(QStringLiteral("201"));
        // One "price;flag" pair per method, in the order of the method ids. A flag of 0 makes the
        // method ask for a count on the keypad, 1 marks it at once. Here the first method is free
        // and asks, the second costs 10 and does not.
        fish->m_strZfjiag = QStringLiteral("0;0,10;1");
        stand(true);
    }

    // The screen is both stored and returned: the return value lets a test wrap the call in
    // ASSERT_TRUE, the stored one feeds the other helpers.
    UICaipViewController* openDish(const QString& id) {
        s = open(CaipDetail::kFromMenu, id);
        return s;
    }
    // Null while no screen is open, which formButton and keypad pass on as null instead of
    // dereferencing it.
    UICaipFormViewController* form() const { return s ? s->caipFormController() : nullptr; }
    QPushButton* formButton(const QString& name) const {
        return form() ? form()->findChild<QPushButton*>(name) : nullptr;
    }
    // A failed ASSERT here leaves this helper but not the calling test, which goes on with its
    // next line. The visibility check matters because a synthetic click could otherwise be sent to
    // a button a guest cannot see.
    void tapForm(const QString& name) {
        QPushButton* b = formButton(name);
        ASSERT_TRUE(b) << qPrintable(name);
        ASSERT_TRUE(b->isVisible()) << qPrintable(name);
        tap(b);
    }
    UINumViewController* keypad() const { return form() ? form()->numController() : nullptr; }
    // Types on the form's keypad: digits, "." and "K" (OK) or "X" (cancel);
    // "=text" puts the text in as it stands (entries the keys cannot type).
    void keys(const QString& typed) {
        // Fetched once for the whole string, so "K" or "X" belongs at the end: after an accepted
        // entry or a cancel this keypad is gone.
        UINumViewController* k = keypad();
        ASSERT_TRUE(k);
        if (typed.startsWith(u'=')) {
            // Replaces the whole number rather than adding to it, and returns without pressing
            // anything. The OK therefore needs a second call, as in keys("=2") followed by
            // keys("K").
            k->setM_strNum(typed.mid(1));
            return;
        }
        for (QChar c : typed) {
            VirtualButton* b = c == u'K'   ? k->m_btnOK()
                               : c == u'X' ? k->m_btnCancel()
                               : c == u'.' ? k->m_btdot()
                                           : k->m_btn(c.digitValue());
            // The keys are areas inside the keypad and not widgets of their own, so the click goes
            // to the keypad at the centre of the key's rectangle.
            QTest::mouseClick(k, Qt::LeftButton, {}, b->location().center().toPoint());
            settle();
        }
    }
    // Reads through form() without a check, so a dish has to be open.
    QString summary() const { return form()->tx_buttom->text(); }
    // The grid's buttons share one list and are told apart by the start of their object names:
    // "zuof" for methods, "kouw" for tastes, "units" for units. An empty result means the grid
    // holds another kind.
    QStringList gridTitles(const QString& kind) const {
        QStringList t;
        for (QPushButton* b : form()->zuofkwBS())
            if (b->objectName().startsWith(kind)) t << b->text();
        return t;
    }
    void formShot(const QString& name) { testutil::shot(root(), QStringLiteral("dish-form"), name); }

    // Null until the first openDish, and replaced by each later one.
    UICaipViewController* s = nullptr;
};

// Each round starts in one layout, checks it, then turns to the other with a keypad open, so both
// directions of the rotation are covered.
TEST_F(CaipForm, LaysOutBothOrientationsAndFollowsARotation) {
    for (bool landscape : {true, false}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        stand(landscape);
        ASSERT_TRUE(openDish(QStringLiteral("601")));
        UICaipFormViewController* f = form();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->geometry(), landscape ? QRect(26, 349, 973, 314) : QRect(24, 680, 719, 237));
        EXPECT_EQ(f->tb_zuofkw->geometry(), landscape ? QRect(10, 234, 951, 70) : QRect(7, 98, 705, 105));
        EXPECT_EQ(f->bt_changePrice->geometry(), landscape ? QRect(713, 140, 215, 40) : QRect(556, 13, 155, 42));
        // The second-quantity button has exactly the rectangle of the number label, so whoever
        // moves one has to move the other.
        EXPECT_EQ(f->bt_shul2->geometry(), f->tx_Num->geometry());
        EXPECT_TRUE(f->im_back->hasImage());
        EXPECT_EQ(f->tableType(), CaipFormTab::kMethods) << "a new form starts on the methods";
        EXPECT_EQ(f->bt_Zuof->text(), QStringLiteral("做法"));
        EXPECT_EQ(f->tx_danj->text(), QStringLiteral("单价"));
        EXPECT_EQ(f->tx_Price->text(), QStringLiteral("38元"));
        ASSERT_TRUE(f->iv_Units);
        EXPECT_EQ(f->iv_Units->geometry(), f->bt_UnitsL->geometry()) << "the marker on 例";

        // The keypad follows a rotation to the middle of the other layout.
        tap(f->bt_shul);
        ASSERT_TRUE(keypad());
        stand(!landscape);
        // The variable still names the layout the round began in, so from here on the two
        // rectangles of each choice are swapped.
        EXPECT_EQ(f->geometry(), landscape ? QRect(24, 680, 719, 237) : QRect(26, 349, 973, 314));
        EXPECT_EQ(f->tb_zuofkw->geometry(), landscape ? QRect(7, 98, 705, 105) : QRect(10, 234, 951, 70));
        // Centred, then raised by 30, with whole-number division: in portrait (768 - 315) / 2 =
        // 226 and (1004 - 463) / 2 - 30 = 240, in landscape 354 and 112.
        EXPECT_EQ(keypad()->geometry(), landscape ? QRect((768 - 315) / 2, (1004 - 463) / 2 - 30, 315, 463)
                                                  : QRect((1024 - 315) / 2, (748 - 463) / 2 - 30, 315, 463));
        EXPECT_EQ(f->iv_Units->geometry(), f->bt_UnitsL->geometry()) << "placed again by the layout";
        s->isSubViewShow(false);
        settle();
        s->backTo();
        settle();
    }
}

TEST_F(CaipForm, EveryTabWithItsGridAndScreenshots) {
    // With this flag set the taste tab opens a dialog, as the grouped test shows; cleared, the
    // tastes are plain buttons on the grid.
    db->hasKouwC = false;
    for (bool landscape : {true, false}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        stand(landscape);
        ASSERT_TRUE(openDish(QStringLiteral("201")));
        // A method price of 0 is left out of the title; the 10 comes from the pair "10;1" given in
        // SetUp.
        EXPECT_EQ(gridTitles("zuof"), (QStringList{"清蒸", "红烧 10元"}));
        formShot(QStringLiteral("methods"));
        tapForm(QStringLiteral("bt_Kouw"));
        EXPECT_EQ(form()->tableType(), CaipFormTab::kTastes);
        EXPECT_EQ(gridTitles("kouw"), (QStringList{"不辣", "微辣", "不要香菜"}));
        EXPECT_TRUE(gridTitles("zuof").isEmpty()) << "the grid is rebuilt for the tab";
        // Taste buttons count from 1, so this marks 微辣, the second of the three. The mark has to
        // last through the tab changes that follow, because the summary at the end of the round is
        // checked for it.
        tapForm(QStringLiteral("kouw2"));
        formShot(QStringLiteral("tastes"));
        tapForm(QStringLiteral("bt_Units"));
        EXPECT_EQ(gridTitles("units"), QStringList{"份"});
        formShot(QStringLiteral("units"));
        tapForm(QStringLiteral("bt_Spec"));
        // The remark field and the extra-charge button are looked up after the tab is tapped,
        // since the field exists only while its tab is shown.
        ASSERT_TRUE(form()->tf_require);
        ASSERT_TRUE(form()->bt_jiaj);
        EXPECT_EQ(form()->bt_jiaj->text(), QStringLiteral("加价"));
        EXPECT_EQ(form()->tf_require->placeholderText(), langText("caipf2"));
        EXPECT_TRUE(form()->tf_require->isEditing()) << "the remark tab starts the typing";
        EXPECT_EQ(Animator::frameOf(s).topLeft(), QPoint(0, 0)) << "no on-screen keyboard to rise over";
        formShot(QStringLiteral("remark"));
        tapForm(QStringLiteral("bt_Zuof"));
        EXPECT_FALSE(form()->tf_require) << "the remark field goes with its tab";
        EXPECT_EQ(Animator::frameOf(s).topLeft(), QPoint(0, 0));
        // The summary prints a market price not yet entered as 0元, while the price label shows 时价
        // for the same line.
        EXPECT_EQ(summary(), QStringLiteral("活石斑鱼 1份 0元 微辣"));
        s->backTo();
        settle();
    }
}

TEST_F(CaipForm, GridRowsFollowTheCountsAndTitlesTheMethodPrices) {
    CaipPtr pork = db->GetCaipFromID(QStringLiteral("101"));
    struct Case {
        int methods;
        // Five methods fill a row and a part-filled row counts as a whole one, so 5 gives one row
        // and 6 gives two. None gives no row at all.
        int rows;
    } const cases[] = {{0, 0}, {5, 1}, {6, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.methods);
        // The ids and the prices grow in step because the two comma lists are paired by position.
        QStringList ids, prices;
        for (int i = 1; i <= c.methods; ++i) {
            ids << QStringLiteral("Z0%1").arg(i);
            prices << QStringLiteral("5;1");
        }
        pork->m_strZuofID = ids.join(u',');
        pork->m_strZfjiag = prices.join(u',');
        ASSERT_TRUE(openDish(QStringLiteral("101")));
        EXPECT_EQ(form()->tb_zuofkw->numberOfRows(0), c.rows);
        if (c.methods == 6) {
            // Columns are 140 apart starting at 2, so the fifth lies at 2 + 4 x 140 = 562 and the
            // sixth method wraps back to 2.
            EXPECT_EQ(formButton(QStringLiteral("zuof5"))->geometry().x(), 562);
            EXPECT_EQ(formButton(QStringLiteral("zuof6"))->geometry().x(), 2) << "the next row";
        }
        s->backTo();
        settle();
    }
    // Tastes: six a row.
    for (int i = 0; i < 4; ++i) db->m_kouws->AddItem(QStringLiteral("X%1").arg(i), QStringLiteral("味%1").arg(i), QString(""));
    // Opened again after the four tastes were added. With the menu's three that makes seven, one
    // more than a row of six.
    ASSERT_TRUE(openDish(QStringLiteral("101")));
    tapForm(QStringLiteral("bt_Kouw"));
    EXPECT_EQ(form()->tb_zuofkw->numberOfRows(0), 2) << "seven tastes";
    EXPECT_EQ(formButton(QStringLiteral("kouw6"))->geometry(), QRect(570, 1, 106, 34));
}

// The first touch outside an open keypad is used up by closing it. Each case opens the keypad
// again, touches something else, and checks that neither the tab nor the quantity has moved.
TEST_F(CaipForm, WithAKeypadOpenATabARowOrAButtonOnlyClosesIt) {
    ASSERT_TRUE(openDish(QStringLiteral("101")));
    const float quantity = s->m_dish()->m_fQuantity;
    // A tab, the plus key, a portion button and a grid row. The row is selected through the
    // table's callback rather than by a click, so it settles by itself.
    const QList<std::function<void()>> touches{
        [&] { tapForm(QStringLiteral("bt_Kouw")); },
        [&] { tapForm(QStringLiteral("bt_add")); },
        [&] { tapForm(QStringLiteral("bt_UnitsZ")); },
        [&] { form()->didSelectRow(*form()->tb_zuofkw, IndexPath{0, 0}); settle(); },
    };
    for (const auto& touch : touches) {
        tapForm(QStringLiteral("bt_shul"));
        ASSERT_TRUE(keypad());
        touch();
        EXPECT_FALSE(keypad());
        EXPECT_EQ(form()->tableType(), CaipFormTab::kMethods);
        EXPECT_EQ(s->m_dish()->m_fQuantity, quantity);
    }
}

TEST_F(CaipForm, QuantitiesOnTheKeysAndTheKeypads) {
    ASSERT_TRUE(openDish(QStringLiteral("101")));
    NSDishClass& line = *s->m_dish();
    // The keys move by whole steps of 1 within 0 and 9999. A step that would leave that range is
    // dropped, not cut short: 0.5 minus 1 stays 0.5 rather than becoming 0, and 9999 plus 1 stays
    // 9999.
    struct Step {
        float from;
        const char* button;
        float to;
    } const steps[] = {{1, "bt_del", 0},
                       {0.5f, "bt_del", 0.5f},
                       {0.5f, "bt_add", 1.5f},
                       {2, "bt_add", 3},
                       {9999, "bt_add", 9999}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.button);
        line.m_fQuantity = st.from;
        // The quantity was written behind the form's back, so the form is told to show it before
        // the key is tapped.
        form()->showDish();
        tapForm(QString::fromLatin1(st.button));
        EXPECT_FLOAT_EQ(line.m_fQuantity, st.to);
        EXPECT_EQ(form()->tx_Num->text(), TextUtil::fmtNum(st.to));
    }
    tapForm(QStringLiteral("bt_shul"));
    EXPECT_EQ(keypad()->m_tag(), CaipFormTag::kQuantity);
    keys(QStringLiteral("=2"));
    keys(QStringLiteral("K"));
    EXPECT_FLOAT_EQ(line.m_fQuantity, 2);
    // 2 x 48 = 96. The blank at the end is the separator before the methods and tastes, and stays
    // when there are none.
    EXPECT_EQ(summary(), QStringLiteral("红烧肉 2份 96元 "));
    tapForm(QStringLiteral("bt_shul"));
    keys(QStringLiteral("=") + QString(""));
    keys(QStringLiteral("K"));
    EXPECT_FLOAT_EQ(line.m_fQuantity, 0) << "an empty entry";

    // The empty entry just above left the quantity at 0; the summaries below need 2 again.
    line.m_fQuantity = 2;
    tapForm(QStringLiteral("bt_shul2"));
    ASSERT_TRUE(keypad());
    EXPECT_EQ(keypad()->m_tag(), CaipFormTag::kSecondQuantity);
    EXPECT_EQ(keypad()->s_title(), langText("caipf1"));
    keys(QStringLiteral("3K"));
    EXPECT_FLOAT_EQ(line.m_fQuantity2, 3);
    // The mark is set on the data and not through the grid, hence the showDish that follows.
    markTaste(QStringLiteral("T11"));
    form()->showDish();
    EXPECT_EQ(summary(), QStringLiteral("红烧肉 2份 3条/只 96元 不辣"));
    // Turning the amounts off drops the money from the summary and empties the price label, but
    // leaves both quantities in place.
    NSServer::setIsShowBigMoney(false);
    form()->showDish();
    EXPECT_EQ(summary(), QStringLiteral("红烧肉 2份 3条/只 不辣"));
    EXPECT_EQ(form()->tx_Price->text(), QString());
}

TEST_F(CaipForm, KeypadsOverTheFormInBothLayouts) {
    CaipPtr greens = db->GetCaipFromID(QStringLiteral("301"));
    // All three methods get the flag 0, so zuof2 opens the count keypad even though its price is
    // 0.
    greens->m_strZfjiag = QStringLiteral("0;0,0;0,2;0");
    for (bool landscape : {true, false}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        stand(landscape);
        ASSERT_TRUE(openDish(QStringLiteral("301")));
        struct Shot {
            const char* button;
            const char* name;
            int tag;
        } const shots[] = {{"bt_shul", "keypad-quantity", CaipFormTag::kQuantity},
                           {"bt_shul2", "keypad-pieces", CaipFormTag::kSecondQuantity},
                           {"zuof2", "keypad-count", CaipFormTag::kMethodCount}};
        for (const Shot& sh : shots) {
            tapForm(QString::fromLatin1(sh.button));
            ASSERT_TRUE(keypad()) << sh.button;
            EXPECT_EQ(keypad()->m_tag(), sh.tag);
            formShot(QString::fromLatin1(sh.name));
            keys(QStringLiteral("X"));
            EXPECT_FALSE(keypad());
        }
        // Method rows count from 1 like the button names, so row 2 belongs to zuof2. Cancelling
        // the count also gives up the method, as a marked method that asks for a count must have
        // one.
        EXPECT_NE(s->m_zuofs()->m_uint[2], 1) << "cancelled: unmarked";
        s->backTo();
        settle();
    }
}

TEST_F(CaipForm, ThePriceKeypadOnlyForMarketPricesAndOnlyNumbers) {
    ASSERT_TRUE(openDish(QStringLiteral("101")));
    tap(form()->bt_changePrice);
    EXPECT_FALSE(keypad()) << "a menu price";
    // A price of 0 on the line does not make a market price: this dish has a menu price, so the
    // label reads 0元 and not 时价. What the menu says decides, not the line's current value.
    s->m_dish()->m_strPrice = QStringLiteral("0");
    form()->showDish();
    EXPECT_EQ(form()->tx_Price->text(), QStringLiteral("0元"));
    s->backTo();
    settle();

    for (bool landscape : {true, false}) {
        stand(landscape);
        ASSERT_TRUE(openDish(QStringLiteral("201")));
        EXPECT_EQ(form()->tx_Price->text(), QStringLiteral("时价"));
        tap(form()->bt_changePrice);
        ASSERT_TRUE(keypad());
        EXPECT_EQ(keypad()->m_tag(), CaipFormTag::kPrice);
        formShot(QStringLiteral("keypad-price"));
        // A negative number and one with two dots. Either is refused with a message, the keypad
        // stays open for another try and the line keeps its old price.
        for (const char* bad : {"-5", "1..5"}) {
            SCOPED_TRACE(bad);
            keys(QStringLiteral("=") + QString::fromLatin1(bad));
            keys(QStringLiteral("K"));
            EXPECT_EQ(lastMessage(), langText("caipf3"));
            EXPECT_TRUE(keypad()) << "the keypad stays";
            EXPECT_EQ(s->m_dish()->m_strPrice, QStringLiteral("0"));
            // The message is closed before the next entry, so each round's check meets a message
            // of its own.
            closeAlerts();
        }
        // The price is kept as text, so the trailing zero survives: 8.50 does not turn into 8.5.
        keys(QStringLiteral("=8.50"));
        keys(QStringLiteral("K"));
        EXPECT_FALSE(keypad());
        EXPECT_EQ(s->m_dish()->m_strPrice, QStringLiteral("8.50")) << "as typed";
        EXPECT_EQ(form()->tx_Price->text(), QStringLiteral("8.50元"));
        EXPECT_EQ(s->caipPrice->text(), QStringLiteral("8.50")) << "the screen's price too";
        // The keypad opens again although the line now holds 8.50, because the dish is still one
        // with a market price. Entering 0 brings the 时价 label back.
        tap(form()->bt_changePrice);
        keys(QStringLiteral("=0"));
        keys(QStringLiteral("K"));
        EXPECT_EQ(form()->tx_Price->text(), QStringLiteral("时价"));
        tap(form()->bt_changePrice);
        keys(QStringLiteral("="));
        keys(QStringLiteral("K"));
        // Unlike the quantity keypad, which stores 0 for an empty entry, this one stores the empty
        // text.
        EXPECT_EQ(s->m_dish()->m_strPrice, QString()) << "empty, kept";
        s->backTo();
        settle();
    }
}

TEST_F(CaipForm, PortionButtonsPriceTheLineAndMoveTheMarker) {
    for (bool landscape : {true, false}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        stand(landscape);
        ASSERT_TRUE(openDish(QStringLiteral("601")));
        UICaipFormViewController* f = form();
        EXPECT_EQ(f->bt_UnitsZ->text(), QStringLiteral("中"));
        // Each price is worked out from the menu price and not from the line's last one: 38 x 2 =
        // 76, then 38 x 3 = 114 rather than 76 x 3, and the small portion returns to 38.
        struct Step {
            const char* button;
            const char* price;
            const char* unit;
        } const steps[] = {{"bt_UnitsZ", "76", "中"}, {"bt_UnitsD", "114", "大"}, {"bt_UnitsL", "38", "例"}};
        for (const Step& st : steps) {
            SCOPED_TRACE(st.button);
            tapForm(QString::fromLatin1(st.button));
            EXPECT_EQ(s->m_dish()->m_strPrice, QString::fromUtf8(st.price));
            EXPECT_EQ(s->m_dish()->m_strUnits, QString::fromUtf8(st.unit));
            EXPECT_EQ(Animator::frameOf(f->iv_Units), formButton(QString::fromLatin1(st.button))->geometry());
        }
        tapForm(QStringLiteral("bt_UnitsD"));
        formShot(QStringLiteral("portions"));
        s->backTo();
        settle();
    }

    // A unit list of its own wins over the factors; a portion it lacks moves nothing.
    stand(true);
    ASSERT_TRUE(openDish(QStringLiteral("601")));
    NSDishClass& line = *s->m_dish();
    // Names and prices are paired by position, so 中 now costs 50 instead of the 76 the factor
    // would give. There is no 大, which the second tap relies on.
    line.m_muNameArray = {QStringLiteral("例"), QStringLiteral("中")};
    line.m_muPriceArray = {QStringLiteral("38"), QStringLiteral("50")};
    tapForm(QStringLiteral("bt_UnitsZ"));
    EXPECT_EQ(line.m_strPrice, QStringLiteral("50"));
    tapForm(QStringLiteral("bt_UnitsD"));
    // Unit and price are joined so that one comparison shows that neither has changed.
    EXPECT_EQ(line.m_strUnits + line.m_strPrice, QStringLiteral("中50"));
    EXPECT_EQ(Animator::frameOf(form()->iv_Units), form()->bt_UnitsZ->geometry()) << "the marker shows the line's portion";
    s->backTo();
    settle();

    // A dish without portions: the middle button shows its unit, the three do nothing.
    ASSERT_TRUE(openDish(QStringLiteral("101")));
    EXPECT_EQ(form()->bt_UnitsZ->text(), QStringLiteral("份"));
    EXPECT_FALSE(form()->iv_Units);
    for (const char* b : {"bt_UnitsL", "bt_UnitsZ", "bt_UnitsD"}) tapForm(QString::fromLatin1(b));
    // Still the dish's own unit and price after all three taps, so the factors are not applied to
    // a dish without portions.
    EXPECT_EQ(s->m_dish()->m_strUnits + s->m_dish()->m_strPrice, QStringLiteral("份48"));
}

TEST_F(CaipForm, UnitsTabTakesTheUnitAndItsPrice) {
    ASSERT_TRUE(openDish(QStringLiteral("101")));
    NSDishClass& line = *s->m_dish();
    // Filled in before the units tab is tapped, because the grid is built from these lists when
    // its tab is chosen.
    line.m_muNameArray = {QStringLiteral("份"), QStringLiteral("半份"), QStringLiteral("位")};
    line.m_muPriceArray = {QStringLiteral("48"), QStringLiteral("26"), QString()};
    tapForm(QStringLiteral("bt_Units"));
    EXPECT_EQ(gridTitles("units"), (QStringList{"份", "半份", "位"}));
    // Unit buttons count from 0, unlike zuof and kouw, so units1 is 半份, the second entry.
    tapForm(QStringLiteral("units1"));
    EXPECT_EQ(line.m_strUnits + line.m_strPrice, QStringLiteral("半份26"));
    EXPECT_EQ(s->caipPrice->text(), QStringLiteral("26")) << "the screen's price too";
    tapForm(QStringLiteral("units2"));
    EXPECT_EQ(line.m_strUnits + line.m_strPrice, QStringLiteral("位26")) << "no price of its own: the unit only";
}

TEST_F(CaipForm, MethodsOneAtATimeOrSeveralWithCounts) {
    CaipPtr greens = db->GetCaipFromID(QStringLiteral("301"));
    greens->m_strZuofID = QStringLiteral("Z07,Z08,Z01");
    // The first two methods are marked by a tap alone; the third, with the flag 0, asks for its
    // count and costs 3 for each.
    greens->m_strZfjiag = QStringLiteral("0;1,2;1,3;0");
    auto marks = [&] {
        QString m;
        const NSATreeClass& t = *s->m_zuofs();
        // One sign for each method: "-" when unmarked, the first digit of the count when marked,
        // "+" when marked without a count. So "1-2" means the first once, the second not taken and
        // the third twice.
        for (int i = 1; i < t.m_length; ++i) m += t.m_uint[i] == 1 ? (t.m_str1[i].isEmpty() ? u'+' : t.m_str1[i][0]) : u'-';
        return m;
    };
    for (int several : {1, 0}) {
        SCOPED_TRACE(several ? "several" : "one at a time");
        // Set before the dish is opened. With 1 a newly marked method joins the others; with 0 it
        // replaces the one marked before.
        greens->m_iMultizuof = several;
        ASSERT_TRUE(openDish(QStringLiteral("301")));
        EXPECT_EQ(gridTitles("zuof"), (QStringList{"清炒", "蒜蓉炒 2元", "清蒸 3元"}));
        tapForm(QStringLiteral("zuof1"));
        EXPECT_EQ(marks(), QStringLiteral("1--"));
        tapForm(QStringLiteral("zuof2"));
        EXPECT_EQ(marks(), several ? QStringLiteral("11-") : QStringLiteral("-1-"));
        tapForm(QStringLiteral("zuof2"));
        EXPECT_EQ(marks(), several ? QStringLiteral("1--") : QStringLiteral("---"));
        EXPECT_EQ(s->m_zuofs()->m_str1[2], QStringLiteral("1")) << "unmarked, the count stays";

        // The count keypad: preset 1, 0 refused, 2 taken.
        tapForm(QStringLiteral("zuof3"));
        ASSERT_TRUE(keypad());
        EXPECT_EQ(keypad()->m_tag(), CaipFormTag::kMethodCount);
        EXPECT_EQ(keypad()->m_strNum(), QStringLiteral("1"));
        EXPECT_EQ(form()->changeZuoShulRow(), 3);
        // A count of 0 is refused rather than read as taking the method off; that is done by
        // tapping the method again or by cancelling.
        keys(QStringLiteral("=0"));
        keys(QStringLiteral("K"));
        EXPECT_EQ(lastMessage(), langText("caipf5"));
        EXPECT_TRUE(keypad());
        closeAlerts();
        keys(QStringLiteral("=2"));
        keys(QStringLiteral("K"));
        EXPECT_FALSE(keypad());
        // Where several are allowed the first method is still marked from the start of the round;
        // otherwise the third stands alone.
        EXPECT_EQ(marks(), several ? QStringLiteral("1-2") : QStringLiteral("--2"));
        // The first method is free, so the method charge is the same in both rounds, and the
        // summary's 34 is 28 for the dish plus this 6.
        EXPECT_EQ(s->m_dish()->m_fPrice2.text(), "6") << "3 x 2";
        EXPECT_EQ(summary(), several ? QStringLiteral("清炒时蔬 1份 34元 清炒*1,清蒸*2")
                                     : QStringLiteral("清炒时蔬 1份 34元 清蒸*2"));
        EXPECT_TRUE(formButton(QStringLiteral("zuof3"))->styleSheet().contains(QStringLiteral("2-49.png")));
        // Cancelled: unmarked.
        tapForm(QStringLiteral("zuof3"));
        // The tap before this one unmarked the third method; this one marks it again and brings
        // the count keypad back, so that there is something to cancel.
        tapForm(QStringLiteral("zuof3"));
        keys(QStringLiteral("X"));
        EXPECT_EQ(s->m_zuofs()->m_uint[3], 0);
        s->backTo();
        settle();
    }
}

TEST_F(CaipForm, TastesOnTheGridOrInTheDialogWhenGrouped) {
    // Grouped: 辣度 holds 不辣 and 微辣.
    db->m_kouws->RemoveAll();
    // The returned row number is the parent for the two entries below it, and is used again at the
    // end to check that the group itself cannot be marked.
    const int group = db->m_kouws->AddItem(QStringLiteral("T1"), QStringLiteral("辣度"), QString(""));
    db->m_kouws->AddChild(group, QStringLiteral("T11"), QStringLiteral("不辣"), QString(""));
    db->m_kouws->AddChild(group, QStringLiteral("T12"), QStringLiteral("微辣"), QString(""));
    db->m_kouws->AddItem(QStringLiteral("T21"), QStringLiteral("不要香菜"), QString(""));
    // Makes the taste tab open the dialog instead of leaving the choice to the grid.
    db->hasKouwC = true;
    for (bool landscape : {true, false}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        stand(landscape);
        ASSERT_TRUE(openDish(QStringLiteral("101")));
        markTaste(QStringLiteral("T21"));
        tapForm(QStringLiteral("bt_Kouw"));
        UISelectViewController* dlg = form()->selectController();
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->m_tag(), SelectTag::kTastes);
        EXPECT_TRUE(dlg->m_bmulti());
        EXPECT_EQ(dlg->m_title()->text(), TextUtil::formatArgs(langText("caipf6"), QStringLiteral("红烧肉")));
        EXPECT_EQ(dlg->m_tree()->m_uint[dlg->m_tree()->FindID(QStringLiteral("T21"))], 1) << "the current marks";
        formShot(QStringLiteral("taste-dialog"));
        // Cancel keeps the old marks.
        dlg->m_tree()->m_uint[dlg->m_tree()->FindID(QStringLiteral("T12"))] = 1;
        // The mark set just above lives in the dialog's own tree. Cancelling drops that tree, so
        // the line's tastes never see it.
        form()->SelectDlgCancel();
        settle();
        EXPECT_FALSE(form()->selectController());
        EXPECT_NE(tasteMark(QStringLiteral("T12")), 1);
        // OK takes the dialog's.
        tapForm(QStringLiteral("bt_Kouw"));
        // The dialog has to be fetched again, since the earlier one went with the cancel.
        dlg = form()->selectController();
        ASSERT_TRUE(dlg);
        // Both directions are tried at once: one taste added and one taken away. OK must carry
        // over the cleared mark as well as the new one.
        dlg->m_tree()->m_uint[dlg->m_tree()->FindID(QStringLiteral("T12"))] = 1;
        dlg->m_tree()->m_uint[dlg->m_tree()->FindID(QStringLiteral("T21"))] = 0;
        dlg->OnButtonOK();
        settle();
        EXPECT_FALSE(form()->selectController());
        EXPECT_EQ(tasteMark(QStringLiteral("T12")), 1);
        EXPECT_NE(tasteMark(QStringLiteral("T21")), 1);
        EXPECT_EQ(summary(), QStringLiteral("红烧肉 1份 48元 微辣"));
        // On the grid a group is no taste.
        tapForm(QStringLiteral("kouw1"));
        EXPECT_NE(shownTastes().m_uint[group], 1);
        // The grid counts the group as a button too: 辣度, 不辣, 微辣, then 不要香菜 as the fourth.
        tapForm(QStringLiteral("kouw4"));
        EXPECT_EQ(tasteMark(QStringLiteral("T21")), 1);
        s->backTo();
        settle();
    }
}

TEST_F(CaipForm, TheRemarkReplacesItsEntriesWhenTheTypingEnds) {
    ASSERT_TRUE(openDish(QStringLiteral("101")));
    NSDishClass& line = *s->m_dish();
    struct Step {
        const char* typed;
        QStringList entries;
    } const steps[] = {{"A,B", {"A", "B"}}, {"C", {"C"}}, {"", {}}};
    for (const Step& st : steps) {
        SCOPED_TRACE(st.typed);
        tapForm(QStringLiteral("bt_Spec"));
        TextField* f = form()->tf_require;
        ASSERT_TRUE(f);
        ASSERT_TRUE(f->isEditing());
        EXPECT_EQ(Animator::frameOf(s).topLeft(), QPoint(0, 0)) << "no on-screen keyboard to rise over";
        // The field opens with the last remark in it, so it is emptied first; otherwise the new
        // text would join the old.
        f->selectAll();
        QTest::keyClick(f, Qt::Key_Backspace);
        QTest::keyClicks(f, QString::fromLatin1(st.typed));
        QTest::keyClick(f, Qt::Key_Return);
        settle();
        EXPECT_FALSE(f->isEditing());
        EXPECT_EQ(line.m_KouwArray, st.entries);
        EXPECT_EQ(form()->lastRemark(), QString::fromLatin1(st.typed)) << "the form keeps the last remark";
        EXPECT_EQ(Animator::frameOf(s).topLeft(), QPoint(0, 0));
        EXPECT_EQ(form()->tf_require->text(), QString::fromLatin1(st.typed));
        // Leaving the tab takes the field away, so the next round has to get a new one, which is
        // filled from the kept remark.
        tapForm(QStringLiteral("bt_Zuof"));
    }
    // Typed and left by another button: stored all the same.
    tapForm(QStringLiteral("bt_Spec"));
    // The last round left the remark empty, so the field holds just this letter. No Return
    // follows: the tap on the plus key ends the typing, and both the remark and the added portion
    // must arrive.
    QTest::keyClicks(form()->tf_require, QStringLiteral("D"));
    tapForm(QStringLiteral("bt_add"));
    EXPECT_EQ(line.m_KouwArray, QStringList{"D"});
    EXPECT_EQ(summary(), QStringLiteral("红烧肉 2份 96元 D"));
}

TEST_F(CaipForm, TheExtraChargeNegativeOnlyForACustomDish) {
    CaipPtr custom = dish("999", "临时菜", "0", "1010");
    custom->m_bCustom = 1;
    db->m_CaipArray << custom;
    for (bool landscape : {true, false}) {
        stand(landscape);
        for (const char* id : {"101", "999"}) {
            SCOPED_TRACE(id);
            // Compared as a QByteArray because == on two char pointers would compare addresses and
            // not the text.
            const bool isCustom = QByteArray(id) == "999";
            ASSERT_TRUE(openDish(QString::fromLatin1(id)));
            tapForm(QStringLiteral("bt_Spec"));
            tapForm(QStringLiteral("bt_jiaj"));
            ASSERT_TRUE(keypad());
            EXPECT_EQ(keypad()->m_tag(), CaipFormTag::kExtraCharge);
            EXPECT_EQ(keypad()->canFuS(), isCustom);
            if (!isCustom) formShot(QStringLiteral("keypad-extra"));
            // The same entry for both dishes: the custom one takes it as a reduction, the ordinary
            // one refuses it and keeps its keypad open.
            keys(QStringLiteral("=-5"));
            keys(QStringLiteral("K"));
            if (isCustom) {
                EXPECT_FALSE(keypad());
                EXPECT_EQ(s->m_dish()->m_fPrice3.text(), "-5");
                // A negative charge does not show on the button, which keeps its plain caption; a
                // charge of 12 shows as 12元.
                EXPECT_EQ(form()->bt_jiaj->text(), QStringLiteral("加价"));
            } else {
                EXPECT_EQ(lastMessage(), langText("caipf4"));
                EXPECT_TRUE(keypad());
                closeAlerts();
                keys(QStringLiteral("=12"));
                keys(QStringLiteral("K"));
                EXPECT_EQ(s->m_dish()->m_fPrice3.text(), "12");
                EXPECT_EQ(form()->bt_jiaj->text(), QStringLiteral("12元"));
                // 48 for the dish plus the charge of 12.
                EXPECT_EQ(summary(), QStringLiteral("红烧肉 1份 60元 "));
            }
            s->backTo();
            settle();
        }
    }
}

TEST_F(CaipForm, ADragAcrossTheFormPagesOnceAtMost) {
    // Cut down to three dishes so that the one in the middle has a known neighbour on each side:
    // 101 before it and 501 after it.
    db->m_CaipArray = {db->GetCaipFromID(QStringLiteral("101")), db->GetCaipFromID(QStringLiteral("301")),
                       db->GetCaipFromID(QStringLiteral("501"))};
    // A page turns from 25 across, with no more than 20 up or down: 24 is too short and 21 too
    // slanted. Dragging left goes to the next dish, right to the one before, and 300 across still
    // turns a single page.
    struct Case {
        int dx, dy;
        const char* after;
    } const cases[] = {
        {-24, 0, "301"}, {-25, 20, "501"}, {-25, 21, "301"}, {25, 0, "101"}, {-300, 0, "501"}, {300, 5, "101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        ASSERT_TRUE(openDish(QStringLiteral("301")));
        notices();
        // On the form's own ground, right of its tabs.
        const QPoint start = form()->mapTo(root()->window(), QPoint(600, 218));
        // Moves of 25 at most, and at least one: 24 across gives one move, 300 gives twelve. Each
        // of the twelve is long enough to turn a page by itself, which is what tests the limit of
        // one.
        const int steps = std::max(1, std::abs(c.dx) / 25);
        QTest::mousePress(window(), Qt::LeftButton, {}, start);
        for (int k = 1; k <= steps; ++k)
            QTest::mouseMove(window(), start + QPoint(c.dx * k / steps, c.dy * k / steps));
        QTest::mouseRelease(window(), Qt::LeftButton, {}, start + QPoint(c.dx, c.dy));
        settle();
        EXPECT_EQ(s->m_dish()->m_strCaipID(), QString::fromLatin1(c.after));
        // One notice for a turned page and none when the dish stays, however many moves the drag
        // had.
        EXPECT_EQ(notices().size(), c.after == QByteArray("301") ? 0 : 1);
        s->backTo();
        settle();
    }
}

// A typed market price and a chosen method, not yet ordered: a drag to the
// next dish asks first. Staying keeps every choice; letting them go turns
// the page. A dish left as it was loaded turns at once.
TEST_F(CaipForm, DraggingAwayFromChoicesNotYetOrderedAsksFirst) {
    ASSERT_TRUE(openDish(QStringLiteral("201")));
    tap(form()->bt_changePrice);
    keys(QStringLiteral("88K"));
    // This method has the flag 1, so it is marked without a count keypad that would take the next
    // touch.
    tapForm(QStringLiteral("zuof2"));
    ASSERT_EQ(s->m_dish()->m_strPrice, QStringLiteral("88"));
    const QString chosen = summary();
    // Makes sure the method really is in the text, since the later comparison would also hold for
    // a choice that never arrived.
    ASSERT_TRUE(chosen.contains(QStringLiteral("红烧"))) << qPrintable(chosen);

    // A finger across the form panel, to the left.
    auto drag = [&] {
        QTest::mousePress(window(), Qt::LeftButton, {}, at(QPoint(600, 600)));
        // Seven moves of 40, from 560 down to 320, each past the paging distance. The first one
        // already raises the question, and the rest must not raise another.
        for (int x = 560; x >= 300; x -= 40) {
            QTest::qWait(8);
            QTest::mouseMove(window(), at(QPoint(x, 605)));
        }
        QTest::mouseRelease(window(), Qt::LeftButton, {}, at(QPoint(300, 605)), 8);
        settle();
    };
    drag();
    ASSERT_EQ(AlertView::openAlerts().size(), 1) << "one question for one drag";
    AlertView* question = lastAlert();
    EXPECT_EQ(question->tag(), CaipDetail::kPageAlertTag);
    EXPECT_EQ(question->message(), langText("caipv4"));
    EXPECT_EQ(question->buttonTitleAtIndex(0), langText("cancel"));
    EXPECT_EQ(question->buttonTitleAtIndex(1), langText("caipv5"));
    EXPECT_EQ(s->m_dish()->m_strCaipID(), QStringLiteral("201"));
    formShot(QStringLiteral("page-question"));
    // The question stays open while the screen turns and turns back, so it is pictured in both
    // layouts and then answered in the first.
    stand(false);
    formShot(QStringLiteral("page-question"));
    stand(true);

    question->pressButton(0);
    settle();
    EXPECT_EQ(s->m_dish()->m_strCaipID(), QStringLiteral("201"));
    EXPECT_EQ(s->m_dish()->m_strPrice, QStringLiteral("88"));
    EXPECT_EQ(summary(), chosen) << "staying keeps the choices";

    // The same drag again: refusing the first time must not silence the question, and this time
    // the answer lets the choices go.
    drag();
    ASSERT_TRUE(lastAlert());
    lastAlert()->pressButton(1);
    settle();
    EXPECT_EQ(s->m_dish()->m_strCaipID(), QStringLiteral("301"));
    EXPECT_TRUE(AlertView::openAlerts().isEmpty());

    // The dish just reached is as it was loaded, so the choices dropped with the last one no
    // longer count and the page turns without asking.
    drag();
    EXPECT_TRUE(AlertView::openAlerts().isEmpty()) << "nothing chosen here";
    EXPECT_EQ(s->m_dish()->m_strCaipID(), QStringLiteral("501"));
}
