#pragma once
// Runs animations. An animator owns every animation added to it and releases
// it once it has ended (finished or cancelled). Animations are kept in the
// order they were added and indexed by target.
//
// Words used below:
//   stop / cancel  the animation ends where it stands and fires nothing;
//   finish         it jumps to its end value and fires 1 and then 0;
//   pending        added, still waiting out its delay; "started" ones are not.
//
// An animation added during an advance is first stepped by the next one.
// Animations of a target object that died are dropped (no events) without
// touching their value. Not thread-safe: use an animator on one thread (the
// global one on the game thread).

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/animation/Animation.h"
#include "engine/core/object/Object.h"

namespace keld {

class AnimatorObject : public Object {
public:
    // With autoUpdate the animator advances itself on every
    // GlobalEvents::UPDATE_ANIMATIONS (the animation phase of the frame).
    explicit AnimatorObject(bool autoUpdate = false);
    // Releases every animation without events.
    ~AnimatorObject() override;
    // Room in the target index for this many targets before it grows.
    void reserveTargets(size_t count);

    // Starts the animation and returns it, or null (the animation released)
    // when its target has died or it has no value address. The duration is
    // raised to 0.01 s; below that and with no delay the end value is set at
    // once. When bit 0 of `mode` is set or the delay is 0 or less, the target's
    // other animations of the same value (replace mode 0) or all of them
    // (replace mode 1) are stopped first, pending ones included. The start
    // value is the value now (a delayed animation reads it when it starts),
    // unless setStartValue was called.
    Animation* addAnimation(Animation* animation, int easing, int mode, float duration, float endValue, float delay);

    // Advances the animations of the channel (−1 all) by frameStep() × speed().
    void advance(int channel = -1);
    // The same by a given number of seconds (× speed()).
    void advanceBy(float seconds, int channel = -1);

    // 0: a new animation replaces the target's animations of the same value;
    // 1: all of the target's animations.
    int replaceMode() const { return replaceMode_; }
    void setReplaceMode(int mode) { replaceMode_ = mode; }
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    // A paused animator advances nothing.
    bool isPaused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }

    // --- Stop (no events) ---------------------------------------------------
    // Each returns how many animations it stopped.
    int stopAnimationsOf(TargetKey target, bool includePending = true);
    int stopPropertyAnimationsOf(TargetKey target, const void* address, bool includePending = true);
    int stopNamedAnimationsOf(TargetKey target, std::string_view name, bool includePending = true);
    int cancelAnimationsOfKind(TargetKey target, uint8_t kind, bool includePending = true);
    // Stops one animation of this animator.
    bool stopAnimation(Animation* animation);

    // --- Finish (end value, events 1 then 0) --------------------------------
    int finishAnimationsOf(TargetKey target, bool fire = true, bool includePending = true);
    bool finishNamedAnimations(std::string_view name, bool includePending = false);
    bool finishNamedAnimationsOf(TargetKey target, std::string_view name, bool includePending = false);
    // Every started animation of the channel (with the flag pending ones too).
    int stopChannel(int channel, bool includePending = false);
    // Every started animation (with the flag pending ones too).
    int endAll(bool includePending = false);

    // --- Queries ------------------------------------------------------------
    // A running animation of the value: the newest started one, else the
    // newest pending one; null when none.
    Animation* findAnimation(TargetKey target, const void* address) const;
    bool isAnimating(TargetKey target, const void* address, bool startedOnly = false) const;
    bool hasRunningAnimation(TargetKey target, bool startedOnly = false) const;
    bool hasAnimationsOfKind(TargetKey target, uint8_t kind, bool includePending = true) const;
    bool isNamedAnimationRunning(TargetKey target, std::string_view name, bool startedOnly = false) const;
    // Running animations (started, or with the flag pending ones too).
    int animationCount(bool includePending = true) const;

    // --- Pause, resume, speed ----------------------------------------------
    void pauseAnimationsOf(TargetKey target);
    void resumeAnimationsOf(TargetKey target);
    // Sets the speed of the target's animations and remembers it for
    // animations added on the target later; 1 forgets it.
    void setAnimationSpeedOf(TargetKey target, float speed);
    float animationSpeedOf(TargetKey target) const;
    void pauseNamedAnimations(std::string_view name);
    void resumeNamedAnimations(std::string_view name);

private:
    struct TargetSpeed {
        Reference object;  // set when the target is a ReferenceObject
        bool tracked;
        float speed;
    };

    void onUpdateAnimations();
    void link(Animation* animation);
    void unlink(Animation* animation);
    // Ends an animation; with `finish` it takes its end value (unless already
    // written) and fires 1 and 0 (unless told not to).
    void end(Animation* animation, bool finish, bool fire = true, bool writeEnd = true);
    void fire(Animation* animation, int type);
    void releaseEnded();

    // Calls f(animation) for each running animation of the target, newest
    // first; f may end the animation it is given, nothing else.
    template <class F>
    void forEachOf(TargetKey target, F&& f) const;
    template <class F>
    void forEachRunning(F&& f) const;

    std::vector<Animation*> animations_;                      // in the order added
    std::unordered_map<const void*, Animation*> byTarget_;  // chain heads; null once emptied
    size_t emptyChains_ = 0;
    std::unordered_map<const void*, TargetSpeed> targetSpeeds_;
    float speed_ = 1.0f;
    int replaceMode_ = 0;
    bool paused_ = false;
    bool autoUpdate_;
    // Above 0 while advancing or firing: ended animations wait to be released.
    int busy_ = 0;
    bool hasEnded_ = false;
};

// The global animator (replace mode 0), advanced on GlobalEvents::UPDATE_ANIMATIONS.
AnimatorObject& globalAnimator();

// At the end of an animation with removeTargetWhenDone set, the hook receives
// its live target. The default releases an Object that is not released yet
// through the deferred-delete pass; the display list installs one that first
// removes it from its parent. Null restores the default.
using RemoveTargetHook = void (*)(ReferenceObject* target);
void setRemoveTargetHook(RemoveTargetHook hook);

// On the global animator.
int stopAnimationsOf(TargetKey target, bool includePending = true);
bool hasRunningAnimation(TargetKey target, bool startedOnly = false);

// Fades the object's alpha to `alpha` on the global animator; null for no
// object (or one without alpha).
Animation* animateAlpha(AnimationTarget* object, int easing, int mode, float duration, float alpha, float delay);
// Tweens one float of the object (marking it as `property` when written) on
// the global animator, replacing the object's animations of that float.
Animation* animateProperty(AnimationTarget* object, float* value, float targetValue, float duration, int easing,
                           float delay, AnimatedProperty property = AnimatedProperty::Plain);
// Sets the scale along the axis (0 x, 1 y, 2 z) to `startValue` and tweens it
// back to the value it had.
Animation* animateScaleFrom(float duration, int easing, float delay, AnimationTarget* object, int axis,
                            float startValue);

}  // namespace keld
