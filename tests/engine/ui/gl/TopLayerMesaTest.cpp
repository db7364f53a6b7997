// The top layer's fade drawn on Mesa (recorded as version 30 and 20),
// 480 x 320: the 2D layer shows a white fill; a state change covers it with
// black over 0.4 s and the reveal uncovers it again over 0.4 s. Frames run
// at 30 a second on a fake clock.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/Device.h"
#include "engine/display/sprite/Fill.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "engine/ui/windows/TopLayer.h"
#include "engine/ui/windows/UILayer2D.h"
#include "support/TestArtifacts.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

constexpr int kTopLayerMesaWidth = 480, kTopLayerMesaHeight = 320;

class TopLayerMesaTest : public UiMesaTest {
protected:
    TopLayerMesaTest() : UiMesaTest(kTopLayerMesaWidth, kTopLayerMesaHeight) {}

    void releaseUiObjects() override { stepper.reset(); }

    // The centre pixel's red of the frame drawn now, the frame kept as a PNG.
    int drawCentre(const std::string& name) {
        app->draw();
        const Bytes pixels = readScreen(kTopLayerMesaWidth, kTopLayerMesaHeight);
        test::writeReadBackPng(pixels, kTopLayerMesaWidth, kTopLayerMesaHeight,
                               freshTestArtifact("top_layer_fade_" + name + "_es" + std::to_string(GetParam()) + ".png"));
        const size_t centre = (size_t(kTopLayerMesaHeight / 2) * kTopLayerMesaWidth + kTopLayerMesaWidth / 2) * 4;
        return pixels.empty() ? -1 : pixels[centre];
    }

    std::unique_ptr<FrameStepper> stepper;
};

INSTANTIATE_TEST_SUITE_P(Versions, TopLayerMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(TopLayerMesaTest, TheFadeCoversAndUncoversTheScene) {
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
    pass->setClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    scene->addChild(new Fill(0xFFFFFF, float(kTopLayerMesaWidth), float(kTopLayerMesaHeight), 1.0f));
    stepper = std::make_unique<FrameStepper>(*app, 30.0f);
    stepper->step(1);
    EXPECT_EQ(drawCentre("before"), 255);

    ASSERT_TRUE(app->setState(1));
    stepper->step(6);
    EXPECT_NEAR(drawCentre("cover_half"), 128, 4);
    stepper->step(6);
    EXPECT_EQ(drawCentre("covered"), 0);
    int frames = 0;
    while (app->getState() != 1 && frames++ < 5) {
        stepper->step(1);
        EXPECT_EQ(drawCentre("covered"), 0);
    }
    ASSERT_EQ(app->getState(), 1);
    // The frame that applied the state: the reveal's fill covers the screen
    // and has waited out its frame's delay; it fades over the next 0.4 s.
    EXPECT_EQ(drawCentre("revealing"), 0);
    stepper->step(6);
    EXPECT_NEAR(drawCentre("reveal_half"), 128, 4);
    stepper->step(6);
    EXPECT_EQ(drawCentre("after"), 255);
    Device::setDeviceClass(savedClass);
}

}  // namespace
}  // namespace keld::testing
