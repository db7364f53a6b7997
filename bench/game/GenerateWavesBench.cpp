// The procedural wave generator for a Skirmish of strength 20 over the full
// unit registry, against a flat loop over a packed array of the unit records
// (id, strength, squad, flags) doing the same draws, filtering and picks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/core/object/Object.h"
#include "game/campaign/world/Level.h"
#include "game/campaign/world/LevelWaveTables.h"
#include "game/campaign/world/MapLandData.h"
#include "game/units/UnitData.h"
#include "tests/support/GameDoubles.h"

namespace {
// Named as well: a unity batch shares one anonymous namespace.
namespace wavesbench {

using namespace keld;

constexpr int32_t kStrength = 20;
constexpr int32_t kSeeds = 64;

// The unit records 1000 to 1120, unlocked for good but for every fifth kind.
struct WaveWorld {
    test::TestGameState state;
    std::vector<std::unique_ptr<UnitData>> units;
    MapLandData* land = nullptr;

    WaveWorld() {
        state.enemy = 3;
        for (int32_t id = 1000; id <= 1120; ++id) {
            auto unit = std::make_unique<UnitData>(id);
            unit->unlocked = id % 5 == 0 ? SVData::UnlockState::kLocked : SVData::UnlockState::kUnlockedForGood;
            state.registry[id] = unit.get();
            units.push_back(std::move(unit));
        }
        land = new MapLandData(6003);
        state.currentLand = land;
    }
    ~WaveWorld() {
        state.registry.clear();
        state.currentLand = nullptr;
        land->destroy();
        units.clear();
        deleteDeferredObjects();
    }
};

void BM_GenerateWaves_Keld(benchmark::State& state) {
    WaveWorld world;
    auto* level = new Level(Level::kLandBattle);
    level->missionType = Level::kSkirmish;
    level->battleStrength = kStrength;
    size_t entries = 0;
    int32_t seed = 0;
    for (auto _ : state) {
        world.land->levelRandSeed = 7919 * (seed++ % kSeeds);
        level->generateWaves();
        entries += level->spawnWaves.size();
        // The entries the last run dropped, as a frame ends.
        deleteDeferredObjects();
    }
    benchmark::DoNotOptimize(entries);
    state.counters["entries"] = double(entries) / double(state.iterations());
    level->destroy();
    deleteDeferredObjects();
}
BENCHMARK(BM_GenerateWaves_Keld);

// A unit record, packed.
struct PackedUnit {
    int32_t id;
    int8_t strength;
    int8_t squad;
    // kUnit, kEnemy (not of the local team), kForGood, kNamed, kWall.
    uint8_t flags;
};
constexpr uint8_t kEligible = 1;
constexpr uint8_t kForGood = 2;
constexpr uint8_t kWall = 4;

struct FlatGroup {
    int32_t minStrength, maxStrength;
    float minInterval, maxInterval, firstDelay;
    int32_t factorPercent;
    bool oneShot, wall;
};
struct FlatEntry {
    int32_t count, kind, total;
    bool grouped;
    float minInterval, maxInterval, firstDelay;
};

void BM_GenerateWaves_Flat(benchmark::State& state) {
    WaveWorld world;
    std::vector<PackedUnit> units;
    for (const auto& [id, r] : world.state.registry) {
        uint8_t flags = 0;
        if (r->recordKind == 1 && r->ownerTeam != 1 && !r->name.empty() && r->type != 1045) flags |= kEligible;
        if (r->unlocked >= 2) flags |= kForGood;
        if (r->category == 1) flags |= kWall;
        units.push_back({r->type, int8_t(r->strengthValue), int8_t(r->squadMembers), flags});
    }
    std::vector<FlatEntry> list;
    list.reserve(8);
    size_t entries = 0;
    int32_t seed = 0;
    for (auto _ : state) {
        const int32_t before = getRandomSeed();
        seedRandom(7919 * (seed++ % kSeeds));
        list.clear();
        const int32_t n = kStrength;
        const float duration = float(std::min(180, 10 * n + 50));
        std::array<FlatGroup, 8> groups{};
        size_t count = 0;
        for (const WaveGroupRow& row : waveGroupRows(Level::kSkirmish)) {
            groups[count++] = {row.minStrength, waveGroupMaxStrength(row, n), row.minInterval, row.maxInterval, 0.0f,
                               0, row.maxInterval <= 1.0f, row.name[0] == 'w'};
        }
        const int32_t waves = 1 + (randomChance(float(n - 1) * 0.1f) ? 1 : 0) + (randomChance(float(n - 5) * 0.1f) ? 1 : 0);
        for (int32_t i = 0; i < waves; ++i) {
            groups[count++] = {i == 0 ? 1 : 3, 5, 4.0f, 7.0f, duration / float(waves + 1), 0, false, false};
        }
        std::array<int32_t, 8> strength{};
        int32_t x = n;
        for (size_t i = 0; i < count; ++i) {
            const FlatGroup& g = groups[i];
            if (g.oneShot) {
                strength[i] = randomInt(g.minStrength, g.maxStrength);
            } else if (x >= g.minStrength) {
                strength[i] = randomInt(g.minStrength, std::min(x, g.maxStrength));
                x -= strength[i];
            }
        }
        for (bool back = true; x > 0; back = !back) {
            bool gained = false;
            for (size_t s = 0; s < count && x >= 1; ++s) {
                const size_t i = back ? count - 1 - s : s;
                if (groups[i].oneShot || strength[i] >= groups[i].maxStrength) continue;
                const int32_t t = randomInt(1, std::min(x, groups[i].maxStrength - strength[i]));
                strength[i] += t;
                x -= t;
                gained = true;
            }
            if (!gained) break;
        }
        int32_t allowance = 1;
        for (size_t i = 0; i < count; ++i) {
            const FlatGroup& g = groups[i];
            const bool strict = g.oneShot || allowance < 1;
            const uint8_t need = uint8_t(kEligible | (strict ? kForGood : 0) | (g.wall ? kWall : 0));
            const int8_t c = int8_t(strength[i]);
            int32_t found = 0;
            for (const PackedUnit& u : units) found += (u.flags & need) == need && u.strength == c;
            const PackedUnit* pick = nullptr;
            if (found > 0) {
                int32_t index = randomInt(0, found - 1);
                for (const PackedUnit& u : units) {
                    if ((u.flags & need) == need && u.strength == c && index-- == 0) {
                        pick = &u;
                        break;
                    }
                }
            }
            const int32_t kind = pick ? pick->id : (g.wall ? 1007 : 1000);
            const int32_t squad = pick ? pick->squad : 3;
            const int32_t factor = waveStrengthFactorPercent(g.wall ? "wallInitial" : "regular", n, c);
            const int32_t burst = std::max(1, squad * factor / 100);
            const bool grouped = burst >= 4 && randomChance(0.5f);
            list.push_back({burst, kind, g.oneShot ? burst : -1, grouped, g.minInterval + 2.0f * float(c),
                            g.maxInterval + 3.0f * float(c), g.firstDelay});
            if (pick && !(pick->flags & kForGood)) --allowance;
        }
        seedRandom(before);
        entries += list.size();
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(entries);
    state.counters["entries"] = double(entries) / double(state.iterations());
}
BENCHMARK(BM_GenerateWaves_Flat);

}  // namespace wavesbench
}  // namespace
