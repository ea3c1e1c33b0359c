// What counts as a choice the user made on a dish detail's line since it was
// loaded: every field the option form and the detail edit, and none of the
// marks that mean "not chosen".

#include "LineChoices.h"
#include "NSATreeClass.h"
#include "NSDishClass.h"

#include <functional>
#include <gtest/gtest.h>

// Two lines are loaded alike and one of them is changed. Their LineChoices must differ exactly
// when the change is one the user can make.
TEST(LineChoices, EveryEditOfTheFormCountsAndNothingElse) {
    struct Parts {
        NSDishClass line;
        NSATreeClass methods, tastes;
    };
    // Builds the untouched state: a quantity of 1, a price of 0, and each method and taste marked
    // -1, which means not chosen.
    const auto load = [](Parts& p) {
        p.line.m_fQuantity = 1.0f;
        p.line.m_strUnits = QStringLiteral("条");
        p.line.m_strPrice = QStringLiteral("0");
        for (const char* id : {"Z01", "Z02"}) {
            // AddItem returns the index shared by the parallel arrays. The cases below rely on Z01
            // being at 1 and Z02 at 2.
            const int i = p.methods.AddItem(QString::fromLatin1(id), QString::fromLatin1(id), QString());
            p.methods.m_uint[i] = -1;
            p.methods.m_str1[i] = QString("");
        }
        const int t = p.tastes.AddItem(QStringLiteral("T11"), QStringLiteral("不辣"), QString());
        p.tastes.m_uint[t] = -1;
    };
    const struct Case {
        const char* what;
        std::function<void(Parts&)> change;
        bool counts;
    } cases[] = {
        {"quantity", [](Parts& p) { p.line.m_fQuantity = 2.0f; }, true},
        {"pieces", [](Parts& p) { p.line.m_fQuantity2 = 3.0f; }, true},
        {"unit", [](Parts& p) { p.line.m_strUnits = QStringLiteral("中"); }, true},
        {"typed price", [](Parts& p) { p.line.m_strPrice = QStringLiteral("88"); }, true},
        {"extra charge", [](Parts& p) { p.line.m_fPrice3 = Money::fromCents(500); }, true},
        {"serving type", [](Parts& p) { p.line.m_iType = 1; }, true},
        {"remark", [](Parts& p) { p.line.m_KouwArray << QStringLiteral("少油"); }, true},
        {"method", [](Parts& p) { p.methods.m_uint[2] = 1; }, true},
        {"taste", [](Parts& p) { p.tastes.m_uint[1] = 1; }, true},
        {"a method unmarked as 0", [](Parts& p) { p.methods.m_uint[1] = 0; }, false},
        {"a count left on an unmarked method", [](Parts& p) { p.methods.m_str1[1] = QStringLiteral("2"); },
         false},
    };
    for (const Case& c : cases) {
        Parts before, after;
        load(before);
        load(after);
        c.change(after);
        // The left side asks whether the choices are equal, so the expected value is the negation
        // of counts. A quantity of 2 against 1 counts, and equality must then be false; a mark of
        // 0 against -1 does not count, and equality must hold.
        EXPECT_EQ(LineChoices::of(after.line, after.methods, &after.tastes) ==
                      LineChoices::of(before.line, before.methods, &before.tastes),
                  !c.counts)
            << c.what;
    }
    // The count of a marked method is a choice of its own.
    Parts a, b;
    load(a);
    load(b);
    // Both sides mark the method, leaving the count, 1 against 2, as the sole difference. On an
    // unmarked method the same difference is ignored.
    a.methods.m_uint[1] = b.methods.m_uint[1] = 1;
    a.methods.m_str1[1] = QStringLiteral("1");
    b.methods.m_str1[1] = QStringLiteral("2");
    EXPECT_FALSE(LineChoices::of(a.line, a.methods, &a.tastes) == LineChoices::of(b.line, b.methods, &b.tastes));
    // A menu without tastes.
    EXPECT_TRUE(LineChoices::of(a.line, a.methods, nullptr) == LineChoices::of(a.line, a.methods, nullptr));
}
