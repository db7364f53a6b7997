#include "engine/core/os/Clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "support/TestClock.h"

namespace {

TEST(Clock, FakeClockMovesOnlyWhenAdvancedAndCanBeUninstalled) {
    {
        FakeClockScope fake(100.0, 5'000'000);
        EXPECT_EQ(&keld::processClock(), &fake.clock);
        EXPECT_DOUBLE_EQ(keld::processClock().steadySeconds(), 100.0);
        fake.clock.advance(0.25);
        fake.clock.advance(-3.0);  // ignored: the steady time never goes back
        EXPECT_DOUBLE_EQ(keld::processClock().steadySeconds(), 100.25);
        EXPECT_EQ(keld::processClock().wallMicroseconds(), 5'250'000);
        fake.clock.setWallMicroseconds(1'000'000);
        EXPECT_EQ(keld::processClock().wallMicroseconds(), 1'000'000);
        EXPECT_DOUBLE_EQ(keld::processClock().steadySeconds(), 100.25);
        // Frame-sized steps keep the two times together.
        for (int i = 0; i < 600; ++i) fake.clock.advance(1.0 / 60);
        EXPECT_NEAR(keld::processClock().steadySeconds(), 110.25, 1e-6);
        EXPECT_NEAR(static_cast<double>(keld::processClock().wallMicroseconds()), 11'000'000.0, 1.0);
    }
    EXPECT_NE(dynamic_cast<const keld::RealClock*>(&keld::processClock()), nullptr);
}

TEST(Clock, TimeOfDaySplitsWallMicroseconds) {
    struct Case {
        int64_t wall;
        int64_t seconds;
        int32_t micros;
    } cases[] = {
        {0, 0, 0},
        {1'750'000'000'123'456, 1'750'000'000, 123'456},
        {999'999, 0, 999'999},
        {-1, -1, 999'999},  // before 1970 the microseconds stay positive
        {-1'000'000, -1, 0},
    };
    for (const Case& c : cases) {
        FakeClockScope fake(0.0, c.wall);
        const keld::TimeOfDay t = keld::getTimeOfDay();
        EXPECT_EQ(t.seconds, c.seconds) << c.wall;
        EXPECT_EQ(t.microseconds, c.micros) << c.wall;
    }
}

TEST(Stopwatch, MeasuresFromItsStartOnTheWallClock) {
    FakeClockScope fake(0.0, 1'000'000'000'500'000);  // 1e9 s and half a second
    keld::Stopwatch watch;
    EXPECT_EQ(watch.startSeconds(), 1'000'000'000);
    EXPECT_EQ(watch.elapsedSeconds(), 0.0);
    EXPECT_TRUE(watch.startIsPast());  // a start equal to now is not later

    fake.clock.advance(1.234567);
    EXPECT_DOUBLE_EQ(watch.elapsedSeconds(), 1.234567);
    EXPECT_EQ(watch.elapsedMilliseconds(), 1234);

    watch.restart();
    EXPECT_EQ(watch.elapsedSeconds(), 0.0);

    struct Case {
        int64_t startSeconds;
        double elapsed;
        int32_t millis;
        bool past;
    } cases[] = {
        // now is 1,000,000,001.734567 s
        {1'000'000'001, 0.734567, 734, true},
        {1'000'000'011, -9.265433, -9265, false},                                  // start in the future
        {0, 1'000'000'001.734567, std::numeric_limits<int32_t>::max(), true},      // held to int32
        {4'000'000'000, -2'999'999'998.265433, std::numeric_limits<int32_t>::min(), false},
    };
    for (const Case& c : cases) {
        watch.setStartSeconds(c.startSeconds);
        EXPECT_NEAR(watch.elapsedSeconds(), c.elapsed, 1e-6) << c.startSeconds;
        EXPECT_EQ(watch.elapsedMilliseconds(), c.millis) << c.startSeconds;
        EXPECT_EQ(watch.startIsPast(), c.past) << c.startSeconds;
    }

    // A start read from a file can be anything; the sums must not overflow.
    watch.setStartSeconds(std::numeric_limits<int64_t>::min());
    EXPECT_GT(watch.elapsedSeconds(), 0.0);
    EXPECT_EQ(watch.elapsedMilliseconds(), std::numeric_limits<int32_t>::max());
    watch.setStartSeconds(std::numeric_limits<int64_t>::max());
    EXPECT_FALSE(watch.startIsPast());
}

}  // namespace
