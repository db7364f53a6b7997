// The graphics context: interface codes, the frame number, which back end
// answers the boot events, and start-up without a back end.
#include <gtest/gtest.h>

#include <climits>

#include "support/GraphicsDoubles.h"

namespace keld::testing {
namespace {

TEST(GraphicsContext, OnlyMetalAndOpenGlEsAreSupported) {
    EXPECT_TRUE(isGraphicsApiSupported(kGraphicsApiMetal));
    EXPECT_TRUE(isGraphicsApiSupported(kGraphicsApiOpenGlEs));
    for (int code : {0, 3, -1, kGraphicsApiRecording}) EXPECT_FALSE(isGraphicsApiSupported(code)) << code;
}

TEST(GraphicsContext, FrameNumberSkipsMinusOneAndWrapsWithoutOverflow) {
    const struct {
        int from;
        int to;
    } rows[] = {{-2, 0}, {0, 1}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MIN + 1}, {-3, -2}};
    for (const auto& row : rows) {
        setRenderFrameNumber(row.from);
        advanceRenderFrameNumber();
        EXPECT_EQ(renderFrameNumber(), row.to) << row.from;
    }
    setRenderFrameNumber(0);
}

TEST(GraphicsContext, ABackEndAnswersOnlyItsOwnInterfaceUnlessAnotherIsInstalled) {
    setGraphicsApi(kGraphicsApiOpenGlEs, 30);
    EXPECT_TRUE(graphicsBackEndChosen(kGraphicsApiOpenGlEs));
    EXPECT_FALSE(graphicsBackEndChosen(kGraphicsApiMetal));
    EXPECT_FALSE(graphicsBackEndChosen(kGraphicsApiRecording));
    installRecordingGraphics(RecordingProfile::Metal);
    EXPECT_FALSE(graphicsBackEndChosen(kGraphicsApiOpenGlEs));
    EXPECT_TRUE(graphicsBackEndChosen(kGraphicsApiRecording));
    uninstallRecordingGraphics();
    EXPECT_TRUE(graphicsBackEndChosen(kGraphicsApiOpenGlEs));
    resetGraphicsContext();
}

TEST(GraphicsContext, SetGraphicsApiAndIdentityReachTheDeviceReport) {
    Device device;
    Device::setInstance(&device);
    setGraphicsApi(kGraphicsApiOpenGlEs, 20);
    recordGpuIdentity("OpenGL ES 2.0", "Vendor", "Renderer");
    EXPECT_EQ(device.graphicsApi, 2);
    EXPECT_EQ(device.graphicsApiVersion, 20);
    EXPECT_EQ(gpuVendorString(), "Vendor");
    EXPECT_NE(device.debugReport().find("Renderer"), std::string::npos);
    Device::setInstance(nullptr);
    resetGraphicsContext();
    EXPECT_EQ(gpuRendererString(), "");
}

TEST(GraphicsContextDeathTest, StartingWithoutAnInterfaceOrABackEndStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    resetGraphicsContext();
    EXPECT_DEATH(initGraphics(1, 9, 61), "initGraphics");
    // An interface no linked back end answers.
    setGraphicsApi(kGraphicsApiMetal, 10);
    EXPECT_DEATH(initGraphics(1, 9, 61), "initGraphics");
    resetGraphicsContext();
}

TEST(GraphicsContext, TheEventDispatcherIsOneObject) {
    EXPECT_EQ(&graphicsEventDispatcher(), &graphicsEventDispatcher());
    EXPECT_NE(&graphicsEventDispatcher(), &graphicsBootEvents());
}

}  // namespace
}  // namespace keld::testing
