// An idle game network's frame (update on UPDATE, tick on UPDATE_END) must
// not touch the heap, before and after a burst of events and reports: the
// queues keep their room.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/core/os/FrameClock.h"
#include "engine/network/GameNetwork.h"

namespace {

TEST(GameNetworkFrameAllocation, AnIdleUpdateAndTickDoNotAllocate) {
    ASSERT_EQ(countAllocations(allocateOnce), 100);  // the counter works
    keld::resetFrameClock();
    keld::GameNetwork network;
    auto frame = [&] {
        network.update();
        network.tick();
        keld::countFrame();  // every fifteenth frame takes tick's longer path
    };
    EXPECT_EQ(countAllocations(frame), 0);
    for (int i = 0; i < 50; ++i) network.queueEvent(keld::IGameNetwork::GAME_NETWORK_NAME_CHANGED);
    network.onLoggedOutThreadSafe();
    network.onAuthenticatedThreadSafe();
    frame();
    frame();
    EXPECT_EQ(countAllocations(frame), 0);
    keld::resetFrameClock();
}

}  // namespace
