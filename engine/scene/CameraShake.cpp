// Camera shake: random eye offsets visited in equal segments, one linear
// float tween per axis on the global animator. Visual only, so the points
// come from the local random stream.
#include <cstring>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/os/FrameClock.h"
#include "engine/scene/Camera.h"

namespace keld {

namespace {

constexpr float kUnpacedStep = 1.0f / 60.0f;
// Each segment lasts a little over one frame at least.
constexpr float kShortestSegmentFactor = 1.02f;

}  // namespace

void Camera::shake(int32_t points, float magnitude, float duration) {
    stopShake();
    // A negative count would index before the point table.
    if (points <= 0 || !(magnitude > 0.0f)) return;
    // More points than the table holds: stay at rest rather than marking a
    // shake that never runs and never ends.
    if (points > CameraShake::kMaxPoints) return;
    const float step = frameRate() == 0.0f ? kUnpacedStep : frameStep();
    if (duration / float(points) <= step) duration = float(points) * step * kShortestSegmentFactor;

    CameraShake& s = shake_;
    s.shaking = true;
    s.segmentIndex = 0;
    s.segmentCount = points + 1;
    s.magnitude = magnitude;
    s.duration = duration;
    s.segmentTime = duration / float(points + 1);
    std::memset(s.offset, 0, sizeof s.offset);
    for (int32_t i = 0; i < points; ++i) {
        // One draw per statement: x, then y, then z.
        s.points[i][0] = localRandomFloat(-magnitude, magnitude);
        s.points[i][1] = localRandomFloat(-magnitude, magnitude);
        s.points[i][2] = localRandomFloat(-magnitude, magnitude);
    }
    std::memset(s.points[points], 0, sizeof s.points[points]);
    startShakeSegment();
}

void Camera::startShakeSegment() {
    CameraShake& s = shake_;
    const float* target = s.points[s.segmentIndex];
    Animation* last = nullptr;
    for (int axis = 0; axis < 3; ++axis) {
        Animation* tween = AnimationTemplated<FloatValue>::allocate(this, &s.offset[axis]);
        last = globalAnimator().addAnimation(tween, 0, 0, s.segmentTime, target[axis], 0.0f);
    }
    s.segmentAnimation.reset(last);
    if (last) last->addEventListener(Animation::EVENT_FINISHED, SpecificFunctor<Camera, void>(this, &Camera::onShakeSegmentDone));
}

void Camera::onShakeSegmentDone() {
    CameraShake& s = shake_;
    if (Animation* finished = s.segmentAnimation.get()) {
        if (finished->hasEvents()) finished->events().removeEventListenersOf(this);
    }
    s.segmentAnimation.reset();
    s.segmentIndex += 1;
    if (s.segmentIndex >= s.segmentCount) {
        s.segmentCount = 0;
        s.segmentIndex = 0;
        std::memset(s.offset, 0, sizeof s.offset);
        s.shaking = false;
        matricesDirty_ = true;
        return;
    }
    for (float& component : s.offset) globalAnimator().stopPropertyAnimationsOf(this, &component);
    startShakeSegment();
}

void Camera::stopShake() {
    CameraShake& s = shake_;
    if (!s.shaking) return;
    s.segmentCount = 0;
    s.segmentIndex = 0;
    std::memset(s.offset, 0, sizeof s.offset);
    s.shaking = false;
    if (Animation* running = s.segmentAnimation.get()) {
        if (running->hasEvents()) running->events().removeEventListenersOf(this);
    }
    s.segmentAnimation.reset();
    // Only the offset's tweens: other animations of the camera go on.
    for (float& component : s.offset) globalAnimator().stopPropertyAnimationsOf(this, &component);
    matricesDirty_ = true;
}

}  // namespace keld
