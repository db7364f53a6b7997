// The fire explosion drawn on Mesa through the kit's 3D layer (128 x 128,
// cleared to a mid grey, the camera looking down at the explosion): at 0.1 s
// its additive burst brightens the centre; by 3 s the fire has gone. (The
// gallery's picture test compares additive with normal blending and reads
// the late stations.) Every picture is kept as an artifact.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/files/BundleIndex.h"
#include "engine/graphics/renderer/ScreenQueuesPass.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "game/effects/explosions/ExplosionEffect.h"
#include "support/EffectTestKit.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kExplosionSide = 128;
constexpr float kExplosionGrey = 0.4f;

class ExplosionMesaTest : public ResourceMesaTest {
protected:
    void beforeGraphics() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        test::useDrawableSize(kExplosionSide, kExplosionSide);
    }
    void releaseResources() override { kit.reset(); }
    void afterGraphics() override { File::setResourceRoot(""); }

    EffectKit& makeKit() {
        kit = std::make_unique<EffectKit>(30.0f, EffectKit::kSeed, true);
        if (ScreenQueuesPass* pass = kit->pass()) pass->setClearColor(kExplosionGrey, kExplosionGrey, kExplosionGrey, 1.0f);
        return *kit;
    }
    // The frame after `frames` more, kept as a picture.
    Bytes frameAfter(int frames, const std::string& name) {
        kit->stepFrames(frames - 1);
        kit->drawFrame();
        Bytes pixels = readScreen(kExplosionSide, kExplosionSide);
        test::writeReadBackPng(pixels, kExplosionSide, kExplosionSide,
                               freshTestArtifact("explosion_" + name + "_Es" + std::to_string(GetParam()) + ".png"));
        return pixels;
    }
    // Mean brightness (0-765) of the square of half-size `r` around (x, y).
    static float meanBrightness(const Bytes& pixels, int x, int y, int r) {
        float sum = 0.0f;
        int n = 0;
        for (int py = y - r; py <= y + r; ++py) {
            for (int px = x - r; px <= x + r; ++px) {
                const uint8_t* p = &pixels[(size_t(py) * kExplosionSide + size_t(px)) * 4];
                sum += float(p[0] + p[1] + p[2]);
                ++n;
            }
        }
        return sum / float(n);
    }
    // Where the explosion's origin shows (bottom-left origin).
    void originPixel(int& x, int& y) {
        const Camera::Pixel at = kit->layer3D().camera->worldToScreenPixels(0.0f, 0.0f, 0.0f);
        x = at.x;
        y = at.y;
    }

    std::unique_ptr<EffectKit> kit;
};

INSTANTIATE_TEST_SUITE_P(Versions, ExplosionMesaTest, ::testing::Values(30), versionName);

TEST_P(ExplosionMesaTest, AtATenthOfASecondTheCentreBrightensThenTheFireGoes) {
    EffectKit& k = makeKit();
    auto* e = k.add(new ExplosionEffect(0, 1.0f));
    e->play(0.0f);
    int x = 0, y = 0;
    originPixel(x, y);
    ASSERT_GT(x, 10);
    ASSERT_GT(y, 10);
    const float bare = kExplosionGrey * 255.0f * 3.0f;
    const Bytes early = frameAfter(3, "additive_0.1s");
    EXPECT_GT(meanBrightness(early, x, y + 6, 6), bare + 150.0f);
    EXPECT_NEAR(meanBrightness(early, 3, kExplosionSide - 4, 2), bare, 6.0f) << "the corner stays bare";
    const Bytes late = frameAfter(87, "additive_3s");
    EXPECT_NEAR(meanBrightness(late, x, y + 6, 6), bare, 12.0f) << "the fire has gone by 3 s";
}

}  // namespace
}  // namespace keld::testing
