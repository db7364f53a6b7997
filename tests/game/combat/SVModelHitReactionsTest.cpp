// The combatant's reactions inside a hit: the dodge, ranged misses, the
// guard break, blocks and deflections with the local hero's shake, the
// status timers, and stuns and poisons under "ailmentResistance" and the
// versus rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/health/HealthIncrement.h"
#include "game/services/IGameState.h"
#include "tests/support/CombatBuffKit.h"
#include "tests/support/CombatHitKit.h"

namespace keld {
namespace {

using Lines = std::vector<std::string>;
using test::ReactingCombatant;

class SVModelHitReactionsTest : public ::testing::Test {
protected:
    using StandIn = test::StandIn;
    test::CombatHarness h{205};
    ReactingCombatant* spawnReacting(int32_t team, float x, StandIn kind = StandIn::Melee) {
        auto* c = h.place(new ReactingCombatant(kind), team, x, 0.0f);
        c->endStun();
        c->lines.clear();
        return c;
    }
};

TEST_F(SVModelHitReactionsTest, ADodgeStopsTheAttackDashesUsesNimbleAndSaysSo) {
    auto* defender = spawnReacting(1, 0.0f);
    auto* attacker = spawnReacting(2, 30.0f);
    attacker->lastAttackHit = 1;
    EXPECT_EQ(test::CombatHarness::syncDraws([&] { defender->dodgeHit(attacker->weapon, attacker); }), 0);
    EXPECT_EQ(attacker->lastAttackHit, 0);
    EXPECT_EQ(defender->lines, (Lines{"animation dash", "skill 708", "text Dodge!"}));
    // No attacker (a camouflaged shot): the same on the defender.
    defender->lines.clear();
    defender->dodgeHit(nullptr, nullptr);
    EXPECT_EQ(defender->lines, (Lines{"animation dash", "skill 708", "text Dodge!"}));
}

TEST_F(SVModelHitReactionsTest, RangedMissesNeedALevelAndSpareAbilities) {
    auto* defender = spawnReacting(1, 0.0f);
    auto* shooter = spawnReacting(2, 200.0f, StandIn::Bow);
    shooter->weapon->wielder = shooter;
    // No level: no skill asked, no draw.
    EXPECT_EQ(test::CombatHarness::syncDraws([&] { EXPECT_FALSE(defender->rollRangedMiss(shooter->weapon)); }), 0);
    EXPECT_TRUE(defender->lines.empty());

    h.campaign.hasLevel = true;
    struct Row {
        const char* name;
        bool camouflage;
        int32_t weaponType;
        bool missed;
        Lines lines;
    };
    for (const Row& row : {
             Row{"camouflage", true, 0, true, {"skill 695", "animation dash", "skill 708", "text Dodge!"}},
             Row{"an ability", false, 110, false, {"skill 695"}},
             Row{"a lit, near level", false, 0, false, {"skill 695"}},
         }) {
        defender->lines.clear();
        defender->triggers = row.camouflage ? std::set<int32_t>{695} : std::set<int32_t>{};
        shooter->weapon->typeId = row.weaponType;
        int32_t draws = -1;
        bool missed = false;
        draws = test::CombatHarness::syncDraws([&] { missed = defender->rollRangedMiss(shooter->weapon); });
        EXPECT_EQ(missed, row.missed) << row.name;
        EXPECT_EQ(defender->lines, row.lines) << row.name;
        EXPECT_EQ(draws, 0) << row.name;
    }
    h.campaign.hasLevel = false;
}

// Darkness misses a shot at 0.85 unless a torch bearer within 400 lights the
// defender; past the near miss distance a shot misses by how far it came
// towards the far one (x 0.99): 100 and 300 with the shooter at 200, 0.495.
TEST_F(SVModelHitReactionsTest, DarknessAndDistanceMakeShotsMiss) {
    auto* defender = spawnReacting(1, 0.0f);
    auto* shooter = spawnReacting(2, 200.0f, StandIn::Bow);
    shooter->weapon->wielder = shooter;
    h.campaign.hasLevel = true;
    struct Row {
        const char* name;
        bool dark, torch;
        float near, far;
        float chance;  // of the one draw; negative: no draw
    };
    for (const Row& row : {Row{"dark, unlit", true, false, 0.0f, 0.0f, 0.85f},
                           Row{"dark, a torch bearer within 400", true, true, 0.0f, 0.0f, -1.0f},
                           Row{"miss distances 100 and 300, shooter at 200", false, false, 100.0f, 300.0f, 0.495f},
                           Row{"shooter nearer than the near distance", false, false, 250.0f, 300.0f, -1.0f}}) {
        h.campaign.level.dark = row.dark;
        h.campaign.level.missDistance0 = row.near;
        h.campaign.level.missDistance1 = row.far;
        ReactingCombatant* bearer = nullptr;
        if (row.torch) {
            bearer = spawnReacting(1, -390.0f);
            bearer->hasTorchLight = 1;
            bearer->modelTypeId = 1;
        }
        for (const bool below : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (below ? ", draw at the chance" : ", draw above it"));
            defender->lines.clear();
            if (row.chance > 0.0f) {
                test::seedNextDrawIn(below ? row.chance - 0.02f : row.chance, below ? row.chance : row.chance + 0.02f);
            }
            bool missed = false;
            const int32_t draws =
                test::CombatHarness::syncDraws([&] { missed = defender->rollRangedMiss(shooter->weapon); });
            EXPECT_EQ(draws, row.chance > 0.0f ? 1 : 0);
            EXPECT_EQ(missed, row.chance > 0.0f && below);
        }
        if (bearer) bearer->destroy();
    }
    h.campaign.level = {};
    h.campaign.hasLevel = false;
}

TEST_F(SVModelHitReactionsTest, OnlyAGuardBreakerBreaksTheGuard) {
    auto* defender = spawnReacting(1, 0.0f);
    auto* plain = new GameWeapon();
    struct Row {
        const char* name;
        bool sv, breaker, freeBlock;
        bool breaks;
    };
    struct GuardRow {
        const char* name;
        bool sv, breaker, freeBlock;
        float guardDamage;
        bool breaks;
        float blockTimeAfter;
        bool lowered;
    };
    for (const GuardRow& row : {GuardRow{"a plain weapon", false, false, false, 0.0f, false, 1.5f, false},
                                GuardRow{"no guard breaker", true, false, false, 1.0f, false, 1.5f, false},
                                GuardRow{"a guard breaker", true, true, false, 0.0f, true, 1.5f, false},
                                GuardRow{"a guard breaker's damage", true, true, false, 1.0f, true, 0.5f, false},
                                GuardRow{"past the guard's time", true, true, false, 2.0f, true, 0.0f, true},
                                GuardRow{"on a free block", true, true, true, 2.0f, true, 1.5f, false}}) {
        defender->armorBreak = 0;
        defender->freeBlock = row.freeBlock ? 1 : 0;
        defender->setStat("blockTime", 1.5f);
        defender->lines.clear();
        defender->weapon->guardBreaker = row.breaker;
        defender->weapon->guardDamage = row.guardDamage;
        GameWeapon* w = row.sv ? static_cast<GameWeapon*>(defender->weapon) : plain;
        EXPECT_EQ(defender->breaksGuard(w), row.breaks) << row.name;
        EXPECT_EQ(defender->armorBreak, row.breaks ? 1 : 0) << row.name;
        EXPECT_FLOAT_EQ(defender->blockTime, row.blockTimeAfter) << row.name;
        const bool lowered =
            std::find(defender->lines.begin(), defender->lines.end(), "lowerShield") != defender->lines.end();
        EXPECT_EQ(lowered, row.lowered) << row.name;
    }
    defender->weapon->guardBreaker = false;
    defender->weapon->guardDamage = 0.0f;
    plain->destroy();
}

TEST_F(SVModelHitReactionsTest, ABlockPushesTheAttackerBackAndDisarmsIt) {
    auto* defender = spawnReacting(1, 0.0f);
    auto* attacker = spawnReacting(2, 30.0f);
    defender->setStat("blockPowerStat", 300.0f);
    defender->setStat("blockDisarmStat", 2.5f);
    struct Row {
        const char* name;
        bool pushBack;
        float disarmed;
    };
    for (const Row& row : {Row{"held", false, 0.0f}, Row{"pushed back", true, 2.5f}}) {
        attacker->setPosition(30.0f, attacker->y, 0.0f);
        attacker->setStat("disarmedTime", 0.0f);
        attacker->endStun();
        attacker->lastAttackHit = 1;
        attacker->attackInProgress = 1;
        defender->blockReaction(attacker->weapon, attacker, row.pushBack);
        EXPECT_EQ(attacker->lastAttackHit, 0) << row.name;
        EXPECT_EQ(attacker->attackInProgress, 0) << row.name;
        EXPECT_FLOAT_EQ(attacker->disarmedTime, row.disarmed) << row.name;
        // Knocked back: sliding away, stunned while it slides.
        EXPECT_EQ(attacker->isStunned(), row.pushBack) << row.name;
        EXPECT_FALSE(defender->isStunned()) << row.name;
        attacker->endStun();
    }
    // A weapon that knocks back through a block moves the defender too.
    attacker->weapon->selfKnockback = true;
    attacker->weapon->force = 300.0f;
    defender->endStun();
    defender->blockReaction(attacker->weapon, attacker, false);
    EXPECT_TRUE(defender->isStunned());
    defender->endStun();
    attacker->weapon->selfKnockback = false;
}

TEST_F(SVModelHitReactionsTest, TheLocalHerosBlocksAndDeflectionsShakeTheCamera) {
    auto* defender = spawnReacting(1, 0.0f);
    auto* attacker = spawnReacting(2, 30.0f);
    auto* other = spawnReacting(1, -60.0f);
    Camera* camera = h.world().camera();
    ASSERT_NE(camera, nullptr);
    struct Row {
        const char* name;
        Game3DModel* hero;
        bool block;
        bool shakes;
    };
    for (const Row& row : {Row{"block, the defender the hero", defender, true, true},
                           Row{"block, the attacker the hero", attacker, true, true},
                           Row{"block, another hero", other, true, false},
                           Row{"deflection, the defender the hero", defender, false, true},
                           Row{"deflection, the attacker the hero", attacker, false, false}}) {
        h.asDevice(1, row.hero);
        camera->shake(0, 0.0f, 0.0f);  // stops a running shake
        ASSERT_FALSE(camera->isShaking());
        if (row.block) {
            defender->blockReaction(attacker->weapon, attacker, false);
        } else {
            defender->deflectHit(nullptr);
        }
        EXPECT_EQ(camera->isShaking(), row.shakes) << row.name;
        if (row.shakes) {
            EXPECT_GE(camera->getShakeMagnitude(), 4.5f) << row.name;
            EXPECT_LE(camera->getShakeMagnitude(), 6.0f) << row.name;
        }
    }
    h.asDevice(1, nullptr);
}

TEST_F(SVModelHitReactionsTest, StatusTimersOnlyGrow) {
    auto* c = spawnReacting(1, 0.0f);
    c->addDisarmedTime(5.0f);
    c->addDisarmedTime(3.0f);
    c->addSilencedTime(2.0f);
    c->addSilencedTime(4.0f);
    c->addRunDisabledTime(1.0f);
    c->addRunDisabledTime(0.5f);
    EXPECT_FLOAT_EQ(c->disarmedTime, 5.0f);
    EXPECT_FLOAT_EQ(c->silencedTime, 4.0f);
    EXPECT_FLOAT_EQ(c->runDisabledTime, 1.0f);
    EXPECT_TRUE(c->isDisarmed() && c->isSilenced() && c->isRunDisabled());
    // Hindered leaves the run each time.
    EXPECT_EQ(c->lines, (Lines{"stopRun", "stopRun"}));
}

TEST_F(SVModelHitReactionsTest, StunsByResistanceAndTheVersusRule) {
    struct Row {
        const char* name;
        float resistance;
        int32_t mode;
        int32_t subType;
        bool inHit;
        bool blocking;
        float stunned;
        bool lowered;
    };
    for (const Row& row : {
             Row{"plain", 0.0f, 0, 1, true, false, 2.0f, false},
             Row{"half resistant", 0.5f, 0, 1, true, false, 1.0f, false},
             Row{"immune, shield up", 1.0f, 0, 1, true, true, 0.0f, false},
             Row{"stunned with the shield up", 0.0f, 0, 1, false, true, 2.0f, true},
             Row{"versus, a hero hit by a weapon", 0.0f, 2, 2, true, false, 1.0f, false},
             Row{"versus, a hero stunned outside a hit", 0.0f, 2, 2, false, false, 2.0f, false},
             Row{"versus, a unit hit by a weapon", 0.0f, 2, 1, true, false, 2.0f, false},
             Row{"co-op, a hero hit by a weapon", 0.0f, 1, 2, true, false, 2.0f, false},
             Row{"versus, a resistant hero", 0.5f, 2, 2, true, false, 0.5f, false},
         }) {
        auto* c = spawnReacting(1, 0.0f);
        h.state.mode = row.mode;
        c->modelSubTypeId = row.subType;
        c->setStat("ailmentResistance", row.resistance);
        c->inWeaponHit = row.inHit ? 1 : 0;
        c->blocking = row.blocking ? 1 : 0;
        c->stun(2.0f, true);
        EXPECT_FLOAT_EQ(c->stunTime, row.stunned) << row.name;
        EXPECT_EQ(c->lines == Lines{"lowerShield"}, row.lowered) << row.name;
        c->destroy();
    }
    h.state.mode = 0;
}

TEST_F(SVModelHitReactionsTest, PoisonsLastByResistance) {
    struct Row {
        const char* name;
        float resistance;
        bool immune;
        float left;  // -1: none
    };
    for (const Row& row : {Row{"plain", 0.0f, false, 8.0f}, Row{"a quarter resistant", 0.25f, false, 6.0f},
                           Row{"fully resistant", 1.0f, false, -1.0f}, Row{"immune", 0.0f, true, -1.0f}}) {
        auto* c = spawnReacting(1, 0.0f);
        c->setStat("ailmentResistance", row.resistance);
        c->immuneToDamageOverTime = row.immune ? 1 : 0;
        HealthIncrement* record = c->addDamageOverTime("slowPoison1", 3, 8.0f, 1.0f, 5.0f, 1.0f, nullptr);
        EXPECT_EQ(record != nullptr, row.left >= 0.0f) << row.name;
        if (record) {
            EXPECT_NEAR(c->damageOverTimeLeft("slowPoison1"), row.left, 0.05f) << row.name;
        }
        c->destroy();
    }
}

}  // namespace
}  // namespace keld
