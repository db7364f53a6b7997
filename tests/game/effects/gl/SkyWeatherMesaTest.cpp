// The sun and the snow drawn on Mesa through the kit's layers (128 x 128,
// cleared to a mid grey, the camera looking at the origin, a sun light
// above): a sun ahead brightens the centre; occluded for 1 s it is gone;
// back, without its world halo, the glare and its core still brighten it;
// snow around the camera lightens the frame. Every picture is kept as an artifact.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EffectMesaTest.h"
#include "engine/display/Layer3D.h"
#include "engine/scene/Light.h"
#include "game/effects/sky/SunEffect.h"
#include "game/effects/weather/EnvironmentEffects.h"

namespace keld::testing {
namespace {

class SkyWeatherMesaTest : public EffectMesaTest {
protected:
    SkyWeatherMesaTest() : EffectMesaTest("sky") {}
    // A sun light above.
    EffectKit& makeKit() {
        EffectKit& made = EffectMesaTest::makeKit();
        auto* light = new Light(Light::Directional);
        light->direction[0] = -0.3f;
        light->direction[1] = -0.9f;
        light->direction[2] = -0.3f;
        made.layer3D().addLight(light);
        return made;
    }
};

INSTANTIATE_TEST_SUITE_P(Versions, SkyWeatherMesaTest, ::testing::Values(30), versionName);

TEST_P(SkyWeatherMesaTest, ASunAheadBrightensTheCentreAndOccludedItIsGone) {
    EffectKit& k = makeKit();
    auto* sun = k.add(new SunEffect(1.0f, 0.75f));
    sun->withHaloSprite = 0;
    sun->play(0.0f);
    const int c = kEffectSide / 2;
    const Bytes shown = frameAfter(3, "sun");
    EXPECT_GT(meanColour(shown, c, c, 3).sum(), kEffectBare + 250.0f) << "halo, glare and core";
    sun->setOccluded(true);
    const Bytes hidden = frameAfter(30, "sun_occluded");
    EXPECT_NEAR(meanColour(hidden, c, c, 3).sum(), kEffectBare, 6.0f) << "faded out in 1 s, its halo too";
    // Back, without its world halo: the glare and its core alone, in the 2D
    // layer.
    sun->setOccluded(false);
    sun->clearParticles();
    const Bytes glare = frameAfter(30, "glare");
    EXPECT_GT(meanColour(glare, c, c, 3).sum(), kEffectBare + 150.0f);
    EXPECT_NEAR(meanColour(glare, 3, 3, 2).sum(), kEffectBare, 6.0f) << "the corner stays bare";
}

TEST_P(SkyWeatherMesaTest, SnowAroundTheCameraLightensTheFrame) {
    EffectKit& k = makeKit();
    auto* snow = k.add(new EnvironmentEffects(k.layer3D().camera, 0.1f, 1.0f));
    snow->setSize(0.6f);
    snow->withSnow = 1;
    snow->play(0.0f);
    const Bytes pixels = frameAfter(12, "snow");
    int lighter = 0;
    for (int y = 0; y < kEffectSide; y += 2) {
        for (int x = 0; x < kEffectSide; x += 2) {
            const uint8_t* p = &pixels[(size_t(y) * kEffectSide + size_t(x)) * 4];
            lighter += p[0] > 130 && p[1] > 130 && p[2] > 130;
        }
    }
    EXPECT_GT(lighter, 80) << "white flakes over the grey";
    EXPECT_GT(meanColour(pixels, kEffectSide / 2, kEffectSide / 2, kEffectSide / 2 - 1).sum(), kEffectBare + 3.0f);
}

}  // namespace
}  // namespace keld::testing
