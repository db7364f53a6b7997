// The fighter's special moves: the dig's timing (sink, travel, one frame,
// rise), its stuns, invulnerability and facing, counted invisibility with
// its timers and its look for each viewer, placement during a dash, the
// snap onto walkable ground, and coordinates that are not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "framework/movement/Game3DMovement.h"
#include "support/FighterHarness.h"

namespace keld {
namespace {

using test::FighterHarness;

// Records every stun it is given.
class StunRecorder : public Game3DModel {
public:
    StunRecorder() : Game3DModel("fighter.rkm2", 0) {}
    void stun(float seconds, bool shown) override {
        stuns.push_back(seconds);
        Game3DModel::stun(seconds, shown);
    }
    std::vector<float> stuns;
};

class FighterSpecialMovesTest : public ::testing::Test {
protected:
    FighterHarness h{41, 60.0f};
};

TEST_F(FighterSpecialMovesTest, ADigSinksTravelsAndComesUpAfterOneMoreFrame) {
    auto* f = h.place(new StunRecorder(), 1, 0.0f, 0.0f);
    f->centerOffset[1] = 5.0f;
    f->endStun();
    f->stuns.clear();
    const float yaw = f->rotationY;
    f->digTo(100.0f, 0.0f, 40.0f, -1.0f, -1.0f);
    EXPECT_EQ(f->digTime, 0.25f);
    ASSERT_EQ(f->stuns.size(), 1u);
    EXPECT_NEAR(f->stuns[0], 0.6f + 1.0f / 60.0f, 1e-6f);
    EXPECT_EQ(f->targetable, 0);
    EXPECT_GT(f->invulnerableCount, 0);
    EXPECT_EQ(f->currentAnimationName(), "dig");

    h.step(15);  // 0.25 s: sunk, not moved yet
    EXPECT_NEAR(f->y, -20.0f, 1e-3f);
    EXPECT_NEAR(f->x, 0.0f, 1e-3f);
    h.step(21);  // 0.6 s: under the point, still below
    EXPECT_NEAR(f->x, 100.0f, 1e-3f);
    EXPECT_NEAR(f->z, 40.0f, 1e-3f);
    EXPECT_EQ(f->digTime, 0.25f);
    EXPECT_EQ(f->targetable, 0);
    h.step(2);  // past 0.617 s: coming up
    EXPECT_EQ(f->digTime, -1.0f);
    ASSERT_EQ(f->stuns.size(), 2u);
    EXPECT_EQ(f->stuns[1], 0.25f);
    EXPECT_EQ(f->targetable, 1);
    EXPECT_EQ(f->invulnerableCount, 0);
    EXPECT_LT(f->y, 0.0f);
    h.step(15);
    EXPECT_NEAR(f->y, 0.0f, 1e-3f);
    // No target: the facing it had.
    EXPECT_EQ(f->rotationY, yaw);

    // Only exactly -1 picks a default.
    f->digTo(0.0f, 0.0f, 0.0f, -2.0f, 0.5f);
    EXPECT_EQ(f->digTime, -2.0f);
}

TEST_F(FighterSpecialMovesTest, ADiggerWithATargetComesUpFacingIt) {
    Game3DModel* f = h.spawn(1, 0.0f, 0.0f);
    Game3DModel* t = h.spawn(2, 100.0f, 200.0f, "");
    f->endStun();
    f->setTarget(t);
    f->digTo(100.0f, 0.0f, 40.0f, -1.0f, -1.0f);
    h.step(40);
    const Vector3 ahead = f->getForwardVector();
    EXPECT_NEAR(ahead.x, 0.0f, 1e-3f);
    EXPECT_NEAR(ahead.z, 1.0f, 1e-3f);
}

TEST_F(FighterSpecialMovesTest, MovesWithNumbersThatAreNotFiniteChangeNothing) {
    Game3DModel* f = h.spawn(1, 10.0f, 20.0f);
    f->endStun();
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float v : bad) {
        f->digTo(v, 0.0f, 0.0f, -1.0f, -1.0f);
        f->digTo(0.0f, 0.0f, v, -1.0f, -1.0f);
        f->placeAt(v, 0.0f, 0.0f);
        f->placeAt(0.0f, v, 0.0f);
    }
    h.step(2);
    EXPECT_EQ(f->digTime, -1.0f);
    EXPECT_EQ(f->x, 10.0f);
    EXPECT_EQ(f->z, 20.0f);
    EXPECT_FALSE(f->isStunned());
}

TEST_F(FighterSpecialMovesTest, PlacingDuringADashEndsItsSlideButNotAHeightAnimation) {
    Game3DModel* f = h.readyToMove(h.spawn(1, 0.0f, 0.0f));
    ASSERT_GT(f->dash(1.0f, 0.0f, 0.0f, 100.0f, 0.5f), 0.0f);
    animateProperty(f, &f->y, 30.0f, 1.0f, 0, 0.0f, AnimatedProperty::Position);
    h.step(6);
    ASSERT_GT(f->x, 0.0f);
    f->placeAt(-50.0f, f->y, 60.0f);
    h.step(30);
    EXPECT_EQ(f->x, -50.0f);
    EXPECT_EQ(f->z, 60.0f);
    EXPECT_GT(f->y, 15.0f);
}

TEST_F(FighterSpecialMovesTest, SnappingPullsTheFighterOntoWalkableGroundAtItsHeight) {
    Game3DModel* f = h.spawn(1, 0.0f, 0.0f);
    f->setPosition(260.0f, 7.0f, 30.0f);
    f->snapToWalkable();
    EXPECT_LE(f->x, 200.0f);
    EXPECT_GT(f->x, 150.0f);
    EXPECT_EQ(f->y, 7.0f);
}

TEST_F(FighterSpecialMovesTest, InvisibilityNestsAndItsTimersEachEndOneLevel) {
    Game3DModel* f = h.spawn(1, 0.0f, 0.0f);
    f->endStun();
    f->endInvisibility();  // visible: nothing
    EXPECT_EQ(f->invisibilityCount, 0);

    f->beginInvisibility();
    f->beginTimedInvisibility(3.0f);
    EXPECT_EQ(f->invisibilityCount, 2);
    h.step(181);
    EXPECT_EQ(f->invisibilityCount, 1);
    EXPECT_TRUE(f->isInvisible());
    EXPECT_EQ(f->targetable, 2);
    f->endInvisibility();
    EXPECT_FALSE(f->isInvisible());
    EXPECT_EQ(f->targetable, 1);

    f->beginTimedInvisibility(5.0f);
    f->beginTimedInvisibility(2.0f);
    h.step(150);
    EXPECT_EQ(f->invisibilityCount, 1);
    h.step(151);
    EXPECT_FALSE(f->isInvisible());
    EXPECT_EQ(f->alpha, 1.0f);

    // Ending it by hand drops its timer: a later invisibility is not ended
    // by the old one.
    f->beginTimedInvisibility(2.0f);
    f->endInvisibility();
    f->beginInvisibility();
    h.step(150);
    EXPECT_TRUE(f->isInvisible());
    f->endInvisibility();

    // A dead fighter changes nothing and schedules nothing.
    f->dead = 1;
    f->beginTimedInvisibility(1.0f);
    EXPECT_EQ(f->invisibilityCount, 0);
    f->dead = 0;
    h.step(61);
    EXPECT_EQ(f->invisibilityCount, 0);
}

TEST_F(FighterSpecialMovesTest, ItsOwnSideSeesADarkShapeTheOthersNothing) {
    Game3DModel* f = h.spawn(1, 0.0f, 0.0f);
    Model* part = f->addPart("part.rkm2", true);
    ASSERT_NE(part, nullptr);
    Game3DModel* friendView = h.spawn(1, 50.0f, 0.0f, "");
    Game3DModel* foeView = h.spawn(2, -50.0f, 0.0f, "");
    struct Row {
        Game3DModel* viewer;
        bool dark;
    };
    for (const Row& row : {Row{friendView, true}, Row{foeView, false}, Row{nullptr, false}}) {
        h.world().setControlledCharacter(row.viewer);
        f->beginInvisibility();
        EXPECT_EQ(f->targetable, 2);
        for (Model* m : {static_cast<Model*>(f), part}) {
            EXPECT_EQ(m->color[0] + m->color[1] + m->color[2], row.dark ? 0 : 3 * 255);
            EXPECT_EQ(m->reflectionDisabled, row.dark ? 1 : 0);
            EXPECT_EQ(m->specularDisabled, row.dark ? 1 : 0);
        }
        EXPECT_EQ(f->alpha, row.dark ? 1.0f : 0.0f);
        f->endInvisibility();
        EXPECT_EQ(f->targetable, 1);
        EXPECT_EQ(f->alpha, 1.0f);
        for (Model* m : {static_cast<Model*>(f), part}) {
            EXPECT_EQ(m->color[0] + m->color[1] + m->color[2], 3 * 255);
            EXPECT_EQ(m->reflectionDisabled, 0);
            EXPECT_EQ(m->specularDisabled, 0);
        }
    }
    h.world().setControlledCharacter(nullptr);
}

}  // namespace
}  // namespace keld
