#pragma once
// What the window kit's tests stand on: the UI rig at 1280 x 720 with the UI
// bounds 568.9 x 320 (scale 2.25), a UI layer standing in for the battle
// controls with three children of its own, the game state double hiding and
// showing them, the kit's art as plain textures, the UI's sounds recorded,
// and the kit's globals back at their start after each test.

#include <gtest/gtest.h>

#include <string>

#include "engine/app/Device.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/object/ApplicationEvents.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/ui/component/UIComponent.h"
#include "engine/ui/windows/UILayer2D.h"
#include "engine/ui/windows/Window.h"
#include "framework/currency/GameCurrency.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/screens/pause/GamePauseWindow.h"
#include "game/windows/kit/SVWindow.h"
#include "support/GameDoubles.h"
#include "support/UiTestSupport.h"

namespace keld::testing {

class GameWindowRig : public UiTest {
protected:
    static constexpr float kUiScale = 2.25f;

    GameWindowRig() {
        screenWidth = 1280;
        screenHeight = 720;
    }
    void SetUp() override {
        UiTest::SetUp();
        openTransitionBefore = Window::openTransition;
        closeTransitionBefore = Window::closeTransition;
        stageBefore = {stageWidth(), stageHeight()};
        scaleBefore = safeAreaBounds().scale();
        setStageSize(1280.0f, 720.0f);
        safeAreaBounds().setUIScale(kUiScale);
        safeAreaBounds().applySafeArea();
        controls = new UILayer2D();
        layer = controls;
        application->set2DLayer(controls);
        deleteDeferredObjects();
        for (int i = 0; i < 3; ++i) {
            auto* part = new UIComponent();
            part->setSize(20.0f, 20.0f);
            controls->addChild(part);
        }
        state.controls.reset(controls);
        for (const auto& [name, w, h] : kArt) addTexture(name, w, h);
        GameCurrency::create("crystals", "Crystals", "crystal", "crystal_icon", 0, 0)->group = 9;
        GameCurrency::create("gold", "Gold", "gold", "gold_icon", 0, 0)->group = 10;
        GameCurrencyAmount start;
        start.setAmount("crystals", 0);
        start.setAmount("gold", 0);
        GameCurrency::setWallet(1, &start);
        GameCurrency::setCurrentWallet(1);
    }
    void TearDown() override {
        deleteDeferredObjects();
        GameCurrency::resetModule();
        UiTest::TearDown();
        globalAnimator().endAll(true);
        GamePauseWindow::pauseCount = 0;
        Window::openWindowCount = 0;
        Window::pendingOpenCount = 0;
        Window::openTransition = openTransitionBefore;
        Window::closeTransition = closeTransitionBefore;
        openGameWindows().clear();
        openGameWindowCount = 0;
        storeWindowInstance().reset(nullptr);
        setStageSize(stageBefore.x, stageBefore.y);
        safeAreaBounds().setUIScale(scaleBefore);
        safeAreaBounds().setInsets(0.0f, 0.0f, 0.0f, 0.0f);
        safeAreaBounds().applySafeArea();
    }

    // A game window of the controls layer; opened without animation.
    template <class T = SVWindow>
    T* openWindow() {
        T* window = make<T>();
        controls->addWindow(window);
        window->open(false, -1);
        return window;
    }
    static void setCrystals(int64_t amount) {
        GameCurrency::setAmount("crystals", amount, GameCurrency::CURRENT_WALLET);
    }
    // The controls' own three children still shown.
    int shownControls() const {
        int shown = 0;
        for (int i = 0; i < 3; ++i) shown += controls->getChildAt(i)->visibilityCounter >= 1 ? 1 : 0;
        return shown;
    }

    struct Art {
        const char* name;
        int w, h;
    };
    static constexpr Art kArt[] = {{"back", 24, 24},          {"underlay", 160, 20},     {"IAP_button", 30, 16},
                                   {"double_sided_underlay", 16, 4}, {"crystal_icon", 10, 10}, {"gold_icon", 10, 10},
                                   {"button_blue", 80, 24},   {"button_green", 84, 28},  {"button_red", 88, 32},
                                   {"hero_glow2", 64, 64},    {"time", 12, 12},          {"hero_icon", 60, 60}};

    UILayer2D* controls = nullptr;
    Vector2 stageBefore;
    float scaleBefore = 1.0f;
    Window::Transition openTransitionBefore = nullptr;
    Window::Transition closeTransitionBefore = nullptr;
    test::TestGameState state;
    UiSoundRecorder sounds;
};

}  // namespace keld::testing
