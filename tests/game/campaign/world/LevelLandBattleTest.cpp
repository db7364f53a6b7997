// Land battles: the scene of a land's map, the terrain's sky and fog, the
// battle conditions, the reward and enemy levels, the enemy castle, the
// arena round, the versus map and the seeds handed to and from the land.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "engine/data/DataFile.h"
#include "engine/scene/Light.h"
#include "game/campaign/records/BuildingData.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelLandPresets.h"
#include "game/campaign/world/MapLandData.h"
#include "tests/support/GameDoubles.h"

namespace keld::test::land_battle_cases {

namespace {

constexpr int32_t kMaxSeed = std::numeric_limits<int32_t>::max();
const char* const kEarlierReflection = "pvrc_reflection_earlier.pvr";

// A land whose battle strength is set by the test.
class FixedLand : public MapLandData {
public:
    explicit FixedLand(int32_t id) : MapLandData(id) {}
    int32_t strength = 1;
    int32_t getBattleStrength() override { return strength; }
};

// The first seed from `from` whose first draw of randomFloat(0, 0.99) lies in [lo, hi).
int32_t seedWithFirstDraw(float lo, float hi, int32_t from = 1) {
    for (int32_t seed = from;; ++seed) {
        seedRandom(seed);
        const float u = randomFloat(0.0f, 0.99f);
        if (u >= lo && u < hi) return seed;
    }
}

// The seed the set-up leaves the stream with: the remembered seed plus the
// land stream's draw that follows `draws` earlier ones, wrapped in 32 bits.
int32_t expectedHandOver(int32_t remembered, int32_t landSeed, int32_t draws) {
    seedRandom(landSeed);
    for (int32_t i = 0; i < draws; ++i) randomFloat(0.0f, 1.0f);
    const int32_t r = randomInt(0, kMaxSeed);
    return int32_t(uint32_t(remembered) + uint32_t(r));
}

class LandBattleTest : public ::testing::Test {
protected:
    LandBattleTest() {
        state.profile["mainMissionIndex"] = 9;
        crystal = new BuildingData(BuildingData::kCastleCrystal);
        crystal->maxLevel = 10;
        records.push_back(crystal);
        state.registry[BuildingData::kCastleCrystal] = crystal;
        seedRandom(77);
        seedLocalRandom(11);
    }
    ~LandBattleTest() override {
        state.currentLand = nullptr;
        state.registry.clear();
        for (SVData* record : records) record->destroy();
        for (Level* level : levels) level->destroy();
        deleteDeferredObjects();
    }

    // A plains land with a stored seed, in the registry.
    FixedLand* land(int32_t id, int32_t strength = 1) {
        auto* l = new FixedLand(id);
        l->strength = strength;
        l->terrain = 0;
        l->mapModel = "plains1.rkm2";
        l->missionType = Level::kSkirmish;
        l->levelRandSeed = 4242;
        l->numTreasures = 0;
        l->clearGroundProps();
        records.push_back(l);
        state.registry[id] = l;
        return l;
    }
    Level& level(int32_t id) {
        levels.push_back(new Level(id));
        return *levels.back();
    }

    TestGameState state;
    BuildingData* crystal = nullptr;
    // Everything the test made, destroyed at the end (the registry holds the latest of an id).
    std::vector<SVData*> records;
    std::vector<Level*> levels;
};

// --- Scene of the map --------------------------------------------------------

struct SceneCase {
    const char* model;
    bool sceneInDataFile;
    const char* scene;
};

const SceneCase kSceneCases[] = {
    {"plains5_village.rkm2", false, "extraLevel5"},
    {"plains5_village.rkm2", true, "plains5_village.rkm2"},
    {"swamp_long.rkm2", false, "extraLevel3"},
    {"forest_obstacles.rkm2", false, "extraLevel4"},
    {"plains_church.rkm2", false, "extraLevel4"},
    {"swamp1.rkm2", false, "extraLevel1"},
    {"arena.rkm2", false, "extraLevel"},
    {"mountains_obstacles_dwarf_statue.rkm2", false, "mountains_obstacles.rkm2"},
    // Rule order: "long" before "obstacles" and "village", and before any digit.
    {"ice2_long_obstacles.rkm2", false, "extraLevel3"},
    {"desert4_obstacles_village.rkm2", false, "extraLevel4"},
    // The lowest digit found, not the first in the name.
    {"forest31.rkm2", false, "extraLevel1"},
    {"plains7", false, "extraLevel"},
    {"", false, "extraLevel"},
};

TEST_F(LandBattleTest, SceneNameFollowsTheMapModel) {
    ASSERT_TRUE(installDataFile("landScenesNone", "<keld><version>1</version></keld>"));
    ASSERT_TRUE(installDataFile("landScenesVillage",
                                "<keld><version>1</version><scenes "
                                "name=\"plains5_village.rkm2\"/></keld>"));
    for (const SceneCase& c : kSceneCases) {
        ScopedDataFile file(c.sceneInDataFile ? "landScenesVillage" : "landScenesNone");
        FixedLand* l = land(6010);
        l->mapModel = c.model;
        Level& battle = level(Level::kLandBattle);
        battle.setUpLandBattle(l);
        EXPECT_EQ(battle.navigationScene, c.scene) << c.model;
        EXPECT_EQ(battle.mapModelFile, c.model);
        EXPECT_EQ(battle.landId, 6010);
    }
    clearDataFiles();
}

// --- Reward, enemy level, enemy castle ---------------------------------------

struct StrengthCase {
    int32_t strength;
    int32_t reward;
    int32_t enemyLevel;
};

const StrengthCase kStrengthCases[] = {
    {1, 80, 1},
    {5, 160, 2},
    {20, 460, 5},
    {4, 140, 1},
    // Below 1 fights as 1.
    {0, 80, 1},
    {-7, 80, 1},
    {kMaxSeed, kMaxSeed, kMaxSeed / 5 + 1},
};

TEST_F(LandBattleTest, RewardAndEnemyLevelFollowTheStrength) {
    for (const StrengthCase& c : kStrengthCases) {
        FixedLand* l = land(6010, c.strength);
        Level& battle = level(Level::kLandBattle);
        battle.setUpLandBattle(l);
        EXPECT_EQ(battle.battleStrength, c.strength);
        EXPECT_EQ(battle.experienceReward, c.reward) << c.strength;
        EXPECT_EQ(battle.enemyLevel, c.enemyLevel) << c.strength;
        EXPECT_EQ(battle.missionType, Level::kSkirmish);
    }
}

struct CastleCase {
    int32_t strength;
    // 0: no crystal record in the registry.
    int32_t cap;
    int32_t crystal;
    int32_t wall;
};

const CastleCase kCastleCases[] = {
    {1, 10, 1, 1}, {0, 10, 1, 1}, {30, 10, 10, 10}, {30, 3, 3, 3}, {30, 0, 1, 1}, {kMaxSeed, 10, 10, 10},
};

TEST_F(LandBattleTest, EnemyCastleRisesToTheCrystalCap) {
    for (const CastleCase& c : kCastleCases) {
        if (c.cap == 0) {
            state.registry.erase(BuildingData::kCastleCrystal);
        } else {
            state.registry[BuildingData::kCastleCrystal] = crystal;
            crystal->maxLevel = c.cap;
        }
        FixedLand* l = land(6010, c.strength);
        Level& battle = level(Level::kLandBattle);
        battle.levelOverrides[1005] = 7;
        battle.setUpLandBattle(l);
        const std::map<int32_t, int32_t> expected = {{Level::kCastleCrystal, c.crystal}, {Level::kWall, c.wall}};
        EXPECT_EQ(battle.levelOverrides, expected) << c.strength << " cap " << c.cap;
    }
    state.registry[BuildingData::kCastleCrystal] = crystal;
}

struct CastleRangeCase {
    int32_t strength;
    int32_t cap;
    // Every seed gives levels in [lowest, highest].
    int32_t lowest;
    int32_t highest;
};

// A strength of n raises each at most n - 1 times; never past the cap, even
// while the other one is still rising.
const CastleRangeCase kCastleRangeCases[] = {{6, 10, 1, 6}, {8, 4, 1, 4}, {30, 2, 2, 2}};

TEST_F(LandBattleTest, EnemyCastleOverManySeedsStaysInItsRange) {
    for (const CastleRangeCase& c : kCastleRangeCases) {
        crystal->maxLevel = c.cap;
        std::set<int32_t> crystals;
        for (int32_t seed = 1; seed <= 20; ++seed) {
            FixedLand* l = land(6010, c.strength);
            l->levelRandSeed = seed;
            Level& battle = level(Level::kLandBattle);
            battle.setUpLandBattle(l);
            for (int32_t id : {Level::kCastleCrystal, Level::kWall}) {
                EXPECT_GE(battle.levelOverrides[id], c.lowest) << c.strength << " seed " << seed;
                EXPECT_LE(battle.levelOverrides[id], c.highest) << c.strength << " seed " << seed;
            }
            crystals.insert(battle.levelOverrides[Level::kCastleCrystal]);
        }
        // The roll differs from seed to seed where the range allows it.
        EXPECT_EQ(crystals.size() > 1, c.lowest < c.highest) << c.strength;
    }
}

// --- Seeds -------------------------------------------------------------------

struct HandOverCase {
    int32_t remembered;
    int32_t landSeed;
    int32_t strength;
    // Draws of the castle roll: two for each step from j = 1 while below the cap.
    int32_t castleDraws;
};

const HandOverCase kHandOverCases[] = {
    {77, 4242, 1, 0},
    {77, 4242, 0, 0},
    {77, 4242, 2, 2},
    {-5, 0, 5, 8},
    // The sums wrap in 32 bits.
    {kMaxSeed, kMaxSeed, 1, 0},
    {std::numeric_limits<int32_t>::min(), 123456, 3, 4},
    {-1, 99, 1, 0},
};

TEST_F(LandBattleTest, StreamIsHandedBackSeededFromTheRememberedSeed) {
    for (const HandOverCase& c : kHandOverCases) {
        FixedLand* l = land(6010, c.strength);
        l->levelRandSeed = c.landSeed;
        Level& battle = level(Level::kLandBattle);
        seedRandom(c.remembered);
        const int32_t localDraws = localRandomDrawCount();
        battle.setUpLandBattle(l);
        const int32_t after = getRandomSeed();
        EXPECT_EQ(syncRandomDrawCount(), 0);
        EXPECT_EQ(localRandomDrawCount(), localDraws);
        EXPECT_EQ(l->levelRandSeed, c.landSeed);
        const int32_t fogDraws = battle.conditions == kFogConditions ? 2 : 0;
        EXPECT_EQ(after, expectedHandOver(c.remembered, c.landSeed, 1 + fogDraws + c.castleDraws))
            << c.remembered << " " << c.landSeed << " " << c.strength;
    }
}

TEST_F(LandBattleTest, SameStoredSeedGivesTheSameBattle) {
    Level* battles[2] = {&level(Level::kLandBattle), &level(Level::kLandBattle)};
    int32_t handedOver[2] = {};
    for (int i = 0; i < 2; ++i) {
        FixedLand* l = land(6010 + i, 12);
        l->mapModel = "forest3.rkm2";
        l->terrain = 3;
        l->levelRandSeed = 31337;
        seedRandom(500);
        battles[i]->setUpLandBattle(l);
        handedOver[i] = getRandomSeed();
    }
    const Level& a = *battles[0];
    const Level& b = *battles[1];
    EXPECT_EQ(a.navigationScene, b.navigationScene);
    EXPECT_EQ(a.conditions, b.conditions);
    EXPECT_EQ(a.fogStart, b.fogStart);
    EXPECT_EQ(a.fogEnd, b.fogEnd);
    EXPECT_EQ(a.fogColor, b.fogColor);
    EXPECT_EQ(a.levelOverrides, b.levelOverrides);
    EXPECT_EQ(handedOver[0], handedOver[1]);
}

TEST_F(LandBattleTest, MissingSeedIsDrawnLocallyOnceAndStored) {
    FixedLand* l = land(6010);
    l->levelRandSeed = -1;
    seedLocalRandom(9);
    const int32_t expected = localRandomInt(0, kMaxSeed);
    seedLocalRandom(9);
    Level& battle = level(Level::kLandBattle);
    seedRandom(77);
    battle.setUpLandBattle(l);
    EXPECT_EQ(l->levelRandSeed, expected);
    EXPECT_EQ(localRandomDrawCount(), 1);
    const int32_t fogDraws = battle.conditions == kFogConditions ? 2 : 0;
    EXPECT_EQ(getRandomSeed(), expectedHandOver(77, expected, 1 + fogDraws));

    // The preview and the battle that follows agree.
    const int32_t conditions = battle.conditions;
    Level& again = level(Level::kLandBattle);
    again.setUpLandBattle(l);
    EXPECT_EQ(l->levelRandSeed, expected);
    EXPECT_EQ(localRandomDrawCount(), 1);
    EXPECT_EQ(again.conditions, conditions);
}

struct ArenaSeedCase {
    int32_t round;
    bool inMatch;
    // Where the new seed comes from; neither: the stored one is kept.
    bool local;
    bool synchronised;
};

const ArenaSeedCase kArenaSeedCases[] = {
    {0, false, true, false},
    {0, true, false, true},
    {2, false, false, false},
    {2, true, false, false},
};

TEST_F(LandBattleTest, NewArenaRunDrawsANewSeed) {
    for (const ArenaSeedCase& c : kArenaSeedCases) {
        state.arenaRoundCounter = c.round;
        state.networkBattle = c.inMatch;
        FixedLand* l = land(MapLandData::kArenaLand);
        l->missionType = Level::kArenaMission;
        l->levelRandSeed = 555;
        seedLocalRandom(9);
        const int32_t localSeed = localRandomInt(0, kMaxSeed);
        seedRandom(77);
        const int32_t syncSeed = randomInt(0, kMaxSeed);
        const int32_t expected = c.local ? localSeed : c.synchronised ? syncSeed : 555;

        seedLocalRandom(9);
        seedRandom(77);
        Level& arena = level(Level::kArena);
        arena.setUpLandBattle(l);
        EXPECT_EQ(l->levelRandSeed, expected) << c.round << " " << c.inMatch;
        EXPECT_EQ(localRandomDrawCount(), c.local ? 1 : 0);
        // The synchronised stream's own draw of the seed is part of what is handed back.
        const int32_t fogDraws = arena.conditions == kFogConditions ? 2 : 0;
        EXPECT_EQ(getRandomSeed(), expectedHandOver(77, expected, 1 + fogDraws)) << c.round << " " << c.inMatch;
    }
}

// --- Arena round -------------------------------------------------------------

struct RoundCase {
    int32_t round;
    const char* name;
    int32_t enemyLevel;
    int32_t reward;
};

const RoundCase kRoundCases[] = {
    {4, "Round 5", 3, 75},
    {0, "Round 1", 1, 15},
    {1, "Round 2", 1, 30},
    {1000000, "Round 1000001", 500001, 15000015},
    // A saved round no run reaches is read as the first.
    {1000001, "Round 1", 1, 15},
    {-1, "Round 1", 1, 15},
    {std::numeric_limits<int32_t>::min(), "Round 1", 1, 15},
    {kMaxSeed, "Round 1", 1, 15},
};

TEST_F(LandBattleTest, ArenaRoundNamesTheLevelAndSetsItsRewards) {
    for (const RoundCase& c : kRoundCases) {
        state.arenaRoundCounter = c.round;
        FixedLand* l = land(MapLandData::kArenaLand, 9);
        l->missionType = Level::kDefend;
        Level& arena = level(Level::kArena);
        arena.setUpLandBattle(l);
        EXPECT_EQ(arena.name, c.name);
        EXPECT_EQ(arena.enemyLevel, c.enemyLevel) << c.round;
        EXPECT_EQ(arena.experienceReward, c.reward) << c.round;
        EXPECT_EQ(arena.missionType, Level::kArenaMission);
        EXPECT_EQ(l->missionType, Level::kArenaMission);
        EXPECT_EQ(arena.conditions, kStormConditions);
    }
}

TEST_F(LandBattleTest, ArenaLevelOnAnotherLandLeavesTheLandsMode) {
    state.arenaRoundCounter = 4;
    FixedLand* l = land(6010, 9);
    Level& arena = level(Level::kArena);
    arena.setUpLandBattle(l);
    EXPECT_EQ(arena.missionType, Level::kArenaMission);
    EXPECT_EQ(l->missionType, Level::kSkirmish);
    EXPECT_EQ(arena.name, "Round 5");
}

TEST_F(LandBattleTest, LandBattleInArenaModeIsAnArenaRound) {
    state.arenaRoundCounter = 4;
    FixedLand* l = land(6010, 9);
    l->missionType = Level::kArenaMission;
    Level& battle = level(Level::kLandBattle);
    battle.setUpLandBattle(l);
    EXPECT_EQ(battle.name, "Round 5");
    EXPECT_EQ(battle.experienceReward, 75);
}

// --- Which levels, which land ------------------------------------------------

TEST_F(LandBattleTest, OnlyLandArenaAndVersusLevelsAreFitted) {
    FixedLand* l = land(6010, 20);
    l->mapModel = "swamp_long.rkm2";
    for (int32_t id : {0, 49, Level::kEnemyKeep, Level::kCoop, Level::kEndless, 1234}) {
        Level& other = level(id);
        const std::string model = other.mapModelFile;
        const int32_t reward = other.experienceReward;
        other.setUpLandBattle(l);
        EXPECT_EQ(other.mapModelFile, model) << id;
        EXPECT_EQ(other.experienceReward, reward) << id;
    }
    EXPECT_EQ(syncRandomDrawCount(), 0);
    EXPECT_EQ(l->terrain, 0);
}

TEST_F(LandBattleTest, CurrentLandStandsInForNone) {
    FixedLand* l = land(6010, 5);
    l->mapModel = "swamp_long.rkm2";
    state.currentLand = l;
    Level& battle = level(Level::kLandBattle);
    battle.setUpLandBattle(nullptr);
    EXPECT_EQ(battle.navigationScene, "extraLevel3");
    EXPECT_EQ(battle.experienceReward, 160);
}

TEST_F(LandBattleTest, NoLandAtAllLeavesTheLevelAsItIs) {
    for (int32_t id : {Level::kLandBattle, Level::kArena, Level::kVersus}) {
        Level& battle = level(id);
        const std::string model = battle.mapModelFile;
        battle.setUpLandBattle(nullptr);
        EXPECT_EQ(battle.mapModelFile, model);
        EXPECT_EQ(getRandomSeed(), 77);
        EXPECT_EQ(syncRandomDrawCount(), 0);
    }
}

// --- Terrain presets ---------------------------------------------------------

struct TerrainCase {
    int32_t terrain;
    bool light;
    int lightColor[3];
    float ambient;
    const char* sky;
    float skyY;
    // Null: the earlier one is kept.
    const char* reflection;
    int32_t fogColor;
    float fogStart;
    float fogEnd;
};

const TerrainCase kTerrainCases[] = {
    {0, true, {145, 145, 155}, 0.2f, "pvrc_PatchyCloudsDaySkybox.pvr", 0.05f, "pvrc_reflection_forest.pvr", 0x86AED6,
     1000, 7500},
    {1, true, {155, 145, 145}, 0.2f, "pvrc_Sky05.pvr", 0, "pvrc_reflection_desert.pvr", 0x86AED6, 1000, 10000},
    {2, true, {100, 100, 105}, 0.1f, "pvrc_sky_overcast.pvr", -0.1f, nullptr, 0x222222, 1000, 12000},
    {3, true, {145, 155, 145}, 0.2f, "pvrc_PatchyCloudsDaySkybox.pvr", 0, "pvrc_reflection_forest.pvr", 0x86AED6, 1000,
     10000},
    {4, true, {145, 145, 155}, 0.2f, "pvrc_PatchyCloudsDaySkybox.pvr", 0, "pvrc_reflection_snow.pvr", 0x86AED6, 1000,
     10000},
    {5, true, {145, 155, 145}, 0.2f, "pvrc_PatchyCloudsDaySkybox.pvr", 0, "pvrc_reflection_mountains.pvr", 0x86AED6,
     1000, 10000},
    {-1, false, {}, 0, "pvrc_PatchyCloudsDaySkybox.pvr", 0, nullptr, 0x86AED6, 1000, 10000},
    {6, false, {}, 0, "pvrc_PatchyCloudsDaySkybox.pvr", 0, nullptr, 0x86AED6, 1000, 10000},
};

TEST_F(LandBattleTest, TerrainSetsLightSkyAndFog) {
    // A clear battle keeps what the terrain set.
    const int32_t clearSeed = seedWithFirstDraw(0.0f, 0.45f);
    for (const TerrainCase& c : kTerrainCases) {
        FixedLand* l = land(6010);
        l->terrain = c.terrain;
        l->levelRandSeed = clearSeed;
        Level& battle = level(Level::kLandBattle);
        battle.reflectionTexture = kEarlierReflection;
        battle.skyRotation = Vector3{3.0f, 9.0f, 4.0f};
        battle.skyPosition = Vector3{1.0f, 2.0f, 3.0f};
        battle.skyIgnoresFog = false;
        battle.isNight = true;
        // A light from before, owned or not, goes.
        battle.createLight();
        battle.ownsLight = false;
        battle.setUpLandBattle(l);
        ASSERT_EQ(battle.conditions, 0);
        EXPECT_EQ(battle.skyTexture, c.sky) << c.terrain;
        EXPECT_EQ(battle.reflectionTexture, c.reflection ? c.reflection : kEarlierReflection) << c.terrain;
        EXPECT_EQ(battle.skyPosition.x, 0.0f);
        EXPECT_FLOAT_EQ(battle.skyPosition.y, c.skyY) << c.terrain;
        EXPECT_EQ(battle.skyPosition.z, 0.0f);
        EXPECT_EQ(battle.skyRotation.x, 0.0f);
        EXPECT_EQ(battle.skyRotation.y, 45.0f);
        EXPECT_EQ(battle.skyRotation.z, 0.0f);
        EXPECT_TRUE(battle.skyIgnoresFog);
        EXPECT_FALSE(battle.isNight);
        EXPECT_EQ(battle.fogColor, c.fogColor) << c.terrain;
        EXPECT_EQ(battle.fogStart, c.fogStart) << c.terrain;
        EXPECT_EQ(battle.fogEnd, c.fogEnd) << c.terrain;
        ASSERT_EQ(battle.light != nullptr, c.light) << c.terrain;
        EXPECT_EQ(battle.ownsLight, c.light);
        if (!c.light) continue;
        EXPECT_EQ(battle.light->type(), Light::Directional);
        EXPECT_FLOAT_EQ(battle.light->ambientStrength, c.ambient);
        const int second[3] = {88, 100, 128};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(battle.light->secondColor[i], second[i]) << c.terrain;
        }
        const float direction[3] = {0.2f, 0.8f, 0.5f};
        for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(battle.light->direction[i], direction[i]);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(int(battle.light->color[i]), c.lightColor[i]) << c.terrain;
    }
}

// --- Conditions -------------------------------------------------------------

struct WeightsCase {
    bool versus;
    int32_t mainMissionIndex;
    int32_t terrain;
    std::map<int32_t, float> weights;
};

const WeightsCase kWeightsCases[] = {
    {false, 4, 0, {{0, 0.5f}, {1, 0.1f}, {2, 0.1f}, {3, 0.1f}, {4, 0.1f}, {5, 0.1f}}},
    {true, 9, 0, {{0, 0.5f}, {1, 0.2f}, {2, 0.0f}, {3, 0.0f}, {4, 0.2f}, {5, 0.1f}}},
    // Versus takes no notice of the mission index.
    {true, 0, 3, {{0, 0.5f}, {1, 0.2f}, {2, 0.0f}, {3, 0.0f}, {4, 0.2f}, {5, 0.1f}}},
    {false, 3, 0, {{0, 0.6f}, {1, 0.1f}, {2, 0.0f}, {3, 0.1f}, {4, 0.1f}, {5, 0.1f}}},
    {false, 0, 4, {{0, 0.6f}, {1, 0.1f}, {2, 0.0f}, {3, 0.1f}, {4, 0.1f}, {5, 0.1f}}},
    {false, 4, 1, {{0, 0.7f}, {1, 0.1f}, {2, 0.1f}, {3, 0.1f}}},
    {false, 3, 1, {{0, 0.8f}, {1, 0.1f}, {2, 0.0f}, {3, 0.1f}}},
    {true, 9, 1, {{0, 0.8f}, {1, 0.2f}, {2, 0.0f}, {3, 0.0f}}},
};

TEST(LandConditionsWeights, FollowMatchMissionAndTerrain) {
    for (const WeightsCase& c : kWeightsCases) {
        const std::map<int32_t, float> weights = conditionsWeights(c.versus, c.mainMissionIndex, c.terrain);
        ASSERT_EQ(weights.size(), c.weights.size()) << c.versus << c.mainMissionIndex << c.terrain;
        for (const auto& [value, weight] : c.weights) {
            ASSERT_TRUE(weights.count(value)) << value;
            EXPECT_NEAR(weights.at(value), weight, 1e-6f)
                << c.versus << c.mainMissionIndex << c.terrain << " " << value;
        }
    }
}

struct DrawCase {
    int32_t levelId;
    int32_t mainMissionIndex;
    int32_t terrain;
    // Upper ends of the running sums for conditions 0 to 5 (a value never
    // drawn repeats the sum before it).
    float bounds[kConditionsCount];
};

const DrawCase kDrawCases[] = {
    {Level::kLandBattle, 4, 0, {0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f}},
    {Level::kLandBattle, 3, 0, {0.6f, 0.7f, 0.7f, 0.8f, 0.9f, 1.0f}},
    {Level::kLandBattle, 4, 1, {0.7f, 0.8f, 0.9f, 1.0f, 1.0f, 1.0f}},
    {Level::kVersus, 0, 0, {0.5f, 0.7f, 0.7f, 0.7f, 0.9f, 1.0f}},
};

TEST_F(LandBattleTest, ConditionsAreDrawnByTheirWeights) {
    for (const DrawCase& c : kDrawCases) {
        state.profile["mainMissionIndex"] = c.mainMissionIndex;
        FixedLand* l = land(6010);
        l->terrain = c.terrain;
        Level& battle = level(c.levelId);
        std::set<int32_t> seen;
        for (int32_t seed = 1; seed <= 150; ++seed) {
            seedRandom(seed);
            const float u = randomFloat(0.0f, 0.99f);
            int32_t expected = 0;
            while (c.bounds[expected] <= u) ++expected;
            seedRandom(seed);
            battle.rollConditions(l);
            EXPECT_EQ(battle.conditions, expected) << "level " << c.levelId << " seed " << seed << " u " << u;
            seen.insert(battle.conditions);
        }
        // Every value with a weight came up.
        for (int32_t v = 0; v < kConditionsCount; ++v) {
            const bool weighted = c.bounds[v] > (v == 0 ? 0.0f : c.bounds[v - 1]);
            EXPECT_EQ(seen.count(v) > 0, weighted) << "level " << c.levelId << " value " << v;
        }
    }
}

TEST_F(LandBattleTest, ArenaAlwaysHasStorms) {
    FixedLand* l = land(6010);
    l->terrain = 1;
    Level& arena = level(Level::kArena);
    for (int32_t seed = 1; seed <= 30; ++seed) {
        seedRandom(seed);
        arena.rollConditions(l);
        EXPECT_EQ(arena.conditions, kStormConditions);
        EXPECT_EQ(arena.skyTexture, "pvrc_EveningStormSkybox.pvr");
        EXPECT_EQ(syncRandomDrawCount(), 1);
    }
}

struct SettingsCase {
    int32_t conditions;
    // The draw that chooses it on plains after the first four missions.
    float lo;
    float hi;
    int lightColor[3];
    float ambient;
    int secondColor[3];
    float direction[3];
    const char* sky;
    float skyY;
    float skyRotationY;
    bool night;
    bool ignoresFog;
    int32_t fogColor;
    float fogStart;
    float fogEnd;
};

const SettingsCase kSettingsCases[] = {
    {1, 0.5f, 0.6f, {85, 75, 45}, 0.1f, {88, 100, 128}, {-0.2f, 0.5f, -0.8f}, "pvrc_sky_dusk.pvr", 0.1f, -70, false,
     true, 0x333333, 0, 5000},
    {2, 0.6f, 0.7f, {15, 15, 35}, 0.1f, {0, 0, 0}, {0.5f, 0.8f, 0.5f}, "pvrc_night2.pvr", 0.1f, 0, true, true, 0x000000,
     1500, 6500},
    {4, 0.8f, 0.9f, {125, 125, 135}, 0.1f, {0, 0, 0}, {0.5f, 0.8f, 0.5f}, "pvrc_sky_overcast.pvr", -0.1f, 0, false,
     true, 0x978E9F, 0, 6500},
    {5, 0.9f, 0.99f, {75, 75, 85}, 0.1f, {0, 0, 0}, {0.5f, 0.8f, 0.5f}, "pvrc_EveningStormSkybox.pvr", 0.1f, 0, false,
     true, 0x8D8F91, 0, 5000},
    // Fog's range is checked on its own.
    {3, 0.7f, 0.8f, {135, 145, 145}, 0.1f, {175, 200, 255}, {0.5f, 0.8f, 0.5f}, "pvrc_sky_overcast.pvr", -0.1f, 120,
     false, false, 0x978E9F, -1, -1},
};

TEST_F(LandBattleTest, EachConditionsValueSetsItsSceneAndLight) {
    for (const SettingsCase& c : kSettingsCases) {
        FixedLand* l = land(6010);
        Level& battle = level(Level::kLandBattle);
        battle.skyPosition = Vector3{1.0f, 2.0f, 3.0f};
        battle.skyRotation = Vector3{4.0f, 5.0f, 6.0f};
        battle.isNight = false;
        battle.skyIgnoresFog = true;
        battle.ownsLight = false;
        seedRandom(seedWithFirstDraw(c.lo + 0.001f, c.hi - 0.001f));
        battle.rollConditions(l);
        ASSERT_EQ(battle.conditions, c.conditions);
        EXPECT_EQ(battle.skyTexture, c.sky) << c.conditions;
        EXPECT_EQ(battle.skyPosition.x, 1.0f);
        EXPECT_FLOAT_EQ(battle.skyPosition.y, c.skyY) << c.conditions;
        EXPECT_EQ(battle.skyPosition.z, 3.0f);
        EXPECT_EQ(battle.skyRotation.x, 4.0f);
        EXPECT_EQ(battle.skyRotation.y, c.skyRotationY) << c.conditions;
        EXPECT_EQ(battle.skyRotation.z, 6.0f);
        EXPECT_EQ(battle.isNight, c.night) << c.conditions;
        EXPECT_EQ(battle.skyIgnoresFog, c.ignoresFog) << c.conditions;
        EXPECT_EQ(battle.fogColor, c.fogColor) << c.conditions;
        if (c.fogStart >= 0) {
            EXPECT_EQ(battle.fogStart, c.fogStart) << c.conditions;
            EXPECT_EQ(battle.fogEnd, c.fogEnd) << c.conditions;
        }
        ASSERT_NE(battle.light, nullptr);
        EXPECT_TRUE(battle.ownsLight);
        EXPECT_FLOAT_EQ(battle.light->ambientStrength, c.ambient);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(battle.light->secondColor[i], c.secondColor[i]) << c.conditions;
            EXPECT_FLOAT_EQ(battle.light->direction[i], c.direction[i]) << c.conditions;
        }
        for (int i = 0; i < 3; ++i) EXPECT_EQ(int(battle.light->color[i]), c.lightColor[i]) << c.conditions;
    }
}

TEST_F(LandBattleTest, ClearConditionsChangeNothing) {
    FixedLand* l = land(6010);
    Level& battle = level(Level::kLandBattle);
    battle.light = nullptr;
    battle.ownsLight = true;
    battle.fogStart = 12.0f;
    battle.skyTexture = "kept.pvr";
    seedRandom(seedWithFirstDraw(0.0f, 0.49f));
    battle.rollConditions(l);
    EXPECT_EQ(battle.conditions, 0);
    EXPECT_EQ(battle.fogStart, 12.0f);
    EXPECT_EQ(battle.skyTexture, "kept.pvr");
    EXPECT_EQ(battle.light, nullptr);
    EXPECT_FALSE(battle.ownsLight);
}

TEST_F(LandBattleTest, FogRangeIsDrawnUnlessTheLandHasTreasure) {
    const int32_t fogSeed = seedWithFirstDraw(0.701f, 0.799f);
    for (int32_t from = fogSeed, n = 0; n < 8; ++n) {
        for (int32_t treasures : {0, 1, 3}) {
            FixedLand* l = land(6010);
            l->numTreasures = treasures;
            Level& battle = level(Level::kLandBattle);
            seedRandom(from);
            battle.rollConditions(l);
            ASSERT_EQ(battle.conditions, kFogConditions);
            // The same draws either way.
            EXPECT_EQ(syncRandomDrawCount(), 3);
            if (treasures == 0) {
                EXPECT_GE(battle.fogStart, 0.0f);
                EXPECT_LT(battle.fogStart, 10.0f);
                EXPECT_GE(battle.fogEnd - battle.fogStart, 500.0f);
                EXPECT_LT(battle.fogEnd - battle.fogStart, 1000.0f);
            } else {
                EXPECT_EQ(battle.fogStart, 200.0f);
                EXPECT_EQ(battle.fogEnd, 1200.0f);
            }
        }
        from = seedWithFirstDraw(0.701f, 0.799f, from + 1);
    }
}

// --- Versus ------------------------------------------------------------------

const char* const kVersusMaps[] = {"plains1.rkm2", "desert1.rkm2", "swamp1.rkm2",
                                   "forest1.rkm2", "ice1.rkm2",    "mountains1.rkm2"};

TEST_F(LandBattleTest, VersusDrawsItsMapAndBorrowsGroundProps) {
    for (int32_t k = 0; k < 6; ++k) {
        int32_t seed = 1;
        for (;; ++seed) {
            seedRandom(seed);
            if (randomInt(0, 5) == k) break;
        }
        // Earlier in id order: the same terrain on another map, then the first match.
        FixedLand* otherMap = land(6002);
        otherMap->terrain = k;
        otherMap->mapModel = "elsewhere.rkm2";
        otherMap->addGroundProp(1, 1.0f, 1.0f);
        FixedLand* first = land(6005);
        first->terrain = k;
        first->mapModel = kVersusMaps[k];
        first->addGroundProp(7, 0.5f, 3.0f);
        first->addGroundProp(8, 0.25f, 6.0f);
        FixedLand* second = land(6020);
        second->terrain = k;
        second->mapModel = kVersusMaps[k];
        second->addGroundProp(9, 1.0f, 1.0f);
        FixedLand* versusLand = land(6001);
        versusLand->terrain = k;
        versusLand->mapModel = "old.rkm2";
        versusLand->addGroundProp(3, 3.0f, 3.0f);
        const size_t registered = state.registry.size();

        Level& versus = level(Level::kVersus);
        seedRandom(seed);
        versus.setUpLandBattle(versusLand);
        EXPECT_EQ(versusLand->terrain, k);
        EXPECT_EQ(versusLand->mapModel, kVersusMaps[k]);
        EXPECT_EQ(versus.mapModelFile, kVersusMaps[k]);
        EXPECT_EQ(versus.navigationScene, "extraLevel1");
        ASSERT_EQ(versusLand->groundProps.size(), 2u) << k;
        EXPECT_EQ(versusLand->groundProps[0].kind, 7.0f);
        EXPECT_EQ(versusLand->groundProps[1].radius, 6.0f);
        // k, then the conditions; the stream is not reseeded.
        EXPECT_EQ(getRandomSeed(), seed);
        EXPECT_EQ(syncRandomDrawCount(), 2);
        EXPECT_NE(versus.conditions, 2);
        EXPECT_NE(versus.conditions, 3);
        EXPECT_EQ(versus.ownsLight, versus.light != nullptr);
        // Missing lands are never made.
        EXPECT_EQ(state.registry.size(), registered);
    }
}

TEST_F(LandBattleTest, VersusWithoutAMatchingLandHasNoGroundProps) {
    FixedLand* versusLand = land(6033);
    versusLand->addGroundProp(3, 3.0f, 3.0f);
    // The only land with the drawn map is the versus land itself.
    seedRandom(1);
    const int32_t k = randomInt(0, 5);
    versusLand->terrain = k;
    versusLand->mapModel = kVersusMaps[k];
    Level& versus = level(Level::kVersus);
    seedRandom(1);
    versus.setUpLandBattle(versusLand);
    EXPECT_TRUE(versusLand->groundProps.empty());
    EXPECT_EQ(state.registry.size(), 2u);
}

}  // namespace

}  // namespace keld::test::land_battle_cases
