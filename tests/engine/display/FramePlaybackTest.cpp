// Frame playback: the frame listeners, play-once and looping runs, frame
// sounds, following an ancestor, the lockstep hold and skeletal controllers.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DisplayTestSupport.h"
#include "engine/core/object/GlobalEvents.h"
#include "engine/core/os/FrameClock.h"
#include "engine/display/DisplaySound.h"
#include "engine/display/Lockstep.h"
#include "engine/display/SkeletalController.h"

namespace keld::testing {
namespace {

struct PlayedSound {
    std::string name;
    float x, y, z;
};
std::vector<PlayedSound> played;

Sound* recordPlayAt(const std::string& name, float x, float y, float z) {
    played.push_back({name, x, y, z});
    return nullptr;
}

// Counts frame changes; answers as a skeletal object when asked to.
class PlaybackObject : public DisplayObject {
public:
    bool hasSkeletalAnimation() const override { return skeletal; }
    void onFrameChanged() override { ++frameChanges; }
    bool skeletal = false;
    int frameChanges = 0;
};

// Records the advances; may drop itself from its object while advancing.
class RecordingController : public SkeletalController {
public:
    void advance(float seconds) override {
        advances.push_back(seconds);
        if (leaveOnAdvance) leaveOnAdvance->boneController = nullptr;
    }
    SkeletalTrack currentTrack() const override { return track; }
    std::vector<float> advances;
    SkeletalTrack track;
    DisplayObject* leaveOnAdvance = nullptr;
};

class FramePlaybackTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        resetFrameClock();
        setFrameRate(30.0f);
        played.clear();
        previousHooks = setSoundHooks(SoundHooks{&recordPlayAt});
    }
    void TearDown() override {
        setSoundHooks(previousHooks);
        lockstepWaiting = false;
        DisplayTest::TearDown();
        resetFrameClock();
    }
    PlaybackObject* makePlayback(DisplayObject* parent = nullptr) {
        auto* o = own(new PlaybackObject());
        if (parent) parent->addChild(o);
        return o;
    }
    static void drawFrame() {
        GlobalEvents::dispatchEvent(GlobalEvents::DRAW_BEGIN);
        GlobalEvents::dispatchEvent(GlobalEvents::DRAW_END);
    }
    SoundHooks previousHooks;
};

TEST_F(FramePlaybackTest, PlayOnceStopsExactlyAtTheLastFrame) {
    PlaybackObject* o = makePlayback();
    o->lastFrame = 10;
    o->setStopAtEnd(true);
    o->play();
    ASSERT_TRUE(o->frameListenerActive);
    EXPECT_TRUE(GlobalEvents::hasEventListener(GlobalEvents::DRAW_BEGIN));
    for (int i = 0; i < 9; ++i) drawFrame();
    EXPECT_FLOAT_EQ(o->frameTime, 9.0f);
    EXPECT_TRUE(o->playing);
    drawFrame();
    drawFrame();
    EXPECT_EQ(o->frameTime, 10.0f);
    EXPECT_FALSE(o->playing);
    EXPECT_FALSE(o->frameListenerActive);
    EXPECT_FALSE(GlobalEvents::hasEventListener(GlobalEvents::DRAW_BEGIN));
    EXPECT_FALSE(GlobalEvents::hasEventListener(GlobalEvents::DRAW_END));
    drawFrame();
    EXPECT_EQ(o->frameTime, 10.0f);
}

TEST_F(FramePlaybackTest, LoopingWrapsToTheOtherEnd) {
    struct Row {
        const char* name;
        float speed;
        float start;
        float expected;
    };
    const Row rows[] = {
        {"forward past the last frame", 1.0f, 10.0f, 2.0f},
        {"backward before the first frame", -1.0f, 2.0f, 10.0f},
        {"inside the range", 1.0f, 5.0f, 6.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlaybackObject* o = makePlayback();
        o->firstFrame = 2;
        o->lastFrame = 10;
        o->playbackSpeed = row.speed;
        o->frameTime = row.start;
        EXPECT_EQ(o->advanceFrames(false, frameStep()), row.expected);
        EXPECT_TRUE(o->advancedThisFrame);
        EXPECT_EQ(o->frameChanges, 1);
    }
}

TEST_F(FramePlaybackTest, PlayWithoutAnimationAddsNoListeners) {
    PlaybackObject* o = makePlayback();
    o->play();
    EXPECT_TRUE(o->playing);
    EXPECT_FALSE(o->frameListenerActive);
    o->lastFrame = 4;
    o->play();
    o->play();
    EXPECT_TRUE(o->frameListenerActive);
    o->stop();
    EXPECT_FALSE(o->playing);
    EXPECT_FALSE(GlobalEvents::hasEventListener(GlobalEvents::DRAW_END));
}

TEST_F(FramePlaybackTest, OneAdvancePerDrawnFrame) {
    PlaybackObject* o = makePlayback();
    o->lastFrame = 100;
    o->play();
    GlobalEvents::dispatchEvent(GlobalEvents::DRAW_BEGIN);
    GlobalEvents::dispatchEvent(GlobalEvents::DRAW_END);
    GlobalEvents::dispatchEvent(GlobalEvents::DRAW_END);
    EXPECT_FLOAT_EQ(o->frameTime, 1.0f);
    drawFrame();
    EXPECT_FLOAT_EQ(o->frameTime, 2.0f);
}

TEST_F(FramePlaybackTest, LockstepWaitHoldsPlayback) {
    PlaybackObject* o = makePlayback();
    o->lastFrame = 100;
    o->play();
    lockstepWaiting = true;
    drawFrame();
    EXPECT_EQ(o->frameTime, 0.0f);
    lockstepWaiting = false;
    drawFrame();
    EXPECT_FLOAT_EQ(o->frameTime, 1.0f);
}

TEST_F(FramePlaybackTest, FrameSoundsPlayWhenTheirFrameIsPassed) {
    struct Row {
        const char* name;
        float speed;
        float from;
        float to;
        int plays;
    };
    const Row rows[] = {
        {"forward onto past the frame", 1.0f, 4.9f, 5.4f, 1},
        {"forward after the frame", 1.0f, 5.4f, 6.0f, 0},
        {"forward ending on the frame", 1.0f, 4.5f, 5.0f, 1},
        {"forward starting on the frame", 1.0f, 5.0f, 5.5f, 0},
        {"backward over the frame", -1.0f, 5.4f, 4.9f, 1},
        {"backward before the frame", -1.0f, 4.9f, 4.4f, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlaybackObject* o = makePlayback();
        o->setPosition(1.0f, 2.0f, 3.0f);
        o->lastFrame = 20;
        o->playbackSpeed = row.speed;
        o->addFrameSound("early.wav", 5.0f);
        o->addFrameSound("step.wav", 5.0f);
        o->addFrameSound("late.wav", 7.0f);
        o->frameTime = row.from;
        played.clear();
        // dt so that speed x dt x 30 is the step from `from` to `to`.
        o->advanceFrames(true, (row.to - row.from) / (row.speed * 30.0f));
        EXPECT_NEAR(o->frameTime, row.to, 1e-5f);
        ASSERT_EQ(int(played.size()), row.plays);
        if (row.plays) {
            EXPECT_EQ(played[0].name, "step.wav");
            EXPECT_FLOAT_EQ(played[0].x, 1.0f);
            EXPECT_FLOAT_EQ(played[0].y, 2.0f);
            EXPECT_FLOAT_EQ(played[0].z, 3.0f);
        }
    }
}

TEST_F(FramePlaybackTest, FrameSoundsPlayInFrameOrder) {
    PlaybackObject* o = makePlayback();
    o->addFrameSound("c", 9.0f);
    o->addFrameSound("a", 1.0f);
    o->addFrameSound("b", 4.0f);
    o->playFrameSounds(0.0f, 9.0f);
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0].name + played[1].name + played[2].name, "abc");
    played.clear();
    for (float speed : {0.0f, -1.0f}) {
        o->playbackSpeed = speed;
        o->playFrameSounds(0.0f, 9.0f);
    }
    EXPECT_TRUE(played.empty());
}

TEST_F(FramePlaybackTest, FollowingTheRootThroughAShortChain) {
    PlaybackObject* root = makePlayback();
    root->lastFrame = 100;
    root->play();
    PlaybackObject* child = makePlayback(root);
    child->followAncestorLevel = 2;
    child->followFrameLimit = 3;
    child->addFrameSound("tick", 2.0f);
    child->onFrameEnd();
    EXPECT_FLOAT_EQ(root->frameTime, 1.0f);
    EXPECT_FLOAT_EQ(child->frameTime, 1.0f);
    EXPECT_TRUE(child->advancedThisFrame);
    EXPECT_EQ(child->frameChanges, 1);
    for (int i = 0; i < 5; ++i) {
        root->onFrameBegin();
        child->onFrameBegin();
        child->onFrameEnd();
    }
    EXPECT_FLOAT_EQ(root->frameTime, 6.0f);
    EXPECT_FLOAT_EQ(child->frameTime, 3.0f);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].name, "tick");
}

TEST_F(FramePlaybackTest, FollowingWithoutParentDoesNothing) {
    PlaybackObject* o = makePlayback();
    o->followAncestorLevel = 1;
    o->followFrameLimit = 9;
    o->frameTime = 4.0f;
    o->onFrameEnd();
    EXPECT_EQ(o->frameTime, 4.0f);
    EXPECT_FALSE(o->advancedThisFrame);
}

TEST_F(FramePlaybackTest, SetFrame) {
    PlaybackObject* o = makePlayback();
    o->setFrame(-3.0f);
    EXPECT_EQ(o->frameChanges, 0);
    o->setFrame(4.0f);
    o->setFrame(4.0f);
    EXPECT_EQ(o->frameTime, 4.0f);
    EXPECT_EQ(o->frameChanges, 1);
    o->setFrame(-1.0f);
    EXPECT_EQ(o->frameTime, 0.0f);
    o->skeletal = true;
    o->setFrame(6.0f);
    EXPECT_EQ(o->frameTime, 0.0f);
}

TEST_F(FramePlaybackTest, ControllerAdvancesInsteadOfTheFrameRange) {
    PlaybackObject* o = makePlayback();
    RecordingController controller;
    o->boneController = &controller;
    o->lastFrame = 2;
    o->playbackSpeed = 2.0f;
    o->frameTime = 2.0f;
    o->addFrameSound("s", 3.0f);
    o->advanceFrames(true, 0.5f);
    ASSERT_EQ(controller.advances.size(), 1u);
    EXPECT_FLOAT_EQ(controller.advances[0], 1.0f);
    EXPECT_FLOAT_EQ(o->frameTime, 32.0f);
    EXPECT_TRUE(played.empty());

    // A controller gone during the advance: the range applies again.
    controller.leaveOnAdvance = o;
    o->frameTime = 1.0f;
    o->advanceFrames(true, 1.0f / 30.0f);
    EXPECT_EQ(o->boneController, nullptr);
    EXPECT_EQ(o->frameTime, 0.0f);
}

TEST_F(FramePlaybackTest, AnimationComplete) {
    struct Row {
        const char* name;
        int16_t first, last;
        float speed;
        float time;
        bool complete;
    };
    const Row rows[] = {
        {"forward before the end", 0, 10, 1.0f, 9.0f, false},
        {"forward within a step of the end", 0, 10, 1.0f, 9.5f, true},
        {"backward near the start", 2, 10, -1.0f, 2.5f, true},
        {"backward far from the start", 2, 10, -1.0f, 3.0f, false},
        {"reversed range at the end", 10, 2, 1.0f, 3.0f, true},
        {"reversed range before the end", 10, 2, 1.0f, 3.5f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlaybackObject* o = makePlayback();
        o->firstFrame = row.first;
        o->lastFrame = row.last;
        o->playbackSpeed = row.speed;
        o->frameTime = row.time;
        EXPECT_EQ(o->isAnimationComplete(), row.complete);
    }
}

TEST_F(FramePlaybackTest, SkeletalAnimationCompleteByTheCurrentTrack) {
    const float step = frameStep();
    struct Row {
        const char* name;
        float speed;
        SkeletalTrack track;
        bool complete;
    };
    const Row rows[] = {
        {"no track", 1.0f, SkeletalTrack{}, true},
        {"looping track", 1.0f, SkeletalTrack{true, true, 2.0f, 0.0f}, true},
        {"backward", -1.0f, SkeletalTrack{true, false, 2.0f, 0.0f}, true},
        {"more than a step left", 1.0f, SkeletalTrack{true, false, 2.0f, 1.0f}, false},
        {"a step left", 1.0f, SkeletalTrack{true, false, 2.0f, 2.0f - step}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlaybackObject* o = makePlayback();
        RecordingController controller;
        controller.track = row.track;
        o->skeletal = true;
        o->boneController = &controller;
        o->playbackSpeed = row.speed;
        EXPECT_EQ(o->isAnimationComplete(), row.complete);
        o->boneController = nullptr;
    }
}

TEST_F(FramePlaybackTest, DestroyedPlayerLeavesTheFrameEvents) {
    auto* o = new PlaybackObject();
    o->lastFrame = 5;
    o->play();
    delete o;
    EXPECT_FALSE(GlobalEvents::hasEventListener(GlobalEvents::DRAW_END));
    drawFrame();
}

}  // namespace
}  // namespace keld::testing
