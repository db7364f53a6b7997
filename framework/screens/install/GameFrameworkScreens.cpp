#include "framework/screens/install/GameFrameworkScreens.h"

#include "framework/screens/menu/GameMainMenu.h"
#include "framework/screens/menu/GameOpeningLoadingWindow.h"
#include "framework/screens/options/GameOptionsScreen.h"
#include "framework/screens/pause/GamePauseWindow.h"

namespace keld {

LayerSlot* GameFrameworkScreens::createOptionsScreen() {
    auto* screen = new GameOptionsScreen();
    screen->setDestroyWhenReplaced(true);
    return screen;
}

LayerSlot* GameFrameworkScreens::createMainMenu() {
    auto* menu = new GameMainMenu();
    menu->setDestroyWhenReplaced(true);
    return menu;
}

Window* GameFrameworkScreens::createOpeningLoadingWindow() {
    auto* window = new GameOpeningLoadingWindow();
    // Shown once: gone with its close.
    window->destroyOnClose = 1;
    return window;
}

Window* GameFrameworkScreens::pauseWindow() { return GamePauseWindow::instance; }

void installGameFrameworkScreens() {
    static auto* const screens = new GameFrameworkScreens();  // never destroyed
    setGameScreens(screens);
}

}  // namespace keld
