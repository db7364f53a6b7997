// The ads service's frame with an empty queue, against a flat loop doing the
// same: a lock of the same kind and an empty check.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/app/Ads.h"
#include "engine/core/os/Mutex.h"

namespace {

using namespace keld;

void BM_AdsUpdate_Idle(benchmark::State& state) {
    IAds ads;
    for (auto _ : state) {
        ads.update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AdsUpdate_Idle);

void BM_AdsUpdate_Flat(benchmark::State& state) {
    Mutex lock;
    std::vector<void*> queue;
    for (auto _ : state) {
        bool empty;
        {
            ScopedLock hold(lock);
            empty = queue.empty();
        }
        benchmark::DoNotOptimize(empty);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AdsUpdate_Flat);

}  // namespace
