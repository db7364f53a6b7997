#include "game/effects/explosions/LightBeamExplosionEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/Random.h"
#include "game/effects/explosions/EnergyExplosionEffect.h"
#include "game/effects/explosions/EnergyPlumeColumn.h"

namespace keld {

namespace {

enum LightDamping { kLightD085 = 0 };
// A shown ray's appear time: it never shows again.
constexpr float kShown = 9999999.0f;

}  // namespace

LightBeamExplosionEffect::LightBeamExplosionEffect(float size)
    : GameEffect(size, "EnergyExplosionEffect", End::Burst) {
    useSheet(kExplosionParticlesSheet, 128.0f, 128.0f, 16, 4, 4);
    setDampings({0.85f});
    setColor1(255, 255, 255, 1.0f);
}

void LightBeamExplosionEffect::setDuration(float seconds) {
    duration_ = std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
    for (ParticleLink* l = firstParticle; l; l = l->next) {
        auto* p = static_cast<Particle*>(l);
        if (p->type == kRay) p->userData[1] = localRandomFloat(duration_, duration_ + 0.1f);
    }
}

void LightBeamExplosionEffect::stop() {
    GameEffect::stop();
    setDuration(0.0f);
}

void LightBeamExplosionEffect::trigger() {
    GameEffect::trigger();
    addParticle(kRing);
    if (withSparks) addParticlesOfType(kSparkCount, kSpark);
    if (withBeams) addParticlesOfType(kRayCount, kRay);
    for (int i = 0; i < kPlumeCount; ++i) {
        Particle* p = addParticle(kPlume);
        if (!p) break;
        energy_column::shapePlume(p, i, kFirstSparkPlume, color2);
    }
}

Particle* LightBeamExplosionEffect::addParticle(int type) {
    Particle* p = GameEffect::addParticle(type);
    if (!p) return nullptr;
    switch (type) {
        case kSpark: setUpSpark(p); break;
        case kPlume: setUpPlume(p); break;
        case kRay: setUpRay(p); break;
        case kRing: setUpRing(p); break;
        default: break;
    }
    return p;
}

void LightBeamExplosionEffect::setUpSpark(Particle* p) {
    const float s = size;
    p->frame = 4;
    p->width = p->height = 40.0f * s * localRandomFloat(0.5f, 1.0f);
    p->x = localRandomFloat(-20.0f, 20.0f) * s;
    p->y = localRandomFloat(-20.0f, 20.0f) * s;
    p->z = localRandomFloat(-20.0f, 20.0f) * s;
    p->velocityX = localRandomFloat(5.0f, 20.0f) * localRandomSign() * s;
    p->velocityY = localRandomFloat(5.0f, 20.0f) * localRandomSign() * s;
    p->velocityZ = localRandomFloat(5.0f, 20.0f) * localRandomSign() * s;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateZ = localRandomFloat(-20.0f, 20.0f);
    p->alpha = localRandomFloat(0.75f, 1.0f);
    p->alphaRate = -0.03f;
    p->scaleRateX = p->scaleRateY = -localRandomFloat(0.012f, 0.018f);
    const float f = localRandomFloat(0.95f, 1.0f);
    setScaledColor(p, color1, f);
}

void LightBeamExplosionEffect::setUpPlume(Particle* p) {
    const float s = size;
    p->frame = 7;
    p->width = p->height = 60.0f * s * localRandomFloat(1.0f, 1.25f);
    p->billboardMode = localRandomChance(0.5f) ? 0 : 2;
    p->pivotY = -0.35f * p->height;
    p->rotationX = localRandomFloat(0.0f, 360.0f);
    p->rotationY = localRandomFloat(0.0f, 360.0f);
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateX = localRandomFloat(-1.0f, 1.0f);
    p->rotationRateY = localRandomFloat(-1.0f, 1.0f);
    p->rotationRateZ = localRandomFloat(-1.0f, 1.0f);
    p->x = localRandomFloat(-5.0f, 5.0f) * s;
    p->y = localRandomFloat(-5.0f, 5.0f) * s;
    p->z = localRandomFloat(-5.0f, 5.0f) * s;
    p->scaleRateX = p->scaleRateY = localRandomFloat(0.2f, 0.3f);
    p->red = toChannel(color1.x);
    p->green = toChannel(color1.y);
    p->blue = toChannel(color1.z);
}

void LightBeamExplosionEffect::setUpRay(Particle* p) {
    const float s = size;
    p->frame = 8;
    p->height = s * localRandomFloat(800.0f, 1000.0f) * 0.75f;
    p->width = 0.2f * p->height;
    p->billboardMode = 2;
    // The ray starts at the centre.
    p->pivotY = -0.45f * p->height;
    p->rotationX = localRandomFloat(0.0f, 360.0f);
    p->rotationY = localRandomFloat(0.0f, 360.0f);
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateX = localRandomFloat(-0.1f, 0.1f);
    p->rotationRateY = localRandomFloat(-0.1f, 0.1f);
    p->rotationRateZ = localRandomFloat(-0.1f, 0.1f);
    p->x = localRandomFloat(-5.0f, 5.0f) * s;
    p->y = localRandomFloat(-5.0f, 5.0f) * s;
    p->z = localRandomFloat(-5.0f, 5.0f) * s;
    // Invisible until it shows.
    p->alpha = 0.0f;
    p->red = toChannel(color1.x);
    p->green = toChannel(color1.y);
    p->blue = toChannel(color1.z);
    p->userData[0] = localRandomFloat(0.0f, std::max(0.0f, std::min(duration_ - 0.1f, kLatestAppearance)));
    p->userData[1] = localRandomFloat(duration_, duration_ + 0.1f);
}

void LightBeamExplosionEffect::setUpRing(Particle* p) {
    p->frame = 15;
    p->width = p->height = localRandomFloat(300.0f, 320.0f) * size;
    p->billboardMode = 2;
    p->y = 1.0f * size;
    p->rotationX = 90.0f;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->rotationRateZ = localRandomFloat(1.0f, 2.0f) * localRandomSign();
    p->scaleRateX = p->scaleRateY = 0.001f;
    p->alpha = 0.4f;
    brightenedRingColour(p, color1);
}

void LightBeamExplosionEffect::integrateParticle(Particle* p, int32_t index) {
    GameEffect::integrateParticle(p, index);
    const float k = tick();
    switch (p->type) {
        case kSpark: {
            p->scaleRateX -= 0.002f * k;
            p->scaleRateY -= 0.002f * k;
            const float d = dampingPower(kLightD085);
            p->velocityX *= d;
            p->velocityY *= d;
            p->velocityZ *= d;
            break;
        }
        case kPlume: {
            const float d = dampingPower(kLightD085);
            p->scaleRateX *= d;
            p->scaleRateY *= d;
            p->scaleRateZ *= d;
            if (p->age >= duration_) p->alphaRate = -0.05f;
            break;
        }
        case kRay:
            // A ray whose end came before it showed (the burst was stopped)
            // dies unseen; otherwise it shows once at its time.
            if (p->alphaRate >= 0.0f && p->age >= p->userData[1]) {
                p->alphaRate = -0.1f;
                p->scaleRateX = p->scaleRateY = -0.1f;
            } else if (p->age >= p->userData[0]) {
                p->alpha = localRandomFloat(0.7f, 0.9f);
                p->userData[0] = kShown;
            }
            break;
        case kRing:
            if (p->age >= duration_) p->alphaRate = -0.04f;
            break;
        default: break;
    }
    // A ray waiting to show does not die.
    if (p->alpha <= 0.0f && p->alphaRate < 0.0f) p->dead = 1;
}

}  // namespace keld
