#pragma once
// The burst of earth thrown up by ground impacts and digging units: flat
// splashes and upright plumes of soil growing outward from the centre, clods
// that fly and fall, dust clouds that rise half a second later and a flat
// disc. Lit particles, normal blending; it ends when no particle is left.
// The second colour always equals the primary one.

#include <cstdint>

#include "game/effects/GameEffect.h"

namespace keld {

class DirtExplosionEffect : public GameEffect {
public:
    enum Type : uint16_t {
        kSoilPlume = 0,
        kDustCloud = 1,
        kClod = 3,
        kGlowDisc = 4,
    };
    static constexpr int kClodCount = 25;
    static constexpr int kSplashCount = 4;
    static constexpr int kPlumeCount = 14;
    static constexpr int kSpikeClodCount = 10;
    static constexpr int kSpikeCount = 4;
    static constexpr int kFlatCloudCount = 4;
    static constexpr int kCloudCount = 6;

    explicit DirtExplosionEffect(float size);

    Particle* addParticle(int type) override;
    void integrateParticle(Particle* p, int32_t index) override;
    void trigger() override;
    // Then the second colour = the primary one.
    void setColor1(int32_t r, int32_t g, int32_t b, float minBrightness) override;

    bool withGroundDisc = true;
    bool withDustClouds = true;
    bool withClods = true;
    bool withSpikes = false;

private:
    void setUpPlume(Particle* p);
    void setUpCloud(Particle* p);
    void setUpClod(Particle* p);
    void setUpDisc(Particle* p);
};

}  // namespace keld
