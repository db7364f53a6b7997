// The UI layer's backdrop drawn on Mesa (recorded as version 30 and 20),
// 480 x 320: a white full-screen fill in the application's 2D layer and an
// alert 200 x 120 in the middle. Opened in mode 3 and the backdrop's fade
// run to its end, the white outside the alert reads half (black at 0.5 over
// it) and the alert its own 0x33; in mode 4 the white stays white.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/sprite/Fill.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/windows/AlertWindow.h"
#include "engine/ui/windows/UILayer2D.h"
#include "support/TestArtifacts.h"

namespace keld::testing {
namespace {

constexpr int kUiLayerMesaWidth = 480, kUiLayerMesaHeight = 320;

class UiLayerMesaTest : public UiMesaTest {
protected:
    UiLayerMesaTest() : UiMesaTest(kUiLayerMesaWidth, kUiLayerMesaHeight) {}

    static int greyAt(const Bytes& pixels, int x, int y) {
        return pixels[(size_t(y) * kUiLayerMesaWidth + size_t(x)) * 4];
    }

    // The frame with the alert open in the mode and every fade at its end.
    Bytes frameWithAlert(int32_t mode, const std::string& name) {
        // As makeLayerScene, with a UI layer: the pass takes the layer it finds.
        createShaderTypes();
        app = new KeldApplication();
        auto* ui = new UILayer2D();
        app->set2DLayer(ui);
        layer = ui;
        pass = ScreenQueuesPass::install();
        if (!pass) {
            ADD_FAILURE() << "no pass";
            return {};
        }
        pass->setClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        ui->addChild(new Fill(0xFFFFFF, float(kUiLayerMesaWidth), float(kUiLayerMesaHeight), 1.0f));
        auto* alert = new AlertWindow();
        ui->addWindow(alert);
        alert->setPosition(140.0f, 100.0f, 0.0f);
        alert->open(false, mode);
        // 0.2 s on: the backdrop's fade has ended.
        globalAnimator().finishAnimationsOf(ui->getWindowScreen());
        app->runFrame();
        Bytes pixels = readScreen(kUiLayerMesaWidth, kUiLayerMesaHeight);
        test::writeReadBackPng(pixels, kUiLayerMesaWidth, kUiLayerMesaHeight,
                               freshTestArtifact("ui_layer_" + name + "_es" + std::to_string(GetParam()) + ".png"));
        return pixels;
    }
};

INSTANTIATE_TEST_SUITE_P(Versions, UiLayerMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(UiLayerMesaTest, AModalAlertDarkensWhatLiesOutsideItByHalf) {
    const Bytes pixels = frameWithAlert(3, "mode3");
    ASSERT_FALSE(pixels.empty());
    for (const auto& [px, py] : {std::pair{20, 20}, std::pair{460, 300}, std::pair{100, 160}}) {
        EXPECT_NEAR(greyAt(pixels, px, py), 127, 2) << px << "," << py;
    }
    EXPECT_NEAR(greyAt(pixels, 240, 160), 0x33, 1);
}

TEST_P(UiLayerMesaTest, AClearModeLeavesTheScreenAsItWas) {
    const Bytes pixels = frameWithAlert(4, "mode4");
    ASSERT_FALSE(pixels.empty());
    for (const auto& [px, py] : {std::pair{20, 20}, std::pair{460, 300}, std::pair{100, 160}}) {
        EXPECT_NEAR(greyAt(pixels, px, py), 255, 1) << px << "," << py;
    }
    EXPECT_NEAR(greyAt(pixels, 240, 160), 0x33, 1);
}

}  // namespace
}  // namespace keld::testing
