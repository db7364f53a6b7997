// The fire explosion drawn on Mesa through the kit's 3D layer (128 x 128,
// cleared to a mid grey, the camera looking down at the explosion): at 0.1 s
// its additive burst brightens the centre; by 3 s the fire has gone. (The
// gallery's picture test compares additive with normal blending and reads
// the late stations.) Every picture is kept as an artifact.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EffectMesaTest.h"
#include "game/effects/explosions/ExplosionEffect.h"

namespace keld::testing {
namespace {

class ExplosionMesaTest : public EffectMesaTest {
protected:
    ExplosionMesaTest() : EffectMesaTest("explosion") {}
};

INSTANTIATE_TEST_SUITE_P(Versions, ExplosionMesaTest, ::testing::Values(30), versionName);

TEST_P(ExplosionMesaTest, AtATenthOfASecondTheCentreBrightensThenTheFireGoes) {
    EffectKit& k = makeKit();
    auto* e = k.add(new ExplosionEffect(0, 1.0f));
    e->play(0.0f);
    int x = 0, y = 0;
    pixelOf(0.0f, 0.0f, 0.0f, x, y);
    ASSERT_GT(x, 10);
    ASSERT_GT(y, 10);
    const float bare = kEffectBare;
    const Bytes early = frameAfter(3, "additive_0.1s");
    EXPECT_GT(meanColour(early, x, y + 6, 6).sum(), bare + 150.0f);
    EXPECT_NEAR(meanColour(early, 3, kEffectSide - 4, 2).sum(), bare, 6.0f) << "the corner stays bare";
    const Bytes late = frameAfter(87, "additive_3s");
    EXPECT_NEAR(meanColour(late, x, y + 6, 6).sum(), bare, 12.0f) << "the fire has gone by 3 s";
}

}  // namespace
}  // namespace keld::testing
