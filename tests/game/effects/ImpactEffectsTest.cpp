// The impact module in the effects kit (30 fps, listener at the origin):
// its defaults (the effect alone), the gate and the parent override, the
// impact sounds after the delay, the bolt's end burst, the flame's strength
// and timed stop, the scorch mark's life; the camera shake by distance from
// the focus, the stronger shake kept, the delayed shake and its state, the
// points held to what the camera takes; the impact light's fades and what
// switches it off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/data/Profile.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/options/GraphicsOption.h"
#include "engine/graphics/options/GraphicsOptionChoice.h"
#include "engine/graphics/options/GraphicsOptionSet.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/explosions/ExplosionEffect.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/fire/LightningEffect.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/effects/spawn/ImpactShake.h"
#include "support/EffectSoundBundle.h"
#include "support/EffectTestKit.h"
#include "support/GameDoubles.h"

namespace keld::testing {
namespace {

int lightsOf(const Layer& layer) {
    int n = 0;
    for (const Light* l = layer.firstLight(); l; l = l->layerNext) ++n;
    return n;
}

class ImpactEffectsTest : public EffectKitTest {
protected:
    void SetUp() override {
        EffectKitTest::SetUp();
        resetImpactSettings();
        hadProfile_ = Profile::current() != nullptr;
        if (!hadProfile_) Profile::setSingleton(new Profile);
        keptQuality_ = Profile::current()->effectsQuality;
        useLighting("1");
    }
    // The renderer's "lighting" option at the value (the recording back end
    // offers only "0" by itself).
    void useLighting(const char* value) {
        IGraphics* graphics = graphicsInstance();
        ASSERT_NE(graphics, nullptr);
        GraphicsOption* option = graphics->graphicsOptions.find("lighting");
        if (!option) option = graphics->addOptionNamed("lighting", "lighting");
        bool offered = false;
        for (const auto& choice : option->choices()) offered = offered || choice->valueText == value;
        if (!offered) option->addChoiceNamed(value, value);
        graphics->setOptionValue("lighting", value);
    }
    void TearDown() override {
        Profile::current()->effectsQuality = keptQuality_;
        if (!hadProfile_) Profile::setSingleton(nullptr);
        resetImpactSettings();
        EffectKitTest::TearDown();
    }
    Camera& camera() { return *kit().layer3D().camera; }
    int32_t shakePoints() { return camera().shakeState().segmentCount - 1; }

    test::TestGameState state_;
    bool hadProfile_ = false;
    int32_t keptQuality_ = 2;
};

TEST_F(ImpactEffectsTest, WithTheDefaultsAnExplosionIsTheEffectAlone) {
    EffectSoundBundle sounds({"hit_a.wav"});
    impactSettings().explosionImpactSounds.clear();
    ASSERT_NE(spawnExplosion(true, 0xFF0000, 10, 0, 0, 1.0f, 0.0f), nullptr);
    ASSERT_NE(spawnEnergyExplosion(-1, -1, 10, 0, 0, 1.0f, 0.0f), nullptr);
    kit().stepFrames(2);
    EXPECT_FALSE(camera().isShaking());
    EXPECT_EQ(lightsOf(kit().layer3D()), 0);
    EXPECT_TRUE(sounds.takePlaying().empty());
    // Switched on, the same explosion shakes and lights the spot.
    impactSettings().shakeOnImpact = 1;
    impactSettings().flashLightOnImpact = 1;
    spawnExplosion(true, 0xFF0000, 10, 0, 0, 1.0f, 0.0f);
    EXPECT_TRUE(camera().isShaking());
    EXPECT_EQ(lightsOf(kit().layer3D()), 1);
}

TEST_F(ImpactEffectsTest, TheGateAndTheParentOverride) {
    impactSettings().impactModuleEnabled = 0;
    EXPECT_EQ(spawnExplosion(true, -1, 0, 0, 0, 1.0f, 0.0f), nullptr);
    EXPECT_EQ(spawnScorchMark(0, 0, 0, 10.0f, -1, -1), nullptr);
    shakeCameraAt(0, 0, 0, 1.0f, 0.0f);
    EXPECT_FALSE(camera().isShaking());
    EXPECT_EQ(addImpactLight(0xFFFFFF, 0, 0, 0, 1.0f, 0.0f, -1.0f), nullptr);
    impactSettings().impactModuleEnabled = 1;
    auto* holder = kit().add(new DisplayObject());
    impactSettings().effectsParentOverride = holder;
    ExplosionEffect* e = spawnExplosion(true, -1, 0, 0, 0, 1.0f, 0.0f);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->parent, holder);
}

TEST_F(ImpactEffectsTest, AListedImpactSoundPlaysAfterTheDelayAtThePoint) {
    EffectSoundBundle sounds({"hit_a.wav", "hit_b.wav"});
    impactSettings().explosionImpactSounds = {"hit_a.wav", "hit_b.wav"};
    spawnExplosion(true, -1, 40, 0, 30, 1.0f, 0.3f);
    kit().stepFrames(8);
    EXPECT_TRUE(sounds.takePlaying().empty());
    kit().stepFrames(2);
    const auto playing = sounds.takePlaying();
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_TRUE(playing[0].name == "hit_a.wav" || playing[0].name == "hit_b.wav");
    EXPECT_EQ(playing[0].at, (Vector3{40, 0, 30}));
    // Switched off, or for the energy burst's empty list: none.
    impactSettings().impactSoundsEnabled = 0;
    spawnExplosion(true, -1, 40, 0, 30, 1.0f, 0.0f);
    impactSettings().impactSoundsEnabled = 1;
    spawnEnergyExplosion(-1, -1, 40, 0, 30, 1.0f, 0.0f);
    spawnSilentEnergyExplosion(-1, -1, 40, 0, 30, 1.0f, 0.0f);
    EXPECT_TRUE(sounds.takePlaying().empty());
}

TEST_F(ImpactEffectsTest, ABoltsEndBurstGoesOffAtOnce) {
    struct Row {
        const char* name;
        float width, burst, delay;
        float burstSize;  // 0: none
    };
    const Row rows[] = {
        {"burst 0", 10.0f, 0.0f, 0.0f, 0.0f},
        {"burst -1, width 10", 10.0f, -1.0f, 0.0f, 7.0f},
        {"burst 3, delay 1", 10.0f, 3.0f, 1.0f, 3.0f},
    };
    for (const Row& r : rows) {
        const int32_t before = kit().layer3D().getNumChildren();
        LightningEffect* bolt = spawnLightningBolt(-1, -1, 0, 0, 0, 100, 20, 0, r.width, r.burst, -1, -1, r.delay);
        ASSERT_NE(bolt, nullptr) << r.name;
        EXPECT_EQ(bolt->kind, 0);
        EXPECT_FLOAT_EQ(bolt->displacement, 100.0f);
        EXPECT_FLOAT_EQ(bolt->segmentLength, 8.0f);
        EXPECT_TRUE(bolt->ignoreLighting);
        const int32_t made = kit().layer3D().getNumChildren() - before;
        if (r.burstSize == 0.0f) {
            EXPECT_EQ(made, 1) << r.name;
            continue;
        }
        ASSERT_EQ(made, 2) << r.name;
        auto* burst = dynamic_cast<EnergyExplosionEffect*>(kit().layer3D().getChildAt(before + 1));
        ASSERT_NE(burst, nullptr) << r.name;
        EXPECT_FLOAT_EQ(burst->getSize(), r.burstSize) << r.name;
        EXPECT_EQ(burst->getPosition(), (Vector3{100, 20, 0}));
        EXPECT_NEAR(burst->color1.y / burst->color1.x, 1.0f, 0.01f) << "yellow";
        EXPECT_EQ(burst->color1.z, 0.0f);
        kit().stepFrames(1);
        EXPECT_TRUE(burst->triggered) << r.name;
    }
}

TEST_F(ImpactEffectsTest, AFlamesStrengthAndTimedStop) {
    FlameEffect* flame = spawnFlameEffect(0, 0, 0, 20.0f, -1.0f, 2.0f, 1.0f);
    ASSERT_NE(flame, nullptr);
    EXPECT_FLOAT_EQ(flame->flameStrength, 0.13f);
    EXPECT_EQ(flame->tongueCount(), 4);
    FlameEffect* torch = spawnFlameEffect(0, 0, 0, 20.0f, 0.5f, 0.0f, 0.0f);
    kit().stepFrames(88);
    EXPECT_FALSE(flame->isStopping(true));
    kit().stepFrames(4);
    EXPECT_TRUE(flame->isStopping(true) || flame->isFinished());
    kit().stepFrames(60);
    EXPECT_TRUE(torch->isRunning());
    EXPECT_FLOAT_EQ(torch->flameStrength, 0.5f);
}

TEST_F(ImpactEffectsTest, AScorchMarkIsWholeForThreeSecondsAndGoneAtSix) {
    auto* other = kit().add(new DisplayObject());
    TypedReference<Sprite> mark(spawnScorchMark(10, 0, 20, 30.0f, -1.0f, -1.0f));
    ASSERT_TRUE(mark.get());
    EXPECT_EQ(kit().layer3D().getChildAt(0), mark.get());
    EXPECT_NE(kit().layer3D().getChildAt(1), nullptr);
    (void)other;
    const float alpha = mark->alpha;
    EXPECT_GE(alpha, 0.8f);
    EXPECT_LT(alpha, 1.0f);
    EXPECT_FLOAT_EQ(mark->rotationX, 90.0f);
    EXPECT_GE(mark->y, 0.5f);
    EXPECT_LE(mark->y, 1.5f);
    EXPECT_FLOAT_EQ(mark->sortDepthFixed, 1000000.0f);
    kit().stepFrames(89);
    EXPECT_FLOAT_EQ(mark->alpha, alpha);
    EXPECT_GT(mark->scaleX, 0.0f);
    kit().stepFrames(45);
    ASSERT_TRUE(mark.get());
    EXPECT_LT(mark->alpha, alpha);
    EXPECT_GT(mark->alpha, 0.0f);
    kit().stepFrames(48);
    EXPECT_FALSE(mark.get());
}

TEST_F(ImpactEffectsTest, TheShakeWeakensWithTheDistanceFromTheFocus) {
    struct Row {
        const char* name;
        float distance, multiplier, durationMultiplier;
        bool shakes;
        float magnitude, duration;
        int32_t points;
    };
    const Row rows[] = {
        {"100 units", 100.0f, 1.0f, 1.0f, true, 15.0f, 0.8f, 9},
        {"400 units", 400.0f, 1.0f, 1.0f, false, 0, 0, 0},
        {"300 units: t 0.5 is not enough", 300.0f, 1.0f, 1.0f, false, 0, 0, 0},
        {"0.5 units: t capped at 2", 0.5f, 1.0f, 1.0f, true, 20.0f, 0.8f, 9},
        {"400 units, attenuation x 2", 400.0f, 2.0f, 1.0f, true, 7.5f, 0.5625f, 6},
        // More points than the camera takes would only stop its shake.
        {"a duration multiplier of 100", 100.0f, 1.0f, 100.0f, true, 15.0f, 80.0f, 254},
    };
    impactSettings().shakeFocusPoint = {50, 0, 50};
    for (const Row& r : rows) {
        camera().shake(0, 0.0f, 0.0f);
        impactSettings().impactShakeMultiplier = r.multiplier;
        impactSettings().impactShakeDurationMultiplier = r.durationMultiplier;
        shakeCameraAt(50 + r.distance, 0, 50, 1.0f, 0.0f);
        EXPECT_EQ(camera().isShaking(), r.shakes) << r.name;
        if (!r.shakes) continue;
        EXPECT_FLOAT_EQ(camera().getShakeMagnitude(), r.magnitude) << r.name;
        EXPECT_FLOAT_EQ(camera().shakeState().duration, r.duration) << r.name;
        EXPECT_EQ(shakePoints(), r.points) << r.name;
    }
}

TEST_F(ImpactEffectsTest, AWeakerImpactLeavesAStrongerShakeAlone) {
    // At 50 units t is 2: magnitude 20 x strength.
    shakeCameraAt(50, 0, 0, 2.0f, 0.0f);
    const float strong = camera().getShakeMagnitude();
    EXPECT_FLOAT_EQ(strong, 40.0f);
    kit().stepFrames(4);
    shakeCameraAt(50, 0, 0, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(camera().getShakeMagnitude(), strong);
    const int32_t segment = camera().shakeState().segmentIndex;
    EXPECT_GT(segment, 0);
    // An equal one restarts it.
    shakeCameraAt(50, 0, 0, 2.0f, 0.0f);
    EXPECT_EQ(camera().shakeState().segmentIndex, 0);
    shakeCameraAt(50, 0, 0, 3.0f, 0.0f);
    EXPECT_FLOAT_EQ(camera().getShakeMagnitude(), 60.0f);
}

TEST_F(ImpactEffectsTest, ADelayedShakeIsDroppedWhenTheStateChanged) {
    impactSettings().impactShakeIntensityMultiplier = 2.0f;
    kit().app().setTag(7);
    shakeCameraAt(100, 0, 0, 1.0f, 0.5f);
    impactSettings().impactShakeIntensityMultiplier = 1.0f;
    EXPECT_FALSE(camera().isShaking());
    kit().stepFrames(16);
    // With the record's multipliers, which are put back afterwards.
    ASSERT_TRUE(camera().isShaking());
    EXPECT_FLOAT_EQ(camera().getShakeMagnitude(), 30.0f);
    EXPECT_FLOAT_EQ(impactSettings().impactShakeIntensityMultiplier, 1.0f);

    camera().shake(0, 0.0f, 0.0f);
    shakeCameraAt(100, 0, 0, 1.0f, 0.5f);
    kit().app().setTag(8);
    kit().stepFrames(16);
    EXPECT_FALSE(camera().isShaking());
}

TEST_F(ImpactEffectsTest, AnImpactLightFadesInAndOutThenGoes) {
    struct Row {
        const char* name;
        float delay;
        int fullFrame, fadingFrame, goneFrame;
    };
    Light* light = addImpactLight(0xFF8000, 0, 10, 0, 1.0f, 0.0f, -1.0f);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->type(), Light::Point);
    EXPECT_FLOAT_EQ(light->ambientStrength, 0.05f);
    EXPECT_EQ(lightsOf(kit().layer3D()), 1);
    EXPECT_FLOAT_EQ(light->brightness, 0.0f);
    kit().stepFrames(4);
    EXPECT_GT(light->brightness, 0.0f);
    EXPECT_LT(light->brightness, 0.75f);
    kit().stepFrames(6);
    EXPECT_FLOAT_EQ(light->brightness, 0.75f);
    kit().stepFrames(10);
    EXPECT_LT(light->brightness, 0.75f);
    kit().stepFrames(12);
    EXPECT_EQ(lightsOf(kit().layer3D()), 0);
}

TEST_F(ImpactEffectsTest, NoImpactLightWithoutLightingOrEffectsQuality) {
    useLighting("0");
    EXPECT_EQ(addImpactLight(0xFFFFFF, 0, 0, 0, 1.0f, 0.0f, -1.0f), nullptr);
    useLighting("1");
    Profile::current()->effectsQuality = 0;
    EXPECT_EQ(addImpactLight(0xFFFFFF, 0, 0, 0, 1.0f, 0.0f, -1.0f), nullptr);
    Profile::current()->effectsQuality = 2;
    EXPECT_NE(addImpactLight(0xFFFFFF, 0, 0, 0, 1.0f, 0.0f, -1.0f), nullptr);
}

}  // namespace
}  // namespace keld::testing
