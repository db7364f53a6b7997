#include "game/effects/explosions/SparkExplosionEffect.h"

#include <algorithm>

#include "engine/core/math/Random.h"

namespace keld {

namespace {

enum SparkDamping { kSparkD08 = 0, kSparkD085 = 1, kSparkD095 = 2 };

}  // namespace

SparkExplosionEffect::SparkExplosionEffect(float size) : GameEffect(size, "SparkExplosionEffect", End::Burst) {
    useSheet(kExplosionParticlesSheet, 128.0f, 128.0f, 16, 4, 4);
    setDampings({0.8f, 0.85f, 0.95f});
    setColor1(255, 204, 51, 1.0f);
}

void SparkExplosionEffect::trigger() {
    GameEffect::trigger();
    if (withSparks) addParticlesOfType(sparkCount, kSpark);
    if (!withPlumes) return;
    for (int i = 0; i < kPlumeCount; ++i) {
        Particle* p = addParticle(kPlume);
        if (!p) break;
        shapePlume(p, i);
    }
}

Particle* SparkExplosionEffect::addParticle(int type) {
    Particle* p = GameEffect::addParticle(type);
    if (!p) return nullptr;
    if (type == kSpark) setUpSpark(p);
    else if (type == kPlume) setUpPlume(p);
    return p;
}

void SparkExplosionEffect::setUpSpark(Particle* p) {
    const float s = size;
    p->frame = 4;
    p->width = p->height = 30.0f * s * localRandomFloat(0.5f, 1.0f);
    p->x = localRandomFloat(-20.0f, 20.0f) * s;
    p->y = localRandomFloat(-20.0f, 20.0f) * s;
    p->z = localRandomFloat(-20.0f, 20.0f) * s;
    p->velocityX = localRandomFloat(-18.0f, 18.0f) * s;
    p->velocityY = localRandomFloat(-18.0f, 18.0f) * s;
    p->velocityZ = localRandomFloat(-18.0f, 18.0f) * s;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->alphaRate = -0.03f;
    p->scaleRateX = p->scaleRateY = -localRandomFloat(0.012f, 0.018f);
    const float f = localRandomFloat(0.95f, 1.0f);
    setScaledColor(p, color1, f);
    // The core rides with it: same place, motion, fade and shrink.
    Particle* core = cloneParticle(p, false);
    if (!core) return;
    core->width *= 0.4f;
    core->height *= 0.4f;
    core->red = toChannel(color2.x);
    core->green = toChannel(color2.y);
    core->blue = toChannel(color2.z);
}

void SparkExplosionEffect::setUpPlume(Particle* p) {
    const float s = size;
    p->frame = 5;
    p->width = p->height = 75.0f * s * localRandomFloat(1.0f, 1.25f);
    p->billboardMode = 2;
    GameEffect::tumble(p);
    p->x = localRandomFloat(-10.0f, 10.0f) * s;
    p->y = localRandomFloat(-10.0f, 10.0f) * s;
    p->z = localRandomFloat(-10.0f, 10.0f) * s;
    p->scaleRateX = p->scaleRateY = localRandomFloat(0.2f, 0.3f);
    p->red = toChannel(color1.x);
    p->green = toChannel(color1.y);
    p->blue = toChannel(color1.z);
}

void SparkExplosionEffect::shapePlume(Particle* p, int i) {
    const float grow = 0.6f + 0.4f * float(10 - i) / 10.0f;
    p->width *= grow;
    p->height *= grow;
    const float t = std::clamp(float(i - 2) * 0.12f, 0.0f, 1.0f);
    p->red = toChannel(float(p->red) + (color2.x - float(p->red)) * t);
    p->green = toChannel(float(p->green) + (color2.y - float(p->green)) * t);
    p->blue = toChannel(float(p->blue) + (color2.z - float(p->blue)) * t);
    if (i <= 4) p->billboardMode = 0;
    else if (i >= 6) p->frame = 15;
}

void SparkExplosionEffect::integrateParticle(Particle* p, int32_t index) {
    GameEffect::integrateParticle(p, index);
    const float k = tick();
    if (p->type == kSpark) {
        p->scaleRateX -= 0.002f * k;
        p->scaleRateY -= 0.002f * k;
        const float d = dampingPower(kSparkD08);
        p->velocityX *= d;
        p->velocityY *= d;
        p->velocityZ *= d;
    } else if (p->type == kPlume) {
        const float d = dampingPower(kSparkD085);
        p->scaleRateX *= d;
        p->scaleRateY *= d;
        p->scaleRateZ *= d;
        const float r = dampingPower(kSparkD095);
        p->rotationRateX *= r;
        p->rotationRateY *= r;
        p->rotationRateZ *= r;
        if (p->age >= 0.35f) p->alphaRate = -0.03f;
    }
    if (p->scaleX <= 0.0f || (p->alpha <= 0.0f && p->alphaRate < 0.0f)) p->dead = 1;
}

}  // namespace keld
