#include "game/effects/explosions/EnergyExplosionEffect.h"

#include <algorithm>

#include "engine/core/math/Random.h"
#include "game/effects/explosions/EnergyPlumeColumn.h"

namespace keld {

namespace {

enum EnergyDamping { kEnergyD085 = 0, kEnergyD095 = 1, kEnergyD08 = 2 };
constexpr float kTongueHeadings[EnergyExplosionEffect::kUprightTongues] = {0.0f, 60.0f, 120.0f, 180.0f};

}  // namespace

void brightenedRingColour(Particle* p, const Vector3& primary) {
    const float n = float(localRandomInt(0, 34));
    p->red = GameEffect::toChannel(std::min(254.0f, primary.x + n));
    p->green = GameEffect::toChannel(std::min(254.0f, primary.y + n));
    p->blue = GameEffect::toChannel(std::min(254.0f, primary.z + n));
}

EnergyExplosionEffect::EnergyExplosionEffect(float size) : GameEffect(size, "EnergyExplosionEffect", End::Burst) {
    useSheet(kExplosionParticlesSheet, 128.0f, 128.0f, 16, 4, 4);
    setDampings({0.85f, 0.95f, 0.8f});
    setColor1(109, 255, 240, 1.0f);
    setColor2(255, 255, 255, 1.0f);
}

void EnergyExplosionEffect::standUpright(Particle* p, float heading) {
    p->billboardMode = 0;
    p->y = 0.0f;
    p->rotationY = heading + localRandomFloat(-10.0f, 10.0f);
    p->rotationX = localRandomFloat(80.0f, 90.0f);
    p->rotationZ = 0.0f;
    p->rotationRateY = localRandomFloat(-3.0f, 3.0f);
    p->rotationRateZ = 0.0f;
}

void EnergyExplosionEffect::trigger() {
    GameEffect::trigger();
    addParticle(kShockRing);
    if (withSparks) addParticlesOfType(withRays ? 25 : 40, kSpark);
    if (withRays) {
        for (float heading : kTongueHeadings) {
            Particle* p = addParticle(kTongue);
            if (!p) break;
            standUpright(p, heading);
        }
        addParticlesOfType(kTongueCount, kTongue);
    }
    for (int i = 0; i < kPlumeCount; ++i) {
        Particle* p = addParticle(kPlume);
        if (!p) break;
        energy_column::shapePlume(p, i, kFirstSparkPlume, color2);
        if (i < kUprightPlumes) standUpright(p, 60.0f * float(i));
    }
    addParticlesOfType(kDiscCount, kGlowDisc);
}

Particle* EnergyExplosionEffect::addParticle(int type) {
    Particle* p = GameEffect::addParticle(type);
    if (!p) return nullptr;
    switch (type) {
        case kSpark: setUpSpark(p); break;
        case kPlume: setUpPlume(p); break;
        case kTongue: setUpTongue(p); break;
        case kGlowDisc: setUpDisc(p); break;
        case kShockRing: setUpRing(p); break;
        default: break;
    }
    return p;
}

void EnergyExplosionEffect::setUpSpark(Particle* p) {
    const float s = size;
    p->frame = 4;
    p->width = p->height = 30.0f * s * localRandomFloat(0.5f, 1.0f);
    p->x = localRandomFloat(-25.0f, 25.0f) * s;
    p->y = localRandomFloat(5.0f, 15.0f) * s;
    p->z = localRandomFloat(-25.0f, 25.0f) * s;
    p->velocityX = localRandomFloat(5.0f, 25.0f) * localRandomSign() * s;
    p->velocityY = localRandomFloat(5.0f, 25.0f) * localRandomSign() * s;
    p->velocityZ = localRandomFloat(5.0f, 25.0f) * localRandomSign() * s;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->alphaRate = -0.03f;
    p->scaleRateX = p->scaleRateY = -localRandomFloat(0.012f, 0.018f);
    const float f = localRandomFloat(0.95f, 1.0f);
    setScaledColor(p, color1, f);
}

void EnergyExplosionEffect::setUpPlume(Particle* p) {
    const float s = size;
    p->frame = 7;
    p->width = p->height = 75.0f * s * localRandomFloat(1.0f, 1.25f);
    p->billboardMode = localRandomChance(0.5f) ? 0 : 2;
    p->pivotY = -0.35f * p->height;
    GameEffect::tumble(p);
    p->x = localRandomFloat(-10.0f, 10.0f) * s;
    p->y = localRandomFloat(-10.0f, 10.0f) * s;
    p->z = localRandomFloat(-10.0f, 10.0f) * s;
    p->scaleRateX = p->scaleRateY = localRandomFloat(0.2f, 0.3f);
    p->red = toChannel(color1.x);
    p->green = toChannel(color1.y);
    p->blue = toChannel(color1.z);
}

void EnergyExplosionEffect::setUpTongue(Particle* p) {
    const float s = size;
    p->frame = uint16_t(localRandomInt(9, 10));
    p->width = p->height = 130.0f * s * localRandomFloat(0.2f, 1.5f);
    p->pivotY = -0.4f * p->height;
    p->rotationX = localRandomFloat(0.0f, 360.0f);
    p->rotationY = localRandomFloat(0.0f, 360.0f);
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    // It faces the camera here: only its roll turns.
    p->billboardMode = 2;
    p->rotationRateZ = localRandomFloat(-2.0f, 2.0f);
    p->scaleX = p->scaleY = 0.1f;
    p->x = localRandomFloat(-20.0f, 20.0f) * s;
    p->y = localRandomFloat(-20.0f, 20.0f) * s;
    p->z = localRandomFloat(-20.0f, 20.0f) * s;
    p->alpha = localRandomFloat(0.6f, 1.0f);
    p->scaleRateX = p->scaleRateY = localRandomFloat(0.2f, 0.3f);
    const float f = localRandomFloat(0.95f, 1.0f);
    setScaledColor(p, color1, f);
}

void EnergyExplosionEffect::setUpDisc(Particle* p) {
    p->frame = 13;
    p->width = p->height = 80.0f * size * localRandomFloat(0.6f, 1.5f);
    p->rotationX = localRandomFloat(0.0f, 360.0f);
    p->rotationY = localRandomFloat(0.0f, 360.0f);
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->billboardMode = 0;
    p->scaleX = p->scaleY = 0.4f;
    p->alpha = localRandomFloat(0.4f, 1.0f);
    p->scaleRateX = p->scaleRateY = 0.5f;
    p->red = toChannel(color1.x);
    p->green = toChannel(color1.y);
    p->blue = toChannel(color1.z);
}

void EnergyExplosionEffect::setUpRing(Particle* p) {
    p->frame = 15;
    p->width = p->height = localRandomFloat(500.0f, 520.0f) * size;
    p->billboardMode = 2;
    p->y = 1.0f * size;
    p->rotationX = 90.0f;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateZ = localRandomFloat(1.0f, 2.0f) * localRandomSign();
    p->alpha = 0.2f;
    p->scaleRateX = p->scaleRateY = 0.001f;
    brightenedRingColour(p, color1);
}

void EnergyExplosionEffect::integrateParticle(Particle* p, int32_t index) {
    GameEffect::integrateParticle(p, index);
    const float k = tick();
    switch (p->type) {
        case kSpark: {
            p->scaleRateX -= 0.002f * k;
            p->scaleRateY -= 0.002f * k;
            const float d = dampingPower(kEnergyD085);
            p->velocityX *= d;
            p->velocityY *= d;
            p->velocityZ *= d;
            break;
        }
        case kPlume:
        case kTongue: {
            const float d = dampingPower(kEnergyD085);
            p->scaleRateX *= d;
            p->scaleRateY *= d;
            p->scaleRateZ *= d;
            const float r = dampingPower(kEnergyD095);
            p->rotationRateX *= r;
            p->rotationRateY *= r;
            p->rotationRateZ *= r;
            if (p->age >= 0.35f) p->alphaRate = -0.03f;
            break;
        }
        case kGlowDisc: {
            if (p->age >= 0.165f) p->alphaRate = -0.035f;
            const float d = dampingPower(kEnergyD08);
            p->scaleRateX *= d;
            p->scaleRateY *= d;
            break;
        }
        case kShockRing:
            if (p->age > 0.4f) p->alphaRate = -0.02f;
            break;
        default: break;
    }
    if (p->alpha <= 0.0f || p->scaleX <= 0.0f) p->dead = 1;
}

}  // namespace keld
