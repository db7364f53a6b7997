#include "engine/core/os/FrameClock.h"

#include <gtest/gtest.h>

#include "support/TestClock.h"

namespace {

struct FrameClockTest : ::testing::Test {
    void SetUp() override { keld::resetFrameClock(); }
    void TearDown() override { keld::resetFrameClock(); }
};

TEST_F(FrameClockTest, StartsAtThirtyFramesPerSecond) {
    EXPECT_FALSE(keld::frameRateIsSet());
    EXPECT_EQ(keld::frameRate(), 30.0f);
    EXPECT_FLOAT_EQ(keld::frameStep(), 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(keld::frameFactor(), 1.0f);
    EXPECT_EQ(keld::frameTimeMicroseconds(), 33333);
    EXPECT_EQ(keld::baseFrameRate(), 0.0f);
    EXPECT_EQ(keld::frameCounter(), 0u);
    EXPECT_EQ(keld::currentTime(), 0.0);
}

TEST_F(FrameClockTest, SetFrameRateDerivesStepFactorsAndPacing) {
    struct Case {
        float fps;
        float rate;
        float step;
        float factor;
        float factor60;
        int32_t micros;
    } cases[] = {
        {60.0f, 60.0f, 1.0f / 60, 0.5f, 1.0f, 16666},
        {30.0f, 30.0f, 1.0f / 30, 1.0f, 2.0f, 33333},
        {120.0f, 120.0f, 1.0f / 120, 0.25f, 0.5f, 8333},
        {25.0f, 25.0f, 0.04f, 1.2f, 2.4f, 40000},
        {0.0f, 0.0f, 1.0f / 60, 0.5f, 1.0f, 0},   // unpaced: nominal 1/60
        {-5.0f, 0.0f, 1.0f / 60, 0.5f, 1.0f, 0},  // negative is unpaced too
    };
    for (const Case& c : cases) {
        keld::setFrameRate(c.fps);
        EXPECT_TRUE(keld::frameRateIsSet());
        EXPECT_EQ(keld::frameRate(), c.rate) << c.fps;
        EXPECT_FLOAT_EQ(keld::frameStep(), c.step) << c.fps;
        EXPECT_FLOAT_EQ(keld::frameFactor(), c.factor) << c.fps;
        EXPECT_FLOAT_EQ(keld::frameFactor60(), c.factor60) << c.fps;
        EXPECT_EQ(keld::frameTimeMicroseconds(), c.micros) << c.fps;
    }
}

TEST_F(FrameClockTest, BaseRateIsTheFirstRateSetUntilOverwritten) {
    keld::setFrameRate(0.0f);  // unpaced records nothing
    EXPECT_EQ(keld::baseFrameRate(), 0.0f);
    keld::setFrameRate(60.0f);
    keld::setFrameRate(30.0f);
    EXPECT_EQ(keld::baseFrameRate(), 60.0f);
    keld::setBaseFrameRate(45.0f);
    keld::setFrameRate(20.0f);
    EXPECT_EQ(keld::baseFrameRate(), 45.0f);
}

TEST_F(FrameClockTest, FixedRateStepIgnoresMeasuredTime) {
    FakeClockScope fake;
    keld::setFrameRate(60.0f);
    // However long the frames really take, every tick gives exactly 1/60.
    for (double real : {0.0, 0.2, 0.001, 3.0}) {
        fake.clock.advance(real);
        EXPECT_EQ(keld::tickFrameClock(), 1.0f / 60.0f) << real;
        EXPECT_EQ(keld::frameStep(), 1.0f / 60.0f);
        EXPECT_EQ(keld::frameFactor(), 30.0f * (1.0f / 60.0f));
    }
}

TEST_F(FrameClockTest, UnpacedStepIsMeasuredAndClamped) {
    FakeClockScope fake;
    keld::setFrameRate(0.0f);
    EXPECT_FLOAT_EQ(keld::tickFrameClock(), 1.0f / 60);  // nothing to measure yet
    struct Step {
        double real;
        float expected;
    };
    // Within the first 30 s of application time the clamp is 0.05 s.
    for (Step s : {Step{0.02, 0.02f}, Step{0.0, 0.0f}, Step{0.2, 0.05f}}) {
        fake.clock.advance(s.real);
        EXPECT_NEAR(keld::tickFrameClock(), s.expected, 1e-6) << s.real;
        EXPECT_NEAR(keld::frameFactor(), 30.0f * s.expected, 1e-5) << s.real;
    }
    // Move the application clock past 30 s: the clamp becomes 0.5 s.
    fake.clock.advance(0.05);
    keld::tickFrameClock();
    for (int i = 0; i < 601; ++i) keld::countFrame();
    ASSERT_GT(keld::currentTime(), 30.0);
    for (Step s : {Step{0.2, 0.2f}, Step{2.0, 0.5f}}) {
        fake.clock.advance(s.real);
        EXPECT_NEAR(keld::tickFrameClock(), s.expected, 1e-6) << s.real;
    }
}

TEST_F(FrameClockTest, CountFrameAdvancesApplicationClockAndCounter) {
    keld::setFrameRate(60.0f);
    keld::tickFrameClock();
    for (int i = 0; i < 90; ++i) keld::countFrame();
    EXPECT_EQ(keld::frameCounter(), 90u);
    EXPECT_NEAR(keld::currentTime(), 1.5, 1e-6);
    EXPECT_NEAR(keld::timeSince(1.0), 0.5, 1e-6);
    EXPECT_EQ(keld::timeSince(2.0), 0.0);  // a time ahead of the clock is no time at all
}

TEST_F(FrameClockTest, ThirtyHertzTickCadence) {
    struct Case {
        float fps;
        const char* pattern;  // frames 0.. ; x = tick
    } cases[] = {
        {30.0f, "xxxxxx"},
        {60.0f, "x.x.x."},
        {90.0f, "x..x.."},
        {20.0f, "xxxxxx"},
        {0.0f, "x.x.x."},
    };
    for (const Case& c : cases) {
        keld::resetFrameClock();
        keld::setFrameRate(c.fps);
        std::string seen;
        for (int i = 0; i < 6; ++i) {
            seen += keld::thirtyHertzTickThisFrame() ? 'x' : '.';
            keld::countFrame();
        }
        EXPECT_EQ(seen, c.pattern) << c.fps;
    }
}

TEST_F(FrameClockTest, TimeoutFiresOnceAfterItsDuration) {
    keld::setFrameRate(10.0f);
    keld::Timeout timeout;
    EXPECT_FALSE(timeout.expired());  // never armed
    timeout.start(0.25);
    EXPECT_TRUE(timeout.active);
    keld::countFrame();
    keld::countFrame();
    EXPECT_FALSE(timeout.expired());
    EXPECT_NEAR(timeout.remaining(), 0.05, 1e-6);
    keld::countFrame();
    EXPECT_TRUE(timeout.expired());
    EXPECT_FALSE(timeout.expired());  // only once
    EXPECT_FALSE(timeout.active);

    timeout.start(1.0);
    timeout.start(0.0);  // a zero duration disarms it
    for (int i = 0; i < 20; ++i) keld::countFrame();
    EXPECT_FALSE(timeout.expired());
}

}  // namespace
