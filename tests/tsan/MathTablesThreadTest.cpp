#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/math/Easing.h"
#include "engine/core/math/TrigTables.h"

namespace keld {
namespace {

// Several threads reach the tables first at the same moment: they are built
// once and every thread reads the finished contents.
TEST(MathTablesThreadTest, FirstUseFromManyThreads) {
    std::vector<std::thread> threads;
    std::vector<float> seen(8, 0.0f);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([i, &seen] {
            const float s = sinCosDegrees(90.0f).sin;
            const float a = asinTable()[kArcSteps];
            const float e = easingTable()[2 * kEasingTableSamples + 4094];
            seen[i] = s + a + e;
        });
    }
    for (auto& t : threads) t.join();
    for (float v : seen) EXPECT_EQ(v, seen[0]);
    EXPECT_FLOAT_EQ(seen[0], 1.0f + 1.5707964f + 1.0f);
}

}  // namespace
}  // namespace keld
