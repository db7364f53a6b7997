// The on-screen stick at 30 frames a second: its values with dead zone,
// travel and output limit, the strength ramp, tracking one finger, the
// packed direction and ratios, box and circle travel, bound actions, and a
// knob as wide as the base.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/display/sprite/Sprite.h"
#include "engine/input/glyphs/ButtonList.h"
#include "engine/ui/input/AnalogStick.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

using StickIds = std::vector<int>;

class AnalogStickTest : public UiTest {
protected:
    // A 100-wide base (R 50) at (100, 100) with a knob of that width (k half).
    AnalogStick* stick(float knobWidth = 20.0f) {
        auto* s = addToLayer<AnalogStick>();
        s->setChildColor(UIComponent::kBackgroundId, 0xFFFFFF, 100, 100);
        s->setChildColor(AnalogStick::KNOB_ID, 0x808080, knobWidth, knobWidth);
        s->layout();
        s->setPosition(100, 100, 0);
        log.listen(*s, "s");
        frames().step();
        return s;
    }
    // Held at full strength, as after the ramp.
    static void hold(AnalogStick& s) {
        s.tracking = true;
        s.strength = 1.0f;
    }
    static float knobOffsetX(AnalogStick& s) { return s.knobSprite()->x - s.background()->x; }
    static float knobOffsetY(AnalogStick& s) { return s.knobSprite()->y - s.background()->y; }
    EventLog log;
};

TEST_F(AnalogStickTest, ValuesWithDeadZoneAndOutputLimit) {
    AnalogStick* s = stick();
    ASSERT_FLOAT_EQ(s->radius, 50.0f);
    hold(*s);
    struct Row {
        const char* name;
        float deadZone, outputLimit, axis, want;
    };
    const Row rows[] = {
        {"offset 40", 0, 1, 0.8f, 1.0f},     {"offset 20", 0, 1, 0.4f, 0.5f},
        {"dead zone, offset 5", 5, 1, 0.1f, 0.0f}, {"dead zone, offset 22.5", 5, 1, 0.45f, 0.5f},
        {"past the limit", 0, 0.8f, 0.7f, 1.0f},   {"below the limit", 0, 0.8f, 0.6f, 0.75f},
        {"left", 0, 1, -0.4f, -0.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        s->deadZone = row.deadZone;
        s->outputLimit = row.outputLimit;
        s->moveKnob(false, row.axis, 0.0f);
        EXPECT_NEAR(s->getValueX(), row.want, 1e-5f);
        EXPECT_FLOAT_EQ(s->getValueY(), 0.0f);
    }
    // Disabled, or transparent: 0.
    s->moveKnob(false, 0.8f, 0.0f);
    s->alpha = 0.0f;
    EXPECT_FLOAT_EQ(s->getValueX(), 0.0f);
    s->alpha = 1.0f;
    s->setEnabled(false);
    EXPECT_FLOAT_EQ(s->getValueX(), 0.0f);
}

TEST_F(AnalogStickTest, RatiosAndPackedDirection) {
    AnalogStick* s = stick();
    hold(*s);
    s->boxTravel = true;
    s->moveKnob(false, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(s->getRatioXY(), 100000.0f);
    EXPECT_FLOAT_EQ(s->getRatioYX(), 0.0f);
    s->moveKnob(false, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(s->getRatioXY(), 0.0f);
    EXPECT_EQ(s->getPackedDirection(7), 0x77);
    s->moveKnob(false, 1.0f, -1.0f);
    EXPECT_EQ(s->getPackedDirection(7), 0xE0);
    s->moveKnob(false, 1.0f, 1.0f);
    EXPECT_EQ(s->getPackedDirection(9), 0xEE);
}

TEST_F(AnalogStickTest, BoxAndCircleTravel) {
    AnalogStick* s = stick();
    s->boxTravel = true;
    // Far up and right of the base (its centre at (150, 150)).
    s->moveKnob(true, 400.0f, 400.0f);
    EXPECT_FLOAT_EQ(knobOffsetX(*s), 40.0f);
    EXPECT_FLOAT_EQ(knobOffsetY(*s), 40.0f);
    s->boxTravel = false;
    s->moveKnob(false, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(knobOffsetX(*s), 40.0f);
    s->moveKnob(false, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(knobOffsetX(*s), 25.0f);
    s->moveKnob(true, 150.0f, 160.0f);
    EXPECT_FLOAT_EQ(knobOffsetY(*s), 10.0f);
}

TEST_F(AnalogStickTest, KnobAsWideAsTheBaseStaysOnIt) {
    AnalogStick* s = stick(120.0f);
    hold(*s);
    for (bool box : {false, true}) {
        s->boxTravel = box;
        s->moveKnob(true, 400.0f, 130.0f);
        EXPECT_FLOAT_EQ(knobOffsetX(*s), 0.0f) << box;
        EXPECT_FLOAT_EQ(s->getValueX(), 0.0f) << box;
        EXPECT_TRUE(std::isfinite(s->getMagnitude()));
    }
    // A dead zone past the travel reads 0 too.
    AnalogStick* t = stick();
    hold(*t);
    t->deadZone = 45.0f;
    t->moveKnob(false, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(t->getValueX(), 0.0f);
}

TEST_F(AnalogStickTest, FingerRampsUpAndOnlyTheTrackedFingerCounts) {
    AnalogStick* s = stick();
    EXPECT_TRUE(route(makePress(190, 150, 0, kInputDeviceTouch)));
    EXPECT_TRUE(s->isActive());
    EXPECT_EQ(s->getTouchIndex(), 0);
    EXPECT_FLOAT_EQ(s->getValueX(), 0.0f);
    frames().step(3);
    EXPECT_FLOAT_EQ(s->strength, 1.0f);
    EXPECT_FLOAT_EQ(s->getValueX(), 1.0f);
    EXPECT_EQ(log.ids(), (StickIds{1937}));
    // A second finger inside does not take it over.
    route(makePress(150, 150, 1, kInputDeviceTouch));
    EXPECT_EQ(s->getTouchIndex(), 0);
    route(makeDrag(150, 170, 0, 0, 0, kInputDeviceTouch));
    EXPECT_FLOAT_EQ(knobOffsetY(*s), 20.0f);
    // The tracked finger lifted anywhere: the released broadcast stops it.
    broadcastPointerRelease(0);
    EXPECT_FALSE(s->isActive());
    EXPECT_EQ(s->getTouchIndex(), -1);
    EXPECT_FLOAT_EQ(knobOffsetY(*s), 0.0f);
    EXPECT_EQ(log.ids(), (StickIds{1937, 1938}));
}

TEST_F(AnalogStickTest, BoundKeyDrivesTheStick) {
    AnalogStick* s = stick();
    s->setInputAction("Move");
    EXPECT_TRUE(route(makeAction("Move", kInputKeyDown, kInputDeviceKeyboard, false, 1.0f, 0.0f)));
    EXPECT_TRUE(s->tracking);
    EXPECT_FLOAT_EQ(s->strength, 1.0f);
    EXPECT_FLOAT_EQ(s->getValueX(), 1.0f);
    route(makeAction("Move", kInputKeyUp, kInputDeviceKeyboard, false, 0.0f, 0.0f));
    EXPECT_FALSE(s->tracking);
    EXPECT_EQ(log.ids(), (StickIds{1937, 1938}));
}

// The held action's records frame by frame: each down record while held
// (a second key, one of two let go) points the knob anew.
TEST_F(AnalogStickTest, EachRecordOfAHeldActionPointsTheKnob) {
    AnalogStick* s = stick();
    s->setInputAction("Move");
    constexpr float kHalf = 0.70710678f;
    struct Frame {
        const char* what;
        int type;
        float x, y;
        bool tracking;
        float valueX, valueY;
    };
    const Frame steps[] = {
        {"W", kInputKeyDown, 0.0f, 1.0f, true, 0.0f, 1.0f},
        {"W+D", kInputKeyDown, kHalf, kHalf, true, kHalf, kHalf},
        {"W let go, D held", kInputKeyDown, 1.0f, 0.0f, true, 1.0f, 0.0f},
        {"D+A cancel", kInputKeyDown, 0.0f, 0.0f, true, 0.0f, 0.0f},
        {"A", kInputKeyDown, -1.0f, 0.0f, true, -1.0f, 0.0f},
        {"all up", kInputKeyUp, 0.0f, 0.0f, false, 0.0f, 0.0f},
    };
    for (const Frame& f : steps) {
        SCOPED_TRACE(f.what);
        route(makeAction("Move", f.type, kInputDeviceKeyboard, true, f.x, f.y));
        EXPECT_EQ(s->tracking, f.tracking);
        EXPECT_NEAR(s->getValueX(), f.valueX, 1e-5f);
        EXPECT_NEAR(s->getValueY(), f.valueY, 1e-5f);
    }
    // A finger's hold is not moved by the keys.
    route(makePress(150, 150, 0, kInputDeviceTouch));
    route(makeDrag(150, 170, 0, 20, 0, kInputDeviceTouch));
    route(makeAction("Move", kInputKeyDown, kInputDeviceKeyboard, true, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(knobOffsetX(*s), 0.0f);
    EXPECT_FLOAT_EQ(knobOffsetY(*s), 20.0f);
}

TEST_F(AnalogStickTest, FloatingStickJumpsToTheFingerAndFades) {
    AnalogStick* s = stick();
    s->setFloatingArea(200, 100, 10, 0);
    EXPECT_TRUE(s->isFloating());
    EXPECT_FLOAT_EQ(s->knobSprite()->alpha, 0.0f);
    EXPECT_FLOAT_EQ(s->background()->alpha, 0.0f);
    route(makePress(130, 120, 0, kInputDeviceTouch));
    EXPECT_FLOAT_EQ(s->background()->x, 30.0f);
    EXPECT_FLOAT_EQ(s->background()->y, 20.0f);
    EXPECT_FLOAT_EQ(s->strength, 1.0f);
    frames().run(0.6);
    EXPECT_FLOAT_EQ(s->knobSprite()->alpha, 1.0f);
    route(makeRelease(130, 120, 0, kInputDeviceTouch));
    EXPECT_FLOAT_EQ(s->background()->x, 110.0f);
    EXPECT_FLOAT_EQ(knobOffsetX(*s), 0.0f);
    frames().run(0.6);
    EXPECT_FLOAT_EQ(s->background()->alpha, 0.0f);
}

TEST_F(AnalogStickTest, IdleLooksAndHoldRepeat) {
    AnalogStick* s = stick();
    s->setDimWhenIdle(true);
    EXPECT_FLOAT_EQ(s->background()->alpha, 0.0f);
    EXPECT_FLOAT_EQ(s->knobSprite()->alpha, 0.7f);
    s->setHideWhenIdle(true);
    EXPECT_FLOAT_EQ(s->knobSprite()->alpha, 0.0f);
    // Repeats counted in frames: after 4, 2, 1, then every frame.
    s->holdEnabled = true;
    s->holdTime = 4.0f;
    route(makePress(150, 150, 0, kInputDeviceTouch));
    s->holdCountdown = s->holdTime;
    frames().step(8);
    EXPECT_EQ(log.count(Button::REPEAT), 4u);
    frames().step();
    EXPECT_EQ(log.count(Button::REPEAT), 5u);
    // Dragged off the base it keeps tracking.
    route(makeDrag(400, 150, 0, 0, 0, kInputDeviceTouch));
    frames().step();
    EXPECT_TRUE(s->isActive());
    EXPECT_FLOAT_EQ(knobOffsetX(*s), 40.0f);
}

TEST_F(AnalogStickTest, ForcePressStartsAndEndsWithThePressure) {
    AnalogStick* s = stick();
    s->forceThreshold = 0.5f;
    s->requireForcePress = true;
    route(makeForce(170, 150, 0.3f, 0, kInputDeviceTouch));
    EXPECT_FALSE(s->tracking);
    route(makeForce(170, 150, 0.6f, 0, kInputDeviceTouch));
    EXPECT_TRUE(s->isActive());
    EXPECT_FLOAT_EQ(knobOffsetX(*s), 20.0f);
    route(makeForce(170, 150, 0.2f, 0, kInputDeviceTouch));
    EXPECT_FALSE(s->isActive());
    // The button's press of a pressure record also begins its force press.
    EXPECT_EQ(log.ids(), (StickIds{1937, 1946, 1938}));
}

}  // namespace
}  // namespace keld::testing
