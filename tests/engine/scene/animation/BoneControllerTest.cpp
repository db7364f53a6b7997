#include "engine/scene/animation/BoneController.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplayObject.h"
#include "engine/resources/model/Rkm2Collection.h"
#include "engine/scene/animation/AnimationSet.h"
#include "engine/scene/animation/BlendNode.h"
#include "engine/scene/animation/BoneControllerCollection.h"
#include "engine/scene/animation/SceneSkeletalController.h"
#include "tests/support/LogCapture.h"

namespace keld::animation {
namespace {

constexpr const char* kOwner = "models/hero.rkm";

// One second is 30 frames (0.9999 s).
AnimationSet& makeSet(const char* name) {
    AnimationSet& set = animationSetNamed(name);
    set.path = std::string("anims/") + name + ".anim";
    constexpr int kFrames = 121;
    for (const char* bone : {"Root", "Spine", "Arm"}) {
        BoneTrack track;
        track.name = bone;
        track.globalBoneId = registerBoneName(bone);
        set.tracks.push_back(track);
        set.rotations.emplace_back(size_t(kFrames));
    }
    set.rootOffsets.resize(kFrames);
    set.defineAnimation("a", 0, 30);
    set.defineAnimation("b", 30, 60);
    set.defineAnimation("c", 60, 90);
    set.defineAnimation("all", 0, 120);
    set.defineAnimation("d", 90, 120);
    set.defineAnimation("e", 90, 120);
    set.defineAnimation("f", 90, 120);
    set.defineAnimation("g", 90, 120);
    set.defineAnimation("h", 90, 120);
    set.defineAnimation("i", 90, 120);
    finishAnimationSet(set);
    return set;
}

std::string describe(const BlendNode* node) {
    char text[32];
    if (!node) return "-";
    if (node->isAnimation()) {
        std::snprintf(text, sizeof text, ":%.2f", double(node->time));
        return node->set->animations[size_t(node->leftIndex)].name + text;
    }
    std::snprintf(text, sizeof text, " ~%.2f]", double(node->phase()));
    return "[" + describe(node->left) + ">" + describe(node->right) + text;
}

// The timeline: "a:0.30" for an animation entry at 0.3 s, "[a:0.30>b:0.00 ~0.50]"
// for a cross-fade at phase 0.5, entries joined by " | ".
std::string describe(const BoneController& c) {
    std::string out;
    int32_t n = 0;
    for (const BlendNode* node = c.head; node; node = node->next, ++n) {
        if (!out.empty()) out += " | ";
        out += describe(node);
    }
    EXPECT_EQ(n, c.count);
    return out;
}

class BoneControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAnimationSets();
        loadAnimationSets();
        makeSet("hero");
        makeSet("other");
        nodesBefore = BlendNode::liveCount();
    }
    void TearDown() override {
        EXPECT_EQ(BlendNode::liveCount(), nodesBefore) << "blend nodes leaked";
        resetAnimationSets();
    }
    int32_t nodesBefore = 0;
};

TEST_F(BoneControllerTest, TimelineRows) {
    struct Row {
        const char* name;
        std::function<void(BoneController&)> steps;
        const char* timeline;
    };
    const Row rows[] = {
        {"A then B with fade 0.2",
         [](BoneController& c) {
             c.play("a", 0.2f, 0.0f);
             c.advance(0.3f);
             c.play("b", 0.2f, 0.0f);
         },
         "[a:0.30>b:0.00 ~0.00] | b:0.00"},
        {"advance 0.1 into the fade: only the fade moves",
         [](BoneController& c) {
             c.play("a", 0.2f, 0.0f);
             c.advance(0.3f);
             c.play("b", 0.2f, 0.0f);
             c.advance(0.1f);
         },
         "[a:0.30>b:0.00 ~0.50] | b:0.00"},
        {"advance 0.2 more: B alone and moving",
         [](BoneController& c) {
             c.play("a", 0.2f, 0.0f);
             c.advance(0.3f);
             c.play("b", 0.2f, 0.0f);
             c.advance(0.1f);
             c.advance(0.2f);
         },
         "b:0.10"},
        {"B again during the fade to B: dropped",
         [](BoneController& c) {
             c.play("a", 0.2f, 0.0f);
             c.play("b", 0.2f, 0.0f);
             c.advance(0.05f);
             c.play("b", 0.2f, 0.5f);
         },
         "[a:0.00>b:0.00 ~0.25] | b:0.00"},
        {"B again during the fade drops the queue behind B",
         [](BoneController& c) {
             c.play("a", 0.2f, 0.0f);
             c.play("b", 0.2f, 0.0f);
             c.queue("c", 0.0f);
             c.play("b", 0.2f, 0.0f);
         },
         "[a:0.00>b:0.00 ~0.00] | b:0.00"},
        {"A again at the start of A to B, loop on: the fade cancelled",
         [](BoneController& c) {
             c.loop = true;
             c.play("a", 0.0f, 0.0f);
             c.advance(0.4f);
             c.play("b", 0.2f, 0.0f);
             c.play("a", 0.2f, 0.0f);
         },
         "a:0.40"},
        {"A again at the start of A to B, loop off: retargeted",
         [](BoneController& c) {
             c.play("a", 0.0f, 0.0f);
             c.advance(0.4f);
             c.play("b", 0.2f, 0.0f);
             c.play("a", 0.3f, 0.0f);
         },
         "[a:0.40>a:0.00 ~0.00] | a:0.00"},
        {"C during a fade past its start: nested",
         [](BoneController& c) {
             c.play("a", 0.0f, 0.0f);
             c.play("b", 0.2f, 0.0f);
             c.advance(0.1f);
             c.play("c", 0.2f, 0.0f);
         },
         "[[a:0.00>b:0.00 ~0.50]>c:0.00 ~0.00] | c:0.00"},
        {"C at the start of a fade: retargeted",
         [](BoneController& c) {
             c.play("a", 0.0f, 0.0f);
             c.play("b", 0.2f, 0.0f);
             c.play("c", 0.4f, 0.0f);
         },
         "[a:0.00>c:0.00 ~0.00] | c:0.00"},
        {"fade below 0.01 with start fraction 0.5: time 0",
         [](BoneController& c) {
             c.play("a", 0.2f, 0.0f);
             c.play("b", 0.005f, 0.5f);
         },
         "b:0.00"},
        {"empty timeline, fade 0.2, start fraction 0.5: at once, half way",
         [](BoneController& c) { c.play("a", 0.2f, 0.5f); }, "a:0.50"},
        {"start fraction past the end is held to the length",
         [](BoneController& c) { c.play("a", 0.2f, 3.0f); }, "a:1.00"},
        {"all not yet started: no fade, the start time kept",
         [](BoneController& c) {
             c.play("all", 0.0f, 0.0f);
             c.play("b", 0.2f, 0.5f);
         },
         "b:0.50"},
        {"all once started: a fade",
         [](BoneController& c) {
             c.play("all", 0.0f, 0.0f);
             c.advance(0.1f);
             c.play("b", 0.2f, 0.0f);
         },
         "[all:0.10>b:0.00 ~0.00] | b:0.00"},
        {"loop on, the only entry played again: not restarted",
         [](BoneController& c) {
             c.loop = true;
             c.play("a", 0.0f, 0.0f);
             c.advance(0.4f);
             c.play("a", 0.2f, 0.0f);
         },
         "a:0.40"},
        {"loop off, the only entry played again: a fade into it",
         [](BoneController& c) {
             c.play("a", 0.0f, 0.0f);
             c.advance(0.4f);
             c.play("a", 0.2f, 0.0f);
         },
         "[a:0.40>a:0.00 ~0.00] | a:0.00"},
        {"a name that resolves to nothing is ignored",
         [](BoneController& c) {
             c.play("a", 0.0f, 0.0f);
             c.play("other#nowhere", 0.2f, 0.0f);
             c.queue("other#nowhere", 0.2f);
         },
         "a:0.00"},
        {"non-looping last entry finished: the queued one plays next",
         [](BoneController& c) {
             c.play("a", 0.0f, 0.0f);
             c.queue("b", 0.0f);
             c.advance(1.2f);
         },
         "b:0.20"},
        {"queue with a fade: a cross-fade from the tail",
         [](BoneController& c) {
             c.play("a", 0.0f, 0.0f);
             c.queue("b", 0.2f);
         },
         "a:0.00 | [a:0.00>b:0.00 ~0.00] | b:0.00"},
        {"queued fade runs after the tail finished",
         [](BoneController& c) {
             c.play("a", 0.0f, 0.0f);
             c.queue("b", 0.2f);
             c.advance(1.1f);
         },
         "[a:1.00>b:0.00 ~0.50] | b:0.00"},
        {"non-looping last entry finished: holds its last frame",
         [](BoneController& c) {
             c.play("a", 0.0f, 0.0f);
             c.advance(5.0f);
         },
         "a:1.00"},
        {"loop on: the last entry repeats with the remainder",
         [](BoneController& c) {
             c.loop = true;
             c.play("a", 0.0f, 0.0f);
             c.advance(1.2f);
         },
         "a:0.20"},
        {"loop on with a loop fade: fades into itself",
         [](BoneController& c) {
             c.loop = true;
             c.loopFade = 0.4f;
             c.play("a", 0.0f, 0.0f);
             c.advance(1.1f);
         },
         "[a:1.00>a:0.00 ~0.25] | a:0.00"},
        {"clearQueue keeps a head fade and its target",
         [](BoneController& c) {
             c.play("a", 0.0f, 0.0f);
             c.play("b", 0.2f, 0.0f);
             c.queue("c", 0.2f);
             c.queue("a", 0.0f);
             c.clearQueue();
         },
         "[a:0.00>b:0.00 ~0.00] | b:0.00"},
        {"a step below the minimum does nothing",
         [](BoneController& c) {
             c.play("a", 0.0f, 0.0f);
             c.advance(0.00005f);
         },
         "a:0.00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BoneController c(nullptr, kOwner);
        row.steps(c);
        EXPECT_EQ(describe(c), row.timeline);
    }
}

TEST_F(BoneControllerTest, FadesNestUpToTheDepthLimitThenRetarget) {
    BoneController c(nullptr, kOwner);
    c.play("a", 0.0f, 0.0f);
    const char* names[] = {"b", "c", "d", "e", "f", "g", "h", "i"};
    for (const char* n : names) {
        c.play(n, 1.0f, 0.0f);
        c.advance(0.1f);
        EXPECT_LE(BoneController::treeDepth(c.head), BoneController::kMaxFadeDepth + 1) << n;
    }
    // b..g nested six fades (depth 7); h pushed it to 8; i retargeted.
    EXPECT_EQ(BoneController::treeDepth(c.head), 8);
    EXPECT_EQ(c.getCurrentAnimationName(), "i");
    EXPECT_EQ(c.count, 2);
    EXPECT_NEAR(c.head->phase(), 0.1f, 1e-4f);
}

TEST_F(BoneControllerTest, NameGettersAndTimeRemaining) {
    BoneController c(nullptr, kOwner);
    EXPECT_EQ(c.getCurrentAnimationName(), "");
    EXPECT_EQ(c.getFirstQueuedEntry(), nullptr);
    EXPECT_EQ(c.getTimeRemaining(), 0.0f);
    c.play("a", 0.0f, 0.0f);
    c.advance(0.25f);
    c.play("b", 0.2f, 0.0f);
    c.queue("c", 0.2f);
    EXPECT_EQ(c.getCurrentAnimationName(), "b");
    EXPECT_EQ(c.getFirstQueuedName(), "b");
    EXPECT_EQ(c.getLastQueuedName(), "c");
    EXPECT_EQ(c.getQueuedCount(), 2);
    ASSERT_NE(c.getFirstQueuedEntry(), nullptr);
    EXPECT_EQ(c.getFirstQueuedEntry(), c.head->next);
    EXPECT_NEAR(c.getTimeRemaining(), c.getAnimationLength("b"), 1e-5f);
    c.advance(0.3f);  // the fade ends, b has run 0.1 s
    EXPECT_NEAR(c.getTimeRemaining(), c.getAnimationLength("b") - 0.1f, 1e-5f);
    EXPECT_TRUE(c.hasAnimation("c"));
    EXPECT_FALSE(c.hasAnimation("other#nowhere"));
    EXPECT_NEAR(c.getAnimationLength("a"), 30 * kSecondsPerFrame, 1e-6f);
}

TEST_F(BoneControllerTest, CancelledFadeInsideANestedFadeKeepsTheInnerFade) {
    BoneController c(nullptr, kOwner);
    c.loop = true;
    c.play("a", 0.0f, 0.0f);
    c.play("b", 0.2f, 0.0f);
    c.advance(0.1f);
    c.play("c", 0.2f, 0.0f);  // nested: [[a>b]>c]
    c.play("b", 0.2f, 0.0f);  // at phase 0 of the outer fade, b is what it fades from
    EXPECT_EQ(describe(c), "[a:0.00>b:0.00 ~0.50] | b:0.00");
}

// --- Bone groups and collections -------------------------------------------------

// Root > Spine > Arm, Root > Leg; "Tail" is a name no animation set registered.
void addBones(Rkm2Collection& model, std::initializer_list<std::pair<const char*, int32_t>> bones) {
    for (const auto& [name, parent] : bones) {
        ModelBone bone;
        bone.index = int32_t(model.bones.size());
        bone.name = name;
        bone.parent = parent;
        model.bones.push_back(bone);
    }
}

TEST_F(BoneControllerTest, BoneGroupKeepsRegisteredBonesOfTheBranch) {
    registerBoneName("Leg");
    Rkm2Collection model;
    model.name = kOwner;
    addBones(model, {{"Root", -1}, {"Spine", 0}, {"Tail", 1}, {"Arm", 1}, {"Leg", 0}});
    BoneGroup group;
    EXPECT_EQ(fillBoneGroup(group, model, "Spine"), 0);
    EXPECT_EQ(group.rootBone, 1);
    ASSERT_EQ(group.bones.size(), 2u);
    EXPECT_EQ(BoneGroup::localIndexOf(group.bones[0]), 1);
    EXPECT_EQ(BoneGroup::globalIdOf(group.bones[0]), findBoneName("Spine"));
    EXPECT_EQ(BoneGroup::localIndexOf(group.bones[1]), 3);
    EXPECT_TRUE(group.isMember(findBoneName("Arm")));
    EXPECT_FALSE(group.isMember(findBoneName("Leg")));
    EXPECT_FALSE(group.isMember(findBoneName("Root")));
    // Registered after the fill: not a member, and no read past the bits.
    EXPECT_FALSE(group.isMember(registerBoneName("Tail")));
    EXPECT_FALSE(group.isMember(-1));

    EXPECT_EQ(fillBoneGroup(group, model, "Nobody"), 0);
    EXPECT_EQ(group.rootBone, -1);
    EXPECT_TRUE(group.bones.empty());
}

TEST_F(BoneControllerTest, BonesPastIndex255AreLeftOutWithOneLogLine) {
    Rkm2Collection model;
    model.name = kOwner;
    addBones(model, {{"Root", -1}});
    for (int i = 1; i < 300; ++i) addBones(model, {{i % 2 ? "Spine" : "Arm", 0}});
    test::LogCapture log;
    BoneControllerCollection collection(&model);
    const BoneGroup& group = collection.groups.front().group;
    EXPECT_EQ(group.rootBone, 0);
    ASSERT_EQ(group.bones.size(), 256u);
    for (const uint32_t bone : group.bones) EXPECT_LE(BoneGroup::localIndexOf(bone), 255);
    EXPECT_EQ(BoneGroup::localIndexOf(group.bones.back()), 255);
    collection.rebuildBoneGroups();
    Rkm2Collection worn;
    worn.name = "models/cape.rkm";
    worn.bones = model.bones;
    BoneControllerCollection follower(&worn);
    follower.follow(&collection);
    EXPECT_EQ(log.matching("past index 255").size(), 2u) << "one line per collection";
}

class CollectionTest : public BoneControllerTest {
protected:
    void SetUp() override {
        BoneControllerTest::SetUp();
        wearer.name = kOwner;
        addBones(wearer, {{"Root", -1}, {"Spine", 0}, {"Arm", 1}});
        cape.name = "models/cape.rkm";
        addBones(cape, {{"Arm", -1}, {"Spine", -1}, {"Root", 1}});
        boots.name = "models/boots.rkm";
        addBones(boots, {{"Root", -1}});
    }
    Rkm2Collection wearer, cape, boots;
};

TEST_F(CollectionTest, OwnGroupCoversTheSkeletonUnderTheFirstBone) {
    BoneControllerCollection c(&wearer);
    ASSERT_EQ(c.controllers.size(), 1u);
    EXPECT_EQ(c.controller()->name, kOwner);
    EXPECT_EQ(c.controller()->collection, &c);
    ASSERT_EQ(c.groups.size(), 1u);
    EXPECT_EQ(c.groups[0].group.name, "Root");
    EXPECT_EQ(c.groups[0].group.bones.size(), 3u);
    const BoneControllerEntry* entry = c.findEntry(c.controller(0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->firstBone, 0);
    EXPECT_EQ(entry->furtherBones, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(c.child(), nullptr);
    EXPECT_EQ(c.controllerCount(), 1);
    EXPECT_EQ(c.controller(1), nullptr);
}

TEST_F(CollectionTest, FollowerTakesTheFollowedGroupsOnItsOwnSkeleton) {
    auto leader = std::make_unique<BoneControllerCollection>(&wearer);
    BoneControllerCollection follower(&cape);
    BoneControllerCollection second(&boots);
    EXPECT_EQ(follower.groups[0].group.name, "Arm");
    ASSERT_TRUE(follower.follow(leader.get()));
    ASSERT_TRUE(second.follow(&follower));
    EXPECT_EQ(leader->firstFollower, &follower);
    EXPECT_EQ(leader->followerCount, 1);
    EXPECT_EQ(follower.root(), leader.get());
    EXPECT_EQ(second.root(), leader.get());
    EXPECT_EQ(second.controllerForBone(findBoneName("Root")), leader->controller());
    EXPECT_EQ(follower.child(), leader.get());

    // The cape's bones under its own "Root": Root alone (Arm and Spine are roots).
    ASSERT_EQ(follower.groups.size(), 1u);
    EXPECT_EQ(follower.groups[0].controller, leader->controller());
    EXPECT_EQ(follower.groups[0].group.name, "Root");
    EXPECT_EQ(follower.groups[0].group.rootBone, 2);
    const BoneControllerEntry* entry = follower.findEntry(leader->controller());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->firstBone, 2);
    ASSERT_EQ(follower.savedGroups.size(), 1u);
    EXPECT_EQ(follower.savedGroups[0].group.name, "Arm");

    // The follower does not move the timeline.
    leader->controller()->play("a", 0.0f, 0.0f);
    follower.advance(0.5f);
    second.advance(0.5f);
    EXPECT_EQ(describe(*leader->controller()), "a:0.00");
    EXPECT_EQ(follower.controller(), leader->controller());
    leader->advance(0.5f);
    EXPECT_EQ(describe(*leader->controller()), "a:0.50");

    // Leaving restores the own groups.
    ASSERT_TRUE(follower.follow(nullptr));
    EXPECT_EQ(follower.groups[0].group.name, "Arm");
    EXPECT_EQ(follower.groups[0].controller, follower.controllers[0].get());
    EXPECT_TRUE(follower.savedGroups.empty());
    EXPECT_EQ(leader->followerCount, 0);
    EXPECT_EQ(leader->firstFollower, nullptr);
    EXPECT_EQ(second.groups[0].group.name, "Arm") << "followers rebuilt too";

    // A followed collection going away frees its followers.
    ASSERT_TRUE(follower.follow(leader.get()));
    leader.reset();
    EXPECT_EQ(follower.parent, nullptr);
    EXPECT_EQ(follower.groups[0].group.name, "Arm");
}

TEST_F(CollectionTest, FollowThatClosesALoopIsRefused) {
    BoneControllerCollection a(&wearer);
    BoneControllerCollection b(&cape);
    BoneControllerCollection c(&boots);
    ASSERT_TRUE(b.follow(&a));
    ASSERT_TRUE(c.follow(&b));
    test::LogCapture log;
    EXPECT_FALSE(a.follow(&c));
    EXPECT_FALSE(a.follow(&b));
    EXPECT_TRUE(a.follow(&a));
    EXPECT_EQ(a.parent, nullptr);
    EXPECT_EQ(log.lines().size(), 2u);
    a.rebuildBoneGroups();  // ends
    EXPECT_EQ(c.root(), &a);
}

TEST_F(CollectionTest, ExtraChannelOutsideTheGroupIsFalseAndZero) {
    BoneControllerCollection c(&cape);
    float out[3] = {7, 7, 7};
    EXPECT_FALSE(c.getExtraChannelValue("wing", findBoneName("Root"), out));
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
}

TEST_F(CollectionTest, SkeletalControllerDrivesTheTimeline) {
    BoneControllerCollection c(&wearer);
    SceneSkeletalController skeletal(&c);
    EXPECT_FALSE(skeletal.currentTrack().present);
    c.controller()->loop = false;
    c.controller()->play("a", 0.0f, 0.0f);
    c.controller()->queue("b", 0.0f);
    skeletal.advance(0.25f);
    skeletal.advance(-0.1f);
    SkeletalTrack track = skeletal.currentTrack();
    EXPECT_TRUE(track.present);
    EXPECT_FALSE(track.looping);
    EXPECT_NEAR(track.elapsed, 0.25f, 1e-6f);
    EXPECT_NEAR(track.length, 30 * kSecondsPerFrame, 1e-6f);
    c.controller()->loop = true;
    EXPECT_TRUE(skeletal.currentTrack().looping);
}

class SkinnedObject : public DisplayObject {
public:
    bool hasSkeletalAnimation() const override { return true; }
};

TEST_F(CollectionTest, FramePlaybackAdvancesTheTimelineUntilItEnds) {
    resetFrameClock();
    setFrameRate(30.0f);
    BoneControllerCollection c(&wearer);
    SceneSkeletalController skeletal(&c);
    auto* object = new SkinnedObject;
    object->boneController = &skeletal;
    c.controller()->play("a", 0.0f, 0.0f);
    object->advanceFrames(false, 0.5f);
    EXPECT_EQ(describe(*c.controller()), "a:0.50");
    EXPECT_FALSE(object->isAnimationComplete());
    object->advanceFrames(false, 0.49f);
    EXPECT_TRUE(object->isAnimationComplete()) << "within one frame of the end";
    c.controller()->loop = true;
    EXPECT_TRUE(object->isAnimationComplete()) << "a looping track never runs out";
    object->boneController = nullptr;
    delete object;
    resetFrameClock();
}

}  // namespace
}  // namespace keld::animation
