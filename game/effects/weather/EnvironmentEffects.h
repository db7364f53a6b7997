#pragma once
// The weather of the battle world: a fixed number of particles kept alive in
// a volume around a camera (radius R, height H = 1.6 R): rain streaks,
// snowflakes, tumbling leaves, embers, floating motes, fine dust and long
// wind streaks, each kind switched on by its own byte. Thirty times a second
// the count is topped up to its target, each enabled kind taking the whole
// shortfall; particles that leave the volume die; rain, snow and leaves
// recycle themselves at a new place when they fade. With `followCamera`
// particles are placed only in the half circle ahead of the camera and the
// volume is a square. The effect is added unmoved, so particle positions are
// world positions; it is lit by the scene's lights and stays, empty, when it
// finishes. The camera is held weakly: once it is gone nothing is topped up
// or placed and the particles fade out. Every draw is from the local stream.
//
// Sources: EnvironmentEffects.cpp (construction, the frame, placement, the
// operations), EnvironmentParticles.cpp (each kind's recipe and motion).

#include <cstdint>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "engine/particles/Effect.h"

namespace keld {

class Camera;

class EnvironmentEffects : public Effect {
public:
    enum Type : uint16_t {
        kRain = 0,
        kSplash = 2,
        kSnow = 3,
        kLeaf = 4,
        kEmber = 5,
        kMote = 6,
        kDust = 7,
        kWindStreak = 8,
    };
    // A particle's custom2 (userData[2]) with this value never recycles.
    static constexpr float kNeverRecycles = -1.0f;

    // Radius factor a (R = 1800 a, also the size S) and density b (target
    // trunc(400 b), held to 0 .. maxParticles); values that are not finite
    // are 0.
    EnvironmentEffects(Camera* camera, float radiusFactor, float density);
    ~EnvironmentEffects() override;

    Particle* addParticle(int type) override;
    void integrateParticle(Particle* p, int32_t index) override;
    // The gate, the stop's finish, the top-up, the camera's forward, then
    // the particles.
    void updateSystem() override;
    // Nothing: no sound, no children, no opening burst.
    void trigger() override {}

    void clearKinds();
    // One particle of the type at (x, y, z), `sizeFactor` times the size,
    // never recycling; null when refused.
    Particle* spawnAt(int type, float x, float y, float z, float sizeFactor);
    // A flat ground splash where the source particle is (none: at the
    // origin); null when refused.
    Particle* spawnSplash(const Particle* source);

    // The volume's height, 1.6 R.
    float volumeHeight() const { return height; }
    // The camera, or null once it is gone.
    Camera* currentCamera() const { return camera.get(); }

    // --- Fields ---------------------------------------------------------------
    Vector3 cameraForward{0.0f, 0.0f, 0.0f};
    TypedReference<Camera> camera;
    float radius = 0.0f;
    int32_t targetCount = 0;
    Vector3 wind{0.0f, 0.0f, 0.0f};
    float rainTilt = 0.0f;
    float streakLength = 1.0f;
    float streakWidth = 1.0f;
    float brightness = 1.0f;
    uint8_t followCamera = 1;
    uint8_t withRain = 0;
    uint8_t spare = 0;
    uint8_t withSnow = 0;
    uint8_t withEmbers = 0;
    uint8_t withLeaves = 0;
    uint8_t withDust = 0;
    uint8_t withMotes = 0;
    uint8_t withWindStreaks = 0;

    // The wind streak's tilt in degrees: asin(wind.y / width) with the
    // argument held to -1 .. 1; 0 for a width of 0 or a value that is not
    // finite.
    static float streakTilt(float windY, float width);

private:
    // Where placement put the last particle: its angle (degrees) and its
    // distance from the camera.
    struct Placement {
        float theta = 0.0f;
        float rho = 0.0f;
    };
    // Heights (lo, hi) as shares of H above the camera; without a camera
    // nothing is drawn or placed.
    Placement place(Particle* p, const Camera* at, float rhoLow, float lo, float hi);
    // The recipes of EnvironmentParticles.cpp.
    void setUpRain(Particle* p, const Camera* at);
    void setUpSnow(Particle* p, const Camera* at);
    void setUpLeaf(Particle* p, const Camera* at);
    void setUpEmber(Particle* p, const Camera* at);
    void setUpMote(Particle* p, const Camera* at);
    void setUpDust(Particle* p, const Camera* at);
    void setUpWindStreak(Particle* p, const Camera* at);
    // What every particle's step reads, taken once a frame: the camera and
    // its place, the volume, the step and the factors.
    struct FrameView {
        const Camera* camera = nullptr;
        Vector3 eye{0.0f, 0.0f, 0.0f};
        float forwardX = 0.0f, forwardZ = 0.0f;
        float radius = 0.0f, radiusSquared = 0.0f, halfHeight = 0.0f;
        bool follow = true;
        // Seconds, the rates' factor (k x the time scale) and k.
        float step = 0.0f, rate = 0.0f, k = 1.0f;
        bool stopping = false;
        bool ready = false;
    };
    void takeFrameView();
    bool outsideVolume(const Particle& p) const;
    void integrateKind(Particle* p);
    // The colour factor: rand(0.9, 1) x min(1, brightness).
    float shade() const;
    float dimming() const;
    void topUp();

    FrameView frame_;
};

}  // namespace keld
