#pragma once
// Scratch poses of the calling thread, one per recursion depth of a
// timeline evaluation: quaternions indexed by global bone id. They grow to
// the deepest level and the most bone names seen and are then reused, so
// steady evaluations do not allocate. Contents persist between calls.

#include <cstddef>
#include <cstdint>

#include "engine/scene/animation/AnimationSet.h"

namespace keld::animation {

// The buffer of `depth`, holding at least `slots` entries (grown first when
// shorter; new entries are the identity).
Rotation* getPoseBuffer(int32_t depth, size_t slots);

// Grows every buffer of the calling thread to `slots` entries.
void growPoseBuffers(size_t slots);

// Buffers the calling thread holds (its deepest level + 1).
size_t poseBufferDepth();

}  // namespace keld::animation
