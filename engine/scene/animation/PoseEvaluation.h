#pragma once
// Sampling animation sets into poses: the frame pair and weight of a phase,
// the quaternion blend, one animation written into a pose buffer, and the
// single-value samplers (one bone, the root offset, an extra channel). The
// bone controllers' evaluation of their timelines builds on these.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/scene/animation/AnimationSet.h"

namespace keld::animation {

// The two keyframes a phase falls between, relative to the range's start,
// and the weight of the second.
struct FrameKeys {
    int32_t first = 0;
    int32_t second = 0;
    float weight = 0.0f;
};

// c = trunc(phase x span); the second key is one frame on towards the end
// of the range (c itself for a range of one frame); weight |phase x span - c|.
// The phase is held to 0..1.
FrameKeys selectFrames(int32_t frameSpan, float phase);

// The phase of a timeline entry: time / length, 1 without a length.
inline float phaseOf(float time, float length) { return length > 0.0f ? time / length : 1.0f; }

// a + t (b - a) per component, unnormalised; the first is negated when the
// two lie more than a half turn apart, so the blend takes the shorter way.
Rotation blendQuaternion(const Rotation& a, const Rotation& b, float t);

// Each component brought once into -180..180.
Float3 wrapDegrees(const Float3& value);
// lerpEulerDegrees of two angle triples.
Float3 blendDegrees(const Float3& a, const Float3& b, float t);

// Writes one animation at a phase into `pose` (indexed by global bone id,
// `slots` entries): every bone the set tracks gets its blended keys, every
// other bone the identity, so a pose never depends on what the buffer held.
// An index the set does not have writes identities only.
void sampleAnimationPose(const AnimationSet& set, int32_t animation, Rotation* pose, size_t slots, float phase);

// One bone of one animation; the identity when the set has no track for it.
Rotation sampleBoneRotation(const AnimationSet& set, int32_t animation, int32_t globalBoneId, float phase);

// The root offset of one animation (angle-style blend of its two frames);
// zero when the set has no frames.
Float3 sampleRootOffset(const AnimationSet& set, int32_t animation, float phase);

// An extra channel of one animation, wrapped into -180..180; (0, 0, 0) when
// the set does not list the channel. Returns whether it does.
bool sampleExtraChannel(const AnimationSet& set, int32_t animation, std::string_view channel, float phase, Float3& out);

}  // namespace keld::animation
