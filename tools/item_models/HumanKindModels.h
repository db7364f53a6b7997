#pragma once
// Stand-in content of the human, giant and dwarf gunner unit kinds: the
// bodies they wear (the race bodies again with more texture sets and the
// kinds' clips, and the shielder, cavalry and mage bodies), the gear the
// item models lack or hold without a sub-mesh the kinds show, and the
// kinds' voices. Built in memory for the tests.

#include <string>
#include <utility>
#include <vector>

namespace keld::itemmodels {

// The kinds' clips on every body here, frames inclusive. "hammer" passes
// frame 2815 and "attack2" frame 245, where the repairmen's hammer sounds.
struct KindClip {
    const char* name;
    int first;
    int last;
};
const std::vector<KindClip>& humanKindClips();

// Model, side file and texture files by bundle name; a file of the item
// models of the same name is replaced by a superset of it. Empty when a
// model cannot be written.
std::vector<std::pair<std::string, std::string>> humanKindModelFiles();

// The sounds the kinds' recipes name.
const std::vector<std::string>& humanKindSoundNames();

}  // namespace keld::itemmodels
