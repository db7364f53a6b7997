#pragma once
// Stand-in models the combatants hang on their bodies: the arrow a lucky
// shot leaves stuck in a hero ("projectile_arrow.rkm2", its tip at -z, the
// way it flew), and the bomb the bombers and mortars throw
// ("projectile_bomb.rkm2", round about its centre). Built in memory for the
// tests and written into the bundle by keld_combat_models_tool.

#include <string>
#include <utility>
#include <vector>

namespace keld::combatmodels {

// The arrow's length along z, in model units.
constexpr float kArrowLength = 20.0f;
// The bomb's radius, in model units.
constexpr float kBombRadius = 5.0f;

// Every file by bundle name (model, side file, texture), the traps' and the
// castle NPCs' too (TrapModels.h, NpcModels.h); empty when a model cannot be written.
std::vector<std::pair<std::string, std::string>> combatModelFiles();

}  // namespace keld::combatmodels
