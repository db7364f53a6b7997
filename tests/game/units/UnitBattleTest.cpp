// Units in a running battle: what each frame does (the decided battle, wall
// posts, the rocketeer, the sapling, the two retargeting rules), what
// entering the battle gives (buffs, wall spots, the appearance's draws) and
// the kinds' abilities with their repeats.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "framework/teams/GameTeam.h"
#include "tests/support/UnitHarness.h"

namespace keld {
namespace {

using test::StandIn;
using test::StandInCombatant;

class UnitBattleTest : public ::testing::Test {
protected:
    test::UnitHarness h{2141};

    // A unit of the type placed at (x, z) and spawned.
    Unit* unit(int32_t type, int32_t team, float px, float pz = 0.0f) {
        return h.place(h.build(type, team, 1, false), team, px, pz);
    }
    // A special weapon of the unit with the parameters.
    static SVWeapon* special(Unit* u, float p1, float p2, float p3 = 0.0f, float p4 = 0.0f, float p5 = 0.0f) {
        auto* w = new SVWeapon;
        w->param1 = p1;
        w->param2 = p2;
        w->param3 = p3;
        w->param4 = p4;
        w->param5 = p5;
        w->range = 500.0f;
        u->addSpecialWeapon(w, true);
        return w;
    }
    static int32_t draws(const std::function<void()>& op) { return test::CombatHarness::syncDraws(op); }
};

TEST_F(UnitBattleTest, ADecidedBattleLeavesEachDeviceItsOwnTeam) {
    h.asDevice(1, nullptr);
    Unit* own = unit(1000, 1, -50.0f);
    Unit* other = unit(1000, 3, 50.0f);
    h.state.inBattle = false;
    const int32_t taken = draws([&] {
        own->update();
        other->update();
    });
    EXPECT_EQ(taken, 0);
    EXPECT_FALSE(own->dead);
    EXPECT_TRUE(other->dead);
}

TEST_F(UnitBattleTest, AWallUnitWithoutASpotFightsOnTheGroundAndOneWithoutItsPostDies) {
    GameTeam side(3, true);
    h.state.teams[3] = &side;
    Unit* u = h.build(1000, 3, 1, false);
    u->targetTypeId = 3;
    h.place(u, 3, 0.0f, 0.0f);
    EXPECT_EQ(u->targetTypeId, 2);
    EXPECT_EQ(u->wallPostTaken, 0);
    EXPECT_EQ(u->wallUnitPriority, 0);

    // A post that is gone takes its wall unit with it.
    Unit* posted = unit(1000, 3, 40.0f);
    StandInCombatant* post = h.spawn(StandIn::Melee, 3, 40.0f, 0.0f);
    posted->targetTypeId = 3;
    posted->wallPost.reset(post);
    posted->wallPostTaken = 1;
    posted->update();
    EXPECT_FALSE(posted->dead);
    post->destroy();
    posted->update();
    EXPECT_TRUE(posted->dead);
    h.state.teams.erase(3);
}

TEST_F(UnitBattleTest, TheRocketeersFuseBurnsOnlyOnceLit) {
    // The kinds' work alone: the recipes would arm the unit.
    const test::KindsWithoutRecipes bare({Unit::kRocketeerType});
    Unit* u = unit(Unit::kRocketeerType, 3, 0.0f);
    StandInCombatant* aim = h.spawn(StandIn::Melee, 1, 300.0f, 0.0f);
    auto* w = new SVWeapon;
    w->maxRange = 200.0f;
    w->spread = 10.0f;
    u->addWeapon(w, true);
    u->currentWeapon = w;
    u->stateAnimationActive = 1;
    u->endStun();
    // Never lit: a fuse of 0 does not launch, however long it stands.
    const int16_t unlit = u->getTag();
    for (int i = 0; i < 3; ++i) u->update();
    EXPECT_EQ(u->getTag(), unlit);
    EXPECT_EQ(u->targetable, 1);

    u->setTag(1);
    u->abilityValue = 0.01f;
    u->setTarget(aim);
    EXPECT_EQ(draws([&] { u->update(); }), 3);  // x, z, the flight's seed
    EXPECT_EQ(u->getTag(), 2);
    EXPECT_EQ(u->targetable, 0);
    EXPECT_EQ(u->idleAnimationName, "fly");
    // Landing at most the weapon's reach along the way, within the spread.
    EXPECT_NEAR(u->rocketFlight[3], 200.0f, 10.0f);
    EXPECT_NEAR(u->rocketFlight[5], 0.0f, 10.0f);
    EXPECT_FALSE(u->dead);
}

TEST_F(UnitBattleTest, ARocketeerWithNothingToFlyAtBlowsUpWithoutADraw) {
    Unit* u = unit(Unit::kRocketeerType, 3, 0.0f);
    u->stateAnimationActive = 1;
    u->setTag(1);
    u->abilityValue = 0.01f;
    EXPECT_EQ(draws([&] { u->update(); }), 0);
    EXPECT_TRUE(u->dead || u->isReleased());
}

TEST_F(UnitBattleTest, ATargetRightAboveTheRocketeerGivesAFlightOfLengthZero) {
    Unit* u = unit(Unit::kRocketeerType, 3, 0.0f);
    StandInCombatant* aim = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
    aim->setPosition(u->x, u->y + 50.0f, u->z);
    auto* w = new SVWeapon;
    w->maxRange = 200.0f;
    w->spread = 5.0f;
    u->addWeapon(w, true);
    u->currentWeapon = w;
    u->stateAnimationActive = 1;
    u->setTag(1);
    u->abilityValue = 0.01f;
    u->setTarget(aim);
    u->update();
    for (float v : u->rocketFlight) EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(u->rocketFlight[3], u->x, 5.0f);
    EXPECT_NEAR(u->rocketFlight[5], u->z, 5.0f);
}

TEST_F(UnitBattleTest, TheSaplingGrowsOnceASecondUpToItsSize) {
    Unit* u = unit(Unit::kSaplingType, 1, 0.0f);
    special(u, 2.0f, 0.01f, 1.0f);
    u->unitScale = 0.5f;
    h.step(31);
    EXPECT_NEAR(u->unitScale, 0.51f, 1e-5f);
    u->unitScale = 0.995f;
    h.step(60);
    EXPECT_EQ(u->unitScale, 1.0f);
}

TEST_F(UnitBattleTest, RetargetingRules) {
    const test::KindsWithoutRecipes plainKind({1000});
    struct Row {
        const char* name;
        int32_t mode;
        bool walls;
        int32_t targetType;
        float distance;
        int32_t aiType;  // 0: none
        bool dropped;
    };
    const std::vector<Row> rows = {
        {"chaser, beyond 1500", 9, false, 2, 1600.0f, 0, true},
        {"chaser, within 1500", 9, false, 2, 1400.0f, 0, false},
        {"chaser kept by its AI 14", 9, false, 2, 1600.0f, 14, false},
        {"other mode, beyond", 1, false, 2, 1600.0f, 0, false},
        {"walls first, a ground unit", 1, true, 2, 100.0f, 0, true},
        {"walls first, a wall unit", 1, true, 3, 100.0f, 0, false},
    };
    for (const Row& row : rows) {
        Unit* u = unit(1000, 3, 0.0f);
        StandInCombatant* aim = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
        aim->setPosition(row.distance, u->y, 0.0f);
        aim->targetTypeId = row.targetType;
        u->targetingMode = row.mode;
        u->prefersWalls = row.walls ? 1 : 0;
        if (row.aiType) u->addAI(row.aiType, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        u->stateAnimationActive = 1;
        u->moving = 1;
        // The frame before a 20-second mark: both periods start there.
        u->updateCount = 599;
        u->setTarget(aim);
        u->update();
        EXPECT_EQ(u->target == nullptr, row.dropped) << row.name;
        u->destroy();
        aim->destroy();
    }
}

TEST_F(UnitBattleTest, EnemyUnitsTakeTheCampaignsScalingAndTheLevelsBuffs) {
    GameTeam side(3, true);
    h.state.teams[3] = &side;
    h.asDevice(1, nullptr);
    struct Row {
        int32_t mission, level;
        float factor;
    };
    for (const Row& row : {Row{20, 12, 1.16f}, Row{60, 12, 1.76f}, Row{20, 20, 1.0f}}) {
        h.state.scaling = false;
        Unit* plain = unit(1000, 3, 0.0f);
        h.state.scaling = true;
        h.state.missionLevel = row.mission;
        h.state.levelNumber = row.level;
        Unit* scaled = unit(1000, 3, 0.0f);
        EXPECT_NEAR(scaled->getStat("hpStat"), plain->getStat("hpStat") * row.factor, 1e-2f) << row.mission;
        EXPECT_NEAR(scaled->getStat("damageStat"), plain->getStat("damageStat") * row.factor, 1e-2f);
        plain->destroy();
        scaled->destroy();
    }
    h.state.scaling = false;
    h.state.levelBuffs = {{"hpStat", false, 10.0f}, {"hpStat", true, 2.0f}};
    Unit* plain = unit(1000, 1, 0.0f);
    Unit* buffed = unit(1000, 3, 0.0f);
    EXPECT_NEAR(buffed->getStat("hpStat"), plain->getStat("hpStat") * 2.0f + 10.0f, 1e-2f);
    h.state.levelBuffs.clear();
    h.state.teams.erase(3);
}

TEST_F(UnitBattleTest, TheArenaDrawsACoolDownFactorPerWeapon) {
    // Only the three weapons the test gives.
    const test::KindsWithoutRecipes plainKind({1000});
    GameTeam side(3, true);
    h.state.teams[3] = &side;
    h.asDevice(1, nullptr);
    const auto withWeapons = [&](int32_t mode) {
        h.state.gameMode = mode;
        Unit* u = h.build(1000, 3, 1, false);
        for (int i = 0; i < 3; ++i) {
            auto* w = new SVWeapon;
            w->setStat("coolDownDuration", 2.0f);
            u->addWeapon(w, true);
        }
        int32_t n = draws([&] { h.place(u, 3, 0.0f, 0.0f); });
        for (GameWeapon* w : u->weapons) {
            const float c = w->getStat("coolDownDuration");
            EXPECT_GE(c, mode == 5 ? 1.0f : 2.0f);
            EXPECT_LE(c, 2.0f);
        }
        u->destroy();
        return n;
    };
    EXPECT_EQ(withWeapons(5) - withWeapons(0), 3);
    h.state.gameMode = 0;
    h.state.teams.erase(3);
}

TEST_F(UnitBattleTest, VersusBuffsEachSideAlikeOnEveryDevice) {
    h.state.onlineVersus = true;
    h.asDevice(1, nullptr);
    h.state.ownHeroLevel = 8;
    h.state.opponentHeroLevel = 12;
    Unit* here = unit(1000, 1, 0.0f);
    h.state.onlineVersus = false;
    Unit* plain = unit(1000, 1, 0.0f);
    EXPECT_NEAR(here->getStat("hpStat"), plain->getStat("hpStat") * 1.02f, 1e-2f);
    const std::string want = ">> " + std::to_string(here->unitNumber) +
                             ": spawned on team 1, hero lvl dif = 4, applying hpbuff = 0.020000";
    EXPECT_NE(h.lines().end(), std::find(h.lines().begin(), h.lines().end(), want));
    // The other device: its own hero is the 12, the unit is not of its team.
    h.state.onlineVersus = true;
    h.asDevice(3, nullptr);
    h.state.ownHeroLevel = 12;
    h.state.opponentHeroLevel = 8;
    Unit* there = unit(1000, 1, 0.0f);
    EXPECT_NEAR(there->getStat("hpStat"), here->getStat("hpStat"), 1e-3f);
    h.state.onlineVersus = false;
}

TEST_F(UnitBattleTest, NewGamePlusGoesToTheNamedTeamOnly) {
    h.asDevice(1, nullptr);
    h.state.newGamePlusBuff = true;
    unit(1000, 1, 0.0f);
    ASSERT_EQ(h.state.buffs.size(), 1u);
    h.state.networkBattle = true;  // no team takes it in a network battle
    unit(1000, 1, 0.0f);
    EXPECT_EQ(h.state.buffs.size(), 1u);
    h.state.networkBattle = false;
    h.state.newGamePlusBuff = false;
}

TEST_F(UnitBattleTest, AppearanceTakesNoDrawBeyondTheCombatantsSpawn) {
    const test::KindsWithoutRecipes plainKind({1000});
    const int32_t base = draws([&] { h.spawn(StandIn::Melee, 3, 0.0f, 0.0f); });
    Unit* plain = h.build(1000, 3, 1, false);
    plain->raceTypeId = 0;
    const float plainWidth = plain->scaleX;
    EXPECT_EQ(draws([&] { h.place(plain, 3, 0.0f, 0.0f); }), base);
    EXPECT_GE(plain->stunTime, 0.45f);
    EXPECT_LT(plain->stunTime, 0.95f);
    Unit* skeleton = h.build(1000, 3, 1, false);
    skeleton->raceTypeId = 100;
    const float skeletonWidth = skeleton->scaleX;
    EXPECT_EQ(draws([&] { h.place(skeleton, 3, 0.0f, 0.0f); }), base);
    EXPECT_EQ(skeleton->actionState, 102);
    // The get-up's length plus the drawn [0.1, 0.6).
    const float getup = skeleton->getAnimationDuration(skeleton->getupAnimationName);
    EXPECT_GE(skeleton->stunTime, getup + 0.1f);
    EXPECT_LT(skeleton->stunTime, getup + 0.6f);
    // The others pop in from no width; the skeleton rises whole.
    EXPECT_LT(plain->scaleX, 0.5f * plainWidth);
    EXPECT_GT(skeleton->scaleX, 0.9f * skeletonWidth);
}

TEST_F(UnitBattleTest, SpawningCountsTheUnitOnceAndDestructionGivesItBack) {
    GameTeam side(3, true);
    h.state.teams[3] = &side;
    Unit* u = unit(1000, 3, 0.0f);
    EXPECT_EQ(u->teamCounted, 1);
    EXPECT_EQ(side.unitCounts[1000], 1);
    u->destroy();
    deleteDeferredObjects();
    EXPECT_EQ(side.unitCounts[1000], 0);
    h.state.teams.erase(3);
}

TEST_F(UnitBattleTest, CastersWithoutAnEligibleAllyDrawOnlyTheirTimer) {
    // The Liche on the common settings: cast with the test's own weapon, not
    // its kind's charm, whose clip variants add a draw of their own.
    test::KindsWithoutRecipes plainLiche({Unit::kLicheType});
    struct Row {
        int32_t type;
        bool second;
    };
    for (const Row& row : {Row{Unit::kLicheType, false}, Row{Unit::kMadDoctorType, true}}) {
        Unit* caster = unit(row.type, 3, 0.0f);
        special(caster, 2.0f, 3.0f, 4.0f, 5.0f, 1.0f);
        caster->endStun();
        const auto cast = [&] { row.second ? caster->useSecondAbility() : caster->useAbility(); };
        EXPECT_EQ(draws(cast), 1) << row.type;
        // Two allies: the index is drawn, then the timer.
        Unit* a = unit(1001, 3, 20.0f);
        Unit* b = unit(1001, 3, -20.0f);
        caster->endStun();
        EXPECT_EQ(draws(cast), 2) << row.type;
        if (row.second) {
            EXPECT_EQ((a->invulnerableCount > 0) + (b->invulnerableCount > 0), 1);
        } else {
            EXPECT_EQ(a->heroImmune + b->heroImmune, 1);
        }
        caster->destroy();
        a->destroy();
        b->destroy();
    }
}

TEST_F(UnitBattleTest, ANecromancerRaisesOneSkeletonOnlyWhenFree) {
    Unit* n = unit(Unit::kNecromancerType, 3, 0.0f);
    special(n, 5.0f, 6.0f);
    n->stun(2.0f, false);
    const size_t before = h.liveFighters().size();
    EXPECT_FALSE(n->useAbility());
    EXPECT_EQ(h.liveFighters().size(), before);
    n->endStun();
    EXPECT_TRUE(n->useAbility());
    ASSERT_EQ(h.liveFighters().size(), before + 1);
    auto* raised = dynamic_cast<Unit*>(h.liveFighters().back());
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->typeId, 1000);
    EXPECT_EQ(raised->team, 3);
    EXPECT_EQ(raised->parent, n->parent);
}

TEST_F(UnitBattleTest, ThePriestHealsTheLowestRatioAlly) {
    Unit* priest = unit(Unit::kPriestType, 3, 0.0f);
    SVWeapon* w = special(priest, 2.0f, 3.0f);
    w->minHeal = w->maxHeal = 10.0f;
    Unit* a = unit(1000, 3, 20.0f);
    Unit* b = unit(1000, 3, -20.0f);
    a->maxHp = b->maxHp = 100.0f;
    a->hp = 50.0f;
    b->hp = 30.0f;
    priest->useAbility();
    EXPECT_EQ(a->hp, 50.0f);
    EXPECT_EQ(b->hp, 40.0f);
}

TEST_F(UnitBattleTest, TheRepairmanKeepsOneAuraWhileWorking) {
    Unit* r = unit(Unit::kRepairmanType, 3, 0.0f);
    special(r, 1.0f, 4.0f);
    r->setActionState(104);
    r->setActionState(104);
    EXPECT_EQ(r->idleAnimationName, "hammer");
    EXPECT_EQ(r->auras.count("repairman"), 1u);
    r->setActionState(0);
    EXPECT_EQ(r->idleAnimationName, "idle");
    EXPECT_EQ(r->auras.count("repairman"), 0u);
}

TEST_F(UnitBattleTest, TheDwarfRepairmanRebuildsOnlyWithACastle) {
    Unit* none = h.build(Unit::kDwarfRepairmanType, 3, 1, false);
    special(none, 1.0f, 1.0f);
    h.place(none, 3, 0.0f, 0.0f);
    EXPECT_TRUE(h.services.calls.empty());
    h.battle.castles[3] = {};
    Unit* u = h.build(Unit::kDwarfRepairmanType, 3, 1, false);
    special(u, 1.0f, 1.0f);
    h.place(u, 3, 0.0f, 0.0f);
    EXPECT_EQ(h.services.calls, std::vector<std::string>{"rebuildWalls 3"});
}

TEST_F(UnitBattleTest, AUnitWithoutItsSpecialWeaponRunsNoAbility) {
    // Without their recipes, which give them their special weapons.
    const test::KindsWithoutRecipes bare({Unit::kMadDoctorType, Unit::kBomberType});
    for (int32_t type : {Unit::kLicheType, Unit::kMadDoctorType, Unit::kNecromancerType, Unit::kPriestType,
                         Unit::kBomberType}) {
        Unit* u = unit(type, 3, 0.0f);
        EXPECT_EQ(draws([&] {
                      EXPECT_FALSE(u->useAbility());
                      EXPECT_FALSE(u->useSecondAbility());
                  }),
                  0)
            << type;
        EXPECT_FALSE(u->isReleased());
    }
}

}  // namespace
}  // namespace keld

namespace keld {
namespace {

class UnitAbilityTest : public ::testing::Test {
protected:
    test::UnitHarness h{2142};
    Unit* unit(int32_t type, int32_t team, float px) { return h.place(h.build(type, team, 1, false), team, px, 0.0f); }
};

TEST_F(UnitAbilityTest, ThePlagueStepsUpOnLinkedHeroesAndLeavesWithItsCarrier) {
    Unit* mummy = unit(Unit::kPlagueType, 3, 0.0f);
    // The plague weapon its recipe gives it, with larger steps.
    ASSERT_EQ(mummy->extraWeapons.size(), 1u);
    auto* w = dynamic_cast<SVWeapon*>(mummy->extraWeapons.front());
    ASSERT_NE(w, nullptr);
    w->idText = "mummy.rot";
    w->param2 = 0.1f;
    w->param5 = 2.0f;
    StandInCombatant* kept = h.spawn(StandIn::Melee, 1, 30.0f, 0.0f);
    StandInCombatant* gone = h.spawn(StandIn::Melee, 1, -30.0f, 0.0f);
    kept->setStat("speedStat", 100.0f);
    const float speed = kept->getStat("speedStat");
    mummy->linkedUnits.emplace_back(kept);
    mummy->linkedUnits.emplace_back(gone);
    gone->destroy();
    deleteDeferredObjects();
    mummy->useAbility();
    EXPECT_NEAR(kept->getStat("speedStat"), speed * 0.9f, 1e-3f);
    EXPECT_EQ(kept->getIntProperty("mummy.rot"), 1);
    mummy->useAbility();  // the second step replaces the first
    EXPECT_NEAR(kept->getStat("speedStat"), speed * 0.8f, 1e-3f);
    mummy->useAbility();  // param5 steps at most
    EXPECT_EQ(kept->getIntProperty("mummy.rot"), 2);
    mummy->destroy();
    deleteDeferredObjects();
    EXPECT_NEAR(kept->getStat("speedStat"), speed, 1e-3f);
}

TEST_F(UnitAbilityTest, TheBomberBlowsUpAfterTheEffectDelay) {
    // Its blast is the test's weapon only.
    const test::KindsWithoutRecipes bare({Unit::kBomberType});
    Unit* bomber = unit(Unit::kBomberType, 3, 0.0f);
    auto* w = new SVWeapon;
    w->setEffectDelay(0.5f);
    bomber->addSpecialWeapon(w, true);
    const Reference alive(bomber);
    bomber->die();
    h.step(10);
    EXPECT_NE(alive.get(), nullptr);
    EXPECT_FALSE(bomber->isReleased());
    h.step(10);
    EXPECT_TRUE(alive.get() == nullptr || bomber->isReleased());
}

TEST_F(UnitAbilityTest, TheDwarfMinerLeavesItsObjectWhenItDigs) {
    Unit* miner = unit(Unit::kMinerType, 3, 0.0f);
    auto* w = new SVWeapon;
    w->chance = 1.0f;
    miner->addSpecialWeapon(w, true);
    w->setStat("coolDownDuration", 10.0f);
    miner->onDigStart();
    EXPECT_EQ(h.services.calls, std::vector<std::string>{"worldObject 10002"});
    EXPECT_FALSE(w->canUse());
}

}  // namespace
}  // namespace keld

namespace keld {
namespace {

TEST(UnitSpawnPlaceTest, AroundThePlayersHeroInItsModes) {
    test::UnitHarness h{2143};
    StandInCombatant* hero = h.spawn(StandIn::Melee, 1, 0.0f, 0.0f);
    h.state.playerHeroes[{1, 0}] = hero;
    struct Row {
        int32_t mode;
        bool around;
    };
    for (const Row& row : {Row{3, true}, Row{4, true}, Row{5, true}, Row{2, false}, Row{0, false}}) {
        h.state.gameMode = row.mode;
        Unit* u = h.build(1000, 1, 1, false);
        // Placed outside the ring, so only the ring brings it within.
        h.place(u, 1, 400.0f, 0.0f);
        const float d = std::hypot(u->x - hero->x, u->z - hero->z);
        if (row.around) {
            EXPECT_GE(d, 199.0f) << row.mode;
            EXPECT_LE(d, 301.0f) << row.mode;
        } else {
            EXPECT_NEAR(u->x, 400.0f, 1e-3f) << row.mode;
        }
        u->destroy();
    }
    h.state.gameMode = 0;
    h.state.playerHeroes.clear();
}

}  // namespace
}  // namespace keld

namespace keld {
namespace {

TEST(UnitPriestTest, ThePriestHealsItsTeamOnceOnItsFirstUpdate) {
    test::UnitHarness h{2144};
    Unit* priest = h.build(Unit::kPriestType, 3, 1, false);
    auto* w = new SVWeapon;
    w->param1 = 50.0f;
    w->param2 = 60.0f;
    w->param3 = 5.0f;
    priest->addSpecialWeapon(w, true);
    Unit* ally = h.place(h.build(1000, 3, 1, false), 3, 30.0f, 0.0f);
    ally->maxHp = 100.0f;
    ally->hp = 50.0f;
    h.place(priest, 3, 0.0f, 0.0f);
    EXPECT_EQ(ally->hp, 50.0f);
    priest->update();
    EXPECT_EQ(ally->hp, 55.0f);
    priest->update();
    EXPECT_EQ(ally->hp, 55.0f);
}

}  // namespace
}  // namespace keld
