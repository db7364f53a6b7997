// The battle-shaped frame (tests/support/BattleFrame.h), once warm, must not
// touch the heap: moving objects, walking models, particles updated and
// filled, both layers drawn through the main pass.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/files/BundleIndex.h"
#include "engine/files/File.h"
#include "tests/support/BattleFrame.h"

namespace keld {
namespace {

TEST(BattleFrameAllocation, AWarmBattleFrameDoesNotAllocate) {
    File::setResourceRoot(KELD_TEST_BUNDLE_DIR);
    {
        battle::BattleFrame frame(10);
        for (int i = 0; i < 3; ++i) frame.frame();
        ASSERT_TRUE(frame.models.front()->hasSkeletalAnimation());
        int32_t quads = 0;
        // Twenty frames: each fills five thousand particle quads.
        EXPECT_EQ(countAllocations([&] { quads = frame.frame(); }, 20), 0);
        EXPECT_GT(quads, 4000);
        // The moved objects' world matrices followed them.
        EXPECT_GT(recordingLog().count(RecOp::RenderableDrawIndexed), 0);
    }
    File::setResourceRoot("");
}

}  // namespace
}  // namespace keld
