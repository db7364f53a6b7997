// A progress ring drawn by the engine on Mesa (recorded as version 30 and
// 20): a white ring from radius 30 to 40 at a quarter over black, turned as
// the button's hold ring is so that it lies flat to the 2D camera, one unit
// per pixel from the bottom left. Points along the ring's middle circle are
// mapped through the ring's world transform to pixels: inside the arc they
// must be white, outside it black (each within 2). A failing frame is
// written as a PNG artifact.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/ui/gl/UiMesaTest.h"
#include "engine/ui/progress/ProgressRing.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kRingMesaSize = 120;
constexpr float kRingMesaCentre = 60.0f;

class ProgressRingMesaTest : public UiMesaTest {
protected:
    ProgressRingMesaTest() : UiMesaTest(kRingMesaSize, kRingMesaSize) {}
    void releaseUiObjects() override { ring = nullptr; }

    void makeScene() {
        makeLayerScene(0);
        ring = new ProgressRing(64, 30.0f, 40.0f, 360.0f);
        ring->setColorHex(0xFFFFFF);
        ring->setPosition(kRingMesaCentre, kRingMesaCentre, 0.0f);
        ring->rotationOrder = 4;
        ring->setRotation(90.0f, 270.0f, 180.0f);
        layer->addChild(ring);
    }

    ProgressRing* ring = nullptr;
};

INSTANTIATE_TEST_SUITE_P(Versions, ProgressRingMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(ProgressRingMesaTest, AQuarterArcIsWhiteAndTheRestBlack) {
    makeScene();
    if (HasFatalFailure()) return;
    ring->setRingValue(false, 0.25f);
    app->runFrame();
    const Bytes pixels = readScreen(kRingMesaSize, kRingMesaSize);
    const float* m = ring->worldMatrix();
    int wrong = 0, white = 0;
    std::string first;
    // Every degree of the middle circle, off the arc's two ends.
    for (int degree = 0; degree < 360; ++degree) {
        if (std::abs(degree - 90) <= 3 || degree <= 3 || degree >= 357) continue;
        const float angle = float(degree) * 3.14159265f / 180.0f;
        const float lx = 35.0f * std::cos(angle), lz = 35.0f * std::sin(angle);
        const float sx = m[0] * lx + m[8] * lz + m[12];
        const float sy = m[1] * lx + m[9] * lz + m[13];
        const int px = int(std::floor(sx)), py = int(std::floor(sy));
        ASSERT_TRUE(px >= 0 && px < kRingMesaSize && py >= 0 && py < kRingMesaSize) << degree;
        const int red = pixels[(size_t(py) * kRingMesaSize + size_t(px)) * 4];
        const bool inside = degree < 90;
        white += inside ? 1 : 0;
        if (inside ? red >= 253 : red <= 2) continue;
        if (wrong++ == 0) first = std::to_string(degree) + " degrees: " + std::to_string(red);
    }
    EXPECT_GT(white, 80);
    if (wrong > 0) {
        const std::string path = freshTestArtifact("progress_ring_es" + std::to_string(GetParam()) + ".png");
        test::writeReadBackPng(pixels, kRingMesaSize, kRingMesaSize, path);
        ADD_FAILURE() << wrong << " points wrong, first at " << first << "; frame in " << path;
    }
}

}  // namespace
}  // namespace keld::testing
