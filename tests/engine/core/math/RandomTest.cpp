#include "engine/core/math/Random.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace keld;

namespace {

double fraction(uint32_t bits) { return bits / 4294967296.0; }

// The first values of a fresh generator with this seed.
std::vector<double> firstValues(int32_t seed, int count) {
    RandomGenerator g(seed);
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(g.next());
    return values;
}

}  // namespace

// These sequences are what peers agree on; they must never change.
TEST(RandomGenerator, GoldenSequences) {
    struct Case {
        int32_t seed;
        std::vector<uint32_t> bits;
    };
    const Case cases[] = {
        {0, {467892201u, 1216451810u, 1491292530u, 948730476u, 3958480718u, 3245619882u}},
        {1, {556435310u, 3389343054u, 3839897884u, 1001233209u, 3164432915u, 1435759015u}},
        {100, {2127973561u, 822898154u, 1010508736u, 1009152629u, 1372527419u, 2106915065u}},
    };
    for (const Case& c : cases) {
        RandomGenerator g(c.seed);
        EXPECT_EQ(g.seed(), c.seed);
        for (size_t i = 0; i < c.bits.size(); ++i) EXPECT_EQ(g.next(), fraction(c.bits[i])) << c.seed << " #" << i;
    }
    // Integers and signed integers drawn the same way, pinned alike.
    RandomGenerator dice(3);
    std::vector<int32_t> rolls;
    for (int i = 0; i < 10; ++i) rolls.push_back(dice.nextInt(1, 6));
    EXPECT_EQ(rolls, (std::vector<int32_t>{6, 3, 5, 4, 6, 4, 6, 4, 3, 1}));
    RandomGenerator wide(5);
    std::vector<int32_t> wideValues;
    for (int i = 0; i < 4; ++i) wideValues.push_back(wide.nextInt(INT32_MIN, INT32_MAX));
    EXPECT_EQ(wideValues, (std::vector<int32_t>{1731640967, -1627401607, 753362534, -914721135}));
}

TEST(RandomGenerator, ValuesStayInRangeAndSpread) {
    RandomGenerator g(7);
    double sum = 0.0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double v = g.next();
        ASSERT_GE(v, 0.0);
        ASSERT_LT(v, 1.0);
        sum += v;
    }
    EXPECT_NEAR(sum / n, 0.5, 0.01);
}

TEST(RandomGenerator, NextIntCoversBothEndsAndNothingElse) {
    struct Case {
        int32_t lo, hi;
    };
    const Case cases[] = {{1, 6}, {-3, 3}, {0, 1}, {INT32_MAX - 2, INT32_MAX}, {INT32_MIN, INT32_MIN + 2}};
    for (const Case& c : cases) {
        RandomGenerator g(3);
        std::set<int32_t> seen;
        for (int i = 0; i < 2000; ++i) {
            const int32_t v = g.nextInt(c.lo, c.hi);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            seen.insert(v);
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.hi - c.lo + 1)) << c.lo << ".." << c.hi;
    }
    // The whole int range: the span of 2^32 must not overflow.
    RandomGenerator g(4);
    bool negative = false, positive = false;
    for (int i = 0; i < 100; ++i) {
        const int32_t v = g.nextInt(INT32_MIN, INT32_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(RandomGenerator, EmptyRangeGivesLowWithoutAStep) {
    const std::vector<double> fresh = firstValues(9, 1);
    for (auto [lo, hi] : {std::pair{5, 5}, std::pair{5, 4}, std::pair{INT32_MAX, INT32_MIN}}) {
        RandomGenerator g(9);
        EXPECT_EQ(g.nextInt(lo, hi), lo);
        EXPECT_EQ(g.next(), fresh[0]);
    }
}

TEST(RandomGenerator, NextSignedIntGoldenValues) {
    // Two steps each: the magnitude, then the sign.
    RandomGenerator g(11);
    std::vector<int32_t> values;
    for (int i = 0; i < 12; ++i) values.push_back(g.nextSignedInt(1, 9));
    EXPECT_EQ(values, (std::vector<int32_t>{7, 9, -4, -2, 4, 6, 7, -7, 6, -3, -5, -9}));
}

TEST(RandomGenerator, SeedMinusOneTakesItsSeedFromTheLocalStream) {
    seedRandom(5);
    seedLocalRandom(21);
    RandomGenerator g(-1);
    EXPECT_EQ(g.seed(), 250559);
    EXPECT_EQ(localRandomDrawCount(), 1);
    EXPECT_EQ(syncRandomDrawCount(), 0);
    EXPECT_EQ(g.next(), 0x1.2141bfc8p-1);
}

TEST(LocalRandom, ABatchOfFloatsIsTheSameAsADrawAtATime) {
    struct Case {
        int32_t count;
        float min, max;
    };
    for (const Case& c : {Case{0, -1.0f, 1.0f}, Case{1, 0.0f, 1.0f}, Case{7, -1.0f, 1.0f}, Case{64, 2.0f, 2.0f}}) {
        SCOPED_TRACE(c.count);
        seedLocalRandom(31);
        localRandomInt(0, 9);  // a batch goes on from where the stream is
        std::vector<float> single;
        for (int32_t i = 0; i < c.count; ++i) single.push_back(localRandomFloat(c.min, c.max));
        const int32_t draws = localRandomDrawCount();
        const float after = localRandomFloat(0.0f, 1.0f);

        seedLocalRandom(31);
        localRandomInt(0, 9);
        std::vector<float> batch(size_t(c.count) + 1, -5.0f);
        localRandomFloats(c.min, c.max, batch.data(), c.count);
        EXPECT_EQ(batch.back(), -5.0f);  // nothing past the count
        batch.pop_back();
        EXPECT_EQ(batch, single);
        EXPECT_EQ(localRandomDrawCount(), draws);
        EXPECT_EQ(localRandomFloat(0.0f, 1.0f), after);
    }
    seedLocalRandom(0);
}

TEST(SynchronisedRandom, DrawsAreCountedOnlyWhenMade) {
    struct Case {
        const char* name;
        std::function<void()> call;
        int draws;
    };
    const Case cases[] = {
        {"randomInt(1, 6)", [] { randomInt(1, 6); }, 1},
        {"randomInt(5, 5)", [] { EXPECT_EQ(randomInt(5, 5), 5); }, 0},
        {"randomInt(5, 4)", [] { EXPECT_EQ(randomInt(5, 4), 5); }, 0},
        {"randomFloat(0, 1)", [] { randomFloat(0.0f, 1.0f); }, 1},
        {"randomFloat(2, 2)", [] { EXPECT_EQ(randomFloat(2.0f, 2.0f), 2.0f); }, 1},
        {"randomChance(0)", [] { EXPECT_FALSE(randomChance(0.0f)); }, 0},
        {"randomChance(-1)", [] { EXPECT_FALSE(randomChance(-1.0f)); }, 0},
        {"randomChance(1)", [] { EXPECT_TRUE(randomChance(1.0f)); }, 1},
        {"randomChance(0.5)", [] { randomChance(0.5f); }, 1},
        {"synced event, count 0", [] { EXPECT_FALSE(syncedRandomEventThisFrame(0.0f, 1.0f, 30.0f)); }, 0},
        {"synced event", [] { syncedRandomEventThisFrame(1.0f, 1.0f, 30.0f); }, 1},
        {"ring, synchronised", [] { randomPointInRing(true, 2.0f, 1.0f); }, 2},
        {"ring, no outer radius", [] { EXPECT_EQ(randomPointInRing(true, 0.0f, 0.0f).x, 0.0f); }, 0},
        {"triangle, synchronised", [] { randomPointInTriangle(true, {0, 0}, {1, 0}, {0, 1}); }, 2},
        {"local draws", [] {
             localRandomInt(1, 6);
             localRandomFloat(0.0f, 1.0f);
             localRandomChance(0.5f);
             localRandomSign();
             randomEventThisFrame(1.0f, 1.0f, 30.0f);
             randomPointInRing(false, 2.0f, 1.0f);
             randomPointInTriangle(false, {0, 0}, {1, 0}, {0, 1});
             setRandomWeight("countTest", 1, 1.0f);
             pickWeightedRandom("countTest");
             removeRandomTable("countTest");
         },
         0},
    };
    for (const Case& c : cases) {
        seedRandom(77);
        randomInt(0, 10);
        c.call();
        EXPECT_EQ(syncRandomDrawCount(), 1 + c.draws) << c.name;
    }
}

TEST(SynchronisedRandom, SeedingRestartsTheStreamAndTheCount) {
    seedRandom(100);
    EXPECT_EQ(getRandomSeed(), 100);
    EXPECT_EQ(syncRandomDrawCount(), 0);
    // Each draw takes the stream's next value, scaled into the range.
    for (float expected : {0x1.70e1e6p-1f, -0x1.412f36p+0f, -0x1.f0ff3p-1f}) {
        EXPECT_EQ(randomFloat(-2.5f, 4.0f), expected);
    }
    EXPECT_EQ(syncRandomDrawCount(), 3);
    EXPECT_EQ(getRandomSeed(), 100);

    // -1 is an ordinary match seed: it never reaches for the local stream.
    seedLocalRandom(3);
    seedRandom(-1);
    const int32_t first = randomInt(0, 1000000);
    seedLocalRandom(4);
    seedRandom(-1);
    EXPECT_EQ(randomInt(0, 1000000), first);
    EXPECT_EQ(getRandomSeed(), -1);
    EXPECT_EQ(localRandomDrawCount(), 0);
}

TEST(SynchronisedRandom, LocalDrawsLeaveTheSynchronisedSequenceAlone) {
    seedRandom(42);
    std::vector<int32_t> plain;
    for (int i = 0; i < 5; ++i) plain.push_back(randomInt(0, 1000));
    EXPECT_EQ(plain, (std::vector<int32_t>{952, 479, 709, 681, 363}));

    seedRandom(42);
    seedLocalRandom(1);
    std::vector<int32_t> mixed;
    for (int i = 0; i < 5; ++i) {
        localRandomFloat(0.0f, 1.0f);
        localRandomInt(0, 9);
        mixed.push_back(randomInt(0, 1000));
    }
    EXPECT_EQ(mixed, plain);
    EXPECT_EQ(localRandomDrawCount(), 10);
    EXPECT_EQ(syncRandomDrawCount(), 5);
}

TEST(LocalRandom, SeedAndCount) {
    seedLocalRandom(9);
    EXPECT_EQ(getLocalRandomSeed(), 9);
    EXPECT_EQ(localRandomDrawCount(), 0);
    EXPECT_EQ(localRandomInt(3, 3), 3);
    EXPECT_EQ(localRandomDrawCount(), 0);
    EXPECT_FALSE(localRandomChance(0.0f));
    EXPECT_EQ(localRandomDrawCount(), 0);
    EXPECT_TRUE(localRandomChance(1.0f));
    EXPECT_EQ(localRandomDrawCount(), 1);
    EXPECT_EQ(localRandomSign(), 1.0f);
    EXPECT_EQ(localRandomFloat(0.0f, 1.0f), 0x1.454902p-1f);
}

TEST(Random, FloatsNeverReachTheUpperBound) {
    // Between two neighbouring floats every value above the middle would
    // round up to the upper bound.
    const float lo = 1.0f, hi = std::nextafter(1.0f, 2.0f);
    seedRandom(1);
    seedLocalRandom(1);
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(randomFloat(lo, hi), lo);
        ASSERT_EQ(localRandomFloat(lo, hi), lo);
    }
    for (int i = 0; i < 1000; ++i) {
        const float v = randomFloat(-2.5f, 4.0f);
        ASSERT_GE(v, -2.5f);
        ASSERT_LT(v, 4.0f);
    }
}

namespace {
float fixedRate = 0.0f;
float fixedFrameRate() { return fixedRate; }
}  // namespace

TEST(Random, EventsThisFrame) {
    struct Case {
        const char* name;
        float count, seconds, frameRate, sourceRate;
        bool certainlyTrue;  // else certainly false
        int draws;
    };
    const Case cases[] = {
        {"once per frame", 30.0f, 1.0f, 30.0f, 0.0f, true, 1},
        {"no time: due now", 1.0f, 0.0f, 30.0f, 0.0f, true, 1},
        {"no time, no frame rate", 1.0f, 0.0f, 0.0f, 0.0f, true, 1},
        {"count 0", 0.0f, 1.0f, 30.0f, 0.0f, false, 0},
        {"count 0, no time", 0.0f, 0.0f, 30.0f, 0.0f, false, 0},
        {"current rate of 2", 2.0f, 1.0f, 0.0f, 2.0f, true, 1},
        {"current rate of 2, negative given", 2.0f, 1.0f, -5.0f, 2.0f, true, 1},
    };
    for (const Case& c : cases) {
        fixedRate = c.sourceRate;
        setRandomFrameRateSource(c.sourceRate > 0.0f ? fixedFrameRate : nullptr);
        for (int i = 0; i < 50; ++i) {
            seedLocalRandom(i);
            seedRandom(i);
            EXPECT_EQ(randomEventThisFrame(c.count, c.seconds, c.frameRate), c.certainlyTrue) << c.name;
            EXPECT_EQ(syncedRandomEventThisFrame(c.count, c.seconds, c.frameRate), c.certainlyTrue) << c.name;
            EXPECT_EQ(localRandomDrawCount(), c.draws) << c.name;
            EXPECT_EQ(syncRandomDrawCount(), c.draws) << c.name;
        }
    }
    setRandomFrameRateSource(nullptr);

    // Without a frame rate given or installed, 30 frames per second: one event
    // per second comes about once in 30 frames.
    seedLocalRandom(5);
    int hits = 0;
    for (int i = 0; i < 30000; ++i) hits += randomEventThisFrame(1.0f, 1.0f, 0.0f);
    EXPECT_NEAR(hits, 1000, 120);
}

TEST(WeightedRandom, Picks) {
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, float>> weights;
        int32_t only;  // the one possible outcome, or -1 for none
    };
    const Case cases[] = {
        {"single", {{4, 2.0f}}, 4},
        {"zero and negative weights are never picked", {{1, 0.0f}, {2, -3.0f}, {3, 0.5f}, {4, 0.0f}}, 3},
        {"NaN counts as 0", {{1, std::nanf("")}, {2, 1.0f}}, 2},
        {"all zero", {{1, 0.0f}, {2, 0.0f}}, -1},
        {"all negative", {{1, -1.0f}}, -1},
        {"sum below the draw margin", {{1, 0.0004f}, {2, 0.0004f}}, -1},
        {"weight overwritten to 0", {{1, 5.0f}, {2, 1.0f}, {1, 0.0f}}, 2},
    };
    for (const Case& c : cases) {
        removeRandomTable("t");
        for (auto [outcome, weight] : c.weights) setRandomWeight("t", outcome, weight);
        seedLocalRandom(1);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(pickWeightedRandom("t"), c.only) << c.name;
        EXPECT_EQ(localRandomDrawCount(), c.only == -1 ? 0 : 100) << c.name;
    }
    EXPECT_TRUE(removeRandomTable("t"));
    EXPECT_FALSE(removeRandomTable("t"));
    EXPECT_EQ(pickWeightedRandom("t"), -1);
    EXPECT_EQ(pickWeightedRandom("never made"), -1);
}

TEST(WeightedRandom, FollowsTheWeights) {
    removeRandomTable("w");
    setRandomWeight("w", 7, 3.0f);
    setRandomWeight("w", 2, 1.0f);
    seedLocalRandom(12);
    int sevens = 0, twos = 0;
    for (int i = 0; i < 8000; ++i) {
        const int32_t v = pickWeightedRandom("w");
        sevens += v == 7;
        twos += v == 2;
    }
    EXPECT_EQ(sevens + twos, 8000);
    EXPECT_NEAR(sevens, 6000, 200);
    removeRandomTable("w");
}

TEST(RandomPoint, TriangleStaysInsideAndFollowsTheDrawOrder) {
    const PointXZ a{1, 1}, b{5, 1}, c{1, 3};
    seedRandom(8);
    seedLocalRandom(8);
    for (int i = 0; i < 2000; ++i) {
        const PointXZ p = randomPointInTriangle(i % 2 == 0, a, b, c);
        // Barycentric weights of b and c; both and their sum within [0, 1].
        const float u = (p.x - a.x) / 4.0f, v = (p.z - a.z) / 2.0f;
        ASSERT_GE(u, -1e-6f);
        ASSERT_GE(v, -1e-6f);
        ASSERT_LE(u + v, 1.0f + 1e-6f);
    }

    // u comes first, v second; a pair past the diagonal is folded back
    // (seeds 1, 3 and 4 fold). Peers place units by these exact values.
    struct Golden {
        int32_t seed;
        float x, z;
    };
    const Golden golden[] = {
        {1, 0x1.09543cp-3f, 0x1.940a8ap-1f}, {2, 0x1.4654p-5f, 0x1.e714fp-3f},   {3, 0x1.15d5bp-3f, 0x1.2d7858p-1f},
        {4, 0x1.053d5p-1f, 0x1.e0fd2p-5f},   {5, 0x1.8c941p-4f, 0x1.c2005cp-1f}, {6, 0x1.410c08p-5f, 0x1.e69d04p-3f},
    };
    for (const Golden& g : golden) {
        for (bool sync : {true, false}) {
            seedRandom(g.seed);
            seedLocalRandom(g.seed);
            const PointXZ p = randomPointInTriangle(sync, {0, 0}, {1, 0}, {0, 1});
            EXPECT_EQ(p.x, g.x) << g.seed;
            EXPECT_EQ(p.z, g.z) << g.seed;
        }
    }
}

TEST(RandomPoint, RingWithoutOuterRadiusIsTheCentre) {
    for (float outer : {0.0f, -1.0f, std::nanf("")}) {
        for (bool sync : {true, false}) {
            seedRandom(1);
            seedLocalRandom(1);
            const PointXZ p = randomPointInRing(sync, outer, 0.5f);
            EXPECT_EQ(p.x, 0.0f);
            EXPECT_EQ(p.z, 0.0f);
            EXPECT_EQ(syncRandomDrawCount() + localRandomDrawCount(), 0);
        }
    }
}

TEST(RandomPoint, RingGoldenPoints) {
    // The angle is drawn first (a step of the engine's sine table), the
    // distance between the radii second. Peers place units by these exact
    // values, from either stream.
    struct Golden {
        float outer, inner;
        int32_t seed;
        float x, z;
    };
    const Golden golden[] = {
        {3, 1, 0, 0x1.36b798p+0f, 0x1.fb038ap-1f},   {3, 1, 1, 0x1.c53254p+0f, 0x1.dfdc96p+0f},
        {3, 1, 7, 0x1.d475c4p-4f, -0x1.5e031ap+1f},  {3, 1, 63, 0x1.46b4fep-1f, -0x1.e4b704p-1f},
        {2, 0, 0, 0x1.c170d8p-2f, 0x1.6eb036p-2f},   {2, 0, 1, 0x1.156c14p+0f, 0x1.25becp+0f},
        {2, 0, 7, 0x1.294b06p-4f, -0x1.bc3f72p+0f},  {2, 0, 63, 0x1.445856p-4f, -0x1.e135ecp-4f},
        {5, 5, 0, 0x1.efe474p+1f, 0x1.94964cp+1f},   {5, 5, 1, 0x1.b76f98p+1f, 0x1.d14a98p+1f},
        {5, 5, 7, 0x1.abead8p-3f, -0x1.3fb872p+2f},  {5, 5, 63, 0x1.65b47p+1f, -0x1.095a2cp+2f},
    };
    for (const Golden& g : golden) {
        for (bool sync : {true, false}) {
            seedRandom(g.seed);
            seedLocalRandom(g.seed);
            const PointXZ p = randomPointInRing(sync, g.outer, g.inner);
            EXPECT_EQ(p.x, g.x) << g.outer << " " << g.inner << " seed " << g.seed;
            EXPECT_EQ(p.z, g.z) << g.outer << " " << g.inner << " seed " << g.seed;
            EXPECT_EQ(syncRandomDrawCount(), sync ? 2 : 0);
            EXPECT_EQ(localRandomDrawCount(), sync ? 0 : 2);
        }
    }
}
