// Health increments stepping on their owner at 30 fps: amounts and draws,
// duration, damage steps, fractions, death of the target, pause, time scale.
#include <gtest/gtest.h>

#include <vector>

#include "framework/health/Destructable.h"
#include "support/FrameworkTestSupport.h"

namespace keld {
namespace {

using test::SimStepper;
using test::SyncDraws;

struct Target : Destructable<GameBehavior<DisplayObject>> {};

// The frame and the change of every step ("deltaHp" notifications).
struct Steps : ReferenceObject {
    Steps(Object& o, const SimStepper& s) : sim(s) {
        o.addPropertyListener("deltaHp", SpecificFunctor(this, &Steps::onDelta));
    }
    void onDelta(float v) {
        frames.push_back(sim.frameCount());
        deltas.push_back(v);
    }
    const SimStepper& sim;
    std::vector<int> frames;
    std::vector<float> deltas;
};

class HealthIncrementTest : public ::testing::Test {
protected:
    HealthIncrementTest() { target.maxHp = 100.0f, target.hp = 50.0f; }
    SimStepper sim;
    Target target;
    Steps steps{target, sim};
};

TEST_F(HealthIncrementTest, StepsUntilItsDurationThenRemovesItself) {
    SyncDraws draws;
    target.addHealthIncrement("h", 2.0f, 5.0f, 1.0f, 3.5f);
    sim.seconds(4.0f);
    ASSERT_EQ(steps.frames.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(steps.frames[i], 30 * int(i + 1), 1);
        EXPECT_GE(steps.deltas[i], 2.0f);
        EXPECT_LE(steps.deltas[i], 5.0f);
    }
    EXPECT_EQ(draws.count(), 3);
    EXPECT_TRUE(target.healthIncrements.empty());
}

TEST_F(HealthIncrementTest, WithoutDurationItStepsUntilRemoved) {
    target.addHealthIncrement("h", 1.0f, 1.0f, 1.0f, 0.0f);
    sim.seconds(10.0f);
    EXPECT_EQ(steps.frames.size(), 10u);
    target.removeHealthIncrement("h");
    sim.seconds(2.0f);
    EXPECT_EQ(steps.frames.size(), 10u);
}

TEST_F(HealthIncrementTest, NegativeStepsHurtPastEveryReduction) {
    target.damageReductionAmount = 5.0f;
    target.damageReductionAmountByType[IDestructable::NO_DAMAGE_TYPE] = 5.0f;
    HealthIncrement* h = target.addHealthIncrement("h", -3.0f, -3.0f, 1.0f, 0.0f);
    EXPECT_EQ(h->damageType, IDestructable::NO_DAMAGE_TYPE);
    sim.seconds(2.0f);
    EXPECT_EQ(steps.deltas, (std::vector<float>{-3.0f, -3.0f}));
}

TEST_F(HealthIncrementTest, AFractionOfNothingChangesNothingAndDrawsNothing) {
    target.hp = 100.0f;
    SyncDraws draws;
    HealthIncrement* h = target.addHealthIncrement("h", 2.0f, 5.0f, 1.0f, 0.0f);
    h->fractionOfMissingHealth = 0.1f;
    sim.seconds(1.0f);
    EXPECT_TRUE(steps.deltas.empty());
    EXPECT_EQ(draws.count(), 0);
    EXPECT_NEAR(h->timeToNextStep(), 1.0f, 1.0f / 30);  // still scheduled
    target.hp = 50.0f;
    sim.seconds(1.0f);
    EXPECT_EQ(steps.deltas, std::vector<float>{5.0f});
}

TEST_F(HealthIncrementTest, ADeadTargetStopsTheSteps) {
    HealthIncrement* h = target.addHealthIncrement("h", 1.0f, 1.0f, 1.0f, 0.0f);
    sim.seconds(1.5f);
    target.takeDamage(8, 500.0f, 0.0f);
    steps.deltas.clear();
    sim.seconds(1.0f);
    EXPECT_EQ(h->timeToNextStep(), 0.0f);  // no further step
    target.revive(1.0f);
    steps.deltas.clear();
    sim.seconds(3.0f);
    EXPECT_TRUE(steps.deltas.empty());
}

TEST_F(HealthIncrementTest, TheGlobalPauseHoldsThePendingStep) {
    target.addHealthIncrement("h", 1.0f, 1.0f, 1.0f, 0.0f);
    sim.seconds(0.5f);
    GameBehaviorRegistry::pauseAll();
    sim.seconds(2.0f);
    EXPECT_TRUE(steps.frames.empty());
    GameBehaviorRegistry::resumeAll();
    sim.seconds(0.6f);
    ASSERT_EQ(steps.frames.size(), 1u);
    EXPECT_NEAR(steps.frames[0], 90, 1);
}

TEST_F(HealthIncrementTest, TimeScaleSpacesTheSteps) {
    HealthIncrement* h = target.addHealthIncrement("h", 1.0f, 1.0f, 1.0f, 0.0f);
    h->setTimeScale(0.5f);
    sim.seconds(4.1f);
    ASSERT_EQ(steps.frames.size(), 2u);
    EXPECT_NEAR(steps.frames[0], 60, 1);
    EXPECT_NEAR(steps.frames[1], 120, 2);
}

TEST_F(HealthIncrementTest, WithoutIntervalItStepsOncePerFrame) {
    target.addHealthIncrement("h", 1.0f, 1.0f, 0.0f, 0.0f);
    sim.frames(5);
    EXPECT_EQ(steps.frames, (std::vector<int>{0, 1, 2, 3, 4}));  // frames counted from 0
}

TEST_F(HealthIncrementTest, TimeLeft) {
    HealthIncrement* h = target.addHealthIncrement("h", 1.0f, 1.0f, 1.0f, 5.0f);
    sim.seconds(0.7f);
    EXPECT_NEAR(h->timeToNextStep(), 0.3f, 1.0f / 30);
    sim.seconds(3.3f);
    EXPECT_NEAR(h->timeToFinish(), 1.0f, 1.0f / 30);
}

}  // namespace
}  // namespace keld
