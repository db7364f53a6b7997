#pragma once
// The holy light burst: a star of long thin light rays that show one after
// another around the centre and last `duration` seconds, with sparks, a plume
// column and a ring. It reports the class name of the energy burst.
// Stopping it begins the fade at once. Additive; it ends when no particle is
// left.

#include <cstdint>

#include "game/effects/GameEffect.h"

namespace keld {

class LightBeamExplosionEffect : public GameEffect {
public:
    enum Type : uint16_t {
        kSpark = 0,
        kPlume = 1,
        kRay = 2,
        kRing = 3,
    };
    static constexpr int kSparkCount = 30;
    static constexpr int kRayCount = 10;
    static constexpr int kPlumeCount = 20;
    static constexpr int kFirstSparkPlume = 17;
    // A ray shows within min(duration - 0.1, this) seconds.
    static constexpr float kLatestAppearance = 0.5f;

    explicit LightBeamExplosionEffect(float size);

    Particle* addParticle(int type) override;
    void integrateParticle(Particle* p, int32_t index) override;
    void trigger() override;
    // The base stop, then setDuration(0): everything begins to fade.
    void stop() override;

    // Sets the length (below 0 or not finite: 0) and gives every ray a new
    // end time in [seconds, seconds + 0.1).
    void setDuration(float seconds);
    float duration() const { return duration_; }

    bool withSparks = true;
    bool withBeams = true;

private:
    void setUpSpark(Particle* p);
    void setUpPlume(Particle* p);
    void setUpRay(Particle* p);
    void setUpRing(Particle* p);

    float duration_ = 2.0f;
};

}  // namespace keld
