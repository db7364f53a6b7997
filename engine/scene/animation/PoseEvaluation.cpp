#include "engine/scene/animation/PoseEvaluation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/Interpolation.h"
#include "engine/scene/animation/BlendNode.h"
#include "engine/scene/animation/BoneController.h"
#include "engine/scene/animation/BoneGroup.h"
#include "engine/scene/animation/PoseBuffers.h"

namespace keld::animation {
namespace {

constexpr Rotation kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

// The absolute frames of an animation at a phase, checked against the set's
// frames; false when the index or the frames are not there.
bool framesOf(const AnimationSet& set, int32_t animation, float phase, int32_t& first, int32_t& second,
              float& weight) {
    if (animation < 0 || size_t(animation) >= set.animations.size()) return false;
    const AnimationRange& range = set.animations[size_t(animation)];
    const FrameKeys keys = selectFrames(range.frameSpan, phase);
    first = int32_t(range.startFrame) + keys.first;
    second = int32_t(range.startFrame) + keys.second;
    weight = keys.weight;
    const int32_t frames = set.frameCount();
    return first >= 0 && second >= 0 && first < frames && second < frames;
}

}  // namespace

FrameKeys selectFrames(int32_t frameSpan, float phase) {
    // NaN and out-of-range phases would read keys outside the range.
    if (!(phase > 0.0f)) phase = 0.0f;
    if (phase > 1.0f) phase = 1.0f;
    const float at = phase * float(frameSpan);
    FrameKeys keys;
    keys.first = int32_t(at);
    if (frameSpan > 0) {
        keys.second = std::min(keys.first + 1, frameSpan);
    } else if (frameSpan < 0) {
        keys.second = std::max(keys.first - 1, frameSpan);
    } else {
        keys.second = keys.first;
    }
    keys.weight = std::fabs(at - float(keys.first));
    return keys;
}

Rotation blendQuaternion(const Rotation& a, const Rotation& b, float t) {
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    if (dot < 0.0f) {
        return {-a.x + t * (b.x + a.x), -a.y + t * (b.y + a.y), -a.z + t * (b.z + a.z), -a.w + t * (b.w + a.w)};
    }
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), a.w + t * (b.w - a.w)};
}

Float3 wrapDegrees(const Float3& value) {
    auto wrap = [](float v) { return v > 180.0f ? v - 360.0f : v < -180.0f ? v + 360.0f : v; };
    return {wrap(value.x), wrap(value.y), wrap(value.z)};
}

Float3 blendDegrees(const Float3& a, const Float3& b, float t) {
    const float from[3] = {a.x, a.y, a.z};
    const float to[3] = {b.x, b.y, b.z};
    float out[3];
    lerpEulerDegrees(from, to, t, out);
    return {out[0], out[1], out[2]};
}

void sampleAnimationPose(const AnimationSet& set, int32_t animation, Rotation* pose, size_t slots, float phase) {
    std::fill(pose, pose + slots, kIdentity);
    int32_t first = 0, second = 0;
    float weight = 0.0f;
    if (!framesOf(set, animation, phase, first, second, weight)) return;
    const size_t trackCount = std::min(set.tracks.size(), set.rotations.size());
    for (size_t t = 0; t < trackCount; ++t) {
        const int32_t id = set.tracks[t].globalBoneId;
        if (id < 0 || size_t(id) >= slots) continue;
        const Rotation* keys = set.rotations[t].data();
        pose[id] = blendQuaternion(keys[first], keys[second], weight);
    }
}

Rotation sampleBoneRotation(const AnimationSet& set, int32_t animation, int32_t globalBoneId, float phase) {
    const int32_t track = set.trackFor(globalBoneId);
    int32_t first = 0, second = 0;
    float weight = 0.0f;
    if (track < 0 || size_t(track) >= set.rotations.size() || !framesOf(set, animation, phase, first, second, weight)) {
        return kIdentity;
    }
    const Rotation* keys = set.rotations[size_t(track)].data();
    return blendQuaternion(keys[first], keys[second], weight);
}

Float3 sampleRootOffset(const AnimationSet& set, int32_t animation, float phase) {
    int32_t first = 0, second = 0;
    float weight = 0.0f;
    if (!framesOf(set, animation, phase, first, second, weight) || size_t(second) >= set.rootOffsets.size() ||
        size_t(first) >= set.rootOffsets.size()) {
        return {};
    }
    return blendDegrees(set.rootOffsets[size_t(first)], set.rootOffsets[size_t(second)], weight);
}

bool sampleExtraChannel(const AnimationSet& set, int32_t animation, std::string_view channel, float phase, Float3& out) {
    out = {};
    const auto named = std::find(set.extraChannelNames.begin(), set.extraChannelNames.end(), channel);
    if (named == set.extraChannelNames.end()) return false;
    const auto index = size_t(named - set.extraChannelNames.begin());
    int32_t first = 0, second = 0;
    float weight = 0.0f;
    if (index >= set.extraChannels.size() || !framesOf(set, animation, phase, first, second, weight)) return true;
    const std::vector<Float3>& values = set.extraChannels[index];
    if (size_t(first) >= values.size() || size_t(second) >= values.size()) return true;
    out = wrapDegrees(blendDegrees(values[size_t(first)], values[size_t(second)], weight));
    return true;
}

// --- Timelines -------------------------------------------------------------------

namespace {

constexpr Rotation kNoPose{0.0f, 0.0f, 0.0f, 0.0f};

void store(float (*output)[4], size_t at, const Rotation& r) {
    output[at][0] = r.x;
    output[at][1] = r.y;
    output[at][2] = r.z;
    output[at][3] = r.w;
}

// A node's pose by global bone id into `out` (`slots` entries), which is
// none of the buffers from `depth` down.
void evaluateNode(const BlendNode* node, Rotation* out, size_t slots, int32_t depth) {
    if (node->isCrossFade()) {
        Rotation* left = getPoseBuffer(depth, slots);
        Rotation* right = getPoseBuffer(depth + 1, slots);
        evaluateNode(node->left, left, slots, depth + 2);
        evaluateNode(node->right, right, slots, depth + 2);
        const float weight = node->phase();
        for (size_t g = 0; g < slots; ++g) out[g] = blendQuaternion(left[g], right[g], weight);
    } else if (node->leftKind == BlendNode::kNode && node->left) {
        evaluateNode(node->left, out, slots, depth);
    } else if (node->leftKind == BlendNode::kAnimation && node->set) {
        sampleAnimationPose(*node->set, node->leftIndex, out, slots, node->phase());
    } else {
        std::fill(out, out + slots, kIdentity);
    }
}

// The final copy through the group: bones already stamped keep their value.
template <typename Value>
void copyThroughGroup(const BoneGroup& group, float (*output)[4], int32_t outputCount, uint32_t* stamps,
                      uint32_t stamp, size_t slots, Value value) {
    for (const uint32_t bone : group.bones) {
        const auto g = size_t(BoneGroup::globalIdOf(bone));
        const int32_t i = BoneGroup::localIndexOf(bone);
        if (i >= outputCount || (stamps && stamps[i] == stamp)) continue;
        store(output, size_t(i), g < slots ? value(g) : kIdentity);
        if (stamps) stamps[i] = stamp;
    }
}

Rotation boneRotationOf(const BlendNode* node, int32_t globalBoneId) {
    if (node->isCrossFade()) {
        return blendQuaternion(boneRotationOf(node->left, globalBoneId), boneRotationOf(node->right, globalBoneId),
                               node->phase());
    }
    if (node->leftKind == BlendNode::kNode && node->left) return boneRotationOf(node->left, globalBoneId);
    if (node->leftKind == BlendNode::kAnimation && node->set) {
        return sampleBoneRotation(*node->set, node->leftIndex, globalBoneId, node->phase());
    }
    return kIdentity;
}

Float3 rootOffsetOf(const BlendNode* node) {
    if (node->isCrossFade()) {
        const Float3 a = rootOffsetOf(node->left);
        const Float3 b = rootOffsetOf(node->right);
        const float t = node->phase();
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
    if (node->leftKind == BlendNode::kNode && node->left) return rootOffsetOf(node->left);
    if (node->leftKind == BlendNode::kAnimation && node->set) {
        return sampleRootOffset(*node->set, node->leftIndex, node->phase());
    }
    return {};
}

// Whether any set below lists the channel; unlisted sides count as zero.
bool extraChannelOf(const BlendNode* node, std::string_view channel, Float3& out) {
    if (node->isCrossFade()) {
        Float3 a, b;
        const bool leftListed = extraChannelOf(node->left, channel, a);
        const bool rightListed = extraChannelOf(node->right, channel, b);
        const bool listed = leftListed || rightListed;
        out = wrapDegrees(blendDegrees(a, b, node->phase()));
        return listed;
    }
    if (node->leftKind == BlendNode::kNode && node->left) {
        const bool listed = extraChannelOf(node->left, channel, out);
        out = wrapDegrees(out);
        return listed;
    }
    if (node->leftKind == BlendNode::kAnimation && node->set) {
        return sampleExtraChannel(*node->set, node->leftIndex, channel, node->phase(), out);
    }
    out = {};
    return false;
}

const BoneGroup& noGroup() {
    static const BoneGroup empty;
    return empty;
}

}  // namespace

void evaluateBlendTree(const BlendNode* node, const BoneGroup& group, float (*output)[4], int32_t outputCount,
                       uint32_t* stamps, uint32_t stamp, int32_t depth, bool final) {
    if (!node || !output || outputCount <= 0) return;
    if (!final) {
        // By global bone id, staged so the caller's array is written once.
        const auto slots = size_t(outputCount);
        Rotation* staged = getPoseBuffer(depth, slots);
        evaluateNode(node, staged, slots, depth + 1);
        for (size_t g = 0; g < slots; ++g) store(output, g, staged[g]);
        return;
    }
    const auto slots = size_t(boneNameCount());
    if (node->isCrossFade()) {
        Rotation* left = getPoseBuffer(depth, slots);
        Rotation* right = getPoseBuffer(depth + 1, slots);
        evaluateNode(node->left, left, slots, depth + 2);
        evaluateNode(node->right, right, slots, depth + 2);
        const float weight = node->phase();
        if (weight <= 0.0f) {
            copyThroughGroup(group, output, outputCount, stamps, stamp, slots, [left](size_t g) { return left[g]; });
        } else {
            copyThroughGroup(group, output, outputCount, stamps, stamp, slots,
                             [left, right, weight](size_t g) { return blendQuaternion(left[g], right[g], weight); });
        }
        return;
    }
    Rotation* pose = getPoseBuffer(depth, slots);
    evaluateNode(node, pose, slots, depth + 1);
    copyThroughGroup(group, output, outputCount, stamps, stamp, slots, [pose](size_t g) { return pose[g]; });
}

void BoneController::evaluatePose(const BoneGroup& group, float (*output)[4], int32_t outputCount, uint32_t* stamps,
                                  uint32_t stamp) const {
    if (head) {
        evaluateBlendTree(head, group, output, outputCount, stamps, stamp, 0, true);
        return;
    }
    // Nothing plays: every bone of the group is unrotated, stamped or not.
    for (const uint32_t bone : group.bones) {
        const int32_t i = BoneGroup::localIndexOf(bone);
        if (!output || i >= outputCount) continue;
        store(output, size_t(i), kNoPose);
        if (stamps) stamps[i] = stamp;
    }
}

void BoneController::getBoneRotation(int32_t globalBoneId, float out[4]) const {
    const Rotation r = head ? boneRotationOf(head, globalBoneId) : kNoPose;
    out[0] = r.x;
    out[1] = r.y;
    out[2] = r.z;
    out[3] = r.w;
}

void BoneController::getRootOffset(float out[3]) const {
    if (!head) return;
    const Float3 offset = rootOffsetOf(head);
    out[0] = offset.x;
    out[1] = offset.y;
    out[2] = offset.z;
}

bool BoneController::getExtraChannelValue(std::string_view channel, int32_t globalBoneId, float out[3],
                                          const BoneGroup& group) const {
    Float3 value;
    const bool listed = head && group.isMember(globalBoneId) && extraChannelOf(head, channel, value);
    if (!listed) value = {};
    out[0] = value.x;
    out[1] = value.y;
    out[2] = value.z;
    return listed;
}

void BoneController::evaluatePose(const BoneControllerEntry&, float (*pose)[4], uint32_t slotCount) {
    if (!pose || slotCount == 0) return;
    if (!head) {
        for (uint32_t g = 0; g < slotCount; ++g) store(pose, g, kNoPose);
        return;
    }
    evaluateBlendTree(head, noGroup(), pose, int32_t(std::min<uint32_t>(slotCount, INT32_MAX)), nullptr, 0, 0, false);
}

void BoneController::boneRotation(uint32_t poseSlot, float out[4]) const {
    getBoneRotation(poseSlot > uint32_t(INT32_MAX) ? -1 : int32_t(poseSlot), out);
}

void BoneController::rootOffset(float out[3]) const { getRootOffset(out); }

}  // namespace keld::animation
