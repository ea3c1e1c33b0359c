// The rows of a set line's component list, without a window: building the
// components once from the set-meal table, rows that keep their line and
// menu item together, removal of exactly one line, and the totals.

#include "NSDishClass.h"
#include "SetComponentList.h"
#include "SetMealMenu.h"

#include <gtest/gtest.h>

namespace {

class SetComponentListTest : public ::testing::Test {
protected:
    void SetUp() override {
        NSServer::resetState();
        db = setmealtest::makeMenu();
        NSServer::setCaipDB(db);
    }
    void TearDown() override { NSServer::resetState(); }

    DishPtr setLine(const char* id) const { return setmealtest::setLine(*db, id); }
    static QStringList rows(const SetComponentList& list) {
        QStringList out;
        for (const SetComponentList::Row& r : list.rows())
            out << r.line->m_strCaipID() + (r.caip ? QStringLiteral("=") + r.caip->m_strID : QStringLiteral("=none"));
        return out;
    }

    std::shared_ptr<NSCaipDBClass> db;
};

TEST_F(SetComponentListTest, ComponentsAreBuiltOnceFromTheSetMealTable) {
    const DishPtr set = setLine("804");
    SetComponentList list(set);
    list.load(db.get());
    EXPECT_TRUE(set->m_bisExp);
    // The unknown dish 998 adds nothing.
    EXPECT_EQ(rows(list), (QStringList{"103=103", "302=302", "601=601"}));
    ASSERT_EQ(set->m_ExDishs.size(), 3);
    EXPECT_TRUE(set->m_ExDishs[0]->m_bisExp);
    EXPECT_EQ(set->m_ExDishs[2]->m_fQuantity, 1.0f);
    const QList<DishPtr> first = set->m_ExDishs;

    SetComponentList again(set);
    again.load(db.get());
    EXPECT_EQ(set->m_ExDishs, first) << "the same lines, not built anew";
    EXPECT_EQ(rows(again), rows(list));
}

TEST_F(SetComponentListTest, ASetWithoutRowsHasNoComponents) {
    const DishPtr set = setLine("101");
    SetComponentList list(set);
    list.load(db.get());
    EXPECT_TRUE(set->m_bisExp);
    EXPECT_TRUE(list.rows().isEmpty());
    const SetComponentList::Totals t = list.totals();
    EXPECT_EQ(t.count, 0);
    EXPECT_FALSE(set->GetPrice().isZero());
    EXPECT_EQ(t.money, set->GetPrice()) << "the set's own price alone";
}

TEST_F(SetComponentListTest, EachRowKeepsItsOwnLineAndItem) {
    // An expanded set line whose second component is a dish the menu lacks.
    const DishPtr set = setLine("804");
    set->m_bisExp = true;
    QStringList ids{"103", "777", "601"};
    for (const QString& id : ids) {
        auto d = std::make_shared<NSDishClass>();
        d->setM_strCaipID(id);
        d->m_strCaipName = id == u"777" ? QStringLiteral("老菜") : QString();
        d->m_fQuantity = 1.0f;
        set->m_ExDishs << d;
    }
    SetComponentList list(set);
    list.load(db.get());
    EXPECT_EQ(rows(list), (QStringList{"103=103", "777=none", "601=601"}));
    ASSERT_TRUE(list.remove(1));
    EXPECT_EQ(rows(list), (QStringList{"103=103", "601=601"}));
    EXPECT_EQ(set->m_ExDishs.size(), 2);
    EXPECT_FALSE(list.remove(5));

    // A component appended by another screen shows with its menu item; one
    // added with its item keeps it.
    auto extra = std::make_shared<NSDishClass>();
    extra->CopyCaip(db->GetCaipFromID(QStringLiteral("303")), *NSServer::getMenuLookup());
    set->m_ExDishs << extra;
    list.refresh(db.get());
    EXPECT_EQ(rows(list).last(), QStringLiteral("303=303"));
    auto added = std::make_shared<NSDishClass>();
    added->setM_strCaipID(QStringLiteral("302"));
    list.add(added, db->GetCaipFromID(QStringLiteral("104")));
    list.refresh(db.get());
    EXPECT_EQ(rows(list), (QStringList{"103=103", "601=601", "303=303", "302=104"}));
    EXPECT_EQ(set->m_ExDishs.last(), added);
}

TEST_F(SetComponentListTest, TotalsChargeTheComponentsOfASetWithoutAPrice) {
    struct Case {
        const char* setPrice;
        float total;
        const char* riceText;
    };
    // 103 x1 38 + 302 x1 32 + 601 x1 3, an extra charge of 2 on the rice:
    // a set of 58 is billed 58 (its dishes add nothing), one priced 0 its
    // dishes.
    const Case cases[] = {{"58", 58.0f, "0"}, {"0", 75.0f, "3"}};
    for (const Case& k : cases) {
        const DishPtr set = setLine("804");
        set->m_strPrice = QString::fromLatin1(k.setPrice);
        SetComponentList list(set);
        list.load(db.get());
        set->m_ExDishs[2]->m_fPrice3 = Money::fromCents(200);
        const SetComponentList::Totals t = list.totals();
        EXPECT_EQ(t.count, 3);
        EXPECT_DOUBLE_EQ(t.money.toDouble(), k.total) << k.setPrice;
        EXPECT_EQ(set->m_ExDishs[2]->m_strPrice, QString::fromLatin1(k.riceText));
    }
}

} // namespace
