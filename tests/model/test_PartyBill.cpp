#include "NSDeskClass.h"
#include "PartyBill.h"

#include <gtest/gtest.h>

namespace {

using Fate = NSDeskClass::BillFate;

Fate fate(Fate::State state, const char* named, const char* bill) {
    return Fate{state, QString::fromLatin1(named), QString::fromLatin1(bill), QStringLiteral("A02"), QStringLiteral("A02")};
}

// When a read of a table tells that the party whose lines the tablet holds
// has gone: a wrong "left" drops or moves lines of guests still seated, a
// wrong "stayed" sends a gone party's dishes to the next one's bill.
TEST(PartyBill, TheReadDecidesWhetherThePartyLeft) {
    struct Case {
        const char* what;
        const char* party;
        const char* nowBill;
        Fate fate;
        bool left;
    };
    const Case cases[] = {
        {"lines ordered on a table read free belong to whoever opens it", "", "7", {}, false},
        {"the same bill is the same party", "6", "6", {}, false},
        {"another bill on the table", "6", "7", {}, true},
        {"the table read free", "6", "", {}, true},
        {"moved to another table", "6", "7", fate(Fate::Open, "6", "6"), true},
        {"closed", "6", "", fate(Fate::Closed, "6", "6"), true},
        {"joined into the bill the table holds now", "6", "7", fate(Fate::Open, "6", "7"), false},
        {"joined into a bill elsewhere", "6", "7", fate(Fate::Open, "6", "9"), true},
        {"a fate told of another bill says nothing of this party", "6", "7", fate(Fate::Open, "5", "7"), true},
        {"a table read free holds no bill it could have been joined into", "6", "", fate(Fate::Open, "6", ""),
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PartyBill::hasLeft(QString::fromLatin1(c.party), QString::fromLatin1(c.nowBill), c.fate), c.left)
            << c.what;
}

TEST(PartyBill, OnlyAFateNamingThePartysBillIsKept) {
    EXPECT_EQ(PartyBill::fateOf(QStringLiteral("6"), fate(Fate::Open, "6", "9")).bill, QStringLiteral("9"));
    EXPECT_EQ(PartyBill::fateOf(QStringLiteral("6"), fate(Fate::Open, "5", "9")).state, Fate::Unknown);
    EXPECT_EQ(PartyBill::fateOf(QString(""), fate(Fate::Open, "", "9")).state, Fate::Unknown);
}

} // namespace
