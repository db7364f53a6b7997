#include "game/windows/service/GameWindows.h"

#include "game/windows/kit/SVWindow.h"

namespace keld {

void GameWindows::installWindowTransitions() { installGameWindowTransitions(); }

}  // namespace keld
