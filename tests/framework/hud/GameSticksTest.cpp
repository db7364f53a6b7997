// The battle's move and attack sticks on a UI layer with the fake clock:
// their look and properties, what they publish each frame while held and
// after release, the double tap, auto-aim mode and the look boost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object/ApplicationEvents.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/input/glyphs/ButtonList.h"
#include "framework/hud/GameAttackStick.h"
#include "framework/hud/GameMoveStick.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

using Heard = std::vector<std::string>;

// Every property change on the application dispatcher, as "name value".
struct StickPropertyEar : ReferenceObject {
    Heard heard;
    void onChange(const std::string& name) {
        const EventDispatcher& app = applicationEvents();
        const bool isFloat = name == "moveX" || name == "moveY" || name == "attackX" || name == "attackY";
        heard.push_back(name + " " +
                        (isFloat ? std::to_string(app.getFloatProperty(name)) : std::to_string(app.getIntProperty(name))));
    }
    size_t count(const std::string& line) const {
        size_t n = 0;
        for (const std::string& h : heard) n += h == line ? 1 : 0;
        return n;
    }
    size_t countName(const std::string& name) const {
        size_t n = 0;
        for (const std::string& h : heard) n += h.rfind(name + " ", 0) == 0 ? 1 : 0;
        return n;
    }
};

// A world with a look sensitivity, as the battle's is.
struct BoostWorld : Object {
    float lookSensitivity = 0.6f;
};

class GameSticksTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        applicationEvents().addChangeListener(SpecificFunctor(&ear, &StickPropertyEar::onChange));
    }
    void TearDown() override {
        applicationEvents().removeListenersOf(&ear);
        UiTest::TearDown();
    }
    // Placed with its base's centre at (150, 150); a 30-wide knob leaves a
    // travel of 35.
    template <class T>
    T* stick() {
        auto* s = addToLayer<T>();
        s->layout();
        s->setPosition(100, 100, 0);
        frames().step();
        return s;
    }
    // Held by finger 0 at (dx, dy) from the centre, the strength ramp done.
    void hold(float dx, float dy) {
        route(makePress(150, 150, 0, kInputDeviceTouch));
        route(makeDrag(150 + dx, 150 + dy, dx, dy, 0, kInputDeviceTouch));
        frames().step(3);
    }
    static float appFloat(const char* name) { return applicationEvents().getFloatProperty(name); }
    static int appInt(const char* name) { return applicationEvents().getIntProperty(name); }

    StickPropertyEar ear;
};

TEST_F(GameSticksTest, ConstructionLookAndInitialProperties) {
    // Left over from an earlier battle: a new stick starts them again.
    EventDispatcher& app = applicationEvents();
    app.addIntProperty("moved", 1);
    app.addIntProperty("moveFinger", 4);
    app.addFloatProperty("moveX", 0.3f);
    app.addIntProperty("attacked", 1);
    app.addIntProperty("attackFinger", 2);
    app.addFloatProperty("attackY", -0.2f);
    auto* move = stick<GameMoveStick>();
    auto* attack = stick<GameAttackStick>();
    EXPECT_EQ(appInt("moved"), 0);
    EXPECT_EQ(appInt("moveFinger"), -1);
    EXPECT_FLOAT_EQ(appFloat("moveX"), 0.0f);
    EXPECT_FLOAT_EQ(appFloat("moveY"), 0.0f);
    EXPECT_EQ(appInt("attacked"), 0);
    EXPECT_EQ(appInt("autoAimAttacked"), 0);
    EXPECT_EQ(appInt("attackFinger"), -1);
    EXPECT_FLOAT_EQ(appFloat("attackY"), 0.0f);
    EXPECT_FALSE(attack->autoAim);
    for (AnalogStick* s : {static_cast<AnalogStick*>(move), static_cast<AnalogStick*>(attack)}) {
        SCOPED_TRACE(s->getClassName());
        EXPECT_EQ(s->background()->getColor(), 0x444444);
        EXPECT_FLOAT_EQ(s->background()->width, 100.0f);
        EXPECT_EQ(s->knobSprite()->getColor(), 0x888888);
        EXPECT_FLOAT_EQ(s->knobSprite()->width, 30.0f);
        EXPECT_TRUE(s->getDimWhenIdle());
        EXPECT_FLOAT_EQ(s->radius, 50.0f);
    }
}

TEST_F(GameSticksTest, HeldMoveStickAnnouncesMovedEveryFrame) {
    stick<GameMoveStick>();
    hold(17.5f, -17.5f);
    EXPECT_EQ(appInt("moveFinger"), 0);
    EXPECT_FLOAT_EQ(appFloat("moveX"), 0.5f);
    EXPECT_FLOAT_EQ(appFloat("moveY"), -0.5f);
    EXPECT_EQ(appInt("moved"), 1);
    ear.heard.clear();
    frames().step(2);
    // The 1 every frame; the unchanged floats not again.
    EXPECT_EQ(ear.heard, (Heard{"moved 1", "moved 1"}));
}

TEST_F(GameSticksTest, ReleasedMoveStickKeepsItsLastDeflection) {
    GameMoveStick* s = stick<GameMoveStick>();
    hold(17.5f, -17.5f);
    ear.heard.clear();
    route(makeRelease(167.5f, 132.5f, 0, kInputDeviceTouch));
    EXPECT_EQ(appInt("moveFinger"), -1);
    frames().step(2);
    EXPECT_EQ(appInt("moved"), 0);
    EXPECT_FLOAT_EQ(appFloat("moveX"), 0.5f);
    EXPECT_FLOAT_EQ(appFloat("moveY"), -0.5f);
    // The 0 once, on the change.
    EXPECT_EQ(ear.count("moved 0"), 1u);
    EXPECT_EQ(ear.countName("moveX") + ear.countName("moveY"), 0u);
    // Held in the centre: active but not deflected.
    hold(0.0f, 0.0f);
    EXPECT_EQ(appInt("moved"), 0);
    route(makeRelease(150, 150, 0, kInputDeviceTouch));
    // A mouse release clears the finger too (its records publish none).
    applicationEvents().setIntProperty("moveFinger", 3);
    route(makePress(150, 150));
    route(makeRelease(150, 150));
    EXPECT_EQ(appInt("moveFinger"), -1);
    // Gone: its frame listener with it.
    s->destroy();
    ear.heard.clear();
    frames().step();
    EXPECT_TRUE(ear.heard.empty());
}

// Frame by frame, the finger each stick publishes: a broadcast release (the
// finger lifted off the stick) ends it as the stick's own release does.
TEST_F(GameSticksTest, TheFingerEndsWithEveryEndOfTheHold) {
    struct Frame {
        const char* what;
        int finger;
    };
    const Frame steps[] = {
        {"press", 0}, {"drag", 0}, {"broadcast release", -1}, {"press again", 0}, {"own release", -1},
        {"press, then cancelled", -1},
    };
    for (const char* property : {"moveFinger", "attackFinger"}) {
        SCOPED_TRACE(property);
        AnalogStick* s = property[0] == 'm' ? static_cast<AnalogStick*>(stick<GameMoveStick>())
                                            : static_cast<AnalogStick*>(stick<GameAttackStick>());
        for (const Frame& f : steps) {
            SCOPED_TRACE(f.what);
            const std::string what = f.what;
            if (what == "press" || what == "press again") route(makePress(150, 150, 0, kInputDeviceTouch));
            if (what == "drag") route(makeDrag(160, 150, 10, 0, 0, kInputDeviceTouch));
            if (what == "broadcast release") broadcastPointerRelease(0);
            if (what == "own release") route(makeRelease(150, 150, 0, kInputDeviceTouch));
            if (what == "press, then cancelled") {
                route(makePress(150, 150, 0, kInputDeviceTouch));
                s->cancelPress();
            }
            frames().step();
            EXPECT_EQ(appInt(property), f.finger);
        }
        s->destroy();
    }
}

TEST_F(GameSticksTest, DoubleTapOnTheMoveStickAsksForTheQuickTurn) {
    stick<GameMoveStick>();
    EventLog log;
    log.listen(applicationEvents(), "app");
    struct Row {
        int taps;
        size_t turns;
    };
    for (const Row row : {Row{1, 0}, Row{2, 1}, Row{3, 0}}) {
        log.clear();
        InputEvent press = makePress(150, 150, 0, kInputDeviceTouch);
        press.tapCount = row.taps;
        route(press);
        route(makeRelease(150, 150, 0, kInputDeviceTouch));
        EXPECT_EQ(log.count(GameMoveStick::kDoubleTap), row.turns) << row.taps;
    }
}

TEST_F(GameSticksTest, AttackStickInBothModes) {
    GameAttackStick* s = stick<GameAttackStick>();
    // Auto-aim: the mode's flag every frame, never the deflection.
    s->setAutoAim(true);
    hold(35.0f, 0.0f);
    EXPECT_EQ(appInt("attackFinger"), 0);
    ear.heard.clear();
    frames().step(2);
    EXPECT_EQ(ear.heard, (Heard{"autoAimAttacked 1", "autoAimAttacked 1"}));
    route(makeRelease(185, 150, 0, kInputDeviceTouch));
    EXPECT_EQ(appInt("attackFinger"), -1);
    frames().step(2);
    EXPECT_EQ(appInt("autoAimAttacked"), 0);
    EXPECT_EQ(ear.countName("attackX") + ear.countName("attackY") + ear.countName("attacked"), 0u);
    EXPECT_FLOAT_EQ(appFloat("attackX"), 0.0f);

    // Aimed by hand: the deflection, then the 1 every frame.
    s->setAutoAim(false);
    ear.heard.clear();
    hold(0.0f, 17.5f);
    EXPECT_FLOAT_EQ(appFloat("attackX"), 0.0f);
    EXPECT_FLOAT_EQ(appFloat("attackY"), 0.5f);
    ear.heard.clear();
    frames().step(2);
    EXPECT_EQ(ear.heard, (Heard{"attacked 1", "attacked 1"}));
    route(makeRelease(150, 167.5f, 0, kInputDeviceTouch));
    frames().step();
    EXPECT_EQ(appInt("attacked"), 0);
    EXPECT_EQ(ear.countName("autoAimAttacked"), 0u);
}

TEST_F(GameSticksTest, LookBoostWhileTheAttackStickIsHeld) {
    GameAttackStick* s = stick<GameAttackStick>();
    BoostWorld world;
    const auto frame = [&] {
        frames().step();
        s->updateLookBoost(&world, &world.lookSensitivity);
    };
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad);
        if (pad) connectGamePad();
        std::vector<float> seen;
        route(makePress(150, 150, 0, kInputDeviceTouch));
        frame();
        seen.push_back(world.lookSensitivity);
        frame();
        seen.push_back(world.lookSensitivity);
        route(makeRelease(150, 150, 0, kInputDeviceTouch));
        frame();
        seen.push_back(world.lookSensitivity);
        const float held = pad ? 0.6f : 1.2f;
        EXPECT_EQ(seen, (std::vector<float>{held, held, 0.6f}));
        EXPECT_FALSE(s->isLookBoostApplied());
    }
}

TEST_F(GameSticksTest, LookBoostStaysWithTheWorldItWasAppliedTo) {
    GameAttackStick* s = stick<GameAttackStick>();
    // The world replaced while held: the first gets its value back, the
    // second is boosted once and restored once.
    {
        BoostWorld first, second;
        route(makePress(150, 150, 0, kInputDeviceTouch));
        s->updateLookBoost(&first, &first.lookSensitivity);
        EXPECT_FLOAT_EQ(first.lookSensitivity, 1.2f);
        s->updateLookBoost(&second, &second.lookSensitivity);
        EXPECT_FLOAT_EQ(first.lookSensitivity, 0.6f);
        EXPECT_FLOAT_EQ(second.lookSensitivity, 1.2f);
        route(makeRelease(150, 150, 0, kInputDeviceTouch));
        s->updateLookBoost(&second, &second.lookSensitivity);
        EXPECT_FLOAT_EQ(second.lookSensitivity, 0.6f);
    }
    // The boosted world deleted, another current on release: the other one
    // was never multiplied and is not divided.
    {
        auto* gone = new BoostWorld();
        BoostWorld next;
        route(makePress(150, 150, 0, kInputDeviceTouch));
        s->updateLookBoost(gone, &gone->lookSensitivity);
        delete gone;
        route(makeRelease(150, 150, 0, kInputDeviceTouch));
        s->updateLookBoost(&next, &next.lookSensitivity);
        EXPECT_FLOAT_EQ(next.lookSensitivity, 0.6f);
        EXPECT_FALSE(s->isLookBoostApplied());
    }
    // No world: nothing to boost.
    route(makePress(150, 150, 0, kInputDeviceTouch));
    s->updateLookBoost(nullptr, nullptr);
    EXPECT_FALSE(s->isLookBoostApplied());
    // The stick gone while held: the world is not left boosted.
    BoostWorld last;
    s->updateLookBoost(&last, &last.lookSensitivity);
    EXPECT_FLOAT_EQ(last.lookSensitivity, 1.2f);
    s->destroy();
    EXPECT_FLOAT_EQ(last.lookSensitivity, 0.6f);
}

}  // namespace
}  // namespace keld::testing
