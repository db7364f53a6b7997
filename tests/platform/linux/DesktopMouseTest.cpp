#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>

#include "PlatformTestSupport.h"
#include "engine/app/Device.h"
#include "engine/core/os/WorkQueues.h"
#include "platform/linux/DesktopMouse.h"
#include "platform/linux/DesktopPlugin.h"

namespace keld::linux_platform {
namespace {

class DesktopMouseTest : public keld::testing::PluginTest {
protected:
    // A new mouse takes the default one's cursor state, which an earlier
    // application's frames left hidden when it was not in pointer mode.
    void SetUp() override {
        PluginTest::SetUp();
        Mouse::defaultInstance()->showSystemCursor();
    }
    void TearDown() override {
        Mouse::resetCurrent();
        PluginTest::TearDown();
    }
};

// Opens the video driver that shows nothing, with one window.
struct DummyWindow {
    SDL_Window* window = nullptr;
    bool started = false;
    DummyWindow(int width, int height) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        started = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        if (started) window = SDL_CreateWindow("pointer", 0, 0, width, height, SDL_WINDOW_HIDDEN);
    }
    ~DummyWindow() {
        if (window) SDL_DestroyWindow(window);
        if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
    }
};

TEST_F(DesktopMouseTest, StageUnitsBecomeWindowPoints) {
    struct Row {
        const char* name;
        float x, y;
        int px, py;
    };
    // The stage is 480 x 320 units, the window 960 x 640 points.
    const Row rows[] = {
        {"bottom left", 0, 0, 0, 639},     {"top left", 0, 320, 0, 0},        {"centre", 240, 160, 480, 320},
        {"past the right", 900, 80, 959, 480}, {"below the bottom", 10, -50, 20, 639},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int px = -1, py = -1;
        DesktopMouse::stageToWindow(row.x, row.y, 960, 640, px, py);
        EXPECT_EQ(px, row.px);
        EXPECT_EQ(py, row.py);
    }
}

TEST_F(DesktopMouseTest, WarpAndCursorVisibilityRunOnTheMainThread) {
    DummyWindow dummy(960, 640);
    if (!dummy.window) GTEST_SKIP() << "no dummy video driver: " << SDL_GetError();
    auto* mouse = new DesktopMouse(SDL_GetWindowID(dummy.window));
    Mouse::setCurrent(mouse);
    mouse->padConnected = true;
    SDL_ShowCursor(SDL_ENABLE);

    mouse->movePointerTo(120.0f, 80.0f);
    mouse->hideSystemCursor();
    EXPECT_EQ(queuedWorkCount(kWorkMainThread), 2) << "queued for the main thread";
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EXPECT_EQ(drainThreadQueue(kWorkMainThread), 2);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    SDL_PumpEvents();
    SDL_Event event;
    bool warped = false;
    while (SDL_PollEvent(&event)) {
        if (event.type != SDL_MOUSEMOTION) continue;
        warped = true;
        EXPECT_EQ(event.motion.x, 240);
        EXPECT_EQ(event.motion.y, 480);
    }
    EXPECT_TRUE(warped);

    mouse->showSystemCursor();
    drainThreadQueue(kWorkMainThread);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(DesktopMouseTest, AWarpAfterTheWindowClosedDoesNothing) {
    uint32_t id = 0;
    {
        DummyWindow dummy(100, 100);
        if (!dummy.window) GTEST_SKIP() << "no dummy video driver: " << SDL_GetError();
        id = SDL_GetWindowID(dummy.window);
    }
    DesktopMouse mouse(id);
    mouse.movePointerTo(10.0f, 10.0f);
    mouse.hideSystemCursor();
    EXPECT_EQ(drainThreadQueue(kWorkMainThread), 2);
}

TEST_F(DesktopMouseTest, OpeningTheWindowInstallsItsPointer) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!std::getenv("DISPLAY") && !driver) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    {
        DesktopPlugin plugin(folder.text() + "bundle", folder.text() + "documents");
        if (!plugin.openWindow()) {
            if (!driver) ::unsetenv("SDL_VIDEODRIVER");
            GTEST_SKIP() << "no video driver or OpenGL ES context here";
        }
        EXPECT_NE(dynamic_cast<DesktopMouse*>(Mouse::current()), nullptr);
        EXPECT_TRUE(Mouse::current()->isReplaced());
        plugin.closeWindow();
        EXPECT_FALSE(Mouse::current()->isReplaced());
    }
    if (!driver) ::unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
}  // namespace keld::linux_platform
