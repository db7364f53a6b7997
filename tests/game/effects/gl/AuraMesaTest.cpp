// Auras drawn on Mesa through the kit's 3D layer (128 x 128, cleared to a
// mid grey, the camera above and in front of the origin): a type-15 ring
// lies flat under the effect (bright on its circle at ground height, bare in
// its middle, outside it and above it), and the shield at 1 s is a
// translucent disc of exactly its colour over the background (a blue one
// darkens red and green alike and lets the grey through). Every picture is
// kept as an artifact.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "EffectMesaTest.h"
#include "game/effects/auras/AuraEffect.h"
#include "game/effects/auras/ShieldAuraEffect.h"

namespace keld::testing {
namespace {

class AuraMesaTest : public EffectMesaTest {
protected:
    AuraMesaTest() : EffectMesaTest("aura") {}
};

INSTANTIATE_TEST_SUITE_P(Versions, AuraMesaTest, ::testing::Values(30), versionName);

TEST_P(AuraMesaTest, ARingLiesFlatUnderTheEffect) {
    EffectKit& k = makeKit();
    auto* e = k.add(new AuraEffect(1.0f));
    e->addAura("ring", 15, 255, 255, 255, 1.0f, 0.0f, -1.0f, 0.0f);
    e->play(0.0f);
    const Bytes pixels = frameAfter(15, "ring_type15");
    const float grey = kEffectBare;
    // The sheet's ring lies at three quarters of the quad's half width
    // (75 / 2), at 0.1 H.
    const float r = 0.75f * 37.5f, y = 8.0f;
    for (const auto& [x, z] : {std::pair{r, 0.0f}, std::pair{-r, 0.0f}, std::pair{0.0f, r}, std::pair{0.0f, -r}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(z));
        EXPECT_GT(meanAt(pixels, x, y, z).sum(), grey + 90.0f) << "on the ring";
        EXPECT_LT(meanAt(pixels, x, y + 30.0f, z).sum(), grey + 12.0f) << "flat: nothing above it";
    }
    EXPECT_LT(meanAt(pixels, 0.0f, y, 0.0f, 2).sum(), grey + 12.0f) << "its middle is bare";
    EXPECT_LT(meanAt(pixels, 1.6f * r, y, 0.0f).sum(), grey + 12.0f) << "nothing outside it";
}

TEST_P(AuraMesaTest, TheShieldIsATranslucentDiscOfItsColour) {
    EffectKit& k = makeKit();
    auto* e = k.add(new ShieldAuraEffect(36, 1.0f));
    e->setColor1(0, 0, 255, 1.0f);
    e->play(0.0f);
    const Bytes pixels = frameAfter(30, "shield_1s");
    const float grey = kEffectGrey * 255.0f;
    // The spinning sphere's bands average out over a wider square: a small
    // one in the middle sees a band or a gap as the spin falls.
    const MeanColour middle = meanAt(pixels, 0.0f, 40.0f, 0.0f, 6);
    EXPECT_GT(middle.b, grey + 20.0f) << "blue";
    EXPECT_NEAR(middle.r, middle.g, 3.0f) << "no other hue";
    EXPECT_LT(middle.r, grey - 5.0f) << "over the background";
    EXPECT_GT(middle.r, 0.3f * grey) << "translucent: the grey shows through";
    const MeanColour outside = meanAt(pixels, 70.0f, 40.0f, 0.0f, 2);
    for (float c : {outside.r, outside.g, outside.b}) EXPECT_NEAR(c, grey, 3.0f) << "bare beside the disc";
}

}  // namespace
}  // namespace keld::testing
