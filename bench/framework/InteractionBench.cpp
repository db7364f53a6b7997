// Trigger scans: 100 interactive models, each with a collection trigger of
// radius 40 over the same 200 fighters, scan every update (nobody inside,
// so the scan is the whole work), against a flat loop of the same gap tests
// over packed arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/math/Random.h"
#include "engine/data/DataCollection.h"
#include "engine/display/DisplayObject.h"
#include "framework/interaction/Game3DInteractiveModel.h"

namespace {

using namespace keld;

constexpr int kScanModels = 100;
constexpr int kScanFighters = 200;
constexpr float kScanRadius = 40.0f;
constexpr float kScanBodyRadius = 8.0f;
constexpr float kScanField = 2000.0f;

struct ScanField {
    std::unique_ptr<DisplayObject> worldOwner = std::make_unique<DisplayObject>();
    DisplayObject& world = *worldOwner;
    DataCollection fighters;
    std::vector<Game3DInteractiveModel*> models;
    std::vector<Game3DModel*> bodies;
    ScanField() {
        seedRandom(7);
        // Models on a row along z = 0, fighters well away from it.
        for (int i = 0; i < kScanModels; ++i) {
            auto* m = new Game3DInteractiveModel();
            m->radius = kScanBodyRadius;
            m->setPosition(float(i) * (kScanField / kScanModels), 0.0f, 0.0f);
            world.addChild(m);
            m->setCollectionTrigger(&fighters, false, kScanRadius, 0.0f);
            models.push_back(m);
        }
        for (int i = 0; i < kScanFighters; ++i) {
            auto* f = new Game3DModel();
            f->radius = kScanBodyRadius;
            f->setPosition(randomFloat(0.0f, kScanField), 0.0f, randomFloat(200.0f, kScanField));
            world.addChild(f);
            fighters.add(f);
            bodies.push_back(f);
        }
    }
    ~ScanField() {
        world.destroyAllChildren();
        Game3DModel::resetUnitNumbers();
    }
};

void BM_TriggerScan_Keld(benchmark::State& state) {
    ScanField field;
    int active = 0;
    for (auto _ : state) {
        for (Game3DInteractiveModel* m : field.models) {
            m->updateInteraction();
            active += m->active;
        }
    }
    benchmark::DoNotOptimize(active);
}
BENCHMARK(BM_TriggerScan_Keld);

struct FlatScanBody {
    float x, z, radius;
    int32_t dead;
};

void BM_TriggerScan_Flat(benchmark::State& state) {
    ScanField field;
    std::vector<FlatScanBody> bodies;
    for (Game3DModel* f : field.bodies) bodies.push_back({f->x, f->z, f->radius, f->dead});
    std::vector<FlatScanBody> models;
    for (Game3DInteractiveModel* m : field.models) models.push_back({m->x, m->z, m->radius, 0});
    int inside = 0;
    for (auto _ : state) {
        for (const FlatScanBody& m : models) {
            for (const FlatScanBody& b : bodies) {
                if (b.dead) continue;
                const float dx = b.x - m.x, dz = b.z - m.z;
                const float gap = std::max(0.0f, std::sqrt(dx * dx + dz * dz) - b.radius - m.radius);
                inside += gap * gap <= kScanRadius * kScanRadius;
            }
        }
    }
    benchmark::DoNotOptimize(inside);
}
BENCHMARK(BM_TriggerScan_Flat);

}  // namespace
