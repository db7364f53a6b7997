#pragma once
// What a kind's recipe writes of a unit besides the combatant's own fields:
// the target criteria, the wall-unit request, the arrival notice, the
// anchors the later update reads, and the fuse or death chance some kinds
// keep. The unit class holds it, so recipes sit below the class.

#include <cstdint>
#include <vector>

#include "engine/core/object/Reference.h"

namespace keld {

class DisplayObject;
class Model;

struct UnitKindFields {
    // Weighted target criteria, codes 0 to 19, first weighs most.
    std::vector<int32_t> targetPriorities;
    // The finish makes the unit a wall unit ("targetType" 3).
    uint8_t wallUnitRequested = 0;
    // Spawning shows the kind's name " has appeared!".
    uint8_t announceArrival = 0;
    // Entering the battle: placed at its team's spawn position when the team
    // has a castle.
    uint8_t teamPositionSpawn = 0;
    // The fuse's seconds left (1022), the chance of dying on any hit (1116).
    float abilityValue = 0.0f;
    // Attached models the kind's particles, lights and shots start from;
    // weak: each is a child of the unit.
    TypedReference<Model> effectAnchor;
    TypedReference<Model> bowModel;
    // An extra display object a recipe keeps (a light sphere).
    TypedReference<DisplayObject> spriteAnchor;
};

}  // namespace keld
