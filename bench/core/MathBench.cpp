#include <benchmark/benchmark.h>

#include "engine/core/math/Easing.h"
#include "engine/core/math/Matrix.h"
#include "engine/core/math/TrigTables.h"
#include "engine/core/math/Vector.h"

namespace keld {
namespace {

void BM_SinCosLookup(benchmark::State& state) {
    float angle = -720.0f;
    float sum = 0.0f;
    for (auto _ : state) {
        const SinCos sc = sinCosDegrees(angle);
        sum += sc.sin + sc.cos;
        angle += 0.37f;
        if (angle > 720.0f) angle = -720.0f;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SinCosLookup);

void BM_MultiplyMatrix4(benchmark::State& state) {
    Matrix4 a, b, out;
    a.m[12] = 1.0f;
    b.m[0] = 2.0f;
    for (auto _ : state) {
        multiplyMatrix4(out.m, a.m, b.m);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MultiplyMatrix4);

void BM_RotateAboutY(benchmark::State& state) {
    Vector3 v{1.0f, 2.0f, 3.0f};
    for (auto _ : state) {
        rotateAboutY(v, 13.0f);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_RotateAboutY);

void BM_EaseBounceInOut(benchmark::State& state) {
    float t = 0.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ease(kEaseBounceInOut, t, 0.0f, 1.0f, 1.0f));
        t = t > 1.0f ? 0.0f : t + 0.001f;
    }
}
BENCHMARK(BM_EaseBounceInOut);

void BM_BuildTrigTables(benchmark::State& state) {
    // The first-use cost, measured on the portable functions the build runs.
    for (auto _ : state) {
        double sum = 0.0;
        for (int i = 0; i < 4096; ++i) sum += portableSin(i * 0.0015) + portableAtan(i * 0.00024);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BuildTrigTables);

}  // namespace
}  // namespace keld
