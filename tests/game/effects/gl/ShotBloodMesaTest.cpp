// A beam and a bleed drawn on Mesa through the kit's 3D layer (128 x 128,
// cleared to a mid grey, the camera looking down at the origin): a beam
// across the middle brightens a band (additive, the game's default) and
// leaves the rows far from it bare; a bleed at the centre darkens it with a
// red-dominant splash (normal blending). Every picture is kept as an artifact.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "engine/files/BundleIndex.h"
#include "engine/graphics/renderer/ScreenQueuesPass.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "game/effects/blood/BloodEffects.h"
#include "game/effects/shots/ShootingEffects.h"
#include "support/EffectTestKit.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kShotSide = 128;
constexpr float kShotGrey = 0.4f;

class ShotBloodMesaTest : public ResourceMesaTest {
protected:
    void beforeGraphics() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        test::useDrawableSize(kShotSide, kShotSide);
    }
    void releaseResources() override { kit.reset(); }
    void afterGraphics() override { File::setResourceRoot(""); }

    EffectKit& makeKit() {
        kit = std::make_unique<EffectKit>(30.0f, EffectKit::kSeed, true);
        if (ScreenQueuesPass* pass = kit->pass()) pass->setClearColor(kShotGrey, kShotGrey, kShotGrey, 1.0f);
        return *kit;
    }
    Bytes frameAfter(int frames, const std::string& name) {
        kit->stepFrames(frames - 1);
        kit->drawFrame();
        Bytes pixels = readScreen(kShotSide, kShotSide);
        test::writeReadBackPng(pixels, kShotSide, kShotSide,
                               freshTestArtifact("shots_" + name + "_Es" + std::to_string(GetParam()) + ".png"));
        return pixels;
    }
    // Mean red, green and blue of the square of half-size `r` around (x, y).
    static std::array<float, 3> meanColour(const Bytes& pixels, int x, int y, int r) {
        std::array<float, 3> sum{};
        int n = 0;
        for (int py = y - r; py <= y + r; ++py) {
            for (int px = x - r; px <= x + r; ++px) {
                const uint8_t* p = &pixels[(size_t(py) * kShotSide + size_t(px)) * 4];
                for (int c = 0; c < 3; ++c) sum[size_t(c)] += float(p[c]);
                ++n;
            }
        }
        for (float& s : sum) s /= float(n);
        return sum;
    }
    static float brightness(const std::array<float, 3>& c) { return c[0] + c[1] + c[2]; }
    void screenPixel(float wx, float wy, float wz, int& x, int& y) {
        const Camera::Pixel at = kit->layer3D().camera->worldToScreenPixels(wx, wy, wz);
        x = at.x;
        y = at.y;
    }

    std::unique_ptr<EffectKit> kit;
};

INSTANTIATE_TEST_SUITE_P(Versions, ShotBloodMesaTest, ::testing::Values(30), versionName);

TEST_P(ShotBloodMesaTest, ABeamBrightensABandAcrossTheMiddle) {
    EffectKit& k = makeKit();
    auto* shots = k.add(new ShootingEffects(1.0f));
    shots->beam(255, 255, 255, Vector3{-300, 0, 0}, Vector3{300, 0, 0}, 16.0f, 1.0f, 8.0f);
    int x = 0, y = 0;
    screenPixel(0.0f, 0.0f, 0.0f, x, y);
    ASSERT_GT(y, 20);
    ASSERT_LT(y, kShotSide - 20);
    const float bare = kShotGrey * 255.0f * 3.0f;
    const Bytes pixels = frameAfter(2, "beam");
    for (int at : {20, x, kShotSide - 20}) {
        SCOPED_TRACE(at);
        EXPECT_GT(brightness(meanColour(pixels, at, y, 1)), bare + 100.0f) << "on the band";
    }
    EXPECT_NEAR(brightness(meanColour(pixels, x, y + 30, 2)), bare, 6.0f) << "off the band";
    EXPECT_NEAR(brightness(meanColour(pixels, x, y - 30, 2)), bare, 6.0f) << "off the band";
}

TEST_P(ShotBloodMesaTest, ABleedDarkensTheCentreRed) {
    EffectKit& k = makeKit();
    auto* blood = k.add(new BloodEffects());
    blood->landing = false;
    blood->bleed(0, 0, 0, 0, 3.0f, 200, 0, 0, 3.0f, 0.0f);
    int x = 0, y = 0;
    screenPixel(0.0f, 0.0f, 0.0f, x, y);
    const float bare = kShotGrey * 255.0f * 3.0f;
    const Bytes pixels = frameAfter(4, "bleed");
    // The darkest pixel near the centre: the splash, red over the grey.
    int darkest = 765;
    std::array<int, 3> rgb{};
    for (int py = y - 8; py <= y + 8; ++py) {
        for (int px = x - 8; px <= x + 8; ++px) {
            const uint8_t* p = &pixels[(size_t(py) * kShotSide + size_t(px)) * 4];
            if (p[0] + p[1] + p[2] < darkest) {
                darkest = p[0] + p[1] + p[2];
                rgb = {p[0], p[1], p[2]};
            }
        }
    }
    EXPECT_LT(float(darkest), bare - 60.0f) << "darker than the ground";
    EXPECT_GT(rgb[0], rgb[1] + 60);
    EXPECT_GT(rgb[0], rgb[2] + 60);
    const std::array<float, 3> c = meanColour(pixels, x, y, 8);
    EXPECT_GT(c[0], c[1] + 10.0f) << "red leads over the centre";
    EXPECT_NEAR(brightness(meanColour(pixels, 4, kShotSide - 5, 2)), bare, 6.0f) << "the corner stays bare";
}

}  // namespace
}  // namespace keld::testing
