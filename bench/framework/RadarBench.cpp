// The battle radar's refresh over 500 fighters on a 1000 x 1000 field (about
// half within its range of 400), against a flat loop of the same distance
// tests and dot writes over plain arrays.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/display/DisplayObject.h"
#include "framework/fighters/Game3DModel.h"
#include "framework/hud/Game3DRadar.h"

namespace {

using namespace keld;

constexpr int kRadarFighters = 500;
constexpr float kRadarField = 1000.0f;
constexpr float kRadarRange = 400.0f;

struct RadarCrowd {
    std::vector<std::unique_ptr<Game3DModel>> fighters;
    RadarCrowd() {
        seedRandom(5);
        for (int i = 0; i < kRadarFighters; ++i) {
            auto f = std::make_unique<Game3DModel>();
            f->setTeam(i % 3 == 0 ? 1 : 2);
            f->attackCount = i % 7 == 0 ? 1 : 0;
            f->setPosition(randomFloat(0.0f, kRadarField), 0.0f, randomFloat(0.0f, kRadarField));
            fighters.push_back(std::move(f));
        }
        fighters.front()->setPosition(kRadarField * 0.5f, 0.0f, kRadarField * 0.5f);
    }
    ~RadarCrowd() {
        fighters.clear();
        Game3DModel::resetUnitNumbers();
    }
};

void BM_RadarRefresh_Keld(benchmark::State& state) {
    RadarCrowd crowd;
    auto* radar = new Game3DRadar(crowd.fighters.front().get(), nullptr, kRadarRange);
    radar->refresh();
    DisplayObject::flushInvalidations();
    for (auto _ : state) {
        radar->refresh();
        benchmark::ClobberMemory();
    }
    state.counters["dots"] = double(radar->blips.size());
    radar->destroy();
    deleteDeferredObjects();
    DisplayObject::flushInvalidations();
}
BENCHMARK(BM_RadarRefresh_Keld);

struct FlatRadarModel {
    float x, z;
    int32_t dead, hidden, team, attackCount, radarColor;
};
struct FlatRadarDot {
    float x, y, alpha, rotation, scale;
    uint32_t rgb;
};

void BM_RadarRefresh_Flat(benchmark::State& state) {
    RadarCrowd crowd;
    std::vector<FlatRadarModel> models;
    for (auto& f : crowd.fighters) {
        models.push_back({f->x, f->z, f->dead, f->hiddenFromRadar, f->team, f->attackCount, f->radarColor});
    }
    std::vector<FlatRadarDot> dots(models.size());
    const FlatRadarModel& own = models.front();
    const float toScreen = 40.0f / kRadarRange;
    for (auto _ : state) {
        for (FlatRadarDot& d : dots) d.alpha = 0.0f;
        size_t used = 0;
        for (const FlatRadarModel& m : models) {
            if (m.dead != 0 || m.hidden != 0) continue;
            const float dx = m.x - own.x, dz = own.z - m.z;
            if (dx * dx + dz * dz > kRadarRange * kRadarRange) continue;
            FlatRadarDot& d = dots[used++];
            d.alpha = 1.0f;
            d.x = dx * toScreen;
            d.y = dz * toScreen;
            d.rotation = 0.0f;
            d.scale = m.attackCount != 0 ? 1.6f : 1.0f;
            d.rgb = m.radarColor >= 0 ? uint32_t(m.radarColor) : m.team == own.team ? 0x00AA00u : 0xAA0000u;
        }
        benchmark::DoNotOptimize(dots.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RadarRefresh_Flat);

}  // namespace
