// The stat block copied to the fighter every frame (the pools with their
// trace lines and rescaling, speed, weight and rotation, the once-a-second
// priorities, the scale, the damage reductions by kind) and the overhead
// bars with the marker near the controlled hero.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/animation/AnimatorObject.h"
#include "engine/display/Object3D.h"
#include "engine/ui/progress/ProgressBar.h"
#include "framework/movement/Game3DMovement.h"
#include "game/weapons/SVWeapon.h"
#include "support/CombatHarness.h"

namespace keld {
namespace {

using test::StandIn;
using test::StandInCombatant;

class SVModelStatsTest : public ::testing::Test {
protected:
    // Spawned, its spawn stun over and its stats copied once.
    StandInCombatant* spawn(int32_t team, float x, float z, StandIn kind = StandIn::Melee) {
        auto* c = h.spawn(kind, team, x, z);
        c->endStun();
        c->syncStatProperties();
        return c;
    }
    // The trace lines written since the mark.
    std::vector<std::string> linesSince(size_t mark) const {
        const auto& all = h.lines();
        return {all.begin() + std::ptrdiff_t(std::min(mark, all.size())), all.end()};
    }
    static bool animatingScale(SVModel* c) {
        for (int axis = 0; axis < 3; ++axis) {
            if (globalAnimator().isAnimating(c, c->animatedScale(axis))) return true;
        }
        return false;
    }

    test::CombatHarness h{206};
};

TEST_F(SVModelStatsTest, HitPointsFollowHpStatRoundedAndRescaled) {
    struct Case {
        const char* name;
        float hpBefore, maxBefore, stat;
        float maxAfter, hpAfter;
    };
    const Case cases[] = {
        {"a half rounds away from zero", 10.0f, 10.0f, 99.5f, 100.0f, 100.0f},
        {"just below a half rounds down", 10.0f, 10.0f, 99.49f, 99.0f, 99.0f},
        {"0 leaves the maximum", 7.0f, 10.0f, 0.0f, 10.0f, 7.0f},
        {"a grown maximum raises by the growth", 80.0f, 100.0f, 150.0f, 150.0f, 130.0f},
        {"a lowered maximum caps", 80.0f, 100.0f, 60.0f, 60.0f, 60.0f},
        {"a lowered maximum above the hp keeps them", 50.0f, 100.0f, 60.0f, 60.0f, 50.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto* c = spawn(1, 0.0f, 0.0f);
        c->changeFloat("maxHp", k.maxBefore);
        c->changeFloat("hp", k.hpBefore);
        c->hpStat = k.stat;
        c->syncStatProperties();
        EXPECT_FLOAT_EQ(c->maxHp, k.maxAfter);
        EXPECT_FLOAT_EQ(c->hp, k.hpAfter);
        c->destroy(true);
    }
}

TEST_F(SVModelStatsTest, EachPoolWritesItsTraceLineOnce) {
    auto* c = spawn(1, 0.0f, 0.0f);
    c->changeFloat("maxHp", 100.0f);
    c->changeFloat("hp", 80.0f);
    c->hpStat = 150.0f;
    c->manaStat = 40.4f;
    c->staminaStat = 120.5f;
    c->blockTimeStat = 2.5f;
    const size_t mark = h.lines().size();
    c->syncStatProperties();
    c->syncStatProperties();
    const std::string id = std::to_string(c->unitId);
    const std::vector<std::string> expected = {
        ">> " + id + ": updating hpStat to 150.000000 -- maxHp = 150.000000, dif = 50.000000",
        ">> " + id + ": updating manaStat to 40.400002 -- maxMp = 40.000000, dif = -60.000000",
        ">> " + id + ": updating staminaStat to 120.500000 -- maxStamina = 121.000000, dif = 21.000000",
        ">> " + id + ": updating blockTimeStat to 2.500000 -- maxBlockTime = 2.500000, dif = 0.500000",
    };
    EXPECT_EQ(linesSince(mark), expected);
    EXPECT_FLOAT_EQ(c->hp, 130.0f);
    // A lowered maximum brings the pool down to it; a grown one raises it.
    EXPECT_FLOAT_EQ(c->mp, 40.0f);
    EXPECT_FLOAT_EQ(c->maxStamina, 121.0f);
    EXPECT_FLOAT_EQ(c->staminaPoints, 121.0f);
    // Block time keeps its fractions.
    EXPECT_FLOAT_EQ(c->maxBlockTime, 2.5f);
    EXPECT_FLOAT_EQ(c->blockTime, 2.5f);
}

TEST_F(SVModelStatsTest, ADeadCombatantsMaximaFollowWithoutHpOrTrace) {
    auto* c = spawn(1, 0.0f, 0.0f);
    c->die();
    const float hpDead = c->hp;
    const float mpDead = c->mp;
    c->hpStat = 150.0f;
    c->manaStat = 300.0f;
    c->blockTimeStat = 4.0f;
    const size_t mark = h.lines().size();
    c->syncStatProperties();
    EXPECT_FLOAT_EQ(c->maxHp, 150.0f);
    EXPECT_FLOAT_EQ(c->maxMp, 300.0f);
    EXPECT_FLOAT_EQ(c->maxBlockTime, 4.0f);
    EXPECT_FLOAT_EQ(c->hp, hpDead);
    EXPECT_FLOAT_EQ(c->mp, mpDead);
    EXPECT_TRUE(linesSince(mark).empty());
}

TEST_F(SVModelStatsTest, MovementFollowsSpeedRunningChargeAndBuildings) {
    struct Case {
        const char* name;
        int32_t modelType;
        bool running;
        bool attackingOther;
        float expected;
    };
    // speedStat 3, runSpeedStat 7, mobility 0.5, charge-move factor 2.
    const Case cases[] = {
        {"walking, no weapon in an attack: the charge factor", 1, false, false, 3.0f},
        {"running", 1, true, false, 7.0f},
        {"attacking with another weapon than the charge weapon", 1, false, true, 1.5f},
        {"a building never moves", 2, false, false, 0.0f},
        {"a running building neither", 2, true, true, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto* c = spawn(1, 0.0f, 0.0f);
        c->modelTypeId = k.modelType;
        c->speedStat = 3.0f;
        c->runSpeedStat = 7.0f;
        c->mobilityStat = 0.5f;
        c->chargeSpeedMultiplier = 2.0f;
        c->running = k.running ? 1 : 0;
        c->attackingWeapon = k.attackingOther ? c->weapon : nullptr;
        c->syncStatProperties();
        ASSERT_NE(c->movement, nullptr);
        EXPECT_FLOAT_EQ(c->movement->moveSpeed, k.expected);
        c->attackingWeapon = nullptr;
        c->destroy(true);
    }
}

TEST_F(SVModelStatsTest, WeightAndRotationFollowTheirStats) {
    auto* c = spawn(1, 0.0f, 0.0f);
    c->weightStat = 140.0f;
    c->rotationStat = 5.5f;
    c->syncStatProperties();
    EXPECT_FLOAT_EQ(c->weight, 140.0f);
    EXPECT_FLOAT_EQ(c->movement->rotationSpeed, 5.5f);
}

TEST_F(SVModelStatsTest, ReductionTablesFollowTheStatsWithoutEntriesForNothing) {
    auto* c = spawn(1, 0.0f, 0.0f);
    c->hpStat = 1000.0f;
    c->rangedDamageReductionPercent = 0.5f;
    c->meleeDamageReductionAmount = 3.0f;
    c->syncStatProperties();
    EXPECT_FLOAT_EQ(c->damageReductionPercentByType.at(9), 0.5f);
    EXPECT_FLOAT_EQ(c->damageReductionAmountByType.at(8), 3.0f);
    // Nothing to reduce for explosions: no entry is made.
    EXPECT_EQ(c->damageReductionAmountByType.count(10), 0u);
    EXPECT_EQ(c->damageReductionPercentByType.count(10), 0u);

    c->minDamageTaken = 0.0f;
    const float before = c->hp;
    ASSERT_TRUE(c->takeDamage(9, 40.0f, 0.0f));
    EXPECT_FLOAT_EQ(before - c->hp, 20.0f);
    ASSERT_TRUE(c->takeDamage(10, 40.0f, 0.0f));
    EXPECT_FLOAT_EQ(before - c->hp, 60.0f);
    EXPECT_EQ(c->damageReductionPercentByType.count(10), 0u);

    // A changed stat reaches its entry; one back at 0 keeps it at 0.
    c->rangedDamageReductionPercent = 0.25f;
    c->meleeDamageReductionAmount = 0.0f;
    c->syncStatProperties();
    EXPECT_FLOAT_EQ(c->damageReductionPercentByType.at(9), 0.25f);
    EXPECT_FLOAT_EQ(c->damageReductionAmountByType.at(8), 0.0f);
}

TEST_F(SVModelStatsTest, PrioritiesAreRefreshedOnTheSecondTickOnly) {
    h.battle.tick = 7;
    auto* archer = spawn(1, 0.0f, 0.0f, StandIn::Bow);
    auto* swordsman = spawn(1, 50.0f, 0.0f);
    for (StandInCombatant* c : {archer, swordsman}) {
        c->modelTypeId = 1;
        c->armorStat = 35.0f;
    }
    swordsman->weapon->coneStrike = true;
    ASSERT_TRUE(archer->flags & kFlagIn3DLayer);

    archer->syncStatProperties();
    EXPECT_FLOAT_EQ(archer->armorPriority, 0.0f);
    EXPECT_FLOAT_EQ(archer->rangedUnitPriority, 0.0f);

    h.battle.tick = 0;
    archer->syncStatProperties();
    swordsman->syncStatProperties();
    EXPECT_FLOAT_EQ(archer->armorPriority, 35.0f);
    EXPECT_FLOAT_EQ(archer->getFloatProperty("armorPriority"), 35.0f);
    // "rangedUnitPriority" is the ranged weapon's "range".
    EXPECT_FLOAT_EQ(archer->rangedUnitPriority, 600.0f);
    EXPECT_FLOAT_EQ(archer->getFloatProperty("rangedUnitPriority"), 600.0f);
    EXPECT_FLOAT_EQ(swordsman->armorPriority, 35.0f);
    EXPECT_FLOAT_EQ(swordsman->rangedUnitPriority, 0.0f);

    // A melee current weapon: the first weapon of the list when it shoots.
    archer->weapon->range = 650.0f;
    auto* sword = new SVWeapon;
    sword->coneStrike = true;
    sword->range = 40.0f;
    archer->addWeapon(sword, true);
    archer->selectWeapon(sword, false);
    archer->syncStatProperties();
    EXPECT_FLOAT_EQ(archer->rangedUnitPriority, 650.0f);
    // Neither shoots: 0.
    archer->weapon->coneStrike = true;
    archer->syncStatProperties();
    EXPECT_FLOAT_EQ(archer->rangedUnitPriority, 0.0f);

    // Only units and heroes take their armour as a priority.
    auto* wall = spawn(1, -50.0f, 0.0f);
    wall->modelTypeId = 2;
    wall->armorStat = 80.0f;
    wall->syncStatProperties();
    EXPECT_FLOAT_EQ(wall->armorPriority, 0.0f);
}

TEST_F(SVModelStatsTest, AChangedScaleAnimatesOnceAndGrowsTheSizesByHalf) {
    auto* c = spawn(1, 0.0f, 0.0f);
    ASSERT_FLOAT_EQ(c->appliedScale, 1.0f);
    c->radius = 20.0f;
    c->centerOffset[0] = 2.0f;
    c->centerOffset[1] = 30.0f;
    c->centerOffset[2] = -4.0f;
    c->shadowSize = 40.0f;
    c->bleedSize = 36.0f;
    globalAnimator().endAll(true);
    c->setScale(1.0f, 1.0f, 1.0f);

    c->unitScale = 2.0f;
    c->syncStatProperties();
    EXPECT_TRUE(animatingScale(c));
    EXPECT_FLOAT_EQ(c->appliedScale, 2.0f);
    // 1 + (2 - 1) x 0.5.
    EXPECT_FLOAT_EQ(c->radius, 30.0f);
    EXPECT_FLOAT_EQ(c->centerOffset[0], 3.0f);
    EXPECT_FLOAT_EQ(c->centerOffset[1], 45.0f);
    EXPECT_FLOAT_EQ(c->centerOffset[2], -6.0f);
    EXPECT_FLOAT_EQ(c->shadowSize, 60.0f);
    EXPECT_FLOAT_EQ(c->bleedSize, 54.0f);

    // A further change waits for the running animation.
    c->unitScale = 4.0f;
    c->syncStatProperties();
    EXPECT_FLOAT_EQ(c->appliedScale, 2.0f);
    EXPECT_FLOAT_EQ(c->radius, 30.0f);
    globalAnimator().finishAnimationsOf(c, false);
    EXPECT_FLOAT_EQ(c->scaleX, 2.0f);
    EXPECT_FLOAT_EQ(c->scaleY, 2.0f);
    c->syncStatProperties();
    EXPECT_FLOAT_EQ(c->appliedScale, 4.0f);
    EXPECT_FLOAT_EQ(c->radius, 45.0f);
    globalAnimator().finishAnimationsOf(c, false);
    EXPECT_FLOAT_EQ(c->scaleZ, 4.0f);
}

TEST_F(SVModelStatsTest, ScaleFromOrToNothingIsTakenAsSet) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float applied, target;
    };
    const Case cases[] = {
        {"shrunk to 0 by a skill, then grown", 0.0f, 1.0f},
        {"shrunk to 0", 1.0f, 0.0f},
        {"a negative target", 1.0f, -2.0f},
        {"a negative applied scale", -0.5f, 1.0f},
        {"a NaN target", 1.0f, nan},
        {"an infinite target", 1.0f, inf},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto* c = spawn(1, 0.0f, 0.0f);
        globalAnimator().endAll(true);
        c->radius = 20.0f;
        c->appliedScale = k.applied;
        c->unitScale = k.target;
        c->syncStatProperties();
        EXPECT_FALSE(animatingScale(c));
        EXPECT_FLOAT_EQ(c->radius, 20.0f);
        EXPECT_TRUE(c->appliedScale == k.target || (std::isnan(k.target) && std::isnan(c->appliedScale)));
        // And the next frames leave it so.
        c->syncStatProperties();
        EXPECT_FLOAT_EQ(c->radius, 20.0f);
        c->destroy(true);
    }
    // Before spawn set-up applied a scale, nothing is animated.
    auto* unplaced = new StandInCombatant();
    unplaced->unitScale = 3.0f;
    unplaced->syncStatProperties();
    EXPECT_FLOAT_EQ(unplaced->appliedScale, -1.0f);
    EXPECT_FALSE(animatingScale(unplaced));
    unplaced->destroy();
}

// --- The overhead bars ------------------------------------------------------

class SVModelHealthBarTest : public SVModelStatsTest {
protected:
    SVModelHealthBarTest() {
        hero = spawn(1, 0.0f, 0.0f);
        hero->modelSubTypeId = 2;
        h.asDevice(1, hero);
    }
    static DisplayObject* marker(SVModel* c) { return c->healthBarHolder.as<DisplayObject>(); }
    static bool shown(SVModel* c) { return marker(c) && marker(c)->isInputEnabled(); }
    // The marker's alpha once its fade has run.
    static float settledAlpha(SVModel* c) {
        globalAnimator().finishAnimationsOf(marker(c), false);
        return marker(c)->alpha;
    }
    StandInCombatant* hero = nullptr;
};

TEST_F(SVModelHealthBarTest, TheMarkerShowsNearTheHeroForTheDamagedAndBuildings) {
    struct Case {
        const char* name;
        int32_t modelType;
        float distance;
        bool damaged;
        bool inBattle;
        bool shown;
    };
    const Case cases[] = {
        {"a full-health unit beside the hero", 1, 30.0f, false, true, false},
        {"a damaged unit within 400", 1, 399.0f, true, true, true},
        {"a damaged unit beyond 400", 1, 401.0f, true, true, false},
        {"a building within 400", 2, 300.0f, false, true, true},
        {"a damaged unit while no battle runs", 1, 30.0f, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        h.state.inBattle = k.inBattle;
        auto* c = spawn(2, k.distance, 0.0f);
        c->modelTypeId = k.modelType;
        c->changeFloat("maxHp", 100.0f);
        c->changeFloat("hp", k.damaged ? 60.0f : 100.0f);
        ASSERT_NE(marker(c), nullptr);
        c->updateHealthBar();
        EXPECT_EQ(shown(c), k.shown);
        EXPECT_FLOAT_EQ(settledAlpha(c), k.shown ? 1.0f : 0.0f);
        c->destroy(true);
    }
    h.state.inBattle = true;
}

TEST_F(SVModelHealthBarTest, AShownMarkerFadesOutWhenHealedOrLeftBehind) {
    auto* c = spawn(2, 100.0f, 0.0f);
    c->modelTypeId = 1;
    c->changeFloat("maxHp", 100.0f);
    c->changeFloat("hp", 50.0f);
    c->updateHealthBar();
    ASSERT_TRUE(shown(c));
    // The fade in is under way.
    EXPECT_TRUE(globalAnimator().isAnimating(marker(c), marker(c)->animatedAlpha()));
    c->changeFloat("hp", 100.0f);
    c->updateHealthBar();
    EXPECT_FALSE(shown(c));
    EXPECT_FLOAT_EQ(settledAlpha(c), 0.0f);

    // A building stays shown while near, and goes when the hero walks off or it dies.
    c->modelTypeId = 2;
    c->updateHealthBar();
    EXPECT_TRUE(shown(c));
    hero->setPosition(600.0f, hero->y, 0.0f);
    c->updateHealthBar();
    EXPECT_FALSE(shown(c));
    hero->setPosition(0.0f, hero->y, 0.0f);
    c->updateHealthBar();
    ASSERT_TRUE(shown(c));
    c->die();
    c->updateHealthBar();
    EXPECT_FALSE(shown(c));

    // Without a controlled hero nothing is shown.
    auto* other = spawn(2, 50.0f, 0.0f);
    other->modelTypeId = 2;
    h.asDevice(1, nullptr);
    other->updateHealthBar();
    EXPECT_FALSE(shown(other));
}

TEST_F(SVModelHealthBarTest, NeitherTheCopyNorTheBarsDraw) {
    auto* c = spawn(2, 100.0f, 0.0f);
    c->changeFloat("hp", 5.0f);
    c->hpStat = 40.0f;
    c->unitScale = 1.5f;
    const auto frame = [&] {
        c->syncStatProperties();
        c->updateHealthBar();
    };
    EXPECT_EQ(test::CombatHarness::syncDraws(frame), 0);
    EXPECT_EQ(test::CombatHarness::localDraws(frame), 0);
    EXPECT_TRUE(shown(c));
}

TEST_F(SVModelHealthBarTest, TheBarFollowsTheHitPointsAndTheMarkerItsHeight) {
    auto* c = spawn(2, 100.0f, 40.0f);
    ProgressBar* bar = c->healthBar;
    ASSERT_NE(bar, nullptr);
    c->centerOffset[1] = 25.0f;
    c->changeFloat("maxHp", 120.0f);
    c->changeFloat("hp", 90.0f);
    c->updateHealthBar();
    EXPECT_DOUBLE_EQ(bar->getMaximum(), 120.0);
    EXPECT_DOUBLE_EQ(bar->getValue(), 90.0);
    EXPECT_FLOAT_EQ(marker(c)->x, c->x);
    EXPECT_FLOAT_EQ(marker(c)->y, c->y + 50.0f);
    EXPECT_FLOAT_EQ(marker(c)->z, 40.0f);

    c->changeFloat("hp", 30.0f);
    c->updateHealthBar();
    EXPECT_DOUBLE_EQ(bar->getValue(), 30.0);

    // Heroes sit 20 higher; type 1096 one centre height and 20 up.
    c->modelSubTypeId = 2;
    c->updateHealthBar();
    EXPECT_FLOAT_EQ(marker(c)->y, c->y + 70.0f);
    c->modelSubTypeId = 0;
    c->typeId = 1096;
    c->updateHealthBar();
    EXPECT_FLOAT_EQ(marker(c)->y, c->y + 45.0f);
    c->typeId = 0;
    c->setPosition(110.0f, c->y, 40.0f);
    c->updateHealthBar();
    EXPECT_FLOAT_EQ(marker(c)->x, 110.0f);
    EXPECT_FLOAT_EQ(marker(c)->y, c->y + 50.0f);
}

TEST_F(SVModelHealthBarTest, TheLocalTeamsBarsAreFriendlyAndTheTeamBarTakesAShadedTint) {
    auto* ally = spawn(1, 100.0f, 0.0f);
    auto* enemy = spawn(2, 150.0f, 0.0f);
    auto* teamBar = new ProgressBar(-1, 20.0f, 2.0f);
    teamBar->setBarColor(-1);
    marker(ally)->addChild(teamBar);
    ally->teamBar.reset(teamBar);
    for (SVModel* c : {ally, enemy}) {
        c->showsTeamColours = 1;
        c->changeFloat("maxHp", 100.0f);
        c->changeFloat("hp", 100.0f);
        c->updateHealthBar();
    }
    EXPECT_EQ(ally->healthBar->getIntProperty("friendly"), 1);
    EXPECT_EQ(teamBar->getIntProperty("friendly"), 1);
    EXPECT_EQ(enemy->healthBar->getIntProperty("friendly"), 0);
    // Full health is green (0, 255, 0), times 0.6.
    EXPECT_EQ(teamBar->getBarColor(), 0x009900);
    // A tint of its own stays.
    teamBar->setBarColor(0x123456);
    ally->changeFloat("hp", 10.0f);
    ally->updateHealthBar();
    EXPECT_EQ(teamBar->getBarColor(), 0x123456);

    // Seen from the other device, the other team's bars are the friendly ones.
    h.asDevice(2, enemy);
    ally->updateHealthBar();
    enemy->updateHealthBar();
    EXPECT_EQ(ally->healthBar->getIntProperty("friendly"), 0);
    EXPECT_EQ(teamBar->getIntProperty("friendly"), 0);
    EXPECT_EQ(enemy->healthBar->getIntProperty("friendly"), 1);
    // Without team colours no bar is marked friendly.
    enemy->showsTeamColours = 0;
    enemy->updateHealthBar();
    EXPECT_EQ(enemy->healthBar->getIntProperty("friendly"), 0);
}

}  // namespace
}  // namespace keld
