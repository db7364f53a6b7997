#pragma once
// Animation sets: the keyframes of one skeleton's animations (a rotation per
// bone and frame, named extra channels, a root offset per frame) and their
// named frame ranges, read from ".anim" files with an optional ".xml" side
// file. Sets and bone names live in process-wide registries; a bone's global
// id is its index among all registered names, so that poses of different
// sets line up bone by bone.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/resources/model/BoneControllers.h"

namespace keld {
class Data;
}

namespace keld::animation {

struct Float3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Rotation {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

struct BoneTrack {
    std::string name;
    std::string secondName;
    int32_t globalBoneId = -1;
};

// Frames are stored clamped to [0, frame count - 1]; a reversed range has a
// negative span and the same length as its forward twin.
struct AnimationRange {
    std::string name;
    float length = 0.0f;
    int32_t frameSpan = 0;
    int16_t startFrame = 0;
    int16_t endFrame = 0;
};

struct RangeEntry {
    int32_t index = -1;
    int16_t startFrame = 0;
    int16_t endFrame = 0;
};

// Seconds per frame: animations run at 30 frames per second.
inline constexpr float kSecondsPerFrame = 0.03333f;
// The end frame of the single default range of a set without named ranges.
inline constexpr int16_t kDefaultRangeEnd = 32000;
// Global bone ids must fit 16 bits.
inline constexpr int32_t kMaxBoneNames = 65536;

class AnimationSet : public ModelAnimationSet {
public:
    std::vector<std::vector<Rotation>> rotations;    // per track, per frame
    std::vector<std::vector<Float3>> eulerAngles;    // per track, per frame (degrees)
    std::vector<std::vector<Float3>> extraChannels;  // per channel, per frame
    std::vector<BoneTrack> tracks;
    std::vector<AnimationRange> animations;
    std::vector<Float3> rootOffsets;
    std::vector<int32_t> trackOfBone;                // by global bone id, -1 for none
    std::map<std::string, RangeEntry, std::less<>> rangeByName;
    std::string path;
    std::vector<std::string> extraChannelNames;

    // Adds or redefines a named range and its "_reverse" twin. A set without
    // tracks takes none.
    void defineAnimation(std::string_view name, int32_t startFrame, int32_t endFrame) override;

    int32_t frameCount() const { return rotations.empty() ? int32_t(rootOffsets.size()) : int32_t(rotations[0].size()); }
    // Whether any animation can play from it: it has tracks and frames.
    bool playable() const { return !tracks.empty() && frameCount() > 0; }
    // The animation index of a name, -1 when absent.
    int32_t indexOf(std::string_view name) const;
    // The track of a global bone id; -1 for ids registered after the set was
    // finished, or bones the set has no track for.
    int32_t trackFor(int32_t globalBoneId) const {
        return globalBoneId >= 0 && size_t(globalBoneId) < trackOfBone.size() ? trackOfBone[size_t(globalBoneId)] : -1;
    }
};

// The model side's bone-name rule, shared by animation files.
using keld::normaliseBoneName;
// The global id of a bone name, appending it when new; -1 once the registry
// is full.
int32_t registerBoneName(std::string_view name);
// The global id of a registered name, -1 when it is not registered.
int32_t findBoneName(std::string_view name);
int32_t boneNameCount();
const std::string& boneName(int32_t id);

AnimationSet* findAnimationSet(std::string_view name);
// The set of that name, created empty when missing.
AnimationSet& animationSetNamed(std::string_view name);

// Reads every ".anim" file of the bundle index once per process, then
// finishes every set.
void loadAnimationSets();
// Empties both registries and allows loadAnimationSets again (tests).
void resetAnimationSets();

// Reads a bundle ".anim" file (and its side file) into the set named after it.
void readAnimationSet(const std::string& path);
// The same from bytes already read; `sideFile` is the parsed side file or
// null. A truncated or inconsistent file leaves the set empty and logs.
// False when the file was refused.
bool readAnimationSetFrom(const std::string& path, std::string_view bytes, const Data* sideFile);
// Sets the animation lengths and the bone-to-track table.
void finishAnimationSet(AnimationSet& set);

struct ResolvedAnimation {
    AnimationSet* set = nullptr;
    int32_t index = -1;
    bool found() const { return set && index >= 0; }
};

// A name, "set#animation", or a set's own name (its animation 0), looked up
// from the set of the owner model; a set without tracks or frames resolves
// nothing.
ResolvedAnimation resolveAnimation(std::string_view name, std::string_view ownerPath);
bool hasAnimation(std::string_view name, std::string_view ownerPath);
// Seconds; 0 when nothing resolves.
float animationLength(std::string_view name, std::string_view ownerPath);

}  // namespace keld::animation
