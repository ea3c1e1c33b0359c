// The table workflow against the real restaurant server on a free loopback
// port, driven through the root's own dialogs: the table list, the guest
// keypad, the login panel and the alerts.

#include "AppTest.h"

#include "AlertView.h"
#include "CredentialStore.h"

#include "DeskStates.h"
#include "DialogTags.h"
#include "LanguageText.h"
#include "LoginKinds.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "NSUserClass.h"
#include "OfflineOrderFile.h"
#include "OrderSender.h"
#include "SelectDialogDriver.h"
#include "ServerDb.h"
#include "SendRoad.h"
#include "ServerProcess.h"
#include "TableJobs.h"
#include "TableOrder.h"
#include "UIDishLViewController.h"
#include "UILoginViewController.h"
#include "UINumViewController.h"
#include "UISelectViewController.h"
#include "UIWelcomeViewController.h"
#include "WaiterSessions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <sqlite3.h>

#include <functional>
#include <map>
#include <optional>

// What a stop before each file write of an action leaves in the data folder,
// and what its end leaves: the offline order files, the files beside them and
// the table jobs. `acted`, when given, tells at each stop whether the server
// had acted on the action's request by then.
class StopPoints {
public:
    using Files = std::map<QString, QByteArray>;
    explicit StopPoints(QString folder, std::function<bool()> acted = {})
        : m_folder(std::move(folder)), m_acted(std::move(acted)) {
        OfflineOrderFile::setBeforeSave([this](const QString&, const QByteArray&) {
            m_states << files();
            m_actedAt << (m_acted && m_acted());
        });
    }
    ~StopPoints() { OfflineOrderFile::setBeforeSave({}); }
    QList<Files> states() const { return m_states + QList<Files>{files()}; }
    // Whether the server had acted at each of states().
    QList<bool> acted() const { return m_actedAt + QList<bool>{m_acted && m_acted()}; }
    // The lines a start on `state` finds under the tables `ids` and in the
    // offline tables, as "dish remark uid waiter", sorted and joined by "|".
    // With `server`, the start is the terminal's: the table jobs a stop left
    // are finished by reading the server, then each table is read and takes
    // its saved lines as a table choice does, and each line names its table.
    static std::string linesAfterAStartOn(const QString& folder, const Files& state, const QStringList& ids,
                                          bool server = false) {
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            if (kept(name)) QFile::remove(folder + u'/' + name);
        for (const auto& [name, bytes] : state)
            testutil::writeFile(folder + u'/' + name, bytes);
        NSServer::loadOutDesk();
        if (server) {
            // A start has an offline table current.
            NSServer::restoreNowDesk(nullptr);
            TableJobs::settle();
        }
        QList<DeskPtr> desks = *NSServer::getOutDesk();
        for (const QString& id : ids) {
            auto desk = std::make_shared<NSDeskClass>();
            desk->m_strDeskID = id;
            if (server) {
                EXPECT_TRUE(NSServer().XDeskDetail(*desk)) << qPrintable(id);
            }
            NSServer::loadSelectDish(desk);
            desks << desk;
        }
        QStringList out;
        for (const DeskPtr& desk : desks)
            for (const DishPtr& l : desk->m_DishList)
                if (!server || SendRoad::isPending(*l))
                    out << QStringLiteral("%1%2 %3 %4 %5")
                               .arg(server ? desk->m_strDeskID + u':' : QString(), l->m_strCaipID(), l->m_strRemark,
                                    l->m_struid, l->m_strUserID);
        out.sort();
        return out.join(u'|').toStdString();
    }

private:
    static bool kept(const QString& name) {
        return name.contains(QLatin1String(".ATD")) || name == TableJobs::fileName();
    }
    Files files() const {
        Files out;
        for (const QString& name : QDir(m_folder).entryList(QDir::Files))
            if (kept(name)) out[name] = testutil::readFile(m_folder + u'/' + name);
        return out;
    }
    QString m_folder;
    std::function<bool()> m_acted;
    QList<Files> m_states;
    QList<bool> m_actedAt;
};

class TableWorkflowTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(loadSyncedFrom(server.port()));
    }
    void TearDown() override {
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        AppTest::TearDown();
        server.stop();
    }

    // Launched, upright, with a waiter logged in.
    void start() {
        launch();
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        stand(true);
        logIn();
    }
    // Waiter 1001 logged in.
    void logIn() {
        auto waiter = std::make_shared<NSUserClass>();
        waiter->m_strUserID = QStringLiteral("1001");
        waiter->m_strPassword = QStringLiteral("1234");
        NSServer::setNowUser(waiter);
        ASSERT_EQ(NSServer().login(*waiter), 0);
    }

    UISelectViewController* dialog(int tag) {
        UISelectViewController* d = root()->selectViewController();
        EXPECT_TRUE(d);
        if (d) {
            EXPECT_EQ(d->m_tag(), tag);
        }
        return d;
    }
    static void tap(QWidget* view, const QRectF& where) {
        QTest::mouseClick(view, Qt::LeftButton, {}, where.center().toPoint());
        settle();
    }
    // Taps down to entry k of the dialog's list: its room first, paging on
    // where the entry is not on the page shown.
    static void pick(UISelectViewController* d, int k) {
        const int missing = testutil::tapDownTo(d, k, tap);
        ASSERT_EQ(missing, 0) << "entry not shown; parent " << d->m_parent() << " page " << d->m_page();
    }
    static void ok(UISelectViewController* d) { tap(d, d->m_btOK()->location()); }
    // Types a table code into the open-table dialog and confirms it.
    static void typeCode(UISelectViewController* d, const QString& code) {
        tap(d, d->m_btWrite()->location());
        ASSERT_TRUE(d->m_writer());
        QTest::keyClicks(d->m_writer(), code);
        QTest::keyClick(d->m_writer(), Qt::Key_Return);
        settle();
        ok(d);
    }
    static int entryOf(const QString& code) {
        const auto map = NSServer::getDesks();
        for (int i = 1; i < map->m_length; ++i)
            if (map->m_code[i] == code && map->GetChildNumber(i) == 0) return i;
        return -1;
    }
    // Chooses a table of the map in the open-table dialog (opened for a send
    // of the order list when `forSend`).
    void chooseTable(const QString& code, bool forSend = false) {
        if (forSend)
            root()->chooseDeskForSend(-1);
        else
            root()->chooseDesk(true);
        UISelectViewController* d = dialog(SelectTag::kOpenDesk);
        ASSERT_TRUE(d);
        const int k = entryOf(code);
        ASSERT_GT(k, 0) << qPrintable(code);
        pick(d, k);
        EXPECT_EQ(d->m_pos(), k);
        ok(d);
    }
    void guests(const QString& text) {
        UINumViewController* num = root()->numViewController();
        ASSERT_TRUE(num);
        num->setM_strNum(text);
        root()->NumDlgOk();
        settle();
    }
    static AlertView* alert(int tag) {
        for (AlertView* a : AlertView::openAlerts())
            if (a->tag() == tag) return a;
        return nullptr;
    }
    static bool alertSays(const QString& message) {
        for (AlertView* a : AlertView::openAlerts())
            if (a->message() == message) return true;
        return false;
    }
    static DishPtr line(const QString& id, float qty) {
        auto d = std::make_shared<NSDishClass>();
        d->setM_strCaipID(id);
        d->m_strCaipName = id;
        d->m_fQuantity = qty;
        d->m_struid = QStringLiteral("-1");
        return d;
    }
    static DeskPtr onServer(const QString& id) {
        auto desk = std::make_shared<NSDeskClass>();
        desk->m_strDeskID = id;
        EXPECT_TRUE(NSServer().XDeskDetail(*desk));
        return desk;
    }
    QString serverValue(const char* sql) const { return serverdb::value(server.dbPath(), sql); }
    bool serverSql(const char* sql) {
        sqlite3* db = nullptr;
        bool done = sqlite3_open(server.dbPath().toUtf8().constData(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return done;
    }

    ServerProcess server;
};

TEST_F(TableWorkflowTest, AWaiterLogsInThroughThePanel) {
    start();
    NSServer::setNowUser(std::make_shared<NSUserClass>());
    UIWelcomeViewController* welcome = root()->welcomeViewController();
    NSServer::setIsWaiterUser(true);
    root()->login(welcome, LoginKind::kChooseDesk);
    UILoginViewController* panel = root()->loginViewController();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->geometry(), QRect(0, s_height - 250, s_width, 250));
    settle();
    shot(QStringLiteral("login"), panel, QRect(0, s_height - 250, s_width, 250));

    // A wrong password leaves the panel open for another try.
    panel->userId()->setText(QStringLiteral("张敏"));
    panel->userPassword()->setText(QStringLiteral("9999"));
    QTest::mouseClick(panel->m_btnOK(), Qt::LeftButton);
    settle();
    EXPECT_EQ(root()->loginViewController(), panel);
    for (AlertView* a : AlertView::openAlerts()) a->dismiss();

    panel->userPassword()->setText(QStringLiteral("1234"));
    QTest::mouseClick(panel->m_btnOK(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !root()->loginViewController(); }));
    settle();
    EXPECT_EQ(NSServer::getNowUser()->m_strUserID, QStringLiteral("1001"));
    EXPECT_FALSE(NSServer::isWaiterUser()) << "the home screen heard of the login";
}

TEST_F(TableWorkflowTest, AFreeTableOpensWithItsGuestCount) {
    start();
    chooseTable(QStringLiteral("A01"));
    DeskPtr now = NSServer::getNowDesk();
    EXPECT_EQ(now->m_strDeskID, QStringLiteral("A01"));
    EXPECT_EQ(now->m_strResName, QStringLiteral("大厅"));
    EXPECT_EQ(now->m_strDeskState, DeskState::kFree);
    EXPECT_EQ(now->m_strWaiterID, QStringLiteral("1001"));
    ASSERT_TRUE(waitFor([&] { return !root()->selectViewController(); })) << "dialog closed";
    ASSERT_TRUE(root()->numViewController());
    EXPECT_EQ(root()->numViewController()->m_tag(), NumTag::kOpenGuests);
    EXPECT_EQ(root()->numViewController()->geometry(), QRect((1024 - 315) / 2, (748 - 463) / 2 - 30, 315, 463));

    guests(QStringLiteral("0"));
    EXPECT_TRUE(root()->numViewController()) << "zero guests: keypad stays";
    ASSERT_EQ(AlertView::openAlerts().size(), 1);
    EXPECT_EQ(AlertView::openAlerts().first()->message(), langText("switch7"));
    AlertView::openAlerts().first()->pressButton(0);

    guests(QStringLiteral("4"));
    EXPECT_EQ(now->m_strDeskState, DeskState::kOpen);
    EXPECT_EQ(now->m_iClientNum, 4);
    ASSERT_TRUE(waitFor([&] { return !root()->numViewController(); }));

    const DeskPtr check = onServer(QStringLiteral("A01"));
    EXPECT_EQ(check->m_strDeskState, DeskState::kOpen);
    EXPECT_EQ(check->m_iClientNum, 4);
}

TEST_F(TableWorkflowTest, TypedCodesAndEmptyAnswers) {
    start();
    // OK with nothing chosen and nothing typed: the dialog stays.
    root()->chooseDesk(true);
    UISelectViewController* d = dialog(SelectTag::kOpenDesk);
    ASSERT_TRUE(d);
    ok(d);
    EXPECT_EQ(root()->selectViewController(), d);
    EXPECT_EQ(NSServer::getNowDesk()->m_strDeskID, QString());

    // A typed code opens that table.
    typeCode(d, QStringLiteral("A02"));
    EXPECT_EQ(NSServer::getNowDesk()->m_strDeskID, QStringLiteral("A02"));
    EXPECT_TRUE(root()->numViewController());
    root()->NumDlgCancel();
    settle();

    // A code the server does not know: the dialog stays and nothing changes.
    root()->chooseDesk(true);
    d = dialog(SelectTag::kOpenDesk);
    ASSERT_TRUE(d);
    typeCode(d, QStringLiteral("ZZ9"));
    EXPECT_EQ(root()->selectViewController(), d);
    EXPECT_NE(NSServer::getNowDesk()->m_strDeskID, QStringLiteral("ZZ9"));
}

TEST_F(TableWorkflowTest, CancellingTheGuestKeypadRestoresThePreviousTableWithoutDuplicatingItsLines) {
    start();
    chooseTable(QStringLiteral("A02"));
    guests(QStringLiteral("2"));
    DeskPtr a02 = NSServer::getNowDesk();
    a02->m_DishList << line(QStringLiteral("101"), 1.0f);
    NSServer::saveSelectDish();

    chooseTable(QStringLiteral("A03"));
    EXPECT_EQ(NSServer::getNowDesk()->m_strDeskID, QStringLiteral("A03"));
    root()->NumDlgCancel();
    settle();
    EXPECT_EQ(NSServer::getNowDesk(), a02);
    EXPECT_EQ(a02->m_DishList.size(), 1);
}

TEST_F(TableWorkflowTest, OfflineLinesMoveOntoAServerTable) {
    start();
    root()->chooseOutDesk();
    UISelectViewController* d = dialog(SelectTag::kOutDesk);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->m_tree()->m_name.value(1), QStringLiteral("离线点菜"));
    pick(d, 1);
    ok(d);
    DeskPtr offline = NSServer::getNowDesk();
    EXPECT_TRUE(offline->m_strDeskID.isEmpty());
    ASSERT_TRUE(NSServer::getOutDesk()->contains(offline));
    offline->m_DishList << line(QStringLiteral("201"), 2.0f) << line(QStringLiteral("301"), 1.0f);
    offline->m_DishList[0]->m_strRemark = QStringLiteral("O1");
    offline->m_DishList[1]->m_strRemark = QStringLiteral("O2");
    NSServer::saveSelectDish();
    ASSERT_TRUE(waitFor([&] { return !root()->selectViewController(); }));

    // Offline table i is entry i + 2; it opens without the server.
    root()->chooseOutDesk();
    d = dialog(SelectTag::kOutDesk);
    ASSERT_TRUE(d);
    const int entry = NSServer::getOutDesk()->indexOf(offline) + 2;
    EXPECT_EQ(d->m_tree()->m_state.value(entry), QStringLiteral("离线新建"));
    EXPECT_EQ(d->m_tree()->m_name.value(entry), QStringLiteral("0人 2菜"));
    pick(d, entry);
    ok(d);
    EXPECT_EQ(NSServer::getNowDesk(), offline);

    chooseTable(QStringLiteral("A04"));
    guests(QStringLiteral("3"));
    AlertView* move = alert(AlertTag::kMoveOutDesk);
    ASSERT_TRUE(move);
    shot(QStringLiteral("move-offline"), move);
    const QList<DishPtr> moving = offline->m_DishList;
    std::optional<StopPoints> stops(std::in_place, NSServer::getDataPath());
    move->pressButton(1);
    settle();
    const QList<StopPoints::Files> states = stops->states();
    DeskPtr a04 = NSServer::getNowDesk();
    EXPECT_EQ(a04->m_strDeskID, QStringLiteral("A04"));
    EXPECT_EQ(a04->m_DishList, moving) << "the same line objects";
    EXPECT_FALSE(NSServer::getOutDesk()->contains(offline));
    EXPECT_FALSE(root()->chooseDeskBuffer());
    EXPECT_TRUE(testutil::readFile(NSServer::deskFilePath(QStringLiteral("A04"))).contains("201"));
    EXPECT_FALSE(testutil::readFile(NSServer::outDeskPath()).contains("201"));

    // A stop anywhere in the move leaves each line once, in one file.
    stops.reset();
    for (const StopPoints::Files& state : states)
        EXPECT_EQ(StopPoints::linesAfterAStartOn(NSServer::getDataPath(), state, {QStringLiteral("A04")}),
                  "201 O1 -1 |301 O2 -1 ")
            << "a stop before write " << states.indexOf(state) + 1 << " of " << states.size();
}

// An offline table's move takes every line as it stands: a new one, ones a
// send numbered that never got their confirmation (each keeps its number and
// the waiter who numbered it), and a guessed repeat. The files say the same
// after a restart, and the send that follows stores each line once, under
// its own number and waiter.
TEST_F(TableWorkflowTest, AnOfflineTablesMoveCarriesEveryLineWhateverItsStage) {
    start();
    auto other = std::make_shared<NSUserClass>();
    other->m_strUserID = QStringLiteral("1002");
    other->m_strPassword = QStringLiteral("1234");
    ASSERT_EQ(NSServer().login(*other), 0);
    ASSERT_EQ(NSServer().login(*NSServer::getNowUser()), 0);
    auto offline = std::make_shared<NSDeskClass>();
    NSServer::getOutDesk()->append(offline);
    NSServer::setNowDesk(offline);
    struct Stage {
        const char* dish;
        const char* uid;
        const char* waiter;
    };
    const Stage stages[] = {
        {"101", "-1", ""}, {"301", "41", "1002"}, {"601", "42", "1001"}, {"103", "-2", ""}};
    for (const Stage& k : stages) {
        DishPtr l = line(QString::fromLatin1(k.dish), 1.0f);
        l->m_struid = QString::fromLatin1(k.uid);
        l->m_strUserID = QString::fromLatin1(k.waiter);
        l->m_strRemark = QStringLiteral("O%1").arg(offline->m_DishList.size() + 1);
        offline->m_DishList << l;
    }
    NSServer::saveSelectDish();
    const QList<DishPtr> moving = offline->m_DishList;

    chooseTable(QStringLiteral("A04"));
    guests(QStringLiteral("3"));
    AlertView* move = alert(AlertTag::kMoveOutDesk);
    ASSERT_TRUE(move);
    move->pressButton(1);
    settle();
    const DeskPtr a04 = NSServer::getNowDesk();
    ASSERT_EQ(a04->m_strDeskID, QStringLiteral("A04"));
    EXPECT_EQ(a04->m_DishList, moving);
    for (AlertView* a : AlertView::openAlerts())
        a->dismiss();
    QStringList shown;
    for (const DishPtr& l : a04->m_DishList)
        shown << QStringLiteral("%1 %2 %3").arg(l->m_strCaipID(), l->m_struid, l->m_strUserID);
    EXPECT_EQ(shown, (QStringList{"101 -1 ", "301 41 1002", "601 42 1001", "103 -2 "}));

    StopPoints now(NSServer::getDataPath());
    EXPECT_EQ(
        StopPoints::linesAfterAStartOn(NSServer::getDataPath(), now.states().last(), {QStringLiteral("A04")}),
        "101 O1 -1 |103 O4 -2 |301 O2 41 1002|601 O3 42 1001")
        << "as a restart reads the files";

    NSServer::setNowDesk(a04);
    OrderSender::mark(a04, -1, *NSServer::getNowUser());
    ASSERT_EQ(OrderSender::transmit(a04, *NSServer::getNowUser()), OrderSender::Outcome::Sent);
    const QStringList stored = serverdb::rows(
        server.dbPath(),
        "SELECT remark || ' ' || dish_id || ' ' || entered_by FROM line WHERE bill_id = ? ORDER BY remark",
        {a04->m_strConsumeID});
    EXPECT_EQ(stored, (QStringList{"O1 101 1001", "O2 301 1002", "O3 601 1001", "O4 103 1001"}));
    EXPECT_EQ(
        serverdb::rows(server.dbPath(),
                       "SELECT remark || ' ' || uid FROM line WHERE bill_id = ? AND remark IN ('O2', 'O3') "
                       "ORDER BY remark",
                       {a04->m_strConsumeID}),
        (QStringList{"O2 41", "O3 42"}));
}

TEST_F(TableWorkflowTest, DecliningTheMoveKeepsTheOfflineTable) {
    start();
    auto offline = std::make_shared<NSDeskClass>();
    offline->m_DishList << line(QStringLiteral("201"), 1.0f);
    NSServer::getOutDesk()->append(offline);
    NSServer::setNowDesk(offline);

    chooseTable(QStringLiteral("A09"));
    guests(QStringLiteral("2"));
    AlertView* move = alert(AlertTag::kMoveOutDesk);
    ASSERT_TRUE(move);
    move->pressButton(0);
    settle();
    EXPECT_TRUE(NSServer::getNowDesk()->m_DishList.isEmpty());
    EXPECT_TRUE(NSServer::getOutDesk()->contains(offline));
    EXPECT_EQ(offline->m_DishList.size(), 1);
}

TEST_F(TableWorkflowTest, ChangingTableMovesTheBillAndSwapsTheOrderFiles) {
    start();
    chooseTable(QStringLiteral("A07"));
    guests(QStringLiteral("2"));
    DeskPtr now = NSServer::getNowDesk();
    // A new line, and one whose send was never confirmed.
    now->m_DishList << line(QStringLiteral("101"), 1.0f) << line(QStringLiteral("103"), 2.0f);
    now->m_DishList[0]->m_strRemark = QStringLiteral("C1");
    now->m_DishList[1]->m_strRemark = QStringLiteral("C2");
    now->m_DishList[1]->m_struid = QStringLiteral("57");
    now->m_DishList[1]->m_strUserID = QStringLiteral("1001");
    NSServer::saveSelectDish();
    // A08 kept an unsent line of its own on this tablet.
    auto a08 = std::make_shared<NSDeskClass>();
    a08->m_strDeskID = QStringLiteral("A08");
    a08->m_DishList << line(QStringLiteral("902"), 1.0f);
    a08->m_DishList[0]->m_strRemark = QStringLiteral("S1");
    NSServer::saveSelectDish(a08);
    // A dish the party takes off at A07 before it moves.
    const CaipPtr greens = NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("301"));
    ASSERT_TRUE(greens);
    const DishPtr taken = NSServer::nowOrder().pick(greens, nullptr, TableOrder::kMenuScreen).line;
    ASSERT_EQ(NSServer::nowOrder().unpick(*greens, TableOrder::kMenuScreen), TableOrder::Removed::TakenOff);

    root()->trunDesk();
    UISelectViewController* d = dialog(SelectTag::kChangeDesk);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->m_title()->text(), langText("switch3"));
    pick(d, entryOf(QStringLiteral("A08")));
    ok(d);
    AlertView* confirm = alert(AlertTag::kChangeDesk);
    ASSERT_TRUE(confirm);
    shot(QStringLiteral("change-table"), confirm);
    std::optional<StopPoints> stops(std::in_place, NSServer::getDataPath(), [this] {
        return serverValue("SELECT ifnull(bill_id, '') FROM desk WHERE id = 'A08'") != QLatin1String("");
    });
    confirm->pressButton(1);
    settle();
    const QList<StopPoints::Files> states = stops->states();
    const QList<bool> moved = stops->acted();
    stops.reset();
    EXPECT_EQ(now->m_strDeskID, QStringLiteral("A08"));
    EXPECT_TRUE(testutil::readFile(NSServer::deskFilePath(QStringLiteral("A08"))).contains("101"));
    EXPECT_FALSE(testutil::readFile(NSServer::deskFilePath(QStringLiteral("A07"))).contains("101"));
    EXPECT_TRUE(testutil::readFile(NSServer::deskFilePath(QStringLiteral("A07"))).contains("902"));
    EXPECT_EQ(onServer(QStringLiteral("A08"))->m_strDeskState, DeskState::kOpen);
    EXPECT_EQ(onServer(QStringLiteral("A07"))->m_strDeskState, DeskState::kFree);
    ASSERT_TRUE(waitFor([] { return alertSays(langText("switch8")); }));
    EXPECT_FALSE(TableJobs::anyUnderWay());

    // A stop anywhere in the change leaves each line once, in one file, and
    // the unconfirmed one under its waiter.
    for (const StopPoints::Files& state : states)
        EXPECT_EQ(StopPoints::linesAfterAStartOn(NSServer::getDataPath(), state,
                                                 {QStringLiteral("A07"), QStringLiteral("A08")}),
                  "101 C1 -1 |103 C2 57 1001|902 S1 -1 ")
            << "a stop before write " << states.indexOf(state) + 1 << " of " << states.size();
    // A stop after the server moved the bill, from the first write after it
    // on: the next start finishes the change by reading the server, and the
    // party's lines are at A08, the lines A08 held at A07, each once.
    int afterTheServer = 0;
    for (qsizetype k = 0; k < states.size(); ++k) {
        if (!moved[k]) continue;
        ++afterTheServer;
        EXPECT_EQ(StopPoints::linesAfterAStartOn(NSServer::getDataPath(), states[k],
                                                 {QStringLiteral("A07"), QStringLiteral("A08")}, true),
                  "A07:902 S1 -1 |A08:101 C1 -1 |A08:103 C2 57 1001")
            << "a stop before write " << k + 1 << " of " << states.size() << ", after the server moved the bill";
        EXPECT_FALSE(TableJobs::anyUnderWay());
        for (AlertView* a : AlertView::openAlerts())
            a->dismiss();
    }
    EXPECT_GE(afterTheServer, 2);
    NSServer::restoreNowDesk(now);
    // What the party took off went with it to A08; the next party at A07
    // orders the dish anew.
    EXPECT_EQ(NSServer::nowOrder().pick(greens, nullptr, TableOrder::kMenuScreen).line, taken);
    for (AlertView* a : AlertView::openAlerts())
        a->dismiss();
    chooseTable(QStringLiteral("A07"));
    guests(QStringLiteral("3"));
    const TableOrder::AddResult next = NSServer::nowOrder().pick(greens, nullptr, TableOrder::kMenuScreen);
    EXPECT_EQ(next.what, TableOrder::Added::Appended);
    EXPECT_NE(next.line, taken);
}

TEST_F(TableWorkflowTest, AChangeWithNoTableChosenAsksForATableFirst) {
    start();
    ASSERT_TRUE(NSServer::getNowDesk()->m_strDeskID.isEmpty()) << "an offline table is current";
    root()->trunDesk();
    settle();
    EXPECT_FALSE(root()->selectViewController()) << "no party to move, no table list";
    EXPECT_TRUE(alertSays(QString::fromUtf8("请先选择桌台，然后进行操作")));
    EXPECT_FALSE(TableJobs::anyUnderWay());
}

TEST_F(TableWorkflowTest, AReservedTableOpensTheReservationView) {
    start();
    chooseTable(QStringLiteral("A05"));
    EXPECT_EQ(NSServer::getNowDesk()->m_strDeskID, QStringLiteral("A05"));
    ASSERT_TRUE(root()->yudingViewController());
    EXPECT_FALSE(root()->numViewController());
    root()->yudingBack();
    ASSERT_TRUE(waitFor([&] { return !root()->yudingViewController(); }));
}

TEST_F(TableWorkflowTest, ThePresetTableIsLoggedIntoAndMadeCurrentAtStart) {
    // The restaurant presets table A06 and its demo user for this tablet.
    ASSERT_TRUE(serverSql("INSERT INTO terminal (uid, desk_id, staff_id) VALUES ('null', 'A06', 'User')"));
    ASSERT_TRUE(NSServer().ayncCaip());
    delegate.reset();
    settle();
    NSServer::resetState();
    NSServer::setMacAdr(QStringLiteral("null"));
    NSServer::setWifiCheck([] { return true; });
    load();
    NSServer::setIP(QStringLiteral("127.0.0.1"));
    NSServer::setPort(server.port());
    EXPECT_EQ(NSServer::getSetDeskName(), QStringLiteral("A06"));

    launch();
    stand(true);
    // Half a second after the first screen: the login with the preset user,
    // then the table, free, asks for its guests.
    ASSERT_TRUE(waitFor([&] { return root()->numViewController() != nullptr; }));
    EXPECT_EQ(NSServer::getNowUser()->m_strUserID, QStringLiteral("User"));
    EXPECT_EQ(NSServer::getNowDesk()->m_strDeskID, QStringLiteral("A06"));
    settle();
    shot(QStringLiteral("preset-keypad"), root()->numViewController(), keypadArea());
    guests(QStringLiteral("2"));
    EXPECT_EQ(onServer(QStringLiteral("A06"))->m_strDeskState, DeskState::kOpen);
}

// The platform keyring as a test sees it: what it keeps outlives a restart.
class KeptCredentials : public MemoryCredentialStore {
public:
    bool writeSecret(const QString& name, const QString& secret) override {
        MemoryCredentialStore::writeSecret(name, secret);
        return true;
    }
};

TEST_F(TableWorkflowTest, APresetWaiterWithAPasswordLogsInAtStartWithTheTabletsOwnSecret) {
    // The restaurant presets table A07 and waiter 1002 (password 1234) for this tablet.
    const QString me = NSServer::getMacAdr();
    ASSERT_TRUE(serverSql(qPrintable(
        QStringLiteral("INSERT INTO terminal (uid, desk_id, staff_id) VALUES ('%1', 'A07', '1002')").arg(me))));
    auto keyring = std::make_shared<KeptCredentials>();
    NSServer::setCredentialStore(keyring);
    ASSERT_TRUE(NSServer().ayncCaip());
    EXPECT_EQ(NSServer::getSetUserName(), QStringLiteral("1002"));
    const QString secret = NSServer::getSetUserPassword();
    ASSERT_EQ(secret.size(), 32);
    EXPECT_NE(secret, QStringLiteral("1234"));
    EXPECT_EQ(keyring->readSecret(QString::fromLatin1(NSServer::kUserPasswordSecret)), secret);
    // The secret lies in no file, not even deciphered.
    const QString data = NSServer::getDataPath();
    EXPECT_FALSE(NSServer().stringDataReadFromFile(data + QStringLiteral("/caipu.dat")).contains(secret.toLatin1()));
    for (const QFileInfo& f : QDir(data).entryInfoList(QDir::Files))
        EXPECT_FALSE(testutil::readFile(f.filePath()).contains(secret.toLatin1())) << qPrintable(f.fileName());

    // A restart: the keyring keeps the secret.
    delegate.reset();
    settle();
    NSServer::resetState();
    NSServer::setCredentialStore(keyring);
    NSServer::setMacAdr(me);
    NSServer::setWifiCheck([] { return true; });
    load();
    NSServer::setIP(QStringLiteral("127.0.0.1"));
    NSServer::setPort(server.port());
    EXPECT_EQ(NSServer::getSetUserPassword(), secret);

    launch();
    stand(true);
    // Logged in without a panel to fill, and the preset table asks for its guests.
    ASSERT_TRUE(waitFor([&] { return root()->numViewController() != nullptr; }));
    EXPECT_TRUE(AlertView::openAlerts().isEmpty()) << "no login failure";
    EXPECT_EQ(NSServer::getNowUser()->m_strUserID, QStringLiteral("1002"));
    EXPECT_EQ(NSServer::getNowDesk()->m_strDeskID, QStringLiteral("A07"));
    ASSERT_TRUE(waitFor([&] { return root()->loginViewController() == nullptr; }));
    guests(QStringLiteral("3"));
    EXPECT_EQ(onServer(QStringLiteral("A07"))->m_strDeskState, QStringLiteral("6"));

    // The same secret from another terminal identifier is refused; the
    // waiter's own password logs in there as anywhere.
    NSServer::setMacAdr(QStringLiteral("another-tablet"));
    NSUserClass waiter;
    waiter.m_strUserID = QStringLiteral("1002");
    waiter.m_strPassword = secret;
    EXPECT_EQ(NSServer().login(waiter), 2);
    waiter.m_strPassword = QStringLiteral("1234");
    EXPECT_EQ(NSServer().login(waiter), 0);
    NSServer::setMacAdr(me);
}

// A restart, with the keyring or without: the tablet comes back as every
// start does, on the home screen in guest mode with no table chosen; the
// table's unsent line waits in its file and comes back when the table is
// chosen again, and its send asks for a login. Without a keyring the
// waiter's session and the administrator code went with the process.
TEST_F(TableWorkflowTest, ARestartComesBackInGuestModeWithNoTableAndWithoutAKeyringNoSession) {
    struct Case {
        const char* what;
        bool keyring;
    };
    for (const Case& c : {Case{"without a keyring", false}, Case{"with a keyring", true}}) {
        SCOPED_TRACE(c.what);
        const auto keyring = std::make_shared<KeptCredentials>();
        if (c.keyring) NSServer::setCredentialStore(keyring);
        start();
        const QString desk = c.keyring ? QStringLiteral("A03") : QStringLiteral("A02");
        chooseTable(desk);
        guests(QStringLiteral("2"));
        ASSERT_EQ(NSServer::getNowDesk()->m_strDeskID, desk);
        NSServer::setIsWaiterUser(true);
        ASSERT_TRUE(NSServer::setAdminCode(QStringLiteral("5678")));
        auto pork = std::make_shared<NSDishClass>();
        pork->CopyCaip(NSServer::getCaipDB()->GetCaipFromID(QStringLiteral("101")), *NSServer::getMenuLookup());
        pork->m_fQuantity = 1;
        pork->m_struid = QStringLiteral("-1");
        ASSERT_TRUE(NSServer::nowOrder().add(pork, NSServer::getCaipDB().get()));
        NSServer::saveSelectDish();
        ASSERT_FALSE(WaiterSessions::token(QStringLiteral("1001")).isEmpty());

        delegate.reset();
        settle();
        NSServer::resetState();
        if (c.keyring) NSServer::setCredentialStore(keyring);
        NSServer::setMacAdr(QStringLiteral("null"));
        NSServer::setWifiCheck([] { return false; });
        load();
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        NSServer::setPort(server.port());
        launch();
        for (AlertView* a : AlertView::openAlerts()) a->dismiss();
        EXPECT_FALSE(NSServer::isWaiterUser()) << "guest mode";
        EXPECT_TRUE(NSServer::getNowDesk()->m_strDeskID.isEmpty()) << "no table chosen";
        EXPECT_TRUE(NSServer::getNowDesk()->m_DishList.isEmpty());
        EXPECT_TRUE(NSServer::getNowUser()->m_strUserID.isEmpty());
        EXPECT_EQ(WaiterSessions::token(QStringLiteral("1001")).isEmpty(), !c.keyring) << "the session";
        EXPECT_EQ(NSServer::getAdminCode(), c.keyring ? QStringLiteral("5678") : QStringLiteral("3749"));
        for (bool landscape : {true, false}) {
            stand(landscape);
            if (!c.keyring) shot(QStringLiteral("restart-without-keyring"));
        }
        stand(true);

        // The waiter chooses the table again: its unsent line is back, and
        // its send asks for a login.
        ASSERT_NO_FATAL_FAILURE(logIn());
        chooseTable(desk);
        ASSERT_EQ(NSServer::getNowDesk()->m_strDeskID, desk);
        ASSERT_EQ(NSServer::getNowDesk()->m_DishList.size(), 1);
        EXPECT_EQ(NSServer::getNowDesk()->m_DishList[0]->m_strCaipID(), QStringLiteral("101"));
        EXPECT_TRUE(SendRoad::isPending(*NSServer::getNowDesk()->m_DishList[0]));
        root()->begin();
        root()->dishlist();
        settle();
        ASSERT_TRUE(root()->listViewController());
        root()->listViewController()->sendAllDish();
        settle();
        ASSERT_TRUE(root()->loginViewController()) << "the send asks for a waiter's login";
        if (!c.keyring) shot(QStringLiteral("restart-send-asks-login"));
        root()->loginBack();
        settle();
        delegate.reset();
        settle();
        NSServer::resetState();
        NSServer::setMacAdr(QStringLiteral("null"));
        NSServer::setWifiCheck([] { return false; });
        load();
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        NSServer::setPort(server.port());
    }
}

TEST_F(TableWorkflowTest, TableDialogsInBothOrientations) {
    start();
    auto offline = std::make_shared<NSDeskClass>();
    offline->m_iClientNum = 2;
    offline->m_DishList << line(QStringLiteral("201"), 1.0f);
    NSServer::getOutDesk()->append(offline);
    // The table change moves the party of a table: one is chosen first.
    chooseTable(QStringLiteral("A07"));
    guests(QStringLiteral("2"));
    for (bool landscape : {true, false}) {
        stand(landscape);
        root()->chooseDesk(true);
        UISelectViewController* d = dialog(SelectTag::kOpenDesk);
        ASSERT_TRUE(d);
        shot(QStringLiteral("select-tables"), d, selectArea());
        pick(d, NSServer::getDesks()->m_pid[entryOf(QStringLiteral("V01"))]);
        shot(QStringLiteral("select-rooms"), d, selectArea());
        pick(d, entryOf(QStringLiteral("V02")));
        ok(d);
        ASSERT_TRUE(root()->numViewController());
        settle();
        shot(QStringLiteral("guests-keypad"), root()->numViewController(), keypadArea());
        root()->NumDlgCancel();
        settle();

        root()->trunDesk();
        settle();
        UISelectViewController* change = dialog(SelectTag::kChangeDesk);
        ASSERT_TRUE(change);
        shot(QStringLiteral("select-change"), change, selectArea());
        pick(change, entryOf(QStringLiteral("T01")));
        ok(change);
        AlertView* confirm = alert(AlertTag::kChangeDesk);
        ASSERT_TRUE(confirm);
        shot(QStringLiteral("change-confirm"), confirm);
        confirm->pressButton(0);
        settle();
        root()->chooseOutDesk();
        settle();
        shot(QStringLiteral("select-offline"), root()->selectViewController(), selectArea());
        root()->SelectDlgCancel();
        ASSERT_TRUE(waitFor([&] { return !root()->selectViewController(); }));
    }
    // An open dialog follows a turn.
    root()->chooseDesk(true);
    stand(true);
    ASSERT_TRUE(root()->selectViewController());
    EXPECT_EQ(root()->selectViewController()->geometry().topLeft(),
              QPoint((1024 - UISelectViewController::kWidth) / 2, (748 - UISelectViewController::kHeight) / 2 - 30));
}

// The uids of a table's saved lines when the table is chosen: a numbered
// line whose numbering waiter nobody knows takes a new number, or "-2" when
// a send is pending and the table holds a sent line like it; a line whose
// send was never confirmed (its waiter kept beside the order file) keeps its
// number either way, so the server can recognise it.
TEST_F(TableWorkflowTest, ChoosingATableRenumbersItsSavedLinesButKeepsTheUnconfirmedOnes) {
    start();
    chooseTable(QStringLiteral("A06"));
    guests(QStringLiteral("2"));
    ASSERT_TRUE(waitFor([&] { return !root()->numViewController(); }));
    DeskPtr a06 = NSServer::getNowDesk();
    a06->m_DishList << line(QStringLiteral("101"), 1.0f);
    OrderSender::mark(a06, -1, *NSServer::getNowUser());
    ASSERT_EQ(OrderSender::transmit(a06, *NSServer::getNowUser()), OrderSender::Outcome::Sent);
    const QString sentUid = serverdb::value(server.dbPath(), "SELECT uid FROM line WHERE bill_id = ?", {a06->m_strConsumeID});

    // 101 and 301 numbered by nobody known, 101 unconfirmed under 1001.
    auto save = [] {
        auto saved = std::make_shared<NSDeskClass>();
        saved->m_strDeskID = QStringLiteral("A06");
        saved->m_DishList << line(QStringLiteral("101"), 1.0f) << line(QStringLiteral("301"), 1.0f)
                          << line(QStringLiteral("101"), 1.0f);
        saved->m_DishList[0]->m_struid = QStringLiteral("7");
        saved->m_DishList[1]->m_struid = QStringLiteral("8");
        saved->m_DishList[2]->m_struid = QStringLiteral("9");
        saved->m_DishList[2]->m_strUserID = QStringLiteral("1001");
        NSServer::saveSelectDish(saved);
        NSServer::setNowDesk(std::make_shared<NSDeskClass>());
    };

    save();
    chooseTable(QStringLiteral("A06"));
    QStringList uids;
    for (const DishPtr& l : NSServer::getNowDesk()->m_DishList)
        if (l->m_iState == NSDishClass::kStateNew) uids << l->m_struid;
    EXPECT_EQ(uids, QStringList({"-1", "-1", "9"})) << "no send pending";

    // With a send pending the table goes out at once: the "-2" line is the
    // sent 101 again, the others keep their numbers.
    save();
    root()->welShowDishList();
    chooseTable(QStringLiteral("A06"), true);
    EXPECT_EQ(serverdb::rows(server.dbPath(), "SELECT dish_id || ' ' || uid FROM line WHERE bill_id = ? ORDER BY id",
                             {a06->m_strConsumeID}),
              QStringList({"101 " + sentUid, "301 8", "101 9"}));
}
