// The notification service's main-thread update with a full schedule and
// nothing due does not touch the heap.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/alloc/AllocationCounter.h"

#include "platform/linux/notifications/LocalNotificationServices.h"
#include "support/TestClock.h"
#include "support/TestFolder.h"

namespace keld {
namespace {

TEST(NotificationTickAllocation, AnUpdateWithNothingDueDoesNotAllocate) {
    FakeClockScope time;
    const std::string folder = testing::freshTestFolder("notification_tick").string();
    {
        linux_platform::LocalNotificationServices service(folder);
        service.setPermissionOverride(true);
        for (int i = 0; i < 100; ++i) service.scheduleLocalNotification("n" + std::to_string(i), 60 + i, "T", "B", false, "");
        service.updateMainThread();
        ASSERT_EQ(service.scheduled().size(), 100u);
        EXPECT_EQ(countAllocations([&] { service.updateMainThread(); }), 0);
        time.clock.advance(30);
        EXPECT_EQ(countAllocations([&] { service.updateMainThread(); }), 0);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace keld
