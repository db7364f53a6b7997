// The top layer's fade and the loading window on a 640 x 360 drawable
// (stage 568.9 x 320, 1.125 pixels a unit: a stage a unit short would leave
// the last column bare), on Mesa: the 2D layer's white
// fill of the stage covers the whole screen, and so does the fade at half
// cover; the loading window takes the stage's size. Frames run at 30 a
// second on a fake clock.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "engine/app/Device.h"
#include "engine/display/sprite/Fill.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "engine/ui/windows/LoadingWindow.h"
#include "engine/ui/windows/TopLayer.h"
#include "engine/ui/windows/UILayer2D.h"
#include "support/TestArtifacts.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

constexpr int kStageFadeWidth = 640, kStageFadeHeight = 360;

class StageFadeMesaTest : public UiMesaTest {
protected:
    StageFadeMesaTest() : UiMesaTest(kStageFadeWidth, kStageFadeHeight, false) {}

    void releaseUiObjects() override { stepper.reset(); }

    // The red of the four corner pixels of the frame drawn now (bottom left,
    // bottom right, top left, top right), the frame kept as a PNG.
    std::array<int, 4> drawCorners(const std::string& name) {
        app->draw();
        const Bytes pixels = readScreen(kStageFadeWidth, kStageFadeHeight);
        test::writeReadBackPng(pixels, kStageFadeWidth, kStageFadeHeight,
                               freshTestArtifact("stage_fade_" + name + "_es" + std::to_string(GetParam()) + ".png"));
        std::array<int, 4> red = {-1, -1, -1, -1};
        if (pixels.size() < size_t(kStageFadeWidth) * kStageFadeHeight * 4) return red;
        const int xs[] = {0, kStageFadeWidth - 1}, ys[] = {0, kStageFadeHeight - 1};
        for (int i = 0; i < 4; ++i) red[i] = pixels[(size_t(ys[i / 2]) * kStageFadeWidth + size_t(xs[i % 2])) * 4];
        return red;
    }

    std::unique_ptr<FrameStepper> stepper;
};

INSTANTIATE_TEST_SUITE_P(Versions, StageFadeMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(StageFadeMesaTest, TheStageAndTheFadeCoverTheWholeScreen) {
    // The desktop: no rotate prompt over the picture.
    const int savedClass = Device::deviceClass();
    Device::setDeviceClass(2);
    createShaderTypes();
    app = new KeldApplication();
    auto* scene = new UILayer2D();
    app->set2DLayer(scene);
    layer = scene;
    auto* top = new TopLayer();
    top->setDestroyWhenReplaced(true);
    app->setTopLayer(top);
    pass = ScreenQueuesPass::install();
    ASSERT_NE(pass, nullptr);
    // A blue clear wherever the stage would not reach.
    pass->setClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    scene->addChild(new Fill(0xFFFFFF, stageWidth(), stageHeight(), 1.0f));
    stepper = std::make_unique<FrameStepper>(*app, 30.0f);
    stepper->step(1);
    for (int red : drawCorners("before")) EXPECT_EQ(red, 255);

    ASSERT_TRUE(app->setState(1));
    stepper->step(6);
    for (int red : drawCorners("cover_half")) EXPECT_NEAR(red, 128, 4);
    stepper->step(6);
    for (int red : drawCorners("covered")) EXPECT_EQ(red, 0);

    // The loading window is the stage's size, from the safe area's corner.
    auto* loading = new LoadingWindow();
    EXPECT_NEAR(loading->width, stageWidth(), 0.01f);
    EXPECT_NEAR(loading->height, stageHeight(), 0.01f);
    loading->destroy();
    Device::setDeviceClass(savedClass);
}

}  // namespace
}  // namespace keld::testing
