// What a table costs, as the order list, the table's button in the table
// dialog and the printed bill show it, on the real terminal against the real
// restaurant-server: a line read back from the server keeps the price and
// surcharges the server bills, and every line kind adds up alike everywhere.
#include "LanguageText.h"
#include "NSCaipDBClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "OrderListTags.h"
#include "OrderListTerminal.h"
#include "ServerDb.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "UICaipFormViewController.h"
#include "UICaipViewController.h"

#include <QRegularExpression>
#include <cmath>

class OrderTotals : public OrderListTerminal {
protected:
    void SetUp() override {
        OrderListTerminal::SetUp();
        // 地三鲜 with two methods: 清炒 free, 蒜蓉炒 10 a portion, counted.
        ASSERT_TRUE(serverdb::exec(server.dbPath(), "UPDATE dish SET methods = 'Z07,Z08', method_prices = '0;1,10;0' "
                                                    "WHERE id = '304'"));
        ASSERT_TRUE(NSServer().ayncCaip());
        serverLogIn("1001");
    }

    static void tapOn(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    // The menu's detail screen of the dish, as a tap on its picture opens it.
    UICaipViewController* detail(const char* id) {
        root()->showBigCaip(NSServer::getCaipDB()->GetCaipFromID(QString::fromLatin1(id)));
        root()->showBigCaip();
        settle();
        return root()->caipViewController();
    }
    // Keys typed on a keypad, then OK.
    static void enter(UINumViewController* k, const QString& digits) {
        ASSERT_TRUE(k);
        for (QChar c : digits + u'K') {
            VirtualButton* b = c == u'K' ? k->m_btnOK() : c == u'.' ? k->m_btdot() : k->m_btn(c.digitValue());
            QTest::mouseClick(k, Qt::LeftButton, {}, b->location().center().toPoint());
            settle();
        }
    }
    // A line of the menu's dish, as the screens fill it.
    static DishPtr menuLine(const char* id, float qty, float surcharge = 0, float extra = 0) {
        auto l = std::make_shared<NSDishClass>();
        l->CopyCaip(NSServer::getCaipDB()->GetCaipFromID(QString::fromLatin1(id)), *NSServer::getMenuLookup());
        l->m_fQuantity = qty;
        l->m_fPrice2 = Money::fromValue(surcharge);
        l->m_fPrice3 = Money::fromValue(extra);
        l->m_struid = QStringLiteral("-1");
        return l;
    }
    void send() {
        list()->reloadData();
        tapOn(list()->bt_send);
        // An unpriced market-price line is sent all the same: the cashier prices it.
        if (AlertView* unpriced = alertTagged(OrderListTags::kAlertPriceWarning)) {
            unpriced->pressButton(1);
            settle();
        }
        AlertView* confirm = alertTagged(OrderListTags::kAlertSendConfirm);
        ASSERT_TRUE(confirm);
        confirm->pressButton(1);
        settle();
        for (const DishPtr& l : NSServer::getNowDesk()->m_DishList) ASSERT_NE(l->m_iState, NSDishClass::kStateNew);
    }

    // The three figures a waiter and a guest see.
    QString listTotal() {
        list()->reloadData();
        return list()->lb_money->text();
    }
    // The second line of the table's button in the root's table dialog ("2人 60元").
    QString buttonTotal(const QString& code) {
        list()->chooseDesk();
        UISelectViewController* d = root()->selectViewController();
        if (!d) return QStringLiteral("(no dialog)");
        const int k = entryOf(d->m_tree(), code);
        QString text = QStringLiteral("(no button)");
        if (k > 0 && testutil::tapDownTo(d, d->m_tree()->m_pid[k], tap) == 0) {
            for (int b = 0; b < UISelectViewController::kPageSize; ++b)
                if (d->m_bt(b)->m_tag() == k && d->m_bt(b)->ladel()) text = d->m_bt(b)->ladel()->text();
        }
        root()->SelectDlgCancel();
        settle();
        // A large amount is grouped and may break after a group ("1,234,\n712.89元").
        text.replace(QStringLiteral(",\n"), QStringLiteral(",")).remove(u',');
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("([0-9.]+)元")).match(text);
        return m.hasMatch() ? m.captured(1) : text;
    }
    // The statement the print panel prints ("合计: 60").
    QString billTotal() {
        const QString before = serverdb::value(server.dbPath(), "SELECT count(*) FROM print_job");
        list()->print();
        UIMyAlertViewController* panel = box();
        if (!panel) return QStringLiteral("(no print panel)");
        press(panel, 2);
        // A bill holding an unpriced market-price dish asks first: the waiter prints all the same.
        if (AlertView* ask = alertTagged(OrderListTags::kAlertStatementUnpriced)) {
            ask->pressButton(1);
            settle();
        }
        if (!waitFor([&] { return serverdb::value(server.dbPath(), "SELECT count(*) FROM print_job") != before; }))
            return QStringLiteral("(nothing printed)");
        lastBill = serverdb::value(server.dbPath(), "SELECT text FROM print_job ORDER BY id DESC LIMIT 1");
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("合计: (\\S+)")).match(lastBill);
        if (!m.hasMatch()) return lastBill;
        // Line by line: each line's amount is the last thing on it ("时价"
        // is a price still to come, "时价+8" its surcharges meanwhile).
        const QStringList lines = lastBill.split(u'\n');
        const qsizetype first = lines.indexOf(kRule), last = lines.lastIndexOf(kRule);
        qint64 cents = 0;
        for (qsizetype i = first + 1; i < last; ++i) {
            QString amount = lines[i].section(QStringLiteral("  "), -1);
            if (amount.startsWith(QStringLiteral("时价"))) amount = amount.mid(3);
            cents += std::llround(amount.toDouble() * 100);
        }
        return cents == std::llround(m.captured(1).toDouble() * 100)
                   ? m.captured(1)
                   : QStringLiteral("(lines do not add up)");
    }
    const QString kRule = QStringLiteral("--------------------------------");
    void expectTotals(const DeskPtr& desk, const QString& expected) {
        EXPECT_EQ(listTotal(), expected) << "the order list";
        EXPECT_EQ(buttonTotal(desk->m_strDeskID), expected) << "the table's button";
        EXPECT_EQ(billTotal(), expected) << "the printed bill:\n" << qPrintable(lastBill);
    }

    QString lastBill;
};

// 地三鲜, medium portion, two counts of a method that costs 10 and an extra
// charge of 5, ordered on the detail screen: after the send the list reads
// the line back from the server and still shows what the server bills; so
// does a dish with an add-on line chosen there.
TEST_F(OrderTotals, ALineReadBackKeepsItsSurcharges) {
    const DeskPtr desk = serverTable(QStringLiteral("A03"), 2);
    UICaipViewController* s = detail("304");
    ASSERT_TRUE(s);
    UICaipFormViewController* form = s->caipFormController();
    ASSERT_TRUE(form);
    tapOn(form->bt_UnitsZ);
    tapOn(form->findChild<QPushButton*>(QStringLiteral("bt_add")));
    const int garlic = s->m_zuofs()->FindID(QStringLiteral("Z08"));
    tapOn(form->findChild<QPushButton*>(QStringLiteral("zuof%1").arg(garlic)));
    enter(form->numController(), QStringLiteral("2"));
    tapOn(form->findChild<QPushButton*>(QStringLiteral("bt_Spec")));
    tapOn(form->findChild<QPushButton*>(QStringLiteral("bt_jiaj")));
    enter(form->numController(), QStringLiteral("5"));
    tapOn(s->findChild<QPushButton*>(QStringLiteral("bt_select")));
    ASSERT_EQ(desk->m_DishList.size(), 1);

    openList();
    const QString ordered = listTotal();
    EXPECT_EQ(ordered, QStringLiteral("145")) << "2 x 60 + 2 x 10 + 5";
    send();
    ASSERT_EQ(desk->m_DishList.size(), 1);
    EXPECT_EQ(desk->m_DishList[0]->m_iState, 1) << "read back from the server";
    expectTotals(desk, ordered);
    TableViewCell* row = list()->m_dishTable->cellForRow(IndexPath{0, 0});
    ASSERT_TRUE(row);
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("price"))->text(), ordered);

    // Seven digits and the cents: exact on the list, the button and the bill.
    DishPtr wine = menuLine("952", 1);
    wine->m_strPrice = QStringLiteral("1234567.89");
    desk->m_DishList << wine;
    EXPECT_EQ(listTotal(), QStringLiteral("1234712.89"));
    send();
    expectTotals(desk, QStringLiteral("1234712.89"));

    // 牛肉面 with a 卤蛋 chosen on its detail: the egg is an add-on line at
    // its own price, the server takes the send as it is, and the list, the
    // table's button and the bill agree.
    const DeskPtr noodleTable = serverTable(QStringLiteral("A06"), 2);
    s = detail("501");
    ASSERT_TRUE(s);
    form = s->caipFormController();
    ASSERT_TRUE(form);
    const int egg = s->m_zuofs()->FindID(QStringLiteral("505"));
    ASSERT_GT(egg, 0);
    tapOn(form->findChild<QPushButton*>(QStringLiteral("zuof%1").arg(egg)));
    tapOn(s->findChild<QPushButton*>(QStringLiteral("bt_select")));
    ASSERT_EQ(noodleTable->m_DishList.size(), 2);
    const DishPtr noodles = noodleTable->m_DishList[0], addOn = noodleTable->m_DishList[1];
    EXPECT_TRUE(noodles->isGroupHead() && noodles->m_bAddOn);
    EXPECT_TRUE(addOn->isMemberOf(*noodles) && addOn->m_bAddOn);
    EXPECT_EQ(addOn->m_strPrice, QStringLiteral("4")) << "the egg at its own price";

    openList();
    const QString withEgg = listTotal();
    EXPECT_EQ(withEgg, QStringLiteral("36")) << "the noodles and their egg";
    send();
    EXPECT_EQ(serverdb::rows(
                  server.dbPath(),
                  "SELECT dish_id || '@' || price || '|' || is_addon FROM line WHERE bill_id = ? ORDER BY id",
                  {noodleTable->m_strConsumeID}),
              QStringList({"501@32|1", "505@4|1"}));
    expectTotals(noodleTable, withEgg);
}

// 牛肉面 with two 卤蛋 chosen on its detail reads 40元 there, and with two
// 加牛肉 56元: each add-on dish is charged at its own price, so the list,
// the table's button and the printed bill, read back from the server after
// the send, show what the detail showed.
TEST_F(OrderTotals, AnAddOnChosenOnTheDetailCostsWhatTheDetailShowed) {
    // Both methods ask for their count.
    ASSERT_TRUE(serverdb::exec(server.dbPath(), "UPDATE dish SET method_prices = '0;0,0;0' WHERE id = '501'"));
    ASSERT_TRUE(NSServer().ayncCaip());
    struct Case {
        const char* table;
        const char* method;
        const char* total;
    } const cases[] = {{"A05", "505", "40"}, {"A06", "506", "56"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        const DeskPtr desk = serverTable(QString::fromLatin1(c.table), 2);
        UICaipViewController* s = detail("501");
        ASSERT_TRUE(s);
        UICaipFormViewController* form = s->caipFormController();
        ASSERT_TRUE(form);
        const int method = s->m_zuofs()->FindID(QString::fromLatin1(c.method));
        ASSERT_GT(method, 0);
        tapOn(form->findChild<QPushButton*>(QStringLiteral("zuof%1").arg(method)));
        enter(form->numController(), QStringLiteral("2"));
        const QString total = QString::fromLatin1(c.total);
        EXPECT_TRUE(form->tx_buttom->text().contains(total + langText("yuan")))
            << qPrintable(form->tx_buttom->text());
        tapOn(s->findChild<QPushButton*>(QStringLiteral("bt_select")));
        ASSERT_EQ(desk->m_DishList.size(), 2) << "the noodles and their add-on line";
        EXPECT_EQ(desk->m_DishList[1]->m_fQuantity, 2.0f);

        openList();
        EXPECT_EQ(listTotal(), total);
        send();
        EXPECT_EQ(desk->m_DishList.size(), 2);
        expectTotals(desk, total);
    }
}

// Portions, extra charges, market prices typed and never typed, a set, a dish
// with an add-on and a unit of its own; then a part returned, a line returned
// whole and one given: the list, the button and the bill agree at every step.
TEST_F(OrderTotals, EveryLineKindAddsUpAlikeOnTheListTheButtonAndTheBill) {
    const DeskPtr desk = serverTable(QStringLiteral("A04"), 2);
    DishPtr portion = menuLine("304", 2, 20, 5); // 蒜蓉炒, two counts
    portion->m_strUnits = QStringLiteral("中");
    portion->m_strPrice = QStringLiteral("60");
    portion->AddKouwID(QStringLiteral("Z08"));
    portion->m_strZuofShul = QStringLiteral(",2");
    DishPtr fish = menuLine("201", 1, 10); // 红烧
    fish->m_strPrice = QStringLiteral("128");
    fish->AddKouwID(QStringLiteral("Z02"));
    DishPtr unpriced = menuLine("201", 2, 8); // 椒盐; the price is typed at the cashier
    unpriced->AddKouwID(QStringLiteral("Z04"));
    DishPtr set = menuLine("801", 1);
    set->m_bisExp = true;
    QList<DishPtr> components;
    for (const auto& [id, qty] : {std::pair{"101", 1.0f}, {"301", 1.0f}, {"701", 1.0f}, {"601", 2.0f}}) {
        DishPtr c = menuLine(id, qty, QByteArray(id) == "301" ? 2 : 0);
        c->m_bisExp = true;
        c->m_strPrice = QStringLiteral("0");
        components << c;
    }
    DishPtr noodles = menuLine("501", 1);
    noodles->m_bisSet = noodles->m_bisExp = noodles->m_bAddOn = true;
    DishPtr egg = menuLine("505", 1);
    egg->m_bisExp = egg->m_bAddOn = true;
    DishPtr halfDuck = menuLine("102", 1);
    halfDuck->m_strUnits = QStringLiteral("半只");
    halfDuck->m_strPrice = QStringLiteral("88");
    DishPtr pork = menuLine("101", 2, 0, 6), juice = menuLine("902", 1, 0, 3), rice = menuLine("603", 1, 0, 4);
    desk->m_DishList = QList<DishPtr>{portion, fish, unpriced, set} + components +
                       QList<DishPtr>{noodles, egg, halfDuck, pork, juice, rice};
    desk->RenumberParentPos();
    openList();
    // 145 + 138 + 8 + 88 (the set, its components in it) + 32 + 4 (the
    // noodles and their egg) + 88 + 102 + 25 + 42
    EXPECT_EQ(listTotal(), QStringLiteral("672"));
    send();
    expectTotals(desk, QStringLiteral("672"));
    EXPECT_TRUE(lastBill.contains(QStringLiteral("活石斑鱼  2条  时价+8"))) << qPrintable(lastBill);

    // The row of the dish as a line of its own (not a set's component).
    auto rowOf = [&](const char* id) {
        for (int i = 0; i < desk->m_DishList.size(); ++i)
            if (desk->m_DishList[i]->m_strCaipID() == QLatin1String(id) && !desk->m_DishList[i]->m_bisExp) return i;
        return -1;
    };
    // Returns: one of the two 红烧肉 (its extra charge stays with the rest),
    // then the 腊味煲仔饭 whole (its extra charge goes with it).
    for (const auto& [id, qty, total] : {std::tuple{"101", "1", "624"}, {"603", "1", "582"}}) {
        SCOPED_TRACE(id);
        TableViewCell* row = list()->m_dishTable->cellForRow(IndexPath{0, rowOf(id)});
        ASSERT_TRUE(row);
        tapOn(row->findChild<QPushButton*>(QStringLiteral("deleteButton")));
        UISelectViewController* reasons = list()->selectViewController();
        ASSERT_TRUE(reasons);
        reasons->SelBtn(1);
        reasons->OnButtonOK();
        settle();
        ASSERT_TRUE(list()->numViewController());
        enter(list()->numViewController(), QString::fromLatin1(qty));
        const QString expected = QString::fromLatin1(total);
        ASSERT_TRUE(waitFor([&] { return listTotal() == expected; })) << qPrintable(listTotal());
        expectTotals(desk, expected);
    }
    // The juice given free leaves the sum, extra charge and all.
    desk->clearAllChoose();
    desk->m_DishList[rowOf("902")]->m_bisChoose = true;
    tapOn(list()->bt_giving);
    UISelectViewController* reasons = list()->selectViewController();
    ASSERT_TRUE(reasons);
    reasons->SelBtn(1);
    reasons->OnButtonOK();
    settle();
    dismissAll();
    expectTotals(desk, QStringLiteral("557"));
}

// The largest amounts the keypads take, typed where a waiter types them: an
// extra charge beyond a float's cents, and the largest extra charge beside
// the largest method surcharge (their sum has eight digits). The list, the
// table's button and the printed bill agree to the cent, the server takes
// the send, and the line read back costs what it cost.
TEST_F(OrderTotals, TheKeypadsLargestAmountsAreExactEverywhere) {
    ASSERT_TRUE(serverdb::exec(server.dbPath(), "UPDATE dish SET method_prices = '0;1,9999999.99;0' WHERE id = '304'"));
    ASSERT_TRUE(NSServer().ayncCaip());
    struct Case {
        const char* table;
        const char* dish;
        const char* methodCount; // the priced method's count, or none
        const char* extra;
        const char* total;
    } const cases[] = {
        {"A07", "101", nullptr, "200000.01", "200048.01"},
        {"A08", "304", "1", "9999999.99", "20000029.98"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dish);
        const DeskPtr desk = serverTable(QString::fromLatin1(c.table), 2);
        UICaipViewController* s = detail(c.dish);
        ASSERT_TRUE(s);
        UICaipFormViewController* form = s->caipFormController();
        ASSERT_TRUE(form);
        if (c.methodCount) {
            const int garlic = s->m_zuofs()->FindID(QStringLiteral("Z08"));
            tapOn(form->findChild<QPushButton*>(QStringLiteral("zuof%1").arg(garlic)));
            enter(form->numController(), QString::fromLatin1(c.methodCount));
        }
        tapOn(form->findChild<QPushButton*>(QStringLiteral("bt_Spec")));
        tapOn(form->findChild<QPushButton*>(QStringLiteral("bt_jiaj")));
        enter(form->numController(), QString::fromLatin1(c.extra));
        EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("bt_jiaj"))->text(),
                  QString::fromLatin1(c.extra) + langText("yuan"));
        tapOn(s->findChild<QPushButton*>(QStringLiteral("bt_select")));
        ASSERT_EQ(desk->m_DishList.size(), 1);

        openList();
        EXPECT_EQ(listTotal(), QString::fromLatin1(c.total));
        send();
        ASSERT_EQ(desk->m_DishList.size(), 1);
        EXPECT_EQ(desk->m_DishList[0]->m_iState, 1) << "taken and read back from the server";
        expectTotals(desk, QString::fromLatin1(c.total));
    }
}
