// The generic fighter's frame: unit numbers, defaults, stats, identity
// operations with their timers, spawn pop, destruction with others holding
// pointers to it, the preload line and the movement shell's update group.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/DataCollection.h"
#include "framework/fighters/BattleWorld.h"
#include "framework/fighters/FighterFilters.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/movement/Game3DMovement.h"
#include "framework/weapons/GameWeapon.h"
#include "support/FrameworkTestSupport.h"

namespace keld {
namespace {

struct FighterSubclassForNumbers : Game3DModel {};

// Counts notifications of one int property.
struct FighterPropertyCounter : ReferenceObject {
    void onValue(int32_t v) { values.push_back(v); }
    std::vector<int32_t> values;
};

class Game3DModelTest : public ::testing::Test {
protected:
    Game3DModelTest() { Game3DModel::resetUnitNumbers(); }
    ~Game3DModelTest() override { Game3DModel::resetUnitNumbers(); }

    test::SimStepper sim;
    test::SyncDraws draws{77};
};

TEST_F(Game3DModelTest, UnitNumbersCountEveryKindAndRestartAfterReset) {
    Game3DModel a;
    Game3DModel b;
    FighterSubclassForNumbers c;
    EXPECT_EQ(a.getIntProperty("unitNumber"), 100);
    EXPECT_EQ(b.getIntProperty("unitNumber"), 101);
    EXPECT_EQ(c.getIntProperty("unitNumber"), 102);
    EXPECT_EQ(Game3DModel::findByUnitNumber(101), &b);
    EXPECT_EQ(Game3DModel::findByUnitNumber(103), nullptr);
}

TEST_F(Game3DModelTest, NewFighterDefaults) {
    Game3DModel f;
    sim.frames(1);
    struct IntCase {
        const char* property;
        int32_t expected;
    };
    for (const IntCase& c : std::vector<IntCase>{{"team", -1000},
                                                 {"targetable", 1},
                                                 {"occupySpace", 0},
                                                 {"playerNumber", 0},
                                                 {"playerOwner", 0}}) {
        EXPECT_EQ(f.getIntProperty(c.property), c.expected) << c.property;
    }
    EXPECT_EQ(f.order, Game3DModel::ORDER_NONE);
    EXPECT_EQ(f.actionState, Game3DModel::ACTION_NORMAL);
    EXPECT_EQ(f.weaponChoiceMode, 3);
    ASSERT_EQ(f.shadowOffsets.size(), 1u);
    ASSERT_EQ(f.walkShadowOffsets.size(), 1u);
    EXPECT_EQ(f.shadowOffsets[0].x, 0.0f);
    EXPECT_EQ(f.walkShadowOffsets[0].z, 0.0f);
    EXPECT_EQ(f.currentGroup, 3000);
    EXPECT_NE(f.followsGlobalTimeScale, 0);
    EXPECT_NE(f.pausable, 0);
    ASSERT_NE(f.movement, nullptr);
    EXPECT_EQ(f.movement->currentGroup, 2010);
    EXPECT_EQ(f.movement->moveState, -1);
    EXPECT_EQ(f.movement->target, &f);
    EXPECT_EQ(f.movement->getIntProperty("moving"), 0);
    EXPECT_EQ(f.movement->getIntProperty("aggro"), 0);
    EXPECT_TRUE(Game3DModel::models->contains(&f));
    EXPECT_FALSE(f.isActiveInWorld());
}

TEST_F(Game3DModelTest, StatsHaveTheirLimitsAndMovementStatsReachTheMovement) {
    Game3DModel f;
    struct StatCase {
        const char* name;
        float min;
        float max;
        float initial;
    };
    const std::vector<StatCase> cases = {
        {"health", 0, 999999, 0},         {"healthRegen", 0, 999999, 0},
        {"mana", 0, 999999, 0},           {"weight", -999999, 999999, 0},
        {"weaponRange", -999999, 999999, 0}, {"weaponForce", -999999, 999999, 0},
        {"weaponDamage", -999999, 999999, 0}, {"weaponArmorPiercing", -999999, 999999, 0},
        {"chargeChance", 0, 1, 0},        {"chargeSpeedMultiplier", 0, 999, 1},
        {"speed", 0, 999999, 1},          {"moveSpeed", 0, 999999, 1},
        {"rotationSpeed", 0, 999999, 12},
    };
    for (const StatCase& c : cases) {
        EXPECT_EQ(f.getStatMin(c.name), c.min) << c.name;
        EXPECT_EQ(f.getStatMax(c.name), c.max) << c.name;
        EXPECT_EQ(f.getStat(c.name), c.initial) << c.name;
    }
    f.setStat("chargeChance", 2.0f);
    EXPECT_EQ(f.getStat("chargeChance"), 1.0f);
    f.setStat("moveSpeed", 5.0f);
    f.setStat("rotationSpeed", 30.0f);
    EXPECT_EQ(f.movement->moveSpeed, 5.0f);
    EXPECT_EQ(f.movement->rotationSpeed, 30.0f);

    // A replaced movement takes the stats with it.
    f.setMovement(new Game3DMovement(&f));
    f.setStat("moveSpeed", 7.0f);
    EXPECT_EQ(f.movement->moveSpeed, 7.0f);
    // The old movement is gone after the frame; the stats still reach the new one.
    sim.frames(1);
    f.setStat("rotationSpeed", 9.0f);
    EXPECT_EQ(f.movement->rotationSpeed, 9.0f);
    EXPECT_EQ(f.getStat("moveSpeed"), 7.0f);
    // Without a movement the stats point nowhere (no sanitizer report).
    f.removeMovement();
    sim.frames(1);
    f.setStat("moveSpeed", 3.0f);
    f.setStat("rotationSpeed", 3.0f);
    EXPECT_EQ(f.movement, nullptr);
    f.setMovement(new Game3DMovement(&f));
}

TEST_F(Game3DModelTest, OccupiedSpaceKeepsTheSubCollections) {
    Game3DModel f;
    struct SpaceCase {
        int32_t value;
        bool space;
        bool wall;
    };
    for (const SpaceCase& c : std::vector<SpaceCase>{{2, true, false}, {4, true, true}, {0, false, false}}) {
        f.setOccupySpace(c.value);
        EXPECT_EQ(Game3DModel::spaceOccupiers->contains(&f), c.space) << c.value;
        EXPECT_EQ(Game3DModel::wallOccupiers->contains(&f), c.wall) << c.value;
    }
}

TEST_F(Game3DModelTest, TeamChangesNotifyOnceAndReleaseAggro) {
    Game3DModel f;
    Game3DModel other;
    FighterPropertyCounter heard;
    f.addPropertyListener("team", SpecificFunctor(&heard, &FighterPropertyCounter::onValue));
    f.movement->guarding = 1;
    f.movement->setAggroTarget(&other);
    f.movement->setIntProperty("aggro", 1);

    f.setTeam(Game3DModel::NO_TEAM);
    EXPECT_TRUE(heard.values.empty());
    EXPECT_EQ(f.movement->aggroTarget, &other);
    EXPECT_EQ(f.movementAggro, 1);

    f.setTeam(1);
    EXPECT_EQ(heard.values, std::vector<int32_t>{1});
    EXPECT_EQ(f.movement->aggroTarget, nullptr);
    EXPECT_EQ(f.movementAggro, 0);
    f.removePropertyListenersOf(&heard);
}

TEST_F(Game3DModelTest, DelayedTeamTakesTheLastRequest) {
    Game3DModel f;
    FighterPropertyCounter heard;
    f.addPropertyListener("team", SpecificFunctor(&heard, &FighterPropertyCounter::onValue));
    f.setTeamDelayed(1, 1.0f);
    sim.seconds(0.5f);
    f.setTeamDelayed(2, 1.0f);
    sim.seconds(0.9f);
    EXPECT_EQ(f.team, Game3DModel::NO_TEAM);
    sim.seconds(0.1f);
    EXPECT_EQ(f.team, 2);
    sim.seconds(1.0f);
    EXPECT_EQ(heard.values, std::vector<int32_t>{2});
    f.removePropertyListenersOf(&heard);
}

TEST_F(Game3DModelTest, PlayerNumberSetsTheOwnerToo) {
    Game3DModel f;
    f.setPlayerNumber(3);
    EXPECT_EQ(f.getIntProperty("playerNumber"), 3);
    EXPECT_EQ(f.getIntProperty("playerOwner"), 3);
    f.setPlayerOwner(1);
    EXPECT_EQ(f.getIntProperty("playerNumber"), 3);
    EXPECT_EQ(f.getIntProperty("playerOwner"), 1);
}

TEST_F(Game3DModelTest, TimedInvulnerabilityTurnsItselfOffOnce) {
    struct InvulnerableCase {
        int32_t invisibility;
        int32_t targetableAfter;
    };
    for (const InvulnerableCase& c : std::vector<InvulnerableCase>{{0, 1}, {1, 2}}) {
        Game3DModel f;
        f.invisibilityCount = c.invisibility;
        f.setInvulnerable(true, true, 2.0f);
        EXPECT_EQ(f.invulnerableCount, 1);
        EXPECT_EQ(f.ownInvulnerableCount, 1);
        EXPECT_EQ(f.hittable, 0);
        EXPECT_EQ(f.getIntProperty("targetable"), 0);
        sim.seconds(1.9f);
        EXPECT_EQ(f.hittable, 0);
        sim.seconds(0.1f);
        EXPECT_EQ(f.invulnerableCount, 0);
        EXPECT_EQ(f.ownInvulnerableCount, 0);
        EXPECT_EQ(f.hittable, 1);
        EXPECT_EQ(f.getIntProperty("targetable"), c.targetableAfter);
        // Toggled back once only.
        sim.seconds(3.0f);
        EXPECT_EQ(f.hittable, 1);
    }
    // Untimed and not hidden: targeting is left alone; a new request cancels
    // the pending toggle.
    Game3DModel g;
    g.setInvulnerable(true, false, 1.0f);
    EXPECT_EQ(g.getIntProperty("targetable"), 1);
    g.setInvulnerable(true, false, 0.0f);
    sim.seconds(2.0f);
    EXPECT_EQ(g.invulnerableCount, 1);
    g.toggleInvulnerable();
    EXPECT_EQ(g.invulnerableCount, 0);
}

TEST_F(Game3DModelTest, SpawnStandsStillAndPops) {
    Game3DModel f;
    const int32_t before = draws.count();
    f.onSpawn();
    EXPECT_EQ(draws.count() - before, 1);
    EXPECT_GE(f.stunTime, 0.45f);
    EXPECT_LE(f.stunTime, 0.95f);
    EXPECT_FALSE(f.isVisiblyStunned());
    EXPECT_TRUE(f.isStunned());
    EXPECT_EQ(f.scaleX, 0.0f);
    EXPECT_FLOAT_EQ(f.scaleY, 1.5f);
    EXPECT_EQ(f.scaleZ, 0.0f);
    // Held through the delay, then back over a quarter second.
    sim.seconds(0.1f);
    EXPECT_NEAR(f.scaleX, 0.0f, 1e-3f);
    sim.seconds(0.1f);
    EXPECT_GT(f.scaleX, 0.05f);
    EXPECT_LT(f.scaleX, 0.95f);
    sim.seconds(0.2f);
    EXPECT_FLOAT_EQ(f.scaleX, 1.0f);
    EXPECT_FLOAT_EQ(f.scaleY, 1.0f);
    EXPECT_FLOAT_EQ(f.scaleZ, 1.0f);
}

TEST_F(Game3DModelTest, StatusQueries) {
    Game3DModel f;
    f.stun(0.5f, true);
    f.stun(0.2f, false);
    EXPECT_EQ(f.stunTime, 0.5f);
    EXPECT_FALSE(f.isVisiblyStunned());
    // No time (0 or less) ends the stun rather than keeping it.
    f.stun(-1.0f, true);
    EXPECT_EQ(f.stunTime, 0.0f);
    EXPECT_FALSE(f.isVisiblyStunned());
    f.stun(0.5f, true);
    f.endStun();
    EXPECT_FALSE(f.isStunned());

    struct SlowCase {
        float time;
        float factor;
        bool slowed;
    };
    for (const SlowCase& c : std::vector<SlowCase>{{1, 0.5f, true}, {0, 0.5f, false}, {1, 1, false}}) {
        f.slowTime = c.time;
        f.slowFactor = c.factor;
        EXPECT_EQ(f.isSlowed(), c.slowed) << c.time << " " << c.factor;
    }
    EXPECT_FALSE(f.isAttacking());
    f.attackCount = 1;
    EXPECT_TRUE(f.isAttacking());
    EXPECT_FALSE(f.isMovingOrDashing());
    f.dashing = 1;
    EXPECT_TRUE(f.isMovingOrDashing());
    f.dashing = 0;
    f.movement->setIntProperty("moving", 1);
    EXPECT_EQ(f.moving, 1);
    EXPECT_TRUE(f.isMovingOrDashing());

    f.holdFor(0.5f);
    f.holdFor(1.0f);
    EXPECT_EQ(f.holdCount, 2);
    sim.seconds(0.5f);
    EXPECT_EQ(f.holdCount, 1);
    sim.seconds(0.5f);
    EXPECT_EQ(f.holdCount, 0);
    f.releaseHold();
    EXPECT_EQ(f.holdCount, 0);

    // Orders 101 to 105 count as an order; 100 (none) and 106 do not.
    const bool hasOrder[] = {false, true, true, true, true, true, false};
    for (int32_t order = 100; order <= 106; ++order) {
        f.order = order;
        EXPECT_EQ(f.hasOrder(), hasOrder[order - 100]) << order;
    }
    f.auraCounts["blessing"] = 2;
    EXPECT_EQ(f.getAuraCount("blessing"), 2);
    EXPECT_EQ(f.getAuraCount("poison"), 0);
    Model hand;
    f.namedAttachments["hand"] = &hand;
    EXPECT_EQ(f.getNamedAttachment("hand"), &hand);
    EXPECT_EQ(f.getNamedAttachment("head"), nullptr);
    f.namedAttachments.clear();

    // A negative grid zone is never open; a zone is open unless closed.
    f.movement->closedGridZones = {{3, true}, {4, false}};
    for (const auto& [zone, open] : std::vector<std::pair<int32_t, bool>>{{-1, false}, {0, true}, {3, false}, {4, true}}) {
        EXPECT_EQ(f.movement->isGridZoneOpen(zone), open) << zone;
    }
}

TEST_F(Game3DModelTest, DestroyedFighterLeavesNoDanglingPointers) {
    auto* victim = new Game3DModel();
    Game3DModel attacker;
    Game3DModel hit;
    Game3DModel guard;
    attacker.setTarget(victim);
    hit.setLastAttacker(victim);
    guard.setObjectProperty("protecting", victim);
    attacker.movement->setAggroTarget(victim);
    attacker.movement->setFollowedModel(victim);
    // Not its own last attacker.
    hit.setLastAttacker(&hit);
    EXPECT_EQ(hit.lastAttacker.get(), victim);

    victim->destroy(true);
    EXPECT_TRUE(victim->isReleased());
    EXPECT_EQ(Game3DModel::findByUnitNumber(100), nullptr);
    sim.frames(1);
    EXPECT_EQ(attacker.target, nullptr);
    EXPECT_EQ(hit.lastAttacker.get(), nullptr);
    EXPECT_EQ(guard.getObjectProperty("protecting"), nullptr);
    EXPECT_EQ(attacker.movement->aggroTarget, nullptr);
    EXPECT_EQ(attacker.movement->followedModel, nullptr);
    EXPECT_EQ(Game3DModel::models->size(), 3);
}

TEST_F(Game3DModelTest, RenumberedFighterIsFoundOverADyingOne) {
    auto* old = new Game3DModel();
    ASSERT_EQ(old->unitNumber, 100);
    old->destroy(true);
    Game3DModel::resetUnitNumbers();
    Game3DModel fresh;
    ASSERT_EQ(fresh.unitNumber, 100);
    EXPECT_EQ(Game3DModel::findByUnitNumber(100), &fresh);
    sim.frames(1);
    EXPECT_EQ(Game3DModel::findByUnitNumber(100), &fresh);
}

TEST_F(Game3DModelTest, PreloadLine) {
    Game3DModel f;
    f.typeId = 12;
    f.modelName = "b.rkm2";
    auto* part = new Model();
    part->modelName = "p.rkm2";
    f.parts.push_back(part);
    f.randomSounds = {"a.wav"};
    f.hitSounds = {"b.wav"};
    f.deathSounds = {"a.wav"};
    auto* weapon = new GameWeapon();
    weapon->hitSounds = {"c.wav"};
    GameWeapon variantTemplate;
    weapon->setVariants({&variantTemplate});
    ASSERT_FALSE(weapon->variants.empty());
    weapon->variants.back()->startSounds = {"c.wav"};
    f.weapons.push_back(weapon);

    EXPECT_EQ(f.writePreloadCode(""),
              "\t\tcase 12: ModelManager::cache(\"b.rkm2\"); ModelManager::cache(\"p.rkm2\"); "
              "SoundManager::load(\"a.wav\"); SoundManager::load(\"b.wav\"); SoundManager::load(\"c.wav\"); "
              "break;\n");
    EXPECT_EQ(f.writePreloadCode(" X();").substr(f.writePreloadCode(" X();").size() - 13), " X(); break;\n");

    // Each list and each weapon in its place; extra weapons and critical
    // sounds are left out; a second weapon repeats nothing.
    f.parts.clear();
    f.randomSounds = {"r.wav"};
    f.ambientSounds = {"m.wav"};
    f.attackSounds = {"t.wav"};
    f.hitSounds = {"h.wav"};
    f.deathSounds = {"d.wav", "h.wav"};
    f.dashSounds = {"s.wav"};
    weapon->hitSounds = {"wh.wav"};
    weapon->missSounds = {"wm.wav"};
    weapon->startSounds = {"ws.wav"};
    weapon->criticalSounds = {"crit.wav"};
    auto* second = new GameWeapon();
    second->hitSounds = {"wh.wav", "x.wav"};
    f.weapons.push_back(second);
    auto* extra = new GameWeapon();
    extra->hitSounds = {"extra.wav"};
    f.extraWeapons.push_back(extra);
    EXPECT_EQ(f.writePreloadCode(""),
              "\t\tcase 12: ModelManager::cache(\"b.rkm2\");"
              " SoundManager::load(\"r.wav\"); SoundManager::load(\"m.wav\"); SoundManager::load(\"t.wav\");"
              " SoundManager::load(\"h.wav\"); SoundManager::load(\"d.wav\"); SoundManager::load(\"s.wav\");"
              " SoundManager::load(\"wh.wav\"); SoundManager::load(\"wm.wav\"); SoundManager::load(\"ws.wav\");"
              " SoundManager::load(\"c.wav\"); SoundManager::load(\"x.wav\"); break;\n");
    delete part;
}

TEST_F(Game3DModelTest, MovementUpdateGroupFollowsSpeed) {
    Game3DMovement m;
    struct GroupCase {
        float speed;
        float factor;
        int32_t group;
    };
    for (const GroupCase& c : std::vector<GroupCase>{{5, 1, 2050},
                                                     {-5, 0.5f, 2025},
                                                     {0, 1, 2000},
                                                     {1e30f, 1, 2999},
                                                     {99.95f, 1, 2999},
                                                     {std::nanf(""), 1, 2000},
                                                     {5, -1, 2000}}) {
        m.moveSpeed = c.speed;
        m.updateGroupForSpeed(c.factor);
        EXPECT_EQ(m.requestedGroup, c.group) << c.speed << " x " << c.factor;
    }
}

TEST_F(Game3DModelTest, TeamChainsFollowTeamTargetabilityAndDeath) {
    Game3DModel f;
    const FighterFilters zero = fighterFiltersOfTeam(0);
    struct ChainCase {
        int32_t team;
        int32_t targetable;
        int32_t dead;
        bool ally;
        bool enemy;
        bool attackable;
    };
    for (const ChainCase& c : std::vector<ChainCase>{{0, 1, 0, true, false, false},
                                                     {1, 1, 0, false, true, true},
                                                     {1, 2, 0, false, true, false},
                                                     {1, 0, 0, false, true, false},
                                                     {1, 1, 1, false, true, false},
                                                     {Game3DModel::NO_TEAM, 1, 0, false, false, false}}) {
        f.setTeam(c.team);
        f.setTargetable(c.targetable);
        f.setIntProperty("dead", c.dead);
        EXPECT_EQ(zero.allies->contains(&f), c.ally) << c.team << " " << c.targetable << " " << c.dead;
        EXPECT_EQ(zero.enemies->contains(&f), c.enemy) << c.team << " " << c.targetable << " " << c.dead;
        EXPECT_EQ(zero.attackableEnemies->contains(&f), c.attackable) << c.team << " " << c.targetable << " " << c.dead;
    }
}

TEST_F(Game3DModelTest, BattleWorldIsNoneOutsideABattle) { EXPECT_EQ(currentBattleWorld(), nullptr); }

}  // namespace
}  // namespace keld
