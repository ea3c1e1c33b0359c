// Lines whose send was never confirmed: 101 and 103 went out, the server
// stored them, the reply was lost. The server takes them again as repeats,
// so no control may change them meanwhile: each editing control leaves them
// as they went and tells the waiter which, and a portion picked again from
// the menu becomes a line of its own. After the next send the server holds
// exactly what the list shows.
#include "NSKouwClass.h"
#include "OrderListOnServer.h"
#include "SendRoad.h"
#include "TableOrder.h"

using namespace cmdtest;
using namespace orderlist;

class UnconfirmedEdits : public OrderListOnServer {
protected:
    void SetUp() override {
        OrderListOnServer::SetUp();
        NSKouwClass spicy;
        spicy.m_strKouwid = QStringLiteral("T12");
        spicy.m_strKouw = QString::fromUtf8("微辣");
        db->m_KwzfArray << spicy;
        db->m_kouws->AddItem(spicy.m_strKouwid, spicy.m_strKouw, QString(""));
    }

    // The lines go out and the server stores them, but the reply is lost.
    void sendWithReplyLost(QList<DishPtr> lines) {
        desk->m_DishList = std::move(lines);
        desk->RenumberParentPos();
        if (!screen) open();
        screen->reloadData();
        relay->setMode(LoopbackRelay::Mode::DropReply);
        sendAll();
        relay->setMode(LoopbackRelay::Mode::Pass);
        dismissAlerts();
        ASSERT_EQ(stored().size(), desk->m_DishList.size()) << "the server stored the order";
        for (const DishPtr& l : desk->m_DishList) ASSERT_TRUE(l->isUnconfirmed());
    }
    // "dish quantity serving-type tastes" of each line the server holds for the
    // bill, and of each line the list shows.
    QStringList held() const {
        return serverdb::rows(server->dbPath(),
                              "SELECT dish_id || ' ' || printf('%g', qty) || ' ' || serve_type || ' ' || tastes "
                              "FROM line WHERE bill_id = ? ORDER BY id",
                              {desk->m_strConsumeID});
    }
    QStringList shown() const {
        QStringList out;
        for (const DishPtr& l : desk->m_DishList)
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(l->m_strCaipID(), TextUtil::fmtNum(l->m_fQuantity), QString::number(l->m_iType),
                            l->GetKouwIDString());
        return out;
    }
};

TEST_F(UnconfirmedEdits, EveryEditingControlLeavesAnUnconfirmedLineAsItWentAndSaysWhich) {
    const QString pork = QString::fromUtf8("红烧肉"), chicken = QString::fromUtf8("宫保鸡丁");
    const struct Case {
        const char* name;
        int type; // of both lines as they went
        std::function<void()> edit;
        QStringList named;
    } cases[] = {
        {"hold all", 0,
         [&] {
             press("bt_top3");
             lastAlert()->pressButton(1);
         },
         {pork, chicken}},
        {"serve all", 1,
         [&] {
             press("bt_top2");
             lastAlert()->pressButton(1);
         },
         {pork, chicken}},
        {"tastes for all", 0,
         [&] {
             press("bt_top4");
             ASSERT_TRUE(screen->selectViewController());
             screen->selectViewController()->SelBtn(1);
             screen->selectViewController()->OnButtonOK();
         },
         {pork, chicken}},
        {"modify in the detail", 0, [&] { tap(0, "modifyButton"); }, {pork}},
        {"serving type of the row", 0, [&] { tap(0, "typeButton"); }, {pork}},
        {"one more portion", 0, [&] { screen->addCaipQ(0); }, {pork}},
        {"one portion less", 0, [&] { screen->delCaipQ(1); }, {chicken}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (screen) freshTable();
        DishPtr one = line("101", 1), two = line("103", 2);
        one->m_iType = two->m_iType = k.type;
        sendWithReplyLost({one, two});
        const QStringList before = shown();

        k.edit();
        QTest::qWait(20);
        EXPECT_EQ(alertMessages(),
                  QStringList{TextUtil::formatArgs(words("unconfirmed"), k.named.join(QString::fromUtf8("、")))});
        if (&k == &cases[0]) shot("unconfirmed-notice");
        dismissAlerts();
        EXPECT_EQ(shown(), before) << "left as it went";

        sendAll();
        EXPECT_EQ(held(), before) << "stored once, as it went";
        EXPECT_EQ(shown(), held()) << "the list shows what the server holds";
        EXPECT_TRUE(AlertView::openAlerts().isEmpty()) << qPrintable(alertMessages().join(u'|'));
    }
}

TEST_F(UnconfirmedEdits, ALostWaitersFileStillTellsTheStoredLinesAfterALostReply) {
    DishPtr one = line("101", 1), two = line("103", 2);
    two->m_iType = 1;
    sendWithReplyLost({one, two});
    const QStringList sent = shown();
    // The file of who numbered the lines is lost (a failed save, a copied
    // data folder); the terminal takes the table up again from its files.
    const QString side = dataPath() + u'/' + desk->m_strDeskID + QStringLiteral(".ATD.WAITERS");
    ASSERT_TRUE(QFile::exists(side));
    ASSERT_TRUE(QFile::remove(side));
    const QString id = desk->m_strDeskID;
    NSServer::restoreNowDesk(nullptr);
    desk = serversteps::openTable(id, 0);
    SendRoad::onTableChosen(*desk, false, true, *NSServer::getMenuLookup());
    screen->reloadData();
    EXPECT_EQ(shown(), sent) << "each stored line shown once";
    for (const DishPtr& l : desk->m_DishList) EXPECT_FALSE(SendRoad::isPending(*l));

    // What the waiter orders next goes once, and nothing goes twice.
    desk->m_DishList << line("505", 3);
    screen->reloadData();
    sendAll();
    EXPECT_EQ(held(), sent + QStringList{QStringLiteral("505 3 0 ")});
    EXPECT_EQ(shown(), held());
}

TEST_F(UnconfirmedEdits, APortionPickedAgainIsALineOfItsOwnAndAFreshLineStillTakesEdits) {
    sendWithReplyLost({line("101", 1), line("103", 2)});
    const CaipPtr pork = db->GetCaipFromID(QStringLiteral("101"));
    QList<DishPtr> deleted;
    TableOrder order(*desk, deleted);
    const TableOrder::AddResult added = order.pick(pork, db.get(), TableOrder::kDishSearch);
    EXPECT_EQ(added.what, TableOrder::Added::Appended);
    EXPECT_EQ(order.unpick(*db->GetCaipFromID(QStringLiteral("103")), TableOrder::kMenuScreen),
              TableOrder::Removed::Unconfirmed)
        << "the menu's minus leaves it too";
    screen->reloadData();

    // The new line is the waiter's to change: held, one more portion.
    tap(2, "typeButton");
    screen->addCaipQ(2);
    EXPECT_TRUE(AlertView::openAlerts().isEmpty()) << qPrintable(alertMessages().join(u'|'));
    sendAll();
    EXPECT_EQ(held(), QStringList({"101 1 0 ", "103 2 0 ", "101 2 1 "}));
    EXPECT_EQ(shown(), held());

    // Confirmed, the lines take edits the way sent lines do: no more notices.
    for (const DishPtr& l : desk->m_DishList) EXPECT_FALSE(l->isUnconfirmed());
}

// A send the server refuses stores nothing (all rows of a request or none):
// the lines it numbered are new again and take edits, and the table read
// after the refusal shows a line that went before without a confirmation as
// the row the server stored.
TEST_F(UnconfirmedEdits, LinesNumberedForARefusedSendAreNewAgainAndTakeEdits) {
    sendWithReplyLost({line("103", 2)});
    desk->m_DishList << line("101", 1) << line("702", 1); // 702 is sold out on the server
    screen->reloadData();
    sendAll(); // refused: 702 is sold out
    dismissAlerts();
    EXPECT_EQ(stored(), QStringList{"103 2.0"});
    ASSERT_GE(rowOf("103"), 0);
    EXPECT_FALSE(SendRoad::isPending(*desk->m_DishList[rowOf("103")])) << "the stored row";
    for (const char* fresh : {"101", "702"}) {
        ASSERT_GE(rowOf(fresh), 0) << fresh;
        EXPECT_EQ(desk->m_DishList[rowOf(fresh)]->m_iState, NSDishClass::kStateNew) << fresh;
        EXPECT_FALSE(desk->m_DishList[rowOf(fresh)]->isUnconfirmed()) << fresh;
    }
    const int pork = rowOf("101");

    tap(pork, "typeButton");
    EXPECT_TRUE(AlertView::openAlerts().isEmpty()) << qPrintable(alertMessages().join(u'|'));
    desk->m_DishList.removeAt(rowOf("702"));
    screen->reloadData();
    sendAll();
    EXPECT_EQ(held(), QStringList({"103 2 0 ", "101 1 1 "}));
    EXPECT_EQ(shown(), held());
}

// A table cleared while a send to its bill waits for a confirmation: the
// lines the server stored leave with the bill, and the next party at the
// table neither sees them as its own nor has them sent again; a clear that
// cannot ask the server first does not clear.
TEST_F(UnconfirmedEdits, AClearTakesTheStoredUnconfirmedLinesWithItsBill) {
    sendWithReplyLost({line("101", 1), line("103", 2)});
    const QString table = desk->m_strDeskID, bill = desk->m_strConsumeID;

    relay->setMode(LoopbackRelay::Mode::DropRequest);
    screen->clearDesk();
    relay->setMode(LoopbackRelay::Mode::Pass);
    dismissAlerts();
    EXPECT_EQ(NSServer::getNowDesk(), desk) << "not cleared without the table read first";
    EXPECT_EQ(serverdb::value(server->dbPath(), "SELECT status FROM bill WHERE id = ?", {bill}),
              QStringLiteral("open"));

    screen->clearDesk();
    dismissAlerts();
    EXPECT_EQ(serverdb::value(server->dbPath(), "SELECT status FROM bill WHERE id = ?", {bill}),
              QStringLiteral("cleared"));
    EXPECT_EQ(
        serverdb::rows(server->dbPath(), "SELECT dish_id FROM line WHERE bill_id = ? ORDER BY id", {bill}),
        (QStringList{"101", "103"}));

    desk = serversteps::openTable(table, 3);
    ASSERT_NE(desk->m_strConsumeID, bill);
    for (const DishPtr& l : desk->m_DishList)
        EXPECT_FALSE(SendRoad::keptInOrderFile(*l))
            << qPrintable(l->m_strCaipID()) << " came back to the next party";
    desk->m_DishList << line("601", 1);
    screen->reloadData();
    sendAll();
    dismissAlerts();
    EXPECT_EQ(stored(), QStringList{"601 1.0"});
}
