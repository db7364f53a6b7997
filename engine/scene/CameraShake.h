#pragma once
// The state of a camera shake: the eye runs through a chain of random offsets
// and back to rest, one linear tween per axis and segment on the global
// animator. The camera's matrices read the offset; the stored position never
// moves. Camera::shake and its segment steps live in CameraShake.cpp.

#include <cstdint>

#include "engine/core/animation/Animation.h"
#include "engine/core/object/Reference.h"

namespace keld {

struct CameraShake {
    // The most points a shake visits; more start no shake at all.
    static constexpr int32_t kMaxPoints = 254;

    bool shaking = false;
    // Points + 1: the last segment returns to rest.
    int32_t segmentCount = 0;
    // The point the running segment moves to.
    int32_t segmentIndex = 0;
    float magnitude = 0.0f;
    float duration = 0.0f;
    float segmentTime = 0.0f;
    // The current eye offset, which the three tweens animate.
    float offset[3] = {0.0f, 0.0f, 0.0f};
    // The running segment's z tween; its end advances the shake. Held weakly:
    // the animator gives the tween back to its pool however it ends.
    TypedReference<Animation> segmentAnimation;
    // points[segmentCount - 1] is the rest point (0, 0, 0).
    float points[kMaxPoints + 1][3] = {};
};

}  // namespace keld
