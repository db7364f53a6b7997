#pragma once
// What a model's skeleton asks of the skeletal animation that poses it: a tree
// of bone controllers (each evaluates a pose of quaternions, one per pose
// slot, and answers a bone's rotation and the root's offset), the
// process-wide bone-name registry that numbers the pose slots, and the named
// animation set of a model file. The scene implements these and installs the
// two look-ups as hooks; without them bone names get no slot and no set is
// found.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace keld {

class BoneController;

// A pose slot no controller fills (the registry was not installed).
inline constexpr uint32_t kNoPoseSlot = 0xFFFFFFFFu;

// One controller's share of a model's skeleton: the bone it places from the
// root, and the bones below it placed from their parents, in list order.
struct BoneControllerEntry {
    BoneController* controller = nullptr;
    int32_t firstBone = 0;
    std::vector<int32_t> furtherBones;
};

class BoneController {
public:
    virtual ~BoneController() = default;
    // Pose slots an evaluation writes (the bone-name registry's size when
    // the controller was set up).
    virtual uint32_t poseSlotCount() const = 0;
    // Writes the current pose into `pose`: one quaternion (x, y, z, w) per
    // slot, `slotCount` slots.
    virtual void evaluatePose(const BoneControllerEntry& entry, float (*pose)[4], uint32_t slotCount) = 0;
    // The rotation (x, y, z, w) of a pose slot, cross-faded while a fade runs.
    virtual void boneRotation(uint32_t poseSlot, float out[4]) const = 0;
    // The root translation of the current pose.
    virtual void rootOffset(float out[3]) const = 0;
};

// A node of a model's controller tree. The root lists every controller's
// entry; the deepest node (first child, again and again) holds the
// controllers that run.
class BoneControllerTree {
public:
    virtual ~BoneControllerTree() = default;
    virtual const BoneControllerTree* child() const = 0;
    virtual int controllerCount() const = 0;
    virtual BoneController* controller(int index) const = 0;
    // The entry of a controller in this node's bone list, or null.
    virtual const BoneControllerEntry* findEntry(const BoneController* controller) const = 0;
};

// The named frame ranges of a model file's animations.
class ModelAnimationSet {
public:
    virtual ~ModelAnimationSet() = default;
    // Adds the range (and its reversed twin, "<name>_reverse").
    virtual void defineAnimation(std::string_view name, int32_t startFrame, int32_t endFrame) = 0;
};

using BoneNameRegistry = uint32_t (*)(std::string_view name);
using AnimationSetLookup = ModelAnimationSet* (*)(std::string_view modelName);

// Installed by the scene; null removes. Each returns the previous hook.
BoneNameRegistry setBoneNameRegistry(BoneNameRegistry registry);
AnimationSetLookup setAnimationSetLookup(AnimationSetLookup lookup);

// The pose slot of a bone name (a new name gets the next slot); kNoPoseSlot
// without a registry.
uint32_t registerBoneName(std::string_view name);
// The animation set of a model file name without extension, or null.
ModelAnimationSet* findAnimationSet(std::string_view modelName);

// The calling thread's scratch of a skinning pass: a pass counter, a stamp
// per model bone and the evaluated pose. It grows to the largest skeleton
// and pose seen and is reused, so steady passes do not allocate.
struct PoseScratch {
    uint32_t pass = 0;
    uint32_t evaluations = 0;
    std::vector<uint32_t> stamps;
    std::vector<float> pose;  // 4 floats per slot
};
PoseScratch& poseScratch();

// Strips a leading "Bip" with its digits and one space ("Bip01 Spine" ->
// "Spine"); a name that leaves nothing becomes "Root". Model files and
// animation files name their bones this way.
std::string normaliseBoneName(std::string_view name);

}  // namespace keld
