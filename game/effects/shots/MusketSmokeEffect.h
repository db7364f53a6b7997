#pragma once
// The puff of grey smoke at a gun's muzzle: puffs blown forward along the
// shot, spread sideways, rising slowly while their drift dies away, growing
// and fading over about three seconds; then the effect releases itself.

#include <cstdint>

#include "engine/core/math/MathTypes.h"
#include "game/effects/GameEffect.h"

namespace keld {

class MusketSmokeEffect : public GameEffect {
public:
    // A count below 0 is trunc(0.33 x size), a spread below 0 0.15 x size.
    MusketSmokeEffect(int32_t count, float dx, float dy, float dz, float size, float spread);

    Particle* newParticle() override;
    void integrateParticle(Particle* p, int32_t index) override;
    void trigger() override;

    Vector3 direction{0.0f, 0.0f, 0.0f};
    int32_t puffCount = 0;
    float spread = 0.0f;
    float puffSize = 24.0f;
    float growthRate = 0.01f;
    float fadeRate = 0.01f;
};

}  // namespace keld
