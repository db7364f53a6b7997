#pragma once
// The pause window of 3D battles: closing it is a lockstep action, so every
// device leaves the pause on the turn that executes it. Whatever would close
// the window (its "Resume", the layer's backdrop, the cancel action) queues
// action 113 for the local player instead; the battle's action controller
// closes the window through its layer when the turn runs.

#include "framework/screens/pause/GamePauseWindow.h"

namespace keld {

class Game3DPauseWindow : public GamePauseWindow {
public:
    // The action that opens the battle's pause window, and the one that
    // closes it.
    static constexpr int kOpenPauseAction = 112;
    static constexpr int kClosePauseAction = 113;

    Game3DPauseWindow();

    // Closes nothing: queues kClosePauseAction, forced, for the local player.
    void close(bool animated) override;
};

}  // namespace keld
