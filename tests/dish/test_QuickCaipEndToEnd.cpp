// The quick-order dialog over the demo restaurant synced from the real
// restaurant server on a free loopback port: lines confirmed in the dialog
// reach the server's records as the dialog made them, and screenshots of
// the dialog in both orientations.

#include "AppTest.h"
#include "LanguageText.h"
#include "Languages.h"

#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "NSUserClass.h"
#include "ScrollView.h"
#include "ServerDb.h"
#include "ServerProcess.h"
#include "TextField.h"
#include "UINumViewController.h"
#include "UIQuickCaipViewController.h"
#include "UISelectViewController.h"

#include <QPushButton>

// Runs the dialog against a real server process filled with the demo restaurant. SetUp starts the
// server, loads the synced data from its port, launches the application and makes desk A01 the
// current one; open() then builds an order line and shows the dialog for it. One test confirms
// lines, sends them and reads the rows back from the server's database, and the other walks
// through the dialog's states for screenshots. Each test gets its own fixture object and so its
// own server.
class QuickCaipEndToEnd : public AppTest {
protected:
    using Dlg = UIQuickCaipViewController;

    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(server.start());
        // The port is known only once the server runs, and the data has to be loaded before
        // launch() brings up the application. If a step here fails, the test body is skipped but
        // TearDown still runs.
        ASSERT_TRUE(loadSyncedFrom(server.port()));
        launch();
        dismissAlerts();
        stand(true);
        auto desk = std::make_shared<NSDeskClass>();
        desk->m_strDeskID = QStringLiteral("A01");
        NSServer::setNowDesk(desk);
    }
    void TearDown() override {
        // Alerts go first, while the application still exists, and the server stops last, after
        // the application has been taken down.
        dismissAlerts();
        AppTest::TearDown();
        server.stop();
    }
    static void dismissAlerts() {
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        settle();
    }
    Dlg* open(const char* id) {
        const CaipPtr caip = NSServer::getCaipDB()->GetCaipFromID(QString::fromLatin1(id));
        EXPECT_TRUE(caip) << id;
        // An ASSERT cannot be used in a function that returns a value, so a failure is recorded
        // and null returned. Callers check the result before using it.
        if (!caip) return nullptr;
        auto line = std::make_shared<NSDishClass>();
        // The line is filled from the dish before the dialog opens, and the quantity of 1 is set
        // after the copy.
        line->CopyCaip(caip, *NSServer::getMenuLookup());
        line->m_fQuantity = 1.0f;
        root()->showQuickCaip(caip, line);
        settle();
        return root()->quickCaipViewController();
    }
    static QPushButton* button(Dlg* d, const QString& name) {
        auto* b = d->findChild<QPushButton*>(name);
        EXPECT_TRUE(b) << qPrintable(name);
        return b;
    }
    // A null widget ends this helper but not the calling test, which goes on with its next step.
    static void tap(QWidget* w) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    void shot(const QString& name, const QWidget* panel) {
        testutil::expectPlaced(panel, root(),
                               NSServer::getIsHengB() ? QRect(212, 124, 600, 500) : QRect(84, 252, 600, 500));
        testutil::shot(root(), QStringLiteral("dish-quick"), name);
    }

    ServerProcess server;
};

TEST_F(QuickCaipEndToEnd, ConfirmedLinesReachTheServerAsTheDialogMadeThem) {
    // The order of calls matters: log in, make the user current, read the desk, open it, and only
    // then add dishes.
    auto user = std::make_shared<NSUserClass>();
    user->m_strUserID = QStringLiteral("1001");
    user->m_strPassword = QStringLiteral("1234");
    // login() returns 0 for success, unlike the calls below, which return true.
    ASSERT_EQ(NSServer().login(*user), 0);
    NSServer::setNowUser(user);
    DeskPtr desk = NSServer::getNowDesk();
    ASSERT_TRUE(NSServer().XDeskDetail(*desk));
    desk->m_iClientNum = 2;
    ASSERT_TRUE(NSServer().OpenDesk(*desk));

    Dlg* d = open("201");
    ASSERT_TRUE(d);
    ASSERT_EQ(d->zuofbts().size(), 3);
    EXPECT_EQ(d->zuofbts()[1]->text(), QStringLiteral("红烧\n10元"));
    // Button 1 is the second method. One tap chooses it with a count of one, which the server's
    // row later shows as ×1.
    tap(d->zuofbts()[1]);
    tap(d->bt_ok());
    // value(0) gives null for an empty list, so the message can be built whether or not an alert
    // is open.
    ASSERT_FALSE(root()->quickCaipViewController()) << qPrintable(AlertView::openAlerts().value(0) ? AlertView::openAlerts()[0]->message() : QString());

    d = open("999");
    ASSERT_TRUE(d);
    d->tf_caipname()->setText(QStringLiteral("酸菜鱼"));
    // Digits followed by a currency word are not a number, so the confirmation is refused. The
    // dialog stays open, which is why d can be used for the next two prices.
    d->tf_price()->setText(QStringLiteral("5元"));
    tap(d->bt_ok());
    ASSERT_EQ(AlertView::openAlerts().size(), 1);
    EXPECT_EQ(AlertView::openAlerts()[0]->message(), langText("caipf3"));
    dismissAlerts();
    // A price no restaurant means: refused with the keypads' reason.
    d->tf_price()->setText(QStringLiteral("99999999999999"));
    tap(d->bt_ok());
    ASSERT_EQ(AlertView::openAlerts().size(), 1);
    EXPECT_EQ(AlertView::openAlerts()[0]->message(),
              UINumViewController::refusalText(NumberLimits::Verdict::TooManyDigits, NumberLimits::Kind::Money));
    dismissAlerts();
    EXPECT_EQ(desk->m_DishList.size(), 1) << "the refused price is not in the table";
    d->tf_price()->setText(QStringLiteral("58"));
    tap(d->bt_ok());
    ASSERT_FALSE(root()->quickCaipViewController());
    // The first dish and the accepted custom dish. Neither refused attempt left a line behind.
    ASSERT_EQ(desk->m_DishList.size(), 2);

    int uid = 0;
    // The lines are marked as being sent and numbered 1 and 2, so they have distinct ids when
    // addDish() takes them.
    for (const DishPtr& l : desk->m_DishList) {
        l->m_iState = NSDishClass::kStateSending;
        l->m_struid = QString::number(++uid);
    }
    ASSERT_TRUE(NSServer().addDish(*desk));
    // The custom dish's typed name arrives as its taste text, with the price of 58. Dish 201 keeps
    // a price of 0, so the method's 10 is not part of that column.
    EXPECT_EQ(serverdb::rows(server.dbPath(),
                             "SELECT dish_id, price, taste_text FROM line WHERE bill_id = ? ORDER BY id",
                             {desk->m_strConsumeID}),
              (QStringList{QStringLiteral("201|0|红烧×1"), QStringLiteral("999|58|酸菜鱼")}));
}

TEST_F(QuickCaipEndToEnd, Screenshots) {
    for (bool landscape : {true, false}) {
        stand(landscape);
        // A dish with units, the half chosen.
        Dlg* d = open("102");
        ASSERT_TRUE(d);
        ASSERT_GE(d->guigbts().size(), 2);
        tap(d->guigbts()[1]);
        shot(QStringLiteral("units"), d->subview());
        tap(d->bt_cancel());

        // A dish that requires a method, one chosen, the taste dialog over it.
        d = open("201");
        ASSERT_TRUE(d);
        tap(d->zuofbts()[1]);
        shot(QStringLiteral("methods"), d->subview());
        tap(d->bt_kouw());
        ASSERT_TRUE(d->selectController());
        shot(QStringLiteral("tastes"), d->subview());
        // This touch only closes the taste dialog. The quick-order dialog stays open, so the next
        // tap can reach a method button.
        tap(d->bt_cancel());
        tap(d->zuofbts()[0]);
        ASSERT_TRUE(d->numController()) << "the count keypad";
        shot(QStringLiteral("count-keypad"), d->subview());
        // Two taps are needed: the first closes the count keypad and the second the dialog itself.
        tap(d->bt_cancel());
        tap(d->bt_cancel());

        // A custom dish: a negative extra charge, then the question.
        d = open("999");
        ASSERT_TRUE(d);
        tap(d->bt_jiaj());
        ASSERT_TRUE(d->numController());
        d->numController()->setM_strNum(QStringLiteral("-5"));
        // Confirms the keypad directly, which also closes it, so the tap on bt_ok below reaches
        // the dialog.
        d->NumDlgOk();
        settle();
        shot(QStringLiteral("custom"), d->subview());
        // Confirming the custom dish raises one alert and leaves the dialog open, so it still has
        // to be cancelled after the alert is dismissed.
        tap(d->bt_ok());
        ASSERT_EQ(AlertView::openAlerts().size(), 1);
        shot(QStringLiteral("custom-question"), d->subview());
        dismissAlerts();
        tap(d->bt_cancel());
        EXPECT_FALSE(root()->quickCaipViewController());

        // A fifth whole digit of a quantity, refused in each language.
        for (const QString& language : testlang::all()) {
            // Changed before open(), so the dialog and its alert appear in this language.
            testlang::use(language);
            d = open("101");
            ASSERT_TRUE(d);
            // Four nines fill the quantity to 9999. The fifth is refused and raises the one alert.
            for (int k = 0; k < 5; ++k)
                tap(button(d, QStringLiteral("bt_num9")));
            ASSERT_EQ(AlertView::openAlerts().size(), 1);
            EXPECT_EQ(d->ns_num(), QStringLiteral("9999"));
            shot(QStringLiteral("quantity-refused-") + testlang::name(language), d->subview());
            dismissAlerts();
            tap(d->bt_cancel());
        }
        // Goes back to the first language, so the portrait round and later tests do not inherit
        // the last one.
        testlang::use(testlang::all().first());
    }
}
