#include "engine/scene/animation/AnimationSet.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/data/Data.h"
#include "tests/support/LogCapture.h"
#include "tools/stand_in_models/AnimFileWriter.h"

namespace keld::animation {
namespace {

using standin::AnimFile;
using standin::AnimRange;

class AnimationSetTest : public ::testing::Test {
protected:
    void SetUp() override { resetAnimationSets(); }
    void TearDown() override { resetAnimationSets(); }

    // Two bones over `frames` frames; bone 0 turns about x by one degree a frame.
    static AnimFile twoBones(int frames) {
        AnimFile file;
        file.bones = {{"Bip01 Spine", "Bip01 Spine2"}, {"Pelvis", "Hips"}};
        for (int f = 0; f < frames; ++f) {
            file.angles.push_back({{float(f), 0, 0}, {0, 0, 0}});
            file.rootOffsets.push_back({float(f), 0, 0});
        }
        return file;
    }

    static AnimationSet& read(const std::string& path, const AnimFile& file, const std::vector<AnimRange>& ranges = {}) {
        Data side;
        if (!ranges.empty()) {
            EXPECT_TRUE(side.parseMarkup(standin::writeAnimSideFile(ranges)));
        }
        readAnimationSetFrom(path, standin::writeAnimFile(file), ranges.empty() ? nullptr : &side);
        AnimationSet& set = *findAnimationSet(fileNameOf(path));
        finishAnimationSet(set);
        return set;
    }
    static std::string fileNameOf(const std::string& path) {
        const size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        return name.substr(0, name.rfind('.'));
    }
};

TEST_F(AnimationSetTest, SideFileRangesTakeIndicesInNameOrder) {
    AnimationSet& set = read("anims/hero.anim", twoBones(60), {{"walk", 0, 29}, {"attack", 30, 44}});
    EXPECT_EQ(set.indexOf("attack"), 0);
    EXPECT_EQ(set.indexOf("attack_reverse"), 1);
    EXPECT_EQ(set.indexOf("walk"), 2);
    EXPECT_EQ(set.indexOf("walk_reverse"), 3);
    ASSERT_EQ(set.animations.size(), 4u);
    EXPECT_EQ(set.animations[1].startFrame, 44);
    EXPECT_EQ(set.animations[1].endFrame, 30);
    EXPECT_EQ(set.animations[1].frameSpan, -14);
    EXPECT_FLOAT_EQ(set.animations[1].length, set.animations[0].length);
    EXPECT_FLOAT_EQ(set.animations[2].length, 29 * kSecondsPerFrame);
    EXPECT_EQ(set.path, "anims/hero.anim");
}

TEST_F(AnimationSetTest, FramesAreClampedIntoTheSet) {
    struct Row {
        const char* name;
        std::vector<AnimRange> ranges;  // empty: no side file
        const char* animation;
        int start, end, span;
    };
    const Row rows[] = {
        {"no side file", {}, "", 0, 59, 59},
        {"end past the last frame", {{"run", 10, 100}}, "run", 10, 59, 49},
        {"start past the last frame", {{"run", 100, 20}}, "run", 59, 20, -39},
        {"reverse of a clamped range", {{"run", 10, 100}}, "run_reverse", 59, 10, -49},
        {"negative start", {{"run", -5, 3}}, "run", 0, 3, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetAnimationSets();
        AnimationSet& set = read("a.anim", twoBones(60), row.ranges);
        const int32_t index = set.indexOf(row.animation);
        ASSERT_GE(index, 0);
        const AnimationRange& range = set.animations[size_t(index)];
        EXPECT_EQ(range.startFrame, row.start);
        EXPECT_EQ(range.endFrame, row.end);
        EXPECT_EQ(range.frameSpan, row.span);
        EXPECT_FLOAT_EQ(range.length, float(std::abs(row.span)) * kSecondsPerFrame);
    }
}

TEST_F(AnimationSetTest, ASideFileNameEndingInReverseStillResolves) {
    read("a.anim", twoBones(60), {{"x", 0, 10}, {"x_reverse", 20, 30}});
    const ResolvedAnimation found = resolveAnimation("x_reverse", "a.rkm");
    ASSERT_TRUE(found.found());
    EXPECT_EQ(found.set->animations[size_t(found.index)].startFrame, 20);
}

TEST_F(AnimationSetTest, RedefiningARangeKeepsItsIndex) {
    AnimationSet& set = read("a.anim", twoBones(60), {{"walk", 0, 29}, {"attack", 30, 44}});
    set.defineAnimation("walk", 5, 80);
    EXPECT_EQ(set.indexOf("walk"), 2);
    EXPECT_EQ(set.indexOf("walk_reverse"), 3);
    EXPECT_EQ(set.animations[2].startFrame, 5);
    EXPECT_EQ(set.animations[2].endFrame, 59);
    EXPECT_EQ(set.animations[3].startFrame, 59);
    EXPECT_EQ(set.animations[3].endFrame, 5);
    EXPECT_EQ(set.animations[3].frameSpan, -54);
    const RangeEntry& reverse = set.rangeByName.at("walk_reverse");
    EXPECT_EQ(reverse.startFrame, 59);
    EXPECT_EQ(reverse.endFrame, 5);
    set.defineAnimation("jump", 1, 2);
    EXPECT_EQ(set.indexOf("jump"), 4);
    EXPECT_EQ(set.indexOf("jump_reverse"), 5);
    EXPECT_EQ(set.animations[5].name, "jump_reverse");
    EXPECT_FLOAT_EQ(set.animations[5].length, kSecondsPerFrame);
}

TEST_F(AnimationSetTest, ASetWithoutTracksTakesNoRange) {
    AnimFile file;
    file.rootOffsets.resize(10);
    AnimationSet& set = read("empty.anim", file);
    set.defineAnimation("walk", 0, 5);
    EXPECT_EQ(set.indexOf("walk"), -1);
    EXPECT_FALSE(resolveAnimation("", "models/empty.rkm").found());
}

TEST_F(AnimationSetTest, AnglesBecomeRotations) {
    struct Row {
        const char* name;
        int version;
        bool compressed;
        standin::Angles angles;
        standin::Angles expectedAngles;
    };
    const Row rows[] = {
        {"float", 2, false, {30, 50, 70}, {30, 50, 70}},
        {"compressed full turn", 2, true, {360, 0, 0}, {360, 0, 0}},
        {"compressed half turn back", 2, true, {-180.0055f, 0, 0}, {-180.0055f, 0, 0}},
        {"older version is compressed", 1, false, {0, 0, 360}, {0, 0, 360}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetAnimationSets();
        AnimFile file;
        file.version = row.version;
        file.compressed = row.compressed;
        file.bones = {{"b", "b2"}};
        file.angles = {{row.angles}};
        file.rootOffsets = {{1, 2, 3}};
        AnimationSet& set = read("r.anim", file);
        ASSERT_EQ(set.eulerAngles.size(), 1u);
        const Float3 a = set.eulerAngles[0][0];
        EXPECT_NEAR(a.x, row.expectedAngles[0], 1e-4);
        EXPECT_NEAR(a.y, row.expectedAngles[1], 1e-4);
        EXPECT_NEAR(a.z, row.expectedAngles[2], 1e-4);
        EXPECT_FLOAT_EQ(set.rootOffsets[0].z, 3.0f);
    }
    // Compressed steps are exact: 32765 is a full turn.
    resetAnimationSets();
    AnimFile file;
    file.compressed = true;
    file.bones = {{"b", "b2"}};
    file.angles = {{{360, -180.0055f, 0}}};
    file.rootOffsets.resize(1);
    AnimationSet& set = read("c.anim", file);
    EXPECT_EQ(set.eulerAngles[0][0].x, 360.0f);
    EXPECT_EQ(set.eulerAngles[0][0].y, float(-16383.0 / 32765.0 * 360.0));

    resetAnimationSets();
    AnimFile turn;
    turn.bones = {{"b", "b2"}};
    turn.angles = {{{30, 50, 70}}};
    turn.rootOffsets.resize(1);
    const Rotation q = read("q.anim", turn).rotations[0][0];
    EXPECT_NEAR(q.x, -0.0420f, 1e-3);
    EXPECT_NEAR(q.y, 0.4689f, 1e-3);
    EXPECT_NEAR(q.z, 0.5917f, 1e-3);
    EXPECT_NEAR(q.w, 0.6544f, 1e-3);
}

TEST_F(AnimationSetTest, ExtraChannelsAndMasksInterleave) {
    AnimFile file;
    file.compressed = false;
    file.extraChannelNames = {"gun", "tail"};
    file.bones = {{"a", "a2"}, {"b", "b2"}, {"c", "c2"}};
    file.angles = {{{0, 5, 0}, {1, 2, 3}, {0, 0, 9}}, {{7, 0, 0}, {0, 0, 0}, {4, 0, 6}}};
    file.extras = {{{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}, {10, 11, 12}}};
    file.rootOffsets = {{0, 0, 1}, {0, 0, 2}};
    AnimationSet& set = read("x.anim", file);
    EXPECT_EQ(set.extraChannelNames, (std::vector<std::string>{"gun", "tail"}));
    EXPECT_EQ(set.eulerAngles[0][0].y, 5.0f);
    EXPECT_EQ(set.eulerAngles[1][0].z, 3.0f);
    EXPECT_EQ(set.eulerAngles[2][0].z, 9.0f);
    EXPECT_EQ(set.eulerAngles[0][1].x, 7.0f);
    EXPECT_EQ(set.eulerAngles[2][1].z, 6.0f);
    EXPECT_EQ(set.extraChannels[1][1].z, 12.0f);
    EXPECT_EQ(set.extraChannels[0][1].x, 7.0f);
    EXPECT_EQ(set.rootOffsets[1].z, 2.0f);
}

TEST_F(AnimationSetTest, BadFilesLeaveAnEmptySet) {
    const std::string good = standin::writeAnimFile(twoBones(4));
    auto withCount = [&good](size_t offset, int32_t value) {
        std::string bytes = good;
        std::memcpy(bytes.data() + offset, &value, 4);
        return bytes;
    };
    struct Row {
        const char* name;
        std::string bytes;
    };
    const Row rows[] = {
        {"empty", ""},
        {"header only", good.substr(0, 10)},
        {"cut in the names", good.substr(0, 30)},
        {"cut in the frames", good.substr(0, good.size() - 60)},
        {"cut in the root offsets", good.substr(0, good.size() - 1)},
        {"huge bone count", withCount(12, 0x7fffffff)},
        {"huge frame count", withCount(16, 0x7fffffff)},
        {"negative frame count", withCount(16, -1)},
        {"huge extra channel count", withCount(20, 1 << 30)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        resetAnimationSets();
        test::LogCapture log;
        Data side;
        ASSERT_TRUE(side.parseMarkup(standin::writeAnimSideFile({{"walk", 0, 3}})));
        EXPECT_FALSE(readAnimationSetFrom("bad.anim", row.bytes, &side));
        AnimationSet* set = findAnimationSet("bad");
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(set->tracks.empty());
        EXPECT_TRUE(set->rotations.empty());
        EXPECT_TRUE(set->rootOffsets.empty());
        EXPECT_TRUE(set->animations.empty());
        EXPECT_EQ(boneNameCount(), 0);
        EXPECT_FALSE(log.matching("bad.anim").empty());
        EXPECT_FALSE(resolveAnimation("walk", "bad.rkm").found());
    }
    EXPECT_TRUE(readAnimationSetFrom("good.anim", good, nullptr));
}

TEST_F(AnimationSetTest, BoneNamesAreNormalised) {
    const std::pair<const char*, const char*> rows[] = {
        {"Bip01 Spine", "Spine"}, {"Bip01", "Root"},     {"Bip01_Spine", "_Spine"}, {"Bip01 L Hand", "L Hand"},
        {"Bip", "Bip"},           {"Bipod", "od"},       {"Pelvis", "Pelvis"},     {"", ""},
        {"bip01 Spine", "bip01 Spine"}, {"Bip01  Two", " Two"},
    };
    for (const auto& [name, expected] : rows) EXPECT_EQ(normaliseBoneName(name), expected) << name;
}

TEST_F(AnimationSetTest, TracksMapGlobalBoneIds) {
    registerBoneName("Tail");
    AnimationSet& set = read("a.anim", twoBones(3));
    EXPECT_EQ(set.tracks[0].name, "Spine");
    EXPECT_EQ(set.tracks[0].secondName, "Spine2");
    EXPECT_EQ(registerBoneName("Spine"), set.tracks[0].globalBoneId);
    EXPECT_EQ(set.trackFor(registerBoneName("Pelvis")), 1);
    EXPECT_EQ(set.trackFor(registerBoneName("Tail")), -1);
    EXPECT_EQ(set.trackFor(registerBoneName("Hips")), -1);
    // A bone named after the set was finished has no track in it.
    EXPECT_EQ(set.trackFor(registerBoneName("Late")), -1);
    EXPECT_EQ(set.trackFor(-1), -1);
}

TEST_F(AnimationSetTest, TheBoneRegistryRefusesNamesPastItsLimit) {
    for (int32_t i = 0; i < kMaxBoneNames; ++i) ASSERT_EQ(registerBoneName("b" + std::to_string(i)), i);
    test::LogCapture log;
    EXPECT_EQ(registerBoneName("one more"), -1);
    EXPECT_EQ(registerBoneName("b7"), 7);
    EXPECT_EQ(boneNameCount(), kMaxBoneNames);
}

TEST_F(AnimationSetTest, NamesResolveThroughTheOwnersSet) {
    read("models/hero.anim", twoBones(60), {{"attack", 30, 44}, {"walk", 0, 29}});
    read("other.anim", twoBones(20), {{"attack", 0, 9}, {"all", 0, 19}});
    read("lone.anim", twoBones(10));
    struct Row {
        const char* name;
        const char* owner;
        const char* set;  // null: nothing resolves
        int32_t index;
        bool has;
    };
    const Row rows[] = {
        {"attack", "models/hero.rkm", "hero", 0, true},
        {"other#attack", "models/hero.rkm", "other", 2, true},
        {"other#walk", "models/hero.rkm", "other", -1, false},
        {"nowhere#walk", "models/other.rkm", "other", 0, false},
        {"lone", "models/hero.rkm", "lone", 0, true},
        {"swim", "models/other.rkm", "other", 0, false},
        {"swim", "models/hero.rkm", "hero", -1, false},
        {"swim", "models/unknown.rkm", nullptr, -1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " from " + row.owner);
        const ResolvedAnimation found = resolveAnimation(row.name, row.owner);
        EXPECT_EQ(found.set, row.set ? findAnimationSet(row.set) : nullptr);
        EXPECT_EQ(found.index, row.index);
        EXPECT_EQ(hasAnimation(row.name, row.owner), row.has);
    }
    EXPECT_FLOAT_EQ(animationLength("other#attack", "models/hero.rkm"), 9 * kSecondsPerFrame);
    EXPECT_FLOAT_EQ(animationLength("swim", "models/hero.rkm"), 0.0f);
}

}  // namespace
}  // namespace keld::animation
