// What the waiter sees of a party's unsent lines in the whole terminal while
// another tablet works the same bill: a clear of one table of a joined bill,
// a send whose earlier answer was lost after the table was cleared and opened
// again, and a start whose preset table's party has gone on. The other
// tablet speaks the protocol itself; the alerts are shot in both orientations.
#include "AlertView.h"
#include "LanguageText.h"
#include "NSCaipClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "NSTcpNet.h"
#include "OfflineOrderFile.h"
#include "OrderListTags.h"
#include "OrderListTerminal.h"
#include "OrderSender.h"
#include "Orders.h"
#include "SendRoad.h"
#include "ServerDb.h"
#include "TableJobs.h"
#include "TextUtil.h"
#include "WireClient.h"
#include "XMLDocument.h"

#include <QPushButton>

class PartiesOnScreen : public OrderListTerminal {
protected:
    void SetUp() override {
        OrderListTerminal::SetUp();
        NSServer::setWifiCheck([] { return true; });
        serverLogIn("1001");
        openList();
        other = std::make_unique<WireClient>(server.port(), QStringLiteral("the-other-tablet"));
        ASSERT_GE(other->login(QStringLiteral("1002"), QStringLiteral("1234")), 0);
    }
    void TearDown() override {
        other.reset();
        OrderListTerminal::TearDown();
    }

    QString sql(const char* query, const QStringList& args = {}) const {
        return serverdb::value(server.dbPath(), query, args);
    }
    QString billAt(const QString& id) const { return sql("SELECT ifnull(bill_id, '') FROM desk WHERE id = ?", {id}); }
    QStringList linesOf(const QString& bill) const {
        return serverdb::rows(server.dbPath(),
                              "SELECT dish_id || ' ' || printf('%g', qty) FROM line WHERE bill_id = ? ORDER BY id",
                              {bill});
    }
    // A new line of the menu's first plain dish, saved unsent on the current table.
    DishPtr orderUnsent() {
        for (const CaipPtr& c : NSServer::getCaipDB()->m_CaipArray) {
            if (c->m_bisSet || c->m_bCustom) continue;
            auto l = std::make_shared<NSDishClass>();
            l->CopyCaip(c, *NSServer::getMenuLookup());
            l->m_fQuantity = 1;
            l->m_struid = QStringLiteral("-1");
            NSServer::getNowDesk()->m_DishList << l;
            NSServer::getNowDesk()->RenumberParentPos();
            NSServer::saveSelectDish();
            if (list()) list()->reloadData();
            return l;
        }
        return nullptr;
    }
    QString otherSays(const WireRequest& r) {
        const QByteArray reply = other->exchange(r);
        return WireClient::isError(reply) ? WireClient::describe(reply) : QString("");
    }
    // The other tablet joins the free table `there` into `bill`.
    QString otherJoins(const QString& there, const QString& bill) {
        WireRequest join = WireRequest::custom(QStringLiteral("deskunion"), there, bill, other->uid());
        join.setCustom(QStringLiteral("1002"), QString(""), QStringLiteral("2"));
        return otherSays(join);
    }
    QString otherMoves(const QString& from, const QString& bill, const QString& to) {
        WireRequest change = WireRequest::typed(800012, other->uid());
        change.set("waiterid", QStringLiteral("1002"));
        change.set("deskid", from);
        change.set("consumeid", bill);
        change.set("tardeskid", to);
        return otherSays(change);
    }
    QString otherClears(const QString& table, const QString& bill) {
        WireRequest clear = WireRequest::typed(800013, other->uid());
        clear.set("waiterid", QStringLiteral("1002"));
        clear.set("deskid", table);
        clear.set("deskstate", QStringLiteral("6"));
        clear.set("consumeid", bill);
        return otherSays(clear);
    }
    QString otherOpens(const QString& id) {
        const Xml::Doc doc =
            XMLDocument(other->exchange(openDeskRequest(other->uid(), id, 2, QStringLiteral("1002"))));
        return Xml::childText(replyData(doc), "consumeid");
    }
    // The open alert that says `text`, or none.
    static AlertView* alertSaying(const QString& text) {
        for (AlertView* a : AlertView::openAlerts())
            if (a->message() == text) return a;
        return nullptr;
    }
    static QStringList messages() {
        QStringList out;
        for (AlertView* a : AlertView::openAlerts())
            out << a->message();
        return out;
    }
    // The alert saying `text`, brought to the front and shot standing both ways.
    void shotBoth(const QString& name, const QString& text) {
        AlertView* a = alertSaying(text);
        ASSERT_TRUE(a) << qPrintable(messages().join(u'|'));
        for (bool landscape : {true, false}) {
            stand(landscape);
            testutil::expectCentred(a->panel(), root(), a->panel()->size());
            testutil::shot(root(), QStringLiteral("orders"), name);
        }
        stand(true);
    }
    void otherFunction(int entry) {
        list()->findChild<QPushButton*>(QStringLiteral("bt_otherFun"))->click();
        settle();
        ASSERT_TRUE(lastAlert());
        lastAlert()->pressButton(entry);
        settle();
    }

    std::unique_ptr<WireClient> other;
};

// The waiter clears A01 of a bill joined over A01 and A02, where this tablet
// holds an unsent line: the bill goes on at A02, and so does the line; the
// waiter is told where it went, and nothing says it was dropped.
TEST_F(PartiesOnScreen, ClearingOneTableOfAJoinedBillTellsWhereItsUnsentLinesWent) {
    const DeskPtr desk = serverTable(QStringLiteral("A01"), 2);
    const QString bill = desk->m_strConsumeID;
    ASSERT_EQ(otherJoins(QStringLiteral("A02"), bill), QString(""));
    const DishPtr line = orderUnsent();
    ASSERT_TRUE(line);
    list()->reloadData();

    otherFunction(OrderListTags::kMenuClearTable);
    const QString moved = TextUtil::formatArgs(langText("partymoved"), QStringLiteral("A01"), QStringLiteral("A02"),
                                               line->m_strCaipName);
    shotBoth(QStringLiteral("clear-joined-bill"), moved);
    for (const QString& m : messages())
        EXPECT_FALSE(m.contains(QString::fromUtf8("没有送出"))) << qPrintable(m);
    dismissAll();
    EXPECT_EQ(billAt(QStringLiteral("A01")), QString(""));
    EXPECT_EQ(billAt(QStringLiteral("A02")), bill) << "the bill goes on at its other table";
    EXPECT_FALSE(TableJobs::anyUnderWay());

    // The line waits at A02, and goes out once from there.
    serverTable(QStringLiteral("A02"), 0);
    ASSERT_EQ(NSServer::getNowDesk()->m_DishList.size(), 1);
    EXPECT_TRUE(SendRoad::isPending(*NSServer::getNowDesk()->m_DishList.first()));
    list()->sendAllDish();
    ASSERT_TRUE(alertTagged(OrderListTags::kAlertSendConfirm));
    alertTagged(OrderListTags::kAlertSendConfirm)->pressButton(1);
    settle();
    EXPECT_EQ(linesOf(bill), QStringList{line->m_strCaipID() + QStringLiteral(" 1")});
}

// A send reached the server but its answer was lost; the other tablet then
// cleared the table and opened it again. The next send is refused (the bill
// it names is closed): the waiter hears the line had reached the kitchen on
// the bill that was cleared, and nothing says it was not sent.
TEST_F(PartiesOnScreen, ASendRefusedAfterAClearNamesTheLineTheServerStoredAsSent) {
    const DeskPtr desk = serverTable(QStringLiteral("A03"), 2);
    const QString bill = desk->m_strConsumeID;
    const DishPtr line = orderUnsent();
    ASSERT_TRUE(line);
    // Stored under its number, its answer never read.
    OrderSender::mark(desk, -1, *NSServer::getNowUser());
    ASSERT_TRUE(NSServer().addDish(*desk, NSServer::nowUserId()));
    SendRoad::noConfirmation(desk->m_DishList);
    NSServer::saveSelectDish();
    ASSERT_EQ(linesOf(bill).size(), 1);
    ASSERT_TRUE(line->isUnconfirmed());
    ASSERT_EQ(otherClears(QStringLiteral("A03"), bill), QString(""));
    ASSERT_FALSE(otherOpens(QStringLiteral("A03")).isEmpty());

    list()->sendAllDish();
    ASSERT_TRUE(alertTagged(OrderListTags::kAlertSendConfirm));
    alertTagged(OrderListTags::kAlertSendConfirm)->pressButton(1);
    settle();
    const QString stored = TextUtil::formatArgs(langText("partystored"), QStringLiteral("A03"), line->m_strCaipName);
    EXPECT_EQ(messages(), QStringList{stored});
    shotBoth(QStringLiteral("send-stored-before"), stored);
    for (const QString& m : messages())
        EXPECT_FALSE(m.contains(QString::fromUtf8("没有送出"))) << qPrintable(m);
    dismissAll();
    EXPECT_EQ(linesOf(bill).size(), 1) << "stored once, on the bill that was cleared";
    EXPECT_TRUE(NSServer::getNowDesk()->m_DishList.isEmpty()) << "nothing waits for the new party";
}

// The preset table's party was moved on by the other tablet while this
// tablet was off, its unsent line in the table's file. At the start the line
// follows the party and the waiter is told; the party's table is chosen, and
// the free table left behind asks for no guests.
TEST_F(PartiesOnScreen, AtTheStartThePresetTablesPartyIsFollowedToItsNewTable) {
    const DeskPtr desk = serverTable(QStringLiteral("A06"), 2);
    const QString bill = desk->m_strConsumeID;
    const DishPtr line = orderUnsent();
    ASSERT_TRUE(line);
    const QString name = line->m_strCaipName;
    ASSERT_EQ(otherMoves(QStringLiteral("A06"), bill, QStringLiteral("A07")), QString(""));

    // The tablet starts again with A06 and waiter 1001 preset.
    const QString me = NSServer::getMacAdr();
    dismissAll();
    delegate.reset();
    settle();
    NSServer::resetState();
    NSServer::setMacAdr(me);
    NSServer::setWifiCheck([] { return true; });
    load();
    NSServer::setIP(QStringLiteral("127.0.0.1"));
    NSServer::setPort(server.port());
    NSServer::setSetDeskName(QStringLiteral("A06"));
    NSServer::setSetUserName(QStringLiteral("1001"));
    NSServer::setSetUserPassword(QStringLiteral("1234"));
    launch();
    stand(true);
    ASSERT_TRUE(waitFor([&] {
        return root()->startJobsDone() && !root()->loginViewController() &&
               !NSServer::getNowDesk()->m_strDeskID.isEmpty();
    }));
    settle();

    const QString moved = TextUtil::formatArgs(langText("partymoved"), QStringLiteral("A06"), QStringLiteral("A07"), name);
    shotBoth(QStringLiteral("start-party-moved"), moved);
    EXPECT_EQ(NSServer::getNowDesk()->m_strDeskID, QStringLiteral("A07")) << "the party's table is chosen";
    EXPECT_FALSE(root()->numViewController()) << "the free table left behind asks for no guests";
    ASSERT_EQ(NSServer::getNowDesk()->m_DishList.size(), 1);
    EXPECT_EQ(NSServer::getNowDesk()->m_DishList.first()->m_strCaipName, name);
    EXPECT_TRUE(SendRoad::isPending(*NSServer::getNowDesk()->m_DishList.first()));
    dismissAll();
}
