// The bundle's "anchors" layout built by a layout manager into the 2D scene
// layer and drawn on Mesa (recorded as version 30 and 20), 480 x 320, one
// unit per pixel from the bottom left: each 40 x 40 fill shows its colour
// at the centre its anchor kind gives it, the stretched backdrop covers
// everything else. Then the safe area loses 10 % on the left and 5 % at the
// bottom: after the screen-size code the fills follow the new safe area and
// the backdrop still covers the screen. Both frames are written as PNGs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/SafeAreaBounds.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "engine/ui/layout/LayoutManager.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kLayoutMesaWidth = 480, kLayoutMesaHeight = 320;
constexpr int32_t kLayoutMesaBackdrop = 0x282828;
constexpr float kLayoutMesaFill = 40.0f;

struct LayoutMesaFill {
    const char* name;
    int32_t rgb;
    // The fill's place as a share of the free room across the safe area.
    float alongX, alongY;
};

// The scene's nine fills (kinds 0-8).
const LayoutMesaFill kLayoutMesaFills[] = {
    {"topLeft", 0xFF0000, 0.0f, 1.0f},      {"topCentre", 0x00FF00, 0.5f, 1.0f},
    {"topRight", 0x0000FF, 1.0f, 1.0f},     {"middleLeft", 0xFFFF00, 0.0f, 0.5f},
    {"centre", 0xFF00FF, 0.5f, 0.5f},       {"middleRight", 0x00FFFF, 1.0f, 0.5f},
    {"bottomLeft", 0xFFFFFF, 0.0f, 0.0f},   {"bottomCentre", 0xFF8000, 0.5f, 0.0f},
    {"bottomRight", 0x8000FF, 1.0f, 0.0f},
};

class LayoutManagerMesaTest : public UiMesaTest {
protected:
    LayoutManagerMesaTest() : UiMesaTest(kLayoutMesaWidth, kLayoutMesaHeight) {}

    void TearDown() override {
        safeAreaBounds().setInsets(0.0f, 0.0f, 0.0f, 0.0f);
        safeAreaBounds().applySafeArea();
        UiMesaTest::TearDown();
    }
    void releaseUiObjects() override { manager.reset(); }

    static int32_t rgbAt(const Bytes& pixels, int x, int y) {
        const uint8_t* p = &pixels[(size_t(y) * kLayoutMesaWidth + size_t(x)) * 4];
        return int32_t(p[0]) << 16 | int32_t(p[1]) << 8 | int32_t(p[2]);
    }
    static bool near(int32_t got, int32_t want) {
        for (int shift = 0; shift <= 16; shift += 8) {
            if (std::abs(((got >> shift) & 255) - ((want >> shift) & 255)) > 2) return false;
        }
        return true;
    }
    // Each fill's centre inside the safe area (left, bottom, width, height
    // in pixels), and the backdrop in the screen's corners and between the
    // fills; the frame goes to an artifact either way.
    void expectFrame(const Bytes& pixels, float left, float bottom, float width, float height,
                     const std::string& name) {
        const std::string path =
            freshTestArtifact("layout_manager_" + name + "_es" + std::to_string(GetParam()) + ".png");
        test::writeReadBackPng(pixels, kLayoutMesaWidth, kLayoutMesaHeight, path);
        struct Probe {
            std::string what;
            int x, y;
            int32_t rgb;
        };
        std::vector<Probe> probes;
        for (const LayoutMesaFill& fill : kLayoutMesaFills) {
            const float cx = left + fill.alongX * (width - kLayoutMesaFill) + kLayoutMesaFill * 0.5f;
            const float cy = bottom + fill.alongY * (height - kLayoutMesaFill) + kLayoutMesaFill * 0.5f;
            probes.push_back({fill.name, int(cx), int(cy), fill.rgb});
        }
        // Between the fills; with insets also the strips outside the safe
        // area, which the stretched backdrop still covers.
        std::vector<std::pair<int, int>> between = {{120, 100}, {360, 240}, {240, 90}, {130, 300}};
        if (left > 0.0f) between.insert(between.end(), {{5, 5}, {5, 160}, {5, 315}, {240, 5}, {475, 5}});
        for (const auto& [x, y] : between) probes.push_back({"backdrop", x, y, kLayoutMesaBackdrop});
        for (const Probe& probe : probes) {
            const int32_t got = rgbAt(pixels, probe.x, probe.y);
            EXPECT_TRUE(near(got, probe.rgb)) << name << ": " << probe.what << " at (" << probe.x << ", "
                                              << probe.y << ") shows " << std::hex << got << ", not " << probe.rgb
                                              << std::dec << "; frame in " << path;
        }
    }

    std::unique_ptr<LayoutManager> manager;
};

INSTANTIATE_TEST_SUITE_P(Versions, LayoutManagerMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(LayoutManagerMesaTest, AnchorsFollowTheSafeArea) {
    makeLayerScene(0);
    if (HasFatalFailure()) return;
    manager = std::make_unique<LayoutManager>();
    manager->loadLayout("anchors", "layout_check");
    ASSERT_EQ(manager->entries().size(), 10u);
    app->runFrame();
    expectFrame(readScreen(kLayoutMesaWidth, kLayoutMesaHeight), 0.0f, 0.0f, 480.0f, 320.0f, "full");

    // Left 10 % (48 pixels), bottom 5 % (16 pixels) outside the safe area.
    safeAreaBounds().setInsets(0.1f, 0.0f, 0.05f, 0.0f);
    commitScreenSize();
    app->runFrame();
    expectFrame(readScreen(kLayoutMesaWidth, kLayoutMesaHeight), 48.0f, 16.0f, 432.0f, 304.0f, "insets");
}

}  // namespace
}  // namespace keld::testing
