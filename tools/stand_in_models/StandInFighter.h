#pragma once
// The stand-in fighter the fighter tests and benchmarks play with, and the
// ground it stands on:
// - "fighter.rkm2": skinned on "root" and "spine" (5 up), meshes "legs"
//   (on root) and "body" (on spine), point "shoot" on the spine in front of
//   the chest; its animation "fighter.anim" holds the clips below, named by
//   the shared side file "fighter.xml";
// - "fighter_frames.rkm2": the same meshes without bones, the clips as frame
//   labels (30 frames a second), a dummy "shoot";
// - "ground.rkm2": a 400 x 400 floor with its top at height 0 about the
//   origin and a 40 x 40 block 10 high centred at (100, 100);
// - "part.rkm2": a small box (half size 1) resting on the origin, with two
//   texture sets.

#include <string>
#include <utility>
#include <vector>

namespace keld::standin {

struct FighterClip {
    const char* name;
    float seconds;
};

// The fighter's clips in file order, with their lengths.
const std::vector<FighterClip>& fighterClips();

// Every file above, with the textures their side files name, by bundle
// name; empty when a model cannot be written.
std::vector<std::pair<std::string, std::string>> fighterFiles();

}  // namespace keld::standin
