#include "engine/scene/animation/PoseEvaluation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <thread>

#include "engine/data/Data.h"
#include "engine/scene/animation/BlendNode.h"
#include "engine/scene/animation/BoneController.h"
#include "engine/scene/animation/BoneGroup.h"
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


// --- Timelines ----------------------------------------------------------------------

// Two sets over the bones Spine, Head (both) and Tail (only "tailed"): in
// "plain" bone b turns about z by (b + 1) x frame degrees, in "tailed" about x.
// "plain" lists the extra channel "tilt", "tailed" does not.
class TimelinePose : public PoseSampling {
protected:
    void SetUp() override {
        PoseSampling::SetUp();
        plain = &make("plain", {"Spine", "Head"}, 31, {{"run", 0, 30}});
        AnimFile file;
        file.bones = {{"Spine", "Spine"}, {"Head", "Head"}, {"Tail", "Tail"}};
        for (int f = 0; f < 31; ++f) {
            file.angles.push_back({{float(f), 0, 0}, {2.0f * float(f), 0, 0}, {3.0f * float(f), 0, 0}});
            file.rootOffsets.push_back({10.0f, 0, float(f)});
        }
        Data side;
        EXPECT_TRUE(side.parseMarkup(standin::writeAnimSideFile({{"sway", 0, 30}})));
        readAnimationSetFrom("anims/tailed.anim", standin::writeAnimFile(file), &side);
        tailed = findAnimationSet("tailed");
        finishAnimationSet(*tailed);
        spine = registerBoneName("Spine");
        head = registerBoneName("Head");
        tail = registerBoneName("Tail");
        // The model's bones in its own order: Tail 0, Head 1, Spine 2.
        group.members.assign(size_t(boneNameCount()), false);
        for (const auto& [id, local] : {std::pair{tail, 0}, {head, 1}, {spine, 2}}) {
            group.members[size_t(id)] = true;
            group.bones.push_back(uint32_t(id) | (uint32_t(local) << 16));
        }
    }
    // The full pose of the controller at local indices 0..2.
    std::array<Rotation, 3> pose(uint32_t stampValue = 1) {
        float out[3][4];
        std::fill(&out[0][0], &out[0][0] + 12, 7.0f);
        controller.evaluatePose(group, out, 3, stamps, stampValue);
        std::array<Rotation, 3> r;
        for (size_t i = 0; i < 3; ++i) r[i] = {out[i][0], out[i][1], out[i][2], out[i][3]};
        return r;
    }
    Rotation rotation(int32_t id) {
        float q[4];
        controller.getBoneRotation(id, q);
        return {q[0], q[1], q[2], q[3]};
    }
    AnimationSet* plain = nullptr;
    AnimationSet* tailed = nullptr;
    int32_t spine = -1, head = -1, tail = -1;
    BoneGroup group;
    uint32_t stamps[3] = {0, 0, 0};
    BoneController controller{nullptr, "models/plain.rkm2"};
};

TEST_F(TimelinePose, AnEmptyTimelineUnrotatesEveryGroupBone) {
    stamps[1] = 5;
    const auto empty = pose(5);
    for (const Rotation& r : empty) expectRotation(r, {0, 0, 0, 0});
    for (const uint32_t s : stamps) EXPECT_EQ(s, 5u) << "stamped ones too";
    expectRotation(rotation(spine), {0, 0, 0, 0});
    float offset[3] = {4, 5, 6};
    controller.getRootOffset(offset);
    EXPECT_EQ(offset[0] + offset[1] + offset[2], 15.0f) << "left as it was";
    float value[3];
    EXPECT_FALSE(controller.getExtraChannelValue("tilt", spine, value, group));
}

TEST_F(TimelinePose, OneAnimationThroughTheGroupSkippingStampedBones) {
    controller.play("run", 0.0f, 0.0f);
    controller.advance(15 * kSecondsPerFrame);  // phase 0.5: frame 15
    stamps[0] = 3;
    const auto first = pose(3);
    expectRotation(first[1], plain->rotations[1][15]);
    expectRotation(first[2], plain->rotations[0][15]);
    EXPECT_EQ(first[0].x, 7.0f) << "already stamped this pass";
    expectRotation(rotation(head), plain->rotations[1][15]);
    float offset[3];
    controller.getRootOffset(offset);
    EXPECT_NEAR(offset[0], 15.0f, 1e-3f);
    EXPECT_NEAR(offset[1], 30.0f, 1e-3f);
}

TEST_F(TimelinePose, ABoneTheSetDoesNotTrackShowsTheIdentity) {
    controller.play("tailed#sway", 0.0f, 0.0f);
    controller.advance(0.5f);
    pose(1);  // leaves the tail turned in this thread's buffers
    controller.play("run", 0.0f, 0.0f);
    const auto later = pose(2);
    expectRotation(later[0], {0, 0, 0, 1});
    expectRotation(rotation(tail), {0, 0, 0, 1});
    // Inside a cross-fade too: the untracked side is the identity.
    controller.play("tailed#sway", 0.2f, 0.0f);
    controller.head->time = 0.1f;
    const auto fading = pose(3);
    expectRotation(fading[0], blendQuaternion({0, 0, 0, 1}, tailed->rotations[2][0], 0.5f));
}

TEST_F(TimelinePose, ACrossFadeGivesItsSidesAtItsEnds) {
    controller.play("run", 0.0f, 0.0f);
    controller.advance(10 * kSecondsPerFrame);
    controller.play("tailed#sway", 0.2f, 0.5f);  // sway starts at frame 15
    ASSERT_TRUE(controller.head && controller.head->isCrossFade());
    struct Row {
        const char* name;
        float phase;
        Rotation spine, tail;
        float rootZ;
    };
    const Rotation identity{0, 0, 0, 1};
    const Row rows[] = {
        {"phase 0: the left pose", 0.0f, plain->rotations[0][10], identity, 0.0f},
        {"phase 1: the right pose", 1.0f, tailed->rotations[0][15], tailed->rotations[2][15], 15.0f},
        {"halfway", 0.5f, blendQuaternion(plain->rotations[0][10], tailed->rotations[0][15], 0.5f),
         blendQuaternion(identity, tailed->rotations[2][15], 0.5f), 7.5f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        controller.head->time = row.phase * controller.head->length;
        const auto out = pose(uint32_t(10 + row.phase * 10));
        expectRotation(out[2], row.spine);
        expectRotation(out[0], row.tail);
        expectRotation(rotation(spine), row.spine);
        float offset[3];
        controller.getRootOffset(offset);
        EXPECT_NEAR(offset[2], row.rootZ, 1e-3f);
    }
}

TEST_F(TimelinePose, NestedFadesMatchTheOneBoneAnswer) {
    controller.play("run", 0.0f, 0.0f);
    controller.play("tailed#sway", 0.2f, 0.3f);
    controller.advance(0.05f);
    controller.play("run_reverse", 0.2f, 0.2f);
    controller.advance(0.03f);
    controller.play("tailed#sway_reverse", 0.2f, 0.1f);
    controller.advance(0.02f);
    ASSERT_GE(BoneController::treeDepth(controller.head), 4);
    const auto out = pose(1);
    expectRotation(out[0], rotation(tail));
    expectRotation(out[1], rotation(head));
    expectRotation(out[2], rotation(spine));
    // The skinning's pose by global id agrees with the group's.
    std::vector<float> byId(size_t(boneNameCount()) * 4, 9.0f);
    controller.evaluatePose(BoneControllerEntry{}, reinterpret_cast<float(*)[4]>(byId.data()), uint32_t(boneNameCount()));
    expectRotation({byId[size_t(head) * 4], byId[size_t(head) * 4 + 1], byId[size_t(head) * 4 + 2], byId[size_t(head) * 4 + 3]},
                   out[1]);
}

TEST_F(TimelinePose, ExtraChannelsCountUnlistedSidesAsZero) {
    controller.play("run", 0.0f, 0.0f);  // tilt x: 179 at even frames, -179 at odd
    controller.head->time = 0.5f * kSecondsPerFrame;  // half a frame in
    float value[3];
    ASSERT_TRUE(controller.getExtraChannelValue("tilt", spine, value, group));
    EXPECT_FLOAT_EQ(value[0], 180.0f);
    EXPECT_FALSE(controller.getExtraChannelValue("tilt", registerBoneName("Elsewhere"), value, group))
        << "not a member of the group";
    struct Row {
        const char* name;
        const char* from;  // played first, at frame 2 (tilt 179, 2)
        const char* to;    // faded to from its second frame (run: -179, 1)
        float phase;
        float x, y;
    };
    const Row rows[] = {
        {"to a set without the channel", "run", "tailed#sway", 0.25f, 179.0f * 0.75f, 2.0f * 0.75f},
        {"from a set without the channel", "tailed#sway", "run", 0.25f, -179.0f * 0.25f, 0.25f},
        // 179 to -179 (frame 29) goes the short way and comes out wrapped.
        {"across the half turn", "run", "run_reverse", 0.75f, -179.5f, 2.0f + 27.0f * 0.75f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        controller.play(row.from, 0.0f, 0.0f);
        controller.head->time = 2 * kSecondsPerFrame;
        controller.play(row.to, 0.2f, 1.0f / 30.0f);
        ASSERT_TRUE(controller.head->isCrossFade());
        controller.head->time = row.phase * controller.head->length;
        ASSERT_TRUE(controller.getExtraChannelValue("tilt", spine, value, group));
        EXPECT_NEAR(value[0], row.x, 1e-2f);
        EXPECT_NEAR(value[1], row.y, 1e-2f);
    }
    EXPECT_FALSE(controller.getExtraChannelValue("sway", spine, value, group)) << "no set lists it";
    EXPECT_EQ(value[0] + value[1] + value[2], 0.0f);
}
}  // namespace
}  // namespace keld::animation
