// Enabling, showing and hiding registered components, and the offset
// animations that carry a transition's motion into the placement.
#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Transitions.h"
#include "engine/ui/layout/LayoutManager.h"

namespace keld {

namespace {

void layoutShowSetAlpha(DisplayObject* component, float alpha) {
    component->alpha = alpha;
    component->invalidateAnimated(AnimatedProperty::Alpha);
}

// A running fade of the alpha that reaches `alpha` (at least it when
// `upwards`, at most it otherwise) within `time` seconds from now.
bool layoutShowFadeEndsWithin(DisplayObject* component, float alpha, bool upwards, float time) {
    Animation* fade = globalAnimator().findAnimation(component, &component->alpha);
    if (!fade) return false;
    const bool toward = upwards ? fade->endValue() >= alpha : fade->endValue() <= alpha;
    const float left = fade->duration() - fade->elapsed() + (fade->isStarted() ? 0.0f : fade->delay());
    return toward && left <= time;
}

void layoutShowFade(DisplayObject* component, float alpha, float time) {
    auto* fade = AnimationTemplated<FloatAlphaTransform>::allocate();
    fade->setAnimationTarget(component);
    fade->setValueAddress(&component->alpha);
    globalAnimator().addAnimation(fade, 0, 0, time, alpha, 0.0f);
}

}  // namespace

void LayoutManager::enableComponent(DisplayObject* component, float alpha) {
    if (!component) return;
    component->setInputEnabled(true, 0.0f);
    if (alpha >= 0.0f) layoutShowSetAlpha(component, alpha);
}

void LayoutManager::disableComponent(DisplayObject* component, float alpha) {
    if (!component) return;
    component->setInputEnabled(false, 0.0f);
    if (alpha >= 0.0f) layoutShowSetAlpha(component, alpha);
}

void LayoutManager::enableAll(float alpha) {
    for (auto& [name, entry] : entries_) enableComponent(entry->component.get(), alpha);
}

void LayoutManager::disableAll(float alpha) {
    for (auto& [name, entry] : entries_) disableComponent(entry->component.get(), alpha);
}

void LayoutManager::showComponent(DisplayObject* component, float time) {
    if (!component) return;
    if (component->hasTransitions(true)) {
        if (!component->transitionsShown) {
            globalAnimator().stopNamedAnimationsOf(component, kTransitionAnimationName);
            component->setInputEnabled(true, 0.0f);
        }
        const float x0 = component->x, y0 = component->y;
        if (component->playTransitionsIn(0.0f) > 0.0f) followTransition(component, x0, y0);
        return;
    }
    if (component->alpha < 1.0f) component->setInputEnabled(true, 0.0f);
    if (time > 0.0f) {
        if (!layoutShowFadeEndsWithin(component, 1.0f, true, time)) layoutShowFade(component, 1.0f, time);
        return;
    }
    globalAnimator().stopPropertyAnimationsOf(component, &component->alpha);
    layoutShowSetAlpha(component, 1.0f);
}

void LayoutManager::hideComponent(DisplayObject* component, float time) {
    if (!component) return;
    if (component->hasTransitions(true)) {
        if (component->transitionsShown) {
            globalAnimator().stopNamedAnimationsOf(component, kTransitionAnimationName);
            component->setInputEnabled(false, 0.0f);
        }
        const float x0 = component->x, y0 = component->y;
        if (component->playTransitionsOut(0.0f) > 0.0f) followTransition(component, x0, y0);
        return;
    }
    if (component->alpha > 0.0f) component->setInputEnabled(false, 0.0f);
    if (time > 0.0f) {
        if (!layoutShowFadeEndsWithin(component, 0.0f, false, time)) layoutShowFade(component, 0.0f, time);
        return;
    }
    globalAnimator().stopPropertyAnimationsOf(component, &component->alpha);
    layoutShowSetAlpha(component, 0.0f);
}

void LayoutManager::showComponentByName(const std::string& name, float time) { showComponent(getComponent(name), time); }

void LayoutManager::hideComponentByName(const std::string& name, float time) { hideComponent(getComponent(name), time); }

void LayoutManager::showAll(float time) {
    for (auto& [name, entry] : entries_) showComponent(entry->component.get(), time);
}

void LayoutManager::hideAll(float time) {
    for (auto& [name, entry] : entries_) hideComponent(entry->component.get(), time);
}

void LayoutManager::followTransition(DisplayObject* component, float x0, float y0) {
    if (!component) return;
    AnimatorObject& animator = globalAnimator();
    const Animation* runX = animator.findAnimation(component, &component->x);
    const Animation* runY = animator.findAnimation(component, &component->y);
    const float ex = runX ? runX->endValue() : x0;
    const float ey = runY ? runY->endValue() : y0;
    if (ex != x0 || ey != y0) animateOffsets(component->getName(), -1, 0.0f, ex - x0, ey - y0, 0.0f);
}

void LayoutManager::animateOffsets(const std::string& name, int32_t easing, float time, float dx, float dy,
                                   float delay) {
    LayoutEntry* entry = getEntry(name);
    DisplayObject* component = entry ? entry->component.get() : nullptr;
    if (!component) return;
    endOffsetAnimations(*entry, true);
    if (easing < 0) easing = 2;
    for (int axis = 0; axis < 2; ++axis) {
        const float delta = axis == 0 ? dx : dy;
        if (delta == 0.0f) continue;
        float* offset = axis == 0 ? &entry->offsetX : &entry->offsetY;
        // Keyed by the component: its death ends them with it.
        auto* glide = AnimationTemplated<FloatValue>::allocate(component, offset);
        globalAnimator().addAnimation(glide, easing, 0, time, *offset + delta, delay);
    }
}

void LayoutManager::endOffsetAnimations(LayoutEntry& entry, bool jumpToEnd) {
    DisplayObject* component = entry.component.get();
    if (!component) return;
    AnimatorObject& animator = globalAnimator();
    for (float* offset : {&entry.offsetX, &entry.offsetY}) {
        while (Animation* running = animator.findAnimation(component, offset)) {
            if (jumpToEnd) running->setValue(running->endValue());
            animator.stopAnimation(running);
        }
    }
}

}  // namespace keld
