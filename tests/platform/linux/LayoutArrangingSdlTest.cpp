// Arranging a layout with the mouse as this machine delivers it: SDL mouse
// events through the desktop plug-in's input bridge, routed by the
// application's input phase, drag a handle, and its component follows.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "PlatformTestSupport.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Fill.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/LayoutManager.h"
#include "platform/linux/DesktopPlugin.h"
#include "support/UiTestSupport.h"

namespace keld::testing {
namespace {

class LayoutArrangingSdlTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        setStageSize(480.0f, 320.0f);
        inputEventBuffer().clear();
    }
    void TearDown() override {
        inputEventBuffer().clear();
        UiTest::TearDown();
    }
    static SDL_Event layoutSdlButton(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event layoutSdlMotion(int x, int y, int dx) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.xrel = dx;
        return e;
    }
    // Pushes the event through the plug-in and runs the input phase.
    void push(const SDL_Event& event) {
        plugin.handleEvent(&event);
        application->processInput();
    }
    TemporaryFolder folder;
    linux_platform::DesktopPlugin plugin{folder.text() + "bundle", folder.text() + "documents"};
};

TEST_F(LayoutArrangingSdlTest, AHandleDraggedWithTheMouseMovesItsComponentTheNextFrame) {
    LayoutManager manager("");
    auto* fill = addToLayer<Fill>(0xFFFFFF, 40.0f, 20.0f, 1.0f);
    manager.addComponent(fill, "moving", 6, false, 200.0f, 100.0f, 0.0f);
    manager.setDragBoundsByName("moving", 0.0f, 0.0f, 480.0f, 320.0f);
    ASSERT_TRUE(manager.setEditMode(1));
    Button* handle = manager.getEditHandleByName("moving");
    ASSERT_NE(handle, nullptr);
    // (220, 110) on the stage, y up: row 320 - 110 of the window.
    const int px = 220, py = 320 - 110;
    push(layoutSdlButton(SDL_MOUSEBUTTONDOWN, px, py));
    for (int step = 10; step <= 40; step += 10) push(layoutSdlMotion(px + step, py, 10));
    push(layoutSdlButton(SDL_MOUSEBUTTONUP, px + 40, py));
    EXPECT_FLOAT_EQ(handle->x, 240.0f);
    EXPECT_FLOAT_EQ(fill->x, 200.0f);
    frames().step();
    EXPECT_FLOAT_EQ(fill->x, 240.0f);
    EXPECT_FLOAT_EQ(fill->y, 100.0f);
    manager.setEditMode(0);
}

}  // namespace
}  // namespace keld::testing
