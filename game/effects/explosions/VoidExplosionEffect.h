#pragma once
// A dark sphere that swells, spins, draws wisps inward for `duration`
// seconds and then collapses. Beside its particles it is driven by
// animations of the sphere and of a glow quad (the glow's carry the name
// idString + "glow"); they stand still while the effect is inactive. Normal
// blending; it ends once the sphere is invisible and the last wisp has faded.

#include <cstdint>
#include <string>

#include "game/effects/GameEffect.h"

namespace keld {

class Sphere;

class VoidExplosionEffect : public GameEffect {
public:
    enum Type : uint16_t {
        kWisp = 0,
        kGlow = 1,
    };
    static constexpr float kSphereRadius = 120.0f;

    explicit VoidExplosionEffect(float size);

    Particle* addParticle(int type) override;
    void integrateParticle(Particle* p, int32_t index) override;
    void trigger() override;
    void updateSystem() override;
    // Also colours the sphere (unscaled, its alpha kept).
    void setColor1(int32_t r, int32_t g, int32_t b, float minBrightness) override;

    // The sphere's base radius times its x scale while triggered, else 0.
    float sphereRadius() const;
    Sphere* sphere() const { return sphere_; }
    // The name the glow's animations carry.
    const std::string& glowName() const { return glowName_; }

    bool animationsRunning = true;
    int32_t frameCounter = 0;
    bool withGlow = true;
    bool emitWisps = true;
    float growDuration = 1.0f;
    float shrinkDuration = 0.4f;
    // Seconds from the trigger to the collapse; wisps stream in meanwhile
    // (below 0 counts as 0).
    float duration = 3.0f;

protected:
    void beforeEnd() override;
    float subObjectAlpha() const override;

private:
    void setUpWisp(Particle* p);
    void setUpGlow(Particle* p);
    void pauseAnimations();
    void resumeAnimations();

    Sphere* sphere_ = nullptr;
    std::string glowName_;
};

}  // namespace keld
