// The arranging mode and the confirm window with input as this machine
// delivers it: SDL events through the desktop plug-in's input bridge,
// turned into actions by the input-action controller and routed by the
// application's input phase. A mouse drag moves a handle, and its component
// follows; Enter and Escape answer a confirm window.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "PlatformTestSupport.h"
#include "SdlTestEvents.h"
#include "engine/app/InputEventBuffer.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/sprite/Fill.h"
#include "engine/input/KeyNames.h"
#include "engine/input/KeyState.h"
#include "engine/input/actions/ActionLayer.h"
#include "engine/input/actions/InputActionController.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/LayoutManager.h"
#include "engine/ui/windows/ConfirmWindow.h"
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
    push(sdlMouseButtonEvent(SDL_MOUSEBUTTONDOWN, px, py));
    for (int step = 10; step <= 40; step += 10) push(sdlMouseMotionEvent(px + step, py, 10));
    push(sdlMouseButtonEvent(SDL_MOUSEBUTTONUP, px + 40, py));
    EXPECT_FLOAT_EQ(handle->x, 240.0f);
    EXPECT_FLOAT_EQ(fill->x, 200.0f);
    frames().step();
    EXPECT_FLOAT_EQ(fill->x, 240.0f);
    EXPECT_FLOAT_EQ(fill->y, 100.0f);
    manager.setEditMode(0);
}

class ConfirmWindowSdlTest : public LayoutArrangingSdlTest {
protected:
    void SetUp() override {
        LayoutArrangingSdlTest::SetUp();
        setKeyboardPresent(true);
        auto* actionLayer = new ActionLayer(0);
        actionLayer->addAction("GenericConfirm", kKeyEnter, kPadA, 1);
        actionLayer->addAction("GenericCancel", kKeyEscape, kPadB, 1);
        registerActionLayer(0, actionLayer);
        postProcessInputActions();
        InputActionController::instance()->setBaseLayer(0);
    }
    void TearDown() override {
        InputActionController::instance()->reset();
        resetInputActions();
        setKeyboardPresent(false);
        resetKeyState();
        LayoutArrangingSdlTest::TearDown();
    }
};

TEST_F(ConfirmWindowSdlTest, EnterConfirmsAndEscapeCancelsThroughTheCancelButton) {
    const std::pair<SDL_Scancode, int> cases[] = {{SDL_SCANCODE_RETURN, ConfirmWindow::CONFIRMED},
                                                  {SDL_SCANCODE_ESCAPE, ConfirmWindow::CANCELLED}};
    for (const auto& [code, expected] : cases) {
        SCOPED_TRACE(expected);
        auto* window = addToLayer<ConfirmWindow>();
        window->setPosition(100, 100, 0);
        TypedReference<ConfirmWindow> alive(window);
        int heardCancelClick = 0;
        struct Ear : ReferenceObject {
            std::vector<int> ids;
            void heard(Event* event) { ids.push_back(event->type); }
        } ear, cancelEar;
        window->addEventListenerForAll(SpecificFunctor<Ear, Event*>(&ear, &Ear::heard));
        window->getCancelButton()->addEventListener(Button::CLICKED, SpecificFunctor<Ear, Event*>(&cancelEar, &Ear::heard));
        window->open(true, -1);
        frames().run(0.5);
        ASSERT_FALSE(window->isOpening());
        push(sdlKeyEvent(SDL_KEYDOWN, code));
        push(sdlKeyEvent(SDL_KEYUP, code));
        frames().step();
        EXPECT_NE(std::find(ear.ids.begin(), ear.ids.end(), expected), ear.ids.end());
        heardCancelClick = int(cancelEar.ids.size());
        EXPECT_EQ(heardCancelClick, expected == ConfirmWindow::CANCELLED ? 1 : 0);
        if (alive.get()) {
            EXPECT_EQ(window->result, expected == ConfirmWindow::CONFIRMED);
            EXPECT_FALSE(window->isOpen());
        }
        frames().run(0.5);
        EXPECT_EQ(alive.get(), nullptr);
    }
}

}  // namespace
}  // namespace keld::testing
