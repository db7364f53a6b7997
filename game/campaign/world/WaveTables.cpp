// The lookup of the wave tables: the typed rows, the generated ones and the
// co-op and endless table joined from its parts, all at compile time.
#include "game/campaign/world/WaveTables.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "game/campaign/world/WaveTablesAuthored.h"
#include "game/campaign/world/WaveTablesGenerated.h"

namespace keld {

namespace {
// Named as well: a unity batch shares one anonymous namespace.
namespace wavelookup {

constexpr size_t kEndlessHeadSize = std::size(wave_tables::kEndlessHeadRows);
constexpr size_t kEndlessMiddleSize = std::size(wave_tables::kEndlessMiddleRows);
constexpr size_t kEndlessTailSize = std::size(wave_tables::kEndlessTailRows);
static_assert(kEndlessHeadSize + kEndlessMiddleSize + kEndlessTailSize == size_t(wave_tables::kEndlessRowCount));

constexpr std::array<WaveRow, wave_tables::kEndlessRowCount> joinEndlessRows() {
    std::array<WaveRow, wave_tables::kEndlessRowCount> rows{};
    size_t at = 0;
    for (const WaveRow& r : wave_tables::kEndlessHeadRows) rows[at++] = r;
    for (const WaveRow& r : wave_tables::kEndlessMiddleRows) rows[at++] = r;
    for (const WaveRow& r : wave_tables::kEndlessTailRows) rows[at++] = r;
    return rows;
}

constexpr std::array<WaveRow, wave_tables::kEndlessRowCount> kEndlessRows = joinEndlessRows();

// Co-op differs in its tenth row and in the count of its thirteenth.
constexpr std::array<WaveRow, wave_tables::kEndlessRowCount> kCoopRows = [] {
    std::array<WaveRow, wave_tables::kEndlessRowCount> rows = joinEndlessRows();
    rows[9] = wave_tables::kCoopTenthRow;
    rows[12].count = wave_tables::kCoopThirteenthCount;
    return rows;
}();
static_assert(kEndlessRows[12].kind == wave_tables::kEndlessThirteenthKind &&
              kEndlessRows[12].count == wave_tables::kEndlessThirteenthCount);

constexpr std::span<const WaveRow> generatedWaveRows(int32_t id) {
    for (const wave_tables::GeneratedRows& g : wave_tables::kGeneratedLevels) {
        if (g.levelId == id) return g.rows;
    }
    return {};
}

constexpr WaveTable campaignWaveTable(int32_t id) {
    WaveTable t;
    t.duration = wave_tables::kCampaignDurations[id];
    t.enemyLevel = wave_tables::kCampaignEnemyLevels[id];
    switch (id) {
        case 0: t.rows = wave_tables::kWave1Rows; break;
        case 5: t.rows = wave_tables::kWave6Rows; break;
        case 49: t.rows = wave_tables::kWave50Rows; break;
        case 50: break;  // the slot after the last wave: no rows
        default: t.rows = generatedWaveRows(id); break;
    }
    return t;
}

struct WaveTableEntry {
    int32_t levelId;
    WaveTable table;
};

// Every level with a table, by id: 0 to 50, the enemy keep, co-op, the
// endless defence and versus (empty: no computer enemies).
constexpr size_t kWaveTableCount = 51 + 4;

constexpr std::array<WaveTableEntry, kWaveTableCount> makeWaveTables() {
    std::array<WaveTableEntry, kWaveTableCount> tables{};
    for (int32_t id = 0; id <= 50; ++id) tables[size_t(id)] = {id, campaignWaveTable(id)};
    tables[51] = {100, {wave_tables::kEnemyKeepDuration, wave_tables::kEnemyKeepEnemyLevel, wave_tables::kEnemyKeepEvent, wave_tables::kEnemyKeepRows}};
    tables[52] = {300, {wave_tables::kEndlessDuration, wave_tables::kEndlessEnemyLevel, wave_tables::kEndlessEvent, kCoopRows}};
    tables[53] = {400, {wave_tables::kEndlessDuration, wave_tables::kEndlessEnemyLevel, wave_tables::kEndlessEvent, kEndlessRows}};
    tables[54] = {500, {0.0f, 1, std::nullopt, {}}};
    return tables;
}

constexpr std::array<WaveTableEntry, kWaveTableCount> kWaveTableEntries = makeWaveTables();

constexpr bool everyOpenLevelGenerated() {
    for (int32_t id = 1; id <= 48; ++id) {
        if (id != 5 && generatedWaveRows(id).empty()) return false;
    }
    return true;
}
static_assert(everyOpenLevelGenerated());

}  // namespace wavelookup
}  // namespace

const WaveTable* findWaveTable(int32_t levelId) {
    auto it = std::lower_bound(wavelookup::kWaveTableEntries.begin(), wavelookup::kWaveTableEntries.end(), levelId,
                               [](const wavelookup::WaveTableEntry& e, int32_t id) { return e.levelId < id; });
    return it != wavelookup::kWaveTableEntries.end() && it->levelId == levelId ? &it->table : nullptr;
}

}  // namespace keld
