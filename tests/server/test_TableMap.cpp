/*
 * Checks how loadDesks builds the table tree from the room file ssdept.dat, the table file
 * zuot.dat, an optional server reply and the offline desks. The tests write the files they need,
 * call loadDesks with a reply or nullopt and a flag that lets offline desks in, then compare what
 * getDesks returns. The tree is a set of parallel arrays in which a child holds its parent's
 * index, so order and number of entries matter as much as their contents.
 */
#include "NSATreeClass.h"
#include "NSDeskClass.h"
#include "NSServer.h"
#include "OfflineTestData.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace offline;

namespace {

class TableMap : public StateTest {
protected:
    void writeData(const QString& name, const QString& records) {
        const QString xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quorvin><data>" + records + "</data></quorvin>";
        // A failing ASSERT leaves this helper but not the calling test, which would go on with the
        // file unwritten.
        ASSERT_TRUE(NSServer().stringDataWriteToFile(dataPath() + "/" + name, std::nullopt, xml.toUtf8()));
    }
    // Two rooms with two tables each.
    void twoRooms() {
        writeData("ssdept.dat", R"(<record f1="R1" f2="大厅"/><record f1="R2" f2="包间"/>)");
        // f3 names the room by its code. The rooms' tables are interleaved (T1, T3, T2, T4) so
        // that the expected lists show the grouping, and T9 names R7, which no room has, so it
        // must appear nowhere.
        writeData("zuot.dat", R"(<record f1="T1" f2="A1" f3="R1" f4="4"/><record f1="T3" f2="B1" f3="R2" f4="10"/>)"
                              R"(<record f1="T2" f2="A2" f3="R1" f4="6"/><record f1="T4" f2="B2" f3="R2" f4="12"/>)"
                              R"(<record f1="T9" f2="X" f3="R7" f4="2"/>)");
    }
    static QString reply(const QString& desks) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><quorvin><data>" + desks + "</data></quorvin>";
    }
    // One entry as "parent|code|name|state|str1|str2|uint|int2".
    static QString entry(const NSATreeClass& t, int i) {
        return QStringList{QString::number(t.m_pid[i]), t.m_code[i],  t.m_name[i], t.m_state[i],
                           t.m_str1[i],                t.m_str2[i],  QString::number(t.m_uint[i]),
                           QString::number(t.m_int2[i])}
            .join('|');
    }
    static QStringList entries() {
        const auto t = NSServer::getDesks();
        QStringList out;
        // Index 0 is left out, so list position n is tree entry n + 1: in "4|T3" the parent is
        // tree entry 4, the second room, at position 3.
        for (int i = 1; i < t->m_length; ++i) out << entry(*t, i);
        return out;
    }
};

} // namespace

TEST_F(TableMap, TwoRoomsWithoutAReply) {
    twoRooms();
    NSServer::loadDesks(std::nullopt, true);
    EXPECT_EQ(entries(), QStringList({"0||大厅||||0|0", "1|T1|A1|4|||0|0", "1|T2|A2|6|||0|0", "0||包间||||0|0",
                                      "4|T3|B1|10|||0|0", "4|T4|B2|12|||0|0"}));
}

TEST_F(TableMap, AReplyGivesEveryTableItsState) {
    twoRooms();
    // Once there is a reply, f4 of zuot.dat no longer shows as the state: T2, which the reply
    // omits, gets 1 instead of 6. T42 is in no file and adds no entry.
    NSServer::loadDesks(reply(R"(<desk f1="T1" f2="6" f3="B-100" f4="3" f5="x" f6="2人 ¥88" f7="45"/>)"
                              R"(<desk f1="T42" f2="6" f3="B-9"/>)"),
                        false);
    EXPECT_EQ(entries(), QStringList({"0||大厅||||0|0", "1|T1|A1|6|B-100|2人 ¥88|3|45", "1|T2|A2|1|||0|0",
                                      "0||包间||||0|0", "4|T3|B1|1|||0|0", "4|T4|B2|1|||0|0"}));
}

TEST_F(TableMap, BillsFollowTheirTable) {
    twoRooms();
    NSServer::loadDesks(reply(R"(<desk f1="T2" f2="1"><bill f2="6" f3="B1" f4="2" f6="一" f7="10"/>)"
                              R"(<bill f2="7" f3="B2" f4="5" f6="二" f7="20"/></desk>)"),
                        false);
    // Bills become children of their table's entry: T2 is entry 3, its bills are 4 and 5, and so
    // the second room moves to 6. T2 itself shows 6, not the 1 of its own f2.
    EXPECT_EQ(entries(), QStringList({"0||大厅||||0|0", "1|T1|A1|1|||0|0", "1|T2|A2|6|||0|0", "3|T2|A2|6|B1|一|2|10",
                                      "3|T2|A2|7|B2|二|5|20", "0||包间||||0|0", "6|T3|B1|1|||0|0",
                                      "6|T4|B2|1|||0|0"}));
}

TEST_F(TableMap, AnUnreadableReplyLeavesEveryTableFree) {
    twoRooms();
    NSServer::loadDesks(QStringLiteral("<quorvin><data><desk"), false);
    for (const QString& e : entries().mid(1, 2)) EXPECT_TRUE(e.contains("|1|||0|0")) << e.toStdString();
}

TEST_F(TableMap, OfflineTablesFollowWithTheirLabels) {
    twoRooms();
    auto a = desk("", 2);
    // The label counts three dishes, and the amount is 20 + 10.5 + 5 = 35.5.
    a->m_DishList = {line("A", "a", 1, "20"), line("B", "b", 1, "10.5"), line("C", "c", 1, "5")};
    auto b = desk("", 0); // holds nothing: not offered
    auto c = desk("", 3);
    NSServer::getOutDesk()->append({a, b, c});

    NSServer::loadDesks(reply(""), false);
    EXPECT_EQ(NSServer::getDesks()->m_length, 7);

    NSServer::loadDesks(std::nullopt, true); // no reply: no offline entries either
    EXPECT_EQ(NSServer::getDesks()->m_length, 7);

    NSServer::loadDesks(reply(""), true);
    const QStringList e = entries();
    ASSERT_EQ(e.size(), 9);
    EXPECT_EQ(e[6], "0||离线点菜|新建||新建|0|0");
    EXPECT_EQ(e[7], "0||2人 3菜|离线新建||35.5元|0|0");
    // The last number counts the offered desks from 0, so c gets 1 although the skipped b stands
    // before it.
    EXPECT_EQ(e[8], "0||3人 0菜|离线新建||0元|1|0");
}

TEST_F(TableMap, WithoutDataFilesAPlaceholderStandsIn) {
    NSServer::getOutDesk()->append(desk("", 1));
    NSServer::loadDesks(std::nullopt, false);
    EXPECT_EQ(entries(), QStringList({"0||一楼宴会区||||0|0", "1|00010024|Y1|10|||0|0"}));
    NSServer::loadDesks(reply(R"(<desk f1="00010024" f2="6"/>)"), true);
    // The placeholder table keeps its 10 even though the reply gives the same code state 6.
    EXPECT_EQ(entries(), QStringList({"0||一楼宴会区||||0|0", "1|00010024|Y1|10|||0|0", "0||离线点菜|新建||新建|0|0",
                                      "0||1人 0菜|离线新建||0元|0|0"}));
}

TEST_F(TableMap, FilesUnderAnotherKeyCountAsMissing) {
    twoRooms();
    // Changed after the files were written, this makes them unreadable, and the placeholder room
    // and table are the two entries.
    NSServer::setMacAdr("other-terminal");
    NSServer::loadDesks(std::nullopt, false);
    EXPECT_EQ(entries().size(), 2);
    EXPECT_EQ(NSServer::getDesks()->m_name[1], "一楼宴会区");
}

TEST_F(TableMap, ARoomListedTwiceListsItsTablesTwice) {
    writeData("ssdept.dat", R"(<record f1="R1" f2="大厅"/><record f1="R1" f2="大厅二"/>)");
    writeData("zuot.dat", R"(<record f1="T1" f2="A1" f3="R1" f4="4"/>)");
    NSServer::loadDesks(std::nullopt, false);
    EXPECT_EQ(entries(), QStringList({"0||大厅||||0|0", "1|T1|A1|4|||0|0", "0||大厅二||||0|0", "3|T1|A1|4|||0|0"}));
}

TEST_F(TableMap, EachBuildReplacesTheMap) {
    NSServer::loadDesks(std::nullopt, false);
    const auto first = NSServer::getDesks();
    twoRooms();
    NSServer::loadDesks(std::nullopt, false);
    EXPECT_NE(NSServer::getDesks(), first);
    // The tree handed out earlier stays as it was: entry 0 plus the placeholder's two make 3,
    // while the new one has 7.
    EXPECT_EQ(first->m_length, 3);
    EXPECT_EQ(NSServer::getDesks()->m_length, 7);
}
