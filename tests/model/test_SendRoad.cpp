#include "DishMenuLookup.h"
#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "NSUserClass.h"
#include "SendRoad.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

DishPtr line(const char* dish, int state, const char* uid, const char* waiter, float qty = 1.0f) {
    auto d = std::make_shared<NSDishClass>();
    d->setM_strCaipID(QString::fromLatin1(dish));
    d->m_iState = state;
    d->m_struid = QString::fromLatin1(uid);
    d->m_strUserID = QString::fromLatin1(waiter);
    d->m_fQuantity = qty;
    return d;
}

constexpr int kNew = NSDishClass::kStateNew, kRoad = NSDishClass::kStateSending;

DishPtr withRemark(DishPtr d, const char* remark) {
    d->m_strRemark = QString::fromLatin1(remark);
    return d;
}

DishPtr withTaste(DishPtr d, const char* taste) {
    d->m_KouwArray = {QString::fromLatin1(taste)};
    return d;
}


// What each stage lets the waiter do, and what the two files keep of it: a
// line kept in neither file after a save is lost at a restart, one kept
// without its waiter goes out under another and is stored twice.
TEST(SendRoad, StageEditingAndWhatTheFilesKeep) {
    using Stage = SendRoad::Stage;
    struct Case {
        int state;
        const char* uid;
        const char* waiter;
        Stage stage;
        bool editable, unconfirmed, keepsNumber, inOrderFile, inWaitersFile;
    };
    const Case cases[] = {
        {kNew, "-1", "", Stage::New, true, false, false, true, false},
        {kNew, "", "", Stage::New, true, false, false, true, false},
        {kNew, "17", "w1", Stage::Unconfirmed, false, true, true, true, true},
        {kNew, "17", "", Stage::Unconfirmed, false, true, false, true, false},
        {kNew, "-2", "w1", Stage::Unconfirmed, false, true, true, true, false},
        {kRoad, "17", "w1", Stage::OnTheRoad, false, true, true, false, false},
        {kRoad, "-1", "", Stage::OnTheRoad, false, false, false, false, false},
        {1, "", "", Stage::Sent, false, false, false, false, false},
        {NSDishClass::kStateVoid, "17", "w1", Stage::Sent, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " uid \"" << c.uid << "\" waiter \"" << c.waiter << '"');
        const DishPtr l = line("101", c.state, c.uid, c.waiter);
        EXPECT_EQ(SendRoad::stage(*l), c.stage);
        EXPECT_EQ(l->isEditable(), c.editable);
        EXPECT_EQ(l->isUnconfirmed(), c.unconfirmed);
        EXPECT_EQ(SendRoad::keepsItsNumber(*l), c.keepsNumber);
        EXPECT_EQ(SendRoad::keptInOrderFile(*l), c.inOrderFile);
        EXPECT_EQ(SendRoad::keptInWaitersFile(*l), c.inWaitersFile);
    }
}

// The table choice: a numbered line whose waiter is known keeps its uid
// whatever happens; one nobody knows is new again, or with a send waiting,
// a guessed repeat when the table holds the same sent line.
TEST(SendRoad, TableChoiceKeepsForgetsOrGuessesNumbers) {
    struct Case {
        bool sendAwaiting, guessRepeats;
        const char* known; // uid after the choice, for each pending line in order
        const char* same;
        const char* other;
    };
    const Case cases[] = {
        {false, false, "5", "-1", "-1"},
        {false, true, "5", "-1", "-1"},
        {true, true, "5", "-2", "7"},
        {true, false, "5", "6", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "send awaiting " << c.sendAwaiting << ", guess " << c.guessRepeats);
        NSDeskClass desk;
        desk.m_DishList = {line("101", 1, "", "", 2.0f), line("101", kNew, "5", "w1", 2.0f),
                           line("101", kNew, "6", "", 2.0f), line("101", kNew, "7", "", 3.0f),
                           line("102", kNew, "-1", "")};
        SendRoad::onTableChosen(desk, c.sendAwaiting, c.guessRepeats, DishMenuLookup::none());
        EXPECT_EQ(desk.m_DishList[0]->m_struid, QString("")) << "a sent line is the server's";
        EXPECT_EQ(desk.m_DishList[1]->m_struid, QString::fromLatin1(c.known));
        EXPECT_EQ(desk.m_DishList[2]->m_struid, QString::fromLatin1(c.same));
        EXPECT_EQ(desk.m_DishList[3]->m_struid, QString::fromLatin1(c.other));
        EXPECT_EQ(desk.m_DishList[4]->m_struid, QString("-1"));
    }
}

// A read of the table shows a row the server stored from this tablet under
// a waiter and number: the pending line that went under them is that row
// (its reply was lost), and nothing else is. Each row stands for one line.
TEST(SendRoad, AStoredRowStandsForThePendingLineThatWentUnderItsWaiterAndNumber) {
    const DishPtr row = line("101", 1, "", "w1");
    row->m_strStoredUid = QStringLiteral("17");
    const struct Case {
        const char* name;
        DishPtr pending;
        bool isTheRow;
    } cases[] = {
        {"same waiter, number and dish", line("101", kNew, "17", "w1"), true},
        {"another waiter", line("101", kNew, "17", "w2"), false},
        // Its waiters file was lost: the row equal in every field it shows,
        // or the one row returned or weighed since.
        {"waiter unknown, equal", line("101", kNew, "17", ""), true},
        {"waiter unknown, less left", line("101", kNew, "17", "", 2.0f), true},
        {"waiter unknown, another remark", withRemark(line("101", kNew, "17", ""), "L2"), false},
        {"another number", line("101", kNew, "18", "w1"), false},
        {"another dish", line("102", kNew, "17", "w1"), false},
        // Returned or weighed since on the server: still the line.
        {"same waiter and number, less left", line("101", kNew, "17", "w1", 3.0f), true},
        // Another device under this tablet's identifier stored a line of its
        // own under the waiter and number: this one never reached the server.
        {"same waiter and number, another remark", withRemark(line("101", kNew, "17", "w1"), "L2"), false},
        {"same waiter and number, another taste", withTaste(line("101", kNew, "17", "w1"), "T21"), false},
        {"on the road", line("101", kRoad, "17", "w1"), false},
        {"a return under the number", line("101", kNew, "17", "w1", -1.0f), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<DishPtr> lines{c.pending};
        EXPECT_EQ(SendRoad::dropStored(lines, {row}, DishMenuLookup::none()), c.isTheRow);
        EXPECT_EQ(lines.isEmpty(), c.isTheRow);
    }

    QList<DishPtr> twice{line("101", kNew, "17", "w1"), line("101", kNew, "17", "w1")};
    EXPECT_TRUE(SendRoad::dropStored(twice, {row}, DishMenuLookup::none()));
    EXPECT_EQ(twice.size(), 1) << "one row, one line";
    // Two waiters' rows under the number, neither equal: nobody can say
    // which it is, so it is none of them.
    const DishPtr second = line("101", 1, "", "w2", 3.0f);
    second->m_strStoredUid = QStringLiteral("17");
    QList<DishPtr> unknown{line("101", kNew, "17", "", 2.0f)};
    EXPECT_FALSE(SendRoad::dropStored(unknown, {row, second}, DishMenuLookup::none()));
    QList<DishPtr> equal{line("101", kNew, "17", "", 3.0f)};
    EXPECT_TRUE(SendRoad::dropStored(equal, {row, second}, DishMenuLookup::none())) << "the one equal row";
    const DishPtr othersRow = line("101", 1, "", "w1"); // stored by another tablet: no number named
    QList<DishPtr> mine{line("101", kNew, "17", "w1")};
    EXPECT_FALSE(SendRoad::dropStored(mine, {othersRow}, DishMenuLookup::none()));
}

// A return waiting for its confirmation goes again only while the table's
// rows offer its line with the quantity it returns; otherwise the server
// would refuse it at every send.
TEST(SendRoad, AReturnStaysOnlyWhileTheRowsOfferItsLineWithTheQuantityItReturns) {
    auto sent = [](const char* id, float qty) {
        DishPtr row = line("101", 1, "", "w1", qty);
        row->m_strXfmxID = QString::fromLatin1(id);
        return row;
    };
    auto ret = [](const char* id, float qty, int state = kNew) {
        DishPtr r = line("101", state, "17", "w1", -qty);
        r->m_strXfmxID = QString::fromLatin1(id);
        return r;
    };
    const QList<DishPtr> rows{sent("5", 2.0f), sent("6", 0.0f)};
    const struct Case {
        const char* name;
        DishPtr pending;
        bool stays;
    } cases[] = {
        {"part of what is left", ret("5", 1.0f), true},
        {"all that is left", ret("5", 2.0f), true},
        {"more than is left", ret("5", 3.0f), false},
        {"a line returned whole", ret("6", 1.0f), false},
        {"a line the table no longer shows", ret("7", 1.0f), false},
        {"on the road", ret("7", 1.0f, kRoad), true},
        {"an order line", line("101", kNew, "17", "w1"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<DishPtr> lines{c.pending};
        EXPECT_EQ(SendRoad::dropStrandedReturns(lines, rows), !c.stays);
        EXPECT_EQ(lines.size(), c.stays ? 1 : 0);
    }
}

// A new number never takes the number of a line of the table still waiting
// for its confirmation, whoever numbered it: without the waiters file the
// line goes under the sender, and both lines under one number would be one
// line to the server.
TEST(SendRoad, ANewNumberSkipsEveryUnconfirmedNumberOfTheTable) {
    struct Case {
        const char* uid;
        const char* waiter;
        int state;
        int next; // the number the counter hands out next
    };
    const Case cases[] = {
        {"7", "w1", kNew, 8}, {"7", "", kNew, 8},  {"7", "", kRoad, 8}, {"3", "", kNew, 7},
        {"-2", "", kNew, 7},  {"-1", "", kNew, 7}, {"9", "", 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "uid " << c.uid << " waiter \"" << c.waiter << "\" state " << c.state);
        NSDeskClass desk;
        desk.m_DishList = {line("101", c.state, c.uid, c.waiter)};
        NSUserClass user;
        user.m_strUserID = QStringLiteral("w2");
        user.m_iDishCount = 7;
        SendRoad::skipPast(desk, -1, user);
        EXPECT_EQ(user.GetDishCount(), QString::number(c.next));
    }
}

// The guess of a repeat compares every field the table reply shows of a sent
// line with what the pending line's row would carry, and a sent line stands
// for one guess only.
TEST(SendRoad, AGuessIsALineEqualInEveryFieldAndEachSentLineIsGuessedOnce) {
    const auto sentLine = [] {
        DishPtr d = line("103", 1, "", "1001");
        d->m_strXfmxID = QStringLiteral("55");
        d->m_strUnits = QStringLiteral("份");
        d->m_strPrice = QStringLiteral("38");
        return d;
    };
    const auto pendingLine = [] {
        DishPtr d = line("103", kNew, "12", "");
        d->m_strUnits = QStringLiteral("份");
        d->m_strPrice = QStringLiteral("38");
        return d;
    };
    struct Case {
        const char* name;
        std::function<void(NSDishClass& sent, NSDishClass& pending)> change;
        bool guessed;
    } cases[] = {
        {"equal", [](NSDishClass&, NSDishClass&) {}, true},
        {"a taste", [](NSDishClass&, NSDishClass& p) { p.AddKouwID(QStringLiteral("T14")); }, false},
        {"held", [](NSDishClass&, NSDishClass& p) { p.m_iType = 1; }, false},
        {"given away since", [](NSDishClass& s, NSDishClass&) { s.m_iType = 7; }, true},
        {"a remark", [](NSDishClass&, NSDishClass& p) { p.m_strRemark = QStringLiteral("少油"); }, false},
        {"a unit", [](NSDishClass&, NSDishClass& p) { p.m_strUnits = QStringLiteral("大"); }, false},
        {"a second quantity", [](NSDishClass&, NSDishClass& p) { p.m_fQuantity2 = 2.0f; }, false},
        {"a surcharge", [](NSDishClass&, NSDishClass& p) { p.m_fPrice3 = Money::fromCents(500); }, false},
        {"its own price",
         [](NSDishClass&, NSDishClass& p) {
             p.m_iPrice = 1;
             p.m_strPrice = QStringLiteral("40");
         },
         false},
        {"weighed since", [](NSDishClass&, NSDishClass& p) { p.m_iVarQty = 1; }, true},
        {"a set", [](NSDishClass&, NSDishClass& p) { p.m_bisSet = p.m_bisExp = true; }, false},
        {"the quantity", [](NSDishClass&, NSDishClass& p) { p.m_fQuantity = 2.0f; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSDeskClass desk;
        desk.m_DishList = {sentLine(), pendingLine()};
        c.change(*desk.m_DishList[0], *desk.m_DishList[1]);
        SendRoad::onTableChosen(desk, true, true, DishMenuLookup::none());
        EXPECT_EQ(desk.m_DishList[1]->m_struid, QString::fromLatin1(c.guessed ? "-2" : "12"));
    }

    // Two pending lines like the one sent line: one guess, the other keeps its number.
    NSDeskClass desk;
    desk.m_DishList = {sentLine(), pendingLine(), pendingLine()};
    desk.m_DishList[2]->m_struid = QStringLiteral("13");
    SendRoad::onTableChosen(desk, true, true, DishMenuLookup::none());
    EXPECT_EQ(desk.m_DishList[1]->m_struid, QStringLiteral("-2"));
    EXPECT_EQ(desk.m_DishList[2]->m_struid, QStringLiteral("13"));
}

} // namespace
