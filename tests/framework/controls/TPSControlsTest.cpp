// The third-person battle HUD on the UI rig (480 x 320, fake clock) as the
// application's 2D scene layer: the attack stick it adds, its corner and
// look, and the look boost of the current world while the stick is held.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/object/ApplicationEvents.h"
#include "engine/data/Profile.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/LayoutManager.h"
#include "framework/battle/TPSEnvironment.h"
#include "framework/controls/TPSControls.h"
#include "framework/hud/GameAttackStick.h"
#include "framework/hud/GameMoveStick.h"
#include "framework/profile/GamePlayer.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class TPSControlsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        hud = new TPSControls();
        layer = hud;
        application->setScene(hud, nullptr);
        deleteDeferredObjects();
        frames().step();
    }
    void TearDown() override {
        hud = nullptr;
        UiTest::TearDown();
    }

    GameAttackStick* stick() const { return hud->attackStick.get(); }
    // The stick's centre in stage units.
    Vector2 stickCentre() const {
        const GameAttackStick* s = stick();
        return {s->x + s->width * s->scaleX * 0.5f, s->y + s->height * s->scaleY * 0.5f};
    }
    void press() {
        const Vector2 c = stickCentre();
        route(makePress(c.x, c.y, 0, kInputDeviceTouch));
    }
    void release() {
        const Vector2 c = stickCentre();
        route(makeRelease(c.x, c.y, 0, kInputDeviceTouch));
    }
    int countChildren(const char* className) const {
        int n = 0;
        for (DisplayObject* child : hud->children()) n += child->getClassName() == className ? 1 : 0;
        return n;
    }

    TPSControls* hud = nullptr;
};

TEST_F(TPSControlsTest, TheAttackStickSitsInTheBottomRightCornerOnce) {
    EXPECT_EQ(hud->getClassName(), "TPSControls");
    EXPECT_FALSE(hud->showRadar);
    GameAttackStick* s = stick();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->parent, hud);
    // Auto-aim, full travel, always shown; drags, presses and releases
    // reach the world too, taps not.
    EXPECT_TRUE(s->autoAim);
    EXPECT_TRUE(s->ignoreKnobSize);
    EXPECT_FALSE(s->getDimWhenIdle());
    EXPECT_FALSE(s->getHideWhenIdle());
    EXPECT_TRUE(s->passDrag);
    EXPECT_TRUE(s->passPress);
    EXPECT_TRUE(s->passRelease);
    EXPECT_FALSE(s->passTap);
    // Opaque boxes: the base 0x444444 100 x 100, the knob 0x888888 30 x 30.
    EXPECT_FLOAT_EQ(s->alpha, 1.0f);
    EXPECT_EQ(s->background()->getColor(), 0x444444);
    EXPECT_FLOAT_EQ(s->background()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(s->background()->width, 100.0f);
    EXPECT_EQ(s->knobSprite()->getColor(), 0x888888);
    EXPECT_FLOAT_EQ(s->knobSprite()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(s->knobSprite()->width, 30.0f);
    EXPECT_TRUE(s->knobSprite()->getTextureName().empty());
    // Registered by name, `margin` in from the bottom-right corner.
    LayoutEntry* entry = hud->layoutManager->getEntry("attackStick");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->component.get(), s);
    EXPECT_EQ(entry->anchorKind, 8);
    EXPECT_FLOAT_EQ(entry->offsetX, -10.0f);
    EXPECT_FLOAT_EQ(entry->offsetY, 10.0f);
    EXPECT_FLOAT_EQ(s->x, 480.0f - 10.0f - 100.0f);
    EXPECT_FLOAT_EQ(s->y, 10.0f);
    // A pause button in place of the radar.
    EXPECT_EQ(hud->radar.get(), nullptr);
    Button* pause = hud->pauseButton.get();
    EXPECT_NE(pause, nullptr);
    // Built again: nothing new.
    hud->buildHud();
    EXPECT_EQ(stick(), s);
    EXPECT_EQ(countChildren("GameAttackStick"), 1);
    EXPECT_EQ(hud->pauseButton.get(), pause);
    EXPECT_EQ(hud->radar.get(), nullptr);
}

// The corner holds at any window size: stage units, anchored.
class TPSControlsScreenTest : public TPSControlsTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    TPSControlsScreenTest() {
        screenWidth = GetParam().first;
        screenHeight = GetParam().second;
    }
};

TEST_P(TPSControlsScreenTest, TheAttackStickKeepsItsCorner) {
    GameAttackStick* s = stick();
    ASSERT_GT(hud->width, 0.0f);
    EXPECT_FLOAT_EQ(s->x + s->width, hud->width - hud->margin);
    EXPECT_FLOAT_EQ(s->y, hud->margin);
    EXPECT_TRUE(hits(*s, stickCentre().x, stickCentre().y));
}

INSTANTIATE_TEST_SUITE_P(Screens, TPSControlsScreenTest,
                         ::testing::Values(std::make_pair(480, 320), std::make_pair(1280, 720)));

TEST_F(TPSControlsTest, LayoutKeepsATexturedBaseClearsTheKnobAndScales) {
    GameAttackStick* s = stick();
    addTexture("tps_base.png", 64, 64);
    addTexture("tps_knob.png", 16, 16);
    s->setChildTexture(UIComponent::kBackgroundId, "tps_base.png", 120.0f, 120.0f, 0.0f, 0.0f);
    s->setChildTexture(AnalogStick::KNOB_ID, "tps_knob.png", 40.0f, 40.0f, 0.0f, 0.0f);
    s->alpha = 0.0f;
    s->knobSprite()->alpha = 0.3f;
    hud->margin = 20.0f;
    hud->attackStickScale = 1.5f;
    hud->layoutSticks(0);
    EXPECT_FLOAT_EQ(s->alpha, 1.0f);
    EXPECT_EQ(s->background()->getTextureName(), "tps_base.png");
    EXPECT_FLOAT_EQ(s->background()->width, 120.0f);
    EXPECT_TRUE(s->knobSprite()->getTextureName().empty());
    EXPECT_FLOAT_EQ(s->knobSprite()->alpha, 1.0f);
    EXPECT_FLOAT_EQ(s->knobSprite()->width, 40.0f);
    EXPECT_FLOAT_EQ(s->scaleX, 1.5f);
    EXPECT_FLOAT_EQ(s->scaleY, 1.5f);
    // The scaled stick still ends `margin` in from the corner.
    EXPECT_FLOAT_EQ(s->x, 480.0f - 20.0f - 120.0f * 1.5f);
    EXPECT_FLOAT_EQ(s->y, 20.0f);
}

TEST_F(TPSControlsTest, OptionsChangedLaysOutBothSticksTheAttackStickStaysInItsCorner) {
    auto* player = new GamePlayer();
    Profile::setSingleton(player);
    GameAttackStick* s = stick();
    GameMoveStick* move = hud->moveStick.get();
    ASSERT_NE(move, nullptr);
    hud->attackStickScale = 0.8f;
    struct Row {
        int dynamic;
        float moveScale;
        bool floating;
        float moveOffset;
    };
    for (const Row row : {Row{1, 0.75f, true, 0.0f}, Row{0, 1.0f, false, 10.0f}}) {
        SCOPED_TRACE(row.dynamic);
        player->addIntProperty("dynamicSticks", row.dynamic, true);
        // Faded out meanwhile: the layout makes it opaque again.
        s->alpha = 0.0f;
        applicationEvents().dispatchEvent(Game3DEnvironment::kOptionsChanged);
        EXPECT_FLOAT_EQ(move->scaleX, row.moveScale);
        EXPECT_EQ(move->isFloating(), row.floating);
        LayoutEntry* moveEntry = hud->layoutManager->getEntry("moveStick");
        ASSERT_NE(moveEntry, nullptr);
        EXPECT_EQ(moveEntry->anchorKind, 6);
        EXPECT_FLOAT_EQ(moveEntry->offsetX, row.moveOffset);
        // The attack stick: never floating, its own scale, its corner.
        EXPECT_FALSE(s->isFloating());
        EXPECT_FLOAT_EQ(s->scaleX, 0.8f);
        EXPECT_FLOAT_EQ(s->alpha, 1.0f);
        EXPECT_FLOAT_EQ(s->x + s->width * 0.8f, 480.0f - 10.0f);
        EXPECT_FLOAT_EQ(s->y, 10.0f);
    }
    Profile::setSingleton(nullptr);
}

TEST_F(TPSControlsTest, HeldInAutoAimTheStickAnnouncesOnlyItsFlag) {
    float lastX = -7.0f;
    applicationEvents().setFloatProperty("attackX", lastX);
    press();
    frames().step(2);
    EXPECT_TRUE(stick()->isActive());
    EXPECT_EQ(applicationEvents().getIntProperty("autoAimAttacked"), 1);
    EXPECT_EQ(applicationEvents().getIntProperty("attacked"), 0);
    EXPECT_FLOAT_EQ(applicationEvents().getFloatProperty("attackX"), lastX);
    release();
    frames().step();
    EXPECT_EQ(applicationEvents().getIntProperty("autoAimAttacked"), 0);
}

TEST_F(TPSControlsTest, TheLookSensitivityIsDoubledOnceWhileTheStickIsHeld) {
    for (const bool pad : {false, true}) {
        SCOPED_TRACE(pad);
        auto* world = new TPSEnvironment();
        if (pad) connectGamePad();
        std::vector<float> seen;
        press();
        frames().step();
        seen.push_back(world->lookSensitivity);
        frames().step();
        seen.push_back(world->lookSensitivity);
        EXPECT_EQ(hud->isLookBoostApplied(), !pad);
        release();
        frames().step();
        seen.push_back(world->lookSensitivity);
        const float held = pad ? 0.6f : 1.2f;
        EXPECT_EQ(seen, (std::vector<float>{held, held, 0.6f}));
        EXPECT_FALSE(hud->isLookBoostApplied());
        world->destroy();
        deleteDeferredObjects();
    }
}

TEST_F(TPSControlsTest, TheBoostGoesBackToTheWorldItWasAppliedTo) {
    // Replaced while held: the first world gets its value back at once; the
    // second is boosted and restored on release.
    auto* first = new TPSEnvironment();
    press();
    frames().step();
    EXPECT_FLOAT_EQ(first->lookSensitivity, 1.2f);
    auto* second = new TPSEnvironment();
    frames().step();
    EXPECT_FLOAT_EQ(first->lookSensitivity, 0.6f);
    EXPECT_FLOAT_EQ(second->lookSensitivity, 1.2f);
    release();
    frames().step();
    EXPECT_FLOAT_EQ(second->lookSensitivity, 0.6f);
    first->destroy();
    deleteDeferredObjects();

    // The boosted world deleted while held, another current on release:
    // that one was never multiplied and is not divided.
    press();
    frames().step();
    EXPECT_FLOAT_EQ(second->lookSensitivity, 1.2f);
    second->destroy();
    deleteDeferredObjects();
    auto* third = new TPSEnvironment();
    release();
    frames().step();
    EXPECT_FLOAT_EQ(third->lookSensitivity, 0.6f);
    EXPECT_FALSE(hud->isLookBoostApplied());

    // A battle world without a look: nothing boosted, the boosted one restored.
    press();
    frames().step();
    EXPECT_FLOAT_EQ(third->lookSensitivity, 1.2f);
    auto* plain = new Game3DEnvironment();
    frames().step();
    EXPECT_FLOAT_EQ(third->lookSensitivity, 0.6f);
    EXPECT_FALSE(hud->isLookBoostApplied());
    plain->destroy();
    third->destroy();
    deleteDeferredObjects();

    // The HUD gone while held: the world is not left boosted.
    auto* last = new TPSEnvironment();
    frames().step();
    EXPECT_FLOAT_EQ(last->lookSensitivity, 1.2f);
    application->set2DLayer(nullptr);
    hud = nullptr;
    deleteDeferredObjects();
    EXPECT_FLOAT_EQ(last->lookSensitivity, 0.6f);
    last->destroy();
    deleteDeferredObjects();
}

}  // namespace
}  // namespace keld::testing
