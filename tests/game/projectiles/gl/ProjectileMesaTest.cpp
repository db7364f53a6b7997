// Projectiles drawn on Mesa through the effects kit's 3D layer (128 x 128,
// cleared to a mid grey, the camera looking down at the origin): an arrow
// and a ballista bolt crossing from the left, a blue magic bolt with its
// trail above them, and a fire bomb's impact on the right. The picture is
// kept as an artifact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/particles/SingleParticleEffects.h"
#include "framework/battle/Game3DEnvironment.h"
#include "framework/projectiles/GameProjectile.h"
#include "game/combat/SVModel.h"
#include "game/projectiles/Projectile.h"
#include "game/weapons/SVWeapon.h"
#include "tests/game/effects/gl/EffectMesaTest.h"
#include "tests/support/GameDoubles.h"

namespace keld::testing {
namespace {

class BareShooter : public SVModel {
public:
    BareShooter() : SVModel(std::string(), 0) {}
};

class ProjectileMesaTest : public EffectMesaTest {
protected:
    ProjectileMesaTest() : EffectMesaTest("projectiles") {}

    // The battle's trail and normal particles in the kit's layer.
    void addTrailSystems(EffectKit& k) {
        keptTrails_ = GameProjectile::trailEffects;
        keptNormal_ = Game3DEnvironment::sharedNormalParticles;
        GameProjectile::trailEffects = k.add(new SingleParticleEffects());
        auto* normal = k.add(new SingleParticleEffects());
        normal->setBlendMode(0);
        Game3DEnvironment::sharedNormalParticles = normal;
        restore_ = true;
    }
    void releaseResources() override {
        if (restore_) {
            GameProjectile::trailEffects = keptTrails_;
            Game3DEnvironment::sharedNormalParticles = keptNormal_;
        }
        EffectMesaTest::releaseResources();
    }

    test::TestGameState state_;

private:
    SingleParticleEffects* keptTrails_ = nullptr;
    SingleParticleEffects* keptNormal_ = nullptr;
    bool restore_ = false;
};

INSTANTIATE_TEST_SUITE_P(Versions, ProjectileMesaTest, ::testing::Values(30), versionName);

TEST_P(ProjectileMesaTest, ArrowsAndABoltInFlightAndABombsImpact) {
    state_.profile["effectsSetting"] = 1;
    EffectKit& k = makeKit();
    addTrailSystems(k);
    auto* shooter = k.add(new BareShooter(), -200.0f, 0.0f, 200.0f);
    shooter->setTeam(1);
    SVWeapon bow;
    bow.setOwner(shooter);
    std::vector<Projectile*> flying;
    const auto shoot = [&](int32_t kind, float x, float y, float z, float speed) {
        bow.projectileRef = kind;
        auto* p = k.add(new Projectile(&bow), x, y, z);
        p->collideWithGround = false;
        p->fireInDirection(1.0f, 0.0f, 0.0f, speed);
        flying.push_back(p);
        return p;
    };
    shoot(1, -70.0f, 20.0f, 30.0f, 8.0f);
    shoot(2, -80.0f, 35.0f, 0.0f, 8.0f);
    Projectile* magic = shoot(3, -90.0f, 70.0f, -20.0f, 8.0f);
    // The bomb bursts where it lands, in its area's fire.
    bow.aoe = 120.0f;
    bow.projectileRef = 5;
    auto* bomb = k.add(new Projectile(&bow), 55.0f, 0.0f, 0.0f);
    bomb->finish(nullptr);
    bow.aoe = 0.0f;
    for (int i = 0; i < 8; ++i) {
        for (Projectile* p : flying) p->update();
        k.stepFrames(1);
    }
    for (Projectile* p : flying) p->update();
    const Bytes pixels = frameAfter(1, "flight_and_impact");
    const MeanColour fire = meanAt(pixels, 55.0f, 15.0f, 0.0f, 4);
    EXPECT_GT(fire.sum(), kEffectBare + 60.0f) << "the bomb's fire brightens the impact";
    EXPECT_GT(fire.r, fire.b + 20.0f) << "in orange";
    const MeanColour trail = meanAt(pixels, magic->x - 20.0f, magic->y, magic->z, 3);
    EXPECT_GT(trail.b, trail.r + 5.0f) << "the magic bolt's blue trail";
    EXPECT_NEAR(meanColour(pixels, 4, kEffectSide - 5, 2).sum(), kEffectBare, 6.0f) << "the corner stays bare";
    for (Projectile* p : flying) p->destroy();
    shooter->destroy();
}

}  // namespace
}  // namespace keld::testing
