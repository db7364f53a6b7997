#include "game/app/state/GameGlobals.h"

namespace keld {

GameGlobals& gameGlobals() {
    static auto* globals = new GameGlobals;  // never destroyed
    return *globals;
}

void resetGameGlobals() { gameGlobals() = GameGlobals(); }

}  // namespace keld
