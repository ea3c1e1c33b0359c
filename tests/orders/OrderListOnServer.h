#pragma once
// The order list screen over a real restaurant-server that the terminal
// reaches through a relay able to lose a request or a reply: a waiter logged
// in, a table of its own opened for each test, the reasons of the demo
// restaurant installed. The server's database says what was stored; the
// requests that passed are kept, deciphered, for the tests to read.

#include "AlertView.h"
#include "CommandTestData.h"
#include "ImageView.h"
#include "LoopbackRelay.h"
#include "NSATreeClass.h"
#include "OfflineOrderFile.h"
#include "OrderListOnShell.h"
#include "ServerDb.h"
#include "ServerSteps.h"
#include "ServerSuite.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextUtil.h"
#include "UIDishLViewController.h"
#include "UINumViewController.h"
#include "UISelectViewController.h"

#include <QLabel>
#include <QPushButton>
#include <functional>
#include <mutex>
#include <sqlite3.h>
#include <vector>

namespace orderlist {

// The demo restaurant's reasons: returns, gifts, any purpose and kitchen notices.
inline const char* const kReasons[][3] = {
    {"R01", "客人取消", "01"},   {"R02", "上菜太慢", "01"}, {"R03", "菜品质量问题", "01"},
    {"R11", "老顾客赠送", "02"}, {"R12", "经理招待", "02"}, {"R21", "其他", ""},
    {"3", "催菜", "03"},         {"9", "起菜", "03"},       {"5", "加急", "03"},
    {"6", "慢上", "03"},
};

} // namespace orderlist

class OrderListOnServer : public ServerSuite<OrderListOnShell> {
protected:
    void SetUp() override {
        OrderListOnShell::SetUp();
        ASSERT_TRUE(server && server->running());
        db->m_CaipArray << cmdtest::dish("501", "牛肉面", "碗", "32") << cmdtest::dish("505", "卤蛋", "个", "4")
                        << cmdtest::dish("203", "基围虾", "斤", "88");
        db->m_CaipArray.last()->m_bVarQty = 1; // sold by weight
        for (const auto& r : orderlist::kReasons)
            db->m_Tuidyy->AddItem(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]), QString::fromUtf8(r[2]));
        relay = std::make_unique<LoopbackRelay>(server->port());
        relay->setOnRequest([this](const QByteArray& request) {
            std::lock_guard<std::mutex> g(lock);
            requests << request;
            if (decide) relay->setMode(decide(request));
        });
        NSServer::setMacAdr(
            QStringLiteral("ret-") +
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        NSServer::setWifiCheck([] { return true; });
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        NSServer::setPort(relay->port());
        NSServer::setOutTime(5);
        serversteps::logIn("1001", QString::fromUtf8("张敏"));
        freshTable();
    }
    void TearDown() override {
        // The tables this test opened are free for the next ones.
        sqlite3* db = nullptr;
        if (sqlite3_open(server->dbPath().toUtf8().constData(), &db) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            const QByteArray free = "UPDATE desk SET bill_id = NULL WHERE bill_id IN (SELECT id FROM bill WHERE "
                                    "opened_by = '" + NSServer::getMacAdr().toUtf8() + "')";
            sqlite3_exec(db, free.constData(), nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
        ServerSuite<OrderListOnShell>::TearDown();
        relay.reset();
    }

    // Orders the lines (no tick: all of them) and checks they came back sent.
    void order(QList<DishPtr> lines) {
        desk->m_DishList = std::move(lines);
        desk->RenumberParentPos();
        if (!screen) open();
        screen->reloadData();
        sendAll();
        for (const DishPtr& l : desk->m_DishList)
            ASSERT_NE(l->m_iState, NSDishClass::kStateNew);
        clearRequests();
    }
    // A table of the server that is free and not reserved, opened for the
    // waiter and made current.
    void freshTable() {
        const QString id = serverdb::value(server->dbPath(),
                                           "SELECT id FROM desk WHERE bill_id IS NULL AND id NOT IN "
                                           "(SELECT desk_id FROM reservation_desk) ORDER BY sort LIMIT 1");
        ASSERT_FALSE(id.isEmpty()) << "a free table is left";
        desk = serversteps::openTable(id, 2);
        if (screen) screen->reloadData();
    }
    // The row of a return that waits on the list, -1 for none.
    int rowOfReturn() const {
        for (int i = 0; i < desk->m_DishList.size(); ++i)
            if (desk->m_DishList[i]->m_fQuantity < 0.0f) return i;
        return -1;
    }
    // The waiter's send: 送单, then yes to the confirmation.
    void sendAll() {
        press("bt_send");
        AlertView* confirm = lastAlert();
        ASSERT_TRUE(confirm && confirm->tag() == 6) << "a send on a server table asks first";
        confirm->pressButton(1);
        QTest::qWait(20);
    }
    int rowOf(const char* dish) const {
        for (int i = 0; i < desk->m_DishList.size(); ++i)
            if (desk->m_DishList[i]->m_strCaipID() == QLatin1String(dish)) return i;
        return -1;
    }
    QString text(int r, const char* name) {
        auto* l = row(r) ? row(r)->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
        return l ? l->text() : QStringLiteral("(none)");
    }
    QString typeIcon(int r) {
        auto* v = row(r) ? row(r)->findChild<ImageView*>(QStringLiteral("type")) : nullptr;
        return v ? v->property("imageName").toString() : QString();
    }
    void tap(int r, const char* name) {
        ASSERT_TRUE(row(r));
        auto* b = row(r)->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        b->click();
    }
    void press(const char* name) { screen->findChild<QPushButton*>(QString::fromLatin1(name))->click(); }
    QStringList alertMessages() {
        QStringList out;
        for (AlertView* a : AlertView::openAlerts())
            out << a->message();
        return out;
    }
    void dismissAlerts() {
        for (AlertView* a : AlertView::openAlerts())
            a->dismiss();
    }
    // The texts the open selection dialog offers, in order.
    QStringList offered() {
        QStringList out;
        if (!screen->selectViewController()) return {QStringLiteral("(no dialog)")};
        const auto tree = screen->selectViewController()->m_tree();
        for (int i = 1; i < tree->m_length; ++i)
            out << tree->m_name.value(i);
        return out;
    }
    // Taps the entry of that text and OK, as the waiter would.
    void choose(const QString& entry) {
        ASSERT_TRUE(screen->selectViewController());
        const int at = int(offered().indexOf(entry));
        ASSERT_GE(at, 0) << qPrintable(entry);
        screen->selectViewController()->SelBtn(at + 1);
        screen->selectViewController()->OnButtonOK();
        QTest::qWait(10);
    }
    // Types the quantity on the open keypad and presses OK.
    void enter(const char* typed) {
        ASSERT_TRUE(screen->numViewController());
        screen->numViewController()->setM_strNum(QString::fromLatin1(typed));
        screen->NumDlgOk();
        QTest::qWait(20);
    }
    void shot(const char* name) {
        for (bool landscape : {true, false}) {
            stand(landscape);
            screen->shouldAutorotateToInterfaceOrientation(landscape ? 3 : 1);
            QTest::qWait(20);
            testutil::shot(root.get(), QStringLiteral("orders"), QString::fromLatin1(name));
        }
        stand(true);
        screen->shouldAutorotateToInterfaceOrientation(3);
    }
    // Stored lines of the bill: "dish qty".
    QStringList stored() const {
        return serverdb::rows(server->dbPath(),
                              "SELECT dish_id || ' ' || qty FROM line WHERE bill_id = ? ORDER BY id",
                              {desk->m_strConsumeID});
    }
    // Booked returns of the bill: "dish qty reason".
    QStringList returns() const {
        return serverdb::rows(server->dbPath(),
                              "SELECT l.dish_id || ' ' || r.qty || ' ' || r.reason FROM line_return r "
                              "JOIN line l ON l.id = r.line_id WHERE l.bill_id = ? ORDER BY r.id",
                              {desk->m_strConsumeID});
    }
    QStringList events(const char* kind) const {
        return serverdb::rows(
            server->dbPath(),
            "SELECT l.dish_id || ' ' || e.code || ' ' || e.message FROM line_event e "
            "JOIN line l ON l.id = e.line_id WHERE e.bill_id = ? AND e.kind = ? ORDER BY e.id",
            {desk->m_strConsumeID, QString::fromLatin1(kind)});
    }
    // Requests the relay passed on since the last clear, deciphered.
    std::vector<cmdtest::Request> sent() {
        std::lock_guard<std::mutex> g(lock);
        std::vector<cmdtest::Request> out;
        for (const QByteArray& r : requests)
            out.push_back(cmdtest::readRequest(r));
        return out;
    }
    std::vector<cmdtest::Request> sentCommand(const char* command) {
        std::vector<cmdtest::Request> out;
        for (cmdtest::Request& r : sent())
            if (r.command == QLatin1String(command)) out.push_back(std::move(r));
        return out;
    }
    void clearRequests() {
        std::lock_guard<std::mutex> g(lock);
        requests.clear();
    }
    QStringList unsentInOrderFile() const {
        const QList<DeskPtr> saved = OfflineOrderFile::read(
            testutil::readFile(dataPath() + u'/' + desk->m_strDeskID + QStringLiteral(".ATD")),
            OfflineOrderFile::Kind::TableOrder);
        QStringList out;
        for (const DeskPtr& d : saved)
            for (const DishPtr& l : d->m_DishList)
                out << l->m_strCaipID() + u':' + QString::number(l->m_iType);
        return out;
    }

    std::unique_ptr<LoopbackRelay> relay;
    std::mutex lock;
    QList<QByteArray> requests;
    std::function<LoopbackRelay::Mode(const QByteArray&)> decide;
};
