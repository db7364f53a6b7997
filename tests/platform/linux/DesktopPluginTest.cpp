#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "PlatformTestSupport.h"
#include "engine/app/ApplicationTestSupport.h"
#include "platform/linux/DesktopPlugin.h"

namespace keld::linux_platform {
namespace {

class DesktopPluginTest : public keld::testing::PluginTest {};

SDL_Event windowEvent(Uint8 kind, int data1 = 0, int data2 = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

TEST_F(DesktopPluginTest, WindowEventsBecomeInterrupts) {
    DesktopPlugin plugin(folder.text() + "bundle", folder.text() + "documents");
    struct Step {
        Uint8 kind;
        bool suspended;
    };
    const Step steps[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, false}, {SDL_WINDOWEVENT_MINIMIZED, true}, {SDL_WINDOWEVENT_MINIMIZED, true},
        {SDL_WINDOWEVENT_RESTORED, false},   {SDL_WINDOWEVENT_RESTORED, false}, {SDL_WINDOWEVENT_FOCUS_GAINED, false},
    };
    for (const Step& s : steps) {
        SDL_Event event = windowEvent(s.kind);
        plugin.handleEvent(&event);
        plugin.handleInterrupts();
        EXPECT_EQ(plugin.isSuspended(), s.suspended) << int(s.kind);
    }
    SDL_Event moved = windowEvent(SDL_WINDOWEVENT_MOVED, 30, 50);
    plugin.handleEvent(&moved);
    EXPECT_TRUE(plugin.windowConfig().hasPosition);
    EXPECT_EQ(plugin.windowConfig().y, 50);

    EXPECT_FALSE(isQuitRequested());
    SDL_Event close = windowEvent(SDL_WINDOWEVENT_CLOSE);
    plugin.handleEvent(&close);
    EXPECT_TRUE(isQuitRequested()) << "closing the window quits";
    EXPECT_EQ(plugin.quitCause(), StopReason::WindowClosed);
}

TEST_F(DesktopPluginTest, OpensAWindowAndPresentsFrames) {
    // No display here: SDL's offscreen driver renders through EGL without one.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!std::getenv("DISPLAY") && !driver) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setFrameRate(0.0f);
    int code = -1;
    int presented = 0;
    {
        DesktopPlugin plugin(folder.text() + "bundle", folder.text() + "documents");
        if (!plugin.openWindow()) {
            if (!driver) ::unsetenv("SDL_VIDEODRIVER");
            GTEST_SKIP() << "no video driver or OpenGL ES context here";
        }
        EXPECT_TRUE(plugin.contextVersion() == 30 || plugin.contextVersion() == 20);
        EXPECT_GT(screenWidth(), 0.0f);
        plugin.setFrameLimit(5);
        code = plugin.runMainLoop();
        presented = plugin.presentedFrames();
        plugin.closeWindow();
    }
    if (!driver) ::unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(presented, 5);
    EXPECT_TRUE(std::filesystem::exists(folder.path / "documents" / "config_window.json"));
}

}  // namespace
}  // namespace keld::linux_platform
