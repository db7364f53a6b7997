// The game-wide state's lookups: content by id (dense and sparse ids, never
// inserting), teams that a lookup never makes and the calls forwarded to
// them, hero ids, the main-mission level, the current map land with the
// mirrored castle, and the player's crystals.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/object/Object.h"
#include "framework/currency/GameCurrency.h"
#include "framework/currency/GameCurrencyAmount.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/levels/GameLevel.h"
#include "framework/teams/GameTeam.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/GameRegistry.h"
#include "game/campaign/records/BuildingData.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/MapLandData.h"
#include "game/data/SVData.h"
#include "game/heroes/HeroData.h"

namespace keld::test::game_globals_cases {

class GameGlobalsTest : public ::testing::Test {
protected:
    GameGlobalsTest() { resetGameGlobals(); }
    ~GameGlobalsTest() override {
        GameGlobals& g = gameGlobals();
        for (auto& [number, team] : g.teams) {
            if (team) team->destroy();
        }
        resetGameGlobals();
        for (Object* object : made_) object->destroy();
        if (levelsMade_) {
            destroyLevels();
            GameLevel::setCurrentLevel(-1);
        }
        GameCurrency::resetModule();
        deleteDeferredObjects();
    }

    template <class T>
    T* keep(T* object) {
        made_.push_back(object);
        return object;
    }
    SVData* record(int32_t id) {
        SVData* data = keep(new SVData(id));
        registerData(id, data);
        return data;
    }
    MapLandData* land(int32_t id) {
        auto* data = keep(new MapLandData(id));
        registerData(id, data);
        return data;
    }
    void makeLevels() {
        createLevels();
        levelsMade_ = true;
    }

private:
    std::vector<Object*> made_;
    bool levelsMade_ = false;
};

TEST_F(GameGlobalsTest, LookupsFindRegisteredIdsAndNeverInsert) {
    // The edges of each dense range and ids just outside them.
    const int32_t kRegistered[] = {1000, 1120, 3000, 3024, 6000, 6034, 999, 1121, 2999, 3025, 5999, 6035, 2000, 2005, 1999, 2006};
    std::vector<SVData*> records;
    for (int32_t id : kRegistered) records.push_back(record(id));
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(getDataById(kRegistered[i]), records[i]) << kRegistered[i];

    const size_t size = gameGlobals().contentRegistry.size();
    for (int32_t id : {998, 1001, 1119, 2001, 3001, 6033, 200000, -1}) EXPECT_EQ(getDataById(id), nullptr) << id;
    EXPECT_EQ(gameGlobals().contentRegistry.size(), size);

    // A record taken out is gone from either kind of lookup; the others stay.
    for (int32_t id : {1120, 2005, 3000, 6034, 999}) unregisterData(id);
    for (int32_t id : {1120, 2005, 3000, 6034, 999}) EXPECT_EQ(getDataById(id), nullptr) << id;
    EXPECT_EQ(getDataById(2000), records[12]);
    EXPECT_EQ(getDataById(1000), records[0]);
    EXPECT_EQ(getDataById(6000), records[4]);
    EXPECT_EQ(getDataById(1121), records[7]);

    // A record under its own id, replaced by another under the same id.
    SVData* other = keep(new SVData(1000));
    registerData(other);
    EXPECT_EQ(getDataById(1000), other);
    // The ordered list holds what the map holds, in the map's order, through
    // registrations out of order, a replacement and removals.
    const std::vector<std::pair<int32_t, SVData*>> mapOrder(gameGlobals().contentRegistry.begin(),
                                                            gameGlobals().contentRegistry.end());
    EXPECT_EQ(gameGlobals().contentInOrder, mapOrder);
    clearContentRegistry();
    EXPECT_TRUE(gameGlobals().contentRegistry.empty());
    EXPECT_TRUE(gameGlobals().contentInOrder.empty());
    EXPECT_EQ(getDataById(1000), nullptr);
    EXPECT_EQ(getDataById(1121), nullptr);
}

TEST_F(GameGlobalsTest, AResetForgetsEveryRecord) {
    for (int32_t id : {1000, 3024, 6034, 2003}) record(id);
    resetGameGlobals();
    EXPECT_TRUE(gameGlobals().contentRegistry.empty());
    EXPECT_TRUE(gameGlobals().contentInOrder.empty());
    for (int32_t id : {1000, 3024, 6034, 2003}) EXPECT_EQ(getDataById(id), nullptr) << id;
}

TEST_F(GameGlobalsTest, AMissingTeamIsNeverMadeAndItsCallsDoNothing) {
    GameCurrency::create("gold", "Gold", "currency", "gold", 0, 0);
    GameTeam* one = createTeam(1, 0);
    const int64_t gold = GameCurrency::getAmount("gold", GameCurrency::ALL_WALLETS);
    EXPECT_EQ(getTeam(7), nullptr);
    EXPECT_EQ(getTeamGold(7, 1), 0);
    EXPECT_EQ(getTeamGold(7, -1), 0);
    addTeamGold(50, 7, -1);
    setTeamFrame(7, 1, 2, 3, 4, 5, 6, 7, 8, 9);
    EXPECT_FALSE(startTeamResearch(7, 3000, 1));
    EXPECT_FALSE(cancelTeamResearch(7, 3000, -1));
    EXPECT_FALSE(hasTeamReachedLimit(7));
    registerTeamBuilding(nullptr, 7, true);
    unregisterTeamBuilding(nullptr, 7, true);
    Game3DModel combatant("", 0);
    combatant.team = 7;
    applyTeamTechs(&combatant);
    applyTeamTechs(nullptr);
    EXPECT_EQ(getTeamData(7, 1000), nullptr);
    ASSERT_EQ(gameGlobals().teams.size(), 1u);
    EXPECT_EQ(gameGlobals().teams.begin()->second, one);
    EXPECT_EQ(GameCurrency::getAmount("gold", GameCurrency::ALL_WALLETS), gold);
    // The same calls reach a team that exists.
    addTeamGold(50, 1, -1);
    EXPECT_EQ(getTeamGold(1, -1), one->getGold(-1));
    EXPECT_EQ(GameCurrency::getAmount("gold", GameCurrency::ALL_WALLETS), gold + 50);
}

TEST_F(GameGlobalsTest, CreatingATeamAgainReinitialisesTheSameOne) {
    GameTeam* team = createTeam(3, 1);
    ASSERT_NE(team, nullptr);
    EXPECT_TRUE(team->computerControlled);
    team->population = 9;
    team->researchQueue.push_back({3000, 1, 2.0f});
    EXPECT_EQ(createTeam(3, 1), team);
    EXPECT_EQ(team->population, 0);
    EXPECT_TRUE(team->researchQueue.empty());
    EXPECT_EQ(getTeam(3), team);
    EXPECT_EQ(gameGlobals().teams.size(), 1u);
}

TEST_F(GameGlobalsTest, TheFrameGoesIntoTheThreeGroundPoints) {
    GameTeam* team = createTeam(1, 0);
    setTeamFrame(1, 1, 2, 3, 4, 5, 6, 7, 8, 9);
    const std::pair<Vector3, Vector3> kExpected[] = {
        {team->position1, {1, 2, 3}}, {team->position2, {4, 5, 6}}, {team->gatePosition, {7, 8, 9}}};
    for (const auto& [got, want] : kExpected) {
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.z, want.z);
    }
}

TEST_F(GameGlobalsTest, HeroIdsIndexTheHeroList) {
    auto* first = keep(new HeroData(0, true));
    auto* second = keep(new HeroData(1, true));
    auto* outside = keep(new HeroData(2, true));
    EXPECT_EQ(getHeroDataId(first), -1);
    gameGlobals().heroList = {first, second};
    const std::pair<const HeroData*, int32_t> kIds[] = {{first, 200000}, {second, 200001}, {outside, -1}, {nullptr, -1}};
    for (const auto& [hero, id] : kIds) EXPECT_EQ(getHeroDataId(hero), id);

    // The team's lookup maps those ids back to the list.
    createTeam(1, 0);
    EXPECT_EQ(getTeamData(1, 200000), first);
    EXPECT_EQ(getTeamData(1, 200001), second);
    EXPECT_EQ(getTeamData(1, 200002), nullptr);
    EXPECT_EQ(getTeamData(1, 1000), nullptr);
}

TEST_F(GameGlobalsTest, TheMissionLevelIsTheEndlessDefenceWhileTheKeepIsHeld) {
    EXPECT_EQ(getCurrentMissionLevel(), nullptr);  // no levels at all
    makeLevels();
    MapLandData* keep = land(6001);
    struct Case {
        int32_t missionIndex;
        int32_t daysHeld;
        int32_t expected;  // -1: none
    };
    const Case kCases[] = {{3, 0, 3}, {3, 1, 400}, {0, 5, 400}, {77, 1, -1}, {77, 0, -1}, {50, 0, 50}};
    for (const Case& c : kCases) {
        findLevel(Level::kEndless)->unlocked = 0;
        gameGlobals().mainMissionIndex = c.missionIndex;
        keep->daysHeld = c.daysHeld;
        Level* level = getCurrentMissionLevel();
        SCOPED_TRACE(c.missionIndex * 100 + c.daysHeld);
        if (c.expected < 0) {
            EXPECT_EQ(level, nullptr);
            EXPECT_EQ(findLevel(Level::kEndless)->unlocked, 0);
            continue;
        }
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->type, c.expected);
        EXPECT_EQ(findLevel(Level::kEndless)->unlocked, c.expected == 400 ? 1 : 0);
    }
}

TEST_F(GameGlobalsTest, TheMirroringLandCopiesTheCastlesBuildingsInOrder) {
    MapLandData* castle = land(6000);
    MapLandData* mirror = land(6032);
    MapLandData* outpost = land(6012);
    ASSERT_TRUE(mirror->mirrorsCastle);
    castle->clearBuildings();
    const std::pair<int32_t, int32_t> kBuildings[] = {{2000, 4}, {2003, 3}, {2001, 2}, {2004, 5}, {2003, 1}};
    for (const auto& [type, level] : kBuildings) {
        auto* building = new BuildingData(type);
        building->level = level;
        building->setUpData();
        castle->addBuilding(building, -1);
    }
    mirror->addBuilding(new BuildingData(2005), -1);

    gameGlobals().currentMapLand = outpost;
    EXPECT_EQ(setCurrentMapLand(6032), mirror);
    EXPECT_EQ(gameGlobals().currentMapLand, mirror);
    EXPECT_EQ(gameGlobals().previousMapLand, outpost);
    // Twice: the copies replace the old ones rather than pile up.
    setCurrentMapLand(6032);
    ASSERT_EQ(mirror->buildings.size(), castle->buildings.size());
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kBuildings)); ++i) {
        BuildingData* copy = mirror->buildingAt(i);
        BuildingData* source = castle->buildingAt(i);
        EXPECT_NE(copy, source);
        EXPECT_EQ(copy->type, kBuildings[i].first) << i;
        EXPECT_EQ(copy->level, kBuildings[i].second) << i;
        EXPECT_EQ(copy->buildingIndex, source->buildingIndex) << i;
        EXPECT_EQ(copy->getStat("hpStat"), source->getStat("hpStat")) << i;
    }

    // An id that is not registered leaves no land current.
    EXPECT_EQ(setCurrentMapLand(6099), nullptr);
    EXPECT_EQ(gameGlobals().currentMapLand, nullptr);
    EXPECT_EQ(gameGlobals().previousMapLand, mirror);
}

TEST_F(GameGlobalsTest, OnlyTheFlaggedMirroringLandCopies) {
    MapLandData* castle = land(6000);
    MapLandData* mirror = land(6032);
    castle->addBuilding(new BuildingData(2003), -1);
    mirror->mirrorsCastle = false;
    mirror->clearBuildings();
    mirror->addBuilding(new BuildingData(2005), -1);
    setCurrentMapLand(6032);
    ASSERT_EQ(mirror->buildings.size(), 1u);
    EXPECT_EQ(mirror->buildingAt(0)->type, 2005);
    // The castle itself is never touched when it is the current land.
    const size_t castleBuildings = castle->buildings.size();
    setCurrentMapLand(6000);
    EXPECT_EQ(castle->buildings.size(), castleBuildings);
}

TEST_F(GameGlobalsTest, CrystalsGoToThePlayerWalletAndTheCurrentWalletComesBack) {
    GameCurrency::create("crystals", "Crystals", "currency", "crystals", 20, 0);
    GameCurrencyAmount start;
    GameCurrency::setWallet(101, &start);
    GameCurrency::setCurrentWallet(101);
    gameGlobals().lastCrystalReward = 9;
    struct Case {
        bool remember;
        int64_t crystals;
        int32_t lastReward;
    };
    for (const Case& c : {Case{false, 25, 9}, Case{true, 30, 5}}) {
        addCrystals(5, c.remember);
        EXPECT_EQ(getCrystals(), c.crystals);
        EXPECT_EQ(gameGlobals().lastCrystalReward, c.lastReward);
        EXPECT_EQ(GameCurrency::currentWallet(), GameCurrency::getWallet(101));
        EXPECT_EQ(GameCurrency::currentWalletIndex, 101);
        EXPECT_EQ(GameCurrency::getAmount("crystals", 101), 0);
    }
}

TEST_F(GameGlobalsTest, MessagesKeepTheirOrderInTheirOwnList) {
    pushGlobalMessage("first");
    pushGlobalMessage(gameGlobals().storyMessages, "story");
    pushGlobalMessage("second");
    EXPECT_EQ(gameGlobals().messageQueue, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(gameGlobals().storyMessages, (std::vector<std::string>{"story"}));
}

}  // namespace keld::test::game_globals_cases
