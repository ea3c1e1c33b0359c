// The table workflow against the real restaurant server on a free loopback port.

#include "AppTest.h"

#include "AlertView.h"
#include "NSLangueManager.h"
#include "NSATreeClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSUserClass.h"
#include "ServerProcess.h"
#include "UINumViewController.h"

#include <QFileInfo>

class TableWorkflowTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(server.start());
        load();
        NSServer::setPort(server.port());
        NSServer::setOutTime(10);
        launch();
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        stand(true);
        // A waiter logs in.
        auto waiter = std::make_shared<NSUserClass>();
        waiter->m_strUserID = QStringLiteral("1001");
        waiter->m_strPassword = QStringLiteral("1234");
        NSServer::setNowUser(waiter);
        ASSERT_EQ(NSServer().login(*waiter), 0);
    }
    void TearDown() override {
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        AppTest::TearDown();
        server.stop();
    }

    // Types a table code into the table dialog and confirms it.
    void chooseTyped(const QString& code) {
        root()->chooseDesk(true);
        ASSERT_TRUE(root()->selectViewController());
        EXPECT_EQ(root()->selectViewController()->tag, SwitchViewController::kSelectOpenDesk);
        root()->chooseInSelectDlg(-1, code);
        root()->SelectDlgOk();
        settle();
    }
    void guests(const QString& text) {
        ASSERT_TRUE(root()->numViewController());
        root()->numViewController()->setM_strNum(text);
        root()->NumDlgOk();
        settle();
    }
    static AlertView* alert(int tag) {
        for (AlertView* a : AlertView::openAlerts())
            if (a->tag() == tag) return a;
        return nullptr;
    }
    static DishPtr line(const QString& id, float qty) {
        auto d = std::make_shared<NSDishClass>();
        d->setM_strCaipID(id);
        d->m_strCaipName = id;
        d->m_fQuantity = qty;
        d->m_struid = QStringLiteral("-1");
        return d;
    }

    ServerProcess server;
};

TEST_F(TableWorkflowTest, AFreeTableOpensWithItsGuestCount) {
    chooseTyped(QStringLiteral("A01"));
    DeskPtr now = NSServer::getNowDesk();
    EXPECT_EQ(now->m_strDeskID, QStringLiteral("A01"));
    EXPECT_EQ(now->m_strDeskState, QStringLiteral("1"));
    EXPECT_FALSE(root()->selectViewController()) << "dialog closed";
    ASSERT_TRUE(root()->numViewController());
    EXPECT_EQ(root()->numViewController()->m_tag(), 760004);
    EXPECT_EQ(root()->numViewController()->geometry(),
              QRect((1024 - 315) / 2, (748 - 463) / 2 - 30, 315, 463));
    shot(QStringLiteral("guests-keypad"));

    guests(QStringLiteral("0"));
    EXPECT_TRUE(root()->numViewController()) << "zero guests: keypad stays";
    ASSERT_EQ(AlertView::openAlerts().size(), 1);
    EXPECT_EQ(AlertView::openAlerts().first()->message(), langText("switch7"));
    AlertView::openAlerts().first()->pressButton(0);

    guests(QStringLiteral("4"));
    EXPECT_EQ(now->m_strDeskState, QStringLiteral("6"));
    EXPECT_EQ(now->m_iClientNum, 4);
    ASSERT_TRUE(waitFor([&] { return !root()->numViewController(); }));

    // The server holds it open now.
    auto check = std::make_shared<NSDeskClass>();
    check->m_strDeskID = QStringLiteral("A01");
    ASSERT_TRUE(NSServer().XDeskDetail(*check));
    EXPECT_EQ(check->m_strDeskState, QStringLiteral("6"));
    EXPECT_EQ(check->m_iClientNum, 4);
}

TEST_F(TableWorkflowTest, CancellingTheGuestKeypadRestoresThePreviousTableWithoutDuplicatingItsLines) {
    chooseTyped(QStringLiteral("A02"));
    guests(QStringLiteral("2"));
    DeskPtr a02 = NSServer::getNowDesk();
    a02->m_DishList << line(QStringLiteral("04001"), 1.0f);
    NSServer::saveSelectDish();

    chooseTyped(QStringLiteral("A03"));
    EXPECT_EQ(NSServer::getNowDesk()->m_strDeskID, QStringLiteral("A03"));
    root()->NumDlgCancel();
    settle();
    EXPECT_EQ(NSServer::getNowDesk(), a02);
    EXPECT_EQ(a02->m_DishList.size(), 1);
}

TEST_F(TableWorkflowTest, OfflineLinesMoveOntoAServerTable) {
    root()->chooseOutDesk();
    ASSERT_TRUE(root()->selectViewController());
    EXPECT_EQ(root()->selectViewController()->tree->m_name.value(1), QStringLiteral("离线点菜"));
    root()->chooseInSelectDlg(1);
    root()->SelectDlgOk();
    DeskPtr offline = NSServer::getNowDesk();
    EXPECT_TRUE(offline->m_strDeskID.isEmpty());
    ASSERT_TRUE(NSServer::getOutDesk()->contains(offline));
    offline->m_DishList << line(QStringLiteral("04002"), 2.0f) << line(QStringLiteral("04003"), 1.0f);
    NSServer::saveSelectDish();

    // Offline table i is entry i + 2.
    root()->chooseOutDesk();
    const int entry = NSServer::getOutDesk()->indexOf(offline) + 2;
    EXPECT_EQ(root()->selectViewController()->tree->m_state.value(entry), QStringLiteral("离线新建"));
    EXPECT_EQ(root()->selectViewController()->tree->m_name.value(entry), QStringLiteral("0人 2菜"));
    root()->SelectDlgCancel();

    chooseTyped(QStringLiteral("A04"));
    guests(QStringLiteral("3"));
    AlertView* move = alert(SwitchViewController::kAlertMoveOutDesk);
    ASSERT_TRUE(move);
    shot(QStringLiteral("move-offline"));
    move->pressButton(1);
    settle();
    DeskPtr a04 = NSServer::getNowDesk();
    EXPECT_EQ(a04->m_strDeskID, QStringLiteral("A04"));
    ASSERT_EQ(a04->m_DishList.size(), 2);
    EXPECT_EQ(a04->m_DishList[0], offline->m_DishList[0]) << "the same line objects";
    EXPECT_FALSE(NSServer::getOutDesk()->contains(offline));
    EXPECT_FALSE(root()->chooseDeskBuffer());
    EXPECT_TRUE(QFileInfo::exists(NSServer::deskFilePath(QStringLiteral("A04"))));
    EXPECT_FALSE(testutil::readFile(NSServer::outDeskPath()).contains("04002"));
}

TEST_F(TableWorkflowTest, ChangingTableMovesTheBillAndSwapsTheOrderFiles) {
    chooseTyped(QStringLiteral("A07"));
    guests(QStringLiteral("2"));
    DeskPtr now = NSServer::getNowDesk();
    now->m_DishList << line(QStringLiteral("04004"), 1.0f);
    NSServer::saveSelectDish();

    root()->trunDesk();
    ASSERT_TRUE(root()->selectViewController());
    auto map = NSServer::getDesks();
    const int p = map->AddChild(0, QStringLiteral("A08"), QStringLiteral("A08"), QStringLiteral("1"));
    root()->chooseInSelectDlg(p);
    root()->SelectDlgOk();
    AlertView* confirm = alert(SwitchViewController::kAlertChangeDesk);
    ASSERT_TRUE(confirm);
    shot(QStringLiteral("change-table"));
    confirm->pressButton(1);
    settle();
    EXPECT_EQ(now->m_strDeskID, QStringLiteral("A08"));
    EXPECT_TRUE(testutil::readFile(NSServer::deskFilePath(QStringLiteral("A08"))).contains("04004"));
    EXPECT_FALSE(testutil::readFile(NSServer::deskFilePath(QStringLiteral("A07"))).contains("04004"));
    ASSERT_TRUE(waitFor([] {
        for (AlertView* a : AlertView::openAlerts())
            if (a->message() == langText("switch8")) return true;
        return false;
    }));
}

TEST_F(TableWorkflowTest, AReservedTableOpensTheReservationView) {
    chooseTyped(QStringLiteral("A05"));
    EXPECT_EQ(NSServer::getNowDesk()->m_strDeskID, QStringLiteral("A05"));
    ASSERT_TRUE(root()->yudingViewController());
    EXPECT_FALSE(root()->numViewController());
    root()->yudingBack();
    ASSERT_TRUE(waitFor([&] { return !root()->yudingViewController(); }));
}
