// The focus cursor step at 60 frames a second on a 480 x 320 screen: the
// cursor object (a sprite of a 2D layer in the top-layer slot, as the top
// layer will hand over its pointer marker) put on the focused object's
// anchor, the glide between neighbours (at most half the rest and the
// speed a frame, settling within 10 units), the jump from out of sight, the
// glide from the pointer's place on the switch to navigation, the system
// pointer following, pointer input dropping focus, and the global-navigation
// refresh.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FocusTestSupport.h"
#include "engine/display/Layer2D.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/input/Mouse.h"
#include "engine/ui/focus/FocusCursor.h"

namespace keld::testing {
namespace {

class FocusCursorTest : public FocusTest {
protected:
    void SetUp() override {
        FocusTest::SetUp();
        frames().setRate(60.0f);
        top = new Layer2D();
        application->setTopLayer(top);
        cursor = new Sprite();
        top->addChild(cursor);
        FocusCursor::reset();
        FocusCursor::setCursorObject(cursor);
        GlobalEvents::addEventListener(GlobalEvents::POST_UPDATE, FunctionFunctor(&FocusCursor::onPostUpdate));
        // A pad is connected, so the pointer's cursor shows.
        Mouse::current()->padConnected = true;
    }
    void TearDown() override {
        GlobalEvents::removeEventListener(GlobalEvents::POST_UPDATE, FunctionFunctor(&FocusCursor::onPostUpdate));
        FocusCursor::reset();
        FocusTest::TearDown();
    }
    float distanceTo(float x, float y) const { return std::hypot(cursor->x - x, cursor->y - y); }

    Layer2D* top = nullptr;
    Sprite* cursor = nullptr;
};

// A stand-in of 40 x 30 at (100, 150) has its default anchor, the bottom
// right corner, at (140, 150): the cursor goes to (135, 155).
TEST_F(FocusCursorTest, CursorSitsOnTheFocusedObjectsAnchor) {
    FocusManager* m = manager(layer);
    Clickable* item = cellItem(m, 0, 0);
    m->activate(false, false);
    ASSERT_EQ(focusedCell(m), "0,0");
    frames().step();
    EXPECT_FLOAT_EQ(cursor->x, 135.0f);
    EXPECT_FLOAT_EQ(cursor->y, 155.0f);
    EXPECT_TRUE(FocusCursor::cursorPlaced());
    // The system pointer is moved there too.
    EXPECT_FLOAT_EQ(Mouse::current()->pointerX, 135.0f);
    EXPECT_FLOAT_EQ(Mouse::current()->pointerY, 155.0f);

    struct Row {
        int8_t anchorX, anchorY;
        float offsetX, offsetY;
        float x, y;
    };
    const Row rows[] = {{6, 6, 0, 0, 115, 170}, {2, 0, 0, 0, 95, 185}, {3, 1, 4, -2, 139, 153}};
    for (const Row& row : rows) {
        item->focusCursorAnchorX = row.anchorX;
        item->focusCursorAnchorY = row.anchorY;
        item->focusCursorOffsetX = row.offsetX;
        item->focusCursorOffsetY = row.offsetY;
        for (int i = 0; i < 30; ++i) frames().step();
        EXPECT_FLOAT_EQ(cursor->x, row.x) << int(row.anchorX);
        EXPECT_FLOAT_EQ(cursor->y, row.y) << int(row.anchorY);
    }
}


// A game's own default anchors stand in for an object's -1: centred across
// (6), at code 0 (the top edge, y up), so (120, 180) plus the offset.
TEST_F(FocusCursorTest, TheDefaultAnchorsAreTheGamesChoice) {
    FocusManager* m = manager(layer);
    cellItem(m, 0, 0);
    FocusCursor::setDefaultAnchors(6, 0);
    m->activate(false, false);
    frames().step();
    EXPECT_FLOAT_EQ(cursor->x, 115.0f);
    EXPECT_FLOAT_EQ(cursor->y, 185.0f);
    FocusCursor::setDefaultAnchors(FocusCursor::kDefaultAnchorX, FocusCursor::kDefaultAnchorY);
    EXPECT_EQ(FocusCursor::defaultAnchorX(), 3);
    EXPECT_EQ(FocusCursor::defaultAnchorY(), 1);
}
TEST_F(FocusCursorTest, GlideBetweenNeighboursIsBoundedAndSettles) {
    FocusManager* m = manager(layer);
    cellItem(m, 0, 0);
    Clickable* far = clickable(400, 150);
    m->addItem(far, 6, 0);
    m->activate(false, false);
    frames().step();
    ASSERT_FLOAT_EQ(cursor->x, 135.0f);
    m->focusObject(far, true);
    // min(480, 320) x 6 a second: 32 units a frame; the rest of 300 would
    // take 0.16 s at that speed, so it is not doubled.
    float previousRest = distanceTo(435.0f, 155.0f);
    int frameCount = 0;
    while (previousRest > 0.0f && frameCount < 60) {
        frames().step();
        ++frameCount;
        const float rest = distanceTo(435.0f, 155.0f);
        const float moved = previousRest - rest;
        EXPECT_LE(moved, 32.0f + 1e-3f) << frameCount;
        EXPECT_LE(moved, previousRest * 0.5f + 1e-3f + (rest == 0.0f ? 10.0f : 0.0f)) << frameCount;
        previousRest = rest;
    }
    EXPECT_GT(frameCount, 5);
    EXPECT_FLOAT_EQ(cursor->x, 435.0f) << "within 10 units it stays on the target";
}

TEST_F(FocusCursorTest, LongGlidesGoAtTwiceTheSpeed) {
    FocusManager* m = manager(layer);
    Clickable* near = clickable(0, 150);
    m->addItem(near, 0, 0);
    m->activate(false, false);
    frames().step();
    Clickable* far = clickable(2000, 150);
    m->addItem(far, 1, 0);
    m->focusObject(far, true);
    const float before = cursor->x;
    frames().step();
    EXPECT_NEAR(cursor->x - before, 64.0f, 1e-3f);
}

TEST_F(FocusCursorTest, FromOutOfSightTheCursorJumps) {
    FocusManager* m = manager(layer);
    cellItem(m, 0, 0);
    Clickable* other = clickable(300, 150);
    m->addItem(other, 1, 0);
    m->activate(false, false);
    frames().step();
    cursor->setPosition(FocusCursor::kOutOfSight, FocusCursor::kOutOfSight, 0.0f);
    m->focusObject(other, true);
    frames().step();
    EXPECT_FLOAT_EQ(cursor->x, 335.0f);
    EXPECT_FLOAT_EQ(cursor->y, 155.0f);
}

TEST_F(FocusCursorTest, PointerModeNeverPlacesAndDropsHighlightedFocus) {
    FocusManager* shown = manager(layer);
    cellItem(shown, 0, 0);
    shown->activate(false, false);
    FocusManager* timed = manager(layer);
    timed->addItem(clickable(300, 150), 0, 0);
    timed->setFocusTimeout(5.0f);
    timed->activate(false, false);
    timed->focusCell(0, 0, false);
    ASSERT_EQ(focusedCell(shown), "0,0");
    ASSERT_EQ(focusedCell(timed), "0,0");
    cursor->setPosition(7.0f, 8.0f, 0.0f);
    usePointerInput();
    frames().step();
    EXPECT_EQ(focusedCell(shown), "none");
    EXPECT_EQ(focusedCell(timed), "0,0") << "a focus timeout keeps it";
    EXPECT_FLOAT_EQ(cursor->x, 7.0f);
    EXPECT_FALSE(FocusCursor::cursorPlaced());
}

TEST_F(FocusCursorTest, SwitchFromThePointerGlidesFromThePointersPlace) {
    FocusManager* m = manager(layer);
    Clickable* item = cellItem(m, 0, 0);
    setPointerInput(true);
    m->activate(false, false);
    m->focusObject(item, false);
    setPointerInput(true);
    // The pointer (and the marker on it) at (300, 60).
    movePointer(300.0f, 60.0f);
    cursor->setPosition(300.0f, 60.0f, 0.0f);
    frames().step();
    EXPECT_TRUE(FocusCursor::previousPointerInput());
    EXPECT_EQ(m->currentItem(), nullptr) << "the pointer took the focus away";
    // The user navigates again.
    m->focusObject(item, false);
    setPointerInput(false);
    frames().step();
    const float travelled = std::hypot(cursor->x - 300.0f, cursor->y - 60.0f);
    EXPECT_GT(travelled, 1.0f);
    EXPECT_LE(travelled, 32.0f + 1e-3f) << "a glide, not a jump";
    EXPECT_LT(distanceTo(135.0f, 155.0f), std::hypot(300.0f - 135.0f, 60.0f - 155.0f));
    EXPECT_EQ(pointerInputMode(), 0);
}

TEST_F(FocusCursorTest, NothingWithoutACursorObject) {
    FocusManager* m = manager(layer);
    cellItem(m, 0, 0);
    m->activate(false, false);
    FocusCursor::setCursorObject(nullptr);
    frames().step();
    EXPECT_FALSE(FocusCursor::cursorPlaced());
    EXPECT_FLOAT_EQ(cursor->x, 0.0f);
}

TEST_F(FocusCursorTest, GlobalNavigationRefreshesTheRegisteredManagers) {
    FocusManager::setGlobalNavigation(true);
    FocusManager* m = manager(layer);
    m->registerGlobal();
    Clickable* item = clickable(100, 150);
    m->addItem(item, 0, 0);
    EXPECT_EQ(m->currentItem(), nullptr);
    frames().step();
    EXPECT_NE(m->currentItem(), nullptr);
    EXPECT_FLOAT_EQ(cursor->x, 0.0f) << "the cursor is not placed";
    m->unregisterGlobal();
}

}  // namespace
}  // namespace keld::testing
