#pragma once
// A fighter posted on its team's wall (units and heroes that hold walls).

#include "engine/core/object/Reference.h"

namespace keld {

class Game3DModel;
class SVModel;

// Posts the fighter on its team's next free wall: on the wall's stand point,
// `heightOffset` above the wall, out of the crowd, still and off the
// navigation mesh, with the wall post's AI when it has none and
// "wallProtection" armour by the wall's level. False when no wall is free.
bool postOnNextWall(SVModel& fighter, TypedReference<Game3DModel>& post, float& heightOffset);

}  // namespace keld
