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
    // The flame, tinted (170, 170, 255): over its base and above it the
    // pixels it lights are pale blue (blue above red, red and green alike),
    // where an untinted flame would be orange.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    pixelOf(-apart - 15.0f, 0.0f, 0.0f, x0, y0);
    pixelOf(-apart + 15.0f, 50.0f, 0.0f, x1, y1);
    MeanColour lit;
    int litCount = 0;
    for (int py = y0; py <= y1; ++py) {
        for (int px = x0; px <= x1; ++px) {
            const MeanColour c = meanColour(pixels, px, py, 0);
            if (c.sum() < kEffectBare + 90.0f) continue;
            lit.r += c.r;
            lit.g += c.g;
            lit.b += c.b;
            ++litCount;
        }
    }
    ASSERT_GT(litCount, 20) << "the flame lights its column";
    EXPECT_GT(lit.b, lit.r + 3.0f * float(litCount)) << "pale blue";
    EXPECT_NEAR(lit.r, lit.g, 0.5f * float(litCount));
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
