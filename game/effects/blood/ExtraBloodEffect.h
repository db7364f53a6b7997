#pragma once
// A spray of dark red drops from a wound: trunc(10 x S) drops fly out, fall,
// shrink away within 34 frames and are drawn along their flight; then the
// effect releases itself. Its rates apply once per frame (not per tick), so
// at 60 frames a second it moves twice as fast as at 30.

#include <cstdint>

#include "game/effects/GameEffect.h"

namespace keld {

class ExtraBloodEffect : public GameEffect {
public:
    explicit ExtraBloodEffect(float size);

    Particle* newParticle() override;
    void integrateParticle(Particle* p, int32_t index) override;
    void trigger() override;

    // A drop's rotations along its flight.
    static void orientAlongFlight(Particle* p);
};

}  // namespace keld
