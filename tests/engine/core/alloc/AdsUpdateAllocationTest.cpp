// The ads service's frame with nothing queued takes the lock and looks:
// it allocates nothing.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/app/Ads.h"

namespace {

TEST(AdsUpdateAllocation, AnIdleFrameDoesNotAllocate) {
    keld::IAds ads;
    EXPECT_EQ(countAllocations([&] { ads.update(); }), 0);
    // Once events have been handed out, the idle frames stay free.
    ads.onAdsStateChanged(true);
    ads.update();
    EXPECT_EQ(countAllocations([&] { ads.update(); }), 0);
}

}  // namespace
