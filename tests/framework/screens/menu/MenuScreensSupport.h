#pragma once
// What the main menu, profile chooser and opening window tests share: the
// screens' rig with a save store in memory and a profile that is current
// but not named, the menu's first-build flag and the framework screens'
// seam back at their start after each test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/Networking.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/data/DataManager.h"
#include "engine/data/Profile.h"
#include "engine/ui/button/ListLabelButton.h"
#include "engine/ui/lists/List.h"
#include "engine/ui/text/InputTextField.h"
#include "engine/ui/windows/AlertWindow.h"
#include "engine/ui/windows/ConfirmWindow.h"
#include "framework/app/GameScreens.h"
#include "framework/screens/menu/GameMainMenu.h"
#include "framework/screens/pause/ScreensRigSupport.h"
#include "framework/screens/profiles/GamePlayersWindow.h"
#include "support/ServiceDoubles.h"

namespace keld::testing {

// Calls: "openSocialPage", "openDeveloperPage", "openSocialLink".
class MenuLinkNetworking : public INetworking {
public:
    std::vector<std::string> calls;
    void openSocialPage() override { calls.push_back("openSocialPage"); }
    void openDeveloperPage() override { calls.push_back("openDeveloperPage"); }
    void openSocialLink() override { calls.push_back("openSocialLink"); }
};

class MenuScreensTest : public ScreensRigTest {
protected:
    void SetUp() override {
        ScreensRigTest::SetUp();
        DataManager::setBackgroundSave(false);
        DataManager::setIO(std::make_unique<test::CountingSaveIO>(&storeWrites));
        DataManager::eraseAll();
        profile = new Profile();
        Profile::setSingleton(profile);
        Profile::setName("");
        GameMainMenu::firstBuild = true;
        networking = new MenuLinkNetworking();
        INetworking::setInstance(networking);
    }
    void TearDown() override {
        ScreensRigTest::TearDown();
        Profile::setSingleton(nullptr);
        Profile::setName("");
        DataManager::eraseAll();
        DataManager::resetIO();
        DataManager::setBackgroundSave(true);
        INetworking::resetInstance();
        GameMainMenu::firstBuild = true;
        setGameScreens(nullptr);
    }

    // The menu made the 2D layer (its build runs).
    GameMainMenu* installMenu() {
        auto* menu = new GameMainMenu();
        application->set2DLayer(menu);
        layer = menu;
        uiLayer = menu;
        deleteDeferredObjects();
        return menu;
    }
    // A chooser on the rig's UI layer, opened without animation.
    GamePlayersWindow* openChooser() {
        auto* window = new GamePlayersWindow();
        uiLayer->addWindow(window);
        window->open(false, -1);
        frames().step(2);
        return window;
    }
    // The open alert of the top layer named by the key; null when none.
    Window* openAlert(const std::string& key) const {
        for (const TypedReference<Window>& entry : topLayer->getWindows()) {
            Window* window = entry.get();
            if (window && window->isOpen() && window->getName() == key) return window;
        }
        return nullptr;
    }
    // The platform field's end of editing with the text (or the escape).
    void endEditing(int type, const std::string& text) {
        DataEvent event(type);
        event.setString("text", text);
        if (type == InputTextField::CANCELLED) event.setInt("esc", 1);
        InputTextField::events().dispatch(event);
        frames().step();
    }
    // The names of the chooser's rows in order.
    static std::vector<std::string> rowLabels(GamePlayersWindow& window) {
        std::vector<std::string> out;
        for (DisplayObject* item : window.getPlayerList()->getItems()) {
            auto* row = dynamic_cast<ListLabelButton*>(item);
            out.push_back(row ? row->getText() : "?");
        }
        return out;
    }
    static ListLabelButton* rowNamed(GamePlayersWindow& window, const std::string& name) {
        return dynamic_cast<ListLabelButton*>(window.getPlayerList()->findItemByName(name));
    }

    Profile* profile = nullptr;
    MenuLinkNetworking* networking = nullptr;
    int storeWrites = 0;
};

}  // namespace keld::testing
