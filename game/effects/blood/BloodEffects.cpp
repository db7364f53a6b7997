#include "game/effects/blood/BloodEffects.h"

#include <cmath>
#include <limits>

#include "engine/core/math/Random.h"
#include "engine/core/os/FrameClock.h"

namespace keld {

BloodEffects::BloodEffects() {
    className_ = "BloodEffects";
    framesSinceDrops = 0;
    setBlendMode(0);
    splatScale = 1.0f;
    gravity = -0.9f;
    setIgnoreLighting(true);
    integrationMode = 2;
    setTexture("bloodParticles", 170.0f, 170.0f);
    setFrameLayout(9, 3, 3);
}

Particle* BloodEffects::emitBloodParticle(int type) {
    Particle* p = emitSplat(type, nullptr);
    if (!p || type != kSplash) return p;
    p->width = p->height = 28.0f * splatScale;
    p->frame = uint16_t(localRandomInt(2, 5));
    p->pivotX = -0.16f * p->width;
    p->pivotY = -0.16f * p->height;
    p->rotationZ = localRandomFloat(0.0f, 360.0f);
    p->scaleX = p->scaleY = 0.25f;
    p->scaleRateX = p->scaleRateY = 0.2f;
    return p;
}

void BloodEffects::bleed(int32_t count, float x, float y, float z, float dropSize, float r, float g, float b,
                         float scale, float angle) {
    const float kept = splatScale;
    if (scale > 0.0f) splatScale = scale;
    splatColor = Vector3{r, g, b};
    splatPosition = Vector3{x, y, z};
    Particle* splash = emitBloodParticle(kSplash);
    if (splash && angle >= 0.0f) splash->rotationZ = angle;
    const float rate = frameRate() > 0.0f ? frameRate() : 1.0f / frameStep();
    if (float(framesSinceDrops) > 0.5f * rate) {
        emitBurst(count, x, y, z, dropSize, r, g, b);
        framesSinceDrops = 0;
    }
    splatScale = kept;
}

void BloodEffects::updateSystem() {
    SplatterEffects::updateSystem();
    if (framesSinceDrops < std::numeric_limits<int32_t>::max()) ++framesSinceDrops;
}

void BloodEffects::integrateParticle(Particle* p, int32_t index) {
    SplatterEffects::integrateParticle(p, index);
    if (p->type != kSplash || !isRunning()) return;
    const float k = tick();
    if (k != splashDampingK_) {
        splashDampingK_ = k;
        splashDamping_ = std::pow(0.8f, k);
    }
    if (p->age > 0.165f) p->alphaRate -= 0.02f * k;
    p->scaleRateX *= splashDamping_;
    p->scaleRateY *= splashDamping_;
    p->scaleRateZ *= splashDamping_;
    if (p->alphaRate < 0.0f && p->alpha <= 0.0f) p->dead = 1;
}

}  // namespace keld
