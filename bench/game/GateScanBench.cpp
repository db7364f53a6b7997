// The gates' scan of the units: 10 gates each walk 500 units a frame for one
// near enough to open them (none is), against a flat loop of the same
// distance tests over packed positions.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/core/BenchCrowd.h"
#include "engine/core/math/Random.h"
#include "framework/teams/GameTeam.h"
#include "game/buildings/Building.h"
#include "game/data/SVData.h"
#include "tests/support/CombatHarness.h"

namespace {

using namespace keld;

constexpr int kScanGates = 10;
constexpr int kScanUnits = bench::crowd(500);

struct GateScanPositions {
    std::vector<float> x, y, z;
    std::vector<int32_t> team;
};

// Gates along x = 0, units in a field beside them, beyond the gates' reach.
void placeScanUnits(GateScanPositions& p) {
    seedRandom(11);
    for (int i = 0; i < kScanUnits; ++i) {
        p.x.push_back(randomFloat(400.0f, 2400.0f));
        p.y.push_back(0.0f);
        p.z.push_back(randomFloat(-1000.0f, 1000.0f));
        p.team.push_back(1 + i % 2);
    }
}

void BM_GateScan_Keld(benchmark::State& state) {
    ::setenv("ALSOFT_DRIVERS", "null", 0);
    GameTeam side(1, false), other(2, false);
    test::CombatHarness harness{5};
    harness.state.teams[1] = &side;
    harness.state.teams[2] = &other;
    GateScanPositions p;
    placeScanUnits(p);
    for (int i = 0; i < kScanUnits; ++i) {
        auto* u = harness.spawn(test::StandIn::Melee, p.team[size_t(i)], p.x[size_t(i)], p.z[size_t(i)], "");
        u->setIntProperty("modelType", 1);
    }
    SVData record(Building::kWall);
    record.recordKind = SVData::RecordKind::kBuilding;
    record.addIntProperty("buildingIndex", 0);
    std::vector<Building*> gates;
    for (int g = 0; g < kScanGates; ++g) {
        gates.push_back(harness.place(new Building(&record, 1), 1, 0.0f, -900.0f + 200.0f * float(g)));
    }
    int found = 0;
    for (auto _ : state) {
        for (Building* gate : gates) found += gate->findUnitAtGate() != nullptr;
    }
    benchmark::DoNotOptimize(found);
    state.counters["found"] = double(found);
}
BENCHMARK(BM_GateScan_Keld);

void BM_GateScan_FlatLoop(benchmark::State& state) {
    GateScanPositions p;
    placeScanUnits(p);
    std::vector<float> gx, gz;
    for (int g = 0; g < kScanGates; ++g) {
        gx.push_back(0.0f);
        gz.push_back(-900.0f + 200.0f * float(g));
    }
    constexpr float reach = Building::kGateOpenRange * Building::kGateOpenRange;
    int found = 0;
    for (auto _ : state) {
        for (int g = 0; g < kScanGates; ++g) {
            for (int i = 0; i < kScanUnits; ++i) {
                if (p.team[size_t(i)] == Game3DModel::NO_TEAM) continue;
                const float dx = p.x[size_t(i)] - gx[size_t(g)], dy = p.y[size_t(i)], dz = p.z[size_t(i)] - gz[size_t(g)];
                if (dx * dx + dy * dy + dz * dz <= reach) {
                    ++found;
                    break;
                }
            }
            benchmark::ClobberMemory();
        }
    }
    benchmark::DoNotOptimize(found);
    state.counters["found"] = double(found);
}
BENCHMARK(BM_GateScan_FlatLoop);

}  // namespace
