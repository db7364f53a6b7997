// Skill records: the set-up frame, stat and ability skills, prices, the
// skill weapons, the next-level text and its number rule, and the whole
// table's shape.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/object/Object.h"
#include "engine/core/object/Reference.h"
#include "engine/core/string/StringMap.h"
#include "engine/core/string/Strings.h"
#include "game/abilities/SVAbility.h"
#include "game/skills/SkillData.h"
#include "game/skills/SkillTable.h"
#include "game/weapons/SVWeapon.h"
#include "support/GameDoubles.h"
#include "support/LogCapture.h"

namespace keld {
namespace {

class SkillDataTest : public ::testing::Test {
protected:
    ~SkillDataTest() override { deleteDeferredObjects(); }

    test::TestGameState state;
};

void setLevel(SkillData& skill, int32_t level, bool unlocked = true) {
    skill.level = level;
    skill.unlocked = unlocked ? 1 : 0;
    skill.setUpData();
}

TEST_F(SkillDataTest, StatSkillsListTheirModifiersAndDescribeThem) {
    struct Mod {
        const char* stat;
        float value;
    };
    struct Case {
        int32_t id;
        int32_t level;
        std::vector<Mod> mods;
        const char* description;
    };
    const Case cases[] = {
        {600, 1, {{"damageStat", 2}}, "+2 damageStat"},
        {600, 10, {{"damageStat", 20}}, "+20 damageStat"},
        {662, 2, {{"damageStat", 6}, {"armorStat", -4}}, "+6 damageStat, -4 armorStat"},
        {710, 1,
         {{"weaponSkill", 1}, {"damageStat", 1}, {"armorPiercingStat", 1}, {"hpStat", -1}},
         "+1 weaponSkill, +1 damageStat, +1 armorPiercingStat, -1 hpStat"},
        {678, 3, {{"armorStat", 6}, {"defenseStat", 3}}, "+6 armorStat, +3 defenseStat"},
        {619, 1, {{"ailmentResistance", 0.75f}}, "+75% ailmentResistance"},
        {702, 3, {{"criticalDamage", 1.5f}}, "+150% criticalDamage"},
        {726, 2, {{"manaStat", 12}}, "+12 manaStat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.id << " at " << c.level);
        SkillData skill(c.id, 0, 1);
        setLevel(skill, c.level);
        ASSERT_EQ(skill.statModifiers.size(), c.mods.size());
        std::set<int32_t> serials;
        for (size_t i = 0; i < c.mods.size(); ++i) {
            EXPECT_EQ(skill.statModifiers[i].stat, c.mods[i].stat);
            EXPECT_FLOAT_EQ(skill.statModifiers[i].value, c.mods[i].value);
            EXPECT_EQ(skill.statModifiers[i].kind, 0);
            EXPECT_EQ(skill.statModifiers[i].duration, -1);
            serials.insert(skill.statModifiers[i].serial);
        }
        EXPECT_EQ(serials.size(), c.mods.size());
        EXPECT_EQ(skill.description, c.description);
        EXPECT_EQ(skill.abilityId, -1);
        EXPECT_EQ(skill.color, SkillData::kColor);
    }
}

TEST_F(SkillDataTest, SettingUpAgainReplacesModifiersAndWeapons) {
    SkillData stat(710, 7, 1);
    stat.setUpData();
    stat.setUpData();
    EXPECT_EQ(stat.statModifiers.size(), 4u);
    EXPECT_EQ(stat.description.find("weaponSkill"), stat.description.rfind("weaponSkill"));
    EXPECT_EQ(stat.discipline, 7);

    SkillData skill(705, 6, 3);
    skill.clearReady();
    EXPECT_FALSE(skill.isReady());
    skill.params[0] = 9.0f;
    skill.params[6] = 9.0f;
    Reference first(skill.skillWeapon);
    Reference second(skill.skillWeapon2);
    ASSERT_TRUE(first.get() && second.get());
    skill.setUpData();
    EXPECT_TRUE(skill.isReady());
    EXPECT_EQ(skill.params[0], 0.15f);  // computed anew
    EXPECT_EQ(skill.params[6], 0.0f);   // unset: cleared
    ASSERT_TRUE(skill.skillWeapon && skill.skillWeapon2);
    EXPECT_NE(skill.skillWeapon, first.get());
    EXPECT_NE(skill.skillWeapon2, second.get());
    // Released, but only at the deferred pass.
    ASSERT_TRUE(first.get() && second.get());
    EXPECT_TRUE(static_cast<SVWeapon*>(first.get())->isReleased());
    EXPECT_TRUE(static_cast<SVWeapon*>(second.get())->isReleased());
    deleteDeferredObjects();
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(second.get(), nullptr);
    EXPECT_FALSE(skill.skillWeapon->isReleased());
}

TEST_F(SkillDataTest, AbilitySkillsTakeTheAbilitysNameAndManaLine) {
    for (int32_t level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        SkillData skill(742, 0, 1);
        setLevel(skill, level);
        const SVAbility ability(102, level);
        EXPECT_EQ(skill.name, "Sword Strike");
        EXPECT_EQ(skill.color, 0x97BDB2);
        EXPECT_EQ(skill.abilityId, 102);
        EXPECT_EQ(skill.icon, "sword_strike");
        for (float p : skill.params) EXPECT_EQ(p, 0.0f);
        EXPECT_TRUE(skill.statModifiers.empty());
        EXPECT_EQ(skill.description, "25 Mana - " + ability.extraText3);
    }
    EXPECT_EQ(SkillData(741, 1, 2).abilityId, 106);
    EXPECT_EQ(SkillData(745, 0, 2).abilityId, 105);
    EXPECT_EQ(SkillData(746, 1, 1).abilityId, 107);
    EXPECT_EQ(SkillData(779, 2, 1).abilityId, 140);
}

TEST_F(SkillDataTest, NextLevelTextIsAlwaysForTheLevelAfter) {
    // Ability with an effect text: filled from the ability at level + 1.
    SkillData strike(742, 0, 1);
    EXPECT_EQ(strike.getDescription(), "300% Damage");  // 0.5 x 2 + 2, locked at 1
    setLevel(strike, 2);
    EXPECT_EQ(strike.getDescription(), "350% Damage");
    setLevel(strike, strike.maxLevel);
    EXPECT_EQ(strike.getDescription(), "500% Damage");  // past the cap, same formula

    // Other placeholders read their own values of the ability at level + 1.
    const SVAbility fortify(116, 3);
    SkillData fortifySkill(755, 3, 1);
    setLevel(fortifySkill, 2);
    EXPECT_EQ(fortifySkill.getDescription(), "Invulnverable for " + formatFloat("%.1f", fortify.getStat("duration")) + "s");
    const SVAbility guillotine(132, 2);
    EXPECT_EQ(SkillData(771, 7, 2).getDescription(),
              formatFloat("%.0f", guillotine.strikeMultiplier * 100.0f) + "% Damage, " +
                  formatFloat("%.0f", guillotine.getStat("chance") * 100.0f) + "% chance");
    const SVAbility treemen(135, 2);
    EXPECT_EQ(SkillData(774, 8, 1).getDescription(), "Summons " + formatFloat("%.0f", treemen.getStat("param1")) + " Dryads");

    // Ability without one: its mana line at level + 1.
    SkillData inscription(763, 5, 4);
    const SVAbility next(124, 2);
    EXPECT_EQ(inscription.getDescription(), formatFloat("%.0f", next.getStat("manaCost")) + " Mana - " + next.extraText3);

    // Stat skill: the description of a record at level + 1.
    SkillData training(600, 0, 1);
    EXPECT_EQ(training.getDescription(), "+4 damageStat");
    setLevel(training, 10);
    EXPECT_EQ(training.getDescription(), "+22 damageStat");
    EXPECT_EQ(training.level, 10);
    EXPECT_EQ(training.description, "+20 damageStat");
}

TEST_F(SkillDataTest, NumberRuleChoosesTheFormatByTheCharactersAfter) {
    struct Case {
        const char* text;
        float value;
        const char* expected;
    };
    const Case cases[] = {
        {"[param1]% Chance", 0.15f, "15% Chance"},
        {"[param1]s stun time", 2.5f, "2.5s stun time"},
        {"[param1] HP/s", 2.0f, "2.0 HP/s"},
        {"[param1] Damage", 40.0f, "40 Damage"},
        {"[param1] Damage", 40.6f, "41 Damage"},
        {"[param1]", 3.4f, "3"},            // at the end: blanks
        {"[param1] H/", 1.0f, "1 H/"},      // '/' third, not fourth
        {"x [param1] xy/z", 1.0f, "x 1.0 xy/z"},
        {"[param1]% and [param1]s", 0.5f, "50% and 0.5s"},
        {"[param2] left", 7.0f, "[param2] left"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SkillData::fillPlaceholder(c.text, "[param1]", c.value), c.expected) << c.text;
    }
    const float values[SVData::kParamCount] = {1, 2, 3, 4, 5, 6, 0.07f};
    EXPECT_EQ(SkillData::fillParams("[param7]% [param1][param2] [param6]s [param3]", values), "7% 12 6.0s 3");
    // A value whose text holds the placeholder again is not read twice.
    EXPECT_EQ(SkillData::fillPlaceholder("[damage][damage]", "[damage]", 5.0f), "55");
}

TEST_F(SkillDataTest, PricesByLockStateAndLevel) {
    struct Case {
        int32_t id;
        int64_t locked;
        int64_t atOne;
        int64_t atTwo;
    };
    const Case cases[] = {
        {630, 3, 1, 1}, {631, 2, 1, 2}, {611, 3, 3, 3}, {619, 3, 3, 3}, {654, 3, 3, 3}, {691, 3, 3, 3},
        {628, 2, 2, 2}, {639, 2, 2, 2}, {614, 1, 1, 1}, {618, 2, 1, 1}, {643, 3, 1, 1}, {689, 2, 2, 2},
        {704, 2, 2, 2}, {716, 3, 3, 3}, {763, 5, 5, 5}, {600, 1, 1, 1}, {742, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SkillData skill(c.id, 0, 1);
        EXPECT_EQ(skill.getSkillPointCost(), c.locked);
        skill.upgrade();
        EXPECT_EQ(skill.level, 1);
        EXPECT_EQ(skill.getSkillPointCost(), c.atOne);
        skill.upgrade();
        EXPECT_EQ(skill.level, 2);
        EXPECT_EQ(skill.getSkillPointCost(), c.atTwo);
        skill.reset();
        EXPECT_EQ(skill.unlocked, 0);
        EXPECT_EQ(skill.level, 1);
        EXPECT_EQ(skill.getSkillPointCost(), c.locked);
    }
}

TEST_F(SkillDataTest, IdsOutsideTheTableRunNoEntry) {
    for (int32_t id : {599, 780, -1, 0, INT32_MAX}) {
        SCOPED_TRACE(id);
        SkillData skill(id, 0, 1);
        EXPECT_EQ(skill.Object::getClassName(), "SkillData");
        EXPECT_TRUE(skill.name.empty());
        EXPECT_TRUE(skill.description.empty());
        EXPECT_TRUE(skill.effectText.empty());
        EXPECT_TRUE(skill.icon.empty());
        EXPECT_EQ(skill.maxLevel, 1);
        EXPECT_EQ(skill.getSkillPointCost(), 0);
        EXPECT_TRUE(skill.statModifiers.empty());
        EXPECT_EQ(skill.abilityId, -1);
        EXPECT_EQ(skill.skillWeapon, nullptr);
        EXPECT_EQ(skill.color, SkillData::kColor);
        EXPECT_TRUE(skill.getDescription().empty());
    }
}

TEST_F(SkillDataTest, SavedLevelOutsideOneToMaxLevelIsRefused) {
    test::LogCapture log;
    SkillData skill(742, 0, 1);  // max level 5
    struct Case {
        const char* level;
        int32_t expected;
    };
    for (const Case c : {Case{"3", 3}, Case{"0", 3}, Case{"6", 3}, Case{"-2", 3}, Case{"5", 5}, Case{"x", 5}}) {
        log.take();
        skill.deserializeProperties(packStringMap({{"level", c.level}, {"unlocked", "1"}}));
        EXPECT_EQ(skill.level, c.expected) << c.level;
        EXPECT_EQ(skill.unlocked, 1);
        EXPECT_EQ(log.take().size(), c.expected == std::atoi(c.level) ? 0u : 1u) << c.level;
    }
}

// The weapon table, row by row, at level 2.
TEST_F(SkillDataTest, SkillWeaponsCarryTheirSettings) {
    struct Weapon {
        int32_t id;
        int32_t slot;
        int32_t typeId;      // -1: the weapon's own
        int32_t damageType;  // -1: the default
        float damage;  // kKeep: not set
        std::map<std::string, float> stats;
        int32_t projectileRef = -2;  // -2: not set
        int32_t projectileFlight = 0;
        float projectileSpeed = 0;
        bool flash = true;
        const char* startSound = nullptr;
        const char* hitSound = nullptr;
    };
    constexpr float kKeep = -12345.0f;
    const SVWeapon plain;
    const int32_t plainDamageType = plain.getDamageType();
    // Damages from parameters are the entries' values at level 2.
    const Weapon rows[] = {
        {630, 1, -1, 11, 70, {{"chance", 0.1f}, {"range", 300}, {"param1", 5}, {"coolDownDuration", 1}, {"shootThrough", 1}},
         11, 808, 0, false, "thunder4.wav"},
        {631, 1, -1, -1, kKeep, {{"force", 300}, {"maxRange", 300}, {"range", 300}, {"shootThrough", 1}},
         10, 801, 15, false, "magic-fireball-shot.wav"},
        {634, 1, -1, 11, 20, {{"aoe", 120}}},
        {636, 1, -1, 11, 70, {{"force", 50}, {"aoe", 120}}},
        {639, 1, -1, -1, kKeep, {{"force", 300}, {"aoe", 120}}},
        {641, 1, 641, 11, 200, {{"force", 200}, {"maxRange", 600}, {"range", 600}}, 3, 801, 20, false, nullptr,
         "magic-fireball-shot.wav"},
        {645, 1, -1, 11, 20, {}},
        {651, 1, -1, 10, 100, {{"force", 300}, {"aoe", 120}, {"param1", 40}}},
        {666, 1, -1, -1, kKeep, {{"force", 500}, {"aoe", 160}}},
        {677, 1, -1, -1, 40, {{"force", 200}}},
        {681, 1, -1, -1, 80, {{"force", 80}, {"aoe", 80}, {"range", 300}, {"effectArc", 145}}},
        {683, 1, -1, -1, 80, {{"force", 0}, {"maxRange", 300}, {"range", 300}, {"shootThrough", 1}}, 12, 801, 15, false},
        {693, 1, -1, -1, 60, {{"force", 80}, {"aoe", 80}, {"stunChance", 1}, {"stunTime", 5}}},
        {705, 1, -1, -1, 80, {{"force", 400}, {"aoe", 120}}},
        {705, 2, -1, -1, 30, {{"aoe", 80}, {"stunChance", 1}, {"stunTime", 5}}},
        {722, 1, -1, 11, 80, {{"force", 200}, {"maxRange", 600}, {"range", 600}}, 16, 801, 20, false},
        {723, 1, -1, 11, 20, {{"chance", 0.1f}, {"range", 300}, {"param1", 5}, {"coolDownDuration", 1}, {"shootThrough", 1}},
         13, 808, 0, false, "thunder4.wav"},
        {731, 1, 731, -1, kKeep,
         {{"aoe", 160}, {"moveModifierChance", 1}, {"moveModifier", 0.4f}, {"moveModifierTime", 6}, {"stunChance", 1},
          {"stunTime", 2}}},
        {732, 1, -1, -1, 10, {{"force", 750}, {"aoe", 180}}},
        {738, 1, -1, 11, 100, {{"force", 200}, {"aoe", 180}}},
        {740, 1, -1, -1, 50, {{"force", 200}, {"aoe", 80}, {"range", 300}, {"effectArc", 145}}},
    };
    std::set<int32_t> withWeapons;
    for (const Weapon& w : rows) {
        SCOPED_TRACE(::testing::Message() << w.id << " weapon " << w.slot);
        withWeapons.insert(w.id);
        SkillData skill(w.id, 0, 1);
        setLevel(skill, 2);
        SVWeapon* weapon = w.slot == 1 ? skill.skillWeapon : skill.skillWeapon2;
        ASSERT_NE(weapon, nullptr);
        EXPECT_TRUE(weapon->fixedAttack);
        EXPECT_EQ(weapon->typeId, w.typeId == -1 ? plain.typeId : w.typeId);
        EXPECT_EQ(weapon->getDamageType(), w.damageType == -1 ? plainDamageType : w.damageType);
        const bool keep = w.damage == kKeep;
        EXPECT_FLOAT_EQ(weapon->getStat("minDamage"), keep ? plain.getStat("minDamage") : w.damage);
        EXPECT_FLOAT_EQ(weapon->getStat("maxDamage"), keep ? plain.getStat("maxDamage") : w.damage);
        for (const auto& [key, value] : w.stats) EXPECT_FLOAT_EQ(weapon->getStat(key), value) << key;
        if (w.projectileRef != -2) {
            EXPECT_EQ(weapon->projectileRef, w.projectileRef);
            EXPECT_EQ(weapon->projectileType, w.projectileFlight);
            EXPECT_EQ(weapon->projectileSpeed, w.projectileSpeed);
        } else {
            EXPECT_EQ(weapon->projectileRef, plain.projectileRef);
        }
        EXPECT_EQ(weapon->showShotEffect, w.flash);
        EXPECT_EQ(weapon->startSounds, w.startSound ? std::vector<std::string>{w.startSound} : plain.startSounds);
        EXPECT_EQ(weapon->hitSounds, w.hitSound ? std::vector<std::string>{w.hitSound} : plain.hitSounds);
    }
    EXPECT_EQ(withWeapons.size(), 20u);
    for (const skill_table::Row& row : skill_table::rows()) {
        if (withWeapons.count(row.id)) continue;
        SkillData skill(row.id, 0, 1);
        EXPECT_EQ(skill.skillWeapon, nullptr) << row.id;
        EXPECT_EQ(skill.skillWeapon2, nullptr) << row.id;
    }
}

TEST_F(SkillDataTest, WholeTable) {
    const auto rows = skill_table::rows();
    ASSERT_EQ(rows.size(), 180u);
    std::map<int32_t, int32_t> maxLevels;
    int32_t statSkills = 0;
    int32_t abilitySkills = 0;
    std::set<std::string> icons;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int32_t id = 600 + int32_t(i);
        SCOPED_TRACE(id);
        EXPECT_EQ(rows[i].id, id);
        EXPECT_EQ(skill_table::findRow(id), &rows[i]);
        ++maxLevels[rows[i].maxLevel];
        SkillData skill(id, 0, 1);
        EXPECT_EQ(skill.maxLevel, rows[i].maxLevel);
        EXPECT_FALSE(skill.name.empty());
        EXPECT_FALSE(skill.icon.empty());
        icons.insert(skill.icon);
        // 708 is an effect skill that also adds a modifier.
        if (!skill.statModifiers.empty() && !skill_table::findEffect(id)) ++statSkills;
        if (skill.abilityId != -1) {
            ++abilitySkills;
            EXPECT_GE(id, 741);
            EXPECT_EQ(skill.name, SVAbility(skill.abilityId, 1).getName());
            EXPECT_EQ(skill.color, SkillData::kAbilityColor);
        } else {
            EXPECT_EQ(skill.color, SkillData::kColor);
        }
    }
    EXPECT_EQ(statSkills, 12);
    EXPECT_EQ(abilitySkills, 39);
    EXPECT_EQ(maxLevels, (std::map<int32_t, int32_t>{{1, 10}, {3, 78}, {4, 10}, {5, 73}, {10, 9}}));
    // Charge, Staff Prowess and Mana Channel occur twice.
    EXPECT_EQ(icons.size(), 177u);
    EXPECT_EQ(skill_table::findRow(599), nullptr);
    EXPECT_EQ(skill_table::findRow(780), nullptr);
}

TEST_F(SkillDataTest, IconsFollowTheNameExceptTheListedOnes) {
    struct Case {
        int32_t id;
        const char* icon;
    };
    const Case cases[] = {
        {600, "knightly_training"}, {705, "natures_touch"},          {634, "magi-blood"},
        {606, "sword_master"},      {638, "ability_silence"},        {661, "gunpowder_proficiency"},
        {674, "blood_lust"},        {695, "camoflauge"},             {710, "weapon_master_ability"},
        {724, "disarm_ability"},    {745, "juggernaught"},           {750, "ice_blast"},
        {756, "dynamite"},          {739, "spirit_of_the_bear"},     {611, "into_the_fray"},
    };
    for (const Case& c : cases) EXPECT_STREQ(skill_table::findRow(c.id)->icon, c.icon) << c.id;
}

}  // namespace
}  // namespace keld
