#pragma once
// The level registry: every playable level by id, made once at start-up and
// owned here until the application goes. A level that dies another way (the
// framework's destroyAll) leaves the registry as it dies, so each level is
// destroyed once whichever runs first. Game thread only.

#include <cstdint>
#include <map>

namespace keld {

class Level;

// In id order; the registry owns the levels.
const std::map<int32_t, Level*>& levelRegistry();
// Destroys the levels there are, then makes levels 0 to 50, 100, 200, 300,
// 500, 400 and 600 in that order. Level 0 is current afterwards.
void createLevels();
// Destroys every level of the registry and empties it.
void destroyLevels();
// The current level as a Level; null when none is, or it is not one.
Level* getCurrentLevel();
// The level of the id, or null; never inserts.
Level* findLevel(int32_t id);
// Takes the level out of the registry when it is the one held under its id;
// a dying level calls it.
void removeFromLevelRegistry(const Level* level);

}  // namespace keld
