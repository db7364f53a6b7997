#pragma once
// The framework's own screens behind the application's IGameScreens seam:
// the options screen, the main menu and the opening loading window, each
// new and released when replaced, and the pause window there is.

#include "framework/app/GameScreens.h"

namespace keld {

class GameFrameworkScreens : public IGameScreens {
public:
    LayerSlot* createOptionsScreen() override;
    LayerSlot* createMainMenu() override;
    Window* createOpeningLoadingWindow() override;
    Window* pauseWindow() override;
};

// Installs one process-wide GameFrameworkScreens (idempotent).
void installGameFrameworkScreens();

}  // namespace keld
