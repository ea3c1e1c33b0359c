/*
 * Exercises a tree kept as parallel columns, where a node is a row index and m_pid holds the row
 * of its parent. Row 0 is a root with an empty id. AddItem and AddChild place new rows relative to
 * a current position, so the result depends on the calls made before, including GotoParent.
 */
#include "NSATreeClass.h"

#include <gtest/gtest.h>

TEST(NSATreeClass, NewTableHoldsOnlyTheRoot) {
    NSATreeClass t;
    EXPECT_EQ(t.m_length, 1);
    EXPECT_EQ(t.m_iPos, 1);
    EXPECT_EQ(t.m_iPosParent, 0);
    EXPECT_EQ(t.FindID(""), 0);
    EXPECT_EQ(t.FindID("x"), -1);
    EXPECT_EQ(t.GetChildNumber(0), 0);
    EXPECT_EQ(t.GetNameFromID(""), "");
    for (auto* col : {&t.m_code, &t.m_name, &t.m_state, &t.m_str1, &t.m_str2}) EXPECT_EQ(col->size(), 1);
}

TEST(NSATreeClass, ItemsAndChildrenLinkToTheirParents) {
    NSATreeClass t;
    EXPECT_EQ(t.AddItem("1", "a", ""), 1);
    EXPECT_EQ(t.AddItem("2", "b", ""), 2);
    EXPECT_EQ(t.AddItem("3", "c", ""), 3);
    EXPECT_EQ(t.GetChildNumber(0), 3);

    t.RemoveAll();
    EXPECT_EQ(t.AddItem("A", "A", ""), 1);
    // AddItem adds beside the current node, AddChild below it, and the new row becomes current. A
    // is row 1 under the root, B row 2 under A, C row 3 under B, which gives the parents 0, 1, 2.
    EXPECT_EQ(t.AddChild("B", "B", ""), 2);
    EXPECT_EQ(t.AddChild("C", "C", ""), 3);
    EXPECT_EQ(QList<int>(t.m_pid.begin() + 1, t.m_pid.end()), (QList<int>{0, 1, 2}));
    NSATreeClass sibling;
    // The copy takes over the current position too: D is added beside C and gets parent 2.
    sibling.copy(t);
    EXPECT_EQ(sibling.AddItem("D", "D", ""), 4);
    EXPECT_EQ(sibling.m_pid[4], 2);

    // From C, in row 3, the position moves to B, in row 2, whose parent is 1. E is therefore added
    // beside B, under A.
    t.GotoParent();
    EXPECT_EQ(t.m_iPos, 2);
    EXPECT_EQ(t.m_iPosParent, 1);
    EXPECT_EQ(t.AddItem("E", "E", ""), 4);
    EXPECT_EQ(t.m_pid[4], 1);
    t.GotoParent(); // from E (parent 1): node 1 current
    // Going up from a top-level node keeps the parent at the root, so F still gets parent 0.
    t.GotoParent();
    EXPECT_EQ(t.m_iPosParent, 0);
    const int top = t.AddItem("F", "F", "");
    EXPECT_EQ(t.m_pid[top], 0);
}

TEST(NSATreeClass, MissingTextsAreStoredEmpty) {
    NSATreeClass t;
    const int i = t.AddChild(0, "c", QString(), QString());
    EXPECT_EQ(t.m_name[i], "");
    EXPECT_EQ(t.m_str1[i], "");
    EXPECT_EQ(t.m_uint[i], 0);
    EXPECT_EQ(t.m_int2[i], 0);
}

TEST(NSATreeClass, LookupsAnswerTheFirstMatchOrTheArgument) {
    NSATreeClass t;
    t.AddItem("7", "first", "");
    t.AddItem("7", "second", "");
    // Ids may repeat. A search by id stops at the first row with 7, while a search by name can
    // still reach the second.
    EXPECT_EQ(t.FindID("7"), 1);
    EXPECT_EQ(t.GetNameFromID("7"), "first");
    EXPECT_EQ(t.GetNameFromID("8"), "8");
    EXPECT_EQ(t.GetIDFromName("second"), "7");
    EXPECT_EQ(t.GetIDFromName("none"), "none");
}

TEST(NSATreeClass, CopyIsIndependentAndClearAllCheckClearsTheRoot) {
    NSATreeClass t;
    t.AddItem("1", "a", "");
    NSATreeClass c;
    c.copy(t);
    c.m_uint[1] = 1;
    c.m_name[1] = "changed";
    EXPECT_EQ(t.m_uint[1], 0);
    EXPECT_EQ(t.m_name[1], "a");
    c.m_uint[0] = 1;
    c.ClearAllCheck();
    EXPECT_EQ(c.m_uint[0], 0);
    EXPECT_EQ(c.m_uint[1], 0);
}
