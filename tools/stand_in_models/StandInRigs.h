#pragma once
// The stand-ins the model object's animation and attachment cases use:
// - a frame-animated prop without bones: 31 frames (two keys), meshes
//   "armour_left", "left_arm" and "crate", dummies "hand" (moves from
//   (1, 0, 0) to (1, 2, 0) and turns 90 degrees about y) and "head" (still
//   at (0, 3, 0)); its side file gives three texture sets and labels "walk"
//   {10, 20}, "back" {20, 10} and "full" {0, 30}; a medium level ("mq_")
//   without "left_arm";
// - a skinned rig: the tube on "base" and "tip", a rigid "blade" bound to
//   "tip" alone, points "muzzle" (tip) and "grip" (base, offset 0.5 on x);
//   a medium level ("mq_"), a picking file ("hit_") and the tube's
//   animation under its own name (walk, idle, attack);
// - a chain of more bones than the renderer's palette holds: "body" skinned
//   over all of them, "badge" bound to bone 3, "tail" to the last bone.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/stand_in_models/StandInModels.h"

namespace keld::standin {

std::unique_ptr<Rkm2Collection> frameFigure(bool medium = false);
std::unique_ptr<Rkm2Collection> skinnedRig(const TubeShape& shape = {});
// Bones "b0" ... chained up y, 0.1 apart.
std::unique_ptr<Rkm2Collection> boneChain(int bones = 70);

std::string figureSideFile(const std::string& texture);

// figure.rkm2 (with mq_figure), rig.rkm2 (with mq_rig and hit_rig), rig.anim and
// chain70.rkm2 with their side files; empty when a model cannot be written.
std::vector<std::pair<std::string, std::string>> standInRigFiles();

}  // namespace keld::standin
