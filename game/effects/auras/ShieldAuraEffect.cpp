#include "game/effects/auras/ShieldAuraEffect.h"

#include <algorithm>

#include "engine/core/math/Easing.h"
#include "engine/core/math/Random.h"
#include "engine/scene/primitive/Sphere.h"
#include "game/effects/EffectAnimations.h"
#include "game/effects/auras/AuraEffect.h"

namespace keld {

namespace {

float signedDraw(float magnitude) {
    const float s = localRandomSign();
    return magnitude * s;
}

}  // namespace

ShieldAuraEffect::ShieldAuraEffect(int32_t segments, float size)
    : GameEffect(size, "ShieldAuraEffect", End::Burst) {
    useSheet(kAuraParticlesSheet, 128.0f, 128.0f, 16, 4, 4);
    setDampings({0.85f, 0.95f});
    sphere_ = new Sphere(segments, segments, kSphereRadius);
    sphere_->alpha = 0.0f;
    sphere_->setIgnoreLighting(true);
    sphere_->setTexture(kSphereTexture);
    spinObject(sphere_, localRandomFloat(-2.0f, 2.0f));
    addChild(sphere_);
    setColor1(109, 255, 240, 1.0f);
    const float s = this->size;
    width = height = depthSize = 80.0f * s;
    setColor1(109, 255, 240, 1.0f);
}

void ShieldAuraEffect::setColor1(int32_t r, int32_t g, int32_t b, float minBrightness) {
    GameEffect::setColor1(r, g, b, minBrightness);
    tintObject(sphere_, r, g, b);
}

float ShieldAuraEffect::sphereRadius() const { return sphere_ ? sphere_->radius : 0.0f; }

void ShieldAuraEffect::trigger() {
    sphere_->radius = std::max({width, depthSize, height}) * 0.5f;
    sphere_->updateMesh();
    sphere_->setPosition(sphere_->x, 0.5f * height, sphere_->z);
    sphere_->setScale(0.1f, 0.1f, 0.1f);
    animateObjectScales(sphere_, 1.0f, kOpenSeconds, kEaseBackOut, 0.0f);
    sphere_->alpha = 0.0f;
    animateObjectAlpha(sphere_, sphereAlpha, kFadeInSeconds, kEaseLinear, 0.0f);
    if (!withHalo) return;
    Particle* h = addParticle(kHalo);
    if (!h) return;
    halo_ = h;
    h->x = sphere_->x;
    h->y = sphere_->y;
    h->z = sphere_->z;
    // The particle is the target: its animations end when it is released.
    animateParticleField(h, &h->scaleX, 1.0f, kOpenSeconds, kEaseBackOut, 0.0f, {});
    animateParticleField(h, &h->scaleY, 1.0f, kOpenSeconds, kEaseBackOut, 0.0f, {});
    h->alpha = 0.0f;
    animateParticleField(h, &h->alpha, kHaloAlpha, kFadeInSeconds, kEaseLinear, 0.0f, {});
}

void ShieldAuraEffect::stopAfter(float seconds) {
    const bool ended = stopping || finished;
    GameEffect::stopAfter(seconds);
    if (ended || !stopping) return;
    // From where the opening left them.
    animateObjectScales(sphere_, 1.2f, kCloseSeconds, kEaseBackIn, 0.0f);
    animateObjectAlpha(sphere_, 0.0f, kCloseSeconds, kEaseLinear, 0.0f);
    if (Particle* h = halo_) {
        animateParticleField(h, &h->scaleX, 1.2f, kCloseSeconds, kEaseBackIn, 0.0f, {});
        animateParticleField(h, &h->scaleY, 1.2f, kCloseSeconds, kEaseBackIn, 0.0f, {});
        animateParticleField(h, &h->alpha, 0.0f, kCloseSeconds, kEaseLinear, 0.0f, {});
        halo_ = nullptr;
    }
}

void ShieldAuraEffect::releaseParticle(Particle* p) {
    if (p == halo_) halo_ = nullptr;
    GameEffect::releaseParticle(p);
}

void ShieldAuraEffect::updateSystem() {
    if (isRunning() && stopping && sphere_->alpha <= 0.0f && particleCount == 0) {
        finish();
        return;
    }
    GameEffect::updateSystem();
}

void ShieldAuraEffect::updateFollow() {
    if (keepUpright) AuraEffect::cancelParentRotation(*this);
    applyFollow();
}

Particle* ShieldAuraEffect::addParticle(int type) {
    Particle* p = GameEffect::addParticle(type);
    if (!p) return nullptr;
    switch (type) {
        case kSpark: setUpSpark(p); break;
        case kShard: setUpShard(p); break;
        case kHalo: setUpHalo(p); break;
        default:
            releaseParticle(p);
            return nullptr;
    }
    return p;
}

void ShieldAuraEffect::setUpHalo(Particle* p) {
    const float r = sphereRadius();
    p->frame = 10;
    p->billboardMode = 2;
    p->width = p->height = 2.0f * r;
    p->scaleX = p->scaleY = 0.1f;
    setScaledColor(p, color1, 1.0f);
}

void ShieldAuraEffect::setUpShard(Particle* p) {
    const float s = size, r = sphereRadius();
    p->frame = 5;
    p->width = p->height = r * s * localRandomFloat(0.9f, 1.1f);
    p->billboardMode = 2;
    GameEffect::tumble(p);
    const float e = 0.2f * p->width;
    p->x = localRandomFloat(-e, e) * s;
    p->y = localRandomFloat(-e, e) * s;
    p->z = localRandomFloat(-e, e) * s;
    p->scaleRateX = p->scaleRateY = localRandomFloat(0.2f, 0.3f);
    setScaledColor(p, color1, 1.0f);
}

void ShieldAuraEffect::setUpSpark(Particle* p) {
    const float s = size;
    p->frame = 4;
    p->width = p->height = 50.0f * s * localRandomFloat(0.5f, 1.0f);
    p->x = localRandomFloat(-25.0f, 25.0f) * s;
    p->y = localRandomFloat(-25.0f, 25.0f) * s;
    p->z = localRandomFloat(-25.0f, 25.0f) * s;
    p->velocityX = signedDraw(localRandomFloat(5.0f, 20.0f)) * s;
    p->velocityY = signedDraw(localRandomFloat(5.0f, 20.0f)) * s;
    p->velocityZ = signedDraw(localRandomFloat(5.0f, 20.0f)) * s;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->alphaRate = -0.03f;
    p->scaleRateX = p->scaleRateY = -localRandomFloat(0.012f, 0.018f);
    const float f = localRandomFloat(0.95f, 1.0f);
    setScaledColor(p, color1, f);
}

void ShieldAuraEffect::integrateParticle(Particle* p, int32_t index) {
    GameEffect::integrateParticle(p, index);
    if (p->type == kShard) {
        const float d = dampingPower(kD085);
        p->scaleRateX *= d;
        p->scaleRateY *= d;
        p->scaleRateZ *= d;
        const float r = dampingPower(kD095);
        p->rotationRateX *= r;
        p->rotationRateY *= r;
        p->rotationRateZ *= r;
        if (stopping && p->alphaRate >= 0.0f) p->alphaRate = -0.03f;
    } else if (p->type == kSpark) {
        const float k = tick();
        p->scaleRateX -= 0.002f * k;
        p->scaleRateY -= 0.002f * k;
        const float d = dampingPower(kD085);
        p->velocityX *= d;
        p->velocityY *= d;
        p->velocityZ *= d;
    }
    // The halo holds its alpha (a rate of 0) until the stop has faded it.
    if (p->alpha <= 0.0f && (p->alphaRate < 0.0f || stopping)) p->dead = 1;
}

}  // namespace keld
