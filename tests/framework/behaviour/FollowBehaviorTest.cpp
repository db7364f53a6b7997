// Follow behaviours: positions, smoothing, delays and durations, parents,
// named points, fading out with the target, and what happens when an owner
// or a target dies.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "engine/app/KeldApplication.h"
#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/DisplayObject.h"
#include "engine/scene/model/Model.h"
#include "framework/behaviour/Behavior.h"
#include "support/FrameworkTestSupport.h"

namespace keld {
namespace {

using test::SimStepper;

// A model whose attach point "hand" sits at a fixed local point.
struct HandModel : Model {
    std::array<float, 3> getAttachPointPosition(const std::string& name, bool inWorld) override {
        if (name != "hand" || inWorld) return {0.0f, 0.0f, 0.0f};
        return {0.5f, 1.5f, 0.0f};
    }
};

struct StartListener : ReferenceObject {
    void onStarted(Event*) { ++started; }
    int started = 0;
};

class FollowTest : public ::testing::Test {
protected:
    FollowTest() {
        world->addChild(owner);
        world->addChild(target);
    }
    ~FollowTest() override {
        world->destroy(false);
        deleteDeferredObjects();
        sim.frames(1);  // sweeps what the deaths left done
    }
    // The owner's position less where it should be.
    static float distance(const DisplayObject* o, float x, float y, float z) {
        return std::abs(o->x - x) + std::abs(o->y - y) + std::abs(o->z - z);
    }

    SimStepper sim;
    DisplayObject* world = new DisplayObject();
    DisplayObject* owner = new DisplayObject();
    DisplayObject* target = new DisplayObject();
};

TEST_F(FollowTest, WithoutSmoothingTheOwnerSitsOnTheTargetPlusTheOffset) {
    ASSERT_NE(Behavior::follow(owner, target, 1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f), nullptr);
    for (int i = 0; i < 5; ++i) {
        target->setPosition(float(i) * 3.0f, -float(i), 0.5f);
        sim.frames(1);
        EXPECT_EQ(distance(owner, float(i) * 3.0f + 1.0f, 2.0f - float(i), 3.5f), 0.0f) << i;
    }
}

TEST_F(FollowTest, SmoothingHalvesTheDistanceEachFrameAtThirtyFramesPerSecond) {
    target->setPosition(16.0f, 0.0f, 0.0f);
    Behavior::follow(owner, target, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f);
    for (float left : {8.0f, 4.0f, 2.0f}) {
        sim.frames(1);
        EXPECT_FLOAT_EQ(16.0f - owner->x, left);
    }
    // At 60 fps the share moved is 0.5 raised to the frame factor 0.5.
    setFrameRate(60.0f);
    sim.frames(1);
    EXPECT_NEAR(16.0f - owner->x, 2.0f * (1.0f - std::sqrt(0.5f)), 1e-5f);
}

TEST_F(FollowTest, DelayThenDuration) {
    target->setPosition(5.0f, 0.0f, 0.0f);
    Behavior* b = Behavior::follow(owner, target, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 2.0f);
    StartListener listener;
    b->addEventListener(Behavior::STARTED, SpecificFunctor(&listener, &StartListener::onStarted));
    EXPECT_EQ(Behavior::delayedCount(), 1);
    int startFrame = 0;
    while (listener.started == 0 && sim.frameCount() < 60) {
        sim.frames(1);
        startFrame = sim.frameCount();
    }
    EXPECT_NEAR(startFrame, 30, 1);
    EXPECT_EQ(owner->x, 0.0f);  // active from the next frame
    sim.frames(1);
    EXPECT_EQ(owner->x, 5.0f);
    EXPECT_EQ(Behavior::activeCount(), 1);
    sim.frames(58);
    EXPECT_EQ(Behavior::activeCount(), 1);
    sim.frames(2);
    EXPECT_EQ(Behavior::activeCount(), 0);  // done after 2 s active, and swept
    target->setPosition(9.0f, 0.0f, 0.0f);
    sim.frames(1);
    EXPECT_EQ(owner->x, 5.0f);
}

TEST_F(FollowTest, DifferentParentsFollowTheWorldPointInTheOwnersParentSpace) {
    auto* left = new DisplayObject();
    auto* right = new DisplayObject();
    world->addChild(left);
    world->addChild(right);
    left->addChild(owner);
    right->addChild(target);
    left->setPosition(10.0f, 0.0f, 0.0f);
    left->setScale(2.0f, 2.0f, 2.0f);
    right->setPosition(0.0f, 4.0f, 0.0f);
    target->setPosition(2.0f, 0.0f, 6.0f);
    Behavior::follow(owner, target, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    sim.frames(1);
    // World (2, 4, 6) in left's space: ((2 - 10) / 2, 4 / 2, 6 / 2), then the offset.
    EXPECT_EQ(distance(owner, -4.0f, 3.0f, 3.0f), 0.0f);

    // Following its own parent: the parent's origin.
    Behavior::follow(owner, left, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    sim.frames(1);
    EXPECT_EQ(distance(owner, 0.5f, 0.0f, 0.0f), 0.0f);
}

TEST_F(FollowTest, FollowingANamedPoint) {
    auto* model = new HandModel();
    world->addChild(model);
    model->setPosition(3.0f, 0.0f, 0.0f);
    Behavior::followPoint(owner, model, "hand", 0.0f, 0.0f, 0.0f);
    sim.frames(1);
    EXPECT_EQ(distance(owner, 3.5f, 1.5f, 0.0f), 0.0f);  // in the shared parent's space

    model->addChild(owner);  // on the model itself: the local point
    sim.frames(1);
    EXPECT_EQ(distance(owner, 0.5f, 1.5f, 0.0f), 0.0f);
}

TEST_F(FollowTest, FollowingAgainEndsTheFirstInTheSameFrame) {
    auto* other = new DisplayObject();
    world->addChild(other);
    target->setPosition(1.0f, 0.0f, 0.0f);
    other->setPosition(7.0f, 0.0f, 0.0f);
    Behavior* first = Behavior::follow(owner, target, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    Behavior::follow(owner, other, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(first->done, 1);
    sim.frames(1);
    EXPECT_EQ(owner->x, 7.0f);
    EXPECT_EQ(Behavior::activeCount(), 1);

    EXPECT_EQ(Behavior::follow(owner, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f), nullptr);
    sim.frames(1);
    EXPECT_EQ(Behavior::activeCount(), 0);  // the earlier one was cancelled
}

TEST_F(FollowTest, FadingOutWithTheTarget) {
    Behavior::fadeOutWithTarget(owner, target, 0.5f);
    sim.frames(3);
    EXPECT_EQ(owner->alpha, 1.0f);
    target->destroy(false);
    sim.frames(14);
    EXPECT_GT(owner->alpha, 0.0f);
    EXPECT_EQ(owner->parent, world);
    sim.frames(2);
    EXPECT_EQ(owner->alpha, 0.0f);
    EXPECT_EQ(owner->parent, nullptr);  // taken off its parent
    owner->destroy(false);
}

TEST_F(FollowTest, FadingOutWithATargetReleasedForLaterDeletion) {
    Behavior::fadeOutWithTarget(owner, target, 0.5f);
    target->destroy(true);
    Behavior::advanceAll();  // the released target is still there
    EXPECT_TRUE(hasRunningAnimation(owner));
    sim.frames(16);
    EXPECT_EQ(owner->alpha, 0.0f);
    EXPECT_EQ(owner->parent, nullptr);
    owner->destroy(false);
}

TEST_F(FollowTest, FadingOutWithoutATargetStartsAtTheNextAdvance) {
    Behavior::fadeOutWithTarget(owner, nullptr, 0.5f);
    sim.frames(1);
    EXPECT_TRUE(hasRunningAnimation(owner));
    sim.frames(16);
    EXPECT_EQ(owner->parent, nullptr);
    owner->destroy(false);
}

TEST_F(FollowTest, TheOwnerGoesWithTheTargetUnlessQuitting) {
    Reference ownerAlive(owner);
    Behavior::follow(owner, target, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f)->destroyOwnerWithTarget = 1;
    target->destroy(false);
    EXPECT_TRUE(owner->isReleased());
    EXPECT_TRUE(ownerAlive.get());  // deferred
    sim.frames(1);
    EXPECT_FALSE(ownerAlive.get());

    auto* survivor = new DisplayObject();
    auto* leader = new DisplayObject();
    world->addChild(survivor);
    world->addChild(leader);
    Behavior::follow(survivor, leader, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f)->destroyOwnerWithTarget = 1;
    requestQuit();
    leader->destroy(false);
    clearQuitRequest();
    EXPECT_FALSE(survivor->isReleased());
    sim.frames(1);
    EXPECT_EQ(Behavior::activeCount(), 0);
}

TEST_F(FollowTest, DeathOfAnOwnerOrTargetIsSwept) {
    auto* other = new DisplayObject();
    world->addChild(other);
    Behavior::follow(owner, target, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    Behavior::follow(other, target, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    owner->destroy(false);
    sim.frames(1);
    EXPECT_EQ(Behavior::activeCount(), 1);
    target->destroy(true);  // deferred: deleted in the frame, before the advance
    sim.frames(1);
    EXPECT_EQ(Behavior::activeCount(), 0);
}

TEST_F(FollowTest, ApplicationShutDownDestroysEveryBehaviour) {
    Behavior::follow(owner, target, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    Behavior::fadeOutWithTarget(owner, target, 1.0f);
    Behavior::follow(target, owner, 0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 0.0f);
    GlobalEvents::dispatchEvent(GlobalEvents::APPLICATION_DESTROYING);
    EXPECT_EQ(Behavior::activeCount() + Behavior::delayedCount(), 0);
    target->setPosition(4.0f, 0.0f, 0.0f);
    sim.frames(1);
    EXPECT_EQ(owner->x, 0.0f);
}

}  // namespace
}  // namespace keld
