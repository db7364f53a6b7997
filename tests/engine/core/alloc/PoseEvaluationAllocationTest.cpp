// Evaluating a bone controller's timeline (full poses through a group, one
// bone, the root offset, an extra channel, the skinning's pose) reuses the
// thread's pose buffers: once they have grown, no heap allocation.
#include <gtest/gtest.h>

#include "AllocationCounter.h"

#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/animation/BoneController.h"
#include "engine/scene/animation/BoneGroup.h"
#include "tools/stand_in_models/AnimFileWriter.h"

namespace keld::animation {
namespace {

TEST(PoseEvaluationAllocation, EvaluatingANestedFadeDoesNotAllocate) {
    resetAnimationSets();
    standin::AnimFile file;
    file.extraChannelNames = {"tilt"};
    for (int b = 0; b < 60; ++b) file.bones.push_back({"bone" + std::to_string(b), ""});
    for (int f = 0; f < 90; ++f) {
        file.angles.emplace_back();
        for (int b = 0; b < 60; ++b) file.angles.back().push_back({float(f), float(b), 0});
        file.extras.push_back({{float(f), 0, 0}});
        file.rootOffsets.push_back({float(f), 0, 0});
    }
    ASSERT_TRUE(readAnimationSetFrom("anims/walker.anim", standin::writeAnimFile(file), nullptr));
    AnimationSet& set = *findAnimationSet("walker");
    set.defineAnimation("walk", 0, 29);
    set.defineAnimation("run", 30, 59);
    finishAnimationSet(set);
    BoneGroup group;
    group.members.assign(size_t(boneNameCount()), false);
    for (int b = 0; b < 60; ++b) {
        const int32_t id = registerBoneName("bone" + std::to_string(b));
        group.members[size_t(id)] = true;
        group.bones.push_back(uint32_t(id) | (uint32_t(b) << 16));
    }

    BoneController controller(nullptr, "models/walker.rkm");
    controller.play("walk", 0.0f, 0.0f);
    controller.play("run", 0.2f, 0.0f);
    controller.advance(0.05f);
    controller.play("walk_reverse", 0.2f, 0.0f);
    controller.advance(0.05f);
    controller.play("run_reverse", 0.2f, 0.0f);
    ASSERT_GE(BoneController::treeDepth(controller.head), 3);

    float pose[256][4];
    uint32_t stamps[256] = {};
    std::vector<float> slots(size_t(boneNameCount()) * 4);
    uint32_t stamp = 0;
    float sink = 0.0f;
    const long n = countAllocations([&] {
        controller.evaluatePose(group, pose, 256, stamps, ++stamp);
        controller.evaluatePose(BoneControllerEntry{}, reinterpret_cast<float(*)[4]>(slots.data()),
                                uint32_t(boneNameCount()));
        float q[4], offset[3], value[3];
        controller.getBoneRotation(7, q);
        controller.getRootOffset(offset);
        controller.getExtraChannelValue("tilt", 3, value, group);
        sink += q[0] + offset[0] + value[0] + pose[5][1] + slots[9];
    });
    EXPECT_EQ(n, 0);
    EXPECT_NE(sink, 0.0f);
    resetAnimationSets();
}

}  // namespace
}  // namespace keld::animation
