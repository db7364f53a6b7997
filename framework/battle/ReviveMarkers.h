#pragma once
// The battle world's revive markers: one per player character when two or
// more take part, kept in Game3DEnvironment::reviveMarkers by unit number.

#include <cstdint>

namespace keld {

class Game3DEnvironment;

// A marker for each player character, in unit-number order, as a child of
// the world. A marker replaced under the same number is removed with it.
void makeReviveMarkers(Game3DEnvironment* world);
// The marker kept under the unit number forgets its character.
void forgetReviveMarker(Game3DEnvironment* world, int32_t unitNumber);

}  // namespace keld
