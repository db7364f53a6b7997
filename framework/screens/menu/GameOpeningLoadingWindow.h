#pragma once
// The window the framework opens at start-up over an empty scene: it starts
// the platform services and the game's set-up while it shows, then makes a
// GameMainMenu the 2D scene and closes itself (no tap awaited). Game thread,
// but for the loading step LoadingWindow runs on the main thread.

#include "engine/ui/windows/LoadingWindow.h"

namespace keld {

class GameOpeningLoadingWindow : public LoadingWindow {
public:
    // The safe area's size, a black opaque background.
    GameOpeningLoadingWindow();
    ~GameOpeningLoadingWindow() override;

    // The store's counts read, the log-in started at once, the cloud
    // started, the test achievement registered, the game set up.
    void onLoadingShown() override;
    // Hands back to the game thread: the menu installed as the 2D layer
    // (no 3D layer), then the window closed on a later pass.
    void finishLoading() override;
};

}  // namespace keld
