// The networking service's main-thread tick with nothing to do (no mail, no
// link, no request) does not touch the heap.
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"

#include "platform/linux/online/LinuxNetworking.h"

namespace keld {
namespace {

TEST(LinuxNetworkingTickAllocation, AnIdleTickDoesNotAllocate) {
    linux_platform::LinuxNetworking service;
    service.mainThreadTick();
    EXPECT_EQ(countAllocations([&] { service.mainThreadTick(); }), 0);
}

}  // namespace
}  // namespace keld
