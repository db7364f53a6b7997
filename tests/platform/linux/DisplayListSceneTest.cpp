// The first display list on screen, drawn headless through OpenGL ES on Mesa:
// a fill, a textured, a nine-slice, a tiled and a vertex-coloured sprite on a
// 3D layer that shows z = 0 one unit per pixel. The read-back is checked
// against what the textures, the layout and the blend predict, and kept as a
// PNG in the build tree (test-artifacts/display_list_scene.png).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "support/TestArtifacts.h"
#include "support/GlTestSupport.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/passes/RenderPassForwardLighting.h"
#include "platform/linux/DisplayListScene.h"
#include "platform/linux/GlView.h"
#include "platform/linux/HeadlessEglContext.h"
#include "platform/linux/HeadlessPlugin.h"

namespace keld::linux_platform {
namespace {

using L = DisplayListSceneLayout;
namespace fs = std::filesystem;

constexpr int kWidth = 480;
constexpr int kHeight = 320;

struct Rgb {
    int r, g, b;
};

struct SceneBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override { return newDisplayListSceneApplication(); }
};

// The read-back: rows bottom first, so (x, y) counts from the bottom left.
struct Screen {
    std::vector<uint8_t> rgba;
    Rgb at(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * kWidth + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
};

Rgb texelOf(const SceneTexture& t, int x, int rowFromTop) {
    const uint8_t* p = t.texel(x, rowFromTop);
    return {p[0], p[1], p[2]};
}

const SceneTexture& textureNamed(const std::vector<SceneTexture>& all, const char* file) {
    for (const SceneTexture& t : all) {
        if (t.file == file) return t;
    }
    static const SceneTexture none;
    return none;
}

// Every pixel of the box whose prediction is off by more than the
// tolerance fails, reported once per box with the first miss.
template <class Predict>
void expectBox(const Screen& screen, const char* what, int x0, int y0, int w, int h, Predict predict, int tolerance = 1) {
    int misses = 0;
    std::string first;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const Rgb got = screen.at(x, y);
            const Rgb want = predict(x - x0, y - y0);
            if (std::abs(got.r - want.r) > tolerance || std::abs(got.g - want.g) > tolerance ||
                std::abs(got.b - want.b) > tolerance) {
                if (misses++ == 0) {
                    first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(got.r) +
                            "," + std::to_string(got.g) + "," + std::to_string(got.b) + ", predicted " +
                            std::to_string(want.r) + "," + std::to_string(want.g) + "," + std::to_string(want.b);
                }
            }
        }
    }
    EXPECT_EQ(misses, 0) << what << ": first miss " << first;
}

// The box's pixels one inside its edges are predicted, and the ring two
// outside is the clear colour: each edge lies on its row or column (±1).
template <class Predict>
void expectObject(const Screen& screen, const char* what, const SceneBox& box, Predict predict, int tolerance = 1) {
    expectBox(screen, what, box.x + 1, box.y + 1, box.width - 2, box.height - 2,
              [&](int x, int y) { return predict(x + 1, y + 1); }, tolerance);
    const Rgb clear{L::kClear[0], L::kClear[1], L::kClear[2]};
    auto isClear = [&](int, int) { return clear; };
    const std::string around = std::string(what) + ", around";
    expectBox(screen, around.c_str(), box.x - 2, box.y - 2, box.width + 4, 1, isClear);
    expectBox(screen, around.c_str(), box.x - 2, box.y + box.height + 1, box.width + 4, 1, isClear);
    expectBox(screen, around.c_str(), box.x - 2, box.y - 2, 1, box.height + 4, isClear);
    expectBox(screen, around.c_str(), box.x + box.width + 1, box.y - 2, 1, box.height + 4, isClear);
}

class DisplayListSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("GALLIUM_DRIVER", "llvmpipe", 0);
        if (!HeadlessEglContext::get()) GTEST_SKIP() << HeadlessEglContext::failure();
        keld::testing::resetApplicationFrame();
        KeldApplication::setBootUpInterface(&bootUp);
    }
    void TearDown() override {
        keld::testing::resetApplicationFrame();
        resetGraphicsContext();
    }

    // The tests' bundle (shaders and fonts linked in) plus the generated
    // scene textures.
    std::string makeBundle() {
        const fs::path bundle = folder.path / "bundle";
        fs::create_directories(bundle);
        for (const fs::directory_entry& entry : fs::directory_iterator(KELD_TEST_BUNDLE_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("scene_", 0) == 0) continue;
            fs::create_symlink(entry.path(), bundle / name);
        }
        EXPECT_TRUE(writeDisplayListSceneTextures(bundle.string() + "/"));
        return bundle.string() + "/";
    }

    SceneBootUp bootUp;
    keld::testing::TemporaryFolder folder;
};

TEST_F(DisplayListSceneTest, TheSceneReadsBackAsPredicted) {
    const std::string shot = keld::testing::freshTestArtifact("display_list_scene.png");
    Screen screen;
    {
        HeadlessPlugin plugin(makeBundle(), folder.text() + "documents");
        plugin.setRendererEnabled(true);
        plugin.setDrawableSize(kWidth, kHeight);
        plugin.setScreenshotPath(shot);
        ASSERT_TRUE(plugin.startStepMode());
        test::failOnGlErrors();
        test::failOnShaderBuildFailures();
        ASSERT_NE(dynamic_cast<RenderPassForwardLighting*>(graphicsInstance()->mainPass()), nullptr);
        plugin.step(3);
        int32_t width = 0, height = 0;
        ASSERT_TRUE(GlView::readScreen(screen.rgba, width, height));
        ASSERT_EQ(width, kWidth);
        ASSERT_EQ(height, kHeight);
        plugin.stopStepMode();
    }
    EXPECT_TRUE(fs::exists(shot)) << "the screenshot artifact";

    const Rgb clear{L::kClear[0], L::kClear[1], L::kClear[2]};
    expectBox(screen, "fog colour", 460, 300, 16, 16, [&](int, int) { return clear; });

    // The fill blended over the clear colour at its alpha.
    const Rgb fillColour{(L::kFillColour >> 16) & 0xFF, (L::kFillColour >> 8) & 0xFF, L::kFillColour & 0xFF};
    auto blend = [](int under, int over) { return int(std::lround(under * (1.0 - L::kFillAlpha) + over * L::kFillAlpha)); };
    const Rgb fill{blend(clear.r, fillColour.r), blend(clear.g, fillColour.g), blend(clear.b, fillColour.b)};
    expectObject(screen, "fill", L::kFill, [&](int, int) { return fill; });

    const std::vector<SceneTexture> textures = displayListSceneTextures();
    // Texel for pixel, the picture's top row (v = 1) at the top.
    const SceneTexture& picture = textureNamed(textures, kScenePictureFile);
    expectObject(screen, "picture", L::kPicture,
                 [&](int x, int y) { return texelOf(picture, x, picture.height - 1 - y); });

    // Corners keep their texels; the stretched edges and middle are flat
    // where their samples lie half a texel or more inside their cell (closer
    // in, the filter blends with the neighbouring cell).
    const SceneTexture& frame = textureNamed(textures, kSceneFrameFile);
    const SceneBox& nine = L::kNineSlice;
    const int inset = L::kNineSliceInset;
    // The texel coordinate of a pixel centre along one axis, and whether it
    // falls in a stretched cell's blend zone.
    auto along = [&](int p, int size, int texels, bool& blended) {
        if (p < inset) return p + 0.5;
        if (p >= size - inset) return texels - (size - p) + 0.5;
        const double t = inset + (p + 0.5 - inset) * double(texels - 2 * inset) / double(size - 2 * inset);
        blended = blended || t < inset + 0.5 || t > texels - inset - 0.5;
        return t;
    };
    expectObject(screen, "nine-slice", nine, [&](int x, int y) {
        bool blended = false;
        const double tx = along(x, nine.width, frame.width, blended);
        const double ty = along(y, nine.height, frame.height, blended);
        if (blended) return screen.at(nine.x + x, nine.y + y);
        return texelOf(frame, int(tx), frame.height - 1 - int(ty));
    });
    // The corners at texel size: the corner cell ends where the stretch begins.
    expectBox(screen, "nine-slice corner size", nine.x + inset - 1, nine.y, 1, 1,
              [&](int, int) { return texelOf(frame, inset - 1, frame.height - 1); });

    // The tile repeats at its own pixel size.
    const SceneTexture& tile = textureNamed(textures, kSceneTileFile);
    expectObject(screen, "tiling", L::kTiled, [&](int x, int y) {
        return texelOf(tile, x % tile.width, tile.height - 1 - y % tile.height);
    });

    // Two triangles, 0-1-2 and 1-3-2, split along bottom left to top right.
    const SceneBox& vc = L::kVertexColoured;
    Rgb corner[4];
    for (int i = 0; i < 4; ++i) {
        const int c = L::kVertexColours[i];
        corner[i] = {(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF};
    }
    expectObject(
        screen, "vertex colours", vc,
        [&](int x, int y) {
            const double u = (x + 0.5) / vc.width, t = (y + 0.5) / vc.height;
            double w[4];
            if (u <= t) {
                w[0] = t - u, w[1] = 1 - t, w[2] = u, w[3] = 0;
            } else {
                w[0] = 0, w[1] = 1 - u, w[2] = t, w[3] = u - t;
            }
            auto mix = [&](int Rgb::*channel) {
                double sum = 0;
                for (int i = 0; i < 4; ++i) sum += w[i] * (corner[i].*channel);
                return int(std::lround(sum));
            };
            return Rgb{mix(&Rgb::r), mix(&Rgb::g), mix(&Rgb::b)};
        },
        2);
}

}  // namespace
}  // namespace keld::linux_platform
