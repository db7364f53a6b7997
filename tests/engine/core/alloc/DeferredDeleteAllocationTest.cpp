// Deferred deletes in a steady frame allocate nothing of their own, whatever
// was queued before in the process.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/core/object/Object.h"

namespace {

using namespace keld;

TEST(DeferredDeleteAllocation, AQueuedDeleteCostsNoMoreThanADirectOne) {
    // Queue and delete an odd number first, so the queue does not start at a
    // round position.
    for (int i = 0; i < 37; ++i) (new Object())->destroy(true);
    deleteDeferredObjects();
    const long direct = countAllocations([] {
        for (int i = 0; i < 5; ++i) (new Object())->destroy(false);
    });
    const long deferred = countAllocations([] {
        for (int i = 0; i < 5; ++i) (new Object())->destroy(true);
        EXPECT_EQ(deleteDeferredObjects(), 5);
    });
    EXPECT_EQ(deferred, direct);
}

}  // namespace
