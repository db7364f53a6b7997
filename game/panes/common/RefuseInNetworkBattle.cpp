#include "game/panes/common/RefuseInNetworkBattle.h"

#include "engine/core/object/TopLayerForwarders.h"
#include "game/services/IGameState.h"

namespace keld {

bool refuseInNetworkBattle() {
    if (!gameState().isNetworkBattle()) return false;
    showAlert("This can't be changed during an online battle!");
    return true;
}

}  // namespace keld
