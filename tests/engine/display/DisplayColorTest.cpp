// Colour of display objects: packing, alpha, multiplication and subtrees.

#include <gtest/gtest.h>

#include <cmath>

#include "DisplayTestSupport.h"

namespace keld::testing {
namespace {

using DisplayColorTest = DisplayTest;

TEST_F(DisplayColorTest, PackedAsRedGreenBlue) {
    DisplayObject* o = make();
    EXPECT_EQ(o->getColor(), 0xFFFFFF);
    o->setColor(0x12, 0x34, 0x56);
    EXPECT_EQ(o->getColor(), 0x123456);
    EXPECT_EQ(o->color[0], 0x56);
    EXPECT_EQ(o->color[2], 0x12);
    o->setColorHex(0x7F654321);
    EXPECT_EQ(o->getColor(), 0x654321);
    EXPECT_FLOAT_EQ(o->alpha, 1.0f);
}

TEST_F(DisplayColorTest, AlphaOnlyWhenGiven) {
    DisplayObject* o = make();
    DisplayObject::flushInvalidations();
    o->setColorHex(0x102030, -1.0f);
    EXPECT_FALSE(Object3D::cumulativeInvalidatedList.contains(o));
    o->setColorHex(0x102030, 0.25f);
    EXPECT_FLOAT_EQ(o->alpha, 0.25f);
    EXPECT_TRUE(Object3D::cumulativeInvalidatedList.contains(o));
    o->setColor(1, 2, 3, 0.0f);
    EXPECT_FLOAT_EQ(o->alpha, 0.0f);
}

TEST_F(DisplayColorTest, FlatColourIsTheObjectsColour) {
    DisplayObject* parent = make();
    DisplayObject* child = make();
    parent->addChild(child);
    parent->setFlatColor(0x102030, true);
    EXPECT_EQ(parent->getColor(), 0x102030);
    EXPECT_EQ(child->getColor(), 0x102030);
    EXPECT_EQ(child->flatColorOn, 1);
    child->clearFlatColor(0x405060, false);
    EXPECT_EQ(child->getColor(), 0x405060);
    EXPECT_EQ(parent->getColor(), 0x102030);
}

TEST_F(DisplayColorTest, MultiplyTruncatesAndHoldsEachByteInRange) {
    struct Row {
        const char* name;
        int32_t color;
        float factor;
        int32_t expected;
    };
    const Row rows[] = {
        {"halved red of 201", 0xC90000, 0.5f, 0x640000},
        {"doubled 200", 0x00C800, 2.0f, 0x00FF00},
        {"each byte apart", 0x0A1420, 1.5f, 0x0F1E30},
        {"negative factor", 0x808080, -1.0f, 0x000000},
        {"not a number", 0x808080, std::nanf(""), 0x000000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DisplayObject* o = make();
        o->setColorHex(row.color);
        o->multiplyColor(row.factor);
        EXPECT_EQ(o->getColor(), row.expected);
    }
}

TEST_F(DisplayColorTest, RecursiveReachesTheSubtreeOnly) {
    DisplayObject* root = make();
    DisplayObject* a = make(root);
    DisplayObject* b = make(a);
    DisplayObject* c = make(root);
    DisplayObject* outside = make();
    DisplayObject* sibling = make(outside);
    outside->addChild(root);
    outside->addChild(make());
    DisplayObject* after = outside->getLastChild();
    root->alpha = 0.5f;
    a->setColorRecursive(0x010203);
    EXPECT_EQ(a->getColor(), 0x010203);
    EXPECT_EQ(b->getColor(), 0x010203);
    EXPECT_EQ(root->getColor(), 0xFFFFFF);
    EXPECT_EQ(c->getColor(), 0xFFFFFF);
    root->setColorRecursive(0x445566);
    for (DisplayObject* o : {root, a, b, c}) EXPECT_EQ(o->getColor(), 0x445566);
    for (DisplayObject* o : {outside, sibling, after}) EXPECT_EQ(o->getColor(), 0xFFFFFF);
    EXPECT_FLOAT_EQ(root->alpha, 0.5f);
}

}  // namespace
}  // namespace keld::testing
