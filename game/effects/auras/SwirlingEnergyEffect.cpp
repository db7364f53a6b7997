#include "game/effects/auras/SwirlingEnergyEffect.h"

#include "engine/core/animation/Animation.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Easing.h"
#include "engine/core/math/Random.h"
#include "engine/core/object/Functor.h"
#include "engine/scene/primitive/Tube.h"
#include "game/effects/EffectAnimations.h"
#include "game/effects/auras/EnergyRings.h"

namespace keld {

SwirlingEnergyEffect::SwirlingEnergyEffect(float size, float period)
    : GameEffect(kSizeFactor * size, "SwirlingEnergyEffect", End::Burst) {
    durationScale = period;
    ringLife = 0.2f;
    ringHeight = -1.0f;
    // Set directly: no draw.
    color1 = Vector3{255.0f, 255.0f, 255.0f};
    useSheet(kAuraParticlesSheet, 128.0f, 128.0f, 16, 4, 4);
    setFrame(float(kRingCell));
    flatRings = 0;
    shrinkRings = 1;
}

void SwirlingEnergyEffect::spawnRing() {
    const EnergyRingSpins spins = drawEnergyRingSpins(ringLife);
    const float L = spins.life;
    const float s = size;
    const float h = ringHeight == -1.0f ? 0.2f * s : ringHeight;
    EnergyRingLook look;
    look.cellWidth = textureWidth;
    look.cellHeight = textureHeight;
    look.columns = frameColumns;
    look.cell = int32_t(frameTime);
    look.color = color1;
    look.onTop = onTop != 0;
    Tube* ring = makeEnergyRing(*this, s, h, textureName, look);
    spinEnergyRing(ring, 1, spins.turn);
    if (!flatRings) {
        ring->setRotation(spins.startX, ring->rotationY, spins.startZ);
        spinEnergyRing(ring, 0, spins.tiltX);
        spinEnergyRing(ring, 2, spins.tiltZ);
    }
    if (shrinkRings) {
        animateObjectScale(ring, 0, 0.6f, 2.0f * L, kEaseRegularOut, 0.0f);
        animateObjectScale(ring, 2, 0.6f, 2.0f * L, kEaseRegularOut, 0.0f);
    }
    fadeEnergyRing(ring, 0.0f, 1.0f, L);
    const float next = durationScale * localRandomFloat(0.9f, 1.1f);
    delayCall(SpecificFunctor(this, &SwirlingEnergyEffect::spawnRing), nullptr, next);
}

void SwirlingEnergyEffect::fadeOutAfter(float delay) {
    if (delay == 0.0f) return;
    if (Animation* fade = animateObjectAlpha(this, 0.0f, kFadeOutSeconds, kEaseRegularOut, delay)) {
        fade->setRemoveTargetWhenDone(true);
    }
}

void SwirlingEnergyEffect::trigger() {
    // The engine's trigger: the frame's would count it a burst that ends
    // without particles.
    Effect::trigger();
    spawnRing();
    registerRunning();
}

void SwirlingEnergyEffect::play(float delay) {
    if ((started && !delayed) || finished) return;
    GameEffect::play(delay);
    if (!started) return;
    for (DisplayObject* child : children()) globalAnimator().resumeAnimationsOf(child);
}

void SwirlingEnergyEffect::pause() {
    if (!started || finished) return;
    GameEffect::pause();
}

void SwirlingEnergyEffect::stopAfter(float seconds) {
    const bool ended = stopping || finished;
    GameEffect::stopAfter(seconds);
    if (ended || !stopping) return;
    globalDelayObject().cancelDelayedCall(SpecificFunctor(this, &SwirlingEnergyEffect::spawnRing));
    for (DisplayObject* child : children()) {
        if (child->getName() != kEnergyRingName) continue;
        child->setName(std::string());
        fadeOutEnergyRing(child, localRandomFloat(0.3f, 0.5f));
    }
    unregisterRunning();
}

int32_t SwirlingEnergyEffect::ringCount() const {
    int32_t n = 0;
    for (const DisplayObject* child : children()) n += child->getName() == kEnergyRingName;
    return n;
}

}  // namespace keld
