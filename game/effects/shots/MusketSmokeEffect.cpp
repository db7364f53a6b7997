#include "game/effects/shots/MusketSmokeEffect.h"

#include <cmath>

#include "engine/core/math/Random.h"

namespace keld {

namespace {

enum MusketDamping { kMusketD085 = 0 };
constexpr const char* kProjectileParticlesSheet = "projectileParticles.pvr";

}  // namespace

MusketSmokeEffect::MusketSmokeEffect(int32_t count, float dx, float dy, float dz, float size, float spreadGiven)
    : GameEffect(0.5f, "MusketSmokeEffect", End::Burst) {
    if (count < 0) count = int32_t(size * 0.33f);
    if (spreadGiven < 0.0f) spreadGiven = size * 0.15f;
    clearInvisibleParticles = 1;
    setBlendMode(0);
    useSheet(kProjectileParticlesSheet, 128.0f, 128.0f, 16, 4, 4);
    setDampings({0.85f});
    direction = Vector3{dx, dy, dz};
    puffCount = count;
    spread = spreadGiven;
    setColor(0xCC, 0xCC, 0xCC);
}

void MusketSmokeEffect::trigger() {
    GameEffect::trigger();
    addParticles(puffCount);
}

Particle* MusketSmokeEffect::newParticle() {
    Particle* p = GameEffect::newParticle();
    if (!p) return nullptr;
    const float f = localRandomFloat(0.8f, 1.2f);
    p->width = p->height = puffSize * f;
    p->x = localRandomFloat(-3.0f, 3.0f);
    p->y = localRandomFloat(-3.0f, 3.0f);
    p->z = localRandomFloat(-3.0f, 3.0f);
    p->rotationZ = float(localRandomInt(0, 360));
    p->frame = uint16_t(localRandomInt(0, 2));
    const int32_t rgb = getColor();
    p->red = toChannel(float((rgb >> 16) & 0xFF) * f);
    p->green = toChannel(float((rgb >> 8) & 0xFF) * f);
    p->blue = toChannel(float(rgb & 0xFF) * f);
    p->alpha = localRandomFloat(0.9f, 1.0f);
    // Across the shot (direction x up), up and down, and forward.
    const float across = localRandomFloat(-spread, spread);
    const float up = localRandomFloat(-1.5f, 1.5f);
    const float forward = spread * localRandomFloat(0.5f, 2.5f);
    const float jitter = localRandomFloat(0.9f, 1.1f);
    p->velocityX = (-direction.z * across + direction.x * forward) * jitter;
    p->velocityY = (up + direction.y * forward) * jitter;
    p->velocityZ = (direction.x * across + direction.z * forward) * jitter;
    p->rotationRateZ = float(localRandomInt(-2, 2));
    p->scaleRateX = p->scaleRateY = growthRate * f;
    p->alphaRate = -fadeRate * f;
    return p;
}

void MusketSmokeEffect::integrateParticle(Particle* p, int32_t index) {
    GameEffect::integrateParticle(p, index);
    const float k = tick();
    p->velocityY += 0.01f * k;
    const float d = dampingPower(kMusketD085);
    p->velocityX *= d;
    p->velocityY *= d;
    p->velocityZ *= d;
}

}  // namespace keld
