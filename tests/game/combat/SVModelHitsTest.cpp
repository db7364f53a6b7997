// A combatant's damage resolution: the refusals, dodge, the raised shield
// against a direct hit, guard and parry, sensing from behind, the armour's
// glance, the hero's damage on buildings, the one-hit modifications gone
// after every hit, bleeding, life steal, reflection, the explosion, stacking
// poisons, notices and hard targets; and the golden trace of the
// synchronised draws of a scripted set of hits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/TopLayerForwarders.h"
#include "engine/files/BundleIndex.h"
#include "engine/files/FileLocations.h"
#include "engine/sound/SoundManager.h"
#include "support/CombatHitKit.h"
#include "support/ServiceDoubles.h"
#include "tests/engine/sound/WavBuilder.h"

namespace keld {
namespace {

using test::CombatHarness;
using test::HitCombatant;
using test::seedNextDrawIn;
using test::StandIn;

constexpr float kAt = 999.0f;

// The impact sounds of the resolution, in the harness's bundle.
void writeHitSounds() {
    std::vector<std::string> names = {"bullet_armor_impact.wav", "blocking_shield.wav"};
    for (int i = 1; i <= 3; ++i) names.push_back("parry" + std::to_string(i) + ".wav");
    for (int i = 1; i <= 5; ++i) names.push_back("armorhit" + std::to_string(i) + ".wav");
    for (int i = 1; i <= 4; ++i) names.push_back("hammer" + std::to_string(i) + ".wav");
    const std::string tone = test::wavFile(1, 22050, 16, std::string(4410, '\x20'));
    const std::filesystem::path root = File::resourceRoot();
    for (const std::string& name : names) {
        std::ofstream out(root / name, std::ios::binary);
        out.write(tone.data(), std::streamsize(tone.size()));
    }
    File::scanResourceRoot();
}

// What a hit must leave as it found it.
struct WeaponValues {
    float minDamage, maxDamage, aoe, buildingPiercing, stunChance;
    int32_t damageType;
    bool operator==(const WeaponValues&) const = default;
};
WeaponValues valuesOf(SVWeapon& w) {
    return {w.minDamage, w.maxDamage, w.aoe, w.buildingPiercing, w.stunChance, w.getDamageType()};
}

class SVModelHitsTest : public ::testing::Test {
protected:
    SVModelHitsTest() {
        writeHitSounds();
        setTopLayerInterface(&shown);
    }
    ~SVModelHitsTest() override {
        setTopLayerInterface(nullptr);
        SoundManager::stopAll(-1, true, true);
    }

    // A stand-in facing -z with 1000 hit points, no armour, dodge or
    // notices of its own; a melee weapon strikes in a cone.
    HitCombatant* fighter(int32_t team, float x, float z, StandIn kind = StandIn::Melee) {
        auto* c = h.place(new HitCombatant(kind), team, x, z);
        c->endStun();
        c->showDamageNumbers = 0;
        c->armorStat = 0.0f;
        c->dodgeStat = 0.0f;
        c->weaponSkill = 0.0f;
        c->passiveBlockAngleStat = 0.0f;
        c->defenseStat = 0.0f;
        c->modelTypeId = 1;
        c->modelSubTypeId = 1;
        c->health = 1000.0f;
        c->changeFloat("maxHp", 1000.0f);
        c->changeFloat("hp", 1000.0f);
        c->weapon->setDamage(80.0f, 80.0f);
        c->weapon->coneStrike = kind == StandIn::Melee;
        c->calls.clear();
        return c;
    }
    // The defender at the origin and an attacker `d` in front of it (behind for d < 0).
    void pair(StandIn attackerKind = StandIn::Melee, float d = 30.0f) {
        def = fighter(1, 0.0f, 0.0f);
        att = fighter(2, 0.0f, -d, attackerKind);
    }
    void hit(GameWeapon* w = nullptr) { def->onHitByWeapon(w ? w : att->weapon, att, kAt, kAt, kAt); }
    int32_t damageTaken(const HitCombatant* c) const { return c->count("damage "); }

    CombatHarness h{23};
    test::RecordingTopLayer shown;
    HitCombatant* def = nullptr;
    HitCombatant* att = nullptr;
};

// --- Refusals and the plain attack kind ------------------------------------------------

TEST_F(SVModelHitsTest, RefusedHitsDoNothingAndAttackKind133IsTheFightersHitOnly) {
    struct Row {
        const char* name;
        bool buildings;
        bool versusCrystal;
        bool crystalAtLimit;
        int32_t useKind;
        bool damaged;
        bool resolved;  // the resolution's own steps ran (skill calls)
    };
    const Row rows[] = {
        {"a unit hits a unit", false, false, false, -1, true, true},
        {"a building hits a building", true, false, false, -1, false, false},
        {"a hero hits the crystal of a side at its limit", false, true, true, -1, false, false},
        {"a hero hits the crystal of a side below it", false, true, false, -1, true, true},
        {"attack kind 133", false, false, false, 133, true, false},
    };
    test::HitSide side(h.state, 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pair();
        h.state.mode = row.versusCrystal ? 2 : 0;
        if (row.buildings) def->modelTypeId = att->modelTypeId = 2;
        if (row.versusCrystal) {
            def->typeId = 2000;
            att->modelSubTypeId = 2;
            side.side->wallCount = row.crystalAtLimit ? side.side->wallLimit : 0;
        }
        att->weapon->useKind = row.useKind;
        const int32_t draws = CombatHarness::syncDraws([&] { hit(); });
        EXPECT_EQ(damageTaken(def), row.damaged ? 1 : 0);
        EXPECT_EQ(att->asked("skillOn 716"), row.resolved);
        if (!row.damaged) EXPECT_EQ(draws, 0);
        def->destroy(false);
        att->destroy(false);
    }
    h.state.mode = 0;
}

// --- Dodge, shield, guard, parry, sensing ----------------------------------------------

TEST_F(SVModelHitsTest, DodgeStat100DodgesOnOneDrawAndNothingMore) {
    pair();
    def->dodgeStat = 100.0f;
    const WeaponValues before = valuesOf(*att->weapon);
    EXPECT_EQ(CombatHarness::syncDraws([&] { hit(); }), 1);
    EXPECT_EQ(def->calls, std::vector<std::string>{"dodge"});
    EXPECT_TRUE(att->calls.empty());
    EXPECT_EQ(def->hp, 1000.0f);
    EXPECT_EQ(valuesOf(*att->weapon), before);
}

TEST_F(SVModelHitsTest, ADirectHitShotOnARaisedShieldIsDeflectedNotBlocked) {
    struct Row {
        const char* name;
        float angle;  // of the shooter from the facing
        bool breaks;
        int32_t delivery;
        bool deflected;
    };
    const Row rows[] = {
        {"within the cone", 60.0f, false, 810, true},
        {"outside it", 80.0f, false, 810, false},
        {"the guard broken", 10.0f, true, 810, false},
        {"another delivery is no direct hit", 10.0f, false, 801, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        def = fighter(1, 0.0f, 0.0f);
        const float r = row.angle * 3.14159265f / 180.0f;
        att = fighter(2, -std::sin(r) * 200.0f, -std::cos(r) * 200.0f, StandIn::Bow);
        att->weapon->projectileType = row.delivery;
        def->hasShield = 1;
        def->guarding = true;
        def->guardBreaks = row.breaks;
        def->blockAngleStat = 140.0f;
        hit();
        EXPECT_EQ(def->asked("deflect"), row.deflected);
        EXPECT_EQ(def->count("block"), 0);
        EXPECT_EQ(def->asked("skill 732"), row.deflected);
        EXPECT_EQ(damageTaken(def), row.deflected ? 0 : 1);
        const std::vector<std::string> sounds = h.playingSounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "bullet_armor_impact.wav"), row.deflected ? 1 : 0);
        SoundManager::stopAll(-1, true, true);
        def->destroy(false);
        att->destroy(false);
    }
}

TEST_F(SVModelHitsTest, GuardParryAndSensingFromBehind) {
    struct Row {
        const char* name;
        bool behind;
        bool guarding;
        bool breaks;
        bool quickstrike;
        bool awareness;
        float skillGap;  // defender's "weaponSkill" over the attacker's
        float low, high;  // the parry roll's draw
        const char* reaction;  // "" none
        bool damaged;
    };
    const Row rows[] = {
        {"guarding in front: blocked", false, true, false, false, false, 0, 0, 1, "block 1", false},
        {"the guard broken: through", false, true, true, false, false, 0, 0, 1, "", true},
        {"quickstrike: through", false, true, false, true, false, 0, 0, 1, "", true},
        {"from behind on a guard: neither", true, true, false, false, false, 90, 0, 0.9f, "", true},
        {"from behind with 714: sensed", true, true, false, false, true, 90, 0, 0.9f, "block 0", false},
        {"parried on a draw within the gap", false, false, false, false, false, 30, 0.25f, 0.3f, "block 1", false},
        {"a draw above the gap lands", false, false, false, false, false, 30, 0.3f, 0.35f, "", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pair(StandIn::Melee, row.behind ? -30.0f : 30.0f);
        def->guarding = row.guarding;
        def->guardBreaks = row.breaks;
        def->blockAngleStat = 300.0f;
        def->passiveBlockAngleStat = 300.0f;
        def->weaponSkill = row.skillGap;
        def->freeBlock = 1;
        if (row.awareness) def->learned.insert(714);
        if (row.quickstrike) att->learned.insert(711);
        seedNextDrawIn(row.low, row.high);
        hit();
        if (*row.reaction) {
            EXPECT_TRUE(def->asked(row.reaction));
        } else {
            EXPECT_EQ(def->count("block"), 0);
        }
        EXPECT_EQ(damageTaken(def), row.damaged ? 1 : 0);
        EXPECT_FALSE(att->weapon->hasStatModificationFrom("tempHit"));
        def->destroy(false);
        att->destroy(false);
    }
}

TEST_F(SVModelHitsTest, EqualWeaponSkillsMakeNoParryDraw) {
    const auto drawsWith = [&](float passiveAngle) {
        pair();
        def->weaponSkill = att->weaponSkill = 50.0f;
        def->passiveBlockAngleStat = passiveAngle;
        seedRandom(5);
        const int32_t n = CombatHarness::syncDraws([&] { hit(); });
        def->destroy(false);
        att->destroy(false);
        return n;
    };
    EXPECT_EQ(drawsWith(300.0f), drawsWith(0.0f));
}

// A blow into the defender's pending blow interrupts it with the gap in
// weapon skill, never above 0.5.
TEST_F(SVModelHitsTest, TheInterruptionChanceIsTheSkillGapAtMostAHalf) {
    struct Row {
        const char* name;
        float attackerSkill;
        float low, high;
        bool interrupted;
    };
    const Row rows[] = {
        {"gap 30, a draw within it", 30.0f, 0.25f, 0.3f, true},
        {"gap 30, a draw above it", 30.0f, 0.3f, 0.35f, false},
        {"gap 200, a draw at 0.5", 200.0f, 0.45f, 0.5f, true},
        {"gap 200, a draw above 0.5", 200.0f, 0.5f, 0.55f, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pair();
        att->weaponSkill = row.attackerSkill;
        def->passiveBlockAngleStat = 300.0f;
        def->weapon->setEffectDelay(0.5f);
        ASSERT_TRUE(def->weapon->use());
        def->currentWeapon = def->weapon;
        ASSERT_GT(def->weapon->timeUntilEffect(), 0.0f);
        def->calls.clear();
        seedNextDrawIn(row.low, row.high);
        hit();
        EXPECT_EQ(def->asked("interrupt"), row.interrupted);
        def->destroy(false);
        att->destroy(false);
    }
}

// --- Armour ------------------------------------------------------------------------------

TEST_F(SVModelHitsTest, ArmourGlancesWithItsChanceLessThePiercing) {
    struct Row {
        const char* name;
        bool building;
        bool guardBroken;
        float chance;
    };
    const Row rows[] = {
        {"building, armour 95 (75), piercing 0", true, false, 0.75f},
        {"unit, armour 95, piercing 0", false, false, 0.95f},
        {"unit, armour 95, guard broken", false, true, 0.0f},
    };
    for (const Row& row : rows) {
        for (const bool below : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (below ? ", draw at the chance" : ", draw above it"));
            pair();
            def->armorStat = 95.0f;
            if (row.building) def->modelTypeId = 2;
            if (row.guardBroken) {
                def->guarding = true;
                def->guardBreaks = true;
                def->blockAngleStat = 300.0f;
            }
            // With no chance at all, even the lowest draw lands.
            const float c = row.chance;
            if (c > 0.0f) {
                seedNextDrawIn(below ? c - 0.04f : c, below ? c : c + 0.04f);
            } else {
                seedNextDrawIn(0.0f, 0.01f);
            }
            hit();
            const bool glances = below && c > 0.0f;
            EXPECT_EQ(damageTaken(def), glances ? 0 : 1);
            EXPECT_EQ(def->asked("block 0"), glances);
            def->destroy(false);
            att->destroy(false);
        }
    }
}

// --- Damage on buildings and the weapon's values after every hit ---------------------------

TEST_F(SVModelHitsTest, AHerosDamageOnAWallIsAQuarterAnEighthOrASixteenthForHeavyShot) {
    struct Row {
        const char* name;
        StandIn kind;
        int32_t type;
        float dealt;
    };
    const Row rows[] = {
        {"melee", StandIn::Melee, 0, 20.0f},
        {"ranged", StandIn::Bow, 0, 10.0f},
        {"Heavy Shot 115", StandIn::Bow, 115, 5.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pair(row.kind);
        def->modelTypeId = 2;
        def->modelSubTypeId = 3;
        att->modelSubTypeId = 2;
        att->weapon->typeId = row.type;
        hit();
        EXPECT_TRUE(def->asked("damage " + std::to_string(row.kind == StandIn::Melee ? 8 : 9) + " " +
                               HitCombatant::num(row.dealt)))
            << ::testing::PrintToString(def->calls);
        def->destroy(false);
        att->destroy(false);
    }
}

TEST_F(SVModelHitsTest, EveryHitLeavesTheWeaponAsItFoundIt) {
    struct Row {
        const char* name;
        bool kills;
        bool negated;  // glances off the wall's armour
        bool dodged;
        bool blocked;
        const char* dealt;  // the damage seen, "" none
    };
    const Row rows[] = {
        {"Siege Hero on a wall, landing", false, false, false, false, "damage 8 32.5"},
        {"Siege Hero, killing", true, false, false, false, "damage 8 32.5"},
        {"Siege Hero, negated by the armour", false, true, false, false, ""},
        {"dodged", false, false, true, false, ""},
        {"blocked", false, false, false, true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::HitSide side(h.state, 2);
        side.unlock(3009, 0.2f, 50.0f, 10.0f);
        pair();
        def->modelTypeId = 2;
        def->modelSubTypeId = 3;
        att->modelSubTypeId = 2;
        att->ownWeapon = true;
        if (row.kills) def->changeFloat("hp", 1.0f);
        if (row.negated) def->armorStat = 95.0f;
        if (row.dodged) def->dodgeStat = 100.0f;
        if (row.blocked) {
            def->guarding = true;
            def->blockAngleStat = 300.0f;
        }
        SVWeapon& w = *att->weapon;
        const WeaponValues before = valuesOf(w);
        float seenPiercing = -1.0f;
        def->onDamage = [&](int32_t, float) { seenPiercing = w.buildingPiercing; };
        seedNextDrawIn(0.0f, 0.05f);
        hit();
        if (*row.dealt) {
            EXPECT_TRUE(def->asked(row.dealt)) << ::testing::PrintToString(def->calls);
            EXPECT_EQ(seenPiercing, before.buildingPiercing + 10.0f);
        } else {
            EXPECT_EQ(damageTaken(def), 0);
        }
        EXPECT_EQ(valuesOf(w), before);
        EXPECT_FALSE(w.hasStatModificationFrom("tempHit"));
        EXPECT_FALSE(def->hasStatModificationFrom("tempHit"));
        EXPECT_EQ(def->standardKnockback, 0);
        def->onDamage = nullptr;
        def->destroy(false);
        att->destroy(false);
    }
}

// Versus: a hero's blow on a unit of a side holding a War Bannerman is cut
// by the level of that side's own hero (the same on both devices), on a
// hero by half.
TEST_F(SVModelHitsTest, VersusBlowsOfAHeroFollowTheDefendingSidesBannermanAndHero) {
    struct Row {
        const char* name;
        int32_t subType;
        int32_t bannerman;  // the unit type the side holds, 0 none
        const char* dealt;
    };
    // The kit's team 1 is an evil side: its bannerman is 1125.
    const Row rows[] = {
        {"a unit beside a bannerman: 1 - (0.45 + 0.03 x 20 / 10)", 1, 1125, "damage 8 39.2"},
        {"the good side's bannerman does not count for it", 1, 1109, "damage 8 80"},
        {"a unit without one", 1, 0, "damage 8 80"},
        {"a hero", 2, 0, "damage 8 40"},
    };
    test::HitSide side(h.state, 1);
    h.state.mode = 2;
    h.state.sideHeroLevels = {{1, 20}, {2, 50}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        side.side->unitCounts.clear();
        if (row.bannerman) side.side->unitCounts[row.bannerman] = 1;
        pair();
        def->modelSubTypeId = row.subType;
        att->modelSubTypeId = 2;
        hit();
        EXPECT_TRUE(def->asked(row.dealt)) << ::testing::PrintToString(def->calls);
        def->destroy(false);
        att->destroy(false);
    }
    h.state.mode = 0;
}

// --- On-hit effects -------------------------------------------------------------------------

TEST_F(SVModelHitsTest, ALongerBleedReplacesTheBleedingAShorterOneKeepsIt) {
    pair();
    SVWeapon& w = *att->weapon;
    w.bleedChance = 1.0f;
    const float strength = def->damageStat;
    const auto bleed = [&](float seconds) {
        w.bleedTime = seconds;
        hit();
    };
    bleed(5.0f);
    EXPECT_EQ(def->bleedingTime, 5.0f);
    EXPECT_FLOAT_EQ(def->damageStat, strength * 0.5f);
    EXPECT_EQ(def->slowFactor, 0.5f);
    EXPECT_EQ(def->slowTime, 5.0f);
    bleed(3.0f);
    EXPECT_EQ(def->bleedingTime, 5.0f);
    EXPECT_EQ(def->countStatModificationsFrom("bleeding"), 1);
    bleed(7.0f);
    EXPECT_EQ(def->bleedingTime, 7.0f);
    EXPECT_EQ(def->countStatModificationsFrom("bleeding"), 1);
    EXPECT_FLOAT_EQ(def->damageStat, strength * 0.5f);
    EXPECT_EQ(def->slowTime, 7.0f);
}

TEST_F(SVModelHitsTest, LifeStealOfTenOrLessShowsTheGreenBurst) {
    for (const float amount : {8.0f, 10.0f, 12.0f}) {
        SCOPED_TRACE(amount);
        pair();
        att->changeFloat("hp", 500.0f);
        att->weapon->lifeStealChance = 1.0f;
        att->weapon->lifeStealAmount = amount;
        h.effects.calls.clear();
        hit();
        EXPECT_EQ(att->hp, 500.0f + amount);
        EXPECT_EQ(h.effects.count("silentExplosion 66FF66"), amount <= 10.0f ? 1 : 0)
            << ::testing::PrintToString(h.effects.calls);
        def->destroy(false);
        att->destroy(false);
    }
}

TEST_F(SVModelHitsTest, FeralInstinctsReflectsItsShareOfTheLastChange) {
    pair();
    auto* feral = new SVWeapon;
    feral->typeId = 122;
    feral->param1 = 0.5f;
    def->addWeapon(feral, false);
    att->weapon->setDamage(20.0f, 20.0f);
    hit();
    EXPECT_TRUE(att->asked("damage 5 10")) << ::testing::PrintToString(att->calls);
    EXPECT_EQ(feral->counter, 10.0f);
}

TEST_F(SVModelHitsTest, AnExplosionSetsTheAoeForTheBlastAndSparesTheDefender) {
    pair();
    HitCombatant* near = fighter(1, 30.0f, 0.0f);
    SVWeapon& w = *att->weapon;
    w.explodeChance = 1.0f;
    w.explodeAoe = 80.0f;
    float aoeInBlast = -1.0f;
    near->onDamage = [&](int32_t, float) { aoeInBlast = w.aoe; };
    hit();
    EXPECT_EQ(aoeInBlast, 80.0f);
    EXPECT_EQ(w.aoe, 0.0f);
    EXPECT_EQ(damageTaken(def), 1);
    EXPECT_EQ(damageTaken(near), 1);
    near->onDamage = nullptr;
}

TEST_F(SVModelHitsTest, TheSuccessfulStackingPoisonsAreNumberedInOrder) {
    pair();
    att->stackingPoisonChances = {1.0f, 0.0f, 1.0f};
    hit();
    EXPECT_TRUE(def->hasDamageOverTime("slowPoison1"));
    EXPECT_TRUE(def->hasDamageOverTime("slowPoison2"));
    EXPECT_FALSE(def->hasDamageOverTime("slowPoison3"));
    EXPECT_EQ(def->damageOverTimeLeft("slowPoison1"), 30.0f);
    EXPECT_TRUE(att->asked("skillOn 700"));
}

TEST_F(SVModelHitsTest, ThePlayersHeroIsToldOfAUnitResistantToItsAttacks) {
    struct Row {
        const char* name;
        int32_t heroImmune, magicImmune;
        float defense;
        int32_t damageType;
        const char* shownLine;
        int32_t magicGrants = 0;
    };
    const Row rows[] = {
        {"hero immune", 1, 0, 0, 0, "message This unit is resistant to hero attacks! 101 4.0"},
        {"magic immune, a magic hit", 0, 1, 0, 11, "message This unit is resistant to magic attacks! 101 4.0"},
        {"defense 75", 0, 0, 75, 0, "message This unit is resistant to non-magic attacks! 100 4.0"},
        {"nothing to tell", 0, 0, 0, 0, ""},
        // A hero granted magic damage hits with magic whatever its weapon's type.
        {"magic granted", 0, 1, 75, 0, "message This unit is resistant to magic attacks! 101 4.0", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pair();
        h.asDevice(2, att);
        att->ownWeapon = true;
        def->heroImmune = row.heroImmune;
        def->magicImmune = row.magicImmune;
        def->defenseStat = row.defense;
        att->weapon->setDamageType(row.damageType);
        att->magicDamageGrants = row.magicGrants;
        shown.calls.clear();
        hit();
        if (*row.shownLine) {
            EXPECT_EQ(shown.calls, std::vector<std::string>{row.shownLine});
        } else {
            EXPECT_TRUE(shown.calls.empty());
        }
        EXPECT_EQ(att->weapon->getDamageType(), row.damageType);
        h.asDevice(1, nullptr);
        def->destroy(false);
        att->destroy(false);
    }
}

TEST_F(SVModelHitsTest, AMeleeBlowStopsOnAHardTarget) {
    pair();
    def->hardTarget = 1;
    att->attackInProgress = 1;
    att->weapon->hitFlag = true;
    hit();
    EXPECT_EQ(att->stoppedByHardTarget, 1);
    EXPECT_EQ(att->attackInProgress, 0);
    EXPECT_FALSE(att->weapon->hitFlag);
    EXPECT_EQ(damageTaken(def), 1);
}

// --- The trace ---------------------------------------------------------------------------------

TEST_F(SVModelHitsTest, TheHitAndItsBonusWriteTheirTraceLines) {
    pair();
    att->extraMeleeDamage = 5.0f;
    const size_t from = h.lines().size();
    hit();
    char first[160], bonus[96];
    std::snprintf(first, sizeof first, ">> %d: getting hit1 by %d, weapon %d, dmg = %f - %f", def->unitId, att->unitId,
                  att->weapon->typeId, 80.0, 80.0);
    std::snprintf(bonus, sizeof bonus, ">> add %f bonus damage for hit on %d", 5.0, def->unitId);
    std::vector<std::string> ours;
    for (size_t i = from; i < h.lines().size(); ++i) {
        if (h.lines()[i].rfind(">> add", 0) == 0 || h.lines()[i].find("getting hit1") != std::string::npos) {
            ours.push_back(h.lines()[i]);
        }
    }
    EXPECT_EQ(ours, (std::vector<std::string>{first, bonus}));
    EXPECT_TRUE(def->asked("damage 8 85"));
}

// --- The golden trace of the synchronised draws -------------------------------------------------

// A scripted set of hits, each with its draws and the trace lines it wrote.
// KELD_WRITE_HIT_DRAWS=<file> writes this run's lines there instead (to be
// checked by hand before it replaces tests/data/game/combat/hit_draws.txt).
TEST_F(SVModelHitsTest, TheSynchronisedDrawsOfAScriptedSetOfHitsAreTheGoldenTrace) {
    struct Script {
        const char* name;
        std::function<void()> setUp;
    };
    const Script scripts[] = {
        {"plain blow", [] {}},
        {"dodge 30", [&] { def->dodgeStat = 30.0f; }},
        {"parry gap 20", [&] { def->weaponSkill = 20.0f, def->passiveBlockAngleStat = 300.0f; }},
        {"armour 40", [&] { def->armorStat = 40.0f; }},
        {"stun, poison and slow rolls",
         [&] {
             att->weapon->stunChance = 0.5f;
             att->weapon->poisonChance = 0.5f;
             att->weapon->moveModifierChance = 0.5f;
         }},
        {"the on-hit effects",
         [&] {
             SVWeapon& w = *att->weapon;
             w.runDisableChance = w.curseChance = w.bruiseChance = w.disarmChance = 0.5f;
             w.bleedChance = w.silenceChance = w.manaDrainChance = 0.5f;
             w.bleedTime = 2.0f;
         }},
        {"explosion, life steal, vampirism and poisons",
         [&] {
             SVWeapon& w = *att->weapon;
             w.explodeChance = 0.5f;
             w.explodeAoe = 40.0f;
             w.lifeStealChance = 0.5f;
             w.lifeStealAmount = 4.0f;
             att->vampirismChance = 0.5f;
             att->stackingPoisonChances = {0.5f, 0.5f};
         }},
        {"siege and hero bonuses on a hero",
         [&] {
             def->modelSubTypeId = 2;
             att->weapon->typeBonusChance = 0.5f;
             att->weapon->typeBonusAmount = 1.0f;
         }},
    };
    std::vector<std::string> lines;
    for (const Script& script : scripts) {
        pair();
        script.setUp();
        seedRandom(77);
        const size_t from = h.lines().size();
        const int32_t draws = CombatHarness::syncDraws([&] { hit(); });
        lines.push_back(std::string("# ") + script.name + ": " + std::to_string(draws) + " draws, hp " +
                        HitCombatant::num(def->hp));
        for (size_t i = from; i < h.lines().size(); ++i) lines.push_back(h.lines()[i]);
        // The skill calls (each may roll) and reactions in their order.
        for (HitCombatant* side : {def, att}) {
            std::string calls = side == def ? "defender:" : "attacker:";
            for (const std::string& call : side->calls) calls += " " + call;
            lines.push_back(calls);
        }
        def->destroy(false);
        att->destroy(false);
    }
    if (const char* out = std::getenv("KELD_WRITE_HIT_DRAWS")) {
        std::ofstream file(out);
        for (const std::string& line : lines) file << line << "\n";
        GTEST_SKIP() << "wrote " << out;
    }
    std::ifstream in(std::string(KELD_TEST_DATA_DIR) + "/game/combat/hit_draws.txt");
    ASSERT_TRUE(in) << "tests/data/game/combat/hit_draws.txt";
    std::vector<std::string> golden;
    for (std::string line; std::getline(in, line);) golden.push_back(line);
    ASSERT_EQ(lines.size(), golden.size());
    for (size_t i = 0; i < golden.size(); ++i) ASSERT_EQ(lines[i], golden[i]) << "line " << i + 1;
}

}  // namespace
}  // namespace keld
