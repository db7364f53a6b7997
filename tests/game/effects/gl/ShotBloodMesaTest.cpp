// A beam and a bleed drawn on Mesa through the kit's 3D layer (128 x 128,
// cleared to a mid grey, the camera looking down at the origin): a beam
// across the middle brightens a band (additive, the game's default) and
// leaves the rows far from it bare; a bleed at the centre darkens it with a
// red-dominant splash (normal blending). Every picture is kept as an artifact.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "EffectMesaTest.h"
#include "game/effects/blood/BloodEffects.h"
#include "game/effects/shots/ShootingEffects.h"

namespace keld::testing {
namespace {

class ShotBloodMesaTest : public EffectMesaTest {
protected:
    ShotBloodMesaTest() : EffectMesaTest("shots") {}
};

INSTANTIATE_TEST_SUITE_P(Versions, ShotBloodMesaTest, ::testing::Values(30), versionName);

TEST_P(ShotBloodMesaTest, ABeamBrightensABandAcrossTheMiddle) {
    EffectKit& k = makeKit();
    auto* shots = k.add(new ShootingEffects(1.0f));
    shots->beam(255, 255, 255, Vector3{-300, 0, 0}, Vector3{300, 0, 0}, 16.0f, 1.0f, 8.0f);
    int x = 0, y = 0;
    pixelOf(0.0f, 0.0f, 0.0f, x, y);
    ASSERT_GT(y, 20);
    ASSERT_LT(y, kEffectSide - 20);
    const float bare = kEffectBare;
    const Bytes pixels = frameAfter(2, "beam");
    for (int at : {20, x, kEffectSide - 20}) {
        SCOPED_TRACE(at);
        EXPECT_GT(meanColour(pixels, at, y, 1).sum(), bare + 100.0f) << "on the band";
    }
    EXPECT_NEAR(meanColour(pixels, x, y + 30, 2).sum(), bare, 6.0f) << "off the band";
    EXPECT_NEAR(meanColour(pixels, x, y - 30, 2).sum(), bare, 6.0f) << "off the band";
}

TEST_P(ShotBloodMesaTest, ABleedDarkensTheCentreRed) {
    EffectKit& k = makeKit();
    auto* blood = k.add(new BloodEffects());
    blood->landing = false;
    blood->bleed(0, 0, 0, 0, 3.0f, 200, 0, 0, 3.0f, 0.0f);
    int x = 0, y = 0;
    pixelOf(0.0f, 0.0f, 0.0f, x, y);
    const float bare = kEffectBare;
    const Bytes pixels = frameAfter(4, "bleed");
    // The darkest pixel near the centre: the splash, red over the grey.
    int darkest = 765;
    std::array<int, 3> rgb{};
    for (int py = y - 8; py <= y + 8; ++py) {
        for (int px = x - 8; px <= x + 8; ++px) {
            const uint8_t* p = &pixels[(size_t(py) * kEffectSide + size_t(px)) * 4];
            if (p[0] + p[1] + p[2] < darkest) {
                darkest = p[0] + p[1] + p[2];
                rgb = {p[0], p[1], p[2]};
            }
        }
    }
    EXPECT_LT(float(darkest), bare - 60.0f) << "darker than the ground";
    EXPECT_GT(rgb[0], rgb[1] + 60);
    EXPECT_GT(rgb[0], rgb[2] + 60);
    const MeanColour c = meanColour(pixels, x, y, 8);
    EXPECT_GT(c.r, c.g + 10.0f) << "red leads over the centre";
    EXPECT_NEAR(meanColour(pixels, 4, kEffectSide - 5, 2).sum(), bare, 6.0f) << "the corner stays bare";
}

}  // namespace
}  // namespace keld::testing
