#include "engine/data/Data.h"

#include <gtest/gtest.h>

#include <string>

using keld::Data;

TEST(Data, TextSetsNumbersByTheNumericRule) {
    struct Case {
        const char* text;
        int i;
        double d;
    };
    const Case cases[] = {
        {"42", 42, 42.0},
        {"1.9", 1, 1.9},
        {"-1.9", -1, -1.9},
        {"-0.5", 0, -0.5},
        {".5", 0, 0.5},
        {"007", 7, 7.0},
        {"true", 1, 1.0},
        {"TRUE", 1, 1.0},
        {"False", 0, 0.0},
        {"yes", 0, 0.0},
        {"1e3", 0, 0.0},      // exponent is not numeric text
        {"+5", 0, 0.0},       // nor a plus sign
        {" 5", 0, 0.0},       // nor spaces
        {"1.2.3", 0, 0.0},    // nor a second point
        {"5-", 0, 0.0},       // a minus only first
        {"-", 0, 0.0},
        {"", 0, 0.0},
        {"99999999999", 2147483647, 99999999999.0},      // the int saturates
        {"-99999999999", -2147483648, -99999999999.0},
    };
    for (const Case& c : cases) {
        Data node;
        node.setText(c.text);
        EXPECT_EQ(node.text(), c.text);
        EXPECT_EQ(node.intValue(), c.i) << c.text;
        EXPECT_DOUBLE_EQ(node.doubleValue(), c.d) << c.text;
        EXPECT_FLOAT_EQ(node.floatValue(), float(c.d)) << c.text;
    }
    Data node;
    node.setText("12");
    node.setText("word");  // a later text resets the numbers
    EXPECT_EQ(node.intValue(), 0);
    node.setInt(-7);
    EXPECT_EQ(node.text(), "-7");
    EXPECT_DOUBLE_EQ(node.doubleValue(), -7.0);
}

TEST(Data, ChildHasFindAndRemove) {
    Data root;
    EXPECT_FALSE(root.has("a"));
    EXPECT_EQ(root.find("a"), nullptr);
    EXPECT_EQ(root.findText("a"), nullptr);
    EXPECT_FALSE(root.has("a"));  // looking did not create

    Data& a = root.child("a");
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.intValue(), 0);
    EXPECT_EQ(&root.child("a"), &a);  // same child again
    ASSERT_NE(root.findText("a"), nullptr);
    EXPECT_EQ(*root.findText("a"), "");  // present with empty text

    const Data& constRoot = root;
    EXPECT_TRUE(constRoot.child("missing").empty());
    EXPECT_FALSE(root.has("missing"));  // the const child creates nothing

    root.remove("a");
    EXPECT_FALSE(root.has("a"));
    root.remove("a");  // removing a missing child is harmless
}

TEST(Data, ChildrenAreInByteOrder) {
    Data root;
    for (const char* k : {"b", "a", "B", "_", "\xC3\xA9", "A1", "A"}) root.child(k);
    std::string order;
    for (const auto& [key, node] : root.children()) order += key + ",";
    EXPECT_EQ(order, "A,A1,B,_,a,b,\xC3\xA9,");
}

TEST(Data, ElementsAndCount) {
    Data empty;
    EXPECT_EQ(empty.count(), 0);

    Data textOnly;
    textOnly.setText("x");
    EXPECT_EQ(textOnly.count(), 1);

    Data withChild;
    withChild.child("c");
    EXPECT_EQ(withChild.count(), 1);

    Data list;
    EXPECT_EQ(&list.element(0), &list);
    list.element(3).setText("third");  // creates 1, 2 and 3
    EXPECT_EQ(list.count(), 4);
    EXPECT_TRUE(list.element(1).empty());
    EXPECT_EQ(list.element(3).text(), "third");

    const Data& constList = list;
    EXPECT_TRUE(constList.element(9).empty());
    EXPECT_EQ(list.count(), 4);  // the const read created nothing
    EXPECT_EQ(&list.element(-1), &list);

    // Addresses of occurrences stay put while the list grows.
    Data* first = &list.element(1);
    list.element(100);
    EXPECT_EQ(first, &list.element(1));
}

TEST(Data, CopyIsDeep) {
    Data original;
    original.child("a").setText("1");
    original.child("a").element(1).child("b").setText("2");
    Data copy(original);
    copy.child("a").element(1).child("b").setText("changed");
    EXPECT_EQ(original.child("a").element(1).child("b").text(), "2");
    Data assigned;
    assigned.child("old");
    assigned = original;
    EXPECT_FALSE(assigned.has("old"));
    EXPECT_EQ(assigned, original);
    const Data& same = assigned;
    assigned = same;  // self-assignment keeps the tree
    EXPECT_EQ(assigned, original);
}

TEST(Data, Merge) {
    Data base;
    base.child("keep").setText("mine");
    base.child("empty");
    base.child("list").setText("0");

    Data other;
    other.child("keep").setText("theirs");
    other.child("empty").setText("5");
    other.child("new").child("deep").setText("d");
    other.child("list").element(2).setText("two");

    Data soft(base);
    soft.merge(other, false);
    EXPECT_EQ(soft.child("keep").text(), "mine");
    EXPECT_EQ(soft.child("empty").intValue(), 5);
    EXPECT_EQ(soft.child("new").child("deep").text(), "d");
    EXPECT_EQ(soft.child("list").count(), 3);
    EXPECT_EQ(soft.child("list").element(2).text(), "two");

    Data hard(base);
    hard.merge(other, true);
    EXPECT_EQ(hard.child("keep").text(), "theirs");
}

TEST(Data, CopiesAndMovesKeepTextNumbersAndTree) {
    Data root;
    ASSERT_TRUE(root.parseMarkup(R"(<r><a n="7.5">x<b>1</b><b>2</b></a><c/></r>)"));
    Data copy(root);  // numbers not read yet: the copy reads them from its text
    EXPECT_EQ(copy.child("a").child("n").intValue(), 7);
    EXPECT_DOUBLE_EQ(root.child("a").child("n").doubleValue(), 7.5);
    EXPECT_EQ(copy, root);

    // A node takes over a part of itself, by copy and by move.
    Data whole(root);
    whole = Data(whole.child("a"));
    EXPECT_EQ(whole.text(), "x");
    EXPECT_EQ(whole.child("b").count(), 2);
    whole = std::move(whole.child("b").element(1));
    EXPECT_EQ(whole.intValue(), 2);
    EXPECT_EQ(whole.count(), 1);

    Data moved(std::move(root));
    EXPECT_TRUE(root.empty());
    EXPECT_EQ(root.intValue(), 0);
    EXPECT_EQ(moved.child("a").child("b").element(1).text(), "2");
    moved.remove("a");
    EXPECT_FALSE(moved.has("a"));
    EXPECT_TRUE(moved.has("c"));
}

TEST(Data, ParsedTreesTakeEdits) {
    // A parsed node holds its children in a block made to measure and its
    // occurrences as read: both grow, shrink and stay in order afterwards.
    Data root;
    ASSERT_TRUE(root.parseMarkup(R"(<r><o b="2" a="1"/><o c="3"/><leaf>1</leaf><leaf>2</leaf></r>)"));
    Data& first = root.child("o");
    Data* kept = &first.child("b");
    for (const char* name : {"z", "m", "0", "bb"}) first.child(name).setText(name);
    EXPECT_EQ(kept, &first.child("b"));  // children never move
    std::string order;
    for (const auto& [key, node] : first.children()) order += key + ",";
    EXPECT_EQ(order, "0,a,b,bb,m,z,");
    first.remove("a");
    first.remove("z");
    EXPECT_FALSE(first.has("a"));
    EXPECT_EQ(first.child("m").text(), "m");

    Data& leaves = root.child("leaf");
    Data* second = &leaves.element(1);
    leaves.element(40).setText("forty");
    EXPECT_EQ(second, &leaves.element(1));
    EXPECT_EQ(leaves.count(), 41);
    EXPECT_EQ(leaves.element(1).intValue(), 2);
    leaves.element(1).child("under").setText("u");
    EXPECT_EQ(root.child("leaf").element(1).child("under").text(), "u");

    for (int k = 0; k < 600; ++k) root.child("o").element(1).child("k" + std::to_string(k));
    EXPECT_EQ(root.child("o").element(1).children().size(), 601u);
    EXPECT_EQ(root.child("o").element(1).child("c").intValue(), 3);

    Data copy(root);
    EXPECT_EQ(copy, root);
    root.child("o") = Data(root.child("leaf"));  // replaced by a copy of a part of itself
    EXPECT_EQ(root.child("o").count(), 41);
    EXPECT_EQ(root.child("o").element(40).text(), "forty");
    EXPECT_NE(copy, root);
}

TEST(Data, ChildrenFollowTheirNode) {
    // The list a node gives stays its own while the node changes, from no
    // children to some and back.
    Data root;
    Data& node = root.child("n");
    const Data::Children& children = node.children();
    EXPECT_TRUE(children.empty());
    node.child("b");
    node.child("a");
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children.begin()->first, "a");
    node.clear();
    EXPECT_TRUE(children.empty());
    EXPECT_EQ(children.begin(), children.end());
}
