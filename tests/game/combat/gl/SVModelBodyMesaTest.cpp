// A combatant's hit reaction and its body's fall drawn on Mesa through the
// effects kit's 3D layer (128 x 128, cleared to a mid grey, the camera
// looking down at the origin): an orange heavy blow flashes bright and orange
// over the hit point (the shared additive particles), and a falling body
// raises earth-brown dust round its feet (the shared normal-blended ones).
// Every picture is kept as an artifact.
#include <gtest/gtest.h>

#include <string>

#include "engine/particles/SingleParticleEffects.h"
#include "framework/battle/Game3DEnvironment.h"
#include "game/combat/SVModel.h"
#include "game/weapons/SVWeapon.h"
#include "tests/game/effects/gl/EffectMesaTest.h"
#include "tests/support/GameDoubles.h"

namespace keld::testing {
namespace {

// A bodiless combatant: what is drawn is only its reactions.
class BareCombatant : public SVModel {
public:
    BareCombatant() : SVModel(std::string(), 0) {}
};

class SVModelBodyMesaTest : public EffectMesaTest {
protected:
    SVModelBodyMesaTest() : EffectMesaTest("combatant") {}

    // The battle's two shared particle systems in the kit's layer.
    void addSharedSystems(EffectKit& k) {
        keptSparks_ = Game3DModel::sharedSparkEffects;
        keptDust_ = Game3DEnvironment::sharedNormalParticles;
        auto* sparks = k.add(new SingleParticleEffects());
        auto* dust = k.add(new SingleParticleEffects());
        dust->setBlendMode(0);
        Game3DModel::sharedSparkEffects = sparks;
        Game3DEnvironment::sharedNormalParticles = dust;
        restore_ = true;
    }
    void releaseResources() override {
        if (restore_) {
            Game3DModel::sharedSparkEffects = keptSparks_;
            Game3DEnvironment::sharedNormalParticles = keptDust_;
        }
        EffectMesaTest::releaseResources();
    }

    test::TestGameState state_;

private:
    SingleParticleEffects* keptSparks_ = nullptr;
    SingleParticleEffects* keptDust_ = nullptr;
    bool restore_ = false;
};

INSTANTIATE_TEST_SUITE_P(Versions, SVModelBodyMesaTest, ::testing::Values(30), versionName);

TEST_P(SVModelBodyMesaTest, AHeavyOrangeBlowFlashesOrangeOverTheHitPoint) {
    EffectKit& k = makeKit();
    addSharedSystems(k);
    auto* victim = k.add(new BareCombatant(), 0.0f, 0.0f, 0.0f);
    auto* striker = k.add(new BareCombatant(), -40.0f, 0.0f, 0.0f);
    victim->radius = 20.0f;
    victim->modelTypeId = 1;
    // Chosen already: the reaction draws nothing synchronised.
    victim->hitEffectPoint[0] = 0.0f;
    victim->hitEffectPoint[1] = 20.0f;
    victim->hitEffectPoint[2] = 0.1f;
    SVWeapon blade;
    blade.wielder = striker;
    blade.hitSparkStyle = 0;
    blade.slashAngle = 45.0f;
    blade.heavyImpact = true;
    blade.hitColor = 0xFF7020;
    victim->showHitSpark(&blade);
    const Bytes pixels = frameAfter(3, "hit_reaction");
    const MeanColour centre = meanAt(pixels, 0.0f, 20.0f, 0.0f, 3);
    EXPECT_GT(centre.sum(), kEffectBare + 30.0f) << "the glow brightens the hit point";
    EXPECT_GT(centre.r, centre.b + 20.0f) << "in the weapon's orange";
    int x = 0, y = 0;
    pixelOf(0.0f, 20.0f, 0.0f, x, y);
    const MeanColour flash = brightest(pixels, x - 16, x + 16, y - 16, y + 16);
    EXPECT_GT(flash.sum(), kEffectBare + 200.0f) << "the flashes and streaks";
    EXPECT_GT(flash.r, flash.b + 60.0f) << "orange";
    EXPECT_NEAR(meanColour(pixels, 4, kEffectSide - 5, 2).sum(), kEffectBare, 6.0f) << "the corner stays bare";
    victim->destroy();
    striker->destroy();
}

TEST_P(SVModelBodyMesaTest, AFallingBodyRaisesEarthDustRoundItsFeet) {
    EffectKit& k = makeKit();
    addSharedSystems(k);
    auto* body = k.add(new BareCombatant(), 0.0f, 0.0f, 0.0f);
    body->radius = 40.0f;
    body->modelTypeId = 1;
    body->targetTypeId = 2;
    body->playBodyFall();
    const Bytes pixels = frameAfter(8, "body_fall");
    const MeanColour feet = meanAt(pixels, 0.0f, 10.0f, 0.0f, 6);
    EXPECT_GT(std::abs(feet.sum() - kEffectBare), 20.0f) << "dust over the feet";
    EXPECT_GT(feet.r, feet.b + 8.0f) << "earth-brown";
    EXPECT_NEAR(meanColour(pixels, 4, kEffectSide - 5, 2).sum(), kEffectBare, 6.0f) << "the corner stays bare";
    body->destroy();
}

}  // namespace
}  // namespace keld::testing
