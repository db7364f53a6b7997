// The scrolling focus manager: its set-up, bounds and fractions, the
// position held at the bounds without SCROLLED, the nearest item, the stick's
// cross-axis rule and acceleration, key scrolling, confirm on the press, and
// an empty scroller handing the front of the active list back.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/focus/ScrollingFocusManager.h"
#include "FocusTestSupport.h"

namespace keld::testing {
namespace {

constexpr const char* kScrollActionName = "GenericUIScroll";

class ScrollingFocusManagerTest : public FocusTest {
protected:
    ScrollingFocusManager* scroller(float minX, float minY, float maxX, float maxY) {
        auto* m = make<ScrollingFocusManager>();
        m->activate(false, false);
        m->setScrollBounds(minX, minY, maxX, maxY);
        return m;
    }
    // The stick held at (x, y): one move now, then one a frame.
    static InputEvent stick(float x, float y) { return makeAxis(kScrollActionName, x, y); }
};

TEST_F(ScrollingFocusManagerTest, SetUp) {
    auto* m = make<ScrollingFocusManager>();
    EXPECT_EQ(m->getClassName(), "ScrollingFocusManager");
    EXPECT_EQ(m->repeatWithoutFocus, 1);
    EXPECT_EQ(m->passInput, 1);
    EXPECT_EQ(m->autoFocus, 0);
    EXPECT_EQ(m->confirmEnabled, 0);
    EXPECT_TRUE(m->isMoveAction(kScrollActionName));
    EXPECT_EQ(m->layers, (std::vector<int32_t>{5}));
    m->setScrollBounds(10, 0, 10, 50);
    EXPECT_FLOAT_EQ(m->scrollFractionX(), 0.0f) << "an empty range";
    m->scrollFocusTo(10, 25);
    EXPECT_FLOAT_EQ(m->scrollFractionY(), 0.5f);
}

TEST_F(ScrollingFocusManagerTest, StickHeldAgainstABoundNeitherMovesNorScrolls) {
    ScrollingFocusManager* m = scroller(0, 0, 1000, 0);
    EventLog log;
    log.listen(*m);
    InputEvent left = stick(-1.0f, 0.0f);
    m->handleInput(left);
    frames().step(5);
    EXPECT_FLOAT_EQ(m->scrollX, 0.0f);
    EXPECT_EQ(log.count(FocusManager::SCROLLED), 0u);
    InputEvent letGo = makeAction(kScrollActionName, kInputPadButtonUp, kInputDeviceGamePad);
    m->handleInput(letGo);
    InputEvent right = stick(1.0f, 0.0f);
    m->handleInput(right);
    EXPECT_GT(m->scrollX, 0.0f);
    EXPECT_EQ(log.count(FocusManager::SCROLLED), 1u);
}

TEST_F(ScrollingFocusManagerTest, StickAcrossTheLongerAxisDoesNotScrollAlongIt) {
    // Vertical bounds: the row span is the larger.
    ScrollingFocusManager* m = scroller(0, 0, 0, 1000);
    m->scrollFocusTo(0, 500);
    InputEvent diagonal = stick(0.8f, 0.5f);
    m->handleInput(diagonal);
    EXPECT_FLOAT_EQ(m->scrollY, 500.0f) << "only x moves";
    EXPECT_FLOAT_EQ(m->scrollX, 0.0f) << "and there is no horizontal range";

    ScrollingFocusManager* both = scroller(0, 0, 100, 1000);
    both->scrollFocusTo(50, 500);
    InputEvent again = stick(0.8f, 0.5f);
    both->handleInput(again);
    EXPECT_GT(both->scrollX, 50.0f);
    EXPECT_FLOAT_EQ(both->scrollY, 500.0f);
}

TEST_F(ScrollingFocusManagerTest, HeldStickAcceleratesOnBoundsLargerThanTheScreen) {
    // 100 frames a second on a 480-unit screen: 4.8 units a frame at 1x.
    ScrollingFocusManager* m = scroller(0, 0, 100000, 0);
    InputEvent held = stick(1.0f, 0.0f);
    m->handleInput(held);
    std::vector<float> steps{m->scrollX};
    for (int i = 0; i < 200; ++i) {
        const float before = m->scrollX;
        frames().step();
        steps.push_back(m->scrollX - before);
    }
    EXPECT_NEAR(steps[0], 4.8f, 1e-3f);
    EXPECT_NEAR(steps[40], 4.8f, 1e-3f) << "1x for the first half second";
    EXPECT_NEAR(steps[100], 4.8f * 2.5f, 1e-2f) << "halfway up";
    EXPECT_NEAR(steps[170], 4.8f * 4.0f, 1e-2f) << "4x after a second and a half";

    ScrollingFocusManager* small = scroller(0, 0, 400, 0);
    InputEvent smallHeld = stick(1.0f, 0.0f);
    small->handleInput(smallHeld);
    EXPECT_NEAR(small->scrollX, 4.0f * 2.5f, 1e-3f) << "bounds within the screen: 2.5x";

    // The release ends the hold.
    InputEvent up = makeAction(kScrollActionName, kInputPadButtonUp, kInputDeviceGamePad);
    m->handleInput(up);
    const float stopped = m->scrollX;
    frames().step(3);
    EXPECT_FLOAT_EQ(m->scrollX, stopped);
}

TEST_F(ScrollingFocusManagerTest, KeyScrollsOneFramesWorthAlongX) {
    ScrollingFocusManager* m = scroller(0, 0, 200, 0);
    InputEvent key = makeAction(kScrollActionName, kInputKeyDown, kInputDeviceKeyboard);
    EXPECT_TRUE(m->handleInput(key));
    EXPECT_NEAR(m->scrollX, 2.0f, 1e-4f);
    frames().step();
    EXPECT_NEAR(m->scrollX, 4.0f, 1e-4f) << "held: a tick every frame";
}

TEST_F(ScrollingFocusManagerTest, FocusFollowsTheNearestItem) {
    ScrollingFocusManager* m = make<ScrollingFocusManager>();
    Clickable* first = clickable(100, 100);
    Clickable* second = clickable(200, 100);
    m->addItem(first, 0, 0);
    m->addItem(second, 10, 0);
    m->activate(false, false);
    m->setScrollBounds(0, 0, 10, 0);
    EventLog log;
    log.listen(*m);
    m->scrollFocusTo(4, 0);
    EXPECT_EQ(focusedCell(m), "0,0");
    m->scrollFocusTo(6, 0);
    EXPECT_EQ(focusedCell(m), "10,0");
    EXPECT_EQ(log.count(FocusManager::FOCUS_MOVED), 2u);
    EXPECT_EQ(log.count(FocusManager::SCROLLED), 2u);
    m->scrollFocusTo(9, 0);
    EXPECT_EQ(log.count(FocusManager::FOCUS_MOVED), 2u) << "the same item";
    EXPECT_TRUE(m->moveFocus(50, 0));
    EXPECT_FLOAT_EQ(m->scrollX, 10.0f);
}

TEST_F(ScrollingFocusManagerTest, ConfirmsOnThePress) {
    ScrollingFocusManager* m = scroller(0, 0, 10, 0);
    m->enableConfirm();
    EventLog log;
    log.listen(*m);
    InputEvent press = confirmUp();
    press.type = kInputKeyDown;
    EXPECT_TRUE(m->handleInput(press));
    EXPECT_EQ(log.count(FocusManager::CONFIRMED), 1u);
    InputEvent release = confirmUp();
    m->handleInput(release);
    EXPECT_EQ(log.count(FocusManager::CONFIRMED), 1u);
}

TEST_F(ScrollingFocusManagerTest, EmptyScrollerHandsTheFrontBack) {
    FocusManager* window = manager();
    window->addItem(clickable(10, 10), 0, 0);
    window->activate(true, false);
    auto* empty = make<ScrollingFocusManager>();
    empty->activate(false, false);
    ASSERT_FALSE(FocusManager::activeManagers().empty());
    EXPECT_EQ(FocusManager::activeManagers().front(), window);

    auto* filled = make<ScrollingFocusManager>();
    filled->addItem(clickable(60, 10), 0, 0);
    filled->activate(false, false);
    EXPECT_EQ(FocusManager::activeManagers().front(), filled);
}

}  // namespace
}  // namespace keld::testing
