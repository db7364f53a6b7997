// The game window base: the open windows' list and count, what an open
// window does to the battle controls, the pause and the tutorial cues, the
// backdrop over the safe-area insets, the header with its store button and
// crystal pulse, the closes on a battle start or a level change, the
// frame's bands, the game's transitions, the pad bindings and the windows
// service.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/object/Functor.h"
#include "engine/display/sprite/Sprite.h"
#include "engine/input/actions/InputAction.h"
#include "engine/ui/button/Button.h"
#include "engine/ui/layout/Layout.h"
#include "framework/tutorial/GameTutorialCue.h"
#include "game/windows/service/GameWindows.h"
#include "tests/game/windows/kit/GameWindowRig.h"

namespace keld::testing {
namespace {

class SVWindowTest : public GameWindowRig {};

// Keeps what closeEvent read while the close ran.
class EventWindow : public SVWindow {
public:
    void onClosed() override {
        seenCloseEvent = closeEvent;
        SVWindow::onClosed();
    }
    int32_t seenCloseEvent = -100;
};

// A cue that counts its delayed ticks and its reshown messages.
class CountingCue : public GameTutorialCue {
public:
    explicit CountingCue(int32_t id) : GameTutorialCue(id, 0, 10.0f, 10.0f) {}
    void tick() { ++ticks; }
    void reshowMessage() override { ++reshown; }
    int ticks = 0, reshown = 0;
};

TEST_F(SVWindowTest, TwoWindowsAreListedOldestFirstAndHideTheControlsUntilClosed) {
    SVWindow* first = openWindow();
    SVWindow* second = openWindow();
    EXPECT_EQ(openGameWindowCount, 2);
    EXPECT_EQ(openGameWindows(), (std::vector<SVWindow*>{first, second}));
    EXPECT_GT(openWindowCount(), 0);
    EXPECT_EQ(shownControls(), 0);
    EXPECT_LT(first->visibilityCounter, 1) << "the second window hides the first";
    EXPECT_GE(second->visibilityCounter, 1);

    second->close(false);
    EXPECT_EQ(openGameWindowCount, 1);
    EXPECT_EQ(openGameWindows(), std::vector<SVWindow*>{first});
    EXPECT_GE(first->visibilityCounter, 1);
    EXPECT_EQ(shownControls(), 0) << "the first window still covers them";
    first->close(false);
    EXPECT_EQ(openGameWindowCount, 0);
    EXPECT_TRUE(openGameWindows().empty());
    EXPECT_EQ(shownControls(), 3);
    EXPECT_EQ(state.windowCalls,
              (std::vector<std::string>{"hideControls", "hideControls", "showControls", "showControls"}));
}

TEST_F(SVWindowTest, PausingWindowsNestTheirPause) {
    auto* under = make<SVWindow>();
    auto* over = make<SVWindow>();
    under->pausesGame = over->pausesGame = true;
    for (SVWindow* w : {under, over}) {
        controls->addWindow(w);
        w->open(false, -1);
    }
    EXPECT_EQ(GamePauseWindow::pauseCount, 2);
    over->close(false);
    EXPECT_EQ(GamePauseWindow::pauseCount, 1);
    // The pause taken at open is given back though the flag changed since.
    under->pausesGame = false;
    under->close(false);
    EXPECT_EQ(GamePauseWindow::pauseCount, 0);
    // A window closed again gives nothing back twice.
    under->close(false);
    EXPECT_EQ(GamePauseWindow::pauseCount, 0);
    EXPECT_EQ(openGameWindowCount, 0);
}

TEST_F(SVWindowTest, ShownAgainWhileOpenItIsCountedOnce) {
    auto* window = make<SVWindow>();
    window->pausesGame = true;
    controls->addWindow(window);
    window->open(false, -1);
    window->show();
    EXPECT_EQ(openGameWindowCount, 1);
    EXPECT_EQ(openGameWindows().size(), 1u);
    EXPECT_EQ(GamePauseWindow::pauseCount, 1);
    window->close(false);
    EXPECT_EQ(openGameWindowCount, 0);
    EXPECT_EQ(GamePauseWindow::pauseCount, 0);
    EXPECT_EQ(shownControls(), 3);
}

TEST_F(SVWindowTest, OpenAndCloseSoundAndAnEmptyOneIsSilent) {
    sounds.clear();
    SVWindow* window = openWindow();
    window->close(false);
    EXPECT_EQ(sounds.calls, (std::vector<std::string>{"play menu_button_open.wav", "play menu_button_open.wav"}));
    sounds.clear();
    auto* quiet = make<SVWindow>();
    quiet->openSound.clear();
    controls->addWindow(quiet);
    quiet->open(false, -1);
    EXPECT_TRUE(sounds.calls.empty());
    quiet->close(false);
    EXPECT_EQ(sounds.calls, std::vector<std::string>{"play menu_button_open.wav"});
}

TEST_F(SVWindowTest, FirstOpenCoversTheInsetsOnceAndCentringTakesTheBoundsAgain) {
    // Left 10, right 20, bottom 5, top 15 UI units of the 1280 x 720 screen.
    safeAreaBounds().setInsets(10.0f * kUiScale / 1280.0f, 20.0f * kUiScale / 1280.0f, 5.0f * kUiScale / 720.0f,
                               15.0f * kUiScale / 720.0f);
    safeAreaBounds().applySafeArea();
    const float w = safeAreaBounds().getWidth(), h = safeAreaBounds().getHeight();
    ASSERT_NEAR(w, 1280.0f / kUiScale - 30.0f, 0.01f);
    SVWindow* window = openWindow();
    Sprite* back = window->backgroundSprite();
    EXPECT_NEAR(back->width, w + 30.0f, 0.01f);
    EXPECT_NEAR(back->height, h + 20.0f, 0.01f);
    EXPECT_NEAR(back->x, -10.0f, 0.01f);
    EXPECT_NEAR(back->y, -5.0f, 0.01f);
    EXPECT_FALSE(window->firstOpen);

    window->centerOnScreen(nullptr);
    EXPECT_NEAR(back->width, w, 0.01f);
    EXPECT_NEAR(back->height, h, 0.01f);
    EXPECT_NEAR(window->width, w, 0.01f);
    window->close(false);
    window->open(false, -1);
    EXPECT_NEAR(back->width, w, 0.01f) << "only the first open extends it";
}

TEST_F(SVWindowTest, StoreButtonShowsOnlyBesideACrystalHeader) {
    struct Case {
        const char* style;
        bool shown;
    };
    for (const Case& c : {Case{"crystalCurrency", true}, Case{"skillPointsCurrency", false}}) {
        SCOPED_TRACE(c.style);
        auto* window = make<SVWindow>();
        window->currencyStyle = c.style;
        controls->addWindow(window);
        window->open(false, -1);
        Button* store = window->storeButton.get();
        Layout* header = window->currencyHeader.get();
        if (c.shown) {
            EXPECT_FLOAT_EQ(store->alpha, 1.0f);
            EXPECT_GT(header->width, 0.0f);
            EXPECT_NEAR(store->width, 30.0f + header->width, 0.01f);
            EXPECT_TRUE(store->isInputTarget());
            // The header itself is part of the button's touch area (stage
            // units: the window stands at the layer's origin).
            EXPECT_TRUE(hits(*store, (header->x + header->width * 0.5f) * kUiScale,
                             (header->y + header->height * 0.5f) * kUiScale));
        } else {
            EXPECT_FLOAT_EQ(store->alpha, 0.0f);
            EXPECT_FALSE(store->isInputTarget());
        }
        window->close(false);
    }
}

TEST_F(SVWindowTest, HeaderIsRewrittenOnlyWhenTheWalletOrTheStyleChanges) {
    setCrystals(40);
    SVWindow* window = openWindow();
    const int written = state.currencyWrites;
    EXPECT_EQ(written, 1);
    ASSERT_NE(window->currencyHeader->getChildByName("crystals"), nullptr);
    frames().step(5);
    EXPECT_EQ(state.currencyWrites, written) << "an unchanged wallet is not written again";
    setCrystals(41);
    frames().step();
    EXPECT_EQ(state.currencyWrites, written + 1);
    window->currencyStyle = "crystalCurrencyBig";
    frames().step();
    EXPECT_EQ(state.currencyWrites, written + 2);
    frames().step(3);
    EXPECT_EQ(state.currencyWrites, written + 2);
}

TEST_F(SVWindowTest, PendingPulseIsServedThroughACooldownAndHoldsTheHeader) {
    frames().setRate(20.0f);
    setCrystals(7);
    SVWindow* window = openWindow();
    window->pulseCooldown = 0.2f;
    window->currencyPulsePending = true;
    sounds.clear();
    frames().step();
    EXPECT_FALSE(window->currencyPulsePending);
    EXPECT_FLOAT_EQ(window->pulseCooldown, 0.3f);
    // Held weakly: a rewrite of the header would replace the entry.
    const TypedReference<DisplayObject> crystals(window->currencyHeader->getChildByName("crystals"));
    ASSERT_NE(crystals.get(), nullptr);
    const int written = state.currencyWrites;
    setCrystals(9);
    frames().step(3);
    ASSERT_NE(crystals.get(), nullptr);
    EXPECT_NEAR(crystals->scaleX, 1.2f, 1e-3f);
    EXPECT_NEAR(crystals->scaleY, 1.2f, 1e-3f);
    frames().step(3);
    ASSERT_NE(crystals.get(), nullptr);
    EXPECT_NEAR(crystals->scaleX, 1.0f, 1e-3f);
    EXPECT_EQ(state.currencyWrites, written) << "no rewrite during the 0.3 s";
    frames().step(2);
    EXPECT_EQ(state.currencyWrites, written + 1);
    EXPECT_EQ(sounds.calls, std::vector<std::string>{"play crystal_count.wav"});
}

TEST_F(SVWindowTest, PulseWaitsForACrystalStyle) {
    SVWindow* window = openWindow();
    window->currencyStyle = "skillPointsCurrency";
    window->currencyPulsePending = true;
    sounds.clear();
    frames().step(3);
    EXPECT_TRUE(window->currencyPulsePending);
    EXPECT_TRUE(sounds.calls.empty());
}

TEST_F(SVWindowTest, BattleStartAndLevelChangeCloseAnOpenWindowOnly) {
    for (int event : {ApplicationEventIds::START_BATTLE, ApplicationEventIds::LEVEL_CHOSEN}) {
        SCOPED_TRACE(event);
        auto* window = make<EventWindow>();
        controls->addWindow(window);
        window->open(false, -1);
        applicationEvents().dispatchEvent(event);
        EXPECT_FALSE(window->isOpen());
        EXPECT_EQ(window->seenCloseEvent, event);
        EXPECT_EQ(window->closeEvent, -1);
        frames().step(2);
        window->seenCloseEvent = -100;
        applicationEvents().dispatchEvent(event);
        EXPECT_EQ(window->seenCloseEvent, -100) << "a closed window hears nothing";
    }
}

TEST_F(SVWindowTest, FrameHasThreeBandsBelowTheBackgroundAndRemovesThem) {
    const float w = safeAreaBounds().getWidth(), h = safeAreaBounds().getHeight();
    for (bool gameWindow : {true, false}) {
        SCOPED_TRACE(gameWindow);
        Window* window = gameWindow ? make<SVWindow>() : make<Window>();
        if (!gameWindow) buildWindowFrame(window);
        const int32_t backAt = window->getChildIndex(window->backgroundSprite());
        struct Band {
            float height, x, y;
        };
        const Band bands[] = {{80.0f, 0.2f, 0.75f}, {70.0f, 0.35f, 0.5f}, {60.0f, 0.9f, 0.1f}};
        ASSERT_GE(backAt, 3);
        for (int i = 0; i < 3; ++i) {
            DisplayObject* ray = window->getChildAt(backAt - 3 + i);
            EXPECT_EQ(ray->getName(), "ray");
            EXPECT_FLOAT_EQ(ray->height, bands[i].height);
            EXPECT_NEAR(ray->x, w * bands[i].x, 0.01f);
            EXPECT_NEAR(ray->y, h * bands[i].y, 0.01f);
            EXPECT_FLOAT_EQ(ray->rotationZ, -50.0f);
            EXPECT_GE(ray->alpha, 0.25f);
            EXPECT_LT(ray->alpha, 0.4f);
        }
        removeWindowFrame(window);
        deleteDeferredObjects();
        EXPECT_EQ(window->getChildByName("ray"), nullptr);
    }
}

TEST_F(SVWindowTest, FrameDrawsFromTheLocalStreamOnly) {
    const int32_t syncBefore = syncRandomDrawCount();
    const int32_t localBefore = localRandomDrawCount();
    make<SVWindow>();
    EXPECT_EQ(syncRandomDrawCount(), syncBefore);
    EXPECT_EQ(localRandomDrawCount(), localBefore + 3);
}

TEST_F(SVWindowTest, GameTransitionsSetTheEndValuesAtOnceAndFinishWithinAFrame) {
    installGameWindowTransitions();
    auto* window = make<SVWindow>();
    controls->addWindow(window);
    window->setScale(0.5f, 0.5f, 1.0f);
    window->setPosition(40.0f, 30.0f, 0.0f);
    window->open(true, -1);
    EXPECT_FLOAT_EQ(window->alpha, 1.0f);
    EXPECT_FLOAT_EQ(window->scaleX, 1.0f);
    EXPECT_NEAR(window->x, (safeAreaBounds().getWidth() - window->width) * 0.5f + window->pivotX, 0.01f);
    EXPECT_TRUE(window->isOpening());
    frames().step();
    EXPECT_FALSE(window->isOpening());
    window->close(true);
    EXPECT_FLOAT_EQ(window->alpha, 0.0f);
    EXPECT_TRUE(window->isClosing());
    frames().step();
    EXPECT_FALSE(window->isClosing());
}

TEST_F(SVWindowTest, DestroyingAnOpenWindowGivesBackWhatItsOpenTook) {
    CountingCue cue(22);
    // A close with no engine window left shows the cues' messages again.
    SVWindow* closed = openWindow();
    closed->close(false);
    EXPECT_EQ(cue.reshown, 1);
    delayCall(SpecificFunctor<CountingCue>(&cue, &CountingCue::tick), nullptr, 0.1f);
    auto* window = new SVWindow();
    window->pausesGame = true;
    controls->addWindow(window);
    window->open(false, -1);
    frames().run(0.5);
    EXPECT_EQ(cue.ticks, 0) << "held while the window is open";
    EXPECT_EQ(GamePauseWindow::pauseCount, 1);
    delete window;
    EXPECT_EQ(openGameWindowCount, 0);
    EXPECT_TRUE(openGameWindows().empty());
    EXPECT_EQ(GamePauseWindow::pauseCount, 0);
    EXPECT_EQ(shownControls(), 3);
    frames().run(0.5);
    EXPECT_EQ(cue.ticks, 1);
    EXPECT_EQ(state.windowCalls.back(), "showControls");
}

TEST_F(SVWindowTest, PadBAndPauseCloseTheWindow) {
    connectGamePad();
    for (int pad : {1, 10}) {
        SCOPED_TRACE(pad);
        SVWindow* window = openWindow();
        EXPECT_EQ(window->getCloseButton()->getInputActions(),
                  (std::vector<std::string>{legacyInputName(1), legacyInputName(10)}));
        const std::string action = legacyInputName(pad);
        route(makePadDown(pad, action));
        frames().step();
        route(makePadUp(pad, action));
        frames().step();
        EXPECT_FALSE(window->isOpen());
    }
}

TEST_F(SVWindowTest, StoreButtonOpensARegisteredStoreWindowAnimated) {
    SVWindow* window = openWindow();
    window->storeButton->dispatchEvent(Button::CLICKED);
    EXPECT_EQ(openGameWindowCount, 1) << "no store window: nothing";
    auto* store = make<Window>();
    store->openMode = 2;
    controls->addWindow(store);
    storeWindowInstance().reset(store);
    window->storeButton->dispatchEvent(Button::CLICKED);
    EXPECT_TRUE(store->isOpen());
}

TEST_F(SVWindowTest, GameWindowsInstallsTheKitsTransitionsAndAnswersAsTheHudDefault) {
    GameWindows windows;
    setGameWindows(&windows);
    gameWindows().installWindowTransitions();
    setGameWindows(nullptr);
    EXPECT_EQ(Window::openTransition, &gameWindowOpenTransition);
    EXPECT_EQ(Window::closeTransition, &gameWindowCloseTransition);
    IBattleHud& hud = windows;
    EXPECT_EQ(hud.makeWorldLabel(nullptr, "enemyLabel", 1.0f, 0.0f, 1.0f), nullptr);
    EXPECT_FALSE(hud.isResearchButtonGreen());
}

}  // namespace
}  // namespace keld::testing
