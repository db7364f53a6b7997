// A team's building record: the team interface answered from its building,
// the tower slot the team looks it up by.

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/object/Object.h"
#include "framework/teams/GameTeam.h"
#include "game/campaign/records/BuildingData.h"
#include "game/campaign/records/TeamBuildingRecord.h"
#include "support/GameDoubles.h"

namespace keld {
namespace {

TEST(TeamBuildingRecord, AnswersFromItsBuilding) {
    test::TestGameState state;
    auto* tower = new BuildingData(2004);
    TeamBuildingRecord record(tower);
    EXPECT_EQ(record.getClassName(), "TeamBuildingRecord");
    EXPECT_EQ(record.building(), tower);
    EXPECT_EQ(record.recordKind(), ITeamRecord::kBuildingKind);
    EXPECT_EQ(record.recordId(), 2004);
    EXPECT_EQ(record.displayName(), "Ballista Tower");
    EXPECT_EQ(record.buildingIndex(), 0);
    record.setBuildingIndex(3);
    EXPECT_EQ(tower->buildingIndex, 3);
    EXPECT_EQ(record.buildingIndex(), 3);
    EXPECT_TRUE(record.isUnlocked());
    EXPECT_EQ(record.maxLevel(), 5);

    record.levelUp();
    EXPECT_EQ(record.level(), 2);
    EXPECT_FLOAT_EQ(record.getStat("damageStat"), 250.0f);

    GameTeam team(1, false);
    const GameCurrencyAmount* price = record.price(team, 1);
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->getAmount("crystals"), 7);
}

// The team finds a tower by its slot; the other buildings by type alone.
TEST(TeamBuildingRecord, TeamFindsTowersBySlot) {
    test::TestGameState state;
    {
        GameTeam team(1, false);
        auto* first = new TeamBuildingRecord(new BuildingData(2003));
        auto* second = new TeamBuildingRecord(new BuildingData(2003));
        auto* wall = new TeamBuildingRecord(new BuildingData(2001));
        second->setBuildingIndex(1);
        wall->setBuildingIndex(-1);
        for (ITeamRecord* r : {static_cast<ITeamRecord*>(first), static_cast<ITeamRecord*>(second),
                               static_cast<ITeamRecord*>(wall)}) {
            team.addData(r);
        }
        EXPECT_EQ(team.buildings.size(), 3u);
        EXPECT_EQ(team.getData(2003, 1), second);
        EXPECT_EQ(team.getData(2003, 0), first);
        EXPECT_EQ(team.getData(2003, 2), nullptr);
        EXPECT_EQ(team.getData(2001, 0), wall);
    }
    deleteDeferredObjects();
}

}  // namespace
}  // namespace keld
