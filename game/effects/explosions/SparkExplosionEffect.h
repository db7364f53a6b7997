#pragma once
// A short burst of hot sparks: sparks, each riding with a smaller white-hot
// core, fly out in every direction, slow and shrink away, while twelve plumes
// swell at the centre and fade. All particles, emitted by the trigger, drawn
// with the default blending; it ends when no particle is left.

#include <cstdint>

#include "game/effects/GameEffect.h"

namespace keld {

class SparkExplosionEffect : public GameEffect {
public:
    enum Type : uint16_t {
        kSpark = 0,  // and the core that rides with it
        kPlume = 1,
    };
    static constexpr int kTypeCount = 2;
    static constexpr int kPlumeCount = 12;

    explicit SparkExplosionEffect(float size);

    // A spark comes with its core (a clone, when the pool gives one).
    Particle* addParticle(int type) override;
    void integrateParticle(Particle* p, int32_t index) override;
    void trigger() override;

    bool withSparks = true;
    bool withPlumes = true;
    int32_t sparkCount = 30;

private:
    void setUpSpark(Particle* p);
    void setUpPlume(Particle* p);
    // Plume i's size, colour, facing and cell after its set-up.
    void shapePlume(Particle* p, int i);
};

}  // namespace keld
