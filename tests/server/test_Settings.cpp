/*
 * Checks how the settings held by NSServer travel to and from the ini file, how the password is
 * kept in the credential store instead, and how the document folders are laid out and first
 * filled. A typical test sets values, saves them with writeINI, drops the state in memory with
 * restart and compares what the getters return after the load. That state is static, so a value
 * left in memory could pass for a loaded one; resetting before the load rules this out. The folder
 * tests use their own resource folder and call loadPath before createDir.
 */
#include "CredentialStore.h"
#include "LanguageText.h"
#include "NSLangueManager.h"
#include "NSServer.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class Settings : public StateTest {
protected:
    QString ini() const { return dataPath() + "/Orvex.ini"; }
    // Asks the store directly and not through getSetUserPassword, so a test can tell a password
    // that reached the store from one that is only in memory.
    QString storedPassword() const {
        return NSServer::getCredentialStore()->readSecret(QString::fromLatin1(NSServer::kUserPasswordSecret));
    }
    // A restart: the facade forgets everything but the folders and the store.
    void restart() {
        // The order matters: the store is fetched before resetState drops it and is back in place
        // before loadIni, which takes the password from it. The path also has to be set first,
        // since the ini file is looked up below it.
        auto store = NSServer::getCredentialStore();
        NSServer::resetState();
        NSServer::loadPath(docPath());
        NSServer::setCredentialStore(store);
        NSServer::loadIni();
    }
};

// Serves both as input and as the exact output expected from writeINI, so element order, the six
// decimals and the missing line breaks all count. Several values differ from the defaults, such as
// outtime 12 against 30 and canheng 0 against true, which shows that they were really read.
const char* const kFullFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quorvin><deskName>A1</deskName><userName>w1</userName>"
    "<userPassword></userPassword><ip>10.0.0.1</ip><ip2>10.0.0.2</ip2><outtime>12</outtime><iscaiph>0</iscaiph>"
    "<isLongSocket>1</isLongSocket><FMIDSTYLE>2.500000</FMIDSTYLE><FBIGSTYLE>3.250000</FBIGSTYLE>"
    "<InterType>2</InterType><canheng>0</canheng><isShowTitleMoney>1</isShowTitleMoney>"
    "<language>CHINESE.TXT</language></quorvin>";

} // namespace

// With no ini file the load falls back to built-in values. It must not create the file either;
// only a save does that.
TEST_F(Settings, FirstStartTakesTheDefaultsAndWritesNothing) {
    NSServer::loadIni();
    EXPECT_EQ(NSServer::getSetDeskName(), "");
    EXPECT_EQ(NSServer::getSetUserName(), "");
    EXPECT_EQ(NSServer::getSetUserPassword(), "");
    EXPECT_EQ(NSServer::getIp(), "");
    EXPECT_EQ(NSServer::getIp2(), "");
    EXPECT_EQ(NSServer::getOutTime(), 30);
    EXPECT_EQ(NSServer::getFMIDSTYLE(), 2.0f);
    EXPECT_EQ(NSServer::getFBIGSTYLE(), 3.0f);
    EXPECT_TRUE(NSServer::isCaiph());
    EXPECT_FALSE(NSServer::isLongSocket());
    EXPECT_EQ(NSServer::getInterfaceType(), 2);
    EXPECT_TRUE(NSServer::getCanHeng());
    EXPECT_TRUE(NSServer::getIsShowTitleMoney());
    EXPECT_EQ(NSServer::getLangueManager()->nowLanguage(), "CHINESE.TXT");
    EXPECT_EQ(NSServer::getPort(), 7992);
    EXPECT_FALSE(QFile::exists(ini()));
}

// The file is removed between load and save, so the matching bytes can only have been written from
// the values in memory.
TEST_F(Settings, WritesTheOneLineTemplate) {
    ASSERT_TRUE(testutil::writeFile(ini(), kFullFile));
    NSServer::loadIni();
    QFile::remove(ini());
    NSServer::writeINI();
    EXPECT_EQ(testutil::readFile(ini()), QByteArray(kFullFile));
}

struct RoundTrip {
    const char* name;
    QString desk, user, ip, ip2;
    int outtime;
    bool caiph, longSocket, canHeng, titleMoney;
    float mid, big;
    QString language;
};
// GoogleTest finds this overload through the type's namespace and prints the row's name in
// failures; without it the parameter would be shown as raw bytes. Keep it in the same namespace as
// RoundTrip.
void PrintTo(const RoundTrip& c, std::ostream* os) { *os << c.name; }

class SettingsRoundTrip : public Settings, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(SettingsRoundTrip, EveryValueComesBack) {
    const RoundTrip& c = GetParam();
    NSServer::setSetDeskName(c.desk);
    NSServer::setSetUserName(c.user);
    NSServer::setIP(c.ip);
    NSServer::setIP2(c.ip2);
    NSServer::setOutTime(c.outtime);
    NSServer::setisCaiph(c.caiph);
    NSServer::setIsLongSocket(c.longSocket);
    NSServer::setCanHeng(c.canHeng);
    NSServer::setIsShowTitleMoney(c.titleMoney);
    NSServer::setFMIDSTYLE(c.mid);
    NSServer::setFBIGSTYLE(c.big);
    NSServer::setInterfaceType(2);
    NSServer::getLangueManager()->setNowLanguage(c.language);
    NSServer::writeINI();
    const QByteArray bytes = testutil::readFile(ini());
    // No row holds a line break, so one found here would come from the writer, which keeps the
    // file on a single line.
    EXPECT_FALSE(bytes.contains('\n'));
    restart();
    EXPECT_EQ(NSServer::getSetDeskName(), c.desk);
    EXPECT_EQ(NSServer::getSetUserName(), c.user);
    EXPECT_EQ(NSServer::getIp(), c.ip);
    EXPECT_EQ(NSServer::getIp2(), c.ip2);
    EXPECT_EQ(NSServer::getOutTime(), c.outtime);
    EXPECT_EQ(NSServer::isCaiph(), c.caiph);
    EXPECT_EQ(NSServer::isLongSocket(), c.longSocket);
    EXPECT_EQ(NSServer::getCanHeng(), c.canHeng);
    EXPECT_EQ(NSServer::getIsShowTitleMoney(), c.titleMoney);
    // The factors pass through decimal text, so they are compared with a float tolerance. The
    // values in the rows fit into six decimals; one with more digits could lose some on the way.
    EXPECT_FLOAT_EQ(NSServer::getFMIDSTYLE(), c.mid);
    EXPECT_FLOAT_EQ(NSServer::getFBIGSTYLE(), c.big);
    EXPECT_EQ(NSServer::getLangueManager()->nowLanguage(), c.language);
    EXPECT_EQ(NSServer::getPort(), 7992);
}

// The user <w>&amp; in Escapes must come back literally: escaping once too few or decoding twice
// would turn it into <w>&. Quotes checks that leading and trailing blanks survive and that an
// empty language stays empty. The row names become part of the test names, so they must be unique
// and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsRoundTrip,
    ::testing::Values(
        RoundTrip{"Plain", "A1", "w1", "192.168.1.5", "", 30, true, false, true, true, 2.0f, 3.0f, "CHINESE.TXT"},
        RoundTrip{"Escapes", "A&B<1>", "<w>&amp;", "h&x", "a<b", 5, false, true, false, false, 2.5f, 0.75f,
                  "ENGLISH.TXT"},
        RoundTrip{"Chinese", QString::fromUtf8("大厅一号"), QString::fromUtf8("张三"), "10.1.1.1",
                  QString::fromUtf8("备用"), 120, true, true, true, false, 1.5f, 4.125f, "CHINESE2.TXT"},
        RoundTrip{"Quotes", "\"q\" 'a'", " lead", "trail ", "]]>", 1, false, false, false, true, 10.0f, 0.5f,
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Settings, FactorsAreWrittenWithSixDecimals) {
    NSServer::setFMIDSTYLE(2.5f);
    NSServer::writeINI();
    EXPECT_TRUE(testutil::readFile(ini()).contains("<FMIDSTYLE>2.500000</FMIDSTYLE>"));
}

TEST_F(Settings, ControlCharactersDoNotMakeTheFileUnreadable) {
    // The literal is split because a hex escape takes in all hex digits that follow; unsplit, the
    // 1 would become part of the escape. XML 1.0 has no way to hold these two control characters,
    // so the save drops them and A1 remains.
    NSServer::setSetDeskName(QStringLiteral("A\x01" "1\x1f"));
    NSServer::setIP(QStringLiteral("10.0.0.9"));
    NSServer::writeINI();
    restart();
    EXPECT_EQ(NSServer::getSetDeskName(), "A1");
    // The address shows that the rest of the file still parses; one forbidden character would
    // otherwise cost every setting.
    EXPECT_EQ(NSServer::getIp(), "10.0.0.9");
}

TEST_F(Settings, ThePasswordLivesInTheCredentialStoreOnly) {
    NSServer::setSetUserPassword(QStringLiteral("s3cr&t"));
    NSServer::writeINI();
    const QByteArray bytes = testutil::readFile(ini());
    EXPECT_TRUE(bytes.contains("<userPassword></userPassword>"));
    // Searches for the part before the ampersand, because an escaped password would stand in the
    // file as s3cr&amp;t and a search for the whole text would miss it.
    EXPECT_FALSE(bytes.contains("s3cr"));
    EXPECT_EQ(storedPassword(), "s3cr&t");
    restart();
    EXPECT_EQ(NSServer::getSetUserPassword(), "s3cr&t");

    // An empty password removes the stored one.
    NSServer::setSetUserPassword(QStringLiteral(""));
    NSServer::writeINI();
    EXPECT_TRUE(storedPassword().isEmpty());
}

// Loading alone does the move: the password goes to the store and the file is rewritten without
// it, with no call to writeINI. It is unescaped on the way, so old&amp;pw is stored as old&pw.
TEST_F(Settings, APasswordInAnOldFileMovesIntoTheStoreAtOnce) {
    QByteArray old(kFullFile);
    old.replace("<userPassword></userPassword>", "<userPassword>old&amp;pw</userPassword>");
    ASSERT_TRUE(testutil::writeFile(ini(), old));
    NSServer::loadIni();
    EXPECT_EQ(NSServer::getSetUserPassword(), "old&pw");
    EXPECT_EQ(storedPassword(), "old&pw");
    // Rewritten without the password, everything else as it was.
    EXPECT_EQ(testutil::readFile(ini()), QByteArray(kFullFile));
    // The file no longer holds the password at this point, so this second load has to get it from
    // the store.
    restart();
    EXPECT_EQ(NSServer::getSetUserPassword(), "old&pw");
}

// Once a file exists, a missing flag reads as false and not as its first-start default: canheng is
// true without a file and false here. The timeout and the two factors keep 30, 2.0 and 3.0, also
// where the element is present but empty, as FBIGSTYLE is. The interface type is the exception
// among the numbers and becomes 0.
TEST_F(Settings, MissingElementsGiveNoValueButTheNumbersKeepTheirDefaults) {
    ASSERT_TRUE(testutil::writeFile(ini(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quorvin><ip>1.2.3.4</ip>"
                                           "<FBIGSTYLE></FBIGSTYLE></quorvin>"));
    NSServer::loadIni();
    EXPECT_EQ(NSServer::getIp(), "1.2.3.4");
    EXPECT_EQ(NSServer::getSetDeskName(), "");
    EXPECT_FALSE(NSServer::getIsShowTitleMoney());
    EXPECT_FALSE(NSServer::getCanHeng());
    EXPECT_FALSE(NSServer::isCaiph());
    EXPECT_EQ(NSServer::getInterfaceType(), 0);
    EXPECT_EQ(NSServer::getOutTime(), 30);
    EXPECT_EQ(NSServer::getFMIDSTYLE(), 2.0f);
    EXPECT_EQ(NSServer::getFBIGSTYLE(), 3.0f);
    // No language: no current name, the fallback texts, an empty element at the next save.
    EXPECT_TRUE(NSServer::getLangueManager()->nowLanguage().isEmpty());
    NSServer::writeINI();
    EXPECT_TRUE(testutil::readFile(ini()).contains("<language></language>"));
}

TEST_F(Settings, TheStoredLanguageIsLoaded) {
    // The language file has to be in the skins folder before loadIni runs, because the load also
    // reads its texts, as the lookup of onok shows.
    ASSERT_TRUE(testutil::writeFile(docPath() + "/skins/ENGLISH.TXT", R"({"onok":"OK"})"));
    QByteArray file(kFullFile);
    file.replace("CHINESE.TXT", "ENGLISH.TXT");
    ASSERT_TRUE(testutil::writeFile(ini(), file));
    NSServer::loadIni();
    EXPECT_EQ(NSServer::getLangueManager()->nowLanguage(), "ENGLISH.TXT");
    EXPECT_EQ(langText("onok"), "OK");
}

TEST_F(Settings, DamagedFilesLoadWithoutHarmAndStayUntilTheNextSave) {
    // A file cut off in the middle, binary data and an empty file. The length of the second is
    // given explicitly because its first byte is zero, where a plain C string would end.
    const QList<QByteArray> damaged = {QByteArray(kFullFile).left(120), QByteArray("\x00\xff\xfe garbage", 12),
                                       QByteArray()};
    for (const QByteArray& bytes : damaged) {
        ASSERT_TRUE(testutil::writeFile(ini(), bytes));
        NSServer::resetState();
        NSServer::loadPath(docPath());
        NSServer::loadIni();
        EXPECT_EQ(NSServer::getIp(), "");
        EXPECT_EQ(NSServer::getOutTime(), 30);
        EXPECT_EQ(NSServer::getPort(), 7992);
        // A load must leave a file it can't read as it found it, so its content is still there
        // until somebody saves.
        EXPECT_EQ(testutil::readFile(ini()), bytes);
    }
    // A folder where the file should be.
    QFile::remove(ini());
    // With a folder in the file's place the load still gives defaults, and the save fails without
    // removing the folder.
    ASSERT_TRUE(QDir().mkpath(ini()));
    NSServer::loadIni();
    EXPECT_EQ(NSServer::getFMIDSTYLE(), 2.0f);
    NSServer::writeINI();
    EXPECT_TRUE(QFileInfo(ini()).isDir());
}

// The whole data folder is gone, so writeINI has to create it again before it can write the file.
TEST_F(Settings, SavingRemakesMissingFolders) {
    QDir(dataPath()).removeRecursively();
    NSServer::writeINI();
    EXPECT_TRUE(QFile::exists(ini()));
}

// ---- Folders ----

class Folders : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        ASSERT_TRUE(m_res.isValid());
        NSServer::setResourceRoot(m_res.path() + "/");
    }
    void addResource(const QString& name, const QByteArray& bytes) {
        ASSERT_TRUE(testutil::writeFile(m_res.path() + "/" + name, bytes));
    }
    // Points the paths at a folder that doesn't exist yet. loadPath only works out names, so the
    // skins folder is still missing when createDir runs, and that absence is what makes it a first
    // start.
    QString fresh() {
        const QString doc = docPath() + "/fresh/docs";
        NSServer::loadPath(doc);
        return doc;
    }
    QTemporaryDir m_res;
};

TEST_F(Folders, PathsFollowTheDocumentsFolder) {
    NSServer::loadPath("/x/docs");
    EXPECT_EQ(NSServer::getDocPath(), "/x/docs");
    EXPECT_EQ(NSServer::getDataPath(), "/x/docs/data");
    EXPECT_EQ(NSServer::getCaippicPath(), "/x/docs/caippic");
    EXPECT_EQ(NSServer::getSkinsPath(), "/x/docs/skins");
    EXPECT_EQ(NSServer::getMediaPath(), "/x/docs/media");
    EXPECT_FALSE(NSServer::getTemPath().isEmpty());
    // loadPath must not create anything; that is left to createDir.
    EXPECT_FALSE(QFile::exists("/x/docs"));
}

TEST_F(Folders, FirstStartSeedsTheSkinFolderUpToTheFirstMissingPicture) {
    addResource("INTERFACE.XML", "skin");
    // Picture 6 is left out on purpose. The copying counts up from 1 and stops at the first gap,
    // so 7.jpg is not copied although it exists. The copies get upper-case names, 3.jpg becoming
    // 3.JPG.
    for (int n : {1, 2, 3, 4, 5, 7}) addResource(QStringLiteral("%1.jpg").arg(n), QByteArray::number(n));
    const QString doc = fresh();
    NSServer::createDir();
    for (const char* sub : {"data", "caippic", "skins", "media"}) EXPECT_TRUE(QFileInfo(doc + "/" + sub).isDir());
    QStringList files = QDir(doc + "/skins").entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, QStringList({"1.JPG", "2.JPG", "3.JPG", "4.JPG", "5.JPG", "INTERFACE.XML"}));
    EXPECT_EQ(testutil::readFile(doc + "/skins/3.JPG"), "3");
    // The copies can be replaced by later downloads.
    EXPECT_TRUE(QFileInfo(doc + "/skins/INTERFACE.XML").isWritable());
}

// An existing skins folder counts as already set up even when it is empty, so nothing is copied
// into it. The other folders are still created.
TEST_F(Folders, AnExistingSkinFolderIsNotSeeded) {
    addResource("INTERFACE.XML", "skin");
    addResource("1.jpg", "1");
    const QString doc = fresh();
    ASSERT_TRUE(QDir().mkpath(doc + "/skins"));
    NSServer::createDir();
    EXPECT_TRUE(QDir(doc + "/skins").isEmpty());
    EXPECT_TRUE(QFileInfo(doc + "/data").isDir());
}

TEST_F(Folders, ACompanyAboveOneGetsAnEmptySkinFolder) {
    addResource("INTERFACE.XML", "skin");
    const QString doc = fresh();
    // Has to be set before createDir, which looks at the number: with 25 the folder is made, but
    // the skin supplied as a resource is not copied.
    NSServer::setJtNO("25");
    NSServer::createDir();
    EXPECT_TRUE(QFileInfo(doc + "/skins").isDir());
    EXPECT_TRUE(QDir(doc + "/skins").isEmpty());
}

TEST_F(Folders, WithoutResourcesTheSkinFolderStaysEmpty) {
    const QString doc = fresh();
    NSServer::createDir();
    EXPECT_TRUE(QDir(doc + "/skins").isEmpty());
}

// ---- The store the program installs ----

namespace {
// A store with the platform store's shape that records what reaches it.
struct RecordingStore {
    explicit RecordingStore(QStringList* log) : log(log) {}
    QString readSecret(const QString& name) { return secrets.value(name); }
    // Each write is logged as well as kept, so a test sees how many writes arrived and in which
    // order, not just the last value.
    bool writeSecret(const QString& name, const QString& secret) {
        *log << name + "=" + secret;
        secrets[name] = secret;
        return true;
    }
    QStringList* log;
    QHash<QString, QString> secrets;
};
} // namespace

// Three saves lead to two writes: the second save finds the password unchanged and leaves the
// store alone. The log also pins the name under which the secret is kept.
TEST_F(Settings, AnInstalledStoreReceivesThePasswordOnlyWhenItChanges) {
    QStringList log;
    NSServer::setCredentialStore(std::make_shared<CredentialStoreOver<RecordingStore>>(&log));
    NSServer::setSetUserPassword("a");
    NSServer::writeINI();
    NSServer::writeINI();
    NSServer::setSetUserPassword("b");
    NSServer::writeINI();
    EXPECT_EQ(log, QStringList({"SetUserPassword=a", "SetUserPassword=b"}));
    restart();
    EXPECT_EQ(NSServer::getSetUserPassword(), "b");
}
