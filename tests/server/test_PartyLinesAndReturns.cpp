// Which unsent lines a table job or a return takes: a party's lines taken
// out of a table are that party's alone, and only a return that went without
// its confirmation is one that waits to go again.
#include "LineReturns.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSServer.h"
#include "OfflineTestData.h"
#include "PartyLines.h"
#include "SendRoad.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace offline;

namespace {

QStringList idsOf(const QList<DishPtr>& lines) {
    QStringList out;
    for (const DishPtr& l : lines) out << l->m_strCaipID();
    return out;
}

DishPtr sentLine(const char* id) {
    DishPtr l = line(QString::fromLatin1(id), QStringLiteral("sent"), 1, QStringLiteral("10"));
    l->m_iState = 1; // stored, waiting for the kitchen
    l->m_struid = QStringLiteral("12");
    return l;
}

DishPtr newLine(const char* id, float qty = 1) {
    DishPtr l = line(QString::fromLatin1(id), QStringLiteral("new"), qty, QStringLiteral("10"));
    l->m_iState = NSDishClass::kStateNew;
    return l;
}

} // namespace

TEST(PartyLinesTakeOut, APartysLinesTakenOutAreItsOwnOnly) {
    NSDeskClass table;
    table.m_strDeskID = QStringLiteral("A07");
    table.m_strLinesBill = QStringLiteral("7"); // the party at the table now
    table.m_DishList = {sentLine("101"), newLine("103"), newLine("505")};

    // A party that left earlier holds none of the lines the table keeps now.
    EXPECT_TRUE(PartyLines::takeOut(table, QStringLiteral("6")).isEmpty());
    EXPECT_TRUE(PartyLines::takeOut(table, QString("")).isEmpty()) << "lines ordered on the table read free";
    EXPECT_EQ(idsOf(table.m_DishList), (QStringList{"101", "103", "505"}));

    // The table's own party: its unsent lines, never what the server holds.
    EXPECT_EQ(idsOf(PartyLines::takeOut(table, QStringLiteral("7"))), (QStringList{"103", "505"}));
    EXPECT_EQ(idsOf(table.m_DishList), QStringList{"101"});
}

class ReturnsWaitingAgain : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        desk = std::make_shared<NSDeskClass>();
        desk->m_strDeskID = QStringLiteral("A07");
        NSServer::setNowDesk(desk);
    }
    DeskPtr desk;
};

TEST_F(ReturnsWaitingAgain, ANewReturnIsNotOneWaitingAgain) {
    DishPtr order = newLine("103");
    DishPtr giveBack = newLine("101", -1); // a return about to go, not numbered yet
    desk->m_DishList = {sentLine("101"), order, giveBack};
    EXPECT_TRUE(LineReturns::waitingAgain().isEmpty());
    SendRoad::newReturn(*giveBack); // on its way, its number still to come
    EXPECT_TRUE(LineReturns::waitingAgain().isEmpty());

    // Numbered and left without its confirmation: it goes again, with the
    // table's other unsent lines.
    giveBack->m_iState = NSDishClass::kStateNew;
    giveBack->m_struid = QStringLiteral("41");
    EXPECT_EQ(LineReturns::waitingAgain(), (QList<DishPtr>{order, giveBack}));
}
