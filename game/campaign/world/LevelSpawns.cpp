// Level::setUpSpawns: the spawn list of the coming battle from the level's
// wave table (or the generator), then the siege and New Game+ rules.
#include <cstdint>

#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelPresets.h"
#include "game/campaign/world/WaveTables.h"
#include "game/services/IGameState.h"

namespace keld {

namespace {
// Named as well: a unity batch shares one anonymous namespace.
namespace levelspawns {

// The enemy castle's levels back to those the level was made with, so the
// New Game+ rise below counts once however often the level is set up (the
// profile's load and every battle do it).
void restoreEnemyCastleLevels(Level& level) {
    level.levelOverrides.clear();
    const int32_t castle = enemyCastleLevelOfLevel(level.type);
    if (castle == 0) return;
    level.levelOverrides[Level::kCastleCrystal] = castle;
    level.levelOverrides[Level::kWall] = castle;
}

// The countdown and enemy level by mission type, then the level's table,
// event and rows in table order.
void applyWaveTable(Level& level) {
    constexpr float kCoopStatMultiplier = 1.25f;
    level.enemyLevel = 1;
    level.duration = level.missionType == Level::kDefend ? 300.0f : 0.0f;
    if (const WaveTable* table = findWaveTable(level.type)) {
        level.duration = table->duration;
        level.enemyLevel = table->enemyLevel;
        if (table->event) {
            const WaveLevelEvent& e = *table->event;
            level.addLevelEvent(e.levels, e.maxRepeats, e.startTime, e.interval);
        }
        for (const WaveRow& r : table->rows) {
            level.addSpawnData(r.count, r.kind, r.total, r.grouped, r.minInterval, r.maxInterval, r.firstDelay,
                               r.stopAfter);
        }
    }
    if (level.type == Level::kCoop) {
        level.enemyStatMultipliers["hpStat"] = kCoopStatMultiplier;
        level.enemyStatMultipliers["damageStat"] = kCoopStatMultiplier;
    }
    // Versus fields no computer enemies.
    if (level.type == Level::kVersus) level.clearSpawnData();
}

}  // namespace levelspawns
}  // namespace

void Level::setUpSpawns() {
    // The team the tables are written for.
    constexpr int32_t kTableTeam = 1;
    // A siege's enemy gains a level every minute from the seventh on.
    constexpr float kSiegeEventStart = 420.0f;
    constexpr float kSiegeEventInterval = 60.0f;
    constexpr int32_t kNewGamePlusLevels = 8;

    clearSpawnData();
    IGameState& state = gameState();
    if (type == kLandBattle || type == kArena) {
        // Their castle levels come with their land's set-up.
        generateWaves();
    } else {
        levelspawns::restoreEnemyCastleLevels(*this);
        if (state.localTeam() == kTableTeam) levelspawns::applyWaveTable(*this);
    }
    if (timedEvents.empty() && (missionType == kSiege || missionType == kDefendAndSiege)) {
        addLevelEvent(1, 0, kSiegeEventStart, kSiegeEventInterval);
    }
    // Outside a network battle; the endless defence and the online and arena
    // levels keep their strength.
    const int32_t newGamePlus = state.newGamePlusCount();
    if (newGamePlus > 0 && !isEndless && type != kCoop && type != kVersus && type != kArena) {
        const int32_t levels = kNewGamePlusLevels * newGamePlus;
        enemyLevel += levels;
        for (auto& [id, level] : levelOverrides) level += levels;
    }
}

}  // namespace keld
