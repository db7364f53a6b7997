#pragma once
// The stand-in tube's skeletal animation: one ".anim" file over the tube's
// 61 frames for its bones "base" and "tip". The tube's side file names the
// ranges "walk", "idle" and "attack" and is the animation's side file too.

#include <string>
#include <utility>
#include <vector>

#include "tools/stand_in_models/AnimFileWriter.h"

namespace keld::standin {

// walk (0-20): the tip sways 30 degrees about z and back, the root steps
// along z; idle (21-40): a slow 10 degree nod about x; attack (41-60): the
// tip bends 90 degrees about z and recovers, the base twists about y.
AnimFile tubeAnimation();

// The animation files by bundle name ("tube.anim").
std::vector<std::pair<std::string, std::string>> standInAnimationFiles();

}  // namespace keld::standin
