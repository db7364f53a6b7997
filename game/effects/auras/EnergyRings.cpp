#include "game/effects/auras/EnergyRings.h"

#include <algorithm>

#include "engine/core/animation/AnimationTemplated.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Easing.h"
#include "engine/core/math/Random.h"
#include "engine/scene/primitive/Tube.h"
#include "game/effects/EffectAnimations.h"

namespace keld {

EnergyRingSpins drawEnergyRingSpins(float life) {
    // One statement per draw: the order is the recipe's.
    EnergyRingSpins s;
    s.life = life * localRandomFloat(0.9f, 1.1f);
    s.startX = localRandomFloat(0.0f, 360.0f);
    s.startZ = localRandomFloat(0.0f, 360.0f);
    s.tiltX = localRandomFloat(1.0f, 2.0f);
    s.turn = localRandomFloat(20.0f, 40.0f);
    s.tiltZ = localRandomFloat(1.0f, 2.0f);
    return s;
}

Tube* makeEnergyRing(DisplayObject& owner, float radius, float height, const std::string& sheet,
                     const EnergyRingLook& look) {
    auto* ring = new Tube(kEnergyRingSegments, false, radius, radius, height, 1.0f, 1.0f, 0.0f, 0.0f);
    ring->setName(kEnergyRingName);
    ring->setIgnoreLighting(true);
    ring->setAlphaBlending(true);
    ring->setTexture(sheet, look.cellWidth, look.cellHeight);
    // A tube does not read a frame: the cell is its texture region.
    const int32_t columns = std::max(look.columns, 1);
    const int32_t cell = std::max(look.cell, 0);
    ring->setTextureRegion(float(cell % columns) * look.cellWidth, float(cell / columns) * look.cellHeight, 0.0f, 0.0f);
    tintObject(ring, int32_t(look.color.x), int32_t(look.color.y), int32_t(look.color.z));
    ring->rotationOrder = 1;
    ring->setRotation(0.0f, 0.0f, 0.0f);
    ring->setOnTop(look.onTop);
    owner.addChild(ring);
    ring->setPivot(ring->pivotX, 0.5f * height, ring->pivotZ);
    return ring;
}

Animation* spinEnergyRing(DisplayObject* ring, int axis, float degreesPerTick) {
    if (!ring || axis < 0 || axis > 2) return nullptr;
    if (axis == 1) return spinObject(ring, degreesPerTick);
    auto* a = AnimationTemplated<FloatRotationTransform>::allocate();
    a->setAnimationTarget(ring);
    a->setValueAddress(axis == 0 ? &ring->rotationX : &ring->rotationZ);
    a->setContinuous(degreesPerTick);
    return globalAnimator().addAnimation(a, kEaseLinear, 1, 1.0f, 0.0f, 0.0f);
}

void fadeEnergyRing(DisplayObject* ring, float from, float peak, float life) {
    if (!ring) return;
    ring->alpha = from;
    ring->queueCumulative();
    animateObjectAlpha(ring, peak, life, kEaseRegularIn, 0.0f);
    if (Animation* out = animateObjectAlpha(ring, 0.0f, life, kEaseRegularIn, life)) out->setRemoveTargetWhenDone(true);
}

void fadeOutEnergyRing(DisplayObject* ring, float seconds) {
    if (!ring) return;
    if (Animation* out = animateObjectAlpha(ring, 0.0f, seconds, kEaseRegularIn, 0.0f)) out->setRemoveTargetWhenDone(true);
}

}  // namespace keld
