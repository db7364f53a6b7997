// Visibility: the counter, hidden reasons and input-mode states, cumulative
// alpha and scale through the flush, billboards, cull modes in the render
// walk, animation marks and the frame's pre-draw flush.
#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "TreeModel.h"
#include "engine/app/Device.h"
#include "engine/app/KeldApplication.h"
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/display/Layer.h"
#include "engine/graphics/context/GraphicsContext.h"

namespace keld {
namespace {

using testing::checkThreads;

// Counts its cumulative updates and draws.
struct CountingObject : DisplayObject {
    int cumulativeUpdates = 0;
    int draws = 0;
    bool culled = false;
    CountingObject() { flags |= kFlagDrawable; }
    void updateCumulative() override {
        ++cumulativeUpdates;
        DisplayObject::updateCumulative();
    }
    bool isCulled() override { return culled; }
    void render() override {
        ++draws;
        DisplayObject::render();
    }
};

// The layers' render walk: along the visible thread, skipping the subtree of
// an object whose visit says so.
void renderWalk(DisplayObject* root) {
    DisplayObject* const stop = root->visibleLast->visibleNext;
    for (DisplayObject* n = root; n && n != stop;) {
        n = n->renderVisit() ? n->visibleNext : n->visibleLast->visibleNext;
    }
}

bool inVisibleRange(DisplayObject* root, DisplayObject* o) {
    for (DisplayObject* n = root; n; n = n->visibleNext) {
        if (n == o) return true;
        if (n == root->visibleLast) break;
    }
    return false;
}

class VisibilityTest : public testing::DisplayTest {
protected:
    void TearDown() override {
        resetDeviceValues();
        testing::DisplayTest::TearDown();
    }
    CountingObject* counting(DisplayObject* parent) {
        auto* o = own(new CountingObject());
        parent->addChild(o);
        return o;
    }
};

TEST_F(VisibilityTest, AlphaBecomesAByteThatHidesBelowFour) {
    struct Row {
        float alpha;
        int byte;
    } rows[] = {{0.015f, 0}, {0.016f, 4}, {0.988f, 251}, {0.99f, 255}, {-1.0f, 0}, {2.0f, 255}};
    for (const Row& row : rows) {
        DisplayObject* root = make();
        DisplayObject* o = make(root);
        o->alpha = row.alpha;
        o->invalidateAnimated(AnimatedProperty::Alpha);
        DisplayObject::flushInvalidations();
        EXPECT_EQ(o->alphaByte, row.byte) << row.alpha;
        EXPECT_EQ(inVisibleRange(root, o), row.byte != 0) << row.alpha;
        EXPECT_EQ(checkThreads(root), "");
    }
}

TEST_F(VisibilityTest, ATinyScaleHidesTheSubtree) {
    DisplayObject* root = make();
    DisplayObject* o = make(root);
    DisplayObject* child = make(o);
    o->setScale(2.0f, 0.00005f, 1.0f);
    DisplayObject::flushInvalidations();
    EXPECT_EQ(o->cumulativeScale, 0.0f);
    EXPECT_EQ(child->cumulativeScale, 0.0f);
    EXPECT_FALSE(inVisibleRange(root, o));
    EXPECT_FALSE(inVisibleRange(root, child));
    EXPECT_EQ(root->visibleLast, root);
    o->setScale(2.0f, 0.5f, 1.0f);
    DisplayObject::flushInvalidations();
    EXPECT_EQ(o->cumulativeScale, 2.0f);
    EXPECT_EQ(child->cumulativeScale, 2.0f);
    EXPECT_TRUE(inVisibleRange(root, child));
    EXPECT_EQ(checkThreads(root), "");
}

TEST_F(VisibilityTest, CounterShowsAtOneOrMore) {
    DisplayObject* root = make();
    DisplayObject* o = make(root);
    o->show();
    o->show();
    o->hide();
    EXPECT_TRUE(inVisibleRange(root, o));
    EXPECT_EQ(o->visibilityCounter, 2);
    o->setVisible(1);
    EXPECT_EQ(o->visibilityCounter, 1);
    o->hide();
    EXPECT_FALSE(inVisibleRange(root, o));
    o->addHiddenReason(8);
    o->show();
    EXPECT_FALSE(inVisibleRange(root, o));
    o->removeHiddenReason(8);
    EXPECT_TRUE(inVisibleRange(root, o));
}

TEST_F(VisibilityTest, HiddenStatesFollowEveryInputModeChange) {
    DisplayObject* root = make();
    DisplayObject* o = make(root);
    Device::switchToTouchInput();
    o->setHiddenStates(1);  // pointer, and game pad with it
    EXPECT_EQ(o->hiddenStates, 5u);
    EXPECT_TRUE(inVisibleRange(root, o));
    struct Step {
        void (*change)();
        bool shown;
    } steps[] = {{&Device::switchToPointerInput, false},
                 {&Device::switchToTouchInput, true},
                 {&Device::switchToGamePadInput, false},
                 {&Device::switchToTouchInput, true},  // back from the game pad
                 {&Device::switchToGamePadInput, false},
                 {&Device::switchToPointerInput, false}};
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(inVisibleRange(root, o), step.shown) << Device::inputMode();
        EXPECT_EQ(o->isHiddenInCurrentState(), !step.shown);
    }
    Device::switchToTouchInput();
    o->setHiddenStates(2);
    EXPECT_FALSE(inVisibleRange(root, o));
    o->setHiddenStates(0);  // bit 1 stays
    EXPECT_EQ(o->hiddenStates, 2u);
    EXPECT_FALSE(inVisibleRange(root, o));
}

TEST_F(VisibilityTest, ChildQueuedWithItsParentIsUpdatedTwiceToTheSameValues) {
    DisplayObject* root = make();
    CountingObject* parent = counting(root);
    CountingObject* child = counting(parent);
    DisplayObject::flushInvalidations();
    parent->cumulativeUpdates = child->cumulativeUpdates = 0;
    child->setScale(3, 3, 3);
    parent->setScale(2, 2, 2);
    child->alpha = 0.5f;
    DisplayObject::flushInvalidations();
    EXPECT_EQ(child->cumulativeUpdates, 2);
    EXPECT_EQ(parent->cumulativeUpdates, 1);
    EXPECT_EQ(child->cumulativeScale, 6.0f);
    EXPECT_EQ(child->cumulativeAlpha, 0.5f);
    EXPECT_EQ(Object3D::cumulativeInvalidatedList.count(), 0);
    // A root is updated as a root, then its subtree.
    root->alpha = 0.5f;
    root->setScale(2, 2, 2);
    DisplayObject::flushInvalidations();
    EXPECT_EQ(root->cumulativeScale, 2.0f);
    EXPECT_EQ(child->cumulativeScale, 12.0f);
    EXPECT_EQ(child->cumulativeAlpha, 0.25f);
}

TEST_F(VisibilityTest, HidingAParentTakesItsRangeAndShowingRestoresIt) {
    DisplayObject* root = make();
    DisplayObject* before = make(root);
    DisplayObject* parent = make(root);
    DisplayObject* a = make(parent);
    DisplayObject* b = make(a);
    DisplayObject* after = make(root);
    std::vector<DisplayObject*> full;
    for (DisplayObject* n = root; n; n = n->visibleNext) full.push_back(n);
    parent->hide();
    EXPECT_EQ(before->visibleNext, after);
    EXPECT_EQ(after->visiblePrevious, before);
    // The range keeps its inner links while out of the thread.
    EXPECT_EQ(parent->visibleNext, a);
    EXPECT_EQ(a->visibleNext, b);
    EXPECT_EQ(parent->visibleLast, b);
    b->visibleNext = nullptr;  // as unlinked
    parent->show();
    std::vector<DisplayObject*> again;
    for (DisplayObject* n = root; n; n = n->visibleNext) again.push_back(n);
    EXPECT_EQ(again, full);
    EXPECT_EQ(checkThreads(root), "");
}

TEST_F(VisibilityTest, CullModesInTheRenderWalk) {
    setRenderFrameNumber(7);
    struct Row {
        const char* name;
        uint8_t subtreeByte;
        bool subtree;
        bool inThread, objectDrawn, childDrawn;
    } rows[] = {
        {"mode 2 with its subtree", 1, true, false, false, false},
        {"mode 2 of a model", 2, true, true, false, false},
        {"mode 2 alone", 0, false, true, false, true},
    };
    for (const Row& row : rows) {
        DisplayObject* root = make();
        CountingObject* o = counting(root);
        o->cullSubtree = row.subtreeByte;
        CountingObject* child = counting(o);
        o->setCullMode(2, row.subtree);
        renderWalk(root);
        EXPECT_EQ(inVisibleRange(root, o), row.inThread) << row.name;
        EXPECT_EQ(o->draws != 0, row.objectDrawn) << row.name;
        EXPECT_EQ(child->draws != 0, row.childDrawn) << row.name;
        EXPECT_EQ(checkThreads(root), "") << row.name;
        // Back to mode 0: both drawn again.
        o->setCullMode(0, row.subtree);
        o->draws = child->draws = 0;
        renderWalk(root);
        EXPECT_EQ(o->draws, 1) << row.name;
        EXPECT_EQ(child->draws, 1) << row.name;
        EXPECT_EQ(checkThreads(root), "") << row.name;
    }
}

TEST_F(VisibilityTest, CulledObjectSkipsItsSubtreeWithTheSubtreeBit) {
    setRenderFrameNumber(3);
    DisplayObject* root = make();
    CountingObject* o = counting(root);
    CountingObject* child = counting(o);
    o->culled = true;
    renderWalk(root);
    EXPECT_EQ(o->draws, 0);
    EXPECT_EQ(child->draws, 0);
    EXPECT_EQ(o->culledThisFrame, 1);
    EXPECT_EQ(o->cullFrame, 3);
    o->cullSubtree = 0;
    renderWalk(root);
    EXPECT_EQ(child->draws, 1);
    o->culled = false;
    renderWalk(root);
    EXPECT_EQ(o->draws, 1);
    EXPECT_EQ(o->lastRenderFrame, 3);
}

TEST_F(VisibilityTest, ChildrenOfAnAlwaysCulledSubtreeAreMarkedOnAttach) {
    DisplayObject* root = make();
    DisplayObject* o = make(root);
    o->cullSubtree = 3;  // a model: stays threaded
    o->setCullMode(2, true);
    CountingObject* late = counting(o);
    EXPECT_EQ(late->cullFrame, -1);
    EXPECT_EQ(late->culledThisFrame, 1);
    o->removeChild(late);
    EXPECT_EQ(late->cullFrame, 0);  // its own mode again
}

TEST_F(VisibilityTest, BillboardModesJoinAndLeaveTheList) {
    DisplayObject* o = make();
    o->setRotation(10, 20, 30);
    DisplayObject::flushInvalidations();
    o->setBillboardMode(1);
    EXPECT_EQ(o->flags & (kFlagBillboard | kFlagBillboardUpright), uint32_t(kFlagBillboard | kFlagBillboardUpright));
    EXPECT_EQ(o->rotationX, 10.0f);
    EXPECT_TRUE(DisplayObject::billboardList.contains(o));
    DisplayObject::flushInvalidations();
    DisplayObject::flushInvalidations();
    EXPECT_TRUE(DisplayObject::billboardList.contains(o));
    o->setBillboardMode(2);
    EXPECT_EQ(o->flags & kFlagBillboardUpright, 0u);
    EXPECT_EQ(o->rotationX, 0.0f);
    EXPECT_EQ(o->rotationY, 0.0f);
    EXPECT_TRUE(Object3D::rotationInvalidatedObjects.contains(o));
    EXPECT_EQ(DisplayObject::billboardList.count(), 1);
    o->setBillboardMode(0);
    EXPECT_EQ(o->flags & kFlagBillboard, 0u);
    EXPECT_FALSE(DisplayObject::billboardList.contains(o));
}

TEST_F(VisibilityTest, AnimationsMarkWhatTheyWrite) {
    struct Row {
        const char* name;
        AnimatedProperty property;
        uint32_t flags;
        bool cumulative, rotation, dimensions;
    } rows[] = {
        {"alpha", AnimatedProperty::Alpha, 0, true, false, false},
        {"scale", AnimatedProperty::Scale, 0x1000, true, false, false},
        {"rotation", AnimatedProperty::Rotation, 0x1780, false, true, false},
        {"position", AnimatedProperty::Position, 0x1000, false, false, false},
        {"size", AnimatedProperty::Dimension, 0, false, false, true},
    };
    for (const Row& row : rows) {
        DisplayObject* o = make();
        DisplayObject::flushInvalidations();
        const uint32_t before = o->flags;
        auto* a = AnimationTemplated<FloatValue>::allocate();
        a->release();
        o->invalidateAnimated(row.property);
        EXPECT_EQ(o->flags & ~before, row.flags) << row.name;
        EXPECT_EQ(Object3D::cumulativeInvalidatedList.contains(o), row.cumulative) << row.name;
        EXPECT_EQ(Object3D::rotationInvalidatedObjects.contains(o), row.rotation) << row.name;
        EXPECT_EQ(DisplayObject::dimensionsInvalidatedList.contains(o), row.dimensions) << row.name;
    }
    // Through a real alpha animation value.
    DisplayObject* o = make();
    DisplayObject::flushInvalidations();
    auto* fade = AnimationTemplated<FloatAlphaTransform>::allocate();
    fade->setAnimationTarget(o);
    fade->setValueAddress(o->animatedAlpha());
    fade->setValue(0.25f);
    fade->release();
    EXPECT_EQ(o->alpha, 0.25f);
    EXPECT_TRUE(Object3D::cumulativeInvalidatedList.contains(o));
}

TEST_F(VisibilityTest, VisibleInHierarchyAsksEveryAncestor) {
    struct Row {
        const char* name;
        void (*change)(DisplayObject& root, DisplayObject& middle);
        bool visible;
    };
    const Row rows[] = {
        {"all shown", [](DisplayObject&, DisplayObject&) {}, true},
        {"root counter 0", [](DisplayObject& r, DisplayObject&) { r.setVisible(0); }, false},
        {"middle hidden reason", [](DisplayObject&, DisplayObject& m) { m.addHiddenReason(1); }, false},
        {"root always culled", [](DisplayObject& r, DisplayObject&) { r.setCullMode(2, true); }, false},
        {"middle alpha 0", [](DisplayObject&, DisplayObject& m) { m.alpha = 0.0f; }, false},
        // No flush needed: the alphas are multiplied on the way up.
        {"small alphas", [](DisplayObject& r, DisplayObject& m) { r.alpha = m.alpha = 0.001f; }, true},
        {"root counter 2", [](DisplayObject& r, DisplayObject&) { r.setVisible(2); }, true},
    };
    for (const Row& row : rows) {
        DisplayObject* root = make();
        DisplayObject* middle = make(root);
        DisplayObject* leaf = make(middle);
        row.change(*root, *middle);
        EXPECT_EQ(leaf->isVisibleInHierarchy(), row.visible) << row.name;
    }
}

TEST_F(VisibilityTest, TheFrameFlushesBeforeItDraws) {
    auto* app = new KeldApplication();
    DisplayObject* root = make();
    DisplayObject* o = make(root);
    o->setScale(0, 0, 0);
    app->draw();
    EXPECT_EQ(Object3D::cumulativeInvalidatedList.count(), 0);
    EXPECT_FALSE(inVisibleRange(root, o));
    delete app;
}

}  // namespace
}  // namespace keld
