// The server commands against the real restaurant-server on 127.0.0.1, each
// checked by what it changed in the server's records.
#include "CommandTestData.h"
#include "DeskStates.h"
#include "LanguageText.h"
#include "NSATreeClass.h"
#include "NSLangueManager.h"
#include "NSTcpPacket.h"
#include "NSYuDingClass.h"
#include "ServerDb.h"
#include "ServerSuite.h"
#include "TestSupport.h"

#include <chrono>
#include <thread>

using namespace cmdtest;

// Runs the NSServer commands against a live server process and judges each one by SQL read
// straight from the server's database, besides what the terminal's own objects hold afterwards.
// SetUp gives the test its own tablet name, points NSServer at the server and logs a waiter in.
// The helpers then choose, open and fill a table, which also becomes the current one that commands
// without a table argument act on. The server outlives a single test, so the tests work on
// different tables and look rows up by bill or table id. The stopped-server test starts a process
// of its own for the same reason.
class CommandsEndToEnd : public ServerSuite<StateTest> {
protected:
    // The order matters: the tablet name, address and port have to be in place before logIn, which
    // already talks to the server. The running check comes first because server->port() is read
    // further down.
    void SetUp() override {
        StateTest::SetUp();
        ASSERT_TRUE(server && server->running());
        // A tablet of its own per test: the server numbers lines per tablet.
        NSServer::setMacAdr(QStringLiteral("e2e-") +
                            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A fixed yes, so that the outcome does not depend on the network state of the machine
        // running the tests.
        NSServer::setWifiCheck([] { return true; });
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        NSServer::setPort(server->port());
        installMenu();
        logIn("1001", "1234");
    }
    // login answers 0 on success, and only then does the user become the current one. A failed
    // ASSERT leaves just this function, so the caller carries on with whatever user was set
    // before.
    static void logIn(const char* id, const char* password) {
        auto user = std::make_shared<NSUserClass>();
        user->m_strUserID = QString::fromUtf8(id);
        user->m_strPassword = QString::fromUtf8(password);
        ASSERT_EQ(NSServer().login(*user), 0);
        NSServer::setNowUser(user);
    }

    static QString db() { return server->dbPath(); }
    static QString value(const char* sql, const QStringList& args = {}) { return serverdb::value(db(), sql, args); }
    static QStringList rows(const char* sql, const QStringList& args = {}) { return serverdb::rows(db(), sql, args); }
    // IFNULL turns the NULL of a table without a bill into an empty string, so a freed table can
    // be compared with "".
    static QString billOf(const QString& desk) {
        return value("SELECT IFNULL(bill_id, '') FROM desk WHERE id = ?", {desk});
    }

    // A server table read from the server and made current, as the table dialog does.
    DeskPtr chooseTable(const char* id) {
        // EXPECT and not ASSERT, because ASSERT needs a function returning void. After a failed
        // read the table is therefore still made current and returned. The caller and NSServer
        // share one object, so what a command writes into the current table shows through the
        // returned pointer.
        DeskPtr d = table(id);
        EXPECT_TRUE(NSServer().XDeskDetail(*d)) << id;
        NSServer::setNowDesk(d);
        return d;
    }
    // Opens the current table with its guests.
    DeskPtr openTable(const char* id, int guests) {
        DeskPtr d = chooseTable(id);
        // OpenDesk takes the guest count from the table object. It is set after chooseTable
        // because the detail read writes this field too: A02 comes back with 8 in the moving test.
        d->m_iClientNum = guests;
        EXPECT_TRUE(NSServer().OpenDesk(*d)) << id;
        return d;
    }
    // Marks the new lines for sending, numbered by the waiter's line counter as
    // a send numbers them, sends them and reads the table back.
    void send(const DeskPtr& d) {
        for (const DishPtr& l : d->m_DishList) {
            // Lines already sent keep their state and number, so a table can be sent again after
            // new lines are added.
            if (l->m_iState != NSDishClass::kStateNew) continue;
            l->m_iState = NSDishClass::kStateSending;
            // Numbers are drawn in list order, one for each line that goes out.
            l->m_struid = NSServer::getNowUser()->GetDishCount();
        }
        ASSERT_TRUE(NSServer().addDish(*d));
        // The read back brings the server's line ids. Callers look their lines up again with
        // sentLine instead of using the objects they built.
        ASSERT_TRUE(NSServer().XRefreshDishList(*d));
    }
    // A non-empty m_strXfmxID marks a line the server knows, so an unsent line of the same dish is
    // passed over. With several sent lines of one dish the first wins. On a miss the test is
    // marked failed and a line of quantity 0 is returned, so callers can dereference the result.
    DishPtr sentLine(const DeskPtr& d, const char* dishId) {
        for (const DishPtr& l : d->m_DishList)
            if (l->m_strCaipID() == QLatin1String(dishId) && !l->m_strXfmxID.isEmpty()) return l;
        ADD_FAILURE() << "no sent line of " << dishId;
        return line(dishId, 0);
    }
    // Fetches a master-data table into its data file, as the sync does.
    static bool fetchDataFile(const char* table, const QStringList& fields, const char* file) {
        NSTcpPacket query(NSServer::link(), NSTcpPacket::kQuery);
        bool filled = query.setTableName(QString::fromLatin1(table));
        // Once a field is refused, the && keeps the remaining ones from being added, and the query
        // below is not sent.
        for (const QString& f : fields) filled = filled && query.addFieldName(f);
        // The file is written only after the query went out: receiveMessage is not evaluated when
        // sending fails.
        return filled && query.sendPacketForRecord() &&
               NSServer().stringWriterToFile(NSServer::getDataPath() + u'/' + QString::fromLatin1(file),
                                             query.receiveMessage());
    }

};

TEST_F(CommandsEndToEnd, TableMapCarriesTheServersStates) {
    ASSERT_TRUE(fetchDataFile("ssdept", {"uid", "dptName"}, "ssdept.dat"));
    ASSERT_TRUE(fetchDataFile("zuot", {"zuot_id", "zuot_mingc", "ZUOT_CANTID", "zuot_maxrs"}, "zuot.dat"));
    openTable("T01", 2);
    // Gives the offline list an entry to leave out. Without it, finding no offline name in the
    // first download would prove nothing.
    NSServer::getOutDesk()->append(table(""));

    ASSERT_TRUE(NSServer().DownloadDeskState(false));
    std::shared_ptr<NSATreeClass> map = NSServer::getDesks();
    const int t01 = map->FindID(QStringLiteral("T01"));
    // The row must be known to exist before it indexes m_state and m_str1 below, hence ASSERT and
    // not EXPECT.
    ASSERT_GT(t01, 0);
    EXPECT_EQ(map->m_state[t01], DeskState::kOpen);
    // For an open table m_str1 carries the bill id; for a reserved one the same column carries the
    // reservation id, which the reservation test relies on.
    EXPECT_EQ(map->m_str1[t01], billOf(QStringLiteral("T01")));
    const int v01 = map->FindID(QStringLiteral("V01"));
    ASSERT_GT(v01, 0);
    EXPECT_EQ(map->m_state[v01], DeskState::kReservedWithDishes) << "reserved for tonight, dishes ordered";
    EXPECT_EQ(map->m_name.indexOf(QStringLiteral("离线点菜")), -1) << "no offline entries asked for";

    ASSERT_TRUE(NSServer().DownloadDeskState(true));
    // Asked for anew instead of read from `map`, so the check looks at the tree that is current
    // after the second download.
    EXPECT_GT(NSServer::getDesks()->m_name.indexOf(QStringLiteral("离线点菜")), 0);
}

// Follows one bill through its whole life: opened on A01, changed twice, moved to A02 and cleared
// there. The bill id is kept from the opening, so the row can still be read when no table names it
// any more.
TEST_F(CommandsEndToEnd, OpeningChangingMovingAndClearingATable) {
    DeskPtr a01 = chooseTable("A01");
    EXPECT_EQ(a01->m_strDeskState, DeskState::kFree);
    a01->m_iClientNum = 4;
    ASSERT_TRUE(NSServer().OpenDesk(*a01));
    const QString bill = billOf(QStringLiteral("A01"));
    ASSERT_FALSE(bill.isEmpty());
    // OpenDesk writes the new bill id and the open state back into the table it was given.
    EXPECT_EQ(a01->m_strConsumeID, bill);
    EXPECT_EQ(a01->m_strDeskState, DeskState::kOpen);
    EXPECT_EQ(value("SELECT guests || '|' || waiter_id || '|' || status FROM bill WHERE id = ?", {bill}),
              QStringLiteral("4|1001|open"));

    // Takes no table: it works on the current one, which chooseTable made A01.
    ASSERT_TRUE(NSServer().setDeskPeoples(6));
    EXPECT_EQ(value("SELECT guests FROM bill WHERE id = ?", {bill}), QStringLiteral("6"));
    EXPECT_EQ(a01->m_iClientNum, 4) << "the caller takes the new count";

    ASSERT_TRUE(NSServer().changeDesk(QStringLiteral("8"), QStringLiteral("李强"), QStringLiteral("靠窗")));
    // The waiter's name lands in waiter_note, a column apart from the waiter_id that was recorded
    // as 1001 at the opening.
    EXPECT_EQ(value("SELECT guests || '|' || waiter_note || '|' || remark FROM bill WHERE id = ?", {bill}),
              QString::fromUtf8("8|李强|靠窗"));

    // Moved to A02: the bill goes along, A01 is free.
    DeskPtr a02 = table("A02");
    // The argument is the target; the source is the current table, still A01.
    ASSERT_TRUE(NSServer().XDeskChange(*a02));
    EXPECT_EQ(billOf(QStringLiteral("A02")), bill);
    EXPECT_EQ(billOf(QStringLiteral("A01")), QString(""));
    EXPECT_EQ(value("SELECT desk_id FROM bill WHERE id = ?", {bill}), QStringLiteral("A02"));

    // clearDesk also acts on the current table, so A02 has to be chosen first. The detail read
    // shows that the 8 guests moved along with the bill.
    a02 = chooseTable("A02");
    EXPECT_EQ(a02->m_strConsumeID, bill);
    EXPECT_EQ(a02->m_iClientNum, 8);
    ASSERT_TRUE(NSServer().clearDesk());
    EXPECT_EQ(billOf(QStringLiteral("A02")), QString(""));
    // Clearing keeps the bill's row and only changes its status, while the table lets go of it.
    EXPECT_EQ(value("SELECT status FROM bill WHERE id = ?", {bill}), QStringLiteral("cleared"));
}

TEST_F(CommandsEndToEnd, OpeningWithWaiterAndRemark) {
    DeskPtr a03 = chooseTable("A03");
    a03->m_iClientNum = 3;
    // The same columns as in changeDesk, but filled by the opening command itself.
    ASSERT_TRUE(NSServer().OpenDesk(*a03, QStringLiteral("王芳"), QStringLiteral("生日")));
    EXPECT_EQ(value("SELECT guests || '|' || waiter_note || '|' || remark FROM bill WHERE id = ?",
                    {billOf(QStringLiteral("A03"))}),
              QString::fromUtf8("3|王芳|生日"));
}

// Sends a plain dish, a set with two members and a dish with a remark, then takes the read-back
// lines through weighing, hastening, serving and returning. Each later step builds on the rows
// left by the one before.
TEST_F(CommandsEndToEnd, OrderLinesGoToTheBillAndComeBack) {
    DeskPtr d = openTable("A04", 2);
    const QString bill = d->m_strConsumeID;
    DishPtr head = line("801", 1), meat = line("101", 1), greens = line("301", 1);
    // The head carries both flags, the members only m_bisExp. That difference comes back from the
    // server as is_set 1, is_member 1 for the head and 0, 1 for the members.
    head->m_bisSet = head->m_bisExp = true;
    meat->m_bisExp = greens->m_bisExp = true;
    // The members go out at price 0, which leaves the set's price on its head line.
    meat->m_strPrice = greens->m_strPrice = QStringLiteral("0");
    DishPtr duck = line("102", 2), juice = line("902", 2);
    juice->m_strRemark = QStringLiteral("少冰");
    d->m_DishList = {duck, head, meat, greens, juice};
    // Called once the list has its final order: the duck is at 0, the head at 1 and its members at
    // 2 and 3. Parent positions are list indexes, so putting a line in front later would shift
    // them.
    d->RenumberParentPos();
    send(d);

    // The subselect replaces head_id by the head's dish id, so the expected rows need no ids
    // handed out by the server. Ordering by id shows that the lines were stored in the order of
    // the list.
    EXPECT_EQ(rows("SELECT dish_id || '|' || qty || '|' || is_set || '|' || is_member || '|' || "
                   "IFNULL((SELECT dish_id FROM line h WHERE h.id = line.head_id), '') || '|' || remark "
                   "FROM line WHERE bill_id = ? ORDER BY id",
                   {bill}),
              QStringList({"102|2.0|0|0||", "801|1.0|1|1||", "101|1.0|0|1|801|", "301|1.0|0|1|801|",
                           QString::fromUtf8("902|2.0|0|0||少冰")}));
    // Read back: every line now holds the server's id, in the server's order.
    ASSERT_EQ(d->m_DishList.size(), 5);
    for (const DishPtr& l : d->m_DishList) EXPECT_FALSE(l->m_strXfmxID.isEmpty()) << qPrintable(l->m_strCaipID());
    // Index 2 is the first member, and 1 is the index of its head in the list just read back.
    EXPECT_EQ(d->m_DishList[2]->m_parentpos, 1);

    // Hastening, serving; a weighing only of a dish sold by weight.
    const DishPtr sentDuck = sentLine(d, "102");
    EXPECT_FALSE(NSServer().XModifyDishQty(*sentDuck, *d, QStringLiteral("3")));
    // The refused weighing must leave the ordered quantity of 2 untouched on the server.
    EXPECT_EQ(value("SELECT qty FROM line WHERE id = ?", {sentDuck->m_strXfmxID}), QStringLiteral("2.0"));
    ASSERT_TRUE(NSServer().XHastenDish(*sentDuck, QStringLiteral("1001"), QStringLiteral("3"), QStringLiteral("催菜")));
    const DishPtr sentJuice = sentLine(d, "902");
    // The same command as the hastening above, with another code and message. The server files
    // code 3 as "hasten" and code 2 as "serve", and serving also moves the line to state 3.
    ASSERT_TRUE(NSServer().XHastenDish(*sentJuice, QStringLiteral("1001"), QStringLiteral("2"), QStringLiteral("划菜")));
    // Quantity events are filtered out, so the list compares just the hastening and the serving,
    // in the order they were sent.
    EXPECT_EQ(rows("SELECT kind || '|' || code || '|' || message FROM line_event WHERE bill_id = ? "
                   "AND kind <> 'quantity' ORDER BY id",
                   {bill}),
              QStringList({QString::fromUtf8("hasten|3|催菜"), QString::fromUtf8("serve|2|划菜")}));
    EXPECT_EQ(value("SELECT state FROM line WHERE id = ?", {sentJuice->m_strXfmxID}), QStringLiteral("3"));

    // A return of one duck: a return line of the sent line, sent after an empty order.
    DishPtr back = NSDishClass::initWithDish(*sentDuck);
    back->m_fQuantity = -1;
    back->m_iState = NSDishClass::kStateSending;
    back->m_strRemark = QStringLiteral("客人取消");
    back->m_struid = NSServer::getNowUser()->GetDishCount();
    d->m_DishList.append(back);
    // Resets what the host has recorded, so the count of wait logos below belongs to this addDish
    // alone.
    host.clear();
    EXPECT_FALSE(NSServer().addDish(*d)) << "only a return: nothing to order";
    EXPECT_EQ(host.waitLogoShown(), 0) << "and nothing sent";
    ASSERT_TRUE(NSServer().XDelDish(*d));
    // 2 ordered minus 1 returned leaves 1 on the original line.
    EXPECT_EQ(value("SELECT qty FROM line WHERE id = ?", {sentDuck->m_strXfmxID}), QStringLiteral("1.0"));
    EXPECT_EQ(value("SELECT qty || '|' || reason FROM line_return WHERE line_id = ?", {sentDuck->m_strXfmxID}),
              QString::fromUtf8("1.0|客人取消"));
    ASSERT_TRUE(NSServer().XRefreshDishList(*d));
    // The list held 6 entries with the return appended and is back to the server's 5.
    EXPECT_EQ(d->m_DishList.size(), 5) << "the return line gives way to the server's rows";
    EXPECT_EQ(sentLine(d, "102")->m_fQuantity, 1.0f);
}

// The bill is 2 x 48 for dish 101 plus 38 for dish 103, so 134, and all figures below follow from
// it. The discount steps depend on each other, since each checks what the previous one left on the
// bill.
TEST_F(CommandsEndToEnd, PrintingDiscountsAndCalls) {
    DeskPtr d = openTable("A06", 4);
    const QString bill = d->m_strConsumeID;
    d->m_DishList = {line("101", 2), line("103", 1)};
    send(d);
    // Added after send, so the server has no row for it. The guest print still counts it, as one
    // line and not as four portions.
    d->m_DishList.append(line("601", 4)); // not sent yet

    ASSERT_TRUE(NSServer().XPrint());
    ASSERT_TRUE(NSServer().XPrint2());
    const QStringList prints = rows("SELECT kind || '|' || text FROM print_job WHERE bill_id = ? ORDER BY id", {bill});
    // Must hold before prints[0] and prints[1] are read. Ordered by id, the first is the job of
    // XPrint and the second that of XPrint2.
    ASSERT_EQ(prints.size(), 2);
    EXPECT_TRUE(prints[0].startsWith(QStringLiteral("statement|"))) << qPrintable(prints[0]);
    EXPECT_TRUE(prints[0].contains(QStringLiteral("红烧肉")));
    EXPECT_TRUE(prints[1].startsWith(QStringLiteral("guest|"))) << qPrintable(prints[1]);
    EXPECT_TRUE(prints[1].contains(QStringLiteral("1 行菜品尚未送单"))) << qPrintable(prints[1]);

    ASSERT_TRUE(NSServer().getRebate());
    const auto rebate = NSServer::getCaipDB()->m_rebate;
    // mid(1) skips row 0, which is not an entry of the list. The last code is the empty one of the
    // cancelling entry.
    EXPECT_EQ(rebate->m_code.mid(1), QStringList({"D95", "D90", "D88", "D80", ""}));
    EXPECT_EQ(rebate->m_name.last(), QStringLiteral("取消折扣"));

    const std::optional<QString> page = NSServer().getNowRebate(QStringLiteral("D90"), 10.0f);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->contains(QStringLiteral("九折"))) << qPrintable(*page);
    EXPECT_TRUE(page->contains(QStringLiteral("134"))) << "2 x 48 + 38";
    EXPECT_EQ(value("SELECT discount_id || '|' || discount_amount FROM bill WHERE id = ?", {bill}),
              QStringLiteral("D90|10.0"));
    // No template and no amount only reads: the bill keeps both, and the
    // answer says what it holds.
    const std::optional<BillPreview> read = NSServer().billPreview(std::nullopt, QString(""));
    ASSERT_TRUE(read && read->hasFigures);
    EXPECT_EQ(value("SELECT IFNULL(discount_id, '-') || '|' || discount_amount FROM bill WHERE id = ?", {bill}),
              QStringLiteral("D90|10.0"));
    EXPECT_EQ(read->discountId, QStringLiteral("D90"));
    EXPECT_EQ(read->amount, QStringLiteral("10"));
    // The bill has not changed since `page` was made, so the same figures must give the same text.
    EXPECT_EQ(read->text(&langText), *page);
    // In English the terminal words the server's figures itself.
    NSServer::getLangueManager()->loadLangue(QStringLiteral("ENGLISH.TXT"));
    // The text is built while English is loaded and kept in a string, because Chinese comes back
    // on the next line. The later search for a Chinese label in the page would otherwise pass for
    // the wrong reason.
    const QString english = read->text(&langText);
    NSServer::getLangueManager()->loadLangue(QStringLiteral("CHINESE.TXT"));
    // 134 at 90% takes off 13.4 and leaves 120.6; the amount of 10 then gives 110.6 to pay. arg()
    // fills %1 and %2 and leaves the percent sign of "(90%)" alone, as no digit follows it.
    EXPECT_EQ(english, QStringLiteral("Table: %1  Bill: %2\nTotal: 134 yuan\nDiscountable: 134 yuan\n"
                                      "Discount: 九折 (90%) -13.4 yuan\nAmount off: -10 yuan\nTo pay: 110.6 yuan")
                           .arg(read->desk, bill));
    // "get" with an amount keeps the template; the cancelling entry's "" drops it.
    ASSERT_TRUE(NSServer().getNowRebate(std::nullopt, 5.0f));
    EXPECT_EQ(value("SELECT IFNULL(discount_id, '-') || '|' || discount_amount FROM bill WHERE id = ?", {bill}),
              QStringLiteral("D90|5.0"));
    // A typed 0 takes the amount off, and the page says so.
    const std::optional<QString> noAmount = NSServer().getNowRebate(std::nullopt, 0.0f);
    ASSERT_TRUE(noAmount);
    EXPECT_EQ(
        value("SELECT IFNULL(discount_id, '-') || '|' || discount_amount FROM bill WHERE id = ?", {bill}),
        QStringLiteral("D90|0.0"));
    EXPECT_FALSE(noAmount->contains(QStringLiteral("优惠金额"))) << qPrintable(*noAmount);
    ASSERT_TRUE(NSServer().getNowRebate(QString(""), 0.0f));
    // The query shows a missing discount as "-": the empty template cleared discount_id, where
    // std::nullopt left D90 in place above.
    EXPECT_EQ(value("SELECT IFNULL(discount_id, '-') || '|' || discount_amount FROM bill WHERE id = ?", {bill}),
              QStringLiteral("-|0.0"));

    ASSERT_TRUE(NSServer().XCall());
    // XCall takes no arguments, so the table, bill and waiter recorded here come from the current
    // table and user.
    EXPECT_EQ(value("SELECT desk_id || '|' || bill_id || '|' || waiter_id FROM waiter_call WHERE bill_id = ?", {bill}),
              QStringLiteral("A06|%1|1001").arg(bill));
}

TEST_F(CommandsEndToEnd, TableDetailWithADishTheLocalMenuLacks) {
    DeskPtr d = openTable("A07", 2);
    d->m_DishList = {line("101", 1), line("104", 1), line("301", 1)}; // 104 is not in the local menu
    send(d);
    // Makes sure all three lines, 104 included, are on the server before the read is tested.
    ASSERT_EQ(value("SELECT count(*) FROM line WHERE bill_id = ?", {d->m_strConsumeID}), QStringLiteral("3"));

    // Drops earlier alerts, so that the count of 1 below covers this read only.
    host.clear();
    // A new object without lines: whatever it holds afterwards was filled in by the failing read.
    DeskPtr again = table("A07");
    EXPECT_FALSE(NSServer().XDeskDetail(*again));
    EXPECT_EQ(host.alerts().size(), 1);
    EXPECT_TRUE(host.alerts().value(0).contains(QStringLiteral("请先同步")));
    ASSERT_EQ(again->m_DishList.size(), 3);
    EXPECT_EQ(again->m_DishList[0]->m_strCaipName, QStringLiteral("红烧肉"));
    EXPECT_EQ(again->m_DishList[0]->m_strUserName, QStringLiteral("张敏"));
    // The unknown dish keeps its place with an empty name, and the line after it is still
    // resolved. The read answers false and yet fills the whole list.
    EXPECT_EQ(again->m_DishList[1]->m_strCaipName, QString(""));
    EXPECT_EQ(again->m_DishList[2]->m_strCaipName, QStringLiteral("清炒时蔬"));
}

TEST_F(CommandsEndToEnd, AReservationReadAndOpenedWithItsDishes) {
    ASSERT_TRUE(fetchDataFile("ssdept", {"uid", "dptName"}, "ssdept.dat"));
    ASSERT_TRUE(fetchDataFile("zuot", {"zuot_id", "zuot_mingc", "ZUOT_CANTID", "zuot_maxrs"}, "zuot.dat"));
    ASSERT_TRUE(NSServer().DownloadDeskState(false));
    const std::shared_ptr<NSATreeClass> map = NSServer::getDesks();
    const int v01 = map->FindID(QStringLiteral("V01"));
    // `v01` indexes m_str1 below, so a missing row has to end the test here.
    ASSERT_GT(v01, 0);

    DeskPtr desk = table("V01", "");
    desk->m_strConsumeID = map->m_str1[v01]; // a reserved table names its reservation
    NSYuDingClass yuding;
    ASSERT_TRUE(NSServer().XYuDingInfo(*desk, yuding));
    EXPECT_EQ(yuding.GuestName, QStringLiteral("刘先生"));
    EXPECT_EQ(yuding.clientNum, 8);
    EXPECT_EQ(yuding.bz, QStringLiteral("靠窗，需要儿童椅"));
    ASSERT_EQ(yuding.m_DeskList.size(), 1);
    EXPECT_EQ(yuding.m_DeskList[0]->m_strDeskID, QStringLiteral("V01"));
    EXPECT_EQ(yuding.m_DishList.size(), 7);

    // OpenYudingDesk gets only the reservation; the table to open is the current one, so it must
    // be set first.
    NSServer::setNowDesk(desk);
    ASSERT_TRUE(NSServer().OpenYudingDesk(yuding));
    const QString bill = billOf(QStringLiteral("V01"));
    ASSERT_FALSE(bill.isEmpty());
    // `desk` is the current table object, so the command's results show in it: the bill id takes
    // the place of the reservation id, and the guest count comes from the reservation.
    EXPECT_EQ(desk->m_strConsumeID, bill);
    EXPECT_EQ(desk->m_iClientNum, 8);
    EXPECT_EQ(value("SELECT status || '|' || bill_id FROM reservation WHERE id = 'Y0001'"),
              QStringLiteral("arrived|%1").arg(bill));
    // The 7 dishes of the reservation have become 7 lines of the bill.
    EXPECT_EQ(value("SELECT count(*) FROM line WHERE bill_id = ?", {bill}), QStringLiteral("7"));

    ASSERT_TRUE(NSServer().XDeskDetail(*desk));
    ASSERT_EQ(desk->m_DishList.size(), 7);
    EXPECT_EQ(desk->m_DishList[1]->m_strCaipName, QStringLiteral("商务套餐"));
    // Index 1 is the set's head, so the line behind it points back to 1.
    EXPECT_EQ(desk->m_DishList[2]->m_parentpos, 1);
}

TEST_F(CommandsEndToEnd, AReservationFromTheListImportedIntoATable) {
    DeskPtr desk = table("A05", "Y0003"); // the reservation screen puts the picked id here
    NSYuDingClass yuding;
    ASSERT_TRUE(NSServer().XYuDingInfo2(*desk, yuding));
    EXPECT_EQ(yuding.GuestName, QStringLiteral("赵小姐"));
    EXPECT_EQ(yuding.m_DishList.size(), 2);

    NSServer::setNowDesk(desk);
    // The import variant, likewise given no table: it opens the current A05 for a reservation
    // picked by id.
    ASSERT_TRUE(NSServer().OpenYudingDesk2(yuding));
    const QString bill = billOf(QStringLiteral("A05"));
    ASSERT_FALSE(bill.isEmpty());
    // The field that held Y0003 for the lookup now names the bill.
    EXPECT_EQ(desk->m_strConsumeID, bill);
    EXPECT_EQ(value("SELECT status FROM reservation WHERE id = 'Y0003'"), QStringLiteral("arrived"));
}

TEST_F(CommandsEndToEnd, RefusalsAnswerNoAndKeepTheTable) {
    DeskPtr d = openTable("A08", 2);
    d->m_DishList = {line("101", 1)};
    send(d);
    const QString bill = d->m_strConsumeID;

    // A bill the server no longer holds for the table.
    d->m_strLinesBill = QStringLiteral("999999");
    // A line waiting to be sent gives addDish something to order. With sent lines alone it could
    // answer false without asking the server.
    d->m_DishList.append(line("102", 1, NSDishClass::kStateSending));
    d->m_DishList.last()->m_struid = NSServer::getNowUser()->GetDishCount();
    // Taken after the stale bill and the extra line are in place, so that it shows only what the
    // refused commands change.
    const QString stale = snapshot(*d);
    host.clear();
    EXPECT_FALSE(NSServer().clearDesk());
    EXPECT_FALSE(NSServer().XPrint());
    EXPECT_FALSE(NSServer().addDish(*d));
    EXPECT_FALSE(NSServer().setDeskPeoples(5));
    // One alert for each of the four refused commands.
    EXPECT_EQ(host.alerts().size(), 4);
    EXPECT_EQ(snapshot(*d), stale);
    EXPECT_EQ(billOf(QStringLiteral("A08")), bill) << "still open";
    // One line and 2 guests: neither the pending dish nor the count of 5 reached the bill.
    EXPECT_EQ(value("SELECT count(*) || '|' || max(guests) FROM line JOIN bill ON bill.id = line.bill_id "
                    "WHERE bill.id = ?",
                    {bill}),
              QStringLiteral("1|2"));
    EXPECT_EQ(value("SELECT count(*) FROM print_job WHERE bill_id = ?", {bill}), QStringLiteral("0"));

    // Another tablet may not open the table again.
    NSServer::setMacAdr(QStringLiteral("e2e-other-tablet"));
    logIn("1002", "1234");
    DeskPtr again = table("A08");
    again->m_iClientNum = 2;
    const QString fresh = snapshot(*again);
    host.clear();
    EXPECT_FALSE(NSServer().OpenDesk(*again));
    EXPECT_EQ(snapshot(*again), fresh);
    EXPECT_EQ(host.alerts().size(), 1);
    EXPECT_EQ(billOf(QStringLiteral("A08")), bill);
}

TEST_F(CommandsEndToEnd, AStoppedServerAnswersNoAndChangesNothing) {
    ServerProcess own;
    // A private process, because stopping the suite's server would take it away from the other
    // tests.
    ASSERT_TRUE(own.start()) << qPrintable(own.log());
    NSServer::setPort(own.port());
    logIn("1001", "1234");
    DeskPtr d = openTable("A09", 2);
    d->m_DishList = {line("101", 1)};
    send(d);
    // Left unsent, so that addDish has work to do and fails on the connection, not on an empty
    // order.
    d->m_DishList.append(line("102", 1, NSDishClass::kStateSending));
    // Has to succeed before going on, or the commands below could still find a server.
    ASSERT_EQ(own.stop(), 0);

    const QString before = snapshot(*d);
    NSYuDingClass yuding;
    const std::function<bool()> commands[] = {
        [&] { return NSServer().XDeskDetail(*d); },       [&] { return NSServer().XRefreshDishList(*d); },
        [&] { return NSServer().addDish(*d); },           [&] { return NSServer().OpenDesk(*d); },
        [&] { return NSServer().setDeskPeoples(3); },     [&] { return NSServer().clearDesk(); },
        [&] { return NSServer().XYuDingInfo(*d, yuding); }, [&] { return NSServer().XCall(); },
    };
    for (const auto& c : commands) {
        EXPECT_FALSE(c());
        // Compared after each command, not once at the end, so a change shows up with the command
        // that made it.
        EXPECT_EQ(snapshot(*d), before);
    }
    // Kept out of the array because it returns an optional page and not a bool; here an empty
    // optional is the refusal.
    EXPECT_FALSE(NSServer().getNowRebate(std::nullopt, 0));
    EXPECT_TRUE(host.toasts().contains(QStringLiteral("网络连接失败")));
}

TEST_F(CommandsEndToEnd, ScreenNoticesReachTheServer) {
    NSServer::sendTV(QStringLiteral("goform"), QStringLiteral("T02"), QStringLiteral("宴会厅"));
    QString got;
    // sendTV gives no answer to wait for, so the database is polled every 100 ms for up to 60 s.
    // The steady clock keeps the limit unaffected by changes of the system time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (got.isEmpty() && std::chrono::steady_clock::now() < until) {
        // No other test in this suite sends a notice for T02, so a row found here belongs to this
        // one.
        got = value("SELECT screen || '|' || detail FROM screen_notice WHERE desk_id = 'T02'");
        if (got.isEmpty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(got, QString::fromUtf8("goform|宴会厅"));
}
