// The bursts drawn on Mesa through the kit's 3D layer (128 x 128, cleared to
// a mid grey, the camera looking down at the burst): the dirt burst at 0.3 s
// darkens the centre with brown (normal blending), the energy burst at 0.2 s
// brightens it, blue and green above red, and the shockwave at 0.6 s is a
// bright ring around a darker centre. Every picture is kept as an artifact.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EffectMesaTest.h"
#include "game/effects/explosions/DirtExplosionEffect.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/explosions/ShockwaveExplosionEffect.h"

namespace keld::testing {
namespace {

class BurstMesaTest : public EffectMesaTest {
protected:
    BurstMesaTest() : EffectMesaTest("burst") {}
};

INSTANTIATE_TEST_SUITE_P(Versions, BurstMesaTest, ::testing::Values(30), versionName);

TEST_P(BurstMesaTest, DirtDarkensTheCentreWithBrown) {
    EffectKit& k = makeKit();
    k.add(new DirtExplosionEffect(1.0f))->play(0.0f);
    int x = 0, y = 0;
    pixelOf(0.0f, 0.0f, 0.0f, x, y);
    const float bare = kEffectBare;
    const MeanColour m = meanColour(frameAfter(9, "dirt_0.3s"), x, y + 6, 6);
    EXPECT_LT(m.sum(), bare - 60.0f);
    EXPECT_GT(m.r, m.b + 4.0f) << "brown";
}

TEST_P(BurstMesaTest, EnergyBrightensTheCentreBlueGreen) {
    EffectKit& k = makeKit();
    k.add(new EnergyExplosionEffect(0.4f))->play(0.0f);
    int x = 0, y = 0;
    pixelOf(0.0f, 0.0f, 0.0f, x, y);
    const float bare = kEffectBare;
    const Bytes pixels = frameAfter(6, "energy_0.2s");
    EXPECT_GT(meanColour(pixels, x, y + 6, 6).sum(), bare + 150.0f);
    // The core saturates to white; around it blue and green add the most.
    const MeanColour around = meanColour(pixels, x, y + 6, 30);
    const float grey = kEffectGrey * 255.0f;
    EXPECT_GT(around.g - grey, 1.25f * (around.r - grey));
    EXPECT_GT(around.b - grey, 1.25f * (around.r - grey));
}

TEST_P(BurstMesaTest, TheShockwaveIsABrightRingAroundADarkerCentre) {
    EffectKit& k = makeKit();
    auto* e = k.add(new ShockwaveExplosionEffect(0.5f));
    e->withSparks = e->withPlumes = false;
    e->play(0.0f);
    const Bytes pixels = frameAfter(18, "shockwave_0.6s");
    const float r = e->ringRadius();
    ASSERT_GT(r, 50.0f);
    int cx = 0, cy = 0, rx = 0, ry = 0, lx = 0, ly = 0;
    pixelOf(0.0f, 15.0f, 0.0f, cx, cy);
    pixelOf(0.92f * r, 15.0f, 0.0f, rx, ry);
    pixelOf(-0.92f * r, 15.0f, 0.0f, lx, ly);
    const float centre = meanColour(pixels, cx, cy, 2).sum();
    EXPECT_GT(meanColour(pixels, rx, ry, 2).sum(), centre + 30.0f) << "the right of the rim";
    EXPECT_GT(meanColour(pixels, lx, ly, 2).sum(), centre + 30.0f) << "the left of the rim";
    EXPECT_GT(centre, kEffectBare) << "the disc glows inside";
}

}  // namespace
}  // namespace keld::testing
