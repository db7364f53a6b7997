#pragma once
// A jagged lightning bolt between two points, each a fixed point or a point
// on an object that may move. Midpoint displacement splits the bolt into
// 2^mainDepth straight segments; each is two crossed streaks with glow dots
// at its joints, and a thinner, paler copy of every piece is its core. The
// bolt shrinks away in about 20 ticks, re-flashing once per flicker left;
// in static mode the effect keeps striking random bolts about its centre.
//
// Points are in the effect's space: a bolt between world points stands at
// the layer's origin. The depth is held to 1 ... 8 (256 segments of about
// fourteen pieces), however it is asked for.

#include <cstdint>
#include <vector>

#include "engine/core/math/MathTypes.h"
#include "engine/particles/Effect.h"

namespace keld {

class Object;

class LightningEffect : public Effect {
public:
    enum Type : uint16_t {
        kStreak = 3,
        kGlow = 4,
    };
    static constexpr int32_t kMinDepth = 1;
    static constexpr int32_t kMaxDepth = 8;
    // The depth a branch (branch > 0) subdivides to.
    static constexpr int32_t kBranchDepth = 2;

    LightningEffect(float x1, float y1, float z1, float x2, float y2, float z2, float size);

    // The bolt's own set-up: sheet, culling, lighting, the fields' defaults,
    // colours. (The engine's reset re-arms a played effect: another thing.)
    virtual void resetBolt();
    // A new bolt between the two points (or their targets' points).
    virtual void strike();
    void trigger() override { strike(); }
    // Ends a timed static mode and static striking.
    void stop() override;

    virtual void setFromTarget(Object* target);
    virtual void setToTarget(Object* target);
    // Null once the target is gone (or none was set).
    Object* fromTarget() const;
    Object* toTarget() const;
    // n - 1 re-flashes, each 0.15 to 0.35 s after the one before.
    virtual void addFlickers(int32_t n);
    virtual void setStatic(int32_t depth, float radius, float rate);
    // Splits P0-P1 until its level reaches the depth, then draws it.
    virtual void buildSegment(const Vector3& p0, const Vector3& p1, float jitter, float width, int32_t level,
                              int32_t branch);

    Particle* addParticle(int type) override;
    void integrateParticle(Particle* p, int32_t index) override;
    void updateSystem() override;

    // The depth held to kMinDepth ... kMaxDepth.
    static int32_t heldDepth(int32_t depth);
    // The depth whose 2^depth segments come closest to `segmentLength` over
    // `distance` (at least 1, at most kMaxDepth).
    static int32_t depthForSegments(float distance, float segmentLength);

    Vector3 fromPoint{};
    Vector3 toPoint{};
    uint8_t fromTargetSet = 0;
    uint8_t toTargetSet = 0;
    float boltWidth = 0.0f;
    float displacement = 6.0f;
    int32_t mainDepth = 4;
    float segmentLength = 0.0f;
    // Vertical jitter: 0 up and down, 1 only up, 2 only down.
    int32_t kind = 0;
    uint8_t keepAlive = 0;
    uint8_t endWithTargets = 1;
    uint8_t staticMode = 0;
    float staticRadius = 0.0f;
    // Seconds of static mode left; 0 until stopped.
    float strikeTimer = 0.0f;
    float widthJitter = 0.0f;
    float strikeRate = 1.0f;
    uint8_t tiltX = 1;
    uint8_t tiltZ = 1;
    float glowScale = 1.0f;
    float fadeRate = -0.05f;
    // Times between re-flashes, used from the back.
    std::vector<float> flickerIntervals;
    float flickerClock = 0.0f;

private:
    // The segment itself: two crossed streaks and five glow dots.
    void drawSegment(const Vector3& p0, const Vector3& p1, float width);
    // A glow dot at p; null when refused.
    Particle* addGlow(const Vector3& p, float size, int32_t facing);
    // The core: a thinner, paler copy of every piece after `before`.
    void addCore(ParticleLink* before);
    // The point of an end in the effect's space: its target's point when it
    // has one.
    Vector3 endPoint(const Vector3& point, Object* target) const;
    bool strikesThisFrame();
    void strikeStatic();
};

}  // namespace keld
