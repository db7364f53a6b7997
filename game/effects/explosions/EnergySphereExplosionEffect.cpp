#include "game/effects/explosions/EnergySphereExplosionEffect.h"

#include <algorithm>

#include "engine/core/math/Random.h"
#include "engine/scene/primitive/Sphere.h"
#include "game/effects/EffectAnimations.h"

namespace keld {

namespace {

enum SphereDamping { kSphereD085 = 0, kSphereD095 = 1 };
constexpr float kSpherePopSeconds = 0.8f;
constexpr float kBulgeSeconds = 0.3f;

}  // namespace

EnergySphereExplosionEffect::EnergySphereExplosionEffect(float size)
    : GameEffect(size, "EnergySphereExplosionEffect", End::SubObject) {
    useSheet(kExplosionParticlesSheet, 128.0f, 128.0f, 16, 4, 4);
    setDampings({0.85f, 0.95f});
    sphere_ = new Sphere(12, 12, kSphereRadius);
    sphere_->alpha = 0.0f;
    sphere_->setTexture(kSphereTexture);
    spinObject(sphere_, localRandomFloat(-1.0f, 1.0f));
    addChild(sphere_);
    setColor1(109, 255, 240, 1.0f);
    setColor2(255, 255, 255, 1.0f);
}

void EnergySphereExplosionEffect::setColor1(int32_t r, int32_t g, int32_t b, float minBrightness) {
    GameEffect::setColor1(r, g, b, minBrightness);
    tintObject(sphere_, r, g, b);
}

float EnergySphereExplosionEffect::subObjectAlpha() const { return sphere_ ? sphere_->alpha : 0.0f; }

void EnergySphereExplosionEffect::trigger() {
    GameEffect::trigger();
    const float s = size;
    addParticlesOfType(kSparkCount, kSpark);
    for (int j = 0; j < kPlumeCount; ++j) {
        Particle* p = addParticle(kPlume);
        if (!p) break;
        const float grow = 0.6f + 0.4f * float(10 - j) / 10.0f;
        p->width *= grow;
        p->height *= grow;
        const float t = std::clamp(float(j - 2) * 0.1f, 0.0f, 1.0f);
        p->red = toChannel(float(p->red) + (color2.x - float(p->red)) * t);
        p->green = toChannel(float(p->green) + (color2.y - float(p->green)) * t);
        p->blue = toChannel(float(p->blue) + (color2.z - float(p->blue)) * t);
        if (j < kCentredPlumes) {
            p->billboardMode = 0;
            p->x = p->y = p->z = 0.0f;
        }
    }
    // Pops up with an overshoot, then bulges and vanishes.
    sphere_->setScale(0.1f * s, 0.1f * s, 0.1f * s);
    animateObjectScales(sphere_, s, kSpherePopSeconds, kEaseBackOut, 0.0f);
    sphere_->alpha = 0.0f;
    animateObjectAlpha(sphere_, 0.3f, 0.4f, kEaseLinear, 0.0f);
    animateObjectScales(sphere_, 1.2f * s, kBulgeSeconds, kEaseBackIn, kSpherePopSeconds);
    animateObjectAlpha(sphere_, 0.0f, kBulgeSeconds, kEaseLinear, kSpherePopSeconds);
    if (Particle* g = addParticle(kGlow)) {
        g->scaleX = g->scaleY = 0.1f * s;
        animateParticleField(g, &g->scaleX, s, kSpherePopSeconds, kEaseBackOut, 0.0f, {});
        animateParticleField(g, &g->scaleY, s, kSpherePopSeconds, kEaseBackOut, 0.0f, {});
        g->alpha = 0.01f;
        animateParticleField(g, &g->alpha, 0.5f, 0.4f, kEaseLinear, 0.0f, {});
        animateParticleField(g, &g->scaleX, 1.2f * s, kBulgeSeconds, kEaseBackIn, kSpherePopSeconds, {});
        animateParticleField(g, &g->scaleY, 1.2f * s, kBulgeSeconds, kEaseBackIn, kSpherePopSeconds, {});
        animateParticleField(g, &g->alpha, 0.0f, kBulgeSeconds, kEaseLinear, kSpherePopSeconds, {});
    }
}

Particle* EnergySphereExplosionEffect::addParticle(int type) {
    Particle* p = GameEffect::addParticle(type);
    if (!p) return nullptr;
    switch (type) {
        case kSpark: setUpSpark(p); break;
        case kPlume: setUpPlume(p); break;
        case kGlow: setUpGlow(p); break;
        default: break;
    }
    return p;
}

void EnergySphereExplosionEffect::setUpSpark(Particle* p) {
    const float s = size;
    p->frame = 4;
    p->width = p->height = 50.0f * s * localRandomFloat(0.5f, 1.0f);
    p->x = localRandomFloat(-25.0f, 25.0f) * s;
    p->y = localRandomFloat(-25.0f, 25.0f) * s;
    p->z = localRandomFloat(-25.0f, 25.0f) * s;
    p->velocityX = localRandomFloat(5.0f, 20.0f) * localRandomSign() * s;
    p->velocityY = localRandomFloat(5.0f, 20.0f) * localRandomSign() * s;
    p->velocityZ = localRandomFloat(5.0f, 20.0f) * localRandomSign() * s;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->alphaRate = -0.03f;
    p->scaleRateX = p->scaleRateY = -localRandomFloat(0.012f, 0.018f);
    const float f = localRandomFloat(0.95f, 1.0f);
    setScaledColor(p, color1, f);
}

void EnergySphereExplosionEffect::setUpPlume(Particle* p) {
    const float s = size;
    p->frame = 5;
    p->width = p->height = kSphereRadius * 2.0f * 0.4f * s * localRandomFloat(0.9f, 1.1f);
    p->billboardMode = 2;
    GameEffect::tumble(p);
    // The width already holds S: the offset grows with S squared.
    const float spread = 0.2f * p->width;
    p->x = localRandomFloat(-spread, spread) * s;
    p->y = localRandomFloat(-spread, spread) * s;
    p->z = localRandomFloat(-spread, spread) * s;
    p->scaleRateX = p->scaleRateY = localRandomFloat(0.2f, 0.3f);
    p->red = toChannel(color1.x);
    p->green = toChannel(color1.y);
    p->blue = toChannel(color1.z);
}

void EnergySphereExplosionEffect::setUpGlow(Particle* p) {
    p->frame = 13;
    p->width = p->height = kSphereRadius * 2.18f;
    p->billboardMode = 2;
    p->scaleX = p->scaleY = 0.1f;
    p->red = toChannel(color1.x);
    p->green = toChannel(color1.y);
    p->blue = toChannel(color1.z);
}

void EnergySphereExplosionEffect::integrateParticle(Particle* p, int32_t index) {
    GameEffect::integrateParticle(p, index);
    if (p->type == kSpark) {
        const float k = tick();
        p->scaleRateX -= 0.002f * k;
        p->scaleRateY -= 0.002f * k;
        const float d = dampingPower(kSphereD085);
        p->velocityX *= d;
        p->velocityY *= d;
        p->velocityZ *= d;
    } else if (p->type == kPlume) {
        const float d = dampingPower(kSphereD085);
        p->scaleRateX *= d;
        p->scaleRateY *= d;
        p->scaleRateZ *= d;
        const float r = dampingPower(kSphereD095);
        p->rotationRateX *= r;
        p->rotationRateY *= r;
        p->rotationRateZ *= r;
        if (p->age > 0.35f) p->alphaRate = -0.03f;
    }
    if (p->alpha <= 0.0f) p->dead = 1;
}

}  // namespace keld
