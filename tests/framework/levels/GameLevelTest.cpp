// Levels: the first level, the current level, saved progress, starting and
// stopping waves, and the navigation set built from the fixture data file
// (tests/data/framework/levels_nav.keld) or from bundle files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/DataCollection.h"
#include "engine/data/DataFile.h"
#include "engine/files/BundleIndex.h"
#include "engine/navigation/NavGrid.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "SpawnTestSupport.h"

namespace keld {
namespace {

using test::SpawnFixture;
using test::TestPoint;

class GameLevelTest : public SpawnFixture {};

TEST_F(GameLevelTest, TheFirstLevelIsUnlockedAndCurrent) {
    auto* four = new GameLevel(4);
    auto* seven = new GameLevel(7);
    EXPECT_EQ(four->unlocked, 1);
    EXPECT_EQ(seven->unlocked, 0);
    EXPECT_EQ(four->getIntProperty("type"), 4);
    EXPECT_EQ(GameLevel::currentLevel(), four);
    EXPECT_EQ(GameLevel::currentLevelType(), 4);
    EXPECT_EQ(GameLevel::allLevels(), (std::vector<GameLevel*>{four, seven}));
    EXPECT_EQ(four->getClassName(), "GameLevel");

    GameLevel::setCurrentLevel(7);
    EXPECT_EQ(GameLevel::currentLevel(), seven);
    EXPECT_EQ(GameLevel::previousLevelType(), 4);
    GameLevel::setCurrentLevel(99);
    EXPECT_EQ(GameLevel::currentLevel(), nullptr);
    EXPECT_EQ(GameLevel::currentLevelType(), -1);
    EXPECT_EQ(GameLevel::previousLevelType(), 7);
    GameLevel::setCurrentLevel(4);
    EXPECT_EQ(GameLevel::previousLevelType(), 7);  // there was none current

    GameLevel::destroyAll();
    EXPECT_TRUE(GameLevel::levelCollection().empty());
    EXPECT_EQ(GameLevel::currentLevel(), nullptr);
    EXPECT_EQ(GameLevel::currentLevelType(), -1);
    auto* again = new GameLevel(2);
    EXPECT_EQ(again->unlocked, 1);
    EXPECT_EQ(GameLevel::currentLevel(), again);
}

// Its units never count toward the spawn limit.
struct UnlimitedPoint : TestPoint {
    using TestPoint::TestPoint;
    bool countsTowardLimit(GameSpawnData*, bool) override { return false; }
};

TEST_F(GameLevelTest, MakingTheRunningLevelCurrentAgainStopsItsWavesAndQueues) {
    DataCollection counted;
    Object full;
    counted.add(&full);
    GameSpawnPoint::setSpawnLimit(1.0f, &counted, true);
    TestPoint* queueing = addPoint(0, 0, 0);
    queueing->excludedKinds = {2};
    auto* open = new UnlimitedPoint(1, 0, 0, 0);
    GameSpawnPoint::registerPoint(open, 0.0f);
    log.watch(*open);
    queueing->spawnOne(1, 0);
    ASSERT_EQ(queueing->queueLength(), 1);

    auto* four = new GameLevel(4);
    four->addSpawnData(1, 2, -1, true, 1.0f, 1.0f, 0.0f, 0.0f);
    GameSpawnData* delayed = four->addSpawnData(1, 2, -1, true, 1.0f, 1.0f, 0.5f, 0.0f);
    four->start();
    EXPECT_EQ(queueing->queueLength(), 0);  // start stops first, clearing the queues
    queueing->spawnOne(1, 0);
    ASSERT_EQ(queueing->queueLength(), 1);
    sim.seconds(1.2f);
    EXPECT_EQ(log.placements.size(), 1u);  // the first wave's volley
    GameLevel::setCurrentLevel(4);
    EXPECT_EQ(GameLevel::currentLevel(), four);
    EXPECT_EQ(GameLevel::previousLevelType(), 4);
    EXPECT_EQ(queueing->queueLength(), 0);
    counted.remove(&full);
    sim.seconds(5.0f);
    EXPECT_EQ(log.placements.size(), 1u);
    EXPECT_EQ(delayed->total, -1);
}

TEST_F(GameLevelTest, ProgressIsSavedButNotTheType) {
    auto* level = new GameLevel(3);
    const char* saved[] = {"unlocked", "completed", "played", "losses", "highScore"};
    for (const char* name : saved) {
        const Property* p = level->findProperty(name);
        ASSERT_NE(p, nullptr) << name;
        EXPECT_TRUE(p->isSaved()) << name;
        EXPECT_TRUE(p->isBound()) << name;
    }
    EXPECT_FALSE(level->findProperty("type")->isSaved());
    EXPECT_EQ(level->findProperty("highScore")->type(), PropertyType::Float);

    level->completed = 1;
    level->played = 4;
    level->losses = 2;
    level->highScore = 1250.5f;
    const std::string packed = level->serializeProperties();
    auto* other = new GameLevel(9);
    other->deserializeProperties(packed);
    EXPECT_EQ(other->unlocked, 1);
    EXPECT_EQ(other->completed, 1);
    EXPECT_EQ(other->played, 4);
    EXPECT_EQ(other->losses, 2);
    EXPECT_EQ(other->highScore, 1250.5f);
    EXPECT_EQ(other->type, 9);
}

TEST_F(GameLevelTest, RefreshingTellsTheListenersOfWrittenMembers) {
    struct Heard : ReferenceObject {
        void onInt(int32_t v) { ints.push_back(v); }
        void onFloat(float v) { floats.push_back(v); }
        std::vector<int32_t> ints;
        std::vector<float> floats;
    } heard;
    auto* a = new GameLevel(1);
    auto* b = new GameLevel(2);
    a->addPropertyListener("completed", SpecificFunctor(&heard, &Heard::onInt));
    b->addPropertyListener("highScore", SpecificFunctor(&heard, &Heard::onFloat));
    a->completed = 1;
    b->highScore = 30.0f;
    GameLevel::refreshAll();
    EXPECT_EQ(heard.ints, std::vector<int32_t>{1});
    EXPECT_EQ(heard.floats, std::vector<float>{30.0f});
    GameLevel::refreshAll();
    EXPECT_EQ(heard.ints.size(), 1u);  // nothing changed since
}

class LevelNavigationTest : public SpawnFixture {
protected:
    void SetUp() override {
        SpawnFixture::SetUp();
        ASSERT_TRUE(test::installLevelsNavigation());
    }
    void TearDown() override {
        SpawnFixture::TearDown();
        GameLevel::setCurrentLevel(-1);
        GameLevel::loadNavigation();  // releases the set
        File::setResourceRoot("");
        clearDataFiles();
    }
    GameLevel* castleLevel() {
        auto* level = new GameLevel(0);
        level->mapModelFile = "main_castle.rkm2";
        level->navMeshName = "navMesh";
        level->cameraBoundsName = "cameraBounds";
        return level;
    }
};

using Segment = std::vector<float>;
std::vector<Segment> segmentsOf(const BoundingGeometry2D* g) {
    std::vector<Segment> out;
    if (g) {
        for (const BoundingSegment2D& s : g->segments()) out.push_back({s.ax, s.ay, s.bx, s.by});
    }
    return out;
}

TEST_F(LevelNavigationTest, TheMapModelNamesTheSceneWhenThereIsNone) {
    GameLevel* level = castleLevel();
    level->navGridName = "navGrid";
    NavMesh* mesh = GameLevel::loadNavigation();
    EXPECT_EQ(level->navigationScene, "main_castle.rkm2");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh, GameLevel::navMesh());
    EXPECT_EQ(mesh->name(), "main_castle.rkm2navMesh");
    EXPECT_EQ(mesh->zoneCount(), 4);
    EXPECT_EQ(GameLevel::navMesh2(), nullptr);
    ASSERT_NE(GameLevel::navGrid(), nullptr);
    EXPECT_EQ(GameLevel::navGrid()->name, "main_castle.rkm2navGrid");
    EXPECT_EQ(GameLevel::navGrid()->zoneAt(35.0f, 5.0f), 3);
    EXPECT_EQ(GameLevel::cameraBounds()->name(), "main_castle.rkm2cameraBounds");
    EXPECT_EQ(segmentsOf(GameLevel::cameraBounds()),
              (std::vector<Segment>{{-5, -5, 45, -5}, {45, -5, 45, 15}, {45, 15, -5, 15}, {-5, 15, -5, -5}}));
    // No boundary named: the mesh's walls.
    EXPECT_EQ(segmentsOf(GameLevel::boundary()), segmentsOf(mesh->createBoundaryGeometry().get()));
    EXPECT_EQ(segmentsOf(GameLevel::boundary()).size(), 10u);
}

TEST_F(LevelNavigationTest, WithOnlyAMeshBothGeometriesAreItsWalls) {
    GameLevel* level = castleLevel();
    level->navigationScene = "mesh_only";
    NavMesh* mesh = GameLevel::loadNavigation();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->name(), "mesh_onlynavMesh");
    const std::vector<Segment> walls = segmentsOf(mesh->createBoundaryGeometry().get());
    EXPECT_EQ(walls.size(), 10u);
    EXPECT_EQ(segmentsOf(GameLevel::boundary()), walls);
    EXPECT_EQ(segmentsOf(GameLevel::cameraBounds()), walls);
    EXPECT_NE(GameLevel::boundary(), GameLevel::cameraBounds());
    EXPECT_EQ(GameLevel::navGrid(), nullptr);
}

TEST_F(LevelNavigationTest, WithoutTheSceneTheNamesAreFiles) {
    const struct {
        const char* mesh;
        int32_t zones;  // -1: no mesh
    } rows[] = {{"arena.bounds2d", 2}, {"missing.bounds2d", -1}, {"levels_nav.keld", -1}};
    for (const auto& row : rows) {
        GameLevel::destroyAll();
        auto* level = new GameLevel(0);
        level->navigationScene = "no such scene";
        level->navMeshName = row.mesh;
        level->cameraBoundsName = "missing.bounds2d";
        NavMesh* mesh = GameLevel::loadNavigation();
        if (row.zones < 0) {
            EXPECT_EQ(mesh, nullptr) << row.mesh;
            EXPECT_EQ(GameLevel::boundary(), nullptr) << row.mesh;
            EXPECT_EQ(GameLevel::cameraBounds(), nullptr) << row.mesh;
        } else {
            ASSERT_NE(mesh, nullptr) << row.mesh;
            EXPECT_EQ(mesh->zoneCount(), row.zones);
            EXPECT_EQ(mesh->name(), row.mesh);
            EXPECT_EQ(segmentsOf(GameLevel::cameraBounds()).size(), 6u);
        }
    }
}

TEST_F(LevelNavigationTest, LoadingAgainReleasesTheFirstSetAndNoLevelLoadsNothing) {
    castleLevel();
    TypedReference<NavMesh> first(GameLevel::loadNavigation());
    TypedReference<BoundingGeometry2D> firstBounds(GameLevel::cameraBounds());
    ASSERT_TRUE(first);
    NavMesh* second = GameLevel::loadNavigation();
    EXPECT_FALSE(first);
    EXPECT_FALSE(firstBounds);
    EXPECT_NE(second, nullptr);
    GameLevel::setCurrentLevel(-1);
    EXPECT_EQ(GameLevel::loadNavigation(), nullptr);
    EXPECT_EQ(GameLevel::navMesh(), nullptr);
    EXPECT_EQ(GameLevel::cameraBounds(), nullptr);
}

}  // namespace
}  // namespace keld
