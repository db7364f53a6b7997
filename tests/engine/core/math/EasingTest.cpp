#include "engine/core/math/Easing.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace keld {
namespace {

TEST(EasingTest, EveryCurveRunsFromStartToEnd) {
    for (int id = 0; id < kEasingCount; ++id) {
        EXPECT_NEAR(ease(id, 0.0f, 10.0f, 5.0f, 2.0f), 10.0f, 1e-5f) << id;
        EXPECT_NEAR(ease(id, 2.0f, 10.0f, 5.0f, 2.0f), 15.0f, 1e-5f) << id;
    }
}

TEST(EasingTest, CurveShapes) {
    const struct {
        int id;
        float progress, value;
    } cases[] = {
        {kEaseLinear, 0.3f, 0.3f},
        {kEaseRegularIn, 0.5f, 0.25f},   {kEaseRegularOut, 0.5f, 0.75f},  {kEaseRegularInOut, 0.25f, 0.125f},
        {kEaseRegularInOut, 0.75f, 0.875f},
        {kEaseQuadIn, 0.5f, 0.25f},      {kEaseQuadOut, 0.5f, 0.75f},
        {kEaseStrongIn, 0.5f, 0.03125f}, {kEaseStrongOut, 0.5f, 0.96875f}, {kEaseStrongInOut, 0.25f, 0.015625f},
        {kEaseStrongInOut, 0.75f, 0.984375f},
        {kEaseQuintIn, 0.5f, 0.03125f},
        {kEaseQuartIn, 0.5f, 0.0625f},   {kEaseQuartOut, 0.5f, 0.9375f},   {kEaseQuartInOut, 0.25f, 0.03125f},
        {kEaseQuartInOut, 0.75f, 0.96875f},
        {kEaseBounceOut, 0.5f, 0.765625f},  {kEaseBounceIn, 0.5f, 0.234375f},
        {kEaseBounceInOut, 0.5f, 0.5f},     {kEaseBounceInOut, 0.25f, 0.1171875f},
        {kEaseBackIn, 0.5f, -0.0876975f},   // overshoots below the start
        {kEaseBackOut, 0.5f, 1.0876975f},   // and beyond the end
        {kEaseBackInOut, 0.5f, 0.5f},
        {99, 0.4f, 0.4f},  // unknown ids are linear
        {-1, 0.4f, 0.4f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(easeProgress(c.id, c.progress), c.value, 1e-6f) << "id " << c.id << " at " << c.progress;
    }
    // No duration: straight to the end value rather than dividing by zero.
    EXPECT_EQ(ease(kEaseRegularIn, 0.0f, 3.0f, 4.0f, 0.0f), 7.0f);
    EXPECT_EQ(ease(kEaseBackOut, 1.0f, 3.0f, 4.0f, -1.0f), 7.0f);
}

// Particle tweens in lockstep read this table: its bits must not vary between
// builds (sum taken from g++ -O0, -O2, -O3 -mavx2 and clang builds).
TEST(EasingTest, TableHasFixedContents) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(easingTable());
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof(float) * kEasingTableCurves * kEasingTableSamples; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    EXPECT_EQ(h, 0x885fbaf3c3bf9372ull);
}

TEST(EasingTest, SampledTable) {
    const float* table = easingTable();
    ASSERT_EQ(table, easingTable());
    for (int curve = 0; curve < kEasingTableCurves; ++curve) {
        const float* samples = table + curve * kEasingTableSamples;
        // The last two samples are both the curve's end.
        EXPECT_EQ(samples[4094], easeProgress(curve, 1.0f)) << curve;
        EXPECT_EQ(samples[4095], samples[4094]) << curve;
        for (int i : {0, 1, 1000, 2047, 4093}) {
            EXPECT_EQ(samples[i], easeProgress(curve, static_cast<float>(i) / 4094.0f)) << curve << " " << i;
        }
    }
    EXPECT_FLOAT_EQ(table[2 * kEasingTableSamples + 2047], 0.75f);   // quadratic out at 1/2
    EXPECT_FLOAT_EQ(table[30 * kEasingTableSamples + 2047], 0.5f);  // spare curves are linear
}

}  // namespace
}  // namespace keld
