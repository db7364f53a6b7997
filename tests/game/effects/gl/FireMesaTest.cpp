// A bolt, a flame and collapse dust drawn on Mesa through the kit's 3D layer
// (128 x 128, cleared to a mid grey, the camera looking down at the origin):
// a bolt from the left edge to the right brightens a band across the middle,
// yellow above blue, and leaves the rows far from it bare; a flame after 1 s
// is a bright orange column above its base, the ground beside it bare; snow
// dust lies lighter over the ground than earth dust. Every picture is kept
// as an artifact.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EffectMesaTest.h"
#include "engine/scene/Light.h"
#include "engine/scene/model/Model.h"
#include "game/effects/dust/BuildingCollapseEffect.h"
#include "game/effects/fire/FlameEffect.h"
#include "game/effects/fire/LightningEffect.h"
#include "support/GameDoubles.h"

namespace keld::testing {
namespace {

// A building whose geometry spans a fixed box.
class DustFootprint : public Model {
public:
    void getBounds(float minOut[3], float maxOut[3]) override {
        minOut[0] = minOut[2] = -40.0f;
        maxOut[0] = maxOut[2] = 40.0f;
        minOut[1] = 0.0f;
        maxOut[1] = 30.0f;
    }
};

class FireMesaTest : public EffectMesaTest {
protected:
    FireMesaTest() : EffectMesaTest("fire") {}

    // The mean brightness in front of a collapsing building 80 wide on the
    // land's terrain, lit by a sun, after 40 frames.
    float dustLight(int terrain, const std::string& name) {
        test::TestGameState state;
        state.terrainType = terrain;
        EffectKit& k = makeKit();
        auto* sun = new Light(Light::Directional);
        sun->direction[0] = 0.0f, sun->direction[1] = -0.8f, sun->direction[2] = -0.6f;
        k.layer3D().addLight(sun);
        auto* building = new DustFootprint();
        building->setPosition(0.0f, 24.0f, 0.0f);
        k.layer3D().addChild(building);
        k.add(new BuildingCollapseEffect(building, -1.0f))->play(0.0f);
        int x = 0, y = 0;
        pixelOf(0.0f, 20.0f, 40.0f, x, y);
        const Bytes pixels = frameAfter(40, name);
        return meanColour(pixels, x, y, 4).sum();
    }
};

INSTANTIATE_TEST_SUITE_P(Versions, FireMesaTest, ::testing::Values(30), versionName);

TEST_P(FireMesaTest, ABoltBrightensAYellowBandAcrossTheMiddle) {
    EffectKit& k = makeKit();
    auto* bolt = k.add(new LightningEffect(-400.0f, 0.0f, 0.0f, 400.0f, 0.0f, 0.0f, 2.0f));
    bolt->displacement = 4.0f;
    bolt->play(0.0f);
    int x = 0, y = 0;
    pixelOf(0.0f, 0.0f, 0.0f, x, y);
    ASSERT_GT(y, 30);
    ASSERT_LT(y, kEffectSide - 30);
    const float bare = kEffectBare;
    const Bytes pixels = frameAfter(3, "bolt");
    for (int at : {12, x, kEffectSide - 12}) {
        SCOPED_TRACE(at);
        EXPECT_GT(brightest(pixels, at - 2, at + 2, y - 4, y + 4).sum(), bare + 150.0f) << "on the band";
    }
    // Its white-hot joints and core aside, the band is yellow: across the
    // picture, pixels in it with red and green well above blue.
    int yellow = 0, blue = 0;
    for (int py = y - 4; py <= y + 4; ++py) {
        for (int px = 0; px < kEffectSide; ++px) {
            const uint8_t* p = &pixels[(size_t(py) * kEffectSide + size_t(px)) * 4];
            yellow += p[0] > p[2] + 40 && p[1] > p[2] + 40;
            blue += p[2] > p[0] + 10;
        }
    }
    EXPECT_GE(yellow, kEffectSide / 2);
    EXPECT_EQ(blue, 0);
    // Unbroken: the streaks join the glow dots in every column.
    int lit = 0;
    for (int px = 8; px < kEffectSide - 8; ++px) lit += brightest(pixels, px, px, y - 4, y + 4).sum() > bare + 90.0f;
    EXPECT_EQ(lit, kEffectSide - 16);
    EXPECT_NEAR(meanColour(pixels, x, y + 30, 2).sum(), bare, 6.0f) << "off the band";
    EXPECT_NEAR(meanColour(pixels, x, y - 30, 2).sum(), bare, 6.0f) << "off the band";
}

TEST_P(FireMesaTest, AFlameIsABrightOrangeColumnAboveItsBase) {
    EffectKit& k = makeKit();
    auto* flame = k.add(new FlameEffect(40.0f, 0.5f, -1.0f));
    flame->setColor1(230, 120, 0, 1.0f);
    flame->play(0.0f);
    int bx = 0, by = 0, tx = 0, ty = 0;
    pixelOf(0.0f, 0.0f, 0.0f, bx, by);
    pixelOf(0.0f, 30.0f, 0.0f, tx, ty);
    ASSERT_NE(ty, by);
    const float bare = kEffectBare;
    const Bytes pixels = frameAfter(30, "flame");
    const MeanColour column = meanColour(pixels, tx, ty, 2);
    EXPECT_GT(column.sum(), bare + 120.0f) << "bright above the base";
    // Warm, not white: red leads, blue stays at the ground's.
    EXPECT_GE(column.r, column.g) << "orange";
    EXPECT_GT(column.r, column.b + 80.0f) << "orange";
    EXPECT_GT(column.g, column.b + 20.0f) << "orange";
    int sx = 0, sy = 0;
    pixelOf(70.0f, 30.0f, 0.0f, sx, sy);
    EXPECT_NEAR(meanColour(pixels, sx, sy, 2).sum(), bare, 6.0f) << "bare beside it";
}

// One collapse a picture (a kit's graphics last one picture's test, and its
// pass draws nothing of two normal-blended particle systems batched
// together): earth dust darker than the ground, snow dust lighter.
TEST_P(FireMesaTest, EarthDustDarkensTheGround) {
    EXPECT_LT(dustLight(0, "dust_earth"), kEffectBare - 20.0f);
}

TEST_P(FireMesaTest, SnowDustLightensTheGround) {
    EXPECT_GT(dustLight(BuildingCollapseEffect::kSnowTerrain, "dust_snow"), kEffectBare + 20.0f);
}

}  // namespace
}  // namespace keld::testing
