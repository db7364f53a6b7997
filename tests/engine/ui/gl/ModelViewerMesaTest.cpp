// A model viewer drawn by the engine on Mesa (recorded as version 30 and
// 20): a 120 x 120 viewer at (40, 20) in the 2D layer, one unit per pixel
// from the bottom left, over a grey clear, holding the stand-in box model
// (box.rkm2, 40 units a side about the viewer's centre; a primitive Box
// in a 2D layer draws nothing on this pass). The viewer's screen-wide fill
// is bound to the box's stencil mask: faded in red it shows exactly where
// the box was drawn into the stencil (the box's own pixels, measured with
// the fill faded out) and nowhere else, a pixel of slack at the edges;
// faded out, the grey and the box come back. Each frame is written as a PNG
// artifact.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/display/DisplayObject.h"
#include "engine/display/DisplayWalker.h"
#include "engine/graphics/providers/DisplayObjectWalker.h"
#include "engine/scene/model/Model.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "engine/ui/viewer/ModelViewer.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kViewerMesaWidth = 200, kViewerMesaHeight = 160;
constexpr int kViewerMesaClear = 128;

class ModelViewerMesaTest : public UiMesaTest {
protected:
    ModelViewerMesaTest() : UiMesaTest(kViewerMesaWidth, kViewerMesaHeight) {}

    void beforeGraphics() override {
        UiMesaTest::beforeGraphics();
        // The renderer finds masks by id through the display list.
        setDisplayObjectWalker(&displayListWalker());
    }

    static int32_t viewerMesaRgb(const Bytes& pixels, int x, int y) {
        const uint8_t* p = &pixels[(size_t(y) * kViewerMesaWidth + size_t(x)) * 4];
        return int32_t(p[0]) << 16 | int32_t(p[1]) << 8 | int32_t(p[2]);
    }
    static bool viewerMesaNear(int32_t got, int32_t want) {
        for (int shift = 0; shift <= 16; shift += 8) {
            if (std::abs(((got >> shift) & 255) - ((want >> shift) & 255)) > 2) return false;
        }
        return true;
    }
    Bytes drawViewerFrame(const std::string& name) {
        app->runFrame();
        Bytes pixels = readScreen(kViewerMesaWidth, kViewerMesaHeight);
        keld::test::writeReadBackPng(pixels, kViewerMesaWidth, kViewerMesaHeight,
                                     freshTestArtifact("model_viewer_" + name + "_Es" + std::to_string(GetParam()) +
                                                       ".png"));
        return pixels;
    }
    // True when every pixel within one of (x, y) has the value.
    static bool viewerMesaAround(const std::vector<bool>& covered, int x, int y, bool value) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = std::clamp(x + dx, 0, kViewerMesaWidth - 1);
                const int ny = std::clamp(y + dy, 0, kViewerMesaHeight - 1);
                if (covered[size_t(ny) * kViewerMesaWidth + size_t(nx)] != value) return false;
            }
        }
        return true;
    }
};

INSTANTIATE_TEST_SUITE_P(Versions, ModelViewerMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(ModelViewerMesaTest, TheMaskFillShowsWhereTheModelWroteTheStencil) {
    makeLayerScene(kViewerMesaClear);
    if (HasFatalFailure()) return;
    const int32_t grey = kViewerMesaClear << 16 | kViewerMesaClear << 8 | kViewerMesaClear;
    auto* viewer = new ModelViewer();
    viewer->setChildColorAlpha(ModelViewer::kHitAreaId, 0xFF0000, 0.0f, 120.0f, 120.0f);
    viewer->setPosition(40.0f, 20.0f, 0.0f);
    viewer->flashOnSetModel = false;
    viewer->setAutoRotate(false, 1.0f);
    layer->addChild(viewer);
    auto* box = new Model("box.rkm2");
    box->setScale(20.0f, 20.0f, 20.0f);
    box->setColorHex(0x2040C0);
    viewer->setModel(box, true);
    ASSERT_NE(box->maskId, 0);

    // The box alone: its pixels are what differs from the grey.
    const Bytes bare = drawViewerFrame("box");
    std::vector<bool> boxPixels(size_t(kViewerMesaWidth) * kViewerMesaHeight);
    int boxCount = 0;
    for (int y = 0; y < kViewerMesaHeight; ++y) {
        for (int x = 0; x < kViewerMesaWidth; ++x) {
            const bool covered = !viewerMesaNear(viewerMesaRgb(bare, x, y), grey);
            boxPixels[size_t(y) * kViewerMesaWidth + size_t(x)] = covered;
            boxCount += covered;
        }
    }
    // The box stands about the viewer's centre (100, 80), 40 a side and
    // seen in perspective.
    EXPECT_TRUE(boxPixels[size_t(80) * kViewerMesaWidth + 100]);
    EXPECT_TRUE(boxPixels[size_t(62) * kViewerMesaWidth + 82]);
    EXPECT_FALSE(boxPixels[size_t(40) * kViewerMesaWidth + 60]);
    EXPECT_FALSE(boxPixels[size_t(80) * kViewerMesaWidth + 150]);
    EXPECT_GE(boxCount, 40 * 40);
    EXPECT_LE(boxCount, 50 * 50);

    viewer->fadeInMaskFill(0xFF0000, 0.0f);
    const Bytes red = drawViewerFrame("fill_in");
    int redInside = 0, wrongInside = 0, wrongOutside = 0;
    for (int y = 0; y < kViewerMesaHeight; ++y) {
        for (int x = 0; x < kViewerMesaWidth; ++x) {
            const int32_t got = viewerMesaRgb(red, x, y);
            if (viewerMesaAround(boxPixels, x, y, true)) {
                ++redInside;
                wrongInside += !viewerMesaNear(got, 0xFF0000);
            } else if (viewerMesaAround(boxPixels, x, y, false)) {
                wrongOutside += !viewerMesaNear(got, grey);
            }
        }
    }
    EXPECT_GT(redInside, 36 * 36);
    EXPECT_EQ(wrongInside, 0) << "box pixels the red missed";
    EXPECT_EQ(wrongOutside, 0) << "pixels away from the box that are not grey";

    viewer->fadeOutMaskFill(0.0f);
    const Bytes back = drawViewerFrame("fill_out");
    int changed = 0;
    for (int y = 0; y < kViewerMesaHeight; ++y) {
        for (int x = 0; x < kViewerMesaWidth; ++x) changed += !viewerMesaNear(viewerMesaRgb(back, x, y), viewerMesaRgb(bare, x, y));
    }
    EXPECT_EQ(changed, 0);
}

}  // namespace
}  // namespace keld::testing
