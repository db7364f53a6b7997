#pragma once
// A single burst of hot sparks where a blow is blocked or a glow bursts:
// int(20 x S) streaks, each pointing along its own flight, fly out, fall,
// shrink and fade; the effect releases itself when the last is gone. Its
// rates apply once per frame (not per tick), so at 60 frames a second the
// sparks move twice as fast as at 30. Drawn additively on "spark_ember".

#include <cstdint>

#include "game/effects/GameEffect.h"

namespace keld {

class SparkEffect : public GameEffect {
public:
    explicit SparkEffect(float size);

    // The spark set-up; the orientation step follows it.
    Particle* newParticle() override;
    // Index -1: the orientation step alone.
    void integrateParticle(Particle* p, int32_t index) override;
    void trigger() override;

    // int(20 x S), held to the room the system has.
    int32_t sparkCount() const;

    // The streak along the velocity, tilted down as the spark falls.
    static void orientAlongFlight(Particle* p);
};

}  // namespace keld
