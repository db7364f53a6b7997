#pragma once
// An effect of individual typed sprite particles from the shared sheet
// "singleParticles.pvr" (16 frames of 128 x 128 in 4 x 4), without any
// definition: callers spawn one particle of a numbered type at a point, or a
// burst, row, explosion, implosion, sphere or ring of them. The type picks
// the frame, size, colour, motion and fading at spawn, and a per-type update
// animates the particle afterwards. It runs from its creation.
//
// Particle userShort is the motion mode: 0 none, 1 slowing (velocity x 0.9
// per thirtieth of a second, 0.92 for the debris types 29 and 30), 2
// speeding up (x 1.05).

#include <cstdint>

#include "engine/particles/Effect.h"

namespace keld {

class SingleParticleEffects : public Effect {
public:
    static constexpr int kFrameSize = 128;

    SingleParticleEffects();

    // Particles come only from the spawn operations.
    Particle* addParticle(int type) override { return nullptr; }
    void integrateParticle(Particle* p, int32_t index) override;

    // One particle of `type` at (x, y, z); colour (r, g, b) when all are at
    // least 0, else the first tint when set, else the type's default. (ex,
    // ey, ez) is extra velocity (a streak's direction for type 14, the angle
    // in ez for type 25). Null at the system's limit.
    virtual Particle* spawnParticle(uint32_t type, int32_t r, int32_t g, int32_t b, float size, float x, float y,
                                    float z, float ex, float ey, float ez);
    virtual void spawnBurst(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size, float x,
                            float y, float z, float spread, float ex, float ey, float ez, float strength);
    // From A to B every |spacing| (+- spacingJitter), at least one particle.
    virtual void spawnRow(uint32_t type, int32_t r, int32_t g, int32_t b, float size, float x0, float y0, float z0,
                          float x1, float y1, float z1, float spacing, float spacingJitter, float positionJitter,
                          float ex, float ey, float ez, float strength);
    // Velocity bounds all 0 mean +-0.3 x size on each axis.
    virtual void spawnExplosion(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size, float x,
                                float y, float z, float vxMin, float vyMin, float vzMin, float unused, float vxMax,
                                float vyMax, float vzMax, float spread, float strength);
    virtual void spawnImplosion(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size, float x,
                                float y, float z, float vxMin, float vyMin, float vzMin, float unused, float vxMax,
                                float vyMax, float vzMax, float spread, float strength);
    virtual void spawnSphere(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size, float x,
                             float y, float z, float speedMin, float speedMax, float radius, float strength);
    virtual void spawnSphereInward(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size,
                                   float x, float y, float z, float speedMin, float speedMax, float radius,
                                   float strength);
    // Evenly about the y axis, the first on -z; speed below 0 is 0.5 x size.
    virtual void spawnRing(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size, float x,
                           float y, float z, float speed, float strength);
    virtual void setParticleStrength(Particle* p, float value);
    // A glow (frame 7) copy of a flare or puff while glowCompanions is set.
    virtual Particle* addGlowCompanion(Particle* p);

    bool spawning = false;
    Vector3 drift{0.0f, 0.0f, 0.0f};
    float rowDelay = 0.0f;
    float intensity = 1.0f;
    float flashHeightScale = 1.0f;
    bool glowCompanions = false;
    // Shared by every instance: when set, the flashes callers spawn also get
    // a frame value of their own.
    static bool sharedOptionFlag;

private:
    // Powers of the 30 Hz factor the update multiplies by, worked out once
    // per frame rate rather than per particle.
    struct Decay {
        float f30 = -1.0f;
        float p04 = 0, p08 = 0, p09 = 0, p092 = 0, p095 = 0, p105 = 0, p11 = 0;
    };
    Decay decay_;
    const Decay& decayFor(float f30);
    // intensity as a divisor: never below 0.01.
    float divisor() const;
    // The streak's crossed quad made by the last type-14 spawn, else null.
    Particle* crossedQuad_ = nullptr;
    void explode(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size, float x, float y, float z,
                 const float vMin[3], const float vMax[3], float spread, float strength, bool inward);
    void sphere(uint32_t type, int32_t count, int32_t r, int32_t g, int32_t b, float size, float x, float y, float z,
                float speedMin, float speedMax, float radius, float strength, bool inward);
};

}  // namespace keld
