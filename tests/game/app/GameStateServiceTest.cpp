// The game's state service: each answer read from the game-wide record, the
// writes landing there, the records' own lookups going through it once
// installed, and the profile's operations reaching the current Player.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/object/Object.h"
#include "engine/input/actions/InputActionRegistry.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/levels/GameLevel.h"
#include "framework/teams/GameTeam.h"
#include "game/app/GameStateService.h"
#include "game/app/state/ArenaSaveData.h"
#include "game/app/state/GameGlobals.h"
#include "game/app/state/GameRegistry.h"
#include "game/app/state/Player.h"
#include "game/campaign/records/BuildingData.h"
#include "game/campaign/records/MapReward.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/MapLandData.h"
#include "game/equipment/Equipment.h"
#include "game/heroes/HeroData.h"
#include "game/services/IGameState.h"

namespace keld::test::game_state_service_cases {

class GameStateServiceTest : public ::testing::Test {
protected:
    GameStateServiceTest() { resetGameGlobals(); }
    ~GameStateServiceTest() override {
        uninstallGameStateService();
        for (auto& [number, team] : gameGlobals().teams) {
            if (team) team->destroy();
        }
        resetGameGlobals();
        for (Object* object : made_) object->destroy();
        if (levelsMade_) {
            destroyLevels();
            GameLevel::setCurrentLevel(-1);
        }
        deleteDeferredObjects();
    }

    MapLandData* land(int32_t id) {
        auto* data = new MapLandData(id);
        made_.push_back(data);
        registerData(id, data);
        return data;
    }
    void makeLevels() {
        createLevels();
        levelsMade_ = true;
    }

    // Installed before any case reads it.
    IGameState& state = (installGameStateService(), gameState());

private:
    std::vector<Object*> made_;
    bool levelsMade_ = false;
};

TEST_F(GameStateServiceTest, InstalledWhileTheApplicationHasIt) {
    EXPECT_EQ(&state, &gameStateService());
    // Another state installed since stays when the service is taken out.
    IGameState other;
    setGameState(&other);
    uninstallGameStateService();
    EXPECT_EQ(&gameState(), &other);
    setGameState(nullptr);
    installGameStateService();
    uninstallGameStateService();
    EXPECT_NE(&gameState(), &gameStateService());
    installGameStateService();
}

TEST_F(GameStateServiceTest, FlagsAndNumbersAnswerFromTheGameWideRecord) {
    GameGlobals& g = gameGlobals();
    struct Case {
        const char* name;
        std::function<void()> set;
        std::function<int64_t()> read;
        int64_t expected;
    };
    const Case kCases[] = {
        {"localTeam", [&] { g.playerTeam = 3; }, [&] { return state.localTeam(); }, 3},
        {"enemyTeam", [&] { g.enemyTeam = 2; }, [&] { return state.enemyTeam(); }, 2},
        {"multiplayerMode", [&] { g.networkGameMode = 2; }, [&] { return state.multiplayerMode(); }, 2},
        {"freePurchaseSwitch", [&] { g.testNameMode = true; }, [&] { return state.freePurchaseSwitch(); }, 1},
        {"isInBattle", [&] { g.battleRunning = true; }, [&] { return state.isInBattle(); }, 1},
        {"spawningPlayer", [&] { g.summoningPlayer = 2; }, [&] { return state.spawningPlayer(); }, 2},
        {"battleMode", [&] { g.battleMode = 5; }, [&] { return state.battleMode(); }, 5},
        {"isNetworkBattle", [&] { g.isNetworkBattle = true; }, [&] { return state.isNetworkBattle(); }, 1},
        {"lastBattleWon", [&] { g.lastBattleWon = true; }, [&] { return state.lastBattleWon(); }, 1},
        {"arenaEnemiesLeft", [&] { state.setArenaEnemiesLeft(4); }, [&] { return g.arenaEnemiesLeft; }, 4},
        {"mainMissionDelay", [&] { state.setMainMissionDelay(2); }, [&] { return g.mainMissionDelay; }, 2},
        {"mainMissionLosses", [&] { state.setMainMissionLosses(3); }, [&] { return g.mainMissionLosses; }, 3},
        {"treasures", [&] { state.addTreasureFound(2); state.addTreasureFound(3); },
         [&] { return state.treasuresFoundToday(); }, 5},
        {"newGamePlusCount", [&] { g.newGamePlusCount = 3; }, [&] { return state.newGamePlusCount(); }, 3},
        // A match's devices agree whatever each profile holds.
        {"newGamePlusCount in a match", [&] { g.newGamePlusCount = 3; g.isNetworkBattle = true; },
         [&] { return state.newGamePlusCount(); }, 0},
    };
    for (const Case& c : kCases) {
        resetGameGlobals();
        c.set();
        EXPECT_EQ(c.read(), c.expected) << c.name;
    }
}

TEST_F(GameStateServiceTest, ProfileIntsByKey) {
    GameGlobals& g = gameGlobals();
    g.newGamePlusCount = 4;
    g.mainMissionIndex = 17;
    g.effectsSetting = 1;
    g.vsElo = 1234;
    const std::pair<const char*, int32_t> kKeys[] = {
        {"newGamePlusCount", 4}, {"difficulty", 1}, {"mainMissionIndex", 17}, {"effectsSetting", 1},
        {"vsElo", 1234},         {"highFpsSetting", 1}, {"mainMissionIndex ", 0}, {"", 0}, {"nothing", 0}};
    for (const auto& [key, value] : kKeys) EXPECT_EQ(state.profileInt(key), value) << '"' << key << '"';
}

TEST_F(GameStateServiceTest, RecordsFindTheirLandsThroughTheRegistry) {
    MapLandData* castle = land(6000);
    MapLandData* keep = land(6001);
    EXPECT_EQ(findMapLand(6000), castle);
    EXPECT_EQ(findMapLand(6033), nullptr);
    EXPECT_EQ(&state.contentRegistry(), &gameGlobals().contentRegistry);

    // Without a current land, then on the keep.
    EXPECT_EQ(state.currentMapLand(), nullptr);
    EXPECT_EQ(state.currentLandId(), 0);
    EXPECT_EQ(state.currentTerrainType(), 0);
    EXPECT_EQ(state.currentLandKind(), -1);
    setCurrentMapLand(6001);
    EXPECT_EQ(state.currentMapLand(), keep);
    EXPECT_EQ(state.currentLandId(), 6001);
    EXPECT_EQ(state.currentLandKind(), MapLandData::kEnemyKeep);
    EXPECT_EQ(state.currentTerrainType(), keep->terrain);

    // The castles' owners follow the battle's teams; a missing land has none.
    gameGlobals().playerTeam = 3;
    gameGlobals().enemyTeam = 1;
    EXPECT_EQ(state.landOwnerTeam(6000), 3);
    EXPECT_EQ(state.landOwnerTeam(6001), 1);
    EXPECT_EQ(state.landOwnerTeam(6020), 0);
}

TEST_F(GameStateServiceTest, TheMissionLevelAndTheEndlessDefence) {
    EXPECT_EQ(state.getCurrentMissionLevel(), 0);
    EXPECT_FALSE(state.isCurrentMissionEndless());
    makeLevels();
    MapLandData* keep = land(6001);
    gameGlobals().mainMissionIndex = 12;
    EXPECT_EQ(state.getCurrentMissionLevel(), 12);
    EXPECT_FALSE(state.isCurrentMissionEndless());
    keep->daysHeld = 1;
    EXPECT_EQ(state.getCurrentMissionLevel(), Level::kEndless);
    EXPECT_TRUE(state.isCurrentMissionEndless());
}

TEST_F(GameStateServiceTest, TeamsAndTheirHeroes) {
    GameTeam* team = createTeam(1, 0);
    createTeam(3, 1);
    EXPECT_EQ(state.getTeam(1), team);
    EXPECT_EQ(state.getTeam(2), nullptr);
    EXPECT_EQ(state.teamNumbers(), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(gameGlobals().teams.size(), 2u);

    Game3DModel hero("", 0);
    team->players[1].hero = &hero;
    EXPECT_EQ(state.getPlayerHero(1, 1), &hero);
    EXPECT_EQ(state.getPlayerHero(1, 2), nullptr);
    EXPECT_EQ(state.getPlayerHero(5, 1), nullptr);
    team->players[1].hero.reset();

    team->blockedUnits = {1054};
    EXPECT_TRUE(state.isUnitBlockedForTeam(1054, 1));
    EXPECT_FALSE(state.isUnitBlockedForTeam(1055, 1));
    EXPECT_FALSE(state.isUnitBlockedForTeam(1054, 3));
    EXPECT_FALSE(state.isUnitBlockedForTeam(1054, 2));
    EXPECT_EQ(gameGlobals().teams.size(), 2u);
}

TEST_F(GameStateServiceTest, MessagesSoundsAndRewardsInForce) {
    state.pushGlobalMessage("a");
    state.pushStoryMessage("long");
    state.pushGlobalMessage("b");
    for (const char* sound : {"x.wav", "y.wav", "x.wav"}) state.addNotificationSound(sound);
    const GameGlobals& g = gameGlobals();
    EXPECT_EQ(g.messageQueue, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(g.storyMessages, (std::vector<std::string>{"long"}));
    EXPECT_EQ(g.notificationSounds.size(), 2u);

    MapReward discount(3, 1004.0f, 0.25f);
    MapReward chance(2, 0.1f, 0.0f);
    state.addActiveMapReward(&discount);
    state.addActiveMapReward(&chance);
    state.removeActiveMapReward(&chance);
    state.removeActiveMapReward(&chance);
    const std::vector<ActiveMapReward> rewards = state.activeMapRewards();
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].kind, 3);
    EXPECT_EQ(rewards[0].targetValue, 1004.0f);
    EXPECT_EQ(rewards[0].amount, 0.25f);
}

TEST_F(GameStateServiceTest, ProfileOperationsReachTheCurrentPlayer) {
    // Without a player every one of them answers nothing.
    auto* loose = new Equipment();
    EXPECT_FALSE(state.addEquipmentToInventory(loose));
    EXPECT_EQ(state.getSelectedHeroData(), nullptr);
    EXPECT_EQ(state.playerHeroRace(), 0);
    EXPECT_EQ(state.arenaRound(), 0);
    state.saveProfile();
    EXPECT_TRUE(gameGlobals().inventory.empty());

    const bool layersBefore = findActionLayer(8) != nullptr;
    {
        Player player;
        // A new player is the current one from its construction.
        EXPECT_EQ(gameGlobals().currentPlayer.get(), &player);
        auto* first = new HeroData(0, true);
        auto* second = new HeroData(1, true);
        second->race = 1;
        gameGlobals().heroList = {first, second};
        gameGlobals().selectedHeroIndex = 1;
        EXPECT_EQ(state.getSelectedHeroData(), second);
        EXPECT_EQ(state.playerHeroRace(), 1);
        EXPECT_EQ(state.heroList(), gameGlobals().heroList);
        gameGlobals().selectedHeroIndex = 2;
        EXPECT_EQ(state.getSelectedHeroData(), nullptr);
        EXPECT_EQ(state.playerHeroRace(), 0);

        ASSERT_NE(player.arenaSaveData, nullptr);
        player.arenaSaveData->currentRound = 3;
        EXPECT_EQ(state.arenaRound(), 3);
        EXPECT_TRUE(state.addEquipmentToInventory(loose));
        EXPECT_EQ(gameGlobals().inventory, (std::vector<Equipment*>{loose}));
    }
    // The reference lets go of the player that died.
    EXPECT_FALSE(gameGlobals().currentPlayer);
    EXPECT_EQ(state.arenaRound(), 0);
    if (!layersBefore) resetInputActions();
}

TEST_F(GameStateServiceTest, TheMapsLandTheCastleAttackAndTheConquestShareComeFromTheCampaign) {
    makeLevels();
    MapLandData* castle = land(6000);
    castle->landKind = MapLandData::kCastle;
    MapLandData* keep = land(6001);
    keep->landKind = MapLandData::kEnemyKeep;
    MapLandData* outpost = land(6002);
    MapLandData* mirror = land(6032);
    mirror->mirrorsCastle = true;
    mirror->isHidden = true;
    auto* building = new BuildingData(2000);
    building->level = 3;
    castle->addBuilding(building, -1);

    // The land set: the old one previous, the mirroring land with the castle's buildings.
    EXPECT_EQ(state.setCurrentMapLand(6002), outpost);
    EXPECT_EQ(state.setCurrentMapLand(6032), mirror);
    EXPECT_EQ(state.currentMapLand(), mirror);
    EXPECT_EQ(gameGlobals().previousMapLand, outpost);
    ASSERT_NE(mirror->buildingAt(0), nullptr);
    EXPECT_NE(mirror->buildingAt(0), building);
    EXPECT_EQ(mirror->buildingAt(0)->level, 3);
    EXPECT_EQ(state.setCurrentMapLand(-1), nullptr);
    EXPECT_EQ(gameGlobals().previousMapLand, mirror);

    // The castle's attack due while its countdown is at 0, not in the endless defence.
    gameGlobals().mainMissionIndex = 12;
    castle->underAttack = 0;
    EXPECT_TRUE(state.isCastleAttackDue());
    castle->underAttack = 1;
    EXPECT_FALSE(state.isCastleAttackDue());
    castle->underAttack = 0;
    keep->daysHeld = 1;
    EXPECT_FALSE(state.isCastleAttackDue());

    // The share is the current player's: none without one.
    outpost->daysHeld = 2;
    EXPECT_EQ(state.getConquestRatio(), 0.0f);
    const bool layersBefore = findActionLayer(8) != nullptr;
    {
        // The player makes the campaign's records: all but a keep and two
        // outposts hidden.
        Player player;
        for (int32_t id = 6000; id <= 6034; ++id) {
            MapLandData* l = findMapLand(id);
            ASSERT_NE(l, nullptr) << id;
            l->landKind = MapLandData::kOutpost;
            l->isHidden = true;
            l->daysHeld = 0;
        }
        findMapLand(6001)->landKind = MapLandData::kEnemyKeep;
        findMapLand(6001)->daysHeld = 1;
        findMapLand(6002)->isHidden = false;
        findMapLand(6002)->daysHeld = 1;
        findMapLand(6003)->isHidden = false;
        EXPECT_FLOAT_EQ(state.getConquestRatio(), 2.0f / 3.0f);
        findMapLand(6001)->daysHeld = 0;
        EXPECT_FLOAT_EQ(state.getConquestRatio(), 1.0f / 3.0f);
    }
    EXPECT_EQ(state.getConquestRatio(), 0.0f);
    if (!layersBefore) resetInputActions();
}

}  // namespace keld::test::game_state_service_cases
