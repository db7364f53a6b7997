#include "engine/core/animation/Animation.h"

#include <algorithm>
#include <utility>

#include "engine/core/math/Easing.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/object/Functor.h"

namespace keld {

namespace {
// Continuous animations are tuned per thirtieth of a second.
constexpr float kContinuousRate = 30.0f;
}  // namespace

Animation::Animation() = default;

Animation::Animation(ReferenceObject* target, float* value) {
    setTarget(target);
    address_ = value;
}

Animation::~Animation() = default;

float Animation::getValue() const { return address_ ? *static_cast<const float*>(address_) : 0.0f; }

void Animation::setValue(float value) {
    if (address_) *static_cast<float*>(address_) = value;
}

Animation* Animation::clone() const {
    auto* copy = new Animation;
    copy->copySettingsFrom(*this);
    return copy;
}

void Animation::release() { delete this; }

void Animation::setTarget(ReferenceObject* target) {
    target_.reset(target);
    key_ = TargetKey(static_cast<const ReferenceObject*>(target));
    tracked_ = target != nullptr;
    hookTarget_ = nullptr;
}

void Animation::setOwner(const void* owner) {
    target_.reset();
    key_ = TargetKey(owner);
    tracked_ = false;
    hookTarget_ = nullptr;
}

void Animation::setAnimationTarget(AnimationTarget* target) {
    setTarget(target ? target->animationObject() : nullptr);
    hookTarget_ = target;
}

void Animation::setStartValue(float value) {
    start_ = value;
    change_ = end_ - start_;
    explicitStart_ = true;
}

void Animation::setEndValue(float value) {
    end_ = value;
    change_ = end_ - start_;
}

void Animation::setRepeat(int count, int easing, float duration, float delay) {
    repeatsLeft_ = count > 0 ? count : -1;
    repeatEasing_ = easing;
    repeatDuration_ = duration;
    repeatDelay_ = delay > 0.0f ? delay : 0.0f;
    hasRepeatFrom_ = false;
}

void Animation::setRepeatFrom(int count, int easing, float duration, float from, float delay) {
    setRepeat(count, easing, duration, delay);
    repeatFrom_ = from;
    hasRepeatFrom_ = true;
}

void Animation::setContinuous(float changePerThirtieth) {
    continuous_ = true;
    change_ = changePerThirtieth;
}

EventDispatcher& Animation::events() {
    if (!dispatcher_) {
        dispatcher_ = std::make_unique<EventDispatcher>();
        dispatcher_->setName(name_);
    }
    return *dispatcher_;
}

void Animation::addEventListener(int type, const GenericFunctor& functor) { events().addEventListener(type, functor); }

void Animation::removeEventListener(int type, const GenericFunctor& functor) {
    if (dispatcher_) dispatcher_->removeEventListener(type, functor);
}

void Animation::copySettingsFrom(const Animation& other) {
    address_ = other.address_;
    target_ = other.target_;
    key_ = other.key_;
    hookTarget_ = other.hookTarget_;
    tracked_ = other.tracked_;
    easing_ = other.easing_;
    delay_ = other.delay_;
    duration_ = other.duration_;
    start_ = other.start_;
    end_ = other.end_;
    change_ = other.change_;
    speed_ = other.speed_;
    name_ = other.name_;
    kind_ = other.kind_;
    channel_ = other.channel_;
    oneWay_ = other.oneWay_;
    removeTargetWhenDone_ = other.removeTargetWhenDone_;
    continuous_ = other.continuous_;
    explicitStart_ = other.explicitStart_;
    repeatsLeft_ = other.repeatsLeft_;
    repeatEasing_ = other.repeatEasing_;
    repeatDuration_ = other.repeatDuration_;
    repeatDelay_ = other.repeatDelay_;
    repeatFrom_ = other.repeatFrom_;
    hasRepeatFrom_ = other.hasRepeatFrom_;
}

uint8_t Animation::step(float seconds) {
    if (paused_ || ended_) return 0;
    uint8_t result = 0;
    float dt = seconds * speed_;
    if (!started_) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0.0f) return 0;
        dt = -delayLeft_;
        delayLeft_ = 0.0f;
        started_ = true;
        result |= kStarted;
        if (readStartWhenStarted_) {
            // A delayed animation starts from where the value is by then.
            start_ = getValue();
            change_ = end_ - start_;
        }
    } else if (delayLeft_ > 0.0f) {  // the pause before a repeat
        delayLeft_ -= dt;
        if (delayLeft_ > 0.0f) return 0;
        dt = -delayLeft_;
        delayLeft_ = 0.0f;
    }
    if (continuous_) {
        setValue(getValue() + change_ * dt * kContinuousRate);
        return result;
    }
    elapsed_ += dt;
    if (elapsed_ < duration_) {
        setValue(ease(easing_, elapsed_, start_, change_, duration_));
        return result;
    }
    setValue(end_);
    result |= kCycleEnded;
    if (repeatsLeft_ == 0) {
        result |= kFinished;
        return result;
    }
    beginRepeat(elapsed_ - duration_);
    return result;
}

void Animation::beginRepeat(float leftover) {
    if (repeatsLeft_ > 0) --repeatsLeft_;
    if (!oneWay_) std::swap(start_, end_);
    if (hasRepeatFrom_ && repeatsDone_ == 0) start_ = repeatFrom_;
    ++repeatsDone_;
    change_ = end_ - start_;
    if (repeatEasing_ >= 0) easing_ = repeatEasing_;
    if (repeatDuration_ > 0.0f) duration_ = std::max(repeatDuration_, kMinimumDuration);
    elapsed_ = 0.0f;
    delayLeft_ = repeatDelay_ - leftover;
    if (delayLeft_ < 0.0f) {
        elapsed_ = -delayLeft_;
        delayLeft_ = 0.0f;
    }
}

}  // namespace keld
