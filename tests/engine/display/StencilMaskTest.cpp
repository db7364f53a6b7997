// Stencil masks: ids from the mask table, the clipped lists, locking,
// auto-release, life without a stencil buffer and the destructor's steps.

#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "engine/display/StencilMasks.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/material/RenderRecord.h"

namespace keld::testing {
namespace {

constexpr uint32_t kStencilOnly = 1;
constexpr uint32_t kInverted = 1;
constexpr uint32_t kDepthSorted = 0x100;

class StencilMasks : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        saved_ = graphicsCapabilities.hasStencilBuffer;
        graphicsCapabilities.hasStencilBuffer = true;
    }
    void TearDown() override {
        DisplayTest::TearDown();
        graphicsCapabilities.hasStencilBuffer = saved_;
    }
    DisplayObject* withRecord(DisplayObject* parent = nullptr) {
        DisplayObject* o = make(parent);
        o->addRenderRecord();
        return o;
    }
    static uint16_t stencilOf(DisplayObject* o) { return o->primaryRecord->material.stencilMaskId; }
    static bool visible(DisplayObject* o) { return (o->flags & kFlagVisibleThread) != 0; }

private:
    bool saved_ = false;
};

TEST_F(StencilMasks, TheLowestFreeIdIsTakenAgain) {
    DisplayObject* a = make();
    DisplayObject* b = make();
    DisplayObject* c = make();
    a->setMaskMode(true, false, false, false);
    b->setMaskMode(true, false, false, false);
    c->setMaskMode(true, false, false, false);
    EXPECT_EQ(a->maskId, 1);
    EXPECT_EQ(b->maskId, 2);
    EXPECT_EQ(c->maskId, 3);
    EXPECT_EQ(DisplayObject::getMaskById(2), b);
    b->setMaskMode(false, false, false, false);
    EXPECT_EQ(b->maskId, 0);
    EXPECT_EQ(DisplayObject::getMaskById(2), nullptr);
    DisplayObject* d = make();
    d->setMaskMode(true, false, false, false);
    EXPECT_EQ(d->maskId, 2);
    // Ids past the table's end find nothing.
    EXPECT_EQ(DisplayObject::getMaskById(60000), nullptr);
}

TEST_F(StencilMasks, TheTableGrowsWhenEveryIdIsTaken) {
    StencilMaskTable table;
    DisplayObject* o = make();
    for (uint32_t id = 1; id < StencilMaskTable::kGrowth; ++id) ASSERT_EQ(table.assign(o), id);
    EXPECT_EQ(table.size(), StencilMaskTable::kGrowth);
    EXPECT_EQ(table.assign(o), StencilMaskTable::kGrowth);
    EXPECT_EQ(table.size(), 2 * StencilMaskTable::kGrowth);
    table.clear(7);
    EXPECT_EQ(table.assign(o), 7);
}

TEST_F(StencilMasks, ClippedObjectsFollowTheirMask) {
    DisplayObject* mask = make();
    DisplayObject* a = withRecord();
    DisplayObject* b = withRecord();
    a->setMask(mask, 0, kInverted | kDepthSorted);
    b->setMask(mask, 0, 0);
    ASSERT_NE(mask->maskId, 0);
    EXPECT_EQ(stencilOf(a), mask->maskId);
    EXPECT_EQ(a->primaryRecord->material.stencilInverted, 1);
    EXPECT_EQ(a->primaryRecord->material.stencilDepthSorted, 1);
    EXPECT_EQ(a->maskInverted, 1);
    // Newest first.
    EXPECT_EQ(mask->firstClipped, b);
    EXPECT_EQ(mask->lastClipped, a);
    EXPECT_EQ(mask->clippedCount, 2);
    // Joining the same mask again does not count twice.
    b->setMask(mask, 0, 0);
    EXPECT_EQ(mask->clippedCount, 2);
    // A mask switched off lets go of everything it clips.
    mask->setMaskMode(false, false, false, false);
    EXPECT_EQ(mask->clippedCount, 0);
    EXPECT_EQ(a->maskOwner, nullptr);
    EXPECT_EQ(stencilOf(a), 0);
    EXPECT_EQ(stencilOf(b), 0);
}

TEST_F(StencilMasks, AnAutoReleasedMaskEndsWithItsLastClippedObject) {
    DisplayObject* mask = make();
    mask->setMaskAutoRelease(true);
    DisplayObject* a = withRecord();
    DisplayObject* b = withRecord();
    a->setMask(mask, 0, 0);
    b->setMask(mask, 0, 0);
    a->removeMask();
    EXPECT_NE(mask->maskId, 0);
    EXPECT_EQ(mask->firstClipped, b);
    EXPECT_EQ(mask->lastClipped, b);
    b->removeMask();
    EXPECT_EQ(mask->maskId, 0);
}

TEST_F(StencilMasks, ALockedObjectKeepsOutOfMasks) {
    DisplayObject* mask = make();
    DisplayObject* a = withRecord();
    a->setMask(mask, 0, 0);
    a->lockMask(true);
    EXPECT_TRUE(a->isMaskLocked());
    EXPECT_EQ(a->maskOwner, nullptr);
    a->setMask(mask, 0, 0);
    EXPECT_EQ(a->maskOwner, nullptr);
    EXPECT_EQ(mask->clippedCount, 0);
    a->lockMask(false);
    a->setMask(mask, 0, 0);
    EXPECT_EQ(a->maskOwner, mask);
}

TEST_F(StencilMasks, ASubtreeJoinsUpToTheStopNode) {
    DisplayObject* mask = make();
    DisplayObject* root = withRecord();
    DisplayObject* first = withRecord(root);
    DisplayObject* inner = withRecord(first);
    DisplayObject* second = withRecord(root);
    root->setMaskRecursive(mask, 0, 0, inner);
    EXPECT_EQ(inner->maskOwner, mask);
    EXPECT_EQ(second->maskOwner, nullptr);
    root->setMaskRecursive(mask, 0, 0, nullptr);
    EXPECT_EQ(mask->clippedCount, 4);
    root->removeMaskRecursive();
    EXPECT_EQ(mask->clippedCount, 0);
}

TEST_F(StencilMasks, WithoutAStencilBufferAStencilOnlyMaskIsHiddenAndClipsNothing) {
    graphicsCapabilities.hasStencilBuffer = false;
    DisplayObject* mask = withRecord();
    DisplayObject* a = withRecord();
    ASSERT_TRUE(visible(mask));
    a->setMask(mask, kStencilOnly, 0);
    EXPECT_FALSE(visible(mask));
    EXPECT_EQ(mask->maskId, 0);
    EXPECT_EQ(a->maskOwner, nullptr);
    EXPECT_EQ(stencilOf(a), 0);
    EXPECT_TRUE(visible(a));
    // A mask that also draws itself stays.
    DisplayObject* drawn = withRecord();
    a->setMask(drawn, 0, 0);
    EXPECT_TRUE(visible(drawn));
    EXPECT_EQ(drawn->maskId, 0);
    drawn->setMaskMode(true, false, false, false);
    EXPECT_TRUE(visible(drawn));
    // Made a stencil-only mask directly: hidden, no id.
    DisplayObject* direct = withRecord();
    direct->setMaskMode(true, true, false, false);
    EXPECT_FALSE(visible(direct));
    EXPECT_EQ(direct->maskId, 0);
}

TEST_F(StencilMasks, DeletingAMaskOrAClippedObjectLeavesNothingBehind) {
    DisplayObject* mask = make();
    DisplayObject* a = withRecord();
    DisplayObject* b = withRecord();
    a->setMask(mask, 0, 0);
    b->setMask(mask, 0, 0);
    const uint16_t id = mask->maskId;
    delete b;
    EXPECT_EQ(mask->clippedCount, 1);
    EXPECT_EQ(mask->firstClipped, a);
    EXPECT_EQ(a->nextClipped, nullptr);
    // Even with the stencil buffer gone, the table forgets the mask.
    graphicsCapabilities.hasStencilBuffer = false;
    delete mask;
    EXPECT_EQ(DisplayObject::getMaskById(id), nullptr);
    EXPECT_EQ(a->maskOwner, nullptr);
    EXPECT_EQ(stencilOf(a), 0);
}

}  // namespace
}  // namespace keld::testing
