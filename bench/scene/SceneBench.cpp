// Scene geometry: one lockstep turn of 500 circles swept (with sliding)
// against 2,000 boundary segments, loading a 5,000-segment boundary stream
// (each wall snapped against every earlier one), and the box tests per call.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/files/ReadStream.h"
#include "engine/scene/BoundingBox3D.h"
#include "engine/scene/BoundingGeometry2D.h"
#include "engine/scene/CameraFrustum.h"

namespace {

using keld::BoundingBox3D;
using keld::BoundingGeometry2D;
using keld::CameraFrustum;

struct Wall {
    float ax, ay, bx, by;
};

// Walls 1 to 6 units long scattered over a 200 x 200 field.
std::vector<Wall> scatteredWalls(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> where(-100.0f, 100.0f);
    std::uniform_real_distribution<float> reach(-4.0f, 4.0f);
    std::vector<Wall> walls;
    for (int i = 0; i < count; ++i) {
        const float x = where(random), y = where(random);
        walls.push_back({x, y, x + reach(random) + 1.0f, y + reach(random)});
    }
    return walls;
}

void BM_SweepCirclesOneTurn(benchmark::State& state) {
    BoundingGeometry2D geometry;
    for (const Wall& w : scatteredWalls(2000, 7)) geometry.addSegment(w.ax, w.ay, w.bx, w.by, 0);
    struct Move {
        float sx, sy, tx, ty, radius;
    };
    std::mt19937 random(11);
    std::uniform_real_distribution<float> where(-100.0f, 100.0f);
    std::uniform_real_distribution<float> step(-0.4f, 0.4f);
    std::uniform_real_distribution<float> size(0.3f, 1.2f);
    std::vector<Move> moves;
    for (int i = 0; i < 500; ++i) {
        const float x = where(random), y = where(random);
        moves.push_back({x, y, x + step(random), y + step(random), size(random)});
    }
    for (auto _ : state) {
        for (const Move& m : moves) {
            benchmark::DoNotOptimize(geometry.sweepCircle(true, m.sx, m.sy, m.tx, m.ty, m.radius));
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(moves.size()));
}
BENCHMARK(BM_SweepCirclesOneTurn)->Unit(benchmark::kMicrosecond);

void BM_LoadBoundaryStream5000(benchmark::State& state) {
    const std::vector<Wall> walls = scatteredWalls(5000, 3);
    std::string bytes(4 + walls.size() * sizeof(Wall), '\0');
    const int32_t count = int32_t(walls.size());
    std::memcpy(bytes.data(), &count, 4);
    std::memcpy(bytes.data() + 4, walls.data(), walls.size() * sizeof(Wall));
    BoundingGeometry2D geometry;
    for (auto _ : state) {
        keld::ReadStream stream(bytes.data(), int32_t(bytes.size()));
        benchmark::DoNotOptimize(geometry.loadFromStream(stream));
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LoadBoundaryStream5000)->Unit(benchmark::kMillisecond);

CameraFrustum viewVolume() {
    CameraFrustum f;
    for (int i = 0; i < 4; ++i) {
        const float sx = (i & 2) ? 1.0f : -1.0f, sy = (i & 1) ? 1.0f : -1.0f;
        f.box.corners[i] = {sx * 100.0f, sy * 60.0f, -100.0f};
        f.box.corners[i + 4] = {sx * 0.1f, sy * 0.06f, -0.1f};
    }
    f.updateNormals();
    f.updateCornerTables();
    return f;
}

// Matrices that turn and place unit boxes around the view volume: some
// inside, some beside it, some behind the camera.
std::vector<std::array<float, 16>> placements(int count) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> where(-120.0f, 120.0f);
    std::uniform_real_distribution<float> turn(-1.0f, 1.0f);
    std::vector<std::array<float, 16>> out;
    for (int i = 0; i < count; ++i) {
        const float c = turn(random), s = std::sqrt(1.0f - c * c);
        out.push_back({c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, where(random), where(random) * 0.5f, where(random), 1});
    }
    return out;
}

void BM_FrustumIntersectsBox(benchmark::State& state) {
    const CameraFrustum f = viewVolume();
    const auto matrices = placements(1024);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.intersectsBox(matrices[i].data(), -1, -1, -1, 1, 1, 1));
        i = (i + 1) & 1023;
    }
}
BENCHMARK(BM_FrustumIntersectsBox);

void BM_BoxOverlaps(benchmark::State& state) {
    const auto matrices = placements(1024);
    std::vector<BoundingBox3D> boxes(1024);
    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i].setAxisAligned(-10, -10, -10, 10, 10, 10);
        boxes[i].transform(matrices[i].data());
    }
    BoundingBox3D probe;
    probe.setAxisAligned(-30, -20, -40, 30, 20, 0);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(probe.overlaps(boxes[i]));
        i = (i + 1) & 1023;
    }
}
BENCHMARK(BM_BoxOverlaps);

}  // namespace
