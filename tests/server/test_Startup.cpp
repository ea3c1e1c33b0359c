/*
 * Checks what loading the pushed menu list does to the settings and the menu database, and then
 * the whole start-up through loadState. The menu tests write caipu.dat into the data folder, call
 * loadCaipu and look at the NSServer getters and the database object. Each load replaces user,
 * password, table and company number, with empty values or defaults where the list has none, so it
 * overrides what the ini file gave. The start-up tests run loadState on one document folder, once
 * or twice, to compare a first start with a later one.
 */
#include "CredentialStore.h"
#include "NSCaipDBClass.h"
#include "NSDeskClass.h"
#include "NSLangueManager.h"
#include "NSServer.h"
#include "NSWebSearchConditionClass.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class MenuList : public StateTest {
protected:
    // loadCaipu puts menus and report queries into the database object, and db() dereferences it,
    // so it has to be installed before a test uses either. The base set-up comes first because the
    // database is built on the data folder.
    void SetUp() override {
        StateTest::SetUp();
        NSServer::setCaipDB(std::make_shared<NSCaipDBClass>(NSServer::dataFolder()));
    }
    // The text goes in as it is, so callers escape it themselves, as in p&amp;2. The file is
    // written with NSServer's own writer because the content depends on a key; a file written as
    // plain text would not be a list as the load expects it.
    void writeMenuList(const QString& data) {
        const QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quorvin><data>" + data + "</data></quorvin>";
        ASSERT_TRUE(NSServer().stringDataWriteToFile(dataPath() + "/caipu.dat", std::nullopt, xml.toUtf8()));
    }
    static NSCaipDBClass& db() { return *NSServer::getCaipDB(); }
};

} // namespace

// The presets are all different from the pushed values, so a setting that the load skipped would
// still read old. The list has no lockdesk, which leaves the table free to choose.
TEST_F(MenuList, PushedSettingsReplaceThePresetValues) {
    NSServer::setSetDeskName("old");
    NSServer::setSetUserName("old");
    NSServer::setSetUserPassword("old");
    writeMenuList("<showdetailprice>NO</showdetailprice><user>w2</user><pass>p&amp;2</pass>"
                  "<deskid>A8</deskid><compid>25</compid>");
    EXPECT_TRUE(NSServer().loadCaipu());
    EXPECT_FALSE(NSServer::getIsShowBigMoney());
    EXPECT_EQ(NSServer::getSetUserName(), "w2");
    EXPECT_EQ(NSServer::getSetUserPassword(), "p&2");
    EXPECT_EQ(NSServer::getSetDeskName(), "A8");
    EXPECT_EQ(NSServer::getJtNO(), "25");
    EXPECT_TRUE(NSServer::getCanChooseDesk());
}

TEST_F(MenuList, APushedPasswordMovesIntoAKeyringAndLeavesTheFile) {
    struct Keyring : MemoryCredentialStore {
        // Answers true whatever the base class returns, as a store does that has really taken the
        // secret.
        bool writeSecret(const QString& name, const QString& secret) override {
            MemoryCredentialStore::writeSecret(name, secret);
            return true;
        }
    };
    auto keyring = std::make_shared<Keyring>();
    NSServer::setCredentialStore(keyring);
    const QString name = QString::fromLatin1(NSServer::kUserPasswordSecret);
    const QString file = dataPath() + "/caipu.dat";
    writeMenuList("<user>w2</user><pass>s3cret</pass><deskid>A8</deskid><caipu id=\"1\" name=\"Lunch\"/>");
    NSServer().loadCaipu();
    EXPECT_EQ(NSServer::getSetUserPassword(), "s3cret");
    EXPECT_EQ(keyring->readSecret(name), "s3cret");
    // Read through NSServer because the bytes on disk depend on the key; searching them directly
    // would prove nothing about the password.
    const QByteArray stored = NSServer().stringDataReadFromFile(file);
    EXPECT_FALSE(stored.contains("s3cret")) << stored.constData();
    EXPECT_TRUE(stored.contains("<deskid>A8</deskid>")) << "the rest as it came";

    // The next start reads the mark as the kept secret.
    NSServer::setSetUserPassword("");
    // The password in memory was emptied just before, so the value compared next can only come
    // from the keyring.
    NSServer().loadCaipu();
    EXPECT_EQ(NSServer::getSetUserPassword(), "s3cret");
    EXPECT_EQ(db().m_AllCaip, QStringList{"1,Lunch"});

    // A later list without a password empties it, as any pushed value.
    writeMenuList("<user>w2</user><pass></pass>");
    NSServer().loadCaipu();
    EXPECT_EQ(NSServer::getSetUserPassword(), "");
}

TEST_F(MenuList, OnlyUpperCaseNoHidesPrices) {
    writeMenuList("<showdetailprice>no</showdetailprice>");
    NSServer().loadCaipu();
    EXPECT_TRUE(NSServer::getIsShowBigMoney());
}

// The lock goes one way: a list with 1 takes the choice of table away, and a later list with 0
// doesn't give it back, unlike the user or password, which the next list replaces.
TEST_F(MenuList, TheTableLockHoldsUntilRestart) {
    writeMenuList("<lockdesk>1</lockdesk>");
    NSServer().loadCaipu();
    EXPECT_FALSE(NSServer::getCanChooseDesk());
    writeMenuList("<lockdesk>0</lockdesk>");
    NSServer().loadCaipu();
    EXPECT_FALSE(NSServer::getCanChooseDesk());
}

TEST_F(MenuList, ReportQueriesAndMenus) {
    // The type follows from the url: a web address gives 10001, a bare name such as sales_q gives
    // 10002, and an entry without url counts as 10001 with an empty address.
    writeMenuList(R"(<htmcx url="http://r/x" p1="a" p2="b">营业额</htmcx><htmcx url="sales_q" p1="从" p2="到">销售</htmcx>)"
                  R"(<htmcx>说明</htmcx><caipu id="1" name="Lunch"/><caipu id="2" name="Dinner"/>)");
    db().selectCaipuID = "2";
    // The second run shows that a load replaces the lists and doesn't append: there are still
    // three queries, not six, and two menus, not four.
    for (int run = 0; run < 2; ++run) {
        NSServer().loadCaipu();
        ASSERT_EQ(db().m_webSearchConditions.size(), 3);
        const auto& q = db().m_webSearchConditions;
        EXPECT_EQ(q[0]->wst_type, 10001);
        EXPECT_EQ(q[0]->url, "http://r/x");
        EXPECT_EQ(q[0]->title, "营业额");
        EXPECT_EQ(q[1]->wst_type, 10002);
        EXPECT_EQ(q[1]->p1, "从");
        EXPECT_EQ(q[1]->p2, "到");
        EXPECT_EQ(q[2]->wst_type, 10001);
        EXPECT_EQ(q[2]->url, "");
        EXPECT_EQ(db().m_AllCaip, QStringList({"1,Lunch", "2,Dinner"}));
        // The selection is dropped even though menu 2 is in the list again.
        EXPECT_EQ(db().selectCaipuID, "");
        EXPECT_TRUE(QFile::exists(dataPath() + "/now.dat"));
        EXPECT_EQ(testutil::readFile(dataPath() + "/now.dat"), "");
    }
}

// A missing list is no failure: loadCaipu returns true and acts as if an empty list had come. The
// company number goes back to 0, prices are shown again, the old menus go and now.dat is still
// made.
TEST_F(MenuList, WithoutAMenuListEverythingPushedIsEmpty) {
    NSServer::setSetDeskName("A1");
    NSServer::setSetUserPassword("pw");
    NSServer::setJtNO("3");
    NSServer::setIsShowBigMoney(false);
    db().m_AllCaip = {"9,Old"};
    EXPECT_TRUE(NSServer().loadCaipu());
    EXPECT_EQ(NSServer::getSetDeskName(), "");
    EXPECT_EQ(NSServer::getSetUserPassword(), "");
    EXPECT_EQ(NSServer::getJtNO(), "0");
    EXPECT_TRUE(NSServer::getIsShowBigMoney());
    EXPECT_TRUE(db().m_AllCaip.isEmpty());
    EXPECT_TRUE(QFile::exists(dataPath() + "/now.dat"));
}

TEST_F(MenuList, AMenuListUnderAnotherKeyCountsAsMissing) {
    writeMenuList("<user>w2</user><caipu id=\"1\" name=\"L\"/>");
    // The key changes after the file was written, so the same bytes can no longer be read. The
    // load then treats the list as absent and reports no user and no menus.
    NSServer::setMacAdr("another");
    NSServer().loadCaipu();
    EXPECT_EQ(NSServer::getSetUserName(), "");
    EXPECT_TRUE(db().m_AllCaip.isEmpty());
}

// ---- The whole start-up load ----

class Startup : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        ASSERT_TRUE(m_res.isValid());
        ASSERT_TRUE(testutil::writeFile(m_res.path() + "/INTERFACE.XML", "skin"));
        ASSERT_TRUE(testutil::writeFile(m_res.path() + "/1.jpg", "1"));
        // A subfolder that nothing has created yet, so the first call of start() in a test really
        // meets an empty place.
        m_doc = docPath() + "/first";
    }
    // Stands for one launch of the program. The store outlives the reset, as it would outlive the
    // process, and the resource root and key are set before loadState, which needs them to seed
    // the skins and read the keyed files. The key is the same at each launch, so a second start
    // can read what the first wrote.
    void start() {
        auto store = NSServer::getCredentialStore();
        NSServer::resetState();
        NSServer::setCredentialStore(store);
        NSServer::setResourceRoot(m_res.path() + "/");
        NSServer::setMacAdr("null");
        NSServer::loadState(m_doc);
    }
    QTemporaryDir m_res;
    QString m_doc;
};

TEST_F(Startup, FirstStartWithAnEmptyDocumentsFolder) {
    start();
    for (const char* sub : {"data", "caippic", "skins", "media"}) EXPECT_TRUE(QFileInfo(m_doc + "/" + sub).isDir());
    // Only picture 1 was supplied, so the copying ends there.
    EXPECT_EQ(QDir(m_doc + "/skins").entryList(QDir::Files), QStringList({"1.JPG", "INTERFACE.XML"}));
    EXPECT_EQ(NSServer::getOutTime(), 30);
    EXPECT_EQ(NSServer::getPort(), 7992);
    EXPECT_EQ(NSServer::getInterfaceType(), 2);
    ASSERT_TRUE(NSServer::getCaipDB());
    EXPECT_FALSE(NSServer::getCaipDB()->m_CaipArray.isEmpty()); // the demo menu
    EXPECT_TRUE(NSServer::getOutDesk()->isEmpty());
    ASSERT_TRUE(NSServer::getDesks());
    EXPECT_EQ(NSServer::getDesks()->m_name[1], "一楼宴会区");
    EXPECT_TRUE(NSServer::getLangueManager());
    EXPECT_EQ(NSServer::getJtNO(), "0");
    EXPECT_FALSE(QFile::exists(m_doc + "/data/Orvex.ini"));
}

TEST_F(Startup, ASecondStartReadsWhatTheFirstLeft) {
    start();
    NSServer::setIP("10.0.0.1");
    // The 5 doesn't survive: after the second start the type is 2 again.
    NSServer::setInterfaceType(5);
    NSServer::setSetUserPassword("pw");
    NSServer::writeINI();
    auto t = NSServer::getNowDesk();
    t->m_iClientNum = 3;
    NSServer::saveSelectDish();
    // Empties the skins folder but keeps it in place, so the second start has to recognise it by
    // its existence and not by its content.
    QDir(m_doc + "/skins").removeRecursively();
    ASSERT_TRUE(QDir().mkpath(m_doc + "/skins"));

    start();
    EXPECT_EQ(NSServer::getIp(), "10.0.0.1");
    EXPECT_EQ(NSServer::getInterfaceType(), 2);
    // The menu list that the server pushes replaces the preset password (none here).
    EXPECT_EQ(NSServer::getSetUserPassword(), "");
    ASSERT_EQ(NSServer::getOutDesk()->size(), 1);
    // The guest count was set on the current table and saved with saveSelectDish; the next start
    // brings it back as the one table in the list.
    EXPECT_EQ(NSServer::getOutDesk()->first()->m_iClientNum, 3);
    EXPECT_TRUE(QDir(m_doc + "/skins").isEmpty()); // not a first start
}
