// Show and hide transitions of display objects, played over whole subtrees.

#include "engine/display/Transitions.h"

#include <algorithm>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"

namespace keld {

int hideEasing(int easing) {
    switch (easing) {
        case 16: return 17;
        case 17: return 16;
        case 19: return 20;
        case 20: return 19;
        default: return easing;
    }
}

namespace {

// A run of a record on the global animator, or null when the value's owner
// has died (a record may animate another object than its own).
Animation* makeRun(const TransitionRecord& record) {
    Animation* run = record.show->clone();
    if (!run->isTargetAlive() || !run->valueAddress()) {
        run->release();
        return nullptr;
    }
    run->setName(kTransitionAnimationName);
    return run;
}

}  // namespace

void DisplayObject::addTransition(Animation* show, float delay) {
    if (!show) return;
    TransitionRecord record;
    record.offset = show->endValue() - show->startValue();
    record.delay = delay;
    record.show.reset(show);
    transitions.push_back(std::move(record));
}

void DisplayObject::addMoveTransition(uint8_t kind, int easing, float delay, float duration, float from, float to) {
    if (kind != kTransitionX && kind != kTransitionY) return;
    auto* show = AnimationTemplated<FloatPositionTransform>::allocate();
    show->setAnimationTarget(this);
    show->setValueAddress(kind == kTransitionX ? &x : &y);
    show->setKind(kind);
    show->setEasing(easing);
    show->setDuration(duration);
    show->setEndValue(to);
    show->setStartValue(from);
    addTransition(show, delay);
}

bool DisplayObject::hasTransitions(bool recursive) const {
    if (!transitions.empty()) return true;
    if (!recursive) return false;
    for (const DisplayObject* child : children()) {
        if (!child->transitions.empty()) return true;
    }
    return false;
}

bool DisplayObject::isTransitionRunning(bool recursive) const {
    if (globalAnimator().isNamedAnimationRunning(this, kTransitionAnimationName)) return true;
    if (!recursive) return false;
    for (const DisplayObject* child : children()) {
        if (child->isTransitionRunning(true)) return true;
    }
    return false;
}

bool DisplayObject::finishTransitions() {
    if (transitions.empty()) return false;
    // Pending runs too: a show still waiting out its delay would otherwise
    // start after the hide that replaced it.
    return globalAnimator().finishNamedAnimationsOf(this, kTransitionAnimationName, true);
}

float DisplayObject::playTransitionsIn(float extraDelay) {
    if (transitionsShown) return 0.0f;
    transitionsShown = 1;
    finishTransitions();
    AnimatorObject& animator = globalAnimator();
    float result = 0.0f;
    for (const TransitionRecord& record : transitions) {
        Animation* run = makeRun(record);
        if (!run) continue;
        const Animation& show = *record.show;
        const float delay = record.delay + extraDelay;
        // Hidden from now on, not only once the delay has passed.
        run->setValue(show.startValue());
        run->setStartValue(show.startValue());
        animator.addAnimation(run, show.easing(), 1, show.duration(), show.endValue(), delay);
        result = std::max(result, show.duration() + delay);
    }
    {
        PinnedChildren pinned(childGenerations());
        for (DisplayObject* child : pinned) {
            if (child->parent == this) result = std::max(result, child->playTransitionsIn(extraDelay));
        }
    }
    if (result <= 0.0f && hasTransitions(true)) result = frameStep();
    return result;
}

float DisplayObject::playTransitionsOut(float delay) {
    if (!transitionsShown) return 0.0f;
    transitionsShown = 0;
    finishTransitions();
    AnimatorObject& animator = globalAnimator();
    float result = 0.0f;
    for (const TransitionRecord& record : transitions) {
        Animation* run = makeRun(record);
        if (!run) continue;
        const Animation& show = *record.show;
        const float current = run->getValue();
        const float half = show.duration() * 0.5f;
        run->setStartValue(current);
        animator.addAnimation(run, hideEasing(show.easing()), 1, half, current - record.offset, delay);
        result = std::max(result, half + delay);
    }
    {
        PinnedChildren pinned(childGenerations());
        for (DisplayObject* child : pinned) {
            if (child->parent == this) result = std::max(result, child->playTransitionsOut(delay));
        }
    }
    if (result <= 0.0f && hasTransitions(true)) result = frameStep();
    return result;
}

void DisplayObject::updateTransitionBases() {
    for (TransitionRecord& record : transitions) {
        Animation& show = *record.show;
        if (show.kind() != kTransitionX && show.kind() != kTransitionY) continue;
        const float current = show.getValue();
        show.setEndValue(current);
        show.setStartValue(current - record.offset);
    }
}

}  // namespace keld
