#pragma once
// A bursting energy sphere: a textured sphere that pops up with an
// overshoot, glows, then bulges and vanishes, with sparks and a short column
// of plumes. Additive; it ends once the sphere is invisible and the last
// particle has faded.

#include <cstdint>

#include "game/effects/GameEffect.h"

namespace keld {

class Sphere;

class EnergySphereExplosionEffect : public GameEffect {
public:
    enum Type : uint16_t {
        kSpark = 0,
        kPlume = 1,
        kGlow = 3,
    };
    static constexpr const char* kSphereTexture = "plasmaSphereBW.pvr";
    static constexpr float kSphereRadius = 120.0f;
    static constexpr int kSparkCount = 30;
    static constexpr int kPlumeCount = 10;
    // The first plumes lie in space at the centre.
    static constexpr int kCentredPlumes = 4;

    explicit EnergySphereExplosionEffect(float size);

    Particle* addParticle(int type) override;
    void integrateParticle(Particle* p, int32_t index) override;
    void trigger() override;
    // Also tints the sphere (unscaled, its alpha kept).
    void setColor1(int32_t r, int32_t g, int32_t b, float minBrightness) override;

    Sphere* sphere() const { return sphere_; }

protected:
    float subObjectAlpha() const override;

private:
    void setUpSpark(Particle* p);
    void setUpPlume(Particle* p);
    void setUpGlow(Particle* p);

    Sphere* sphere_ = nullptr;
};

}  // namespace keld
