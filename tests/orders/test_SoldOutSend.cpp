// A send the restaurant server refuses for a dish it has run out of, in the
// whole terminal against the real restaurant-server: one notice says nothing
// went and why, every line stays, the dish is marked, each later press of
// 送单 says why it cannot go, and once the dish is off the table the next
// press sends. A press that has nothing to send says so too. A list asked
// for before a send never replaces the one the send brought.
#include "LanguageText.h"
#include "Languages.h"
#include "LoopbackRelay.h"
#include "NSCaipDBClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "OrderListTags.h"
#include "OrderListTerminal.h"
#include "ServerDb.h"
#include "SoldOutList.h"
#include "SoldOutRefresh.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextFit.h"
#include "TextUtil.h"
#include "ToastPresenter.h"
#include "UIMessageShowViewController.h"

#include <QLabel>
#include <sqlite3.h>

using namespace OrderListTags;

namespace {

DishPtr orderedLine(const char* id, float qty) {
    auto l = std::make_shared<NSDishClass>();
    l->CopyCaip(NSServer::getCaipDB()->GetCaipFromID(QString::fromLatin1(id)), *NSServer::getMenuLookup());
    l->m_fQuantity = qty;
    l->m_struid = QStringLiteral("-1");
    return l;
}

} // namespace

class SoldOutSend : public OrderListTerminal {
protected:
    void SetUp() override {
        OrderListTerminal::SetUp();
        NSServer::setWifiCheck([] { return true; });
        serverLogIn("1001");
        openList();
        ASSERT_TRUE(waitFor([] { return !SoldOutRefresh::isRunning(); }));
        table = serverTable(QStringLiteral("A01"), 2);
    }
    // The kitchen runs out of a dish (or has `left` portions of it): the
    // server knows, the tablet not yet.
    void runOut(const char* dish, int left = 0) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(server.dbPath().toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        const QByteArray sql =
            QByteArray("INSERT OR REPLACE INTO sellout (dish_id, remaining, reason) VALUES ('") + dish +
            "', " + QByteArray::number(left) + ", '')";
        EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    QStringList stored() const {
        return serverdb::rows(server.dbPath(),
                              "SELECT l.dish_id || ' ' || l.qty FROM line l JOIN desk d ON d.bill_id = l.bill_id "
                              "WHERE d.id = 'A01' ORDER BY l.id");
    }
    int refusals() const { return int(server.log().count(QStringLiteral("adddish refused"))); }
    // Presses 送单 and answers its confirmation when it asks.
    void pressSend() {
        list()->findChild<QPushButton*>(QStringLiteral("bt_send"))->click();
        settle();
        if (AlertView* confirm = alertTagged(kAlertSendConfirm)) {
            confirm->pressButton(1);
            settle();
        }
    }
    QString rowText(int r, const char* name) const {
        TableViewCell* c = list()->m_dishTable->cellForRow(IndexPath{0, r});
        auto* l = c ? c->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return l ? l->text() : QStringLiteral("(none)");
    }
    QColor rowColour(int r) const {
        TableViewCell* c = list()->m_dishTable->cellForRow(IndexPath{0, r});
        auto* l = c ? c->findChild<QLabel*>(QStringLiteral("name")) : nullptr;
        return l ? l->palette().color(QPalette::WindowText) : QColor();
    }
    QString answer() {
        AlertView* a = lastAlert();
        if (!a) return QStringLiteral("(no alert)");
        const QString text = a->message();
        a->pressButton(0);
        settle();
        return text;
    }
    void shotBoth(const QString& name) {
        for (bool landscape : {true, false}) {
            stand(landscape);
            testutil::shot(root(), QStringLiteral("orders"), name);
        }
        stand(true);
    }

    DeskPtr table;
};

TEST_F(SoldOutSend, ARefusedSendKeepsItsLinesMarksTheDishAndTheNextSendGoes) {
    runOut("101");
    ASSERT_FALSE(NSServer::getCaipDB()->IsCaipSellOut(QStringLiteral("101"))) << "the tablet's list is older";
    table->m_DishList << orderedLine("101", 1) << orderedLine("204", 1) << orderedLine("601", 2);
    list()->reloadData();

    pressSend();
    // One notice: nothing went to the kitchen, and why.
    ASSERT_EQ(AlertView::openAlerts().size(), 1) << qPrintable(lastAlert()->message());
    AlertView* refused = lastAlert();
    EXPECT_EQ(refused->message(), TextUtil::formatArgs(langText("sendno5"), QStringLiteral("红烧肉 已沽清")));
    EXPECT_EQ(refusals(), 1);
    ASSERT_EQ(table->m_DishList.size(), 3) << "every line stays";
    for (const DishPtr& l : table->m_DishList) EXPECT_EQ(l->m_iState, NSDishClass::kStateNew);
    EXPECT_TRUE(stored().isEmpty());
    // The list comes again beside the screen: the dish is marked.
    ASSERT_TRUE(waitFor([] {
        return !SoldOutRefresh::isRunning() && NSServer::getCaipDB()->IsCaipSellOut(QStringLiteral("101"));
    }));
    EXPECT_EQ(rowText(0, "state"), langText("yigq2"));
    EXPECT_EQ(rowColour(0), QColor(Qt::red));
    EXPECT_NE(rowText(1, "state"), langText("yigq2"));
    shotBoth(QStringLiteral("send-refused"));
    refused->pressButton(0);
    settle();

    // Every later press says why, and asks the server nothing.
    for (int press = 0; press < 3; ++press) {
        pressSend();
        EXPECT_EQ(answer(), TextUtil::formatArgs(langText("sendno1"), QStringLiteral("红烧肉"))) << press;
    }
    pressSend();
    shotBoth(QStringLiteral("send-names-sold-out"));
    answer();
    EXPECT_EQ(refusals(), 1);
    EXPECT_EQ(table->m_DishList.size(), 3);

    // Without the dish the next press sends the rest, each line once.
    list()->delDish(0);
    ASSERT_TRUE(alertTagged(kAlertDeleteOne));
    alertTagged(kAlertDeleteOne)->pressButton(1);
    settle();
    ASSERT_EQ(table->m_DishList.size(), 2);
    pressSend();
    EXPECT_EQ(stored(), (QStringList{"204 1.0", "601 2.0"}));
    for (const DishPtr& l : table->m_DishList) EXPECT_NE(l->m_iState, NSDishClass::kStateNew);

    // Both notices in English: the server's refusal, then the tablet's.
    testlang::use(QStringLiteral("ENGLISH.TXT"));
    runOut("601");
    table->m_DishList << orderedLine("601", 1);
    list()->reloadData();
    pressSend();
    ASSERT_EQ(AlertView::openAlerts().size(), 1);
    EXPECT_EQ(lastAlert()->message(),
              TextUtil::formatArgs(langText("sendno5"), QStringLiteral("米饭 已沽清")));
    shotBoth(QStringLiteral("send-refused-english"));
    answer();
    ASSERT_TRUE(waitFor([] {
        return !SoldOutRefresh::isRunning() && NSServer::getCaipDB()->IsCaipSellOut(QStringLiteral("601"));
    }));
    pressSend();
    shotBoth(QStringLiteral("send-names-sold-out-english"));
    // The row says its state whole, in both orientations.
    for (bool landscape : {true, false}) {
        stand(landscape);
        settle();
        int shown = 0;
        for (const QLabel* state : list()->findChildren<QLabel*>(QStringLiteral("state"))) {
            if (state->text() != langText("yigq2") || !state->isVisible()) continue;
            const auto* fit = dynamic_cast<const TextFit::Shown*>(state);
            ASSERT_TRUE(fit);
            EXPECT_FALSE(fit->shownTexts().constFirst().cut) << (landscape ? "landscape" : "portrait");
            ++shown;
        }
        EXPECT_GE(shown, 1) << (landscape ? "landscape" : "portrait");
    }
    stand(true);
    EXPECT_EQ(answer(), TextUtil::formatArgs(langText("sendno1"), QStringLiteral("米饭")));
}

// A press with nothing the server could take says so instead of nothing.
TEST_F(SoldOutSend, APressWithNothingToSendSaysSo) {
    // One row sent alone that is not ticked.
    table->m_DishList << orderedLine("204", 1) << orderedLine("601", 1);
    list()->reloadData();
    list()->sendOneDish(1);
    if (AlertView* confirm = alertTagged(kAlertSendConfirm)) confirm->pressButton(1);
    settle();
    EXPECT_EQ(answer(), langText("sendno2"));
    EXPECT_TRUE(stored().isEmpty());

    // Only a return left over (its own request failed earlier): that is
    // something to send, and the server has its say on it.
    table->m_DishList = {orderedLine("204", -1)};
    list()->reloadData();
    pressSend();
    EXPECT_NE(answer(), langText("sendno2"));
    EXPECT_TRUE(stored().isEmpty());

    // Nothing unsent: the table is read again, and the toast says so.
    table->m_DishList.clear();
    list()->reloadData();
    pressSend();
    EXPECT_FALSE(lastAlert());
    ASSERT_TRUE(root()->toast().messageViewController());
    EXPECT_EQ(root()->toast().messageViewController()->message(), langText("sendno4"));
}

// The list of a refresh asked for before a send, come back only after it,
// does not replace the newer list the send's re-read brought.
TEST_F(SoldOutSend, AListAskedForBeforeASendNeverReplacesTheOneItsReReadBrought) {
    LoopbackRelay relay(server.port());
    NSServer::setPort(relay.port());
    // The refresh without a table waits at the relay with its reply.
    relay.setOnRequest([&](const QByteArray& request) {
        const bool bare = request.contains("<deskid/>") || request.contains("<deskid></deskid>");
        relay.setMode(bare ? LoopbackRelay::Mode::Hold : LoopbackRelay::Mode::Pass);
    });
    runOut("204", 1); // the last portion
    SoldOutRefresh::request();
    ASSERT_TRUE(waitFor([&] { return relay.held() == 1; })) << "the refresh was answered: one portion left";

    // The last portion is ordered: the send's re-read brings it sold out.
    table->m_DishList << orderedLine("204", 1);
    list()->reloadData();
    pressSend();
    ASSERT_EQ(stored(), QStringList{"204 1.0"});
    EXPECT_TRUE(NSServer::getCaipDB()->IsCaipSellOut(QStringLiteral("204")));

    relay.release();
    ASSERT_TRUE(waitFor([] { return !SoldOutRefresh::isRunning(); }));
    EXPECT_TRUE(NSServer::getCaipDB()->IsCaipSellOut(QStringLiteral("204")))
        << "the older list came over the newer";
    EXPECT_TRUE(NSServer::getSoldOut().left(QStringLiteral("204")).isNull());
}
