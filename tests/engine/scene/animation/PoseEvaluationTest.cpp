#include "engine/scene/animation/PoseEvaluation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "engine/data/Data.h"
#include "engine/scene/animation/PoseBuffers.h"
#include "tools/stand_in_models/AnimFileWriter.h"

namespace keld::animation {
namespace {

using standin::AnimFile;
using standin::AnimRange;

void expectRotation(const Rotation& got, const Rotation& want, float tolerance = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
    EXPECT_NEAR(got.w, want.w, tolerance);
}

class PoseSampling : public ::testing::Test {
protected:
    void SetUp() override { resetAnimationSets(); }
    void TearDown() override { resetAnimationSets(); }

    // Bones named `bones`, over `frames` frames; bone b turns about z by
    // (b + 1) x frame degrees; one extra channel "tilt" of `tilt(frame)`.
    static AnimationSet& make(const std::string& name, const std::vector<std::string>& bones, int frames,
                              const std::vector<AnimRange>& ranges = {}) {
        AnimFile file;
        file.extraChannelNames = {"tilt"};
        for (const std::string& bone : bones) file.bones.push_back({bone, bone});
        for (int f = 0; f < frames; ++f) {
            std::vector<standin::Angles> angles;
            for (size_t b = 0; b < bones.size(); ++b) angles.push_back({0, 0, float(b + 1) * float(f)});
            file.angles.push_back(angles);
            file.extras.push_back({{f % 2 == 0 ? 179.0f : -179.0f, float(f), 0}});
            file.rootOffsets.push_back({float(f), 2.0f * float(f), 0});
        }
        Data side;
        if (!ranges.empty()) EXPECT_TRUE(side.parseMarkup(standin::writeAnimSideFile(ranges)));
        EXPECT_TRUE(readAnimationSetFrom("anims/" + name + ".anim", standin::writeAnimFile(file),
                                         ranges.empty() ? nullptr : &side));
        AnimationSet& set = *findAnimationSet(name);
        finishAnimationSet(set);
        return set;
    }
};

TEST(PoseFrames, SelectsTwoKeysAndAWeight) {
    struct Row {
        const char* name;
        int32_t span;
        float phase;
        int32_t first, second;
        float weight;
    };
    const Row rows[] = {
        {"phase 1 holds the last frame", 30, 1.0f, 30, 30, 0.0f},
        {"reversed, halfway", -15, 0.5f, -7, -8, 0.5f},
        {"reversed, at the end", -15, 1.0f, -15, -15, 0.0f},
        {"forward, between keys", 10, 0.25f, 2, 3, 0.5f},
        {"one frame", 0, 0.6f, 0, 0, 0.0f},
        {"phase past 1 is held", 10, 3.0f, 10, 10, 0.0f},
        {"negative phase is held", 10, -2.0f, 0, 1, 0.0f},
        {"not a number", 10, std::nanf(""), 0, 1, 0.0f},
    };
    for (const Row& row : rows) {
        const FrameKeys keys = selectFrames(row.span, row.phase);
        EXPECT_EQ(keys.first, row.first) << row.name;
        EXPECT_EQ(keys.second, row.second) << row.name;
        EXPECT_NEAR(keys.weight, row.weight, 1e-6f) << row.name;
    }
}

TEST(PoseBlend, QuaternionsTakeTheShorterWay) {
    const float h = std::sqrt(0.5f);
    const Rotation unturned{0, 0, 0, 1};
    // A quarter turn about z, written with the opposite sign.
    const Rotation quarterNegated{0, 0, -h, -h};
    const Rotation half = blendQuaternion(unturned, quarterNegated, 0.5f);
    // Normalised, an eighth turn about z (up to sign), not three eighths.
    const float length = std::sqrt(half.z * half.z + half.w * half.w);
    EXPECT_NEAR(std::fabs(half.w) / length, std::cos(float(M_PI) / 8), 1e-5f);
    expectRotation(blendQuaternion(unturned, quarterNegated, 1.0f), quarterNegated);
    const Rotation quarter{0, 0, h, h};
    expectRotation(blendQuaternion(unturned, quarter, 0.5f), {0, 0, h / 2, (1 + h) / 2});
    expectRotation(blendQuaternion(unturned, quarter, 0.0f), unturned);
}

TEST(PoseBlend, AnglesWrapAcrossTheHalfTurn) {
    const Float3 wrapped = wrapDegrees(blendDegrees({179, -170, 10}, {-179, 170, 30}, 0.5f));
    EXPECT_FLOAT_EQ(wrapped.x, 180.0f);
    EXPECT_FLOAT_EQ(wrapped.y, -180.0f);
    EXPECT_FLOAT_EQ(wrapped.z, 20.0f);
    const Float3 once = wrapDegrees({190, -190, 540});
    EXPECT_FLOAT_EQ(once.x, -170.0f);
    EXPECT_FLOAT_EQ(once.y, 170.0f);
    EXPECT_FLOAT_EQ(once.z, 180.0f) << "brought in once only";
}

TEST_F(PoseSampling, AnimationPoseWritesTrackedBonesAndIdentityElsewhere) {
    const int32_t stranger = registerBoneName("Stranger");
    AnimationSet& set = make("walker", {"Spine", "Head"}, 31, {{"walk", 0, 30}});
    const int32_t spine = registerBoneName("Spine"), head = registerBoneName("Head");
    const auto slots = size_t(boneNameCount());
    std::vector<Rotation> pose(slots, Rotation{9, 9, 9, 9});
    const int32_t walk = set.indexOf("walk");
    sampleAnimationPose(set, walk, pose.data(), slots, 0.5f);  // frames 15 and 16, weight 0
    expectRotation(pose[size_t(spine)], set.rotations[0][15]);
    expectRotation(pose[size_t(head)], set.rotations[1][15]);
    expectRotation(pose[size_t(stranger)], {0, 0, 0, 1});

    sampleAnimationPose(set, set.indexOf("walk_reverse"), pose.data(), slots, 0.5f / 30.0f);  // 29.5
    expectRotation(pose[size_t(head)], blendQuaternion(set.rotations[1][30], set.rotations[1][29], 0.5f));
    expectRotation(sampleBoneRotation(set, walk, head, 1.0f), set.rotations[1][30]);
    expectRotation(sampleBoneRotation(set, walk, stranger, 1.0f), {0, 0, 0, 1});

    pose.assign(slots, Rotation{9, 9, 9, 9});
    sampleAnimationPose(set, 99, pose.data(), slots, 0.5f);
    for (const Rotation& r : pose) expectRotation(r, {0, 0, 0, 1});
}

TEST_F(PoseSampling, RootOffsetAndExtraChannels) {
    AnimationSet& set = make("mover", {"Spine"}, 11, {{"go", 0, 10}});
    const int32_t go = set.indexOf("go");
    const Float3 root = sampleRootOffset(set, go, 0.25f);  // 2.5 frames
    EXPECT_FLOAT_EQ(root.x, 2.5f);
    EXPECT_FLOAT_EQ(root.y, 5.0f);
    Float3 tilt;
    ASSERT_TRUE(sampleExtraChannel(set, go, "tilt", 0.05f, tilt));  // frames 0 and 1 halfway
    EXPECT_FLOAT_EQ(tilt.x, 180.0f) << "179 and -179 meet at 180, not 0";
    EXPECT_FLOAT_EQ(tilt.y, 0.5f);
    tilt = {5, 5, 5};
    EXPECT_FALSE(sampleExtraChannel(set, go, "sway", 0.5f, tilt));
    EXPECT_EQ(tilt.x + tilt.y + tilt.z, 0.0f);
}

TEST(PoseBuffers, GrowOnceThenStayPerThread) {
    Rotation* shallow = getPoseBuffer(0, 8);
    Rotation* deep = getPoseBuffer(5, 8);
    EXPECT_GE(poseBufferDepth(), 6u);
    EXPECT_EQ(getPoseBuffer(0, 8), shallow) << "reused, not reallocated";
    EXPECT_EQ(getPoseBuffer(5, 4), deep);
    shallow[3] = {1, 2, 3, 4};
    Rotation* grown = getPoseBuffer(0, 4000);
    expectRotation(grown[3], {1, 2, 3, 4});
    expectRotation(grown[3999], {0, 0, 0, 1});
    Rotation* other = nullptr;
    std::thread([&] { other = getPoseBuffer(0, 8); }).join();
    EXPECT_NE(other, grown) << "every thread has its own";
}

}  // namespace
}  // namespace keld::animation
