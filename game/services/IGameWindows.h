#pragma once
// The game's windows as the application asks for them at start-up. The
// game's window code installs its own; until then the default does nothing.

namespace keld {

class IGameWindows {
public:
    virtual ~IGameWindows() = default;
    // Makes the game's window open and close animations the default
    // transitions of every window without a backdrop of its own to animate.
    virtual void installWindowTransitions() {}
    // The world map pane draws its lands again (their attacks changed).
    virtual void refreshMapPane() {}
};

// The installed windows, or the do-nothing default.
IGameWindows& gameWindows();
// The caller keeps ownership; null restores the default.
void setGameWindows(IGameWindows* windows);

}  // namespace keld
