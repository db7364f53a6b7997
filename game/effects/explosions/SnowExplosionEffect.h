#pragma once
// A burst in snow: chunks thrown out, soft clouds that wait, hang and drift,
// and a shower of flakes that keeps falling for three seconds (one a frame).
// Lit particles, normal blending; it ends when no particle is left.

#include <cstdint>

#include "game/effects/GameEffect.h"

namespace keld {

class SnowExplosionEffect : public GameEffect {
public:
    enum Type : uint16_t {
        kChunk = 0,
        kCloud = 1,
        kFlake = 2,
    };
    static constexpr int kChunkCount = 15;
    static constexpr int kFlatCloudCount = 5;
    static constexpr int kCloudCount = 7;
    static constexpr int kFlakeCount = 50;
    static constexpr float kShowerSeconds = 3.0f;
    // A flake lies within this x S of the centre.
    static constexpr float kFlakeRadius = 75.0f;
    // Position draws before a flake takes the centre.
    static constexpr int kFlakeTries = 16;

    explicit SnowExplosionEffect(float size);

    Particle* addParticle(int type) override;
    void integrateParticle(Particle* p, int32_t index) override;
    void trigger() override;

    int32_t frameCounter = 0;
    bool withChunks = true;

protected:
    void beforeEnd() override;

private:
    void setUpChunk(Particle* p);
    void setUpCloud(Particle* p);
    void setUpFlake(Particle* p);
};

}  // namespace keld
