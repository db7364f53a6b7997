#include "game/effects/fire/SparkEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/math/Random.h"

namespace keld {

namespace {

constexpr const char* kSparkTexture = "spark_ember";
constexpr float kSparkDegrees = 57.29578f;

}  // namespace

SparkEffect::SparkEffect(float size) : GameEffect(size, "SparkEffect", End::Burst) {
    clearInvisibleParticles = 1;
    setBlendMode(1);
    // The texture's own size, no grid.
    setTexture(kSparkTexture, 0.0f, 0.0f);
    // Rates once per frame.
    integrationMode = 0;
}

int32_t SparkEffect::sparkCount() const {
    const float room = float(std::max(0, maxParticles - particleCount));
    return int32_t(std::min(20.0f * size, room));
}

void SparkEffect::trigger() {
    GameEffect::trigger();
    addParticles(sparkCount());
}

Particle* SparkEffect::newParticle() {
    Particle* p = GameEffect::newParticle();
    if (!p) return nullptr;
    const float s = size;
    p->billboardMode = 0;
    p->width = localRandomFloat(10.0f, 50.0f) * s;
    p->height = localRandomFloat(8.0f, 14.0f) * s;
    p->pivotX = -p->width / 2.0f;
    p->alphaRate = -localRandomFloat(0.01f, 0.03f);
    p->scaleRateX = p->scaleRateY = -localRandomFloat(0.02f, 0.04f);
    setScaledColor(p, color1, localRandomFloat(0.8f, 1.0f));
    p->velocityX = localRandomFloat(2.0f, 8.0f);
    p->velocityX *= localRandomSign();
    p->velocityY = localRandomFloat(-2.0f, 6.0f);
    p->velocityZ = localRandomFloat(2.0f, 8.0f);
    p->velocityZ *= localRandomSign();
    integrateParticle(p, -1);
    return p;
}

void SparkEffect::integrateParticle(Particle* p, int32_t index) {
    if (index != -1) {
        GameEffect::integrateParticle(p, index);
        p->velocityY -= 0.35f;
        if (p->scaleX <= 0.0f || p->scaleY <= 0.0f) p->dead = 1;
    }
    orientAlongFlight(p);
}

void SparkEffect::orientAlongFlight(Particle* p) {
    const float h = std::sqrt(p->velocityX * p->velocityX + p->velocityZ * p->velocityZ);
    if (!(h > 0.0f)) return;
    p->rotationY = std::acos(std::clamp(p->velocityX / h, -1.0f, 1.0f)) * kSparkDegrees;
    if (p->velocityZ > 0.0f) p->rotationY = -p->rotationY;
    p->rotationZ = std::atan(p->velocityY / h) * kSparkDegrees;
}

}  // namespace keld
