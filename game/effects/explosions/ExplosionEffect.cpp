#include "game/effects/explosions/ExplosionEffect.h"

#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"

namespace keld {

ExplosionEffect::ExplosionEffect(int32_t variant, float size)
    : GameEffect(size, "ExplosionEffect", End::Fade), variant(variant) {
    useSheet(kExplosionParticlesSheet, 128.0f, 128.0f, 16, 4, 4);
    // Billows, fireballs, embers and discs, in that order (see the integration).
    setDampings({0.75f, 0.9f, 0.94f, 0.95f});
    const int32_t d = localRandomInt(0, 51);
    setColor1(204 + d, 102 + d, 0, 1.0f);
    setColor2(51, 51, 51, 1.0f);
    setColor3(255, 204, 0, 1.0f);
}

void ExplosionEffect::drawShiftRate() {
    shiftDraw_ = localRandomFloat(0.1f, 0.16f);
    updateShiftRate();
}

void ExplosionEffect::updateShiftRate() {
    colorShiftRate = Vector3{(color2.x - color1.x) * shiftDraw_, (color2.y - color1.y) * shiftDraw_,
                             (color2.z - color1.z) * shiftDraw_};
}

void ExplosionEffect::setColor1(int32_t r, int32_t g, int32_t b, float minBrightness) {
    GameEffect::setColor1(r, g, b, minBrightness);
    drawShiftRate();
}

void ExplosionEffect::setColor2(int32_t r, int32_t g, int32_t b, float minBrightness) {
    GameEffect::setColor2(r, g, b, minBrightness);
    drawShiftRate();
}

void ExplosionEffect::copySettingsFrom(ExplosionEffect* hostEffect) {
    if (!hostEffect) return;
    linkedParent.reset(hostEffect);
    isCopy_ = true;
    const Vector3 c1 = hostEffect->color1, c2 = hostEffect->color2, c3 = hostEffect->color3;
    setColor1(int32_t(c1.x), int32_t(c1.y), int32_t(c1.z), 1.0f);
    setColor2(int32_t(c2.x), int32_t(c2.y), int32_t(c2.z), 1.0f);
    setColor3(int32_t(c3.x), int32_t(c3.y), int32_t(c3.z), 1.0f);
    // The host's colours may carry fractions (a darkened spawn colour): the
    // copy takes them exactly.
    color1 = c1;
    color2 = c2;
    color3 = c3;
    updateShiftRate();
    onGround = hostEffect->onGround;
    withGroundDisc = hostEffect->withGroundDisc;
    withScorch = hostEffect->withScorch;
    withEmbers = hostEffect->withEmbers;
    withFlash = hostEffect->withFlash;
    fireballCount = hostEffect->fireballCount;
}

void ExplosionEffect::trigger() {
    GameEffect::trigger();
    setRotation(rotationX, localRandomFloat(0.0f, 360.0f), rotationZ);
    if (additiveSplit && blendMode == 1 && !isCopy_) {
        if (getNumChildren() > 0) return;
        auto* copy = new ExplosionEffect(variant, size);
        copy->copySettingsFrom(this);
        copy->setBlendMode(1);
        copy->play(0.0f);
        // It turns with the host.
        copy->setRotation(copy->rotationX, 0.0f, copy->rotationZ);
        addChildAt(copy, 0);
        hasAdditiveCopy = true;
        setBlendMode(0);
        return;
    }
    emitBurst();
}

void ExplosionEffect::emitBurst() {
    if (onGround && withScorch) addParticlesOfType(2, kScorchMark);
    addParticle(kShockRing);
    addParticlesOfType(fireballCount, kFireball);
    addParticlesOfType(fireballCount, kDebris);
    if (withEmbers) addParticlesOfType(2 * fireballCount, kEmber);
    if (withGroundDisc) addParticle(kGlowDisc);
    if (withFlash) addParticle(kFlash);
}

void ExplosionEffect::beginFrame() { elapsed += stepTime(); }

void ExplosionEffect::afterParticles() {
    // The host only holds smoke; its end comes from the copy.
    if (hasAdditiveCopy) return;
    bool large = false;
    for (ParticleLink* l = firstParticle; l; l = l->next) {
        auto* p = static_cast<Particle*>(l);
        if (p->type != kFireball || p->scaleX <= 0.4f) continue;
        large = true;
        if (p->scaleX < 0.5f || localRandomChance(0.65f)) spawnSmoke(p);
    }
    if (large || particleCount == 0) {
        if (elapsed < 0.3f && localRandomChance(0.65f)) addParticle(kFireBillow);
        if (withFlash && elapsed < 0.2f && localRandomChance(0.75f)) addParticle(kFlash);
        return;
    }
    beginFadeOut();
    if (ExplosionEffect* h = host()) h->beginFadeOut();
}

Particle* ExplosionEffect::spawnSmoke(Particle* fireball) {
    if (!fireball) return nullptr;
    if (isCopy_) {
        // Smoke belongs in the normal-blended host; without one there is none.
        if (ExplosionEffect* h = host()) h->spawnSmoke(fireball);
        return nullptr;
    }
    Particle* smoke = cloneParticle(fireball, false);
    if (!smoke) return nullptr;
    const float s = size;
    if (!hasAdditiveCopy) {
        fireball->x += localRandomFloat(-4.0f, 4.0f) * s;
        fireball->y += localRandomFloat(-4.0f, 8.0f) * s;
        fireball->z += localRandomFloat(-4.0f, 4.0f) * s;
        fireball->velocityY -= 0.1f * s * frameFactor();
    }
    smoke->type = kSmoke;
    smoke->frame = 0;
    smoke->width = smoke->height * localRandomFloat(0.8f, 1.2f);
    smoke->alphaRate = 0.0f;
    smoke->scaleRateX = smoke->scaleRateY = 0.01f;
    smoke->velocityX = 0.0f;
    smoke->velocityY = s * localRandomFloat(0.3f, 0.5f);
    smoke->velocityZ = 0.0f;
    smoke->rotationZ = localRandomFloat(0.0f, 360.0f);
    smoke->rotationRateZ = localRandomFloat(-0.8f, 0.8f);
    return smoke;
}

void ExplosionEffect::beginFadeOut() {
    const float s = size;
    for (ParticleLink* l = firstParticle; l; l = l->next) {
        auto* p = static_cast<Particle*>(l);
        if (p->type == kFireball && !isCopy_) {
            p->type = kSmoke;
            p->frame = 0;
            p->scaleRateX = p->scaleRateY = 0.01f;
            p->velocityX = 0.0f;
            p->velocityY = s * localRandomFloat(0.3f, 0.5f);
            p->velocityZ = 0.0f;
        }
        p->alphaRate = -float(localRandomInt(0, 8) + 2) * 0.01f;
    }
    triggered = false;
}

}  // namespace keld
