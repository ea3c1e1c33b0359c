// The master-data sync and the skin, movie and picture download against the
// real restaurant-server on loopback, each test with a fresh demo database.
#include "DbPeek.h"
#include "NSATreeClass.h"
#include "NSCaipDBClass.h"
#include "NSServer.h"
#include "NSTcpPacket.h"
#include "PropertyList.h"
#include "ServerProcess.h"
#include "TestSupport.h"
#include "XMLDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <gtest/gtest.h>

namespace {

// The fake screen host, plus a hook on each toast and the idle timer's history.
class HookedHost : public FakeScreenHost {
public:
    void showAyncStyle(const QString& text) override {
        // Recorded before the hook runs, and the base has let go of its mutex by then, so a hook
        // may itself call toasts().
        FakeScreenHost::showAyncStyle(text);
        // The code that shows the toast waits until the hook returns. Tests rely on this to change
        // the server at an exact step of a sync.
        if (onToast) onToast(text);
    }
    void setIdleTimerDisabled(bool disabled) override {
        FakeScreenHost::setIdleTimerDisabled(disabled);
        idleHistory << disabled;
    }
    std::function<void(const QString&)> onToast;
    // The base keeps just the last value; this list also shows the order and the number of calls.
    // clear() does not empty it.
    QList<bool> idleHistory;
};

// In step order. The dish and category texts come twice because the demo restaurant has two menus,
// and each menu has its own pair of files. The thirteen texts go with the first thirteen names of
// kDataFiles, so the text at index 8 announces zuot.dat.
const QStringList kTableToasts = {
    "正在更新用户数据...", "正在更新菜谱列表...", "正在更新菜品数据...", "正在更新类别数据...",
    "正在更新菜品数据...", "正在更新类别数据...", "正在更新房间信息...", "正在更新退单原因...",
    "正在更新桌台数据...", "正在更新桌台状态...", "正在更新套餐列表...", "正在更新多单位列表...",
    "正在更新口味做法...",
};
// Every data file of a sync of the demo restaurant (two menus), in step order.
const QStringList kDataFiles = {"yonghxx.dat", "caipu.dat", "1.dat",      "stc1.dat",     "2.dat",
                                "stc2.dat",    "ssdept.dat", "tuidyy.dat", "zuot.dat",     "zuotzt.dat",
                                "stBom.dat",   "stUnits.dat", "kouw.dat",  "Dailynew.dat", "Recommend.dat"};

QStringList startingWith(const QStringList& list, const QString& prefix) {
    QStringList out;
    for (const QString& s : list)
        if (s.startsWith(prefix)) out << s;
    return out;
}

class SyncEndToEnd : public StateTest {
protected:
    void SetUp() override {
        // The base goes first: it resets NSServer and installs its plain host, which the next line
        // replaces. In these tests the toasts are therefore found in `hooked`, not in `host`.
        StateTest::SetUp();
        NSServer::setRootController(&hooked);
        ASSERT_TRUE(server.start()) << qPrintable(server.log());
        NSServer::setIP(QStringLiteral("127.0.0.1"));
        // Read after the start, and needed because the base has set the product port.
        NSServer::setPort(server.port());
        // Answers yes whatever network the test machine has, as the server is on loopback.
        NSServer::setWifiCheck([] { return true; });
    }
    void TearDown() override {
        // Printed while the server object still exists, and just for a failed test, to keep
        // passing runs quiet.
        if (HasFailure()) std::fprintf(stderr, "server log:\n%s\n", qPrintable(server.log()));
        StateTest::TearDown();
    }
    QString data(const QString& name) const { return dataPath() + "/" + name; }
    QString pictures() const { return docPath() + "/caippic"; }
    // Counts files that have bytes. Empty ones are left out because a sync passes over them, as
    // the skin test checks with EMPTY.PNG.
    int serverFiles(const char* kind) const {
        return dbValue(server.dbPath(), QStringLiteral("SELECT count(*) FROM file WHERE kind = '%1' AND length(data) > 0")
                                            .arg(QLatin1String(kind)))
            .toInt();
    }
    // The opening bracket picks the texts of single files, such as "正在更新图片(3/", and leaves out
    // other picture messages.
    QStringList pictureToasts() const { return startingWith(hooked.toasts(), "正在更新图片("); }

    HookedHost hooked;
    ServerProcess server;
};

TEST_F(SyncEndToEnd, AFullSyncStoresEveryTableAndPictureAndRebuildsTheMenuDatabase) {
    NSServer::loadCaipXml();
    const auto before = NSServer::getCaipDB();

    ASSERT_TRUE(NSServer().ayncCaip());

    QStringList tableToasts;
    // Both ends are tested: the per-file texts start the same way but do not end in dots.
    for (const QString& t : hooked.toasts())
        if (t.startsWith("正在更新") && t.endsWith("...")) tableToasts << t;
    // Compares order and repeats too, so a skipped, doubled or moved table step fails here.
    EXPECT_EQ(tableToasts, kTableToasts);
    // readFile gives nothing for a missing file, so this checks that the file exists as well as
    // that it has content.
    for (const QString& f : kDataFiles) EXPECT_FALSE(testutil::readFile(data(f)).isEmpty()) << qPrintable(f);
    // With menus listed, the default files are neither fetched nor made.
    EXPECT_FALSE(QFileInfo::exists(data("caip.dat")));
    EXPECT_FALSE(QFileInfo::exists(data("stCategory.dat")));
    // Would be equal if the dishes of one menu had been asked for under both identifiers.
    EXPECT_NE(testutil::readFile(data("1.dat")), testutil::readFile(data("2.dat")));
    // A stored table is the reply text as it came.
    NSTcpPacket users(NSServer::link(), NSTcpPacket::kQuery);
    users.setTableName("yonghxx");
    // The same three fields, in this order, as the sync asks for; with others the reply would
    // differ and the byte comparison below would fail.
    for (const char* f : {"yonghxx_yhm", "yonghxx_qm", "yonghxx_mm"}) users.addFieldName(f);
    ASSERT_TRUE(users.sendPacketForRecord());
    EXPECT_EQ(testutil::readFile(data("yonghxx.dat")), users.receiveMessage().toUtf8());
    // The new-dish list is stored as the plain reply.
    const Xml::Doc daily = XMLDocument(testutil::readFile(data("Dailynew.dat")));
    EXPECT_FALSE(Xml::children(Xml::child(Xml::root(daily), "data"), "row").isEmpty());

    // A new menu database from the new files.
    const auto db = NSServer::getCaipDB();
    ASSERT_TRUE(db);
    EXPECT_NE(db, before);
    // Each entry is the menu's identifier, a comma and its name.
    EXPECT_EQ(db->m_AllCaip, QStringList({"1,全日菜单", "2,午市菜单"}));
    EXPECT_EQ(db->selectCaipuID, "");
    // The restaurant's first menu, not the demo menu, although only per-menu files exist.
    ASSERT_GT(db->m_CaipArray.size(), 10);
    EXPECT_FALSE(db->m_CaipArray.first()->m_strName3.contains("测试^"));
    // Holds for an empty now.dat and for a missing one alike.
    EXPECT_EQ(testutil::readFile(data("now.dat")), "");
    // The menu choice starts afresh; a listed menu loads from its own files.
    ASSERT_TRUE(db->loadDBCplb("1"));
    db->loadDBCaip("1");
    ASSERT_GT(db->m_CaipArray.size(), 10);
    EXPECT_FALSE(db->m_CaipArray.first()->m_strName3.contains("测试^"));

    // Every picture, recorded in the version map.
    const int listed = serverFiles("picture");
    // More than three, so that the counts below and the test that loses the third picture have
    // something to work on.
    ASSERT_GT(listed, 3);
    EXPECT_EQ(pictureToasts().size(), listed);
    const PropertyList::Dict map = PropertyList::readDict(pictures() + "/caippic.dat");
    EXPECT_EQ(map.size(), listed);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The map keeps versions as text.
        EXPECT_EQ(it.value(), "1");
        EXPECT_TRUE(QFileInfo::exists(pictures() + "/" + it.key())) << qPrintable(it.key());
    }
    // A picture deciphers to the image the server holds.
    const QByteArray bmp = NSServer().readCaipImage(pictures() + "/" + map.firstKey());
    EXPECT_TRUE(bmp.startsWith("BM")) << qPrintable(map.firstKey());

    // Nothing changed: a second sync fetches no picture and keeps every file.
    const QDateTime stamp = QFileInfo(pictures() + "/" + map.firstKey()).lastModified();
    // Drops the toasts of the first sync, so the checks below see the second one alone.
    hooked.clear();
    ASSERT_TRUE(NSServer().ayncCaip());
    EXPECT_TRUE(pictureToasts().isEmpty());
    // The picture list is still asked for once; it is how the sync learns that no version has
    // changed.
    EXPECT_EQ(hooked.toasts().count("正在获取图片信息..."), 1);
    EXPECT_EQ(QFileInfo(pictures() + "/" + map.firstKey()).lastModified(), stamp);
}

TEST_F(SyncEndToEnd, ASyncStoppedAtTheTableStepKeepsTheLaterFilesAndTheMenuDatabase) {
    const QStringList all = kDataFiles + QStringList{"caip.dat", "stCategory.dat"};
    // Each file holds its own name after "old ", so a replaced file can be told from an untouched
    // one, and two files that were swapped would show as well.
    for (const QString& f : all) ASSERT_TRUE(testutil::writeFile(data(f), "old " + f.toUtf8()));
    NSServer::loadCaipXml();
    const auto before = NSServer::getCaipDB();
    // The step announces itself before it sends its request, so the server is gone by the time the
    // table is asked for.
    hooked.onToast = [&](const QString& text) {
        if (text == "正在更新桌台数据...") server.stop();
    };

    EXPECT_FALSE(NSServer().ayncCaip());

    // zuot.dat is at index 8: the files at 0 to 7 must be new, while zuot.dat itself and the six
    // after it keep their old text.
    const qsizetype stop = kDataFiles.indexOf("zuot.dat");
    for (qsizetype i = 0; i < kDataFiles.size(); ++i) {
        const bool replaced = testutil::readFile(data(kDataFiles[i])) != "old " + kDataFiles[i].toUtf8();
        EXPECT_EQ(replaced, i < stop) << qPrintable(kDataFiles[i]);
    }
    // Checked apart from the loop, since kDataFiles leaves out the two default files.
    EXPECT_EQ(testutil::readFile(data("caip.dat")), "old caip.dat");
    EXPECT_EQ(testutil::readFile(data("stCategory.dat")), "old stCategory.dat");
    // No picture step, no rebuild; the menu list alone is already the new one.
    EXPECT_TRUE(QDir(pictures()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(NSServer::getCaipDB(), before);
    // Read through the database object from before the sync: the menu list step changes that
    // object in place, well before the failure.
    EXPECT_EQ(before->m_AllCaip, QStringList({"1,全日菜单", "2,午市菜单"}));
    EXPECT_TRUE(hooked.toasts().contains("网络连接失败"));
    // A lost connection is told by a toast and must not open an alert that someone has to close.
    EXPECT_TRUE(hooked.alerts().isEmpty());
}

TEST_F(SyncEndToEnd, APictureDownloadThatFailsAtTheThirdFileResumesThere) {
    QString third;
    // The text is "正在更新图片(3/", the total, a line break and the name, so the part after the break
    // is the file. The hook stays installed for the second run, which shows a text with the same
    // start; the isNull test keeps it from renaming the picture again.
    hooked.onToast = [&](const QString& text) {
        // The server loses the third picture between its list and the fetch.
        if (third.isNull() && text.startsWith("正在更新图片(3/")) {
            third = text.section("\r\n", 1);
            dbExec(server.dbPath(), QStringLiteral("UPDATE file SET name = 'GONE' WHERE kind = 'picture' AND "
                                                   "upper(name) = '%1'")
                                        .arg(third));
        }
    };
    NSServer::loadCaipXml();
    const auto before = NSServer::getCaipDB();

    // Fails as a whole although the tables arrived, because the picture step did not finish.
    EXPECT_FALSE(NSServer().ayncCaip());
    ASSERT_FALSE(third.isEmpty());
    // The menu database is rebuilt all the same.
    EXPECT_NE(NSServer::getCaipDB(), before);
    // The server's refusal (cut to the file's size) is no file: it is not stored.
    EXPECT_TRUE(hooked.toasts().contains("接收图片数据异常,请检查网络"));
    EXPECT_TRUE(hooked.alerts().isEmpty());
    const PropertyList::Dict map = PropertyList::readDict(pictures() + "/caippic.dat");
    // The two pictures before the lost one stay recorded, and this is what lets the next run begin
    // at the third.
    EXPECT_EQ(map.size(), 2);
    EXPECT_FALSE(map.contains(third));
    EXPECT_FALSE(QFileInfo::exists(pictures() + "/" + third));
    // A name in the map without its file would make later runs skip a picture that is not there.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        EXPECT_TRUE(QFileInfo::exists(pictures() + "/" + it.key()));

    // Puts the name back in the upper case the toast showed, which is also the form used as key of
    // the map.
    dbExec(server.dbPath(),
           QStringLiteral("UPDATE file SET name = '%1' WHERE kind = 'picture' AND name = 'GONE'").arg(third));
    hooked.clear();
    // The picture step alone, without the tables.
    ASSERT_TRUE(NSServer().ayncPic());
    const QStringList fetched = pictureToasts();
    ASSERT_FALSE(fetched.isEmpty());
    // Numbers follow the place in the whole list, so the resumed run starts at 3 and not at 1.
    EXPECT_TRUE(fetched.first().startsWith("正在更新图片(3/")) << qPrintable(fetched.first());
    EXPECT_TRUE(fetched.first().endsWith("\r\n" + third));
    // All but the two that the first run stored.
    EXPECT_EQ(fetched.size(), serverFiles("picture") - 2);
}

TEST_F(SyncEndToEnd, AParallelPictureDownloadThatFailsMidwayNamesOnlyTheFilesListedBeforeIt) {
    // Enough large pictures that several are on their way at once; a server
    // that logs each request with the connection it came on.
    dbExec(server.dbPath(), "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 119) "
                            "INSERT INTO file (kind, name, version, data) SELECT 'picture', printf('M%03d.BMP', i), 1, "
                            "randomblob(20000 + 50 * i) FROM n");
    server.stop();
    // Started again on the database just filled, this time with the log the connection count
    // needs. The port is read anew after the start.
    ASSERT_TRUE(server.start({"--verbose"})) << qPrintable(server.log());
    NSServer::setPort(server.port());
    const int listed = serverFiles("picture");
    // With 130 pictures listed, for example, number 65 is lost; the map must then hold 64, and the
    // next run must fetch 66.
    const int failing = listed / 2;
    QString lost;
    // Acts once, as in the test above; the second run shows a text with the same number while this
    // hook is still in place.
    hooked.onToast = [&](const QString& text) {
        // The server loses a picture between its list and the fetch, while
        // the pictures after it are being fetched.
        if (lost.isNull() && text.startsWith(QStringLiteral("正在更新图片(%1/").arg(failing))) {
            lost = text.section("\r\n", 1);
            dbExec(server.dbPath(), QStringLiteral("UPDATE file SET name = 'GONE' WHERE kind = 'picture' AND "
                                                   "upper(name) = '%1'")
                                        .arg(lost));
        }
    };
    EXPECT_FALSE(NSServer().ayncPic());
    ASSERT_FALSE(lost.isEmpty());
    EXPECT_TRUE(hooked.toasts().contains("接收图片数据异常,请检查网络"));

    // The map names exactly the files listed before the lost one, each whole.
    const PropertyList::Dict map = PropertyList::readDict(pictures() + "/caippic.dat");
    // Pictures after the lost one may have arrived already, but they must not be recorded: the map
    // has to stay an unbroken start of the list.
    EXPECT_EQ(map.size(), failing - 1);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // The list is in name order, so a name that sorts before the lost one was also listed
        // before it.
        EXPECT_LT(it.key(), lost);
        const QString size = dbValue(server.dbPath(), QStringLiteral("SELECT length(data) FROM file WHERE "
                                                                     "kind = 'picture' AND upper(name) = '%1'")
                                                          .arg(it.key()));
        // The stored form is as long as the picture on the server, so a file cut short shows by
        // its size.
        EXPECT_EQ(QFileInfo(pictures() + "/" + it.key()).size(), size.toLongLong()) << qPrintable(it.key());
    }
    EXPECT_FALSE(QFileInfo::exists(pictures() + "/" + lost));
    // Over a few connections, each kept for many files.
    QSet<QString> connections;
    int requests = 0;
    // Captures the client's address with its port; the port tells one connection from another.
    static const QRegularExpression getfile(QStringLiteral("(127\\.0\\.0\\.1:\\d+) \\S+: getfile"));
    // The loop counts each request as it advances, while the set keeps a connection once however
    // many files it carried.
    for (auto m = getfile.globalMatch(server.log()); m.hasNext(); ++requests) connections << m.next().captured(1);
    // The request for the lost picture is logged too, so at least as many as its number are
    // expected.
    EXPECT_GE(requests, failing);
    // More than four would mean new connections were opened for further files; a single one,
    // refused by the next line, would mean nothing ran in parallel.
    EXPECT_LE(connections.size(), 4);
    EXPECT_GT(connections.size(), 1);

    // The next run starts at the lost file and completes the set.
    dbExec(server.dbPath(),
           QStringLiteral("UPDATE file SET name = '%1' WHERE kind = 'picture' AND name = 'GONE'").arg(lost));
    hooked.clear();
    ASSERT_TRUE(NSServer().ayncPic());
    const QStringList fetched = pictureToasts();
    ASSERT_FALSE(fetched.isEmpty());
    EXPECT_TRUE(fetched.first().endsWith("\r\n" + lost)) << qPrintable(fetched.first());
    // The lost picture and all after it: with 130 listed and number 65 lost, 130 - 65 + 1 = 66.
    EXPECT_EQ(fetched.size(), listed - failing + 1);
    EXPECT_EQ(PropertyList::readDict(pictures() + "/caippic.dat").size(), listed);
    // Hidden files are included, so a leftover partial file shows even if its name starts with a
    // dot.
    EXPECT_EQ(QDir(pictures()).entryList({"*.part"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(SyncEndToEnd, AServerWithoutMenusFillsTheDefaultFiles) {
    // With an empty menu list there is no identifier to name files after, so dishes and categories
    // go to caip.dat and stCategory.dat.
    dbExec(server.dbPath(), "DELETE FROM menu");
    NSServer::loadCaipXml();
    ASSERT_TRUE(NSServer().ayncCaip());
    EXPECT_FALSE(testutil::readFile(data("caip.dat")).isEmpty());
    EXPECT_FALSE(testutil::readFile(data("stCategory.dat")).isEmpty());
    // No per-menu file may appear beside the default ones.
    EXPECT_FALSE(QFileInfo::exists(data("1.dat")));
    EXPECT_FALSE(QFileInfo::exists(data("stc1.dat")));
    EXPECT_TRUE(NSServer::getCaipDB()->m_AllCaip.isEmpty());
    EXPECT_GT(NSServer::getCaipDB()->m_CaipArray.size(), 10);
}

TEST_F(SyncEndToEnd, AMenuIdThatIsNoPlainFileNameIsSkipped) {
    // Used as file names, the first would lead out of the data folder and the second into a folder
    // "a" inside it.
    dbExec(server.dbPath(), "INSERT INTO menu (id, name, sort) VALUES ('../evil', '坏', 9), ('a/b', '坏', 10)");
    NSServer::loadCaipXml();
    ASSERT_TRUE(NSServer().ayncCaip());
    // The two ordinary menus are still stored: an unusable identifier costs just its own menu, and
    // the sync succeeds.
    for (const char* f : {"1.dat", "stc1.dat", "2.dat", "stc2.dat"}) EXPECT_TRUE(QFileInfo::exists(data(f))) << f;
    EXPECT_FALSE(QFileInfo::exists(docPath() + "/evil.dat"));
    EXPECT_FALSE(QFileInfo::exists(docPath() + "/stc../evil.dat"));
    EXPECT_FALSE(QDir(dataPath()).exists("a"));
    // Catches a stray file of whatever name: the documents folder itself must hold folders and no
    // files.
    EXPECT_EQ(QDir(dataPath() + "/..").entryList(QDir::Files), QStringList());
}

TEST_F(SyncEndToEnd, SkinFilesFollowTheSkipRulesAndTheVersionMap) {
    const QString db = server.dbPath();
    dbExec(db, "DELETE FROM file WHERE kind IN ('skin', 'media')");
    // Each row stands for one rule: a close version, a database file, a backup name with a picture
    // ending, a program, an empty file, a name that leaves the folder, and two plain files to
    // fetch, one of them a media file.
    dbExec(db, "INSERT INTO file (kind, name, version, data) VALUES "
               "('skin', 'logo.png', 105, x'89504e47'), ('skin', 'menu.db', 1, x'01'), "
               "('skin', 'BACKUP.BAK.JPG', 1, x'02'), ('skin', 'SETUP.EXE', 1, x'03'), "
               "('skin', 'EMPTY.PNG', 1, x''), ('skin', '../EVIL.PNG', 1, x'04'), "
               "('skin', 'A1.PNG', 1, x'05'), ('media', 'IDLE.MP4', 3, x'000000186674797069736f6d')");
    const QString skins = docPath() + "/skins";
    ASSERT_TRUE(testutil::writeFile(skins + "/LOGO.PNG", "kept"));
    // GONE.PNG is neither in the folder nor on the server; the update must leave its entry alone.
    ASSERT_TRUE(PropertyList::writeDict(skins + "/skins.dat", {{"LOGO.PNG", "100"}, {"GONE.PNG", "7"}}));

    // 105 against 100 with the file present: the same file.
    ASSERT_TRUE(NSServer().updateSys());
    // The server's bytes differ from "kept", so a needless fetch would show here.
    EXPECT_EQ(testutil::readFile(skins + "/LOGO.PNG"), "kept");
    EXPECT_EQ(testutil::readFile(skins + "/A1.PNG"), QByteArray("\x05"));
    EXPECT_EQ(testutil::readFile(docPath() + "/media/IDLE.MP4").size(), 12);
    // Looked for in upper case, the form in which names are stored: the server's logo.png is
    // LOGO.PNG on the tablet.
    for (const char* never : {"MENU.DB", "BACKUP.BAK.JPG", "SETUP.EXE", "EMPTY.PNG"})
        EXPECT_FALSE(QFileInfo::exists(skins + "/" + never)) << never;
    // Where "../EVIL.PNG" would end up, seen from the skins folder.
    EXPECT_FALSE(QFileInfo::exists(docPath() + "/EVIL.PNG"));
    const PropertyList::Dict map = PropertyList::readDict(skins + "/skins.dat");
    // LOGO.PNG stays at 100 and does not move to 105: the map tells the version of the bytes on
    // disk, and later comparisons start from it. The extra parentheses keep the macro from
    // splitting the braces at their commas.
    EXPECT_EQ(map, (PropertyList::Dict{{"LOGO.PNG", "100"}, {"GONE.PNG", "7"}, {"A1.PNG", "1"}}));
    EXPECT_EQ(PropertyList::readDict(docPath() + "/media/media.dat"), (PropertyList::Dict{{"IDLE.MP4", "3"}}));
    // The per-file texts count every listed entry (8 skin files, sorted by name).
    const QStringList files = startingWith(hooked.toasts(), "正在更新文件(");
    // A dot sorts before a letter, so "../EVIL.PNG" takes place 1 and A1.PNG place 2. Skipped
    // entries count in the total but show no text.
    EXPECT_EQ(files, QStringList({"正在更新文件(2/7)\r\nA1.PNG", "正在更新文件(1/1)\r\nIDLE.MP4"}));

    // Ten versions apart: fetched again.
    dbExec(db, "UPDATE file SET version = 110 WHERE name = 'logo.png'");
    ASSERT_TRUE(NSServer().updateSys());
    EXPECT_EQ(testutil::readFile(skins + "/LOGO.PNG"), QByteArray("\x89PNG"));
    EXPECT_EQ(PropertyList::readDict(skins + "/skins.dat").value("LOGO.PNG"), "110");

    // Close versions but the file is gone: fetched.
    dbExec(db, "UPDATE file SET version = 111 WHERE name = 'logo.png'");
    // The versions are one apart, 111 against 110, so the missing file is the sole reason to
    // fetch.
    ASSERT_TRUE(QFile::remove(skins + "/LOGO.PNG"));
    ASSERT_TRUE(NSServer().updateSys());
    EXPECT_TRUE(QFileInfo::exists(skins + "/LOGO.PNG"));
    EXPECT_EQ(PropertyList::readDict(skins + "/skins.dat").value("LOGO.PNG"), "111");

    // Rolled back: nine versions is still the same file, ten is fetched again.
    ASSERT_TRUE(testutil::writeFile(skins + "/LOGO.PNG", "kept"));
    // The distance counts downwards as well: 111 - 102 = 9 keeps the file and the recorded 111, so
    // the 101 below is again measured from 111 and makes 10.
    dbExec(db, "UPDATE file SET version = 102 WHERE name = 'logo.png'");
    ASSERT_TRUE(NSServer().updateSys());
    EXPECT_EQ(testutil::readFile(skins + "/LOGO.PNG"), "kept");
    EXPECT_EQ(PropertyList::readDict(skins + "/skins.dat").value("LOGO.PNG"), "111");
    dbExec(db, "UPDATE file SET version = 101 WHERE name = 'logo.png'");
    ASSERT_TRUE(NSServer().updateSys());
    EXPECT_EQ(testutil::readFile(skins + "/LOGO.PNG"), QByteArray("\x89PNG"));
    EXPECT_EQ(PropertyList::readDict(skins + "/skins.dat").value("LOGO.PNG"), "101");
}

TEST_F(SyncEndToEnd, ANameListedTwiceIsFetchedOnce) {
    // Two names that differ only in case are one file of the tablet's.
    dbExec(server.dbPath(), "DELETE FROM file WHERE kind IN ('skin', 'media')");
    dbExec(server.dbPath(), "INSERT INTO file (kind, name, version, data) VALUES "
                            "('skin', 'dup.png', 4, x'0102030405'), ('skin', 'DUP.PNG', 4, x'0102030405')");
    ASSERT_TRUE(NSServer().updateSys());
    // Both rows count in the total of 2, but the second shows no text because the first has
    // already brought the file.
    EXPECT_EQ(startingWith(hooked.toasts(), "正在更新文件("), QStringList({"正在更新文件(1/2)\r\nDUP.PNG"}));
    EXPECT_EQ(testutil::readFile(docPath() + "/skins/DUP.PNG"), QByteArray("\x01\x02\x03\x04\x05"));
    EXPECT_EQ(PropertyList::readDict(docPath() + "/skins/skins.dat"), (PropertyList::Dict{{"DUP.PNG", "4"}}));
}

TEST_F(SyncEndToEnd, TheDemoDownloadKeepsTheScreenAwakeOnlyWhileItRuns) {
    ASSERT_TRUE(NSServer().downloadCSH());
    // Exactly one switch on and one off: a step that set the timer for itself would add entries.
    EXPECT_EQ(hooked.idleHistory, QList<bool>({true, false}));
    // value(0) gives an empty text when there were no toasts, so the check fails instead of
    // reading past the end.
    EXPECT_EQ(hooked.toasts().value(0), "正在获取皮肤数据...");
    EXPECT_TRUE(hooked.toasts().contains("正在获取视频数据..."));
    // The media versions have a map in their own folder and must not be written among the skins.
    EXPECT_EQ(QDir(docPath() + "/skins").entryList({"*.dat"}, QDir::Files), QStringList{"skins.dat"});
    EXPECT_TRUE(QFileInfo::exists(docPath() + "/media/media.dat"));
    EXPECT_TRUE(QFileInfo::exists(data("kouw.dat")));
    // The pictures come in the same download as skins, media and tables, and all of them must be
    // recorded.
    EXPECT_EQ(PropertyList::readDict(pictures() + "/caippic.dat").size(), serverFiles("picture"));
}

TEST_F(SyncEndToEnd, ADemoDownloadWhoseSkinStepFailsEndsAtOnce) {
    // Stopped before the download starts, so its first step, the skins, already fails.
    server.stop();
    EXPECT_FALSE(NSServer().downloadCSH());
    // The timer must be given back on the failing path too, or the screen would stay awake
    // afterwards.
    EXPECT_EQ(hooked.idleHistory, QList<bool>({true, false}));
    EXPECT_FALSE(hooked.toasts().contains("正在获取视频数据..."));
    // The first table text: its absence shows that the table sync was not begun either.
    EXPECT_FALSE(hooked.toasts().contains("正在更新用户数据..."));
}

} // namespace
