#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSLangueManager.h"
#include "NSServer.h"
#include "NSUserClass.h"
#include "OfflineOrderFile.h"
#include "OfflineTestData.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using OfflineOrderFile::Kind;
using namespace offline;

namespace {

class OfflineStore : public StateTest {
protected:
    QString outdesk() const { return dataPath() + "/OUTDESK.ATD"; }
    QString deskFile(const QString& id) const { return dataPath() + "/" + id + ".ATD"; }
    QList<DeskPtr> readOutdesk() const {
        return OfflineOrderFile::read(testutil::readFile(outdesk()), Kind::OfflineTables);
    }
    QStringList atdFiles() const { return QDir(dataPath()).entryList({"*.ATD*"}, QDir::Files, QDir::Name); }
};

} // namespace

// ---- Current table and working lists ----

TEST_F(OfflineStore, AFreshTerminalStartsWithOneEmptyOfflineTable) {
    const DeskPtr first = NSServer::getNowDesk();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->m_strDeskID, "");
    ASSERT_EQ(NSServer::getOutDesk()->size(), 1);
    EXPECT_EQ(NSServer::getOutDesk()->first(), first);
    EXPECT_EQ(NSServer::getNowDesk(), first);
    EXPECT_EQ(NSServer::getOutDesk()->size(), 1);
}

TEST_F(OfflineStore, WithoutACurrentTableTheFirstOfflineTableIsTaken) {
    auto a = desk(""), b = desk("");
    NSServer::getOutDesk()->append({a, b});
    NSServer::setNowDesk(b);
    EXPECT_EQ(NSServer::getNowDesk(), b);
    NSServer::setNowDesk(nullptr);
    EXPECT_EQ(NSServer::getNowDesk(), a);
    EXPECT_EQ(NSServer::getOutDesk()->size(), 2);
}

TEST_F(OfflineStore, AServerTableTakesItsSavedLinesOncePerChangeOfTable) {
    auto saved = desk("12", 5);
    saved->m_DishList = {line("A", "a", 1, "2"), line("B", "b", 2, "3")};
    NSServer::saveSelectDish(saved);

    auto t = desk("12", 2);
    t->m_DishList = {line("X", "x", 1, "1")};
    t->m_DishList[0]->m_iState = 1;
    NSServer::setNowDesk(t);
    ASSERT_EQ(t->m_DishList.size(), 3);
    EXPECT_EQ(t->m_iClientNum, 5); // the stored guest count wins
    EXPECT_EQ(t->m_DishList[1]->m_strCaipID(), "A");

    // Making the same table current again merges nothing more.
    NSServer::setNowDesk(t);
    EXPECT_EQ(t->m_DishList.size(), 3);
    EXPECT_EQ(NSServer::getNowDesk(), t);

    // Another table of the same id made current merges again.
    auto again = desk("12", 0);
    NSServer::setNowDesk(again);
    EXPECT_EQ(again->m_DishList.size(), 2);

    // A choice taken back restores the earlier table as it is.
    NSServer::restoreNowDesk(t);
    EXPECT_EQ(NSServer::getNowDesk(), t);
    EXPECT_EQ(t->m_DishList.size(), 3);
    EXPECT_EQ(t->m_iClientNum, 5);
}

TEST_F(OfflineStore, AnOfflineTableReadsNoFile) {
    ASSERT_TRUE(testutil::writeFile(deskFile(""), testutil::fixture("offline/12.ATD")));
    auto t = desk("");
    NSServer::setNowDesk(t);
    EXPECT_TRUE(t->m_DishList.isEmpty());
}

TEST_F(OfflineStore, WorkingListsAndUserAreMadeOnceAndKept) {
    auto r = NSServer::getRubbishs();
    r->append(line("A", "a", 1, "1"));
    EXPECT_EQ(NSServer::getRubbishs(), r);
    EXPECT_EQ(NSServer::getRubbishs()->size(), 1);
    EXPECT_EQ(NSServer::getCaipCopys(), NSServer::getCaipCopys());
    EXPECT_NE(NSServer::getCaipCopys(), NSServer::getRubbishs());

    const auto user = NSServer::getNowUser();
    EXPECT_EQ(user->m_strUserID, "");
    EXPECT_EQ(user->m_strUserName, "");
    EXPECT_EQ(user->m_iDishCount, NSUserClass().m_iDishCount);
    EXPECT_EQ(NSServer::getNowUser(), user);
    auto other = std::make_shared<NSUserClass>();
    NSServer::setNowUser(other);
    EXPECT_EQ(NSServer::getNowUser(), other);
}

TEST_F(OfflineStore, EachTableKeepsItsOwnDeletedLines) {
    // A server table is itself again as a new record; offline tables, which
    // have no id, are told apart by their record.
    const DishPtr taken = line("A", "a", 1, "1");
    NSServer::getRubbishs(desk("A01"))->append(taken);
    EXPECT_TRUE(NSServer::getRubbishs(desk("B02"))->isEmpty());
    EXPECT_EQ(*NSServer::getRubbishs(desk("A01")), QList<DishPtr>{taken});

    const auto first = desk(""), second = desk("");
    NSServer::getRubbishs(first)->append(taken);
    EXPECT_TRUE(NSServer::getRubbishs(second)->isEmpty());
    EXPECT_EQ(NSServer::getRubbishs(first)->size(), 1);

    NSServer::setNowDesk(desk("B02"));
    EXPECT_TRUE(NSServer::getRubbishs()->isEmpty()) << "the current table's list";
}

TEST_F(OfflineStore, ReleaseDropsEveryOwnedValue) {
    NSServer::getNowDesk();
    NSServer::getRubbishs();
    NSServer::getNowUser();
    NSServer::setCopyDeskId("7");
    NSServer::setJtNO("3");
    NSServer::setIP("1.1.1.1");
    NSServer::getLangueManager();
    NSServer::loadDesks(std::nullopt, false);
    NSServer::releaseStatic();
    const NSServer::State& st = NSServer::state();
    EXPECT_FALSE(st.nowDesk);
    EXPECT_FALSE(st.deskArray);
    EXPECT_FALSE(st.rubbishs);
    EXPECT_FALSE(st.caipCopys);
    EXPECT_FALSE(st.user);
    EXPECT_FALSE(st.langueManager);
    EXPECT_FALSE(st.desks);
    EXPECT_TRUE(st.copyDeskId.isNull());
    EXPECT_TRUE(st.dataPath.isNull());
    EXPECT_EQ(NSServer::getJtNO(), "0");
    EXPECT_TRUE(NSServer::getIp().isNull());
    EXPECT_EQ(st.rootController, &host); // not owned: left alone
}

// ---- Saving and loading ----

TEST_F(OfflineStore, SavingAnOfflineTableRewritesEveryOfflineTable) {
    auto a = NSServer::getNowDesk();
    a->m_DishList = {line("A", "a", 1, "1")};
    auto b = desk("", 3);
    b->m_DishList = {line("B", "b", 1, "1"), line("C", "c", 1, "1")};
    NSServer::getOutDesk()->append(b);
    NSServer::saveSelectDish();
    EXPECT_EQ(atdFiles(), QStringList{"OUTDESK.ATD"});
    const auto back = readOutdesk();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0]->m_DishList.size(), 1);
    EXPECT_EQ(back[1]->m_DishList.size(), 2);
    EXPECT_EQ(back[1]->m_iClientNum, 3);
}

TEST_F(OfflineStore, SavingAServerTableWritesItsUnsentLinesOnly) {
    auto t = desk("12", 2);
    t->m_strWaiterID = "w1";
    t->m_DishList = {line("A", "a", 1, "1"), line("B", "b", 1, "1"), line("C", "c", 1, "1")};
    t->m_DishList[0]->m_iState = 1;
    t->m_DishList[1]->m_iState = 102;
    NSServer::setNowDesk(t);
    NSServer::saveSelectDish();
    EXPECT_EQ(atdFiles(), QStringList{"12.ATD"});
    auto back = desk("12");
    NSServer::loadSelectDish(back);
    ASSERT_EQ(back->m_DishList.size(), 1);
    EXPECT_EQ(back->m_DishList[0]->m_strCaipID(), "C");
    EXPECT_EQ(back->m_strWaiterID, ""); // written, not read back

    // After a failed send the pending line is new again and is saved again.
    t->m_DishList[1]->m_iState = 101;
    NSServer::saveNowDesk();
    back = desk("12");
    NSServer::loadSelectDish(back);
    EXPECT_EQ(back->m_DishList.size(), 2);

    // All sent: the file stays, with a table and no lines.
    for (auto& d : t->m_DishList) d->m_iState = 1;
    NSServer::saveSelectDish();
    EXPECT_TRUE(testutil::readFile(deskFile("12")).contains("<desk m_strDeskID=\"12\" m_iClientNum=\"2\" m_strWaiterID=\"w1\"/>"));
}

TEST_F(OfflineStore, SavingAnotherTableLeavesTheCurrentTablesFileAlone) {
    auto now = desk("1");
    NSServer::setNowDesk(now);
    NSServer::saveNowDesk();
    const QByteArray before = testutil::readFile(deskFile("1"));
    auto other = desk("2", 4);
    other->m_DishList = {line("A", "a", 1, "1")};
    NSServer::saveSelectDish(other);
    EXPECT_EQ(testutil::readFile(deskFile("1")), before);
    EXPECT_TRUE(QFile::exists(deskFile("2")));
}

TEST_F(OfflineStore, LoadingAppendsAgainAndKeepsTheTablesId) {
    auto saved = desk("7", 6);
    saved->m_DishList = {line("A", "a", 1, "1")};
    NSServer::saveSelectDish(saved);
    auto t = desk("7", 1);
    NSServer::loadSelectDish(t);
    NSServer::loadSelectDish(t);
    EXPECT_EQ(t->m_DishList.size(), 2);
    EXPECT_EQ(t->m_iClientNum, 6);
    EXPECT_EQ(t->m_strDeskID, "7");
    // No file: nothing changes.
    auto none = desk("8", 3);
    NSServer::loadSelectDish(none);
    EXPECT_EQ(none->m_iClientNum, 3);
    EXPECT_TRUE(none->m_DishList.isEmpty());
}

TEST_F(OfflineStore, OfflineTablesComeBackNewWithWaiterAndRemark) {
    auto t = NSServer::getNowDesk();
    t->m_strWaiterID = "w9";
    t->m_strZTBZ = "生日";
    t->m_DishList = {line("A", "a", 1, "1"), line("B", "b", 1, "1")};
    t->m_DishList[0]->m_iState = 1;
    t->m_DishList[1]->m_iState = 102;
    NSServer::saveOutDesk();
    NSServer::resetState();
    NSServer::loadPath(docPath());
    NSServer::loadOutDesk();
    const auto list = NSServer::getOutDesk();
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ(list->first()->m_strWaiterID, "w9");
    EXPECT_EQ(list->first()->m_strZTBZ, "生日");
    for (const auto& d : list->first()->m_DishList) EXPECT_EQ(d->m_iState, 101);
    EXPECT_EQ(NSServer::getNowDesk(), list->first());
}

TEST_F(OfflineStore, NoOfflineFileGivesAnEmptyListReplacingTheOldOne) {
    NSServer::getNowDesk();
    NSServer::loadOutDesk();
    EXPECT_TRUE(NSServer::getOutDesk()->isEmpty());
}

TEST_F(OfflineStore, DamagedFilesLoadEmptyAndStayUntilTheNextSave) {
    const QByteArray good = testutil::fixture("offline/OUTDESK.ATD");
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) & 0xff);
    for (const QByteArray& bad : {good.left(good.size() / 2), noise, QByteArray("<quorvin><desk>")}) {
        ASSERT_TRUE(testutil::writeFile(outdesk(), bad));
        ASSERT_TRUE(testutil::writeFile(deskFile("12"), bad));
        NSServer::loadOutDesk();
        EXPECT_TRUE(NSServer::getOutDesk()->isEmpty());
        auto t = desk("12", 2);
        NSServer::loadSelectDish(t);
        EXPECT_TRUE(t->m_DishList.isEmpty());
        EXPECT_EQ(t->m_strDeskID, "12");
        EXPECT_EQ(testutil::readFile(outdesk()), bad);
        EXPECT_EQ(testutil::readFile(deskFile("12")), bad);
    }
    // Folders where the files should be.
    QFile::remove(outdesk());
    QFile::remove(deskFile("12"));
    ASSERT_TRUE(QDir().mkpath(outdesk()));
    ASSERT_TRUE(QDir().mkpath(deskFile("12")));
    NSServer::loadOutDesk();
    EXPECT_TRUE(NSServer::getOutDesk()->isEmpty());
    auto t = desk("12", 2);
    NSServer::setNowDesk(t);
    EXPECT_TRUE(t->m_DishList.isEmpty());
    NSServer::saveSelectDish();
    NSServer::saveOutDesk();
    NSServer::delSaveDish("12");
    EXPECT_TRUE(QFileInfo(outdesk()).isDir());
    EXPECT_TRUE(QFileInfo(deskFile("12")).isDir());
}

TEST_F(OfflineStore, TableIdsThatAreNotPlainFileNamesNameNoFile) {
    ASSERT_TRUE(testutil::writeFile(docPath() + "/secret.ATD", testutil::fixture("offline/12.ATD")));
    ASSERT_TRUE(testutil::writeFile(dataPath() + "/Orvex.ini", "keep"));
    for (const QString& id : QStringList{"../secret", "a/b", "..", ".", "a\\b", QString("x") + QChar(0) + "y"}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(NSServer::deskFilePath(id).isEmpty());
        auto t = desk(id, 1);
        t->m_DishList = {line("A", "a", 1, "1")};
        NSServer::setNowDesk(t);
        EXPECT_EQ(t->m_DishList.size(), 1); // nothing merged from outside the data folder
        NSServer::saveSelectDish();
        NSServer::delSaveDish(id);
    }
    NSServer::delSaveDish("../Orvex");
    NSServer::delSaveDish("../secret");
    EXPECT_TRUE(QFile::exists(docPath() + "/secret.ATD"));
    EXPECT_TRUE(atdFiles().isEmpty());
    EXPECT_EQ(QDir(docPath()).entryList(QDir::Files), QStringList{"secret.ATD"});
}

TEST_F(OfflineStore, DeletingATablesFile) {
    auto t = desk("3");
    NSServer::saveSelectDish(t);
    ASSERT_TRUE(QFile::exists(deskFile("3")));
    NSServer::delSaveDish("3");
    EXPECT_FALSE(QFile::exists(deskFile("3")));
    NSServer::delSaveDish("3"); // nothing there: nothing happens
}
