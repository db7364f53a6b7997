// Building records: the set-up by type and level, the prices by level and
// land, the effect text and unlock lines, and the saved form.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/string/StringMap.h"
#include "game/app/AtlasFrameTable.h"
#include "game/campaign/records/BattleTech.h"
#include "game/campaign/records/BuildingData.h"
#include "game/units/UnitData.h"
#include "support/GameDoubles.h"
#include "support/LogCapture.h"

namespace keld {
namespace {

int64_t crystalsOf(const GameCurrencyAmount& amount) { return amount.getAmount("crystals"); }

BuildingData* atLevel(BuildingData& record, int32_t level) {
    record.level = level;
    record.setUpData();
    return &record;
}

class BuildingDataTest : public ::testing::Test {
protected:
    test::TestGameState state;
};

TEST_F(BuildingDataTest, CastleCrystalAtLevelOne) {
    BuildingData crystal(2000);
    EXPECT_EQ(crystal.getClassName(), "BuildingData");
    EXPECT_EQ(crystal.recordKind, SVData::RecordKind::kBuilding);
    EXPECT_EQ(crystal.name, "Crystal");
    EXPECT_EQ(crystal.icon, "castle_crystal");
    EXPECT_EQ(crystal.description, "The heart of the castle. Once this falls, you lose!");
    EXPECT_EQ(crystal.modelSubType, 4);
    EXPECT_FLOAT_EQ(crystal.hpStat, 150.0f);
    EXPECT_FLOAT_EQ(crystal.currentHp, 150.0f);
    EXPECT_FLOAT_EQ(crystal.params[0], 1.0f);
    EXPECT_EQ(crystal.maxLevel, 10);
    EXPECT_EQ(crystal.unlocked, 1);
    EXPECT_EQ(crystalsOf(crystal.upgradeCost), 3);
    EXPECT_TRUE(crystal.cost.lowParts().empty());
    EXPECT_EQ(crystal.formatDescription(), "Heals nearby heroes 1.0 HP/s.");
    EXPECT_EQ(crystal.getDescription(), "Heals nearby heroes 1.0 HP/s.");
}

struct BuildingStatCase {
    int32_t id;
    int32_t level;
    float hp, armor, damage, armorPiercing, range, rotation;
    float p1, p2, p3, p4;
};

// Untouched stats keep the record's defaults (hp 10, damage 1, armour 0,
// range 0, rotation 12, params 0).
TEST_F(BuildingDataTest, StatsByTypeAndLevel) {
    const BuildingStatCase cases[] = {
        {2000, 4, 375, 0, 1, 0, 0, 12, 4, 0, 0, 0},
        {2001, 3, 350, 25, 1, 0, 0, 12, 0, 0, 0, 0},
        {2002, 2, 300, 0, 1, 0, 0, 12, 0, 0, 0, 0},
        {2003, 2, 10, 0, 85, 8, 6000, 2, 30, 0, 0, 0},
        {2004, 1, 10, 0, 175, 50, 10000, 4, 45, 0, 0, 0},
        {2004, 3, 10, 0, 325, 70, 10000, 4, 45, 0, 0, 0},
        {2005, 3, 10, 0, 30, 0, 700, 0, 10, 0.2f, 300, 5},
    };
    for (const BuildingStatCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " at " + std::to_string(c.level));
        BuildingData record(c.id);
        atLevel(record, c.level);
        EXPECT_FLOAT_EQ(record.hpStat, c.hp);
        EXPECT_FLOAT_EQ(record.armorStat, c.armor);
        EXPECT_FLOAT_EQ(record.damageStat, c.damage);
        EXPECT_FLOAT_EQ(record.armorPiercingStat, c.armorPiercing);
        EXPECT_FLOAT_EQ(record.rangeStat, c.range);
        EXPECT_FLOAT_EQ(record.rotationStat, c.rotation);
        EXPECT_FLOAT_EQ(record.params[0], c.p1);
        EXPECT_FLOAT_EQ(record.params[1], c.p2);
        EXPECT_FLOAT_EQ(record.params[2], c.p3);
        EXPECT_FLOAT_EQ(record.params[3], c.p4);
        EXPECT_FLOAT_EQ(record.speedStat, 0.0f);
        EXPECT_FLOAT_EQ(record.weightStat, -1.0f);
    }
}

TEST_F(BuildingDataTest, NamesKindsAndTexts) {
    struct Case {
        int32_t id;
        const char* name;
        const char* icon;
        int32_t subType, category, buildable;
        const char* descriptionEnd;
    };
    const char* towers = "All towers are permanent structures that cannot be destroyed by the enemy.";
    const Case cases[] = {
        {2001, "Wall", "walls", 3, 0, 1, "creates a safe haven to retreat to."},
        {2002, "Forge", "", -1, 0, 0, "This building doesn't do anything."},
        {2003, "Cannon Tower", "cannon_tower", 5, 3, 1, towers},
        {2004, "Ballista Tower", "ballista_tower", 5, 3, 1, towers},
        {2005, "Crystal Tower", "crystal_tower", 5, 3, 1, towers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        BuildingData record(c.id);
        EXPECT_EQ(record.name, c.name);
        EXPECT_EQ(record.icon, c.icon);
        EXPECT_EQ(record.modelSubType, c.subType);
        EXPECT_EQ(record.category, c.category);
        EXPECT_EQ(record.buildable, c.buildable);
        const std::string end = c.descriptionEnd;
        ASSERT_GE(record.description.size(), end.size());
        EXPECT_EQ(record.description.substr(record.description.size() - end.size()), end);
    }
    BuildingData cannon(2003);
    EXPECT_EQ(cannon.description,
              "A powerful turret with good damage, long range and a large blast radius. Note that Cannon Towers "
              "have a minimum range. All towers are permanent structures that cannot be destroyed by the enemy.");
}

// Build and upgrade prices in crystals by level; -1 no build price.
TEST_F(BuildingDataTest, PricesByLevel) {
    const std::map<int32_t, std::pair<int64_t, std::vector<int64_t>>> table = {
        {2000, {-1, {3, 5, 7, 9, 11, 14, 17, 20, 25}}},
        {2001, {-1, {2, 4, 7, 9, 11, 14, 17, 20, 25}}},
        {2002, {-1, {0, 0, 0}}},
        {2003, {7, {5, 7, 10, 15, 25, 36, 49}}},
        {2004, {7, {5, 7, 10, 15, 25, 36, 49}}},
        {2005, {5, {3, 5, 8, 12, 22, 33, 46}}},
    };
    for (const auto& [id, prices] : table) {
        BuildingData record(id);
        for (size_t i = 0; i < prices.second.size(); ++i) {
            SCOPED_TRACE(std::to_string(id) + " at " + std::to_string(record.level));
            EXPECT_EQ(record.level, static_cast<int32_t>(i) + 1);
            EXPECT_EQ(crystalsOf(record.upgradeCost), prices.second[i]);
            if (prices.first < 0) {
                EXPECT_TRUE(record.cost.lowParts().empty());
            } else {
                EXPECT_EQ(crystalsOf(record.cost), prices.first);
            }
            record.upgrade();
        }
    }
}

TEST_F(BuildingDataTest, CrystalTowerTextAndPricesAtOneAndSix) {
    BuildingData tower(2005);
    EXPECT_EQ(tower.formatDescription(), "10% chance to chain to nearby enemies.");
    EXPECT_EQ(crystalsOf(tower.cost), 5);
    EXPECT_EQ(crystalsOf(tower.upgradeCost), 3);
    atLevel(tower, 6);
    EXPECT_EQ(crystalsOf(tower.upgradeCost), 33);
    EXPECT_EQ(tower.formatDescription(), "35% chance to chain to nearby enemies.");
    BuildingData cannon(2003);
    atLevel(cannon, 6);
    EXPECT_EQ(crystalsOf(cannon.upgradeCost), 36);
    EXPECT_EQ(crystalsOf(cannon.cost), 7);
}

TEST_F(BuildingDataTest, WallAtLevelTenKeepsTheLastPrice) {
    BuildingData upgraded(2001);
    atLevel(upgraded, 9);
    upgraded.upgrade();
    EXPECT_EQ(upgraded.level, 10);
    EXPECT_EQ(crystalsOf(upgraded.upgradeCost), 25);
    upgraded.upgrade();
    EXPECT_EQ(crystalsOf(upgraded.upgradeCost), 25);

    BuildingData restored(2001);
    atLevel(restored, 10);
    EXPECT_EQ(crystalsOf(restored.upgradeCost), 2);
    EXPECT_FLOAT_EQ(restored.hpStat, 1050.0f);
}

TEST_F(BuildingDataTest, TowersTopOutByNewGamePlus) {
    for (int32_t id = 2003; id <= 2005; ++id) {
        BuildingData tower(id);
        EXPECT_EQ(tower.maxLevel, 5);
        state.profile["newGamePlusCount"] = 10;
        tower.setUpData();
        EXPECT_EQ(tower.maxLevel, 15);
        state.profile["newGamePlusCount"] = 0;
    }
    state.profile["newGamePlusCount"] = 10;
    EXPECT_EQ(BuildingData(2001).maxLevel, 10);
    EXPECT_EQ(BuildingData(2002).maxLevel, 10);
    state.profile["newGamePlusCount"] = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(BuildingData(2004).maxLevel, std::numeric_limits<int32_t>::max());
}

TEST_F(BuildingDataTest, UnknownIdSetsOnlyTheCommonValues) {
    for (int32_t id : {-1, 1999, 2006}) {
        SCOPED_TRACE(id);
        BuildingData record(id);
        EXPECT_EQ(record.maxLevel, 10);
        EXPECT_FLOAT_EQ(record.weightStat, -1.0f);
        EXPECT_FLOAT_EQ(record.speedStat, 0.0f);
        EXPECT_TRUE(record.name.empty());
        EXPECT_TRUE(record.icon.empty());
        EXPECT_EQ(record.modelSubType, -1);
        EXPECT_FLOAT_EQ(record.hpStat, 10.0f);
        EXPECT_FLOAT_EQ(record.currentHp, 10.0f);
        EXPECT_TRUE(record.upgradeCost.lowParts().empty());
        EXPECT_TRUE(record.cost.lowParts().empty());
        EXPECT_TRUE(record.effectText.empty());
    }
}

TEST_F(BuildingDataTest, TowerTest) {
    const std::map<int32_t, bool> cases = {{1999, false}, {2000, false}, {2002, false}, {2003, true},
                                           {2004, true},  {2005, true},  {2006, false}, {-1, false}};
    for (const auto& [id, tower] : cases) {
        EXPECT_EQ(BuildingData::isTower(id), tower) << id;
        EXPECT_EQ(BuildingData(id).isTowerRecord(), tower) << id;
    }
}

TEST_F(BuildingDataTest, UpgradeNeverUnlocks) {
    BuildingData wall(2001);
    wall.unlocked = 0;
    wall.upgrade();
    EXPECT_EQ(wall.level, 2);
    EXPECT_EQ(wall.unlocked, 0);
    wall.levelUp();
    EXPECT_EQ(wall.level, 3);
    EXPECT_FLOAT_EQ(wall.hpStat, 350.0f);
}

TEST_F(BuildingDataTest, PriceByPlayerTeamAndLand) {
    test::TestCampaign lands;
    state.local = 1;
    state.landId = 6000;
    lands.landBuildings = {{6000, 2001, 0}, {6000, 2003, 0}, {6001, 2005, 0}};

    BuildingData wall(2001);
    atLevel(wall, 3);
    EXPECT_EQ(crystalsOf(wall.getCost(1, 1)), 7);
    EXPECT_TRUE(wall.getCost(1, 2).lowParts().empty());
    EXPECT_TRUE(wall.getCost(2, 1).lowParts().empty());

    BuildingData crystal(2000);
    EXPECT_TRUE(crystal.getCost(1, 1).lowParts().empty());

    BuildingData cannon(2003);
    EXPECT_EQ(crystalsOf(cannon.getCost(1, 1)), 5);
    cannon.buildingIndex = 1;
    EXPECT_EQ(crystalsOf(cannon.getCost(1, 1)), 7);
    lands.landBuildings.insert({6000, 2003, 1});
    EXPECT_EQ(crystalsOf(cannon.getCost(1, 1)), 5);

    // The crystal tower stands on another land only.
    BuildingData crystalTower(2005);
    EXPECT_EQ(crystalsOf(crystalTower.getCost(1, 1)), 5);
    state.landId = 6001;
    EXPECT_EQ(crystalsOf(crystalTower.getCost(1, 1)), 3);

    state.landId = 0;
    EXPECT_EQ(crystalsOf(cannon.getCost(1, 1)), 7);
}

class UnlockingRecord : public SVData {
public:
    UnlockingRecord(int32_t id, int32_t kind, const char* recordName, float building, float buildingLevel,
                    int32_t team = -1)
        : SVData(id) {
        recordKind = kind;
        name = recordName;
        requiredBuildingId = building;
        requiredBuildingLevel = buildingLevel;
        ownerTeam = team;
    }
};

TEST_F(BuildingDataTest, DescriptionListsWhatTheLevelUnlocks) {
    UnlockingRecord tech(3003, SVData::RecordKind::kBattleTech, "Magic Imbuement", 2000, 3);
    UnlockingRecord unit(1067, SVData::RecordKind::kUnitOrHero, "Priest", 2000, 3);
    UnlockingRecord ownUnit(1070, SVData::RecordKind::kUnitOrHero, "Own", 2000, 3, 1);
    UnlockingRecord otherTeam(1071, SVData::RecordKind::kUnitOrHero, "Other Team", 2000, 3, 2);
    UnlockingRecord otherLevel(1072, SVData::RecordKind::kUnitOrHero, "Other Level", 2000, 4);
    UnlockingRecord otherBuilding(1073, SVData::RecordKind::kUnitOrHero, "Other Building", 2001, 3);
    UnlockingRecord land(6005, SVData::RecordKind::kMapLand, "Land", 2000, 3);
    for (UnlockingRecord* r : {&tech, &unit, &ownUnit, &otherTeam, &otherLevel, &otherBuilding, &land}) {
        state.registry[r->type] = r;
    }
    state.registry[9000] = nullptr;

    BuildingData crystal(2000);
    atLevel(crystal, 3);
    EXPECT_EQ(crystal.getDescription(),
              "Heals nearby heroes 3.0 HP/s.\nUnlocks the Priest unit.\nUnlocks the Own unit.\n"
              "Unlocks the Magic Imbuement research.");

    // No effect text: the first line without a break before it.
    otherBuilding.requiredBuildingLevel = 1;
    BuildingData wall(2001);
    EXPECT_EQ(wall.formatDescription(), "");
    EXPECT_EQ(wall.getDescription(), "Unlocks the Other Building unit.");
    EXPECT_EQ(BuildingData(2002).getDescription(), "");
}

TEST_F(BuildingDataTest, MarkersByWhatFollowsThem) {
    BuildingData record(2005);
    record.params[0] = 2.56f;
    record.params[5] = 7.0f;
    const std::pair<const char*, const char*> cases[] = {
        {"[param1]", "3"},
        {"[param1]s left", "2.6s left"},
        {"[param1]% more", "256% more"},
        {"[param1] HP/s", "2.6 HP/s"},
        {"[param1] HP per s", "3 HP per s"},
        {"[param1] and [param1]", "3 and 3"},
        {"[param6] [param4]", "[param6] 5"},
        {"[rangeStat] range", "500 range"},
    };
    for (const auto& [text, expected] : cases) {
        record.effectText = text;
        EXPECT_EQ(record.formatDescription(), expected) << text;
    }
}

TEST_F(BuildingDataTest, SavedFormRoundTrips) {
    BuildingData tower(2005);
    atLevel(tower, 4);
    tower.buildingIndex = 2;
    tower.unlocked = 0;
    tower.currentHp = 123.5f;
    const std::string saved = tower.serializeProperties();

    BuildingData loaded(-1);
    loaded.deserializeProperties(saved);
    loaded.setUpData();
    EXPECT_EQ(loaded.type, 2005);
    EXPECT_EQ(loaded.level, 4);
    EXPECT_EQ(loaded.unlocked, 0);
    EXPECT_EQ(loaded.buildingIndex, 2);
    EXPECT_FLOAT_EQ(loaded.currentHp, 123.5f);
    EXPECT_EQ(loaded.name, "Crystal Tower");
    EXPECT_EQ(crystalsOf(loaded.upgradeCost), 12);
    EXPECT_EQ(loaded.serializeProperties(), saved);
}

// A level below 1 is refused with one line; a huge one prices within int32.
TEST_F(BuildingDataTest, SavedLevelsOutOfRange) {
    {
        test::LogCapture log;
        BuildingData wall(2001);
        wall.deserializeProperties(packStringMap({{"type", "2001"}, {"level", "0"}, {"buildingIndex", "1"}}));
        EXPECT_EQ(wall.level, 1);
        EXPECT_EQ(wall.buildingIndex, 1);
        EXPECT_EQ(log.matching("level").size(), 1u);
    }
    constexpr int32_t kTop = std::numeric_limits<int32_t>::max();
    const std::tuple<int32_t, int32_t, int64_t> cases[] = {
        {2003, 46340, 2147395600}, {2003, 46341, kTop}, {2004, kTop, kTop},
        {2005, 46340, 2147395597}, {2005, 46341, kTop}, {2005, kTop, kTop},
    };
    for (const auto& [id, level, price] : cases) {
        SCOPED_TRACE(std::to_string(id) + " at " + std::to_string(level));
        BuildingData tower(id);
        tower.deserializeProperties(packStringMap({{"level", std::to_string(level)}}));
        tower.setUpData();
        EXPECT_EQ(tower.level, level);
        EXPECT_EQ(crystalsOf(tower.upgradeCost), price);
    }
    BuildingData top(2000);
    atLevel(top, kTop);
    top.upgrade();
    top.levelUp();
    EXPECT_EQ(top.level, kTop);
    EXPECT_FLOAT_EQ(top.params[0], static_cast<float>(kTop));
}

// The castle's build and research windows show these icons from the game's atlas.
TEST_F(BuildingDataTest, IconsAreAtlasFrames) {
    for (int32_t id = 2000; id <= 2005; ++id) {
        const std::string icon = BuildingData(id).icon;
        if (id == 2002) {
            EXPECT_TRUE(icon.empty());
            continue;
        }
        EXPECT_NE(game::AtlasFrameTable::find(icon), nullptr) << id << " " << icon;
    }
    for (int32_t id = 3000; id <= 3024; ++id) {
        if (id == 3010) continue;
        const std::string icon = BattleTech(id).icon;
        ASSERT_FALSE(icon.empty()) << id;
        EXPECT_NE(game::AtlasFrameTable::find(icon), nullptr) << id << " " << icon;
    }
}

}  // namespace
}  // namespace keld
