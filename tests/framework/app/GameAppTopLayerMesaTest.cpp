// The framework's application draws its own top layer on Mesa (recorded as
// version 30 and 20), 320 x 240: the renderer's main pass exists before the
// application, which makes its TopLayer only when a state change needs one.
// No scene code attaches anything; the fade must still cover the white clear.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/Device.h"
#include "engine/display/Layer2D.h"
#include "engine/display/sprite/Fill.h"
#include "engine/ui/gl/UiMesaTest.h"
#include "engine/ui/windows/TopLayer.h"
#include "framework/app/GameApplication.h"
#include "support/TestArtifacts.h"
#include "support/UiTestSupport.h"
#include "tests/framework/app/GameAppTestSupport.h"

namespace keld::testing {
namespace {

constexpr int kGameTopWidth = 320, kGameTopHeight = 240;

class GameAppTopLayerMesaTest : public UiMesaTest {
protected:
    GameAppTopLayerMesaTest() : UiMesaTest(kGameTopWidth, kGameTopHeight) {}

    void releaseUiObjects() override {
        stepper.reset();
        test::resetGameAppState();
        Device::setDeviceClass(savedDeviceClass);
    }

    // The centre pixel's green (or red) of the frame drawn now, the frame
    // kept as a PNG.
    int drawCentre(const std::string& name, int channel = 1) {
        app->draw();
        const Bytes pixels = readScreen(kGameTopWidth, kGameTopHeight);
        test::writeReadBackPng(pixels, kGameTopWidth, kGameTopHeight,
                               freshTestArtifact("game_top_layer_" + name + "_es" + std::to_string(GetParam()) + ".png"));
        const size_t centre = (size_t(kGameTopHeight / 2) * kGameTopWidth + kGameTopWidth / 2) * 4;
        return pixels.empty() ? -1 : pixels[centre + size_t(channel)];
    }

    std::unique_ptr<FrameStepper> stepper;
    int savedDeviceClass = Device::deviceClass();
};

INSTANTIATE_TEST_SUITE_P(Versions, GameAppTopLayerMesaTest, ::testing::Values(30, 20), versionName);

TEST_P(GameAppTopLayerMesaTest, TheTopLayersFadeIsDrawnWithoutSceneCode) {
    // The desktop: no rotate prompt over the picture.
    Device::setDeviceClass(2);
    createShaderTypes();
    pass = ScreenQueuesPass::install();
    ASSERT_NE(pass, nullptr);
    pass->setClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    app = new GameApplication();
    stepper = std::make_unique<FrameStepper>(*app, 30.0f);
    stepper->step(1);
    EXPECT_EQ(drawCentre("before"), 255);

    ASSERT_TRUE(app->setState(1));
    ASSERT_NE(dynamic_cast<TopLayer*>(app->topLayer()), nullptr) << "the framework's own top layer";
    stepper->step(6);
    EXPECT_NEAR(drawCentre("cover_half"), 128, 4);
    stepper->step(6);
    EXPECT_EQ(drawCentre("covered"), 0);
}

TEST_P(GameAppTopLayerMesaTest, AScene2DLayerSetAfterTheMainPassIsDrawnUnderTheTopLayer) {
    Device::setDeviceClass(2);
    createShaderTypes();
    pass = ScreenQueuesPass::install();
    ASSERT_NE(pass, nullptr);
    pass->setClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    app = new GameApplication();
    stepper = std::make_unique<FrameStepper>(*app, 30.0f);
    stepper->step(1);
    // Red and green fills in turn, each a layer of its own set late.
    for (const int32_t colour : {0xFF0000, 0x00FF00}) {
        SCOPED_TRACE(colour);
        auto* scene = new Layer2D();
        scene->addChild(new Fill(colour, float(kGameTopWidth), float(kGameTopHeight), 1.0f));
        app->set2DLayer(scene);
        stepper->step(1);
        const std::string name = colour == 0xFF0000 ? "late_red" : "late_green";
        EXPECT_EQ(drawCentre(name, 0), colour == 0xFF0000 ? 255 : 0);
        EXPECT_EQ(drawCentre(name, 1), colour == 0xFF0000 ? 0 : 255);
    }
    // The top layer's fade still covers the scene.
    ASSERT_TRUE(app->setState(1));
    stepper->step(12);
    EXPECT_EQ(drawCentre("late_covered"), 0);
}

}  // namespace
}  // namespace keld::testing
