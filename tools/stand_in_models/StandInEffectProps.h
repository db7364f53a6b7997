#pragma once
// The game effects' ground props as stand-in boxes with the box's texture:
// "detail_rocks.rkm2" cut into three meshes "1", "2" and "3" (one rock shape
// each), "ice.rkm2" and "bramble.rkm2".

#include <string>
#include <utility>
#include <vector>

namespace keld::standin {

// The models with their side files; empty when a model cannot be written.
std::vector<std::pair<std::string, std::string>> effectPropFiles();

}  // namespace keld::standin
