#pragma once
// Stand-in models of the castle NPCs: the castle bodies "human_castle_idle.rkm2"
// and "dwarf_castle_idle.rkm2" (their idle loops "idle" to "idle5" with the
// transitions "idle_to_idleN" and "idleN_to_idle"), "scribe.rkm2",
// "female_peasant.rkm2" (a "broom" mesh), "treasure_chest.rkm2" (clips
// "close_idle", "open" and "open_idle"), and the parts the NPCs wear that no
// hero does: "human_head.rkm2", "NPC_equipment_blacksmith.rkm2" and
// "elf_equipment_back_cloak1.rkm2". Every body has the bones the NPCs dress.
// Built in memory for the tests and written into the bundle with the other
// combat models.

#include <string>
#include <utility>
#include <vector>

namespace keld::combatmodels {

// Texture sets of the castle bodies: their highest variant is 15.
constexpr int kCastleBodyVariants = 16;

// Each model with its side file, and the texture they share; empty when one
// cannot be written.
std::vector<std::pair<std::string, std::string>> npcModelFiles();

}  // namespace keld::combatmodels
