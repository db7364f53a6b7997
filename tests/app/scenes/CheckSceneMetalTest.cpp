// The check scene on the Metal back end over the recording fake of Metal,
// stepped headless as the program steps it: with shadows off and with the
// shadow map, every frame presents and commits in order, every pipeline a
// draw asks for is ready, and the fake records no breach of Metal's rules.
// The cascaded shadow map takes the four-viewport route on a device that has
// them and the four tiles on one that has not.
// The Metal back end has never run on a device: this is as far as frames go
// here.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scenes/AppScenes.h"
#include "app/scenes/CheckScene.h"
#include "engine/core/object/Functor.h"
#include "engine/core/object/Event.h"
#include "engine/graphics/context/GraphicsContext.h"
#include "engine/graphics/metal/recording/MetalGraphics.h"
#include "engine/graphics/metal/recording/RecordingMetal.h"
#include "engine/graphics/passes/RenderPassShadowMap.h"
#include "engine/graphics/renderer/IGraphics.h"
#include "engine/graphics/renderer/RenderSettings.h"
#include "engine/graphics/renderer/ScreenshotController.h"
#include "platform/linux/HeadlessPlugin.h"
#include "platform/linux/LaunchScenes.h"
#include "platform/linux/PlatformTestSupport.h"
#include "support/LogCapture.h"

namespace keld::app {
namespace {

constexpr int kWidth = 480;
constexpr int kHeight = 270;

struct SceneBootUp : ApplicationBootUpInterface {
    KeldApplication* createApplication() override {
        registerAppScenes();
        return linux_platform::newLaunchSceneApplication(kCheckSceneName);
    }
};

// The headless plug-in with Metal over the fake in place of the GL view.
class MetalStepPlugin : public linux_platform::HeadlessPlugin {
public:
    MetalStepPlugin(std::string bundle, std::string documents, RecordingMetal& metal)
        : HeadlessPlugin(std::move(bundle), std::move(documents)), metal_(metal) {}
    void makeGraphicsContextCurrent() override {
        if (started_) return;
        started_ = true;
        startMetalGraphics(metal_, kWidth, kHeight);
    }

private:
    RecordingMetal& metal_;
    bool started_ = false;
};

struct MetalShotCopy : ReferenceObject {
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0;
    void heard(Event* event) {
        auto* data = static_cast<DataEvent*>(event);
        width = data->getInt("width");
        height = data->getInt("height");
        const auto* p = static_cast<const uint8_t*>(data->getPointer("pixels"));
        pixels.assign(p, p + size_t(width) * size_t(height) * 3);
    }
};

// The device profile: family 7 has four viewports (cascade instancing),
// family 2 has not (cascade repetition).
class CheckSceneMetalTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        keld::testing::resetApplicationFrame();
        KeldApplication::setBootUpInterface(&bootUp);
        // As the program does: without it no shadow map is ever drawn.
        installShadowMapPass();
    }
    void TearDown() override {
        keld::testing::resetApplicationFrame();
        stopMetalGraphics();
        IGraphics::setShadowMapPassCreator(nullptr);
    }
    SceneBootUp bootUp;
    keld::testing::TemporaryFolder folder;
};

TEST_P(CheckSceneMetalTest, FramesPresentAndCommitWithEveryPipelineReadyAndNoBreach) {
    const bool viewports = GetParam();
    MtlRef<RecordingMetal> metal =
        RecordingMetal::make(viewports ? MetalDeviceProfile::family7() : MetalDeviceProfile::family2());
    test::LogCapture log;
    {
        MetalStepPlugin plugin(KELD_TEST_BUNDLE_DIR, folder.text() + "documents", *metal);
        plugin.setRendererEnabled(true);
        plugin.setDrawableSize(kWidth, kHeight);
        ASSERT_TRUE(plugin.startStepMode());
        ASSERT_NE(dynamic_cast<CheckScene*>(KeldApplication::current()), nullptr);
        ASSERT_NE(graphicsInstance(), nullptr);
        // Shadows off, the shadow map, and the cascaded shadow map: with four
        // viewports one draw per caster of four times its instances, else
        // four draws per caster, one per tile.
        struct Shadows {
            const char* mode;
            const char* cascaded;
        };
        for (const Shadows shadows : {Shadows{"0", "0"}, Shadows{"2", "0"}, Shadows{"2", "1"}}) {
            SCOPED_TRACE(std::string("shadows mode ") + shadows.mode + ", cascaded " + shadows.cascaded);
            graphicsInstance()->setOptionValue("shadows_mode", shadows.mode);
            graphicsInstance()->setOptionValue("shadowmap_cascaded", shadows.cascaded);
            graphicsInstance()->applyOptions();
            metal->clearLog();
            plugin.step(3);
            std::vector<std::string> frames;
            for (const std::string& line : metal->log()) {
                if (line.rfind("commandBuffer(", 0) == 0 || line.rfind("presentDrawable(", 0) == 0 ||
                    line.rfind("commit(", 0) == 0)
                    frames.push_back(line.substr(0, line.find('(')));
            }
            const std::vector<std::string> three = {"commandBuffer", "presentDrawable", "commit",
                                                    "commandBuffer", "presentDrawable", "commit",
                                                    "commandBuffer", "presentDrawable", "commit"};
            EXPECT_EQ(frames, three);
            EXPECT_FALSE(metal->linesStartingWith("drawIndexedPrimitives").empty() &&
                         metal->linesStartingWith("drawPrimitives").empty())
                << "the scene draws";
            const bool cascaded = shadows.cascaded[0] == '1';
            const int32_t half = graphicsInstance()->shadowMapResolution / 2;
            const std::string lastTile = "setViewport(" + std::to_string(half) + ", 0, " + std::to_string(half) + ", " +
                                         std::to_string(half) + ", 0, 1)";
            EXPECT_EQ(metal->linesStartingWith("setViewports(4)").empty(), !(cascaded && viewports));
            EXPECT_EQ(metal->linesStartingWith(lastTile).empty(), !(cascaded && !viewports));
        }
        // A screenshot is read back from the target the frame is drawn in
        // (not the layer's framebuffer-only drawable) within the frame. The
        // fake draws nothing: the image is the pass's clear colour, the fog's.
        MetalShotCopy shot;
        const SpecificFunctor<MetalShotCopy, Event*> heard(&shot, &MetalShotCopy::heard);
        graphicsEventDispatcher().addEventListener(ScreenshotController::EVENT_SCREENSHOT, heard);
        metal->clearLog();
        graphicsInstance()->requestScreenshot(kWidth, kHeight, 0, 0, 480, 270);
        plugin.step(2);
        graphicsEventDispatcher().removeEventListener(ScreenshotController::EVENT_SCREENSHOT, heard);
        EXPECT_EQ(metal->linesStartingWith("copyFromTexture").size(), 1u);
        EXPECT_EQ(metal->linesStartingWith("waitUntilCompleted").size(), 1u);
        ASSERT_EQ(shot.width, kWidth) << "published";
        ASSERT_EQ(shot.pixels.size(), size_t(kWidth) * kHeight * 3);
        ASSERT_TRUE(graphicsInstance()->renderSettings()->fogEnabled);
        const float* fog = graphicsInstance()->uniformValues.fogColor;
        for (size_t i = 0; i < shot.pixels.size(); ++i) {
            const int expected = int(fog[i % 3] * 255.0f + 0.5f);
            ASSERT_NEAR(int(shot.pixels[i]), expected, 1) << "byte " << i;
        }
        plugin.stopStepMode();
    }
    EXPECT_TRUE(metal->errors().empty()) << ::testing::PrintToString(metal->errors());
    for (const std::string& line : log.lines()) {
        EXPECT_EQ(line.find("is not ready: its draws are skipped"), std::string::npos) << line;
        EXPECT_EQ(line.find("the Metal compiler refused"), std::string::npos) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(Profiles, CheckSceneMetalTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "FourViewports" : "OneViewport";
                         });

}  // namespace
}  // namespace keld::app
