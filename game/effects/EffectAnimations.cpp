#include "game/effects/EffectAnimations.h"

#include <algorithm>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/DisplayObject.h"
#include "engine/particles/ParticleRecords.h"

namespace keld {

namespace {

// Bit 0 clear: a delayed animation keeps the value's others running.
constexpr int kKeepOthers = 0;

}  // namespace

Animation* animateObjectScale(DisplayObject* object, int axis, float to, float duration, int easing, float delay) {
    if (!object) return nullptr;
    float* value = object->animatedScale(axis);
    if (!value) return nullptr;
    auto* a = AnimationTemplated<FloatScaleTransform>::allocate();
    a->setAnimationTarget(object);
    a->setValueAddress(value);
    return globalAnimator().addAnimation(a, easing, kKeepOthers, duration, to, delay);
}

void animateObjectScales(DisplayObject* object, float to, float duration, int easing, float delay) {
    for (int axis = 0; axis < 3; ++axis) animateObjectScale(object, axis, to, duration, easing, delay);
}

Animation* animateObjectAlpha(DisplayObject* object, float to, float duration, int easing, float delay) {
    if (!object) return nullptr;
    auto* a = AnimationTemplated<FloatAlphaTransform>::allocate();
    a->setAnimationTarget(object);
    a->setValueAddress(object->animatedAlpha());
    return globalAnimator().addAnimation(a, easing, kKeepOthers, duration, to, delay);
}

Animation* spinObject(DisplayObject* object, float degreesPerTick) {
    if (!object) return nullptr;
    auto* a = AnimationTemplated<FloatRotationTransform>::allocate();
    a->setAnimationTarget(object);
    a->setValueAddress(&object->rotationY);
    a->setContinuous(degreesPerTick);
    return globalAnimator().addAnimation(a, kEaseLinear, 1, 1.0f, 0.0f, 0.0f);
}

void tintObject(DisplayObject* object, int32_t r, int32_t g, int32_t b) {
    if (!object) return;
    object->setColorHex((std::clamp(r, 0, 255) << 16) | (std::clamp(g, 0, 255) << 8) | std::clamp(b, 0, 255));
}

Animation* animateParticleField(Particle* particle, float* field, float to, float duration, int easing, float delay,
                                std::string_view name) {
    if (!particle || !field) return nullptr;
    auto* a = AnimationTemplated<FloatValue>::allocate();
    a->setOwner(particle);
    a->setValueAddress(field);
    a->setName(name);
    return globalAnimator().addAnimation(a, easing, kKeepOthers, duration, to, delay);
}

}  // namespace keld
