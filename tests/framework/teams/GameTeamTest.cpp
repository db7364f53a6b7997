// A battle side: set-up by level mode, incomes on the update counter (a
// period out of range credits nothing), players and their wallets, ground
// positions and walls on the synchronised stream, health of models, heroes,
// automatic buying and record look-ups; then walls closing and opening the
// navigation mesh's zones.
#include "framework/teams/GameTeam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/LockstepTurns.h"
#include "engine/core/string/Base64.h"
#include "engine/data/DataFile.h"
#include "engine/files/BundleIndex.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/Path.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "framework/behaviour/GameBehaviorRegistry.h"
#include "framework/currency/GameCurrency.h"
#include "framework/levels/GameLevel.h"
#include "support/FrameworkTestSupport.h"
#include "support/ServiceDoubles.h"
#include "support/TeamDoubles.h"
#include "tools/navigation/NavMeshWriter.h"

namespace keld {
namespace {

class GameTeamTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameCurrency::resetModule();
        GameCurrency::create("gold", "Gold", "currency", "gold", 0, 0);
        lockstep().clear();
    }
    void TearDown() override {
        for (GameTeam* t : teams) t->destroy();
        teams.clear();
        GameCurrency::resetModule();
        deleteDeferredObjects();
        IGameNetwork::resetInstance();
        lockstep().clear();
    }
    GameTeam* makeTeam(int32_t number = 0, bool computer = false) {
        teams.push_back(new GameTeam(number, computer));
        return teams.back();
    }
    static int64_t wallet(int32_t index) {
        GameCurrencyAmount* w = GameCurrency::getWallet(index);
        return w ? w->getAmount("gold") : -1;
    }

    test::SimStepper sim{30.0f};
    test::SyncDraws draws;
    test::TeamGameDouble game;
    test::TeamGameScope scope{&game};
    std::vector<GameTeam*> teams;
};

TEST_F(GameTeamTest, SetUpFollowsTheLevelMode) {
    struct Row {
        int32_t mode;
        float gold;
        int64_t startingGold;
        bool pooled;
        bool blocks;
    };
    const Row rows[] = {
        {1, 5, 200, true, true}, {2, 2, 100, false, false}, {3, 2, 300, true, true},
        {4, 1, 100, true, false}, {5, 2, 300, true, true},  {7, 1, 100, false, false},
    };
    for (const Row& row : rows) {
        game.mode = row.mode;
        GameTeam* team = makeTeam(3);
        EXPECT_EQ(team->income["gold"], row.gold) << row.mode;
        EXPECT_EQ(wallet(3), row.startingGold) << row.mode;
        EXPECT_EQ(team->populationCap, row.pooled ? 100 : 50) << row.mode;
        EXPECT_EQ(team->wallPopulationCap, row.pooled ? 0 : 50) << row.mode;
        std::set<int32_t> units, techs;
        if (row.blocks) {
            units = {1054, 1061, 1066, 1075};
            if (row.mode == 5) units.insert(1101);
            techs = {3000, 3006, 3001};
        }
        EXPECT_EQ(team->blockedUnits, units) << row.mode;
        EXPECT_EQ(team->blockedTechs, techs) << row.mode;
        EXPECT_EQ(team->techs.size(), 25u);
        TearDown();
        SetUp();
    }
}

TEST_F(GameTeamTest, NewGamePlusAndTheCastleLevelRaiseTheStart) {
    game.newGamePlus = true;
    game.difficultySetting = 0;
    GameTeam* team = makeTeam(2);
    auto* castle = new test::TeamRecordDouble(GameTeam::kCastleId, ITeamRecord::kBuildingKind);
    castle->currentLevel = 3;
    team->addData(castle);
    team->setUp();
    EXPECT_EQ(team->income["gold"], 3.0f);
    EXPECT_EQ(wallet(2), 120);
}

TEST_F(GameTeamTest, IncomeCreditsOnTheUpdateCounter) {
    game.started = false;
    struct Row {
        const char* what;
        float income, scale;
        std::vector<int32_t> credited;
    };
    const Row rows[] = {
        {"scale 1", 1.0f, 1.0f, {30, 60, 90, 120}},
        {"scale 0.5", 1.0f, 0.5f, {60, 120}},
        {"scale 0", 1.0f, 0.0f, {}},
        {"no income", 0.0f, 1.0f, {}},
        {"a period past the int range", 1e-30f, 1.0f, {}},
        {"a negative income", -1.0f, 1.0f, {}},
    };
    GameTeam* team = makeTeam(0);
    for (const Row& row : rows) {
        team->income = {{"gold", row.income}};
        GameBehaviorRegistry::setGlobalTimeScale(row.scale);
        std::vector<int32_t> credited;
        for (int32_t c = 1; c <= 120; ++c) {
            game.counter = c;
            const int64_t before = wallet(0);
            team->update();
            if (wallet(0) != before) credited.push_back(c);
        }
        EXPECT_EQ(credited, row.credited) << row.what;
    }
    GameBehaviorRegistry::setGlobalTimeScale(1.0f);
    EXPECT_EQ(GameTeam::incomePeriod(30.0f, 1e-38f, 1e-38f), 0);
    EXPECT_EQ(GameTeam::incomePeriod(30.0f, 1.0f, 60.0f), 0) << "below one pass";
}

TEST_F(GameTeamTest, FortifyTimeRunsDownWithTheScaledStepAndStopsAtZero) {
    game.started = false;
    GameTeam* team = makeTeam(0);
    team->fortifyTime = 0.5f;
    GameBehaviorRegistry::setGlobalTimeScale(0.5f);
    for (int i = 0; i < 15; ++i) team->update();
    GameBehaviorRegistry::setGlobalTimeScale(1.0f);
    EXPECT_NEAR(team->fortifyTime, 0.25f, 1e-4f);
    for (int i = 0; i < 30; ++i) team->update();
    EXPECT_EQ(team->fortifyTime, 0.0f);
    team->fortifyTime = 3.0f;
    team->reset();
    EXPECT_EQ(team->fortifyTime, 0.0f);
}

TEST_F(GameTeamTest, PlayersShareTheResearchLimitAndCopyTheSidesMoney) {
    GameTeam* team = makeTeam(1);  // 100 gold in wallet 1
    team->addPlayer(1);
    team->addPlayer(2);
    EXPECT_EQ(team->getPlayer(1)->researchLimit, 2);
    EXPECT_EQ(team->getPlayer(2)->researchLimit, 2);
    team->addPlayer(3);
    EXPECT_EQ(team->getPlayer(1)->researchLimit, 2);
    EXPECT_EQ(team->getPlayer(2)->researchLimit, 1);
    EXPECT_EQ(team->getPlayer(3)->researchLimit, 1);
    for (int32_t p : {1, 2, 3}) {
        EXPECT_EQ(team->getPlayer(p)->walletIndex, 100 + p);
        EXPECT_EQ(wallet(100 + p), 100) << p;
        EXPECT_EQ(team->getPlayer(p)->income.at("gold"), 2.0f);
    }
    EXPECT_EQ(GameCurrency::currentWalletIndex, 101) << "the local player's wallet";

    team->addGold(5, 2);
    EXPECT_EQ(team->getGold(2), 105);
    team->addGold(5, 9);
    EXPECT_EQ(team->getGold(9), 0);
    GameCurrency::clearWallets();
    GameCurrency::setAmount("gold", 77, GameCurrency::OWN_COUNTER);
    EXPECT_EQ(team->getGold(-1), 77) << "no wallet: the own counter";
}

TEST_F(GameTeamTest, GroundPositionsAreDistinctUntilTheListRefills) {
    auto* network = new test::RecordingGameNetwork;
    network->inMatch = true;
    IGameNetwork::setInstance(network);
    GameTeam* team = makeTeam(4);
    std::set<float> offsets;
    for (int i = 0; i < 21; ++i) {
        const int32_t before = draws.count();
        const Vector3 p = team->takeGroundPosition(0.0f);
        EXPECT_EQ(draws.count() - before, i < 20 ? 1 : 0) << i;
        EXPECT_EQ(p.z, 300.0f);
        EXPECT_EQ(p.y, 4.0f);
        offsets.insert(p.x);
        if (i == 0) {
            EXPECT_EQ(lockstep().logLines(), (std::vector<std::string>{">> populating team 4 ground positions"}));
            EXPECT_EQ(lockstepChecksum(), 1);
        }
    }
    std::set<float> expected;
    for (int o = -400; o <= 400; o += 40) expected.insert(static_cast<float>(o));
    EXPECT_EQ(offsets, expected);
    EXPECT_EQ(lockstepChecksum(), 1);
    EXPECT_EQ(team->takeGroundPosition(50.0f).z, 50.0f);
    EXPECT_EQ(lockstepChecksum(), 2);
    EXPECT_EQ(lockstep().logLines().size(), 2u);
}

TEST_F(GameTeamTest, WallsHealthAndHeroes) {
    GameTeam* team = makeTeam(0);
    EXPECT_EQ(team->nextWall(), nullptr);
    EXPECT_EQ(team->getHealth(GameTeam::kWallId), (std::pair<float, float>(0.0f, 0.0f)));

    std::vector<std::unique_ptr<test::TeamModelDouble>> walls;
    for (int i = 0; i < 3; ++i) {
        walls.push_back(std::make_unique<test::TeamModelDouble>(GameTeam::kWallId));
        walls.back()->index = i + 1;
        team->addModel(walls.back().get(), false);
    }
    test::TeamModelDouble tower(GameTeam::kFirstTowerId);
    team->addModel(&tower, false);
    EXPECT_EQ(team->wallCount, 3);
    EXPECT_EQ(team->gateCount, 0);
    EXPECT_TRUE(team->hasReachedLimit());
    const int32_t before = draws.count();
    std::vector<ITeamModel*> order;
    for (int i = 0; i < 4; ++i) order.push_back(team->nextWall());
    EXPECT_EQ(draws.count() - before, 1);
    int first = 0;
    while (order[0] != walls[static_cast<size_t>(first)].get()) ++first;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], walls[static_cast<size_t>((first + i) % 3)].get());

    for (size_t i = 1; i < 3; ++i) team->removeModel(walls[i].get(), false);
    team->removeModel(walls[1].get(), false);  // no longer listed: counts stay
    EXPECT_EQ(team->wallCount, 1);
    walls[0]->health->hp = 100.0f;
    walls[0]->health->maxHp = 200.0f;
    const auto health = team->getHealth(GameTeam::kWallId);
    EXPECT_FLOAT_EQ(health.first, 100.0f / 600.0f);
    EXPECT_EQ(health.second, 600.0f);
    EXPECT_EQ(team->findModel(GameTeam::kFirstTowerId), &tower);
    team->removeModel(walls[0].get(), false);
    team->removeModel(&tower, false);

    EXPECT_TRUE(team->areRazureDown()) << "no hero";
    test::TeamModelDouble hero(200001);
    team->hero.reset(&hero);
    hero.deadFor = 1.0f;
    EXPECT_FALSE(team->areRazureDown());
    hero.deadFor = 2.0f;
    EXPECT_TRUE(team->areRazureDown());
    hero.deadFor = -1.0f;
    EXPECT_FALSE(team->areRazureDown());
}

TEST_F(GameTeamTest, AutomaticBuying) {
    GameTeam* team = makeTeam(0);
    team->autoBuy[1] = {1001, 1002};
    auto* record = new test::TeamRecordDouble(1001);
    team->content[1001] = record;  // shared content: the test owns it
    struct Row {
        const char* what;
        bool succeeds;
        int32_t state;
        bool hasRecord;
        int32_t cursor;
    };
    const Row rows[] = {
        {"success", true, 0, true, 1},
        {"failure, lasting state 2", false, 2, true, 1},
        {"failure, state 0", false, 0, true, 0},
        {"failure, no record", false, 2, false, 0},
    };
    for (const Row& row : rows) {
        team->autoBuyCursors[1] = 0;
        game.buildAnswers[1001] = row.succeeds;
        record->state = row.state;
        if (row.hasRecord) team->content[1001] = record;
        else team->content.erase(1001);
        team->update();
        EXPECT_EQ(team->autoBuyCursors[1], row.cursor) << row.what;
    }
    team->autoBuyCursors[1] = 2;
    game.calls.clear();
    team->update();
    EXPECT_EQ(game.calls, (std::vector<std::string>{"buildUnit 0 1001 1"})) << "a cursor past the end wraps";
    team->content.clear();
    record->destroy();
}

TEST_F(GameTeamTest, RecordLookUps) {
    test::TeamRecordDouble heroA(1), heroB(2);
    game.heroes = {&heroA, &heroB};
    GameTeam* team = makeTeam(0);
    EXPECT_EQ(team->getData(200001, -1), &heroB);
    for (int32_t i : {1, 2}) {
        auto* tower = new test::TeamRecordDouble(GameTeam::kFirstTowerId, ITeamRecord::kBuildingKind);
        tower->index = i;
        team->addData(tower);
    }
    EXPECT_EQ(team->getData(GameTeam::kFirstTowerId, 2)->buildingIndex(), 2);
    EXPECT_EQ(team->getData(GameTeam::kFirstTowerId, -1)->buildingIndex(), 1);
    EXPECT_EQ(team->getData(GameTeam::kFirstTowerId, 7), nullptr);
    EXPECT_EQ(team->getTech(2999), nullptr);
    EXPECT_EQ(team->techs.count(2999), 0u) << "a look-up makes no entry";
    team->unitCounts[1001] = 2;
    team->addPlayer(1);
    team->getPlayer(1)->unitCounts[1001] = 5;
    EXPECT_EQ(team->getUnitCount(1001, -1), 2 + 5);
    EXPECT_EQ(team->getUnitCount(1001, 1), 5);
    EXPECT_EQ(team->getUnitCount(1001, 4), 0);
}

TEST_F(GameTeamTest, AComputerSideGetsItsContentFromTheLevel) {
    game.localTeam = 0;
    game.contentLevels = {{1000, 3}, {GameTeam::kCastleId, 2}};
    GameTeam* team = makeTeam(1, true);
    EXPECT_EQ(team->content.size(), 121u);
    EXPECT_EQ(team->getData(1000, -1)->level(), 3);
    EXPECT_EQ(team->getData(1001, -1)->level(), 1);
    EXPECT_EQ(team->buildings.size(), 6u);
    EXPECT_EQ(team->getData(GameTeam::kCastleId, -1)->level(), 2);
}

TEST_F(GameTeamTest, APlayersVersusRecordRebuildsUnitsAndBuildings) {
    test::TeamRecordDouble known(1000);
    known.unlocked = true;
    game.registry = {&known};
    std::vector<ITeamRecord*> land;
    auto* castle = new test::TeamRecordDouble(GameTeam::kCastleId, ITeamRecord::kBuildingKind);
    castle->currentLevel = 3;
    auto* tower = new test::TeamRecordDouble(2004, ITeamRecord::kBuildingKind);
    tower->currentLevel = 3;
    land = {castle, tower};
    game.land = &land;
    game.gameType = 1;
    GameTeam* team = makeTeam(0);  // the local side: the land's buildings, owner 1
    EXPECT_TRUE(team->buildingsShared);
    EXPECT_EQ(tower->owner(), 1);

    TeamVersusRecord versus;
    versus.unitLevels[1000] = 4;
    versus.castleLevel = 2;
    versus.wallLevel = 5;
    versus.towerIds[0] = 2003;
    versus.towerLevels[0] = 5;
    versus.towerIds[3] = 2005;
    versus.towerLevels[3] = 3;
    versus.towerIds[4] = 1001;  // not a tower
    game.names[2] = "bob";
    game.versus["bob"] = versus;
    team->addPlayer(2);
    deleteDeferredObjects();  // the land's old records

    EXPECT_EQ(team->content.size(), 121u);
    EXPECT_EQ(team->getData(1000, -1)->level(), 4);
    EXPECT_TRUE(team->getData(1000, -1)->isUnlocked());
    EXPECT_EQ(team->getData(1001, -1)->level(), 1);
    EXPECT_FALSE(team->getData(1001, -1)->isUnlocked());
    struct Placed {
        int32_t id, level, owner, slot;
        bool operator==(const Placed&) const = default;
    };
    std::vector<Placed> placed;
    for (ITeamRecord* r : land) placed.push_back({r->recordId(), r->level(), r->owner(), r->buildingIndex()});
    const std::vector<Placed> expected = {
        {GameTeam::kCastleId, 3, 2, -1}, {GameTeam::kWallId, 5, 2, -1},
        {2003, 5, 2, 0}, {2005, 3, 2, 1}, {2004, 3, 1, 2},  // ties: the higher owner first
    };
    EXPECT_TRUE(placed == expected);
    EXPECT_EQ(team->buildings, land);
    EXPECT_TRUE(team->buildingsShared);

    // A player the application does not know changes nothing.
    team->addPlayer(3);
    EXPECT_EQ(team->buildings, land);
    team->destroy();
    teams.clear();
    for (ITeamRecord* r : land) r->destroy();
}

// --- Walls on the navigation mesh ------------------------------------------------------

// A corridor of four 10 x 10 zones along x (0 .. 40, z 0 .. 10); the wall
// across the line x = 20 closes zones 1 and 2, zone 2 holding the gate.
class GameTeamMeshTest : public GameTeamTest {
protected:
    void SetUp() override {
        GameTeamTest::SetUp();
        ASSERT_TRUE(test::installLevelsNavigation());
        level = new GameLevel(0);
        level->navigationScene = "mesh_only";
        level->navMeshName = "navMesh";
        ASSERT_NE(GameLevel::loadNavigation(), nullptr);
        game.boundary = &world;
        game.walls = &wallGeometry;
    }
    void TearDown() override {
        GameTeamTest::TearDown();
        GameLevel::destroyAll();
        deleteDeferredObjects();
        GameLevel::loadNavigation();
        File::setResourceRoot("");
        clearDataFiles();
    }
    static std::vector<std::vector<float>> segments(const BoundingGeometry2D* g) {
        std::vector<std::vector<float>> out;
        for (const BoundingSegment2D& s : g->segments()) out.push_back({s.ax, s.ay, s.bx, s.by});
        return out;
    }

    GameLevel* level = nullptr;
    BoundingGeometry2D world;
    BoundingGeometry2D wallGeometry;
};

TEST_F(GameTeamMeshTest, AGateWallClosesItsZonesAndOpensThemAgain) {
    GameTeam* team = makeTeam(0);
    team->gatePosition = {25.0f, 0.0f, 5.0f};
    NavMesh* mesh = GameLevel::navMesh();
    const auto levelBefore = segments(GameLevel::boundary());
    test::TeamModelDouble wall(GameTeam::kWallId);
    wall.index = 0;
    wall.at = {20.0f, 0.0f, 5.0f};
    wall.toRight = {1.0f / 16.0f, 0.0f, 0.0f};  // probes at x 25 and 15
    test::TeamModelDouble ours(1000, 0), enemy(1000, 1), idle(1000, 1);
    ours.target = true;
    ours.at = {16.0f, 0.0f, 5.0f};  // in zone 1
    enemy.path = true;
    enemy.at = {5.0f, 0.0f, 5.0f};
    game.unitList = {&ours, &enemy, &idle};
    GameBehaviorRegistry::setUpdateCount(42);

    team->addModel(&wall, true);
    EXPECT_TRUE(mesh->getZone(1)->blocked);
    EXPECT_TRUE(mesh->getZone(2)->blocked);
    EXPECT_FALSE(mesh->getZone(0)->blocked);
    EXPECT_EQ(team->wallCount, 1);
    EXPECT_EQ(team->gateCount, 1);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"zone 2 closed", "stamp 42"}));
    // The portals of both zones: x = 10, 20 and 30.
    EXPECT_EQ(segments(&world).size(), 4u);
    EXPECT_EQ(segments(GameLevel::boundary()).size(), levelBefore.size() + 4u);
    EXPECT_EQ(segments(&wallGeometry).size(), 3u);
    ASSERT_GE(ours.calls.size(), 3u);
    EXPECT_EQ(ours.calls[0], "passable 2 1");
    EXPECT_EQ(ours.calls[1].rfind("moveTo ", 0), 0u);
    EXPECT_EQ(ours.calls[2], "stun 1 0.2");
    EXPECT_EQ(enemy.calls, (std::vector<std::string>{"segment+ 20.0 0.0 20.0 10.0 120",
                                                     "segment+ 30.0 0.0 30.0 10.0 120"}));
    EXPECT_TRUE(idle.calls.empty());

    game.calls.clear();
    team->removeModel(&wall, true);
    EXPECT_FALSE(mesh->getZone(1)->blocked);
    EXPECT_FALSE(mesh->getZone(2)->blocked);
    EXPECT_TRUE(segments(&world).empty());
    EXPECT_EQ(segments(GameLevel::boundary()), levelBefore);
    EXPECT_TRUE(segments(&wallGeometry).empty());
    EXPECT_EQ(team->wallCount, 0);
    EXPECT_EQ(team->gateCount, 0);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"zone 2 open", "stamp 42"}));
    ASSERT_EQ(enemy.calls.size(), 4u);
    EXPECT_EQ(std::set<std::string>(enemy.calls.begin() + 2, enemy.calls.end()),
              (std::set<std::string>{"segment- 20.0 0.0 20.0 10.0 120", "segment- 30.0 0.0 30.0 10.0 120"}));
    GameBehaviorRegistry::setUpdateCount(0);
}

// Four zones in a U: A (x 0..10, z 0..20), the gate zone G (10..20, 0..10),
// B (20..30, 0..20) and the way round C (10..20, 10..20).
TEST_F(GameTeamTest, PathsGoRoundAClosedGateAndThroughAnOpenOne) {
    using navtools::NavPolygon;
    const std::vector<NavPolygon> zones = {
        {0, {{0, 0}, {10, 0}, {10, 10}, {10, 20}, {0, 20}}},
        {0, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}},
        {0, {{20, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10}}},
        {0, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}},
    };
    const std::string bytes = navtools::writeNavMeshBytes(zones, true, 1);
    const std::string markup =
        "<keld><version>1</version><scenes name=\"gate_mesh\"><objects name=\"navMesh\" data=\"" + base64Encode(bytes) +
        "\"/></scenes></keld>";
    ASSERT_TRUE(installDataFile("gate_mesh", markup));
    ASSERT_NE(loadDataFile("gate_mesh"), nullptr);
    auto* level = new GameLevel(0);
    level->navigationScene = "gate_mesh";
    level->navMeshName = "navMesh";
    NavMesh* mesh = GameLevel::loadNavigation();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->zoneCount(), 4);

    GameTeam* team = makeTeam(0);
    team->gatePosition = {15.0f, 0.0f, 5.0f};
    test::TeamModelDouble wall(GameTeam::kWallId);
    wall.index = 0;
    wall.at = {15.0f, 0.0f, 5.0f};
    wall.toRight = {0.0f, 0.0f, 1.0f / 32.0f};  // both probes in the gate zone
    // Straight through is 20 long; round by (10, 10) and (20, 10) about 24.1.
    auto length = [&] {
        Path path;
        path.setNavMesh(mesh);
        path.find(5.0f, 5.0f, 0.0f, 25.0f, 5.0f, 0.0f);
        EXPECT_FALSE(path.isFailed());
        return path.getTotalLength();
    };
    EXPECT_NEAR(length(), 20.0f, 0.01f) << "straight through the gate";
    team->addModel(&wall, true);
    EXPECT_TRUE(mesh->getZone(1)->blocked);
    EXPECT_NEAR(length(), 10.0f + 2.0f * std::sqrt(50.0f), 0.01f) << "round the gate zone";
    team->removeModel(&wall, true);
    EXPECT_NEAR(length(), 20.0f, 0.01f) << "through again";

    GameLevel::destroyAll();
    deleteDeferredObjects();
    GameLevel::loadNavigation();
    clearDataFiles();
}

}  // namespace
}  // namespace keld
