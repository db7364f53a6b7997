#include "game/combat/SVMovement.h"

#include "game/combat/SVModel.h"

namespace keld {

SVMovement::SVMovement(SVModel* model) : Game3DMovement(model) { className_ = "SVMovement"; }

SVMovement::~SVMovement() = default;

bool SVMovement::acceptsCandidate(Game3DModel* candidate) {
    if (targetsAnything) return true;
    return Game3DMovement::acceptsCandidate(candidate);
}

}  // namespace keld
