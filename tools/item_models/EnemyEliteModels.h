#pragma once
// Stand-in content of the enemy elite, goblin special and War Bannerman unit
// kinds beyond what the other kinds' content makes: the gear only they wear,
// and the item models they ask more texture sets of. Written as the goblin
// and skeleton kinds' gear (five texture sets, the item tables' meshes).

#include <string>
#include <vector>

namespace keld::itemmodels {

// The gear files by bundle name.
const std::vector<std::string>& enemyEliteGear();

}  // namespace keld::itemmodels
