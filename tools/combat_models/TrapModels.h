#pragma once
// Stand-in models of the traps a battle leaves on the ground: "TNT.rkm2" (a
// bundle of three red sticks with a paper band and a fuse, standing on the
// ground) and "mine.rkm2" (a flat dark disc with its trigger plate on top).
// Built in memory for the tests and written into the bundle with the other
// combat models.

#include <string>
#include <utility>
#include <vector>

namespace keld::combatmodels {

// The TNT bundle's height and the mine's width, in model units.
constexpr float kTntHeight = 16.0f;
constexpr float kMineWidth = 14.0f;

// Each model with its side file and texture; empty when one cannot be written.
std::vector<std::pair<std::string, std::string>> trapModelFiles();

}  // namespace keld::combatmodels
