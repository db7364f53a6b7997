// The procedural wave generator of land battles and arena rounds: the groups
// of each mission type, the countdown, the sharing of the strength budget,
// the choice of kinds, the entries made, the arena's extras, the draws from
// the synchronised stream step by step, and golden spawn lists
// (tests/data/game/land_waves.txt).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "framework/levels/GameSpawnData.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelWaveTables.h"
#include "game/campaign/world/MapLandData.h"
#include "game/data/SVData.h"
#include "game/units/UnitData.h"
#include "tests/support/CountingRandom.h"
#include "tests/support/GameDoubles.h"
#include "tests/support/TwoProcessMatch.h"

// Named: a unity batch shares one anonymous namespace.
namespace keld::test::levelwavestest {

namespace {

constexpr int32_t kLand = 6003;

// Marks the stream at every group and entry the generator makes.
class CountedLevel : public Level {
public:
    explicit CountedLevel(int32_t id) : Level(id) {}
    CountingRandom* counter = nullptr;

    SpawnGroup& addSpawnGroup(const std::string& name, int32_t minStrength, int32_t maxStrength, bool grouped,
                              bool repeats, float minInterval, float maxInterval, float firstDelay,
                              float stopAfter) override {
        if (counter) counter->mark("group " + name);
        return Level::addSpawnGroup(name, minStrength, maxStrength, grouped, repeats, minInterval, maxInterval,
                                    firstDelay, stopAfter);
    }
    GameSpawnData* addSpawnData(int32_t count, int32_t unitKind, int32_t total, bool grouped, float minInterval,
                                float maxInterval, float firstDelay, float stopAfter) override {
        if (counter) counter->mark("entry");
        return Level::addSpawnData(count, unitKind, total, grouped, minInterval, maxInterval, firstDelay, stopAfter);
    }
};

struct LevelDestroyer {
    void operator()(Level* level) const { level->destroy(); }
};
using OwnedLevel = std::unique_ptr<CountedLevel, LevelDestroyer>;

// The unit records 1000 to 1120 as the profile makes them, unlocked for
// good but for every fifth kind; a land with a stored seed.
class WaveState : public TestGameState {
public:
    WaveState() {
        enemy = 3;
        for (int32_t id = 1000; id <= 1120; ++id) {
            auto* unit = new UnitData(id);
            unit->unlocked = id % 5 == 0 ? SVData::UnlockState::kLocked : SVData::UnlockState::kUnlockedForGood;
            records.emplace_back(unit);
            registry[id] = unit;
        }
        land = new MapLandData(kLand);
        currentLand = land;
    }
    ~WaveState() override {
        registry.clear();
        currentLand = nullptr;
        land->destroy();
        records.clear();
        deleteDeferredObjects();
    }
    SVData& unit(int32_t id) { return *registry.at(id); }
    void unlockAll(int32_t state) {
        for (auto& [id, r] : registry) r->unlocked = state;
    }

    MapLandData* land = nullptr;
    std::vector<std::unique_ptr<SVData>> records;
};

// One run: the level, its stream marks and what the game state was told.
struct Run {
    OwnedLevel level;
    CountingRandom counter;
};

struct Battle {
    int32_t levelId = Level::kLandBattle;
    int32_t mission = Level::kDefend;
    int32_t strength = 10;
    int32_t seed = 12345;
    int32_t round = 0;
};

std::unique_ptr<Run> generate(WaveState& state, const Battle& b) {
    auto run = std::make_unique<Run>();
    run->level.reset(new CountedLevel(b.levelId));
    run->level->missionType = b.mission;
    run->level->battleStrength = b.strength;
    run->level->counter = &run->counter;
    state.land->levelRandSeed = b.seed;
    state.arenaRoundCounter = b.round;
    // The generator seeds first: its draws count from 0.
    run->counter.notice();
    run->level->generateWaves();
    return run;
}

std::string num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

std::string entryText(const GameSpawnData& e) {
    return std::to_string(e.count) + " x " + std::to_string(e.typeId) + " total " + std::to_string(e.total) +
           (e.group ? " grouped" : "") + " every " + num(e.delayMin) + "-" + num(e.delayMax) + " from " +
           num(e.startDelay) + " stop " + num(e.runningTime) + (e.repeat ? " repeats" : "") + " team " +
           std::to_string(e.team);
}

std::vector<std::string> entryTexts(const Level& level) {
    std::vector<std::string> out;
    for (const GameSpawnData* e : level.spawnWaves) out.push_back(entryText(*e));
    return out;
}

std::vector<std::string> groupNames(const Level& level) {
    std::vector<std::string> out;
    for (const SpawnGroup& g : level.spawnGroups) out.push_back(g.name);
    return out;
}

// Seeds far apart: the stream's first values of neighbouring seeds are alike.
int32_t spreadSeed(int32_t i) { return int32_t(uint32_t(i) * 2654435761u); }

int32_t strengthOf(WaveState& state, int32_t kind) {
    auto it = state.registry.find(kind);
    return it == state.registry.end() ? -1 : int32_t(it->second->strengthValue);
}

class LevelWavesTest : public ::testing::Test {
protected:
    void SetUp() override { seedRandom(777); }
    WaveState state;
};

}  // namespace

TEST_F(LevelWavesTest, NoMissionLeavesTheListTheCountdownAndTheStreamAlone) {
    OwnedLevel level(new CountedLevel(Level::kLandBattle));
    level->missionType = Level::kNoMission;
    level->battleStrength = 10;
    level->addSpawnData(2, 1000, -1, false, 1.0f, 2.0f, 0.0f, 0.0f);
    level->duration = 42.0f;
    seedRandom(99);
    randomInt(0, 100);
    randomInt(0, 100);
    level->generateWaves();
    EXPECT_EQ(level->spawnWaves.size(), 1u);
    EXPECT_TRUE(level->spawnGroups.empty());
    EXPECT_EQ(level->duration, 42.0f);
    EXPECT_EQ(getRandomSeed(), 99);
    EXPECT_EQ(syncRandomDrawCount(), 2);
}

TEST_F(LevelWavesTest, TheCountdownAndTheRegularFactorFollowTheBoundedStrength) {
    struct Case {
        int32_t mission;
        int32_t strength;
        float duration;
        // 1 + min(1, 0.05 N) reveals N.
        float regularFactor;
    };
    const Case cases[] = {
        {Level::kDefend, 25, 180.0f, 2.0f},   {Level::kDefend, 3, 80.0f, 1.15f},
        {Level::kSkirmish, 25, 180.0f, 2.0f}, {Level::kSkirmish, 3, 80.0f, 1.15f},
        {Level::kSkirmish, 10, 150.0f, 1.5f}, {Level::kDefend, 13, 180.0f, 1.65f},
        {Level::kDefend, 0, 60.0f, 1.05f},    {Level::kDefend, -7, 60.0f, 1.05f},
        {Level::kSiege, 20, 0.0f, 2.0f},      {Level::kDefendAndSiege, 12, 0.0f, 1.6f},
        {Level::kDestroyObelisk, 6, 0.0f, 1.3f}, {7, 4, 90.0f, 1.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.mission) + " strength " + std::to_string(c.strength));
        auto run = generate(state, {Level::kLandBattle, c.mission, c.strength});
        EXPECT_EQ(run->level->duration, c.duration);
        const auto& groups = run->level->spawnGroups;
        auto regular = std::find_if(groups.begin(), groups.end(), [](const SpawnGroup& g) { return g.name == "regular"; });
        ASSERT_NE(regular, groups.end());
        EXPECT_FLOAT_EQ(regular->strengthFactor, c.regularFactor);
    }
    auto arena = generate(state, {Level::kArena, Level::kArenaMission, 10});
    EXPECT_EQ(arena->level->duration, 5.0f);
}

TEST_F(LevelWavesTest, EachMissionTypeMakesItsGroupsInOrder) {
    struct Case {
        int32_t mission;
        int32_t strength;
        // name min-max every min-max, before the waves.
        std::vector<std::string> groups;
    };
    const Case cases[] = {
        {Level::kDefend, 10,
         {"initial 1-3 every 1-1", "regular 1-3 every 15-20", "medium 1-4 every 35-45", "slow 1-5 every 50-60"}},
        {Level::kSiege, 10,
         {"wallInitial 1-4 every 1-1", "initial 1-3 every 1-1", "regular 1-3 every 15-20", "medium 1-4 every 45-60",
          "slow 1-5 every 60-80"}},
        {Level::kDefendAndSiege, 20,
         {"wallInitial 1-5 every 1-1", "initial 1-5 every 1-1", "regular 1-3 every 15-20", "medium 1-4 every 45-60",
          "slow 1-5 every 60-80"}},
        {Level::kSkirmish, 4,
         {"extraInitial 1-2 every 1-1", "initial 1-1 every 1-1", "regular 1-3 every 15-20",
          "medium 1-4 every 35-45", "slow 1-5 every 50-60"}},
        {Level::kDestroyObelisk, 14,
         {"initial 1-3 every 1-1", "regular 1-3 every 15-20", "medium 1-4 every 35-45", "slow 1-5 every 50-60",
          "obeliskExtra 5-5 every 100-120"}},
        {9, 5, {"initial 1-2 every 1-1", "regular 1-3 every 15-20", "medium 1-4 every 35-45", "slow 1-5 every 50-60"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.mission));
        auto run = generate(state, {Level::kLandBattle, c.mission, c.strength});
        std::vector<std::string> made;
        for (const SpawnGroup& g : run->level->spawnGroups) {
            EXPECT_FALSE(g.grouped);
            if (g.name == "wave") continue;
            EXPECT_FALSE(g.repeats);
            EXPECT_EQ(g.firstDelay, 0.0f);
            EXPECT_EQ(g.stopAfter, 0.0f);
            made.push_back(g.name + " " + std::to_string(g.minStrength) + "-" + std::to_string(g.maxStrength) +
                           " every " + num(g.minInterval) + "-" + num(g.maxInterval));
        }
        EXPECT_EQ(made, c.groups);
        // The waves come last, one entry per group.
        EXPECT_EQ(run->level->spawnGroups.back().name, "wave");
        EXPECT_EQ(run->level->spawnWaves.size(), run->level->spawnGroups.size());
    }
}

TEST_F(LevelWavesTest, DefendAtStrengthOneSpendsTheBudgetOnTheFirstTwoGroups) {
    auto run = generate(state, {Level::kLandBattle, Level::kDefend, 1});
    const Level& level = *run->level;
    EXPECT_EQ(groupNames(level), (std::vector<std::string>{"initial", "regular", "medium", "slow", "wave"}));
    ASSERT_EQ(level.spawnWaves.size(), 5u);
    // Strength 1 and 1, then 0: the intervals grow by 2 and 3 per point.
    const GameSpawnData& regular = *level.spawnWaves[1];
    EXPECT_EQ(regular.delayMin, 17.0f);
    EXPECT_EQ(regular.delayMax, 23.0f);
    EXPECT_EQ(strengthOf(state, level.spawnWaves[0]->typeId), 1);
    EXPECT_EQ(strengthOf(state, regular.typeId), 1);
    for (size_t i = 2; i < 5; ++i) {
        EXPECT_EQ(level.spawnWaves[i]->delayMin, level.spawnGroups[i].minInterval) << i;
        // No kind has strength 0: medium falls back, the others take its kind.
        EXPECT_EQ(level.spawnWaves[i]->typeId, 1000) << i;
    }
    // n = 1 with no draw for the chances; the wave comes at 60 / 2.
    EXPECT_EQ(level.spawnGroups[4].firstDelay, 30.0f);
    EXPECT_EQ(level.spawnWaves[4]->startDelay, 30.0f);
    EXPECT_EQ(level.spawnWaves[4]->total, -1);
    ASSERT_EQ(run->counter.steps().size(), 10u);
    EXPECT_EQ(run->counter.steps()[4], (std::pair<std::string, int32_t>{"group wave", 0}));
    // No draw shares the budget; the first entry's kind is a draw, and so
    // is its grouping from 4 units up.
    EXPECT_EQ(run->counter.steps()[5].second, level.spawnWaves[0]->count >= 4 ? 2 : 1);
}

TEST_F(LevelWavesTest, AGroupOfStrengthZeroTakesTheKindOfTheFirstEarlierOneThatChose) {
    // A kind of strength 0 the enemy fields.
    SVData& wisp = state.unit(1096);
    wisp.ownerTeam = 3;
    wisp.unlocked = SVData::UnlockState::kUnlockedForGood;
    UnitData second(1096);
    second.type = 1097;
    second.ownerTeam = 3;
    second.unlocked = SVData::UnlockState::kUnlockedForGood;
    state.registry[1097] = &second;
    std::set<int32_t> chosen;
    for (int32_t seed = 1; seed <= 12; ++seed) {
        auto run = generate(state, {Level::kLandBattle, Level::kDefend, 1, spreadSeed(seed)});
        const Level& level = *run->level;
        ASSERT_EQ(level.spawnWaves.size(), 5u);
        const int32_t kind = level.spawnWaves[2]->typeId;
        EXPECT_TRUE(kind == 1096 || kind == 1097) << kind;
        EXPECT_EQ(level.spawnWaves[3]->typeId, kind);
        EXPECT_EQ(level.spawnWaves[4]->typeId, kind);
        // One draw for medium's kind, none for the groups that take it.
        EXPECT_EQ(run->counter.steps()[7].second, 1);
        EXPECT_EQ(run->counter.steps()[8].second, 0);
        EXPECT_EQ(run->counter.steps()[9].second, 0);
        chosen.insert(kind);
    }
    EXPECT_EQ(chosen.size(), 2u);
    state.registry.erase(1097);
}

TEST_F(LevelWavesTest, WithoutACountdownOneRepeatingWaveWaitsAtLeastTwoMinutes) {
    struct Case {
        int32_t mission;
        int32_t strength;
        float firstDelay;
    };
    const Case cases[] = {{Level::kSiege, 3, 147.0f},          {Level::kSiege, 20, 130.0f},
                          {Level::kSiege, 25, 130.0f},         {Level::kDefendAndSiege, 1, 149.0f},
                          {Level::kDestroyObelisk, 10, 140.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mission " + std::to_string(c.mission) + " strength " + std::to_string(c.strength));
        auto run = generate(state, {Level::kLandBattle, c.mission, c.strength});
        const Level& level = *run->level;
        EXPECT_EQ(level.duration, 0.0f);
        const std::vector<std::string> names = groupNames(level);
        ASSERT_EQ(std::count(names.begin(), names.end(), "wave"), 1);
        const SpawnGroup& wave = level.spawnGroups.back();
        EXPECT_EQ(wave.minStrength, 1);
        EXPECT_EQ(wave.maxStrength, 5);
        EXPECT_TRUE(wave.repeats);
        const GameSpawnData& entry = *level.spawnWaves.back();
        EXPECT_EQ(entry.startDelay, c.firstDelay);
        EXPECT_EQ(entry.runningTime, 10.0f);
        EXPECT_EQ(entry.repeat, 1);
        // Both wave chances are drawn (the second only above strength 5).
        const int32_t chances = (c.strength > 1 ? 1 : 0) + (c.strength > 5 ? 1 : 0);
        const auto& steps = run->counter.steps();
        EXPECT_EQ(steps[level.spawnGroups.size() - 1].second, chances);
    }
}

TEST_F(LevelWavesTest, ASkirmishOfTenMakesOneToThreeWavesThatComeTogether) {
    std::set<size_t> counts;
    for (int32_t seed = 100; seed < 130; ++seed) {
        auto run = generate(state, {Level::kLandBattle, Level::kSkirmish, 10, spreadSeed(seed)});
        const Level& level = *run->level;
        EXPECT_EQ(level.duration, 150.0f);
        std::vector<const SpawnGroup*> waves;
        for (const SpawnGroup& g : level.spawnGroups) {
            if (g.name == "wave") waves.push_back(&g);
        }
        ASSERT_GE(waves.size(), 1u);
        ASSERT_LE(waves.size(), 3u);
        counts.insert(waves.size());
        for (size_t i = 0; i < waves.size(); ++i) {
            EXPECT_EQ(waves[i]->firstDelay, 150.0f / float(waves.size() + 1));
            EXPECT_EQ(waves[i]->stopAfter, 10.0f);
            EXPECT_FALSE(waves[i]->repeats);
            EXPECT_EQ(waves[i]->minStrength, i == 0 ? 1 : 3);
        }
        // The two chances are drawn between the last group and the first wave.
        EXPECT_EQ(run->counter.steps()[5], (std::pair<std::string, int32_t>{"group wave", 2}));
    }
    EXPECT_EQ(counts, (std::set<size_t>{1, 2, 3}));
}

TEST_F(LevelWavesTest, AnArenaRoundOfStrengthTwoIsOneGroupOfSingleBursts) {
    std::set<int32_t> strengths;
    for (int32_t seed = 1; seed <= 16; ++seed) {
        auto run = generate(state, {Level::kArena, Level::kArenaMission, 2, spreadSeed(seed)});
        Level& level = *run->level;
        ASSERT_EQ(groupNames(level), (std::vector<std::string>{"arena"}));
        // No draw for k = randomInt(1, 1).
        EXPECT_EQ(run->counter.steps()[0], (std::pair<std::string, int32_t>{"group arena", 0}));
        ASSERT_EQ(level.spawnWaves.size(), 1u);
        const GameSpawnData& e = *level.spawnWaves[0];
        const int32_t c = strengthOf(state, e.typeId);
        strengths.insert(c);
        EXPECT_EQ(e.total, e.count);
        EXPECT_EQ(e.delayMin, 1.0f);
        EXPECT_EQ(e.delayMax, 2.0f);
        EXPECT_EQ(state.arenaEnemies, e.count);
        if (c == 1) {
            EXPECT_FLOAT_EQ(level.enemyStatMultipliers.at("damageStat"), 1.25f);
            EXPECT_FLOAT_EQ(level.enemyStatMultipliers.at("hpStat"), 1.0f);
        } else {
            EXPECT_EQ(c, 2);
            EXPECT_TRUE(level.enemyStatMultipliers.empty());
        }
    }
    EXPECT_EQ(strengths, (std::set<int32_t>{1, 2}));
}

TEST_F(LevelWavesTest, ArenaBurstsAddTheKindsExtrasAndTheEnemiesLeftAddUp) {
    // Kind -> its arena extra; each the only candidate of its strength.
    struct Case {
        int32_t kind;
        int32_t extra;
    };
    const Case cases[] = {{1007, 3}, {1000, 2}, {1003, 1}, {1117, 1}, {1016, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        for (auto& [id, r] : state.registry) r->strengthValue = id == c.kind ? 1.0f : 9.0f;
        // Strength 1: one group of strength 1.
        auto run = generate(state, {Level::kArena, Level::kArenaMission, 1, 5});
        const Level& level = *run->level;
        ASSERT_EQ(level.spawnWaves.size(), 1u);
        const GameSpawnData& e = *level.spawnWaves[0];
        EXPECT_EQ(e.typeId, c.kind);
        EXPECT_EQ(e.count, int32_t(state.unit(c.kind).squadMembers) + c.extra);
        EXPECT_EQ(e.total, e.count);
        EXPECT_EQ(state.arenaEnemies, e.count);
    }
    // A land battle leaves the arena's count at 0.
    generate(state, {Level::kLandBattle, Level::kDefend, 5});
    EXPECT_EQ(state.arenaEnemies, 0);
}

TEST_F(LevelWavesTest, WithNoCandidateAWallGroupTakes1007AndAnyOtherGroup1000) {
    state.unlockAll(SVData::UnlockState::kLocked);
    auto run = generate(state, {Level::kLandBattle, Level::kDefendAndSiege, 12});
    const Level& level = *run->level;
    ASSERT_GE(level.spawnWaves.size(), 2u);
    // Both one-shot: only kinds unlocked for good count.
    EXPECT_EQ(level.spawnGroups[0].name, "wallInitial");
    EXPECT_EQ(level.spawnWaves[0]->typeId, 1007);
    EXPECT_EQ(level.spawnWaves[1]->typeId, 1000);
    // Every later group is strict too (no new kinds for type 2).
    for (size_t i = 2; i < level.spawnWaves.size(); ++i) EXPECT_EQ(level.spawnWaves[i]->typeId, 1000) << i;
}

TEST_F(LevelWavesTest, AWallGroupOnlyTakesKindsOfCategoryOne) {
    std::set<int32_t> kinds;
    for (int32_t seed = 1; seed <= 30; ++seed) {
        auto run = generate(state, {Level::kLandBattle, Level::kSiege, 20, spreadSeed(seed)});
        const GameSpawnData& wall = *run->level->spawnWaves[0];
        EXPECT_EQ(state.unit(wall.typeId).category, 1) << wall.typeId;
        kinds.insert(wall.typeId);
    }
    EXPECT_GT(kinds.size(), 1u);
}

TEST_F(LevelWavesTest, ExcludedKindsAreNeverChosen) {
    const std::set<int32_t> arenaExcluded = {1031, 1033, 1038, 1040, 1042, 1043, 1052,
                                             1053, 1101, 1107, 1108, 1111, 1119, 1120};
    // The strength-5 kinds left show the pass reached them.
    std::set<int32_t> landKinds;
    std::set<int32_t> arenaKinds;
    for (int32_t seed = 1; seed <= 25; ++seed) {
        for (int32_t mission : {Level::kDefend, Level::kSiege, Level::kSkirmish, Level::kDestroyObelisk}) {
            auto run = generate(state, {Level::kLandBattle, mission, 20, spreadSeed(seed)});
            for (const GameSpawnData* e : run->level->spawnWaves) landKinds.insert(e->typeId);
        }
        auto arena = generate(state, {Level::kArena, Level::kArenaMission, 20, spreadSeed(seed)});
        for (const GameSpawnData* e : arena->level->spawnWaves) arenaKinds.insert(e->typeId);
    }
    EXPECT_EQ(landKinds.count(1045), 0u);
    EXPECT_EQ(arenaKinds.count(1045), 0u);
    for (int32_t kind : arenaExcluded) EXPECT_EQ(arenaKinds.count(kind), 0u) << kind;
    // Outside the arena they are chosen.
    EXPECT_GT(std::count_if(arenaExcluded.begin(), arenaExcluded.end(), [&](int32_t k) { return landKinds.count(k); }),
              0);
    EXPECT_GT(std::count_if(arenaKinds.begin(), arenaKinds.end(), [&](int32_t k) { return strengthOf(state, k) == 5; }),
              0);
}

TEST_F(LevelWavesTest, EtherealKindsNeedAMagicKindInTheRegistryOutsideTheArena) {
    const std::set<int32_t> ethereal = {1047, 1048, 1108};
    struct Case {
        bool magicKind;
        int32_t levelId;
        int32_t mission;
        int32_t localTeam;
        bool chosen;
    };
    const Case cases[] = {
        {false, Level::kLandBattle, Level::kDefend, 1, false},
        {true, Level::kLandBattle, Level::kDefend, 1, true},
        {false, Level::kLandBattle, Level::kDefend, 2, true},
        {false, Level::kArena, Level::kArenaMission, 1, true},
    };
    SVData* magic = state.registry.at(1087);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.magicKind) + " " + std::to_string(c.mission) + " " + std::to_string(c.localTeam));
        if (c.magicKind) {
            state.registry[1087] = magic;
        } else {
            state.registry.erase(1087);
        }
        state.local = c.localTeam;
        // Only ethereal kinds have strength 3 or 4.
        for (auto& [id, r] : state.registry) {
            r->strengthValue = 1.0f;
            if (ethereal.count(id)) r->strengthValue = id == 1047 ? 4.0f : 3.0f;
        }
        bool seen = false;
        for (int32_t seed = 1; seed <= 10; ++seed) {
            auto run = generate(state, {c.levelId, c.mission, 20, spreadSeed(seed)});
            for (const GameSpawnData* e : run->level->spawnWaves) seen = seen || ethereal.count(e->typeId) > 0;
        }
        EXPECT_EQ(seen, c.chosen);
    }
    state.registry[1087] = magic;
}

TEST_F(LevelWavesTest, TheNewKindAllowanceLimitsEntriesOfKindsNotUnlockedForGood) {
    // Every kind locked but the two fallbacks.
    state.unlockAll(SVData::UnlockState::kLocked);
    state.unit(1000).unlocked = SVData::UnlockState::kUnlockedForGood;
    state.unit(1007).unlocked = SVData::UnlockState::kUnlockedForGood;
    struct Case {
        int32_t levelId;
        int32_t mission;
        // The most entries of a locked kind in one run, over the seeds
        // (for the arena: at least).
        int32_t most;
    };
    const Case cases[] = {
        {Level::kLandBattle, Level::kDefend, 0},         {Level::kLandBattle, Level::kSiege, 1},
        {Level::kLandBattle, Level::kDefendAndSiege, 0}, {Level::kLandBattle, Level::kSkirmish, 1},
        {Level::kLandBattle, Level::kDestroyObelisk, 1}, {Level::kLandBattle, 8, 0},
        {Level::kArena, Level::kArenaMission, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mission);
        int32_t most = 0;
        for (int32_t seed = 1; seed <= 20; ++seed) {
            auto run = generate(state, {c.levelId, c.mission, 20, spreadSeed(seed)});
            int32_t locked = 0;
            for (const GameSpawnData* e : run->level->spawnWaves) {
                if (state.unit(e->typeId).unlocked < SVData::UnlockState::kUnlockedForGood) ++locked;
            }
            most = std::max(most, locked);
        }
        if (c.mission == Level::kArenaMission) {
            EXPECT_GE(most, c.most);
        } else {
            EXPECT_EQ(most, c.most);
        }
    }
}

TEST_F(LevelWavesTest, OneShotGroupsTakeOnlyKindsUnlockedForGood) {
    state.unlockAll(SVData::UnlockState::kLocked);
    state.unit(1000).unlocked = SVData::UnlockState::kUnlockedForGood;
    state.unit(1007).unlocked = SVData::UnlockState::kUnlockedForGood;
    for (int32_t mission : {Level::kSiege, Level::kSkirmish, Level::kDestroyObelisk}) {
        for (int32_t seed = 1; seed <= 8; ++seed) {
            auto run = generate(state, {Level::kLandBattle, mission, 20, spreadSeed(seed)});
            const Level& level = *run->level;
            for (size_t i = 0; i < level.spawnGroups.size(); ++i) {
                if (level.spawnGroups[i].maxInterval > 1.0f) continue;
                const int32_t kind = level.spawnWaves[i]->typeId;
                EXPECT_TRUE(kind == 1000 || kind == 1007) << mission << " " << level.spawnGroups[i].name << " " << kind;
                // A single burst.
                EXPECT_EQ(level.spawnWaves[i]->total, level.spawnWaves[i]->count);
            }
        }
    }
}

TEST(LevelWaveTables, StrengthFactorsByGroupName) {
    struct Case {
        const char* name;
        int32_t n;
        int32_t strength;
        int32_t percent;
    };
    const Case cases[] = {
        {"regular", 4, 2, 120},      {"regular", 20, 3, 200},    {"medium", 30, 1, 200},
        {"medium", 1, 4, 105},       {"initial", 10, 2, 120},    {"initial", 8, 1, 140},
        {"initial", 2, 5, 100},      {"wallInitial", 10, 3, 500}, {"wallInitial", 1, 5, 100},
        {"wallInitial", 20, 1, 1200}, {"extraInitial", 10, 2, 280}, {"extraInitial", 3, 5, 100},
        {"extraInitial", 20, 1, 540}, {"slow", 20, 5, 100},       {"wave", 20, 5, 100},
        {"arena", 20, 5, 100},       {"obeliskExtra", 20, 5, 100}, {"unknown", 20, 5, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(waveStrengthFactorPercent(c.name, c.n, c.strength), c.percent)
            << c.name << " N " << c.n << " strength " << c.strength;
    }
}

TEST_F(LevelWavesTest, TheStreamIsHandedBackSeededAsBefore) {
    for (int32_t mission : {0, 1, 2, 3, 4, 5}) {
        seedRandom(-31337);
        randomInt(0, 10);
        auto run = generate(state, {mission == 5 ? Level::kArena : Level::kLandBattle, mission, 20});
        EXPECT_EQ(getRandomSeed(), -31337) << mission;
        EXPECT_EQ(syncRandomDrawCount(), 0) << mission;
        EXPECT_GT(run->counter.total(), 0) << mission;
    }
}

TEST_F(LevelWavesTest, TheSeedIsTheLandsPlusTheRoundWrappingAt32Bits) {
    struct Case {
        Battle a;
        Battle b;
        bool same;
    };
    const Case cases[] = {
        // The same land and state: the same waves, whatever the stream held.
        {{Level::kLandBattle, 3, 15, 2024, 0}, {Level::kLandBattle, 3, 15, 2024, 0}, true},
        // The round counts in the arena only.
        {{Level::kLandBattle, 3, 15, 2024, 0}, {Level::kLandBattle, 3, 15, 2024, 6}, true},
        {{Level::kArena, 5, 15, 2030, 0}, {Level::kArena, 5, 15, 2024, 6}, true},
        {{Level::kArena, 5, 15, 2024, 0}, {Level::kArena, 5, 15, 2024, 6}, false},
        {{Level::kArena, 5, 15, INT32_MIN, 0}, {Level::kArena, 5, 15, INT32_MAX, 1}, true},
        {{Level::kArena, 5, 15, INT32_MIN + 4, 0}, {Level::kArena, 5, 15, INT32_MAX - 2, 7}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.b.seed) + " round " + std::to_string(c.b.round));
        seedRandom(1);
        const std::vector<std::string> a = entryTexts(*generate(state, c.a)->level);
        seedRandom(2);
        randomInt(0, 5);
        const std::vector<std::string> b = entryTexts(*generate(state, c.b)->level);
        EXPECT_EQ(a == b, c.same);
    }
}

TEST_F(LevelWavesTest, ARegistryOfManyMoreRecordsGivesTheSameWaves) {
    const Battle battle{Level::kLandBattle, Level::kSkirmish, 20, 8675309, 0};
    const std::vector<std::string> plain = entryTexts(*generate(state, battle)->level);
    // Records of no strength a group asks for, ahead of the unit kinds in id order.
    std::vector<std::unique_ptr<UnitData>> fillers;
    for (int32_t id = 500; id < 800; ++id) {
        fillers.push_back(std::make_unique<UnitData>(1000));
        fillers.back()->type = id;
        fillers.back()->strengthValue = 9.0f;
        state.registry[id] = fillers.back().get();
    }
    const std::vector<std::string> crowded = entryTexts(*generate(state, battle)->level);
    for (int32_t id = 500; id < 800; ++id) state.registry.erase(id);
    EXPECT_EQ(crowded, plain);
}

namespace {

// The golden cases: every mission type, strengths 1, 3, 10, 20 and 25, the
// arena at rounds 0 and 5 (the last with a seed whose sum wraps).
struct GoldenCase {
    const char* name;
    Battle battle;
};
const GoldenCase kGoldenCases[] = {
    {"defend 1", {Level::kLandBattle, 0, 1, 12345, 0}},
    {"defend 20", {Level::kLandBattle, 0, 20, 777001, 0}},
    {"siege 3", {Level::kLandBattle, 1, 3, 424242, 0}},
    {"siege 20", {Level::kLandBattle, 1, 20, 99, 0}},
    {"defend and siege 10", {Level::kLandBattle, 2, 10, 1234567, 0}},
    {"defend and siege 25", {Level::kLandBattle, 2, 25, 8, 0}},
    {"skirmish 10", {Level::kLandBattle, 3, 10, 31337, 0}},
    {"skirmish 25", {Level::kLandBattle, 3, 25, 2000000000, 0}},
    {"obelisk 3", {Level::kLandBattle, 4, 3, 5150, 0}},
    {"obelisk 20", {Level::kLandBattle, 4, 20, 60606, 0}},
    {"arena 10 round 0", {Level::kArena, 5, 10, 4711, 0}},
    {"arena 10 round 5", {Level::kArena, 5, 10, 2147483645, 5}},
};

std::vector<std::string> goldenBlock(WaveState& state, const GoldenCase& c) {
    auto run = generate(state, c.battle);
    const Level& level = *run->level;
    std::vector<std::string> lines;
    lines.push_back(std::string("# ") + c.name + ": level " + std::to_string(c.battle.levelId) + " mission " +
                    std::to_string(c.battle.mission) + " strength " + std::to_string(c.battle.strength) +
                    " seed " + std::to_string(c.battle.seed) + " round " + std::to_string(c.battle.round));
    lines.push_back("duration " + num(level.duration) + ", enemies left " + std::to_string(state.arenaEnemies));
    for (size_t i = 0; i < level.spawnGroups.size(); ++i) {
        const SpawnGroup& g = level.spawnGroups[i];
        const GameSpawnData& e = *level.spawnWaves[i];
        lines.push_back(g.name + " " + std::to_string(g.minStrength) + "-" + std::to_string(g.maxStrength) +
                        " factor " + num(g.strengthFactor) + ": " + entryText(e) + ", kind strength " +
                        std::to_string(strengthOf(state, e.typeId)) + " squad " +
                        num(state.unit(e.typeId).squadMembers) +
                        (state.unit(e.typeId).unlocked < SVData::UnlockState::kUnlockedForGood ? " new" : ""));
    }
    std::string multipliers = "multipliers";
    for (const auto& [stat, value] : level.enemyStatMultipliers) multipliers += " " + stat + " " + num(value);
    lines.push_back(multipliers);
    lines.push_back("draws: " + run->counter.text());
    return lines;
}

}  // namespace

// KELD_WRITE_LAND_WAVES=<file> writes this run's lines there instead (to be
// checked by hand before it replaces tests/data/game/land_waves.txt).
TEST_F(LevelWavesTest, TheGoldenCasesGiveTheCheckedSpawnLists) {
    std::vector<std::string> lines;
    for (const GoldenCase& c : kGoldenCases) {
        for (std::string& line : goldenBlock(state, c)) lines.push_back(std::move(line));
    }
    if (const char* out = std::getenv("KELD_WRITE_LAND_WAVES")) {
        std::ofstream file(out);
        for (const std::string& line : lines) file << line << "\n";
        GTEST_SKIP() << "wrote " << out;
    }
    std::ifstream in(std::string(KELD_TEST_DATA_DIR) + "/game/land_waves.txt");
    ASSERT_TRUE(in) << "tests/data/game/land_waves.txt";
    std::vector<std::string> golden;
    for (std::string line; std::getline(in, line);) golden.push_back(line);
    ASSERT_EQ(lines.size(), golden.size());
    for (size_t i = 0; i < golden.size(); ++i) EXPECT_EQ(lines[i], golden[i]) << "line " << i + 1;
}

namespace {

constexpr const char* kWavesPeerEnv = "KELD_LAND_WAVES_PEER";

// One side: its stream run to a different place first, then the land's
// spawn set-up. Snapshots: the spawn list; numbers: the stream's seed and
// draw count after it and its next value.
MatchResult runWavesSide(int localPlayer, int socket, const std::string& setting) {
    close(socket);
    MatchResult result;
    WaveState state;
    seedRandom(4242);
    for (int i = 0; i < localPlayer * 3; ++i) randomInt(0, 9);
    OwnedLevel level(new CountedLevel(Level::kLandBattle));
    level->missionType = Level::kSkirmish;
    level->battleStrength = std::atoi(setting.c_str());
    state.land->levelRandSeed = 90210;
    level->setUpSpawns();
    result.snapshots.push_back(joinLines(entryTexts(*level)));
    result.numbers = {getRandomSeed(), syncRandomDrawCount(), randomInt(0, 1 << 30)};
    result.finished = true;
    return result;
}

}  // namespace

TEST(LevelWavesPeer, RunsTheOtherPlayer) {
    if (!TwoProcessMatch::serve(kWavesPeerEnv, runWavesSide)) {
        GTEST_SKIP() << "runs only as the other process of a land's set-up";
    }
}

TEST(LevelWavesMatch, TheSameLandGivesTheSameWavesInTwoProcesses) {
    const TwoProcessMatch::Sides m = TwoProcessMatch::run("LevelWavesPeer.RunsTheOtherPlayer", kWavesPeerEnv, "14",
                                                          runWavesSide);
    ASSERT_TRUE(m.ok);
    ASSERT_EQ(m.ours.snapshots.size(), 1u);
    EXPECT_FALSE(m.ours.snapshots[0].empty());
    EXPECT_EQ(m.ours.snapshots, m.theirs.snapshots);
    EXPECT_EQ(m.ours.numbers, m.theirs.numbers);
    EXPECT_EQ(m.ours.numbers[0], 4242);
}

}  // namespace keld::test::levelwavestest
