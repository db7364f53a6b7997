#include "game/combat/SVMovement.h"

#include "game/combat/SVModel.h"

namespace keld {

SVMovement::SVMovement(SVModel* model) : Game3DMovement(model) { className_ = "SVMovement"; }

SVMovement::~SVMovement() = default;

}  // namespace keld
