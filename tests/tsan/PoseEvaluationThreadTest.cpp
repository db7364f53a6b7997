#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/animation/BoneController.h"
#include "engine/scene/animation/BoneGroup.h"
#include "tools/stand_in_models/AnimFileWriter.h"

namespace keld::animation {
namespace {

// Two threads evaluate the same cross-fading timeline over the same sets at
// once: each has its own pose buffers, the sets are only read, and both
// get the pose the main thread got.
TEST(PoseEvaluationThreadTest, TwoThreadsEvaluateTheSameSets) {
    resetAnimationSets();
    for (int s = 0; s < 2; ++s) {
        standin::AnimFile file;
        for (int b = 0; b < 40; ++b) file.bones.push_back({"bone" + std::to_string(b), ""});
        for (int f = 0; f < 30; ++f) {
            file.angles.emplace_back();
            for (int b = 0; b < 40; ++b) file.angles.back().push_back({float(f * (s + 1)), float(b), 0});
            file.rootOffsets.push_back({float(f), 0, 0});
        }
        ASSERT_TRUE(readAnimationSetFrom("threads" + std::to_string(s) + ".anim", standin::writeAnimFile(file), nullptr));
        finishAnimationSet(*findAnimationSet("threads" + std::to_string(s)));
    }
    BoneGroup group;
    group.members.assign(size_t(boneNameCount()), false);
    for (int b = 0; b < 40; ++b) {
        const int32_t id = registerBoneName("bone" + std::to_string(b));
        group.members[size_t(id)] = true;
        group.bones.push_back(uint32_t(id) | (uint32_t(b) << 16));
    }
    BoneController controller(nullptr, "threads0.rkm");
    controller.play("threads0", 0.0f, 0.0f);
    controller.advance(0.3f);
    controller.play("threads1", 0.4f, 0.5f);
    controller.advance(0.1f);
    controller.play("threads0", 0.4f, 0.2f);
    controller.advance(0.05f);

    auto evaluate = [&](std::vector<float>& out) {
        float pose[64][4];
        uint32_t stamps[64] = {};
        for (uint32_t pass = 1; pass <= 200; ++pass) controller.evaluatePose(group, pose, 64, stamps, pass);
        float root[3] = {0, 0, 0};
        controller.getRootOffset(root);
        out.assign(&pose[0][0], &pose[0][0] + 40 * 4);
        out.insert(out.end(), root, root + 3);
    };
    std::vector<float> expected, first, second;
    evaluate(expected);
    std::thread a([&] { evaluate(first); });
    std::thread b([&] { evaluate(second); });
    a.join();
    b.join();
    EXPECT_EQ(first, expected);
    EXPECT_EQ(second, expected);
    resetAnimationSets();
}

}  // namespace
}  // namespace keld::animation
