#pragma once
// An expanding, spinning ring of energy: a textured open tube that widens
// from the centre in 1.2 s, a flat glow disc that grows with it and turns
// against it, puffs that appear along its rim as it widens, and optional
// sparks and plumes. Additive; it ends once the tube is invisible and the
// last particle has faded.

#include <cstdint>

#include "game/effects/GameEffect.h"

namespace keld {

class Tube;

class ShockwaveExplosionEffect : public GameEffect {
public:
    enum Type : uint16_t {
        kSpark = 0,
        kRimPuff = 1,
        kPlume = 2,
        kGlowDisc = 6,
    };
    static constexpr const char* kTubeFrame = "shockwave_explosion_effect_tube";
    static constexpr float kTubeRadius = 200.0f;
    static constexpr float kTubeHeight = 30.0f;
    static constexpr float kTubeY = 10.0f;
    static constexpr float kExpandSeconds = 1.2f;
    static constexpr int kSparkCount = 20;
    static constexpr int kFlatPlumes = 5;
    static constexpr int kPlumes = 5;
    // One rim puff per this x S of new circumference, at most kMaxPuffs a frame.
    static constexpr float kPuffSpacing = 5.0f;
    static constexpr int kMaxPuffs = 8;

    explicit ShockwaveExplosionEffect(float size);

    Particle* addParticle(int type) override;
    void integrateParticle(Particle* p, int32_t index) override;
    void trigger() override;
    // Also tints the tube (unscaled, its alpha kept).
    void setColor1(int32_t r, int32_t g, int32_t b, float minBrightness) override;

    // The tube's base radius times its x scale.
    float ringRadius() const;
    Tube* tube() const { return tube_; }
    // How many rim puffs a growth from `last` to `now` makes at size s.
    static int rimPuffCount(float last, float now, float s);

    float lastCircumference = 0.0f;
    bool withSparks = true;
    bool withPlumes = true;

protected:
    void beforeEnd() override;
    float subObjectAlpha() const override;

private:
    void setUpSpark(Particle* p);
    void setUpRimPuff(Particle* p);
    void setUpPlume(Particle* p);
    void setUpDisc(Particle* p);

    Tube* tube_ = nullptr;
};

}  // namespace keld
