// A window resize reaches the screen and stage size, on the game thread's
// next frame.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "PlatformTestSupport.h"
#include "engine/app/Device.h"
#include "platform/linux/DesktopPlugin.h"

namespace keld::linux_platform {
namespace {

class DesktopResizeTest : public keld::testing::PluginTest {};

TEST_F(DesktopResizeTest, AResizeReachesTheScreenSizeAtTheNextFrame) {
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
        const float widthBefore = screenWidth();
        ASSERT_NE(widthBefore, 720.0f);

        SDL_SetWindowSize(window, 720, 450);
        SDL_Event event;
        while (SDL_PollEvent(&event)) plugin.handleEvent(&event);
        EXPECT_EQ(screenWidth(), widthBefore) << "the main thread leaves the size to the game thread";
        plugin.runFrame();
        EXPECT_EQ(screenWidth(), 720.0f);
        EXPECT_EQ(screenHeight(), 450.0f);
        // Landscape at 1.6:1 fits the 320-high stage: 450 / 320 = 1.40625.
        EXPECT_EQ(Device::screenScale(), 1.40625f);
        EXPECT_EQ(stageWidth(), 512.0f);
        EXPECT_EQ(stageHeight(), 320.0f);
        EXPECT_EQ(plugin.windowConfig().width, 720);
        plugin.closeWindow();
    }
    if (!driver) ::unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace keld::linux_platform
