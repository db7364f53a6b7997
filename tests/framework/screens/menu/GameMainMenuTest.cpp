// The main menu: its layout at two screen sizes, the chooser on the first
// build only, the greeting following the profile, the options and profile
// buttons' windows, Play by click and pad, the link squares; the opening
// loading window's start-up work; the framework screens' seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuScreensSupport.h"
#include "engine/display/SafeAreaBounds.h"
#include "engine/display/text/TextField.h"
#include "engine/input/GamePad.h"
#include "engine/input/actions/InputAction.h"
#include "engine/ui/button/LabelButton.h"
#include "engine/app/Cloud.h"
#include "engine/app/Store.h"
#include "engine/core/os/WorkQueues.h"
#include "framework/achievements/GameAchievement.h"
#include "framework/screens/install/GameFrameworkScreens.h"
#include "framework/screens/menu/GameOpeningLoadingWindow.h"
#include "framework/screens/options/GameOptionsScreen.h"
#include "framework/screens/options/GameOptionsWindow.h"

namespace keld::testing {
namespace {

class GameMainMenuTest : public MenuScreensTest {
protected:
    int openWindowsOfClass(const std::string& name) const {
        int count = 0;
        for (const TypedReference<Window>& entry : uiLayer->getWindows()) {
            if (entry.get() && entry.get()->getClassName() == name) ++count;
        }
        return count;
    }
};

// The same stage layout on a larger screen.
class GameMainMenuWideTest : public GameMainMenuTest {
protected:
    GameMainMenuWideTest() {
        screenWidth = 1280;
        screenHeight = 720;
    }
};

void expectMenuLayout(GameMainMenu& menu) {
    struct Expected {
        DisplayObject* object;
        float x, y, w, h;
        int32_t rgb;
    };
    const Expected rows[] = {
        {menu.playButton(), 10.0f, 270.0f, 120.0f, 40.0f, 0xCC0000},
        {menu.optionsButton(), 10.0f, 220.0f, 120.0f, 40.0f, 0xCC0000},
        {menu.profilesButton(), 10.0f, 170.0f, 120.0f, 40.0f, 0xCC0000},
        {menu.storeLinkButton(), 10.0f, 10.0f, 30.0f, 30.0f, 0x444444},
        {menu.secondSocialLinkButton(), 50.0f, 10.0f, 30.0f, 30.0f, 0x666666},
        {menu.firstSocialLinkButton(), 90.0f, 10.0f, 30.0f, 30.0f, 0x888888},
    };
    for (const Expected& row : rows) {
        ASSERT_NE(row.object, nullptr);
        SCOPED_TRACE(row.object->getName());
        EXPECT_FLOAT_EQ(row.object->x, row.x);
        EXPECT_FLOAT_EQ(row.object->y, row.y);
        const DisplayObject* back = row.object->getChildById(UIComponent::kBackgroundId);
        ASSERT_NE(back, nullptr);
        EXPECT_FLOAT_EQ(back->width, row.w);
        EXPECT_FLOAT_EQ(back->height, row.h);
        EXPECT_EQ(back->getColor(), row.rgb);
        // Inside the stage.
        EXPECT_LE(row.x + row.w, menu.width);
        EXPECT_LE(row.y + row.h, menu.height);
    }
    EXPECT_EQ(menu.playButton()->getText(), "Play");
    EXPECT_EQ(menu.optionsButton()->getText(), "Options");
    EXPECT_EQ(menu.profilesButton()->getText(), "Profiles");
    EXPECT_TRUE(menu.playButton()->hasInputAction(legacyInputName(GameMainMenu::kPlayPadButton)));
    TextField* greeting = menu.greetingText();
    EXPECT_NEAR(greeting->x + greeting->getTextWidth(false), menu.width - 10.0f, 0.5f);
    EXPECT_FLOAT_EQ(greeting->y, 10.0f);
}

TEST_F(GameMainMenuTest, ButtonsLinksAndGreetingOnTheSmallestStage) {
    Profile::setName("Ann");
    GameMainMenu* menu = installMenu();
    EXPECT_EQ(menu->getClassName(), "GameMainMenu");
    EXPECT_FLOAT_EQ(menu->height, 320.0f);
    expectMenuLayout(*menu);
}

TEST_F(GameMainMenuWideTest, TheSameStageLayoutOnAWideScreen) {
    Profile::setName("Ann");
    GameMainMenu* menu = installMenu();
    EXPECT_FLOAT_EQ(menu->height, 320.0f);
    expectMenuLayout(*menu);
    // The chooser and the loading window stay on the stage too.
    menu->onProfilesClicked(nullptr);
    frames().step(20);
    GamePlayersWindow* chooser = menu->playersWindow();
    ASSERT_NE(chooser, nullptr);
    EXPECT_LE(chooser->width, menu->width);
    EXPECT_LE(chooser->height, menu->height);
    const Vector3 corner = chooser->localToGlobal(nullptr, true, 0.0f, 0.0f, 0.0f);
    EXPECT_GE(corner.x, -0.5f);
    EXPECT_GE(corner.y, -0.5f);
    EXPECT_FLOAT_EQ(chooser->getCreateLabel()->y, chooser->height - 50.0f);
    auto* loading = make<GameOpeningLoadingWindow>();
    EXPECT_FLOAT_EQ(loading->width, safeAreaBounds().getWidth());
    EXPECT_FLOAT_EQ(loading->height, safeAreaBounds().getHeight());
    EXPECT_LE(loading->width, menu->width + 0.5f);
}

TEST_F(GameMainMenuTest, TheChooserOpensOnTheFirstBuildWithoutPlayersOnly) {
    struct Row {
        const char* what;
        bool firstBuild;
        std::vector<std::string> players;
        bool opens;
    };
    const Row rows[] = {
        {"first build, no players", true, {}, true},
        {"later build, no players", false, {}, false},
        {"first build, players saved", true, {"Ann"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const std::string& name : Profile::allPlayerNames()) Profile::deletePlayer(name);
        for (const std::string& name : row.players) Profile::setName(name);
        Profile::setName("");
        GameMainMenu::firstBuild = row.firstBuild;
        GameMainMenu* menu = installMenu();
        const bool open = menu->playersWindow() && menu->playersWindow()->isOpen();
        EXPECT_EQ(open, row.opens);
        EXPECT_FALSE(GameMainMenu::firstBuild);
    }
}

TEST_F(GameMainMenuTest, TheGreetingFollowsTheProfileName) {
    GameMainMenu::firstBuild = false;
    GameMainMenu* menu = installMenu();
    EXPECT_EQ(menu->greetingText()->getText(), "Hello Guest!");
    Profile::setName("Tess");
    EXPECT_EQ(menu->greetingText()->getText(), "Hello Tess!");
    TextField* greeting = menu->greetingText();
    EXPECT_NEAR(greeting->x + greeting->getTextWidth(false), menu->width - 10.0f, 0.5f);
    // A menu replaced stops listening.
    installMenu();
    Profile::setName("Bo");
    EXPECT_FALSE(profile->hasPropertyListener("name", menu));
}

TEST_F(GameMainMenuTest, OptionsMakesANewWindowEachPressAndProfilesReopensOne) {
    GameMainMenu::firstBuild = false;
    GameMainMenu* menu = installMenu();
    menu->optionsButton()->dispatchEvent(Button::CLICKED);
    frames().step(20);
    menu->optionsButton()->dispatchEvent(Button::CLICKED);
    frames().step(20);
    EXPECT_EQ(openWindowsOfClass("GameOptionsWindow"), 2);
    for (const TypedReference<Window>& entry : uiLayer->getWindows()) {
        if (Window* window = entry.get(); window && window->getClassName() == "GameOptionsWindow") {
            EXPECT_EQ(window->openMode, 3);
            window->close(false);
        }
    }
    frames().step(20);
    deleteDeferredObjects();
    EXPECT_EQ(openWindowsOfClass("GameOptionsWindow"), 0);

    menu->profilesButton()->dispatchEvent(Button::CLICKED);
    frames().step(20);
    GamePlayersWindow* chooser = menu->playersWindow();
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isOpen());
    chooser->close(false);
    menu->profilesButton()->dispatchEvent(Button::CLICKED);
    frames().step(20);
    EXPECT_EQ(menu->playersWindow(), chooser);
    EXPECT_TRUE(chooser->isOpen());
    EXPECT_EQ(openWindowsOfClass("GamePlayersWindow"), 1);
    chooser->close(false);
}

TEST_F(GameMainMenuTest, PlayByClickAndByThePadsStartButton) {
    GameMainMenu::firstBuild = false;
    GameMainMenu* menu = installMenu();
    rigApp->refuse = true;
    menu->playButton()->dispatchEvent(Button::CLICKED);
    // Refused: the menu stays, and the next press asks again.
    EXPECT_EQ(application->sceneLayer2D(), menu);
    menu->playButton()->dispatchEvent(Button::CLICKED);
    EXPECT_EQ(calls, (std::vector<std::string>{"setState 5980", "setState 5980"}));
    calls.clear();
    const std::string start = legacyInputName(kPadStart);
    connectGamePad();
    route(makePadDown(kPadStart, start));
    EXPECT_TRUE(menu->playButton()->isPressedByAction());
    frames().step();
    route(makePadUp(kPadStart, start));
    frames().step();
    EXPECT_EQ(calls, std::vector<std::string>{"setState 5980"});
}

TEST_F(GameMainMenuTest, EachLinkSquareOpensItsLinkAfterYes) {
    GameMainMenu::firstBuild = false;
    GameMainMenu* menu = installMenu();
    struct Row {
        Button* square;
        int32_t target;
        const char* call;
    };
    const Row rows[] = {
        {menu->firstSocialLinkButton(), 0, "openSocialPage"},
        {menu->storeLinkButton(), 2, "openDeveloperPage"},
        {menu->secondSocialLinkButton(), 1, "openSocialLink"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.call);
        networking->calls.clear();
        row.square->dispatchEvent(Button::CLICKED);
        frames().step();
        EXPECT_EQ(menu->quitTarget, row.target);
        // "No" does nothing.
        answerPrompt(false);
        EXPECT_TRUE(networking->calls.empty());
        row.square->dispatchEvent(Button::CLICKED);
        frames().step();
        ConfirmWindow* confirm = openConfirm();
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->getMessage(), GameMainMenu::kLinkConfirmText);
        answerPrompt(true);
        EXPECT_EQ(networking->calls, std::vector<std::string>{row.call});
        frames().step(20);
    }
}

// The services the opening window starts, in the order it starts them.
struct OpeningCalls {
    std::vector<std::string> calls;
};
struct OpeningStore : IStore {
    explicit OpeningStore(OpeningCalls* log) : log_(log) {}
    void loadPurchaseCounts(const std::string& id) override { log_->calls.push_back("store counts '" + id + "'"); }
    OpeningCalls* log_;
};
struct OpeningNetwork : ScreensRigNetwork {
    OpeningNetwork(std::vector<std::string>* rig, OpeningCalls* log) : ScreensRigNetwork(rig), log_(log) {}
    void authenticate(float seconds) override { log_->calls.push_back("authenticate " + std::to_string(int(seconds))); }
    OpeningCalls* log_;
};
struct OpeningCloud : ICloud {
    explicit OpeningCloud(OpeningCalls* log) : log_(log) {}
    void init() override { log_->calls.push_back("cloud init"); }
    OpeningCalls* log_;
};

TEST_F(GameMainMenuTest, TheOpeningWindowStartsTheServicesThenInstallsTheMenu) {
    OpeningCalls log;
    IStore::setInstance(new OpeningStore(&log));
    IGameNetwork::setInstance(new OpeningNetwork(&calls, &log));
    ICloud::setInstance(new OpeningCloud(&log));
    GameAchievement::registerAchievement(new GameAchievement(5));
    auto* window = new GameOpeningLoadingWindow();
    window->destroyOnClose = 1;
    application->setTopLayerBlockingWindow(window);
    frames().run(0.6);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"store counts ''", "authenticate 0", "cloud init"}));
    // The registry holds the test achievement alone.
    EXPECT_EQ(GameAchievement::registered().size(), 1u);
    EXPECT_NE(GameAchievement::findRegistered(12908), nullptr);
    // The main thread's step, then the game thread's: the menu, no 3D layer,
    // and the window closing a pass later.
    drainThreadQueue(0);
    drainThreadQueue(kWorkGameThread);
    EXPECT_NE(dynamic_cast<GameMainMenu*>(application->sceneLayer2D()), nullptr);
    EXPECT_EQ(application->sceneLayer3D(), nullptr);
    drainThreadQueue(kWorkGameThread);
    frames().run(0.6);
    EXPECT_FALSE(application->isTopLayerBlocking());
    layer = nullptr;
    uiLayer = nullptr;
    GameAchievement::destroyAll();
    IStore::resetInstance();
    ICloud::resetInstance();
}

TEST_F(GameMainMenuTest, TheFrameworkScreensMakeEachScreenAnew) {
    installGameFrameworkScreens();
    IGameScreens& screens = gameScreens();
    LayerSlot* first = screens.createMainMenu();
    LayerSlot* second = screens.createMainMenu();
    EXPECT_NE(first, second);
    EXPECT_NE(dynamic_cast<GameMainMenu*>(first), nullptr);
    EXPECT_TRUE(first->destroyWhenReplaced());
    LayerSlot* options = screens.createOptionsScreen();
    EXPECT_NE(dynamic_cast<GameOptionsScreen*>(options), nullptr);
    EXPECT_TRUE(options->destroyWhenReplaced());
    Window* loading = screens.createOpeningLoadingWindow();
    EXPECT_NE(dynamic_cast<GameOpeningLoadingWindow*>(loading), nullptr);
    EXPECT_EQ(loading->getClassName(), "GameOpeningLoadingWindow");
    EXPECT_FALSE(static_cast<GameOpeningLoadingWindow*>(loading)->waitForTap);
    const DisplayObject* back = loading->getChildById(UIComponent::kBackgroundId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getColor(), 0x000000);
    EXPECT_FLOAT_EQ(back->alpha, 1.0f);
    EXPECT_EQ(screens.pauseWindow(), nullptr);
    auto* pause = make<GamePauseWindow>();
    EXPECT_EQ(screens.pauseWindow(), pause);
    for (LayerSlot* slot : {first, second, options}) {
        if (auto* object = dynamic_cast<DisplayObject*>(slot)) object->destroy(false);
    }
    loading->destroy(false);
    deleteDeferredObjects();
}

}  // namespace
}  // namespace keld::testing
