#pragma once
// Stand-in content of the skeleton, ghoul and goblin unit kinds: the bodies
// skeleton.rkm2 (the heroes' one with the units' bones and clips),
// ghoul.rkm2, spider.rkm2 and the rider goblin_spider_rider.rkm2; the goblin
// bodies with their attack clips; and every piece of gear the kinds wear,
// with five texture sets. A file the item tables already make keeps its
// meshes and points and gains what the kinds ask more. Built in memory for
// the unit tests, written over the item models.

#include <string>
#include <utility>
#include <vector>

namespace keld::itemmodels {

// The clips the skeleton bodies play beyond the heroes' "idle" and "getup".
const std::vector<std::string>& skeletonUnitClips();

// Every file by bundle name (model, side file); the texture is the item
// models' own. Empty when a model cannot be written.
std::vector<std::pair<std::string, std::string>> skeletonGoblinModelFiles();

}  // namespace keld::itemmodels
