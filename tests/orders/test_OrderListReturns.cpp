// Returning, giving and hastening sent dishes from the order list, and
// serving or holding every new line, driven as a waiter would against the
// real restaurant-server (through a relay that can lose a reply); the server's
// database says what was booked. Screenshots of every question.
#include "OrderListOnServer.h"
#include "Orders.h"
#include "WireClient.h"
#include "OrderSender.h"
#include "SendRoad.h"
#include "WaiterSessions.h"

#include <functional>

using namespace cmdtest;
using namespace orderlist;

// The tests share one pattern: order() puts sent lines on a table, tap(), press(), choose() and
// enter() play the waiter, and the outcome is checked in up to three places: the list on screen,
// the notices shown, and what the server booked. Where a network loss matters, decide looks at
// each request and picks what the relay does with it. DropRequest means the server never hears it,
// while DropReply means the server acts and only the tablet is left not knowing.
class OrderListReturns : public OrderListOnServer {
protected:
    // The server's reason over the list as the root shows it, in both orientations.
    void showAsTheRootDoes(const QString& message, const char* name) {
        // Notices left from the step before are closed first, so that the picture holds this one
        // alone. The server's reasons arrive in host.alerts() and not among the list's own alerts,
        // which is why the view has to be built here from the text.
        dismissAlerts();
        auto* shown = new AlertView(words("tishi"), message, nullptr, words("onok"), {}, root.get());
        shown->show();
        shot(name);
        shown->dismiss();
    }
};

// ---- returns ----

TEST_F(OrderListReturns, AOneLineReturnAsksReasonThenQuantityAndTheServerKeepsTheRest) {
    order({line("101", 2)});
    desk->m_DishList << line("601", 1); // ordered after the send: stays unsent
    screen->reloadData();
    tap(0, "deleteButton");
    ASSERT_TRUE(screen->selectViewController());
    EXPECT_EQ(screen->selectViewController()->m_tag(), 980005);
    EXPECT_EQ(screen->selectViewController()->m_title()->text(),
              TextUtil::formatArgs(words("dishl4"), QString::fromUtf8("红烧肉"), 2.0));
    EXPECT_EQ(offered(), QStringList({"客人取消", "上菜太慢", "菜品质量问题", "其他"}));
    shot("return-reason");
    choose(QString::fromUtf8("客人取消"));
    ASSERT_TRUE(screen->numViewController());
    UINumViewController* keypad = screen->numViewController();
    EXPECT_EQ(keypad->m_tag(), 760005);
    EXPECT_EQ(keypad->m_strNum(), QStringLiteral("2"));
    EXPECT_EQ(keypad->s_title(), TextUtil::formatArgs(words("dishl40"), QString::fromUtf8("红烧肉"), 2.0));
    shot("return-quantity");

    // The table already returns all of it while a return of it waits unsent.
    DishPtr pending = NSDishClass::initWithDish(desk->m_DishList[0]);
    // The line holds 2 and this unsent return takes 2, so 2 - 2 = 0 is left to give back. It
    // shares the line's other data through initWithDish and differs only in its quantity and its
    // unsent state.
    pending->m_fQuantity = -2;
    pending->m_iState = NSDishClass::kStateNew;
    desk->m_DishList << pending;
    const struct {
        const char* typed;
        bool alreadyReturned;
    } refused[] = {{"3", false}, {"0", false}, {"-1", false}, {"1", true}};
    // The first three entries are wrong by themselves for a line of 2: 3 is too many, 0 and -1 are
    // no return at all. The last, 1, would be accepted for the line alone and is refused only
    // because the waiting return already covers both, so it is the one case that needs pending on
    // the list.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.typed);
        if (!c.alreadyReturned)
            desk->m_DishList.removeAll(pending);
        else if (!desk->m_DishList.contains(pending))
            desk->m_DishList << pending;
        keypad->setM_strNum(QString::fromLatin1(c.typed));
        // The keypad's confirm is called directly, because a refused entry must leave the same
        // keypad open with the typed text in it, and both are compared after the notice is closed.
        screen->NumDlgOk();
        ASSERT_TRUE(lastAlert());
        EXPECT_EQ(lastAlert()->message(), words("dishl45"));
        lastAlert()->pressButton(0);
        EXPECT_EQ(screen->numViewController(), keypad) << "the keypad stays open";
        EXPECT_EQ(keypad->m_strNum(), QString::fromLatin1(c.typed));
    }
    // The waiting return has to go before the accepted entry below; with it on the list, that 1
    // would be refused like the last case of the loop.
    desk->m_DishList.removeAll(pending);
    EXPECT_EQ(returns(), QStringList()) << "nothing refused reached the server";

    // 1 of 2 goes back: the server keeps 2 - 1 = 1 on the line and books one return of 1 under
    // R01, the code of the reason chosen above. The list then has the shortened line in row 0 and
    // the unsent 601 in row 1.
    enter("1");
    EXPECT_TRUE(AlertView::openAlerts().isEmpty()) << qPrintable(alertMessages().join(u'|'));
    EXPECT_EQ(stored(), QStringList({"101 1.0"}));
    EXPECT_EQ(returns(), QStringList({"101 1.0 R01"}));
    ASSERT_EQ(desk->m_DishList.size(), 2);
    EXPECT_EQ(text(0, "quantity"), QString::fromUtf8("1份"));
    EXPECT_EQ(desk->m_DishList[1]->m_strCaipID(), QStringLiteral("601"));
    EXPECT_EQ(desk->m_DishList[1]->m_iState, NSDishClass::kStateNew);
    EXPECT_EQ(unsentInOrderFile(), QStringList({"601:0"})) << "the unsent line is saved";

    // A full return that was a full return before is refused at once.
    desk->m_DishList[0]->m_fQuantity = 1;
    tap(0, "deleteButton");
    choose(QString::fromUtf8("其他"));
    // 2 was a valid return for the line as ordered, but one has gone back already, so the limit is
    // now 1 and the entry is refused. The limit follows what remains and not the quantity first
    // sent.
    enter("2");
    EXPECT_EQ(alertMessages(), QStringList{words("dishl45")}) << "only 1 remains";
}

TEST_F(OrderListReturns, ADishWithAnAddOnGivesBackTheAddOnInProportion) {
    DishPtr noodles = line("501", 2), egg = line("505", 2);
    // Only the dish carries m_bisSet; the egg has m_bisExp and m_bAddOn alone. The next test
    // leaves m_bisSet off the dish, and there the tablet has to list the add-on in the request
    // itself.
    noodles->m_bisSet = noodles->m_bisExp = noodles->m_bAddOn = true;
    egg->m_bisExp = egg->m_bAddOn = true;
    order({noodles, egg, line("103", 1)});
    tap(rowOf("501"), "deleteButton");
    choose(QString::fromUtf8("上菜太慢"));
    enter("1");
    EXPECT_EQ(stored(), QStringList({"501 1.0", "505 1.0", "103 1.0"}));
    EXPECT_EQ(returns(), QStringList({"501 1.0 R02", "505 1.0 R02"})) << "each booked once";
}

TEST_F(OrderListReturns, ALineWithoutMembersNamesItsAddOnsInProportionWithItsReason) {
    // Lines as another terminal might hold them: the add-on hangs on a line
    // that carries no member flag, so the tablet names the add-on itself.
    DishPtr noodles = line("501", 2, 1), egg = line("505", 2, 1);
    // These lines are never sent, so they get their server ids by hand. The ids are what the
    // request is checked for below.
    noodles->m_strXfmxID = QStringLiteral("90001");
    egg->m_strXfmxID = QStringLiteral("90002");
    egg->m_bAddOn = true;
    desk->m_DishList = {noodles, egg};
    // Renumbering comes first, then the egg takes over the dish's number. In the other order the
    // copied number could be replaced and the egg would no longer hang on the noodles.
    desk->RenumberParentPos();
    egg->m_parentpos = noodles->m_parentpos;
    open();
    tap(0, "deleteButton");
    choose(QString::fromUtf8("客人取消"));
    // Cleared just before the quantity is entered, so that sentCommand() finds only the return
    // itself and none of the traffic from opening the list.
    clearRequests();
    enter("1");
    dismissAlerts(); // the server knows neither line
    QStringList rows;
    // The server cannot book lines it does not know, so the check is made on the request as it was
    // sent: each row is the line's id, its quantity and its remark.
    for (const Request& r : sentCommand("deldish"))
        for (xmlNode* x : Xml::children(Xml::child(r.data(), "detail"), "xiaofmx"))
            rows << Xml::childText(x, "xiaofmxid") + u' ' + Xml::childText(x, "qty") + u' ' +
                        Xml::childText(x, "dishremark");
    ASSERT_FALSE(rows.isEmpty());
    // A return travels as a negative quantity. Returning 1 of 2 noodles gives -1, and the egg
    // follows with 2 * 1/2 = 1, also sent as -1, each with the reason code in its remark. Only the
    // first two rows are compared, so rows of a further request would not matter.
    EXPECT_EQ(rows.mid(0, 2), QStringList({"90001 -1 R01", "90002 -1 R01"}));
}

// When sent lines are ticked, the ticks decide what goes back and the pressed row only starts the
// question. Here 301 is pressed without being ticked and keeps its 1, while the ticked sent lines
// go back whole, which is why no quantity is asked.
TEST_F(OrderListReturns, TickedSentLinesGoBackInFullWithOneReasonWhicheverRowWasPressed) {
    DishPtr noodles = line("501", 1), egg = line("505", 1);
    noodles->m_bisSet = noodles->m_bisExp = noodles->m_bAddOn = true;
    egg->m_bisExp = egg->m_bAddOn = true;
    order({line("101", 2), line("103", 1), line("301", 1), noodles, egg});
    desk->m_DishList << line("601", 1);
    for (const char* d : {"101", "103", "601", "501", "505"})
        tap(rowOf(d), "chooseButton");
    // The add-on is ticked with its dish: it goes back once.
    tap(rowOf("301"), "deleteButton"); // a sent line that is not ticked
    ASSERT_TRUE(screen->selectViewController());
    // Five dishes were tapped, but 601 is unsent and does not count: 101, 103, 501 and 505 make 4.
    EXPECT_EQ(screen->selectViewController()->m_title()->text(), TextUtil::formatArgs(words("dishl3"), 4))
        << "the ticked sent lines are counted";
    shot("return-ticked-reason");
    choose(QString::fromUtf8("菜品质量问题"));
    EXPECT_FALSE(screen->numViewController()) << "no quantity is asked";
    EXPECT_EQ(stored(), QStringList({"101 0.0", "103 0.0", "301 1.0", "501 0.0", "505 0.0"}));
    EXPECT_EQ(returns(), QStringList({"101 2.0 R03", "103 1.0 R03", "501 1.0 R03", "505 1.0 R03"}));
    const DishPtr unsent = desk->m_DishList[rowOf("601")];
    EXPECT_EQ(unsent->m_iState, NSDishClass::kStateNew) << "a ticked unsent line stays as it is";
    EXPECT_TRUE(unsent->m_bisChoose);
    EXPECT_EQ(unsentInOrderFile(), QStringList({"601:0"}));
}

// A line held before the send reaches the server with state 0 and keeps that state in the list.
// Returning such a line skips both questions: it goes back whole at once, with the remark it
// already carries as the reason.
TEST_F(OrderListReturns, HoldThenSendKeepsTheLinesHeldAndAHeldLineGoesBackAtOnceWithItsRemark) {
    desk->m_DishList = {line("101", 1), line("103", 2)};
    open();
    press("bt_top3");
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->tag(), 2);
    EXPECT_EQ(lastAlert()->message(), words("dishl16"));
    shot("hold-all");
    // Button 1 confirms the hold. The very same line objects are then sent, so their hold is what
    // the send has to carry to the server.
    lastAlert()->pressButton(1);
    order(desk->m_DishList);
    EXPECT_EQ(
        serverdb::rows(server->dbPath(), "SELECT state FROM line WHERE bill_id = ?", {desk->m_strConsumeID}),
        QStringList({"0", "0"}));
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(desk->m_DishList[r]->m_iState, 0);
        EXPECT_EQ(typeIcon(r), QStringLiteral("1-22.png"));
        EXPECT_EQ(text(r, "state"), words("dishhold")) << "a held line says so";
    }
    // For a line that is not held, a tick elsewhere would turn the press into a return of the
    // ticked lines. Here only the pressed 101 may go back, and the ticked 103 must still hold its
    // 2 on the server.
    desk->m_DishList[1]->m_bisChoose = true;                  // another tick changes nothing for a held line
    desk->m_DishList[0]->m_strRemark = QStringLiteral("R21"); // as the terminal knows the line
    tap(rowOf("101"), "deleteButton");
    EXPECT_FALSE(screen->selectViewController()) << "no reason is asked";
    EXPECT_TRUE(AlertView::openAlerts().isEmpty());
    EXPECT_EQ(returns(), QStringList({"101 1.0 R21"}));
    EXPECT_EQ(stored(), QStringList({"101 0.0", "103 2.0"}));
}

TEST_F(OrderListReturns, InGuestModeAReturnWaitsForALoginAndTheAdministratorIsRefused) {
    order({line("101", 1)});
    NSServer::setIsWaiterUser(false);
    tap(0, "deleteButton");
    EXPECT_FALSE(screen->selectViewController()) << "a login comes first";
    auto admin = std::make_shared<NSUserClass>();
    admin->m_strUserDesc = NSServer::adminUserDesc();
    admin->m_strUserName = NSServer::getAdminCode();
    // The waiter is kept before the administrator takes the place, since the second half of the
    // test has to go on as that same waiter.
    const auto waiter = NSServer::getNowUser();
    NSServer::setNowUser(admin);
    // loginBack() is called in place of a real login dialog. The number says which action was
    // waiting for the login, 765004 for a return and 765007 for a gift, and the flag says whether
    // the login went through.
    screen->loginBack(765004, true);
    EXPECT_EQ(alertMessages(), QStringList{words("dishl27")});
    EXPECT_FALSE(screen->selectViewController());
    dismissAlerts();
    NSServer::setNowUser(waiter);
    // The same callback succeeds once a waiter is the current user, so it is the user's role that
    // was refused above. The return then continues at its reason question without another press of
    // the delete button.
    screen->loginBack(765004, true);
    ASSERT_TRUE(screen->selectViewController());
    EXPECT_EQ(screen->selectViewController()->m_tag(), 980005);
    screen->SelectDlgCancel();
    // The event loop gets 20 ms to finish closing the cancelled dialog. The next check expects no
    // reason dialog, and the return's dialog still being there would look like the gift's.
    QTest::qWait(20);

    // A gift asks for its own login first.
    press("bt_giving");
    EXPECT_FALSE(screen->selectViewController());
    screen->loginBack(765007, false);
    EXPECT_FALSE(screen->selectViewController()) << "a cancelled login does nothing";
    screen->loginBack(765007, true);
    ASSERT_TRUE(screen->selectViewController());
    EXPECT_EQ(screen->selectViewController()->m_tag(), 980006);
}

// A return whose reply is lost (and the re-read after it too) stays on the
// list, pending under its number; tried again, by the next return or after
// a restart by the send, it goes under that number and is booked once. The
// rest of the line can still go back afterwards.
TEST_F(OrderListReturns, AReturnWhoseAnswerIsLostKeepsItsNumberAndIsBookedOnceWhenTriedAgain) {
    enum class Again { ByTheNextReturn, BySendingAfterARestart };
    const struct Case {
        const char* name;
        bool rereadLost;
        Again again;
        // False by default, so only the last case, which removes the file, has to name it.
        bool waitersLost = false; // the file of who numbered it is gone at the restart
    } cases[] = {
        {"reply lost, re-read shown, returned again", false, Again::ByTheNextReturn},
        {"reply and re-read lost, returned again", true, Again::ByTheNextReturn},
        {"reply and re-read lost, restart, sent", true, Again::BySendingAfterARestart},
        {"reply and re-read lost, restart without the waiters file, sent", true, Again::BySendingAfterARestart,
         true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // From the second case on a new table is taken, because the checks expect exactly one
        // return on the bill and earlier cases leave their own behind.
        if (screen) freshTable();
        order({line("101", 2)});
        bool returned = false;
        // A negative quantity marks the return. Its reply is dropped, so the server books it and
        // the tablet is not told. With rereadLost, each later request is dropped before the server
        // sees it, so the tablet cannot learn the truth from the table either. The lambda refers
        // to variables of this round of the loop and must be cleared before the round ends.
        decide = [&](const QByteArray& r) {
            if (r.contains("<qty>-")) {
                returned = true;
                return LoopbackRelay::Mode::DropReply;
            }
            return returned && k.rereadLost ? LoopbackRelay::Mode::DropRequest : LoopbackRelay::Mode::Pass;
        };
        tap(0, "deleteButton");
        choose(QString::fromUtf8("客人取消"));
        enter("1");
        decide = {};
        relay->setMode(LoopbackRelay::Mode::Pass);
        dismissAlerts();
        // The server has booked the return although the tablet got no answer. Whatever is tried
        // from here on must leave this list with its one entry.
        ASSERT_EQ(returns(), QStringList({"101 1.0 R01"}));
        const int pending = rowOfReturn();
        EXPECT_GE(pending, 0) << "the return waits on the list";
        // The number under which the return first went out. It has to survive the restart
        // unchanged, because the server can tell a repeat from a second return only if both carry
        // the same number.
        const QString number = pending >= 0 ? desk->m_DishList[pending]->m_struid : QString();
        if (pending >= 0) {
            EXPECT_EQ(text(pending, "quantity"), QString::fromUtf8("-1份"));
            EXPECT_EQ(text(pending, "state"), words("dishforsend"));
        }

        if (k.again == Again::ByTheNextReturn) {
            // As a waiter tries again: the line's delete, and whatever it asks.
            tap(pending == 0 ? 1 : 0, "deleteButton");
            // The press may settle the waiting return at once or ask for reason and quantity
            // first. Both ways are accepted, as long as the one notice that follows says the
            // earlier return was tried again.
            if (screen->selectViewController()) {
                choose(QString::fromUtf8("客人取消"));
                enter("1");
            }
            EXPECT_EQ(alertMessages(), QStringList{words("returnsagain")});
            dismissAlerts();
        } else {
            // What the terminal knew in memory is gone; the order file holds the return.
            if (k.waitersLost) {
                ASSERT_TRUE(QFile::remove(dataPath() + u'/' + desk->m_strDeskID + QStringLiteral(".ATD.WAITERS")));
            }
            // A restart is played by a new desk object with the same table id, read from the
            // server and made current before onTableChosen() runs. The old object is dropped, so a
            // return that shows up again cannot come from memory.
            DeskPtr again = table(qPrintable(desk->m_strDeskID));
            ASSERT_TRUE(NSServer().XDeskDetail(*again));
            NSServer::setNowDesk(again);
            SendRoad::onTableChosen(*again, false, true, *NSServer::getMenuLookup());
            desk = again;
            screen->reloadData();
            if (k.waitersLost) {
                EXPECT_EQ(rowOfReturn(), -1) << "the table says it was booked";
                if (rowOfReturn() >= 0) sendAll();
            } else {
                // With the waiters file still there the return comes back as waiting, under its
                // old number, and the send repeats it. The checks after the branch then prove that
                // the repeat was not booked a second time.
                ASSERT_GE(rowOfReturn(), 0);
                EXPECT_EQ(desk->m_DishList[rowOfReturn()]->m_struid, number);
                sendAll();
            }
        }
        EXPECT_EQ(returns(), QStringList({"101 1.0 R01"})) << "booked once";
        EXPECT_EQ(rowOfReturn(), -1);
        ASSERT_EQ(desk->m_DishList.size(), 1);
        EXPECT_EQ(desk->m_DishList[0]->m_fQuantity, 1.0f) << "the list shows the booked return";

        tap(0, "deleteButton");
        choose(QString::fromUtf8("客人取消"));
        EXPECT_EQ(screen->numViewController()->m_strNum(), QStringLiteral("1"));
        // One of the 2 is gone, so 2 is too many. The refused entry leaves the keypad open, and
        // the 1 entered next goes into that same keypad.
        enter("2");
        EXPECT_EQ(alertMessages(), QStringList{words("dishl45")}) << "nothing beyond what remains";
        dismissAlerts();
        enter("1");
        // Two equal entries are right this time: they are two separate returns of 1 from a line of
        // 2, and the line's stored quantity falls to 0 to match.
        EXPECT_EQ(returns(), QStringList({"101 1.0 R01", "101 1.0 R01"}));
        EXPECT_EQ(stored(), QStringList({"101 0.0"}));
    }
}

// ---- gifts ----

TEST_F(OrderListReturns, AGiftGivesTheTickedSentLinesOnlyAndSaysSo) {
    DishPtr held = line("301", 1);
    held->m_iType = 1;
    order({line("101", 2), line("103", 1), held, line("902", 1)});
    // A fully returned line: quantity 0.
    tap(rowOf("902"), "deleteButton");
    choose(QString::fromUtf8("客人取消"));
    enter("1");
    desk->m_DishList << line("601", 1);
    ASSERT_EQ(desk->m_DishList[rowOf("902")]->m_fQuantity, 0.0f);
    desk->clearAllChoose();
    for (const DishPtr& l : desk->m_DishList)
        l->m_bisChoose = true;
    screen->reloadData();
    const QString totalBefore = screen->findChild<QLabel*>(QStringLiteral("lb_money"))->text();
    clearRequests();

    press("bt_giving");
    ASSERT_TRUE(screen->selectViewController());
    EXPECT_EQ(screen->selectViewController()->m_tag(), 980006);
    EXPECT_EQ(screen->selectViewController()->m_title()->text(), words("dishl5"));
    EXPECT_EQ(offered(), QStringList({"老顾客赠送", "经理招待", "其他"}));
    shot("gift-reason");
    choose(QString::fromUtf8("老顾客赠送"));
    const std::vector<Request> gifts = sentCommand("rebatedish");
    ASSERT_EQ(gifts.size(), 2) << "the held, returned and unsent lines are skipped";
    // Each gift names the line's whole quantity, 2 for 101 and 1 for 103, besides the waiter's
    // session. param1 is compared with itself, so its place in the request is checked but not its
    // value.
    EXPECT_EQ(gifts[0].params, QStringList({"waiterid=1001", "deskid=" + desk->m_strDeskID,
                                            "consumeid=" + desk->m_strConsumeID,
                                            "param1=" + gifts[0].param("param1"), "param2=R11", "qty=2",
                                            "session=" + WaiterSessions::token(QStringLiteral("1001"))}));
    EXPECT_EQ(gifts[1].param("qty"), QStringLiteral("1"));
    EXPECT_EQ(alertMessages(), QStringList{words("dishl6")});
    shot("gift-done");
    dismissAlerts();
    for (const char* d : {"101", "103"})
        EXPECT_EQ(typeIcon(rowOf(d)), QStringLiteral("2-75.png")) << d;
    EXPECT_NE(typeIcon(rowOf("301")), QStringLiteral("2-75.png"));
    // 101 and 103 are given and 902 stands at 0, so only the held 301 and the unsent 601 still
    // count, 31 together.
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("lb_money"))->text(), TextUtil::fmtNum(28.0f + 3.0f))
        << "given lines leave the total; was " << qPrintable(totalBefore);
    EXPECT_EQ(desk->m_DishList[rowOf("601")]->m_iState, NSDishClass::kStateNew);

    // Nothing that can be given: nothing is sent, and the notice says so.
    desk->clearAllChoose();
    desk->m_DishList[rowOf("601")]->m_bisChoose = true;
    clearRequests();
    press("bt_giving");
    choose(QString::fromUtf8("其他"));
    EXPECT_TRUE(sentCommand("rebatedish").empty());
    EXPECT_EQ(alertMessages(), QStringList{words("givingnone")});
}

TEST_F(OrderListReturns, AGiftThatFailsStopsThereKeepsWhatWasGivenAndRereads) {
    order({line("101", 1), line("103", 1), line("301", 1)});
    for (const DishPtr& l : desk->m_DishList)
        l->m_bisChoose = true;
    int gifts = 0;
    // A gift is known by having both a reason and a quantity, and only gifts are counted. The
    // first, for 101, passes; from the second on they are dropped. Other requests pass, so the
    // re-read after the failure gets through and can show 101 as given.
    decide = [&gifts](const QByteArray& r) {
        const bool gift = r.contains("<param2>") && r.contains("<qty>");
        return gift && ++gifts >= 2 ? LoopbackRelay::Mode::DropRequest : LoopbackRelay::Mode::Pass;
    };
    press("bt_giving");
    choose(QString::fromUtf8("经理招待"));
    decide = {};
    EXPECT_FALSE(alertMessages().contains(words("dishl6")));
    dismissAlerts();
    // In the server's table serve_type 7 stands for a given line. Only 101 may have it: the gift
    // that succeeded is kept and not undone by the later failure.
    EXPECT_EQ(serverdb::rows(server->dbPath(),
                             "SELECT dish_id FROM line WHERE bill_id = ? AND serve_type = 7",
                             {desk->m_strConsumeID}),
              QStringList{"101"});
    EXPECT_EQ(typeIcon(0), QStringLiteral("2-75.png")) << "re-read after the failure";
    EXPECT_NE(typeIcon(2), QStringLiteral("2-75.png")) << "the third was not tried";
}

// A gift names the line's quantity as the tablet knows it. After a weighing
// whose reply was lost the tablet knows less than the server holds: the gift
// is refused until the table is read again, so neither the gift nor its
// repeat gives a part of the line that nobody chose.
TEST_F(OrderListReturns, AGiftOfAQuantityTheServerNoLongerHoldsIsRefusedAndTheWholeLineIsGivenOnce) {
    DishPtr shrimp = line("203", 1); // 基围虾, sold by weight
    shrimp->m_iVarQty = 1;
    order({shrimp});
    // The weighing is known by its new quantity 4 in param2. Dropping the reply leaves the server
    // at 4 and the tablet at 1, the difference the rest of the test is built on.
    decide = [](const QByteArray& r) {
        return r.contains("<param2>4</param2>") ? LoopbackRelay::Mode::DropReply : LoopbackRelay::Mode::Pass;
    };
    tap(0, "weighButton");
    enter("4");
    ASSERT_TRUE(lastAlert());
    lastAlert()->pressButton(1);
    decide = {};
    dismissAlerts();
    ASSERT_EQ(stored(), QStringList{"203 4.0"}) << "weighed on the server";
    ASSERT_EQ(desk->m_DishList[0]->m_fQuantity, 1.0f) << "the tablet never heard";

    // The gift's reply is lost, and the re-read after it; the waiter gives again.
    bool gave = false;
    // The gift is known by its reason code R11. Its reply is lost and so is each request after it,
    // so the first attempt can neither report its result nor read the table again.
    decide = [&gave](const QByteArray& r) {
        if (r.contains("<param2>R11</param2>")) {
            gave = true;
            return LoopbackRelay::Mode::DropReply;
        }
        return gave ? LoopbackRelay::Mode::DropRequest : LoopbackRelay::Mode::Pass;
    };
    auto give = [&] {
        // The choose button toggles, so it is tapped only when the line is not ticked yet. A blind
        // tap on a repeat would take the tick away and leave nothing to give.
        if (!desk->m_DishList[0]->m_bisChoose) tap(0, "chooseButton");
        press("bt_giving");
        choose(QString::fromUtf8("老顾客赠送"));
        // Cleared inside give(), so the losses hit the first attempt only and the repeats run over
        // a working connection.
        decide = {};
        relay->setMode(LoopbackRelay::Mode::Pass);
    };
    give();
    dismissAlerts();
    // How many attempts it takes is left open, up to three. While the tablet names 1 and the
    // server holds 4 the gift is refused; the refusal reads the table again, and the next attempt
    // names 4 and can succeed.
    for (int tries = 0; tries < 3 && !alertMessages().contains(words("dishl6")); ++tries) {
        dismissAlerts();
        give();
    }
    EXPECT_EQ(alertMessages(), QStringList{words("dishl6")});
    // One row reading "4 7" means the line was given whole. Had the stale 1 been accepted, a part
    // of the line would have been given or the line would no longer be a single one of 4.
    EXPECT_EQ(serverdb::rows(server->dbPath(),
                             "SELECT printf('%g', qty) || ' ' || serve_type FROM line WHERE bill_id = ? ORDER BY id",
                             {desk->m_strConsumeID}),
              QStringList{"4 7"})
        << "the whole line given, once";
    EXPECT_EQ(events("gift").size(), 1);
    ASSERT_EQ(desk->m_DishList.size(), 1);
    EXPECT_EQ(desk->m_DishList[0]->m_fQuantity, 4.0f);
    EXPECT_EQ(typeIcon(0), QStringLiteral("2-75.png"));
}

// ---- against another tablet's change ----

namespace {

// The other tablet, working the same bill under waiter 1002.
struct OtherTablet {
    // Connects to the server's own port and not through the relay, so the losses set up with
    // decide never touch what this tablet does.
    explicit OtherTablet(int port) : wire(port, QStringLiteral("the-other-tablet")) {}
    bool login() { return wire.login(QStringLiteral("1002"), QStringLiteral("1234")) >= 0; }
    // Its custom request on the bill; "" done, else the server's reason.
    QString says(const char* name, const QString& p1, const QString& p2, const NSDeskClass& d,
                 const QList<std::pair<const char*, QString>>& more = {}) {
        // The user id comes from the wire, so login() has to succeed before this or returns() is
        // called.
        WireRequest r = WireRequest::custom(QString::fromLatin1(name), p1, p2, wire.uid());
        r.setCustom(QStringLiteral("1002"), d.m_strDeskID, d.m_strConsumeID);
        for (const auto& [element, text] : more) r.add(element, text);
        const QByteArray reply = wire.exchange(r);
        return WireClient::isError(reply) ? WireClient::describe(reply) : QString("");
    }
    QString returns(const NSDeskClass& d, const NSDishClass& l, const char* qty) {
        // The quantity is given as negative text, "-1" for one dish. Each call raises uid, so the
        // first return goes out as 501 and a later one gets a number of its own and is not
        // mistaken for a repeat.
        const QByteArray reply = wire.exchange(delDishRequest(
            wire.uid(), d.m_strDeskID, d.m_strConsumeID, QStringLiteral("1002"),
            {ReturnLine{l.m_strXfmxID, QString::number(++uid), l.m_strCaipID(), QString::fromLatin1(qty),
                        QStringLiteral("R01")}}));
        return WireClient::isError(reply) ? WireClient::describe(reply) : QString("");
    }
    WireClient wire;
    int uid = 500;
};

} // namespace


// Two tablets at one bill. The other weighs a line 1 -> 1.5 while this one
// still shows 1: the return of 1 made here names the quantity it was chosen
// from, so the server refuses it and books nothing, the waiter is told, and
// the list reads the table again and shows 1.5 with no return waiting. A
// refused weighing, gift or hastening reads the table again as well: the
// row and the total show what the server holds.
TEST_F(OrderListReturns, AReturnFromAnOutOfDateQuantityIsRefusedAndEveryRefusalReadsTheTableAgain) {
    // Both sold by weight on this restaurant's menu: a weighing is only for such a dish.
    serverdb::exec(server->dbPath(), "UPDATE dish SET flags = flags | 4 WHERE id IN ('301', '102')");
    DishPtr greens = line("301", 1), duck = line("102", 1);
    greens->m_iVarQty = duck->m_iVarQty = 1;
    order({greens, duck, line("101", 2), line("103", 1), line("601", 2)});
    OtherTablet other(server->port());
    ASSERT_TRUE(other.login());
    // This tablet is not told of the weighing: the server now holds 1.5 while the list here still
    // shows 1.
    ASSERT_EQ(other.says("modifyqty", desk->m_DishList[rowOf("301")]->m_strXfmxID, QStringLiteral("1.5"), *desk),
              QString(""));

    // Emptied before each step whose refusal is checked, so that the first entry, and the count,
    // belong to that step alone.
    host.clear();
    tap(rowOf("301"), "deleteButton");
    choose(QString::fromUtf8("客人取消"));
    ASSERT_TRUE(screen->numViewController());
    EXPECT_EQ(screen->numViewController()->m_strNum(), QStringLiteral("1")) << "the list still shows 1";
    enter("1");
    ASSERT_EQ(host.alerts().size(), 1) << "the server's reason";
    EXPECT_TRUE(host.alerts()[0].contains(QStringLiteral("1.5"))) << qPrintable(host.alerts()[0]);
    EXPECT_TRUE(returns().isEmpty()) << "nothing booked";
    EXPECT_TRUE(stored().contains(QStringLiteral("301 1.5"))) << qPrintable(stored().join(u','));
    EXPECT_EQ(rowOfReturn(), -1) << "no return waits";
    EXPECT_EQ(desk->m_DishList[rowOf("301")]->m_fQuantity, 1.5f) << "read again";
    EXPECT_FALSE(unsentInOrderFile().join(u',').contains(QStringLiteral("301"))) << qPrintable(unsentInOrderFile().join(u','));
    showAsTheRootDoes(host.alerts()[0], "return-outdated");
    // A send afterwards books no return either.
    desk->m_DishList << line("505", 1);
    screen->reloadData();
    sendAll();
    dismissAlerts();
    EXPECT_TRUE(returns().isEmpty());

    // A return whose request was lost waits, and the tablet stops: the order
    // file keeps it with the quantity it was chosen from. The other tablet
    // returns 1 meanwhile. Sent again at the waiter's next return, the
    // waiting one is refused and goes: the line is returned once.
    bool lost = false;
    // Only the first return is lost, and before the server sees it, so nothing is booked. That is
    // the opposite of a lost reply: here the waiting return is truly new to the server when it is
    // finally sent.
    decide = [&](const QByteArray& r) {
        if (lost || !r.contains("<qty>-")) return LoopbackRelay::Mode::Pass;
        lost = true;
        return LoopbackRelay::Mode::DropRequest;
    };
    tap(rowOf("601"), "deleteButton");
    choose(QString::fromUtf8("客人取消"));
    enter("1");
    decide = {};
    relay->setMode(LoopbackRelay::Mode::Pass);
    dismissAlerts();
    ASSERT_GE(rowOfReturn(), 0) << "the return waits";
    DeskPtr again = table(qPrintable(desk->m_strDeskID)); // the start: the order file holds it
    ASSERT_TRUE(NSServer().XDeskDetail(*again));
    NSServer::setNowDesk(again);
    SendRoad::onTableChosen(*again, false, true, *NSServer::getMenuLookup());
    desk = again;
    screen->reloadData();
    ASSERT_GE(rowOfReturn(), 0);
    // The quantity the return was chosen from is kept with it in the order file. Without it the
    // server could not tell, after the restart, that the return was meant for a line of 2.
    EXPECT_EQ(desk->m_DishList[rowOfReturn()]->m_fReturnedFrom, 2.0f);
    // The other tablet brings the line from 2 to 1. The waiting return still says it was chosen
    // from 2, so the next send of it no longer fits what the server holds.
    ASSERT_EQ(other.returns(*desk, *desk->m_DishList[rowOf("601")], "-1"), QString(""));
    host.clear();
    // Pressing delete first sends the return that is still waiting. The server answers that the
    // line is not 2, the waiting return leaves the list, and the line stays at 2 - 1 = 1, with no
    // second return taken from it.
    tap(rowOf("601"), "deleteButton");
    ASSERT_EQ(host.alerts().size(), 1);
    EXPECT_TRUE(host.alerts()[0].contains(QString::fromUtf8("不是 2"))) << qPrintable(host.alerts()[0]);
    EXPECT_TRUE(alertMessages().isEmpty()) << qPrintable(alertMessages().join(u'|'));
    EXPECT_EQ(rowOfReturn(), -1);
    EXPECT_EQ(returns(), QStringList({"601 1.0 R01"})) << "the other tablet's alone";
    EXPECT_TRUE(stored().contains(QStringLiteral("601 1.0"))) << qPrintable(stored().join(u','));

    // Refused for a change made on the other tablet: the list shows the server's table.
    const struct Case {
        const char* what;
        const char* dish;
        std::function<QString()> elsewhere; // the other tablet's change
        std::function<void()> here;         // this tablet's write, refused
        const char* reason;                 // a part of the server's reason
    } cases[] = {
        {"a weighing of a line returned elsewhere", "102",
         [&] { return other.returns(*desk, *desk->m_DishList[rowOf("102")], "-1"); },
         [&] {
             // Rows are looked up when the step runs, since each re-read may rebuild the list. The
             // assertion inside leaves only this lambda when it fails, so the loop checks the
             // notices again for itself.
             tap(rowOf("102"), "weighButton");
             enter("2");
             ASSERT_TRUE(lastAlert());
             lastAlert()->pressButton(1);
         },
         "已退"},
        {"a gift of a line returned in part elsewhere", "101",
         [&] { return other.returns(*desk, *desk->m_DishList[rowOf("101")], "-1"); },
         [&] {
             // Earlier ticks are cleared, so the gift is for 101 alone. It names 2, as the list
             // still shows, while the server is down to 1 after the other tablet's return.
             desk->clearAllChoose();
             tap(rowOf("101"), "chooseButton");
             press("bt_giving");
             choose(QString::fromUtf8("老顾客赠送"));
         },
         "请刷新后再赠送"},
        {"a hastening of a line returned elsewhere", "103",
         [&] { return other.returns(*desk, *desk->m_DishList[rowOf("103")], "-1"); },
         [&] {
             tap(rowOf("103"), "hastenButton");
             choose(QString::fromUtf8("催菜"));
         },
         "已退"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The other tablet's change comes first and the list is deliberately not read again, so
        // that this tablet acts on what is out of date.
        ASSERT_EQ(c.elsewhere(), QString(""));
        host.clear();
        c.here();
        ASSERT_FALSE(host.alerts().isEmpty());
        EXPECT_TRUE(host.alerts().last().contains(QString::fromUtf8(c.reason))) << qPrintable(host.alerts().last());
        EXPECT_FALSE(alertMessages().contains(words("dishl6")));
        dismissAlerts();
        const int r = rowOf(c.dish);
        ASSERT_GE(r, 0);
        // Taken right after the refusal, before the read below. If the refusal had not read the
        // table itself, these texts would still be the old ones and would differ from those after
        // the fresh read.
        const QString quantity = text(r, "quantity"), total = screen->lb_money->text();
        // What a fresh read of the table shows.
        ASSERT_EQ(OrderSender::updateMenu(desk), OrderSender::Reread::Done);
        screen->reloadData();
        EXPECT_EQ(text(rowOf(c.dish), "quantity"), quantity);
        EXPECT_EQ(screen->lb_money->text(), total) << "the total the server holds";
    }
}

// The other tablet gave a line (经理招待); this one, still showing it as it
// was, gives it too: the server answers that it was given already, by whom
// and why, and books nothing of this tablet's; the list says no "赠送成功"
// and shows the line given.
TEST_F(OrderListReturns, AGiftOfALineAnotherTabletGaveIsToldSoAndBooksNothing) {
    order({line("101", 2), line("103", 1)});
    OtherTablet other(server->port());
    ASSERT_TRUE(other.login());
    const DishPtr given = desk->m_DishList[rowOf("101")];
    // The whole line of 2 is given under R12. This tablet then tries it with R11, so the code in
    // the booked event tells whose gift it is.
    ASSERT_EQ(other.says("rebatedish", given->m_strXfmxID, QStringLiteral("R12"), *desk,
                         {{"qty", QStringLiteral("2")}}),
              QString(""));

    host.clear();
    desk->clearAllChoose();
    tap(rowOf("101"), "chooseButton");
    press("bt_giving");
    choose(QString::fromUtf8("老顾客赠送"));
    // Exactly one reason is shown, and it names the other tablet's grounds for the gift. A line
    // already given must not pass for a success here, or the waiter would believe that his own
    // reason was booked.
    ASSERT_EQ(host.alerts().size(), 1);
    EXPECT_TRUE(host.alerts()[0].contains(QString::fromUtf8("已经赠送过"))) << qPrintable(host.alerts()[0]);
    EXPECT_TRUE(host.alerts()[0].contains(QString::fromUtf8("经理招待"))) << qPrintable(host.alerts()[0]);
    EXPECT_FALSE(alertMessages().contains(words("dishl6"))) << "not 赠送成功";
    EXPECT_EQ(events("gift"), QStringList{QString::fromUtf8("101 R12 ")}) << "the other tablet's gift alone";
    EXPECT_EQ(typeIcon(rowOf("101")), QStringLiteral("2-75.png")) << "read again: shown given";
    showAsTheRootDoes(host.alerts()[0], "gift-already-given");
}

// ---- hastening ----

TEST_F(OrderListReturns, HasteningOffersTheKitchenNoticesAndConfirmsByKind) {
    DishPtr held = line("103", 1);
    // The held line makes the difference between the two kinds of notice visible: the first is
    // sent for a line already in the kitchen, the second for one still waiting to be released.
    held->m_iType = 1;
    order({line("101", 1), held});
    desk->m_DishList << line("601", 1);
    screen->reloadData();
    EXPECT_FALSE(row(2)->findChild<QPushButton*>(QStringLiteral("hastenButton"))) << "unsent: no hasten";

    // Without a waiter logged in, hastening is refused with a notice straight away. A return or a
    // gift would wait for a login and then go on.
    NSServer::setIsWaiterUser(false);
    tap(0, "hastenButton");
    EXPECT_EQ(alertMessages(), QStringList{words("dishl59")});
    EXPECT_FALSE(screen->selectViewController());
    dismissAlerts();
    NSServer::setIsWaiterUser(true);

    tap(0, "hastenButton");
    ASSERT_TRUE(screen->selectViewController());
    EXPECT_EQ(screen->selectViewController()->m_tag(), 980004);
    EXPECT_EQ(screen->selectViewController()->m_title()->text(),
              TextUtil::formatArgs(words("dishl36"), desk->m_strDeskName, QString::fromUtf8("红烧肉")));
    EXPECT_EQ(offered(), QStringList({"催菜", "起菜", "加急", "慢上"}));
    shot("hasten-notice");
    choose(QString::fromUtf8("催菜"));
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->title(), words("dishl39"));
    EXPECT_EQ(lastAlert()->message(),
              TextUtil::formatArgs(words("dishl37"), desk->m_strDeskName, QString::fromUtf8("催菜")));
    EXPECT_FALSE(screen->selectViewController());
    shot("hasten-done");
    dismissAlerts();

    ASSERT_EQ(desk->m_DishList[1]->m_iState, 0);
    tap(1, "hastenButton");
    choose(QString::fromUtf8("起菜"));
    // The confirmation depends on the notice's kind: kind 3, used for 101, is confirmed with
    // dishl37, and kind 9, used for the held 103, with dishl38. The server books them differently
    // too, as a hastening and as a release.
    EXPECT_EQ(alertMessages(), QStringList{TextUtil::formatArgs(words("dishl38"), desk->m_strDeskName,
                                                                QString::fromUtf8("起菜"))});
    dismissAlerts();
    EXPECT_EQ(text(1, "state"), words("dishwait")) << "the held line went to the kitchen";
    EXPECT_EQ(events("hasten"), QStringList({QString::fromUtf8("101 3 催菜")}));
    EXPECT_EQ(events("release"), QStringList({QString::fromUtf8("103 9 起菜")}));

    // A dish whose lines on the table sum to nothing only closes the dialog.
    DishPtr back = NSDishClass::initWithDish(desk->m_DishList[0]);
    // The line of 1 and this unsent return of 1 sum to 1 - 1 = 0. The sum is looked at only after
    // a notice is chosen, so the dialog opens as usual and then closes without a request or a
    // message.
    back->m_fQuantity = -1;
    back->m_iState = NSDishClass::kStateNew;
    desk->m_DishList << back;
    clearRequests();
    tap(0, "hastenButton");
    choose(QString::fromUtf8("加急"));
    EXPECT_FALSE(screen->selectViewController());
    EXPECT_TRUE(AlertView::openAlerts().isEmpty());
    EXPECT_TRUE(sent().empty());
}

// Another tablet returned the dish meanwhile: the server refuses the
// hastening and says why, and the list reads the table again, so it shows
// the dish returned and the total without it.
TEST_F(OrderListReturns, ARefusedHasteningReadsTheTableAgain) {
    order({line("101", 1), line("103", 1)});
    // The two lines cost 86 together. After the other tablet's return of 101 the total has to be
    // 38, the price of 103 alone, which the list can know only by reading the table again.
    ASSERT_EQ(screen->lb_money->text(), QStringLiteral("86"));
    WireClient other(server->port(), QStringLiteral("the-other-tablet"));
    ASSERT_GE(other.login(QStringLiteral("1002"), QStringLiteral("1234")), 0);
    const QByteArray returned = other.exchange(
        delDishRequest(other.uid(), desk->m_strDeskID, desk->m_strConsumeID, QStringLiteral("1002"),
                       {ReturnLine{desk->m_DishList[0]->m_strXfmxID, QStringLiteral("1"), QStringLiteral("101"),
                                   QStringLiteral("-1"), QStringLiteral("R01")}}));
    ASSERT_FALSE(WireClient::isError(returned)) << qPrintable(WireClient::describe(returned));

    host.clear();
    tap(0, "hastenButton");
    choose(QString::fromUtf8("催菜"));
    // The refusal is told once, by the exchange. The list must not add a notice of its own, which
    // the empty alertMessages() below confirms.
    ASSERT_EQ(host.alerts().size(), 1) << "the exchange tells the server's reason";
    EXPECT_TRUE(host.alerts()[0].contains(QString::fromUtf8("已退"))) << qPrintable(host.alerts()[0]);
    EXPECT_TRUE(alertMessages().isEmpty()) << "and the list nothing more";
    EXPECT_FALSE(screen->selectViewController());
    EXPECT_EQ(desk->m_DishList[0]->m_iState, NSDishClass::kStateVoid) << "the return the other tablet made";
    EXPECT_EQ(screen->lb_money->text(), QStringLiteral("38"));
    EXPECT_EQ(text(0, "state"), words("dishvoid"));
}

TEST_F(OrderListReturns, WithoutKitchenReasonsTheBuiltInNoticesAreOfferedAndZeroQuantityIsNotHastened) {
    order({line("101", 1), line("103", 1)});
    // The reasons are replaced by the first six entries of kReasons, which leave no kitchen notice
    // to offer. The list then has to fall back on its built-in ones.
    db->m_Tuidyy->RemoveAll();
    for (int i = 0; i < 6; ++i)
        db->m_Tuidyy->AddItem(QString::fromUtf8(kReasons[i][0]), QString::fromUtf8(kReasons[i][1]),
                              QString::fromUtf8(kReasons[i][2]));
    tap(0, "hastenButton");
    ASSERT_TRUE(screen->selectViewController());
    const auto tree = screen->selectViewController()->m_tree();
    QStringList codes, texts;
    // Entry 0 of the tree is not one of the choices, so reading starts at 1. The codes are kept
    // beside the texts because four of the notices share kind 3 and differ in their wording alone.
    for (int i = 1; i < tree->m_length; ++i) {
        codes << tree->m_code.value(i);
        texts << tree->m_name.value(i);
    }
    EXPECT_EQ(codes, QStringList({"2", "9", "5", "6", "3", "3", "3", "3"}));
    EXPECT_EQ(texts, QStringList({words("dishl28"), words("dishl29"), words("dishl30"), words("dishl31"),
                                  words("dishl32"), words("dishl33"), words("dishl34"), words("dishl35")}));
    choose(words("dishl28"));
    EXPECT_EQ(alertMessages(),
              QStringList{TextUtil::formatArgs(words("dishl38"), desk->m_strDeskName, words("dishl28"))});
    dismissAlerts();
    EXPECT_EQ(text(0, "state"), words("dishcomplete")) << "kind 2 is booked as served";

    // A line whose own quantity is 0 does not even open the dialog. This differs from a line
    // cancelled out by a waiting return, where the dialog opens and closes after the choice.
    desk->m_DishList[1]->m_fQuantity = 0;
    tap(1, "hastenButton");
    EXPECT_FALSE(screen->selectViewController());
}

// Two of the three sent lines are ticked and the request for the first is lost. Marking goes on to
// the next line, so 103 is booked as served, and 301, which was not ticked, still shows as
// waiting.
TEST_F(OrderListReturns, MarkingServedTakesTheTickedSentLinesAndIgnoresAFailure) {
    order({line("101", 1), line("103", 1), line("301", 1)});
    desk->m_DishList[0]->m_bisChoose = desk->m_DishList[1]->m_bisChoose = true;
    int served = 0;
    // Requests with both a line id and a message are counted, and only the first of them is
    // dropped. The count rises only for such requests, so other traffic does not use up the loss.
    decide = [&served](const QByteArray& r) {
        const bool hasten = r.contains("<xiaofmxid>") && r.contains("<msg>");
        return hasten && ++served == 1 ? LoopbackRelay::Mode::DropRequest : LoopbackRelay::Mode::Pass;
    };
    screen->huacai();
    decide = {};
    dismissAlerts();
    EXPECT_EQ(events("serve").size(), 1) << "the first was lost, the walk went on";
    EXPECT_EQ(text(1, "state"), words("dishcomplete"));
    EXPECT_EQ(text(2, "state"), words("dishwait"));
}

// ---- serve now and hold ----

TEST_F(OrderListReturns, ServeNowAndHoldChangeOnlyUnsentLinesWithAQuantityAndAreSaved) {
    order({line("101", 1)});
    // The sent line is set to held in the list alone. It has to keep this 1 when everything is
    // switched to serve now, which shows that sent lines are left out.
    desk->m_DishList[0]->m_iType = 1;
    DishPtr one = line("103", 1), none = line("301", 0);
    one->m_iType = none->m_iType = 1;
    desk->m_DishList << one << none;
    screen->reloadData();
    press("bt_top2");
    ASSERT_TRUE(lastAlert());
    EXPECT_EQ(lastAlert()->tag(), 3);
    EXPECT_EQ(lastAlert()->message(), words("dishl15"));
    shot("serve-all");
    lastAlert()->pressButton(0);
    EXPECT_EQ(one->m_iType, 1) << "cancel changes nothing";
    // Confirmed this time: 103 goes from 1 to 0, while the sent 101 and the line with quantity 0
    // both stay at 1.
    press("bt_top2");
    lastAlert()->pressButton(1);
    EXPECT_EQ(desk->m_DishList[0]->m_iType, 1);
    EXPECT_EQ(one->m_iType, 0);
    EXPECT_EQ(none->m_iType, 1);

    // With a quantity of 2 the line now counts as a real order, so holding and serving take it
    // along with 103. The order file shows each as dish and type, first 103:1 and 301:1, then
    // 103:0 and 301:0.
    none->m_fQuantity = 2;
    press("bt_top3");
    lastAlert()->pressButton(1);
    EXPECT_EQ(unsentInOrderFile(), QStringList({"103:1", "301:1"}));
    press("bt_top2");
    lastAlert()->pressButton(1);
    EXPECT_EQ(unsentInOrderFile(), QStringList({"103:0", "301:0"})) << "what a restart reads back";
    EXPECT_EQ(typeIcon(1), QStringLiteral("1-21.png"));
}

// ---- the demo restaurant's reasons, as a synced terminal has them ----

#include "OrderListTerminal.h"
#include "SwitchViewController.h"

// A separate fixture for the reasons that come with a synced terminal. It opens a local table on
// the full root view and reads the offered choices from the list inside it, where the tests above
// work with reasons and lines set up for the server.
class ReasonsOfTheDemo : public OrderListTerminal {
protected:
    void SetUp() override {
        // The base has to be set up first, since the table and the list opened below both build on
        // it.
        OrderListTerminal::SetUp();
        desk = localTable(QStringLiteral("A01"));
        openList();
    }
    QStringList offered() {
        UISelectViewController* dlg = root()->listViewController()->selectViewController();
        // A missing dialog is returned as a readable entry, so the comparison fails with a clear
        // difference and no null dialog is touched.
        if (!dlg) return {QStringLiteral("(no dialog)")};
        QStringList out;
        for (int i = 1; i < dlg->m_tree()->m_length; ++i)
            out << dlg->m_tree()->m_name.value(i);
        return out;
    }

    DeskPtr desk;
};

TEST_F(ReasonsOfTheDemo, GiftsAndKitchenNoticesOfferTheRestaurantsOwnReasons) {
    UIDishLViewController* list = root()->listViewController();
    // The gift's reasons are offered even though no line has been sent or ticked; whether anything
    // can be given is not looked at before a reason is chosen.
    list->findChild<QPushButton*>(QStringLiteral("bt_giving"))->click();
    EXPECT_EQ(offered(), QStringList({"老顾客赠送", "经理招待", "其他"}));
    list->SelectDlgCancel();
    QTest::qWait(20);

    const CaipPtr pork = NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("101"));
    ASSERT_TRUE(pork);
    auto sent = std::make_shared<NSDishClass>();
    sent->CopyCaip(pork, *NSServer::getMenuLookup());
    sent->m_fQuantity = 1;
    // The state is set by hand because nothing is sent in this test. An unsent line has no hasten
    // button, so the click below would find nothing to press.
    sent->m_iState = 1;
    desk->m_DishList = {sent};
    list->reloadData();
    list->m_dishTable->cellForRow(IndexPath{0, 0})
        ->findChild<QPushButton*>(QStringLiteral("hastenButton"))
        ->click();
    EXPECT_EQ(offered(), QStringList({"催菜", "起菜", "加急", "慢上"}));
}
