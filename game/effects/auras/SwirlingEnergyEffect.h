#pragma once
// A stream of glowing energy rings: every period (the effect's
// durationScale, times a draw) it adds a thin textured ring (a Tube named
// "energy") that spins, shrinks and fades in and out, so that overlapping
// rings swirl round one spot; projectiles carry it as a trail. It has no
// particles: its rings are display children with their own animations,
// which a pause of the effect leaves running (new rings keep coming too).
// Stopped, it makes no more rings and the living ones fade out in 0.3 to
// 0.5 s; fadeOutAfter fades the whole effect and releases it.

#include <cstdint>

#include "game/effects/GameEffect.h"

namespace keld {

class Tube;

class SwirlingEnergyEffect : public GameEffect {
public:
    static constexpr float kSizeFactor = 1.25f;
    static constexpr int32_t kRingCell = 4;
    static constexpr float kFadeOutSeconds = 0.25f;

    // Size 1.25 x `size`; `period` seconds between rings.
    SwirlingEnergyEffect(float size, float period);

    // Adds one ring and schedules the next (a call bound to the effect, so
    // none comes once it is gone).
    void spawnRing();
    // After `delay` seconds the effect's alpha goes to 0 over 0.25 s
    // (Regular.easeOut) and it is removed and released; 0 does nothing.
    void fadeOutAfter(float delay);

    // The base trigger, the first ring, then the running list.
    void trigger() override;
    // Nothing while running with no delayed start pending, or once finished;
    // otherwise the base start, and then the rings' animations resume.
    void play(float delay) override;
    using GameEffect::play;
    // Only a running, unfinished effect pauses; its rings keep animating.
    void pause() override;
    // The base stop, the next ring cancelled, the rings faded out and
    // released, the effect off the running list.
    void stopAfter(float seconds) override;

    // The rings alive now (children named "energy").
    int32_t ringCount() const;

    uint8_t flatRings = 0;
    uint8_t shrinkRings = 1;
    // Seconds of a ring's fade-in (and of its fade-out).
    float ringLife = 0.2f;
    // The tube's height; -1: 0.2 x S.
    float ringHeight = -1.0f;
};

}  // namespace keld
