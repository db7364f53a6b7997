// A 64 x 32 sphere whose radius changes every frame: the update scales the
// positions in place (BM_SphereRadiusUpdate); its peer regenerates the whole
// mesh (BM_SphereRegenerate), which is what a count change costs. The ratio
// of the two is what the cheap path saves.
#include <benchmark/benchmark.h>

#include "engine/scene/primitive/Sphere.h"

namespace {

using namespace keld;

void BM_SphereRadiusUpdate(benchmark::State& state) {
    Sphere sphere(64, 32, 1.0f);
    float radius = 1.0f;
    for (auto _ : state) {
        radius = radius == 1.0f ? 1.5f : 1.0f;
        sphere.radius = radius;
        sphere.updateMesh();
        benchmark::DoNotOptimize(sphere.positionData());
    }
    // Still the one mesh of the constructor: only scaled.
    if (sphere.generationCount() != 1) state.SkipWithError("the radius change regenerated the mesh");
    state.SetItemsProcessed(state.iterations() * sphere.vertexCount());
}
BENCHMARK(BM_SphereRadiusUpdate);

void BM_SphereRegenerate(benchmark::State& state) {
    Sphere sphere(64, 32, 1.0f);
    float radius = 1.0f;
    for (auto _ : state) {
        radius = radius == 1.0f ? 1.5f : 1.0f;
        sphere.radius = sphere.builtRadius = radius;
        sphere.buildMesh();
        benchmark::DoNotOptimize(sphere.positionData());
    }
    state.SetItemsProcessed(state.iterations() * sphere.vertexCount());
}
BENCHMARK(BM_SphereRegenerate);

}  // namespace
