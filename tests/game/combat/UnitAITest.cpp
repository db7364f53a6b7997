// The unit AI behaviours on stand-in combatants: what each steers and the
// synchronised draws it takes. Steps call the behaviour directly, with the
// behaviour registry's count set where a type checks it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/animation/DelayObject.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Vector.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/teams/GameTeam.h"
#include "framework/weapons/GameWeapon.h"
#include "game/combat/SVModel.h"
#include "game/combat/UnitAI.h"
#include "support/CombatHarness.h"

namespace keld {
namespace unit_ai_test {

using test::CombatHarness;
using test::StandIn;
using test::StandInCombatant;

// Records where it was told to dig.
class Digger : public StandInCombatant {
public:
    void digTo(float px, float py, float pz, float sinkTime, float travelTime) override {
        digs.push_back({px, py, pz});
        sinks.push_back(sinkTime);
        travels.push_back(travelTime);
        StandInCombatant::digTo(px, py, pz, sinkTime, travelTime);
    }
    std::vector<Vector3> digs;
    std::vector<float> sinks, travels;
};

// Records its dashes (the roll back of type 7).
class Roller : public StandInCombatant {
public:
    float dash(float dx, float dy, float dz, float distance, float recoveryTime) override {
        dashes.push_back({dx, dy, dz});
        return 0.1f;
    }
    std::vector<Vector3> dashes;
};

// An ability that counts its uses.
class CountingAbility : public GameWeapon {
public:
    explicit CountingAbility(int32_t id, float reach) {
        typeId = id;
        range = reach;
    }
    bool canUse() override { return true; }
    bool use() override {
        ++uses;
        return true;
    }
    int32_t uses = 0;
};

// The registry's count, put back afterwards.
class UpdateCountScope {
public:
    UpdateCountScope() : saved_(GameBehaviorRegistry::updateCount()) {}
    ~UpdateCountScope() { GameBehaviorRegistry::setUpdateCount(saved_); }

private:
    int32_t saved_;
};

UnitAI* addBehaviour(SVModel* owner, int32_t type, float p1, float p2 = 0, float p3 = 0, float p4 = 0, float p5 = 0) {
    owner->addAI(type, p1, p2, p3, p4, p5);
    return owner->ais.back();
}

class UnitAITest : public ::testing::Test {
protected:
    CombatHarness h{23, 30.0f};
    UpdateCountScope count_;

    StandInCombatant* ready(StandIn kind, int32_t team, float x, float z) {
        auto* c = h.spawn(kind, team, x, z);
        c->endStun();
        return c;
    }
    // Synchronised draws of one step.
    static int32_t step(UnitAI* ai, SVModel* owner) {
        return CombatHarness::syncDraws([&] { ai->update(owner); });
    }
};

TEST_F(UnitAITest, QuarterSecondIsSevenUpdatesAtThirtyFrames) { EXPECT_EQ(UnitAI::quarterSecondFrames(), 7); }

TEST_F(UnitAITest, BlockWithoutEnemyInReachNeverBlocksAndDrawsOnlyItsFirstWait) {
    auto* owner = ready(StandIn::Melee, 1, 0, 0);
    ready(StandIn::Melee, 3, 150, 0);
    UnitAI* ai = addBehaviour(owner, 2, 100, 0, 0, 1, 1);
    int32_t draws = 0;
    for (int32_t n = 0; n < 70; ++n) {
        GameBehaviorRegistry::setUpdateCount(n);
        draws += step(ai, owner);
        ASSERT_FALSE(owner->isBlocking() || owner->blockRequested) << n;
    }
    EXPECT_EQ(draws, 1);
}

TEST_F(UnitAITest, BlockChecksOnTheRegistrysCountEveryQuarterSecond) {
    auto* owner = ready(StandIn::Melee, 1, 0, 0);
    ready(StandIn::Melee, 3, 50, 0);
    // A wait of 0: the block goes up at the first check, its length drawn.
    UnitAI* ai = addBehaviour(owner, 2, 100, 0, 0, 1, 1);
    for (int32_t n = 1; n < 7; ++n) {
        GameBehaviorRegistry::setUpdateCount(n);
        ASSERT_EQ(step(ai, owner), 0) << n;
    }
    GameBehaviorRegistry::setUpdateCount(7);
    EXPECT_EQ(step(ai, owner), 2);
    EXPECT_TRUE(owner->isBlocking() || owner->blockRequested);
    EXPECT_FLOAT_EQ(ai->timer2, 1.0f);
}

TEST_F(UnitAITest, AmbushDrawsEveryFrameAndADigDrawsAngleThenDistance) {
    for (int32_t type : {5, 6}) {
        SCOPED_TRACE(type);
        auto* owner = h.place(new Digger, 1, 0, 0);
        owner->endStun();
        auto* enemy = ready(StandIn::Melee, 3, 0, 180);
        owner->setTarget(enemy);
        UnitAI* ai = addBehaviour(owner, type, 0.01f, 0.01f, 0.0f);
        // r, then the first wait; the wait runs out in this frame.
        EXPECT_EQ(step(ai, owner), 2);
        EXPECT_EQ(ai->state(), 1);
        const int32_t seed = 4100 + type;
        seedRandom(seed);
        EXPECT_EQ(step(ai, owner), 3);
        ASSERT_EQ(owner->digs.size(), 1u);
        EXPECT_EQ(ai->state(), 2);
        // The same draws again: r, the angle, then the distance factor.
        seedRandom(seed);
        const float r = randomFloat(0.25f, 0.5f);
        Vector3 d{0.0f, 0.0f, -1.0f};
        rotateAboutY(d, randomFloat(0.0f, 360.0f));
        const float reach = owner->weapon->range + enemy->radius + owner->radius;
        const float along = reach * randomFloat(0.9f, 1.0f);
        EXPECT_FLOAT_EQ(owner->digs[0].x, enemy->x + d.x * along);
        EXPECT_FLOAT_EQ(owner->digs[0].z, enemy->z + d.z * along);
        EXPECT_FLOAT_EQ(owner->sinks[0], 0.25f);
        EXPECT_FLOAT_EQ(owner->travels[0], r);
        // It comes up on its own count.
        EXPECT_FALSE(globalDelayObject().hasDelayedCall(
            SpecificFunctor(static_cast<Game3DModel*>(owner), &Game3DModel::emergeFromDig)));
        int32_t frames = 0;
        while (ai->state() == 2 && frames < 60) {
            const int32_t draws = step(ai, owner);
            ++frames;
            // The frame it comes up also draws its next wait.
            ASSERT_EQ(draws, ai->state() == 2 ? 1 : 2) << frames;
        }
        EXPECT_EQ(ai->state(), 0);
        EXPECT_EQ(frames, int32_t(std::ceil((r + 0.25f + 1.0f / 30.0f) * 30.0f - 1e-3f)));
        owner->destroy(true);
        enemy->destroy(true);
    }
}

TEST_F(UnitAITest, AbilityOutOfReachStaysPendingAndIsTheOnlyOneTried) {
    auto* owner = ready(StandIn::Melee, 1, 0, 0);
    auto* enemy = ready(StandIn::Melee, 3, 150, 0);
    owner->setTarget(enemy);
    auto* shortReach = new CountingAbility(104, 20);
    auto* alsoShort = new CountingAbility(107, 20);
    owner->addSpecialWeapon(shortReach, false);
    owner->addSpecialWeapon(alsoShort, false);
    // Half the frames have an event; the timer runs out at once.
    UnitAI* ai = addBehaviour(owner, 21, 15, 0);
    for (int32_t i = 0; i < 50 && ai->params[4] == 0.0f; ++i) {
        // The event, and a pick when it fires.
        const int32_t draws = step(ai, owner);
        ASSERT_EQ(draws, ai->params[4] == 0.0f ? 1 : 2) << i;
    }
    const int32_t pending = int32_t(ai->params[4]);
    ASSERT_TRUE(pending == 104 || pending == 107) << pending;
    for (int32_t i = 0; i < 20; ++i) {
        // The event; the pick among the pending one alone takes no draw
        // (randomInt of a single value draws nothing).
        ASSERT_EQ(step(ai, owner), 1) << i;
        ASSERT_EQ(int32_t(ai->params[4]), pending) << i;
    }
    EXPECT_EQ(shortReach->uses + alsoShort->uses, 0);
    // In reach: used, and nothing pending.
    enemy->setPosition(10, enemy->y, 0);
    step(ai, owner);
    EXPECT_EQ(ai->params[4], 0.0f);
    EXPECT_EQ((pending == 104 ? shortReach : alsoShort)->uses, 1);
    EXPECT_EQ((pending == 104 ? alsoShort : shortReach)->uses, 0);
}

TEST_F(UnitAITest, LimitedChaseDropsOnlyWhereAnEnemyTeamHasACastle) {
    struct Row {
        bool enemyCastle;
        bool dropped;
    };
    for (const Row row : {Row{false, false}, Row{true, true}}) {
        SCOPED_TRACE(row.enemyCastle);
        h.battle.castles.clear();
        if (row.enemyCastle) h.battle.castles[3] = {};
        auto* owner = ready(StandIn::Melee, 1, 0, 0);
        auto* enemy = ready(StandIn::Melee, 3, 150, 0);
        owner->setTarget(enemy);
        owner->retaliate = 1;
        UnitAI* ai = addBehaviour(owner, 16, 50, 0.1f);
        for (int32_t i = 0; i < 60; ++i) ai->update(owner);
        EXPECT_EQ(owner->target == nullptr, row.dropped);
        owner->destroy(true);
        enemy->destroy(true);
    }
    h.battle.castles.clear();
}

// A gate that draws its side offset when asked for a random one, as the game's does.
class DrawingGate : public test::TeamGameDouble {
public:
    Vector3 getTeamGatePosition(int32_t team, float distance, int32_t offset) override {
        ++asked;
        const float side = offset == -1 ? randomFloat(-400.0f, 400.0f) : float(offset);
        return {side, 0.0f, distance};
    }
    int32_t asked = 0;
};

TEST_F(UnitAITest, GateHolderDrawsItsSideOnceOnItsFirstFrameWithACastle) {
    DrawingGate gate;
    setTeamGame(&gate);
    auto* owner = ready(StandIn::Melee, 1, 0, 0);
    UnitAI* ai = addBehaviour(owner, 9, 80, 100, 200);
    for (int32_t i = 0; i < 5; ++i) ai->update(owner);
    // Without its castle an armed owner hunts anywhere.
    EXPECT_EQ(gate.asked, 0);
    EXPECT_EQ(owner->order, Game3DModel::ORDER_ATTACK_MOVE);
    EXPECT_FALSE(ai->waypoints.count(0));
    h.battle.castles[1] = {};
    const int32_t first = step(ai, owner);
    EXPECT_EQ(gate.asked, 1);
    EXPECT_GE(first, 1);
    ASSERT_TRUE(ai->waypoints.count(0));
    const Vector3 post = ai->waypoints[0];
    EXPECT_FLOAT_EQ(post.z, 80.0f);
    for (int32_t i = 0; i < 10; ++i) ai->update(owner);
    EXPECT_EQ(gate.asked, 1);
    EXPECT_EQ(ai->waypoints[0].x, post.x);
    // It guards its post.
    EXPECT_EQ(owner->order, Game3DModel::ORDER_MOVE_ALONG_PATH);
    h.battle.castles.clear();
    setTeamGame(&h.teamGame);
}

TEST_F(UnitAITest, GateHolderHoldsAfterAStrikeTwoSecondsAtLeastAndAtSpeedZero) {
    struct Row {
        float speed;
        float frames;
    };
    // max(2, 5 / speed) seconds at 30 frames; no speed: 2 s.
    const Row rows[] = {{0.0f, 60.0f}, {-1.0f, 60.0f}, {1.0f, 150.0f}, {10.0f, 60.0f}};
    // The castle's line: z above -margin lies inside.
    h.battle.castles[1] = {};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.speed);
        auto* owner = ready(StandIn::Melee, 1, 0, 50);
        auto* enemy = ready(StandIn::Melee, 3, 0, -300);
        owner->setTarget(enemy);
        owner->movement->moveSpeed = row.speed;
        owner->weapon->coolingDown = 1;
        UnitAI* ai = addBehaviour(owner, 9, 80, 100, 200);
        ai->waypoints[0] = {0, 0, 80};
        ai->timer = 0.0f;
        ai->update(owner);
        EXPECT_FLOAT_EQ(ai->timer2, row.frames);
        EXPECT_TRUE(std::isfinite(ai->timer2));
        // Counted down a frame a step, nothing else meanwhile.
        ai->update(owner);
        EXPECT_FLOAT_EQ(ai->timer2, row.frames - 1.0f);
        owner->destroy(true);
        enemy->destroy(true);
    }
    h.battle.castles.clear();
}

TEST_F(UnitAITest, CallForHelpSendsAtMostOneAllyAFrame) {
    auto* owner = ready(StandIn::Melee, 1, 0, 0);
    std::vector<StandInCombatant*> allies = {owner};
    for (int32_t i = 1; i < 4; ++i) allies.push_back(ready(StandIn::Melee, 1, 20.0f * float(i), 0));
    auto* attacker = ready(StandIn::Melee, 3, 0, 60);
    for (auto* a : allies) a->moveTo({}, 999999, 999999, 0);
    owner->setLastAttacker(attacker);
    UnitAI* ai = addBehaviour(owner, 11, 200, 200);
    for (size_t frame = 1; frame <= allies.size(); ++frame) {
        ai->update(owner);
        ASSERT_EQ(ai->sentAllies.size(), frame);
        // In collection order, each against the attacker.
        const StandInCombatant* sent = allies[frame - 1];
        ASSERT_TRUE(ai->sentAllies.count(sent->unitNumber));
        EXPECT_EQ(ai->sentAllies[sent->unitNumber], attacker->unitNumber);
        EXPECT_EQ(sent->target, attacker);
    }
    // All sent and still on it: nobody more.
    ai->update(owner);
    EXPECT_EQ(ai->sentAllies.size(), allies.size());
    // One that turned away is sent again.
    allies[2]->setTarget(nullptr);
    ai->update(owner);
    EXPECT_EQ(allies[2]->target, attacker);
    owner->setLastAttacker(nullptr);
    ai->update(owner);
    EXPECT_TRUE(ai->sentAllies.empty());
}

TEST_F(UnitAITest, FadeGoesToAlmostNothingAndBackOneDrawEachSwitch) {
    auto* owner = ready(StandIn::Melee, 1, 0, 0);
    UnitAI* ai = addBehaviour(owner, 20, 0.1f, 0.1f, 1.0f, 1.0f);
    // Driven here, not by the owner's update.
    owner->ais.pop_back();
    struct Switch {
        int32_t state;
        float alpha;
    };
    int32_t draws = step(ai, owner);
    EXPECT_EQ(draws, 1);
    for (const Switch expected : {Switch{1, 0.05f}, Switch{0, 1.0f}, Switch{1, 0.05f}}) {
        int32_t frames = 0;
        const int32_t before = ai->state();
        while (ai->state() == before && frames < 100) {
            draws = step(ai, owner);
            ++frames;
            ASSERT_EQ(draws, ai->state() == before ? 0 : 1);
        }
        ASSERT_EQ(ai->state(), expected.state);
        // The fade runs 0.25 s on the animator.
        h.step(9);
        EXPECT_NEAR(owner->alpha, expected.alpha, 1e-4f);
    }
    ai->destroy();
}

TEST_F(UnitAITest, RepairerWandersWithoutADamagedWallAndChoosesAgainAfterARepair) {
    auto* owner = ready(StandIn::Melee, 1, 0, 0);
    owner->spawnPosition = {0, 0, 0};
    Game3DModel* wall = static_cast<test::FighterHarness&>(h).spawn(1, 0, 30);
    wall->endStun();
    wall->typeId = 2001;
    wall->radius = 60.0f;
    UnitAI* ai = addBehaviour(owner, 18, 0);
    // Whole: it walks round its start, 100 to 300 away (the mesh may pull it in to its edge).
    ai->update(owner);
    EXPECT_EQ(ai->state(), 0);
    EXPECT_EQ(ai->workTarget.get(), nullptr);
    const Vector3 to = owner->movement->getDestination();
    const float away = std::sqrt(to.x * to.x + to.z * to.z);
    EXPECT_GE(away, 99.0f);
    EXPECT_LE(away, 301.0f);

    // Damaged: a spot beside it, the side angle then the distance drawn.
    wall->hp = wall->maxHp * 0.5f;
    const int32_t seed = 917;
    seedRandom(seed);
    EXPECT_EQ(step(ai, owner), 2);
    EXPECT_EQ(ai->workTarget.get(), wall);
    EXPECT_EQ(ai->state(), 1);
    seedRandom(seed);
    Vector3 d{1.0f, 0.0f, 0.0f};
    rotateAboutY(d, wall->rotationY);
    rotateAboutY(d, randomFloat(-30.0f, 30.0f));
    const float along = wall->radius * randomFloat(0.7f, 0.9f);
    const Vector3 spot = owner->movement->getDestination();
    EXPECT_NEAR(spot.x, wall->x + d.x * along, 1e-3f);
    EXPECT_NEAR(spot.z, wall->z + d.z * along, 1e-3f);

    // Standing within its reach: repairing.
    owner->moving = 0;
    ai->update(owner);
    EXPECT_EQ(ai->state(), 2);
    ai->update(owner);
    EXPECT_EQ(owner->actionState, 104);
    // Repaired: back to choosing.
    wall->hp = wall->maxHp;
    ai->update(owner);
    EXPECT_EQ(ai->state(), 0);
    EXPECT_EQ(owner->actionState, 105);
    EXPECT_EQ(ai->workTarget.get(), nullptr);
}

TEST_F(UnitAITest, WallPostGuardsItsSpotWithItsReachAndFacesTheEnemySide) {
    GameTeam side(1, false);
    side.facing = {1.0f, 0.0f, 0.0f};
    h.state.teams[1] = &side;
    auto* owner = ready(StandIn::Bow, 1, 30, 40);
    UnitAI* ai = addBehaviour(owner, 15, 0);
    // A turning step a frame, as the movement's own update allows.
    auto frames = [&](int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            owner->movement->turnedThisUpdate = 0;
            ai->update(owner);
        }
    };
    frames(1);
    EXPECT_EQ(owner->order, Game3DModel::ORDER_MOVE_ALONG_PATH);
    EXPECT_FLOAT_EQ(owner->movement->aggroRange, 600.0f);
    // The heading that looks along the team's direction.
    auto sideYaw = [&] {
        const Vector3 look = owner->getLookAtRotation(owner->x + side.facing.x * 9999.0f, owner->y,
                                                      owner->z + side.facing.z * 9999.0f);
        return look.y;
    };
    // Until it faces that way, then it stays so.
    frames(30);
    EXPECT_NEAR(owner->rotationY, sideYaw(), 1e-3f);
    // Turned away: it turns back.
    owner->setRotation(0.0f, owner->rotationY - 45.0f, 0.0f);
    frames(30);
    EXPECT_NEAR(owner->rotationY, sideYaw(), 1e-3f);
    // Its team's direction turned: it follows.
    side.facing = {0.0f, 0.0f, 1.0f};
    const float before = owner->rotationY;
    frames(30);
    EXPECT_NEAR(owner->rotationY, sideYaw(), 1e-3f);
    EXPECT_NE(owner->rotationY, before);
    h.state.teams.erase(1);
}

TEST_F(UnitAITest, RepairerChoosesItsTeamsMostDamagedWallTheFirstOfEquals) {
    auto* owner = ready(StandIn::Melee, 1, 0, 0);
    auto& fighters = static_cast<test::FighterHarness&>(h);
    struct Piece {
        int32_t team;
        int32_t kind;
        float share;
    };
    // Another team's wall and a tower lower still; two of its walls at 30%.
    const Piece pieces[] = {{1, 2001, 0.8f}, {3, 2001, 0.1f}, {1, 2003, 0.1f}, {1, 2001, 0.3f}, {1, 2001, 0.3f}};
    std::vector<Game3DModel*> built;
    for (const Piece& piece : pieces) {
        Game3DModel* b = fighters.spawn(piece.team, 60.0f * float(built.size()), 100);
        b->typeId = piece.kind;
        b->hp = b->maxHp * piece.share;
        built.push_back(b);
    }
    UnitAI* ai = addBehaviour(owner, 18, 0);
    ai->update(owner);
    EXPECT_EQ(ai->workTarget.get(), built[3]);
}

// The allies it looked through once are kept: walls that come, go or are
// hurt later are seen at the next look all the same.
TEST_F(UnitAITest, RepairerSeesWallsThatComeGoOrAreHurtAfterItsFirstLook) {
    auto* owner = ready(StandIn::Melee, 1, 0, 0);
    owner->spawnPosition = {0, 0, 0};
    auto& fighters = static_cast<test::FighterHarness&>(h);
    auto wallAt = [&](float x, float share) {
        Game3DModel* b = fighters.spawn(1, x, 100);
        b->endStun();
        b->typeId = 2001;
        b->radius = 60.0f;
        b->hp = b->maxHp * share;
        return b;
    };
    Game3DModel* whole = wallAt(0, 1.0f);
    UnitAI* ai = addBehaviour(owner, 18, 0);
    ai->update(owner);
    EXPECT_EQ(ai->workTarget.get(), nullptr);
    // Hurt since: chosen.
    whole->hp = whole->maxHp * 0.9f;
    ai->update(owner);
    EXPECT_EQ(ai->workTarget.get(), whole);
    ai->workTarget.reset();
    ai->setState(0);
    // One more hurt wall joins: the lower one is chosen.
    Game3DModel* low = wallAt(120, 0.2f);
    ai->update(owner);
    EXPECT_EQ(ai->workTarget.get(), low);
    ai->workTarget.reset();
    ai->setState(0);
    // It goes: the other again, never the one gone.
    low->destroy();
    deleteDeferredObjects();
    ai->update(owner);
    EXPECT_EQ(ai->workTarget.get(), whole);
}

TEST_F(UnitAITest, HoldEscortAndDefendGiveTheirOrders) {
    auto* owner = ready(StandIn::Melee, 1, 0, 0);
    // 12: holds at its distance.
    UnitAI* hold = addBehaviour(owner, 12, 150);
    hold->update(owner);
    EXPECT_EQ(owner->order, Game3DModel::ORDER_HOLD_POSITION);
    EXPECT_FLOAT_EQ(owner->orderRadius, 150.0f);
    owner->removeAI(12);
    // 13: escorts its player's hero, and hunts without one.
    UnitAI* escort = addBehaviour(owner, 13, 300, 400, 60);
    escort->update(owner);
    EXPECT_EQ(owner->order, Game3DModel::ORDER_ATTACK_MOVE);
    EXPECT_EQ(escort->timer, -1.0f);
    auto* hero = ready(StandIn::Melee, 1, 100, 0);
    h.state.playerHeroes[{1, owner->playerOwner}] = hero;
    escort->update(owner);
    EXPECT_EQ(owner->order, Game3DModel::ORDER_PROTECT);
    EXPECT_EQ(owner->getProtected(), hero);
    h.state.playerHeroes.clear();
    owner->removeAI(13);
    // 10: answers the attacker of an ally near it.
    auto* attacker = ready(StandIn::Melee, 3, 60, 60);
    hero->setLastAttacker(attacker);
    owner->moveTo({}, 999999, 999999, 0);
    UnitAI* defend = addBehaviour(owner, 10, 200, 200);
    defend->update(owner);
    EXPECT_EQ(owner->target, attacker);
    EXPECT_EQ(defend->state(), 1);
    EXPECT_TRUE(defend->defended.count(attacker->unitNumber));
    // On another target: back to watching, nothing remembered.
    owner->setTarget(nullptr);
    hero->setLastAttacker(nullptr);
    defend->update(owner);
    EXPECT_EQ(defend->state(), 0);
    EXPECT_TRUE(defend->defended.empty());
}

TEST_F(UnitAITest, BackOffRollsOrDigsAwayFromItsFacingAfterAnAttack) {
    for (int32_t type : {7, 8}) {
        SCOPED_TRACE(type);
        auto* owner = h.place(new Roller, 1, 0, 0);
        owner->endStun();
        owner->setRotation(0.0f, 90.0f, 0.0f);
        const Vector3 forward = owner->getForwardVector();
        auto* digger = type == 8 ? h.place(new Digger, 1, 50, 50) : nullptr;
        SVModel* backer = digger ? static_cast<SVModel*>(digger) : owner;
        if (digger) {
            digger->endStun();
            digger->setRotation(0.0f, 90.0f, 0.0f);
        }
        // Two rolls in a row (p1), no chance to fail (p2 0).
        UnitAI* ai = addBehaviour(backer, type, 2, 0);
        backer->attackCount = 1;
        ai->update(backer);
        EXPECT_EQ(ai->state(), 1);
        backer->attackCount = 0;
        EXPECT_EQ(CombatHarness::syncDraws([&] { ai->update(backer); }), 0);
        if (type == 7) {
            ASSERT_EQ(owner->dashes.size(), 1u);
            EXPECT_NEAR(owner->dashes[0].x, -forward.x, 1e-5f);
            EXPECT_NEAR(owner->dashes[0].z, -forward.z, 1e-5f);
            EXPECT_EQ(ai->state(), 1);
            ai->update(backer);
            EXPECT_EQ(owner->dashes.size(), 2u);
            EXPECT_EQ(ai->state(), 0);
        } else {
            ASSERT_EQ(digger->digs.size(), 1u);
            EXPECT_NEAR(digger->digs[0].x, 50.0f - forward.x * 2.0f, 1e-4f);
            EXPECT_NEAR(digger->digs[0].z, 50.0f - forward.z * 2.0f, 1e-4f);
            EXPECT_EQ(ai->state(), 0);
            digger->destroy(true);
        }
        owner->destroy(true);
    }
}

TEST_F(UnitAITest, RunnersStartAndStopTheirRuns) {
    auto* owner = ready(StandIn::Melee, 1, 0, 0);
    auto* enemy = ready(StandIn::Melee, 3, 150, 0);
    struct Row {
        int32_t type;
        bool targetNear;
        bool runs;
    };
    // Type 1 runs only at a target within p1 (here 100).
    const Row rows[] = {{0, false, true}, {1, false, false}, {1, true, true}, {19, false, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        owner->stopRun(true);
        owner->unlimitedStamina = 1;
        enemy->setPosition(row.targetNear ? 50.0f : 150.0f, enemy->y, 0);
        owner->setTarget(enemy);
        auto ai = std::make_unique<UnitAI>(row.type, 100, 5, 0, 0, 0);
        ai->update(owner);
        EXPECT_EQ(owner->runRequested != 0, row.runs);
    }
}

TEST_F(UnitAITest, TimedRunnerGivesUpItsRunForGood) {
    auto* owner = ready(StandIn::Melee, 1, 0, 0);
    owner->unlimitedStamina = 1;
    UnitAI* ai = addBehaviour(owner, 19, 100, 0.09f);
    owner->startRun(true);
    ASSERT_EQ(owner->running, 1);
    for (int32_t i = 0; i < 2; ++i) ai->update(owner);
    EXPECT_EQ(owner->running, 1);
    ai->update(owner);
    EXPECT_EQ(owner->running, 0);
    EXPECT_EQ(ai->state(), 0);
    for (int32_t i = 0; i < 10; ++i) ai->update(owner);
    EXPECT_EQ(owner->runRequested, 0);
}

TEST_F(UnitAITest, RemovingTheTargetRunnerStopsARun) {
    auto* owner = ready(StandIn::Melee, 1, 0, 0);
    owner->unlimitedStamina = 1;
    addBehaviour(owner, 1, 100);
    owner->startRun(true);
    ASSERT_EQ(owner->running, 1);
    owner->removeAI(1);
    EXPECT_EQ(owner->running, 0);
    EXPECT_FALSE(owner->hasAI(1));
}

}  // namespace unit_ai_test
}  // namespace keld
