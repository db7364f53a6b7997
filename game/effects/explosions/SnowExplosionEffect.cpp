#include "game/effects/explosions/SnowExplosionEffect.h"

#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"
#include "game/effects/explosions/GroundBurstParticles.h"

namespace keld {

namespace {

enum SnowDamping { kSnowD085 = 0, kSnowD095 = 1, kSnowD08 = 2 };

}  // namespace

SnowExplosionEffect::SnowExplosionEffect(float size) : GameEffect(size, "SnowExplosionEffect", End::Burst) {
    // Snow is lit by the scene.
    setIgnoreLighting(false);
    setBlendMode(0);
    useSheet(kExplosionParticlesSheet, 128.0f, 128.0f, 16, 4, 4);
    setDampings({0.85f, 0.95f, 0.8f});
    setColor1(255, 255, 255, 1.0f);
}

void SnowExplosionEffect::trigger() {
    GameEffect::trigger();
    frameCounter = 0;
    if (withChunks) addParticlesOfType(kChunkCount, kChunk);
    for (int i = 0; i < kFlatCloudCount; ++i) {
        Particle* p = addParticle(kCloud);
        if (!p) break;
        ground_burst::layCloudFlat(p, size);
    }
    addParticlesOfType(kCloudCount, kCloud);
    addParticlesOfType(kFlakeCount, kFlake);
}

void SnowExplosionEffect::beforeEnd() {
    if (float(frameCounter) < kShowerSeconds * frameRate()) addParticle(kFlake);
    ++frameCounter;
}

Particle* SnowExplosionEffect::addParticle(int type) {
    Particle* p = GameEffect::addParticle(type);
    if (!p) return nullptr;
    switch (type) {
        case kChunk: setUpChunk(p); break;
        case kCloud: setUpCloud(p); break;
        case kFlake: setUpFlake(p); break;
        default: break;
    }
    return p;
}

void SnowExplosionEffect::setUpChunk(Particle* p) {
    ground_burst::setUpPlume(p, size);
    p->red = toChannel(color1.x);
    p->green = toChannel(color1.y);
    p->blue = toChannel(color1.z);
}

void SnowExplosionEffect::setUpCloud(Particle* p) {
    ground_burst::setUpCloud(p, size);
    p->userData[0] = localRandomFloat(0.0f, 0.65f);
    // Its fade-out time.
    p->userData[1] = localRandomFloat(1.65f, 2.0f);
    p->red = toChannel(color1.x);
    p->green = toChannel(color1.y);
    p->blue = toChannel(color1.z);
}

void SnowExplosionEffect::setUpFlake(Particle* p) {
    const float s = size;
    p->frame = 4;
    // A flake is hardly larger in a larger burst.
    p->width = p->height = localRandomFloat(8.0f, 10.0f) * (1.0f + 0.25f * s);
    p->pivotY = localRandomFloat(-10.0f * s, 10.0f * s);
    // Drawn from a lopsided box until it lies within the radius; a size that
    // lets no draw do so leaves the flake at the centre.
    const float limit = kFlakeRadius * s;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    bool inside = false;
    for (int i = 0; i < kFlakeTries && !inside; ++i) {
        x = localRandomFloat(-65.0f, 75.0f) * s;
        y = localRandomFloat(-45.0f, 75.0f) * s;
        z = localRandomFloat(-65.0f, 75.0f) * s;
        inside = x * x + y * y + z * z <= limit * limit;
    }
    if (!inside) x = y = z = 0.0f;
    p->x = x;
    p->y = y;
    p->z = z;
    p->velocityX = localRandomFloat(0.0f, 4.0f) * localRandomSign() * s;
    p->velocityY = localRandomFloat(0.0f, 4.0f) * s;
    p->velocityZ = localRandomFloat(0.0f, 4.0f) * localRandomSign() * s;
    p->velocityY *= localRandomSign();
    p->scaleRateX = p->scaleRateY = p->scaleRateZ = -localRandomFloat(0.0f, 0.01f);
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateZ = localRandomFloat(-5.0f, 5.0f);
    p->alpha = 0.0f;
    p->alphaRate = localRandomFloat(0.2f, 0.3f);
    // Its fade-out time.
    p->userData[0] = localRandomFloat(0.5f, 1.65f);
    const float f = localRandomFloat(0.75f, 1.0f);
    setScaledColor(p, color1, f);
}

void SnowExplosionEffect::integrateParticle(Particle* p, int32_t index) {
    GameEffect::integrateParticle(p, index);
    const float k = tick();
    const float s = size;
    switch (p->type) {
        case kChunk: ground_burst::stepPlume(p, dampingPower(kSnowD085), dampingPower(kSnowD095)); break;
        case kCloud:
            if (p->alpha == 0.0f && p->age >= p->userData[0]) {
                ground_burst::startCloud(p, s, -0.2f, 0.2f);
            } else {
                if (p->alphaRate >= 0.0f && p->age >= p->userData[1]) p->alphaRate = -0.02f;
                if (p->alpha > 0.0f) ground_burst::dampCloud(p, dampingPower(kSnowD095));
            }
            break;
        case kFlake: {
            const float d = dampingPower(kSnowD08);
            p->velocityX *= d;
            p->velocityY = (p->velocityY - 0.3f * s * k) * d;
            p->velocityZ *= d;
            if (p->age >= p->userData[0]) p->alphaRate = -0.075f;
            break;
        }
        default: break;
    }
    if ((p->alpha <= 0.0f && p->alphaRate < 0.0f) || p->scaleX <= 0.0f) p->dead = 1;
}

}  // namespace keld
