// What the campaign's services answer of the map lands in the registry, and
// that an id without a land answers nothing and makes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "engine/core/object/Object.h"
#include "game/campaign/records/BuildingData.h"
#include "game/campaign/world/CampaignServices.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/MapLandData.h"
#include "game/services/ICampaign.h"
#include "tests/support/GameDoubles.h"

namespace keld::test::campaign_land_cases {

class CampaignServicesLandTest : public ::testing::Test {
protected:
    void SetUp() override {
        installCampaignServices();
        castle = std::make_unique<MapLandData>(6000);
        castle->reset();
        castle->findBuilding(BuildingData::kCastleCrystal, -1)->level = 6;
        outpost = std::make_unique<MapLandData>(6003);
        outpost->daysHeld = 4;
        outpost->level = 2;
        outpost->numTreasures = 1;
        auto* tower = new BuildingData(BuildingData::kCrystalTower);
        tower->level = 3;
        outpost->addBuilding(new BuildingData(BuildingData::kCannonTower), -1);
        outpost->addBuilding(tower, -1);
        state.registry[6000] = castle.get();
        state.registry[6003] = outpost.get();
        // A record that is not a land, under a land's id.
        wall = std::make_unique<BuildingData>(BuildingData::kWall);
        state.registry[6005] = wall.get();
    }
    void TearDown() override {
        state.registry.clear();
        castle.reset();
        outpost.reset();
        wall.reset();
        setCampaign(nullptr);
        deleteDeferredObjects();
    }
    TestGameState state;
    std::unique_ptr<MapLandData> castle;
    std::unique_ptr<MapLandData> outpost;
    std::unique_ptr<BuildingData> wall;
};

TEST_F(CampaignServicesLandTest, AnswersFromTheLandRecords) {
    ICampaign& c = campaign();
    EXPECT_TRUE(c.hasLand(6000));
    EXPECT_EQ(c.landDaysHeld(6003), 4);
    EXPECT_EQ(c.landDaysHeld(6000), 0);
    EXPECT_EQ(c.landBuildingLevel(6000, BuildingData::kCastleCrystal), 6);
    EXPECT_EQ(c.landBuildingLevel(6003, BuildingData::kCrystalTower), 3);
    EXPECT_EQ(c.landBuildingLevel(6003, BuildingData::kWall), 0);
    EXPECT_TRUE(c.landHasBuilding(6003, BuildingData::kCrystalTower, 1));
    EXPECT_FALSE(c.landHasBuilding(6003, BuildingData::kCrystalTower, 0));
    EXPECT_TRUE(c.landHasBuilding(6003, BuildingData::kCannonTower, -1));
    EXPECT_TRUE(c.landHasBuilding(6000, BuildingData::kWall, 2));
    EXPECT_EQ(c.landBaseLevel(6003), 2);
    EXPECT_EQ(c.landName(6003), "Vodara Plains");
    EXPECT_EQ(c.landTreasures(6003), 1);
    c.setLandTreasures(6003, -2);
    EXPECT_EQ(outpost->numTreasures, 0);
    c.setLandTreasures(6003, 2);
    EXPECT_EQ(c.landTreasures(6003), 2);
}

TEST_F(CampaignServicesLandTest, IdsWithoutALandAnswerNothing) {
    ICampaign& c = campaign();
    for (int32_t id : {6005, 6099, -1}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(c.hasLand(id));
        EXPECT_EQ(c.landDaysHeld(id), 0);
        EXPECT_EQ(c.landBuildingLevel(id, BuildingData::kWall), 0);
        EXPECT_FALSE(c.landHasBuilding(id, BuildingData::kWall, -1));
        EXPECT_EQ(c.landBaseLevel(id), 0);
        EXPECT_EQ(c.landTreasures(id), 0);
        c.setLandTreasures(id, 3);
        EXPECT_TRUE(c.landName(id).empty());
    }
    EXPECT_EQ(state.registry.size(), 3u);
    EXPECT_EQ(wall->level, 1);
}

TEST_F(CampaignServicesLandTest, LevelOfALand) {
    createLevels();
    EXPECT_EQ(campaign().landLevelType(6034), 600);
    EXPECT_EQ(campaign().landLevelType(6001), 100);
    EXPECT_EQ(campaign().landLevelType(6003), -1);
    destroyLevels();
}

}  // namespace keld::test::campaign_land_cases
