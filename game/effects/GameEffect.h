#pragma once
// The frame every game effect class stands on: a hand-written particle
// recipe on the engine's Effect. It sets the common look (no lighting,
// camera-facing particles, a sheet and its grid, rates per 1/30 s tick),
// holds the size S (0 for a size that is not finite or below 0) and the
// frame's tick factor k, the damping powers powf(d, k) of the class's
// constants (worked out again only when k changes), the colour approach, and
// the per-frame skeleton with its three ends:
//
//   burst       triggered and no particle left: finish
//   sub-object  the same, once the class's animated sub-object has faded
//               (beforeEnd's particles count in both)
//   fade        the class begins its end itself (triggered cleared, a fade
//               given); then it finishes on the first frame on which no
//               particle kept alpha above 0 (allFaded survived the update)
//
// Effects are presentation only: every draw is from the local stream.

#include <cstdint>
#include <initializer_list>

#include "engine/particles/Effect.h"

namespace keld {

class GameEffect : public Effect {
public:
    enum class End : uint8_t { Burst, SubObject, Fade };

    // The most damping constants a class registers.
    static constexpr int kMaxDampings = 8;

    GameEffect(float size, const char* className, End end);

    // The skeleton: inactive, only the timers; otherwise k and the powers,
    // beginFrame, the particles' update, then the class's end rule and
    // afterParticles while it still runs.
    void updateSystem() override;
    void trigger() override;

    // Colours are held to 0-255 before the base stores them.
    void setColor1(int32_t r, int32_t g, int32_t b, float minBrightness) override;
    void setColor2(int32_t r, int32_t g, int32_t b, float minBrightness) override;
    void setColor3(int32_t r, int32_t g, int32_t b, float minBrightness) override;

    // A size that is not finite or below 0 is 0.
    static float validSize(float size);
    // One channel moved toward `target` by step x k, truncated to a byte,
    // unless it is closer than |step|.
    static void approach(uint8_t& channel, float target, float step, float k);
    // A colour value as a byte, held to 0-255 and truncated.
    static uint8_t toChannel(float v);
    // A particle's colour as a colour scaled by f, each channel through toChannel.
    static void setScaledColor(Particle* p, const Vector3& color, float f);
    // A puff that starts small, turned at random and tumbling at up to 5
    // degrees a tick about each axis.
    static void tumble(Particle* p);
    // All three channels toward a colour, each with its own step.
    static void approachColor(Particle* p, const Vector3& target, float stepR, float stepG, float stepB, float k);

    bool triggered = false;
    bool allFaded = false;

protected:
    // Sheet, width and height, and its grid of `frames` in rows x columns.
    void useSheet(const char* sheet, float width, float height, int32_t frames, int32_t rows, int32_t columns);
    // The class's per-tick multipliers, in the order dampingPower reads them.
    void setDampings(std::initializer_list<float> multipliers);
    // powf(d, k) of the i-th registered multiplier for this frame.
    float dampingPower(int i) const { return powers_[i]; }
    // This frame's tick factor.
    float tick() const { return k_; }

    // Bookkeeping before the particles' update (elapsed time, counters).
    virtual void beginFrame() {}
    // Right after the particles' update, before the end rule: what a frame
    // emits that the end must count (a flake, a wisp, rim puffs).
    virtual void beforeEnd() {}
    // What follows the update while the effect runs on: emission windows,
    // the beginning of a fade end.
    virtual void afterParticles() {}
    // The alpha of the animated sub-object that a sub-object end waits for.
    virtual float subObjectAlpha() const { return 0.0f; }
    // For a fade end: a particle with alpha above 0 clears allFaded, one at
    // or below 0 is marked dead. Integrations call it last.
    void settleFade(Particle* p);

private:
    void refreshPowers();

    End end_;
    int32_t dampingCount_ = 0;
    float dampings_[kMaxDampings] = {};
    float powers_[kMaxDampings] = {};
    float k_ = 1.0f;
    float powersK_ = -1.0f;
};

}  // namespace keld
