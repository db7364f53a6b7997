#pragma once
// A magic shield round a combatant: a translucent, slowly turning textured
// sphere that pops up from a tenth of its size when triggered, with a
// camera-facing halo at its centre; sparks (type 0) and shards (type 1) come
// when a caller adds them. Stopped, the sphere and the halo swell to 1.2 and
// fade out together in 0.3 s; it finishes once the sphere is invisible and
// no particle is left. The halo's animations have the halo as their target,
// so they end when it is released. Placement as the aura's (keepUpright).

#include <cstdint>

#include "game/effects/GameEffect.h"

namespace keld {

class Sphere;

class ShieldAuraEffect : public GameEffect {
public:
    enum Type : uint16_t {
        kSpark = 0,
        kShard = 1,
        kHalo = 3,
    };
    static constexpr const char* kSphereTexture = "plasmaSphereBW";
    static constexpr float kSphereRadius = 100.0f;
    static constexpr float kOpenSeconds = 0.8f;
    static constexpr float kFadeInSeconds = 0.4f;
    static constexpr float kCloseSeconds = 0.3f;
    static constexpr float kHaloAlpha = 0.3f;

    // A sphere of `segments` segments and rings (the spawn functions use 36).
    ShieldAuraEffect(int32_t segments, float size);

    // Also the sphere's colour, exactly (its alpha kept).
    void setColor1(int32_t r, int32_t g, int32_t b, float minBrightness) override;
    // Types 0, 1 and 3; any other is released at once (null).
    Particle* addParticle(int type) override;
    void integrateParticle(Particle* p, int32_t index) override;
    // Not the base trigger: no sound, lights or child effects.
    void trigger() override;
    // The base stop, then the swell and fade.
    void stopAfter(float seconds) override;
    void updateSystem() override;
    void updateFollow() override;
    // Forgets the halo when it goes.
    void releaseParticle(Particle* p) override;

    Sphere* sphere() const { return sphere_; }
    // Null before the trigger and after the stop.
    Particle* halo() const { return halo_; }

    uint8_t keepUpright = 1;
    uint8_t withHalo = 1;
    float sphereAlpha = 0.5f;

private:
    enum ShieldDamping { kD085 = 0, kD095 = 1 };

    void setUpSpark(Particle* p);
    void setUpShard(Particle* p);
    void setUpHalo(Particle* p);
    float sphereRadius() const;

    Sphere* sphere_ = nullptr;
    Particle* halo_ = nullptr;
};

}  // namespace keld
