#pragma once
// The blood of a battle: the splatter of drops on a blood sheet (cell 0 the
// drop, 1 the splat, 2-5 splash sprites), drawn normally and unlit, with a
// camera-facing splash that swells where a hit lands. One effect serves
// every fighter, so drop bursts come at most once per half second; a burst
// asked for sooner is dropped, not queued.

#include <cstdint>

#include "game/effects/blood/SplatterEffects.h"

namespace keld {

class BloodEffects : public SplatterEffects {
public:
    static constexpr uint16_t kSplash = 7000;

    BloodEffects();

    void integrateParticle(Particle* p, int32_t index) override;
    void updateSystem() override;

    // A hit: the splash (rotated by `angle` degrees, random below 0) and,
    // when half a second has passed since the last, a burst of `count`
    // drops. A scale above 0 sizes both for this call.
    void bleed(int32_t count, float x, float y, float z, float dropSize, float r, float g, float b, float scale,
               float angle);
    Particle* emitBloodParticle(int type);

    int32_t framesSinceDrops = 0;

private:
    float splashDamping_ = 0.8f;
    float splashDampingK_ = -1.0f;
};

}  // namespace keld
