#include "engine/core/math/Interpolation.h"

#include <gtest/gtest.h>

namespace keld {
namespace {

TEST(InterpolationTest, EulerTakesTheShortWay) {
    const struct {
        float a, b, t, result;
    } cases[] = {
        {350, 10, 0.5f, 360},   // across 0 forwards: d = 20, not -340
        {10, 350, 0.5f, 0},     // and backwards
        {0, 180, 0.5f, 90},     // exactly half a turn is kept
        {0, -180, 0.5f, -90},
        {-170, 170, 0.25f, -175},
        {30, 60, 0, 30},
        {30, 60, 1, 60},
    };
    for (const auto& c : cases) {
        const float a[3] = {c.a, 0, c.a};
        const float b[3] = {c.b, 0, c.b};
        float out[3];
        lerpEulerDegrees(a, b, c.t, out);
        EXPECT_FLOAT_EQ(out[0], c.result) << c.a << "->" << c.b;
        EXPECT_FLOAT_EQ(out[1], 0);
        EXPECT_FLOAT_EQ(out[2], c.result);
    }
    float inPlace[3] = {350, 350, 350};
    const float to[3] = {10, 10, 10};
    lerpEulerDegrees(inPlace, to, 0.5f, inPlace);
    EXPECT_FLOAT_EQ(inPlace[1], 360);
}

TEST(InterpolationTest, FixedPointBlends) {
    const struct {
        int16_t a, b;
        float t;
        int16_t result;
    } cases16[] = {
        {0, 4096, 1.0f, 4095},  // the weight tops out at 4095 / 4096
        {0, 4096, 0.0f, 0},
        {0, 4096, 0.5f, 2047},
        {0, -4096, 0.5f, -2047},
        {-32768, 32767, 1.0f, 32751},
        {100, 100, 0.7f, 100},
        {0, 4096, 2.0f, 4095},  // t beyond 1 is held at 1
        {0, 4096, -1.0f, 0},
    };
    for (const auto& c : cases16) {
        int16_t out = 0;
        lerpInt16Array(&c.a, &c.b, &out, 1, c.t);
        EXPECT_EQ(out, c.result) << c.a << "->" << c.b << " t=" << c.t;
    }
    const struct {
        int8_t a, b;
        float t;
        int8_t result;
    } cases8[] = {{0, 127, 1.0f, 127}, {-128, 127, 1.0f, 127}, {-128, 127, 0.5f, -1}, {0, 100, 0.5f, 50}, {0, -100, 0.5f, -50}};
    for (const auto& c : cases8) {
        int8_t out = 0;
        lerpInt8Array(&c.a, &c.b, &out, 1, c.t);
        EXPECT_EQ(out, c.result) << int{c.a} << "->" << int{c.b} << " t=" << c.t;
    }
}

TEST(InterpolationTest, ArraysAndWidening) {
    float a[3] = {0, 10, -4};
    const float b[3] = {1, 20, 4};
    lerpFloatArray(a, b, a, 3, 0.25f);
    EXPECT_FLOAT_EQ(a[0], 0.25f);
    EXPECT_FLOAT_EQ(a[1], 12.5f);
    EXPECT_FLOAT_EQ(a[2], -2.0f);

    const int8_t s8[6] = {1, 2, 3, -4, -5, -6};
    int8_t d8[8];
    expandInt8x3To4(s8, d8, 2);
    const int8_t w8[8] = {1, 2, 3, 0, -4, -5, -6, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(d8[i], w8[i]) << i;
    const int16_t s16[6] = {100, -200, 300, 32767, -32768, 7};
    int16_t d16[8];
    expandInt16x3To4(s16, d16, 2);
    const int16_t w16[8] = {100, -200, 300, 0, 32767, -32768, 7, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(d16[i], w16[i]) << i;
}

}  // namespace
}  // namespace keld
