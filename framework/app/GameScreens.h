#pragma once
// The framework screens the application switches between: the options screen,
// the main menu, the opening loading window and the pause window. The screens
// live above the framework and install their maker here; the default makes
// none, so the application shows an empty scene meanwhile. Game thread only.

namespace keld {

class LayerSlot;
class Window;

class IGameScreens {
public:
    virtual ~IGameScreens() = default;
    // A new options screen for state 5981, installed as the 2D layer (the
    // application frame releases it as the layer asks); null: none.
    virtual LayerSlot* createOptionsScreen() { return nullptr; }
    // A new main menu for state -100 once the game is set up; as above.
    virtual LayerSlot* createMainMenu() { return nullptr; }
    // A new opening loading window, handed to the top layer as its blocking
    // window; its loading work calls GameApplication::setUpGame. Null: none.
    virtual Window* createOpeningLoadingWindow() { return nullptr; }
    // The pause window when one exists (not made here); null otherwise.
    virtual Window* pauseWindow() { return nullptr; }
};

// The installed screens, or the do-nothing default.
IGameScreens& gameScreens();
// The caller keeps ownership; null restores the default.
void setGameScreens(IGameScreens* screens);

}  // namespace keld
