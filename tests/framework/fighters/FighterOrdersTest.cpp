// The fighter's orders, target and aggro: order codes and what changing
// them clears, the target's watch, the aggro window and choice rules, the
// movement's distances for the weapon, protect placement with its retries,
// and input moves (walls off, obstacles slid round, pushes, refusals).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "engine/core/os/FrameClock.h"
#include "engine/data/DataCollection.h"
#include "framework/weapons/GameWeapon.h"
#include "support/FighterHarness.h"

namespace keld {
namespace {

using test::FighterHarness;

// Records the guard point an order hands to the movement.
class GuardRecorder : public Game3DMovement {
public:
    using Game3DMovement::Game3DMovement;
    void guardPointAgainstCollection(DataCollection* collection, float x, float y, float z, float aggroRange,
                                     float chaseRange, float approach, float waitSeconds) override {
        points.push_back({x, y, z});
        approaches.push_back(approach);
    }
    std::vector<Vector3> points;
    std::vector<float> approaches;
};

// A fighter that never finds a free spot around itself.
class Crowded : public Game3DModel {
public:
    Crowded() : Game3DModel("", 0) {}
    Vector3 findApproachDirection(Game3DModel*, float, float, float, float distance) override {
        asked.push_back(distance);
        return {};
    }
    std::vector<float> asked;
};

// A fighter whose every wanted point is blocked by the given one.
class Hemmed : public Game3DModel {
public:
    Hemmed() : Game3DModel("", 0) {}
    bool isSpaceFree(float, float, float, bool) override {
        watchPointer(&pushedModel, blocker);
        return blocker == nullptr;
    }
    Game3DModel* blocker = nullptr;
};

class FighterOrdersTest : public ::testing::Test {
protected:
    FighterOrdersTest() {
        self = h.spawn(1, 0.0f, 0.0f, "");
        self->radius = 10.0f;
        self->endStun();
    }
    Game3DModel* enemyAt(float px, float pz, float hp = 100.0f) {
        Game3DModel* e = h.spawn(2, px, pz, "");
        e->radius = 10.0f;
        e->hp = hp;
        e->endStun();
        return e;
    }
    FighterHarness h{31};
    Game3DModel* self = nullptr;
};

TEST_F(FighterOrdersTest, RepeatingAnOrderKeepsTheTargetChangingItClearsIt) {
    Game3DModel* foe = enemyAt(40.0f, 0.0f);
    self->setTarget(foe);
    self->holdPosition(50.0f);
    EXPECT_EQ(self->order, Game3DModel::ORDER_HOLD_POSITION);
    self->setTarget(foe);
    self->holdPosition(60.0f);
    EXPECT_EQ(self->order, 106);
    EXPECT_EQ(self->orderRadius, 60.0f);
    EXPECT_EQ(self->target, foe);
    EXPECT_FALSE(self->hasOrder());

    self->movement->setIntProperty("moving", 1);
    self->moveToPoint(100.0f, 0.0f, 0.0f, 80.0f, 120.0f);
    EXPECT_EQ(self->order, 105);
    EXPECT_EQ(self->target, nullptr);
    EXPECT_EQ(self->orderCandidates, self->getAttackableEnemies());
    EXPECT_TRUE(self->hasOrder());
    EXPECT_EQ(self->movement->moving, 0);

    // A point that is not a number is refused whole.
    const float bad[] = {NAN, INFINITY, -INFINITY};
    for (float v : bad) {
        self->clearOrder();
        self->moveToPoint(v, 0.0f, 0.0f, 80.0f, 120.0f);
        self->moveToPoint(0.0f, 0.0f, 5.0f, v, 120.0f);
        EXPECT_EQ(self->order, Game3DModel::ORDER_NONE);
    }

    const std::vector<Vector3> none;
    self->attackMove(80.0f, 120.0f, 30.0f);
    EXPECT_EQ(self->order, 104);
    EXPECT_EQ(self->orderRadius, 30.0f);
    self->moveTo(none, 80.0f, 120.0f, 0.0f);
    EXPECT_EQ(self->order, 101);
    self->moveAlongPath(none, 80.0f, 120.0f, 0.0f);
    EXPECT_EQ(self->order, 102);
    EXPECT_EQ(self->movement->routePointIsGuardCentre, 1);
}

TEST_F(FighterOrdersTest, TheTargetIsDroppedWhenItDiesTurnsOrHides) {
    struct Case {
        const char* what;
        void (*change)(Game3DModel*, Game3DModel*);
    } cases[] = {
        {"dies", [](Game3DModel*, Game3DModel* t) { t->setIntProperty("dead", 1); }},
        {"joins the team", [](Game3DModel* s, Game3DModel* t) { t->setTeam(s->team); }},
        {"hides", [](Game3DModel*, Game3DModel* t) { t->setTargetable(2); }},
    };
    for (const Case& c : cases) {
        Game3DModel* foe = enemyAt(40.0f, 0.0f);
        self->setTarget(foe);
        self->movement->setAggroTarget(foe);
        self->movement->setIntProperty("aggro", 1);
        foe->setTeam(3);  // still another team: kept
        EXPECT_EQ(self->target, foe) << c.what;
        c.change(self, foe);
        EXPECT_EQ(self->target, nullptr) << c.what;
        EXPECT_EQ(self->movement->getAggroTarget(), nullptr) << c.what;
        EXPECT_EQ(self->movement->aggro, 0) << c.what;
        // The listeners went with the target.
        EXPECT_FALSE(foe->hasPropertyListener("targetable", self)) << c.what;
        foe->destroy(false);
    }
    Game3DModel* gone = enemyAt(40.0f, 0.0f);
    self->setTarget(gone);
    gone->destroy(false);
    EXPECT_EQ(self->target, nullptr);
}

TEST_F(FighterOrdersTest, TheMovementsRangesFollowTheWeaponAndTheTarget) {
    Game3DModel* foe = enemyAt(80.0f, 0.0f);
    foe->radius = 15.0f;
    self->updateMovementRanges(foe);
    EXPECT_FLOAT_EQ(self->movement->approachRadius, 10.0f);
    EXPECT_EQ(self->movement->minRange, 0.0f);
    EXPECT_EQ(self->movement->needsLineOfSight, 0);

    auto* w = new GameWeapon();
    w->desiredRange = -1.0f;
    w->range = 100.0f;
    w->minRange = 20.0f;
    w->requiresLineOfSight = true;
    self->addWeapon(w, false);
    self->updateMovementRanges(foe);
    EXPECT_NEAR(self->movement->approachRadius, 112.7f, 1e-4f);
    EXPECT_NEAR(self->movement->minRange, 45.9f, 1e-4f);
    EXPECT_EQ(self->movement->needsLineOfSight, 1);
    w->desiredRange = 50.0f;
    w->minRange = 0.0f;
    self->updateMovementRanges(nullptr);
    EXPECT_NEAR(self->movement->approachRadius, 49.0f, 1e-4f);
    EXPECT_EQ(self->movement->minRange, 0.0f);
}

TEST_F(FighterOrdersTest, AggroSwitchesByTheChoiceRuleInsideTheWindow) {
    Game3DMovement* m = self->movement;
    Game3DModel* held = enemyAt(40.0f, 0.0f, 50.0f);
    Game3DModel* weak = enemyAt(0.0f, 45.0f, 30.0f);
    Game3DModel* strong = enemyAt(-45.0f, 0.0f, 80.0f);
    Game3DModel* even = enemyAt(-30.0f, 0.0f, 50.0f);  // as weak as the target: not better

    // Not guarding: a candidate changes nothing; none drops the target.
    self->retaliate = 0;
    self->setTarget(held);
    EXPECT_FALSE(self->aggro(weak, true, true));
    EXPECT_EQ(self->target, held);
    EXPECT_EQ(self->retaliate, 0);
    EXPECT_TRUE(self->aggro(nullptr, false, true));
    EXPECT_EQ(self->target, nullptr);
    EXPECT_EQ(self->retaliate, 1);

    m->guarding = 1;
    m->chaseRange = 100.0f;
    m->minRange = 0.0f;
    m->targetChoice = Game3DMovement::CHOICE_WEAKEST;
    struct Case {
        Game3DModel* candidate;
        bool force;
        Game3DModel* after;
    } cases[] = {{weak, false, weak}, {strong, false, held}, {strong, true, strong}, {even, false, held}};
    for (const Case& c : cases) {
        self->setTarget(held);
        self->aggro(c.candidate, c.force, true);
        EXPECT_EQ(self->target, c.after) << c.candidate->hp << (c.force ? " forced" : "");
    }
    m->targetChoice = Game3DMovement::CHOICE_STRONGEST;
    self->setTarget(held);
    EXPECT_TRUE(self->aggro(strong, false, false));
    EXPECT_EQ(self->target, strong);
    EXPECT_EQ(self->retaliate, 0);

    // Outside the window only when forced; the nearer wins by distance.
    m->targetChoice = Game3DMovement::CHOICE_NEAREST;
    Game3DModel* far = enemyAt(150.0f, 0.0f);
    self->setTarget(nullptr);
    EXPECT_FALSE(self->aggro(far, false, true));
    m->minRange = 50.0f;
    EXPECT_FALSE(self->aggro(held, false, true));
    EXPECT_TRUE(self->aggro(far, true, true));
    m->minRange = 0.0f;
    EXPECT_TRUE(self->aggro(held, false, true));
    EXPECT_EQ(self->target, held);
    EXPECT_FALSE(self->aggro(weak, false, true));  // 45 is not nearer than 40
    m->targetChoice = Game3DMovement::CHOICE_FARTHEST;
    EXPECT_TRUE(self->aggro(weak, false, true));

    // Friends, the dead and the hidden are never taken.
    Game3DModel* friendly = h.spawn(1, 10.0f, 0.0f, "");
    EXPECT_FALSE(self->aggro(friendly, true, true));
    strong->setTargetable(2);
    EXPECT_FALSE(self->aggro(strong, true, true));
    EXPECT_EQ(self->target, weak);
    const size_t before = h.lines().size();
    self->setTarget(nullptr);
    self->aggro(held, false, true);
    ASSERT_GT(h.lines().size(), before);
    EXPECT_NE(h.lines()[before].find(">> " + std::to_string(self->unitNumber) + ": activate aggro"),
              std::string::npos);
    m->guarding = 0;
}

TEST_F(FighterOrdersTest, ProtectRetriesFartherOutThenGuardsTheProtectedPosition) {
    auto* guardian = h.place(new Game3DModel("", 0), 1, 0.0f, 0.0f);
    guardian->radius = 10.0f;
    auto* recorder = new GuardRecorder(guardian);
    guardian->setMovement(recorder);
    auto* vip = h.place(new Crowded(), 1, 50.0f, 30.0f);
    vip->radius = 8.0f;

    guardian->protect(vip, 80.0f, 120.0f, 25.0f, 60.0f);
    EXPECT_EQ(vip->asked, (std::vector<float>{25.0f, 45.0f, 65.0f, 85.0f, 105.0f}));
    EXPECT_EQ(guardian->protectDistance, 105.0f);
    EXPECT_EQ(guardian->protectMaxDistance, 140.0f);
    EXPECT_EQ(guardian->protectPlacementTries, 0);
    EXPECT_EQ(guardian->order, Game3DModel::ORDER_PROTECT);
    EXPECT_EQ(guardian->getProtected(), vip);
    EXPECT_EQ(recorder->dropAggroWhenNoCandidate, 1);
    ASSERT_EQ(recorder->points.size(), 1u);
    EXPECT_EQ(recorder->points[0].x, vip->x);
    EXPECT_EQ(recorder->points[0].z, vip->z);

    // Refused whole: nothing asked, nothing changed.
    guardian->protect(vip, 80.0f, 120.0f, NAN, 60.0f);
    EXPECT_EQ(vip->asked.size(), 5u);
}

TEST_F(FighterOrdersTest, ClearingAProtectOrderReleasesTheReservedSpot) {
    Game3DModel* vip = h.spawn(1, 60.0f, 0.0f, "");
    vip->radius = 10.0f;
    self->protect(vip, 80.0f, 120.0f, 0.0f, 0.0f);
    ASSERT_EQ(vip->approachReservations.size(), 1u);
    EXPECT_NEAR(std::hypot(self->protectOffset[0], self->protectOffset[2]), 20.0f, 1e-3f);
    self->clearOrder();
    EXPECT_TRUE(vip->approachReservations.empty());
    EXPECT_EQ(self->getProtected(), nullptr);
    EXPECT_EQ(self->protectOffset[0], 0.0f);
    EXPECT_EQ(self->protectOffset[2], 0.0f);
    EXPECT_EQ(self->order, Game3DModel::ORDER_NONE);
}

class InputMoveTest : public FighterOrdersTest {
protected:
    InputMoveTest() {
        mover = h.place(new Hemmed(), 1, 0.0f, 0.0f);
        mover->radius = 10.0f;
        h.readyToMove(mover);
    }
    Vector3 wanted() const { return mover->movement->getDestination(); }
    Hemmed* mover = nullptr;
};

TEST_F(InputMoveTest, APushableFighterOnTheSameSpotIsPushedInADrawnDirection) {
    Game3DModel* crowd = h.spawn(1, 0.0f, 0.0f, "");
    crowd->radius = 10.0f;
    crowd->setOccupySpace(2);
    h.readyToMove(crowd);
    mover->blocker = crowd;
    const float startY = crowd->y;

    seedRandom(5);
    ASSERT_TRUE(mover->moveByInput(true, 8.0f, 0.0f, 6.0f));
    EXPECT_EQ(syncRandomDrawCount(), 1);
    seedRandom(5);
    Vector3 u = {0.0f, 0.0f, -1.0f};
    rotateAboutY(u, float(randomInt(0, 360)));
    const float rate = frameRate();
    const float push = 5.0f * (rate > 0.0f ? 30.0f / rate : 1.0f);  // half of the 10-unit step
    EXPECT_NEAR(crowd->x, u.x * push, 1e-3f);
    EXPECT_NEAR(crowd->z, u.z * push, 1e-3f);
    EXPECT_EQ(crowd->y, startY);
    EXPECT_NEAR(wanted().x, 4.0f, 1e-5f);
    EXPECT_NEAR(wanted().z, 3.0f, 1e-5f);
    EXPECT_NE(h.lines().back().find(">> " + std::to_string(crowd->unitNumber) + ": pushed from input move to"),
              std::string::npos);
}

TEST_F(InputMoveTest, ObstaclesAreSlidRoundOthersStopTheMoveUnsweptMovesGoThrough) {
    Game3DModel* rock = h.spawn(3, 20.0f, 0.0f, "");
    rock->radius = 10.0f;
    rock->setOccupySpace(3);
    mover->blocker = rock;
    ASSERT_TRUE(mover->moveByInput(true, 15.0f, 0.0f, 5.0f));
    // On the rim (radius 20 round the rock) toward the wanted side.
    EXPECT_NEAR(wanted().x, 20.0f - 20.0f / std::sqrt(2.0f), 1e-3f);
    EXPECT_NEAR(wanted().z, 20.0f / std::sqrt(2.0f), 1e-3f);
    EXPECT_EQ(wanted().y, 0.0f);

    const Vector3 before = wanted();
    struct Case {
        int32_t occupy;
        float dx;
    } refused[] = {{4, 15.0f}, {1, 15.0f}, {0, 15.0f}};
    for (const Case& c : refused) {
        rock->setOccupySpace(c.occupy);
        EXPECT_FALSE(mover->moveByInput(true, c.dx, 0.0f, 0.0f)) << c.occupy;
        EXPECT_EQ(wanted().x, before.x);
    }
    mover->blocker = nullptr;
    EXPECT_FALSE(mover->moveByInput(true, 0.0f, 3.0f, 0.0f));  // no ground step
    for (float v : {NAN, INFINITY}) {
        EXPECT_FALSE(mover->moveByInput(false, v, 0.0f, 0.0f));
        EXPECT_FALSE(mover->moveByInput(true, 1.0f, 0.0f, v));
    }
    EXPECT_EQ(wanted().x, before.x);

    mover->blocker = rock;
    rock->setOccupySpace(4);
    ASSERT_TRUE(mover->moveByInput(false, 30.0f, 0.0f, 0.0f));
    EXPECT_EQ(wanted().x, 30.0f);

    // A fighter that may not move takes no step.
    mover->stun(5.0f, false);
    EXPECT_FALSE(mover->moveByInput(false, -30.0f, 0.0f, 0.0f));
    EXPECT_EQ(wanted().x, 30.0f);
}

}  // namespace
}  // namespace keld
