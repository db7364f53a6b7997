#include "game/effects/explosions/VoidExplosionEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "engine/scene/primitive/Sphere.h"
#include "game/effects/EffectAnimations.h"

namespace keld {

namespace {

enum VoidDamping { kVoidD08 = 0 };
constexpr float kDegrees = 3.14159265f / 180.0f;

float validSeconds(float s) { return std::isfinite(s) && s > 0.0f ? s : 0.0f; }

}  // namespace

VoidExplosionEffect::VoidExplosionEffect(float size) : GameEffect(size, "VoidExplosionEffect", End::SubObject) {
    setBlendMode(0);
    useSheet(kExplosionParticlesSheet, 128.0f, 128.0f, 16, 4, 4);
    setDampings({0.8f});
    glowName_ = getIdString() + "glow";
    sphere_ = new Sphere(20, 20, kSphereRadius);
    sphere_->setIgnoreLighting(true);
    sphere_->alpha = 0.0f;
    // The second spin replaces the first.
    spinObject(sphere_, localRandomFloat(-5.0f, 5.0f));
    spinObject(sphere_, localRandomFloat(-5.0f, 5.0f));
    addChild(sphere_);
    setColor1(0, 0, 0, 1.0f);
}

void VoidExplosionEffect::setColor1(int32_t r, int32_t g, int32_t b, float minBrightness) {
    GameEffect::setColor1(r, g, b, minBrightness);
    tintObject(sphere_, r, g, b);
}

float VoidExplosionEffect::sphereRadius() const {
    return triggered && sphere_ ? sphere_->radius * sphere_->scaleX : 0.0f;
}

float VoidExplosionEffect::subObjectAlpha() const { return sphere_ ? sphere_->alpha : 0.0f; }

void VoidExplosionEffect::trigger() {
    GameEffect::trigger();
    frameCounter = 0;
    const float s = size;
    const float grow = validSeconds(growDuration);
    const float shrink = validSeconds(shrinkDuration);
    const float hold = validSeconds(duration);
    const float fadeIn = std::min(grow, 0.1f);
    const float fadeOutAt = std::max(hold + shrink - 0.06f, 0.0f);
    sphere_->setScale(0.1f * s, 0.1f * s, 0.1f * s);
    animateObjectScales(sphere_, s, grow, kEaseBackOut, 0.0f);
    sphere_->alpha = 0.0f;
    animateObjectAlpha(sphere_, 1.0f, fadeIn, kEaseLinear, 0.0f);
    animateObjectScales(sphere_, 0.0f, shrink, kEaseRegularIn, hold);
    animateObjectAlpha(sphere_, 0.0f, 0.06f, kEaseLinear, fadeOutAt);
    if (withGlow) {
        if (Particle* g = addParticle(kGlow)) {
            g->scaleX = g->scaleY = 0.1f * s;
            animateParticleField(g, &g->scaleX, s, grow, kEaseBackOut, 0.0f, glowName_);
            animateParticleField(g, &g->scaleY, s, grow, kEaseBackOut, 0.0f, glowName_);
            g->alpha = 0.01f;
            animateParticleField(g, &g->alpha, 1.0f, fadeIn, kEaseLinear, 0.0f, glowName_);
            animateParticleField(g, &g->scaleX, 0.0f, shrink, kEaseRegularIn, hold, glowName_);
            animateParticleField(g, &g->scaleY, 0.0f, shrink, kEaseRegularIn, hold, glowName_);
            animateParticleField(g, &g->alpha, 0.0f, 0.06f, kEaseLinear, fadeOutAt, glowName_);
        }
    }
    if (!animationsRunning) pauseAnimations();
}

void VoidExplosionEffect::pauseAnimations() {
    globalAnimator().pauseAnimationsOf(sphere_);
    globalAnimator().pauseNamedAnimations(glowName_);
}

void VoidExplosionEffect::resumeAnimations() {
    globalAnimator().resumeAnimationsOf(sphere_);
    globalAnimator().resumeNamedAnimations(glowName_);
}

void VoidExplosionEffect::updateSystem() {
    if (!isRunning()) {
        if (animationsRunning) {
            pauseAnimations();
            animationsRunning = false;
        }
        GameEffect::updateSystem();
        return;
    }
    if (!animationsRunning) {
        resumeAnimations();
        animationsRunning = true;
    }
    GameEffect::updateSystem();
}

void VoidExplosionEffect::beforeEnd() {
    if (emitWisps && float(frameCounter) < validSeconds(duration) * frameRate()) addParticle(kWisp);
    ++frameCounter;
}

Particle* VoidExplosionEffect::addParticle(int type) {
    Particle* p = GameEffect::addParticle(type);
    if (!p) return nullptr;
    if (type == kWisp) setUpWisp(p);
    else if (type == kGlow) setUpGlow(p);
    return p;
}

void VoidExplosionEffect::setUpWisp(Particle* p) {
    const float s = size;
    p->frame = 4;
    p->width = p->height = 25.0f * s * localRandomFloat(0.5f, 1.0f);
    // A random point on a shell around the sphere.
    const float r = sphereRadius() + localRandomFloat(60.0f, 90.0f) * s;
    const float yaw = localRandomFloat(0.0f, 360.0f) * kDegrees;
    const float pitch = localRandomFloat(0.0f, 360.0f) * kDegrees;
    const float x0 = r * std::sin(yaw), z0 = r * std::cos(yaw);
    p->x = x0;
    p->y = -z0 * std::sin(pitch);
    p->z = z0 * std::cos(pitch);
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    const float length = std::sqrt(p->x * p->x + p->y * p->y + p->z * p->z);
    const float inv = length > 0.0f ? 1.0f / length : 0.0f;
    // The pull toward the centre.
    p->userData[0] = p->x * inv * localRandomFloat(0.3f, 0.5f) * s;
    p->userData[1] = p->y * inv * localRandomFloat(0.3f, 0.5f) * s;
    p->userData[2] = p->z * inv * localRandomFloat(0.3f, 0.5f) * s;
    p->alpha = 0.01f;
    p->alphaRate = localRandomFloat(0.2f, 0.3f);
    p->scaleX = p->scaleY = localRandomFloat(0.3f, 0.4f);
    p->scaleRateX = p->scaleRateY = localRandomFloat(0.1f, 0.2f);
    const float f = localRandomFloat(0.9f, 1.0f);
    setScaledColor(p, color1, f);
}

void VoidExplosionEffect::setUpGlow(Particle* p) {
    p->frame = 14;
    p->width = p->height = (sphere_ ? sphere_->radius : kSphereRadius) * 2.7f;
    p->billboardMode = 2;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateZ = localRandomFloat(-2.0f, 2.0f);
    p->scaleX = p->scaleY = 0.1f;
    p->red = toChannel(color1.x);
    p->green = toChannel(color1.y);
    p->blue = toChannel(color1.z);
}

void VoidExplosionEffect::integrateParticle(Particle* p, int32_t index) {
    GameEffect::integrateParticle(p, index);
    if (p->type == kWisp) {
        const float k = tick();
        p->velocityX -= p->userData[0] * k;
        p->velocityY -= p->userData[1] * k;
        p->velocityZ -= p->userData[2] * k;
        const float d = dampingPower(kVoidD08);
        p->scaleRateX *= d;
        p->scaleRateY *= d;
        p->scaleRateZ *= d;
        if (p->alpha >= 1.0f && p->alphaRate > 0.0f) p->alphaRate = -0.04f;
    }
    if (p->alpha <= 0.0f) p->dead = 1;
}

}  // namespace keld
