// Levels: every id's scene, side, conditions, mission and enemy castle;
// names, rewards, lands and continues; the light; spawn entries for the
// enemy of the moment; clearing; timed events.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/object/Reference.h"
#include "engine/scene/Light.h"
#include "framework/levels/GameSpawnData.h"
#include "game/campaign/world/Level.h"
#include "tests/support/GameDoubles.h"

namespace keld::test::level_cases {

namespace {

struct LevelDestroyer {
    void operator()(Level* level) const { level->destroy(); }
};
using OwnedLevel = std::unique_ptr<Level, LevelDestroyer>;

OwnedLevel makeLevel(int32_t id) { return OwnedLevel(new Level(id)); }

// What a level of each scene preset shows. The light keeps whole steps of
// its second colour: 87.5 and 127.5 are held as 88 and 128.
struct PresetRow {
    char letter;
    const char* sky;
    float skyY;
    float skyRotationY;
    int32_t fogColor;
    float fogStart;
    float fogEnd;
    bool light;
    int lightColor[3];
    float ambient;
    int secondColor[3];
    float direction[3];
    bool night;
};

const char* const kMip = "pvrc_reflection_miptest1.pvr";

const PresetRow kPresetRows[] = {
    {'A', "pvrc_sky_overcast.pvr", -0.1f, 120, 0x33333B, 0, 6500, true, {145, 145, 155}, 0.2f, {88, 100, 128},
     {0.2f, 0.8f, 0.5f}, false},
    {'B', "pvrc_PatchyCloudsDaySkybox.pvr", 0.05f, 45, 0x86AED6, 0, 7500, true, {145, 145, 155}, 0.1f,
     {175, 200, 255}, {0.2f, 0.8f, 0.5f}, false},
    {'C', "pvrc_sky_dusk.pvr", 0.1f, -70, 0x333333, 0, 5000, true, {85, 65, 25}, 0.1f, {88, 100, 128},
     {-0.2f, 0.5f, -0.8f}, false},
    {'D', "pvrc_sky_dusk.pvr", 0.1f, -70, 0x333333, 0, 5000, true, {85, 65, 25}, 0.1f, {88, 100, 128},
     {-0.2f, 0.5f, -0.8f}, false},
    {'E', "pvrc_night2.pvr", 0.1f, 0, 0x000000, 1500, 6500, true, {25, 25, 45}, 0.0f, {0, 0, 0},
     {0.5f, 0.8f, 0.5f}, true},
    {'F', "pvrc_EveningStormSkybox.pvr", 0.05f, 45, 0x8D8F91, 0, 7500, true, {115, 115, 125}, 0.1f,
     {175, 200, 255}, {0.2f, 0.8f, 0.5f}, false},
    {'G', "pvrc_sky_overcast.pvr", -0.05f, 45, 0x33333B, 0, 7500, true, {135, 135, 145}, 0.1f, {175, 200, 255},
     {0.2f, 0.8f, 0.5f}, false},
    {'H', "pvrc_sky_overcast.pvr", -0.05f, 45, 0x33333B, 0, 7500, true, {125, 125, 135}, 0.1f, {175, 200, 255},
     {0.2f, 0.8f, 0.5f}, false},
    {'I', "pvrc_EveningStormSkybox.pvr", 0.1f, 120, 0x8D8F91, 0, 6500, true, {100, 100, 115}, 0.2f,
     {88, 100, 128}, {0.2f, 0.8f, 0.5f}, false},
    {'J', "pvrc_PatchyCloudsDaySkybox.pvr", 0.05f, 45, 0x33333B, 0, 7500, true, {145, 145, 155}, 0.1f,
     {175, 200, 255}, {0.2f, 0.8f, 0.5f}, false},
    {'K', "pvrc_EveningStormSkybox.pvr", 0.05f, 45, 0x8D8F91, 0, 7500, true, {95, 95, 105}, 0.1f,
     {175, 200, 255}, {0.2f, 0.8f, 0.5f}, false},
    {'L', "pvrc_PatchyCloudsDaySkybox.pvr", 0.05f, 45, 0x86AED6, 1000, 15000, false, {}, 0, {}, {}, false},
    {'M', "pvrc_PatchyCloudsDaySkybox.pvr", 0.05f, 45, 0x86AED6, 0, 7500, false, {}, 0, {}, {}, false},
};

const PresetRow& presetRow(char letter) {
    for (const PresetRow& row : kPresetRows) {
        if (row.letter == letter) return row;
    }
    ADD_FAILURE() << "no preset " << letter;
    return kPresetRows[0];
}

// One row per level of the registry. `castle`: the level of the enemy
// castle's crystal and wall, 0 for none.
struct LevelRow {
    int32_t id;
    char preset;
    int32_t side;
    int32_t conditions;
    int32_t missionType;
    int32_t castle;
};

const LevelRow kLevelRows[] = {
    {0, 'A', 0, 0, 0, 0},    {1, 'B', 2, 0, 0, 0},    {2, 'C', 0, 1, 0, 0},   {3, 'B', 0, 0, 0, 0},
    {4, 'E', 0, 4, 0, 0},    {5, 'A', 0, 0, 2, 4},    {6, 'B', 1, 0, 0, 0},   {7, 'D', 2, 4, 0, 0},
    {8, 'F', 0, 5, 2, 6},    {9, 'A', 0, 0, 0, 0},    {10, 'B', 2, 0, 0, 0},  {11, 'E', 1, 2, 0, 0},
    {12, 'G', 0, 4, 0, 0},   {13, 'A', 2, 0, 0, 0},   {14, 'D', 0, 1, 2, 8},  {15, 'E', 1, 5, 0, 0},
    {16, 'D', 0, 4, 0, 0},   {17, 'A', 0, 0, 0, 0},   {18, 'H', 2, 4, 0, 0},  {19, 'B', 0, 0, 0, 0},
    {20, 'D', 0, 1, 2, 9},   {21, 'I', 1, 5, 0, 0},   {22, 'B', 0, 0, 0, 0},  {23, 'H', 0, 4, 0, 0},
    {24, 'E', 2, 2, 0, 0},   {25, 'D', 0, 1, 0, 0},   {26, 'J', 1, 4, 0, 0},  {27, 'A', 0, 0, 0, 0},
    {28, 'K', 0, 5, 2, 10},  {29, 'A', 0, 0, 0, 0},   {30, 'A', 0, 0, 0, 0},  {31, 'C', 2, 4, 0, 0},
    {32, 'C', 0, 1, 0, 0},   {33, 'B', 0, 0, 0, 0},   {34, 'A', 0, 5, 0, 0},  {35, 'B', 0, 0, 0, 0},
    {36, 'C', 0, 1, 0, 0},   {37, 'A', 0, 5, 0, 15},  {38, 'B', 1, 0, 0, 0},  {39, 'A', 2, 0, 0, 0},
    {40, 'A', 0, 4, 2, 12},  {41, 'E', 2, 2, 0, 0},   {42, 'C', 0, 1, 0, 0},  {43, 'B', 0, 0, 0, 0},
    {44, 'A', 1, 5, 0, 0},   {45, 'B', 0, 0, 0, 0},   {46, 'A', 0, 5, 0, 0},  {47, 'A', 2, 0, 2, 15},
    {48, 'B', 0, 0, 0, 0},   {49, 'E', 0, 2, 0, 0},   {50, 'L', 0, 0, -1, 0}, {100, 'A', 0, 0, 1, 10},
    {200, 'L', 0, 0, 0, 0},  {300, 'B', 0, 0, 0, 0},  {400, 'A', 0, 0, 0, 0}, {500, 'M', 0, 0, 2, 0},
    {600, 'M', 0, 0, 5, 0},
};

void expectPreset(const Level& level, const PresetRow& p) {
    EXPECT_EQ(level.skyTexture, p.sky);
    EXPECT_EQ(level.reflectionTexture, kMip);
    EXPECT_FLOAT_EQ(level.skyPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(level.skyPosition.y, p.skyY);
    EXPECT_FLOAT_EQ(level.skyPosition.z, 0.0f);
    EXPECT_FLOAT_EQ(level.skyRotation.x, 0.0f);
    EXPECT_FLOAT_EQ(level.skyRotation.y, p.skyRotationY);
    EXPECT_FLOAT_EQ(level.skyRotation.z, 0.0f);
    EXPECT_EQ(level.fogColor, p.fogColor);
    EXPECT_FLOAT_EQ(level.fogStart, p.fogStart);
    EXPECT_FLOAT_EQ(level.fogEnd, p.fogEnd);
    EXPECT_EQ(level.isNight, p.night);
    EXPECT_TRUE(level.skyIgnoresFog);
    EXPECT_FALSE(level.ownsLight);
    ASSERT_EQ(level.light != nullptr, p.light);
    if (!p.light) return;
    const Light& light = *level.light;
    EXPECT_EQ(light.type(), int32_t(Light::Directional));
    EXPECT_EQ(light.layer(), nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(int(light.color[i]), p.lightColor[i]) << i;
        EXPECT_EQ(light.secondColor[i], p.secondColor[i]) << i;
        EXPECT_FLOAT_EQ(light.direction[i], p.direction[i]) << i;
    }
    EXPECT_FLOAT_EQ(light.ambientStrength, p.ambient);
}

class LevelTest : public ::testing::Test {
protected:
    TestGameState state;
};

}  // namespace

TEST_F(LevelTest, EveryLevelHasItsListedSceneSideConditionsMissionAndCastle) {
    for (const LevelRow& row : kLevelRows) {
        SCOPED_TRACE("level " + std::to_string(row.id));
        OwnedLevel level = makeLevel(row.id);
        expectPreset(*level, presetRow(row.preset));
        EXPECT_EQ(level->attackSide, row.side);
        EXPECT_EQ(level->conditions, row.conditions);
        EXPECT_EQ(level->missionType, row.missionType);
        std::map<int32_t, int32_t> overrides;
        if (row.castle) overrides = {{2000, row.castle}, {2001, row.castle}};
        EXPECT_EQ(level->levelOverrides, overrides);
        EXPECT_TRUE(level->enemyStatMultipliers.empty());
        EXPECT_TRUE(level->enemyStatBonuses.empty());
        EXPECT_EQ(level->enemyLevel, 1);
        EXPECT_EQ(level->battleStrength, 0);
        EXPECT_FLOAT_EQ(level->duration, 0.0f);
        EXPECT_TRUE(level->spawnWaves.empty());
        EXPECT_TRUE(level->timedEvents.empty());
        EXPECT_EQ(level->getClassName(), "Level");
        EXPECT_EQ(level->type, row.id);
    }
}

TEST_F(LevelTest, NamesRewardsLandsModelsAndContinues) {
    struct Row {
        int32_t id;
        const char* name;
        int32_t reward;
        int32_t land;
        int32_t continues;
        const char* model;
        const char* scene;
        bool endless;
    };
    const Row rows[] = {
        {0, "Wave 1", 150, 6000, 2, "main_castle.rkm2", "", false},
        {13, "Wave 14", 800, 6000, 2, "main_castle.rkm2", "", false},
        {49, "Wave 50", 2600, 6000, 2, "main_castle.rkm2", "", false},
        {50, "Wave 51", 2650, 6000, 2, "main_castle.rkm2", "", false},
        {100, "Scarwood Keep", 2500, 6001, 2, "evil_castle.rkm2", "", false},
        {200, "Wave 201", 0, -1, 2, "main_castle.rkm2", "", false},
        {300, "Wave 301", 5, 6032, 0, "main_castle.rkm2", "", false},
        {400, "Endless", 5, 6000, 999, "main_castle.rkm2", "", true},
        {500, "Wave 501", 0, 6033, 0, "plains1.rkm2", "extraLevel1", false},
        {600, "Wave 601", 0, 6034, 0, "plains1.rkm2", "extraLevel1", false},
        // Outside the table: the defaults, whatever the id.
        {77, "Wave 78", 0, -1, 2, "main_castle.rkm2", "", false},
        {-3, "Wave -2", 0, -1, 2, "main_castle.rkm2", "", false},
        {std::numeric_limits<int32_t>::max(), "Wave 2147483648", 0, -1, 2, "main_castle.rkm2", "", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("level " + std::to_string(row.id));
        OwnedLevel level = makeLevel(row.id);
        EXPECT_EQ(level->name, row.name);
        EXPECT_EQ(level->experienceReward, row.reward);
        EXPECT_EQ(level->landId, row.land);
        EXPECT_EQ(level->maxContinues, row.continues);
        EXPECT_EQ(level->mapModelFile, row.model);
        EXPECT_EQ(level->navigationScene, row.scene);
        EXPECT_EQ(level->isEndless, row.endless);
        EXPECT_EQ(level->navMeshName, "navMesh");
        EXPECT_EQ(level->cameraBoundsName, "cameraBounds");
    }
}

TEST_F(LevelTest, AnIdOutsideTheTableHasThePlainScene) {
    for (int32_t id : {51, 77, 99, 150, -1, std::numeric_limits<int32_t>::min()}) {
        SCOPED_TRACE("level " + std::to_string(id));
        OwnedLevel level = makeLevel(id);
        expectPreset(*level, presetRow('L'));
        EXPECT_EQ(level->attackSide, 0);
        EXPECT_EQ(level->conditions, 0);
        EXPECT_EQ(level->missionType, 0);
        EXPECT_TRUE(level->levelOverrides.empty());
        EXPECT_EQ(level->description, "this is the level description");
    }
}

TEST_F(LevelTest, TheStoryLevelsCarryTheirOwnLore) {
    EXPECT_EQ(makeLevel(0)->description,
              "The tendrils of dark magic have reached far. At first it's not many, but there will be more.");
    std::vector<int32_t> storied;
    for (int32_t id = 0; id <= 49; ++id) storied.push_back(id);
    storied.push_back(100);
    storied.push_back(400);
    std::set<std::string> seen;
    for (int32_t id : storied) {
        const std::string text = makeLevel(id)->description;
        EXPECT_FALSE(text.empty()) << id;
        EXPECT_NE(text, "this is the level description") << id;
        EXPECT_TRUE(seen.insert(text).second) << "lore of " << id << " repeats";
    }
    for (int32_t id : {5, 8, 14, 20, 28, 40, 47}) {
        EXPECT_NE(makeLevel(id)->description.find("castle"), std::string::npos) << id;
    }
    EXPECT_NE(makeLevel(100)->description.find("Scarwood Keep"), std::string::npos);
    for (int32_t id : {50, 200, 300, 500, 600}) {
        EXPECT_EQ(makeLevel(id)->description, "this is the level description") << id;
    }
}

TEST_F(LevelTest, SpawnEntriesGoToTheEnemyTeamOfTheMoment) {
    OwnedLevel level = makeLevel(3);
    state.enemy = 2;
    GameSpawnData* first = level->addSpawnData(3, 1005, 12, true, 4.0f, 6.5f, 20.0f, 90.0f);
    state.enemy = 5;
    GameSpawnData* second = level->addSpawnData(1, 1010, -1, false, 1.0f, 2.0f, 0.0f, 0.0f);

    ASSERT_EQ(level->spawnWaves, (std::vector<GameSpawnData*>{first, second}));
    EXPECT_EQ(first->team, 2);
    EXPECT_EQ(second->team, 5);
    EXPECT_EQ(first->count, 3);
    EXPECT_EQ(first->typeId, 1005);
    EXPECT_EQ(first->total, 12);
    EXPECT_EQ(first->group, 1);
    EXPECT_EQ(second->group, 0);
    EXPECT_EQ(first->spawnPointId, -1);
    EXPECT_FLOAT_EQ(first->delayMin, 4.0f);
    EXPECT_FLOAT_EQ(first->delayMax, 6.5f);
    EXPECT_FLOAT_EQ(first->startDelay, 20.0f);
    EXPECT_FLOAT_EQ(first->runningTime, 90.0f);
    EXPECT_EQ(second->total, -1);
}

TEST_F(LevelTest, ClearingEmptiesTheSpawnsTheGroupsAndTheEvents) {
    OwnedLevel level = makeLevel(7);
    Reference entry(level->addSpawnData(2, 1000, 10, false, 1.0f, 2.0f, 0.0f, 0.0f));
    level->addSpawnGroup("regular", 1, 3, false, false, 15.0f, 20.0f, 0.0f, 0.0f);
    level->addLevelEvent(1, 0, 60.0f, 30.0f);

    level->clearSpawnData();
    EXPECT_TRUE(level->spawnWaves.empty());
    EXPECT_TRUE(level->spawnGroups.empty());
    EXPECT_TRUE(level->timedEvents.empty());
    EXPECT_EQ(entry.get(), nullptr);
    // The scene and the rules stay.
    EXPECT_NE(level->light, nullptr);
    EXPECT_EQ(level->conditions, 4);
}

TEST_F(LevelTest, TimedEventsAreAppendedWithTheirKinds) {
    OwnedLevel level = makeLevel(9);
    level->addHealthEvent(2, 0.25f, 30.0f, 10.0f);
    level->addDamageEvent(0, 0.5f, 60.0f, 0.0f);
    level->addLevelEvent(3, 1, 420.0f, 60.0f);
    level->addTimedEvent(Level::kHealthEvent, 7, 1.5f, 5.0f, 2.0f);

    struct Expected {
        int32_t kind;
        float amount, start, interval;
        int32_t repeats;
    };
    const Expected expected[] = {
        {601, 0.25f, 30.0f, 10.0f, 2},
        {602, 0.5f, 60.0f, 0.0f, 0},
        {603, 3.0f, 420.0f, 60.0f, 1},
        {601, 1.5f, 5.0f, 2.0f, 7},
    };
    ASSERT_EQ(level->timedEvents.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TimedEvent& e = level->timedEvents[i];
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(e.kind, expected[i].kind);
        EXPECT_FLOAT_EQ(e.amount, expected[i].amount);
        EXPECT_FLOAT_EQ(e.startTime, expected[i].start);
        EXPECT_FLOAT_EQ(e.interval, expected[i].interval);
        EXPECT_EQ(e.maxRepeats, expected[i].repeats);
    }
}

TEST_F(LevelTest, ANewLightReplacesTheOldOneAndDiesWithTheLevel) {
    for (bool owns : {false, true}) {
        SCOPED_TRACE(owns ? "made at run time" : "made by the preset");
        OwnedLevel level = makeLevel(0);
        level->ownsLight = owns;
        Reference old(level->light);
        level->createLight();
        EXPECT_EQ(old.get(), nullptr);
        ASSERT_NE(level->light, nullptr);
        EXPECT_EQ(level->light->type(), int32_t(Light::Directional));
        EXPECT_EQ(level->ownsLight, owns);
        Reference made(level->light);
        level.reset();
        EXPECT_EQ(made.get(), nullptr);
    }
    OwnedLevel dark = makeLevel(50);
    ASSERT_EQ(dark->light, nullptr);
    dark->createLight();
    EXPECT_NE(dark->light, nullptr);
    EXPECT_FALSE(dark->ownsLight);
}

}  // namespace keld::test::level_cases
