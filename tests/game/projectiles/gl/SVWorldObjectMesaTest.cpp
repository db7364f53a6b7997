// Three world objects drawn on Mesa through the effect kit's 3D layer (128 x
// 128, mid grey, the camera above and in front of the origin), with the
// game's effects installed, after a second: the fire field's flame on the
// left burns pale blue, the black hole's void in the middle is a dark sphere
// over its point, and the circle of protection on the right lights its
// ground ring white. The picture is kept as an artifact.
#include <gtest/gtest.h>

#include <string>

#include "game/combat/SVModel.h"
#include "game/effects/GameEffects.h"
#include "game/effects/gl/EffectMesaTest.h"
#include "game/projectiles/SVWorldObject.h"
#include "game/weapons/SVWeapon.h"
#include "support/GameDoubles.h"

namespace keld::testing {
namespace {

// No body: the objects' creator only.
class WorldObjectMesaCreator : public SVModel {
public:
    WorldObjectMesaCreator() : SVModel("", 0) {}
};

// The battle environment is the kit's 3D layer.
class WorldObjectMesaServices : public test::TestBattleServices {
public:
    Layer* environment = nullptr;
    Layer* battleLayer() override { return environment; }
};

constexpr float kWorldObjectMesaApart = 70.0f;

class SVWorldObjectMesaTest : public EffectMesaTest {
protected:
    SVWorldObjectMesaTest() : EffectMesaTest("world_objects") {}
};

INSTANTIATE_TEST_SUITE_P(Versions, SVWorldObjectMesaTest, ::testing::Values(30), versionName);

TEST_P(SVWorldObjectMesaTest, AFireFieldABlackHoleAndACircleOfProtection) {
    EffectKit& k = makeKit();
    installGameEffects();
    test::TestGameState state;
    state.inBattle = true;
    WorldObjectMesaServices services;
    services.environment = &k.layer3D();
    auto* creator = new WorldObjectMesaCreator();
    creator->setTeam(1);
    creator->setPosition(0.0f, 0.0f, 200.0f);
    auto* weapon = new SVWeapon();
    weapon->setOwner(creator);
    weapon->setStat("aoe", 60.0f);
    weapon->setStat("range", 30.0f);
    weapon->setStat("duration", 10.0f);
    weapon->param1 = 10.0f;
    weapon->param4 = 10.0f;
    const float apart = kWorldObjectMesaApart;
    ASSERT_NE(SVWorldObject::create(SVWorldObject::kFireField, weapon, -apart, 0.0f, 0.0f), nullptr);
    ASSERT_NE(SVWorldObject::create(SVWorldObject::kBlackHole, weapon, 0.0f, 0.0f, 0.0f), nullptr);
    ASSERT_NE(SVWorldObject::create(SVWorldObject::kCircleOfProtection, weapon, apart, 0.0f, 0.0f), nullptr);
    const Bytes pixels = frameAfter(30, "fire_hole_circle");
    const float grey = kEffectGrey * 255.0f;
    // The flame, tinted (170, 170, 255): white-hot over its base, above it
    // where it thins (not saturated) bluer than red.
    EXPECT_GT(meanAt(pixels, -apart, 10.0f, 0.0f, 2).sum(), kEffectBare + 300.0f);
    const MeanColour flame = meanAt(pixels, -apart, 40.0f, 0.0f, 2);
    EXPECT_GT(flame.sum(), kEffectBare + 150.0f);
    EXPECT_GT(flame.b, flame.r + 8.0f) << "pale blue";
    EXPECT_NEAR(flame.r, flame.g, 2.0f);
    // The void 80 above the hole's point: near black; the ground under it bare.
    EXPECT_LT(meanAt(pixels, 0.0f, 80.0f, 0.0f, 2).sum(), 30.0f);
    EXPECT_LT(meanAt(pixels, 0.0f, 40.0f, 0.0f, 2).sum(), 30.0f);
    EXPECT_NEAR(meanAt(pixels, 0.0f, 0.0f, 0.0f, 1).sum(), kEffectBare, 6.0f);
    // The circle's aura: white from the ground up, nothing of it high above.
    for (float wy : {0.0f, 30.0f}) {
        const MeanColour aura = meanAt(pixels, apart, wy, 0.0f, 2);
        EXPECT_GT(aura.sum(), kEffectBare + 300.0f) << wy;
        EXPECT_NEAR(aura.r, aura.b, 6.0f) << "white";
    }
    EXPECT_NEAR(meanAt(pixels, apart, 120.0f, 0.0f, 2).r, grey, 8.0f);

    weapon->destroy(false);
    creator->destroy(false);
    uninstallGameEffects();
}

}  // namespace
}  // namespace keld::testing
