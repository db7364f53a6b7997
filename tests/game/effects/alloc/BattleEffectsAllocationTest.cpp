// A battle's worth of effects together (tests/support/BattleEffectsFrame.h,
// a tenth of the fighters), once steady, stays off the heap: explosions
// burning, auras, weather, bleeding, shots in flight and the light-less
// kinds fired, flames, the sun and torches updated and every system's quads
// filled. A fired bolt's light is its one allocation (the shots' own test).
#include <gtest/gtest.h>

#include "engine/core/alloc/AllocationCounter.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "tests/support/BattleEffectsFrame.h"

namespace keld {
namespace {

TEST(BattleEffectsAllocation, ASteadyBattleFrameDoesNotAllocate) {
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    {
        battle::BattleEffectsFrame b(10);
        b.settle();
        // A new set of explosions grows its visible lists from those the
        // last set left.
        b.relightExplosions();
        b.firesBolts = false;
        int32_t quads = 0;
        EXPECT_EQ(countAllocations([&] { quads = b.frame(); }, battle::kExplosionBurnFrames - 1), 0);
        EXPECT_GT(quads, 1000);
    }
    File::setResourceRoot("");
}

}  // namespace
}  // namespace keld
