// The 32-bit millisecond clock: wrap-tolerant order, and the clock itself
// (monotonic, replaceable by a fake).

#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "relay/common/RelayString.h"
#include "relay/common/RelayTime.h"
#include "relay/support/RelayFakeClock.h"

using RelayKit::Common::RelayTime;

TEST(RelayTime, OrdersAcrossTheWrapOfTheCounter) {
    struct Case {
        int a;
        int b;
        bool earlier;
    };
    const Case cases[] = {
        {10, 20, true},
        {2147483647, -2147483647 - 1, true},  // passing 2^31
        {-16, 16, true},                      // passing 2^32
        {20, 10, false},
        {10, 10, false},
        {0, 86399999, true},       // a day less a millisecond apart
        {86399999, 0, false},
        {86400000, 0, true},  // a day or more apart: the order no longer holds
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RelayTime(c.a) < RelayTime(c.b), c.earlier) << c.a << " " << c.b;
        EXPECT_EQ(RelayTime(c.b) > RelayTime(c.a), c.earlier) << c.a << " " << c.b;
    }
    EXPECT_EQ((RelayTime(-2147483647 - 1) - RelayTime(2147483647)).value(), 1);
    EXPECT_TRUE(RelayTime(5) <= RelayTime(5));
    EXPECT_TRUE(RelayTime(5) >= RelayTime(5));
    const RelayKit::Common::RelayString text = RelayTime(-16).toString();
    EXPECT_EQ(std::wstring(text.data(), text.length()), L"-16");
}

TEST(RelayTime, FakeClockWrapsAndDifferencesStayRight) {
    {
        RelayFakeClock clock(4294967290u);
        const RelayTime start(static_cast<int>(RelayKit::Common::getTimeMs()));
        clock.step(10);
        EXPECT_EQ(RelayKit::Common::getTimeMs(), 4u);
        const RelayTime now(static_cast<int>(RelayKit::Common::getTimeMs()));
        EXPECT_EQ((now - start).value(), 10);
        EXPECT_TRUE(start < now);
    }
    // Uninstalled: the monotonic clock again.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const auto monotonic = static_cast<unsigned int>(static_cast<unsigned long long>(ts.tv_sec) * 1000u +
                                                     static_cast<unsigned long long>(ts.tv_nsec) / 1000000u);
    const unsigned int relay = RelayKit::Common::getTimeMs();
    EXPECT_LE(relay - monotonic, 1000u);
}
