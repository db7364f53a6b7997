#include "engine/core/math/Random.h"

#include "engine/core/os/FrameClock.h"

#include "engine/core/math/TrigTables.h"

#include <cmath>
#include <map>

namespace keld {

namespace {

// Lag-1 multiply-with-carry: state = a * low32(state) + high32(state), output
// the low 32 bits. With this multiplier a * 2^32 - 1 is a safe prime, so every
// state in [1, a * 2^32 - 2] lies on a cycle of length (a * 2^32 - 2) / 2.
constexpr uint64_t kMultiplier = 4294957665u;
constexpr uint64_t kStateCount = (kMultiplier << 32) - 2;  // valid states, from 1

// Spreads a seed over 64 bits, so nearby seeds start far apart in the cycle.
uint64_t mixSeed(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// min + (max - min) * u in double, kept inside [min, max) when the rounding to
// float would land on max.
float scaleDraw(double u, float min, float max) {
    const double value = static_cast<double>(min) + (static_cast<double>(max) - min) * u;
    float result = static_cast<float>(value);
    if (max > min && result >= max) result = std::nextafter(max, min);
    return result;
}

}  // namespace

RandomGenerator::RandomGenerator(int32_t seed) {
    setSeed(seed == -1 ? localRandomInt(0, 999999) : seed);
}

RandomGenerator::RandomGenerator(int32_t seed, ExactSeed) { setSeed(seed); }

void RandomGenerator::setSeed(int32_t seed) {
    seed_ = seed;
    state_ = mixSeed(static_cast<uint32_t>(seed)) % kStateCount + 1;
}

uint32_t RandomGenerator::nextBits() {
    state_ = kMultiplier * (state_ & 0xFFFFFFFFu) + (state_ >> 32);
    return static_cast<uint32_t>(state_);
}

double RandomGenerator::next() { return nextBits() * (1.0 / 4294967296.0); }

int32_t RandomGenerator::nextInt(int32_t lo, int32_t hi) {
    if (hi <= lo) return lo;
    // floor(next() * span), done in integers: span is at most 2^32.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    const uint64_t offset = (static_cast<uint64_t>(nextBits()) * span) >> 32;
    return static_cast<int32_t>(lo + static_cast<int64_t>(offset));
}

int32_t RandomGenerator::nextSignedInt(int32_t lo, int32_t hi) {
    const int32_t value = nextInt(lo, hi);
    // Negating INT32_MIN would overflow; the nearest value stands in.
    if (next() <= 0.5) return value == INT32_MIN ? INT32_MAX : -value;
    return value;
}

// The two process-wide streams and the weighted tables. Built on first use and
// never destroyed.
struct RandomStreams {
    RandomGenerator synchronised{0, RandomGenerator::ExactSeed{}};
    uint32_t synchronisedDraws = 0;
    RandomGenerator local{0, RandomGenerator::ExactSeed{}};
    uint32_t localDraws = 0;
    FrameRateSource frameRateSource = nullptr;
    std::map<std::string, std::map<int32_t, float>> tables;

    static RandomStreams& get() {
        static RandomStreams* streams = new RandomStreams;
        return *streams;
    }

    void seed(bool sync, int32_t seed) {
        if (sync) {
            synchronised.setSeed(seed);
            synchronisedDraws = 0;
        } else {
            local.setSeed(seed);
            localDraws = 0;
        }
    }

    double draw(bool sync) {
        if (sync) {
            ++synchronisedDraws;
            return synchronised.next();
        }
        ++localDraws;
        return local.next();
    }

    int32_t drawInt(bool sync, int32_t min, int32_t max) {
        if (max <= min) return min;
        if (sync) {
            ++synchronisedDraws;
            return synchronised.nextInt(min, max);
        }
        ++localDraws;
        return local.nextInt(min, max);
    }

    bool chance(bool sync, float p) {
        if (!(p > 0.0f)) return false;
        return draw(sync) <= p;
    }

    bool eventThisFrame(bool sync, float count, float seconds, float frameRate) {
        if (!(count > 0.0f)) return false;
        if (!(frameRate > 0.0f)) frameRate = frameRateSource ? frameRateSource() : ::keld::frameRate();
        if (!(frameRate > 0.0f)) frameRate = 30.0f;  // unpaced
        const float frames = seconds * frameRate;
        // No frames to spread the events over: it is due now.
        const float p = frames > 0.0f ? count / frames : 1.0f;
        return chance(sync, p);
    }
};

void seedRandom(int32_t seed) { RandomStreams::get().seed(true, seed); }

int32_t getRandomSeed() { return RandomStreams::get().synchronised.seed(); }

int32_t syncRandomDrawCount() { return static_cast<int32_t>(RandomStreams::get().synchronisedDraws); }

int32_t randomInt(int32_t min, int32_t max) { return RandomStreams::get().drawInt(true, min, max); }

float randomFloat(float min, float max) { return scaleDraw(RandomStreams::get().draw(true), min, max); }

bool randomChance(float p) { return RandomStreams::get().chance(true, p); }

bool syncedRandomEventThisFrame(float count, float seconds, float frameRate) {
    return RandomStreams::get().eventThisFrame(true, count, seconds, frameRate);
}

void seedLocalRandom(int32_t seed) { RandomStreams::get().seed(false, seed); }

int32_t getLocalRandomSeed() { return RandomStreams::get().local.seed(); }

int32_t localRandomDrawCount() { return static_cast<int32_t>(RandomStreams::get().localDraws); }

int32_t localRandomInt(int32_t min, int32_t max) { return RandomStreams::get().drawInt(false, min, max); }

float localRandomFloat(float min, float max) { return scaleDraw(RandomStreams::get().draw(false), min, max); }

void localRandomFloats(float min, float max, float* out, int32_t count) {
    if (count <= 0) return;
    RandomStreams& streams = RandomStreams::get();
    RandomGenerator& local = streams.local;
    for (int32_t i = 0; i < count; ++i) out[i] = scaleDraw(local.next(), min, max);
    streams.localDraws += static_cast<uint32_t>(count);
}

bool localRandomChance(float p) { return RandomStreams::get().chance(false, p); }

float localRandomSign() { return RandomStreams::get().draw(false) <= 0.5 ? -1.0f : 1.0f; }

bool randomEventThisFrame(float count, float seconds, float frameRate) {
    return RandomStreams::get().eventThisFrame(false, count, seconds, frameRate);
}

void setRandomFrameRateSource(FrameRateSource source) { RandomStreams::get().frameRateSource = source; }

void setRandomWeight(const std::string& table, int32_t outcome, float weight) {
    RandomStreams::get().tables[table][outcome] = weight;
}

int32_t pickWeightedRandom(const std::string& table) {
    RandomStreams& s = RandomStreams::get();
    const auto found = s.tables.find(table);
    if (found == s.tables.end()) return -1;
    double sum = 0.0;
    for (const auto& [outcome, weight] : found->second)
        if (weight > 0.0f) sum += weight;
    // The draw range is shortened by 0.001 to keep rounding off the last
    // boundary; below that there is nothing to draw from.
    if (sum < 0.001) return -1;
    const double r = s.draw(false) * (sum - 0.001);
    double running = 0.0;
    for (const auto& [outcome, weight] : found->second) {
        if (weight > 0.0f) running += weight;
        if (running > r) return outcome;
    }
    return -1;  // unreachable: the running sum ends at sum > r
}

bool removeRandomTable(const std::string& table) { return RandomStreams::get().tables.erase(table) > 0; }

PointXZ randomPointInRing(bool synchronised, float outerRadius, float innerRadius) {
    if (!(outerRadius > 0.0f)) return {};
    RandomStreams& s = RandomStreams::get();
    // The engine's sine table, not libm: peers must agree to the bit. The
    // index is truncated, so it stays below kSinCosSteps.
    const int32_t step = static_cast<int32_t>(s.draw(synchronised) * kSinCosSteps);
    const float distance = scaleDraw(s.draw(synchronised), innerRadius, outerRadius);
    const SinCos direction = sinCosTable()[step];
    return {direction.cos * distance, direction.sin * distance};
}

PointXZ randomPointInTriangle(bool synchronised, PointXZ a, PointXZ b, PointXZ c) {
    RandomStreams& s = RandomStreams::get();
    float u = scaleDraw(s.draw(synchronised), 0.0f, 1.0f);
    float v = scaleDraw(s.draw(synchronised), 0.0f, 1.0f);
    if (v > 1.0f - u) {
        u = 1.0f - u;
        v = 1.0f - v;
    }
    return {a.x + (b.x - a.x) * u + (c.x - a.x) * v, a.z + (b.z - a.z) * u + (c.z - a.z) * v};
}

}  // namespace keld
