#pragma once
// What the window tests share: the UI rig on a 1000 x 600 screen (the UI
// bounds the same), global navigation off as the program starts it, the
// window statics put back, and a window that logs its finishes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Device.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/focus/FocusManager.h"
#include "engine/ui/windows/AlertWindow.h"
#include "engine/ui/windows/Window.h"
#include "support/UiTestSupport.h"

namespace keld::testing {

// Logs finishOpen and finishClose with the state they met: "open" while
// the window still counted as open, "closing" once it was closing.
class FinishLoggingWindow : public Window {
public:
    void finishOpen(Event* event) override {
        log.push_back(std::string("finishOpen ") + state());
        Window::finishOpen(event);
    }
    void finishClose(Event* event) override {
        log.push_back(std::string("finishClose ") + state());
        Window::finishClose(event);
    }
    const char* state() const { return opened ? "open" : closing ? "closing" : "closed"; }
    std::vector<std::string> log;
};

class WindowTest : public UiTest {
protected:
    WindowTest() {
        screenWidth = 1000;
        screenHeight = 600;
    }
    void SetUp() override {
        UiTest::SetUp();
        savedNavigation_ = FocusManager::globalNavigation();
        FocusManager::setGlobalNavigation(false);
        // One stage unit, one UI unit and one pixel, as the rig has them.
        savedScale_ = uiScale();
        savedStage_ = {stageWidth(), stageHeight()};
        setUiScale(1.0f);
        setStageSize(1000.0f, 600.0f);
        safeAreaBounds().applySafeArea();
        ASSERT_EQ(safeAreaBounds().getWidth(), 1000.0f);
        ASSERT_EQ(safeAreaBounds().getHeight(), 600.0f);
    }
    void TearDown() override {
        UiTest::TearDown();
        setUiScale(savedScale_);
        setStageSize(savedStage_.x, savedStage_.y);
        safeAreaBounds().applySafeArea();
        // Every window is gone: the counts gave back what they held.
        EXPECT_EQ(Window::openWindowCount, 0);
        EXPECT_EQ(Window::pendingOpenCount, 0);
        Window::openWindowCount = 0;
        Window::pendingOpenCount = 0;
        Window::openTransition = &Window::defaultPopIn;
        Window::closeTransition = &Window::defaultPopOut;
        Window::defaultOpenSound().clear();
        Window::defaultCloseSound().clear();
        FocusManager::setGlobalNavigation(savedNavigation_);
    }

    // A window of that size on the layer, its close button w x h (0: left
    // unsized), laid out.
    template <class T = Window>
    T* makeWindow(float w, float h, float buttonSize = 0.0f) {
        T* window = addToLayer<T>();
        if (buttonSize > 0.0f) {
            window->setChildColor(Window::kCloseButtonId, 0xFFFFFF, buttonSize, buttonSize);
            window->getCloseButton()->layout();
        }
        window->setSize(w, h);
        return window;
    }

private:
    bool savedNavigation_ = false;
    float savedScale_ = 1.0f;
    Vector2 savedStage_;
};

}  // namespace keld::testing
