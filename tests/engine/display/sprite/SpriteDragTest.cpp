// Dragging sprites: pointer ownership, the events, bounds by anchor, and
// the glide with inertia.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/app/InputEventBuffer.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/GlobalEventIds.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/display/Layer3D.h"
#include "engine/display/sprite/Sprite.h"
#include "tests/engine/display/RecordTestSupport.h"

namespace keld::testing {
namespace {

std::vector<int> heard;
void hear(Event* event) { heard.push_back(event->type); }

class SpriteDragTest : public DisplayGraphicsTest {
protected:
    void SetUp() override {
        DisplayGraphicsTest::SetUp();
        heard.clear();
        layer = own(new Layer3D());
        sprite = own(new Sprite());
        sprite->setUntextured(true);
        sprite->setDimensions(100, 100);
        layer->addChild(sprite);
        sprite->addEventListener(Sprite::DRAG_STARTED, FunctionFunctor<Event*>(&hear));
        sprite->addEventListener(Sprite::DRAG_ENDED, FunctionFunctor<Event*>(&hear));
    }
    // A pointer event carrying its own ray straight down onto z = 0.
    static InputEvent pointer(int type, int index, float x, float y) {
        InputEvent e;
        e.device = kInputDeviceRay;
        e.type = type;
        e.index = index;
        e.x = x;
        e.y = y;
        e.rayStart[0] = x;
        e.rayStart[1] = y;
        e.rayStart[2] = 100.0f;
        e.rayDirection[2] = -1.0f;
        return e;
    }
    bool send(int type, int index, float x, float y) {
        InputEvent e = pointer(type, index, x, y);
        return sprite->handleDragInput(e);
    }
    Layer3D* layer = nullptr;
    Sprite* sprite = nullptr;
};

TEST_F(SpriteDragTest, APressInsideStartsAndAReleaseEndsTheDrag) {
    sprite->setDraggableOnly(true);
    EXPECT_FALSE(send(0, 0, 150, 50));  // outside the quad
    EXPECT_TRUE(send(0, 0, 50, 50));
    EXPECT_TRUE(sprite->dragging);
    EXPECT_TRUE(send(2, 0, 80, 70));
    EXPECT_EQ(sprite->x, 30.0f);
    EXPECT_EQ(sprite->y, 20.0f);
    EXPECT_TRUE(sprite->flags & kFlagLocalTransform);
    EXPECT_TRUE(send(3, 0, 80, 70));
    EXPECT_FALSE(sprite->dragging);
    EXPECT_EQ(sprite->getDragPointerIndex(), -1);
    EXPECT_EQ(heard, (std::vector<int>{Sprite::DRAG_STARTED, Sprite::DRAG_ENDED}));
}

TEST_F(SpriteDragTest, ASecondPointerNeitherTakesNorEndsTheDrag) {
    sprite->setDraggableOnly(true);
    ASSERT_TRUE(send(0, 0, 50, 50));
    EXPECT_FALSE(send(0, 1, 60, 60));
    EXPECT_FALSE(send(3, 1, 60, 60));
    EXPECT_TRUE(sprite->dragging);
    EXPECT_EQ(sprite->getDragPointerIndex(), 0);
    EXPECT_TRUE(send(1, 0, 50, 50));  // a tap ends it like a release
    EXPECT_FALSE(sprite->dragging);
    EXPECT_EQ(heard, (std::vector<int>{Sprite::DRAG_STARTED, Sprite::DRAG_ENDED}));
}

TEST_F(SpriteDragTest, OwnerDragsAndSwitchingOffDispatchNothing) {
    sprite->setDraggable(true, DragBounds(), true);
    sprite->startDrag(2, 10, 10);
    EXPECT_TRUE(sprite->dragging);
    sprite->dragTo(15, 30);
    EXPECT_EQ(sprite->x, 5.0f);
    EXPECT_EQ(sprite->y, 20.0f);
    sprite->cancelDrag();
    EXPECT_FALSE(sprite->dragging);
    sprite->startDrag(2, 10, 10);
    sprite->velocity[0] = 4.0f;
    sprite->setDraggable(false, DragBounds(), true);
    EXPECT_FALSE(sprite->dragging);
    EXPECT_EQ(sprite->velocity[0], 0.0f);
    EXPECT_TRUE(heard.empty());
    // Switched on again, any pointer may press.
    sprite->setDraggableOnly(true);
    EXPECT_TRUE(send(0, 5, 50, 50));
    // Not draggable: events pass untouched.
    sprite->setDraggableOnly(false);
    EXPECT_FALSE(send(2, 5, 60, 60));
}

TEST_F(SpriteDragTest, TheGlideLosesAFifthPerFrameUntilBelowATenth) {
    sprite->setDraggable(true, DragBounds(), true);
    sprite->velocity[0] = 10.0f;
    std::vector<float> steps;
    for (int frame = 0; frame < 40; ++frame) {
        const float before = sprite->x;
        GlobalEvents::dispatchEvent(GlobalEventIds::UPDATE_SCENE);
        if (sprite->x != before) steps.push_back(sprite->x - before);
    }
    ASSERT_EQ(steps.size(), 20u);
    EXPECT_FLOAT_EQ(steps[0], 8.0f);
    EXPECT_FLOAT_EQ(steps[1], 6.4f);
    EXPECT_NEAR(steps[2], 5.12f, 1e-5f);
    EXPECT_NEAR(sprite->x, 39.54f, 0.01f);
    EXPECT_EQ(sprite->velocity[0], 0.0f);
    EXPECT_EQ(sprite->y, 0.0f);
}

TEST_F(SpriteDragTest, TheGlideSamplesTheVelocityWhileDragging) {
    sprite->setDraggable(true, DragBounds(), true);
    sprite->startDrag(0, 0, 0);
    sprite->dragTo(12, 0);
    sprite->updateDragGlide();
    EXPECT_EQ(sprite->velocity[0], 12.0f);
    sprite->updateDragGlide();
    EXPECT_EQ(sprite->velocity[0], 0.0f);
}

TEST_F(SpriteDragTest, BoundsClampByTheirAnchor) {
    struct Row {
        const char* name;
        DragBounds bounds;
        int anchor;
        float pointerX, pointerY;
        float wantX, wantY;
    } rows[] = {
        {"no bounds", DragBounds(0, 0, 0, 0), 2, 500, -500, 500, -500},
        {"a line holds y", DragBounds(10, 20, 100, 0), 2, 500, -500, 110, 20},
        {"bottom-left", DragBounds(10, 20, 100, 50), 2, -50, 500, 10, 70},
        {"top-left", DragBounds(10, 20, 100, 50), 0, -50, -500, 10, -30},
        {"top-right", DragBounds(10, 20, 100, 50), 1, 500, 500, 10, 20},
        {"bottom-right", DragBounds(10, 20, 100, 50), 3, -500, -500, -90, 20},
        {"centre", DragBounds(10, 20, 100, 50), 4, 500, 500, 60, 45},
        {"other anchors read as top-right", DragBounds(10, 20, 100, 50), 9, -500, -500, -90, -30},
    };
    for (Row& row : rows) {
        row.bounds.anchor = row.anchor;
        sprite->setPosition(0, 0, 0);
        sprite->setDraggable(true, row.bounds, false);
        sprite->startDrag(0, 0, 0);
        sprite->dragTo(row.pointerX, row.pointerY);
        EXPECT_EQ(sprite->x, row.wantX) << row.name;
        EXPECT_EQ(sprite->y, row.wantY) << row.name;
        sprite->setDraggableOnly(false);
    }
}

TEST_F(SpriteDragTest, TheGlideStopsAtTheBounds) {
    DragBounds line(0, 0, 100, 0);
    sprite->setDraggable(true, line, true);
    sprite->setPosition(90, 0, 0);
    sprite->velocity[0] = 20.0f;
    sprite->velocity[1] = 5.0f;
    sprite->updateDragGlide();
    EXPECT_EQ(sprite->x, 100.0f);
    EXPECT_EQ(sprite->y, 0.0f);
    EXPECT_EQ(sprite->velocity[0], 0.0f);
    EXPECT_EQ(sprite->velocity[1], 0.0f);
}

TEST_F(SpriteDragTest, DispatchDragsAndStillReachesTheChildren) {
    sprite->setDraggableOnly(true);
    InputEvent press = pointer(0, 0, 50, 50);
    const bool passed = sprite->dispatchInput(press);
    EXPECT_TRUE(sprite->dragging);
    sprite->setDraggableOnly(false);
    InputEvent again = pointer(0, 0, 50, 50);
    EXPECT_EQ(sprite->dispatchInput(again), passed);
}

}  // namespace
}  // namespace keld::testing
