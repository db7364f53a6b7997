#include "engine/particles/ParticleEmitter.h"

#include "engine/core/animation/AnimatorObject.h"
#include "engine/sound/SoundManager.h"

namespace keld {

ParticleEmitter::ParticleEmitter(Effect* parent) : Effect(0.5f, 1.0f), animator(new AnimatorObject()) {
    className_ = "ParticleEmitter";
    parentEffect = parent;
    fillTrackTable();
    size = 1.0f;
    clearInvisibleParticles = 1;
    advanced = 1;
    playOnce = true;
    releaseOnFinish = false;
    autoFinish = true;
    trail = false;
    setBillboardMode(0);
    ParticleSystem::setBlendMode(0);
    setIgnoreLighting(true);
    seedOffset = getId();
    registerRunning();
}

ParticleEmitter::~ParticleEmitter() {
    cancelSounds();
    if (animator) animator->destroy(true);
    animator = nullptr;
}

// --- Operations of the emitter ---------------------------------------------------

void ParticleEmitter::endEmitter() { finish(); }

void ParticleEmitter::setPathTransform(float rx, float ry, float rz, float scale) {
    pathTransform = {rx, ry, rz, scale};
    pathTransformSet = true;
}

void ParticleEmitter::clearPathTransform() {
    pathTransform = {};
    pathTransformSet = false;
}

bool ParticleEmitter::hasEmissionAnimations() const {
    return animator && animator->hasAnimationsOfKind(this, kEmissionAnimationKind);
}

void ParticleEmitter::stopEmissionAnimations() {
    if (animator) animator->cancelAnimationsOfKind(this, kEmissionAnimationKind);
}

void ParticleEmitter::cancelSounds() {
    for (int32_t id : activeSounds) SoundManager::cancelDelayedSound(id);
    activeSounds.clear();
}

void ParticleEmitter::onFadedOut() {
    if (!fadeOutPending) return;
    clearParticles();
    endEmitter();
}

// --- Type records ------------------------------------------------------------------

TypeRecord* ParticleEmitter::typeRecord(int32_t type) {
    return const_cast<TypeRecord*>(static_cast<const ParticleEmitter*>(this)->typeRecord(type));
}

const TypeRecord* ParticleEmitter::typeRecord(int32_t type) const {
    if (type < 0) return nullptr;
    const size_t i = size_t(type);
    if (!typeRefs.empty()) return i < typeRefs.size() ? typeRefs[i] : nullptr;
    if (sharedTypes) return i < sharedTypes->size() ? &(*sharedTypes)[i] : nullptr;
    return i < types.size() ? &types[i] : nullptr;
}

bool ParticleEmitter::isTypeInUse(int32_t type) const {
    const TypeRecord* record = typeRecord(type);
    return record && !record->vacant;
}

RandomState* ParticleEmitter::randomStateOf(int32_t type, int32_t track, int32_t position) {
    if (type < 0 || type >= kEmitterTypeCount || track < 0 || track >= kTrackCount || position < 0 ||
        position >= kKeyframePositions) {
        return nullptr;
    }
    return &randomStates[type][track][position];
}

EmissionProgress* ParticleEmitter::emissionProgressOf(int32_t type, int32_t position) {
    if (type < 0 || type >= kEmitterTypeCount || position < 0 || position >= kKeyframePositions) return nullptr;
    return &emissionProgress[type][position];
}

}  // namespace keld
