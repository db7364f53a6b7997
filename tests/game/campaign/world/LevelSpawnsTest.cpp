// The campaign's wave tables (the typed rows, every level's countdown and
// enemy level, the bounds of every row, the co-op and endless phases, the
// growth of the campaign's strength) and a level's spawn set-up from them:
// the local team rule, the siege and New Game+ rules, no draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/math/Random.h"
#include "framework/levels/GameSpawnData.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelRegistry.h"
#include "game/campaign/world/WaveTables.h"
#include "game/units/kinds/KindRecipes.h"
#include "tests/support/GameDoubles.h"
#include "tools/wave_tables/WaveStrength.h"

// Named: a unity batch shares one anonymous namespace.
namespace keld::test::wavetest {

namespace {

// Every id the registry makes.
std::vector<int32_t> allLevelIdsForWaves() {
    std::vector<int32_t> ids;
    for (int32_t id = 0; id <= 50; ++id) ids.push_back(id);
    for (int32_t id : {100, 200, 300, 400, 500, 600}) ids.push_back(id);
    return ids;
}

bool isSiegeWaveId(int32_t id) {
    return id == 5 || id == 8 || id == 14 || id == 20 || id == 28 || id == 40 || id == 47;
}

std::string waveRowText(const WaveRow& r) {
    return std::to_string(r.count) + " x " + std::to_string(r.kind) + " total " + std::to_string(r.total) +
           (r.grouped ? " grouped " : " ") + std::to_string(int(r.minInterval)) + "-" +
           std::to_string(int(r.maxInterval)) + " from " + std::to_string(int(r.firstDelay)) + " stop " +
           std::to_string(int(r.stopAfter));
}

std::vector<std::string> waveRowTexts(std::span<const WaveRow> rows) {
    std::vector<std::string> out;
    for (const WaveRow& r : rows) out.push_back(waveRowText(r));
    return out;
}

const WaveTable& waveTableOf(int32_t id) {
    const WaveTable* table = findWaveTable(id);
    EXPECT_NE(table, nullptr) << "level " << id;
    static const WaveTable kNone{};
    return table ? *table : kNone;
}

}  // namespace

TEST(WaveTables, CountdownAndEnemyLevelOfEveryLevel) {
    // The lists as the game's design gives them; every other campaign wave 300 s.
    const std::set<int32_t> at400 = {31, 41, 42, 43, 44};
    const std::set<int32_t> at500 = {25, 26, 27, 29, 32, 33, 34, 39, 45, 46, 48, 49};
    const std::set<int32_t> noCountdown = {5, 8, 14, 20, 28, 40, 47, 50, 100, 300, 400, 500};
    auto expectedDuration = [&](int32_t id) {
        if (id == 0) return 120.0f;
        if (id == 1) return 180.0f;
        if (id == 2) return 210.0f;
        if (at400.count(id)) return 400.0f;
        if (at500.count(id)) return 500.0f;
        if (noCountdown.count(id)) return 0.0f;
        return 300.0f;
    };
    auto expectedEnemyLevel = [](int32_t id) {
        if (id == 100) return 8;
        if (id == 300 || id == 400) return 5;
        if (id == 50 || id == 500 || id <= 6) return 1;
        if (id <= 15) return 2;
        if (id <= 22) return 3;
        if (id <= 29) return 4;
        if (id <= 34) return 5;
        if (id <= 44) return 6;
        return 7;
    };
    for (int32_t id : allLevelIdsForWaves()) {
        if (id == 200 || id == 600) continue;
        const WaveTable& t = waveTableOf(id);
        EXPECT_EQ(t.duration, expectedDuration(id)) << "level " << id;
        EXPECT_EQ(t.enemyLevel, expectedEnemyLevel(id)) << "level " << id;
    }
}

TEST(WaveTables, LookUpOnlyTheLevelsWithTables) {
    for (int32_t id : {200, 600, -1, 51, 99, 101, 250, 401, 700, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(findWaveTable(id), nullptr) << "level " << id;
    }
    EXPECT_TRUE(findWaveTable(50)->rows.empty());
    EXPECT_TRUE(findWaveTable(500)->rows.empty());
    EXPECT_FALSE(findWaveTable(500)->event);
}

TEST(WaveTables, TypedRowsOfTheFirstWaves) {
    const WaveTable& wave1 = waveTableOf(0);
    EXPECT_EQ(waveRowTexts(wave1.rows), (std::vector<std::string>{
                                            "1 x 1000 total 1 1-1 from 0 stop 0",
                                            "1 x 1000 total -1 7-10 from 0 stop 0",
                                            "1 x 1000 total -1 10-15 from 60 stop 0",
                                            "4 x 1000 total 4 grouped 10-15 from 100 stop 0",
                                        }));
    EXPECT_FALSE(wave1.event);
    const WaveTable& wave6 = waveTableOf(5);
    ASSERT_EQ(wave6.rows.size(), 12u);
    EXPECT_EQ(waveRowText(wave6.rows[3]), "1 x 1002 total -1 grouped 20-25 from 0 stop 0");
    EXPECT_EQ(waveRowText(wave6.rows[11]), "10 x 1005 total 10 1-1 from 400 stop 0");
    // Its rise comes from the siege rule, not the table.
    EXPECT_FALSE(wave6.event);
    const WaveTable& wave50 = waveTableOf(49);
    ASSERT_EQ(wave50.rows.size(), 9u);
    EXPECT_EQ(waveRowText(wave50.rows[1]), "3 x 1118 total -1 60-70 from 0 stop 0");
    EXPECT_EQ(waveRowText(wave50.rows[7]), "1 x 1111 total 1 1-2 from 490 stop 0");
    EXPECT_EQ(waveRowText(wave50.rows[8]), "1 x 1037 total 7 5-10 from 400 stop 0");
}

TEST(WaveTables, EnemyKeep) {
    const WaveTable& keep = waveTableOf(100);
    ASSERT_EQ(keep.rows.size(), 24u);
    ASSERT_TRUE(keep.event);
    EXPECT_EQ(keep.event->levels, 1);
    EXPECT_EQ(keep.event->maxRepeats, 0);
    EXPECT_EQ(keep.event->startTime, 480.0f);
    EXPECT_EQ(keep.event->interval, 60.0f);
    EXPECT_EQ(waveRowText(keep.rows[0]), "1 x 1007 total 10 5-10 from 0 stop 0");
    EXPECT_EQ(waveRowText(keep.rows[6]), "1 x 1045 total 1 1-2 from 150 stop 0");
    EXPECT_EQ(waveRowText(keep.rows[11]), "3 x 1001 total -1 grouped 30-35 from 0 stop 250");
    EXPECT_EQ(waveRowText(keep.rows[23]), "1 x 1012 total -1 grouped 40-45 from 300 stop 0");
}

TEST(WaveTables, CoopAndEndlessShareOneTableButThreeRows) {
    const WaveTable& coop = waveTableOf(300);
    const WaveTable& endless = waveTableOf(400);
    ASSERT_EQ(coop.rows.size(), 55u);
    ASSERT_EQ(endless.rows.size(), 55u);
    for (const WaveTable* t : {&coop, &endless}) {
        EXPECT_EQ(t->duration, 0.0f);
        EXPECT_EQ(t->enemyLevel, 5);
        ASSERT_TRUE(t->event);
        EXPECT_EQ(t->event->levels, 1);
        EXPECT_EQ(t->event->maxRepeats, 0);
        EXPECT_EQ(t->event->startTime, 300.0f);
        EXPECT_EQ(t->event->interval, 300.0f);
    }
    EXPECT_EQ(waveRowTexts(endless.rows.first(10)), (std::vector<std::string>{
                                                        "5 x 1005 total 5 1-2 from 0 stop 0",
                                                        "5 x 1000 total -1 grouped 25-30 from 0 stop 200",
                                                        "5 x 1005 total -1 40-45 from 0 stop 200",
                                                        "3 x 1004 total -1 40-45 from 0 stop 300",
                                                        "1 x 1028 total -1 grouped 60-120 from 30 stop 0",
                                                        "1 x 1023 total -1 grouped 80-120 from 30 stop 0",
                                                        "1 x 1034 total -1 grouped 80-120 from 30 stop 0",
                                                        "1 x 1041 total -1 grouped 80-120 from 60 stop 0",
                                                        "1 x 1042 total 3 grouped 15-30 from 150 stop 0",
                                                        "2 x 1053 total -1 40-65 from 200 stop 0",
                                                    }));
    EXPECT_EQ(waveRowTexts(endless.rows.last(8)), (std::vector<std::string>{
                                                      "5 x 1053 total -1 200-300 from 1800 stop 0",
                                                      "3 x 1043 total -1 200-300 from 1800 stop 0",
                                                      "3 x 1037 total -1 100-200 from 1800 stop 0",
                                                      "5 x 1013 total -1 60-80 from 1800 stop 0",
                                                      "3 x 1015 total -1 200-300 from 1800 stop 0",
                                                      "5 x 1008 total -1 60-80 from 1800 stop 0",
                                                      "10 x 1043 total -1 200-300 from 1800 stop 0",
                                                      "10 x 1053 total -1 200-300 from 1800 stop 0",
                                                  }));
    EXPECT_EQ(waveRowText(coop.rows[9]), "1 x 1053 total -1 60-65 from 200 stop 0");
    EXPECT_EQ(endless.rows[12].kind, 1022);
    EXPECT_EQ(endless.rows[12].count, 4);
    EXPECT_EQ(coop.rows[12].kind, 1022);
    EXPECT_EQ(coop.rows[12].count, 3);
    for (size_t i = 0; i < 55; ++i) {
        if (i == 9 || i == 12) continue;
        EXPECT_EQ(waveRowText(coop.rows[i]), waveRowText(endless.rows[i])) << "row " << i + 1;
    }
}

// The endless table's phases: first delays 0-150 s, then 200 s, 400-600 s,
// 800-1000 s, 1200, 1400, 1600 and 1800 s, in table order; 28 rows stop after
// 200-1800 s; the last eight begin at 1800 s and never stop; one 7 x 1035 row
// of total 5.
TEST(WaveTables, EndlessPhases) {
    const WaveTable& endless = waveTableOf(400);
    auto phaseOf = [](float delay) {
        if (delay <= 150.0f) return 0;
        if (delay == 200.0f) return 1;
        if (delay >= 400.0f && delay <= 600.0f) return 2;
        if (delay >= 800.0f && delay <= 1000.0f) return 3;
        if (delay == 1200.0f) return 4;
        if (delay == 1400.0f) return 5;
        if (delay == 1600.0f) return 6;
        if (delay == 1800.0f) return 7;
        return -1;
    };
    int previous = 0;
    std::set<int> phases;
    int stopping = 0;
    int heavy = 0;
    for (size_t i = 0; i < endless.rows.size(); ++i) {
        const WaveRow& r = endless.rows[i];
        const int phase = phaseOf(r.firstDelay);
        EXPECT_GE(phase, previous) << "row " << i + 1 << ": " << waveRowText(r);
        previous = phase;
        phases.insert(phase);
        if (r.stopAfter != 0.0f) {
            ++stopping;
            EXPECT_TRUE(r.stopAfter >= 200.0f && r.stopAfter <= 1800.0f) << "row " << i + 1;
        }
        EXPECT_EQ(phase == 7, i >= 47) << "row " << i + 1;
        if (r.count == 7 && r.kind == 1035 && r.total == 5) ++heavy;
    }
    EXPECT_EQ(phases, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(stopping, 28);
    EXPECT_EQ(heavy, 1);
    for (const WaveRow& r : endless.rows.last(8)) EXPECT_EQ(r.stopAfter, 0.0f);
}

// Every row of every table inside the bounds of the design.
TEST(WaveTables, EveryRowInsideTheBounds) {
    for (int32_t id : allLevelIdsForWaves()) {
        const WaveTable* table = findWaveTable(id);
        if (id == 200 || id == 600) {
            EXPECT_EQ(table, nullptr);
            continue;
        }
        ASSERT_NE(table, nullptr) << "level " << id;
        const size_t n = table->rows.size();
        if (id == 0) {
            EXPECT_EQ(n, 4u);
        } else if (id < 50) {
            EXPECT_TRUE(isSiegeWaveId(id) ? n >= 8 && n <= 14 : n >= 4 && n <= 14) << "level " << id << ": " << n;
        } else if (id == 100) {
            EXPECT_EQ(n, 24u);
        } else if (id == 300 || id == 400) {
            EXPECT_EQ(n, 55u);
        } else {
            EXPECT_EQ(n, 0u) << "level " << id;
        }
        for (const WaveRow& r : table->rows) {
            const std::string where = "level " + std::to_string(id) + ": " + waveRowText(r);
            EXPECT_TRUE(r.kind >= 1000 && r.kind <= 1120) << where;
            EXPECT_NE(kindRecipe(r.kind), nullptr) << where;
            if (id == 0) EXPECT_EQ(r.kind, 1000) << where;
            if (id <= 6) EXPECT_LE(r.kind, 1016) << where;
            if (r.kind == 1045) EXPECT_EQ(id, 100) << where;
            EXPECT_TRUE(r.count >= 1 && r.count <= 10) << where;
            EXPECT_TRUE(r.total == -1 || (r.total >= 1 && r.total <= 10)) << where;
            EXPECT_TRUE(r.minInterval >= 1.0f && r.minInterval <= r.maxInterval && r.maxInterval <= 300.0f) << where;
            EXPECT_TRUE(r.firstDelay >= 0.0f && r.firstDelay <= 1800.0f) << where;
            EXPECT_TRUE(r.stopAfter >= 0.0f && r.stopAfter <= 1800.0f) << where;
            // A row whose first burst would come after the countdown is dead weight.
            if (table->duration > 0.0f) EXPECT_LE(r.firstDelay + r.minInterval, table->duration) << where;
        }
    }
}

TEST(WaveTables, KindsWidenAndStrengthGrowsWithTheCampaign) {
    double previous = 0.0;
    int32_t widest = 0;
    for (int32_t id = 0; id <= 49; ++id) {
        const WaveTable& t = waveTableOf(id);
        const double strength = wave_tables::waveStrength(t.rows, t.enemyLevel);
        EXPECT_GT(strength, previous) << "level " << id;
        previous = strength;
        for (const WaveRow& r : t.rows) widest = std::max(widest, r.kind);
        if (id == 10) EXPECT_LT(widest, 1040);
    }
    EXPECT_GT(widest, 1105);
}

namespace {

constexpr int32_t kSpawnTestEnemyTeam = 2;

std::string spawnEntryText(const GameSpawnData& e) {
    WaveRow r{e.count, e.typeId, e.total, e.group != 0, e.delayMin, e.delayMax, e.startDelay, e.runningTime};
    return waveRowText(r);
}

std::vector<std::string> spawnEntryTexts(const Level& level) {
    std::vector<std::string> out;
    for (const GameSpawnData* e : level.spawnWaves) out.push_back(spawnEntryText(*e));
    return out;
}

std::vector<std::string> timedEventTexts(const Level& level) {
    std::vector<std::string> out;
    for (const TimedEvent& e : level.timedEvents) {
        out.push_back(std::to_string(e.kind) + " +" + std::to_string(int(e.amount)) + " from " +
                      std::to_string(int(e.startTime)) + " every " + std::to_string(int(e.interval)) + " max " +
                      std::to_string(e.maxRepeats));
    }
    return out;
}

// Everything a set-up writes, as text.
std::string spawnSetUpText(const Level& level) {
    std::string out = "duration " + std::to_string(level.duration) + " enemyLevel " +
                      std::to_string(level.enemyLevel);
    for (const auto& [id, value] : level.levelOverrides) out += " o" + std::to_string(id) + "=" + std::to_string(value);
    for (const auto& [stat, value] : level.enemyStatMultipliers) out += " " + stat + "=" + std::to_string(value);
    for (const std::string& e : timedEventTexts(level)) out += " | " + e;
    for (const GameSpawnData* e : level.spawnWaves) {
        out += " | " + spawnEntryText(*e) + " team " + std::to_string(e->team) + " point " +
               std::to_string(e->spawnPointId) + " repeat " + std::to_string(int(e->repeat));
    }
    return out;
}

// Counts the procedural generator's runs.
class GeneratingLevel : public Level {
public:
    using Level::Level;
    void generateWaves() override { ++generated; }
    int generated = 0;
};

}  // namespace

class LevelSpawnsTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.enemy = kSpawnTestEnemyTeam;
        createLevels();
    }
    void TearDown() override { destroyLevels(); }
    Level& level(int32_t id) {
        Level* l = findLevel(id);
        EXPECT_NE(l, nullptr) << "level " << id;
        return *l;
    }
    TestGameState state;
};

TEST_F(LevelSpawnsTest, EveryTableBecomesTheLevelsEntriesInOrder) {
    for (int32_t id : allLevelIdsForWaves()) {
        const WaveTable* table = findWaveTable(id);
        if (!table) continue;
        Level& l = level(id);
        l.setUpSpawns();
        EXPECT_EQ(spawnEntryTexts(l), waveRowTexts(table->rows)) << "level " << id;
        for (const GameSpawnData* e : l.spawnWaves) {
            EXPECT_EQ(e->team, kSpawnTestEnemyTeam);
            EXPECT_EQ(e->spawnPointId, -1);
            EXPECT_EQ(e->repeat, 0);
        }
    }
}

TEST_F(LevelSpawnsTest, WhatEachKindOfLevelGets) {
    struct Case {
        int32_t id;
        size_t entries;
        float duration;
        int32_t enemyLevel;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {0, 4, 120, 1, {}},
        {5, 12, 0, 1, {"603 +1 from 420 every 60 max 0"}},
        {49, 9, 500, 7, {}},
        {100, 24, 0, 8, {"603 +1 from 480 every 60 max 0"}},
        {300, 55, 0, 5, {"603 +1 from 300 every 300 max 0"}},
        {400, 55, 0, 5, {"603 +1 from 300 every 300 max 0"}},
        {50, 0, 0, 1, {}},
        {500, 0, 0, 1, {"603 +1 from 420 every 60 max 0"}},
    };
    for (const Case& c : cases) {
        Level& l = level(c.id);
        // What a previous battle left behind goes.
        l.duration = 77;
        l.enemyLevel = 9;
        l.addLevelEvent(3, 1, 5, 5);
        l.addSpawnData(1, 1000, 1, false, 1, 1, 0, 0);
        l.setUpSpawns();
        EXPECT_EQ(l.spawnWaves.size(), c.entries) << "level " << c.id;
        EXPECT_EQ(l.duration, c.duration) << "level " << c.id;
        EXPECT_EQ(l.enemyLevel, c.enemyLevel) << "level " << c.id;
        EXPECT_EQ(timedEventTexts(l), c.events) << "level " << c.id;
    }
    Level& coop = level(300);
    ASSERT_EQ(coop.spawnWaves.size(), 55u);
    EXPECT_EQ(coop.enemyStatMultipliers, (std::map<std::string, float>{{"damageStat", 1.25f}, {"hpStat", 1.25f}}));
    EXPECT_EQ(spawnEntryText(*coop.spawnWaves[9]), "1 x 1053 total -1 60-65 from 200 stop 0");
    EXPECT_EQ(coop.spawnWaves[12]->count, 3);
    Level& endless = level(400);
    ASSERT_EQ(endless.spawnWaves.size(), 55u);
    EXPECT_TRUE(endless.enemyStatMultipliers.empty());
    EXPECT_EQ(spawnEntryText(*endless.spawnWaves[9]), "2 x 1053 total -1 40-65 from 200 stop 0");
    EXPECT_EQ(endless.spawnWaves[12]->count, 4);
}

TEST_F(LevelSpawnsTest, OnlyTheTablesTeamGetsATable) {
    state.local = 3;
    for (int32_t id : {0, 5}) {
        Level& l = level(id);
        l.enemyLevel = 4;
        l.duration = 33;
        l.setUpSpawns();
        EXPECT_TRUE(l.spawnWaves.empty()) << "level " << id;
        EXPECT_EQ(l.enemyLevel, 4) << "level " << id;
        EXPECT_EQ(l.duration, 33) << "level " << id;
    }
    // The siege rule holds whatever the team.
    EXPECT_TRUE(timedEventTexts(level(0)).empty());
    EXPECT_EQ(timedEventTexts(level(5)), (std::vector<std::string>{"603 +1 from 420 every 60 max 0"}));
}

TEST_F(LevelSpawnsTest, LandBattlesAndTheArenaGenerateTheirWaves) {
    for (int32_t id : {200, 600, 0, 100}) {
        // Objects die by destroy(), off the heap.
        auto* made = new GeneratingLevel(id);
        GeneratingLevel& l = *made;
        l.enemyLevel = 6;
        l.duration = 90;
        l.addSpawnData(1, 1000, 1, false, 1, 1, 0, 0);
        l.setUpSpawns();
        const bool generates = id == 200 || id == 600;
        EXPECT_EQ(l.generated, generates ? 1 : 0) << "level " << id;
        if (generates) {
            // Nothing of the table rule: the generator decides.
            EXPECT_TRUE(l.spawnWaves.empty()) << "level " << id;
            EXPECT_EQ(l.enemyLevel, 6) << "level " << id;
            EXPECT_EQ(l.duration, 90) << "level " << id;
        }
        made->destroy();
    }
}

TEST_F(LevelSpawnsTest, NewGamePlusStrengthensAllButTheOnlineAndEndlessLevels) {
    state.profile["newGamePlusCount"] = 2;
    struct Case {
        int32_t id;
        int32_t enemyLevel;
        std::map<int32_t, int32_t> overrides;
    };
    const Case cases[] = {
        {5, 17, {{2000, 20}, {2001, 20}}}, {0, 17, {}},  {37, 22, {{2000, 31}, {2001, 31}}},
        {100, 24, {{2000, 26}, {2001, 26}}}, {300, 5, {}}, {400, 5, {}}, {500, 1, {}},
    };
    for (const Case& c : cases) {
        Level& l = level(c.id);
        // The profile's load sets the level up, and the battle again: once counts.
        l.setUpSpawns();
        l.setUpSpawns();
        EXPECT_EQ(l.enemyLevel, c.enemyLevel) << "level " << c.id;
        EXPECT_EQ(l.levelOverrides, c.overrides) << "level " << c.id;
    }
    // A network battle plays at New Game+ 0.
    state.networkBattle = true;
    level(5).setUpSpawns();
    EXPECT_EQ(level(5).enemyLevel, 1);
    EXPECT_EQ(level(5).levelOverrides, (std::map<int32_t, int32_t>{{2000, 4}, {2001, 4}}));
}

TEST_F(LevelSpawnsTest, SettingUpTwiceGivesTheSameAndDrawsNothing) {
    for (const auto& [id, l] : levelRegistry()) {
        // The generated levels hand the stream back seeded afresh with its
        // seed: start each level from that state, so "nothing drawn" reads alike.
        seedRandom(getRandomSeed());
        const int32_t draws = syncRandomDrawCount();
        l->setUpSpawns();
        const std::string first = spawnSetUpText(*l);
        l->setUpSpawns();
        EXPECT_EQ(spawnSetUpText(*l), first) << "level " << id;
        EXPECT_EQ(syncRandomDrawCount(), draws) << "level " << id;
    }
}

}  // namespace keld::test::wavetest
