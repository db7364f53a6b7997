#pragma once
// A coarse measure of a wave table's strength, which keeps the campaign's
// tables growing from wave to wave: the units its rows spawn in the first
// five minutes (each burst at the middle of its interval, totals and stops
// kept), each weighted by its kind's family, times the enemy's level. The
// generator fits its rows to it; the tests check the chain with it.

#include <cmath>
#include <cstdint>
#include <span>

#include "game/campaign/world/WaveTables.h"

namespace keld::wave_tables {

inline constexpr double kStrengthHorizon = 300.0;

inline double kindWeight(int32_t kind) {
    if (kind >= 1106) return 3.0;  // the enemy elites
    if (kind >= 1029) return 2.0;  // orcs, mummies, trolls, casters, spiders, the catapult
    if (kind >= 1016) return 1.5;  // goblins
    return 1.0;                    // skeletons and ghouls
}

inline double rowUnits(const WaveRow& row, double horizon) {
    const double pause = 0.5 * (double(row.minInterval) + double(row.maxInterval));
    double end = horizon;
    if (row.stopAfter > 0.0f) end = std::fmin(end, double(row.firstDelay) + double(row.stopAfter));
    if (pause <= 0.0 || end < double(row.firstDelay) + pause) return 0.0;
    double units = std::floor((end - double(row.firstDelay)) / pause) * row.count;
    if (row.total >= 0) units = std::fmin(units, double(row.total));
    return units;
}

inline double waveStrength(std::span<const WaveRow> rows, int32_t enemyLevel) {
    double sum = 0.0;
    for (const WaveRow& row : rows) sum += rowUnits(row, kStrengthHorizon) * kindWeight(row.kind);
    return sum * enemyLevel;
}

}  // namespace keld::wave_tables
