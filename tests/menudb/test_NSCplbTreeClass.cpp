/*
 * Builds small category forests from id and parent pairs and checks where each record lands, how a
 * node is found again and which nodes a dish is attached to. place() feeds the records one at a
 * time to addCplbTreeToCplbTrees, which keeps its position between calls in a Cursor owned by the
 * test. The order of the records therefore matters, and a cursor has to be reset before it serves
 * a new list. shape() turns the resulting trees into one string, so that a whole placement can be
 * compared at once.
 */
#include "NSCplbTreeClass.h"

#include <gtest/gtest.h>

namespace {

// The id also serves as the category's name. A record that gives its own id as parent, such as A
// with parent A, is a top-level category.
CplbTreePtr node(const QString& id, const QString& parent) {
    auto c = std::make_shared<NSCplbClass>();
    c->m_strUid = id;
    c->m_strCtname = id;
    c->m_strCtparentid = parent;
    return std::make_shared<NSCplbTreeClass>(c);
}

// Recursive: a node with sub-categories is followed by their shape in brackets, so A holding B and
// C, followed by D, reads "A(B C) D".
QString shape(const QList<CplbTreePtr>& trees) {
    QStringList parts;
    for (const CplbTreePtr& t : trees) {
        QString s = t->categoryId();
        if (!t->subCplbTrees.isEmpty()) s += "(" + shape(t->subCplbTrees) + ")";
        parts << s;
    }
    return parts.join(' ');
}

struct Placed {
    QList<CplbTreePtr> trees;
    bool oneLevel = true;
};

// The cursor comes from the caller, because it carries the position from one record to the next
// and a test may use it for a second list. oneLevel starts true and is cleared by the placement as
// soon as a record is not top level, even if that record is then dropped.
Placed place(const QList<std::pair<const char*, const char*>>& records, NSCplbTreeClass::Cursor& cursor) {
    Placed p;
    for (const auto& [id, parent] : records)
        NSCplbTreeClass::addCplbTreeToCplbTrees(node(id, parent), p.trees, cursor, &p.oneLevel);
    return p;
}

TEST(NSCplbTreeClass, PlacementCases) {
    struct Case {
        const char* name;
        QList<std::pair<const char*, const char*>> records;
        const char* shape;
        bool oneLevel;
    };
    // The trees hold two levels at most. With A, B under A, then C under B, C takes the place of
    // B, the last sub-category, and D joins it: "A(C D)". If B2 has come in between, B is no
    // longer last, so it stays and C is appended: "A(B B2 C)".
    const Case cases[] = {
        {"top level only", {{"A", "A"}, {"B", "B"}}, "A B", true},
        {"sub-categories under the last top level", {{"A", "A"}, {"B", "A"}, {"C", "C"}, {"D", "C"}}, "A(B) C(D)", false},
        {"a third level replaces its parent", {{"A", "A"}, {"B", "A"}, {"C", "B"}, {"D", "A"}}, "A(C D)", false},
        {"a third level after a sibling goes to the end", {{"A", "A"}, {"B", "A"}, {"B2", "A"}, {"C", "B"}}, "A(B B2 C)",
         false},
        {"an unknown parent means the last top level", {{"A", "A"}, {"X", "nowhere"}}, "A(X)", false},
        {"a sub-category before any top level is dropped", {{"B", "A"}, {"A", "A"}, {"C", "A"}}, "A(C)", false},
    };
    for (const Case& c : cases) {
        NSCplbTreeClass::Cursor cursor;
        const Placed p = place(c.records, cursor);
        EXPECT_EQ(shape(p.trees), c.shape) << c.name;
        EXPECT_EQ(p.oneLevel, c.oneLevel) << c.name;
    }
}

TEST(NSCplbTreeClass, OnlyDirectSubCategoriesKnowTheirParent) {
    NSCplbTreeClass::Cursor cursor;
    // X names an unknown parent and goes under A; C then replaces X. C sits in A's list, but its
    // record names X as parent, so its superCplbTree stays empty, while B, which names A, links
    // back to it.
    const Placed p = place({{"A", "A"}, {"B", "A"}, {"X", "nowhere"}, {"C", "X"}}, cursor);
    ASSERT_EQ(shape(p.trees), "A(B C)");
    EXPECT_EQ(p.trees[0]->subCplbTrees[0]->superCplbTree.lock(), p.trees[0]);
    EXPECT_FALSE(p.trees[0]->subCplbTrees[1]->superCplbTree.lock());
}

TEST(NSCplbTreeClass, AResetCursorNeverReachesAnEarlierTree) {
    NSCplbTreeClass::Cursor cursor;
    const Placed first = place({{"A", "A"}, {"B", "A"}}, cursor);
    // Without the reset the cursor would still stand in the first list. After it, C and D count as
    // sub-categories before any top level and are dropped, although their parents B and A exist in
    // the first list.
    cursor.reset();
    const Placed second = place({{"C", "B"}, {"D", "A"}, {"E", "E"}}, cursor);
    EXPECT_EQ(shape(first.trees), "A(B)");
    EXPECT_EQ(shape(second.trees), "E");
}

TEST(NSCplbTreeClass, FindingNodesAndAttachingDishes) {
    NSCplbTreeClass::Cursor cursor;
    const Placed p = place({{"A", "A"}, {"B", "A"}, {"C", "C"}}, cursor);
    EXPECT_EQ(NSCplbTreeClass::getCplbTreeFromCplbTrees("B", p.trees), p.trees[0]->subCplbTrees[0]);
    EXPECT_EQ(NSCplbTreeClass::getCplbTreeFromCplbTrees("C", p.trees), p.trees[1]);
    EXPECT_FALSE(NSCplbTreeClass::getCplbTreeFromCplbTrees("Z", p.trees));
    EXPECT_FALSE(NSCplbTreeClass::getCplbTreeFromCplbTrees("A", {}));

    auto dish = [](const char* category) {
        auto c = std::make_shared<NSCaipClass>();
        c->Clear();
        c->m_strCategory = category;
        return c;
    };
    // A dish goes to the node whose id equals its category and not to the parent above it: B's
    // dish leaves A's own list empty. Category Z matches no node, so that dish is attached
    // nowhere.
    NSCplbTreeClass::addCaipToCplbTrees(dish("B"), p.trees);
    NSCplbTreeClass::addCaipToCplbTrees(dish("C"), p.trees);
    NSCplbTreeClass::addCaipToCplbTrees(dish("Z"), p.trees);
    EXPECT_TRUE(p.trees[0]->caips.isEmpty());
    EXPECT_EQ(p.trees[0]->subCplbTrees[0]->caips.size(), 1);
    EXPECT_EQ(p.trees[1]->caips.size(), 1);

    // A node without a category record matches no id.
    QList<CplbTreePtr> bare{std::make_shared<NSCplbTreeClass>()};
    NSCplbTreeClass::addCaipToCplbTrees(dish(""), bare);
    EXPECT_TRUE(bare[0]->caips.isEmpty());
    EXPECT_FALSE(NSCplbTreeClass::getCplbTreeFromCplbTrees("", bare));
}

TEST(NSCplbTreeClass, RepeatedIdsAttachAsTheWalkFindsThem) {
    // A match ends the walk of its own list; the outer list goes on after a
    // sub-list, so a repeated id can take the same dish twice.
    NSCplbTreeClass::Cursor cursor;
    // The second record puts X under A; the next two name themselves as parent and become
    // top-level nodes. The walk takes the X below A, goes on in the outer list, takes the first
    // top-level X and stops there, so the last X is not reached.
    const Placed p = place({{"A", "A"}, {"X", "A"}, {"X", "X"}, {"X", "X"}}, cursor);
    ASSERT_EQ(shape(p.trees), "A(X) X X");
    const QList<NSCplbTreeClass*> nodes = NSCplbTreeClass::nodesForCategory("X", p.trees);
    ASSERT_EQ(nodes.size(), 2);
    EXPECT_EQ(nodes[0], p.trees[0]->subCplbTrees[0].get());
    EXPECT_EQ(nodes[1], p.trees[1].get());
}

} // namespace
