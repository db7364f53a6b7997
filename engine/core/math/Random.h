#pragma once
// Random numbers. Two process-wide streams:
//  - the synchronised stream, which every lockstep peer seeds alike and draws
//    from in the same order: simulation code uses only this one, and every
//    draw is counted so peers can compare how far their streams have run;
//  - the local stream, for looks only (effects, idle motion, menus): it never
//    touches the synchronised stream or its count.
// Both run on the game thread. The generator itself is integer arithmetic
// only, so a seed gives the same sequence on every machine and build.

#include <cstdint>
#include <string>

namespace keld {

// An independent seeded multiply-with-carry generator.
class RandomGenerator {
public:
    // Seed -1 takes a seed from 0 to 999999 from the local stream; seed()
    // then reports the seed that was taken.
    explicit RandomGenerator(int32_t seed);

    int32_t seed() const { return seed_; }

    // A value in [0, 1); advances the state by one step.
    double next();
    // An integer in [lo, hi], both included: one step. lo when hi <= lo,
    // without a step.
    int32_t nextInt(int32_t lo, int32_t hi);
    // nextInt(lo, hi), then one more step decides the sign: negative when
    // that value is at most 0.5.
    int32_t nextSignedInt(int32_t lo, int32_t hi);

private:
    friend struct RandomStreams;
    struct ExactSeed {};
    // Seeds with exactly this value; -1 is an ordinary seed here.
    RandomGenerator(int32_t seed, ExactSeed);
    void setSeed(int32_t seed);
    uint32_t nextBits();

    uint64_t state_ = 1;  // carry in the high half, value in the low half
    int32_t seed_ = 0;
};

// ---- The synchronised stream (seed 0 until seeded) ----

// Seeds the stream with exactly this value (-1 included), remembers it and
// sets the draw count to 0.
void seedRandom(int32_t seed);
// The seed last given to seedRandom; seeding with it again restarts the stream.
int32_t getRandomSeed();
// Values drawn from the synchronised stream since it was last seeded
// (wraps at 32 bits).
int32_t syncRandomDrawCount();
inline int32_t randomDrawCount() { return syncRandomDrawCount(); }

// [min, max] both included; min without a draw when max <= min.
int32_t randomInt(int32_t min, int32_t max);
// min + (max - min) * draw, in [min, max); always one draw, also for min == max.
float randomFloat(float min, float max);
// False without a draw when p <= 0; otherwise one draw u, true when u <= p.
bool randomChance(float p);
// True with probability count / (seconds * frameRate) from the synchronised
// stream; see randomEventThisFrame for the rules.
bool syncedRandomEventThisFrame(float count, float seconds, float frameRate);

// ---- The local stream (seed 0 until seeded) ----

// Seeds the local stream, remembers the seed and sets its draw count to 0.
void seedLocalRandom(int32_t seed);
int32_t getLocalRandomSeed();
int32_t localRandomDrawCount();

int32_t localRandomInt(int32_t min, int32_t max);
float localRandomFloat(float min, float max);
// `count` draws of localRandomFloat(min, max) into `out`, in order: the same
// values and draw count, without a call per value.
void localRandomFloats(float min, float max, float* out, int32_t count);
bool localRandomChance(float p);
// -1 when a draw is at most 0.5, else +1.
float localRandomSign();
// True with probability count / (seconds * frameRate), from the local stream.
// A frame rate of 0 or less means the current one (see setRandomFrameRateSource).
// With seconds of 0 or less the event is due every frame: true when count > 0.
// count <= 0 never happens and draws nothing; otherwise one draw.
bool randomEventThisFrame(float count, float seconds, float frameRate);

// Where the two event helpers read the current frame rate from when given
// none. Null restores the default: the frame clock's rate (30 when unpaced).
using FrameRateSource = float (*)();
void setRandomFrameRateSource(FrameRateSource source);

// ---- Named weighted tables, drawn from the local stream ----

// Sets the weight of an outcome, creating the table and the outcome on first use.
void setRandomWeight(const std::string& table, int32_t outcome, float weight);
// An outcome drawn with probability weight / sum of weights (weights of 0 or
// less, and NaN, count as 0; outcomes in ascending order). -1 when the table
// does not exist or its weights sum to less than 0.001 (nothing to draw); no
// draw then.
int32_t pickWeightedRandom(const std::string& table);
// False when the table did not exist.
bool removeRandomTable(const std::string& table);

// ---- Random points ----

// A point or offset on the ground plane.
struct PointXZ {
    float x = 0.0f;
    float z = 0.0f;
};

// An offset at a random angle (drawn first) and a random distance between the
// inner and the outer radius (drawn second), from the synchronised stream when
// `synchronised` is set, else from the local one. (0, 0) without drawing when
// the outer radius is not positive.
PointXZ randomPointInRing(bool synchronised, float outerRadius, float innerRadius);

// A point uniformly inside triangle a, b, c: draws u then v; when v > 1 - u
// both are folded back to 1 - u and 1 - v; the point is a + (b - a)u + (c - a)v.
PointXZ randomPointInTriangle(bool synchronised, PointXZ a, PointXZ b, PointXZ c);

}  // namespace keld
