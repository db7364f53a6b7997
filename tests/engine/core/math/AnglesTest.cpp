#include "engine/core/math/Angles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace keld {
namespace {

TEST(AnglesTest, DirectionToHeading) {
    const struct {
        int flags;
        float dx, dz, heading;
    } cases[] = {
        {0, 0, 0, 0},     {0, 0, -1, 0},    {0, 1, 0, 90},      {0, 0, 1, 180},
        {0, -1, 0, 270},  {0, 0, -5, 0},    {0, 3, -3, 45},      {0, -3, -3, 315},
        {0, -2, 2, 225},  {kHeadingNormalised, 0, 1, 180},
        // Already normalised by the caller: a longer vector is clamped to the ends.
        {kHeadingNormalised, 0, -3, 0},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(directionToHeading(c.flags, c.dx, c.dz), c.heading, 1e-4f) << c.dx << "," << c.dz;
    }
    EXPECT_EQ(directionToHeading(0, -1, 0), 270.0f);
    EXPECT_EQ(directionToHeading(0, 0, 1), 180.0f);
}

TEST(AnglesTest, WrapAngleRange) {
    const struct {
        float angle, low, high, result;
    } cases[] = {
        {725, -180, 180, 5},    {180, -180, 180, 180},  {181, -180, 180, -179}, {-181, -180, 180, 179},
        {-900, -180, 180, -180}, {0, -180, 180, 0},      {370, 0, 360, 10},      {-10, 0, 360, 350},
        {1080, 0, 360, 360},    // exactly whole turns above: lands on high, not low
        {200, 0, 100, -160},    // a range narrower than a turn may not be reached
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(wrapAngleRange(c.angle, c.low, c.high), c.result) << c.angle;
    }
}

TEST(AnglesTest, AngleDifference) {
    const struct {
        float a, b, d;
    } cases[] = {{10, 350, 20}, {350, 10, 20}, {0, 180, 180}, {90, -90, 180}, {725, 0, 5}, {-30, 30, 60}, {5, 5, 0}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(angleDifference(c.a, c.b), c.d) << c.a << "," << c.b;
}

TEST(AnglesTest, RoundToMultiple) {
    const struct {
        double value, step, result;
    } cases[] = {{7, 5, 5}, {7.5, 5, 10}, {-7.5, 5, -10}, {2.5, 5, 5}, {-2.5, 5, -5}, {12, 0.5, 12}, {0.26, 0.25, 0.25}, {9, 0, 9}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(roundToMultiple(c.value, c.step), c.result) << c.value << "/" << c.step;
        EXPECT_FLOAT_EQ(roundToMultiple(static_cast<float>(c.value), static_cast<float>(c.step)),
                        static_cast<float>(c.result));
    }
}

TEST(AnglesTest, ScalarPredicates) {
    EXPECT_EQ(signOf(-0.5f), -1.0f);
    EXPECT_EQ(signOf(0.0f), 1.0f);
    EXPECT_EQ(signOf(-0.0f), 1.0f);
    EXPECT_EQ(signOf(3), 1);
    EXPECT_EQ(signOf(-3), -1);
    const struct {
        float value;
        bool inclusive, exclusive;
    } cases[] = {{0, true, false}, {1, true, false}, {0.5f, true, true}, {-0.1f, false, false}, {1.1f, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(inRangeInclusive(c.value, 0, 1), c.inclusive) << c.value;
        EXPECT_EQ(inRange(c.value, 0, 1, true), c.inclusive) << c.value;
        EXPECT_EQ(inRange(c.value, 0, 1, false), c.exclusive) << c.value;
    }
    EXPECT_TRUE(inRangeInclusive(5, 5, 5));
    EXPECT_FALSE(inRangeInclusive(5, 5.5f, 6.0f));  // bounds are not truncated to the value's type
    EXPECT_TRUE(inRange(5, 4.5, 5.5, false));
}

}  // namespace
}  // namespace keld
