// The combatant's displacement immunity: a few seconds after it comes into
// the battle, and longer after it was sent back to its start, nothing may
// pull it away again. Simulation: counted by the frame step in the update.
#include <algorithm>
#include <cmath>

#include "game/combat/SVModel.h"

namespace keld {

void SVModel::countDownDisplacementImmunity(float dt) {
    if (!(displacementImmunity > 0.0f)) return;
    displacementImmunity = std::max(0.0f, displacementImmunity - dt);
}

void SVModel::grantDisplacementImmunity(float seconds) {
    if (!std::isfinite(seconds)) return;
    displacementImmunity = std::max(displacementImmunity, seconds);
}

}  // namespace keld
