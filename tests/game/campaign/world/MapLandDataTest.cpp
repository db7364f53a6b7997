// The world map's lands: their table, the rewards each unlocks, building
// lists and their numbering, the save string (hostile ones too) and who
// owns each land's castle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/object/Object.h"
#include "engine/core/string/StringMap.h"
#include "game/campaign/records/BattleTech.h"
#include "game/campaign/records/BuildingData.h"
#include "game/campaign/records/MapReward.h"
#include "game/campaign/world/MapLandData.h"
#include "game/units/UnitData.h"
#include "tests/support/GameDoubles.h"

namespace keld::test::map_land_cases {

// id, name, kind, terrain, strength, x, y, map model, links, other values.
struct ExpectedRow {
    int32_t id;
    const char* name;
    int32_t landKind;
    int32_t terrain;
    int32_t strength;
    float x;
    float y;
    const char* model;
    const char* links;
    const char* other;
};

const ExpectedRow kExpectedRows[] = {
    {6000, "Castle Rizavad", 0, -1, 3, 0.68f, 0.06f, "", "6002,6003,6004", "isMainCastle, underAttack 0"},
    {6001, "Scarwood Keep", 1, -1, 3, 0.47f, 0.94f, "", "6026,6028", "missionType 1, shieldObelisks 3"},
    {6002, "Rozevir's Bog", 2, 2, 1, 0.47f, 0.11f, "swamp1.rkm2", "6000,6003,6009", ""},
    {6003, "Vodara Plains", 2, 0, 1, 0.67f, 0.2f, "plains1.rkm2", "6000,6002,6004,6005,6007,6008", ""},
    {6004, "Varle Monestary", 2, 0, 1, 0.82f, 0.06f, "plains_church.rkm2", "6000,6003,6005", ""},
    {6005, "Desecated Swamp", 2, 2, 3, 0.83f, 0.22f, "swamp_long.rkm2", "6003,6004,6006,6007", ""},
    {6006, "Garring Village", 2, 3, 7, 0.94f, 0.27f, "forest_village.rkm2", "6005,6007,6031", "isVillage"},
    {6007, "Rizori", 2, 1, 7, 0.73f, 0.41f, "desert1.rkm2", "6003,6005,6006,6016,6025,6031", ""},
    {6008, "Longdale", 2, 0, 6, 0.54f, 0.33f, "plains5_village.rkm2", "6003,6009,6013,6025", "isVillage"},
    {6009, "Wolvesley", 2, 3, 6, 0.35f, 0.17f, "forest_obstacles.rkm2", "6002,6008,6010,6011", ""},
    {6010, "Swamp of Sorrow", 2, 2, 7, 0.21f, 0.08f, "swamp_obstacles.rkm2", "6009,6011", ""},
    {6011, "Dresden Forest", 2, 3, 6, 0.13f, 0.24f, "forest_long.rkm2", "6009,6010,6029", ""},
    {6012, "Widow's Peak", 2, 5, 12, 0.26f, 0.44f, "mountains_obstacles_dwarf_statue.rkm2", "6013,6017,6023,6029", ""},
    {6013, "Windsor Desert", 2, 1, 10, 0.42f, 0.44f, "desert_long.rkm2", "6008,6012,6017,6025", ""},
    {6014, "Falkerstone Mountains", 2, 5, 15, 0.77f, 0.67f, "mountains_long.rkm2", "6015,6016,6021,6022,6025", ""},
    {6015, "Kraggs Keep", 2, 5, 18, 0.91f, 0.75f, "mountains1_dwarfkeep.rkm2", "6014,6021", ""},
    {6016, "Auglire Wood", 2, 3, 12, 0.85f, 0.52f, "forest1.rkm2", "6007,6014,6025,6031", ""},
    {6017, "Blire Village", 2, 1, 13, 0.35f, 0.53f, "desert_village.rkm2", "6012,6013,6018", "isVillage"},
    {6018, "Twin Towers", 2, 1, 15, 0.34f, 0.65f, "desert_obstacles_mage_towers.rkm2", "6017,6019,6026,6027", ""},
    {6019, "Jintaro", 2, 4, 17, 0.28f, 0.8f, "ice_obstacles.rkm2", "6018,6020,6023,6026,6030", ""},
    {6020, "Talkut", 2, 4, 20, 0.26f, 0.9f, "ice1.rkm2", "6019,6030", ""},
    {6021, "Allerton Village", 2, 4, 19, 0.82f, 0.82f, "ice_village.rkm2", "6014,6015,6022,6024,6028", "isVillage"},
    {6022, "Ice Temple", 2, 4, 17, 0.69f, 0.73f, "ice_long_mage_tower.rkm2", "6014,6021,6027,6028", ""},
    {6023, "Woodsford", 2, 3, 15, 0.06f, 0.67f, "forest1.rkm2", "6012,6019,6029,6030", ""},
    {6024, "Marshwood", 2, 2, 20, 0.8f, 0.96f, "swamp1.rkm2", "6021,6028", ""},
    {6025, "Aysel", 2, 0, 12, 0.58f, 0.5f, "plains3_long.rkm2", "6007,6008,6013,6014,6016,6027", ""},
    {6026, "Stappleton Plains", 2, 0, 20, 0.41f, 0.8f, "plains1.rkm2", "6001,6018,6019,6027,6028", ""},
    {6027, "Rillion Highlands", 2, 0, 16, 0.54f, 0.7f, "plains4_obstacles.rkm2", "6018,6022,6025,6026,6028", ""},
    {6028, "Gallbury", 2, 0, 20, 0.59f, 0.88f, "plains3_long.rkm2", "6001,6021,6022,6024,6026,6027", ""},
    {6029, "Treefolk Woods", 2, 3, 15, 0.06f, 0.38f, "forest_obstacles_elven_house.rkm2", "6011,6012,6023", ""},
    {6030, "Calterburry", 2, 5, 18, 0.07f, 0.82f, "mountain_village.rkm2", "6019,6020,6023", "isVillage"},
    {6031, "Shimze Bog", 2, 2, 17, 0.96f, 0.42f, "swamp_obstacles.rkm2", "6006,6007,6016", ""},
    {6032, "Castle Rizavad", 0, -1, 0, 0.0f, 0.0f, "", "", "isHidden, mirrorsCastle"},
    {6033, "Dueling Lands", 2, 0, 0, 0.0f, 0.0f, "", "", "isHidden, mirrorsCastle"},
    {6034, "Rizavad Arena", 2, 0, 0, 0.0f, 0.0f, "arena.rkm2", "", "isHidden, missionType 5"},
};

struct ExpectedText {
    int32_t id;
    const char* text;
};

const ExpectedText kExpectedDescriptions[] = {
    {6000, "The last remaining bastion of defense."},
    {6001, "The enemy’s stronghold."},
    {6002, "Rozevir's spirit is said to rest here. "},
    {6003, "A quiet land, once used for grazing livestock."},
    {6004, "Home of the Varle Priests, renowned for their healing abilities."},
    {6005, "Many great heroes have been lost here."},
    {6006, "The locals here are said to be allies with the Wood Elves."},
    {6007, "A desert wasteland."},
    {6008, "A small village nestled in the plains."},
    {6009, "A dark forest."},
    {6010, "A land once used as a place to dispose of diseased bodies."},
    {6011, "A quiet strip of forest."},
    {6012, "Once a Dwarf outpost."},
    {6013, "A barren, dusty land."},
    {6014, "A dangerous mountain pass."},
    {6015, "A once majestic Dwarf Keep, long since destroyed by the Undead."},
    {6016, "It is said faires once resided here."},
    {6017, "Those who live here have adapted to the harsh ways of the desert."},
    {6018, "The school of the Fire Mages."},
    {6019, "A barren iceland."},
    {6020, "The few giants that remain are from here."},
    {6021, "They were once a thriving fishing village."},
    {6022, "The last remnant of the Ice Mages."},
    {6023, "A dangerous place to be at night."},
    {6024, "A terrible wasteland."},
    {6025, "A verdent pasture."},
    {6026, "Once home to a great city, it is now barren."},
    {6027, "A quiet grassland."},
    {6028, "Home of the famous Gall Flower."},
    {6029, "An old Elven Temple rests here."},
    {6030, "The people settled here to try to escape the scourge."},
    {6031, "Shimze was an infamous assassin, said to have perished here."},
};

// Lands, then entries as "(kind, density, radius), ..." or "none".
struct ExpectedList {
    const char* lands;
    const char* entries;
};

const ExpectedList kExpectedProps[] = {
    {"6000", "(0, 0.05, 1500), (3, 0.3, 300), (3, 0.1, 1000), (3, 0.03, 1500), (3, 0.01, 3500), (8, 0.02, 1500)"},
    {"6001", "(0, 0.07, 1500), (10, 0.07, 1500), (3, 0.08, 1500), (3, 0.05, 3500), (6, 0.15, 1500), (6, 0.2, 3500)"},
    {"6002,6005,6010,6031", "(0, 0.15, 1500), (6, 0.15, 1500), (6, 0.2, 3500), (10, 0.07, 1500)"},
    {"6024", "(0, 0.15, 1500), (6, 0.15, 1500), (6, 0.2, 3500)"},
    {"6003,6004,6008,6025,6026,6027,6028,6033", "(3, 1.0, 1000), (8, 0.25, 3500), (2, 0.25, 3500)"},
    {"6006,6009,6011,6016,6023,6029", "(2, 0.15, 1500), (8, 0.25, 1500), (4, 0.2, 1500), (4, 0.15, 3500), (1, 0.15, 1500)"},
    {"6007,6013,6017,6018", "(0, 0.15, 1500)"},
    {"6012,6014,6015", "(0, 0.35, 1500)"},
    {"6030", "(0, 0.5, 1500)"},
    {"6019,6020,6021,6022", "(9, 0.05, 1500)"},
    {"6032", "(0, 0.07, 1500), (3, 0.08, 1500), (3, 0.05, 3500), (8, 0.02, 1500)"},
    {"6034", "none"},
};

const ExpectedList kExpectedRewards[] = {
    {"6003,6007,6008,6009,6011,6013,6014,6016,6017,6023,6027,6028,6030", "type 0, amount 1, param 5"},
    {"6019", "type 0, amount 5, param 10"},
    {"6026", "type 0, amount 3, param 5"},
    {"6002", "type 2, amount 0.04"},
    {"6005", "type 2, amount 0.03"},
    {"6010", "type 2, amount 0.06"},
    {"6024,6031", "type 2, amount 0.1"},
    {"6006", "type 3, unit 1087, param 0.1"},
    {"6012", "type 3, unit 1073, param 0.1"},
    {"6020", "type 3, unit 1070, param 0.2"},
    {"6021", "type 3, unit 1079, param 0.25"},
    {"6025", "type 3, unit 1059, param 0.1"},
};

std::vector<int32_t> idList(const std::string& text) {
    std::vector<int32_t> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) out.push_back(std::stoi(item));
    return out;
}

// The value after "key " in a row's other values, or the fallback.
int32_t otherValue(const std::string& other, const std::string& key, int32_t fallback) {
    const size_t at = other.find(key + " ");
    return at == std::string::npos ? fallback : std::stoi(other.substr(at + key.size() + 1));
}

bool hasFlag(const std::string& other, const std::string& flag) { return other.find(flag) != std::string::npos; }

std::string propsText(const MapLandData& land) {
    if (land.groundProps.empty()) return "none";
    std::string out;
    for (const LandGroundProp& p : land.groundProps) {
        if (!out.empty()) out += ", ";
        std::ostringstream item;
        item << "(" << p.kind << ", " << p.density << ", " << p.radius << ")";
        out += item.str();
    }
    return out;
}

// The table reward as the table writes it.
std::string rewardText(const MapReward& r) {
    std::ostringstream out;
    out << "type " << r.rewardType;
    if (r.rewardType == MapReward::kUnitDiscount) {
        out << ", unit " << r.amount << ", param " << r.param;
    } else {
        out << ", amount " << r.amount;
        if (r.rewardType == MapReward::kCrystalsEveryBattles) out << ", param " << r.param;
    }
    return out.str();
}

// The table's "1.0" is written "1" by a stream.
std::string normalised(std::string text) {
    for (size_t at; (at = text.find(".0,")) != std::string::npos || (at = text.find(".0)")) != std::string::npos;) {
        text.erase(at, 2);
    }
    return text;
}

class MapLandTest : public ::testing::Test {
protected:
    void TearDown() override {
        state.registry.clear();
        // Lands first: they let go of their rewards in the active list.
        while (!records.empty()) records.pop_back();
        deleteDeferredObjects();
    }

    // The unit and tech records, then the lands, as the profile makes them.
    void buildWorld() {
        for (int32_t id = 1000; id <= 1120; ++id) keep(new UnitData(id));
        for (int32_t id = BattleTech::kFirstId; id <= BattleTech::kLastId; ++id) keep(new BattleTech(id));
        for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) keep(new MapLandData(id));
    }
    SVData* keep(SVData* record) {
        records.emplace_back(record);
        state.registry[record->type] = record;
        return record;
    }
    MapLandData& land(int32_t id) { return *dynamic_cast<MapLandData*>(state.registry.at(id)); }

    static std::vector<int32_t> types(const MapLandData& land) {
        std::vector<int32_t> out;
        for (size_t i = 0; i < land.buildings.size(); ++i) out.push_back(land.buildingAt(static_cast<int32_t>(i))->type);
        return out;
    }

    TestGameState state;
    std::vector<std::unique_ptr<SVData>> records;
};

TEST_F(MapLandTest, EveryLandMatchesTheTable) {
    buildWorld();
    ASSERT_EQ(std::size(kExpectedRows), 35u);
    for (const ExpectedRow& row : kExpectedRows) {
        SCOPED_TRACE(row.id);
        const MapLandData& l = land(row.id);
        const std::string other = row.other;
        EXPECT_EQ(l.getClassName(), "MapLandData");
        EXPECT_EQ(l.recordKind, SVData::RecordKind::kMapLand);
        EXPECT_EQ(l.name, row.name);
        EXPECT_EQ(l.landKind, row.landKind);
        EXPECT_EQ(l.terrain, row.terrain);
        EXPECT_EQ(l.cumulativeStrengthValue, row.strength);
        EXPECT_EQ(l.getIntProperty("cumulativeStrengthValue"), row.strength);
        EXPECT_FLOAT_EQ(l.mapX, row.x);
        EXPECT_FLOAT_EQ(l.mapY, row.y);
        EXPECT_EQ(l.mapModel, row.model);
        const std::vector<int32_t> links = idList(row.links);
        EXPECT_EQ(l.linkedLands, std::set<int32_t>(links.begin(), links.end()));
        EXPECT_EQ(l.isMainCastle, hasFlag(other, "isMainCastle"));
        EXPECT_EQ(l.isVillage, hasFlag(other, "isVillage"));
        EXPECT_EQ(l.isHidden, hasFlag(other, "isHidden"));
        EXPECT_EQ(l.mirrorsCastle, hasFlag(other, "mirrorsCastle"));
        EXPECT_EQ(l.missionType, otherValue(other, "missionType", -1));
        EXPECT_EQ(l.shieldObelisks, otherValue(other, "shieldObelisks", 0));
        EXPECT_EQ(l.underAttack, otherValue(other, "underAttack", -1));
        EXPECT_EQ(l.level, 1);
        EXPECT_EQ(l.daysHeld, 0);
        EXPECT_EQ(l.levelRandSeed, -1);
        EXPECT_TRUE(l.buildings.empty());
        for (int32_t linked : l.linkedLands) {
            EXPECT_EQ(land(linked).linkedLands.count(row.id), 1u) << "link to " << linked;
        }
    }

    std::map<int32_t, std::string> descriptions;
    for (const ExpectedText& d : kExpectedDescriptions) descriptions[d.id] = d.text;
    std::map<int32_t, std::string> props;
    for (const ExpectedList& p : kExpectedProps) {
        for (int32_t id : idList(p.lands)) props[id] = p.entries;
    }
    std::map<int32_t, std::string> tableRewards;
    for (const ExpectedList& r : kExpectedRewards) {
        for (int32_t id : idList(r.lands)) tableRewards[id] = r.entries;
    }
    for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
        SCOPED_TRACE(id);
        const MapLandData& l = land(id);
        EXPECT_EQ(l.description, descriptions.count(id) ? descriptions[id] : std::string());
        EXPECT_EQ(propsText(l), props.count(id) ? normalised(props[id]) : "none");
        const bool hasTableReward = tableRewards.count(id) > 0;
        if (hasTableReward) {
            ASSERT_FALSE(l.rewards.empty());
            EXPECT_EQ(rewardText(*l.rewards.front()), tableRewards[id]);
            EXPECT_EQ(l.rewards.front()->requiredLevel, 1);
        }
        for (size_t i = hasTableReward ? 1 : 0; i < l.rewards.size(); ++i) {
            EXPECT_GE(l.rewards[i]->rewardType, MapReward::kUnlockUnit) << "only unlocks follow the table's";
        }
    }
    EXPECT_EQ(std::size(kExpectedDescriptions), 32u);
    EXPECT_EQ(land(6002).description, "Rozevir's spirit is said to rest here. ");
    EXPECT_EQ(land(6001).description, "The enemy\u2019s stronghold.");
}

TEST_F(MapLandTest, UnitsAndTechsUnlockOnTheirLands) {
    buildWorld();
    const std::map<int32_t, std::pair<int32_t, int32_t>> expected = {
        {6004, {4, 1067}}, {6005, {5, 3001}}, {6007, {5, 3004}}, {6008, {5, 3005}}, {6009, {5, 3000}},
        {6011, {5, 3012}}, {6012, {5, 3002}}, {6013, {5, 3011}}, {6014, {5, 3017}}, {6015, {4, 1083}},
        {6016, {5, 3016}}, {6017, {5, 3018}}, {6018, {4, 1068}}, {6021, {5, 3024}}, {6022, {4, 1069}},
        {6023, {5, 3021}}, {6025, {5, 3008}}, {6027, {5, 3015}}, {6028, {5, 3022}}, {6029, {4, 1098}},
        {6030, {5, 3023}}};
    std::map<int32_t, std::pair<int32_t, int32_t>> found;
    for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) {
        const MapLandData& l = land(id);
        for (size_t i = 0; i < l.rewards.size(); ++i) {
            const MapReward& r = *l.rewards[i];
            if (r.rewardType < MapReward::kUnlockUnit) continue;
            EXPECT_TRUE(found.emplace(id, std::make_pair(r.rewardType, static_cast<int32_t>(r.amount))).second)
                << "a second unlock on " << id;
            EXPECT_EQ(i + 1, l.rewards.size()) << "the unlock comes last on " << id;
            EXPECT_EQ(r.param, 0.0f);
            EXPECT_EQ(r.requiredLevel, 1) << id;
        }
    }
    EXPECT_EQ(found, expected);
}

TEST_F(MapLandTest, UnlockRewardsTakeTheCrystalLevelTheRecordNeeds) {
    SVData* crystalBound = keep(new SVData(3100));
    crystalBound->recordKind = SVData::RecordKind::kBattleTech;
    crystalBound->requiredLandId = 6003;
    crystalBound->requiredBuildingId = 2000.0f;
    crystalBound->requiredBuildingLevel = 4.7f;
    SVData* wallBound = keep(new SVData(3101));
    wallBound->recordKind = SVData::RecordKind::kBattleTech;
    wallBound->requiredLandId = 6003;
    wallBound->requiredBuildingId = 2001.0f;
    wallBound->requiredBuildingLevel = 6.0f;
    SVData* other = keep(new SVData(3102));
    other->requiredLandId = 6003;  // neither a unit nor a tech
    MapLandData l(6003);
    ASSERT_EQ(l.rewards.size(), 3u);
    EXPECT_EQ(l.rewards[1]->amount, 3100.0f);
    EXPECT_EQ(l.rewards[1]->requiredLevel, 4);
    EXPECT_EQ(l.rewards[2]->amount, 3101.0f);
    EXPECT_EQ(l.rewards[2]->requiredLevel, 1);
}

TEST_F(MapLandTest, CastleLandsGetACrystalAndAWallOnReset) {
    for (int32_t id : {6000, 6032, 6003, 6001, 6033}) {
        SCOPED_TRACE(id);
        MapLandData l(id);
        EXPECT_EQ(l.underAttack, id == 6000 ? 0 : -1);
        l.addBuilding(new BuildingData(BuildingData::kCannonTower), -1);
        l.daysHeld = 4;
        l.underAttack = 3;
        l.reset();
        const bool castle = id == 6000 || id == 6032;
        EXPECT_EQ(types(l), (castle ? std::vector<int32_t>{2000, 2001} : std::vector<int32_t>{}));
        EXPECT_EQ(l.daysHeld, 0);
        EXPECT_EQ(l.underAttack, id == 6000 ? 0 : -1);
    }
}

TEST_F(MapLandTest, TowersAreNumberedInTheOrderTheyArrive) {
    MapLandData l(6003);
    for (int32_t type : {2003, 2004, 2005}) l.addBuilding(new BuildingData(type), -1);
    l.addBuilding(new BuildingData(BuildingData::kCastleCrystal), -1);
    l.addBuilding(new BuildingData(BuildingData::kWall), 7);
    std::vector<int32_t> indexes;
    for (size_t i = 0; i < l.buildings.size(); ++i) indexes.push_back(l.buildingAt(static_cast<int32_t>(i))->buildingIndex);
    EXPECT_EQ(indexes, (std::vector<int32_t>{0, 1, 2, 0, 7}));
    EXPECT_EQ(l.buildings[2]->buildingIndex(), 2);
}

TEST_F(MapLandTest, FindAndLevelOfBuildings) {
    MapLandData l(6003);
    auto* wall = new BuildingData(BuildingData::kWall);
    l.addBuilding(wall, 3);
    auto* tower0 = new BuildingData(BuildingData::kCannonTower);
    tower0->level = 2;
    l.addBuilding(tower0, -1);
    auto* tower1 = new BuildingData(BuildingData::kCannonTower);
    tower1->level = 4;
    l.addBuilding(tower1, -1);
    l.addBuilding(new BuildingData(BuildingData::kWall), 0);

    struct Case {
        int32_t type;
        int32_t index;
        BuildingData* found;
        int32_t level;
    };
    const Case cases[] = {
        {2003, 1, tower1, 4}, {2003, 0, tower0, 2}, {2003, -1, tower0, 4}, {2003, 5, nullptr, 0},
        {2001, 5, wall, 1},   {2001, -1, wall, 1},  {2005, -1, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.index);
        EXPECT_EQ(l.findBuilding(c.type, c.index), c.found);
        EXPECT_EQ(l.getBuildingLevel(c.type, c.index), c.level);
    }

    l.upgradeBuilding(tower0);
    EXPECT_EQ(tower0->level, 3);
    l.upgradeBuildingAt(9);
    l.removeBuilding(tower1);
    l.removeBuildingAt(-1);
    l.removeBuildingAt(3);
    EXPECT_EQ(types(l), (std::vector<int32_t>{2001, 2003, 2001}));
    l.removeBuilding(tower1);  // gone already: nothing happens
    EXPECT_EQ(l.buildings.size(), 3u);
    l.removeAllBuildings();
    EXPECT_TRUE(l.buildings.empty());
    EXPECT_EQ(l.getBuildingLevel(2001, -1), 0);
}

TEST_F(MapLandTest, CrystalRewardsByType) {
    MapLandData jintaro(6019);
    MapLandData bog(6002);
    MapLandData plains(6003);
    plains.addReward(MapReward::kCrystalsOnDefence, 1, 2.9f, 0.0f);
    EXPECT_EQ(jintaro.getCrystalReward(-1), 5);
    EXPECT_EQ(jintaro.getCrystalReward(1), 0);
    EXPECT_EQ(bog.getCrystalReward(-1), 0);
    EXPECT_EQ(bog.getCrystalReward(2), 0);
    EXPECT_EQ(plains.getCrystalReward(-1), 1);
    EXPECT_EQ(plains.getCrystalReward(1), 2);
}

TEST_F(MapLandTest, SaveAndLoadKeepEverything) {
    MapLandData saved(6003);
    saved.level = 3;
    saved.unlocked = 1;
    saved.newMission = 1;
    saved.daysHeld = 7;
    saved.underAttack = 2;
    saved.attacksDefended = 4;
    saved.numTimesLost = 2;
    saved.levelRandSeed = 123456789;
    saved.outpostXp = 12.5f;
    saved.pendingCrystals = 9;
    saved.numTreasures = 1;
    saved.cumulativeStrengthValue = 8;
    saved.extraCumulativeStrengthValue = 5;
    saved.missionType = 2;
    const int32_t kinds[] = {2000, 2001, 2003, 2005};
    for (int32_t i = 0; i < 4; ++i) {
        auto* b = new BuildingData(kinds[i]);
        b->level = i + 2;
        b->currentHp = 100.25f * static_cast<float>(i + 1);
        saved.addBuilding(b, i == 3 ? 5 : -1);
    }
    const std::string text = saved.serializeProperties();
    const std::map<std::string, std::string> map = unpackStringMap(text);
    std::set<std::string> keys;
    for (const auto& [key, value] : map) keys.insert(key);
    EXPECT_EQ(keys, (std::set<std::string>{"attacksDefended", "building0", "building1", "building2", "building3",
                                           "cumulativeStrengthValue", "daysHeld", "extraCumulativeStrengthValue",
                                           "level", "levelRandSeed", "missionType", "newMission", "numTimesLost",
                                           "numTreasures", "outpostXp", "pendingCrystals", "underAttack",
                                           "unlocked"}));
    EXPECT_EQ(map.at("outpostXp"), "12.500000");

    MapLandData loaded(6003);
    loaded.deserializeProperties(text);
    saved.forEachProperty([&](const Property& p) {
        if (!p.isSaved()) return;
        SCOPED_TRACE(p.name());
        EXPECT_EQ(loaded.getIntProperty(p.name()), p.intValue());
        EXPECT_EQ(loaded.getFloatProperty(p.name()), p.floatValue());
    });
    ASSERT_EQ(loaded.buildings.size(), 4u);
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const BuildingData& a = *saved.buildingAt(i);
        const BuildingData& b = *loaded.buildingAt(i);
        EXPECT_EQ(b.type, a.type);
        EXPECT_EQ(b.level, a.level);
        EXPECT_EQ(b.buildingIndex, a.buildingIndex);
        EXPECT_EQ(b.currentHp, a.currentHp);
        EXPECT_EQ(b.name, a.name) << "set up after loading";
    }
    EXPECT_EQ(loaded.serializeProperties(), text);
    // Held at level 3: its table reward is in force.
    EXPECT_EQ(state.activeRewards, std::vector<MapReward*>{loaded.rewards.front()});
}

TEST_F(MapLandTest, LoadingRegistersRewardsInForceOnly) {
    MapLandData l(6003);
    l.addReward(MapReward::kUnlockTech, 2, 3005.0f, 0.0f);
    auto load = [&l](int32_t days, int32_t level) {
        l.deserializeProperties(
            packStringMap({{"daysHeld", std::to_string(days)}, {"level", std::to_string(level)}}));
    };
    load(1, 1);
    EXPECT_EQ(state.activeRewards, std::vector<MapReward*>{l.rewards[0]});
    load(1, 2);
    EXPECT_EQ(state.activeRewards, (std::vector<MapReward*>{l.rewards[0], l.rewards[1]}));
    load(0, 2);
    EXPECT_TRUE(state.activeRewards.empty());
    load(3, 2);
    {
        // A land that goes takes its rewards out of the list.
        MapLandData other(6007);
        other.deserializeProperties(packStringMap({{"daysHeld", "2"}}));
        EXPECT_EQ(state.activeRewards.size(), 3u);
    }
    EXPECT_EQ(state.activeRewards.size(), 2u);
}

TEST_F(MapLandTest, BuildingEntriesStopAtTheFirstGap) {
    const std::string crystal = BuildingData(2000).serializeProperties();
    const std::string wall = BuildingData(2001).serializeProperties();
    MapLandData l(6000);
    l.deserializeProperties(packStringMap({{"building0", crystal}, {"building2", wall}}));
    EXPECT_EQ(types(l), std::vector<int32_t>{2000});
}

TEST_F(MapLandTest, HostileSaveStrings) {
    const std::string crystal = BuildingData(2000).serializeProperties();
    const std::string wall = BuildingData(2001).serializeProperties();
    BuildingData stranger(2001);
    stranger.type = 9999;
    const std::string unknown = stranger.serializeProperties();
    std::map<std::string, std::string> many;
    for (int32_t i = 0; i < 200; ++i) many["building" + std::to_string(i)] = crystal;

    struct Case {
        const char* what;
        std::map<std::string, std::string> saved;
        size_t buildings;
        int32_t daysHeld;
        int32_t underAttack;
        int32_t attacksDefended;
        int32_t level;
    };
    const Case cases[] = {
        {"200 building entries", many, 64, 0, -1, 0, 1},
        {"not numbers", {{"daysHeld", "abc"}, {"underAttack", "2x"}, {"attacksDefended", "3"}, {"level", "1e3"}},
         0, 0, -1, 3, 1},
        {"negative counts", {{"daysHeld", "-5"}, {"numTreasures", "-2"}, {"pendingCrystals", "-9"}}, 0, 0, -1, 0, 1},
        {"level 0", {{"level", "0"}}, 0, 0, -1, 0, 1},
        {"unknown and garbage buildings skipped",
         {{"building0", crystal}, {"building1", unknown}, {"building2", "garbage"}, {"building3", wall}},
         2, 0, -1, 0, 1},
        {"unknown keys ignored", {{"daysHeld", "2"}, {"shieldObelisks", "9"}, {"name", "x"}}, 0, 2, -1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapLandData l(6003);
        l.deserializeProperties(packStringMap(c.saved));
        EXPECT_EQ(l.buildings.size(), c.buildings);
        EXPECT_EQ(l.daysHeld, c.daysHeld);
        EXPECT_EQ(l.underAttack, c.underAttack);
        EXPECT_EQ(l.attacksDefended, c.attacksDefended);
        EXPECT_EQ(l.level, c.level);
        EXPECT_EQ(l.numTreasures, 0);
        EXPECT_EQ(l.pendingCrystals, 0);
        EXPECT_EQ(l.shieldObelisks, 0);
        EXPECT_EQ(l.name, "Vodara Plains");
        for (size_t i = 0; i < l.buildings.size(); ++i) {
            const int32_t type = l.buildingAt(static_cast<int32_t>(i))->type;
            EXPECT_TRUE(type >= 2000 && type <= 2005) << type;
        }
        deleteDeferredObjects();
    }
}

TEST_F(MapLandTest, UnreadableOrEmptySaveLeavesTheLand) {
    MapLandData l(6000);
    l.reset();
    l.daysHeld = 3;
    for (const std::string& text : {std::string(), std::string("not a packed map!"), std::string("eJz")}) {
        l.deserializeProperties(text);
        EXPECT_EQ(types(l), (std::vector<int32_t>{2000, 2001}));
        EXPECT_EQ(l.daysHeld, 3);
    }
    MapLandData unnamed(6099);
    EXPECT_EQ(unnamed.serializeProperties().empty(), false);
    EXPECT_TRUE(unnamed.name.empty());
    EXPECT_EQ(unnamed.landKind, MapLandData::kOutpost);
    EXPECT_TRUE(unnamed.rewards.empty());
}

TEST_F(MapLandTest, HiddenLandsAreOffTheMap) {
    for (int32_t id : {6032, 6033, 6034}) {
        SCOPED_TRACE(id);
        MapLandData l(id);
        EXPECT_TRUE(l.isHidden);
        EXPECT_EQ(l.mapX, 0.0f);
        EXPECT_EQ(l.mapY, 0.0f);
        EXPECT_TRUE(l.linkedLands.empty());
        EXPECT_EQ(l.missionType, id == 6034 ? 5 : -1);
        l.deserializeProperties(packStringMap({{"underAttack", "4"}, {"missionType", "2"}}));
        EXPECT_EQ(l.underAttack, -1) << "never under attack";
        EXPECT_EQ(l.missionType, 2);
        l.reset();
        EXPECT_EQ(l.missionType, id == 6034 ? 5 : -1) << "the table's mode is the default";
    }
}

TEST_F(MapLandTest, CastleOwnerIsTheSameOnEveryDevice) {
    struct Case {
        int32_t land;
        int32_t mode;
        int32_t local;
        int32_t expected;
    };
    const Case cases[] = {
        {6000, 0, 1, 1},  // single player: the local team
        {6032, 1, 2, 2},  // co-op, one device
        {6032, 1, 2, 2},  // co-op, the other device shares the team
        {6000, 2, 1, 0},  // versus: neither side's local team
        {6033, 2, 3, 0}, {6003, 0, 1, 0}, {6001, 0, 1, 7},
    };
    state.enemy = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.land);
        state.mode = c.mode;
        state.local = c.local;
        EXPECT_EQ(MapLandData(c.land).ownerTeam(), c.expected);
    }
}

}  // namespace keld::test::map_land_cases
