// Abilities built from the ability table: the worked cases, every level
// formula at level 2, a sample of descriptions at levels 1 and 3 written out
// by hand, the whole table's shape, ids outside the table, extreme levels,
// and that building draws nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "game/abilities/AbilityTable.h"
#include "game/abilities/SVAbility.h"
#include "support/FrameworkTestSupport.h"

namespace keld {
namespace {

// "strike" reads the strike multiplier, every other key the stat.
float abilityValue(const SVAbility& a, const std::string& key) {
    return key == "strike" ? a.strikeMultiplier : a.getStat(key);
}

class SVAbilityTest : public ::testing::Test {
protected:
    // Built once per test and id and level: a weapon takes milliseconds to
    // build under the sanitizers.
    const SVAbility& ability(int id, int level) {
        std::unique_ptr<SVAbility>& slot = built[{id, level}];
        if (!slot) slot = std::make_unique<SVAbility>(id, level);
        return *slot;
    }

    test::SimStepper sim;
    std::map<std::pair<int, int>, std::unique_ptr<SVAbility>> built;
};

struct ValueCase {
    int id;
    int level;
    const char* key;
    float expected;
};

TEST_F(SVAbilityTest, WorkedCasesFromTheTable) {
    const ValueCase cases[] = {
        {104, 1, "duration", 15},  {104, 1, "coolDownDuration", 16}, {104, 1, "param1", 0.5f},
        {104, 1, "range", 550},    {116, 2, "duration", 25},         {116, 2, "coolDownDuration", 45},
        {140, 1, "coolDownDuration", 10}, {140, 1, "duration", 0},   {140, 1, "param2", 0.2f},
        {136, 1, "param1", 35},    {136, 5, "param1", 95},           {136, 6, "param1", 99},
        {136, 40, "param1", 99},   {126, 3, "param3", 6},            {126, 3, "param4", 40.0f / 6.0f},
        {132, 2, "strike", 5},     {132, 2, "chance", 0.2f},         {118, 3, "param3", 30},
        {118, 3, "param1", 180},   {118, 3, "param2", 3},            {119, 2, "param1", 0.6f},
        {119, 2, "param2", 0.4f},  {111, 3, "minDamage", 150},       {111, 3, "maxDamage", 150},
        {111, 3, "aoe", 240},      {102, 1, "strike", 2.5f},         {102, 1, "effectArc", 180},
        {102, 1, "shootThrough", 1}, {100, 1, "minDamage", 150},     {100, 1, "maxDamage", 500},
        {100, 1, "range", 1500},   {100, 1, "aoe", 120},             {100, 1, "param1", 5},
        {100, 1, "param2", 200},   {100, 1, "manaCost", 50},         {100, 1, "coolDownDuration", 1},
        {110, 2, "minPoisonDamage", 20}, {110, 2, "maxPoisonDamage", 20}, {110, 2, "poisonTime", 10},
        {110, 2, "poisonChance", 1},
    };
    for (const ValueCase& c : cases) {
        const SVAbility& a = ability(c.id, c.level);
        EXPECT_FLOAT_EQ(abilityValue(a, c.key), c.expected) << c.id << " at " << c.level << ": " << c.key;
    }

    SVAbility taunt(104, 1);
    EXPECT_EQ(taunt.getName(), "Taunt");
    EXPECT_EQ(taunt.effectText, "-[param1]% Damage");
    EXPECT_EQ(taunt.extraText3, "The hero takes -50% damage and nearby enemies will target the hero for 15s.");
    EXPECT_EQ(taunt.attackAnimation, "");
    EXPECT_EQ(taunt.startSounds, std::vector<std::string>{"powerup12.wav"});
    EXPECT_EQ(taunt.effectColor, 0xFF9A00);
    EXPECT_EQ(taunt.effectColor2, 0xFF2200);

    SVAbility strike(102, 1);
    EXPECT_TRUE(strike.coneStrike);
    EXPECT_EQ(strike.getDamageType(), 8);
    EXPECT_EQ(strike.attackAnimation, "heavyattack1");
    EXPECT_EQ(strike.hitSounds, std::vector<std::string>{"specialattack.wav"});
    EXPECT_FLOAT_EQ(strike.shakeStrength, 12.0f);
    EXPECT_FLOAT_EQ(strike.damageMultiplier, 1.0f) << "rolled damage is not multiplied a second time";
    EXPECT_EQ(strike.extraText3,
              "Perform an attack that cuts through enemies, piercing through armor and dealing 250% damage.");

    SVAbility storm(100, 1);
    EXPECT_EQ(storm.useKind, 129);
    EXPECT_EQ(storm.getDamageType(), 11);
    EXPECT_TRUE(storm.heavyHit);
    EXPECT_EQ(storm.attackAnimation, SVWeapon().attackAnimation) << "no animation change";
    EXPECT_TRUE(storm.effectText.empty());
    EXPECT_TRUE(storm.extraText3.empty());
    EXPECT_EQ((std::array<float, 3>{255, 153, 0}), storm.shotEffectColor);

    SVAbility blast(110, 2);
    EXPECT_EQ(blast.getDamageType(), 2);
    EXPECT_EQ(blast.projectileRef, 6);
    EXPECT_EQ(blast.projectileType, 809);
    EXPECT_FLOAT_EQ(blast.projectileSpeed, 30.0f);
    EXPECT_EQ(blast.statusEffectName(), "fireBlast");
    EXPECT_FALSE(blast.showShotEffect);
    EXPECT_FLOAT_EQ(blast.getEffectDelay(), 0.167f);
    EXPECT_FALSE(blast.coneStrike) << "an arc without the arc attack";

    // The arc attack of Retribution keeps its magic damage type.
    SVAbility retribution(107, 1);
    EXPECT_TRUE(retribution.coneStrike);
    EXPECT_EQ(retribution.getDamageType(), 11);
    EXPECT_FLOAT_EQ(retribution.getStat("effectArc"), 360.0f);

    SVAbility charge(103, 1);
    EXPECT_EQ(charge.useKind, 132);
    EXPECT_FLOAT_EQ(charge.bleedChance, 1.0f);
    EXPECT_FLOAT_EQ(charge.bleedTime, 15.0f);

    SVAbility incapacitate(133, 1);
    EXPECT_EQ(incapacitate.chargeTint, 0x3333FF);
    EXPECT_FLOAT_EQ(incapacitate.getStat("shootThrough"), 0.0f);
    SVAbility sniper(128, 1);
    EXPECT_TRUE(sniper.isBow);
    EXPECT_EQ(sniper.attackAnimation, "bow_shoot");
    EXPECT_TRUE(sniper.startSounds.empty() && sniper.hitSounds.empty());
    SVAbility heavyShot(115, 1);
    EXPECT_TRUE(heavyShot.showShotEffect);
    EXPECT_FLOAT_EQ(heavyShot.shakeStrength, 16.0f);
}

struct TextCase {
    int id;
    int level;
    const char* text;
};

TEST_F(SVAbilityTest, DescriptionsAndEffectTexts) {
    const TextCase cases[] = {
        {104, 1, "The hero takes -50% damage and nearby enemies will target the hero for 15s."},
        {126, 3,
         "Stack +15 defense and +25% damage every 7s over the next 40s. After the duration is over, these bonuses "
         "end."},
        {126, 1,
         "Stack +15 defense and +25% damage every 10s over the next 40s. After the duration is over, these bonuses "
         "end."},
        {135, 1, "Summons 1 Dryad to protect the hero."},
        {135, 3, "Summons 3 Dryads to protect the hero."},
        {136, 1, "Protects the hero and nearby allies with magical bark armor, giving +35 armor for 15s."},
        {136, 6, "Protects the hero and nearby allies with magical bark armor, giving +99 armor for 65s."},
        {132, 2,
         "Sends a slash of energy forward, going through enemies and dealing 500% damage. Enemies with less than 400 "
         "max health have a 20% chance to be instantly killed."},
        {124, 1, "The hero gets a random Level 1-3 Perk applied to him that lasts the remainder of the battle."},
        {119, 2, "The hero deals 60% more damage and takes 40% more damage for 12s."},
        {109, 1, "Nearby allies deal 50% more damage and heal 2 HP/second for 30s."},
        {102, 1, "Perform an attack that cuts through enemies, piercing through armor and dealing 250% damage."},
        {102, 3, "Perform an attack that cuts through enemies, piercing through armor and dealing 350% damage."},
        {105, 1, "The hero will take no damage for 10s, afterwards emitting a large knocking blast."},
        {105, 3, "The hero will take no damage for 20s, afterwards emitting a large knocking blast."},
        {107, 1, "Perform an attack that bashes all enemies in a radius, dealing 60% damage and stunning for 8s."},
        {107, 3, "Perform an attack that bashes all enemies in a radius, dealing 80% damage and stunning for 14s."},
        {110, 1,
         "Shoot a fireball that homes in on an enemy in front, burning the enemy with 15 damage/second for 10s."},
        {110, 3,
         "Shoot a fireball that homes in on an enemy in front, burning the enemy with 25 damage/second for 10s."},
        {113, 1,
         "Summons a black hole in front of the hero that lasts for 30s. Enemies walking through have a 20% chance "
         "per second to be sent back to their starting location, while weaker enemies also have a chance to be "
         "killed outright."},
        {113, 3,
         "Summons a black hole in front of the hero that lasts for 90s. Enemies walking through have a 60% chance "
         "per second to be sent back to their starting location, while weaker enemies also have a chance to be "
         "killed outright."},
        {117, 1, "The hero plants dynamite in front of him that explodes after 10s, dealing 100 damage to nearby enemies."},
        {117, 3, "The hero plants dynamite in front of him that explodes after 10s, dealing 300 damage to nearby enemies."},
        {118, 1,
         "The hero plants a turret in front of him that fires at nearby enemies, dealing 10 damage per shot. Each "
         "turret lasts 60s and only 3 turrets can be active at once."},
        {118, 3,
         "The hero plants a turret in front of him that fires at nearby enemies, dealing 30 damage per shot. Each "
         "turret lasts 180s and only 3 turrets can be active at once."},
        {121, 1,
         "The hero gets bonus armor and defense for 20s, the lower the hero's health the more bonus armor and "
         "defense is given (max of +60 armor, max of +40 defense)."},
        {121, 3,
         "The hero gets bonus armor and defense for 50s, the lower the hero's health the more bonus armor and "
         "defense is given (max of +110 armor, max of +120 defense)."},
        {122, 1,
         "For 15s when taking damage, 125% of that damage is reflected back on the attacker. After the duration is "
         "ended, the hero is healed 100% of the total reflected damage."},
        {122, 3,
         "For 25s when taking damage, 175% of that damage is reflected back on the attacker. After the duration is "
         "ended, the hero is healed 200% of the total reflected damage."},
        {130, 1, "Allied units that use a bow shoot 35% faster and get +50 armor piercing for 30s."},
        {130, 3, "Allied units that use a bow shoot 55% faster and get +80 armor piercing for 30s."},
        {138, 1,
         "Place a magical seal on the ground for 20s, protecting allies and slowing enemies that walk through. Allies "
         "get +10 defense and heal 1 health per second and enemies are slowed by 60%."},
        {138, 3,
         "Place a magical seal on the ground for 60s, protecting allies and slowing enemies that walk through. Allies "
         "get +30 defense and heal 3 health per second and enemies are slowed by 80%."},
        {139, 1,
         "Use all mana to fire a magical blast forward; the more mana used, the stronger the blast (+1 Damage/+5 "
         "Force/+20 Range per mana used)."},
        {139, 3,
         "Use all mana to fire a magical blast forward; the more mana used, the stronger the blast (+3 Damage/+5 "
         "Force/+20 Range per mana used)."},
        {120, 3,
         "Use 35% of the hero's current health to fire a shockwave straight ahead, going through enemies and dealing "
         "900% damage."},
        {137, 1, "Use all mana to grant a damage buff to the hero for 10s, giving +1 damage per mana used."},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(ability(c.id, c.level).extraText3, c.text) << c.id << " at " << c.level;
    }
    EXPECT_EQ(SVAbility(135, 1).effectText, "Summons [param1] Dryads");
    EXPECT_EQ(SVAbility(135, 3).effectText, "Summons [param1] Dryads");
    EXPECT_TRUE(SVAbility(124, 1).effectText.empty());
    EXPECT_EQ(SVAbility(116, 1).effectText, "Invulnverable for [duration]s");
    EXPECT_EQ(SVAbility(132, 1).effectText, "[damageMultiplier]% Damage, [chance]% chance");
}

// Every level formula of the table at level 2, worked out by hand.
// A sample of the table's constants, a few from each part of it.
TEST_F(SVAbilityTest, ConstantsOfTheTable) {
    const ValueCase cases[] = {
        {101, 1, "stunTime", 15},      {101, 1, "stunChance", 1},    {101, 1, "maxDamage", 150},
        {101, 1, "param2", 500},       {105, 1, "aoe", 300},         {105, 1, "param5", 500},
        {105, 1, "manaCost", 50},      {107, 1, "armorPiercing", 100}, {108, 1, "range", 400},
        {112, 1, "aoe", 80},           {112, 1, "force", 60},        {113, 1, "effectPercent", 0.05f},
        {113, 1, "effectAmount", 100}, {116, 1, "range", 999999},    {116, 1, "param1", 20},
        {117, 1, "force", 200},        {117, 1, "duration", 10},     {120, 1, "param1", 0.35f},
        {120, 1, "range", 800},        {123, 1, "range", 250},       {123, 1, "param1", 20},
        {125, 1, "range", 1000},       {125, 1, "duration", 30},     {126, 1, "param1", 15},
        {126, 1, "param2", 0.25f},     {129, 1, "armorPiercing", 50}, {129, 1, "param2", 500},
        {130, 1, "duration", 30},      {131, 1, "param1", 0.8f},     {132, 1, "param1", 400},
        {132, 1, "force", 100},        {134, 1, "effectArc", 160},   {137, 1, "param1", 1},
        {137, 1, "manaCost", 0},       {138, 1, "range", 200},       {139, 1, "param2", 5},
        {139, 1, "param3", 20},        {139, 1, "param4", 300},      {140, 1, "range", 400},
        {140, 1, "param1", 20},        {140, 1, "manaCost", 5},      {124, 1, "manaCost", 60},
    };
    for (const ValueCase& c : cases) {
        const SVAbility& a = ability(c.id, c.level);
        EXPECT_FLOAT_EQ(abilityValue(a, c.key), c.expected) << c.id << ": " << c.key;
    }
    struct Projectile {
        int id, model, flight;
        float speed;
    };
    for (const Projectile& p : {Projectile{115, 18, 810, 60}, Projectile{120, 10, 801, 20},
                                Projectile{128, 19, 801, 60}, Projectile{132, 20, 801, 32},
                                Projectile{139, 3, 801, 20}}) {
        SVAbility a(p.id, 1);
        EXPECT_EQ(a.projectileRef, p.model) << p.id;
        EXPECT_EQ(a.projectileType, p.flight) << p.id;
        EXPECT_FLOAT_EQ(a.projectileSpeed, p.speed) << p.id;
    }
    struct Colours {
        int id;
        int32_t effect, effect2;
        std::array<float, 3> flash;
    };
    for (const Colours& c : {Colours{105, 0xCCCC33, 0xCCCC00, {255, 236, 159}},
                             Colours{119, 0xCC2222, 0xFFFFFF, {204, 34, 34}},
                             Colours{121, 0xA34915, 0xFFFFFF, {163, 73, 21}},
                             Colours{122, 0x434D2B, 0xFFFFFF, {67, 77, 43}},
                             Colours{126, 0xF43236, 0xF43236, {244, 50, 54}},
                             Colours{113, 0xFFFFFF, 0xFFFFFF, {68, 0, 68}}}) {
        SVAbility a(c.id, 1);
        EXPECT_EQ(a.effectColor, c.effect) << c.id;
        EXPECT_EQ(a.effectColor2, c.effect2) << c.id;
        EXPECT_EQ(a.shotEffectColor, c.flash) << c.id;
    }
    EXPECT_EQ(SVAbility(134, 1).chargeTint, 0xFF3333);
    EXPECT_EQ(SVAbility(139, 1).getDamageType(), 11);
    EXPECT_TRUE(SVAbility(129, 1).isBow);
    EXPECT_EQ(SVAbility(113, 1).startSounds, std::vector<std::string>{"ailment_alt.wav"});
    EXPECT_EQ(SVAbility(111, 1).hitSounds, std::vector<std::string>{"ice-magic-spell3.wav"});
    EXPECT_EQ(SVAbility(107, 1).attackAnimation, "ability2");
}

TEST_F(SVAbilityTest, EveryLevelFormulaAtLevelTwo) {
    const ValueCase cases[] = {
        {104, 2, "duration", 20}, {108, 2, "duration", 25}, {109, 2, "duration", 40}, {114, 2, "duration", 20},
        {116, 2, "duration", 25}, {119, 2, "duration", 12}, {121, 2, "duration", 35}, {122, 2, "duration", 20},
        {127, 2, "duration", 20}, {131, 2, "duration", 8},  {136, 2, "duration", 25}, {137, 2, "duration", 15},
        {102, 2, "strike", 3},    {103, 2, "strike", 7},    {104, 2, "range", 700},   {104, 2, "param1", 0.65f},
        {105, 2, "param2", 15},   {105, 2, "param3", 15},   {105, 2, "param4", 4},    {106, 2, "range", 400},
        {106, 2, "effectAmount", 150}, {107, 2, "strike", 0.7f}, {107, 2, "range", 240}, {107, 2, "force", 400},
        {107, 2, "stunTime", 11}, {109, 2, "param1", 1.0f}, {109, 2, "param2", 4},  {110, 2, "minPoisonDamage", 20},
        {111, 2, "minDamage", 100}, {111, 2, "stunTime", 6}, {112, 2, "minDamage", 300}, {112, 2, "maxDamage", 300},
        {112, 2, "param1", 16},   {113, 2, "power", 600},   {113, 2, "chance", 0.4f}, {113, 2, "param1", 60},
        {115, 2, "strike", 4},    {117, 2, "minDamage", 200}, {117, 2, "aoe", 220},   {118, 2, "param1", 120},
        {118, 2, "param3", 20},   {119, 2, "param1", 0.6f}, {119, 2, "param2", 0.4f}, {120, 2, "strike", 7},
        {121, 2, "param1", 85},   {121, 2, "param2", 80},   {122, 2, "param1", 1.5f}, {122, 2, "param2", 1.5f},
        {123, 2, "minDamage", 50}, {123, 2, "stunTime", 11}, {124, 2, "param1", 2},   {124, 2, "param2", 4},
        {125, 2, "param1", 60},   {125, 2, "param2", 6},    {126, 2, "param3", 5},    {126, 2, "param4", 8},
        {128, 2, "strike", 15},   {129, 2, "strike", 3},    {129, 2, "param1", 20},   {130, 2, "param1", 0.45f},
        {130, 2, "param2", 65},   {132, 2, "strike", 5},    {132, 2, "chance", 0.2f}, {133, 2, "strike", 2},
        {133, 2, "stunTime", 11}, {134, 2, "param1", 0.65f}, {135, 2, "param1", 2},   {136, 2, "param1", 50},
        {138, 2, "param1", 2},    {138, 2, "param2", 20},   {138, 2, "param3", 0.7f}, {138, 2, "param4", 40},
        {139, 2, "param1", 2},    {140, 2, "param2", 0.4f},
    };
    for (const ValueCase& c : cases) {
        const SVAbility& a = ability(c.id, c.level);
        EXPECT_FLOAT_EQ(abilityValue(a, c.key), c.expected) << c.id << ": " << c.key;
    }
}

// Also: abilities are built at battle start and for texts, so building
// draws nothing.
TEST_F(SVAbilityTest, WholeTableShape) {
    const int32_t sync = syncRandomDrawCount();
    const int32_t local = localRandomDrawCount();
    const auto entries = ability_table::entries();
    ASSERT_EQ(entries.size(), 41u);
    std::set<std::string> sounds;
    for (size_t i = 0; i < entries.size(); ++i) {
        const ability_table::AbilityEntry& e = entries[i];
        EXPECT_EQ(e.id, int(100 + i));
        const SVAbility& a = ability(e.id, 1);
        EXPECT_FALSE(a.getName().empty()) << e.id;
        EXPECT_EQ(a.abilityId(), e.id);
        EXPECT_EQ(a.getClassName(), "SVAbility");
        if (e.startSound) sounds.insert(e.startSound);
        if (e.attackSound) sounds.insert(e.attackSound);
        // The cooldown before the duration: 20 for Fortify, 10 for Arcane
        // Magic, 1 for every other entry.
        const float before = e.id == 116 ? 20.0f : e.id == 140 ? 10.0f : 1.0f;
        for (int level = 1; level <= 5; ++level) {
            const SVAbility& at = ability(e.id, level);
            EXPECT_FLOAT_EQ(at.getStat("coolDownDuration"), before + at.getStat("duration")) << e.id << " " << level;
            EXPECT_EQ(at.level, level);
        }
    }
    // The ability skills: 741 grants Heal, 742 to 745 the first four, the
    // rest their id less 639.
    EXPECT_EQ(ability_table::abilityForSkill(741), 106);
    for (int skill = 742; skill <= 745; ++skill) EXPECT_EQ(ability_table::abilityForSkill(skill), skill - 640);
    for (int skill = 746; skill <= 779; ++skill) EXPECT_EQ(ability_table::abilityForSkill(skill), skill - 639);
    for (int skill : {740, 780, 600, -1}) EXPECT_EQ(ability_table::abilityForSkill(skill), -1);
    for (const ability_table::AbilityEntry& e : entries) {
        if (e.skill != 0) EXPECT_EQ(ability_table::abilityForSkill(e.skill), e.id);
    }
    EXPECT_EQ(syncRandomDrawCount(), sync);
    EXPECT_EQ(localRandomDrawCount(), local);
    EXPECT_EQ(sounds.size(), 12u);
    for (const std::string& name : sounds) {
        const std::string path = std::string(KELD_TEST_BUNDLE_DIR) + name;
        EXPECT_EQ(::access(path.c_str(), R_OK), 0) << name;
    }
}

TEST_F(SVAbilityTest, IdsOutsideTheTableAndAnyLevel) {
    for (int id : {99, 141, -1, INT_MAX}) {
        SVAbility a(id, 1);
        EXPECT_TRUE(a.getName().empty()) << id;
        EXPECT_TRUE(a.effectText.empty());
        EXPECT_TRUE(a.extraText3.empty());
        EXPECT_FLOAT_EQ(a.getStat("coolDownDuration"), 1.0f);
        EXPECT_EQ(a.useKind, 130);
        EXPECT_TRUE(a.unblockable);
        EXPECT_EQ(a.weightModificationId, -1);
        EXPECT_EQ(a.iconColor, 0xFFFFFF);
        EXPECT_FLOAT_EQ(a.strikeMultiplier, 0.0f);
        EXPECT_FLOAT_EQ(a.getStat("staminaCost"), 0.0f);
        EXPECT_EQ(a.castLight.get(), nullptr);
        EXPECT_TRUE(a.summons.empty());
    }
    // Levels no record gives still build, with finite numbers (UBSan
    // watches the formulas); Forge at -3 has no stacks and no interval.
    for (const ability_table::AbilityEntry& e : ability_table::entries()) {
        for (int level : {INT_MIN, INT_MAX}) {
            SVAbility a(e.id, level);
            for (const char* key : {"param1", "param2", "param3", "param4", "duration", "coolDownDuration"}) {
                EXPECT_TRUE(std::isfinite(a.getStat(key))) << e.id << " " << level << " " << key;
            }
        }
    }
    EXPECT_FLOAT_EQ(SVAbility(126, -3).getStat("param4"), 0.0f);
    EXPECT_FLOAT_EQ(SVAbility(126, 0).getStat("param4"), 40.0f / 3.0f);
    EXPECT_FLOAT_EQ(SVAbility(136, INT_MAX).getStat("param1"), 99.0f);
}

}  // namespace
}  // namespace keld
