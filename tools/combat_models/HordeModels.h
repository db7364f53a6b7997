#pragma once
// Stand-in models of the enemy horde's kinds that no item table makes: the
// bodies "orc.rkm2" (two texture sets), "hyena_orc_rider.rkm2",
// "mummy.rkm2" (two), "troll.rkm2", "human_mage.rkm2" (five, a "book"
// mesh), "wraith.rkm2", "ghost.rkm2" and "catapult.rkm2" (its "shoot" clip
// in numbered forms too), each with the bones the kinds hang gear on and the
// clips they play; and the orc, troll and mummy gear the bodies wear. Built
// in memory for the tests and written into the bundle with the other
// combat models.

#include <string>
#include <utility>
#include <vector>

namespace keld::combatmodels {

// The clips every horde body has, in file order.
const std::vector<std::string>& hordeBodyClips();

// Each model with its side file, and their texture; empty when one cannot be
// written.
std::vector<std::pair<std::string, std::string>> hordeModelFiles();

// A spider body for the spider kinds where the bundle has none of its own:
// five texture sets, an "armor" mesh, the clips above. Not in the bundle.
std::vector<std::pair<std::string, std::string>> hordeSpiderFiles();

}  // namespace keld::combatmodels
