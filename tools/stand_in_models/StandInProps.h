#pragma once
// A frame-animated prop for the model display tests: the stand-in box cut
// into three meshes named "armour_left", "left_arm" and "body", its frame
// labels "walk" (10 to 20) and "back" (20 down to 10), the box's dummy, and a
// second quality level ("mq_") of two meshes.

#include <string>
#include <utility>
#include <vector>

namespace keld::standin {

// prop.rkm2 and mq_prop.rkm2 with their side files; box.png comes with the
// box's files. Empty when a model cannot be written.
std::vector<std::pair<std::string, std::string>> propFiles();

}  // namespace keld::standin
