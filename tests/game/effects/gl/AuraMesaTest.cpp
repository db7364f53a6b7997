// Auras drawn on Mesa through the kit's 3D layer (128 x 128, cleared to a
// mid grey, the camera above and in front of the origin): a type-15 ring
// lies flat under the effect (bright on its circle at ground height, bare in
// its middle, outside it and above it), and the shield at 1 s is a
// translucent disc of exactly its colour over the background (a blue one
// darkens red and green alike and lets the grey through). Every picture is
// kept as an artifact.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>

#include "engine/files/BundleIndex.h"
#include "engine/graphics/renderer/ScreenQueuesPass.h"
#include "engine/resources/ResourceMesaSupport.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/auras/ShieldAuraEffect.h"
#include "support/EffectTestKit.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kAuraSide = 128;
constexpr float kAuraGrey = 0.4f;

class AuraMesaTest : public ResourceMesaTest {
protected:
    void beforeGraphics() override {
        File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
        test::useDrawableSize(kAuraSide, kAuraSide);
    }
    void releaseResources() override { kit.reset(); }
    void afterGraphics() override { File::setResourceRoot(""); }

    EffectKit& makeKit() {
        kit = std::make_unique<EffectKit>(30.0f, EffectKit::kSeed, true);
        if (ScreenQueuesPass* pass = kit->pass()) pass->setClearColor(kAuraGrey, kAuraGrey, kAuraGrey, 1.0f);
        return *kit;
    }
    Bytes frameAfter(int frames, const std::string& name) {
        kit->stepFrames(frames - 1);
        kit->drawFrame();
        Bytes pixels = readScreen(kAuraSide, kAuraSide);
        test::writeReadBackPng(pixels, kAuraSide, kAuraSide,
                               freshTestArtifact("aura_" + name + "_Es" + std::to_string(GetParam()) + ".png"));
        return pixels;
    }
    // Mean red, green and blue of the square of half-size `r` round a world point.
    std::array<float, 3> meanAt(const Bytes& pixels, float wx, float wy, float wz, int r = 1) {
        const Camera::Pixel at = kit->layer3D().camera->worldToScreenPixels(wx, wy, wz);
        std::array<float, 3> sum{};
        int n = 0;
        for (int py = at.y - r; py <= at.y + r; ++py) {
            for (int px = at.x - r; px <= at.x + r; ++px) {
                if (px < 0 || py < 0 || px >= kAuraSide || py >= kAuraSide) continue;
                const uint8_t* p = &pixels[(size_t(py) * kAuraSide + size_t(px)) * 4];
                for (int c = 0; c < 3; ++c) sum[size_t(c)] += float(p[c]);
                ++n;
            }
        }
        for (float& s : sum) s /= float(std::max(n, 1));
        return sum;
    }
    static float total(const std::array<float, 3>& c) { return c[0] + c[1] + c[2]; }

    std::unique_ptr<EffectKit> kit;
};

INSTANTIATE_TEST_SUITE_P(Versions, AuraMesaTest, ::testing::Values(30), versionName);

TEST_P(AuraMesaTest, ARingLiesFlatUnderTheEffect) {
    EffectKit& k = makeKit();
    auto* e = k.add(new AuraEffect(1.0f));
    e->addAura("ring", 15, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f);
    e->play(0.0f);
    const Bytes pixels = frameAfter(15, "ring_type15");
    const float grey = 3.0f * kAuraGrey * 255.0f;
    // The sheet's ring lies at three quarters of the quad's half width
    // (75 / 2), at 0.1 H.
    const float r = 0.75f * 37.5f, y = 8.0f;
    for (const auto& [x, z] : {std::pair{r, 0.0f}, std::pair{-r, 0.0f}, std::pair{0.0f, r}, std::pair{0.0f, -r}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(z));
        EXPECT_GT(total(meanAt(pixels, x, y, z)), grey + 90.0f) << "on the ring";
        EXPECT_LT(total(meanAt(pixels, x, y + 30.0f, z)), grey + 12.0f) << "flat: nothing above it";
    }
    EXPECT_LT(total(meanAt(pixels, 0.0f, y, 0.0f, 2)), grey + 12.0f) << "its middle is bare";
    EXPECT_LT(total(meanAt(pixels, 1.6f * r, y, 0.0f)), grey + 12.0f) << "nothing outside it";
}

TEST_P(AuraMesaTest, TheShieldIsATranslucentDiscOfItsColour) {
    EffectKit& k = makeKit();
    auto* e = k.add(new ShieldAuraEffect(36, 1.0f));
    e->setColor1(0, 0, 255, 1.0f);
    e->play(0.0f);
    const Bytes pixels = frameAfter(30, "shield_1s");
    const float grey = kAuraGrey * 255.0f;
    // The spinning sphere's bands average out over a wider square: a small
    // one in the middle sees a band or a gap as the spin falls.
    const std::array<float, 3> middle = meanAt(pixels, 0.0f, 40.0f, 0.0f, 6);
    EXPECT_GT(middle[2], grey + 20.0f) << "blue";
    EXPECT_NEAR(middle[0], middle[1], 3.0f) << "no other hue";
    EXPECT_LT(middle[0], grey - 5.0f) << "over the background";
    EXPECT_GT(middle[0], 0.3f * grey) << "translucent: the grey shows through";
    const std::array<float, 3> outside = meanAt(pixels, 70.0f, 40.0f, 0.0f, 2);
    for (float c : outside) EXPECT_NEAR(c, grey, 3.0f) << "bare beside the disc";
}

}  // namespace
}  // namespace keld::testing
