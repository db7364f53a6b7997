#pragma once
// A timed, eased change of one value: after its delay the value runs from the
// start value by `change` (end − start) over the duration along an easing
// curve (engine/core/math/Easing.h). An AnimatorObject runs it and fires its events
// on a dispatcher the animation makes on first use:
//   2 (EVENT_STARTED)    when its delay has passed and it starts,
//   1 (EVENT_CYCLE_END)  at the end of each cycle (and before 0 at the end),
//   0 (EVENT_FINISHED)   when it has finished (also when finished early).
// A cancelled (stopped) animation fires nothing.
//
// The animated value is a raw address. When the target is a ReferenceObject
// the animation holds it weakly: once it has died the animation never touches
// the address again and its animator drops it. A plain owner (any other
// pointer) must stop its animations before it dies.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/object/Reference.h"

namespace keld {

class AnimatorObject;
class EventDispatcher;
class GenericFunctor;

// The value an animation writes, as far as the display list must know: which
// mark the owner needs after a change. Plain values mark nothing.
enum class AnimatedProperty : uint8_t { Plain, Position, Alpha, Scale, Rotation, Registration, Dimension, Byte };

// What the animation helpers (animateAlpha, animateScaleFrom, ...) and the
// transform animations need of a display object; the display list implements it.
class AnimationTarget {
public:
    // The object itself: its death cancels its animations.
    virtual ReferenceObject* animationObject() = 0;
    virtual float* animatedAlpha() = 0;
    // Scale along axis 0 (x), 1 (y) or 2 (z); null for an axis it lacks.
    virtual float* animatedScale(int axis) = 0;
    // Called after an animation has written one of the object's values.
    virtual void invalidateAnimated(AnimatedProperty property) = 0;

protected:
    ~AnimationTarget() = default;
};

// Identifies the target of animations: a ReferenceObject by its
// ReferenceObject address (so that every pointer to it matches), any other
// owner by its address. Pass the object, not its AnimationTarget interface.
class TargetKey {
public:
    template <class T>
    TargetKey(const T* owner) {  // NOLINT: implicit on purpose
        if constexpr (std::is_base_of_v<ReferenceObject, T>) {
            object_ = static_cast<const ReferenceObject*>(owner);
            key_ = object_;
        } else {
            static_assert(!std::is_base_of_v<AnimationTarget, T>, "pass the object, not its interface");
            key_ = owner;
        }
    }
    TargetKey(std::nullptr_t) : key_(nullptr) {}  // NOLINT
    const void* get() const { return key_; }
    // The target as a ReferenceObject; null for a plain owner.
    const ReferenceObject* object() const { return object_; }
    friend bool operator==(TargetKey a, TargetKey b) { return a.key_ == b.key_; }

private:
    const void* key_ = nullptr;
    const ReferenceObject* object_ = nullptr;
};

class Animation : public ReferenceObject {
public:
    static constexpr int EVENT_FINISHED = 0;
    static constexpr int EVENT_CYCLE_END = 1;
    static constexpr int EVENT_STARTED = 2;
    // The channel of an animation that belongs to none.
    static constexpr uint8_t kAnyChannel = 255;
    // The shortest duration an animation runs.
    static constexpr float kMinimumDuration = 0.01f;

    Animation();
    // A float of a target object.
    Animation(ReferenceObject* target, float* value);
    ~Animation() override;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    // The current value at the address (0 without one).
    virtual float getValue() const;
    // Writes the value at the address (nothing without one).
    virtual void setValue(float value);
    // A new animation of the same kind, target, address and settings, not
    // started and without listeners. The caller owns it.
    virtual Animation* clone() const;
    // Gives the animation back: pooled ones to their pool, others are
    // deleted. The animator does this itself with the animations it ran.
    virtual void release();

    // --- Target ---------------------------------------------------------
    // A target object, held weakly; also the key of the target index.
    void setTarget(ReferenceObject* target);
    // A plain owner that is not a ReferenceObject.
    void setOwner(const void* owner);
    // A display object: target, key and the invalidation of transform kinds.
    void setAnimationTarget(AnimationTarget* target);
    void setValueAddress(void* address) { address_ = address; }
    void* valueAddress() const { return address_; }
    // The live target object (null when none or dead).
    ReferenceObject* target() const { return target_.get(); }
    TargetKey targetKey() const { return key_; }
    // False once a target object has died.
    bool isTargetAlive() const { return !tracked_ || target_.get() != nullptr; }

    // --- Settings -------------------------------------------------------
    int easing() const { return easing_; }
    void setEasing(int easing) { easing_ = easing; }
    float delay() const { return delay_; }
    float duration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    float elapsed() const { return elapsed_; }
    float startValue() const { return start_; }
    // Sets the start value; it is then kept when the animation is added.
    void setStartValue(float value);
    float endValue() const { return end_; }
    // Retargets: the end value and the change, so that a running animation
    // ends at the new value.
    void setEndValue(float value);
    float change() const { return change_; }
    const std::string& name() const { return name_; }
    void setName(std::string_view name) { name_.assign(name.data(), name.size()); }
    uint8_t kind() const { return kind_; }
    void setKind(uint8_t kind) { kind_ = kind; }
    uint8_t channel() const { return channel_; }
    void setChannel(uint8_t channel) { channel_ = channel; }
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    bool isPaused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    // Repeats restart from the start value instead of swapping start and end.
    bool isOneWay() const { return oneWay_; }
    void setOneWay(bool oneWay) { oneWay_ = oneWay; }
    // At its end (not when cancelled) the animator removes the target from its
    // parent and releases it (see setRemoveTargetHook).
    bool removeTargetWhenDone() const { return removeTargetWhenDone_; }
    void setRemoveTargetWhenDone(bool remove) { removeTargetWhenDone_ = remove; }

    // Repeats the animation `count` more times, endlessly for 0 or less. Each
    // repeat swaps start and end unless one-way; easing −1 keeps the easing,
    // a duration of 0 or less keeps the duration; `delay` waits before each repeat.
    void setRepeat(int count, int easing, float duration, float delay);
    // The same, and the first repeat starts from `from`.
    void setRepeatFrom(int count, int easing, float duration, float from, float delay);
    // Repeats left; −1 endless.
    int repeatsLeft() const { return repeatsLeft_; }

    // Continuous mode: the value grows by `changePerThirtieth` every 1/30 s of
    // animation time without end; the duration and end value are not used.
    void setContinuous(float changePerThirtieth);
    bool isContinuous() const { return continuous_; }

    // --- State ----------------------------------------------------------
    // Running on an animator (pending or started), not yet ended.
    bool isRunning() const { return animator_ != nullptr && !ended_; }
    // Its delay has passed.
    bool isStarted() const { return started_; }
    // Came to its end (ran out or finished early); a cancelled one is not.
    bool isFinished() const { return finished_; }
    bool isCancelled() const { return cancelled_; }
    AnimatorObject* animator() const { return animator_; }

    // --- Events ---------------------------------------------------------
    // The dispatcher, made on first use and named like the animation.
    EventDispatcher& events();
    bool hasEvents() const { return dispatcher_ != nullptr; }
    void addEventListener(int type, const GenericFunctor& functor);
    void removeEventListener(int type, const GenericFunctor& functor);

protected:
    // Copies the settings (not state, not listeners) of another animation.
    void copySettingsFrom(const Animation& other);
    AnimationTarget* hookTarget() const { return isTargetAlive() ? hookTarget_ : nullptr; }

private:
    friend class AnimatorObject;

    // Steps the animation by `seconds` of its animator's time (its own speed
    // applies here); what happened is a combination of the Step bits. Only
    // for running animations of a live target.
    enum Step : uint8_t { kStarted = 1, kCycleEnded = 2, kFinished = 4 };
    uint8_t step(float seconds);

    // Prepares the next leg of a repeat; `leftover` seconds are carried in.
    void beginRepeat(float leftover);

    void* address_ = nullptr;
    Reference target_;
    TargetKey key_ = nullptr;
    AnimationTarget* hookTarget_ = nullptr;
    bool tracked_ = false;

    int easing_ = 0;
    float delay_ = 0.0f;
    float delayLeft_ = 0.0f;
    float duration_ = 0.0f;
    float elapsed_ = 0.0f;
    float start_ = 0.0f;
    float end_ = 0.0f;
    float change_ = 0.0f;
    float speed_ = 1.0f;
    std::string name_;
    uint8_t kind_ = 0;
    uint8_t channel_ = kAnyChannel;
    bool paused_ = false;
    bool oneWay_ = false;
    bool removeTargetWhenDone_ = false;
    bool continuous_ = false;
    bool explicitStart_ = false;
    bool readStartWhenStarted_ = false;

    int repeatsLeft_ = 0;
    int repeatsDone_ = 0;
    int repeatEasing_ = -1;
    float repeatDuration_ = 0.0f;
    float repeatDelay_ = 0.0f;
    float repeatFrom_ = 0.0f;
    bool hasRepeatFrom_ = false;

    // Set by the animator.
    AnimatorObject* animator_ = nullptr;
    bool started_ = false;
    bool ended_ = false;  // finished or cancelled; waiting to be released
    bool finished_ = false;
    bool cancelled_ = false;
    Animation* targetPrevious_ = nullptr;  // the animator's per-target chain
    Animation* targetNext_ = nullptr;

    std::unique_ptr<EventDispatcher> dispatcher_;
};

}  // namespace keld
