#pragma once
// Stand-in models of a castle's structures: the wall sections "wall0.rkm2"
// to "wall9.rkm2" and gates "gate1.rkm2" to "gate4.rkm2" (clips "open" and
// "close"), the keeps "outpost_keep.rkm2" and "evil_outpost_keep.rkm2", the
// obelisk (bone "aura"), the crystal tower, and the cannon and ballista
// towers' bases (bone "swivel") and turrets (bone "shoot"). Each stands on
// the ground at its origin and faces +z. Built in memory for the tests and
// written into the bundle with the other combat models.

#include <string>
#include <utility>
#include <vector>

namespace keld::combatmodels {

// A wall section's width, height and depth, in model units; gates match.
constexpr float kWallWidth = 220.0f;
constexpr float kWallHeight = 160.0f;
constexpr float kWallDepth = 40.0f;
// Where a tower base carries its turret.
constexpr float kTowerBaseHeight = 110.0f;

// Each model with its side file, and the textures; empty when one cannot be
// written.
std::vector<std::pair<std::string, std::string>> buildingModelFiles();

}  // namespace keld::combatmodels
