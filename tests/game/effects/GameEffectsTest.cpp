// Fire lights, torches and glow bursts in the effects kit, and the game's
// effects installed in the fighters' and the game's seams: what a fighter
// and a battle world make through them, what the game's seam calls spawn,
// the shake focus on what the camera follows, the delayed shake held by the
// pause, and the uninstall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/object/Functor.h"
#include "engine/display/Layer2D.h"
#include "engine/display/Layer3D.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/particles/ParticleModule.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Light.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/fighters/FighterEffects.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "game/effects/GameEffects.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/blood/BloodEffects.h"
#include "game/effects/explosions/DirtExplosionEffect.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/explosions/EnergySphereExplosionEffect.h"
#include "game/effects/explosions/ExplosionEffect.h"
#include "game/effects/explosions/LightBeamExplosionEffect.h"
#include "game/effects/explosions/ShockwaveExplosionEffect.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/fire/SparkEffect.h"
#include "game/effects/shots/ShootingEffects.h"
#include "game/effects/sky/TorchLightBloom.h"
#include "game/effects/spawn/ImpactEffects.h"
#include "game/effects/spawn/ImpactShake.h"
#include "game/effects/spawn/LightsAndGlows.h"
#include "game/effects/weather/EnvironmentEffects.h"
#include "game/services/IGameEffects.h"
#include "support/EffectBattleWorld.h"
#include "support/EffectTestKit.h"
#include "support/GameDoubles.h"

namespace keld::testing {
namespace {

class GameEffectsTest : public EffectKitTest {
protected:
    void SetUp() override {
        EffectKitTest::SetUp();
        resetImpactSettings();
    }
    void TearDown() override {
        uninstallGameEffects();
        resetImpactSettings();
        EffectKitTest::TearDown();
    }
    template <class E>
    int countOf(DisplayObject& parent) {
        int n = 0;
        for (int32_t i = 0; i < parent.getNumChildren(); ++i) n += dynamic_cast<E*>(parent.getChildAt(i)) ? 1 : 0;
        return n;
    }
    Camera& camera() { return *kit().layer3D().camera; }

    test::TestGameState state_;
};

TEST_F(GameEffectsTest, AFireLightIsOrangeAndFlickersInABattleWorldOnly) {
    EXPECT_EQ(addFireLight(), nullptr);
    auto* world = new Game3DEnvironment();
    Light* light = addFireLight();
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->layer(), world);
    EXPECT_EQ(light->type(), Light::Point);
    EXPECT_EQ(light->priority, 0);
    EXPECT_FLOAT_EQ(light->fadeStart(), 150.0f);
    EXPECT_FLOAT_EQ(light->fadeEnd(), 700.0f);
    EXPECT_FLOAT_EQ(light->flickerRange()[0], 142.5f);
    EXPECT_FLOAT_EQ(light->flickerRange()[1], 665.0f);
    EXPECT_FLOAT_EQ(light->ambientStrength, 0.1f);
    world->destroy();
}

TEST_F(GameEffectsTest, ATorchHasItsBloomOnlyWithFullEffects) {
    for (int32_t setting : {0, 1}) {
        state_.profile["effectsSetting"] = setting;
        FlameEffect* torch = spawnTorchFlame(0, 10, 0, 10.0f, 0.15f);
        ASSERT_NE(torch, nullptr);
        EXPECT_EQ(torch->tongueCount(), 4);
        TorchLightBloom* bloom = nullptr;
        for (int32_t i = 0; i < torch->getNumChildren(); ++i) {
            if (auto* b = dynamic_cast<TorchLightBloom*>(torch->getChildAt(i))) bloom = b;
        }
        EXPECT_EQ(bloom != nullptr, setting == 1) << "setting " << setting;
        if (bloom) EXPECT_FLOAT_EQ(bloom->bloomSize, 0.45f);
        kit().stepFrames(90);
        EXPECT_TRUE(torch->isRunning()) << "burns until removed";
    }
}

TEST_F(GameEffectsTest, AGlowBurstGoesBelowOrAboveAndIsGoneAtThreeQuarters) {
    DisplayObject& panel = kit().layer2D();
    auto* first = panel.addChild(new DisplayObject());
    auto* second = panel.addChild(new DisplayObject());
    spawnGlowBurst(&panel, 0xFFCC00, 0, 40, 50, 0, 2.0f);
    // Both the glow and the sparks are at index 0, the sparks last: first.
    ASSERT_EQ(panel.getNumChildren(), 4);
    auto* sparks = dynamic_cast<SparkEffect*>(panel.getChildAt(0));
    TypedReference<Sprite> glow(dynamic_cast<Sprite*>(panel.getChildAt(1)));
    ASSERT_NE(sparks, nullptr);
    ASSERT_TRUE(glow.get());
    EXPECT_EQ(panel.getChildAt(2), first);
    EXPECT_EQ(panel.getChildAt(3), second);
    EXPECT_EQ(glow->getPosition(), (Vector3{40, 50, 0}));
    EXPECT_EQ(sparks->getPosition(), (Vector3{40, 50, 0}));
    EXPECT_FLOAT_EQ(glow->scaleX, 0.0f);

    spawnGlowBurst(&panel, 0xFFCC00, -1, 0, 0, 0, 1.0f);
    EXPECT_NE(dynamic_cast<SparkEffect*>(panel.getChildAt(panel.getNumChildren() - 1)), nullptr);
    EXPECT_NE(dynamic_cast<Sprite*>(panel.getChildAt(panel.getNumChildren() - 2)), nullptr);

    kit().stepFrames(8);
    ASSERT_TRUE(glow.get());
    EXPECT_NEAR(glow->scaleX, 2.0f, 0.05f);
    EXPECT_GT(glow->rotationZ, 20.0f);
    kit().stepFrames(8);
    ASSERT_TRUE(glow.get());
    EXPECT_LT(glow->scaleX, 2.0f);
    EXPECT_LT(glow->alpha, 1.0f);
    kit().stepFrames(8);
    EXPECT_FALSE(glow.get());
}

TEST_F(GameEffectsTest, InstalledTheFightersAndTheWorldMakeTheGamesEffects) {
    setDefaultBlendMode(0);
    installGameEffects();
    EXPECT_EQ(defaultBlendMode(), 1);
    EXPECT_EQ(&fighterEffects(), static_cast<IFighterEffects*>(installedGameEffects()));
    EXPECT_EQ(&gameEffects(), static_cast<IGameEffects*>(installedGameEffects()));
    ASSERT_NE(GamePauseWindow::delayedShakeCallback(), nullptr);

    Game3DModel* fighter = kit().add(new Game3DModel(), 0, 0, 0);
    EXPECT_NE(dynamic_cast<AuraEffect*>(fighter->getAuraEffect()), nullptr);
    auto* world = new Game3DEnvironment();
    EXPECT_NE(dynamic_cast<BloodEffects*>(world->bloodEffects), nullptr);
    EXPECT_NE(dynamic_cast<ShootingEffects*>(world->shootingEffects()), nullptr);
    EXPECT_NE(dynamic_cast<EnvironmentEffects*>(world->environmentEffects()), nullptr);
    world->destroy();

    // The game's seam calls spawn the effects of their names.
    IGameEffects& seam = gameEffects();
    const int32_t k = kit().layer3D().getNumChildren();
    const std::array<float, 3> hand = fighter->getAttachPointPosition("r_hand", true);
    seam.spawnHandShockwave(fighter, "r_hand", 0.75f);
    seam.spawnEnergySphereBurst(fighter, 0x00FF00);
    seam.spawnLightBeamEffect(fighter, "", 0xFFFFFF, 1.0f, 3.0f);
    seam.spawnDirtExplosionEffect(5, 0, 5, 1.0f);
    seam.spawnSilentEnergyExplosion(0xFF00FF, 5, 0, 5, 1.0f);
    Layer3D& layer = kit().layer3D();
    auto* wave = dynamic_cast<ShockwaveExplosionEffect*>(layer.getChildAt(k + 0));
    ASSERT_NE(wave, nullptr);
    EXPECT_FLOAT_EQ(wave->getSize(), 0.75f);
    EXPECT_FALSE(wave->withSparks);
    EXPECT_EQ(wave->getPosition(), (Vector3{hand[0], hand[1], hand[2]}));
    EXPECT_NE(dynamic_cast<EnergySphereExplosionEffect*>(layer.getChildAt(k + 1)), nullptr);
    EXPECT_NE(dynamic_cast<ShockwaveExplosionEffect*>(layer.getChildAt(k + 2)), nullptr);
    auto* beam = dynamic_cast<LightBeamExplosionEffect*>(layer.getChildAt(k + 3));
    ASSERT_NE(beam, nullptr);
    EXPECT_FLOAT_EQ(beam->duration(), 3.0f);
    EXPECT_NE(dynamic_cast<DirtExplosionEffect*>(layer.getChildAt(k + 4)), nullptr);
    auto* energy = dynamic_cast<EnergyExplosionEffect*>(layer.getChildAt(k + 5));
    ASSERT_NE(energy, nullptr);
    EXPECT_TRUE(energy->withRays);

    // The fighters' seam: the module's explosion with its kind as on-ground.
    fighterEffects().spawnImpactExplosion(0, -1, 1, 2, 3, 1.0f, 0.0f);
    auto* air = dynamic_cast<ExplosionEffect*>(layer.getChildAt(layer.getNumChildren() - 1));
    ASSERT_NE(air, nullptr);
    EXPECT_FALSE(air->onGround);

    uninstallGameEffects();
    EXPECT_EQ(defaultBlendMode(), 0);
    EXPECT_EQ(installedGameEffects(), nullptr);
    EXPECT_EQ(GamePauseWindow::delayedShakeCallback(), nullptr);
    EXPECT_NE(&fighterEffects(), nullptr);
    EXPECT_EQ(dynamic_cast<GameEffects*>(&gameEffects()), nullptr);
    setDefaultBlendMode(1);
}

TEST_F(GameEffectsTest, TheShakeFocusFollowsWhatTheCameraFollows) {
    installGameEffects();
    Game3DModel* hero = kit().add(new Game3DModel(), 300, 0, 0);
    EffectBattleWorld world(&camera(), hero);
    kit().stepFrames(1);
    EXPECT_EQ(impactSettings().shakeFocusPoint, (Vector3{300, 0, 0}));
    // An impact by the hero shakes; one by the origin, 300 away, does not.
    shakeCameraAt(0, 0, 0, 1.0f, 0.0f);
    EXPECT_FALSE(camera().isShaking());
    shakeCameraAt(280, 0, 0, 1.0f, 0.0f);
    EXPECT_TRUE(camera().isShaking());
}

TEST_F(GameEffectsTest, TheDelayedShakeWaitsOutThePause) {
    installGameEffects();
    shakeCameraAt(50, 0, 0, 1.0f, 0.5f);
    kit().stepFrames(6);
    GamePauseWindow::pauseGame();
    kit().stepFrames(30);
    EXPECT_FALSE(camera().isShaking());
    GamePauseWindow::resumeGame();
    kit().stepFrames(8);
    EXPECT_FALSE(camera().isShaking());
    kit().stepFrames(3);
    EXPECT_TRUE(camera().isShaking());
}

}  // namespace
}  // namespace keld::testing
