#include "game/effects/explosions/ShockwaveExplosionEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/Random.h"
#include "engine/resources/texture/AtlasFrames.h"
#include "engine/scene/primitive/Tube.h"
#include "game/effects/EffectAnimations.h"

namespace keld {

namespace {

enum ShockwaveDamping { kShockD085 = 0, kShockD09 = 1, kShockD095 = 2 };
constexpr float kShockDegrees = 3.14159265f / 180.0f;
constexpr float kTwoPi = 6.28318531f;

}  // namespace

ShockwaveExplosionEffect::ShockwaveExplosionEffect(float size)
    : GameEffect(size, "ShockwaveExplosionEffect", End::SubObject) {
    // The first shockwave registers the tube's cell; the others reuse it.
    if (!hasAtlasFrame(kTubeFrame)) registerAtlasFrame(kTubeFrame, kExplosionParticlesSheet, 128.0f, 128.0f, 384.0f, 256.0f, 1.0f);
    useSheet(kExplosionParticlesSheet, 128.0f, 128.0f, 16, 4, 4);
    setDampings({0.85f, 0.9f, 0.95f});
    tube_ = new Tube(40, false, kTubeRadius, kTubeRadius, kTubeHeight, 1.0f, 1.0f, 0.0f, 0.0f);
    tube_->setTexture(kTubeFrame);
    tube_->setIgnoreLighting(true);
    tube_->setScale(0.0f, tube_->scaleY, 0.0f);
    tube_->alpha = 0.0f;
    addChild(tube_);
    setColor1(109, 255, 240, 1.0f);
}

void ShockwaveExplosionEffect::setColor1(int32_t r, int32_t g, int32_t b, float minBrightness) {
    GameEffect::setColor1(r, g, b, minBrightness);
    tintObject(tube_, r, g, b);
}

float ShockwaveExplosionEffect::ringRadius() const { return tube_ ? tube_->topRadius * tube_->scaleX : 0.0f; }

float ShockwaveExplosionEffect::subObjectAlpha() const { return tube_ ? tube_->alpha : 0.0f; }

int ShockwaveExplosionEffect::rimPuffCount(float last, float now, float s) {
    // No size, no spacing: no puffs (rather than an endless count).
    if (!(s > 0.0f)) return 0;
    const float whole = std::floor((now - last) / (kPuffSpacing * s));
    if (!(whole > 0.0f)) return 0;
    return whole >= float(kMaxPuffs) ? kMaxPuffs : int(whole);
}

void ShockwaveExplosionEffect::trigger() {
    GameEffect::trigger();
    const float s = size;
    if (withSparks) addParticlesOfType(kSparkCount, kSpark);
    if (withPlumes) {
        for (int i = 0; i < kFlatPlumes; ++i) {
            Particle* p = addParticle(kPlume);
            if (!p) break;
            p->billboardMode = 0;
        }
        addParticlesOfType(kPlumes, kPlume);
    }
    tube_->setPosition(tube_->x, kTubeY, tube_->z);
    tube_->setHeight(kTubeHeight * s);
    const float spin = localRandomFloat(0.1f, 0.2f) * localRandomSign();
    spinObject(tube_, spin);
    // The ring widens; its height is not scaled.
    tube_->setScale(0.1f, tube_->scaleY, 0.1f);
    // The growth from here on makes the rim puffs.
    lastCircumference = kTwoPi * ringRadius();
    animateObjectScale(tube_, 0, s, kExpandSeconds, kEaseStrongOut, 0.0f);
    animateObjectScale(tube_, 2, s, kExpandSeconds, kEaseStrongOut, 0.0f);
    tube_->alpha = 0.0f;
    animateObjectAlpha(tube_, 0.6f, 0.1f, kEaseLinear, 0.0f);
    animateObjectAlpha(tube_, 0.0f, 0.3f, kEaseLinear, 0.9f);
    if (Particle* disc = addParticle(kGlowDisc)) {
        // It turns against the tube.
        disc->rotationRateZ = -spin;
        disc->scaleX = disc->scaleY = 0.1f;
        animateParticleField(disc, &disc->scaleX, s, kExpandSeconds, kEaseStrongOut, 0.0f, {});
        animateParticleField(disc, &disc->scaleY, s, kExpandSeconds, kEaseStrongOut, 0.0f, {});
        disc->alpha = 0.01f;
        animateParticleField(disc, &disc->alpha, 1.0f, 0.1f, kEaseLinear, 0.0f, {});
        animateParticleField(disc, &disc->alpha, 0.0f, 0.3f, kEaseLinear, 0.9f, {});
    }
}

void ShockwaveExplosionEffect::beforeEnd() {
    const float c = kTwoPi * ringRadius();
    if (!(c - lastCircumference > kPuffSpacing * size)) return;
    // The first frame only records.
    if (!(lastCircumference > 0.0f)) {
        lastCircumference = c;
        return;
    }
    // What the cap holds back (and the part of a spacing) waits for the next
    // frames, so the count follows the growth, not the frame rate.
    const int n = rimPuffCount(lastCircumference, c, size);
    for (int i = 0; i < n; ++i) addParticle(kRimPuff);
    lastCircumference += float(n) * kPuffSpacing * size;
}

Particle* ShockwaveExplosionEffect::addParticle(int type) {
    Particle* p = GameEffect::addParticle(type);
    if (!p) return nullptr;
    switch (type) {
        case kSpark: setUpSpark(p); break;
        case kRimPuff: setUpRimPuff(p); break;
        case kPlume: setUpPlume(p); break;
        case kGlowDisc: setUpDisc(p); break;
        default: break;
    }
    return p;
}

void ShockwaveExplosionEffect::setUpSpark(Particle* p) {
    const float s = size;
    p->frame = 4;
    p->width = p->height = 50.0f * s * localRandomFloat(0.5f, 1.0f);
    p->x = localRandomFloat(-25.0f, 25.0f) * s;
    p->y = localRandomFloat(-25.0f, 25.0f) * s;
    p->z = localRandomFloat(-25.0f, 25.0f) * s;
    p->velocityX = localRandomFloat(2.0f, 15.0f) * localRandomSign() * s;
    p->velocityY = localRandomFloat(1.0f, 2.0f) * localRandomSign() * s;
    p->velocityZ = localRandomFloat(2.0f, 15.0f) * localRandomSign() * s;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->alphaRate = -0.03f;
    p->scaleRateX = p->scaleRateY = -localRandomFloat(0.012f, 0.018f);
    const float f = localRandomFloat(0.8f, 1.0f);
    setScaledColor(p, color1, f);
}

void ShockwaveExplosionEffect::setUpRimPuff(Particle* p) {
    const float s = size;
    p->frame = 1;
    p->width = p->height = 60.0f * s * localRandomFloat(0.5f, 1.0f);
    p->billboardMode = 0;
    p->rotationX = 90.0f;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    const float r = ringRadius() - 0.25f * p->width;
    const float a = localRandomFloat(0.0f, 360.0f) * kShockDegrees;
    p->x = std::cos(a) * r;
    p->y = tube_->y + tube_->height * localRandomFloat(0.4f, 0.6f);
    p->z = std::sin(a) * r;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateZ = localRandomFloat(-1.0f, 1.0f);
    p->alpha = localRandomFloat(0.6f, 1.0f);
    p->alphaRate = -0.035f;
    p->scaleRateX = p->scaleRateY = localRandomFloat(0.05f, 0.15f);
    const float f = localRandomFloat(0.8f, 1.0f);
    setScaledColor(p, color1, f);
}

void ShockwaveExplosionEffect::setUpPlume(Particle* p) {
    const float s = size;
    p->frame = 5;
    p->width = p->height = 35.0f * s * localRandomFloat(1.0f, 1.25f);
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

void ShockwaveExplosionEffect::setUpDisc(Particle* p) {
    p->frame = 12;
    p->width = p->height = tube_->topRadius * 2.1f;
    p->y = tube_->y + 0.5f * tube_->height;
    p->rotationX = 90.0f;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->billboardMode = 0;
    p->red = toChannel(color1.x);
    p->green = toChannel(color1.y);
    p->blue = toChannel(color1.z);
}

void ShockwaveExplosionEffect::integrateParticle(Particle* p, int32_t index) {
    GameEffect::integrateParticle(p, index);
    const float k = tick();
    switch (p->type) {
        case kSpark: {
            p->scaleRateX -= 0.002f * k;
            p->scaleRateY -= 0.002f * k;
            const float d = dampingPower(kShockD085);
            p->velocityX *= d;
            p->velocityY *= d;
            p->velocityZ *= d;
            break;
        }
        case kRimPuff: {
            const float d = dampingPower(kShockD09);
            p->scaleRateX *= d;
            p->scaleRateY *= d;
            break;
        }
        case kPlume: {
            const float d = dampingPower(kShockD085);
            p->scaleRateX *= d;
            p->scaleRateY *= d;
            p->scaleRateZ *= d;
            const float r = dampingPower(kShockD095);
            p->rotationRateX *= r;
            p->rotationRateY *= r;
            p->rotationRateZ *= r;
            if (p->age >= 0.35f) p->alphaRate = -0.03f;
            break;
        }
        default: break;  // the disc follows its animations
    }
    if (p->alpha <= 0.0f) p->dead = 1;
}

}  // namespace keld
