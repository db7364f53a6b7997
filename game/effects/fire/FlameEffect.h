#pragma once
// A fire that burns until it is stopped: every frame it emits rising,
// converging, ever faster shrinking flame particles from one tongue, or
// from four tongues set about its centre, with now and then a bright
// spark. It may follow a target (emitting where the target is, the
// particles not moving with it) and be told to stop after a delay that
// each new call restarts. Stopped, it lets its particles fade and is
// released 3 s later.
//
// Unlike other effects it ignores pausing and its rate group: only the
// world (or UI) effects switch halts it. It waits for play() like any
// effect (a delayed start holds it back).

#include <cstdint>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/core/object/Reference.h"
#include "engine/particles/SingleParticleEffects.h"

namespace keld {

class Object3D;

class FlameEffect : public SingleParticleEffects {
public:
    // What a flame particle becomes after its type-0 set-up: no type rule
    // of the base applies to it.
    static constexpr uint16_t kFlameType = 3891;
    static constexpr uint32_t kSparkType = 11;
    // Seconds from the stop to the release.
    static constexpr float kFinishDelay = 3.0f;

    struct Tongue {
        Vector3 offset{};
        float size = 0.0f;
        float strength = 0.0f;
    };

    // effectSize -1 derives the size: 6 + 0.75 x flameSize x flameStrength.
    FlameEffect(float flameSize, float flameStrength, float effectSize);
    ~FlameEffect() override;

    // Started (or stopped), not finished, and the effects of its domain
    // switched on; neither pause nor rate group count. Not cached.
    bool isRunning() override;
    bool computeRunning(bool includeDelayed, bool checkPause) override;
    // The base stop, off the running list, and the release 3 s later.
    void stop() override;
    void updateSystem() override;
    void integrateParticle(Particle* p, int32_t index) override;

    // Moves the effect to the origin and emits at the target's position
    // plus the offset from then on; null clears the target.
    virtual void setEmitterTarget(Object3D* target, float offsetX, float offsetY, float offsetZ);
    virtual int32_t tongueCount() const { return fourTongues ? 4 : 1; }
    // Stops the flame `seconds` from now; a later call restarts the countdown.
    virtual void scheduleStop(float seconds);
    // spawnParticle, then (with moveToFront) the particle first in the list.
    virtual Particle* addFlameParticle(uint32_t type, int32_t r, int32_t g, int32_t b, bool moveToFront, float size,
                                       float x, float y, float z, float vx, float vy, float vz);

    // int(5 + 0.05 x flameSize), held to 0 ... the system's limit.
    static int32_t particlesFor(float flameSize, int32_t limit);

    float flameSize = 0.0f;
    float flameStrength = 0.0f;
    uint8_t fourTongues = 0;
    int32_t particlesPerFrame = 0;
    TypedReference<Object3D> emitterTarget;
    Vector3 targetOffset{};
    Vector3 emitterCentre{};
    std::vector<Tongue> tongues;

private:
    void stopOnSchedule();
    void finishOnSchedule();
    // The second colour from the primary, the first time it is needed.
    void settleSecondColor();
    // One tongue's particles; false once a particle was refused.
    bool emitTongue(const Tongue& tongue, float particleSize, int32_t count);
    // The i-th tongue of a four-tongue flame, drawn when it has none yet.
    const Tongue& tongueAt(int32_t i);
};

}  // namespace keld
