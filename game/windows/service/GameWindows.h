#pragma once
// The game's one windows service: what the application asks of the game's
// windows and what the game's models ask of the battle's HUD. Each
// operation answers as the seam's default until the window that fills it
// lands; the window transitions are the kit's.

#include "game/services/IBattleHud.h"
#include "game/services/IGameWindows.h"

namespace keld {

class GameWindows : public IGameWindows, public IBattleHud {
public:
    // The kit's open and close transitions for every window.
    void installWindowTransitions() override;
};

}  // namespace keld
