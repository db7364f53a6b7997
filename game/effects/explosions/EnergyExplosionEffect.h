#pragma once
// The magical burst of spells, abilities and summons: a column of glowing
// plumes that shrink and whiten toward the top, fast sparks, glow discs, a
// faint shock ring and, with `withRays`, flame tongues (four upright).
// Additive; it ends when no particle is left.

#include <cstdint>

#include "game/effects/GameEffect.h"

namespace keld {

class EnergyExplosionEffect : public GameEffect {
public:
    enum Type : uint16_t {
        kSpark = 0,
        kPlume = 1,
        kTongue = 2,
        kGlowDisc = 5,
        kShockRing = 6,
    };
    static constexpr int kPlumeCount = 28;
    static constexpr int kFirstSparkPlume = 23;
    static constexpr int kUprightPlumes = 6;
    static constexpr int kUprightTongues = 4;
    static constexpr int kTongueCount = 8;
    static constexpr int kDiscCount = 3;

    explicit EnergyExplosionEffect(float size);

    Particle* addParticle(int type) override;
    void integrateParticle(Particle* p, int32_t index) override;
    void trigger() override;

    bool withSparks = true;
    bool withRays = true;

private:
    void setUpSpark(Particle* p);
    void setUpPlume(Particle* p);
    void setUpTongue(Particle* p);
    void setUpDisc(Particle* p);
    void setUpRing(Particle* p);
    // Stands a tongue or plume up at heading b (+-10 degrees).
    static void standUpright(Particle* p, float heading);
};

// Each channel of the primary colour plus n, at most 254 (a ring's colour).
void brightenedRingColour(Particle* p, const Vector3& primary);

}  // namespace keld
