#include "engine/core/animation/AnimatorObject.h"

#include <algorithm>
#include <atomic>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/object/Event.h"
#include "engine/core/object/EventDispatcher.h"
#include "engine/core/os/FrameClock.h"
#include "engine/core/object/GlobalEvents.h"

namespace keld {

namespace {

constexpr float kMinimumDuration = Animation::kMinimumDuration;
// Targets the global animator's index holds without growing.
constexpr size_t kGlobalAnimatorTargets = 1024;

void releaseThroughDeferredDelete(ReferenceObject* target) {
    if (auto* object = dynamic_cast<Object*>(target); object && !object->isReleased()) object->destroy(true);
}

std::atomic<RemoveTargetHook> removeTargetHook{&releaseThroughDeferredDelete};

// Holds an animator busy: animations that end meanwhile stay allocated until
// the outermost operation is over. A listener may delete the animator: then
// alive() turns false and the operation must stop.
class Busy {
public:
    Busy(ReferenceObject* animator, int& counter) : animator_(animator), counter_(counter) { ++counter_; }
    ~Busy() {
        if (alive()) --counter_;
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    bool alive() const { return animator_.get() != nullptr; }

private:
    Reference animator_;
    int& counter_;
};

}  // namespace

void setRemoveTargetHook(RemoveTargetHook hook) {
    removeTargetHook.store(hook ? hook : &releaseThroughDeferredDelete);
}

AnimatorObject::AnimatorObject(bool autoUpdate) : autoUpdate_(autoUpdate) {
    className_ = "AnimatorObject";
    if (autoUpdate_) {
        GlobalEvents::addEventListener(GlobalEvents::UPDATE_ANIMATIONS,
                                       SpecificFunctor(this, &AnimatorObject::onUpdateAnimations));
    }
}

AnimatorObject::~AnimatorObject() {
    if (autoUpdate_) {
        GlobalEvents::removeEventListener(GlobalEvents::UPDATE_ANIMATIONS,
                                          SpecificFunctor(this, &AnimatorObject::onUpdateAnimations));
    }
    for (Animation* a : animations_) {
        if (!a->ended_) end(a, false);
    }
    busy_ = 0;
    releaseEnded();
}

void AnimatorObject::onUpdateAnimations() { advance(-1); }

// --- Index -------------------------------------------------------------------

void AnimatorObject::link(Animation* a) {
    auto [entry, added] = byTarget_.try_emplace(a->key_.get(), nullptr);
    Animation*& head = entry->second;
    if (!added && !head) --emptyChains_;  // an emptied entry in use again
    a->targetPrevious_ = nullptr;
    a->targetNext_ = head;
    if (head) head->targetPrevious_ = a;
    head = a;
}

void AnimatorObject::reserveTargets(size_t count) { byTarget_.reserve(count); }

void AnimatorObject::unlink(Animation* a) {
    if (a->targetPrevious_) {
        a->targetPrevious_->targetNext_ = a->targetNext_;
    } else {
        auto it = byTarget_.find(a->key_.get());
        if (it != byTarget_.end() && it->second == a) {
            it->second = a->targetNext_;
            // An emptied entry stays for the target's next animation, so that
            // restarting animations on the same targets does not allocate;
            // they are swept once they far outnumber the animations.
            if (!it->second && ++emptyChains_ > 256 && emptyChains_ > 2 * animations_.size()) {
                std::erase_if(byTarget_, [](const auto& entry) { return entry.second == nullptr; });
                emptyChains_ = 0;
            }
        }
    }
    if (a->targetNext_) a->targetNext_->targetPrevious_ = a->targetPrevious_;
    a->targetPrevious_ = a->targetNext_ = nullptr;
}

template <class F>
void AnimatorObject::forEachOf(TargetKey target, F&& f) const {
    auto it = byTarget_.find(target.get());
    if (it == byTarget_.end()) return;
    // f may end (and so unlink) the animation it is given, nothing else.
    for (Animation* a = it->second; a;) {
        Animation* next = a->targetNext_;
        f(a);
        a = next;
    }
}

template <class F>
void AnimatorObject::forEachRunning(F&& f) const {
    const size_t count = animations_.size();
    for (size_t i = 0; i < count && i < animations_.size(); ++i) {
        Animation* a = animations_[i];
        if (!a->ended_) f(a);
    }
}

// --- Adding and advancing ------------------------------------------------------

Animation* AnimatorObject::addAnimation(Animation* a, int easing, int mode, float duration, float endValue,
                                        float delay) {
    if (!a) return nullptr;
    if (a->animator_) return a;  // already running somewhere
    if (!a->isTargetAlive() || !a->valueAddress()) {
        a->release();
        return nullptr;
    }
    Busy busy(this, busy_);
    if (!(delay > 0.0f)) delay = 0.0f;
    if ((mode & 1) || delay == 0.0f) {
        if (replaceMode_ == 1) {
            stopAnimationsOf(a->key_, true);
        } else {
            stopPropertyAnimationsOf(a->key_, a->valueAddress(), true);
        }
    }
    const bool instant = !(duration >= kMinimumDuration) && delay == 0.0f;
    a->easing_ = easing;
    a->delay_ = delay;
    a->delayLeft_ = delay;
    a->duration_ = duration >= kMinimumDuration ? duration : kMinimumDuration;  // NaN too
    a->elapsed_ = 0.0f;
    a->repeatsDone_ = 0;
    if (!a->continuous_) {
        a->end_ = endValue;
        if (!a->explicitStart_) a->start_ = a->getValue();
        a->change_ = a->end_ - a->start_;
        a->readStartWhenStarted_ = delay > 0.0f && !a->explicitStart_;
        if (instant) {
            a->setValue(endValue);
            a->start_ = endValue;
            a->change_ = 0.0f;
        }
    }
    if (!targetSpeeds_.empty()) a->speed_ = animationSpeedOf(a->key_);
    a->animator_ = this;
    a->started_ = a->ended_ = a->finished_ = a->cancelled_ = false;
    link(a);
    animations_.push_back(a);
    return a;
}

void AnimatorObject::advance(int channel) { advanceBy(frameStep(), channel); }

void AnimatorObject::advanceBy(float seconds, int channel) {
    if (paused_) return;
    {
        Busy busy(this, busy_);
        // Time never runs backwards (nor as NaN).
        const float dt = seconds > 0.0f ? seconds * speed_ : 0.0f;
        // Animations added while this runs lie beyond `count`.
        const size_t count = animations_.size();
        for (size_t i = 0; i < count; ++i) {
            Animation* a = animations_[i];
            if (a->ended_ || (channel != -1 && a->channel_ != channel)) continue;
            if (!a->isTargetAlive()) {
                end(a, false);
                continue;
            }
            const uint8_t r = a->step(dt);
            if (r & Animation::kStarted) fire(a, Animation::EVENT_STARTED);
            if (!busy.alive()) return;
            if ((r & Animation::kCycleEnded) && !a->ended_) {
                if (r & Animation::kFinished) {
                    end(a, true, true, false);  // the step wrote the end value
                } else {
                    fire(a, Animation::EVENT_CYCLE_END);
                }
                if (!busy.alive()) return;
            }
        }
    }
    releaseEnded();
}

// --- Ending --------------------------------------------------------------------

void AnimatorObject::fire(Animation* a, int type) {
    if (!a->dispatcher_) return;
    Busy busy(this, busy_);
    Event event(type, a);
    a->dispatcher_->dispatch(event);
}

void AnimatorObject::end(Animation* a, bool finish, bool fireEvents, bool writeEnd) {
    if (a->ended_) return;
    a->ended_ = true;
    hasEnded_ = true;
    unlink(a);
    if (!finish || !a->isTargetAlive()) {
        a->cancelled_ = true;
        return;
    }
    Busy busy(this, busy_);
    a->finished_ = true;
    if (writeEnd && !a->continuous_) a->setValue(a->end_);
    if (fireEvents) {
        fire(a, Animation::EVENT_CYCLE_END);
        if (!busy.alive()) return;
        fire(a, Animation::EVENT_FINISHED);
        if (!busy.alive()) return;
    }
    if (a->removeTargetWhenDone_) {
        if (ReferenceObject* target = a->target()) removeTargetHook.load()(target);
    }
}

bool AnimatorObject::stopAnimation(Animation* a) {
    if (!a || a->animator_ != this || a->ended_) return false;
    end(a, false);
    releaseEnded();
    return true;
}

void AnimatorObject::releaseEnded() {
    if (busy_ > 0 || !hasEnded_) return;
    hasEnded_ = false;
    auto last = std::remove_if(animations_.begin(), animations_.end(), [](Animation* a) {
        if (!a->ended_) return false;
        a->animator_ = nullptr;
        a->release();
        return true;
    });
    animations_.erase(last, animations_.end());
}

// --- Stop ----------------------------------------------------------------------

int AnimatorObject::stopAnimationsOf(TargetKey target, bool includePending) {
    int n = 0;
    forEachOf(target, [&](Animation* a) {
        if (!includePending && !a->started_) return;
        end(a, false);
        ++n;
    });
    releaseEnded();
    return n;
}

int AnimatorObject::stopPropertyAnimationsOf(TargetKey target, const void* address, bool includePending) {
    int n = 0;
    forEachOf(target, [&](Animation* a) {
        if (a->address_ != address || (!includePending && !a->started_)) return;
        end(a, false);
        ++n;
    });
    releaseEnded();
    return n;
}

int AnimatorObject::stopNamedAnimationsOf(TargetKey target, std::string_view name, bool includePending) {
    int n = 0;
    forEachOf(target, [&](Animation* a) {
        if (a->name_ != name || (!includePending && !a->started_)) return;
        end(a, false);
        ++n;
    });
    releaseEnded();
    return n;
}

int AnimatorObject::cancelAnimationsOfKind(TargetKey target, uint8_t kind, bool includePending) {
    int n = 0;
    forEachOf(target, [&](Animation* a) {
        if (a->kind_ != kind || (!includePending && !a->started_)) return;
        end(a, false);
        ++n;
    });
    releaseEnded();
    return n;
}

// --- Finish --------------------------------------------------------------------
// Finishing fires events whose listeners may end any animation, so the
// matching ones are gathered first and each is checked again before it ends.

namespace {

template <class Collect, class Finish>
int finishGathered(const Busy& busy, Collect&& collect, Finish&& finish) {
    std::vector<Animation*> gathered;
    collect(gathered);
    int n = 0;
    for (Animation* a : gathered) {
        if (!busy.alive()) break;
        if (a->isRunning()) {
            finish(a);
            ++n;
        }
    }
    return n;
}

}  // namespace

int AnimatorObject::finishAnimationsOf(TargetKey target, bool fireEvents, bool includePending) {
    int n;
    {
        Busy busy(this, busy_);
        n = finishGathered(
            busy, [&](std::vector<Animation*>& out) {
                forEachOf(target, [&](Animation* a) {
                    if (includePending || a->started_) out.push_back(a);
                });
                // The chain runs newest first; finish in the order added.
                std::reverse(out.begin(), out.end());
            },
            [&](Animation* a) { end(a, true, fireEvents); });
        if (!busy.alive()) return n;
    }
    releaseEnded();
    return n;
}

bool AnimatorObject::finishNamedAnimations(std::string_view name, bool includePending) {
    int n;
    {
        Busy busy(this, busy_);
        n = finishGathered(
            busy, [&](std::vector<Animation*>& out) {
                forEachRunning([&](Animation* a) {
                    if (a->name_ == name && (includePending || a->started_)) out.push_back(a);
                });
            },
            [&](Animation* a) { end(a, true); });
        if (!busy.alive()) return n > 0;
    }
    releaseEnded();
    return n > 0;
}

bool AnimatorObject::finishNamedAnimationsOf(TargetKey target, std::string_view name, bool includePending) {
    int n;
    {
        Busy busy(this, busy_);
        n = finishGathered(
            busy, [&](std::vector<Animation*>& out) {
                forEachOf(target, [&](Animation* a) {
                    if (a->name_ == name && (includePending || a->started_)) out.push_back(a);
                });
                std::reverse(out.begin(), out.end());
            },
            [&](Animation* a) { end(a, true); });
        if (!busy.alive()) return n > 0;
    }
    releaseEnded();
    return n > 0;
}

int AnimatorObject::stopChannel(int channel, bool includePending) {
    int n;
    {
        Busy busy(this, busy_);
        n = finishGathered(
            busy, [&](std::vector<Animation*>& out) {
                forEachRunning([&](Animation* a) {
                    if (a->channel_ == channel && (includePending || a->started_)) out.push_back(a);
                });
            },
            [&](Animation* a) { end(a, true); });
        if (!busy.alive()) return n;
    }
    releaseEnded();
    return n;
}

int AnimatorObject::endAll(bool includePending) {
    int n;
    {
        Busy busy(this, busy_);
        n = finishGathered(
            busy, [&](std::vector<Animation*>& out) {
                forEachRunning([&](Animation* a) {
                    if (includePending || a->started_) out.push_back(a);
                });
            },
            [&](Animation* a) { end(a, true); });
        if (!busy.alive()) return n;
    }
    releaseEnded();
    return n;
}

// --- Queries -------------------------------------------------------------------

Animation* AnimatorObject::findAnimation(TargetKey target, const void* address) const {
    Animation* started = nullptr;
    Animation* pending = nullptr;
    forEachOf(target, [&](Animation* a) {
        if (a->address_ != address || !a->isTargetAlive()) return;
        if (a->started_) {
            if (!started) started = a;
        } else if (!pending) {
            pending = a;
        }
    });
    return started ? started : pending;
}

bool AnimatorObject::isAnimating(TargetKey target, const void* address, bool startedOnly) const {
    bool found = false;
    forEachOf(target, [&](Animation* a) {
        found = found || (a->address_ == address && a->isTargetAlive() && (!startedOnly || a->started_));
    });
    return found;
}

bool AnimatorObject::hasRunningAnimation(TargetKey target, bool startedOnly) const {
    bool found = false;
    forEachOf(target, [&](Animation* a) { found = found || (a->isTargetAlive() && (!startedOnly || a->started_)); });
    return found;
}

bool AnimatorObject::hasAnimationsOfKind(TargetKey target, uint8_t kind, bool includePending) const {
    bool found = false;
    forEachOf(target, [&](Animation* a) {
        found = found || (a->kind_ == kind && a->isTargetAlive() && (includePending || a->started_));
    });
    return found;
}

bool AnimatorObject::isNamedAnimationRunning(TargetKey target, std::string_view name, bool startedOnly) const {
    bool found = false;
    forEachOf(target, [&](Animation* a) {
        found = found || (a->name_ == name && a->isTargetAlive() && (!startedOnly || a->started_));
    });
    return found;
}

int AnimatorObject::animationCount(bool includePending) const {
    int n = 0;
    for (const Animation* a : animations_) {
        if (!a->ended_ && a->isTargetAlive() && (includePending || a->started_)) ++n;
    }
    return n;
}

// --- Pause, resume, speed ------------------------------------------------------

void AnimatorObject::pauseAnimationsOf(TargetKey target) {
    forEachOf(target, [](Animation* a) { a->paused_ = true; });
}

void AnimatorObject::resumeAnimationsOf(TargetKey target) {
    forEachOf(target, [](Animation* a) { a->paused_ = false; });
}

void AnimatorObject::setAnimationSpeedOf(TargetKey target, float speed) {
    forEachOf(target, [speed](Animation* a) { a->speed_ = speed; });
    // Forget the speeds of targets that died (their address may come back).
    std::erase_if(targetSpeeds_, [](const auto& entry) {
        return entry.second.tracked && !entry.second.object.get();
    });
    if (speed == 1.0f) {
        targetSpeeds_.erase(target.get());
        return;
    }
    TargetSpeed remembered{Reference(const_cast<ReferenceObject*>(target.object())), target.object() != nullptr,
                           speed};
    targetSpeeds_.insert_or_assign(target.get(), remembered);
}

float AnimatorObject::animationSpeedOf(TargetKey target) const {
    auto it = targetSpeeds_.find(target.get());
    if (it == targetSpeeds_.end() || (it->second.tracked && !it->second.object.get())) return 1.0f;
    return it->second.speed;
}

void AnimatorObject::pauseNamedAnimations(std::string_view name) {
    forEachRunning([&](Animation* a) {
        if (a->name_ == name) a->paused_ = true;
    });
}

void AnimatorObject::resumeNamedAnimations(std::string_view name) {
    forEachRunning([&](Animation* a) {
        if (a->name_ == name) a->paused_ = false;
    });
}

// --- Global animator and helpers -------------------------------------------------

AnimatorObject& globalAnimator() {
    static auto* animator = [] {
        auto* made = new AnimatorObject(true);  // never destroyed
        // Every new target adds an index entry (emptied ones stay, see
        // unlink): sized ahead, a battle's frames do not rehash it.
        made->reserveTargets(kGlobalAnimatorTargets);
        return made;
    }();
    return *animator;
}

int stopAnimationsOf(TargetKey target, bool includePending) {
    return globalAnimator().stopAnimationsOf(target, includePending);
}

bool hasRunningAnimation(TargetKey target, bool startedOnly) {
    return globalAnimator().hasRunningAnimation(target, startedOnly);
}

namespace {

template <class Value>
Animation* allocateFor(AnimationTarget* object, float* value) {
    auto* a = AnimationTemplated<Value>::allocate();
    a->setAnimationTarget(object);
    a->setValueAddress(value);
    return a;
}

}  // namespace

Animation* animateAlpha(AnimationTarget* object, int easing, int mode, float duration, float alpha, float delay) {
    float* value = object ? object->animatedAlpha() : nullptr;
    if (!value) return nullptr;
    return globalAnimator().addAnimation(allocateFor<FloatAlphaTransform>(object, value), easing, mode, duration,
                                         alpha, delay);
}

Animation* animateProperty(AnimationTarget* object, float* value, float targetValue, float duration, int easing,
                           float delay, AnimatedProperty property) {
    if (!object || !value) return nullptr;
    Animation* a = nullptr;
    switch (property) {
        case AnimatedProperty::Position: a = allocateFor<FloatPositionTransform>(object, value); break;
        case AnimatedProperty::Alpha: a = allocateFor<FloatAlphaTransform>(object, value); break;
        case AnimatedProperty::Scale: a = allocateFor<FloatScaleTransform>(object, value); break;
        case AnimatedProperty::Rotation: a = allocateFor<FloatRotationTransform>(object, value); break;
        case AnimatedProperty::Registration: a = allocateFor<FloatRegistrationTransform>(object, value); break;
        case AnimatedProperty::Dimension: a = allocateFor<FloatDimensionTransform>(object, value); break;
        // A float is never a tint byte: plain.
        case AnimatedProperty::Byte:
        case AnimatedProperty::Plain: a = allocateFor<FloatValue>(object, value); break;
    }
    return globalAnimator().addAnimation(a, easing, 1, duration, targetValue, delay);
}

Animation* animateScaleFrom(float duration, int easing, float delay, AnimationTarget* object, int axis,
                            float startValue) {
    float* value = object ? object->animatedScale(axis) : nullptr;
    if (!value) return nullptr;
    const float original = *value;
    *value = startValue;
    object->invalidateAnimated(AnimatedProperty::Scale);
    return globalAnimator().addAnimation(allocateFor<FloatScaleTransform>(object, value), easing, 1, duration,
                                         original, delay);
}

}  // namespace keld
