// Alignment and fitting: pivot codes, the whole alignment code table against
// a sibling and against the parent, adoption by a negative code, following a
// moving target, realigning children in dependency order, centring, and
// fitting by scale and by size.
#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "engine/core/animation/AnimatorObject.h"

namespace keld {
namespace {

class AlignmentTest : public testing::DisplayTest {
protected:
    void TearDown() override {
        testing::DisplayTest::TearDown();
        // Drops what the deleted objects left on the animator.
        globalAnimator().advanceBy(0.0f);
    }
    DisplayObject* box(DisplayObject* parent, float w, float h) {
        DisplayObject* o = make(parent);
        o->width = w;
        o->height = h;
        return o;
    }
};

TEST_F(AlignmentTest, PivotCodes) {
    const struct {
        const char* name;
        int horizontal, vertical, depth;
        float px, py, pz;
        bool pivotFlag;
    } rows[] = {
        {"centre", 6, 6, 6, 20.0f, 5.0f, 2.0f, true},
        {"right top far", 3, 0, 5, 40.0f, 10.0f, 4.0f, true},
        {"left bottom near", 2, 1, 4, 0.0f, 0.0f, 0.0f, false},
        {"only x", 3, -1, -1, 40.0f, 7.0f, 9.0f, true},
        {"only z", 99, 7, 6, 1.0f, 7.0f, 2.0f, true},
    };
    for (const auto& row : rows) {
        DisplayObject* o = box(nullptr, 40.0f, 10.0f);
        o->depthSize = 4.0f;
        o->setPivot(1.0f, 7.0f, 9.0f);
        o->flags &= ~uint32_t(kFlagLocalTransform);
        o->setPivotAlign(row.horizontal, row.vertical, row.depth);
        EXPECT_EQ(o->pivotX, row.px) << row.name;
        EXPECT_EQ(o->pivotY, row.py) << row.name;
        EXPECT_EQ(o->pivotZ, row.pz) << row.name;
        EXPECT_EQ((o->flags & kFlagPivot) != 0, row.pivotFlag) << row.name;
        EXPECT_NE(o->flags & kFlagLocalTransform, 0u) << row.name;
    }
    DisplayObject* o = box(nullptr, 40.0f, 10.0f);
    o->flags &= ~uint32_t(kFlagLocalTransform);
    o->setPivotAlign(-1, -1, -1);
    EXPECT_EQ(o->flags & kFlagLocalTransform, 0u);
}

TEST_F(AlignmentTest, EdgesAndCentre) {
    DisplayObject* o = box(nullptr, 50.0f, 40.0f);
    o->setPosition(100.0f, 200.0f, 0.0f);
    o->setScale(2.0f, 0.5f, 1.0f);
    o->setPivot(10.0f, 20.0f, 0.0f);
    EXPECT_EQ(o->getLeft(), 80.0f);
    EXPECT_EQ(o->getRight(), 180.0f);
    EXPECT_EQ(o->getTop(), 190.0f);
    EXPECT_EQ(o->getCenterX(), 130.0f);
    EXPECT_EQ(o->getCenterY(), 200.0f);
}

// Every code against a scaled, pivoted sibling whose box spans x 80-180 and
// y 180-220 (y grows upwards: 220 is the top), for a 15 x 12 object (10 x 6
// at scale 1.5 x 2, pivot 2, 1). The rows give the object's box corner
// (left, bottom) without the offsets (1, 2).
TEST_F(AlignmentTest, CodeTable) {
    constexpr float kUnchanged = -1000.0f;
    const struct {
        int code;
        const char* name;
        float left, bottom;
    } rows[] = {
        {0, "inside top left", 80.0f, 208.0f},
        {1, "inside top centre", 122.5f, 208.0f},
        {2, "inside top right", 165.0f, 208.0f},
        {3, "inside middle left", 80.0f, 194.0f},
        {4, "centred", 122.5f, 194.0f},
        {5, "inside middle right", 165.0f, 194.0f},
        {6, "inside bottom left", 80.0f, 180.0f},
        {7, "inside bottom centre", 122.5f, 180.0f},
        {8, "inside bottom right", 165.0f, 180.0f},
        {9, "none", kUnchanged, kUnchanged},
        {10, "none", kUnchanged, kUnchanged},
        {11, "outside top left corner", 65.0f, 220.0f},
        {12, "above the centre", 122.5f, 220.0f},
        {13, "outside top right corner", 180.0f, 220.0f},
        {14, "left of the middle", 65.0f, 194.0f},
        {15, "right of the middle", 180.0f, 194.0f},
        {16, "outside bottom left corner", 65.0f, 168.0f},
        {17, "below the centre", 122.5f, 168.0f},
        {18, "outside bottom right corner", 180.0f, 168.0f},
        {19, "above, left edges in line", 80.0f, 220.0f},
        {20, "above, right edges in line", 165.0f, 220.0f},
        {21, "below, left edges in line", 80.0f, 168.0f},
        {22, "below, right edges in line", 165.0f, 168.0f},
        {23, "left, tops in line", 65.0f, 208.0f},
        {24, "left, bottoms in line", 65.0f, 180.0f},
        {25, "right, tops in line", 180.0f, 208.0f},
        {26, "right, bottoms in line", 180.0f, 180.0f},
        {27, "past the table", kUnchanged, kUnchanged},
    };
    DisplayObject* parent = make();
    DisplayObject* target = box(parent, 50.0f, 40.0f);
    target->setPosition(100.0f, 200.0f, 5.0f);
    target->setScale(2.0f, 1.0f, 1.0f);
    target->setPivot(10.0f, 20.0f, 0.0f);
    for (const auto& row : rows) {
        DisplayObject* o = box(parent, 10.0f, 6.0f);
        o->setScale(1.5f, 2.0f, 1.0f);
        o->setPivot(2.0f, 1.0f, 0.0f);
        o->setPosition(-7.0f, -9.0f, 3.0f);
        o->alignTo(target, row.code, false, 1.0f, 2.0f);
        if (row.left == kUnchanged) {
            EXPECT_EQ(o->x, -7.0f) << row.code << " " << row.name;
            EXPECT_EQ(o->y, -9.0f) << row.code << " " << row.name;
            EXPECT_EQ(o->z, 3.0f) << row.code << " " << row.name;
        } else {
            EXPECT_FLOAT_EQ(o->getLeft(), row.left + 1.0f) << row.code << " " << row.name;
            EXPECT_FLOAT_EQ(o->getTop(), row.bottom + 2.0f) << row.code << " " << row.name;
            EXPECT_EQ(o->z, 5.0f) << row.code << " " << row.name;
        }
        EXPECT_EQ(o->parent, parent) << row.code;
        EXPECT_EQ(o->alignTarget.get(), target) << row.code;
        EXPECT_EQ(o->alignCode, row.code);
    }
}

// Against the parent the box is the parent's own space: 0 to its width and
// height whatever its scale and position.
TEST_F(AlignmentTest, ParentBoxIsItsOwnSpace) {
    const struct {
        int code;
        float left, bottom;
    } rows[] = {{4, 45.0f, 17.0f}, {8, 90.0f, 0.0f}, {0, 0.0f, 34.0f}, {13, 100.0f, 40.0f}};
    DisplayObject* parent = box(nullptr, 100.0f, 40.0f);
    parent->setPosition(300.0f, 300.0f, 7.0f);
    parent->setScale(2.0f, 3.0f, 1.0f);
    for (const auto& row : rows) {
        DisplayObject* o = box(parent, 10.0f, 6.0f);
        o->alignTo(parent, row.code);
        EXPECT_EQ(o->x, row.left) << row.code;
        EXPECT_EQ(o->y, row.bottom) << row.code;
        EXPECT_EQ(o->z, 0.0f) << row.code;
    }
}

TEST_F(AlignmentTest, NegativeCodeAdoptsUnlessSelf) {
    const struct {
        const char* objectName;
        const char* targetName;
        bool adopted;
    } rows[] = {{"a", "b", true}, {"", "", true}, {"self", "b", false}, {"a", "self", false}};
    DisplayObject* root = make();
    for (const auto& row : rows) {
        DisplayObject* target = box(root, 50.0f, 50.0f);
        target->setPosition(30.0f, 40.0f, 0.0f);
        target->setName(row.targetName);
        DisplayObject* o = box(root, 10.0f, 10.0f);
        o->setName(row.objectName);
        o->setPivot(2.0f, 4.0f, 0.0f);
        o->setScale(2.0f, 0.5f, 1.0f);
        o->setPosition(5.0f, 6.0f, 7.0f);
        o->alignTo(target, -1, false, 10.0f, 20.0f);
        EXPECT_EQ(o->parent, row.adopted ? target : root) << row.objectName << "/" << row.targetName;
        if (row.adopted) {
            EXPECT_EQ(o->x, 14.0f);
            EXPECT_EQ(o->y, 22.0f);
            EXPECT_EQ(o->z, 0.0f);
        } else {
            EXPECT_EQ(o->x, 5.0f);
            EXPECT_EQ(o->y, 6.0f);
            EXPECT_EQ(o->z, 7.0f);
        }
        EXPECT_EQ(o->alignTarget.get(), target);
    }
}

TEST_F(AlignmentTest, FollowsARunningMoveOfTheTarget) {
    DisplayObject* root = make();
    DisplayObject* target = box(root, 20.0f, 20.0f);
    DisplayObject* o = box(root, 10.0f, 10.0f);
    animateProperty(target, &target->x, 100.0f, 1.0f, 0, 0.0f, AnimatedProperty::Position);
    globalAnimator().advanceBy(0.25f);
    ASSERT_EQ(target->x, 25.0f);
    o->alignTo(target, 15, true);
    EXPECT_EQ(o->x, 45.0f);
    EXPECT_EQ(o->y, 5.0f);
    EXPECT_FALSE(globalAnimator().isAnimating(o, &o->y));
    globalAnimator().advanceBy(0.35f);
    EXPECT_FLOAT_EQ(o->x - target->x, 20.0f);
    globalAnimator().advanceBy(0.35f);
    EXPECT_TRUE(globalAnimator().isAnimating(o, &o->x));
    globalAnimator().advanceBy(0.1f);
    // Both arrive together, the object still beside the target.
    EXPECT_EQ(target->x, 100.0f);
    EXPECT_FLOAT_EQ(o->x, 120.0f);
    EXPECT_FALSE(globalAnimator().isAnimating(o, &o->x));
}

TEST_F(AlignmentTest, NoFollowWithoutAnimateOrMove) {
    DisplayObject* root = make();
    DisplayObject* target = box(root, 20.0f, 20.0f);
    DisplayObject* o = box(root, 10.0f, 10.0f);
    o->alignTo(target, 15, true);
    EXPECT_FALSE(globalAnimator().hasRunningAnimation(o));
    animateProperty(target, &target->x, 100.0f, 1.0f, 0, 0.0f, AnimatedProperty::Position);
    o->alignTo(target, 15, false);
    EXPECT_FALSE(globalAnimator().hasRunningAnimation(o));
}

// Children listed before the siblings they are aligned to, all unnamed: each
// waits for its own target only.
TEST_F(AlignmentTest, RealignsChildrenAfterTheSiblingsTheyFollow) {
    DisplayObject* parent = box(nullptr, 100.0f, 100.0f);
    DisplayObject* a = box(parent, 10.0f, 10.0f);
    DisplayObject* b = box(parent, 20.0f, 20.0f);
    DisplayObject* c = box(parent, 30.0f, 30.0f);
    c->alignTo(parent, 4);
    b->alignTo(c, 15);
    a->alignTo(b, 12, false, 1.0f, 0.0f);
    parent->width = 200.0f;
    parent->height = 60.0f;
    parent->realignChildren();
    EXPECT_EQ(c->x, 85.0f);
    EXPECT_EQ(c->y, 15.0f);
    EXPECT_EQ(b->x, 115.0f);
    EXPECT_EQ(b->y, 20.0f);
    EXPECT_EQ(a->x, 121.0f);
    EXPECT_EQ(a->y, 40.0f);
}

TEST_F(AlignmentTest, RealignSkipsCyclesAndDeadTargets) {
    DisplayObject* parent = box(nullptr, 100.0f, 100.0f);
    DisplayObject* d = box(parent, 10.0f, 10.0f);
    DisplayObject* e = box(parent, 10.0f, 10.0f);
    DisplayObject* f = box(parent, 10.0f, 10.0f);
    DisplayObject* gone = box(nullptr, 10.0f, 10.0f);
    d->alignTo(e, 4);
    e->alignTo(d, 4);
    f->alignTo(gone, 4);
    delete gone;
    d->setPosition(1.0f, 2.0f, 3.0f);
    e->setPosition(4.0f, 5.0f, 6.0f);
    f->setPosition(7.0f, 8.0f, 9.0f);
    parent->realignChildren();
    EXPECT_EQ(d->x, 1.0f);
    EXPECT_EQ(e->x, 4.0f);
    EXPECT_EQ(f->x, 7.0f);
    EXPECT_EQ(f->alignTarget.get(), nullptr);
}

TEST_F(AlignmentTest, CentreIn) {
    DisplayObject* container = box(nullptr, 100.0f, 60.0f);
    container->depthSize = 10.0f;
    container->setPosition(200.0f, 300.0f, 40.0f);
    container->setScale(2.0f, 2.0f, 1.0f);
    container->setPivot(50.0f, 0.0f, 0.0f);
    DisplayObject* o = box(nullptr, 20.0f, 10.0f);
    o->setScale(0.5f, 1.0f, 1.0f);
    o->setPivot(10.0f, 5.0f, 0.0f);
    o->centerIn(container, true, 1.0f, 2.0f, 3.0f);
    // The container's box spans x 100-300 and y 300-420 in its parent.
    EXPECT_EQ(o->getCenterX(), 201.0f);
    EXPECT_EQ(o->getCenterY(), 362.0f);
    EXPECT_EQ(o->z, 48.0f);
    o->centerIn(container, false);
    EXPECT_EQ(o->getCenterX(), 50.0f);
    EXPECT_EQ(o->getCenterY(), 30.0f);
    EXPECT_EQ(o->z, 5.0f);
}

TEST_F(AlignmentTest, FitByScaleAndBySize) {
    const struct {
        const char* name;
        bool always;
        float w, h, scale, maxW, maxH;
        float fitScale;    // scaleToFit's result
        float fitWidth;    // resizeToFit's width
        float fitHeight;   // and height
    } rows[] = {
        {"fits at scale 1", false, 50.0f, 20.0f, 1.0f, 100.0f, 0.0f, 1.0f, 50.0f, 20.0f},
        {"too wide at scale 3", false, 50.0f, 20.0f, 3.0f, 100.0f, 0.0f, 2.0f, 50.0f, 20.0f},
        {"always, wide box", true, 50.0f, 20.0f, 1.0f, 100.0f, 100.0f, 2.0f, 100.0f, 40.0f},
        {"always, tall object", true, 20.0f, 50.0f, 1.0f, 100.0f, 40.0f, 0.8f, 16.0f, 40.0f},
        {"too high", false, 20.0f, 50.0f, 1.0f, 100.0f, 40.0f, 0.8f, 16.0f, 40.0f},
        {"no width", true, 0.0f, 20.0f, 1.0f, 100.0f, 100.0f, 1.0f, 0.0f, 20.0f},
        {"no height", true, 50.0f, 0.0f, 3.0f, 100.0f, 100.0f, 3.0f, 50.0f, 0.0f},
    };
    for (const auto& row : rows) {
        DisplayObject* scaled = box(nullptr, row.w, row.h);
        scaled->setScale(row.scale, row.scale, row.scale);
        scaled->scaleToFit(row.always, row.maxW, row.maxH);
        EXPECT_FLOAT_EQ(scaled->scaleX, row.fitScale) << row.name;
        EXPECT_FLOAT_EQ(scaled->scaleY, row.fitScale) << row.name;
        EXPECT_FLOAT_EQ(scaled->scaleZ, row.fitScale) << row.name;

        DisplayObject* resized = box(nullptr, row.w, row.h);
        DisplayObject::flushInvalidations();
        resized->resizeToFit(row.always, row.maxW, row.maxH);
        EXPECT_FLOAT_EQ(resized->width, row.fitWidth) << row.name;
        EXPECT_FLOAT_EQ(resized->height, row.fitHeight) << row.name;
        const bool changed = row.fitWidth != row.w || row.fitHeight != row.h;
        EXPECT_EQ(DisplayObject::dimensionsInvalidatedList.contains(resized), changed) << row.name;
        EXPECT_EQ(resized->scaleX, 1.0f) << row.name;
    }
}

}  // namespace
}  // namespace keld
