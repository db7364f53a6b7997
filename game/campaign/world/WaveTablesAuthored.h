#pragma once
// The wave tables' values typed by hand: every level's countdown and enemy
// level, and the rows of the levels whose waves were designed row by row
// (waves 1, 6 and 50, the enemy keep, and the opening and closing rows of
// the co-op and endless table). tools/wave_tables reads them to fit the
// rows it writes for the other levels between them.

#include <cstdint>

#include "game/campaign/world/WaveTables.h"

namespace keld::wave_tables {

// Levels 0 to 50, by id.
inline constexpr float kCampaignDurations[51] = {
    120, 180, 210, 300, 300, 0,   300, 300, 0,   300,  //  0-9
    300, 300, 300, 300, 0,   300, 300, 300, 300, 300,  // 10-19
    0,   300, 300, 300, 300, 500, 500, 500, 0,   500,  // 20-29
    300, 400, 500, 500, 500, 300, 300, 300, 300, 500,  // 30-39
    0,   400, 400, 400, 400, 500, 500, 0,   500, 500,  // 40-49
    0};
inline constexpr int32_t kCampaignEnemyLevels[51] = {
    1, 1, 1, 1, 1, 1, 1, 2, 2, 2,  //  0-9
    2, 2, 2, 2, 2, 2, 3, 3, 3, 3,  // 10-19
    3, 3, 3, 4, 4, 4, 4, 4, 4, 4,  // 20-29
    5, 5, 5, 5, 5, 6, 6, 6, 6, 6,  // 30-39
    6, 6, 6, 6, 6, 7, 7, 7, 7, 7,  // 40-49
    1};

// The waves fought as Defend and Siege: no countdown, 8 to 14 rows.
inline constexpr bool isDefendAndSiegeWave(int32_t id) {
    return id == 5 || id == 8 || id == 14 || id == 20 || id == 28 || id == 40 || id == 47;
}

// The enemy keep's rise, and the co-op and endless one.
inline constexpr WaveLevelEvent kEnemyKeepEvent{1, 0, 480.0f, 60.0f};
inline constexpr WaveLevelEvent kEndlessEvent{1, 0, 300.0f, 300.0f};
inline constexpr float kEnemyKeepDuration = 0.0f;
inline constexpr int32_t kEnemyKeepEnemyLevel = 8;
inline constexpr float kEndlessDuration = 0.0f;
inline constexpr int32_t kEndlessEnemyLevel = 5;

// Columns: count, kind, total, grouped, minInterval, maxInterval, firstDelay, stopAfter.

// Wave 1: one unit after a second, a stream, a second stream from 60 s and a
// grouped burst of four after 100 s.
inline constexpr WaveRow kWave1Rows[] = {
    {1, 1000, 1, false, 1, 1, 0, 0},
    {1, 1000, -1, false, 7, 10, 0, 0},
    {1, 1000, -1, false, 10, 15, 60, 0},
    {4, 1000, 4, true, 10, 15, 100, 0},
};

// Wave 6, the first Defend and Siege wave.
inline constexpr WaveRow kWave6Rows[] = {
    {5, 1007, 5, false, 1, 1, 0, 0},      {5, 1004, 5, false, 1, 1, 0, 0},
    {1, 1004, -1, false, 20, 25, 0, 0},   {1, 1002, -1, true, 20, 25, 0, 0},
    {1, 1000, -1, true, 10, 15, 0, 0},    {3, 1000, -1, false, 10, 15, 60, 0},
    {2, 1004, -1, false, 40, 50, 150, 0}, {5, 1004, 5, false, 10, 15, 200, 0},
    {4, 1005, 4, false, 10, 15, 250, 0},  {2, 1000, -1, true, 15, 20, 250, 0},
    {5, 1007, 5, false, 1, 1, 150, 0},    {10, 1005, 10, false, 1, 1, 400, 0},
};

// Wave 50, the last.
inline constexpr WaveRow kWave50Rows[] = {
    {1, 1015, 1, false, 1, 2, 0, 0},      {3, 1118, -1, false, 60, 70, 0, 0},
    {5, 1013, -1, true, 30, 45, 20, 0},   {3, 1026, -1, false, 70, 80, 150, 0},
    {1, 1106, -1, false, 30, 35, 0, 0},   {1, 1119, -1, false, 60, 70, 300, 0},
    {2, 1116, -1, false, 30, 45, 250, 0}, {1, 1111, 1, false, 1, 2, 490, 0},
    {1, 1037, 7, false, 5, 10, 400, 0},
};

// The siege of the enemy keep; the only table with kind 1045.
inline constexpr WaveRow kEnemyKeepRows[] = {
    {1, 1007, 10, false, 5, 10, 0, 0},     {1, 1020, 5, false, 10, 15, 50, 0},
    {3, 1026, 3, false, 1, 1, 0, 0},       {3, 1007, -1, false, 100, 200, 0, 0},
    {1, 1020, -1, false, 100, 200, 0, 0},  {1, 1026, -1, false, 100, 200, 0, 0},
    {1, 1045, 1, false, 1, 2, 150, 0},     {5, 1004, 5, true, 1, 2, 0, 0},
    {3, 1001, 3, true, 1, 2, 0, 250},      {1, 1037, 1, false, 1, 2, 0, 0},
    {3, 1004, -1, true, 50, 55, 0, 0},     {3, 1001, -1, true, 30, 35, 0, 250},
    {1, 1037, -1, false, 40, 55, 0, 0},    {1, 1035, -1, false, 60, 80, 0, 0},
    {1, 1034, -1, true, 40, 45, 250, 0},   {3, 1028, -1, false, 40, 45, 200, 0},
    {3, 1015, 3, false, 1, 1, 150, 0},     {5, 1024, 5, false, 1, 1, 200, 0},
    {3, 1012, 3, false, 1, 1, 300, 0},     {1, 1040, -1, false, 100, 150, 200, 0},
    {3, 1024, -1, false, 50, 60, 150, 0},  {3, 1031, 3, false, 1, 1, 400, 0},
    {5, 1040, 5, false, 1, 1, 500, 0},     {1, 1012, -1, true, 40, 45, 300, 0},
};

// The endless table's first ten rows; co-op's tenth is kCoopTenthRow.
inline constexpr WaveRow kEndlessHeadRows[] = {
    {5, 1005, 5, false, 1, 2, 0, 0},      {5, 1000, -1, true, 25, 30, 0, 200},
    {5, 1005, -1, false, 40, 45, 0, 200}, {3, 1004, -1, false, 40, 45, 0, 300},
    {1, 1028, -1, true, 60, 120, 30, 0},  {1, 1023, -1, true, 80, 120, 30, 0},
    {1, 1034, -1, true, 80, 120, 30, 0},  {1, 1041, -1, true, 80, 120, 60, 0},
    {1, 1042, 3, true, 15, 30, 150, 0},   {2, 1053, -1, false, 40, 65, 200, 0},
};
inline constexpr WaveRow kCoopTenthRow{1, 1053, -1, false, 60, 65, 200, 0};
// The thirteenth row (kind 1022) has this count in co-op, the generated one
// (4) in the endless defence.
inline constexpr int32_t kCoopThirteenthCount = 3;
inline constexpr int32_t kEndlessThirteenthKind = 1022;
inline constexpr int32_t kEndlessThirteenthCount = 4;

// Both tables' last eight rows: from 1800 s on, never stopping.
inline constexpr WaveRow kEndlessTailRows[] = {
    {5, 1053, -1, false, 200, 300, 1800, 0}, {3, 1043, -1, false, 200, 300, 1800, 0},
    {3, 1037, -1, false, 100, 200, 1800, 0}, {5, 1013, -1, false, 60, 80, 1800, 0},
    {3, 1015, -1, false, 200, 300, 1800, 0}, {5, 1008, -1, false, 60, 80, 1800, 0},
    {10, 1043, -1, false, 200, 300, 1800, 0}, {10, 1053, -1, false, 200, 300, 1800, 0},
};

// The co-op and endless table has 55 rows: ten, the generated middle, eight.
inline constexpr int32_t kEndlessRowCount = 55;

}  // namespace keld::wave_tables
