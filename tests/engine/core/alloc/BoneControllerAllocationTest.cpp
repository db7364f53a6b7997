// Playing, queueing and advancing a bone controller take their timeline
// nodes from a pool: once warm, no heap allocation.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/animation/BoneController.h"

namespace keld::animation {
namespace {

TEST(BoneControllerAllocation, PlayQueueAndAdvanceDoNotAllocate) {
    resetAnimationSets();
    AnimationSet& set = animationSetNamed("walker");
    BoneTrack track;
    track.name = "Spine";
    track.globalBoneId = registerBoneName("Spine");
    set.tracks.push_back(track);
    set.rotations.emplace_back(size_t(90));
    set.rootOffsets.resize(90);
    set.defineAnimation("walk", 0, 29);
    set.defineAnimation("run", 30, 59);
    set.defineAnimation("jump", 60, 89);
    finishAnimationSet(set);

    BoneController controller(nullptr, "models/walker.rkm");
    controller.loop = true;
    controller.loopFade = 0.1f;
    const long n = countAllocations([&] {
        controller.play("walk", 0.2f, 0.0f);
        controller.advance(0.05f);
        controller.play("run", 0.2f, 0.0f);
        controller.advance(0.05f);
        controller.play("jump", 0.2f, 0.0f);
        controller.queue("walk", 0.2f);
        controller.queue("other#walk", 0.0f);
        controller.advance(2.5f);
        controller.clearQueue();
    });
    EXPECT_EQ(n, 0);
    resetAnimationSets();
}

}  // namespace
}  // namespace keld::animation
