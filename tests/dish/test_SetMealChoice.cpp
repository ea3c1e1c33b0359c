// The rules of composing a set meal, without a window: walking the groups,
// automatic picks, merging plain picks, the set count, tastes and methods of
// the summary lines, and what the confirmation appends to the table.

#include "NSDeskClass.h"
#include "NSDishClass.h"
#include "SetMealChoice.h"
#include "SetMealMenu.h"
#include "TableOrder.h"
#include "TextUtil.h"

#include <gtest/gtest.h>

namespace {

class SetMealChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        NSServer::resetState();
        db = setmealtest::makeMenu();
        NSServer::setCaipDB(db);
    }
    void TearDown() override { NSServer::resetState(); }

    std::unique_ptr<SetMealChoice> start(const char* id) {
        return std::make_unique<SetMealChoice>(setmealtest::setLine(*db, id), db);
    }
    // The summary as "name xN" and "[title]" for headers.
    static QStringList summary(const SetMealChoice& c) {
        QStringList out;
        for (const DishPtr& d : c.allSelectDishs())
            out << (SetMealChoice::isHeader(*d)
                        ? QStringLiteral("[%1]").arg(d->m_strCaipName)
                        : QStringLiteral("%1 x%2").arg(d->m_strCaipID(), TextUtil::fmtNum(d->m_fQuantity)));
        return out;
    }
    static QStringList candidateIds(const SetMealChoice& c) {
        QStringList ids;
        for (const CaipPtr& caip : c.candidates()) ids << (caip ? caip->m_strID : QStringLiteral("?"));
        return ids;
    }

    std::shared_ptr<NSCaipDBClass> db;
};

TEST_F(SetMealChoiceTest, AFixedSetPicksEveryGroupByItself) {
    auto c = start("801");
    EXPECT_FALSE(c->advance()) << "no group waits";
    EXPECT_TRUE(c->hadGroup());
    EXPECT_EQ(summary(*c),
              (QStringList{"[主菜]", "101 x1", "[时蔬]", "301 x1", "[例汤]", "701 x1", "[米饭]", "601 x2"}));
}

TEST_F(SetMealChoiceTest, AChoiceGroupWaitsForItsPicksAndMergesThem) {
    auto c = start("802");
    ASSERT_TRUE(c->advance());
    EXPECT_EQ(c->title(), QStringLiteral("热菜任选二"));
    EXPECT_EQ(c->numberText(), QStringLiteral("2"));
    EXPECT_EQ(candidateIds(*c), (QStringList{"101", "103", "303", "302", "104"}));

    // One pick of two: the group stays with its pick.
    EXPECT_EQ(c->select(0), SetMealChoice::Pick::Added);
    EXPECT_EQ(c->missing(), 1);
    EXPECT_EQ(c->nextSelect(), SetMealChoice::Next::Missing);
    EXPECT_EQ(c->picks().size(), 1);
    EXPECT_EQ(c->title(), QStringLiteral("热菜任选二"));

    // A full group ignores a further pick.
    EXPECT_EQ(c->select(0), SetMealChoice::Pick::Added);
    EXPECT_EQ(c->select(1), SetMealChoice::Pick::Full);
    EXPECT_EQ(c->picks().size(), 2);
    // A pick taken back frees its place.
    c->unSelect(1);
    EXPECT_EQ(c->picks().size(), 1);
    EXPECT_EQ(c->select(0), SetMealChoice::Pick::Added);

    EXPECT_EQ(c->nextSelect(), SetMealChoice::Next::Group);
    EXPECT_EQ(c->title(), QStringLiteral("汤品任选一"));
    EXPECT_EQ(c->select(0), SetMealChoice::Pick::Added);
    // The rice picks itself twice, and the summary follows.
    EXPECT_EQ(c->nextSelect(), SetMealChoice::Next::Done);
    EXPECT_EQ(summary(*c),
              (QStringList{"[热菜任选二]", "101 x2", "[汤品任选一]", "701 x1", "[米饭]", "601 x2"}));
}

TEST_F(SetMealChoiceTest, GroupsThatWaitForATap) {
    struct Case {
        const char* set;
        QStringList candidates;
        SetMealChoice::Pick firstTap;
    };
    const Case cases[] = {
        // A dish that needs a cooking method is never picked by itself.
        {"806", {"201"}, SetMealChoice::Pick::NeedsMethod},
        // One id and an empty item: one candidate, but two items.
        {"808", {"101"}, SetMealChoice::Pick::Added},
        // A dish the menu lacks is no candidate: nothing to pick, or only
        // the dish beside it, which does not pick itself.
        {"809", {}, SetMealChoice::Pick::Unknown},
        {"811", {"101"}, SetMealChoice::Pick::Added},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.set);
        auto c = start(k.set);
        ASSERT_TRUE(c->advance()) << "the group waits";
        EXPECT_EQ(candidateIds(*c), k.candidates);
        EXPECT_TRUE(c->picks().isEmpty());
        DishPtr waiting;
        EXPECT_EQ(c->select(0, &waiting), k.firstTap);
        EXPECT_EQ(bool(waiting), k.firstTap == SetMealChoice::Pick::NeedsMethod);
    }
}

// A sold-out dish is never picked: not by a tap, not by a group that would
// pick itself; and a chosen dish that runs out meanwhile stops the set.
TEST_F(SetMealChoiceTest, ASoldOutDishIsNeverPicked) {
    db->m_SellOut->AddItem("701", "西红柿蛋汤", "0");
    auto fixed = start("801");
    ASSERT_TRUE(fixed->advance()) << "the soup's group waits for a tap";
    EXPECT_EQ(fixed->title(), QStringLiteral("例汤"));
    EXPECT_EQ(fixed->select(0), SetMealChoice::Pick::SoldOut);
    EXPECT_TRUE(fixed->picks().isEmpty());
    EXPECT_EQ(fixed->nextSelect(), SetMealChoice::Next::Missing);

    auto choice = start("802");
    ASSERT_TRUE(choice->advance());
    choice->select(0);
    choice->select(0);
    ASSERT_EQ(choice->nextSelect(), SetMealChoice::Next::Group);
    EXPECT_EQ(candidateIds(*choice), (QStringList{"701", "704", "703"}));
    EXPECT_EQ(choice->select(0), SetMealChoice::Pick::SoldOut);
    EXPECT_EQ(choice->select(1), SetMealChoice::Pick::Added);
    ASSERT_EQ(choice->nextSelect(), SetMealChoice::Next::Done);
    EXPECT_FALSE(choice->soldOut());
    db->m_SellOut->AddItem("101", "红烧肉", "0");
    ASSERT_TRUE(choice->soldOut());
    EXPECT_EQ(choice->soldOut()->m_strCaipID(), QStringLiteral("101"));
}

TEST_F(SetMealChoiceTest, ThePickOfAMethodDishJoinsWithItsMethods) {
    auto c = start("806");
    ASSERT_TRUE(c->advance());
    DishPtr waiting;
    ASSERT_EQ(c->select(0, &waiting), SetMealChoice::Pick::NeedsMethod);
    auto methods = c->methodList(*waiting);
    ASSERT_EQ(methods->m_length, 3);
    EXPECT_EQ(methods->m_name[1], QStringLiteral("清蒸"));
    EXPECT_EQ(methods->m_state[1], QStringLiteral("5;1"));
    EXPECT_EQ(methods->m_uint[1], -1);
    methods->m_uint[2] = 1;
    SetMealChoice::addPickedMethods(*waiting, *methods, *NSServer::getMenuLookup());
    c->addPick(waiting);
    EXPECT_EQ(c->nextSelect(), SetMealChoice::Next::Done);
    ASSERT_EQ(c->allSelectDishs().size(), 2);
    EXPECT_EQ(c->allSelectDishs()[1]->m_KouwArray, QStringList{"Z2"});
}

TEST_F(SetMealChoiceTest, TheSameDishInTwoGroupsRaisesTheFirstGroupsLine) {
    auto c = start("810");
    ASSERT_TRUE(c->advance()) << "the first group picked 101 by itself, the second waits";
    EXPECT_EQ(c->title(), QString(""));
    c->select(0);
    EXPECT_EQ(c->nextSelect(), SetMealChoice::Next::Done);
    EXPECT_EQ(summary(*c), (QStringList{"[主菜]", "101 x2", "[]"}));
}

TEST_F(SetMealChoiceTest, PicksWithMethodsStayLinesOfTheirOwn) {
    auto c = start("805");
    ASSERT_TRUE(c->advance());
    c->select(0);
    c->select(0);
    c->picks()[1]->AddKouwID(QStringLiteral("T5,"));
    EXPECT_EQ(c->nextSelect(), SetMealChoice::Next::Done);
    EXPECT_EQ(summary(*c), (QStringList{"[任选二]", "101 x1", "101 x1"}));
}

TEST_F(SetMealChoiceTest, ASetWithoutGroupsHasAnEmptySummary) {
    auto c = start("101");
    EXPECT_FALSE(c->advance());
    EXPECT_FALSE(c->hadGroup());
    EXPECT_EQ(c->nextSelect(), SetMealChoice::Next::Done);
    EXPECT_TRUE(c->allSelectDishs().isEmpty());
}

TEST_F(SetMealChoiceTest, NineCandidatesInOrder) {
    auto c = start("807");
    ASSERT_TRUE(c->advance());
    EXPECT_EQ(c->candidates().size(), 9);
}

TEST_F(SetMealChoiceTest, TheSetCountStaysAtOneOrMore) {
    struct Case {
        int start;
        QList<int> steps;
        float expected;
    };
    const Case cases[] = {
        {1, {-1}, 1}, {1, {-5}, 1}, {3, {-5}, 1}, {5, {-5}, 1}, {1, {5, 1}, 7}, {7, {-1, -5}, 1}, {7, {-5}, 2},
    };
    for (const Case& k : cases) {
        auto c = start("801");
        c->changeQuantity(k.start - 1);
        for (int s : k.steps) c->changeQuantity(s);
        EXPECT_EQ(c->bomQuantity(), k.expected) << k.start;
    }
}

// 801 holds two rice a set: the count stops where the rice would pass the
// keypads' limit, a line's quantity times the count is held alike, and the
// confirmation refuses what got past them, leaving the table as it was.
TEST_F(SetMealChoiceTest, NoCountMakesADishQuantityTheKeypadsRefuse) {
    auto c = start("801");
    EXPECT_FALSE(c->advance());
    ASSERT_TRUE(c->changeQuantity(4994));
    EXPECT_EQ(c->bomQuantity(), 4995.0f);
    EXPECT_FALSE(c->changeQuantity(5)) << "5000 sets hold 10000 rice";
    EXPECT_EQ(c->bomQuantity(), 4995.0f);
    EXPECT_TRUE(c->changeQuantity(4));
    EXPECT_FALSE(c->changeQuantity(1));
    EXPECT_TRUE(c->changeQuantity(-5)) << "fewer sets are always taken";
    EXPECT_EQ(c->bomQuantity(), 4994.0f);

    const DishPtr rice = c->allSelectDishs().last();
    ASSERT_EQ(rice->m_strCaipID(), QStringLiteral("601"));
    EXPECT_FALSE(c->setLineQuantity(*rice, 3)) << "3 a set times 4994";
    EXPECT_EQ(rice->m_fQuantity, 2.0f);
    EXPECT_TRUE(c->setLineQuantity(*rice, 1));
    EXPECT_EQ(rice->m_fQuantity, 1.0f);

    NSDeskClass desk;
    QList<DishPtr> deleted;
    TableOrder order(desk, deleted);
    rice->m_fQuantity = 3; // past the checks
    EXPECT_FALSE(c->commit(order));
    EXPECT_TRUE(desk.m_DishList.isEmpty());
    EXPECT_EQ(c->set()->m_fQuantity, 1.0f) << "the set line as it was";
    rice->m_fQuantity = 2;
    EXPECT_TRUE(c->commit(order));
    ASSERT_EQ(desk.m_DishList.size(), 5);
    EXPECT_EQ(desk.m_DishList[0]->m_fQuantity, 4994.0f);
    EXPECT_EQ(desk.m_DishList[4]->m_fQuantity, 9988.0f);
}

TEST_F(SetMealChoiceTest, TheConfirmationAppendsTheSetAndItsComponents) {
    struct Case {
        const char* set;
        const char* price;
        bool lineQuantityOpen;
        QStringList componentPrices;
    };
    const Case cases[] = {{"805", "88", false, {"0", "0"}}, {"805", "0", true, {"48", "38"}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.price);
        auto c = start(k.set);
        c->set()->m_strPrice = QString::fromLatin1(k.price);
        EXPECT_EQ(c->lineQuantityEditable(), k.lineQuantityOpen);
        ASSERT_TRUE(c->advance());
        c->select(0);
        c->select(1);
        // A x2 and B x1: the first pick counted twice.
        ASSERT_EQ(c->nextSelect(), SetMealChoice::Next::Done);
        c->allSelectDishs()[1]->m_fQuantity = 2.0f;
        c->changeQuantity(1);

        NSDeskClass desk;
        desk.m_DishList << std::make_shared<NSDishClass>();
        QList<DishPtr> deleted;
        TableOrder order(desk, deleted);
        c->commit(order);
        ASSERT_EQ(desk.m_DishList.size(), 4) << "no header reaches the table";
        const NSDishClass& set = *desk.m_DishList[1];
        EXPECT_EQ(set.m_strCaipID(), QStringLiteral("805"));
        EXPECT_EQ(set.m_fQuantity, 2.0f);
        EXPECT_EQ(set.m_parentpos, 1);
        EXPECT_TRUE(set.m_bisSet && set.m_bisExp);
        const QList<std::pair<QString, float>> expected{{"101", 4.0f}, {"103", 2.0f}};
        for (int i = 0; i < 2; ++i) {
            const NSDishClass& d = *desk.m_DishList[2 + i];
            EXPECT_EQ(d.m_strCaipID(), expected[i].first);
            EXPECT_EQ(d.m_fQuantity, expected[i].second);
            EXPECT_EQ(d.m_parentpos, 1);
            EXPECT_TRUE(d.m_bisExp);
            EXPECT_FALSE(d.m_bisSet);
        }
        EXPECT_EQ((QStringList{desk.m_DishList[2]->m_strPrice, desk.m_DishList[3]->m_strPrice}), k.componentPrices);
        for (int i = 1; i < 4; ++i) {
            EXPECT_EQ(desk.m_DishList[i]->m_struid, QStringLiteral("-1"));
            EXPECT_EQ(desk.m_DishList[i]->m_iState, NSDishClass::kStateNew);
        }
    }
}

TEST_F(SetMealChoiceTest, TastesForAllTouchOnlyTheCommonTastes) {
    auto c = start("805");
    ASSERT_TRUE(c->advance());
    c->select(0);
    c->select(1);
    ASSERT_EQ(c->nextSelect(), SetMealChoice::Next::Done);
    const DishPtr a = c->allSelectDishs()[1];
    const DishPtr b = c->allSelectDishs()[2];
    a->AddKouwID(QStringLiteral("T5,不要葱,"));
    b->AddKouwID(QStringLiteral("T5,T7,"));

    c->markCommonTastes();
    EXPECT_EQ(c->commonTastes(), QStringList{"T5"});
    NSATreeClass& kouws = *c->tastes();
    ASSERT_EQ(kouws.m_code[1], QStringLiteral("T5"));
    EXPECT_EQ(kouws.m_uint[1], 1);
    EXPECT_NE(kouws.m_uint[2], 1);

    // Unticking the common taste takes it off both lines; the rest stays.
    kouws.m_uint[1] = 0;
    c->applyTastesToAll(QString(""));
    EXPECT_EQ(a->m_KouwArray, QStringList{"不要葱"});
    EXPECT_EQ(b->m_KouwArray, QStringList{"T7"});

    // A typed text joins every line; one space clears every line's free text.
    c->markCommonTastes();
    c->applyTastesToAll(QStringLiteral("多加葱"));
    EXPECT_EQ(a->m_KouwArray, (QStringList{"不要葱", "多加葱"}));
    EXPECT_EQ(b->m_KouwArray, (QStringList{"T7", "多加葱"}));
    c->markCommonTastes();
    c->applyTastesToAll(QStringLiteral(" "));
    EXPECT_TRUE(a->m_KouwArray.isEmpty());
    EXPECT_EQ(b->m_KouwArray, QStringList{"T7"});
    EXPECT_EQ(b->m_strKouw, QStringLiteral("少盐"));
}

TEST_F(SetMealChoiceTest, TastesAndMethodsOfOneLineKeepEachOther) {
    auto c = start("801");
    c->advance();
    const DishPtr greens = c->allSelectDishs()[3];
    ASSERT_EQ(greens->m_strCaipID(), QStringLiteral("301"));

    // Tastes first, then a method: both stay, the free text is replaced.
    c->markTastes(*greens);
    auto tastes = std::make_shared<NSATreeClass>();
    tastes->copy(*c->tastes());
    tastes->m_uint[1] = 1;
    c->applyTastes(*greens, *tastes, QStringLiteral("少放油"));
    EXPECT_EQ(greens->m_KouwArray, (QStringList{"T5", "少放油"}));
    auto methods = c->methodList(*greens);
    methods->m_uint[2] = 1;
    c->applyMethods(*greens, *methods, QStringLiteral("快炒"));
    EXPECT_EQ(greens->m_KouwArray, (QStringList{"T5", "Z8", "快炒"}));
    EXPECT_EQ(greens->GetKouwShulString(*NSServer::getMenuLookup()), QStringLiteral("微辣,蒜蓉炒,快炒"));

    // Another method in its place, then a taste taken off: the method stays.
    methods = c->methodList(*greens);
    EXPECT_EQ(methods->m_uint[2], 1) << "the method it carries is ticked";
    methods->m_uint[2] = -1;
    methods->m_uint[1] = 1;
    c->applyMethods(*greens, *methods, QStringLiteral("快炒"));
    EXPECT_EQ(greens->m_KouwArray, (QStringList{"T5", "Z7", "快炒"}));
    c->markTastes(*greens);
    tastes->copy(*c->tastes());
    EXPECT_EQ(tastes->m_uint[1], 1);
    tastes->m_uint[1] = -1;
    c->applyTastes(*greens, *tastes, QStringLiteral("快炒"));
    EXPECT_EQ(greens->m_KouwArray, (QStringList{"Z7", "快炒"}));
}

} // namespace
