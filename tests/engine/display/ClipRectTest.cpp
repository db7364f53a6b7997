// Scissor clipping: stage rectangles in pixels, the effective rectangle down
// the tree, what reaches the records, and rectangles that meet no pixel.

#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "engine/app/Device.h"
#include "engine/display/DisplayWalker.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/graphics/material/RenderRecord.h"

namespace keld::testing {
namespace {

constexpr uint16_t kNothing = 0xFFFF;

// One stage unit is two pixels.
class ClipRects : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        resetScreenMetrics();
        setStageSize(240, 160);
        setRenderViewport({0, 0, 480, 320});
    }
    void TearDown() override {
        DisplayTest::TearDown();
        resetScreenMetrics();
        resetDeviceValues();
    }
    DisplayObject* withRecord(DisplayObject* parent = nullptr) {
        DisplayObject* o = make(parent);
        o->addRenderRecord();
        return o;
    }
    static bool visible(DisplayObject* o) { return (o->flags & kFlagVisibleThread) != 0; }
};

struct Rect {
    int x, y, width, height;
};

void expectRect(const ClipRect& r, Rect e, const char* name) {
    EXPECT_EQ(r.x, e.x) << name;
    EXPECT_EQ(r.y, e.y) << name;
    EXPECT_EQ(r.width, e.width) << name;
    EXPECT_EQ(r.height, e.height) << name;
}

TEST_F(ClipRects, TheEffectiveRectangleDownTheTree) {
    struct Row {
        const char* name;
        float parent[4];  // width 0: the parent does not clip
        float child[4];   // width 0: the child has no rectangle
        Rect effective;
        bool shown;
    } rows[] = {
        {"inside the parent's", {10, 10, 100, 50}, {20, 20, 10, 10}, {40, 40, 20, 20}, true},
        {"overlapping", {10, 10, 100, 50}, {100, 50, 50, 50}, {200, 100, 20, 20}, true},
        {"outside the parent's", {10, 10, 100, 50}, {150, 10, 10, 10}, {0, 0, kNothing, kNothing}, false},
        {"without its own", {10, 10, 100, 50}, {0, 0, 0, 0}, {20, 20, 200, 100}, true},
        {"parent without one", {0, 0, 0, 0}, {5, 5, 10, 10}, {10, 10, 20, 20}, true},
        {"zero area", {0, 0, 0, 0}, {5, 5, 0, 10}, {0, 0, kNothing, 0}, false},
        // A rectangle that meets no pixel never becomes "no clipping".
        {"zero area under a parent", {10, 10, 100, 50}, {20, 20, 0, 10}, {0, 0, kNothing, 0}, false},
        {"off screen under a parent", {10, 10, 100, 50}, {500, 20, 10, 10}, {0, 0, kNothing, 0}, false},
    };
    for (const Row& row : rows) {
        DisplayObject* parent = withRecord();
        DisplayObject* child = withRecord(parent);
        if (row.parent[2] != 0) parent->setClipRect(row.parent[0], row.parent[1], row.parent[2], row.parent[3]);
        if (row.child[0] != 0 || row.child[2] != 0) {
            child->setClipRect(row.child[0], row.child[1], row.child[2], row.child[3]);
        }
        const ClipRect& r = child->effectiveClipRect;
        EXPECT_EQ(r.width, row.effective.width) << row.name;
        if (row.effective.width != kNothing) expectRect(r, row.effective, row.name);
        EXPECT_EQ(visible(child), row.shown) << row.name;
    }
}

TEST_F(ClipRects, AParentThatShowsNothingHidesItsSubtree) {
    DisplayObject* parent = withRecord();
    DisplayObject* child = withRecord(parent);
    DisplayObject* grandchild = withRecord(child);
    child->setClipRect(20, 20, 10, 10);
    parent->setClipRect(500, 500, 10, 10);
    EXPECT_EQ(parent->effectiveClipRect.width, kNothing);
    EXPECT_EQ(child->effectiveClipRect.width, kNothing);
    EXPECT_EQ(grandchild->effectiveClipRect.width, kNothing);
    EXPECT_FALSE(visible(grandchild));
    // Back on screen: the subtree comes back.
    parent->setClipRect(0, 0, 100, 100);
    expectRect(grandchild->effectiveClipRect, {40, 40, 20, 20}, "back");
    EXPECT_TRUE(visible(grandchild));
}

TEST_F(ClipRects, RecordsGetTheRectangleAndTheScissorBit) {
    DisplayObject* o = withRecord();
    o->setClipRect(10, 10, 100, 50);
    const MaterialState& m = o->primaryRecord->material;
    EXPECT_TRUE(o->flags & kFlagClip);
    EXPECT_TRUE(m.renderState & kStateScissor);
    EXPECT_EQ(m.scissorX, 20);
    EXPECT_EQ(m.scissorWidth, 200);
    o->setClipEnabled(false);
    EXPECT_EQ(o->clipRect.width, 0);
    EXPECT_FALSE(o->flags & kFlagClip);
    EXPECT_FALSE(m.renderState & kStateScissor);
    // On again: the stored stage rectangle is converted again.
    o->setClipEnabled(true);
    expectRect(o->effectiveClipRect, {20, 20, 200, 100}, "enabled");
    EXPECT_TRUE(m.renderState & kStateScissor);
}

TEST_F(ClipRects, AScreenCommitConvertsStoredRectanglesAgain) {
    DisplayObject* clipped = withRecord();
    DisplayObject* plain = withRecord();
    clipped->setClipRect(10, 10, 100, 50);
    setRenderViewport({0, 0, 240, 160});
    displayListWalker().reapplyViewports();
    expectRect(clipped->effectiveClipRect, {10, 10, 100, 50}, "clipped");
    EXPECT_EQ(plain->clipRect.width, 0);
    EXPECT_TRUE(visible(plain));
}

}  // namespace
}  // namespace keld::testing
