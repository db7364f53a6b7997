#pragma once
// Stand-in models of the heroes' race parts that no item table makes: the
// skeleton body "skeleton.rkm2" (a "head" bone and the clips "idle" and
// "getup"), and the parts heroes hang on that bone: "skeleton_head.rkm2",
// "elf_hair.rkm2" and "elf_ears.rkm2" ("human_head.rkm2" comes with the
// NPCs). Built in memory for the tests and written into the bundle with the
// other combat models.

#include <string>
#include <utility>
#include <vector>

namespace keld::combatmodels {

// Each model with its side file, and their texture; empty when one cannot be
// written.
std::vector<std::pair<std::string, std::string>> heroModelFiles();

}  // namespace keld::combatmodels
