/*
 * Exercises how the terminal keeps its current table, working lists and user in NSServer's shared
 * state, and how order lines travel between that state and the .ATD files in the data folder.
 * Offline tables, which have no id, share OUTDESK.ATD, while a server table has a file named after
 * its id. Making a server table current merges its file into it, saving writes the file, and
 * loadOutDesk swaps the whole offline list for what the file holds. Later tests put damaged files,
 * folders and odd ids in the way, and the last one leaves a move of several tables unfinished.
 */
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
#include <functional>
#include <gtest/gtest.h>

using OfflineOrderFile::Kind;
using namespace offline;

namespace {

class OfflineStore : public StateTest {
protected:
    QString outdesk() const { return dataPath() + "/OUTDESK.ATD"; }
    QString deskFile(const QString& id) const { return dataPath() + "/" + id + ".ATD"; }
    // Parses the file directly instead of asking NSServer, so the tests see what is on disk and
    // not what is still in memory.
    QList<DeskPtr> readOutdesk() const {
        return OfflineOrderFile::read(testutil::readFile(outdesk()), Kind::OfflineTables);
    }
    // The trailing star also catches side files such as 12.ATD.DAMAGED or 1.ATD.WAITERS, so a
    // comparison with a single name shows that nothing was left beside it. Folders are not listed.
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
    // The second call must find the record the first one made; a list of 2 afterwards would mean
    // that reading the current table adds tables.
    EXPECT_EQ(NSServer::getNowDesk(), first);
    EXPECT_EQ(NSServer::getOutDesk()->size(), 1);
}

TEST_F(OfflineStore, WithoutACurrentTableTheFirstOfflineTableIsTaken) {
    auto a = desk(""), b = desk("");
    NSServer::getOutDesk()->append({a, b});
    // The second table is made current first, so that the fall back to the first one below cannot
    // be mistaken for the old choice being kept.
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
    // The file's lines go behind the table's own: X stays at index 0 and A and B follow, 1 + 2 =
    // 3.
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
    // The merge goes by the record and not by the id: this one starts with no lines and takes the
    // file's two.
    EXPECT_EQ(again->m_DishList.size(), 2);

    // A choice taken back restores the earlier table as it is.
    NSServer::restoreNowDesk(t);
    EXPECT_EQ(NSServer::getNowDesk(), t);
    // Another merge of the file's two lines would show as 5 here.
    EXPECT_EQ(t->m_DishList.size(), 3);
    EXPECT_EQ(t->m_iClientNum, 5);
}

TEST_F(OfflineStore, AnOfflineTableReadsNoFile) {
    // A real order file is laid where a name built from this table's id would point, so a read
    // would show up as lines in the table.
    ASSERT_TRUE(testutil::writeFile(deskFile(""), testutil::fixture("offline/12.ATD")));
    auto t = desk("");
    NSServer::setNowDesk(t);
    EXPECT_TRUE(t->m_DishList.isEmpty());
}

TEST_F(OfflineStore, WorkingListsAndUserAreMadeOnceAndKept) {
    auto r = NSServer::getRubbishs();
    r->append(line("A", "a", 1, "1"));
    // Pointers are compared, so equality means the very same list and not just equal contents; a
    // caller may keep the pointer and see later changes.
    EXPECT_EQ(NSServer::getRubbishs(), r);
    EXPECT_EQ(NSServer::getRubbishs()->size(), 1);
    EXPECT_EQ(NSServer::getCaipCopys(), NSServer::getCaipCopys());
    EXPECT_NE(NSServer::getCaipCopys(), NSServer::getRubbishs());

    const auto user = NSServer::getNowUser();
    EXPECT_EQ(user->m_strUserID, "");
    EXPECT_EQ(user->m_strUserName, "");
    // Compared with a newly made user instead of a number, so the check follows the class's own
    // default.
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
    // A second record with the id A01 finds the line stored through the first, so for server
    // tables the id is the key.
    EXPECT_EQ(*NSServer::getRubbishs(desk("A01")), QList<DishPtr>{taken});

    const auto first = desk(""), second = desk("");
    NSServer::getRubbishs(first)->append(taken);
    EXPECT_TRUE(NSServer::getRubbishs(second)->isEmpty());
    EXPECT_EQ(NSServer::getRubbishs(first)->size(), 1);

    // Called without a table, getRubbishs follows the current one. A01 and the first offline table
    // hold a line by now, so an empty list proves that B02's own is returned.
    NSServer::setNowDesk(desk("B02"));
    EXPECT_TRUE(NSServer::getRubbishs()->isEmpty()) << "the current table's list";
}

TEST_F(OfflineStore, ReleaseDropsEveryOwnedValue) {
    // The state is filled first; without these calls the checks below would pass on values that
    // were never set.
    NSServer::getNowDesk();
    NSServer::getRubbishs();
    NSServer::getNowUser();
    NSServer::setCopyDeskId("7");
    NSServer::setJtNO("3");
    NSServer::setIP("1.1.1.1");
    NSServer::getLangueManager();
    NSServer::loadDesks(std::nullopt, false);
    NSServer::releaseStatic();
    // The raw state is read because getters such as getNowDesk make a missing value on demand and
    // would hide whether it had been dropped.
    const NSServer::State& st = NSServer::state();
    EXPECT_FALSE(st.nowDesk);
    EXPECT_FALSE(st.deskArray);
    EXPECT_FALSE(st.rubbishs);
    EXPECT_FALSE(st.caipCopys);
    EXPECT_FALSE(st.user);
    EXPECT_FALSE(st.langueManager);
    EXPECT_FALSE(st.desks);
    // isNull is stricter than isEmpty: it tells a string back at its default from one that was set
    // to zero length.
    EXPECT_TRUE(st.copyDeskId.isNull());
    EXPECT_TRUE(st.dataPath.isNull());
    // The number falls back to its default of "0" instead of the "3" set above, whereas the
    // address below goes back to null.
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
    // The current table is an offline one, and since these tables share one file, saving it has to
    // write the second table as well or its lines would be lost from the file.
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
    // States 1 and 102 keep a line out of a server table's file. A and B get them, so C, left as
    // line() made it, is the one that comes back.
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
    // The table is still current, so the save without an argument takes it again: B at 101 and C
    // are written, A at 1 is not, which makes two lines.
    NSServer::saveNowDesk();
    back = desk("12");
    NSServer::loadSelectDish(back);
    EXPECT_EQ(back->m_DishList.size(), 2);

    // All sent: the file stays, with a table and no lines.
    for (auto& d : t->m_DishList) d->m_iState = 1;
    NSServer::saveSelectDish();
    // The raw text is searched because loading does not give the waiter back. The element closes
    // itself, which shows that it holds no lines.
    EXPECT_TRUE(testutil::readFile(deskFile("12")).contains("<desk m_strDeskID=\"12\" m_iClientNum=\"2\" m_strWaiterID=\"w1\"/>"));
}

TEST_F(OfflineStore, SavingAnotherTableLeavesTheCurrentTablesFileAlone) {
    auto now = desk("1");
    NSServer::setNowDesk(now);
    NSServer::saveNowDesk();
    // The bytes are kept from before the other save, so even a rewrite with different contents
    // would be noticed.
    const QByteArray before = testutil::readFile(deskFile("1"));
    auto other = desk("2", 4);
    other->m_DishList = {line("A", "a", 1, "1")};
    // With an argument the given table is written, current or not, and the current one is left out
    // of it.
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
    // loadSelectDish has no guard against repeats, unlike making the same table current twice: one
    // saved line loaded two times gives 2. The guest count is replaced instead of added, from 1 to
    // 6.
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
    // Memory is emptied as by a restart, so what is found below must come from the file. The data
    // folder has to be set again before loading, because the file is looked up in it.
    NSServer::resetState();
    NSServer::loadPath(docPath());
    NSServer::loadOutDesk();
    const auto list = NSServer::getOutDesk();
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ(list->first()->m_strWaiterID, "w9");
    EXPECT_EQ(list->first()->m_strZTBZ, "生日");
    // The lines were at 1 and 102 before the save; what is read from the offline file starts over
    // at 101, as not sent.
    for (const auto& d : list->first()->m_DishList) EXPECT_EQ(d->m_iState, 101);
    // With a loaded list present, the current table is its first entry and no further empty table
    // is made.
    EXPECT_EQ(NSServer::getNowDesk(), list->first());
}

TEST_F(OfflineStore, NoOfflineFileGivesAnEmptyListReplacingTheOldOne) {
    // Puts one table into the list, so that the empty list below shows a replacement and not a
    // list that had been empty all along.
    NSServer::getNowDesk();
    NSServer::loadOutDesk();
    EXPECT_TRUE(NSServer::getOutDesk()->isEmpty());
}

// A damaged table's order file is kept aside whole ("12.ATD.DAMAGED", then
// ".DAMAGED.2"...), never left for the table's next save to overwrite.
TEST_F(OfflineStore, DamagedFilesLoadEmptyAndATablesOrderFileIsKeptAside) {
    const QByteArray good = testutil::fixture("offline/OUTDESK.ATD");
    // Noise that is the same on every run: i = 0 gives 13, i = 1 gives 7932 & 0xff = 252. The
    // factor is odd, so each stretch of 256 bytes holds every byte value once, zero included.
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) & 0xff);
    // One name for each round of the loop. Files set aside earlier stay where they are, so the
    // suffix has to move on or an older copy would be overwritten.
    const QStringList kept = {".DAMAGED", ".DAMAGED.2", ".DAMAGED.3"};
    int n = 0;
    // Three kinds of damage: a file cut in half, bytes that are no text, and elements that are
    // never closed.
    for (const QByteArray& bad : {good.left(good.size() / 2), noise, QByteArray("<quorvin><desk>")}) {
        ASSERT_TRUE(testutil::writeFile(outdesk(), bad));
        ASSERT_TRUE(testutil::writeFile(deskFile("12"), bad));
        NSServer::loadOutDesk();
        EXPECT_TRUE(NSServer::getOutDesk()->isEmpty());
        auto t = desk("12", 2);
        NSServer::loadSelectDish(t);
        EXPECT_TRUE(t->m_DishList.isEmpty());
        EXPECT_EQ(t->m_strDeskID, "12");
        // The offline tables' file is treated differently: it stays in place with its bytes, while
        // the table's file is moved to the next free name.
        EXPECT_EQ(testutil::readFile(outdesk()), bad);
        EXPECT_FALSE(QFileInfo::exists(deskFile("12")));
        EXPECT_EQ(testutil::readFile(deskFile("12") + kept[n++]), bad);
    }
    // Folders where the files should be.
    QFile::remove(outdesk());
    // Whatever file still has the name must go first, since mkpath cannot make a folder where a
    // file stands.
    QFile::remove(deskFile("12"));
    ASSERT_TRUE(QDir().mkpath(outdesk()));
    ASSERT_TRUE(QDir().mkpath(deskFile("12")));
    NSServer::loadOutDesk();
    EXPECT_TRUE(NSServer::getOutDesk()->isEmpty());
    auto t = desk("12", 2);
    // Making the table current reads its file and meets the folder, which is moved aside here; the
    // save below then finds the name free.
    NSServer::setNowDesk(t);
    EXPECT_TRUE(t->m_DishList.isEmpty());
    NSServer::saveSelectDish();
    NSServer::saveOutDesk();
    NSServer::delSaveDish("12");
    EXPECT_TRUE(QFileInfo(outdesk()).isDir());
    // The table's folder went aside as well, once met.
    EXPECT_FALSE(QFileInfo(deskFile("12")).isDir());
    // The loop used up the first three names, so the folder gets the fourth.
    EXPECT_TRUE(QFileInfo(deskFile("12") + ".DAMAGED.4").isDir());
}

TEST_F(OfflineStore, TableIdsThatAreNotPlainFileNamesNameNoFile) {
    // A readable order file outside the data folder, the one the id ../secret aims at: if the id
    // were followed, its lines would turn up in the table.
    ASSERT_TRUE(testutil::writeFile(docPath() + "/secret.ATD", testutil::fixture("offline/12.ATD")));
    ASSERT_TRUE(testutil::writeFile(dataPath() + "/Orvex.ini", "keep"));
    // Covers a parent folder, a sub folder, the two dot names, a back slash and a zero character.
    // Taken as a C string, the last id would end after its x and name another file.
    for (const QString& id : QStringList{"../secret", "a/b", "..", ".", "a\\b", QString("x") + QChar(0) + "y"}) {
        SCOPED_TRACE(id.toStdString());
        // An empty path is the sign for "no file"; loading, saving and deleting below must all
        // take it as nothing to do.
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
    // Neither folder may have gained a file from the saves, which had a line to write each time.
    EXPECT_EQ(QDir(docPath()).entryList(QDir::Files), QStringList{"secret.ATD"});
}

TEST_F(OfflineStore, DeletingATablesFile) {
    auto t = desk("3");
    // The table has no lines, yet its save makes a file, so there is something to delete.
    NSServer::saveSelectDish(t);
    ASSERT_TRUE(QFile::exists(deskFile("3")));
    NSServer::delSaveDish("3");
    EXPECT_FALSE(QFile::exists(deskFile("3")));
    NSServer::delSaveDish("3"); // nothing there: nothing happens
}

// A move whose files could not all be written leaves its note; every later
// save of one of its files is newer than the note and must never be
// overwritten by it, while the note's other files are still written once the
// obstacle is gone.
TEST_F(OfflineStore, ALaterSaveOfAFileIsNeverOvertakenByAnUnfinishedMove) {
    const QString note = dataPath() + "/MOVE.ATD.NOTE";
    // Gives a line its number and waiter. M1 is the one line made this way, and table 1's waiters
    // side file is expected just where M1 is still the table's line.
    const auto waitedLine = [](const QString& id, const QString& uid, const QString& waiter) {
        auto l = line(id, id, 1, "1");
        l->m_struid = uid;
        l->m_strUserID = waiter;
        return l;
    };
    // Flattens the lines of several tables into one text such as "N1,N2"; no lines give an empty
    // text. A std::string compares directly with the expected values and prints readably on a
    // mismatch.
    const auto lineIds = [](const QList<DeskPtr>& desks) {
        QStringList ids;
        for (const DeskPtr& d : desks)
            for (const DishPtr& l : d->m_DishList)
                ids << l->m_strCaipID();
        return ids.join(',').toStdString();
    };
    // Loads into a new record each time, because loading appends and a reused one would show lines
    // twice.
    const auto tableLines = [&](const QString& id) {
        auto back = desk(id);
        NSServer::loadSelectDish(back);
        return lineIds({back});
    };

    struct Case {
        const char* name;
        std::function<void()> laterSave;
        const char* table1;  // table 1's lines after the restart
        const char* outdesk; // the offline tables' lines after the restart
        bool table1Waiters;  // table 1's waiters side file after the restart
        // The fields with defaults come last, so the cases that do not need them can leave them
        // out.
        const char* table3 = "";
        bool restart = true; // else the terminal goes on and reads the tables again
    };
    // In the first case the note still holds M1 for table 1, but N1 was saved after it and must
    // win, while M2 has yet to be written. Removing a table's files counts as a later change too:
    // the note must not bring M1 back.
    const Case cases[] = {
        {"the table's own save",
         [] {
             auto t = desk("1");
             t->m_DishList = {line("N1", "n1", 1, "1")};
             NSServer::saveSelectDish(t);
         },
         "N1", "O1", false},
        {"the offline tables' save",
         [] {
             NSServer::getOutDesk()->first()->m_DishList = {line("O2", "o2", 1, "1")};
             NSServer::saveOutDesk();
         },
         "M1", "O2", true},
        {"the table's files removed", [] { NSServer::delSaveDish("1"); }, "", "O1", false},
        {"another move of the same table",
         [&] {
             auto t = desk("1");
             t->m_DishList = {line("N1", "n1", 1, "1")};
             auto c = desk("3");
             c->m_DishList = {line("C1", "c1", 1, "1")};
             // This second move is made while the first one's note is still open. Table 2 has no
             // part in it, and M2 must reach its file all the same.
             NSServer::saveTogether({t, c});
         },
         "N1", "O1", false, "C1"},
        {"the table's own save, and no restart",
         [] {
             auto t = desk("1");
             t->m_DishList = {line("N1", "n1", 1, "1")};
             NSServer::saveSelectDish(t);
         },
         "N1", "O1", false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a folder without files, so no note or side file of the case before
        // can take part.
        for (const QString& name : QDir(dataPath()).entryList(QDir::Files))
            QFile::remove(dataPath() + "/" + name);
        // Table 2's file cannot be written: a folder stands in its place.
        ASSERT_TRUE(QDir(dataPath()).mkdir("2.ATD"));

        auto t1 = desk("1");
        t1->m_DishList = {waitedLine("M1", "7", "w1")};
        auto t2 = desk("2");
        t2->m_DishList = {line("M2", "m2", 1, "1")};
        auto offline = desk("");
        offline->m_DishList = {line("O1", "o1", 1, "1")};
        NSServer::setOutDesk(std::make_shared<QList<DeskPtr>>(QList<DeskPtr>{offline}));
        // Nothing else in the test writes O1 to disk, so it is the true that makes the move take
        // the offline tables along.
        NSServer::saveTogether({t1, t2}, true);
        // The rest of the case depends on this: a move that had been completed would leave no note
        // to be overtaken.
        ASSERT_TRUE(QFile::exists(note));

        c.laterSave();

        // The obstacle goes, and the terminal starts again.
        ASSERT_TRUE(QDir(dataPath()).rmdir("2.ATD"));
        if (c.restart) NSServer::loadOutDesk();
        // Without a restart this load is the first call after the folder has gone, so it has to
        // finish the move itself. That is why the note is looked for only afterwards.
        EXPECT_EQ(tableLines("2"), "M2");
        EXPECT_FALSE(QFile::exists(note));
        EXPECT_EQ(tableLines("1"), c.table1);
        EXPECT_EQ(QFile::exists(deskFile("1") + ".WAITERS"), c.table1Waiters);
        EXPECT_EQ(lineIds(*NSServer::getOutDesk()), c.outdesk);
        EXPECT_EQ(tableLines("3"), c.table3);
    }
}
