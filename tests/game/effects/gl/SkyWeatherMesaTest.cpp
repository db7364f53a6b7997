// The sun and the snow drawn on Mesa through the kit's layers (128 x 128,
// cleared to a mid grey, the camera looking at the origin, a sun light
// above): a sun ahead brightens the centre; occluded for 1 s it is gone;
// back, without its world halo, the glare and its core still brighten it;
// snow around the camera lightens the frame. Every picture is kept as an artifact.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/display/Layer3D.h"
#include "engine/files/BundleIndex.h"
#include "engine/graphics/renderer/ScreenQueuesPass.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "engine/scene/Light.h"
#include "game/effects/sky/SunEffect.h"
#include "game/effects/weather/EnvironmentEffects.h"
#include "support/EffectTestKit.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kSkySide = 128;
constexpr float kSkyGrey = 0.4f;

class SkyWeatherMesaTest : public ResourceMesaTest {
protected:
    void beforeGraphics() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        test::useDrawableSize(kSkySide, kSkySide);
    }
    void releaseResources() override { kit.reset(); }
    void afterGraphics() override { File::setResourceRoot(""); }

    EffectKit& makeKit() {
        kit = std::make_unique<EffectKit>(30.0f, EffectKit::kSeed, true);
        if (ScreenQueuesPass* pass = kit->pass()) pass->setClearColor(kSkyGrey, kSkyGrey, kSkyGrey, 1.0f);
        auto* light = new Light(Light::Directional);
        light->direction[0] = -0.3f;
        light->direction[1] = -0.9f;
        light->direction[2] = -0.3f;
        kit->layer3D().addLight(light);
        return *kit;
    }
    Bytes frameAfter(int frames, const std::string& name) {
        kit->stepFrames(frames - 1);
        kit->drawFrame();
        Bytes pixels = readScreen(kSkySide, kSkySide);
        test::writeReadBackPng(pixels, kSkySide, kSkySide,
                               freshTestArtifact("sky_" + name + "_Es" + std::to_string(GetParam()) + ".png"));
        return pixels;
    }
    // Mean of red, green and blue summed over the square of half-size `r`
    // around (x, y).
    static float brightness(const Bytes& pixels, int x, int y, int r) {
        float sum = 0.0f;
        int n = 0;
        for (int py = y - r; py <= y + r; ++py) {
            for (int px = x - r; px <= x + r; ++px) {
                const uint8_t* p = &pixels[(size_t(py) * kSkySide + size_t(px)) * 4];
                sum += float(p[0]) + float(p[1]) + float(p[2]);
                ++n;
            }
        }
        return sum / float(n);
    }
    static constexpr float bare() { return kSkyGrey * 255.0f * 3.0f; }

    std::unique_ptr<EffectKit> kit;
};

INSTANTIATE_TEST_SUITE_P(Versions, SkyWeatherMesaTest, ::testing::Values(30), versionName);

TEST_P(SkyWeatherMesaTest, ASunAheadBrightensTheCentreAndOccludedItIsGone) {
    EffectKit& k = makeKit();
    auto* sun = k.add(new SunEffect(1.0f, 0.75f));
    sun->withHaloSprite = 0;
    sun->play(0.0f);
    const int c = kSkySide / 2;
    const Bytes shown = frameAfter(3, "sun");
    EXPECT_GT(brightness(shown, c, c, 3), bare() + 250.0f) << "halo, glare and core";
    sun->setOccluded(true);
    const Bytes hidden = frameAfter(30, "sun_occluded");
    EXPECT_NEAR(brightness(hidden, c, c, 3), bare(), 6.0f) << "faded out in 1 s, its halo too";
    // Back, without its world halo: the glare and its core alone, in the 2D
    // layer.
    sun->setOccluded(false);
    sun->clearParticles();
    const Bytes glare = frameAfter(30, "glare");
    EXPECT_GT(brightness(glare, c, c, 3), bare() + 150.0f);
    EXPECT_NEAR(brightness(glare, 3, 3, 2), bare(), 6.0f) << "the corner stays bare";
}

TEST_P(SkyWeatherMesaTest, SnowAroundTheCameraLightensTheFrame) {
    EffectKit& k = makeKit();
    auto* snow = k.add(new EnvironmentEffects(k.layer3D().camera, 0.1f, 1.0f));
    snow->setSize(0.6f);
    snow->withSnow = 1;
    snow->play(0.0f);
    const Bytes pixels = frameAfter(12, "snow");
    int lighter = 0;
    for (int y = 0; y < kSkySide; y += 2) {
        for (int x = 0; x < kSkySide; x += 2) {
            const uint8_t* p = &pixels[(size_t(y) * kSkySide + size_t(x)) * 4];
            lighter += p[0] > 130 && p[1] > 130 && p[2] > 130;
        }
    }
    EXPECT_GT(lighter, 80) << "white flakes over the grey";
    EXPECT_GT(brightness(pixels, kSkySide / 2, kSkySide / 2, kSkySide / 2 - 1), bare() + 3.0f);
}

}  // namespace
}  // namespace keld::testing
