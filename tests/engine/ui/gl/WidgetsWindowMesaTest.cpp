// The bundle's "widgets" window drawn on Mesa (recorded as version 30 and
// 20), 800 x 600, one unit per pixel: after its open transition the panel
// (600 x 420, a 32 x 32 nine-slice texture with insets of 8 texels: gold
// corners and light edges 7 texels wide, a dark face) shows each corner at
// texel size: 7 x 7 pixels of gold, the face on its eighth diagonal pixel,
// the light edge right beside it, the clear grey outside. The frame is
// written as a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/app/Device.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kWidgetsMesaWidth = 800, kWidgetsMesaHeight = 600;
constexpr int32_t kWidgetsMesaCorner = 0xE6B428;
constexpr int32_t kWidgetsMesaEdge = 0xC8C8D2;
constexpr int32_t kWidgetsMesaFace = 0x323C50;
constexpr int32_t kWidgetsMesaClear = 0x404040;
// The gold of a corner in texels, so in pixels at one unit a pixel.
constexpr int kWidgetsMesaCornerSide = 7;

class WidgetsWindowMesaTest : public UiMesaTest {
protected:
    WidgetsWindowMesaTest() : UiMesaTest(kWidgetsMesaWidth, kWidgetsMesaHeight) {}

    void TearDown() override {
        UiMesaTest::TearDown();
        setStageSize(savedStage_.x, savedStage_.y);
        safeAreaBounds().applySafeArea();
    }
    // The UI bounds over the whole drawable, one unit a pixel.
    void useWholeDrawable() {
        setStageSize(float(kWidgetsMesaWidth), float(kWidgetsMesaHeight));
        safeAreaBounds().applySafeArea();
    }

    // Off the screen: -1.
    static int32_t rgbAt(const Bytes& pixels, int x, int y) {
        if (x < 0 || y < 0 || x >= kWidgetsMesaWidth || y >= kWidgetsMesaHeight) return -1;
        const uint8_t* p = &pixels[(size_t(y) * kWidgetsMesaWidth + size_t(x)) * 4];
        return int32_t(p[0]) << 16 | int32_t(p[1]) << 8 | int32_t(p[2]);
    }
    static bool near(int32_t got, int32_t want) {
        for (int shift = 0; shift <= 16; shift += 8) {
            if (std::abs(((got >> shift) & 255) - ((want >> shift) & 255)) > 3) return false;
        }
        return got >= 0;
    }

private:
    Vector2 savedStage_{stageWidth(), stageHeight()};
};

INSTANTIATE_TEST_SUITE_P(Versions, WidgetsWindowMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(WidgetsWindowMesaTest, ThePanelShowsItsNineSliceCornersAtTexelSize) {
    createShaderTypes();
    app = new KeldApplication();
    auto* ui = new UILayer2D();
    app->set2DLayer(ui);
    layer = ui;
    pass = ScreenQueuesPass::install();
    ASSERT_NE(pass, nullptr);
    pass->setClearColor(0x40 / 255.0f, 0x40 / 255.0f, 0x40 / 255.0f, 1.0f);
    useWholeDrawable();

    auto* window = new Window();
    ui->addWindow(window);
    window->loadLayout("widgets", "widgets");
    DisplayObject* panel = window->getLayoutManager()->getComponent("panel");
    ASSERT_NE(panel, nullptr);
    window->open(true, -1);
    // The open transition and the panel's style animations to their ends.
    for (int i = 0; i < 4 && (window->isOpening() || globalAnimator().animationCount() > 0); ++i) {
        globalAnimator().endAll(true);
        app->runFrame();
    }
    ASSERT_TRUE(window->isOpen());
    ASSERT_FLOAT_EQ(panel->alpha, 1.0f);
    ASSERT_FLOAT_EQ(panel->scaleX, 1.0f);
    app->runFrame();
    const Bytes pixels = readScreen(kWidgetsMesaWidth, kWidgetsMesaHeight);
    const std::string path = freshTestArtifact("widgets_window_es" + std::to_string(GetParam()) + ".png");
    test::writeReadBackPng(pixels, kWidgetsMesaWidth, kWidgetsMesaHeight, path);

    // The panel's corners on the screen.
    const Vector3 low = panel->localToScreen(0.0f, 0.0f, 0.0f, false);
    const Vector3 high = panel->localToScreen(panel->width, panel->height, 0.0f, false);
    ASSERT_NEAR(high.x - low.x, 600.0f, 0.5f);
    ASSERT_NEAR(high.y - low.y, 420.0f, 0.5f);
    const int left = int(low.x + 0.5f), bottom = int(low.y + 0.5f);
    const int right = int(high.x + 0.5f), top = int(high.y + 0.5f);
    struct Probe {
        std::string what;
        int x, y;
        int32_t rgb;
    };
    std::vector<Probe> probes;
    const int c = kWidgetsMesaCornerSide;
    // Each corner: gold half a corner in, the edge half a corner past it
    // along both sides.
    for (const auto& [cx, cy, sx, sy] : {std::tuple{left, bottom, 1, 1}, std::tuple{right, bottom, -1, 1},
                                         std::tuple{left, top, 1, -1}, std::tuple{right, top, -1, -1}}) {
        const int ix = sx > 0 ? cx : cx - 1, iy = sy > 0 ? cy : cy - 1;
        const std::string at = "corner (" + std::to_string(cx) + ", " + std::to_string(cy) + ")";
        probes.push_back({at + " inside", ix + sx * (c / 2), iy + sy * (c / 2), kWidgetsMesaCorner});
        probes.push_back({at + " innermost texel", ix + sx * (c - 1), iy + sy * (c - 1), kWidgetsMesaCorner});
        probes.push_back({at + " eighth texel", ix + sx * c, iy + sy * c, kWidgetsMesaFace});
        probes.push_back({at + " edge along x", ix + sx * (c + c / 2), iy + sy * (c / 2), kWidgetsMesaEdge});
        probes.push_back({at + " edge along y", ix + sx * (c / 2), iy + sy * (c + c / 2), kWidgetsMesaEdge});
        probes.push_back({at + " outside", ix - sx * 4, iy - sy * 4, kWidgetsMesaClear});
    }
    probes.push_back({"face", left + 300, bottom + 20, kWidgetsMesaFace});
    probes.push_back({"bottom edge middle", left + 300, bottom + 3, kWidgetsMesaEdge});
    probes.push_back({"left edge middle", left + 3, bottom + 210, kWidgetsMesaEdge});
    for (const Probe& probe : probes) {
        const int32_t got = rgbAt(pixels, probe.x, probe.y);
        EXPECT_TRUE(near(got, probe.rgb)) << probe.what << " at (" << probe.x << ", " << probe.y << ") shows "
                                          << std::hex << got << ", not " << probe.rgb << std::dec << "; frame in "
                                          << path;
    }
}

}  // namespace
}  // namespace keld::testing
