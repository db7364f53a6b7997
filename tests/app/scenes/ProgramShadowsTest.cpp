// The program's headless pictures of the check scene with shadows off,
// volumetric and mapped, written by the ctests that run it (their common
// path prefix in KELD_SHADOW_SCENE_PNGS, the mode and ".png" after it). The
// sun comes from the upper right: the sphere's shadow falls on the ground
// to the lower left of it, where the shadowed pictures are darker than the
// unshadowed one; the lit ground far from every caster is the same in all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/ProgramPicture.h"

namespace keld::testing {
namespace {

// Ground left of the flame's ring, in the sphere's shadow under both modes.
constexpr Window kUnderTheSphere{0.03f, 0.65f, 0.12f, 0.68f};
// Ground at the lower right, far from the sphere's and the walker's shadows.
constexpr Window kLitGround{0.80f, 0.80f, 0.95f, 0.92f};

TEST(ProgramShadows, TheGroundUnderTheSphereIsDarkerAndTheLitGroundUnchanged) {
    const char* prefix = std::getenv("KELD_SHADOW_SCENE_PNGS");
    if (!prefix) GTEST_SKIP() << "run by the skarnveld_shadow_scene_png ctest";
    Picture off;
    if (!readPicture(std::string(prefix) + "0.png", off)) GTEST_SKIP() << "the program wrote no picture here";
    for (const char* mode : {"1", "2"}) {
        SCOPED_TRACE(std::string("shadows mode ") + mode);
        Picture shadowed;
        ASSERT_TRUE(readPicture(std::string(prefix) + mode + ".png", shadowed));
        ASSERT_EQ(shadowed.width(), off.width());
        ASSERT_EQ(shadowed.height(), off.height());
        forEachPixel(shadowed, kUnderTheSphere, [&](int x, int y) {
            const int dark = shadowed.brightness(x, y), lit = off.brightness(x, y);
            // Below 60 % of the same ground lit.
            EXPECT_LT(dark * 10, lit * 6) << "(" << x << ", " << y << ") " << dark << " against " << lit;
        });
        forEachPixel(shadowed, kLitGround, [&](int x, int y) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(shadowed.at(x, y)[c], off.at(x, y)[c], 2) << "(" << x << ", " << y << ") channel " << c;
            }
        });
    }
}

}  // namespace
}  // namespace keld::testing
