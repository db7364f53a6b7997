#pragma once
// The world map's lands in a recording game state, with the local player's
// team, a campaign that records achievement progress and the level just
// played, for tests of campaign days.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "framework/levels/GameLevel.h"
#include "framework/teams/GameTeam.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/MapLandData.h"
#include "tests/support/GameDoubles.h"

namespace keld::test {

class LandDaysTest : public ::testing::Test {
protected:
    LandDaysTest() {
        state.teams[state.local] = &team;
        state.profile["mainMissionIndex"] = 0;
        // The castle's own attack stays out of the way unless a test lets it.
        state.castleAttackHeld = true;
        seedLocalRandom(11);
        seedRandom(5);
    }
    ~LandDaysTest() override {
        team.buildings.clear();
        if (played) {
            GameLevel::setCurrentLevel(-1);
            played->destroy();
        }
        state.currentLand = nullptr;
        for (auto& [id, land] : made) {
            state.registry.erase(id);
            land->destroy();
        }
        deleteDeferredObjects();
    }

    MapLandData* add(int32_t id) {
        auto* land = new MapLandData(id);
        state.registry[id] = land;
        made[id] = land;
        return land;
    }
    void addAll() {
        for (int32_t id = MapLandData::kFirstLandId; id <= MapLandData::kLastLandId; ++id) add(id);
    }
    // The level just played: a land battle of the mode, or another level.
    void play(int32_t levelType, int32_t mode) {
        if (played && played->type != levelType) {
            GameLevel::setCurrentLevel(-1);
            played->destroy();
            played = nullptr;
        }
        if (!played) played = new Level(levelType);
        played->missionType = mode;
        GameLevel::setCurrentLevel(levelType);
    }
    // The day's battle on the land (null: none), won or lost.
    void battle(MapLandData* land, bool won) {
        state.currentLand = land;
        state.battleWon = won;
    }

    TestGameState state;
    TestCampaign campaignDouble;
    GameTeam team{1, false};
    std::map<int32_t, MapLandData*> made;
    Level* played = nullptr;
};

}  // namespace keld::test
