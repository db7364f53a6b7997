// The fighter's side of moving, on the harness (its 20 x 20 mesh of 20-unit
// squares and "ground.rkm2" with the 10-high block at (100, 100)): height
// over the ground and jumps, the movement lock, stun and slow, dash,
// correction of wanted points, random points, free space.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/files/ReadStream.h"
#include "engine/navigation/NavGrid.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/weapons/GameWeapon.h"
#include "support/FighterHarness.h"
#include "tools/navigation/NavMeshWriter.h"

namespace keld {
namespace {

// The ground that counts its ray tests.
class CountingGround : public Model {
public:
    using Model::Model;
    float raycast(const float start[3], const float direction[3], float hitOut[3], bool anyHit, KeldModel* meshFilter,
                  int32_t testParameter, bool useLevel0) override {
        ++tests;
        if (meshFilter) ++hinted;
        return Model::raycast(start, direction, hitOut, anyHit, meshFilter, testParameter, useLevel0);
    }
    int tests = 0;
    int hinted = 0;
};

class LandingFighter : public Game3DModel {
public:
    using Game3DModel::Game3DModel;
    void onLanded() override { ++landings; }
    int landings = 0;
};

TEST(FighterHeight, FollowsTheGroundAndQueriesOnlyWhenMoved) {
    test::FighterHarness h(3);
    auto* ground = new CountingGround("ground.rkm2");
    h.world().addChild(ground);
    h.world().ground = ground;
    Game3DModel* f = h.spawn(1, 60.0f, 60.0f, "");
    f->setPosition(60.0f, 4.0f, 60.0f);
    ground->tests = 0;

    f->updateHeight();
    EXPECT_EQ(f->y, 0.0f);
    EXPECT_EQ(f->groundHeight, 0.0f);
    EXPECT_EQ(ground->tests, 1);
    EXPECT_EQ(ground->hinted, 0);
    EXPECT_GE(f->groundQueryZone, 0);

    // Standing still: no query at all.
    for (int i = 0; i < 5; ++i) f->updateHeight();
    EXPECT_EQ(ground->tests, 1);

    // Walking onto the block: one test narrowed to the remembered mesh.
    for (float p = 62.0f; p <= 100.0f; p += 2.0f) {
        f->setPosition(p, f->y, p);
        f->updateHeight();
    }
    EXPECT_EQ(f->y, 10.0f);
    EXPECT_EQ(f->lastGroundHeight, 10.0f);
    EXPECT_EQ(f->groundHeight, 10.0f);
    EXPECT_EQ(ground->tests, 21);
    EXPECT_EQ(ground->hinted, 20);
    // A step along one axis is a move too; off the block's edge, down again.
    for (float p : {110.0f, 130.0f}) {
        f->setPosition(p, f->y, 100.0f);
        f->updateHeight();
    }
    EXPECT_EQ(f->y, 0.0f);
    EXPECT_EQ(ground->tests, 23);

    // Without following the ground only the ground height is learnt.
    f->followGround = 0;
    f->setPosition(60.0f, 10.0f, 61.0f);
    f->updateHeight();
    EXPECT_EQ(f->y, 10.0f);
    EXPECT_EQ(f->groundHeight, 0.0f);
    EXPECT_EQ(f->lastGroundHeight, 10.0f);

    // Without the cache: one plain test per move, nothing remembered.
    f->followGround = 1;
    f->cacheGroundQuery = 0;
    f->groundQueryZone = -1;
    const int before = ground->tests;
    f->setPosition(101.0f, 0.0f, 99.0f);
    f->updateHeight();
    EXPECT_EQ(f->y, 10.0f);
    EXPECT_EQ(ground->tests, before + 1);
    EXPECT_EQ(f->groundQueryZone, -1);

    // A flying fighter keeps its height above the ground.
    f->flyHeight = 30.0f;
    f->setPosition(60.0f, 0.0f, 60.0f);
    f->updateHeight();
    EXPECT_EQ(f->y, 30.0f);
}

TEST(FighterHeight, WithoutAGroundModelOnlyFlyersAreHeld) {
    const struct {
        uint8_t followGround;
        float flyHeight;
        int32_t actionState;
        float height;
    } cases[] = {
        {0, 30.0f, Game3DModel::ACTION_NORMAL, 30.0f},
        {1, 30.0f, Game3DModel::ACTION_NORMAL, 7.0f},
        {0, 0.0f, Game3DModel::ACTION_NORMAL, 7.0f},
        {0, 30.0f, Game3DModel::ACTION_KNOCKED_DOWN, 7.0f},
    };
    test::FighterHarness h(3);
    Model* ground = h.world().ground;
    h.world().ground = nullptr;
    Game3DModel* f = h.spawn(1, 40.0f, 40.0f, "");
    for (const auto& c : cases) {
        f->setPosition(40.0f, 7.0f, 40.0f);
        f->followGround = c.followGround;
        f->flyHeight = c.flyHeight;
        f->actionState = c.actionState;
        f->updateHeight();
        EXPECT_EQ(f->y, c.height) << int(c.followGround) << " " << c.flyHeight << " " << c.actionState;
        EXPECT_EQ(f->lastGroundHeight, c.height);
    }
    h.world().ground = ground;
}

TEST(FighterHeight, JumpRisesFallsAndLandsOnce) {
    const struct {
        float fps;
        std::vector<float> heights;
    } cases[] = {
        {30.0f, {10.0f, 18.0f, 24.0f, 28.0f, 30.0f, 30.0f, 28.0f}},
        {60.0f, {5.0f, 9.5f, 13.5f}},
    };
    for (const auto& c : cases) {
        test::FighterHarness h(3, c.fps);
        auto* f = h.place(new LandingFighter("", 0), 1, 60.0f, 60.0f);
        f->updateHeight();
        f->jump(10.0f);
        EXPECT_TRUE(f->airborne);
        for (float expected : c.heights) {
            f->updateHeight();
            EXPECT_FLOAT_EQ(f->y, expected) << c.fps;
        }
        int frames = 0;
        while (f->airborne && frames < 100) {
            f->updateHeight();
            ++frames;
        }
        EXPECT_FALSE(f->airborne);
        EXPECT_EQ(f->y, 0.0f);
        EXPECT_EQ(f->landings, 1);
        f->updateHeight();
        EXPECT_EQ(f->landings, 1);
    }
}

TEST(FighterMovementLock, EachStateHaltsAndItsEndFreesAgain) {
    test::FighterHarness h(3);
    Game3DModel* f = h.readyToMove(h.spawn(1, 0.0f, 50.0f, ""));
    ASSERT_TRUE(f->refreshCanMove());
    auto* weapon = new GameWeapon();
    weapon->groupSize = 3.0f;
    weapon->groupUses = 1.0f;
    weapon->reloadDuration = 5.0f;
    weapon->moveWhileReloading = false;
    f->addWeapon(weapon, false);

    const struct {
        const char* name;
        void (*lock)(Game3DModel*);
        void (*unlock)(Game3DModel*);
    } cases[] = {
        {"rooting attack", [](Game3DModel* m) { m->rootingAttackCount = 1; },
         [](Game3DModel* m) { m->rootingAttackCount = 0; }},
        {"hold", [](Game3DModel* m) { m->holdCount = 1; }, [](Game3DModel* m) { m->holdCount = 0; }},
        {"stun", [](Game3DModel* m) { m->stunTime = 1.0f; }, [](Game3DModel* m) { m->stunTime = 0.0f; }},
        {"dash", [](Game3DModel* m) { m->dashing = 1; }, [](Game3DModel* m) { m->dashing = 0; }},
        {"dead", [](Game3DModel* m) { m->dead = 1; }, [](Game3DModel* m) { m->dead = 0; }},
        {"knocked back", [](Game3DModel* m) { m->actionState = Game3DModel::ACTION_KNOCKED_BACK; },
         [](Game3DModel* m) { m->actionState = Game3DModel::ACTION_NORMAL; }},
        {"hit reaction", [](Game3DModel* m) { m->actionState = Game3DModel::ACTION_HIT_REACTION; },
         [](Game3DModel* m) { m->moveDuringHitReaction = 1; }},
        {"rooted animation", [](Game3DModel* m) { m->animationState = 107; },
         [](Game3DModel* m) { m->animationState = 0; }},
        {"reloading", [](Game3DModel* m) { m->selectWeapon(m->weapons[0], false); m->weapons[0]->reload(false); },
         [](Game3DModel* m) { m->weapons[0]->moveWhileReloading = true; }},
    };
    for (const auto& c : cases) {
        c.lock(f);
        EXPECT_FALSE(f->refreshCanMove()) << c.name;
        EXPECT_TRUE(f->movement->isHalted()) << c.name;
        c.unlock(f);
        EXPECT_TRUE(f->refreshCanMove()) << c.name;
    }

    // A timed hold: halted, free again once the hold ends.
    f->holdFor(1.0f);
    EXPECT_FALSE(f->refreshCanMove());
    h.step(20);
    EXPECT_FALSE(f->refreshCanMove());
    h.step(15);
    EXPECT_TRUE(f->refreshCanMove());
}

TEST(FighterStun, ExtendsClearsHaltsAndKeepsOrEndsThePath) {
    test::FighterHarness h(3);
    Game3DModel* f = h.readyToMove(h.spawn(1, -100.0f, 0.0f, ""));
    f->stun(3.0f, true);
    f->stun(2.0f, false);
    EXPECT_EQ(f->stunTime, 3.0f);
    EXPECT_FALSE(f->isVisiblyStunned());
    f->stun(0.0f, true);
    EXPECT_EQ(f->stunTime, 0.0f);
    f->endStun();
    ASSERT_TRUE(f->movement->canMove());

    for (uint8_t keepsPath : {1, 0}) {
        f->stunKeepsPath = keepsPath;
        f->movement->goToPoint(1, 100.0f, 0.0f, 0.0f, 1.0f);
        ASSERT_TRUE(f->movement->hasPath());
        f->stun(1.0f, true);
        EXPECT_TRUE(f->movement->isHalted());
        EXPECT_EQ(f->movement->hasPath(), keepsPath != 0) << int(keepsPath);
        const float x = f->x;
        h.step(3);
        EXPECT_EQ(f->x, x) << "a stunned fighter walks";
        f->endStun();
        EXPECT_TRUE(f->movement->canMove());
    }
}

TEST(FighterSlow, SetsTheSpeedGroupAndEndsOnlyARealSlow) {
    test::FighterHarness h(3);
    Game3DModel* f = h.spawn(1, 0.0f, 0.0f, "");
    f->movement->moveSpeed = 3.0f;
    f->slow(2.0f, 0.5f);
    EXPECT_EQ(f->slowTime, 2.0f);
    EXPECT_TRUE(f->isSlowed());
    EXPECT_EQ(f->movement->requestedGroup, 2015);
    f->endSlow();
    EXPECT_EQ(f->slowFactor, 1.0f);
    EXPECT_EQ(f->slowTime, 0.0f);
    EXPECT_EQ(f->movement->requestedGroup, 2030);
    // A factor of exactly 1 is no slow: its time stays.
    f->slow(2.0f, 1.0f);
    f->endSlow();
    EXPECT_EQ(f->slowTime, 2.0f);
}

TEST(FighterDash, ForwardOverTheClipThenCoolsDown) {
    test::FighterHarness h(3);
    Game3DModel* f = h.readyToMove(h.spawn(1, 0.0f, 0.0f));
    const float duration = f->dash(0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(duration, 0.3f, 1e-4f);
    EXPECT_TRUE(f->dashing);
    EXPECT_FALSE(f->dashReady);
    EXPECT_FALSE(f->canDash());
    EXPECT_NEAR(f->dashCooldownLeft(), 2.0f, 1e-4f);
    h.step(15);
    // Forward of an unturned fighter is -z: 130 units.
    EXPECT_NEAR(f->x, 0.0f, 1e-3f);
    EXPECT_NEAR(f->z, -130.0f, 1e-3f);
    EXPECT_FALSE(f->dashing);
    EXPECT_NEAR(f->dashCooldownLeft(), 1.5f, 0.05f);
    EXPECT_EQ(f->dash(1.0f, 0.0f, 0.0f, 10.0f, 0.0f), 0.0f);
    h.step(46);
    EXPECT_TRUE(f->dashReady);
    EXPECT_EQ(f->dashCooldownLeft(), 0.0f);
    EXPECT_TRUE(f->canDash());

    // A player's fighter dashes the other way; a given direction is
    // normalised and a duration of 0 moves at once.
    f->setPlayerNumber(1);
    EXPECT_EQ(f->dash(0.0f, 0.0f, 0.0f, 20.0f, 0.0f), 0.0f);
    h.step(1);
    EXPECT_NEAR(f->z, -110.0f, 1e-3f);
    f->enableDash();
    f->endDash();
    f->dash(3.0f, 0.0f, 4.0f, 10.0f, 0.0f);
    h.step(1);
    EXPECT_NEAR(f->x, 6.0f, 1e-3f);
    EXPECT_NEAR(f->z, -102.0f, 1e-3f);
}

// A fighter whose correction pushes a wanted point back behind it, as a
// wall it stands against may.
class WallBackedFighter : public Game3DModel {
public:
    using Game3DModel::Game3DModel;
    float resolveMoveTarget(float point[3], bool, bool) override {
        point[0] = x - (point[0] - x) * 0.1f;
        point[2] = z - (point[2] - z) * 0.1f;
        return 1.0f;
    }
};

TEST(FighterDash, RefusedWhenNotReadyBadOrPushedBehind) {
    test::FighterHarness h(3);
    Game3DModel* f = h.readyToMove(h.spawn(1, 0.0f, 0.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto& args : std::vector<std::vector<float>>{
             {nan, 0, 0, 0, 1}, {0, 0, inf, 0, 1}, {1, 0, 0, nan, 1}, {1, 0, 0, 10, inf}}) {
        EXPECT_EQ(f->dash(args[0], args[1], args[2], args[3], args[4]), 0.0f);
    }
    f->stun(1.0f, false);
    EXPECT_EQ(f->dash(1.0f, 0.0f, 0.0f, 10.0f, 1.0f), 0.0f);
    f->endStun();
    EXPECT_FALSE(f->dashing);
    EXPECT_TRUE(f->dashReady);
    EXPECT_EQ(f->x, 0.0f);
    EXPECT_EQ(f->z, 0.0f);

    auto* g = h.readyToMove(h.place(new WallBackedFighter("fighter.rkm2", 0), 1, 50.0f, 0.0f));
    EXPECT_EQ(g->dash(1.0f, 0.0f, 0.0f, 10.0f, 1.0f), 0.0f);
    EXPECT_FALSE(g->dashing);
    EXPECT_TRUE(g->dashReady);
    EXPECT_EQ(g->dashCooldownLeft(), 0.0f);
    h.step(10);
    EXPECT_EQ(g->x, 50.0f);
}

TEST(FighterResolveMoveTarget, CorrectsAgainstTheMeshAndOccupiers) {
    test::FighterHarness h(3);
    Game3DModel* f = h.readyToMove(h.spawn(1, 150.0f, 0.0f, ""));
    f->radius = 5.0f;

    // Off the mesh: the last reachable point on its edge.
    float point[3] = {260.0f, 0.0f, 0.0f};
    EXPECT_NEAR(f->resolveMoveTarget(point, false, false), 50.0f, 1e-3f);
    EXPECT_NEAR(point[0], 200.0f, 1e-3f);
    EXPECT_NEAR(point[2], 0.0f, 1e-3f);

    // A fighter that occupies space in the way: first contact of the radii.
    Game3DModel* blocker = h.readyToMove(h.spawn(2, 180.0f, 0.0f, ""));
    blocker->radius = 10.0f;
    blocker->setOccupySpace(3);
    h.step(1);
    float into[3] = {190.0f, 0.0f, 0.0f};
    EXPECT_NEAR(f->resolveMoveTarget(into, false, true), 15.0f, 1e-3f);
    EXPECT_NEAR(into[0], 165.0f, 1e-3f);
    EXPECT_EQ(f->pushedModel, blocker);
    // Occupy-space 2 is passed through.
    blocker->setOccupySpace(2);
    float through[3] = {190.0f, 0.0f, 0.0f};
    EXPECT_NEAR(f->resolveMoveTarget(through, false, true), 40.0f, 1e-3f);

    // Touching at the start: not moved.
    blocker->setOccupySpace(3);
    f->setPosition(165.0f, f->y, 0.0f);
    float touching[3] = {175.0f, 0.0f, 0.0f};
    EXPECT_EQ(f->resolveMoveTarget(touching, false, true), 0.0f);
    EXPECT_NEAR(touching[0], 165.0f, 1e-4f);

    // Not a number: nothing changes.
    float bad[3] = {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
    EXPECT_EQ(f->resolveMoveTarget(bad, true, true), 0.0f);
    EXPECT_TRUE(std::isnan(bad[0]));
}

// A blocker measuring in three dimensions can block a move that goes
// straight up: no ground move to solve for, so the fighter stays.
class TallBlocker : public Game3DModel {
public:
    using Game3DModel::Game3DModel;
    float distanceSquaredToPoint(float px, float py, float pz) const override {
        return (x - px) * (x - px) + (y - py) * (y - py) + (z - pz) * (z - pz);
    }
};

TEST(FighterResolveMoveTarget, AMoveWithoutGroundLengthStaysPut) {
    test::FighterHarness h(3);
    Game3DModel* f = h.readyToMove(h.spawn(1, 0.0f, 0.0f, ""));
    f->radius = 5.0f;
    f->movement->navMesh = nullptr;
    auto* blocker = h.place(new TallBlocker("", 0), 2, 3.0f, 0.0f);
    blocker->setPosition(3.0f, f->y + 5.0f, 0.0f);
    blocker->radius = 5.0f;
    blocker->setOccupySpace(3);
    h.step(1);
    float up[3] = {f->x, f->y + 5.0f, f->z};
    const float d = f->resolveMoveTarget(up, false, true);
    EXPECT_EQ(f->pushedModel, blocker);
    EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(up[0], f->x);
    EXPECT_EQ(up[1], f->y);
    EXPECT_EQ(up[2], f->z);
}

// On a grid of 10-unit cells from (0, 0) with a closed column at x 50-60:
// the move stops at the column; a move without length walks a random
// direction, one synchronised draw.
TEST(FighterResolveMoveTarget, OnAGridStopsAtAClosedCell) {
    test::FighterHarness h(3);
    Game3DModel* f = h.readyToMove(h.spawn(1, 15.0f, 15.0f, ""));
    std::vector<int8_t> cells(100, 0);
    for (int row = 0; row < 10; ++row) cells[size_t(row * 10 + 5)] = -1;
    const std::string bytes = navtools::writeNavGridBytes(10.0f, 0.0f, 0.0f, 10, 10, cells);
    NavGrid grid;
    ReadStream stream(bytes.data(), int32_t(bytes.size()));
    grid.read(stream);
    f->movement->navMesh = nullptr;
    f->movement->navGrid = &grid;

    float point[3] = {95.0f, f->y, 15.0f};
    const float d = f->resolveMoveTarget(point, false, false);
    EXPECT_GE(point[0], 45.0f);
    EXPECT_LE(point[0], 50.0f);
    EXPECT_NEAR(point[2], 15.0f, 1e-3f);
    EXPECT_NEAR(d, point[0] - 15.0f, 1e-3f);

    const int32_t draws = randomDrawCount();
    float still[3] = {15.0f, f->y, 15.0f};
    EXPECT_EQ(f->resolveMoveTarget(still, false, false), 0.0f);
    EXPECT_EQ(randomDrawCount(), draws + 1);
    f->movement->navGrid = nullptr;
}

TEST(FighterRandomPoint, RingAroundOnWalkableGround) {
    test::FighterHarness h(3);
    Game3DModel* f = h.readyToMove(h.spawn(1, 20.0f, 30.0f, ""));
    f->radius = 10.0f;
    // Outer -1 with inner below the radius: outer 0, no draw.
    const int32_t draws = randomDrawCount();
    const Vector3 own = f->randomPointAround(5.0f, -1.0f);
    EXPECT_EQ(randomDrawCount(), draws);
    EXPECT_EQ(own.x, 20.0f);
    EXPECT_EQ(own.z, 30.0f);

    for (int i = 0; i < 10; ++i) {
        const Vector3 p = f->randomPointAround(20.0f, 40.0f);
        const float d = std::hypot(p.x - 20.0f, p.z - 30.0f);
        EXPECT_GE(d, 20.0f - 1e-3f);
        EXPECT_LE(d, 40.0f + 1e-3f);
        EXPECT_EQ(p.y, f->y);
    }
    // Near the edge a ring point off the mesh comes back onto it.
    f->setPosition(195.0f, f->y, 0.0f);
    for (int i = 0; i < 10; ++i) {
        const Vector3 p = f->randomPointAround(30.0f, 40.0f);
        EXPECT_NE(h.navMesh().findZone(Vector3{p.x, 0.0f, p.z}), nullptr) << p.x << " " << p.z;
    }
}

TEST(FighterFreeSpace, OnlyLiveActiveOccupiersNearerThanTheFighterBlock) {
    test::FighterHarness h(3);
    Game3DModel* f = h.readyToMove(h.spawn(1, 0.0f, 0.0f, ""));
    f->radius = 5.0f;
    Game3DModel* other = h.readyToMove(h.spawn(2, 20.0f, 0.0f, ""));
    other->radius = 5.0f;
    const struct {
        const char* name;
        int32_t occupySpace;
        float otherX;
        float px;
        bool walls;
        bool free;
    } cases[] = {
        {"occupier in reach", 3, 20.0f, 12.0f, false, false},
        {"occupier out of reach", 3, 20.0f, 8.0f, false, true},
        {"occupy-space 1", 1, 20.0f, 12.0f, false, true},
        {"walls only, not a wall", 3, 20.0f, 12.0f, true, true},
        {"walls only, a wall", 4, 20.0f, 12.0f, true, false},
        // In reach of the point but nearer the fighter than the point is.
        {"nearer the fighter", 3, 8.0f, -1.0f, false, true},
        {"nearer the point", 3, 8.0f, 9.0f, false, false},
    };
    for (const auto& c : cases) {
        other->setOccupySpace(c.occupySpace);
        other->setPosition(c.otherX, other->y, 0.0f);
        EXPECT_EQ(f->isSpaceFree(c.px, 0.0f, 0.0f, c.walls), c.free) << c.name;
        EXPECT_EQ(f->pushedModel, c.free ? nullptr : other) << c.name;
    }
    other->setPosition(20.0f, other->y, 0.0f);
    other->setOccupySpace(3);
    other->dead = 1;
    EXPECT_TRUE(f->isSpaceFree(12.0f, 0.0f, 0.0f, false));
    other->dead = 0;
    other->setUpdateGroup(0);
    h.step(1);
    EXPECT_TRUE(f->isSpaceFree(12.0f, 0.0f, 0.0f, false)) << "out of the update";
}

}  // namespace
}  // namespace keld

namespace keld {
namespace {

// The angle in degrees of an offset, from the direct direction (+x).
float turnOf(const Vector3& v) { return std::atan2(v.z, v.x) * 180.0f / 3.14159265f; }

class ApproachSpots : public ::testing::Test {
protected:
    ApproachSpots() : h(5) {
        target = h.spawn(1, 0.0f, 0.0f, "");
        target->radius = 10.0f;
    }
    Game3DModel* approacher(float radius, int32_t team = 2, float x = 100.0f) {
        Game3DModel* a = h.spawn(team, x, 0.0f, "");
        a->radius = radius;
        return a;
    }
    test::FighterHarness h;
    Game3DModel* target = nullptr;
};

TEST_F(ApproachSpots, FromOneSideTheyTurnAwayInBothDirections) {
    const float expected[] = {0.0f, 15.0f, -15.0f, 30.0f, -30.0f, 45.0f};
    for (float turn : expected) {
        const Vector3 v = target->findApproachDirection(approacher(3.0f), 100.0f, 0.0f, 0.0f, 20.0f);
        EXPECT_NEAR(std::hypot(v.x, v.z), 20.0f, 1e-3f);
        EXPECT_NEAR(turnOf(v), turn, 1e-3f);
    }
    EXPECT_EQ(target->approachReservations.size(), 6u);
    // An ally's reach is not halved: 15 degrees apart is too near for it, 30
    // is not.
    const Vector3 ally = target->findApproachDirection(approacher(3.0f, 1), 100.0f, 0.0f, 0.0f, 20.0f);
    EXPECT_NEAR(std::fabs(turnOf(ally)), 60.0f, 1e-3f);
    // The step caps the distance.
    target->maxApproachStep = 12.0f;
    const Vector3 capped = target->findApproachDirection(approacher(3.0f), 100.0f, 0.0f, 0.0f, 20.0f);
    EXPECT_NEAR(std::hypot(capped.x, capped.z), 12.0f, 1e-3f);
}

TEST_F(ApproachSpots, WhenEveryTurnConflictsTheDirectOneOrNoneForStrict) {
    target->findApproachDirection(approacher(50.0f), 100.0f, 0.0f, 0.0f, 20.0f);
    Game3DModel* loose = approacher(50.0f);
    const Vector3 direct = target->findApproachDirection(loose, 100.0f, 0.0f, 0.0f, 20.0f);
    EXPECT_NEAR(direct.x, 20.0f, 1e-4f);
    EXPECT_NEAR(direct.z, 0.0f, 1e-4f);
    EXPECT_EQ(target->approachReservations.size(), 2u);

    Game3DModel* strict = approacher(50.0f);
    strict->movement->strictSpots = 1;
    EXPECT_FALSE(target->canApproach(strict, 100.0f, 0.0f, 0.0f, 20.0f));
    const Vector3 none = target->findApproachDirection(strict, 100.0f, 0.0f, 0.0f, 20.0f);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
    EXPECT_EQ(target->approachReservations.size(), 2u);
    EXPECT_EQ(target->findApproachDirection(loose, 100.0f, 0.0f, 0.0f, 0.0f).x, 0.0f) << "distance 0";
}

TEST_F(ApproachSpots, ProbingReservesNothingAndReleasesFindTheirEntry) {
    Game3DModel* a = approacher(2.0f);
    Game3DModel* b = approacher(2.0f);
    EXPECT_TRUE(target->canApproach(a, 100.0f, 0.0f, 0.0f, 20.0f));
    EXPECT_TRUE(target->approachReservations.empty());
    EXPECT_EQ(target->probingApproach, 0);

    const Vector3 va = target->findApproachDirection(a, 100.0f, 0.0f, 0.0f, 20.0f);
    const Vector3 vb = target->findApproachDirection(b, 100.0f, 0.0f, 0.0f, 20.0f);
    target->findApproachDirection(a, 100.0f, 0.0f, 0.0f, 20.0f);
    ASSERT_EQ(target->approachReservations.size(), 3u);
    EXPECT_EQ(target->approachReservations[0].claimant.get(), a);
    EXPECT_EQ(target->approachReservations[0].radius, 2.0f);

    target->releaseApproachPoint(vb.x + 0.00005f, vb.z - 0.00005f);
    ASSERT_EQ(target->approachReservations.size(), 2u);
    EXPECT_EQ(target->approachReservations[1].claimant.get(), a);
    target->releaseApproachPoint(va.x + 0.01f, va.z);
    EXPECT_EQ(target->approachReservations.size(), 2u) << "too far off";
    target->releaseApproachPointsOf(a);
    ASSERT_EQ(target->approachReservations.size(), 1u);
    target->releaseApproachPointsOf(a);
    EXPECT_TRUE(target->approachReservations.empty());
}

TEST_F(ApproachSpots, OnTheTargetsOwnSpotTheBaseAngleIsOneDraw) {
    const int32_t draws = randomDrawCount();
    const Vector3 v = target->findApproachDirection(nullptr, 0.0f, 0.0f, 0.0f, 20.0f);
    EXPECT_EQ(randomDrawCount(), draws + 1);
    EXPECT_NEAR(std::hypot(v.x, v.z), 1.0f, 1e-4f);
    EXPECT_NEAR(target->approachReservations[0].radius, 6.0f, 1e-5f);
}

TEST_F(ApproachSpots, AFarHolderGivesWayToANearStrictEnemy) {
    // The holder stands far off; its spot is the direct one.
    Game3DModel* holder = approacher(2.0f, 2, 190.0f);
    holder->movement->strictSpots = 1;
    target->findApproachDirection(holder, 100.0f, 0.0f, 0.0f, 20.0f);
    Game3DModel* strict = approacher(2.0f, 2, 30.0f);
    strict->movement->strictSpots = 1;
    target->setTeam(3);
    h.step(1);

    const Vector3 v = target->findApproachDirection(strict, 100.0f, 0.0f, 0.0f, 20.0f);
    EXPECT_NEAR(v.x, 20.0f, 1e-4f);
    ASSERT_EQ(target->approachReservations.size(), 1u);
    EXPECT_EQ(target->approachReservations[0].claimant.get(), strict);
    EXPECT_FALSE(holder->canGiveWay);
    h.step(95);
    EXPECT_TRUE(holder->canGiveWay);

    // One that cannot give way keeps its spot; the strict one turns.
    holder->canGiveWay = 0;
    target->approachReservations.clear();
    target->findApproachDirection(holder, 100.0f, 0.0f, 0.0f, 20.0f);
    const Vector3 turned = target->findApproachDirection(strict, 100.0f, 0.0f, 0.0f, 20.0f);
    EXPECT_NEAR(turnOf(turned), 15.0f, 1e-3f);
    EXPECT_EQ(target->approachReservations.size(), 2u);
}

}  // namespace
}  // namespace keld
