#include "game/effects/blood/ExtraBloodEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/Random.h"

namespace keld {

ExtraBloodEffect::ExtraBloodEffect(float size) : GameEffect(size, "ExtraBloodEffect", End::Burst) {
    clearInvisibleParticles = 1;
    setBlendMode(0);
    useSheet(kSingleParticlesSheet, 128.0f, 128.0f, 16, 4, 4);
    setColor1Packed(0x880000, 0.9f);
    // Rates once per frame.
    integrationMode = 0;
}

void ExtraBloodEffect::trigger() {
    GameEffect::trigger();
    addParticles(int32_t(10.0f * size));
}

Particle* ExtraBloodEffect::newParticle() {
    Particle* p = GameEffect::newParticle();
    if (!p) return nullptr;
    const float s = size;
    p->frame = 4;
    p->billboardMode = 2;
    p->width = p->height = localRandomFloat(1.0f, 3.0f) * s;
    p->alphaRate = -localRandomFloat(0.02f, 0.06f);
    p->scaleRateX = p->scaleRateY = -localRandomFloat(0.03f, 0.05f);
    const float f = localRandomFloat(0.8f, 1.0f);
    setScaledColor(p, color1, f);
    p->velocityX = localRandomFloat(2.0f, 8.0f);
    p->velocityX *= localRandomSign();
    p->velocityY = localRandomFloat(-2.0f, 6.0f);
    p->velocityZ = localRandomFloat(2.0f, 8.0f);
    p->velocityZ *= localRandomSign();
    orientAlongFlight(p);
    return p;
}

void ExtraBloodEffect::integrateParticle(Particle* p, int32_t index) {
    GameEffect::integrateParticle(p, index);
    p->velocityY -= 0.35f;
    if (p->scaleX <= 0.0f || p->scaleY <= 0.0f) p->dead = 1;
    orientAlongFlight(p);
}

void ExtraBloodEffect::orientAlongFlight(Particle* p) {
    const float h = std::sqrt(p->velocityX * p->velocityX + p->velocityZ * p->velocityZ);
    if (!(h > 0.0f)) return;
    p->rotationY = std::acos(std::clamp(p->velocityX / h, -1.0f, 1.0f)) * 57.29578f;
    if (p->velocityZ > 0.0f) p->rotationY = -p->rotationY;
    p->rotationZ = std::atan(p->velocityY / h) * 57.29578f;
}

}  // namespace keld
