#include "game/effects/explosions/DirtExplosionEffect.h"

#include <cmath>

#include "engine/core/math/Random.h"
#include "game/effects/explosions/GroundBurstParticles.h"

namespace keld {

namespace {

enum DirtDamping { kDirtD085 = 0, kDirtD095 = 1, kDirtD09 = 2 };
constexpr float kQuarterTurns[4] = {0.0f, 90.0f, 180.0f, 270.0f};

bool sameColour(const Vector3& a, const Vector3& b) {
    return std::fabs(a.x - b.x) <= 0.0001f && std::fabs(a.y - b.y) <= 0.0001f && std::fabs(a.z - b.z) <= 0.0001f;
}

}  // namespace

DirtExplosionEffect::DirtExplosionEffect(float size) : GameEffect(size, "DirtExplosionEffect", End::Burst) {
    // Soil is lit by the scene.
    setIgnoreLighting(false);
    setBlendMode(0);
    useSheet(kExplosionParticlesSheet, 128.0f, 128.0f, 16, 4, 4);
    setDampings({0.85f, 0.95f, 0.9f});
    setColor1(73, 51, 38, 1.0f);
}

void DirtExplosionEffect::setColor1(int32_t r, int32_t g, int32_t b, float minBrightness) {
    GameEffect::setColor1(r, g, b, minBrightness);
    color2 = color1;
}

void DirtExplosionEffect::trigger() {
    GameEffect::trigger();
    const float s = size;
    if (withClods) addParticlesOfType(kClodCount, kClod);
    // Splashes: almost flat, reaching outward.
    for (int i = 0; i < kSplashCount; ++i) {
        Particle* p = addParticle(kSoilPlume);
        if (!p) break;
        p->width = p->height = 40.0f * s;
        p->pivotY = -14.0f * s;
        p->billboardMode = 0;
        p->rotationX = 88.0f;
        p->rotationY = kQuarterTurns[i] + localRandomFloat(-20.0f, 20.0f);
        p->rotationZ = 0.0f;
    }
    addParticlesOfType(kPlumeCount, kSoilPlume);
    if (withSpikes) {
        if (withClods) {
            for (int i = 0; i < kSpikeClodCount; ++i) {
                Particle* p = addParticle(kClod);
                if (!p) break;
                p->velocityY *= localRandomFloat(1.5f, 2.5f);
            }
        }
        for (int i = 0; i < kSpikeCount; ++i) {
            Particle* p = addParticle(kSoilPlume);
            if (!p) break;
            p->width = localRandomFloat(50.0f, 70.0f) * s;
            p->height = p->width * localRandomFloat(1.5f, 2.5f);
            p->pivotY = -0.4f * p->height;
            p->billboardMode = 0;
            p->rotationX = 0.0f;
            p->rotationY = kQuarterTurns[i] + localRandomFloat(-20.0f, 20.0f);
            p->rotationZ = 0.0f;
        }
    }
    if (withDustClouds) {
        for (int i = 0; i < kFlatCloudCount; ++i) {
            Particle* p = addParticle(kDustCloud);
            if (!p) break;
            ground_burst::layCloudFlat(p, s);
        }
        addParticlesOfType(kCloudCount, kDustCloud);
    }
    if (withGroundDisc) addParticle(kGlowDisc);
}

Particle* DirtExplosionEffect::addParticle(int type) {
    Particle* p = GameEffect::addParticle(type);
    if (!p) return nullptr;
    switch (type) {
        case kSoilPlume: setUpPlume(p); break;
        case kDustCloud: setUpCloud(p); break;
        case kClod: setUpClod(p); break;
        case kGlowDisc: setUpDisc(p); break;
        default: break;
    }
    return p;
}

void DirtExplosionEffect::setUpPlume(Particle* p) {
    ground_burst::setUpPlume(p, size);
    const float f = localRandomFloat(0.6f, 1.0f);
    setScaledColor(p, color1, f);
}

void DirtExplosionEffect::setUpCloud(Particle* p) {
    ground_burst::setUpCloud(p, size);
    p->userData[0] = localRandomFloat(0.45f, 0.55f);
    // Dust is darker than the soil it rises from.
    const float f = sameColour(color2, color1) ? localRandomFloat(0.6f, 0.9f) : localRandomFloat(0.9f, 1.0f);
    setScaledColor(p, color2, f);
}

void DirtExplosionEffect::setUpClod(Particle* p) {
    const float s = size;
    p->frame = 2;
    p->width = p->height = localRandomFloat(6.0f, 8.0f) * s;
    p->scaleX = p->scaleY = localRandomFloat(0.9f, 1.0f);
    p->x = localRandomFloat(-25.0f, 25.0f) * s;
    p->y = localRandomFloat(-25.0f, 25.0f) * s;
    p->z = localRandomFloat(-25.0f, 25.0f) * s;
    p->velocityX = localRandomFloat(0.0f, 10.0f) * localRandomSign() * s;
    p->velocityY = localRandomFloat(2.0f, 15.0f) * s;
    p->velocityZ = localRandomFloat(0.0f, 10.0f) * localRandomSign() * s;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->alpha = 0.0f;
    p->alphaRate = localRandomFloat(0.2f, 0.3f);
    p->scaleRateX = p->scaleRateY = -localRandomFloat(0.012f, 0.014f);
    const float f = localRandomFloat(0.7f, 0.9f);
    setScaledColor(p, color1, f);
}

void DirtExplosionEffect::setUpDisc(Particle* p) {
    p->frame = 13;
    p->width = p->height = 80.0f * size;
    p->billboardMode = 0;
    p->rotationX = 90.0f;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->scaleX = p->scaleY = 0.4f;
    p->scaleRateX = p->scaleRateY = 0.3f;
    p->alpha = 0.4f;
    p->red = toChannel(color1.x);
    p->green = toChannel(color1.y);
    p->blue = toChannel(color1.z);
}

void DirtExplosionEffect::integrateParticle(Particle* p, int32_t index) {
    GameEffect::integrateParticle(p, index);
    const float k = tick();
    const float s = size;
    switch (p->type) {
        case kSoilPlume: ground_burst::stepPlume(p, dampingPower(kDirtD085), dampingPower(kDirtD095)); break;
        case kDustCloud:
            if (p->alpha <= 0.0f && p->age >= p->userData[0]) {
                ground_burst::startCloud(p, s, 0.2f, 0.5f);
            } else {
                if (p->age >= 1.65f) p->alphaRate = -0.05f;
                if (p->alpha > 0.0f) ground_burst::dampCloud(p, dampingPower(kDirtD095));
            }
            break;
        case kClod: {
            p->scaleRateX -= 0.001f * k;
            p->scaleRateY -= 0.001f * k;
            p->velocityY -= 0.4f * s * k;
            const float d = dampingPower(kDirtD095);
            p->velocityX *= d;
            p->velocityY *= d;
            p->velocityZ *= d;
            if (p->scaleX < 0.3f) p->alphaRate = -0.15f;
            break;
        }
        case kGlowDisc: {
            if (p->age >= 0.165f) p->alphaRate = -0.025f;
            const float d = dampingPower(kDirtD09);
            p->scaleRateX *= d;
            p->scaleRateY *= d;
            break;
        }
        default: break;
    }
    // A waiting cloud (alpha 0, no fade) stays.
    if ((p->alpha <= 0.0f && p->alphaRate < 0.0f) || p->scaleX <= 0.0f || p->scaleY <= 0.0f) p->dead = 1;
}

}  // namespace keld
