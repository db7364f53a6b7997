#pragma once
// Stand-in content of the dwarf, elf, forest creature, beast and machine
// unit kinds: their own bodies (cannon, catapult, treeman, sapling, rhino,
// elephant, the turret's two models) with the clips, points and sub-meshes
// the kinds ask for, the item models and meshes they add to the items', and
// what the race bodies gain for them (attack clips, texture sets).

#include <string>
#include <utility>
#include <vector>

#include "tools/item_models/ItemModels.h"
#include "tools/item_models/LocomotionClips.h"

namespace keld::itemmodels {

// Item models the kinds name that the item tables do not, and meshes they
// add to existing ones (merged into the table by file name).
void addUnitKindItemModels(std::vector<ItemModel>& table);

// The clips every race body gains after its locomotion clips, from the
// frame given; and the frames they take.
std::vector<Clip> unitKindBodyClips(int firstFrame);
int unitKindBodyClipFrames();
// Texture sets of a race body (the kinds ask for variants up to 12 of the
// dwarf and elf bodies); 2 for the others.
int raceBodyTextureSets(const std::string& file);

// The kinds' own bodies, with their side files, by bundle name; empty when
// a model cannot be written.
std::vector<std::pair<std::string, std::string>> unitKindBodyFiles();

}  // namespace keld::itemmodels
