// The program's headless pictures of the check scene with shadows off,
// volumetric and mapped, written by the ctests that run it (their common
// path prefix in KELD_SHADOW_SCENE_PNGS, the mode and ".png" after it). The
// sun comes from the upper right: the sphere's shadow falls on the ground
// to the lower left of it, where the shadowed pictures are darker than the
// unshadowed one; the lit ground far from every caster is the same in all.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/ImageContainer.h"

namespace keld::testing {
namespace {

namespace fs = std::filesystem;

struct Picture {
    DecodedImage image;
    int width() const { return image.imageWidth; }
    int height() const { return image.imageHeight; }
    // Top row first; the decoder keeps the rows bottom first in the padded height.
    const uint8_t* at(int x, int row) const {
        const int stored = image.paddedHeight - 1 - row;
        return image.pixels.data() +
               (size_t(stored) * size_t(image.paddedWidth) + size_t(x)) * size_t(image.bytesPerPixel);
    }
};

bool readPicture(const std::string& path, Picture& out) {
    if (!fs::exists(path)) return false;
    std::vector<uint8_t> bytes(fs::file_size(path));
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    if (read != bytes.size()) return false;
    out.image = decodePngImage(bytes.data(), int64_t(bytes.size()));
    return !out.image.empty();
}

int brightness(const uint8_t* p) { return int(p[0]) + int(p[1]) + int(p[2]); }

// A box of the picture in fractions of its size.
struct Window {
    float left, top, right, bottom;
};

// Ground left of the flame's ring, in the sphere's shadow under both modes.
constexpr Window kUnderTheSphere{0.03f, 0.65f, 0.12f, 0.68f};
// Ground at the lower right, far from the sphere's and the walker's shadows.
constexpr Window kLitGround{0.80f, 0.80f, 0.95f, 0.92f};

template <typename Visit>
void forEachPixel(const Picture& picture, const Window& w, Visit visit) {
    for (int y = int(w.top * picture.height()); y < int(w.bottom * picture.height()); ++y) {
        for (int x = int(w.left * picture.width()); x < int(w.right * picture.width()); ++x) visit(x, y);
    }
}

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
            const int dark = brightness(shadowed.at(x, y)), lit = brightness(off.at(x, y));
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
