// The order list's table operations in the terminal against the real
// restaurant-server, driven as a waiter would: the opening panel, guests and
// a manual total, choosing, clearing and joining tables, the waiter call,
// copy and paste, waiter mode and the bill print with a discount.
#include "AlertView.h"
#include "Animator.h"
#include "BillDiscount.h"
#include "DeskStates.h"
#include "LanguageCheck.h"
#include "LanguageText.h"
#include "Languages.h"
#include "LoopbackRelay.h"
#include "NSATreeClass.h"
#include "NSCaipClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "NSTcpNet.h"
#include "NSTcpPacket.h"
#include "NSUserClass.h"
#include "OfflineOrderFile.h"
#include "OrderListTags.h"
#include "OrderListTerminal.h"
#include "OrderSender.h"
#include "OrderTestData.h"
#include "ServerDb.h"
#include "ServerProcess.h"
#include "TableOrder.h"
#include "TextField.h"
#include "TextFit.h"
#include "TextUtil.h"
#include "TextView.h"
#include "ToastPresenter.h"
#include "UIDishLViewController.h"
#include "UILoginViewController.h"
#include "UIMessageShowViewController.h"
#include "UIMyAlertViewController.h"
#include "UINumViewController.h"
#include "UISelectViewController.h"
#include "ViewProps.h"
#include "Orders.h"
#include "WireClient.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <atomic>
#include <mutex>

#include <sqlite3.h>

namespace {

// The opening panel's titles: a free table is opened, an open one changed.
const QString kOpenTitle = QStringLiteral("开台，桌台:[%1]");
const QString kChangeTitle = QStringLiteral("修改开台，桌台:[%1]");

// The text of a request's element ("" when empty, "(missing)" without it).
QString element(const QByteArray& request, const char* name) {
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>|<%1/>").arg(QString::fromLatin1(name)));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(request));
    return m.hasMatch() ? m.captured(1) : QStringLiteral("(missing)");
}

} // namespace

class TableOperations : public OrderListTerminal {
protected:
    void SetUp() override {
        OrderListTerminal::SetUp();
        NSServer::setWifiCheck([] { return true; });
        serverLogIn("1001");
        openList();
    }
    // New lines of the first plain dishes of the menu.
    static QList<DishPtr> newLines(int n) {
        QList<DishPtr> out;
        for (const CaipPtr& c : NSServer::getCaipDB()->m_CaipArray) {
            if (c->m_bisSet || c->m_bCustom || out.size() == n) continue;
            auto l = std::make_shared<NSDishClass>();
            l->CopyCaip(c, *NSServer::getMenuLookup());
            l->m_fQuantity = 1;
            l->m_struid = QStringLiteral("-1");
            out << l;
        }
        return out;
    }
    static bool send(const DeskPtr& desk) {
        NSUserClass& user = *NSServer::getNowUser();
        OrderSender::mark(desk, -1, user);
        return OrderSender::transmit(desk, user) == OrderSender::Outcome::Sent;
    }
    QString sql(const char* query, const QStringList& args = {}) const {
        return serverdb::value(server.dbPath(), query, args);
    }
    QString bill(const QString& deskId) const {
        return sql("SELECT b.guests || '|' || b.waiter_id || '|' || b.waiter_note || '|' || b.remark FROM desk d "
                   "JOIN bill b ON b.id = d.bill_id WHERE d.id = ?",
                   {deskId});
    }
    QString lineCount(const QString& billId) const {
        return sql("SELECT count(*) FROM line WHERE bill_id = ?", {billId});
    }
    // A01 opened, two dishes sent.
    DeskPtr sentTable() {
        const DeskPtr desk = serverTable(QStringLiteral("A01"), 2);
        desk->m_DishList << newLines(2);
        EXPECT_TRUE(send(desk));
        return desk;
    }
    // The bill's discount template ("none") and amount.
    QString discountOf(const QString& billId) const {
        return sql("SELECT ifnull(discount_id, 'none') || '|' || discount_amount FROM bill WHERE id = ?", {billId});
    }
    // An amount typed into the open print panel, with the return key.
    void typeAmount(const char* amount) {
        ASSERT_TRUE(list()->tfZhek());
        list()->tfZhek()->becomeFirstResponder();
        list()->tfZhek()->setText(QString::fromLatin1(amount));
        QTest::keyClick(list()->tfZhek(), Qt::Key_Return);
        settle();
    }

    static TextField* field(UIMyAlertViewController* b, const char* name) {
        return b ? b->v_view1()->findChild<TextField*>(QString::fromLatin1(name)) : nullptr;
    }
    static QString texts(UIMyAlertViewController* b) {
        QStringList out;
        for (const char* n : {"tf_fwy", "tf_rens", "tf_beiz"})
            out << (field(b, n) ? field(b, n)->text() : QStringLiteral("(none)"));
        return out.join(u'|');
    }
    UISelectViewController* listDialog() { return list()->selectViewController(); }
    void keypad(const QString& text) {
        UINumViewController* num = list()->numViewController();
        ASSERT_TRUE(num);
        num->setM_strNum(text);
        list()->NumDlgOk();
        settle();
    }
    void otherFunction(int entry) {
        list()->findChild<QPushButton*>(QStringLiteral("bt_otherFun"))->click();
        settle();
        ASSERT_TRUE(lastAlert());
        lastAlert()->pressButton(entry);
        settle();
    }
    void shot(const QString& name) { testutil::shot(root(), QStringLiteral("orders"), name); }
    void shotBoth(const QString& name, const std::function<void()>& show) {
        for (bool landscape : {true, false}) {
            stand(landscape);
            show();
            settle();
            shot(name);
            dismissAll();
        }
        stand(true);
    }
};

// ---- opening and modifying the table ----

TEST_F(TableOperations, TheOpeningPanelOpensAFreeTableWithTheChosenWaiterThenModifiesIt) {
    offlineTable();
    // From the list's table button: the root's dialog, the free A03.
    list()->chooseDesk();
    choose(root()->selectViewController(), QStringLiteral("A03"));
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->s_title(), kOpenTitle.arg(QStringLiteral("A03")));
    EXPECT_EQ(texts(box()), QStringLiteral("1001|1|")) << "the table's waiter and one guest";
    field(box(), "tf_rens")->setText(QStringLiteral("4"));
    field(box(), "tf_beiz")->setText(QStringLiteral("靠窗"));
    press(box(), 0);
    EXPECT_FALSE(box());
    const DeskPtr chosen = NSServer::getNowDesk();

    // Another table's panel shows the texts typed before.
    serverTable(QStringLiteral("A04"), 0);
    list()->changeDeskTitle(true);
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->s_title(), kOpenTitle.arg(QStringLiteral("A04")));
    EXPECT_EQ(texts(box()), QStringLiteral("1001|4|靠窗")) << "the texts typed before";
    press(box(), 0);
    EXPECT_EQ(sql("SELECT count(*) FROM bill"), QStringLiteral("0")) << "cancel opens nothing";

    // The waiter list brings the panel back with the choice and the typed texts.
    NSServer::setNowDesk(chosen);
    list()->changeDeskTitle(true);
    press(box(), 1);
    ASSERT_TRUE(listDialog());
    EXPECT_EQ(listDialog()->m_tag(), 980011);
    choose(listDialog(), QStringLiteral("1002"));
    ASSERT_TRUE(box());
    EXPECT_EQ(texts(box()), QStringLiteral("1002|4|靠窗"));
    press(box(), 2);
    EXPECT_EQ(bill(QStringLiteral("A03")), QStringLiteral("4|1002||靠窗")) << "the chosen waiter is the bill's";
    EXPECT_EQ(NSServer::getNowDesk()->m_strDeskState, DeskState::kOpen);
    // The table's waiter and that of later lines, the one logged in being 1001.
    const DeskPtr a03 = NSServer::getNowDesk();
    a03->m_DishList << newLines(1);
    ASSERT_TRUE(send(a03));
    EXPECT_EQ(sql("SELECT group_concat(waiter_id) FROM line WHERE bill_id = ?", {a03->m_strConsumeID}),
              QStringLiteral("1002"));
    EXPECT_EQ(a03->m_strWaiterID, QStringLiteral("1002"));

    // Menu entry 10 on the opened table modifies it.
    otherFunction(10);
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->s_title(), kChangeTitle.arg(QStringLiteral("A03")));
    EXPECT_EQ(texts(box()), QStringLiteral("1002|4|靠窗")) << "fresh fields from the opened table";
    field(box(), "tf_rens")->setText(QStringLiteral("6"));
    press(box(), 2);
    EXPECT_EQ(bill(QStringLiteral("A03")), QStringLiteral("6|1002||靠窗")) << "only the guests changed";
    EXPECT_EQ(sql("SELECT count(*) FROM bill WHERE desk_id = 'A03'"), QStringLiteral("1")) << "modified, not reopened";
    EXPECT_EQ(NSServer::getNowDesk()->m_iClientNum, 6) << "re-read from the server";

    // A text that is not an active staff member stays a note.
    otherFunction(10);
    field(box(), "tf_fwy")->setText(QStringLiteral("小王"));
    press(box(), 2);
    EXPECT_EQ(bill(QStringLiteral("A03")), QStringLiteral("6|1002|小王|靠窗"));
    // Another staff member named later takes the bill over.
    otherFunction(10);
    field(box(), "tf_fwy")->setText(QStringLiteral("1003"));
    press(box(), 2);
    EXPECT_EQ(bill(QStringLiteral("A03")), QStringLiteral("6|1003||靠窗"));
}

// Two tablets at one bill. The table-info form sends only what the waiter
// changed, each with the value it showed: a remark typed here leaves the
// guest count the other tablet set meanwhile. A value the other tablet
// changed since the form showed it is not replaced: the server refuses, the
// waiter is told what the bill holds, and the table is read again, so the
// next form starts from it.
TEST_F(TableOperations, TheTableInfoFormSendsOnlyWhatTheWaiterChangedWithWhatItExpectsToReplace) {
    const DeskPtr desk = serverTable(QStringLiteral("A01"), 4);
    const QString billId = desk->m_strConsumeID;
    WireClient other(server.port(), QStringLiteral("guests-tablet"));
    ASSERT_EQ(other.login(QStringLiteral("1002"), QStringLiteral("1234")), 0);
    // The other tablet's keypad (guests) or its own form (all three).
    auto otherSets = [&](const char* guests, const char* remark = nullptr) {
        WireRequest r = WireRequest::custom(QStringLiteral("setdeskpeoples"), QStringLiteral("4"),
                                            QString::fromUtf8(guests), other.uid());
        r.setCustom(QStringLiteral("1002"), QStringLiteral("A01"), billId);
        if (remark) {
            r.add("param3", QStringLiteral("1001"));
            r.add("param4", QString::fromUtf8(remark));
        }
        const QByteArray answer = other.exchange(r);
        ASSERT_FALSE(WireClient::isError(answer)) << qPrintable(WireClient::describe(answer));
    };
    auto setdeskpeoples = [&] {
        return sql("SELECT count(*) FROM request_outcome WHERE command = 'setdeskpeoples' AND terminal = ?",
                   {NSServer::getMacAdr()});
    };

    otherFunction(10);
    ASSERT_TRUE(box());
    EXPECT_EQ(texts(box()), QStringLiteral("1001|4|"));
    otherSets("6");
    field(box(), "tf_beiz")->setText(QStringLiteral("生日"));
    press(box(), 2);
    EXPECT_TRUE(AlertView::openAlerts().isEmpty()) << qPrintable(lastAlert() ? lastAlert()->message() : QString());
    EXPECT_EQ(bill(QStringLiteral("A01")), QStringLiteral("6|1001||生日")) << "the other tablet's guests stay";
    EXPECT_EQ(NSServer::getNowDesk()->m_iClientNum, 6);
    otherFunction(10);
    EXPECT_EQ(texts(box()), QStringLiteral("1001|6|生日")) << "the form starts from the bill as read";
    press(box(), 0);

    // Unchanged, the form sends nothing.
    const QString sentBefore = setdeskpeoples();
    ASSERT_EQ(sentBefore, QStringLiteral("1")) << "the remark went";
    otherFunction(10);
    press(box(), 2);
    EXPECT_EQ(setdeskpeoples(), sentBefore);
    EXPECT_EQ(bill(QStringLiteral("A01")), QStringLiteral("6|1001||生日"));

    // What the other tablet changed since the form showed it is refused, and said.
    const struct Case {
        const char* what;
        const char* otherGuests;
        const char* otherRemark; // none: the other changes the guests alone
        const char* field;
        const char* typed;
        const char* told;
        const char* held; // the bill afterwards
        const char* shown; // the next form
    } cases[] = {
        {"guests over guests", "8", nullptr, "tf_rens", "5", "人数现为 8", "8|1001||生日", "1001|8|生日"},
        {"a remark over a remark", "8", "靠窗", "tf_beiz", "包间", "备注现为“靠窗”", "8|1001||靠窗", "1001|8|靠窗"},
    };
    for (const bool landscape : {true, false}) {
        stand(landscape);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (landscape ? " landscape" : " portrait"));
            otherSets("6", "生日");
            ASSERT_TRUE(NSServer().XDeskDetail(*NSServer::getNowDesk()));
            otherFunction(10);
            ASSERT_TRUE(box());
            ASSERT_EQ(texts(box()), QStringLiteral("1001|6|生日"));
            otherSets(c.otherGuests, c.otherRemark);
            field(box(), c.field)->setText(QString::fromUtf8(c.typed));
            press(box(), 2);
            ASSERT_TRUE(lastAlert());
            EXPECT_TRUE(lastAlert()->message().contains(QString::fromUtf8(c.told))) << qPrintable(lastAlert()->message());
            if (&c == &cases[0]) shot(QStringLiteral("table-info-refused"));
            dismissAll();
            EXPECT_EQ(bill(QStringLiteral("A01")), QString::fromUtf8(c.held));
            EXPECT_EQ(NSServer::getNowDesk()->m_iClientNum, QString::fromUtf8(c.held).section(u'|', 0, 0).toInt())
                << "read again";
            otherFunction(10);
            EXPECT_EQ(texts(box()), QString::fromUtf8(c.shown));
            press(box(), 2); // unchanged: nothing is sent
        }
    }
    stand(true);
}

TEST_F(TableOperations, TheOpeningPanelRefusesAnOfflineTableFromTheMenu) {
    offlineTable();
    otherFunction(10);
    EXPECT_FALSE(box());
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), QStringLiteral("请先选择桌台，然后进行操作"));
}

TEST_F(TableOperations, GuestsAndAManualTotal) {
    const DeskPtr desk = serverTable(QStringLiteral("A01"), 2);
    const QString billBefore = bill(QStringLiteral("A01"));
    list()->findChild<QPushButton*>(QStringLiteral("bt_rens"))->click();
    settle();
    ASSERT_TRUE(list()->numViewController());
    EXPECT_EQ(list()->numViewController()->m_tag(), 760002);
    keypad(QStringLiteral("0"));
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), langText("dishl46"));
    ASSERT_TRUE(list()->numViewController()) << "the keypad stays";
    EXPECT_EQ(list()->numViewController()->m_strNum(), QStringLiteral("0"));
    lastAlert()->dismiss();
    settle();
    EXPECT_EQ(bill(QStringLiteral("A01")), billBefore);
    keypad(QStringLiteral("5"));
    EXPECT_EQ(bill(QStringLiteral("A01")).section(u'|', 0, 0), QStringLiteral("5"));
    EXPECT_EQ(desk->m_iClientNum, 5);

    const DeskPtr offline = offlineTable();
    list()->changeRens();
    keypad(QStringLiteral("5"));
    EXPECT_EQ(offline->m_iClientNum, 5);
    EXPECT_EQ(sql("SELECT count(*) FROM bill"), QStringLiteral("1")) << "nothing sent for an offline table";

    offline->m_DishList << newLines(1);
    const QString computed = offline->GetAllDishPrice().text();
    auto* money = list()->findChild<QLabel*>(QStringLiteral("lb_money"));
    list()->changeMoney();
    keypad(QStringLiteral("88"));
    EXPECT_EQ(money->text(), QStringLiteral("88"));
    // Every total the keypad takes stands to the cent (a float shows 200000.02
    // and 10000000).
    for (const char* typed : {"200000.01", "9999999.99", "88"}) {
        list()->changeMoney();
        keypad(QString::fromLatin1(typed));
        EXPECT_EQ(money->text(), QString::fromLatin1(typed));
    }
    list()->changeMoney();
    EXPECT_EQ(list()->numViewController()->m_strNum(), QStringLiteral("88"));
    keypad(QStringLiteral("0"));
    EXPECT_EQ(money->text(), computed);
}

// A guest count whose answer is lost is asked again under its number, and
// what the list shows is what the server holds: a count the server took is
// never shown as not taken, nor one it never saw as taken.
TEST_F(TableOperations, AGuestCountWhoseAnswerIsLostShowsWhatTheServerHolds) {
    const DeskPtr desk = serverTable(QStringLiteral("A01"), 2);
    LoopbackRelay relay(server.port());
    NSServer::setPort(relay.port());
    NSServer::link().connection()->close(); // the open connection goes to the server itself
    std::mutex lock;
    int losses = 0;
    LoopbackRelay::Mode loss = LoopbackRelay::Mode::Pass;
    // The server's one writer, held from outside as another program's long
    // change would hold it: from the count's request until the terminal's
    // next request, which it sends once it gave up on the first.
    bool holdWriter = false;
    sqlite3* writer = nullptr;
    // The count's requests that reached the server, and those it answered.
    std::atomic<int> reached{0}, answered{0};
    auto releaseWriter = [&] {
        if (!writer) return;
        sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
        writer = nullptr;
    };
    relay.setOnRequest([&](const QByteArray& r) {
        std::lock_guard<std::mutex> g(lock);
        releaseWriter();
        // The count's request: the only one here that names a second value.
        const QString count = element(r, "param2");
        const bool ofCount = !count.isEmpty() && count != QStringLiteral("(missing)");
        if (ofCount && std::exchange(holdWriter, false)) {
            ASSERT_EQ(sqlite3_open(server.dbPath().toUtf8().constData(), &writer), SQLITE_OK);
            sqlite3_busy_timeout(writer, 10000);
            ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        const bool lose = losses > 0 && ofCount;
        if (lose) --losses;
        if (ofCount && !(lose && loss == LoopbackRelay::Mode::DropRequest)) ++reached;
        relay.setMode(lose ? loss : LoopbackRelay::Mode::Pass);
    });
    relay.setOnReply([&](const QByteArray& r) {
        const QString count = element(r, "param2");
        if (!count.isEmpty() && count != QStringLiteral("(missing)")) ++answered;
    });
    const struct {
        const char* what;
        LoopbackRelay::Mode loss;
        int losses;
        const char* typed;
        bool taken; // else whatever the server holds
    } cases[] = {
        {"the reply lost once", LoopbackRelay::Mode::DropReply, 1, "5", true},
        {"the request lost twice", LoopbackRelay::Mode::DropRequest, 2, "7", false},
        {"the reply lost twice", LoopbackRelay::Mode::DropReply, 2, "3", false},
        // The server took it; the terminal gave up on its answer.
        {"the reply held past the time limit", LoopbackRelay::Mode::Hold, 1, "4", true},
        // The server takes it once the terminal has given up on it.
        {"the writer busy past the time limit", LoopbackRelay::Mode::Pass, 0, "6", false},
    };
    const int limit = NSServer::getOutTime();
    NSServer::setOutTime(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::mutex> g(lock);
            loss = c.loss;
            losses = c.losses;
            holdWriter = c.losses == 0;
        }
        list()->changeRens();
        keypad(QString::fromLatin1(c.typed));
        while (lastAlert()) {
            lastAlert()->dismiss();
            settle();
        }
        // Whatever the terminal gave up on has reached its end on the server.
        {
            std::lock_guard<std::mutex> g(lock);
            releaseWriter();
        }
        ASSERT_TRUE(waitFor([&] { return answered.load() == reached.load(); }));
        const QString held = bill(QStringLiteral("A01")).section(u'|', 0, 0);
        if (c.taken) EXPECT_EQ(held, QString::fromLatin1(c.typed));
        EXPECT_EQ(QString::number(desk->m_iClientNum), held) << "the list shows what the server holds";
    }
    {
        std::lock_guard<std::mutex> g(lock);
        releaseWriter();
    }
    relay.release();
    NSServer::setOutTime(limit);
}

// ---- choosing and clearing ----

TEST_F(TableOperations, ChoosingATable) {
    serverTable(QStringLiteral("A01"), 2);
    // Locked: only a re-read.
    NSServer::setCanChooseDesk(false);
    list()->chooseDesk();
    EXPECT_FALSE(root()->selectViewController());
    NSServer::setCanChooseDesk(true);

    NSServer::setIsWaiterUser(false);
    list()->chooseDesk();
    ASSERT_TRUE(root()->loginViewController());
    EXPECT_EQ(root()->loginViewController()->loginType(), 765002);
    loginAs(QStringLiteral("张敏"), QStringLiteral("1234"));
    ASSERT_TRUE(waitFor([&] { return root()->selectViewController() != nullptr; }));
    EXPECT_FALSE(root()->isSendAwaitingDesk());
    dismissAll();

    // An opened table chosen: the list reloads and nothing is sent.
    const DeskPtr other = serverTable(QStringLiteral("A02"), 3);
    serverTable(QStringLiteral("A01"), 0);
    NSServer::getNowDesk()->m_DishList << newLines(1);
    NSServer::setIsWaiterUser(true);
    // Free words the list gave the table's new lines.
    list()->allDishKouw();
    ASSERT_TRUE(list()->selectViewController());
    list()->selectViewController()->setM_writeText(QStringLiteral("加辣"));
    list()->selectViewController()->OnButtonOK();
    ASSERT_EQ(list()->lastFreeWords(), QStringLiteral("加辣"));
    dismissAll();
    list()->chooseDesk();
    EXPECT_EQ(list()->lastFreeWords(), QString(""));
    choose(root()->selectViewController(), QStringLiteral("A02"));
    EXPECT_EQ(NSServer::getNowDesk()->m_strDeskID, QStringLiteral("A02"));
    EXPECT_EQ(lineCount(other->m_strConsumeID), QStringLiteral("0")) << "no send started";
}

// The table picker says what it is for: the next table after 清台, the table
// an offline table's order goes to at 送单.
TEST_F(TableOperations, TheTablePickersSayWhatTheyAreFor) {
    for (const QString& language : testlang::all()) {
        testlang::use(language);
        for (bool landscape : {true, false}) {
            stand(landscape);
            const QString where = testlang::name(language) + (landscape ? QStringLiteral(" landscape") : QStringLiteral(" portrait"));
            serverTable(QStringLiteral("A01"), 2);
            list()->clearDesk();
            ASSERT_TRUE(root()->selectViewController());
            EXPECT_EQ(root()->selectViewController()->m_title()->text(), langText("deskdlg1"));
            langcheck::expectTidy(root()->selectViewController(), where + QStringLiteral(" after clearing"));
            shot(QStringLiteral("desk-picker-next-") + testlang::name(language));
            dismissAll();

            offlineTable()->m_DishList << newLines(1);
            list()->findChild<QPushButton*>(QStringLiteral("bt_send"))->click();
            settle();
            ASSERT_TRUE(root()->selectViewController());
            EXPECT_EQ(root()->selectViewController()->m_title()->text(), langText("deskdlg2"));
            langcheck::expectTidy(root()->selectViewController(), where + QStringLiteral(" for a send"));
            shot(QStringLiteral("desk-picker-send-") + testlang::name(language));
            dismissAll();
        }
    }
    testlang::use(QStringLiteral("CHINESE.TXT"));
    stand(true);
}

TEST_F(TableOperations, ClearingFreesTheServerTableAndAsksForTheNext) {
    const DeskPtr offline = offlineTable();
    const qsizetype held = NSServer::getOutDesk()->size();
    otherFunction(5);
    EXPECT_EQ(NSServer::getNowDesk(), offline) << "nothing for an offline table";
    EXPECT_EQ(NSServer::getOutDesk()->size(), held);

    for (bool guestMode : {false, true}) {
        SCOPED_TRACE(guestMode);
        const DeskPtr desk = serverTable(QStringLiteral("A01"), 2);
        NSServer::setIsWaiterUser(!guestMode);
        list()->clearDesk();
        EXPECT_EQ(sql("SELECT status FROM bill WHERE id = ?", {desk->m_strConsumeID}), QStringLiteral("cleared"));
        EXPECT_EQ(sql("SELECT ifnull(bill_id, 'free') FROM desk WHERE id = 'A01'"), QStringLiteral("free"));
        const DeskPtr now = NSServer::getNowDesk();
        EXPECT_TRUE(now->m_strDeskID.isEmpty() && now->m_DishList.isEmpty());
        EXPECT_TRUE(NSServer::getOutDesk()->contains(now));
        if (guestMode) EXPECT_TRUE(root()->loginViewController());
        else EXPECT_TRUE(root()->selectViewController());
        if (root()->loginViewController()) root()->loginBack();
        dismissAll();
    }

    // A line the party took off (with its remark) ends with its stay: the
    // next party at the table picking the dish orders it anew.
    NSServer::setIsWaiterUser(true);
    const CaipPtr pork = NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("101"));
    ASSERT_TRUE(pork);
    serverTable(QStringLiteral("A06"), 2);
    const DishPtr taken = NSServer::nowOrder().pick(pork, nullptr, TableOrder::kMenuScreen).line;
    taken->m_strRemark = QStringLiteral("第一桌的备注");
    ASSERT_EQ(NSServer::nowOrder().unpick(*pork, TableOrder::kMenuScreen), TableOrder::Removed::TakenOff);
    list()->clearDesk();
    dismissAll();
    serverTable(QStringLiteral("A06"), 3);
    const TableOrder::AddResult next = NSServer::nowOrder().pick(pork, nullptr, TableOrder::kMenuScreen);
    EXPECT_EQ(next.what, TableOrder::Added::Appended);
    EXPECT_NE(next.line, taken);

    // A table this tablet still holds as free that another tablet has opened
    // since: the clear names no bill, so the server refuses it and says so,
    // the list shows the table as the server has it, and the other bill stays.
    const DeskPtr heldFree = serverTable(QStringLiteral("A03"), 0);
    ASSERT_TRUE(heldFree->m_strConsumeID.isEmpty());
    const QString mine = NSServer::getMacAdr();
    NSServer::setMacAdr(QStringLiteral("another-tablet"));
    serverLogIn("1001");
    const DeskPtr theirs = serverTable(QStringLiteral("A03"), 2);
    theirs->m_DishList << newLines(2);
    ASSERT_TRUE(send(theirs));
    NSServer::setMacAdr(mine);
    serverLogIn("1001");
    NSServer::setNowDesk(heldFree);
    list()->reloadData();

    list()->clearDesk();
    EXPECT_EQ(sql("SELECT status FROM bill WHERE id = ?", {theirs->m_strConsumeID}), QStringLiteral("open"));
    ASSERT_TRUE(lastAlert());
    EXPECT_TRUE(lastAlert()->message().contains(QStringLiteral("空台")))
        << qPrintable(lastAlert()->message());
    EXPECT_EQ(NSServer::getNowDesk(), heldFree);
    EXPECT_EQ(heldFree->m_strConsumeID, theirs->m_strConsumeID);
    EXPECT_EQ(heldFree->m_DishList.size(), 2) << "the other tablet's lines in the list";
    EXPECT_FALSE(root()->selectViewController());
}

// 清台 starts the next party on an empty offline table, which the offline
// tables' picker (titled as the menu entry that opens it) does not offer:
// it lists the tables that hold an order, however often tables were
// cleared, and the offline file keeps only those.
TEST_F(TableOperations, ClearingAddsNoEmptyOfflineTable) {
    const DeskPtr kept = offlineTable();
    kept->m_DishList << newLines(1);
    kept->m_DishList[0]->m_strPrice = QStringLiteral("200410.5");
    NSServer::saveSelectDish();
    for (int i = 0; i < 3; ++i) {
        serverTable(QStringLiteral("A01"), 2);
        list()->clearDesk();
        dismissAll();
        EXPECT_TRUE(NSServer::getNowDesk()->m_DishList.isEmpty()) << "the next party starts empty";
    }
    otherFunction(4);
    UISelectViewController* picker = root()->selectViewController();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->m_title()->text(), langText("dishl53"));
    QStringList entries;
    for (int i = 1; i < picker->m_tree()->m_length; ++i) entries << picker->m_tree()->m_name.value(i);
    EXPECT_EQ(entries, (QStringList{langText("outdesk1"), TextUtil::formatArgs(langText("outdesk3"), 0, 1)}));
    shot(QStringLiteral("offline-picker"));
    // The table's tile reads its amount whole.
    const auto* tile = dynamic_cast<const TextFit::Shown*>(picker->m_bt(1)->ladel());
    ASSERT_TRUE(tile);
    for (const TextFit::Fitted& f : tile->shownTexts()) EXPECT_FALSE(f.cut) << qPrintable(picker->m_bt(1)->ladel()->text());
    pick(picker, 2);
    ok(picker);
    EXPECT_EQ(NSServer::getNowDesk(), kept);
    NSServer::saveSelectDish();
    const QList<DeskPtr> saved =
        OfflineOrderFile::read(testutil::readFile(NSServer::outDeskPath()), OfflineOrderFile::Kind::OfflineTables);
    ASSERT_EQ(saved.size(), 1) << "no empty table survives a restart";
    EXPECT_EQ(saved[0]->m_DishList.size(), 1);
}

// ---- joining ----

TEST_F(TableOperations, JoiningAnotherTablesBill) {
    auto none = std::make_shared<NSDeskClass>();
    NSServer::setNowDesk(none);
    otherFunction(7);
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), langText("adddeskNo"));
    dismissAll();

    const DeskPtr a02 = serverTable(QStringLiteral("A02"), 3);
    a02->m_DishList << newLines(2);
    ASSERT_TRUE(send(a02));
    const DeskPtr a01 = serverTable(QStringLiteral("A01"), 2);
    // The join requests as they go out, through a relay.
    LoopbackRelay relay(server.port());
    NSServer::setPort(relay.port());
    NSServer::link().connection()->close(); // the open connection goes to the server itself
    std::mutex lock;
    QList<QByteArray> unions;
    relay.setOnRequest([&](const QByteArray& r) {
        std::lock_guard<std::mutex> g(lock);
        // The command name goes enciphered: the join is the request naming a table in param1.
        const QString p1 = element(r, "param1");
        if (p1.startsWith(u'A')) unions << r;
    });
    auto lastUnion = [&](const char* name) {
        std::lock_guard<std::mutex> g(lock);
        return unions.isEmpty() ? QStringLiteral("(none)") : element(unions.last(), name);
    };
    otherFunction(7);
    ASSERT_TRUE(listDialog());
    EXPECT_EQ(listDialog()->m_tag(), 760010);
    choose(listDialog(), QStringLiteral("A02"));
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), TextUtil::formatArgs(langText("dishl56"), QStringLiteral("A02")));
    lastAlert()->pressButton(1);
    settle();
    EXPECT_EQ(bill(QStringLiteral("A01")).section(u'|', 0, 0), QStringLiteral("5")) << "guests added";
    EXPECT_EQ(lineCount(a01->m_strConsumeID), QStringLiteral("2"));
    EXPECT_EQ(sql("SELECT status FROM bill WHERE id = ?", {a02->m_strConsumeID}), QStringLiteral("joined"));
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), langText("dishl57"));
    EXPECT_EQ(NSServer::getNowDesk()->m_DishList.size(), 2) << "A02's lines in the list";
    // An opened table: its bill, no guests.
    for (auto [name, want] : {std::pair{"param1", QStringLiteral("A02")}, {"param2", a01->m_strConsumeID},
                              {"waiterid", QStringLiteral("1001")}, {"deskid", a02->m_strConsumeID},
                              {"consumeid", QString("")}})
        EXPECT_EQ(lastUnion(name), want) << name;
    dismissAll();

    // Free tables ask for their guests; the text goes as typed, empty included.
    struct Case {
        const char* table;
        const char* typed;
        int added;
    };
    const Case cases[] = {{"A04", "3", 3}, {"A07", "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString before = bill(QStringLiteral("A01")).section(u'|', 0, 0);
        list()->addDeskXiaoF();
        choose(listDialog(), QString::fromLatin1(c.table));
        ASSERT_TRUE(lastAlert());
        EXPECT_EQ(lastAlert()->message(), TextUtil::formatArgs(langText("dishl56"), QString::fromLatin1(c.table)));
        lastAlert()->pressButton(1);
        settle();
        ASSERT_TRUE(list()->numViewController());
        EXPECT_EQ(list()->numViewController()->m_strNum(), QStringLiteral("1"));
        EXPECT_EQ(list()->numViewController()->m_tag(), 760010);
        keypad(QString::fromLatin1(c.typed));
        EXPECT_EQ(bill(QStringLiteral("A01")).section(u'|', 0, 0).toInt(), before.toInt() + c.added);
        EXPECT_EQ(sql("SELECT bill_id FROM desk WHERE id = ?", {QString::fromLatin1(c.table)}), a01->m_strConsumeID);
        // A free table: the guests as typed, no bill.
        EXPECT_EQ(lastUnion("param1"), QString::fromLatin1(c.table));
        EXPECT_EQ(lastUnion("deskid"), QString(""));
        EXPECT_EQ(lastUnion("consumeid"), QString::fromLatin1(c.typed));
        dismissAll();
    }

    // The map read before the table was opened elsewhere.
    list()->addDeskXiaoF();
    ASSERT_TRUE(listDialog());
    const auto map = listDialog()->m_tree();
    const int k = entryOf(map, QStringLiteral("A08"));
    ASSERT_GT(k, 0);
    map->m_state[k] = DeskState::kFree;
    auto a08 = std::make_shared<NSDeskClass>();
    a08->m_strDeskID = QStringLiteral("A08");
    a08->m_iClientNum = 2;
    ASSERT_TRUE(NSServer().OpenDesk(*a08));
    pick(listDialog(), k);
    ok(listDialog());
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), TextUtil::formatArgs(langText("dishl55"), DeskState::kOpen, DeskState::kFree));
}

// After a join the table seats both parties: chosen again, the list shows
// the guests the server counts, not those its saved order file was written
// with, and the opening panel confirmed as it opens keeps them.
TEST_F(TableOperations, AChosenTableShowsTheGuestsTheServerCountsNow) {
    const DeskPtr a02 = serverTable(QStringLiteral("A02"), 4);
    a02->m_DishList << newLines(1);
    ASSERT_TRUE(send(a02));
    serverTable(QStringLiteral("A01"), 2);
    NSServer::saveSelectDish(); // the table's file, written while two sat there
    otherFunction(7);
    choose(listDialog(), QStringLiteral("A02"));
    ASSERT_TRUE(lastAlert());
    lastAlert()->pressButton(1);
    settle();
    dismissAll();
    ASSERT_EQ(bill(QStringLiteral("A01")).section(u'|', 0, 0), QStringLiteral("6"));

    auto* guests = list()->findChild<QLabel*>(QStringLiteral("l_rens"));
    ASSERT_TRUE(guests);
    list()->chooseDesk();
    choose(root()->selectViewController(), QStringLiteral("A01"));
    EXPECT_EQ(NSServer::getNowDesk()->m_strDeskID, QStringLiteral("A01"));
    EXPECT_EQ(NSServer::getNowDesk()->m_iClientNum, 6);
    EXPECT_EQ(guests->text(), langText("rens") + QStringLiteral("6"));
    otherFunction(10);
    ASSERT_TRUE(box());
    EXPECT_EQ(field(box(), "tf_rens")->text(), QStringLiteral("6"));
    press(box(), 2);
    EXPECT_EQ(bill(QStringLiteral("A01")).section(u'|', 0, 0), QStringLiteral("6")) << "nobody left";
}

TEST_F(TableOperations, AJoinOfATableReadFreeThatAnotherTabletOpenedMeanwhileIsRefused) {
    const DeskPtr a01 = serverTable(QStringLiteral("A01"), 2);
    // The waiter reads A04 free and is asked for its guests...
    list()->addDeskXiaoF();
    choose(listDialog(), QStringLiteral("A04"));
    ASSERT_TRUE(lastAlert());
    lastAlert()->pressButton(1);
    settle();
    ASSERT_TRUE(list()->numViewController()) << "a free table brings its guests";
    // ... while another tablet seats a party there and orders.
    WireClient other(server.port(), QStringLiteral("the-other-tablet"));
    ASSERT_GE(other.login(QStringLiteral("1002"), QStringLiteral("1234")), 0);
    const Xml::Doc opened =
        XMLDocument(other.exchange(openDeskRequest(other.uid(), QStringLiteral("A04"), 3, QStringLiteral("1002"))));
    const QString theirs = Xml::childText(replyData(opened), "consumeid");
    ASSERT_FALSE(theirs.isEmpty());
    ASSERT_FALSE(WireClient::isError(other.exchange(addDishRequest(other.uid(), QStringLiteral("A04"), theirs,
                                                                   QStringLiteral("1002"), {OrderLine("1", "103")}))));
    keypad(QStringLiteral("2"));

    // The join names the table as read, free: the server refuses it and says
    // so; the other party keeps its table, bill and dish, and no guests move.
    ASSERT_TRUE(lastAlert());
    EXPECT_TRUE(lastAlert()->message().contains(QStringLiteral("本机看到的是空台"))) << qPrintable(lastAlert()->message());
    EXPECT_NE(lastAlert()->message(), langText("dishl57"));
    EXPECT_EQ(sql("SELECT bill_id FROM desk WHERE id = 'A04'"), theirs);
    EXPECT_EQ(sql("SELECT status FROM bill WHERE id = ?", {theirs}), QStringLiteral("open"));
    EXPECT_EQ(lineCount(theirs), QStringLiteral("1"));
    EXPECT_EQ(bill(QStringLiteral("A01")).section(u'|', 0, 0), QStringLiteral("2"));
    EXPECT_EQ(lineCount(a01->m_strConsumeID), QStringLiteral("0"));
}

// ---- the waiter call ----

TEST_F(TableOperations, TheWaiterCallWorksInGuestModeAndWithoutATable) {
    NSServer::setIsWaiterUser(false);
    serverTable(QStringLiteral("A01"), 2);
    list()->findChild<QPushButton*>(QStringLiteral("bt_call"))->click();
    settle();
    EXPECT_EQ(sql("SELECT count(*) FROM waiter_call WHERE desk_id = 'A01'"), QStringLiteral("1"));
    offlineTable();
    list()->call();
    EXPECT_EQ(sql("SELECT count(*) FROM waiter_call"), QStringLiteral("2"));
}

// ---- copy and paste ----

TEST_F(TableOperations, CopyAndPasteMakeNewLinesOfTheirOwn) {
    const DeskPtr a02 = serverTable(QStringLiteral("A02"), 2);
    a02->m_DishList << newLines(2);
    ASSERT_TRUE(send(a02));
    QList<DishPtr> fresh = newLines(3);
    fresh[2]->m_fQuantity = 0;
    a02->m_DishList << fresh;
    otherFunction(2);
    EXPECT_EQ(NSServer::getCaipCopys()->size(), 4) << "sent lines too, none of quantity 0";
    otherFunction(3);
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), langText("dishl1")) << "into the table they came from";
    dismissAll();

    // Between two offline tables: both ids are empty.
    const DeskPtr source = offlineTable();
    source->m_DishList << newLines(2);
    source->m_DishList[0]->m_strWaiterID = QStringLiteral("1003");
    source->m_DishList[0]->m_strTime = QStringLiteral("12:00:00");
    source->m_DishList[0]->m_bisChoose = true;
    source->m_DishList[1]->m_bisChoose = true;
    list()->reloadData();
    otherFunction(2);
    offlineTable();
    otherFunction(3);
    EXPECT_EQ(lastAlert()->message(), langText("dishl1"));
    dismissAll();

    const DeskPtr a01 = serverTable(QStringLiteral("A01"), 2);
    otherFunction(3);
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), TextUtil::formatArgs(langText("dishl2"), QStringLiteral("A01"), 2));
    shotBoth(QStringLiteral("paste-confirm"), [&] { otherFunction(3); });
    list()->pasteDeskDishs(true);
    lastAlert()->pressButton(1);
    settle();
    ASSERT_EQ(a01->m_DishList.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(a01->m_DishList[i], source->m_DishList[i]) << "a line of its own";
        EXPECT_EQ(a01->m_DishList[i]->m_iState, NSDishClass::kStateNew);
        EXPECT_FALSE(a01->m_DishList[i]->m_bisChoose);
        EXPECT_EQ(a01->m_DishList[i]->m_struid, QStringLiteral("-1"));
    }
    EXPECT_EQ(a01->m_DishList[0]->m_strWaiterID, QStringLiteral("1003")) << "a new line keeps its waiter and time";
    EXPECT_EQ(a01->m_DishList[0]->m_strTime, QStringLiteral("12:00:00"));
    EXPECT_TRUE(NSServer::getCaipCopys()->isEmpty());

    // Sending the pasted lines leaves the source's untouched; sending the
    // offline table onto A02 later stores its lines as well.
    ASSERT_TRUE(send(a01));
    EXPECT_EQ(lineCount(a01->m_strConsumeID), QStringLiteral("2"));
    for (const DishPtr& l : source->m_DishList) {
        EXPECT_EQ(l->m_iState, NSDishClass::kStateNew);
        EXPECT_EQ(l->m_struid, QStringLiteral("-1"));
    }
    const QString a02Before = lineCount(a02->m_strConsumeID);
    a02->m_DishList = source->m_DishList;
    ASSERT_TRUE(send(a02));
    EXPECT_EQ(lineCount(a02->m_strConsumeID).toInt(), a02Before.toInt() + 2) << "both bills hold the lines";

    // An empty copy list still asks, with 0, and saves the table unchanged.
    NSServer::setCopyDeskId(QStringLiteral("A09"));
    NSServer::getCaipCopys()->clear();
    NSServer::setNowDesk(a01);
    list()->pasteDeskDishs(true);
    EXPECT_EQ(lastAlert()->message(), TextUtil::formatArgs(langText("dishl2"), QStringLiteral("A01"), 0));
    lastAlert()->pressButton(1);
    settle();
    EXPECT_EQ(a01->m_DishList.size(), 2);
}

// A copy takes a ticked set with its dishes; a set's dish ticked alone is
// not pasted, and the waiter hears why and what to do.
TEST_F(TableOperations, APasteTakesWholeSetsAndNamesADishCopiedWithoutItsSet) {
    const DeskPtr a02 = serverTable(QStringLiteral("A02"), 2);
    QList<DishPtr> deleted;
    TableOrder(*a02, deleted)
        .add(testdata::line("804", 1), NSServer::getCaipDB().get(), {testdata::line("103", 1), testdata::line("302", 1)});
    a02->m_DishList << testdata::line("101", 1);
    ASSERT_TRUE(send(a02));
    ASSERT_EQ(a02->m_DishList.size(), 4);
    // The waiter goes to the other table as the table list takes him there.
    const auto paste = [&](int ticked) {
        NSServer::setNowDesk(a02);
        a02->clearAllChoose();
        a02->m_DishList[ticked]->m_bisChoose = true;
        list()->reloadData();
        otherFunction(2);
        const DeskPtr a01 = serverTable(QStringLiteral("A01"), 2);
        otherFunction(3);
        lastAlert()->pressButton(1);
        settle();
        return a01;
    };
    DeskPtr a01 = paste(0);
    QStringList pasted;
    for (const DishPtr& l : a01->m_DishList)
        pasted << l->m_strCaipID() + u'@' + l->m_strPrice +
                      (l->isGroupMember() ? QStringLiteral("^0") : QString());
    EXPECT_EQ(pasted, QStringList({"804@58", "103@0^0", "302@0^0"})) << "the set with its dishes";
    EXPECT_TRUE(AlertView::openAlerts().isEmpty());

    a01 = paste(1);
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), TextUtil::formatArgs(langText("paste1"), QStringLiteral("宫保鸡丁")));
    shot(QStringLiteral("paste-alone"));
    dismissAll();
    EXPECT_EQ(a01->m_DishList.size(), 3) << "nothing more";
    ASSERT_TRUE(send(a01));
    EXPECT_EQ(sql("SELECT group_concat(dish_id || '@' || price, ' ') FROM line WHERE bill_id = ?",
                  {a01->m_strConsumeID}),
              QStringLiteral("804@58 103@0 302@0"));
}

// A set of four dishes is four dishes wherever they are counted: in the
// list's count, the send's question (all, or the ticked set with its
// dishes), 复制菜品's notice and 粘贴菜品's question. A copy always says what
// it took, in either language and orientation.
TEST_F(TableOperations, ASetOfFourDishesCountsFourEverywhereAndACopySaysWhatItTook) {
    const DeskPtr a04 = serverTable(QStringLiteral("A04"), 2);
    list()->reloadData();
    otherFunction(2);
    ASSERT_TRUE(root()->toast().messageViewController()) << "an empty copy says so";
    EXPECT_EQ(root()->toast().messageViewController()->message(), langText("copied2"));
    root()->toast().clearShow();

    QList<DishPtr> deleted;
    TableOrder(*a04, deleted)
        .add(testdata::line("804", 1), NSServer::getCaipDB().get(), {testdata::line("103", 1), testdata::line("302", 1), testdata::line("601", 1),
                                        testdata::line("101", 1)});
    ASSERT_EQ(a04->m_DishList.size(), 5);
    list()->reloadData();
    a04->GetAllDishPrice();
    EXPECT_EQ(a04->m_iCaipCount, 4);
    EXPECT_EQ(list()->lb_quality->text(), QStringLiteral("4")) << "the list's count";

    list()->sendAllDish();
    ASSERT_TRUE(alertTagged(OrderListTags::kAlertSendConfirm));
    EXPECT_EQ(alertTagged(OrderListTags::kAlertSendConfirm)->message(), TextUtil::formatArgs(langText("dishl25"), 4));
    dismissAll();
    a04->m_DishList[0]->m_bisChoose = true;
    list()->sendAllDish();
    ASSERT_TRUE(alertTagged(OrderListTags::kAlertSendConfirm));
    EXPECT_EQ(alertTagged(OrderListTags::kAlertSendConfirm)->message(), TextUtil::formatArgs(langText("dishl24"), 4))
        << "the ticked set goes with its dishes";
    dismissAll();

    for (const QString& language : testlang::all()) {
        SCOPED_TRACE(qPrintable(language));
        testlang::use(language);
        for (bool landscape : {true, false}) {
            stand(landscape);
            otherFunction(2);
            UIMessageShowViewController* toast = root()->toast().messageViewController();
            ASSERT_TRUE(toast) << "复制菜品 says what it took";
            EXPECT_EQ(toast->message(), TextUtil::formatArgs(langText("copied1"), 4));
            langcheck::expectTidy(toast, QStringLiteral("the copy's notice"));
            shot(QStringLiteral("copy-notice-") + testlang::name(language));
            root()->toast().clearShow();
            settle();
        }
    }
    testlang::use(QStringLiteral("CHINESE.TXT"));
    stand(true);
    EXPECT_EQ(NSServer::getCaipCopys()->size(), 5);
    serverTable(QStringLiteral("A05"), 2);
    otherFunction(3);
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), TextUtil::formatArgs(langText("dishl2"), QStringLiteral("A05"), 4));
    lastAlert()->pressButton(1);
    settle();
    EXPECT_EQ(NSServer::getNowDesk()->m_DishList.size(), 5);
}

// A set whose dishes were all returned orders nothing the kitchen makes:
// pasted, it stays out and the waiter is told, and the rest of the copy goes
// to the server, which takes it.
TEST_F(TableOperations, APasteLeavesOutASetWhoseDishesWereAllReturned) {
    const DeskPtr a02 = serverTable(QStringLiteral("A02"), 2);
    QList<DishPtr> deleted;
    TableOrder(*a02, deleted)
        .add(testdata::line("804", 1), NSServer::getCaipDB().get(), {testdata::line("103", 1), testdata::line("302", 1)});
    a02->m_DishList << testdata::line("101", 1);
    ASSERT_TRUE(send(a02));
    ASSERT_EQ(a02->m_DishList.size(), 4);
    // Both dishes of the set returned whole.
    const TableOrder order(*a02, deleted);
    QList<DishPtr> returns;
    for (int i : {1, 2}) returns << order.returnOf(a02->m_DishList[i], 1, QStringLiteral("R01")).line;
    a02->m_DishList << returns;
    ASSERT_TRUE(OrderSender::sendReturns(a02, *NSServer::getNowUser()));
    ASSERT_EQ(OrderSender::updateMenu(a02), OrderSender::Reread::Done);
    list()->reloadData();

    otherFunction(2);
    const DeskPtr a01 = serverTable(QStringLiteral("A01"), 2);
    otherFunction(3);
    lastAlert()->pressButton(1);
    settle();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), TextUtil::formatArgs(langText("paste3"), QStringLiteral("家常套餐")));
    dismissAll();
    QStringList pasted;
    for (const DishPtr& l : a01->m_DishList) pasted << l->m_strCaipID();
    EXPECT_EQ(pasted, QStringList{"101"});
    ASSERT_TRUE(send(a01)) << "the server takes the rest";
    EXPECT_EQ(sql("SELECT group_concat(dish_id, ' ') FROM line WHERE bill_id = ?", {a01->m_strConsumeID}),
              QStringLiteral("101"));
}

// ---- waiter mode ----

TEST_F(TableOperations, WaiterModeLeavesFreelyAndEntersWithALogin) {
    serverTable(QStringLiteral("A01"), 2);
    auto* mode = list()->findChild<QPushButton*>(QStringLiteral("bt_fwykr"));
    auto* user = list()->findChild<QLabel*>(QStringLiteral("lb_user"));
    mode->click();
    settle();
    EXPECT_FALSE(NSServer::isWaiterUser());
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), langText("dishl20"));
    EXPECT_EQ(mode->property("imageName").toString(), QStringLiteral("1-36.png"));
    EXPECT_EQ(user->text(), QString(""));
    for (const char* name : {"bt_otherFun", "bt_trun", "bt_giving"}) {
        auto* b = list()->findChild<QPushButton*>(QString::fromLatin1(name));
        EXPECT_EQ(ViewProps::alpha(b), 0.0) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    EXPECT_EQ(AlertView::openAlerts().size(), 1) << "the hidden buttons took no touch";
    EXPECT_FALSE(root()->selectViewController());
    NSServer::setIsWaiterUser(false);
    list()->showfwykr();
    for (int round = 0; round < 2; ++round) {
        mode->click();
        settle();
        ASSERT_TRUE(root()->loginViewController()) << "a login every time";
        EXPECT_EQ(root()->loginViewController()->loginType(), 765008);
        loginAs(QStringLiteral("张敏"), QStringLiteral("1234"));
        ASSERT_TRUE(waitFor([&] { return NSServer::isWaiterUser(); }));
        settle();
        EXPECT_EQ(lastAlert()->message(), langText("dishl21"));
        EXPECT_EQ(mode->property("imageName").toString(), QStringLiteral("1-35.png"));
        EXPECT_EQ(user->text(), NSServer::getNowUser()->m_strUserName);
        EXPECT_FALSE(user->text().isEmpty());
        dismissAll();
        mode->click();
        settle();
        dismissAll();
    }
}

// ---- printing with a discount ----

TEST_F(TableOperations, PrintingTheBillWithADiscount) {
    const DeskPtr desk = serverTable(QStringLiteral("A01"), 2);
    auto jobs = [&](const char* kind) {
        return sql("SELECT count(*) FROM print_job WHERE bill_id = ? AND kind = ?",
                   {desk->m_strConsumeID, QString::fromLatin1(kind)})
            .toInt();
    };
    // Guest mode: the login first; a failed one prints nothing.
    NSServer::setIsWaiterUser(false);
    otherFunction(6);
    ASSERT_TRUE(root()->loginViewController());
    EXPECT_EQ(root()->loginViewController()->loginType(), 765005);
    root()->loginBack();
    settle();
    QTest::qWait(1200);
    EXPECT_EQ(jobs("statement") + jobs("guest"), 0);
    EXPECT_FALSE(box());

    // Nothing on the bill: no panel, the statement 1.0 s later.
    NSServer::setIsWaiterUser(true);
    list()->print();
    EXPECT_FALSE(box());
    EXPECT_EQ(jobs("statement"), 0) << "not at once";
    ASSERT_TRUE(waitFor([&] { return jobs("statement") == 1; }, 60000));

    desk->m_DishList << newLines(2);
    ASSERT_TRUE(send(desk));
    list()->print();
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->s_title(), QStringLiteral("打印账单，选择折扣模板:"));
    EXPECT_EQ(box()->cbTitle(), langText("cancel"));
    ASSERT_TRUE(list()->tvZhek());
    EXPECT_TRUE(list()->tvZhek()->text().contains(QStringLiteral("消费合计"))) << qPrintable(list()->tvZhek()->text());
    EXPECT_EQ(list()->tfZhek()->text(), QStringLiteral("0"));

    press(box(), 1);
    ASSERT_TRUE(listDialog());
    EXPECT_EQ(listDialog()->m_tag(), 980007);
    const auto templates = listDialog()->m_tree();
    EXPECT_EQ(templates->m_name[templates->m_length - 1], QStringLiteral("取消折扣"));
    choose(listDialog(), QStringLiteral("D90"));
    ASSERT_TRUE(box());
    EXPECT_EQ(box()->s_title(), langText("dishl41") + QStringLiteral(" 九折")) << "the template chosen";
    EXPECT_EQ(box()->cbTitle(), langText("cancel")) << "the same word as before the choice";
    EXPECT_TRUE(list()->tvZhek()->text().contains(QStringLiteral("九折"))) << qPrintable(list()->tvZhek()->text());
    EXPECT_EQ(sql("SELECT discount_id FROM bill WHERE id = ?", {desk->m_strConsumeID}), QStringLiteral("D90"));

    // Amounts: the integer part, and none for 0.
    struct Amount {
        const char* typed;
        const char* stored;
    };
    for (const Amount& a : {Amount{"12.5", "12.0"}, Amount{"0", "0.0"}}) {
        TextField* f = list()->tfZhek();
        f->becomeFirstResponder();
        f->setText(QString::fromLatin1(a.typed));
        QTest::keyClick(f, Qt::Key_Return);
        settle();
        EXPECT_EQ(sql("SELECT discount_amount FROM bill WHERE id = ?", {desk->m_strConsumeID}),
                  QString::fromLatin1(a.stored))
            << a.typed;
    }
    // An amount no restaurant means is refused with the reason; the bill keeps its own.
    list()->tfZhek()->becomeFirstResponder();
    list()->tfZhek()->setText(QStringLiteral("99999999999999"));
    QTest::keyClick(list()->tfZhek(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(),
              UINumViewController::refusalText(NumberLimits::Verdict::TooManyDigits, NumberLimits::Kind::Money));
    lastAlert()->pressButton(0);
    settle();
    EXPECT_EQ(sql("SELECT discount_amount FROM bill WHERE id = ?", {desk->m_strConsumeID}), QStringLiteral("0.0"));
    EXPECT_EQ(list()->tfZhek()->text(), QStringLiteral("0"));
    // A typed amount applies before the guest bill prints, 1.0 s later.
    list()->tfZhek()->becomeFirstResponder();
    list()->tfZhek()->setText(QStringLiteral("5"));
    press(box(), 3);
    EXPECT_EQ(sql("SELECT discount_amount FROM bill WHERE id = ?", {desk->m_strConsumeID}), QStringLiteral("5.0"));
    EXPECT_EQ(jobs("guest"), 0);
    ASSERT_TRUE(waitFor([&] { return jobs("guest") == 1; }, 60000));

    // Typed without the return key, the amount counts in what the preview
    // leaves to pay, and the guest bill prints that.
    list()->print();
    ASSERT_TRUE(box() && list()->tfZhek());
    TextField* typed = list()->tfZhek();
    typed->becomeFirstResponder();
    QTest::keyClick(typed, Qt::Key_Backspace);
    QTest::keyClicks(typed, QStringLiteral("7"));
    ASSERT_TRUE(waitFor([&] { return list()->tvZhek()->text().contains(QStringLiteral("优惠金额: -7 元")); }))
        << qPrintable(list()->tvZhek()->text());
    const QString due =
        QRegularExpression(QStringLiteral("应付金额: (\\S+) 元")).match(list()->tvZhek()->text()).captured(1);
    ASSERT_FALSE(due.isEmpty());
    press(box(), 3);
    ASSERT_TRUE(waitFor([&] { return jobs("guest") == 2; }, 60000));
    EXPECT_TRUE(sql("SELECT text FROM print_job WHERE kind = 'guest' ORDER BY id DESC LIMIT 1")
                    .contains(QStringLiteral("应付: ") + due))
        << qPrintable(due);

    // Cancel prints nothing and puts back what the bill held when the panel
    // opened (the 九折 and the 7 of the last guest bill), though a template
    // and an amount were sent meanwhile.
    list()->print();
    press(box(), 1);
    choose(listDialog(), QStringLiteral("D80"));
    list()->tfZhek()->becomeFirstResponder();
    list()->tfZhek()->setText(QStringLiteral("10"));
    QTest::keyClick(list()->tfZhek(), Qt::Key_Return);
    settle();
    EXPECT_EQ(sql("SELECT discount_id || '|' || discount_amount FROM bill WHERE id = ?", {desk->m_strConsumeID}),
              QStringLiteral("D80|10.0"));
    press(box(), 0);
    EXPECT_EQ(sql("SELECT discount_id || '|' || discount_amount FROM bill WHERE id = ?", {desk->m_strConsumeID}),
              QStringLiteral("D90|7.0"));
    QTest::qWait(1200);
    EXPECT_EQ(jobs("statement"), 1);
    EXPECT_EQ(jobs("guest"), 2);

    // "取消折扣" sends the template "": the bill has none.
    list()->print();
    press(box(), 1);
    choose(listDialog(), QStringLiteral("D90"));
    EXPECT_EQ(sql("SELECT discount_id FROM bill WHERE id = ?", {desk->m_strConsumeID}),
              QStringLiteral("D90"));
    press(box(), 1);
    pick(listDialog(), listDialog()->m_tree()->m_length - 1);
    ok(listDialog());
    EXPECT_EQ(sql("SELECT ifnull(discount_id, 'none') FROM bill WHERE id = ?", {desk->m_strConsumeID}),
              QStringLiteral("none"));
}

// A bill holding 活石斑鱼 sent without its price prints without it (its
// total leaves the fish out): the statement and the guest bill ask first, in
// the send's words, in either language and orientation; 取消 leads back to
// the panel and prints nothing, 确定 prints. A bill without such a dish
// prints at once.
TEST_F(TableOperations, APaperThatWouldLeaveOutAnUnpricedDishAsksFirst) {
    const DeskPtr desk = serverTable(QStringLiteral("A03"), 2);
    auto jobs = [&](const char* kind) {
        return sql("SELECT count(*) FROM print_job WHERE bill_id = ? AND kind = ?",
                   {desk->m_strConsumeID, QString::fromLatin1(kind)})
            .toInt();
    };
    desk->m_DishList << newLines(1);
    ASSERT_TRUE(send(desk));
    list()->reloadData();
    EXPECT_FALSE(desk->billLeavesOutUnpriced());
    list()->print();
    press(box(), 2);
    EXPECT_FALSE(lastAlert()) << "nothing to ask";
    ASSERT_TRUE(waitFor([&] { return jobs("statement") == 1; }, 60000));
    // The print's toast goes before the screenshots.
    ASSERT_TRUE(waitFor([&] { return root()->toast().messageViewController() != nullptr; }));
    root()->toast().clearShow();
    ASSERT_TRUE(waitFor([&] { return !root()->toast().messageViewController(); }));

    auto fish = std::make_shared<NSDishClass>();
    fish->CopyCaip(NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("201")), *NSServer::getMenuLookup());
    fish->m_fQuantity = 1;
    fish->m_struid = QStringLiteral("-1");
    fish->AddKouwID(QStringLiteral("Z01")); // 清蒸: the fish is cooked some way
    ASSERT_TRUE(fish->awaitsPrice());
    desk->m_DishList << fish;
    // The send asks in its own words.
    list()->reloadData();
    list()->sendAllDish();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), QString::fromUtf8("有时价菜未填写价格您确定要下单吗?"));
    dismissAll();
    ASSERT_TRUE(send(desk));
    list()->reloadData();
    ASSERT_TRUE(desk->billLeavesOutUnpriced()) << "the fish is on the bill, unpriced";

    const QString question = QString::fromUtf8("有时价菜未填写价格您确定要打印吗?");
    for (const QString& language : testlang::all()) {
        SCOPED_TRACE(qPrintable(language));
        testlang::use(language);
        for (bool landscape : {true, false}) {
            stand(landscape);
            list()->print();
            ASSERT_TRUE(box());
            press(box(), 3);
            EXPECT_FALSE(box()) << "the panel gave way to the question";
            AlertView* ask = lastAlert();
            ASSERT_TRUE(ask);
            EXPECT_EQ(ask->title(), langText("tishi"));
            EXPECT_EQ(ask->message(), question);
            EXPECT_EQ(ask->buttonTitleAtIndex(0), langText("cancel"));
            EXPECT_EQ(ask->buttonTitleAtIndex(1), langText("onok"));
            langcheck::expectTidy(ask, QStringLiteral("the unpriced dish's question"));
            shot(QStringLiteral("print-unpriced-") + testlang::name(language));
            ask->pressButton(0);
            settle();
            ASSERT_TRUE(box()) << "取消 leads back to the panel";
            press(box(), 0);
        }
    }
    testlang::use(QStringLiteral("CHINESE.TXT"));
    stand(true);
    // 确定 prints the statement; no guest bill was asked for past the question.
    list()->print();
    press(box(), 2);
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), question);
    lastAlert()->pressButton(1);
    settle();
    ASSERT_TRUE(waitFor([&] { return jobs("statement") == 2; }, 60000));
    EXPECT_EQ(jobs("guest"), 0);
    EXPECT_TRUE(sql("SELECT text FROM print_job WHERE bill_id = ? AND kind = 'statement' ORDER BY id DESC LIMIT 1",
                    {desk->m_strConsumeID})
                    .contains(QStringLiteral("时价")));
}

// A discount printed stays on the bill: opening the panel again shows it and
// changes nothing, and 取消 puts back what the bill held when the panel
// opened, whatever was sent meanwhile (a template, an amount, from the
// panel or from its template list).
TEST_F(TableOperations, OpeningThePrintPanelAgainKeepsThePrintedDiscount) {
    const QString bill = sentTable()->m_strConsumeID;
    auto discount = [&] { return discountOf(bill); };
    auto guestBills = [&] { return sql("SELECT count(*) FROM print_job WHERE kind = 'guest'").toInt(); };

    list()->print();
    press(box(), 1);
    choose(listDialog(), QStringLiteral("D90"));
    typeAmount("10");
    // The start's look for a panel a stop left comes late: this run's open
    // panel is no such panel.
    EXPECT_TRUE(BillDiscount::finishLeftByStop());
    EXPECT_EQ(discount(), QStringLiteral("D90|10.0"));
    press(box(), 3);
    ASSERT_TRUE(waitFor([&] { return guestBills() == 1; }, 60000));
    ASSERT_EQ(discount(), QStringLiteral("D90|10.0"));
    const QString printed = QRegularExpression(QStringLiteral("应付: (\\S+)"))
                                .match(sql("SELECT text FROM print_job WHERE kind = 'guest'"))
                                .captured(1);
    ASSERT_FALSE(printed.isEmpty());

    // Opened again: the bill's discount, in the title, the field and the
    // preview; the field is the amount off, as its label and the preview say.
    list()->print();
    ASSERT_TRUE(box() && list()->tfZhek());
    EXPECT_EQ(discount(), QStringLiteral("D90|10.0")) << "opening changes nothing";
    EXPECT_EQ(box()->s_title(), langText("dishl41") + QStringLiteral(" 九折")) << "no longer asks for a template";
    EXPECT_EQ(box()->cbTitle(), langText("cancel"));
    QStringList captions;
    for (const QLabel* l : box()->findChildren<QLabel*>()) captions << l->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("优惠金额:"))) << qPrintable(captions.join(u'|'));
    EXPECT_TRUE(list()->tvZhek()->text().contains(QStringLiteral("优惠金额: -10 元")))
        << qPrintable(list()->tvZhek()->text());
    EXPECT_EQ(list()->tfZhek()->text(), QStringLiteral("10"));
    EXPECT_EQ(list()->rebateId(), std::optional<QString>(QStringLiteral("D90")));
    const QString preview = list()->tvZhek()->text();
    EXPECT_TRUE(preview.contains(QStringLiteral("九折"))) << qPrintable(preview);
    EXPECT_TRUE(preview.contains(QStringLiteral("应付金额: %1 元").arg(printed))) << qPrintable(preview);
    press(box(), 0);
    EXPECT_EQ(discount(), QStringLiteral("D90|10.0")) << "nor does 取消";

    struct Case {
        const char* what;
        std::function<void()> change; // on the open panel
        const char* sent;             // what the bill holds before 取消
        std::function<void()> cancel;
    };
    const Case cases[] = {
        {"an amount typed", [&] { typeAmount("30"); }, "D90|30.0", [&] { press(box(), 0); }},
        {"another template and amount",
         [&] {
             press(box(), 1);
             choose(listDialog(), QStringLiteral("D80"));
             typeAmount("5");
         },
         "D80|5.0", [&] { press(box(), 0); }},
        {"no template", [&] {
             press(box(), 1);
             pick(listDialog(), listDialog()->m_tree()->m_length - 1);
             ok(listDialog());
         },
         "none|10.0", [&] { press(box(), 0); }},
        {"an amount, then the template list cancelled",
         [&] {
             typeAmount("20");
             press(box(), 1);
         },
         "D90|20.0", [&] { tap(listDialog(), listDialog()->m_btUp()->location()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list()->print();
        ASSERT_TRUE(box());
        c.change();
        EXPECT_EQ(discount(), QString::fromLatin1(c.sent));
        c.cancel();
        EXPECT_EQ(discount(), QStringLiteral("D90|10.0"));
        dismissAll();
    }

    // The statement printed now charges what the guest bill did.
    list()->print();
    press(box(), 2);
    ASSERT_TRUE(waitFor([&] { return sql("SELECT count(*) FROM print_job WHERE kind = 'statement'") == "1"; }, 60000));
    EXPECT_TRUE(sql("SELECT text FROM print_job WHERE kind = 'statement'").contains(QStringLiteral("应付: ") + printed));
}

// Two tablets at one bill: the other prints with a discount while this one
// has the panel open, or before this one opens it; this tablet only looks
// and cancels. The bill keeps the other's discount, and the day's sales
// report takes what the other's paper asked.
TEST_F(TableOperations, APanelThatOnlyLookedLeavesAnotherTabletsDiscount) {
    const QString bill = sentTable()->m_strConsumeID;
    auto discount = [&] { return discountOf(bill); };
    WireClient other(server.port(), QStringLiteral("second-tablet"));
    ASSERT_EQ(other.login(QStringLiteral("1002"), QStringLiteral("1234")), 0);
    // The other tablet's panel: a template and an amount, then the statement.
    auto otherPrints = [&](const char* templateId, const char* amount) {
        WireRequest preview = WireRequest::custom(QStringLiteral("rebatexiaof"), QString::fromLatin1(templateId),
                                                  QString::fromLatin1(amount), other.uid());
        preview.setCustom(QStringLiteral("1002"), QStringLiteral("A01"), bill);
        const QByteArray answer = other.exchange(preview);
        ASSERT_FALSE(answer.isEmpty() || WireClient::isError(answer)) << qPrintable(WireClient::describe(answer));
        WireRequest print = WireRequest::custom(QStringLiteral("print"), QString(), QString(), other.uid());
        print.setCustom(QStringLiteral("1002"), QStringLiteral("A01"), bill);
        ASSERT_FALSE(WireClient::isError(other.exchange(print)));
    };
    auto lastStatementDue = [&] {
        return QRegularExpression(QStringLiteral("应付: (\\S+)"))
            .match(sql("SELECT text FROM print_job WHERE kind = 'statement' ORDER BY id DESC LIMIT 1"))
            .captured(1);
    };

    otherPrints("D90", "");
    ASSERT_EQ(discount(), QStringLiteral("D90|0.0"));
    list()->print();
    ASSERT_TRUE(box());
    EXPECT_TRUE(list()->tvZhek()->text().contains(QStringLiteral("九折"))) << qPrintable(list()->tvZhek()->text());
    press(box(), 0);
    EXPECT_EQ(discount(), QStringLiteral("D90|0.0"));

    // The other prints while this panel is open.
    list()->print();
    ASSERT_TRUE(box());
    otherPrints("D88", "12");
    press(box(), 0);
    EXPECT_EQ(discount(), QStringLiteral("D88|12.0"));

    const QString printed = lastStatementDue();
    ASSERT_FALSE(printed.isEmpty());
    QByteArray page;
    NSTcpPacket report(NSServer::link(), NSTcpPacket::kWebSearch);
    report.sendPacketForWebSearch(QStringLiteral("sales"), QString(""), QString(""), page);
    const QRegularExpressionMatch total =
        QRegularExpression(QStringLiteral("<td>合计</td>(?:<td>[^<]*</td>){4}<td>([^<]*)</td>"))
            .match(QString::fromUtf8(page));
    ASSERT_TRUE(total.hasMatch()) << page.constData();
    EXPECT_EQ(total.captured(1), printed) << "营业汇总 takes what was printed";
}

// Two tablets at one bill, each with its print panel: this panel's 取消
// undoes only its own change, and only while the bill still holds it. A
// change made over another tablet's print, or an undo after another tablet
// printed, is refused; the waiter reads what the bill holds now, and the
// bill keeps the discount the other's paper asked.
TEST_F(TableOperations, APanelsCancelUndoesOnlyItsOwnChange) {
    const QString bill = sentTable()->m_strConsumeID;
    auto discount = [&] { return discountOf(bill); };
    WireClient other(server.port(), QStringLiteral("other-panel"));
    ASSERT_EQ(other.login(QStringLiteral("1002"), QStringLiteral("1234")), 0);
    auto otherPrints = [&](const char* templateId, const char* amount) {
        WireRequest preview = WireRequest::custom(QStringLiteral("rebatexiaof"), QString::fromLatin1(templateId),
                                                  QString::fromLatin1(amount), other.uid());
        preview.setCustom(QStringLiteral("1002"), QStringLiteral("A01"), bill);
        const QByteArray answer = other.exchange(preview);
        ASSERT_FALSE(answer.isEmpty() || WireClient::isError(answer)) << qPrintable(WireClient::describe(answer));
        WireRequest print = WireRequest::custom(QStringLiteral("print"), QString(), QString(), other.uid());
        print.setCustom(QStringLiteral("1002"), QStringLiteral("A01"), bill);
        ASSERT_FALSE(WireClient::isError(other.exchange(print)));
    };
    auto told = [](const char* part) {
        for (AlertView* a : AlertView::openAlerts())
            if (a->message().contains(QString::fromUtf8(part))) return true;
        return false;
    };

    // This panel opens on a bill without a discount; the other prints 九折;
    // this panel's 八八折 is refused, it shows the bill's 九折, and 取消
    // leaves it.
    list()->print();
    ASSERT_TRUE(box());
    otherPrints("D90", "");
    press(box(), 1);
    choose(listDialog(), QStringLiteral("D88"));
    EXPECT_TRUE(told("九折")) << "the waiter reads what the bill holds now";
    EXPECT_EQ(discount(), QStringLiteral("D90|0.0"));
    EXPECT_TRUE(list()->tvZhek() && list()->tvZhek()->text().contains(QStringLiteral("九折")))
        << qPrintable(list()->tvZhek() ? list()->tvZhek()->text() : QString());
    for (AlertView* a : AlertView::openAlerts()) a->dismiss();
    settle();
    press(box(), 0);
    EXPECT_EQ(discount(), QStringLiteral("D90|0.0")) << "the other's print stands";
    dismissAll();

    // This panel types an amount; the other prints 八八折 less 12; 取消 is
    // refused and says so.
    list()->print();
    ASSERT_TRUE(box());
    typeAmount("30");
    ASSERT_EQ(discount(), QStringLiteral("D90|30.0"));
    otherPrints("D88", "12");
    press(box(), 0);
    EXPECT_TRUE(told("八八折")) << "the undo is refused, saying why";
    EXPECT_EQ(discount(), QStringLiteral("D88|12.0"));
    dismissAll();

    // Its own change, the bill untouched since: 取消 puts back what it found.
    list()->print();
    ASSERT_TRUE(box());
    typeAmount("40");
    ASSERT_EQ(discount(), QStringLiteral("D88|40.0"));
    press(box(), 0);
    EXPECT_EQ(discount(), QStringLiteral("D88|12.0"));
    EXPECT_FALSE(told("其他点菜机"));
    dismissAll();
}

// A panel's change whose answer was lost (the server changed the bill) is
// still its own: the waiter's next change goes on from it, and 取消 puts back
// what the bill held when the panel opened. Nobody is told another tablet
// changed the discount.
TEST_F(TableOperations, APanelsChangeWhoseAnswerWasLostStaysItsOwn) {
    const QString bill = sentTable()->m_strConsumeID;
    auto discount = [&] { return discountOf(bill); };
    auto told = [](const char* part) {
        for (AlertView* a : AlertView::openAlerts())
            if (a->message().contains(QString::fromUtf8(part))) return true;
        return false;
    };
    LoopbackRelay relay(server.port());
    NSServer::setPort(relay.port());
    NSServer::link().connection()->close(); // the open connection goes to the server itself
    std::mutex lock;
    std::function<bool(const QByteArray&)> loses; // the change whose replies are dropped
    int times = 0;
    relay.setOnRequest([&](const QByteArray& r) {
        std::lock_guard<std::mutex> g(lock);
        const bool lose = loses && loses(r);
        if (lose) {
            if (--times == 0) loses = nullptr;
            EXPECT_NE(element(r, "request"), QStringLiteral("(missing)")) << "a change carries its identity";
        }
        relay.setMode(lose ? LoopbackRelay::Mode::DropReply : LoopbackRelay::Mode::Pass);
    });
    auto lose = [&](const char* param, const char* value, int n = 1) {
        std::lock_guard<std::mutex> g(lock);
        times = n;
        loses = [param, value](const QByteArray& r) {
            return element(r, param) == QString::fromLatin1(value) && element(r, "expectamount") != "(missing)";
        };
    };

    struct Case {
        const char* what;
        std::function<void()> change; // its answer lost
        const char* held;             // what the bill holds after it
        std::function<void()> next;   // the waiter's next change
        const char* after;            // what the bill holds after that
    };
    const Case cases[] = {
        {"a template, then an amount",
         [&] {
             lose("param1", "D90");
             press(box(), 1);
             choose(listDialog(), QStringLiteral("D90"));
         },
         "D90|0.0", [&] { typeAmount("11"); }, "D90|11.0"},
        {"an amount, then another",
         [&] {
             lose("param2", "30");
             typeAmount("30");
         },
         "none|30.0", [&] { typeAmount("40"); }, "none|40.0"},
        {"an amount, then nothing", [&] {
             lose("param2", "25");
             typeAmount("25");
         },
         "none|25.0", [] {}, "none|25.0"},
        // Asked again at once and lost again: the next change asks first.
        {"an amount lost twice, then another",
         [&] {
             lose("param2", "35", 2);
             typeAmount("35");
         },
         "none|35.0", [&] { typeAmount("45"); }, "none|45.0"},
        {"an amount lost twice, then nothing",
         [&] {
             lose("param2", "15", 2);
             typeAmount("15");
         },
         "none|15.0", [] {}, "none|15.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list()->print();
        ASSERT_TRUE(box());
        c.change();
        {
            std::lock_guard<std::mutex> g(lock);
            ASSERT_FALSE(loses) << "the change went out";
        }
        EXPECT_EQ(discount(), QString::fromLatin1(c.held));
        c.next();
        EXPECT_EQ(discount(), QString::fromLatin1(c.after));
        EXPECT_FALSE(told("其他点菜机"));
        press(box(), 0);
        EXPECT_EQ(discount(), QStringLiteral("none|0.0")) << "取消 puts back what the panel found";
        EXPECT_FALSE(told("其他点菜机"));
        dismissAll();
    }
}

// Two tablets at one bill. This panel's change that the other tablet's
// statement printed is the bill's discount: 取消 keeps it, and says so. A
// change refused because the other tablet changed the discount says why at
// once, over the panel. A panel that ends with the tablet, its change still
// on the bill, is put back at the next start unless a print used it (its
// undo asked again under its number when the answer was lost), and the
// waiter is told either way.
TEST_F(TableOperations, ADiscountAPrintUsedIsTheBillsAndAStoppedPanelPutsBackOnlyWhatNoPrintUsed) {
    const QString bill = sentTable()->m_strConsumeID;
    auto discount = [&] { return discountOf(bill); };
    WireClient other(server.port(), QStringLiteral("printing-tablet"));
    ASSERT_EQ(other.login(QStringLiteral("1002"), QStringLiteral("1234")), 0);
    auto otherChanges = [&](const char* templateId) {
        WireRequest preview = WireRequest::custom(QStringLiteral("rebatexiaof"), QString::fromLatin1(templateId),
                                                  QString(""), other.uid());
        preview.setCustom(QStringLiteral("1002"), QStringLiteral("A01"), bill);
        const QByteArray answer = other.exchange(preview);
        ASSERT_FALSE(answer.isEmpty() || WireClient::isError(answer)) << qPrintable(WireClient::describe(answer));
    };
    auto otherPrints = [&] {
        WireRequest print = WireRequest::custom(QStringLiteral("print"), QString(), QString(), other.uid());
        print.setCustom(QStringLiteral("1002"), QStringLiteral("A01"), bill);
        ASSERT_FALSE(WireClient::isError(other.exchange(print)));
    };
    auto lastStatementDue = [&] {
        return QRegularExpression(QStringLiteral("应付: (\\S+)"))
            .match(sql("SELECT text FROM print_job WHERE kind = 'statement' ORDER BY id DESC LIMIT 1"))
            .captured(1);
    };
    auto told = [](const QString& text) {
        for (AlertView* a : AlertView::openAlerts())
            if (a->message() == text) return true;
        return false;
    };
    // What a finger on the print panel touches belongs to an alert.
    auto alertOverPanel = [&] {
        UIMyAlertViewController* panel = box();
        if (!panel) return false;
        QWidget* window = panel->window();
        const QPoint centre = panel->v_view1()->mapTo(window, panel->v_view1()->rect().center());
        for (QWidget* w = window->childAt(centre); w; w = w->parentWidget())
            if (dynamic_cast<AlertView*>(w)) return true;
        return false;
    };
    const QString panelFile = NSServer::getDataPath() + QStringLiteral("/PRINT.PANEL");

    // 八八折 on this panel; the other tablet prints the statement; 取消.
    otherChanges("D90");
    otherPrints();
    list()->print();
    ASSERT_TRUE(box());
    press(box(), 1);
    choose(listDialog(), QStringLiteral("D88"));
    ASSERT_EQ(discount(), QStringLiteral("D88|0.0"));
    EXPECT_TRUE(QFileInfo::exists(panelFile)) << "the change is kept before it leaves";
    otherPrints();
    const QString printed = lastStatementDue();
    ASSERT_FALSE(printed.isEmpty());
    press(box(), 0);
    EXPECT_EQ(discount(), QStringLiteral("D88|0.0")) << "the bill charges what the paper asked";
    EXPECT_TRUE(told(TextUtil::formatArgs(langText("discountprinted"), QStringLiteral("A01"), QStringLiteral("八八折"),
                                          QStringLiteral("九折"))))
        << qPrintable(lastAlert() ? lastAlert()->message() : QString());
    EXPECT_FALSE(QFileInfo::exists(panelFile));
    dismissAll();
    list()->print();
    ASSERT_TRUE(list()->tvZhek());
    EXPECT_EQ(QRegularExpression(QStringLiteral("应付金额: (\\S+) 元")).match(list()->tvZhek()->text()).captured(1),
              printed)
        << "the panel shows what the paper asked";
    press(box(), 0);
    dismissAll();
    int shown = 0;
    shotBoth(QStringLiteral("print-panel-kept"), [&] {
        list()->print();
        press(box(), 1);
        choose(listDialog(), ++shown == 1 ? QStringLiteral("D80") : QStringLiteral("D95"));
        otherPrints();
        press(box(), 0);
        EXPECT_TRUE(lastAlert() && lastAlert()->message().contains(shown == 1 ? QStringLiteral("八折")
                                                                             : QStringLiteral("九五折")));
    });

    // The other tablet changes the discount while this panel is open: this
    // panel's choice is refused, and the reason shows over the panel.
    for (const bool landscape : {true, false}) {
        stand(landscape);
        list()->print();
        ASSERT_TRUE(box());
        otherChanges(landscape ? "D90" : "D88");
        press(box(), 1);
        choose(listDialog(), QStringLiteral("D80"));
        ASSERT_TRUE(lastAlert());
        EXPECT_TRUE(lastAlert()->message().contains(landscape ? QStringLiteral("九折") : QStringLiteral("八八折")))
            << qPrintable(lastAlert()->message());
        EXPECT_TRUE(alertOverPanel()) << "the reason shows at once, over the panel";
        EXPECT_EQ(box()->lb_title()->text(), langText("dishl41") + (landscape ? QStringLiteral(" 九折") : QStringLiteral(" 八八折")))
            << "the panel shows what the bill holds now";
        shot(QStringLiteral("print-panel-refused"));
        lastAlert()->pressButton(0);
        settle();
        ASSERT_TRUE(box());
        // A typed amount refused the same way.
        otherChanges("D80");
        typeAmount("9");
        ASSERT_TRUE(lastAlert());
        EXPECT_TRUE(lastAlert()->message().contains(QStringLiteral("八折"))) << qPrintable(lastAlert()->message());
        EXPECT_TRUE(alertOverPanel());
        dismissAll();
        EXPECT_EQ(discount(), QStringLiteral("D80|0.0"));
    }
    stand(true);

    // A panel that ends with the tablet after choosing 九五折; the next start.
    LoopbackRelay relay(server.port());
    NSServer::setPort(relay.port());
    NSServer::link().connection()->close();
    std::mutex lock;
    QStringList undoRequests; // the identity of each undo that went out
    int undoRepliesToLose = 0;
    relay.setOnRequest([&](const QByteArray& r) {
        std::lock_guard<std::mutex> g(lock);
        const bool undo = element(r, "sinceprint") != QStringLiteral("(missing)");
        if (undo) undoRequests << element(r, "request");
        const bool lose = undo && undoRepliesToLose > 0;
        if (lose) --undoRepliesToLose;
        relay.setMode(lose ? LoopbackRelay::Mode::DropReply : LoopbackRelay::Mode::Pass);
    });
    const struct Case {
        const char* what;
        bool printedSince;
        int undoRepliesLost; // of the cancel's undo, before the stop
    } cases[] = {
        {"stopped with 九五折 on the bill", false, 0},
        {"stopped, the other tablet printing 九五折 meanwhile", true, 0},
        {"取消 whose undo's answers were lost", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        otherChanges("D90");
        list()->print();
        ASSERT_TRUE(box());
        press(box(), 1);
        choose(listDialog(), QStringLiteral("D95"));
        ASSERT_EQ(discount(), QStringLiteral("D95|0.0"));
        ASSERT_TRUE(QFileInfo::exists(panelFile));
        if (c.undoRepliesLost) {
            {
                std::lock_guard<std::mutex> g(lock);
                undoRepliesToLose = c.undoRepliesLost;
                undoRequests.clear();
            }
            press(box(), 0);
            ASSERT_EQ(discount(), QStringLiteral("D90|0.0")) << "the server put it back, the answers were lost";
            EXPECT_TRUE(QFileInfo::exists(panelFile)) << "kept for the start";
        } else {
            delete box(); // the panel ends with the tablet, no button pressed
            settle();
        }
        if (c.printedSince) otherPrints();
        dismissAll();
        ASSERT_TRUE(BillDiscount::finishLeft()); // the start
        EXPECT_FALSE(QFileInfo::exists(panelFile));
        const bool kept = c.printedSince;
        EXPECT_EQ(discount(), kept ? QStringLiteral("D95|0.0") : QStringLiteral("D90|0.0"));
        const QString expected = kept ? TextUtil::formatArgs(langText("discountprinted"), QStringLiteral("A01"),
                                                             QStringLiteral("九五折"), QStringLiteral("九折"))
                                      : TextUtil::formatArgs(langText("discountrestored"), QStringLiteral("A01"),
                                                             QStringLiteral("九折"));
        EXPECT_TRUE(told(expected)) << qPrintable(lastAlert() ? lastAlert()->message() : QString("(none)"));
        if (c.undoRepliesLost) {
            std::lock_guard<std::mutex> g(lock);
            ASSERT_EQ(undoRequests.size(), 3) << "two tries at 取消, one at the start";
            EXPECT_EQ(undoRequests.count(undoRequests.first()), 3) << "all under one identity";
        }
        dismissAll();
        EXPECT_TRUE(BillDiscount::finishLeft()) << "a second start finds nothing";
        EXPECT_TRUE(AlertView::openAlerts().isEmpty());
    }
}

// Every print tells how it went: done, or why not (the server's reason, no
// connection, no table). A print asked for goes even when the list closes
// before its delay is over.
TEST_F(TableOperations, EveryPrintShowsTheServersAnswer) {
    // The text the screen last asked the toast to show: a toast stays for
    // seconds only, and a busy machine may let it go before a look at it.
    auto toast = [&] { return root()->toast().style(); };
    // Only gives up on a screen that never says; an exchange may take its
    // whole time-out on a busy machine.
    const int bound = 60000 + NSServer::getOutTime() * 1000;
    auto jobs = [&](const QString& bill, const char* kind) {
        return sql("SELECT count(*) FROM print_job WHERE bill_id = ? AND kind = ?", {bill, QString::fromLatin1(kind)})
            .toInt();
    };

    // No table chosen yet.
    offlineTable();
    list()->print();
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->message(), QStringLiteral("请先选择桌台，然后进行操作"));
    dismissAll();

    // An empty table prints its statement at once, and says so.
    const DeskPtr empty = serverTable(QStringLiteral("A02"), 2);
    list()->print();
    EXPECT_FALSE(box());
    ASSERT_TRUE(waitFor([&] { return toast() == langText("printok1"); }, bound)) << qPrintable(toast());
    EXPECT_EQ(jobs(empty->m_strConsumeID, "statement"), 1);

    // The guest bill from the panel, with the list closed meanwhile.
    const DeskPtr desk = serverTable(QStringLiteral("A01"), 2);
    desk->m_DishList << newLines(2);
    ASSERT_TRUE(send(desk));
    list()->print();
    ASSERT_TRUE(box());
    press(box(), 3);
    list()->backToSelectCaip();
    settle();
    ASSERT_TRUE(waitFor([&] { return toast() == langText("printok2"); }, bound)) << qPrintable(toast());
    EXPECT_EQ(jobs(desk->m_strConsumeID, "guest"), 1);

    // The server refuses: its reason shows.
    openList();
    list()->print();
    ASSERT_TRUE(box());
    NSServer::getNowUser()->m_strUserID = QStringLiteral("1003"); // not logged in on this tablet
    press(box(), 2);
    ASSERT_TRUE(waitFor([&] { return lastAlert() != nullptr; }, bound));
    EXPECT_TRUE(lastAlert()->message().contains(QStringLiteral("请先登录"))) << qPrintable(lastAlert()->message());
    EXPECT_EQ(jobs(desk->m_strConsumeID, "statement"), 0);
    dismissAll();
    NSServer::getNowUser()->m_strUserID = QStringLiteral("1001");

    // No server: the network's toast.
    list()->print();
    ASSERT_TRUE(box());
    server.stop();
    press(box(), 2);
    ASSERT_TRUE(waitFor([&] { return toast() == QString::fromUtf8(NSTcpPacket::kNetworkFailed); }, bound))
        << qPrintable(toast());
}

// A discount amount in the print panel goes to the server on the user's own
// acts (keys typed, the return key, a print button), never because the focus
// moved away by itself: an alert that shows, another window.
TEST_F(TableOperations, ATypedAmountGoesOutOnlyOnTheUsersWord) {
    const DeskPtr desk = serverTable(QStringLiteral("A01"), 2);
    desk->m_DishList << newLines(2);
    ASSERT_TRUE(send(desk));
    auto amount = [&] { return sql("SELECT discount_amount FROM bill WHERE id = ?", {desk->m_strConsumeID}); };
    list()->print();
    ASSERT_TRUE(box() && list()->tfZhek());
    TextField* field = list()->tfZhek();
    field->becomeFirstResponder();
    field->setText(QStringLiteral("30"));

    // An alert of some other part takes the focus.
    auto* other = new AlertView(QStringLiteral("提示"), QStringLiteral("呼叫服务员"), nullptr, QStringLiteral("确定"), {},
                                root());
    other->show();
    settle();
    // Another window comes and goes.
    {
        QWidget window;
        window.show();
        window.activateWindow();
        settle();
    }
    settle();
    other->dismiss();
    settle();
    EXPECT_EQ(amount(), QStringLiteral("0.0")) << "nothing went out by itself";

    field->becomeFirstResponder();
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_EQ(amount(), QStringLiteral("30.0")) << "the return key";
}

// The print panel of a bill with a discount in both languages and
// orientations: every text whole, and in English the preview too is English
// but for the restaurant's own words (the table, the template's name).
TEST_F(TableOperations, ThePrintPanelSpeaksTheTerminalsLanguage) {
    const DeskPtr desk = sentTable();
    list()->print();
    press(box(), 1);
    choose(listDialog(), QStringLiteral("D90"));
    typeAmount("10");
    press(box(), 3);
    ASSERT_TRUE(waitFor([&] { return sql("SELECT count(*) FROM print_job WHERE kind = 'guest'") == "1"; }, 60000));
    for (const QString& language : testlang::all()) {
        testlang::use(language);
        for (bool landscape : {true, false}) {
            stand(landscape);
            list()->print();
            ASSERT_TRUE(box() && list()->tvZhek());
            const QString where = testlang::name(language) + (landscape ? QStringLiteral(" landscape") : QStringLiteral(" portrait"));
            EXPECT_EQ(list()->tvZhek()->text().contains(QStringLiteral("应付金额")),
                      language == QLatin1String("CHINESE.TXT"))
                << qPrintable(where) << qPrintable(list()->tvZhek()->text());
            langcheck::expectTidy(box(), where, {desk->m_strDeskName});
            shot(QStringLiteral("print-panel-") + testlang::name(language));
            dismissAll();
        }
    }
    testlang::use(QStringLiteral("CHINESE.TXT"));
    stand(true);
}

// ---- how the questions look ----

TEST_F(TableOperations, EveryPanelAndListInBothOrientations) {
    const DeskPtr desk = serverTable(QStringLiteral("A01"), 2);
    desk->m_DishList << newLines(2);
    ASSERT_TRUE(send(desk));
    shotBoth(QStringLiteral("open-panel"), [&] {
        list()->changeDeskTitle(false);
        field(box(), "tf_beiz")->setText(QStringLiteral("靠窗"));
    });
    shotBoth(QStringLiteral("waiter-list"), [&] {
        list()->changeDeskTitle(false);
        press(box(), 1);
    });
    shotBoth(QStringLiteral("guest-keypad"), [&] { list()->changeRens(); });
    serverTable(QStringLiteral("A02"), 0);
    const DeskPtr a01 = serverTable(QStringLiteral("A01"), 0);
    shotBoth(QStringLiteral("join-confirm"), [&] {
        list()->addDeskXiaoF();
        choose(listDialog(), QStringLiteral("A02"));
    });
    shotBoth(QStringLiteral("join-guests"), [&] {
        list()->addDeskXiaoF();
        choose(listDialog(), QStringLiteral("A02"));
        lastAlert()->pressButton(1);
    });
    shotBoth(QStringLiteral("waiter-mode"), [&] {
        NSServer::setIsWaiterUser(true);
        list()->changefwykr();
    });
    NSServer::setIsWaiterUser(true);
    list()->showfwykr();
    shotBoth(QStringLiteral("print-panel"), [&] { list()->print(); });
    shotBoth(QStringLiteral("discount-list"), [&] {
        list()->print();
        press(box(), 1);
    });
}

// The waiter's session ends on the server (idle past its time) while lines
// wait: the send is refused and says why, every line stays, and the next
// send asks for the waiter's login, after which it goes on and stores each
// line once.
TEST_F(TableOperations, AWaiterWhoseSessionEndedIsAskedToLogInAndTheSendGoesOnAfterIt) {
    const DeskPtr desk = serverTable(QStringLiteral("A04"), 2);
    desk->m_DishList << newLines(2);
    list()->reloadData();
    const QString mac = NSServer::getMacAdr();
    ASSERT_TRUE(serverdb::exec(server.dbPath(),
                               QStringLiteral("UPDATE session SET last_used = last_used - 43201 WHERE terminal = '%1'")
                                   .arg(mac)
                                   .toUtf8()
                                   .constData()));
    auto stored = [&] { return sql("SELECT COUNT(*) FROM line WHERE bill_id = ?", {desk->m_strConsumeID}); };

    list()->sendAllDish();
    AlertView* confirm = lastAlert();
    ASSERT_TRUE(confirm && confirm->tag() == 6);
    confirm->pressButton(1);
    ASSERT_TRUE(waitFor([&] { return lastAlert() && lastAlert()->message().contains(QStringLiteral("已过期")); }, 5000));
    EXPECT_EQ(stored(), QStringLiteral("0"));
    EXPECT_EQ(desk->m_DishList.size(), 2);
    dismissAll();

    list()->sendAllDish();
    ASSERT_TRUE(root()->loginViewController()) << "the send asks for the login first";
    EXPECT_EQ(root()->loginViewController()->loginType(), 765003);
    loginAs(QStringLiteral("张敏"), QStringLiteral("1234"));
    ASSERT_TRUE(waitFor([&] { return stored() == QStringLiteral("2"); }, 5000)) << qPrintable(stored());
    EXPECT_EQ(desk->m_DishList.size(), 2);
    list()->sendAllDish();
    EXPECT_EQ(stored(), QStringLiteral("2"));
}
