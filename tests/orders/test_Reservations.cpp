// Reservations as a waiter meets them: the search and its refusals, the
// import into a table and the opening of a reserved table, against the real
// restaurant-server with its demo reservations (Y0001 for 牡丹厅 with a set
// among its dishes, Y0002 of 宏达公司, Y0003 with two dishes for A05).
#include "LanguageText.h"
#include "OrderListTerminal.h"

#include "AlertView.h"
#include "Animator.h"
#include "DialogTags.h"
#include "ImageView.h"
#include "LanguageCheck.h"
#include "Languages.h"
#include "LoopbackRelay.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDingDClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "NSTcpNet.h"
#include "NSTcpPacket.h"
#include "NSUserClass.h"
#include "NSYuDingClass.h"
#include "OfflineOrderFile.h"
#include "OrderListTags.h"
#include "OrderTestData.h"
#include "Orders.h"
#include "ReservationImport.h"
#include "ReservationImports.h"
#include "ReservationLines.h"
#include "ReservationSearch.h"
#include "ServerDb.h"
#include "ServerProcess.h"
#include "SoldOutList.h"
#include "WireClient.h"
#include "SoldOutRefresh.h"
#include "TableOrder.h"
#include "TableView.h"
#include "TableViewCell.h"
#include "TextField.h"
#include "TextUtil.h"
#include "TextView.h"
#include "UINumViewController.h"
#include "UIDishLViewController.h"
#include "UISelectViewController.h"
#include "UIYuDingChooseViewController.h"
#include "UIYuDingViewController.h"
#include "VirtualButton.h"
#include "WaiterSessions.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <atomic>

namespace {

// Both texts are compared whole by alertSaying, so they must match the terminal's messages
// character for character. If the wording changes on one side, the lookup finds no alert and the
// test fails as though the refusal had not come.
const QString kNoRow = QStringLiteral("请在表格中选择一行预定信息");
const QString kNoTable = QStringLiteral("请选择一个将要被导入预定信息的桌台");

// A null widget or a missing label gives "(none)" and not an empty string. A comparison with an
// empty value therefore fails when the label is absent, instead of passing by accident.
QString labelIn(QWidget* w, const QString& name) {
    auto* l = w ? w->findChild<QLabel*>(name) : nullptr;
    return l ? l->text() : QStringLiteral("(none)");
}

// Compares the whole message, not a part of it, and gives null when no open alert matches. Tests
// use it both ways: a pointer shows the waiter was told, null shows that a certain message did not
// come.
AlertView* alertSaying(const QString& message) {
    for (AlertView* a : AlertView::openAlerts())
        if (a->message() == message) return a;
    return nullptr;
}

// Clears the alerts of the step just taken, so that a later alertSaying cannot find an old message
// and the next click reaches the screen beneath.
void dismissAlerts() {
    for (AlertView* a : AlertView::openAlerts()) a->dismiss();
}

} // namespace

// ---- Rows and lines without a server ----

class ReservationRows : public AppTest {
protected:
    // The menu is set after load(), so the four dishes below are the whole local menu whatever
    // load() left there. A dish outside them, such as 999, is unknown to these tests.
    void SetUp() override {
        AppTest::SetUp();
        load();
        // The demo dishes with prices and units, as a sync leaves them.
        auto db = std::make_shared<NSCaipDBClass>();
        // Clear() comes first, so that the fields not named here have defined values. Prices stay
        // text, as in the menu class, and the UTF-8 literals keep the Chinese names and units
        // intact.
        auto dish = [](const char* id, const char* name, const char* unit, const char* price) {
            auto c = std::make_shared<NSCaipClass>();
            c->Clear();
            c->m_strID = QString::fromUtf8(id);
            c->m_strName = QString::fromUtf8(name);
            c->m_strDanw = QString::fromUtf8(unit);
            c->m_strPrice = QString::fromUtf8(price);
            return c;
        };
        // The prices carry the cases below: 48 and 88 are multiplied by the quantity, while the
        // price 0 of 201 together with a variable quantity is what makes its row read 时价.
        db->m_CaipArray = {dish("101", "红烧肉", "份", "48"), dish("201", "活石斑鱼", "条", "0"),
                           dish("301", "清炒时蔬", "份", "28"), dish("801", "商务套餐", "套", "88")};
        NSServer::setCaipDB(db);
    }
};

TEST_F(ReservationRows, ARowShowsNumberIconQuantityPriceAndState) {
    // The cases are filled by position, so the order of these fields must match the initialisers.
    // The ones from what to exp describe the line that is built, the ones from number to red what
    // its row must show.
    struct Case {
        const char* what;
        const char* dish;
        float qty;
        int state, type, varQty;
        bool set, exp;
        const char* number;
        const char* icon;
        QString quantity, price, stateWord;
        bool red;
    };
    const QString yuan = langText("yuan");
    // Worked prices: 2 of 101 at 48 give 96, and half a portion gives 24. The market-price line
    // has 1.5 of a dish priced 0 with varQty 1, so its quantity is marked 约 and its price is a
    // word. A type outside the known ones, 5 here, gives an empty icon name, and state 2 an empty
    // state word.
    const Case cases[] = {
        {"a new plain line", "101", 2, NSDishClass::kStateNew, 0, 0, false, false, "4", "1-21.png", "2份",
         "96" + yuan, langText("dishforsend"), false},
        {"a component", "301", 1, NSDishClass::kStateNew, 0, 0, false, true, "--", "1-21.png", "1份", "28" + yuan,
         langText("dishforsend"), false},
        {"a set head keeps its number", "801", 1, NSDishClass::kStateSending, 0, 0, true, true, "4", "1-21.png",
         "1套", "88" + yuan, langText("dishforsend"), false},
        {"a variable quantity at the market price, none typed", "201", 1.5f, 1, 1, 1, false, false, "4", "1-22.png",
         "约1.5条", QStringLiteral("时价"), langText("dishwait"), false},
        {"served", "101", 1, 3, 3, 0, false, false, "4", "F2_stLev3.png", "1份", "48" + yuan,
         langText("dishcomplete"), false},
        {"void", "101", 1, NSDishClass::kStateVoid, 4, 0, false, false, "4", "1-23.png", "1份", "48" + yuan,
         langText("dishvoid"), true},
        {"other state and type", "101", 0.5f, 2, 5, 0, false, false, "4", "", "0.5份", "24" + yuan, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DishPtr line = testdata::line(c.dish, c.qty, c.state);
        // The builder takes dish, quantity and state alone; type, variable quantity and the two
        // set flags are put on the line afterwards, so that each case decides them itself.
        line->m_iType = c.type;
        line->m_iVarQty = c.varQty;
        line->m_bisSet = c.set;
        line->m_bisExp = c.exp;
        // The second argument is the row's index from zero, so index 3 shows as "4". A line with
        // m_bisExp shows "--" instead, unless it is also the head of a set (m_bisSet), which keeps
        // its number.
        const ReservationLines::Row r = ReservationLines::row(*line, 3);
        EXPECT_EQ(r.number, QString::fromUtf8(c.number));
        EXPECT_EQ(r.icon, QString::fromUtf8(c.icon));
        EXPECT_EQ(r.quantity, c.quantity);
        EXPECT_EQ(r.price, c.price);
        EXPECT_EQ(r.state, c.stateWord);
        EXPECT_EQ(r.red, c.red);
    }
}

TEST_F(ReservationRows, ImportedLinesAreNewUnnumberedAndLinkedToTheirOwnSet) {
    // Two sent lines on the table, then a plain line and a set of two.
    auto desk = testdata::table("A03", "17");
    desk->m_DishList = {testdata::line("101", 1, 1), testdata::line("301", 1, 1)};
    // Gives the two sent lines the positions 0 and 1. The imported lines must be numbered on from
    // there, which is what the expected list checks.
    desk->RenumberParentPos();
    QList<DishPtr> reserved{testdata::line("101", 1), testdata::line("801", 1), testdata::line("301", 1),
                            testdata::line("101", 1)};
    // Puts something other than -1 into m_struid of the reserved lines, so that the -1 in the
    // expected list shows the import resets it.
    for (const DishPtr& l : reserved) l->m_struid = l->m_strCaipID();
    reserved[0]->m_parentpos = -1;
    // The set head stands at index 1 of the reservation, and it and its two members all carry
    // parent position 1. The plain line before it has -1, so the import cannot rely on incoming
    // positions for plain lines.
    reserved[1]->m_bisSet = reserved[1]->m_bisExp = true;
    reserved[1]->m_parentpos = 1;
    reserved[2]->m_bisExp = reserved[3]->m_bisExp = true;
    reserved[2]->m_parentpos = reserved[3]->m_parentpos = 1;

    ASSERT_TRUE(ReservationLines::allOnMenu(reserved));
    QList<DishPtr> deleted;
    // The import works on the desk passed in, so the result is read from desk->m_DishList. The
    // menu is handed over as a plain pointer, while the shared pointer in NSServer keeps it alive
    // during the call.
    TableOrder(*desk, deleted).importReserved(reserved, NSServer::getCaipDB().get());
    QStringList got;
    for (const DishPtr& l : desk->m_DishList)
        got << QStringLiteral("%1:%2:%3:%4").arg(l->m_strCaipID()).arg(l->m_parentpos).arg(l->m_iState).arg(l->m_struid);
    // The fields are dish, parent position, state and m_struid. The table held positions 0 and 1,
    // so the plain line becomes 2 and the set head 3, and both members move from 1 to 3 with it.
    // Left at 1 they would hang under the sent 301. The sent lines keep state 1, the imported ones
    // have 101.
    EXPECT_EQ(got, QStringList({"101:0:1:-1", "301:1:1:-1", "101:2:101:-1", "801:3:101:-1", "301:3:101:-1",
                                "101:3:101:-1"}));

    // A reserved dish the local menu lacks has no dish id.
    auto unknown = std::make_shared<NSDishClass>();
    unknown->CopyCaip(NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("999")), *NSServer::getMenuLookup());
    // One unknown dish is enough to refuse the whole list, even beside a known one. An empty list
    // has nothing missing and passes.
    EXPECT_FALSE(ReservationLines::allOnMenu({testdata::line("101", 1), unknown}));
    EXPECT_TRUE(ReservationLines::allOnMenu({}));
}

TEST_F(ReservationRows, ASearchRowShowsItsCaptionsAndValues) {
    NSDingDClass e;
    e.m_strOrderid = QStringLiteral("Y0001");
    e.m_strTotalPrice = QStringLiteral("688");
    e.m_strEatNum = QStringLiteral("8");
    e.m_strUserName = QString::fromUtf8("刘先生");
    QStringList got;
    // Each label becomes one string: x, y and width, a star if it is a caption, then the text. The
    // height is left out, so a change of row height alone does not show here.
    for (const ReservationSearch::Label& l : ReservationSearch::rowLabels(e))
        got << QStringLiteral("%1,%2,%3 %4%5").arg(l.frame.x()).arg(l.frame.y()).arg(l.frame.width())
                   .arg(l.caption ? "*" : "").arg(l.text);
    // Captions and values alternate, sixteen labels in all. Fields not set on the entry, such as
    // the phone number, still get their label with an empty text, so the positions of the others
    // do not shift.
    EXPECT_EQ(got, QStringList({"0,0,68 *订单号:", "68,0,200 Y0001", "278,0,85 *就餐类型:", "363,0,250 ",
                                "0,25,85 *下单时间:", "85,25,183 ", "278,25,85 *就餐时间:", "363,25,183 ",
                                "546,25,51 *总价:", "597,25,150 688元", "0,50,68 *联系人:", "68,50,102 刘先生",
                                "278,50,85 *联系电话:", "363,50,183 ", "546,50,51 *人数:", "597,50,150 8人"}));

    // Without an amount or a guest count the values are empty, not a unit alone.
    for (const QString& none : {QString(), QString(""), QStringLiteral(" ")}) {
        // Covers a null string, an empty one and a lone blank. All three must count as no amount;
        // otherwise the row would show 元 or 人 with nothing before it.
        e.m_strTotalPrice = e.m_strEatNum = none;
        // Values stand at the odd indexes: 9 is the fifth value, the total, and 15 the eighth, the
        // guest count. Inserting a label before them would move both.
        const QList<ReservationSearch::Label> labels = ReservationSearch::rowLabels(e);
        EXPECT_EQ(labels[9].text, QString("")) << "总价";
        EXPECT_EQ(labels[15].text, QString("")) << "人数";
    }
}

// ---- Against the restaurant server ----

class ReservationTest : public OrderListTerminal {
protected:
    // The order matters: the server and terminal must be up before the login, and the list is
    // shown after it. A fatal failure here makes gtest skip the test body, so the tests use list()
    // without checking it again.
    void SetUp() override {
        OrderListTerminal::SetUp();
        serverLogIn("1001", std::nullopt);
        root()->welShowDishList();
        settle();
        ASSERT_TRUE(list());
        // The start finishes imports a stop left: past it, the tests make their own.
        ASSERT_TRUE(waitFor([&] { return root()->startJobsDone(); }));
    }
    // The animation setting is static and would carry over into the next test. It is put back
    // after the base's TearDown, so what closes there still runs with the setting the test had.
    void TearDown() override {
        OrderListTerminal::TearDown();
        Animator::setInstant(false);
    }

    UIYuDingChooseViewController* screen() { return root()->yuDingChooseViewController(); }
    // Null both when no reservation view is up and when the whole search screen has gone, so
    // waiting for a null view covers leaving the view and finishing the import. Tests that need to
    // tell the two apart ask the root for the search screen.
    UIYuDingViewController* view() { return screen() ? screen()->yudingViewController() : nullptr; }

    // Checking visibility first makes a hidden button fail, since a waiter could not press it. An
    // ASSERT in a helper ends the helper alone, so tests check the outcome of a click themselves.
    // settle() lets the terminal handle the click before the next step.
    static void click(QWidget* w) {
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->isVisible()) << qPrintable(w->objectName());
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }

    void openSearch() {
        root()->showYudingChoose();
        settle();
        ASSERT_TRUE(screen());
    }
    void search(const QString& text) {
        // Sets the text directly and presses the search button. An empty text finds all booked
        // reservations, which is why most tests search with it before choosing a row.
        screen()->tf_title->setText(text);
        click(screen()->bt_search);
    }
    TableViewCell* resultRow(int r) { return screen()->tb_yuding->cellForRow(IndexPath{0, r}); }
    QStringList resultIds() {
        // Reads the ids from the cells of the table rather than from the search's data, so the
        // tests compare what the waiter sees, in the order shown.
        QStringList ids;
        for (int r = 0; r < screen()->tb_yuding->numberOfRows(0); ++r) ids << labelIn(resultRow(r), "value0");
        return ids;
    }
    // Gives -1 when the id is not listed. Tests compare with -1 to show a reservation is no longer
    // offered, and with 0 to show an unfinished one comes first.
    int rowOf(const QString& id) { return int(resultIds().indexOf(id)); }
    void chooseRow(const QString& id) {
        // The row is looked up by id on each call because the order changes: an unfinished import
        // moves to the top. The final check makes sure the click reached the row, so that a
        // following import cannot take another one.
        const int r = rowOf(id);
        ASSERT_GE(r, 0) << qPrintable(id);
        QTest::mouseClick(resultRow(r), Qt::LeftButton, {}, QPoint(400, 40));
        settle();
        ASSERT_EQ(screen()->search().selectrow(), r);
    }

    static int entryOf(const QString& code) {
        // The list holds rooms and tables together, and an entry with children is a room.
        // Requiring no children keeps a room whose code equals the table's from being picked. The
        // loop starts at 1, and -1 means not found.
        const auto map = NSServer::getDesks();
        for (int i = 1; i < map->m_length; ++i)
            if (map->m_code[i] == code && map->GetChildNumber(i) == 0) return i;
        return -1;
    }
    // Taps down to the table's entry in a table list: its room first, paging on.
    static void pick(UISelectViewController* d, const QString& code) {
        const int k = entryOf(code);
        ASSERT_GT(k, 0) << qPrintable(code);
        // This overload hides the base's pick, which takes the entry number, so the call has to be
        // qualified. It must leave the dialog standing on entry k, or the OK that follows would
        // choose another table.
        OrderListTerminal::pick(d, k);
        ASSERT_EQ(d->m_pos(), k);
    }
    void chooseTable(const QString& code) {
        click(screen()->bt_desk);
        UISelectViewController* d = screen()->selectViewController();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->m_tag(), SelectTag::kImportDesk);
        EXPECT_EQ(d->m_title()->text(), QStringLiteral("请选择桌台:"));
        pick(d, code);
        // OK is pressed through its location in the dialog. The wait for the dialog to go matters
        // because the next click is on the search screen beneath it.
        tap(d, d->m_btOK()->location());
        EXPECT_TRUE(waitFor([&] { return !screen()->selectViewController(); }));
    }
    // Search, row, table and import up to the reservation view.
    void loadImport(const QString& reservation, const QString& table) {
        openSearch();
        search(QString(""));
        chooseRow(reservation);
        // An empty table skips the choice altogether, leaving the import to fall back on the
        // current table.
        if (!table.isEmpty()) chooseTable(table);
        click(screen()->bt_onOk);
        ASSERT_TRUE(view());
    }
    // Y0003 imported onto A02 through `relay`, the import's answer lost
    // while `lose` holds; the waiter leaves the view.
    void importAnswerLost(LoopbackRelay& relay, std::atomic<bool>& lose) {
        // Requests with "<caip" in them are the import; searches and table requests pass, so the
        // screens work as usual. With DropReply the server carries the import out and the tablet
        // hears nothing. The handler stays on the relay and reads the caller's flag, so setting
        // that to false later lets the retry through.
        relay.setOnRequest([&](const QByteArray& request) {
            relay.setMode(request.contains("<caip") && lose ? LoopbackRelay::Mode::DropReply
                                                            : LoopbackRelay::Mode::Pass);
        });
        loadImport(QStringLiteral("Y0003"), QStringLiteral("A02"));
        click(view()->bt_ok);
        dismissAlerts();
        click(view()->bt_back);
        ASSERT_TRUE(waitFor([&] { return !view(); }));
    }
    void importInto(const QString& reservation, const QString& table) {
        loadImport(reservation, table);
        // The whole search screen closes when an import succeeds, while a failed one keeps the
        // view. The wait therefore also fails the test when the import did not go through.
        click(view()->bt_ok);
        ASSERT_TRUE(waitFor([&] { return !root()->yuDingChooseViewController(); }));
    }
    // The order list's send, past the market-price warning and the confirmation.
    void sendAll() {
        click(list()->bt_send);
        // The warning appears only if the order holds a market-price dish without a price, as
        // Y0003 does with 201, so it is optional here. The confirmation after it is required.
        if (AlertView* warning = alertSaying(QString::fromUtf8("有时价菜未填写价格您确定要下单吗?"))) {
            warning->pressButton(1);
            settle();
        }
        AlertView* confirm = nullptr;
        // Found by its tag and not its text, since the wording may depend on the order. Without it
        // the send has not begun, and the ASSERT reports that here.
        for (AlertView* a : AlertView::openAlerts())
            if (a->tag() == OrderListTags::kAlertSendConfirm) confirm = a;
        ASSERT_TRUE(confirm);
        confirm->pressButton(1);
        settle();
    }
    QStringList listRows(int column = 0) {
        QStringList out;
        const DeskPtr desk = NSServer::getNowDesk();
        // Column 0 gives dish and state, any other value the name. State 101 is a line not yet
        // sent and 1 one the server has: after a send 201:101 reads 201:1. A held dish reads 0.
        for (const DishPtr& l : desk->m_DishList)
            out << (column == 0 ? l->m_strCaipID() + u':' + QString::number(l->m_iState) : l->m_strCaipName);
        return out;
    }
    QString billOf(const QString& desk) {
        // A free table has NULL as its bill, which IFNULL turns into an empty string, so tests can
        // ask isEmpty() or compare with "".
        return serverdb::value(server.dbPath(), "SELECT IFNULL(bill_id, '') FROM desk WHERE id = ?", {desk});
    }
    // Dish ids of a bill's lines, in order; members with their head's dish.
    QStringList billLines(const QString& bill) {
        // A member of a set is written with its head's dish, as 301<801, while a line without a
        // head is the plain id. The LEFT JOIN keeps those lines; an inner join would drop them.
        // Ordering by line id gives the order in which they were stored.
        return serverdb::rows(server.dbPath(),
                              "SELECT l.dish_id || IFNULL('<' || h.dish_id, '') FROM line l LEFT JOIN line h "
                              "ON h.id = l.head_id WHERE l.bill_id = ? ORDER BY l.id",
                              {bill});
    }
};

TEST_F(ReservationTest, TheSearchListsBookedReservationsAndForgetsTheRowOnANewSearch) {
    openSearch();
    search(QString(""));
    ASSERT_EQ(resultIds(), QStringList({"Y0001", "Y0003", "Y0002"}));
    // The value labels are numbered among the values alone: value4 is the fifth, the total, value5
    // the contact and value7 the guest count. They are the odd entries 9, 11 and 15 of rowLabels.
    EXPECT_EQ(labelIn(resultRow(0), "value4"), QString::fromUtf8("688元"));
    EXPECT_EQ(labelIn(resultRow(0), "value7"), QString::fromUtf8("8人"));
    EXPECT_EQ(labelIn(resultRow(0), "value5"), QString::fromUtf8("刘先生"));
    EXPECT_EQ(labelIn(resultRow(2), "value1"), QString::fromUtf8("宏达公司"));

    search(QString::fromUtf8("刘"));
    EXPECT_EQ(resultIds(), QStringList{"Y0001"});
    // Return in the field searches as well.
    screen()->tf_title->setText(QString(""));
    QTest::keyClick(screen()->tf_title, Qt::Key_Return);
    settle();
    EXPECT_EQ(resultIds().size(), 3);

    chooseRow(QStringLiteral("Y0003"));
    search(QString(""));
    // A new search puts the selection back to -1 even though Y0003 is still in the result. A kept
    // row number could point at another reservation once the order changes, so Import must ask for
    // a row again.
    EXPECT_EQ(screen()->search().selectrow(), -1);
    click(screen()->bt_onOk);
    EXPECT_TRUE(alertSaying(kNoRow));
    EXPECT_FALSE(view());
    dismissAlerts();

    server.stop();
    // With the server gone the search must empty the list. Rows left from the earlier search would
    // look like a current answer.
    search(QString(""));
    EXPECT_TRUE(resultIds().isEmpty());
    dismissAlerts();
    click(screen()->bt_back);
    EXPECT_TRUE(waitFor([&] { return !root()->yuDingChooseViewController(); }));
}

TEST_F(ReservationTest, AnImportNeedsARowAndAServerTable) {
    // The start leaves an offline table current.
    ASSERT_TRUE(NSServer::getNowDesk()->m_strDeskID.isEmpty());
    openSearch();
    search(QString(""));
    for (bool landscape : {true, false}) {
        stand(landscape);
        // In the second pass Y0003 is still chosen from the first. Searching again forgets it, so
        // that the alert about the missing row can come a second time.
        search(QString(""));
        click(screen()->bt_onOk);
        AlertView* noRow = alertSaying(kNoRow);
        ASSERT_TRUE(noRow);
        shot(QStringLiteral("reservation-no-row"), noRow);
        dismissAlerts();

        chooseRow(QStringLiteral("Y0003"));
        click(screen()->bt_onOk);
        AlertView* noTable = alertSaying(kNoTable);
        ASSERT_TRUE(noTable);
        shot(QStringLiteral("reservation-no-table"), noTable);
        dismissAlerts();
        EXPECT_FALSE(view());
    }
}

TEST_F(ReservationTest, WithoutAChosenTableTheCurrentOneIsTheTargetAndKeepsItsBill) {
    const DeskPtr a03 = serversteps::openTable(QStringLiteral("A03"), 2);
    const QString bill = a03->m_strConsumeID;
    ASSERT_FALSE(bill.isEmpty());
    // No table is chosen on the search screen, so the import must take A03, the current table.
    loadImport(QStringLiteral("Y0003"), QString());
    EXPECT_EQ(view()->lb_title->text(), TextUtil::formatArgs(langText("yuding1"), QStringLiteral("A03")));
    EXPECT_EQ(view()->m_selectDesk()->m_strDeskID, QStringLiteral("A03"));
    // The view works on a desk of its own that carries the reservation's number where a table has
    // its bill. Were it the current table itself, going back would leave A03 with Y0003 in place
    // of its bill, and the checks that follow would fail.
    EXPECT_EQ(view()->m_selectDesk()->m_strConsumeID, QStringLiteral("Y0003"));
    EXPECT_EQ(a03->m_strConsumeID, bill);

    click(view()->bt_back);
    EXPECT_TRUE(waitFor([&] { return !view(); }));
    ASSERT_TRUE(screen());
    // Compares the shared pointers, so the very same desk object must be current again, not a copy
    // with equal fields.
    EXPECT_EQ(NSServer::getNowDesk(), a03);
    EXPECT_EQ(a03->m_strConsumeID, bill);
    EXPECT_EQ(a03->m_iClientNum, 2);
}

TEST_F(ReservationTest, AnImportIntoAFreeTableOpensItsBillAndOneSendStoresTheLines) {
    // The landscape pass leaves the screen at its end; the upright pass keeps the reservation view
    // open, and the import after the loop is pressed in that one. Changing the order of the two
    // orientations would break this.
    for (bool landscape : {true, false}) {
        stand(landscape);
        openSearch();
        search(QString(""));
        chooseRow(QStringLiteral("Y0003"));
        chooseTable(QStringLiteral("A02"));
        EXPECT_EQ(screen()->lb_title->text(), QString::fromUtf8("预定导入<桌台:A02>"));
        testutil::expectPlaced(screen()->bt_search, root(),
                               landscape ? QRect(906, 62, 73, 32) : QRect(662, 53, 73, 32));
        testutil::expectPlaced(screen()->tf_title, root(),
                               landscape ? QRect(57, 63, 600, 31) : QRect(41, 54, 400, 31));
        shot(QStringLiteral("reservation-search"), screen(), fullArea());
        click(screen()->bt_desk);
        ASSERT_TRUE(screen()->selectViewController());
        shot(QStringLiteral("reservation-tables"), screen()->selectViewController(), selectArea());
        // Cancelling the second table list must keep A02 as the chosen table, since no table is
        // picked again before the import that ends up there.
        screen()->SelectDlgCancel();
        settle();
        click(screen()->bt_onOk);
        ASSERT_TRUE(view());
        EXPECT_EQ(view()->yudType, UIYuDingViewController::kImport);
        testutil::expectPlaced(view()->tb_dishs, root(),
                               landscape ? QRect(40, 287, 926, 361) : QRect(20, 287, 728, 621));
        shot(QStringLiteral("reservation-import"), view(), fullArea());
        if (landscape) {
            // The screen turns with its view.
            stand(false);
            testutil::expectPlaced(view()->tb_dishs, root(), QRect(20, 287, 728, 621));
            testutil::expectPlaced(screen()->bt_search, root(), QRect(662, 53, 73, 32));
            root()->yudingChooseBack();
            settle();
        }
    }
    click(view()->bt_ok);
    ASSERT_TRUE(waitFor([&] { return !root()->yuDingChooseViewController(); }));
    const DeskPtr now = NSServer::getNowDesk();
    EXPECT_EQ(now->m_strDeskID, QStringLiteral("A02"));
    // The 4 guests come from the reservation; no one types a number during the import.
    EXPECT_EQ(now->m_iClientNum, 4);
    const QString bill = billOf(QStringLiteral("A02"));
    ASSERT_FALSE(bill.isEmpty());
    EXPECT_EQ(now->m_strConsumeID, bill);
    // An import puts the dishes on the table unsent, state 101, and in the reservation's order.
    // They reach the server's bill with the send further down.
    EXPECT_EQ(listRows(), QStringList({"201:101", "301:101"}));
    auto* row1 = list()->m_dishTable->cellForRow(IndexPath{0, 1});
    EXPECT_EQ(labelIn(row1, "name"), QString::fromUtf8("清炒时蔬"));
    EXPECT_EQ(labelIn(row1, "state"), langText("dishforsend"));
    shot(QStringLiteral("reservation-imported"));

    sendAll();
    EXPECT_EQ(billLines(bill), QStringList({"201", "301"}));
    EXPECT_EQ(listRows(), QStringList({"201:1", "301:1"}));
}

TEST_F(ReservationTest, AnImportedSetKeepsItsOwnMembersOnATableWithSentLines) {
    const DeskPtr a03 = serversteps::openTable(QStringLiteral("A03"), 2);
    a03->m_DishList = {testdata::line("103", 1), testdata::line("101", 1)};
    NSServer::saveSelectDish();
    list()->reloadData();
    sendAll();
    const QString bill = billOf(QStringLiteral("A03"));
    ASSERT_EQ(billLines(bill), QStringList({"103", "101"}));

    // In Y0001 the set head stands second, at index 1, and on A03 index 1 is the 101 already sent.
    // Members linked by the reservation's own positions would hang under that line. After the
    // import the head is at index 3, and the stored members read 101<801, 301<801 and so on.
    importInto(QStringLiteral("Y0001"), QStringLiteral("A03"));
    EXPECT_EQ(listRows(), QStringList({"103:1", "101:1", "102:101", "801:101", "101:101", "301:101", "701:101",
                                       "601:101", "902:101"}));
    sendAll();
    EXPECT_EQ(billLines(bill), QStringList({"103", "101", "102", "801", "101<801", "301<801", "701<801", "601<801",
                                            "902"}));
    // COALESCE takes a line's head, or the line itself if it has none, so the sum covers the 801
    // head with all its members. A total of 88 means the members add nothing to the price of the
    // set. TOTAL yields a real number in SQLite even without rows, hence the comparison with a
    // double.
    const QStringList setBilled = serverdb::rows(
        server.dbPath(),
        "SELECT TOTAL(l.qty * l.price) FROM line l JOIN line h ON h.id = COALESCE(l.head_id, l.id) "
        "WHERE l.bill_id = ? AND h.dish_id = '801'",
        {bill});
    ASSERT_EQ(setBilled.size(), 1);
    EXPECT_EQ(setBilled[0].toDouble(), 88.0) << "the reserved set at its own price, its dishes inside it";
}

TEST_F(ReservationTest, TwoImportsFromOneTabletStoreEveryDishOnBothBills) {
    importInto(QStringLiteral("Y0001"), QStringLiteral("A06"));
    sendAll();
    // The second import and send come from the same tablet in the same session. If the server took
    // either for a repeat of the first, the bill at A07 would lack its lines.
    importInto(QStringLiteral("Y0003"), QStringLiteral("A07"));
    sendAll();
    EXPECT_TRUE(billLines(billOf(QStringLiteral("A06"))).contains(QStringLiteral("301<801")));
    EXPECT_EQ(billLines(billOf(QStringLiteral("A07"))), QStringList({"201", "301"}));
    // 清炒时蔬 reserved 蒜蓉炒: the method's 2 more, as ordered here.
    EXPECT_EQ(
        serverdb::value(server.dbPath(),
                        "SELECT price || '+' || add_amount FROM line WHERE bill_id = ? AND dish_id = '301'",
                        {billOf(QStringLiteral("A07"))}),
        QStringLiteral("28+2.0"));
}

// A failed import: refused, its answer lost, or no server at all. The view
// stays, the previous table stays current with its own lines, and neither
// the target table nor the current one holds any of the reservation's lines,
// in the list or in an order file.
TEST_F(ReservationTest, AFailedImportKeepsTheViewAndThePreviousTable) {
    const DeskPtr a03 = serversteps::openTable(QStringLiteral("A03"), 2);
    a03->m_DishList = {testdata::line("103", 1)};
    NSServer::saveSelectDish();
    const QString bill = a03->m_strConsumeID;
    // Reads the table's order file from disk, not the list in memory, so that a line which was
    // saved but is not shown is noticed as well.
    const auto savedAt = [](const QString& desk) {
        QStringList out;
        for (const DeskPtr& d : OfflineOrderFile::read(testutil::readFile(NSServer::deskFilePath(desk)),
                                                       OfflineOrderFile::Kind::TableOrder))
            for (const DishPtr& l : d->m_DishList) out << l->m_strCaipID();
        return out;
    };
    const auto keptAsItWas = [&] {
        dismissAlerts();
        ASSERT_TRUE(view());
        EXPECT_TRUE(view()->isVisible());
        EXPECT_EQ(NSServer::getNowDesk(), a03);
        EXPECT_EQ(a03->m_strConsumeID, bill);
        EXPECT_EQ(a03->m_iClientNum, 2);
        EXPECT_EQ(listRows(), QStringList{"103:101"});
        EXPECT_EQ(savedAt(QStringLiteral("A03")), QStringList{"103"});
        EXPECT_TRUE(view()->m_selectDesk()->m_DishList.isEmpty());
        EXPECT_TRUE(savedAt(QStringLiteral("A02")).isEmpty());
    };

    LoopbackRelay relay(server.port());
    NSServer::setPort(relay.port());
    NSServer::link().connection()->close();
    // Set for the one import in each pass. Requests without "<caip" pass whatever it holds, so the
    // search and the table list work even in the pass that loses the answer.
    std::atomic<LoopbackRelay::Mode> onImport{LoopbackRelay::Mode::Pass};
    relay.setOnRequest([&](const QByteArray& request) {
        relay.setMode(request.contains("<caip") ? onImport.load() : LoopbackRelay::Mode::Pass);
    });
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "the answer lost");
        loadImport(QStringLiteral("Y0003"), QStringLiteral("A02"));
        if (refused) {
            // Cancelled after the view has loaded the booking, so the tablet still takes it for
            // valid and the refusal comes from the server when the import is asked for.
            ASSERT_TRUE(serverdb::exec(server.dbPath(), "UPDATE reservation SET status = 'cancelled' WHERE id = 'Y0003'"));
        }
        onImport = refused ? LoopbackRelay::Mode::Pass : LoopbackRelay::Mode::DropReply;
        click(view()->bt_ok);
        onImport = LoopbackRelay::Mode::Pass;
        keptAsItWas();
        if (!refused) {
            // With the answer lost, the server has opened a bill at A02 of which this tablet's
            // list shows nothing. The bill has no lines, because an import opens the bill and the
            // dishes follow with a send.
            const QString opened = billOf(QStringLiteral("A02"));
            ASSERT_FALSE(opened.isEmpty()) << "the server took it";
            EXPECT_TRUE(billLines(opened).isEmpty());
        }
        click(view()->bt_back);
        ASSERT_TRUE(waitFor([&] { return !view(); }));
        click(screen()->bt_back);
        ASSERT_TRUE(waitFor([&] { return !root()->yuDingChooseViewController(); }));
        // The free table, the booked reservation and the forgotten entry belong together. If the
        // tablet kept its entry, the next round would be offered the unfinished import instead of
        // a fresh booking.
        serverdb::exec(server.dbPath(), "UPDATE desk SET bill_id = NULL WHERE id = 'A02'");
        serverdb::exec(server.dbPath(),
                       "UPDATE reservation SET status = 'booked', bill_id = NULL, arrived_by = NULL WHERE id = 'Y0003'");
        ReservationImports::forget(NSServer::getDataPath(), QStringLiteral("Y0003"));
    }

    loadImport(QStringLiteral("Y0003"), QStringLiteral("A02"));
    server.stop();
    // The second attempt shows that a failed try leaves nothing behind, no changed table and no
    // line, that would make the next one act differently.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(testing::Message() << "no server, attempt " << attempt);
        click(view()->bt_ok);
        keptAsItWas();
    }
    EXPECT_EQ(billOf(QStringLiteral("A02")), QString(""));
}

// An import whose dishes have not reached their table: the server has marked
// the reservation arrived and opened the bill, so the search, which lists
// booked reservations only, would never offer it again. This tablet keeps it
// until the dishes are in the table's order file: the search offers it,
// into its own table, and importing it again brings them once.
TEST_F(ReservationTest, AnUnfinishedImportIsOfferedAgainUntilItsDishesAreOnTheTable) {
    // Stopped between any two of its writes: at the next start it is offered
    // exactly while its dishes are not in the order file.
    const QString folder = NSServer::getDataPath();
    const QString orderPath = folder + QStringLiteral("/A06.ATD");
    const QString importsPath = ReservationImports::pathIn(folder);
    const QStringList reserved{"102", "801", "101", "301", "701", "601", "902"};
    struct Stop {
        // One snapshot of both files as a stop just before a certain write would leave them. Empty
        // bytes stand for a file that is not there.
        QString before; // the file the next write replaces
        QByteArray orderFile, imports;
    };
    QList<Stop> stops;
    // The hook runs before the file is replaced, so reading both files inside it gives their
    // contents before that write. Writes to other files are ignored. It is static, so it is
    // cleared after the import; otherwise it would go on recording and outlive the list it refers
    // to.
    OfflineOrderFile::setBeforeSave([&](const QString& path, const QByteArray&) {
        if (path == orderPath || path == importsPath)
            stops << Stop{QFileInfo(path).fileName(), testutil::readFile(orderPath),
                          testutil::readFile(importsPath)};
    });
    importInto(QStringLiteral("Y0001"), QStringLiteral("A06"));
    OfflineOrderFile::setBeforeSave({});
    QStringList writes;
    for (const Stop& stop : stops)
        writes << stop.before;
    // The order is the guarantee being tested: the entry is written first, the dishes later. With
    // the dishes first or the entry late, a stop could leave a reservation that neither the
    // server's search nor this tablet offers.
    ASSERT_EQ(writes.join(u' ').toStdString(), "RESERVATION.IMPORTS A06.ATD RESERVATION.IMPORTS A06.ATD");
    // The entry goes last, by a removal rather than a write.
    const QByteArray orderAtEnd = testutil::readFile(orderPath);
    // The last recorded write went to A06.ATD, so the imports file still holds the bytes read at
    // that point, while the order file is complete. A stop here has the dishes saved and the entry
    // not yet removed.
    stops << Stop{QStringLiteral("the entry's removal"), orderAtEnd, stops.last().imports};
    stops << Stop{QStringLiteral("nothing: after the last"), orderAtEnd, testutil::readFile(importsPath)};

    // An empty snapshot removes the file, so that a start finds it missing, as it was then, and
    // not present with nothing in it.
    const auto restore = [](const QString& path, const QByteArray& bytes) {
        if (bytes.isEmpty())
            QFile::remove(path);
        else
            ASSERT_TRUE(testutil::writeFile(path, bytes));
    };
    for (int i = 0; i < stops.size(); ++i) {
        SCOPED_TRACE(testing::Message()
                     << "stopped before write " << i << " (" << qPrintable(stops[i].before) << ")");
        restore(orderPath, stops[i].orderFile);
        restore(importsPath, stops[i].imports);
        NSServer::loadOutDesk(); // the start
        QStringList saved;
        for (const DeskPtr& d :
             OfflineOrderFile::read(testutil::readFile(orderPath), OfflineOrderFile::Kind::TableOrder))
            for (const DishPtr& l : d->m_DishList)
                saved << l->m_strCaipID();
        // The order file may hold all seven dishes or none of them. A part of the list would mean
        // that importing again doubles those already there.
        const bool dishesSaved = saved == reserved;
        EXPECT_TRUE(dishesSaved || saved.isEmpty()) << qPrintable(saved.join(u','));
        // The reservation is offered exactly when its dishes are not saved, except at stop 0,
        // where nothing had been kept. The condition groups as (i == 0 or dishesSaved), then 0 or
        // 1. An entry left over beside saved dishes must be dropped by loadOutDesk.
        const QList<ReservationImports::Entry> offered = ReservationImports::entries(folder);
        // Before the first write the request had not left: the reservation is still booked.
        EXPECT_EQ(offered.size(), i == 0 || dishesSaved ? 0 : 1);
        for (const ReservationImports::Entry& e : offered) {
            EXPECT_EQ(e.listed.m_strOrderid, QStringLiteral("Y0001"));
            EXPECT_EQ(e.deskId, QStringLiteral("A06"));
            EXPECT_EQ(e.landing, -1) << "settled: it waits to be imported again";
        }
    }

    // The answer lost: the view stays, the waiter leaves it.
    LoopbackRelay relay(server.port());
    NSServer::setPort(relay.port());
    NSServer::link().connection()->close(); // the open connection goes to the server itself
    std::atomic<bool> loseAnswer{true};
    relay.setOnRequest([&](const QByteArray& request) {
        // The import is the request that carries the reserved dishes.
        const bool import = request.contains("<caip");
        relay.setMode(import && loseAnswer ? LoopbackRelay::Mode::DropReply : LoopbackRelay::Mode::Pass);
    });
    loadImport(QStringLiteral("Y0003"), QStringLiteral("A02"));
    click(view()->bt_ok);
    dismissAlerts();
    ASSERT_TRUE(view()) << "no answer: the view stays";
    const QString bill = billOf(QStringLiteral("A02"));
    ASSERT_FALSE(bill.isEmpty()) << "the server took the import";
    click(view()->bt_back);
    ASSERT_TRUE(waitFor([&] { return !view(); }));

    loseAnswer = false;
    search(QString(""));
    ASSERT_EQ(rowOf(QStringLiteral("Y0003")), 0) << "offered first";
    // A07 is chosen on purpose: an unfinished import belongs to the table the server opened for
    // it, so the choice must be overridden by A02, and A07 must still have no bill at the end.
    chooseTable(QStringLiteral("A07"));
    chooseRow(QStringLiteral("Y0003"));
    click(screen()->bt_onOk);
    ASSERT_TRUE(view());
    EXPECT_EQ(view()->m_selectDesk()->m_strDeskID, QStringLiteral("A02"))
        << "into the table the server opened";
    click(view()->bt_ok);
    ASSERT_TRUE(waitFor([&] { return !root()->yuDingChooseViewController(); }));
    EXPECT_EQ(NSServer::getNowDesk()->m_strConsumeID, bill);
    EXPECT_EQ(listRows(), QStringList({"201:101", "301:101"}));
    EXPECT_EQ(billOf(QStringLiteral("A07")), QString(""));

    openSearch();
    search(QString(""));
    EXPECT_EQ(rowOf(QStringLiteral("Y0003")), -1) << "its dishes are on the table";
    click(screen()->bt_back);
    ASSERT_TRUE(waitFor([&] { return !root()->yuDingChooseViewController(); }));
    sendAll();
    EXPECT_EQ(billLines(bill), QStringList({"201", "301"}));
}

// The back office edits a booking whose import's answer was lost: offered
// again by the search, the import shows and brings the booking its first try
// read (the dishes the server took it with), once.
TEST_F(ReservationTest, AnUnfinishedImportShowsAndBringsTheBookingItsFirstTryRead) {
    LoopbackRelay relay(server.port());
    NSServer::setPort(relay.port());
    NSServer::link().connection()->close();
    std::atomic<bool> lose{true};
    // The helper's ASSERTs end the helper alone. This wrapper stops the test too, which would
    // otherwise go on without the lost import it is about.
    ASSERT_NO_FATAL_FAILURE(importAnswerLost(relay, lose));
    lose = false;
    const QString bill = billOf(QStringLiteral("A02"));
    ASSERT_FALSE(bill.isEmpty()) << "the server took the import";
    // The edit makes the two readings tell apart: the server now has three dishes and 6 guests,
    // the first try read two dishes and 4 guests. If the retry used the new booking, 101 would
    // turn up on the table and on the bill.
    ASSERT_TRUE(serverdb::exec(server.dbPath(),
                               "INSERT INTO reservation_dish (reservation_id, seq, dish_id, qty, tastes, serve_type, "
                               "is_set, parent_seq) VALUES ('Y0003', 3, '101', 1, '', 0, 0, NULL); "
                               "UPDATE reservation SET guests = 6 WHERE id = 'Y0003'"));

    search(QString(""));
    chooseRow(QStringLiteral("Y0003"));
    click(screen()->bt_onOk);
    ASSERT_TRUE(view());
    EXPECT_EQ(view()->tb_dishs->numberOfRows(0), 2) << "the booking as the first try read it";
    EXPECT_EQ(view()->m_yuDing()->clientNum, 4);
    click(view()->bt_ok);
    ASSERT_TRUE(waitFor([&] { return !root()->yuDingChooseViewController(); }));
    EXPECT_TRUE(ReservationImports::entries(NSServer::getDataPath()).isEmpty());
    EXPECT_EQ(NSServer::getNowDesk()->m_strConsumeID, bill);
    EXPECT_EQ(listRows(), QStringList({"201:101", "301:101"}));
    sendAll();
    EXPECT_EQ(billLines(bill), QStringList({"201", "301"}));
}

// A search read while this tablet kept an unfinished import offers it, and
// the start's finishing of that import comes meanwhile: before the row's
// import is pressed, while the reservation view is up, or while the waiter's
// own retry waits for its answer. The dishes land once on the table the
// server opened, the waiter told; a row read before the finishing is never
// imported again under a new number (the server would take that for this
// tablet's repeat): the waiter is asked to search again, and the new search
// no longer lists it. One send stores each dish once.
TEST_F(ReservationTest, AnImportFinishedAtTheStartIsNeverImportedAgainFromAnEarlierSearch) {
    LoopbackRelay relay(server.port());
    NSServer::setPort(relay.port());
    NSServer::link().connection()->close();
    const QString folder = NSServer::getDataPath();
    // Both flags, and the count below, are atomic because the relay's handler uses them as well as
    // the test.
    std::atomic<bool> lose{false}, finishInTheRetry{false};
    // The finishing run while the retry waits: it found the import under way.
    std::atomic<int> keptDuringTheRetry{-1};
    relay.setOnRequest([&](const QByteArray& request) {
        const bool import = request.contains("<caip");
        relay.setMode(import && lose ? LoopbackRelay::Mode::DropReply : LoopbackRelay::Mode::Pass);
        // exchange(false) reads and clears the flag in one step, so a single retry request starts
        // a single finishing run.
        if (import && !lose && finishInTheRetry.exchange(false))
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    // The entries are counted before finishing is tried. The starting value -1
                    // would remain if this never ran, so the later check for 1 proves both that it
                    // ran and that the entry was still there. The queued call runs from the
                    // application's event loop while the retry waits for its answer.
                    keptDuringTheRetry = int(ReservationImports::entries(folder).size());
                    ReservationImport::finishUnfinished();
                },
                Qt::QueuedConnection);
    });
    const QString settledText = TextUtil::formatArgs(langText("yudsettled"), QStringLiteral("Y0003"));
    const QString resumedText =
        TextUtil::formatArgs(langText("yudresumed"), QStringLiteral("Y0003"), QStringLiteral("A02"));
    // The three moments at which the finishing can cross with the waiter's own retry. In the first
    // two it has ended before the import is pressed; in the third the two overlap.
    enum class When { BeforeImportIsPressed, WhileTheViewIsUp, WhileTheRetryWaits };
    for (const When when : {When::BeforeImportIsPressed, When::WhileTheViewIsUp, When::WhileTheRetryWaits}) {
        SCOPED_TRACE(testing::Message() << "the start's finishing " << int(when));
        // The answer to the first try is lost; the waiter leaves the view.
        lose = true;
        loadImport(QStringLiteral("Y0003"), QStringLiteral("A02"));
        click(view()->bt_ok);
        dismissAlerts();
        ASSERT_TRUE(view());
        click(view()->bt_back);
        ASSERT_TRUE(waitFor([&] { return !view(); }));
        lose = false;
        const QString bill = billOf(QStringLiteral("A02"));
        ASSERT_FALSE(bill.isEmpty()) << "the server took the import";

        search(QString(""));
        ASSERT_EQ(rowOf(QStringLiteral("Y0003")), 0) << "offered as unfinished";
        chooseRow(QStringLiteral("Y0003"));
        // Finishing must succeed and tell the waiter. The alert is dismissed at once, so that it
        // neither covers the next click nor is found by the later checks.
        const auto finishAtTheStart = [&] {
            EXPECT_TRUE(ReservationImport::finishUnfinished());
            EXPECT_TRUE(alertSaying(resumedText)) << "the waiter is told";
            dismissAlerts();
        };
        if (when == When::BeforeImportIsPressed) finishAtTheStart();
        click(screen()->bt_onOk);
        ASSERT_TRUE(view());
        if (when == When::WhileTheViewIsUp) finishAtTheStart();
        // Armed just before the import is pressed and true in the third case alone. Set earlier,
        // it would still wait for a request with "<caip", but here it is plain which request it is
        // meant for.
        finishInTheRetry = when == When::WhileTheRetryWaits;
        click(view()->bt_ok);
        if (when == When::WhileTheRetryWaits) {
            // The finishing must leave an import under way to the retry that is waiting for it.
            // Hence there is no message about resumed dishes, and the retry closes the screen in
            // the usual way.
            EXPECT_EQ(keptDuringTheRetry, 1) << "the finishing came while the retry waited";
            EXPECT_FALSE(root()->yuDingChooseViewController()) << "the retry brought the dishes";
            EXPECT_FALSE(alertSaying(resumedText));
        } else {
            // The row was chosen while the import was still unfinished. Now its dishes are on the
            // table, so pressing import sends the waiter back to a new search instead of importing
            // a second time.
            EXPECT_TRUE(alertSaying(settledText));
            dismissAlerts();
            ASSERT_TRUE(view()) << "nothing imported: the view stays";
            click(view()->bt_back);
            ASSERT_TRUE(waitFor([&] { return !view(); }));
            search(QString(""));
            EXPECT_EQ(rowOf(QStringLiteral("Y0003")), -1) << "its dishes are on the table";
            click(screen()->bt_back);
            ASSERT_TRUE(waitFor([&] { return !root()->yuDingChooseViewController(); }));
        }
        dismissAlerts();
        EXPECT_TRUE(ReservationImports::entries(folder).isEmpty());
        EXPECT_EQ(billOf(QStringLiteral("A02")), bill);

        // Makes A02 current whichever table the list showed, so that all three cases read and send
        // the same table's lines. Two rows and not four show that the dishes landed once.
        NSServer::setNowDesk(serversteps::openTable(QStringLiteral("A02"), 0));
        list()->reloadData();
        EXPECT_EQ(listRows(), QStringList({"201:101", "301:101"})) << "once";
        sendAll();
        EXPECT_EQ(billLines(bill), QStringList({"201", "301"}));

        // The next case starts from a booked reservation and a free table.
        serverdb::exec(server.dbPath(), "UPDATE desk SET bill_id = NULL WHERE id = 'A02'");
        serverdb::exec(server.dbPath(),
                       "UPDATE reservation SET status = 'booked', bill_id = NULL, arrived_by = NULL WHERE id = 'Y0003'");
        // The saved lines and the current desk go as well. Lines left from this pass would be
        // counted with those of the next one, where the test expects two.
        NSServer::delSaveDish(QStringLiteral("A02"));
        NSServer::setNowDesk(std::make_shared<NSDeskClass>());
        list()->reloadData();
    }
}

TEST_F(ReservationTest, AReservedDishMissingFromTheMenuOpensNothing) {
    // A reference into the live menu, so the dish disappears from what the terminal uses. 301, the
    // other dish of Y0003, is still there: one missing dish must stop the whole import.
    auto& dishes = NSServer::getCaipDB()->m_CaipArray;
    dishes.erase(std::remove_if(dishes.begin(), dishes.end(),
                                [](const CaipPtr& c) { return c->m_strID == QLatin1String("201"); }),
                 dishes.end());
    loadImport(QStringLiteral("Y0003"), QStringLiteral("A02"));
    const DeskPtr before = NSServer::getNowDesk();
    click(view()->bt_ok);
    AlertView* refusal = alertSaying(langText("dishl49"));
    ASSERT_TRUE(refusal);
    shot(QStringLiteral("reservation-not-on-menu"), refusal);
    EXPECT_TRUE(view());
    EXPECT_EQ(NSServer::getNowDesk(), before);
    // The check against the menu must come before the server is asked; otherwise A02 would have a
    // bill by now.
    EXPECT_EQ(billOf(QStringLiteral("A02")), QString(""));
}

// A reserved quantity the keypads would refuse stops every send of the
// table at the server: nothing is opened, and the view says why in the
// keypads' words.
TEST_F(ReservationTest, AReservedQuantityBeyondTheKeypadsLimitOpensNothing) {
    // Only the second dish gets the quantity, so the first is within the limits and the refusal
    // must come from looking at the whole list.
    ASSERT_TRUE(serverdb::exec(server.dbPath(),
                               "UPDATE reservation_dish SET qty = 10002 WHERE reservation_id = 'Y0003' AND seq = 2"));
    loadImport(QStringLiteral("Y0003"), QStringLiteral("A02"));
    const DeskPtr before = NSServer::getNowDesk();
    click(view()->bt_ok);
    // The expected text is taken from the keypad's own function, so the view and the keypads
    // cannot drift apart in their wording unnoticed.
    ASSERT_TRUE(alertSaying(UINumViewController::tooLargeText(NumberLimits::Kind::Quantity)));
    EXPECT_TRUE(view());
    EXPECT_EQ(NSServer::getNowDesk(), before);
    EXPECT_EQ(billOf(QStringLiteral("A02")), QString(""));
}

// The import is the server's once its answer came; a reserved dish sold out
// since the booking stays off the table with its set, the waiter hears
// which, and the send stores the rest.
TEST_F(ReservationTest, ADishSoldOutSinceTheBookingStaysOutWithItsSetAndIsNamed) {
    // The INSERT adds a row only if the UPDATE before it changed none, which changes() = 0 tells.
    // It works for a demo database with or without an entry for 601, and it needs both statements
    // on the same connection.
    ASSERT_TRUE(serverdb::exec(server.dbPath(), "UPDATE sellout SET remaining = 0 WHERE dish_id = '601'; "
                                                "INSERT INTO sellout (dish_id, remaining, reason) "
                                                "SELECT '601', 0, '' WHERE changes() = 0"));
    // The change was made in the server's database, so the tablet's own sold-out list has to be
    // fetched anew before the import. The ASSERT after it makes sure the test does not run with
    // the dish still available.
    ASSERT_TRUE(SoldOutRefresh::now());
    ASSERT_TRUE(NSServer::getSoldOut().isSoldOut(QStringLiteral("601")));
    importInto(QStringLiteral("Y0001"), QStringLiteral("A04"));
    // Y0001 has seven lines. 601 is a member of the set 801, so the head and all four members stay
    // out, and 102 and 902 remain.
    EXPECT_EQ(listRows(), QStringList({"102:101", "902:101"}));
    AlertView* told =
        alertSaying(TextUtil::formatArgs(langText("soldout2"), QStringLiteral("商务套餐（米饭）")));
    ASSERT_TRUE(told);
    shot(QStringLiteral("reservation-sold-out"), told);
    dismissAlerts();
    EXPECT_TRUE(ReservationImports::entries(NSServer::getDataPath()).isEmpty()) << "the import is done";

    sendAll();
    const QString bill = billOf(QStringLiteral("A04"));
    EXPECT_EQ(billLines(bill), QStringList({"102", "902"}));
    EXPECT_EQ(listRows(), QStringList({"102:1", "902:0"})) << "the juice held until called, as booked";
}

// Mode 0: a reserved table chosen in the root's table list.
class ReservedTableTest : public ReservationTest {
protected:
    UIYuDingViewController* chooseReserved(const QString& code) {
        // The view returned here is the root's own, opened by the list's table button, not the one
        // that view() finds under the search screen. A null result means it did not open. EXPECT
        // with an early return stands in for ASSERT, which cannot be used in a function that
        // returns a value.
        click(list()->bt_desk);
        UISelectViewController* d = root()->selectViewController();
        EXPECT_TRUE(d);
        if (!d) return nullptr;
        pick(d, code);
        tap(d, d->m_btOK()->location());
        return root()->yudingViewController();
    }
};

TEST_F(ReservedTableTest, TheViewShowsTheReservationAndConfirmingOpensTheTable) {
    UIYuDingViewController* v = chooseReserved(QStringLiteral("V01"));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->yudType, UIYuDingViewController::kOpenTable);
    EXPECT_EQ(v->lb_title->text(), TextUtil::formatArgs(langText("yuding1"), QString::fromUtf8("牡丹厅")));
    const NSYuDingClass& r = *v->m_yuDing();
    EXPECT_EQ(v->tv_yuDingInfo->text(), TextUtil::formatArgs(langText("yuding2"), QString::fromUtf8("刘先生"),
                                                             r.DiningTime, r.YuDingTime, 8,
                                                             QStringLiteral("13800001111")));
    EXPECT_EQ(v->lb_tb->text(), langText("yuding3"));
    EXPECT_EQ(v->bt_ok->text(), langText("finish"));
    ASSERT_EQ(v->tb_dishs->numberOfRows(0), 7);
    QStringList numbers;
    for (int row = 0; row < 7; ++row) numbers << labelIn(v->tb_dishs->cellForRow(IndexPath{0, row}), "number");
    // Numbers count places, not dishes ordered: the set head has 2, its four members show dashes,
    // and the line after them is 7, not 3.
    EXPECT_EQ(numbers, QStringList({"1", "2", "--", "--", "--", "--", "7"}));
    auto* icon = v->tb_dishs->cellForRow(IndexPath{0, 6})->findChild<ImageView*>(QStringLiteral("type"));
    ASSERT_TRUE(icon);
    // The icon that type 1 gets in the rows test. It belongs to 902, the dish that is still held
    // after the table has been opened.
    EXPECT_EQ(icon->property("imageName").toString(), QStringLiteral("1-22.png"));
    shot(QStringLiteral("reservation-open"), v, fullArea());
    stand(false);
    testutil::expectPlaced(v->lb_title, root(), QRect(0, 48, 768, 40));
    shot(QStringLiteral("reservation-open"), v, fullArea());

    // Confirming here opens the table with its dishes already sent: their states below are 1 and
    // 0, and no sendAll follows. An import leaves them at 101 instead.
    click(v->bt_ok);
    EXPECT_TRUE(waitFor([&] { return !root()->yudingViewController(); }));
    const QString bill = billOf(QStringLiteral("V01"));
    ASSERT_FALSE(bill.isEmpty());
    EXPECT_EQ(NSServer::getNowDesk()->m_strDeskID, QStringLiteral("V01"));
    EXPECT_EQ(NSServer::getNowDesk()->m_iClientNum, 8);
    // Sent: waiting, the held juice held.
    EXPECT_EQ(listRows(), QStringList({"102:1", "801:1", "101:1", "301:1", "701:1", "601:1", "902:0"}));
}

// 活石斑鱼, reserved at the market price, reads 时价 in the view as in the
// order list, never "0元", in either language and orientation.
TEST_F(ReservedTableTest, AnUnpricedMarketPriceDishReadsAsMarketPrice) {
    for (const QString& language : testlang::all()) {
        SCOPED_TRACE(qPrintable(language));
        // The language is switched before the view is opened, so its texts are built in that
        // language.
        testlang::use(language);
        UIYuDingViewController* v = chooseReserved(QStringLiteral("A05"));
        ASSERT_TRUE(v);
        ASSERT_EQ(v->tb_dishs->numberOfRows(0), 2);
        QStringList prices;
        for (int row = 0; row < 2; ++row)
            prices << labelIn(v->tb_dishs->cellForRow(IndexPath{0, row}), "name") + u' ' +
                          labelIn(v->tb_dishs->cellForRow(IndexPath{0, row}), "price");
        // Both rows are compared with name and price together, so a price that slipped to the
        // neighbouring row is noticed. The second price comes from the line itself plus the
        // language's word for the currency.
        EXPECT_EQ(prices, (QStringList{QStringLiteral("活石斑鱼 时价"),
                                       QStringLiteral("清炒时蔬 ") + v->m_yuDing()->m_DishList[1]->GetPrice().text() +
                                           langText("yuan")}));
        for (bool landscape : {true, false}) {
            stand(landscape);
            const NSYuDingClass& r = *v->m_yuDing();
            // The guest, company and remark are handed over because they are the booking's own
            // words and do not follow the language of the terminal.
            langcheck::expectTidy(v, QStringLiteral("the reservation view"), {r.GuestName, r.CompanyName, r.bz});
            shot(QStringLiteral("reservation-market-price-") + testlang::name(language), v, fullArea());
        }
        stand(true);
        click(v->bt_back);
        ASSERT_TRUE(waitFor([&] { return !root()->yudingViewController(); }));
    }
    // The tests compare Chinese texts, so the language is put back for those that run after this
    // one.
    testlang::use(QStringLiteral("CHINESE.TXT"));
}

TEST_F(ReservedTableTest, CancellingLeavesTheTableCurrentAndNotOpened) {
    UIYuDingViewController* v = chooseReserved(QStringLiteral("V01"));
    ASSERT_TRUE(v);
    click(v->bt_back);
    EXPECT_TRUE(waitFor([&] { return !root()->yudingViewController(); }));
    // Choosing the reserved table has already made it current, and cancelling does not undo that.
    // What must not happen is a bill at the server.
    EXPECT_EQ(NSServer::getNowDesk()->m_strDeskID, QStringLiteral("V01"));
    EXPECT_EQ(billOf(QStringLiteral("V01")), QString(""));
}

// An import whose answer was lost, after which another tablet moves the
// party on (or, before the import ever arrived, seats a party there): the
// retry from the search is the first try asked again, under its number and
// naming the bill read then. The server answers what it did, so the dishes
// come to the party wherever it is, never to another party's bill.
TEST_F(ReservationTest, AnImportAskedAgainAfterAnotherTabletActedGoesToItsOwnPartyOnly) {
    LoopbackRelay relay(server.port());
    NSServer::setPort(relay.port());
    NSServer::link().connection()->close();
    WireClient other(server.port(), QStringLiteral("reservations-other"));
    ASSERT_GE(other.login(QStringLiteral("1002"), QStringLiteral("1234")), 0);
    const struct {
        const char* name;
        LoopbackRelay::Mode lost;
    } cases[] = {{"the answer lost, then the party moved", LoopbackRelay::Mode::DropReply},
                 {"the request lost, then another party seated", LoopbackRelay::Mode::DropRequest}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Tells the two losses apart. DropReply means the server has acted and a bill exists;
        // DropRequest means the server never saw the import and the booking is untouched.
        const bool answered = k.lost == LoopbackRelay::Mode::DropReply;
        std::atomic<bool> lose{true};
        relay.setOnRequest([&](const QByteArray& request) {
            relay.setMode(request.contains("<caip") && lose ? k.lost : LoopbackRelay::Mode::Pass);
        });
        loadImport(QStringLiteral("Y0003"), QStringLiteral("A02"));
        click(view()->bt_ok);
        dismissAlerts();
        ASSERT_TRUE(view());
        click(view()->bt_back);
        ASSERT_TRUE(waitFor([&] { return !view(); }));
        lose = false;
        QString bill = billOf(QStringLiteral("A02"));
        QString seated;
        // Confirms that the relay lost what the case says: a bill at A02 if just the answer was
        // lost, none if the request was.
        ASSERT_EQ(bill.isEmpty(), !answered);
        if (answered) {
            // Takes the bill from A02 to A08, so the retry, which names A02, has to find its party
            // by what the server did the first time.
            WireRequest change = WireRequest::typed(800012, other.uid());
            change.set("waiterid", QStringLiteral("1002"));
            change.set("deskid", QStringLiteral("A02"));
            change.set("consumeid", bill);
            change.set("tardeskid", QStringLiteral("A08"));
            ASSERT_FALSE(WireClient::isError(other.exchange(change)));
        } else {
            // A different party now sits at A02, with a bill of its own. The retry still names the
            // state before that, so it must not add the reserved dishes to this bill.
            seated = Xml::childText(
                replyData(XMLDocument(other.exchange(openDeskRequest(other.uid(), QStringLiteral("A02"), 2,
                                                                     QStringLiteral("1002"))))),
                "consumeid");
            ASSERT_FALSE(seated.isEmpty());
        }

        search(QString(""));
        ASSERT_EQ(rowOf(QStringLiteral("Y0003")), 0) << "offered again";
        chooseRow(QStringLiteral("Y0003"));
        click(screen()->bt_onOk);
        ASSERT_TRUE(view());
        click(view()->bt_ok);
        // The server must recognise the retry as this tablet's own earlier request. This message
        // would mean it had taken it for an import by another tablet.
        EXPECT_FALSE(alertSaying(QStringLiteral("已由另一台点菜机导入")));
        dismissAlerts();
        // The cases end differently: a finished import has closed everything, a refused one leaves
        // the view and the search screen up. Both are closed if present, in that order, so the
        // next case starts from the list.
        if (view()) click(view()->bt_back);
        settle();
        if (root()->yuDingChooseViewController()) click(screen()->bt_back);
        settle();
        if (answered) {
            // The party's table now holds its dishes, sent on its bill.
            EXPECT_TRUE(ReservationImports::entries(NSServer::getDataPath()).isEmpty());
            // Shows the table the party sits at now, so that the send goes out from there, on the
            // bill that was opened at A02.
            NSServer::setNowDesk(serversteps::openTable(QStringLiteral("A08"), 0));
            list()->reloadData();
            sendAll();
            EXPECT_EQ(billLines(bill), QStringList({"201", "301"}));
        } else {
            EXPECT_TRUE(billLines(seated).isEmpty()) << "nothing on the other party's bill";
            // The refused retry must not mark the reservation arrived, or the search would no
            // longer offer it to anyone.
            EXPECT_EQ(serverdb::value(server.dbPath(), "SELECT status FROM reservation WHERE id = 'Y0003'"),
                      QStringLiteral("booked"));
        }
        // The next case starts from a booked reservation and free tables.
        serverdb::exec(server.dbPath(), "UPDATE desk SET bill_id = NULL WHERE id IN ('A02', 'A08')");
        serverdb::exec(server.dbPath(),
                       "UPDATE reservation SET status = 'booked', bill_id = NULL, arrived_by = NULL WHERE id = 'Y0003'");
        ReservationImports::forget(NSServer::getDataPath(), QStringLiteral("Y0003"));
        NSServer::delSaveDish(QStringLiteral("A02"));
        NSServer::delSaveDish(QStringLiteral("A08"));
    }
}

// The import's answer was lost and another tablet moved the party it opened:
// asked again, the dishes go with the party, and the list shows the table
// they went to, with them, not the table the party left.
TEST_F(ReservationTest, AnImportWhosePartyMovedShowsTheTableItsDishesWentTo) {
    LoopbackRelay relay(server.port());
    NSServer::setPort(relay.port());
    NSServer::link().connection()->close();
    WireClient other(server.port(), QStringLiteral("reservations-mover"));
    ASSERT_GE(other.login(QStringLiteral("1002"), QStringLiteral("1234")), 0);
    std::atomic<bool> lose{true};
    ASSERT_NO_FATAL_FAILURE(importAnswerLost(relay, lose));
    lose = false;
    const QString bill = billOf(QStringLiteral("A02"));
    ASSERT_FALSE(bill.isEmpty());
    WireRequest change = WireRequest::typed(800012, other.uid());
    change.set("waiterid", QStringLiteral("1002"));
    change.set("deskid", QStringLiteral("A02"));
    change.set("consumeid", bill);
    change.set("tardeskid", QStringLiteral("A08"));
    ASSERT_FALSE(WireClient::isError(other.exchange(change)));

    search(QString(""));
    chooseRow(QStringLiteral("Y0003"));
    click(screen()->bt_onOk);
    ASSERT_TRUE(view());
    click(view()->bt_ok);
    dismissAlerts();
    ASSERT_TRUE(waitFor([&] { return !root()->yuDingChooseViewController(); }));
    EXPECT_EQ(NSServer::getNowDesk()->m_strDeskID, QStringLiteral("A08"));
    // Moving a party changes its table and not its bill, so the bill opened at A02 is still the
    // right one at A08.
    EXPECT_EQ(NSServer::getNowDesk()->m_strConsumeID, bill);
    EXPECT_EQ(listRows(), QStringList({"201:101", "301:101"}));
    sendAll();
    EXPECT_EQ(billLines(bill), QStringList({"201", "301"}));

    serverdb::exec(server.dbPath(), "UPDATE desk SET bill_id = NULL WHERE id IN ('A02', 'A08')");
    serverdb::exec(server.dbPath(),
                   "UPDATE reservation SET status = 'booked', bill_id = NULL, arrived_by = NULL WHERE id = 'Y0003'");
    NSServer::delSaveDish(QStringLiteral("A02"));
    NSServer::delSaveDish(QStringLiteral("A08"));
}

// An import stopped once the server opened the table (its answer lost, the
// waiter gone from the view). The other tablet moves the party on: the next
// start finishes the import, the dishes follow their party, and a search
// read before the start never offers it again. An import whose waiter has no
// session at the start waits; meanwhile the other tablet clears the empty
// table it opened. Asked again from the search, it decides from what the
// server holds now: the bill is closed, so no dish lands anywhere, the
// import ends, and the waiter is told plainly.
TEST_F(ReservationTest, AnImportStoppedAfterTheServerActedEndsFromWhatTheServerHoldsNow) {
    LoopbackRelay relay(server.port());
    NSServer::setPort(relay.port());
    NSServer::link().connection()->close();
    WireClient other(server.port(), QStringLiteral("reservations-clearer"));
    ASSERT_GE(other.login(QStringLiteral("1002"), QStringLiteral("1234")), 0);
    const QString folder = NSServer::getDataPath();
    auto savedAt = [&](const QString& table) {
        QStringList out;
        for (const DeskPtr& d : OfflineOrderFile::read(testutil::readFile(NSServer::deskFilePath(table)),
                                                       OfflineOrderFile::Kind::TableOrder))
            for (const DishPtr& l : d->m_DishList) out << l->m_strCaipID();
        return out;
    };
    // Puts both sides back: tables and reservation at the server, saved lines on the tablet. It
    // runs between the two halves, so that lines saved at A08 in the first cannot pass for a
    // result of the second.
    auto reset = [&] {
        serverdb::exec(server.dbPath(), "UPDATE desk SET bill_id = NULL WHERE id IN ('A02', 'A08')");
        serverdb::exec(server.dbPath(),
                       "UPDATE reservation SET status = 'booked', bill_id = NULL, arrived_by = NULL WHERE id = 'Y0003'");
        NSServer::delSaveDish(QStringLiteral("A02"));
        NSServer::delSaveDish(QStringLiteral("A08"));
    };

    // Moved on, then the start.
    std::atomic<bool> lose{true};
    ASSERT_NO_FATAL_FAILURE(importAnswerLost(relay, lose));
    lose = false;
    const QString moved = billOf(QStringLiteral("A02"));
    ASSERT_FALSE(moved.isEmpty());
    WireRequest change = WireRequest::typed(800012, other.uid());
    change.set("waiterid", QStringLiteral("1002"));
    change.set("deskid", QStringLiteral("A02"));
    change.set("consumeid", moved);
    change.set("tardeskid", QStringLiteral("A08"));
    ASSERT_FALSE(WireClient::isError(other.exchange(change)));
    search(QString(""));
    // The row is chosen before the finishing runs and thus becomes outdated by it. The import
    // pressed further down works from this old choice.
    chooseRow(QStringLiteral("Y0003"));
    ASSERT_TRUE(ReservationImport::finishUnfinished()); // the start
    // The message names A02, the table the import was for, although the dishes have followed the
    // party to A08.
    EXPECT_TRUE(alertSaying(TextUtil::formatArgs(langText("yudresumed"), QStringLiteral("Y0003"), QStringLiteral("A02"))));
    dismissAlerts();
    EXPECT_EQ(savedAt(QStringLiteral("A08")), QStringList({"201", "301"})) << "with the party";
    EXPECT_TRUE(savedAt(QStringLiteral("A02")).isEmpty());
    click(screen()->bt_onOk);
    // The outdated row may be refused at the first press or once the view is up, so the second
    // press is made only if there is a view. Either way the message must appear and A08 must keep
    // its two dishes, not four.
    if (view()) click(view()->bt_ok);
    EXPECT_TRUE(alertSaying(TextUtil::formatArgs(langText("yudsettled"), QStringLiteral("Y0003"))))
        << "the search read before the start offers it no more";
    dismissAlerts();
    EXPECT_EQ(savedAt(QStringLiteral("A08")), QStringList({"201", "301"})) << "once";
    if (view()) click(view()->bt_back);
    click(screen()->bt_back);
    ASSERT_TRUE(waitFor([&] { return !root()->yuDingChooseViewController(); }));
    reset();

    // No session at the start; the other tablet clears the table meanwhile.
    lose = true;
    ASSERT_NO_FATAL_FAILURE(importAnswerLost(relay, lose));
    lose = false;
    const QString opened = billOf(QStringLiteral("A02"));
    ASSERT_FALSE(opened.isEmpty());
    click(screen()->bt_back);
    ASSERT_TRUE(waitFor([&] { return !root()->yuDingChooseViewController(); }));
    // The session is removed at the server and, below, on the tablet. Both are needed for the
    // finishing to have no waiter to act for, which makes it return false and keep its entry.
    ASSERT_TRUE(serverdb::exec(server.dbPath(), QStringLiteral("DELETE FROM session WHERE terminal = '%1'")
                                                    .arg(NSServer::getMacAdr())
                                                    .toUtf8()
                                                    .constData()));
    WaiterSessions::end(QStringLiteral("1001"));
    EXPECT_FALSE(ReservationImport::finishUnfinished()) << "it waits for its waiter";
    ASSERT_EQ(ReservationImports::entries(folder).size(), 1);
    // Clears A02 by the number of the bill the import opened. That bill is then closed while the
    // tablet still holds the entry for it, which is the state the second half is about.
    WireRequest clear = WireRequest::typed(800013, other.uid());
    clear.set("waiterid", QStringLiteral("1002"));
    clear.set("deskid", QStringLiteral("A02"));
    clear.set("deskstate", QStringLiteral("6"));
    clear.set("consumeid", opened);
    ASSERT_FALSE(WireClient::isError(other.exchange(clear)));
    ASSERT_EQ(billOf(QStringLiteral("A02")), QString(""));

    // The waiter logs in again because the retry needs a session, which both sides have just lost.
    serverLogIn("1001");
    openSearch();
    search(QString(""));
    chooseRow(QStringLiteral("Y0003"));
    click(screen()->bt_onOk);
    ASSERT_TRUE(view());
    click(view()->bt_ok);
    const QString plainly = TextUtil::formatArgs(langText("yudcleared"), QStringLiteral("Y0003"), QStringLiteral("A02"));
    AlertView* told = alertSaying(plainly);
    ASSERT_TRUE(told) << qPrintable(lastAlert() ? lastAlert()->message() : QString("(none)"));
    for (const bool landscape : {true, false}) {
        stand(landscape);
        settle();
        shot(QStringLiteral("reservation-bill-closed"), told);
    }
    stand(true);
    dismissAlerts();
    EXPECT_TRUE(ReservationImports::entries(folder).isEmpty()) << "nothing left to import";
    // The screen closes although nothing was imported: the import has ended, and there is nothing
    // left here for the waiter to try again.
    EXPECT_FALSE(root()->yuDingChooseViewController());
    // Neither the table first asked for nor the one used in the first half may hold a saved line.
    // The loop after this checks the same for the lines of the current table in memory.
    for (const char* table : {"A02", "A08"})
        EXPECT_TRUE(savedAt(QString::fromLatin1(table)).isEmpty()) << table;
    for (const DishPtr& l : NSServer::getNowDesk()->m_DishList)
        EXPECT_TRUE(l->m_strCaipID() != QLatin1String("201") && l->m_strCaipID() != QLatin1String("301"));
    EXPECT_EQ(billOf(QStringLiteral("A02")), QString("")) << "the table stays free for the next party";
    openSearch();
    search(QString(""));
    // The tablet has dropped its entry and the server does not list the reservation as booked, so
    // the search has nothing left to offer.
    EXPECT_EQ(rowOf(QStringLiteral("Y0003")), -1);
    click(screen()->bt_back);
    reset();
}

// The server refuses the opening (the reservation was cancelled meanwhile):
// the view stays, for the waiter to go back, and the table is not opened.
TEST_F(ReservedTableTest, AnOpeningTheServerRefusesKeepsTheView) {
    UIYuDingViewController* v = chooseReserved(QStringLiteral("V01"));
    ASSERT_TRUE(v);
    // Cancelled while the view is already open, so the tablet still shows a valid booking and it
    // is the server that refuses at the confirmation.
    ASSERT_TRUE(serverdb::exec(server.dbPath(), "UPDATE reservation SET status = 'cancelled' WHERE id = 'Y0001'"));
    click(v->bt_ok);
    dismissAlerts();
    settle();
    EXPECT_TRUE(root()->yudingViewController()) << "no table opened: the view stays";
    EXPECT_TRUE(billOf(QStringLiteral("V01")).isEmpty());
    click(v->bt_back);
    EXPECT_TRUE(waitFor([&] { return !root()->yudingViewController(); }));
    // Restores the booking at the server after the view is closed, so the status is not changed
    // under an open view.
    serverdb::exec(server.dbPath(), "UPDATE reservation SET status = 'booked' WHERE id = 'Y0001'");
}
