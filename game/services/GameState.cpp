#include "game/services/IGameState.h"

namespace keld {

namespace {

IGameState*& installedGameState() {
    static IGameState* state = nullptr;
    return state;
}

}  // namespace

IGameState& gameState() {
    static IGameState fallback;
    IGameState* state = installedGameState();
    return state ? *state : fallback;
}

void setGameState(IGameState* state) { installedGameState() = state; }

}  // namespace keld
