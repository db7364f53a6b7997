// Shadow volume building in nanoseconds per caster triangle (items are
// triangles). No packaged library builds stencil volumes; the peer in the
// same run is the least any build must do: transforming the caster's
// positions into the output map.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/graphics/passes/ShadowVolumeBuilder.h"

namespace keld {
namespace {

// A bumpy height field of n x n quads with its adjacency.
struct Caster {
    std::vector<float> positions;
    std::vector<uint16_t> indices;
    std::vector<int32_t> adjacency;

    explicit Caster(int n) {
        // A height field over an n x n grid: open at its rim, so the
        // silhouette is found through the adjacency inside.
        for (int y = 0; y <= n; ++y) {
            for (int x = 0; x <= n; ++x) {
                positions.insert(positions.end(), {float(x), float(y), float((x * 7 + y * 3) % 5) * 0.3f});
            }
        }
        const int row = n + 1;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const uint16_t a = uint16_t(y * row + x);
                indices.insert(indices.end(), {a, uint16_t(a + row + 1), uint16_t(a + 1), a, uint16_t(a + row),
                                               uint16_t(a + row + 1)});
            }
        }
        // Cell triangles t = (a, a + row + 1, a + 1) and t + 1 = (a, a + row,
        // a + row + 1); edge i runs from corner i to corner i + 1.
        adjacency.assign(indices.size(), -1);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const int t = (y * n + x) * 2;
                adjacency[size_t(t * 3 + 0)] = t + 1;
                adjacency[size_t((t + 1) * 3 + 2)] = t;
                if (x + 1 < n) adjacency[size_t(t * 3 + 1)] = t + 3;
                if (y > 0) adjacency[size_t(t * 3 + 2)] = t - 2 * n + 1;
                if (x > 0) adjacency[size_t((t + 1) * 3 + 0)] = t - 2;
                if (y + 1 < n) adjacency[size_t((t + 1) * 3 + 1)] = t + 2 * n;
            }
        }
    }

    ShadowVolumeMesh mesh() const {
        ShadowVolumeMesh m;
        m.positions = positions.data();
        m.vertexCount = int32_t(positions.size() / 3);
        m.indices = indices.data();
        m.triangleCount = int32_t(indices.size() / 3);
        m.adjacency = adjacency.data();
        return m;
    }
};

void BM_ShadowVolumeBuild(benchmark::State& state) {
    const Caster caster(int(state.range(0)));
    const ShadowVolumeMesh mesh = caster.mesh();
    ShadowVolumeLight light;
    light.kind = state.range(1) ? 1 : 0;
    light.vector[0] = 0.3f, light.vector[1] = 0.2f, light.vector[2] = light.kind ? 20.0f : -1.0f;
    std::vector<float> vertexMap(ShadowVolumeLimits::kVertexMapBytes / 4);
    std::vector<uint16_t> indexMap(ShadowVolumeLimits::kIndexMapBytes / 2);
    ShadowVolumeBuilder builder;
    for (auto _ : state) {
        builder.begin(vertexMap.data(), ShadowVolumeLimits::kVertexMapBytes, indexMap.data(),
                      ShadowVolumeLimits::kIndexMapBytes);
        builder.addCaster(mesh, light);
        benchmark::DoNotOptimize(indexMap.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * mesh.triangleCount);
    state.counters["ns_per_triangle"] = benchmark::Counter(double(mesh.triangleCount) * double(state.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShadowVolumeBuild)->Args({32, 0})->Args({32, 1})->Args({100, 1});

// The peer: the caster's positions transformed into the map, nothing else.
void BM_ShadowVolumeBuildPeerTransformOnly(benchmark::State& state) {
    const Caster caster(int(state.range(0)));
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, 3, 4, 1};
    std::vector<float> vertexMap(ShadowVolumeLimits::kVertexMapBytes / 4);
    const size_t n = caster.positions.size() / 3;
    for (auto _ : state) {
        for (size_t v = 0; v < n; ++v) {
            const float* p = &caster.positions[v * 3];
            float* out = &vertexMap[v * 4];
            for (int r = 0; r < 3; ++r) out[r] = m[r] * p[0] + m[4 + r] * p[1] + m[8 + r] * p[2] + m[12 + r];
            out[3] = 1.0f;
        }
        benchmark::DoNotOptimize(vertexMap.data());
    }
    const int64_t triangles = int64_t(caster.indices.size() / 3);
    state.SetItemsProcessed(int64_t(state.iterations()) * triangles);
    state.counters["ns_per_triangle"] = benchmark::Counter(double(triangles) * double(state.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShadowVolumeBuildPeerTransformOnly)->Arg(32)->Arg(100);

}  // namespace
}  // namespace keld
