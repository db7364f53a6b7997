#include "game/app/state/GameGlobals.h"

namespace keld {

void resetGameGlobals() {
    gameGlobals() = GameGlobals();
    contentSlots = ContentSlots{};
}

}  // namespace keld
