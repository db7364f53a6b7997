#include "engine/scene/animation/PoseEvaluation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/Interpolation.h"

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

}  // namespace keld::animation
