// Speeds, turning step by step, halts and re-enabled turning of the movable
// mix-in on both rows.
#include <gtest/gtest.h>

#include <vector>

#include "engine/display/DisplayObject.h"
#include "framework/movement/Movable.h"
#include "support/FrameworkTestSupport.h"

namespace keld {
namespace {

using test::SimStepper;

struct Mover : Movable<GameBehavior<EventDispatcher>> {};
struct Projectile : Movable<Stats<Destructable<GameBehavior<DisplayObject>>>> {};

struct MovableHeard : ReferenceObject {
    void onMoving(int32_t v) { values.push_back(v); }
    std::vector<int32_t> values;
};

class MovableTest : public ::testing::Test {
protected:
    MovableTest() { m.setTarget(&body); }
    SimStepper sim;
    DisplayObject body;
    Mover m;
};

TEST_F(MovableTest, Speeds) {
    EXPECT_EQ(m.getIntProperty("Movable"), 1);
    m.moveSpeed = 4.0f;
    m.setSpeedOverride(0.0f);
    EXPECT_EQ(m.getSpeed(), 0.0f);
    m.setSpeedOverride(-3.0f);
    EXPECT_EQ(m.getSpeed(), 4.0f);
    EXPECT_EQ(m.getTurnSpeed(), 12.0f);
    setFrameRate(60.0f);
    EXPECT_EQ(m.getSpeed(), 2.0f);
    EXPECT_EQ(m.getTurnSpeed(), 6.0f);
}

TEST_F(MovableTest, TurningTakesTheShortWayOneStepPerCall) {
    body.setRotation(0.0f, 0.0f, 10.0f);
    EXPECT_FALSE(m.turnTowards(350.0f, 1.0f));  // the goal is -10
    EXPECT_FLOAT_EQ(body.rotationZ, -2.0f);
    EXPECT_TRUE(m.turnTowards(350.0f, 1.0f));
    EXPECT_FLOAT_EQ(body.rotationZ, -10.0f);

    body.setRotation(5.0f, 7.0f, 0.0f);
    EXPECT_TRUE(m.turnTowards(12.0f, 0.0f));  // close enough: the exact goal
    EXPECT_EQ(body.rotationZ, 12.0f);
    EXPECT_EQ(body.rotationX, 0.0f);
    EXPECT_EQ(body.rotationY, 0.0f);

    body.setRotation(0.0f, 0.0f, 0.0f);
    std::vector<bool> answers;
    std::vector<float> headings;
    for (int i = 0; i < 3; ++i) {
        answers.push_back(m.turnTowards(30.0f, 1.0f));
        headings.push_back(body.rotationZ);
    }
    EXPECT_EQ(answers, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(headings, (std::vector<float>{12.0f, 24.0f, 30.0f}));

    body.setRotation(0.0f, 0.0f, 0.0f);
    m.turnTowardsDirection(0.0f, 1.0f);  // 90 degrees
    EXPECT_EQ(body.rotationZ, 12.0f);
}

TEST_F(MovableTest, TurningOffAndOn) {
    m.disableTurning(0.0f);
    EXPECT_FALSE(m.turnTowards(90.0f, 1.0f));
    EXPECT_FALSE(m.turnTowardsDirection(0.0f, 1.0f));
    EXPECT_EQ(body.rotationZ, 0.0f);
    m.enableTurning();

    m.disableTurning(3.0f);
    m.disableTurning(0.0f);
    sim.seconds(4.0f);
    EXPECT_EQ(m.turningEnabled, 0);  // kept off past the three seconds

    m.enableTurning();
    m.disableTurning(3.0f);
    m.disableTurning(5.0f);
    sim.frames(89);
    EXPECT_EQ(m.turningEnabled, 0);
    sim.frames(2);
    EXPECT_EQ(m.turningEnabled, 1);  // the earlier re-enable came due
}

TEST_F(MovableTest, Halting) {
    m.halt(2.0f);
    EXPECT_FALSE(m.canMove());
    EXPECT_NEAR(m.haltTimeLeft(), 2.0f, 1e-6f);
    m.resume(0.0f);
    EXPECT_TRUE(m.canMove());
    EXPECT_EQ(m.haltTimeLeft(), 0.0f);
    m.halt(2.0f);
    m.resume(0.0f);
    sim.seconds(3.0f);
    EXPECT_FALSE(m.isHalted());

    m.halt(0.0f);
    EXPECT_EQ(m.haltTimeLeft(), 0.0f);
    sim.seconds(5.0f);
    EXPECT_TRUE(m.isHalted());

    m.resume(1.0f);  // halted 1 s longer
    sim.frames(29);
    EXPECT_TRUE(m.isHalted());
    sim.frames(2);
    EXPECT_FALSE(m.isHalted());

    m.halt(1.0f);
    sim.seconds(1.1f);
    EXPECT_FALSE(m.isHalted());
}

TEST_F(MovableTest, AHaltTellsTheMovingListenersOnlyOfAChange) {
    MovableHeard heard;
    m.addPropertyListener("moving", SpecificFunctor(&heard, &MovableHeard::onMoving));
    m.halt(1.0f);
    EXPECT_TRUE(heard.values.empty());
    m.setIntProperty("moving", 1);
    heard.values.clear();
    m.halt(1.0f);
    EXPECT_EQ(heard.values, std::vector<int32_t>{0});
    EXPECT_EQ(m.moving, 0);
}

TEST_F(MovableTest, PositionsAndAMissingTarget) {
    body.setPosition(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(m.getPosition().x, 1.0f);
    EXPECT_EQ(m.getTarget(), &body);

    Projectile p;
    DisplayObject shell;
    shell.setPosition(4.0f, 5.0f, 6.0f);
    p.setTarget(&shell);
    const Object3D& asObject = p;
    EXPECT_EQ(asObject.getPosition().y, 5.0f);  // the target's, through Object3D too
    EXPECT_EQ(p.getIntProperty("Destructable"), 1);

    Mover loose;
    EXPECT_EQ(loose.getPosition().z, 0.0f);
    EXPECT_FALSE(loose.turnTowards(90.0f, 1.0f));
    EXPECT_FALSE(loose.turnTowardsDirection(1.0f, 0.0f));
    EXPECT_EQ(loose.lastTargetPosition[0], 0.0f);
}

TEST_F(MovableTest, TheBehavioursPauseStillHoldsTheHalt) {
    m.halt(1.0f);
    m.pause();
    sim.seconds(2.0f);
    EXPECT_TRUE(m.isHalted());
    m.resume();
    sim.seconds(1.1f);
    EXPECT_FALSE(m.isHalted());
}

}  // namespace
}  // namespace keld
