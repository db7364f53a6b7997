#pragma once
// Show and hide transitions of display objects. A record keeps the show
// animation of one value as a template (target, value address, kind, easing,
// duration, start and end values) that is cloned for every run, so the
// record outlives its runs. Runs go to the global animator under one name,
// so that an object's running transitions can be found and finished.

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/core/animation/Animation.h"

namespace keld {

inline constexpr std::string_view kTransitionAnimationName = "sdk";

// Record kinds that updateTransitionBases rebases on the current position.
inline constexpr uint8_t kTransitionX = 0;
inline constexpr uint8_t kTransitionY = 1;

// The easing of the hide direction: bounce in and out (16, 17) and back in
// and out (19, 20) trade places, so that the hide mirrors the show.
int hideEasing(int easing);

struct AnimationReleaser {
    void operator()(Animation* animation) const {
        if (animation) animation->release();
    }
};

struct TransitionRecord {
    std::unique_ptr<Animation, AnimationReleaser> show;
    // Seconds before the show starts.
    float delay = 0.0f;
    // How far the hide moves the value back from where it stands.
    float offset = 0.0f;
};

}  // namespace keld
