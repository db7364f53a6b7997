#pragma once
// The fixed wave tables of the campaign waves, the enemy keep, co-op and the
// endless defence: per level the battle countdown, the enemy's level, an
// optional rise of that level during the battle and the spawn rows, all
// constant data. Level::setUpSpawns applies them in table order.

#include <cstdint>
#include <optional>
#include <span>

namespace keld {

// One spawn entry: `count` units of `kind` per burst, `total` in all (-1: no
// limit; a burst larger than what is left spawns the rest), a pause of
// minInterval to maxInterval seconds before each burst, the first pause
// after firstDelay, and no more bursts stopAfter seconds after it began
// (0: never). Always for the enemy side, at any spawn point, not repeating.
struct WaveRow {
    int32_t count = 0;
    int32_t kind = 0;
    int32_t total = -1;
    bool grouped = false;
    float minInterval = 0.0f;
    float maxInterval = 0.0f;
    float firstDelay = 0.0f;
    float stopAfter = 0.0f;
};

// The enemy gains `levels` at startTime, then every interval seconds,
// maxRepeats times after the first (0: no limit).
struct WaveLevelEvent {
    int32_t levels = 0;
    int32_t maxRepeats = 0;
    float startTime = 0.0f;
    float interval = 0.0f;
};

struct WaveTable {
    // Seconds; 0: no countdown.
    float duration = 0.0f;
    int32_t enemyLevel = 1;
    std::optional<WaveLevelEvent> event;
    std::span<const WaveRow> rows;
};

// The table of the level id, or null: land battles and the arena generate
// their waves, and ids without a level have none.
const WaveTable* findWaveTable(int32_t levelId);

}  // namespace keld
