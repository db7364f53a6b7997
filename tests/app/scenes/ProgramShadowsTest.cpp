// The program's headless pictures of the check scene with shadows off,
// volumetric and mapped, written by the ctests that run it (their common
// path prefix in KELD_SHADOW_SCENE_PNGS, the size's part, the mode and ".png"
// after it), at 640x360 and at 320x180. The sun comes from the upper right:
// the sphere's shadow falls on the ground to the lower left of it, where the
// shadowed pictures are darker than the unshadowed one; the lit ground far
// from every caster is the same in all. The overlay keeps its pixel size:
// in the small picture its badge and status lines cover the lower left and
// middle, so both boxes keep clear of them at either size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/ProgramPicture.h"

namespace keld::testing {
namespace {

// Ground left of the sphere's foot and above the badge, in the sphere's
// shadow under both modes.
constexpr Window kUnderTheSphere{0.13f, 0.61f, 0.20f, 0.64f};
// Ground at the lower right, far from the sphere's and the walker's shadows
// and right of the status lines.
constexpr Window kLitGround{0.86f, 0.80f, 0.97f, 0.92f};

TEST(ProgramShadows, TheGroundUnderTheSphereIsDarkerAndTheLitGroundUnchanged) {
    const char* prefix = std::getenv("KELD_SHADOW_SCENE_PNGS");
    if (!prefix) GTEST_SKIP() << "run by the skarnveld_shadow_scene_png ctest";
    for (const char* size : {"", "320x180_"}) {
        Picture off;
        const std::string stem = std::string(prefix) + size;
        if (!readPicture(stem + "0.png", off)) {
            if (*size == 0) GTEST_SKIP() << "the program wrote no picture here";
            FAIL() << "no picture " << stem << "0.png";
        }
        for (const char* mode : {"1", "2"}) {
            SCOPED_TRACE(std::string("size ") + size + " shadows mode " + mode);
            Picture shadowed;
            ASSERT_TRUE(readPicture(stem + mode + ".png", shadowed));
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
}

}  // namespace
}  // namespace keld::testing
