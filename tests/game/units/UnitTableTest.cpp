// The unit table as the records built from it show it: identities, lists
// of the fixed fields, the set-up's rules and hand-worked rows.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "game/units/UnitData.h"
#include "game/units/UnitTable.h"
#include "support/GameDoubles.h"

namespace keld {
namespace {

class UnitTableTest : public ::testing::Test {
protected:
    // The record of the type at the level, upgraded step by step from a
    // fresh one (unlocked first where it starts locked).
    static std::unique_ptr<UnitData> built(int32_t type, int32_t level) {
        auto unit = std::make_unique<UnitData>(type);
        if (unit->unlocked == 0) {
            unit->unlocked = 1;
            unit->setUpData();
        }
        while (unit->level < level) unit->upgrade();
        return unit;
    }
    test::TestGameState state;
};

const std::set<int32_t> kHuman = {1054, 1055, 1056, 1057, 1058, 1059, 1060, 1061, 1062, 1063, 1064, 1065, 1066, 1067,
                                  1068, 1069, 1070, 1071, 1109, 1072, 1073, 1075, 1076, 1077, 1078, 1079, 1080, 1081,
                                  1083, 1086, 1087, 1088, 1089, 1090, 1091, 1092, 1093, 1096, 1098, 1099, 1100, 1101,
                                  1103, 1104, 1105};

TEST_F(UnitTableTest, IdsSidesAndRaces) {
    const std::map<int32_t, std::vector<int32_t>> races = {
        {0, {1054, 1055, 1056, 1057, 1058, 1059, 1060, 1061, 1062, 1063, 1064, 1065, 1066, 1067, 1068, 1069, 1070,
             1071, 1109}},
        {1, {1072, 1073, 1075, 1076, 1077, 1078, 1079, 1080, 1081, 1083, 1086}},
        {2, {1087, 1088, 1089, 1090, 1091, 1092, 1093}},
        {206, {1096, 1098, 1099, 1100, 1101, 1103, 1104, 1105}},
        {100, {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1012, 1118, 1127}},
        {101, {1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1110, 1112, 1113, 1114,
               1115, 1116, 1117}},
        {102, {1036, 1037, 1038, 1039, 1040, 1041, 1107}},
        {200, {1029, 1030, 1031, 1032, 1033, 1034, 1035, 1042, 1043, 1106, 1111}},
        {201, {1013, 1014, 1015}},
        {202, {1049, 1050, 1051, 1052, 1120}},
        {203, {1044, 1045, 1046, 1119}},
        {205, {1053}},
        {208, {1047, 1048, 1108}},
    };
    std::map<int32_t, int32_t> raceOf;
    for (const auto& [race, ids] : races)
        for (int32_t id : ids) raceOf[id] = race;
    ASSERT_EQ(unitTable().size(), 112u);
    ASSERT_EQ(raceOf.size(), 112u);
    const std::set<int32_t> without(std::begin(kUnitIdsWithoutEntry), std::end(kUnitIdsWithoutEntry));
    EXPECT_EQ(without.size(), 16u);
    for (int32_t id = 990; id <= 1130; ++id) {
        const bool listed = raceOf.count(id) > 0;
        EXPECT_EQ(findUnitEntry(id) != nullptr, listed) << id;
        if (id >= 1000 && id <= 1127) {
            EXPECT_NE(listed, without.count(id) > 0) << id;
        }
        if (!listed) continue;
        const UnitEntry& e = *findUnitEntry(id);
        EXPECT_EQ(e.race, raceOf[id]) << id;
        const int32_t side = e.race <= 2 || e.race == 206 ? 1 : 3;
        EXPECT_EQ(e.side, side) << id;
        EXPECT_EQ(kHuman.count(id) > 0, side == 1) << id;
        EXPECT_NE(std::strlen(e.name), 0u) << id;
        const bool counters = std::string(e.description).find("\n\nBest Counters: ") != std::string::npos;
        EXPECT_EQ(counters, side == 3) << id;
        EXPECT_NE(std::strlen(e.description), 0u) << id;
        std::set<std::string> keys;
        for (const UnitStatFormula& s : e.stats) keys.insert(s.key);
        for (const char* core : {"hpStat", "damageStat", "speedStat", "rotationStat", "squadMembers", "strengthValue"})
            EXPECT_TRUE(keys.count(core)) << id << " " << core;
        EXPECT_EQ(keys.size(), e.stats.size()) << id << " names a stat twice";
    }
    EXPECT_EQ(findUnitEntry(1054)->name, std::string("Bannerman"));
    EXPECT_EQ(findUnitEntry(1120)->name, std::string("Giant Leapard Spider"));
    EXPECT_EQ(findUnitEntry(1041)->name, std::string("Mummy Pharoah"));
}

TEST_F(UnitTableTest, FixedListsOfTheTable) {
    const std::map<int32_t, std::string> icons = {
        {1054, "icon_bannerman"}, {1055, "icon_footman"}, {1056, "icon_shield_knight"}, {1057, "icon_archer"},
        {1058, "icon_siege_archer"}, {1059, "icon_pikeman"}, {1060, "icon_captain"}, {1061, "icon_blackguard"},
        {1062, "icon_redguard"}, {1063, "icon_knight"}, {1064, "icon_paladin"}, {1065, "icon_torch_bearer"},
        {1066, "icon_repairman"}, {1067, "icon_priest"}, {1068, "icon_fire_mage"}, {1069, "icon_ice_mage"},
        {1070, "icon_giant"}, {1071, "icon_giant_archer"}, {1072, "icon_blunderbuss"}, {1073, "icon_rifleman"},
        {1075, "icon_dwarf_repairman"}, {1076, "icon_dwarf_graybeard"}, {1077, "icon_dwarf_miner"},
        {1078, "icon_dwarf_pathfinder"}, {1079, "icon_plainsman"}, {1080, "icon_ironbreaker"},
        {1081, "icon_forge_master"}, {1083, "icon_dwarf_cannon"}, {1086, "icon_dreadnaught"},
        {1087, "icon_wood_elf_warrior"}, {1088, "icon_elf_archer"}, {1089, "icon_elf_hunter"},
        {1090, "icon_elf_sniper"}, {1091, "icon_elf_lionguard"}, {1092, "icon_elf_assassin"},
        {1093, "icon_elven_healer"}, {1098, "icon_dryad"}, {1099, "icon_treeman"}, {1101, "icon_catapult"},
        {1103, "icon_war_rhino"}, {1104, "icon_war_elephant"}, {1109, "icon_bannerman"}};
    const std::set<int32_t> noPrice = {1029, 1030, 1031, 1032, 1033, 1034, 1035, 1042, 1043, 1049,
                                       1050, 1051, 1052, 1100, 1105, 1106, 1111, 1120};
    const std::set<int32_t> notBuildable = {1096, 1100, 1105};
    const std::set<int32_t> excluded = {1033, 1042, 1043, 1052, 1053, 1101};
    const std::set<int32_t> wallUnits = {1007, 1009, 1020, 1026, 1057, 1069, 1073, 1076, 1088, 1090};
    const std::set<int32_t> support = {1061, 1065, 1066, 1067, 1075, 1079, 1083, 1086, 1093, 1101, 1103};
    const std::map<int32_t, int32_t> increments = {{1054, 40}, {1060, 15}, {1076, 75}};
    const std::map<int32_t, int32_t> lockedPrices = {{1062, 10}, {1063, 10}, {1064, 10}, {1070, 10}, {1071, 10},
                                                     {1083, 10}, {1091, 10}, {1103, 15}, {1104, 20}};
    const std::map<int32_t, float> limits = {{1054, 4}, {1055, 50}, {1060, 4}, {1061, 1}, {1064, 3}, {1065, 3},
                                             {1066, 3}, {1067, 3}, {1075, 3}, {1076, 2}, {1081, 1}, {1093, 3},
                                             {1098, 10}, {1099, 3}, {1103, 2}, {1104, 1}, {1109, 1}};
    const std::map<int32_t, int32_t> missions = {
        {1056, 0}, {1059, 1}, {1072, 1}, {1044, 2}, {1045, 2}, {1046, 2}, {1087, 2}, {1065, 3}, {1066, 3},
        {1020, 4}, {1021, 4}, {1073, 4}, {1079, 4}, {1114, 4}, {1080, 5}, {1088, 6}, {1058, 7}, {1089, 7},
        {1064, 8}, {1078, 9}, {1093, 10}, {1075, 11}, {1086, 12}, {1063, 13}, {1077, 15}, {1091, 17},
        {1101, 18}, {1070, 19}, {1092, 21}, {1090, 23}, {1071, 25}};
    const std::map<int32_t, int32_t> lands = {{1067, 6004}, {1083, 6015}, {1068, 6018}, {1069, 6022}, {1098, 6029}};
    const std::map<int32_t, int32_t> buildingLevels = {{1061, 2}, {1060, 4}, {1076, 6}, {1103, 8}, {1104, 10}};
    const std::map<int32_t, std::pair<int32_t, int32_t>> heroUnlocks = {{1062, {0, 20}}, {1081, {1, 20}},
                                                                        {1099, {2, 20}}};
    state.local = 2;  // every record locked
    for (const UnitEntry& e : unitTable()) {
        const int32_t id = e.type;
        SCOPED_TRACE(id);
        UnitData unit(id);
        auto icon = icons.find(id);
        EXPECT_EQ(unit.icon, icon == icons.end() ? "" : icon->second);
        EXPECT_EQ(unit.cost.lowParts().empty(), noPrice.count(id) > 0);
        EXPECT_EQ(unit.buildable, notBuildable.count(id) ? 0 : 1);
        if (notBuildable.count(id)) {
            EXPECT_EQ(unit.description, "to do");
        }
        EXPECT_EQ(unit.excludedFromSpawnPoints, excluded.count(id) > 0);
        EXPECT_EQ(unit.category, wallUnits.count(id) ? 1 : support.count(id) ? 2 : 0);
        auto inc = increments.find(id);
        EXPECT_EQ(unit.costIncrement.getAmount("gold"), inc == increments.end() ? 0 : inc->second);
        auto locked = lockedPrices.find(id);
        EXPECT_EQ(unit.upgradeCost.getAmount("crystals"), locked == lockedPrices.end() ? 7 : locked->second);
        auto limit = limits.find(id);
        EXPECT_FLOAT_EQ(unit.maxAllowed, limit == limits.end() ? 0.0f : limit->second);
        auto mission = missions.find(id);
        EXPECT_EQ(unit.requiredMissionIndex, mission == missions.end() ? -1 : mission->second);
        auto land = lands.find(id);
        EXPECT_EQ(unit.requiredLandId, land == lands.end() ? -1 : land->second);
        if (unit.requiredLandId != -1) {
            EXPECT_GE(unit.requiredLandId, 6000);
            EXPECT_LE(unit.requiredLandId, 6034);
        }
        auto building = buildingLevels.find(id);
        EXPECT_FLOAT_EQ(unit.requiredBuildingId, building == buildingLevels.end() ? -1.0f : 2000.0f);
        EXPECT_FLOAT_EQ(unit.requiredBuildingLevel,
                        building == buildingLevels.end() ? -1.0f : static_cast<float>(building->second));
        auto hero = heroUnlocks.find(id);
        EXPECT_FLOAT_EQ(unit.unlockHeroType, hero == heroUnlocks.end() ? -1.0f : float(hero->second.first));
        EXPECT_FLOAT_EQ(unit.unlockHeroLevel, hero == heroUnlocks.end() ? -1.0f : float(hero->second.second));
        EXPECT_EQ(unit.maxLevel, 6);
        EXPECT_EQ(unit.recordKind, 1);
        EXPECT_EQ(unit.getClassName(), "UnitData");
    }
    // The Black Guard's limit grows with the level.
    state.local = 1;
    EXPECT_FLOAT_EQ(built(1061, 1)->maxAllowed, 1.0f);
    EXPECT_FLOAT_EQ(built(1061, 3)->maxAllowed, 3.0f);
}

TEST_F(UnitTableTest, EffectLinesAtLevelTwo) {
    struct Case {
        int32_t type;
        const char* text;
        std::vector<float> params;
    };
    const char* stun = "[param1]% Chance to stun for [param2]s.";
    const char* wallHit = "[param1]% Chance to hit wall units.";
    const char* charge = "Charge into combat at [param1] range.";
    const Case cases[] = {
        {1018, wallHit, {0.2f}},
        {1053, wallHit, {0.2f}},
        {1101, wallHit, {0.2f}},
        {1026, stun, {1, 3}},
        {1041, stun, {1, 3}},
        {1049, stun, {0.25f, 3}},
        {1069, stun, {1, 4}},
        {1088, stun, {0.35f, 3}},
        {1091, stun, {0.5f, 3}},
        {1056, charge, {600}},
        {1079, charge, {800}},
        {1060, "+[param1] Damage, +[param2] Defense, stacks up to [param3]x", {7, 7, 2}},
        {1064,
         "Heals a unit [param1] HP on death. [param2]% chance to heal a unit [param3] HP on hit. +[param4] HP, "
         "+[param5] damage permanently per undead kill. [param6]% chance to stun for [param7]s.",
         {200, 0.1f, 65, 20, 2, 0.35f, 5}},
        {1066, "Heals walls [param1] HP on summon, +[param2] HP/s.", {300, 2}},
        {1067, "Heal heroes [param1] HP on summon, +[param2] HP/s. Heal units [param3] HP.", {75, 2, 50}},
        {1072, "Cone of fire is [param1] degrees, force is [forceStat].", {60}},
        {1075, "Repair walls [param1] HP/s.", {2}},
        {1076, "Wall units get +[param1]% damage.", {0.4f}},
        {1077, "TNT does [param2] damage.", {0.1f, 40, 200, 240}},
        {1078, "Marked targets take +[param1]% extra damage. Enemies are marked for [param3]s.", {0.55f, 0.55f, 15}},
        {1081,
         "Nearby gunpowder units, towers, and siege units get +[param1]% damage. Nearby walls repair [param2] HP/s.",
         {0.6f, 1.5f}},
        {1093, "Heals nearby units [param4] HP/s. [param1]% Chance to stun for [param2]s.", {1, 5, 600, 1.5f}},
        // Parameters that no line shows.
        {1104, "", {15}},
        {1112, "", {25}},
        {1116, "", {0.07f}},
    };
    std::set<int32_t> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        covered.insert(c.type);
        auto unit = built(c.type, 2);
        EXPECT_EQ(unit->effectText, c.text);
        for (size_t i = 0; i < 7; ++i)
            EXPECT_FLOAT_EQ(unit->params[i], i < c.params.size() ? c.params[i] : 0.0f) << "param " << i + 1;
    }
    for (const UnitEntry& e : unitTable()) {
        if (covered.count(e.type)) continue;
        EXPECT_STREQ(e.effectText, "") << e.type;
        EXPECT_TRUE(e.params.empty()) << e.type;
    }
    EXPECT_EQ(built(1088, 2)->getDescription(), "35% Chance to stun for 3.0s.");
    EXPECT_EQ(built(1093, 2)->getDescription(), "Heals nearby units 1.5 HP/s. 100% Chance to stun for 5.0s.");
}

TEST_F(UnitTableTest, HandWorkedRowsAtLevelsOneAndSix) {
    // Per type: hp, damage and one more stat at levels 1 and 6, gold at 1
    // and 6 (-1: no price), ground and wall words.
    struct Row {
        int32_t type;
        float hp1, hp6, damage1, damage6;
        const char* key;
        float value1, value6;
        int64_t gold1, gold6;
        int32_t ground, wall;
    };
    const Row rows[] = {
        {1000, 60, 95, 10, 20, "squadMembers", 3, 5.5f, 55, 55, 1, 0},
        {1016, 40, 65, 4, 9, "squadMembers", 5, 5, 35, 35, 1, 0},
        {1029, 200, 450, 15, 30, "defenseStat", 40, 40, -1, -1, 0, 0},
        {1036, 600, 1350, 15, 30, "forceStat", 200, 200, 50, 50, 4, 0},
        {1013, 125, 250, 7, 12, "buildingArmorPiercingStat", 5, 30, 50, 50, 1, 0},
        {1049, 450, 950, 35, 70, "blockAngleStat", 180, 180, -1, -1, 0, 0},
        {1044, 150, 275, 30, 65, "rangeStat", 800, 800, 80, 80, 4, 0},
        {1045, 7500, 7500, 100, 100, "rangeStat", 2000, 2000, 500, 500, 10, 0},
        {1047, 150, 350, 50, 125, "defenseStat", 95, 95, 60, 60, 4, 0},
        {1053, 250, 500, 100, 350, "buildingArmorPiercingStat", 50, 100, 100, 100, 5, 0},
        {1020, 40, 65, 25, 50, "rangeStat", 2000, 3250, 40, 40, 3, 4},
        {1054, 100, 350, 0, 0, "armorStat", 35, 85, 35, 35, 0, 0},
        {1055, 80, 130, 2, 7, "squadMembers", 3, 8, 40, 40, 1, 0},
        {1056, 80, 130, 10, 15, "armorStat", 25, 75, 70, 70, 3, 0},
        {1057, 50, 75, 10, 20, "rangeStat", 750, 1500, 20, 20, 0, 2},
        {1060, 250, 500, 30, 80, "armorStat", 30, 65, 100, 100, 5, 0},
        {1062, 350, 725, 45, 145, "armorPiercingStat", 30, 80, 100, 100, 4, 0},
        {1064, 350, 725, 20, 35, "forceStat", 150, 275, 100, 100, 5, 0},
        {1065, 100, 225, 0, 0, "armorStat", 10, 60, 20, 0, 1, 0},
        {1067, 100, 225, 10, 20, "forceStat", 200, 700, 85, 85, 2, 0},
        {1072, 50, 75, 2, 7, "rangeStat", 200, 375, 40, 40, 4, 0},
        {1087, 50, 65, 10, 35, "weaponSkill", 30, 80, 100, 100, 3, 0},
        {1096, 100, 100, 20, 20, "rotationStat", 360, 360, 150, 150, 0, 0},
        {1099, 150, 400, 35, 110, "defenseStat", 60, 85, 150, 150, 0, 0},
        {1104, 7500, 12500, 50, 225, "defenseStat", 30, 30, 500, 500, 10, 0},
        {1109, 250, 250, 0, 0, "armorStat", 35, 35, 100, 100, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        auto one = built(r.type, 1);
        auto six = built(r.type, 6);
        EXPECT_FLOAT_EQ(one->hpStat, r.hp1);
        EXPECT_FLOAT_EQ(six->hpStat, r.hp6);
        EXPECT_FLOAT_EQ(one->damageStat, r.damage1);
        EXPECT_FLOAT_EQ(six->damageStat, r.damage6);
        EXPECT_FLOAT_EQ(*one->characterStatTable.at(r.key).value, r.value1) << r.key;
        EXPECT_FLOAT_EQ(*six->characterStatTable.at(r.key).value, r.value6) << r.key;
        EXPECT_EQ(one->cost.lowParts().empty() ? -1 : one->cost.getAmount("gold"), r.gold1);
        EXPECT_EQ(six->cost.lowParts().empty() ? -1 : six->cost.getAmount("gold"), r.gold6);
        EXPECT_EQ(six->groundPopulation, r.ground);
        EXPECT_EQ(six->wallPopulation, r.wall);
    }
    auto paladin = built(1064, 6);
    const float params[] = {600, 0.1f, 125, 60, 6, 0.55f, 9};
    for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(paladin->params[i], params[i]);
    EXPECT_FLOAT_EQ(paladin->maxAllowed, 3.0f);
    EXPECT_FLOAT_EQ(built(1105, 3)->damageStat, 30.0f);
    EXPECT_FLOAT_EQ(built(1104, 6)->params[0], 35.0f);
}

TEST_F(UnitTableTest, SetUpRules) {
    UnitData none(1010);
    EXPECT_EQ(none.name, "");
    EXPECT_EQ(none.description, "");
    EXPECT_EQ(none.maxLevel, 6);
    EXPECT_EQ(none.upgradeCost.getAmount("crystals"), 7);
    EXPECT_TRUE(none.sounds.empty());
    EXPECT_FLOAT_EQ(none.hpStat, 10.0f);
    state.inBattle = true;
    EXPECT_TRUE(none.getCost(1, 1).lowParts().empty());
    state.inBattle = false;

    const float runSpeeds[] = {12, 12, 12, 12, 12, 14.5f};
    UnitData rider(1035);
    rider.unlocked = 2;
    for (int level = 1; level <= 6; ++level) {
        SCOPED_TRACE(level);
        if (level > 1) rider.upgrade();
        EXPECT_FLOAT_EQ(rider.speedStat, 10.0f + 0.5f * float(level - 1));
        EXPECT_FLOAT_EQ(rider.runSpeedStat, runSpeeds[level - 1]);
    }
    for (int32_t type : {1047, 1048, 1108}) EXPECT_FLOAT_EQ(UnitData(type).defenseStat, 95.0f) << type;
    EXPECT_FLOAT_EQ(UnitData(1112).armorStat, 95.0f);
    EXPECT_FLOAT_EQ(UnitData(1047).armorPiercingStat, 100.0f);

    // Starting units of each side.
    for (int32_t type : {1000, 1054, 1055, 1057, 1056}) {
        UnitData unit(type);
        EXPECT_EQ(unit.unlocked, type == 1056 ? 0 : 2) << type;
        unit.upgrade();
        EXPECT_EQ(unit.level, type == 1056 ? 1 : 2) << type;
    }
    EXPECT_EQ(UnitData(1055).upgradeCost.getAmount("crystals"), 2);
    state.local = 3;
    for (int32_t type : {1000, 1054, 1055, 1057}) EXPECT_EQ(UnitData(type).unlocked, type == 1000 ? 2 : 0) << type;
    state.local = 1;

    // The crystal ladder by level, then none.
    const int64_t crystals[] = {2, 2, 3, 5, 10, 15, 20, 0};
    UnitData ladder(1000);
    for (int level = 1; level <= 8; ++level) {
        ladder.level = level;
        ladder.setUpData();
        EXPECT_EQ(ladder.upgradeCost.getAmount("crystals"), crystals[level - 1]) << level;
    }
    EXPECT_TRUE(ladder.upgradeCost.lowParts().empty());

    for (auto [type, price] : std::map<int32_t, int64_t>{{1104, 20}, {1062, 10}, {1103, 15}, {1059, 7}})
        EXPECT_EQ(UnitData(type).upgradeCost.getAmount("crystals"), price) << type;
    UnitData elephant(1104);
    elephant.upgrade();
    EXPECT_EQ(elephant.upgradeCost.getAmount("crystals"), 2) << "the locked price only while locked";

    state.freePurchase = true;
    for (const UnitEntry& e : unitTable()) EXPECT_EQ(UnitData(e.type).unlocked, 2) << e.type;
    EXPECT_EQ(UnitData(1010).unlocked, 2);
    state.freePurchase = false;

    auto torch6 = built(1065, 6);
    EXPECT_EQ(torch6->cost.getAmount("gold"), 0);
    EXPECT_EQ(built(1065, 1)->cost.getAmount("gold"), 20);
}

TEST_F(UnitTableTest, VoiceSounds) {
    const std::vector<std::string> boneGiant = {"bonegiant1.wav", "bonegiant2.wav", "bonegiant3.wav"};
    EXPECT_EQ(UnitData(1012).sounds, boneGiant);
    const std::vector<std::string> skeleton = {"skeleton1.wav", "skeleton2.wav", "skeleton3.wav", "skeleton4.wav"};
    EXPECT_EQ(UnitData(1001).sounds, skeleton);
    const std::vector<std::string> bannerman = {"Human Elite - 03a.wav", "Human Elite - 03b.wav",
                                                "Human Elite - 03c.wav", "Human Elite - 04a.wav",
                                                "Human Elite - 04b.wav", "Human Elite - 04c.wav"};
    EXPECT_EQ(UnitData(1109).sounds, bannerman);
    EXPECT_EQ(UnitData(1104).sounds, std::vector<std::string>{"elephant1.wav"});

    const std::set<int32_t> ownUndead = {1012, 1042, 1043};
    const std::set<int32_t> silentHuman = {1096, 1100, 1105};
    const std::regex pattern(
        "((Human Elite|Regular Human|Priest Human|Wizard Human|Dwarf|Elf) - [0-9]{2}[a-z]|"
        "[a-z]+[0-9]*)\\.wav");
    for (const UnitEntry& e : unitTable()) {
        SCOPED_TRACE(e.type);
        const bool own = e.side == 1 ? !silentHuman.count(e.type) : ownUndead.count(e.type) > 0;
        EXPECT_EQ(!e.sounds.empty(), own);
        for (const char* sound : e.sounds) EXPECT_TRUE(std::regex_match(sound, pattern)) << sound;
        if (!own) {
            std::vector<std::string> defaults;
            for (const char* s : raceDefaultSounds(e.race)) defaults.emplace_back(s);
            EXPECT_EQ(UnitData(e.type).sounds, defaults);
        }
    }
    EXPECT_TRUE(UnitData(1096).sounds.empty());
    EXPECT_TRUE(UnitData(1053).sounds.empty()) << "race 205 has no default";
    const std::vector<const char*> names = allUnitSoundNames();
    for (size_t i = 1; i < names.size(); ++i) EXPECT_LT(std::strcmp(names[i - 1], names[i]), 0);
    // Every voice the table gives is in the bundle.
    for (const char* name : names) {
        const std::string path = std::string(KELD_TEST_BUNDLE_DIR) + name;
        EXPECT_EQ(::access(path.c_str(), R_OK), 0) << name;
    }
}

}  // namespace
}  // namespace keld
