// The pointer in stage units at any window size: a click at the pixel a
// stage rectangle is drawn at lands inside that rectangle (the bridge
// converts window points with the stage the screen commit chose), the way
// back to a window point meets the click again, and a window resized by the
// user gives the next frame the new stage and the pointer its new scale.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "SdlTestEvents.h"
#include "engine/app/Device.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/graphics/context/ScreenMetrics.h"
#include "engine/input/KeyState.h"
#include "platform/linux/DesktopMouse.h"
#include "platform/linux/DesktopPlugin.h"
#include "platform/linux/LinuxInputTextField.h"
#include "platform/linux/SdlInputBridge.h"
#include "support/TestClock.h"

namespace keld::linux_platform {
namespace {

class StagePointerTest : public keld::testing::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        for (int i = 0; i < 3; ++i) savedOptions_[i] = getGlobalOption(2 + i);
        resetKeyState();
        resetScreenMetrics();
        resetDeviceValues();
        inputEventBuffer().clear();
    }
    void TearDown() override {
        inputEventBuffer().clear();
        resetKeyState();
        resetScreenMetrics();
        resetDeviceValues();
        safeAreaBounds().applySafeArea();
        for (int i = 0; i < 3; ++i) setGlobalOption(2 + i, savedOptions_[i]);
        PluginTest::TearDown();
    }
    static void commit(int w, int h) {
        setPendingScreenSize(w, h);
        applyPendingScreenSize(true);
    }
    std::vector<InputEvent> frame() {
        InputEventBuffer& buffer = inputEventBuffer();
        buffer.swap();
        return std::vector<InputEvent>(buffer.readEvents(), buffer.readEvents() + buffer.readCount());
    }

    FakeClockScope clock;

private:
    int savedOptions_[3] = {};
};

TEST_F(StagePointerTest, AClickAtARectanglesPixelsLandsInsideItAtEverySize) {
    // The check scene's "Two" toggle: 56 x 24 stage units, 7 left of the
    // stage's middle and 98 above it (a 320-high stage).
    const struct {
        int w, h;
    } rows[] = {{480, 320}, {1280, 720}, {1920, 1080}, {1024, 768}, {720, 1280}, {800, 600}};
    for (const auto& row : rows) {
        const std::string name = std::to_string(row.w) + "x" + std::to_string(row.h);
        commit(row.w, row.h);
        SdlInputBridge bridge;
        bridge.setWindowSize(row.w, row.h);
        const float left = stageWidth() * 0.5f - 35.0f, bottom = stageHeight() * 0.5f + 86.0f;
        const float right = left + 56.0f, top = bottom + 24.0f;
        // The centre in pixels: stage units times the pixel scale, y down.
        const float cx = (left + right) * 0.5f, cy = (bottom + top) * 0.5f;
        const int px = int(std::lround(cx * stagePixelScaleX()));
        const int py = int(std::lround((stageHeight() - cy) * stagePixelScaleY()));
        ASSERT_TRUE(bridge.handle(keld::testing::sdlMouseButtonEvent(SDL_MOUSEBUTTONDOWN, px, py))) << name;
        ASSERT_TRUE(bridge.handle(keld::testing::sdlMouseButtonEvent(SDL_MOUSEBUTTONUP, px, py))) << name;
        const std::vector<InputEvent> records = frame();
        ASSERT_EQ(records.size(), 2u) << name;
        for (const InputEvent& r : records) {
            EXPECT_GT(r.x, left) << name;
            EXPECT_LT(r.x, right) << name;
            EXPECT_GT(r.y, bottom) << name;
            EXPECT_LT(r.y, top) << name;
            // Within half a pixel of the centre.
            EXPECT_NEAR(r.x, cx, 0.5f / stagePixelScaleX() + 1e-3f) << name;
            EXPECT_NEAR(r.y, cy, 0.5f / stagePixelScaleY() + 1e-3f) << name;
        }
        // And back to the window point the click came from.
        int backX = 0, backY = 0;
        DesktopMouse::stageToWindow(records[0].x, records[0].y, row.w, row.h, backX, backY);
        EXPECT_NEAR(backX, px, 1) << name;
        EXPECT_NEAR(backY, py, 1) << name;
        clock.clock.advance(1.0);
    }
}

TEST_F(StagePointerTest, AWindowResizedByTheUserGivesTheNextFrameItsStage) {
    // No display here: SDL's offscreen driver renders through EGL without one.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!std::getenv("DISPLAY") && !driver) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    {
        DesktopPlugin plugin(folder.text() + "bundle", folder.text() + "documents");
        if (!plugin.openWindow()) {
            if (!driver) ::unsetenv("SDL_VIDEODRIVER");
            GTEST_SKIP() << "no video driver or OpenGL ES context here";
        }
        SDL_Window* window = nullptr;
        for (Uint32 id = 1; id < 64 && !window; ++id) window = SDL_GetWindowFromID(id);
        ASSERT_NE(window, nullptr);
        SDL_Event event;
        const auto pump = [&] {
            while (SDL_PollEvent(&event)) plugin.handleEvent(&event);
            plugin.runFrame();
        };
        SDL_SetWindowSize(window, 1280, 720);
        pump();
        EXPECT_NEAR(stageWidth(), 568.889f, 0.01f);
        EXPECT_EQ(stageHeight(), 320.0f);
        SDL_SetWindowSize(window, 800, 600);
        pump();
        EXPECT_EQ(stageWidth(), 480.0f);
        EXPECT_EQ(stageHeight(), 360.0f);
        frame();
        // The window's middle is the stage's; its top right corner the
        // stage's.
        plugin.handleEvent(&(event = keld::testing::sdlMouseButtonEvent(SDL_MOUSEBUTTONDOWN, 400, 300)));
        plugin.handleEvent(&(event = keld::testing::sdlMouseButtonEvent(SDL_MOUSEBUTTONUP, 400, 300)));
        plugin.handleEvent(&(event = keld::testing::sdlMouseButtonEvent(SDL_MOUSEBUTTONDOWN, 799, 0)));
        plugin.handleEvent(&(event = keld::testing::sdlMouseButtonEvent(SDL_MOUSEBUTTONUP, 799, 0)));
        const std::vector<InputEvent> records = frame();
        ASSERT_GE(records.size(), 4u);
        EXPECT_FLOAT_EQ(records[0].x, 240.0f);
        EXPECT_FLOAT_EQ(records[0].y, 180.0f);
        // Within a pixel (0.6 units).
        EXPECT_NEAR(records[3].x, 480.0f, 0.61f);
        EXPECT_NEAR(records[3].y, 360.0f, 0.61f);
        plugin.closeWindow();
    }
    // The text views' window size is the process's.
    LinuxInputTextField::setWindowSize(0, 0);
    if (!driver) ::unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace keld::linux_platform
