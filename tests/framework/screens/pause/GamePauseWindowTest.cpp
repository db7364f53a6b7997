// The pause window: its layout, pausing while open (nested under other
// pausing windows and when destroyed), its four buttons with their prompts,
// the one options window in the top layer's stack, the lockstep form that
// closes on action 113 only, and the battle's focus loss opening it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreensRigSupport.h"
#include "engine/app/LockstepTurns.h"
#include "engine/display/text/TextField.h"
#include "engine/ui/button/LabelButton.h"
#include "framework/app/GameApplication.h"
#include "framework/app/GameScreens.h"
#include "framework/screens/options/GameOptionsWindow.h"
#include "framework/screens/pause/Game3DPauseWindow.h"

namespace keld::testing {
namespace {

// A window that pauses while open, as the game's windows do.
struct PausingTestWindow : Window {
    void onOpened() override {
        Window::onOpened();
        GamePauseWindow::pauseGame();
    }
    void onClosed() override {
        Window::onClosed();
        GamePauseWindow::resumeGame();
    }
};

// Records every action; 113 closes the window through its layer.
struct PauseActionRecorder : ILockstepController {
    std::vector<LockstepAction> executed;
    Window* window = nullptr;
    void executeAction(const LockstepAction& action) override {
        executed.push_back(action);
        if (action.actionId == Game3DPauseWindow::kClosePauseAction && window && window->layer.get()) {
            window->layer.get()->closeWindow(window, false);
        }
    }
};

int pauseWindowOptionsCount(const UILayer2D& owner) {
    int count = 0;
    for (const TypedReference<Window>& entry : owner.getWindows()) {
        if (entry.get() && entry.get()->getClassName() == "GameOptionsWindow") ++count;
    }
    return count;
}

class GamePauseWindowTest : public ScreensRigTest {
protected:
    // A click of the button, as its own event.
    void click(LabelButton* button) {
        ASSERT_NE(button, nullptr);
        button->dispatchEvent(Button::CLICKED);
        frames().step();
    }
};

TEST_F(GamePauseWindowTest, TheWindowAndItsButtonsAtTheSmallestStage) {
    auto* window = make<GamePauseWindow>();
    EXPECT_EQ(window->getClassName(), "GamePauseWindow");
    EXPECT_EQ(GamePauseWindow::instance, window);
    EXPECT_EQ(window->openMode, 1);
    EXPECT_FLOAT_EQ(window->width, 360.0f);
    EXPECT_FLOAT_EQ(window->height, 240.0f);
    const Vector3 corner = window->localToGlobal(nullptr, true, 0.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(corner.x, 60.0f);
    EXPECT_FLOAT_EQ(corner.y, 40.0f);
    const DisplayObject* back = window->getChildById(UIComponent::kBackgroundId);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->width, 360.0f);
    EXPECT_FLOAT_EQ(back->height, 240.0f);
    EXPECT_EQ(back->getColor(), 0x222222);
    ASSERT_NE(window->getCloseButton(), nullptr);
    // Unseen, yet there for the cancel action.
    EXPECT_FALSE(window->getCloseButton()->isVisibleInHierarchy());
    // A white title inside the window's top, a clear band of at least 5
    // above the first button.
    TextField* title = window->getTitleField();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getText(), "Paused");
    EXPECT_EQ(title->getColor(), 0xFFFFFF);
    EXPECT_GE(title->x, 0.0f);
    EXPECT_GT(title->width, title->getTextWidth(false));
    EXPECT_LE(title->x + title->width, window->width);
    EXPECT_GE(title->y, 155.0f + 40.0f + 5.0f);
    EXPECT_LE(title->y + title->getTextHeight(false), window->height);
    const struct {
        LabelButton* button;
        const char* text;
        float y;
    } rows[] = {
        {window->resumeButton(), "Resume", 155.0f},
        {window->optionsButton(), "Options", 110.0f},
        {window->retryButton(), "Retry", 65.0f},
        {window->quitButton(), "Quit", 20.0f},
    };
    for (const auto& row : rows) {
        ASSERT_NE(row.button, nullptr) << row.text;
        EXPECT_EQ(row.button->parent, window) << row.text;
        EXPECT_FLOAT_EQ(row.button->x, 120.0f) << row.text;
        EXPECT_FLOAT_EQ(row.button->y, row.y) << row.text;
        EXPECT_FLOAT_EQ(row.button->width, 120.0f) << row.text;
        EXPECT_FLOAT_EQ(row.button->height, 40.0f) << row.text;
        EXPECT_EQ(row.button->getText(), row.text);
        const DisplayObject* fill = row.button->getChildById(UIComponent::kBackgroundId);
        ASSERT_NE(fill, nullptr) << row.text;
        EXPECT_EQ(fill->getColor(), 0x555555) << row.text;
        TextField* label = row.button->label();
        ASSERT_NE(label, nullptr) << row.text;
        EXPECT_EQ(label->fontName, "Arial.ttf") << row.text;
        EXPECT_EQ(label->fontSize, 8) << row.text;
        // White on the dark grey: a contrast above 7:1.
        EXPECT_EQ(label->getColor(), 0xFFFFFF) << row.text;
        EXPECT_EQ(label->alignX, 6) << row.text;
    }
}

TEST_F(GamePauseWindowTest, OpenWindowsPauseOnceEachAndOnlyTheLastCloseResumes) {
    auto* pause = openOnLayer<GamePauseWindow>();
    EXPECT_EQ(GamePauseWindow::pauseCount, 1);
    EXPECT_EQ(pausedProperty(), 1);
    auto* over = openOnLayer<PausingTestWindow>();
    EXPECT_EQ(GamePauseWindow::pauseCount, 2);
    over->close(false);
    EXPECT_EQ(GamePauseWindow::pauseCount, 1);
    EXPECT_EQ(pausedProperty(), 1);
    EXPECT_TRUE(GameBehaviorRegistry::isGlobalPaused());
    pause->close(false);
    EXPECT_EQ(GamePauseWindow::pauseCount, 0);
    EXPECT_EQ(pausedProperty(), 0);
    EXPECT_FALSE(GameBehaviorRegistry::isGlobalPaused());
}

TEST_F(GamePauseWindowTest, DestroyingAnOpenPauseWindowResumesOnceAClosedOneNothing) {
    auto* over = openOnLayer<PausingTestWindow>();
    auto* open = openOnLayer<GamePauseWindow>();
    ASSERT_EQ(GamePauseWindow::pauseCount, 2);
    uiLayer->destroyWindow(open);
    deleteDeferredObjects();
    EXPECT_EQ(GamePauseWindow::pauseCount, 1);
    EXPECT_EQ(GamePauseWindow::instance, nullptr);

    auto* closed = openOnLayer<GamePauseWindow>();
    closed->close(false);
    ASSERT_EQ(GamePauseWindow::pauseCount, 1);
    uiLayer->destroyWindow(closed);
    deleteDeferredObjects();
    EXPECT_EQ(GamePauseWindow::pauseCount, 1);
    EXPECT_TRUE(GameBehaviorRegistry::isGlobalPaused());
    over->close(false);
    EXPECT_EQ(GamePauseWindow::pauseCount, 0);
}

TEST_F(GamePauseWindowTest, OnlyTheLastMadeWindowIsTheInstanceAndClearsIt) {
    auto* first = make<GamePauseWindow>();
    auto* second = make<GamePauseWindow>();
    EXPECT_EQ(GamePauseWindow::instance, second);
    delete first;
    EXPECT_EQ(GamePauseWindow::instance, second);
    delete second;
    EXPECT_EQ(GamePauseWindow::instance, nullptr);
}

TEST_F(GamePauseWindowTest, ResumeClosesTheWindowAndTheGameRunsAgain) {
    auto* pause = openOnLayer<GamePauseWindow>();
    click(pause->resumeButton());
    frames().run(0.5);
    EXPECT_FALSE(pause->isOpen());
    EXPECT_EQ(GamePauseWindow::pauseCount, 0);
    EXPECT_EQ(pausedProperty(), 0);
}

TEST_F(GamePauseWindowTest, RetryAndQuitActOnlyOnYes) {
    const std::string current = "setState " + std::to_string(application->getState());
    const struct {
        const char* name;
        bool retry;
        bool yes;
        std::vector<std::string> calls;
    } rows[] = {
        {"retry yes", true, true, {current}},
        {"retry no", true, false, {}},
        {"quit yes", false, true, {"endMatch 52", "setState -100"}},
        {"quit no", false, false, {}},
    };
    for (const auto& row : rows) {
        auto* pause = openOnLayer<GamePauseWindow>();
        // The engine's switch would leave the state: the answer is all we need.
        rigApp->refuse = true;
        calls.clear();
        click(row.retry ? pause->retryButton() : pause->quitButton());
        ConfirmWindow* prompt = openConfirm();
        ASSERT_NE(prompt, nullptr) << row.name;
        EXPECT_EQ(prompt->getMessage(),
                  row.retry ? "Are you sure you want to retry?" : "Are you sure you want to quit?")
            << row.name;
        EXPECT_TRUE(calls.empty()) << row.name;
        answerPrompt(row.yes);
        EXPECT_EQ(calls, row.calls) << row.name;
        EXPECT_TRUE(pause->isOpen()) << row.name;
        EXPECT_EQ(GamePauseWindow::pauseCount, 1) << row.name;
        frames().run(0.5);
        pause->close(false);
        topLayer->closeAllWindows();
        frames().run(0.5);
    }
}

TEST_F(GamePauseWindowTest, OptionsOpensOneWindowInTheTopLayerEveryTime) {
    auto* pause = openOnLayer<GamePauseWindow>();
    click(pause->optionsButton());
    GameOptionsWindow* options = pause->optionsWindow();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(options->layer.get(), topLayer);
    EXPECT_EQ(options->openMode, 3);
    EXPECT_TRUE(options->isOpen());
    options->close(false);
    frames().run(0.5);
    ASSERT_FALSE(options->isOpen());
    click(pause->optionsButton());
    EXPECT_EQ(pause->optionsWindow(), options);
    EXPECT_TRUE(options->isOpen());
    EXPECT_EQ(options->openMode, 3);
    EXPECT_EQ(pauseWindowOptionsCount(*topLayer), 1);
    // The pause window takes it out of the stack as it goes.
    uiLayer->destroyWindow(pause);
    deleteDeferredObjects();
    EXPECT_EQ(pauseWindowOptionsCount(*topLayer), 0);
}

TEST_F(GamePauseWindowTest, ATopLayerReplacedFirstTakesTheOptionsWindowWithIt) {
    auto* pause = openOnLayer<GamePauseWindow>();
    click(pause->optionsButton());
    ASSERT_NE(pause->optionsWindow(), nullptr);
    // A state change's new top layer: the old one and its windows go.
    topLayer->setDestroyWhenReplaced(true);
    topLayer = new TopLayer();
    topLayer->rotatePromptEnabled = false;
    application->setTopLayer(topLayer);
    deleteDeferredObjects();
    EXPECT_EQ(pause->optionsWindow(), nullptr);
    // Pressed again: a new one in the new top layer.
    click(pause->optionsButton());
    ASSERT_NE(pause->optionsWindow(), nullptr);
    EXPECT_EQ(pause->optionsWindow()->layer.get(), topLayer);
    pause->optionsWindow()->close(false);
    uiLayer->destroyWindow(pause);
    deleteDeferredObjects();
}

TEST_F(GamePauseWindowTest, TheCancelActionClosesTheWindowsUnseenCloseButtonTakesIt) {
    auto* pause = openOnLayer<GamePauseWindow>();
    ASSERT_NE(pause->getCloseButton(), nullptr);
    EXPECT_FALSE(pause->getCloseButton()->isVisibleInHierarchy());
    route(makeAction(Window::kCancelAction, kInputKeyDown));
    route(makeAction(Window::kCancelAction, kInputKeyUp));
    frames().run(0.5);
    EXPECT_FALSE(pause->isOpen());
    EXPECT_EQ(GamePauseWindow::pauseCount, 0);

    // The battle's window only asks for the close, through the lockstep.
    PauseActionRecorder recorder;
    lockstep().setLockstepApplication(&recorder);
    auto* battle = openOnLayer<Game3DPauseWindow>();
    recorder.window = battle;
    route(makeAction(Window::kCancelAction, kInputKeyDown));
    route(makeAction(Window::kCancelAction, kInputKeyUp));
    EXPECT_TRUE(battle->isOpen());
    ASSERT_TRUE(lockstep().doActions());
    ASSERT_EQ(recorder.executed.size(), 1u);
    EXPECT_EQ(recorder.executed[0].actionId, 113);
    EXPECT_FALSE(battle->isOpen());
}

TEST_F(GamePauseWindowTest, TheLockstepWindowClosesOnlyOnTheTurnOfAction113) {
    PauseActionRecorder recorder;
    lockstep().setLockstepApplication(&recorder);
    auto* pause = openOnLayer<Game3DPauseWindow>();
    EXPECT_EQ(pause->getClassName(), "Game3DPauseWindow");
    recorder.window = pause;
    click(pause->resumeButton());
    EXPECT_TRUE(pause->isOpen());
    EXPECT_EQ(GamePauseWindow::pauseCount, 1);
    ASSERT_TRUE(recorder.executed.empty());

    ASSERT_TRUE(lockstep().doActions());
    ASSERT_EQ(recorder.executed.size(), 1u);
    const LockstepAction& action = recorder.executed[0];
    EXPECT_EQ(action.actionId, 113);
    EXPECT_EQ(action.playerNumber, 2);
    EXPECT_EQ(action.intParam, 2);
    for (float p : action.params) EXPECT_FLOAT_EQ(p, 0.0f);
    EXPECT_FALSE(pause->isOpen());
    EXPECT_EQ(GamePauseWindow::pauseCount, 0);
    EXPECT_EQ(pausedProperty(), 0);
}

TEST_F(GamePauseWindowTest, ASecondAction113OrOneForAClosedWindowDoesNothing) {
    PauseActionRecorder recorder;
    lockstep().setLockstepApplication(&recorder);
    auto* over = openOnLayer<PausingTestWindow>();
    auto* pause = openOnLayer<Game3DPauseWindow>();
    recorder.window = pause;
    // Two players pressed "Resume" in the same turn, a third one later.
    pause->close(true);
    pause->close(true);
    ASSERT_TRUE(lockstep().doActions());
    EXPECT_EQ(recorder.executed.size(), 2u);
    EXPECT_FALSE(pause->isOpen());
    EXPECT_EQ(GamePauseWindow::pauseCount, 1);
    lockstep().advanceTurn();
    pause->close(true);
    while (lockstep().doActions()) {
    }
    EXPECT_EQ(recorder.executed.size(), 3u);
    EXPECT_FALSE(pause->isOpen());
    EXPECT_EQ(GamePauseWindow::pauseCount, 1);
    EXPECT_TRUE(GameBehaviorRegistry::isGlobalPaused());
    over->close(false);
    EXPECT_EQ(GamePauseWindow::pauseCount, 0);
}

// The framework's application: a battle without a match opens the pause
// window when the program loses focus.
class PauseFocusApplication : public GameApplication {
public:
    LayerSlot* createTopLayer() override { return nullptr; }
};

struct InstanceScreens : IGameScreens {
    Window* pauseWindow() override { return GamePauseWindow::instance; }
};

class PauseFocusTest : public ScreensRigTest {
protected:
    KeldApplication* makeApplication() override { return new PauseFocusApplication(); }
};

TEST_F(PauseFocusTest, LosingFocusInABattleOpensTheInstanceAnimated) {
    auto* game = static_cast<GameApplication*>(application);
    InstanceScreens screens;
    setGameScreens(&screens);
    auto* pause = make<GamePauseWindow>();
    uiLayer->addWindow(pause);

    game->onFocusLost();  // not in the battle yet
    EXPECT_FALSE(pause->isOpen());
    ASSERT_TRUE(game->setState(GameApplication::BATTLE_STATE));
    // The top layer's screen transition runs first.
    for (int i = 0; i < 120 && game->getState() != GameApplication::BATTLE_STATE; ++i) frames().step();
    ASSERT_EQ(game->getState(), GameApplication::BATTLE_STATE);
    game->onFocusLost();
    EXPECT_TRUE(pause->isOpen());
    EXPECT_TRUE(pause->isOpening());
    EXPECT_EQ(GamePauseWindow::pauseCount, 1);
    // Paused already: a second loss changes nothing.
    game->onFocusLost();
    EXPECT_EQ(GamePauseWindow::pauseCount, 1);
    pause->close(false);
    setGameScreens(nullptr);
}

}  // namespace
}  // namespace keld::testing
