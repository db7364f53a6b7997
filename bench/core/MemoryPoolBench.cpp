// Taking and returning fixed-size blocks: the engine's pool against the heap
// and the standard pool resources, on one thread and on eight. Each iteration
// takes a batch of blocks and returns them, newest first.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory_resource>

#include "engine/core/os/MemoryPool.h"

namespace {

constexpr int kBatch = 32;
constexpr size_t kBlockSize = 64;

keld::MemoryPool& sharedPool() {
    static auto* pool = new keld::MemoryPool("BenchPool", kBlockSize, 4096, 1024);
    return *pool;
}

template <class Take, class Give>
void run(benchmark::State& state, Take take, Give give) {
    void* blocks[kBatch];
    for (auto _ : state) {
        for (void*& b : blocks) {
            b = take();
            benchmark::DoNotOptimize(b);
        }
        for (int i = kBatch - 1; i >= 0; --i) give(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// One pool shared by every thread.
void BM_PoolTakeReturn_Keld(benchmark::State& state) {
    keld::MemoryPool& pool = sharedPool();
    run(state, [&] { return pool.allocate(); }, [&](void* b) { pool.release(b); });
}

void BM_PoolTakeReturn_MallocFree(benchmark::State& state) {
    run(state, [] { return std::malloc(kBlockSize); }, [](void* b) { std::free(b); });
}

// Not safe to share: each thread has its own.
void BM_PoolTakeReturn_PmrUnsynchronizedPerThread(benchmark::State& state) {
    thread_local std::pmr::unsynchronized_pool_resource resource;
    run(state, [] { return resource.allocate(kBlockSize); }, [](void* b) { resource.deallocate(b, kBlockSize); });
}

// The standard's thread-safe pool, shared like ours.
void BM_PoolTakeReturn_PmrSynchronizedShared(benchmark::State& state) {
    static auto* resource = new std::pmr::synchronized_pool_resource;
    run(state, [] { return resource->allocate(kBlockSize); }, [](void* b) { resource->deallocate(b, kBlockSize); });
}

}  // namespace

// Repeated: single runs on a busy machine swing by 2x; compare the medians.
#define KELD_POOL_BENCHMARK(name) \
    BENCHMARK(name)->Threads(1)->Threads(8)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true)
KELD_POOL_BENCHMARK(BM_PoolTakeReturn_Keld);
KELD_POOL_BENCHMARK(BM_PoolTakeReturn_MallocFree);
KELD_POOL_BENCHMARK(BM_PoolTakeReturn_PmrUnsynchronizedPerThread);
KELD_POOL_BENCHMARK(BM_PoolTakeReturn_PmrSynchronizedShared);
