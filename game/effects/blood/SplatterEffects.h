#pragma once
// Liquid drops thrown from a point that fall under gravity and, reaching the
// ground plane (y 0) with landing on, burst into a flat splat, an upright
// splash and four droplets, or leave a fading ground sprite instead. One
// long-lived effect serves every thrower: it runs from its creation and
// stays when empty. Every emitting operation makes its particles through
// emitSplat, so a subclass sees each one.

#include <cstdint>

#include "engine/core/math/MathTypes.h"
#include "engine/particles/Effect.h"

namespace keld {

class SplatterEffects : public Effect {
public:
    enum Type : uint16_t {
        kFallingDrop = 8000,
        kScatteredDrop = 8001,
        kDirectedDrop = 8002,
        kFlatSplat = 8003,
        kUprightSplash = 8004,
        kDroplet = 8005,
    };
    static bool isDrop(int type) {
        return type == kFallingDrop || type == kScatteredDrop || type == kDirectedDrop || type == kDroplet;
    }

    SplatterEffects();

    void integrateParticle(Particle* p, int32_t index) override;

    // Positions are relative to the effect; colours 0-255 (held to it).
    void emitDrop(float x, float y, float z, float dropSize, float r, float g, float b);
    void emitBurst(int32_t count, float x, float y, float z, float dropSize, float r, float g, float b);
    void emitBurstScaled(int32_t count, float x, float y, float z, float dropSize, float r, float g, float b,
                         float scale);
    void emitSpray(int32_t count, float x, float y, float z, float dx, float dy, float dz, float speed,
                   float dropSize, float r, float g, float b);
    // One particle of the type from the current parameters; the source
    // (a landing drop) gives the size of splats and droplets. Drops of a
    // size at or below 0 are not made (null).
    virtual Particle* emitSplat(int type, const Particle* source);
    void setSplatParams(float r, float g, float b, float x, float y, float z, float vx, float vy, float vz,
                        float splatSize);

    Vector3 splatColor{255.0f, 255.0f, 255.0f};
    Vector3 splatPosition{0.0f, 0.0f, 0.0f};
    Vector3 splatVelocity{0.0f, 0.0f, 0.0f};
    float splatSize = 1.0f;
    bool withGroundSprites = false;
    bool landing = true;
    float splatHold = 0.66f;
    float splatGrowth = 1.0f;
    float splatScale = 1.0f;
    float gravity = -0.4f;

protected:
    // The tick factor of this frame's integration.
    float tick() const;

private:
    void land(Particle* drop);
    void leaveGroundSprite(const Particle* drop);
};

}  // namespace keld
